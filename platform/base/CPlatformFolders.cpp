// CPlatformFolders: XDG folders resolved at call time, and the private temporary folder check.
#include "CPlatformFolders.h"

#include "ProgramFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kProductFolder[] = "glowpane";

QString EnvFolder(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    // A relative XDG path is invalid and must be ignored.
    if (value.isEmpty() || !value.startsWith(QLatin1Char('/')))
        return {};
    return QDir::cleanPath(value);
}

QString XdgHome(const char* variable, const char* belowHome)
{
    const QString set = EnvFolder(variable);
    if (!set.isEmpty())
        return set;
    const QString home = CPlatformFolders::HomeFolder();
    return home.isEmpty() ? QString() : QDir::cleanPath(home + QLatin1Char('/') + QLatin1String(belowHome));
}

QString Created(const QString& path)
{
    return !path.isEmpty() && CPlatformFolders::MakePath(path) ? path : QString();
}

}  // namespace

QString CPlatformFolders::ApplicationFolder()
{
    return QFile::decodeName(QByteArray::fromStdString(ProgramFolder()));
}

QString CPlatformFolders::HomeFolder()
{
    const QString home = EnvFolder("HOME");
    if (!home.isEmpty())
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return QDir::cleanPath(QFile::decodeName(pw->pw_dir));
    return {};
}

QString CPlatformFolders::DataHome() { return XdgHome("XDG_DATA_HOME", ".local/share"); }
QString CPlatformFolders::ConfigHome() { return XdgHome("XDG_CONFIG_HOME", ".config"); }
QString CPlatformFolders::CacheHome() { return XdgHome("XDG_CACHE_HOME", ".cache"); }

QString CPlatformFolders::AutostartFolder()
{
    const QString config = ConfigHome();
    return config.isEmpty() ? QString() : config + QStringLiteral("/autostart");
}

QString CPlatformFolders::DataFolder()
{
    const QString data = DataHome();
    return data.isEmpty() ? QString() : Created(data + QLatin1Char('/') + QLatin1String(kProductFolder));
}

QString CPlatformFolders::WallpaperFolder()
{
    const QString data = DataFolder();
    return data.isEmpty() ? QString() : Created(data + QStringLiteral("/Web/Wallpaper"));
}

QString CPlatformFolders::SystemFolder()
{
    const QString data = DataFolder();
    return data.isEmpty() ? QString() : Created(data + QStringLiteral("/system"));
}

QString CPlatformFolders::TempFolder()
{
    // The session's runtime folder is private by definition; check it all the same and fall
    // back to a folder of our own when it is not.
    const QString runtime = EnvFolder("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && MakePrivateFolder(runtime))
        return runtime;

    QString base = EnvFolder("TMPDIR");
    if (base.isEmpty())
        base = QStringLiteral("/tmp");
    if (!QFileInfo(base).isDir() && !MakePath(base))
        return {};
    const QString own = (base == QLatin1String("/") ? QString() : base) + QStringLiteral("/glowpane-")
                        + QString::number(::getuid());
    return MakePrivateFolder(own) ? own : FallbackTempFolder(own);
}

// The expected folder is taken by someone else (another user made it first) or is not safe: we
// use a fresh one beside it, made by mkdtemp ("glowpane-<uid>.XXXXXX"), and every later program
// of the user finds it again as the first folder of that form, in name order, that is ours and
// private. Two programs making one at the same moment both settle on the first.
QString CPlatformFolders::FallbackTempFolder(const QString& expected)
{
    const QFileInfo info(expected);
    const QString prefix = info.fileName() + QLatin1Char('.');
    const auto firstOurs = [&] {
        const QStringList names = QDir(info.path())
                                      .entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::System,
                                                 QDir::Name);
        for (const QString& name : names) {
            const QString path = info.path() + QLatin1Char('/') + name;
            if (IsPrivateFolder(path))
                return path;
        }
        return QString();
    };
    const QString found = firstOurs();
    if (!found.isEmpty())
        return found;
    QByteArray pattern = QFile::encodeName(expected + QStringLiteral(".XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return {};
    const QString made = QFile::decodeName(pattern);
    const QString first = firstOurs();
    if (first != made)
        ::rmdir(pattern.constData());
    return first;
}

bool CPlatformFolders::IsPrivateFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 0077) == 0;
    ::close(fd);
    return ok;
}

bool CPlatformFolders::MakePath(const QString& path, unsigned mode)
{
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return false;
    const QByteArray full = QFile::encodeName(QDir::cleanPath(path));
    // Walk the components from the root, creating the missing ones.
    for (int i = 1; i <= full.size(); ++i) {
        if (i < full.size() && full[i] != '/')
            continue;
        const QByteArray part = full.left(i);
        if (::mkdir(part.constData(), mode) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::stat(full.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CPlatformFolders::MakePrivateFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return false;
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // Open without following a link, then judge what was actually opened.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
              && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (ok && (st.st_mode & 0777) != 0700)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}
