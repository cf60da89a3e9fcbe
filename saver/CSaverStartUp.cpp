// CSaverStartUp: unpacking entry 0 of the program's own package and exporting its page.
#include "CSaverStartUp.h"

#ifndef GLOWSAVER_INTERIM
#include "CSelfExe.h"
#endif
#include "Environment.h"
#include "ProjectRecord.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

const char* const kSaverPageName = "Glowpane";
const char* const kSaverPageFile = "Glowpane.htm";
const char* const kSaverProjectFile = "GlowSS.tmp";

namespace {
// Entry 0 of a screensaver holds the project file.
constexpr unsigned kProjectEntry = 0;

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}
}  // namespace

std::string CSaverStartUp::OwnPath()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

void CSaverStartUp::Run(const std::string& ownPath)
{
#ifndef GLOWSAVER_INTERIM
    InstallArchiveLibraries();
#endif
    m_bLoaded = false;

    const std::string tempRoot = GetEnvironment().GetTempFolder();
    if (tempRoot.empty()) {
        m_strTempFolder.clear();
        return;  // no private temporary folder: run without a page
    }
    m_strTempFolder = JoinPath(tempRoot, kSaverPageName);
    mkdir(m_strTempFolder.c_str(), 0700);  // an existing folder is reused

#ifdef GLOWSAVER_INTERIM
    (void)ownPath;
#else
    const std::string projectPath = JoinPath(m_strTempFolder, kSaverProjectFile);
    {
        CSelfExe package;
        if (package.Open(ownPath, 0) &&
            package.GetEntrySize(kProjectEntry) >= static_cast<unsigned>(kProjectFileMinSize) &&
            package.ExtractEntry(kProjectEntry, projectPath))
            m_bLoaded = true;
    }
    if (!m_bLoaded)
        return;
    try {
        m_bLoaded = m_project.Load(projectPath) && m_project.Export(m_strTempFolder, kSaverPageName);
    } catch (...) {
        m_bLoaded = false;  // a write error while exporting: no page
    }
#endif
}
