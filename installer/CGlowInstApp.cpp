// CGlowInstApp: start-up of the installer.
#include "CGlowInstApp.h"

#include "CDesktopEnvironment.h"
#include "CEnvironmentScope.h"
#include "CInstallWizardDlg.h"
#include "CSelfExe.h"
#include "Environment.h"
#include "ProgramFile.h"
#include "WebEngineSetup.h"

#include <QApplication>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace {
const char kProjectFile[] = "GlowSS.tmp";
const char kSaverTemplate[] = "GlowSaver.dat";
}  // namespace

CGlowInstApp::CGlowInstApp(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

int CGlowInstApp::InitInstance()
{
    CDesktopEnvironment environment;
    const CEnvironmentScope environmentScope(environment);
    InstallArchiveLibraries();

    std::string folder = GetEnvironment().GetTempFolder();
    if (!folder.empty()) {
        folder += "/Glowpane";
        std::error_code ignored;
        std::filesystem::create_directory(folder, ignored);
    }

    {
        CSelfExe package;
        if (!folder.empty() && package.Open(ProgramFile(), false) && package.GetEntrySize(0) != 0) {
            const std::string projectFile = folder + "/" + kProjectFile;
            if (package.ExtractEntry(0, projectFile) != 0)
                RunWizard(projectFile, package, folder);
        }
    }
    return 0;
}

void CGlowInstApp::RunWizard(const std::string& projectFile, CSelfExe& package, const std::string& folder)
{
    // The application object exists only once there is something to show.
    WebEngineSetup::PrepareApplication(m_argc, m_argv);
    QApplication application(m_argc, m_argv);
    QApplication::setApplicationName(QStringLiteral("GlowInst"));
    QApplication::setOrganizationName(QStringLiteral("Norvane"));

    CInstallWizardDlg wizard;
    if (!wizard.Project().Load(projectFile))
        return;
    package.ExtractEntry(1, folder + "/" + kSaverTemplate);

    ProjectRecord& record = wizard.Project().Record();
    static_assert(sizeof record.installerName < sizeof record.name, "the installer name fits the name");
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, record.installerName, ::strnlen(record.installerName, sizeof record.installerName));
    if (record.name[0] == '\0')
        std::memcpy(record.name, "Glowpane", sizeof "Glowpane");
    wizard.DoModal();
}
