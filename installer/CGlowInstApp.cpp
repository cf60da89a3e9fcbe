// CGlowInstApp: start-up of the installer.
#include "CGlowInstApp.h"

#include "CPlatformEnvironment.h"
#include "CEnvironmentScope.h"
#include "CInstallWizardDlg.h"
#include "CSelfExe.h"
#include "Environment.h"
#include "ProgramBuilder.h"
#include "ProgramFile.h"
#include "ScratchFolder.h"
#include "WebEngineSetup.h"

#include <QApplication>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace {
// An installation that did not do everything the user chose ends with this status.
constexpr int kExitInstallFailed = 1;
}  // namespace

CGlowInstApp::CGlowInstApp(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

int CGlowInstApp::InitInstance()
{
    CPlatformEnvironment environment;
    // Declared after the environment it refers to, so it is destroyed first.
    const CEnvironmentScope environmentScope(environment);
    InstallArchiveLibraries();

    const std::string folder = ScratchFolder::Path();
    int status = 0;
    {
        CSelfExe package;
        // The tests run from left to right: without a scratch folder the package is not even
        // opened. A failure at any of them, or in unpacking below, leaves the status at 0.
        if (!folder.empty() && package.Open(ProgramFile(), false) && package.GetEntrySize(0) != 0) {
            const std::string projectFile = folder + "/" + ProgramBuilder::kTempProjectName;
            if (package.ExtractEntry(0, projectFile) != 0)
                status = RunWizard(projectFile, package, folder);
        }
    }
    return status;
}

int CGlowInstApp::RunWizard(const std::string& projectFile, CSelfExe& package, const std::string& folder)
{
    // The application object exists only once there is something to show.
    WebEngineSetup::PrepareApplication(m_argc, m_argv);
    // The web engine has to be prepared before this object is constructed, and the wizard, being a
    // widget, may only be constructed after it.
    QApplication application(m_argc, m_argv);
    QApplication::setApplicationName(QStringLiteral("GlowInst"));
    QApplication::setOrganizationName(QStringLiteral("Norvane"));

    CInstallWizardDlg wizard;
    if (!wizard.Project().Load(projectFile))
        return 0;
    package.ExtractEntry(1, folder + "/" + ProgramBuilder::kScreenSaverTemplate);

    ProjectRecord& record = wizard.Project().Record();
    // The strict "less than" leaves at least one zero byte after the longest possible copy, so the
    // name stays terminated.
    static_assert(sizeof record.installerName < sizeof record.name, "the installer name fits the name");
    std::memset(record.name, 0, sizeof record.name);
    // strnlen stops at the end of the field, so an installer name that fills it without a
    // terminator is not read past its end.
    std::memcpy(record.name, record.installerName, ::strnlen(record.installerName, sizeof record.installerName));
    // An empty installer name gives the project the default name.
    if (record.name[0] == '\0')
        std::memcpy(record.name, kDefaultProjectName, sizeof kDefaultProjectName);
    wizard.DoModal();
    // The result of the dialog itself is not used: cancelling before an installation and finishing
    // a complete one both give 0.
    return wizard.InstallFailed() ? kExitInstallFailed : 0;
}
