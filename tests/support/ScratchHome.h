// ScratchHome: a throw-away home folder with HOME, XDG_* and TMPDIR pointing into it, restored afterwards.
// GLOW_KEEP_TEST_HOME set: the folder stays, for a post-mortem.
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
    // The XDG folders: unset (their defaults below HOME), or set to those defaults with a private
    // runtime folder (HOME/run, mode 0700) for programs that need one (a display, single instances).
    enum class Xdg { Defaults, Set };

    explicit ScratchHome(Xdg xdg = Xdg::Defaults)
    {
        m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("GLOW_KEEP_TEST_HOME"));
        for (const char* name : kVariables)
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::make_pair(true, qgetenv(name))
                                                            : std::make_pair(false, QByteArray());
        qputenv("HOME", QFile::encodeName(Path()));
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            qunsetenv(name);
        if (xdg == Xdg::Set) {
            const std::pair<const char*, const char*> folders[] = {{"XDG_DATA_HOME", ".local/share"},
                                                                   {"XDG_CONFIG_HOME", ".config"},
                                                                   {"XDG_CACHE_HOME", ".cache"},
                                                                   {"XDG_RUNTIME_DIR", "run"}};
            for (const auto& [name, below] : folders) {
                QDir().mkpath(Path(below));
                qputenv(name, QFile::encodeName(Path(below)));
            }
            QFile::setPermissions(Path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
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
