// Shared fixture of the installer tests: projects made through the engine, installers made from
// the real template. Their home is the shared ScratchHome.
#pragma once

#include "CProject.h"

#include <QString>
#include <QStringList>

#include <string>

namespace InstallerTest {

struct InstallerFields {
    QString installerName = QStringLiteral("Aurora");
    QString additionalInfo = QStringLiteral("Made for the test.");
    QString installationFolder;  // empty: the Windows folder
    int useWindowsFolder = 0;
    QString copyright = QStringLiteral("(c) 2026 Test Maker");
    int wallpaperState = 0;
    int screensaverState = 0;
};

// Fills project with the new-project defaults (the default movie of the application folder) and fields.
void MakeProject(CProject& project, const InstallerFields& fields);
// Saves such a project to path; true on success.
bool WriteProject(const QString& path, const InstallerFields& fields);

// The application folder of the build (GlowInst.dat, GlowSaver.dat, Glowpane.swf).
QString AppFolder();
// The wizard's scratch folder in this process, as the installer's start-up fills it.
QString InstallerTempFolder();
// The parent of every process's scratch folder, and the one of the installer process pid
// (kept after its end only when GLOWPANE_KEEP_SCRATCH is set); empty when there is none.
QString ScratchParent();
QString ProcessScratchFolder(qint64 pid);
// Puts the screensaver template where the installer's start-up unpacks it.
bool PlaceSaverTemplate();

}  // namespace InstallerTest
