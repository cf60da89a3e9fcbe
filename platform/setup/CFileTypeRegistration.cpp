// CFileTypeRegistration: the shared-mime-info package, the desktop entry and the icon of .glw.
#include "CFileTypeRegistration.h"

#include "CProcessLauncher.h"
#include "DesktopEntryText.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
const QString kMimeFile = QStringLiteral("mime/packages/glowpane-project.xml");
const QString kDesktopFile = QStringLiteral("applications/glowpane-glowed.desktop");
const QString kIconFile = QStringLiteral("icons/hicolor/scalable/apps/glowpane.svg");

// Writes bytes to path unless it already holds them; true when the file was changed.
bool WriteIfChanged(const QString& path, const QByteArray& bytes, bool& ok)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) return false;
    existing.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ok = false;
        return false;
    }
    return true;
}

// A file the Debian package installs (packaging/), compiled into the program.
QByteArray PackagedFile(const QString& name)
{
    QFile file(QStringLiteral(":/glowpane/packaging/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts a cache tool when it is installed, without waiting for it.
void StartTool(CProcessLauncher& launcher, const QString& tool, const QStringList& arguments)
{
    const QString program = launcher.FindProgram(tool);
    if (!program.isEmpty()) launcher.StartDetached(program, arguments);
}
}  // namespace

QString CFileTypeRegistration::ExecLine(const QString& program)
{
    return DesktopEntryText::QuoteExecArgument(program) + QStringLiteral(" %f");  // %f: the file
}

QByteArray CFileTypeRegistration::MimePackage()
{
    return PackagedFile(QStringLiteral("glowpane.xml"));
}

QByteArray CFileTypeRegistration::DesktopEntry(const QString& program)
{
    // The packaged entry runs the program found on PATH; this one runs program wherever it is.
    QByteArrayList lines = PackagedFile(QStringLiteral("glowpane-glowed.desktop")).split('\n');
    for (auto it = lines.begin(); it != lines.end();) {
        if (it->startsWith("TryExec=")) {
            it = lines.erase(it);
            continue;
        }
        if (it->startsWith("Exec="))
            *it = "Exec=" + ExecLine(program).toUtf8();
        ++it;
    }
    return lines.join('\n');
}

bool CFileTypeRegistration::Register(const QString& program, const QByteArray& iconSvg, CProcessLauncher* launcher)
{
    CProcessLauncher realLauncher;
    CProcessLauncher& tools = launcher ? *launcher : realLauncher;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return false;
    bool ok = true;
    const bool mimeChanged = WriteIfChanged(data + QLatin1Char('/') + kMimeFile, MimePackage(), ok);
    const bool desktopChanged =
        WriteIfChanged(data + QLatin1Char('/') + kDesktopFile, DesktopEntry(program), ok);
    if (!iconSvg.isEmpty()) WriteIfChanged(data + QLatin1Char('/') + kIconFile, iconSvg, ok);
    // The caches are rebuilt without waiting for the tools.
    if (mimeChanged) StartTool(tools, QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")});
    if (desktopChanged)
        StartTool(tools, QStringLiteral("update-desktop-database"), {data + QStringLiteral("/applications")});
    return ok;
}
