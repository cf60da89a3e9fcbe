// Shared fixture of the installer tests.
#include "InstallerTestSupport.h"

#include "ScratchFolder.h"

#include "Environment.h"
#include "RecordText.h"

#include <QDir>
#include <QFile>

namespace InstallerTest {

// An environment variable wins over the compile-time path, so a run can be pointed at another
// folder; one that is set but empty counts as unset.
QString AppFolder()
{
    const QByteArray dir = qgetenv("GLOW_APP_DIR");
    return dir.isEmpty() ? QStringLiteral(GLOW_APP_DIR) : QString::fromUtf8(dir);
}

void MakeProject(CProject& project, const InstallerFields& fields)
{
    // The defaults come first because the lines below overwrite some of them with the test's own
    // values.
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
    // Anything but exactly one match gives an empty string. For pid 41 the pattern is "41.*",
    // whose dot keeps out the folders of 410 and 4100.
    return folders.size() == 1 ? ScratchParent() + QLatin1Char('/') + folders.first() : QString();
}

bool PlaceSaverTemplate()
{
    const QString target = InstallerTempFolder() + QStringLiteral("/GlowSaver.dat");
    // QFile::copy refuses to overwrite, so a template left from an earlier call has to go first.
    // When none is there the removal fails harmlessly, and its result is ignored.
    QFile::remove(target);
    return QFile::copy(AppFolder() + QStringLiteral("/GlowSaver.dat"), target);
}

}  // namespace InstallerTest
