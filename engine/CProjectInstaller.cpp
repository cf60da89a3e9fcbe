// Installer building: a copy of the installer template carrying the project and the screensaver template.
#include "CProject.h"

#include "Environment.h"
#include "ProgramBuilder.h"
#include "RecordText.h"
#include "SafeFileName.h"

namespace {

constexpr char kInstallerTemplate[] = "GlowInst.dat";   // in the application folder
constexpr char kScreenSaverTemplate[] = "GlowSaver.dat";

}  // namespace

int CProject::BuildInstaller(const std::string& target)
{
    // The installer names the installed page and screensaver after the installer name, so a
    // name that would lead out of their folders is not shipped.
    const std::string installerName = FieldText(m_record.installerName);
    if (!installerName.empty() && !IsSafeFileName(installerName))
        return 0;
    const std::string appFolder = GetEnvironment().GetApplicationFolder();
    if (appFolder.empty())
        return 0;
    // Entry 0 is the project, entry 1 the screensaver template: the installer reads them by index.
    return ProgramBuilder::Build(*this, target, JoinPath(appFolder, kInstallerTemplate),
                                 {JoinPath(appFolder, kScreenSaverTemplate)});
}
