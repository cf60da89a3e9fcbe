// ScratchHome: a throw-away home folder with HOME, XDG_* and TMPDIR pointing into it, restored afterwards.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <utility>

class ScratchHome {
public:
    ScratchHome()
    {
        for (const char* name : kVariables)
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::make_pair(true, qgetenv(name))
                                                            : std::make_pair(false, QByteArray());
        qputenv("HOME", QFile::encodeName(Path()));
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            qunsetenv(name);
        QDir().mkpath(Path("tmp"));
        qputenv("TMPDIR", QFile::encodeName(Path("tmp")));
    }
    ~ScratchHome()
    {
        for (const auto& [name, value] : m_saved) {
            if (value.first)
                qputenv(name.c_str(), value.second);
            else
                qunsetenv(name.c_str());
        }
    }
    QString Path(const QString& below = {}) const
    {
        return below.isEmpty() ? m_dir.path() : m_dir.path() + "/" + below;
    }

private:
    static constexpr const char* kVariables[] = {
        "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "PATH"};
    QTemporaryDir m_dir;
    std::map<std::string, std::pair<bool, QByteArray>> m_saved;
};
