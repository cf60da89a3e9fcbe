// PlatformTestSupport: the platform tests' scratch home, a launcher that records, small file helpers.
#pragma once

#include "CProcessLauncher.h"
#include "ScratchHome.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <vector>

// Records what would have been started instead of starting it.
struct RecordingLauncher : CProcessLauncher {
    struct Start {
        QString program;
        QStringList arguments;
    };
    std::vector<Start> started;
    QString installed;  // what FindProgram reports for any name in findable
    QStringList findable;

    bool StartDetached(const QString& program, const QStringList& arguments, const QString&) override
    {
        started.push_back({program, arguments});
        return true;
    }
    QString FindProgram(const QString& name) const override { return findable.contains(name) ? installed : QString(); }
};

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions perms = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return perms ? QFile::setPermissions(path, perms) : true;
}

// Waits until a file written by a detached program appears with content (at most 10 s).
inline QByteArray WaitForFile(const QString& path)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        const QByteArray bytes = ReadFile(path);
        if (!bytes.isEmpty() && bytes.endsWith('\n'))
            return bytes;
        QThread::msleep(20);
    }
    return {};
}
