// CFileTypeRegistration: the shared-mime-info package, the desktop entry and the icon of .glw.
#include "CFileTypeRegistration.h"

#include "CProcessLauncher.h"
#include "DesktopEntryText.h"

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
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/x-glowpane\">\n"
        "    <comment>Glowpane</comment>\n"
        "    <icon name=\"glowpane\"/>\n"
        "    <magic priority=\"50\"><match type=\"string\" value=\"GlowEd400\" offset=\"0\"/></magic>\n"
        "    <glob pattern=\"*.glw\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n");
}

QByteArray CFileTypeRegistration::DesktopEntry(const QString& program)
{
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Glowpane\n"
                             "GenericName=Animated desktop editor\n"
                             "Exec=%1\n"
                             "Icon=glowpane\n"
                             "MimeType=application/x-glowpane;\n"
                             "Categories=Graphics;\n"
                             "Terminal=false\n")
                             .arg(ExecLine(program));
    return text.toUtf8();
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
