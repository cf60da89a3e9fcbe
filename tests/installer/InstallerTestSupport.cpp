// Shared fixture of the installer tests.
#include "InstallerTestSupport.h"

#include "ScratchFolder.h"

#include "Environment.h"
#include "RecordText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace InstallerTest {

QString MakeFreshHome()
{
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/glowinst-test-XXXXXX"));
    root.setAutoRemove(qEnvironmentVariableIsEmpty("GLOW_KEEP_TEST_HOME"));  // kept for a post-mortem
    const QString home = root.path() + QStringLiteral("/home");
    for (const char* sub : {"", "/.local/share", "/.config", "/.cache", "/run", "/tmp"})
        QDir().mkpath(home + QString::fromLatin1(sub));
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/run")).toUtf8());
    qputenv("TMPDIR", (home + QStringLiteral("/tmp")).toUtf8());
    return home;
}

QString AppFolder()
{
    const QByteArray dir = qgetenv("GLOW_APP_DIR");
    return dir.isEmpty() ? QStringLiteral(GLOW_APP_DIR) : QString::fromUtf8(dir);
}

void MakeProject(CProject& project, const InstallerFields& fields)
{
    SetNewProjectDefaults(project, AppFolder().toStdString(), 96);
    ProjectRecord& r = project.Record();
    r.installerInfoSet = 1;
    SetFieldText(r.installerName, fields.installerName.toStdString());
    SetFieldText(r.additionalInfo, fields.additionalInfo.toStdString());
    SetFieldText(r.installationFolder, fields.installationFolder.toStdString());
    r.useWindowsFolder = fields.useWindowsFolder;
    SetFieldText(r.copyright, fields.copyright.toStdString());
    r.wallpaperState = fields.wallpaperState;
    r.screensaverState = fields.screensaverState;
}

bool WriteProject(const QString& path, const InstallerFields& fields)
{
    CProject project;
    MakeProject(project, fields);
    return project.Save(path.toStdString()) != 0;
}

QString InstallerTempFolder() { return QFile::decodeName(QByteArray::fromStdString(ScratchFolder::Path())); }

QString ScratchParent() { return QString::fromStdString(GetEnvironment().GetTempFolder()) + QStringLiteral("/Glowpane"); }

QString ProcessScratchFolder(qint64 pid)
{
    const QStringList folders =
        QDir(ScratchParent()).entryList({QString::number(pid) + QStringLiteral(".*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    return folders.size() == 1 ? ScratchParent() + QLatin1Char('/') + folders.first() : QString();
}

bool PlaceSaverTemplate()
{
    const QString target = InstallerTempFolder() + QStringLiteral("/GlowSaver.dat");
    QFile::remove(target);
    return QFile::copy(AppFolder() + QStringLiteral("/GlowSaver.dat"), target);
}

}  // namespace InstallerTest
