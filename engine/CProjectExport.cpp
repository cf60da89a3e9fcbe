// Export and activation: the page and its files written into a folder, the page made the
// live desktop, the project built into a screensaver and handed to the desktop's screensaver.
#include "CProject.h"

#include "Environment.h"
#include "FileOutput.h"
#include "ProgramBuilder.h"
#include "RecordText.h"
#include "SafeFileName.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

constexpr char kMovieExtension[] = ".swf";
constexpr char kPageExtension[] = ".htm";
constexpr char kPreviewSuffix[] = "-Preview";
constexpr char kWallpaperName[] = "Glowpane";
constexpr char kWallpaperSubfolders[][10] = {"Web", "Wallpaper"};  // below the Windows folder
constexpr char kScreenSaverTemplate[] = "GlowSaver.dat";             // in the application folder
constexpr char kScreenSaverFile[] = "Glowpane.scr";                  // in the system folder

// Writes a blob of the size the record gives (never more than the buffer holds).
bool WriteBlobFile(const std::string& path, const std::vector<std::uint8_t>& blob, std::int32_t size)
{
    const std::size_t want = static_cast<std::size_t>(size);
    return FileOutput::WriteWholeFile(path, blob.data(), want < blob.size() ? want : blob.size());
}

}  // namespace

int CProject::Export(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return 0;
    // The name and the extensions become file names in folder: refuse any that would leave it,
    // before anything is changed or written.
    if (!name.empty() && (!IsSafeFileName(name) || !SetFieldText(m_record.name, name)))
        return 0;
    const std::string base = FieldText(m_record.name);
    const std::string backgroundExtension = FieldText(m_record.backgroundExtension);
    const std::string previewExtension = FieldText(m_record.previewExtension);
    if (!IsSafeFileName(base) || !IsSafeExtension(backgroundExtension) || !IsSafeExtension(previewExtension))
        return 0;

    // Files written before a failure stay in the folder.
    const std::string stem = JoinPath(folder, base);
    if (HasMovie() && !WriteBlobFile(stem + kMovieExtension, m_movie, m_record.movieSize))
        return 0;
    if (HasBackgroundPicture() && !WriteBlobFile(stem + backgroundExtension, m_background, m_record.backgroundSize))
        return 0;
    if (HasPreviewPicture() &&
        !WriteBlobFile(stem + kPreviewSuffix + previewExtension, m_preview, m_record.previewSize))
        return 0;

    BuildPage();
    const std::string page = GetPage();
    if (page.empty())
        return 1;
    return FileOutput::WriteWholeFile(stem + kPageExtension, page.data(), page.size()) ? 1 : 0;
}

int CProject::SetAsWallpaper(const std::string& path)
{
    std::string folder;
    if (!path.empty()) {
        // The folder is path without its last component; the component is the name, dots included.
        const std::size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            return 0;
        folder = slash == 0 ? "/" : path.substr(0, slash);
        const std::string base = path.substr(slash + 1);
        if (!IsSafeFileName(base) || !SetFieldText(m_record.name, base))
            return 0;
    } else {
        folder = GetEnvironment().GetWindowsFolder();
        if (folder.empty())
            return 0;
        for (const char* subfolder : kWallpaperSubfolders) {
            folder = JoinPath(folder, subfolder);
            if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
                return 0;
        }
        SetFieldText(m_record.name, kWallpaperName);
    }
    if (!Export(folder, std::string()))
        return 0;
    // The desktop's answer does not change the result: the page is in place.
    GetEnvironment().ActivateWallpaper(JoinPath(folder, FieldText(m_record.name) + kPageExtension));
    return 1;
}

int CProject::BuildScreenSaver(const std::string& target, const std::string& templatePath)
{
    std::string source = templatePath;
    if (source.empty()) {
        const std::string appFolder = GetEnvironment().GetApplicationFolder();
        if (appFolder.empty())
            return 0;
        source = JoinPath(appFolder, kScreenSaverTemplate);
    }
    return ProgramBuilder::Build(*this, target, source, {});
}

int CProject::InstallScreenSaver(const std::string& target, const std::string& templatePath)
{
    std::string file = target;
    if (file.empty()) {
        const std::string systemFolder = GetEnvironment().GetSystemFolder();
        if (systemFolder.empty())
            return 0;
        file = JoinPath(systemFolder, kScreenSaverFile);
    }
    if (!BuildScreenSaver(file, templatePath))
        return 0;
    GetEnvironment().StartScreenSaverInstallation(file);
    return 1;
}
