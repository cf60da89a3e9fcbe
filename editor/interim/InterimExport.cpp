// Stand-in for the engine's export while it is being written elsewhere: writes the movie, the
// background picture and the page into the folder. The build drops this file once the engine
// carries its own export.
#include "CProject.h"

#include <fstream>

namespace {
bool WriteFile(const std::string& path, const void* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}
}  // namespace

int CProject::Export(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return 0;
    if (!name.empty()) {
        std::fill(std::begin(m_record.name), std::end(m_record.name), '\0');
        name.copy(m_record.name, sizeof m_record.name - 1);
    }
    const std::string base = folder + "/" + m_record.name;
    if (HasMovie() && !WriteFile(base + ".swf", m_movie.data(), m_movie.size())) return 0;
    if (HasBackgroundPicture() && !WriteFile(base + m_record.backgroundExtension, m_background.data(), m_background.size()))
        return 0;
    if (!BuildPage()) return 1;
    const std::string page = GetPage();
    return WriteFile(base + ".htm", page.data(), page.size()) ? 1 : 0;
}
int CProject::SetAsWallpaper(const std::string&) { return 0; }
int CProject::BuildScreenSaver(const std::string&, const std::string&) { return 0; }
int CProject::InstallScreenSaver(const std::string&, const std::string&) { return 0; }
int CProject::BuildInstaller(const std::string&) { return 0; }
