// Stand-in for the platform layer's environment: folders and the settings store.
#pragma once

#include "Environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

// Answers the environment's questions through Qt: folders come from the application and standard
// paths, and binary settings go through QSettings under a "section/name" key.
class CInterimEnvironment : public CEnvironment {
public:
    std::string GetApplicationFolder() const override { return QCoreApplication::applicationDirPath().toStdString(); }
    std::string GetWindowsFolder() const override
    {
        return (QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/glowpane").toStdString();
    }
    bool ReadBinarySetting(const std::string& section, const std::string& name, std::vector<std::uint8_t>& value) const override
    {
        QSettings s("Norvane", "Glowpane");
        const QVariant v = s.value(QString::fromStdString(section + "/" + name));
        // An invalid QVariant means the key is absent; value is then left as the caller passed it.
        if (!v.isValid()) return false;
        const QByteArray b = v.toByteArray();
        value.assign(b.begin(), b.end());
        return true;
    }
    bool WriteBinarySetting(const std::string& section, const std::string& name, const std::vector<std::uint8_t>& value) override
    {
        QSettings s("Norvane", "Glowpane");
        // QByteArray copies the bytes here, so the setting does not depend on the caller's buffer
        // afterwards.
        s.setValue(QString::fromStdString(section + "/" + name), QByteArray(reinterpret_cast<const char*>(value.data()), int(value.size())));
        return true;
    }
};
