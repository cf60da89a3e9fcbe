// Installer building: a copy of the installer template carrying the project and the screensaver template.
#include "CProject.h"

#include "Environment.h"
#include "ProgramBuilder.h"
#include "RecordText.h"
#include "SafeFileName.h"

#include <cerrno>

int CProject::BuildInstaller(const std::string& target)
{
    // The installer names the installed page and screensaver after the installer name, so a
    // name that would lead out of their folders, or hide them, is not shipped.
    const std::string installerName = FieldText(m_record.installerName);
    if (!installerName.empty() && !IsOrdinaryFileName(installerName)) {
        m_error.Set(IsSafeFileName(installerName) ? GlowErr::kHiddenName : GlowErr::kUnsafeName);
        return 0;
    }
    const std::string appFolder = GetEnvironment().GetApplicationFolder();
    if (appFolder.empty()) {
        m_error.Set(GlowErr::kTemplate, ENOENT);
        return 0;
    }
    // Entry 0 is the project, entry 1 the screensaver template: the installer reads them by index.
    return ProgramBuilder::Build(*this, target, JoinPath(appFolder, ProgramBuilder::kInstallerTemplate),
                                 {JoinPath(appFolder, ProgramBuilder::kScreenSaverTemplate)}, m_error);
}
