// CSaverStartUp: unpacking entry 0 of the program's own package and exporting its page.
#include "CSaverStartUp.h"

#include "CSelfExe.h"
#include "Environment.h"
#include "ProgramBuilder.h"
#include "ProjectRecord.h"
#include "ScratchFolder.h"

#include <sys/stat.h>
#include <unistd.h>

const char* const kSaverPageName = kDefaultProjectName;
const char* const kSaverProjectFile = ProgramBuilder::kTempProjectName;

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

void CSaverStartUp::Run(const std::string& ownPath)
{
    InstallArchiveLibraries();
    m_bLoaded = false;

    m_strTempFolder = ScratchFolder::Path();
    if (m_strTempFolder.empty())
        return;  // no private temporary folder: run without a page

    const std::string projectPath = JoinPath(m_strTempFolder, kSaverProjectFile);
    {
        // Entry 0 must be able to hold a project file (magic and record, 1909 bytes). For an
        // entry stored raw that is its stored size; a compressed one is usually smaller than
        // its content, so its expanded size is what counts.
        const unsigned minSize = static_cast<unsigned>(kProjectFileMinSize);
        CSelfExe package;
        if (package.Open(ownPath, false)) {
            const unsigned stored = package.GetEntrySize(kProjectEntry);
            const bool compressed = package.GetEntryFlag(kProjectEntry) != 0;
            if (stored >= minSize || (stored > 0 && compressed))
                m_bLoaded = package.ExtractEntry(kProjectEntry, projectPath) >= minSize;
        }
    }
    if (!m_bLoaded)
        return;
    try {
        m_bLoaded = m_project.Load(projectPath) && m_project.Export(m_strTempFolder, kSaverPageName);
    } catch (...) {
        m_bLoaded = false;  // a write error while exporting: no page
    }
}
