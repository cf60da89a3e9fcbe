// TestHome: a throw-away home folder with HOME, XDG_* and TMPDIR pointing into it, restored afterwards.
#pragma once

#include "CProcessLauncher.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Swaps the process's HOME, TMPDIR and XDG variables for a temporary folder while a TestHome
// lives, and adds a recording launcher and small file helpers. The constructor saves each variable
// together with whether it was set, and clearing the XDG ones makes code under test fall back to
// its defaults below HOME. The destructor restores them, PATH included, so a test may change these
// itself. The environment is shared by the whole process, so nested objects must end in reverse
// order.
class TestHome {
public:
    TestHome()
    {
        for (const char* name : kVariables)
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::make_pair(true, qgetenv(name))
                                                             : std::make_pair(false, QByteArray());
        qputenv("HOME", QFile::encodeName(Path()));
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            qunsetenv(name);
        // The folder must exist before temporary files can go there. m_dir was created before this
        // body ran, under the earlier TMPDIR.
        QDir().mkpath(Path("tmp"));
        qputenv("TMPDIR", QFile::encodeName(Path("tmp")));
    }
    // Runs before m_dir is destroyed, so the variables stop naming the folder before it is
    // deleted.
    ~TestHome()
    {
        for (const auto& [name, value] : m_saved) {
            if (value.first)
                qputenv(name.c_str(), value.second);
            else
                qunsetenv(name.c_str());
        }
    }
    QString Path(const QString& below = {}) const { return below.isEmpty() ? m_dir.path() : m_dir.path() + "/" + below; }

private:
    static constexpr const char* kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                                 "XDG_RUNTIME_DIR", "TMPDIR", "PATH"};
    QTemporaryDir m_dir;
    std::map<std::string, std::pair<bool, QByteArray>> m_saved;
};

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
        // The third argument is not recorded, and the start is reported as successful.
        started.push_back({program, arguments});
        return true;
    }
    QString FindProgram(const QString& name) const override { return findable.contains(name) ? installed : QString(); }
};

// A file that cannot be opened and an empty one both give an empty array.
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
    // Closing flushes the buffered bytes before the permissions change; perms left at zero keep
    // the default ones.
    f.close();
    return perms ? QFile::setPermissions(path, perms) : true;
}

// Waits until a file written by a detached program appears with content (at most 10 s).
inline QByteArray WaitForFile(const QString& path)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        const QByteArray bytes = ReadFile(path);
        // The final line break marks the text as complete, so a half-written file is read again.
        if (!bytes.isEmpty() && bytes.endsWith('\n'))
            return bytes;
        QThread::msleep(20);
    }
    return {};
}
