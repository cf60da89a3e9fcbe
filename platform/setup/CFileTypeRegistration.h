// CFileTypeRegistration: registers the project file type .glw for the current user (XDG).
#pragma once

#include <QByteArray>
#include <QString>

class CProcessLauncher;

class CFileTypeRegistration {
public:
    static constexpr const char* kMimeType = "application/x-glowpane";

    // Writes the shared-mime-info type for *.glw, a desktop entry that opens such files with
    // program, and the icon, below $XDG_DATA_HOME; files already up to date are left alone.
    // When something changed, the MIME and desktop caches are refreshed in the background
    // (when their tools exist) through launcher, the real one when nullptr. Failures are
    // ignored; true when every file is in place.
    static bool Register(const QString& program, const QByteArray& iconSvg, CProcessLauncher* launcher = nullptr);

    // The Exec line of the desktop entry for program, quoted as desktop entries require.
    static QString ExecLine(const QString& program);
    // The shared-mime-info package text of the type: the one the Debian package installs.
    static QByteArray MimePackage();
    // The desktop entry text for program: the Debian package's, run from program.
    static QByteArray DesktopEntry(const QString& program);
};
