// Export and activation: the page and its files written into a folder, the page made the
// live desktop, the project built into a screensaver and handed to the desktop's screensaver.
#include "CProject.h"

#include "CFileReplacement.h"
#include "Environment.h"
#include "ProgramBuilder.h"
#include "RecordText.h"
#include "SafeFileName.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

constexpr char kMovieExtension[] = ".swf";
constexpr char kPreviewSuffix[] = "-Preview";
constexpr char kWallpaperSubfolders[][10] = {"Web", "Wallpaper"};  // below the Windows folder
constexpr char kScreenSaverFile[] = "Glowpane.scr";                  // in the system folder

// Replaces path with a blob of the size the record gives (never more than the buffer holds).
bool WriteBlobFile(const std::string& path, const std::vector<std::uint8_t>& blob, std::int32_t size,
                   CGlowError& error)
{
    const std::size_t want = static_cast<std::size_t>(size);
    int reason = 0;
    if (CFileReplacement::WriteFile(path, blob.data(), want < blob.size() ? want : blob.size(),
                                    CFileReplacement::kKeepMode, &reason))
        return true;
    error.Set(GlowErr::kWrite, reason);
    return false;
}

// Why a name from a record may not name files: empty, a path, "." or "..", or hidden.
GlowErr NameProblem(const std::string& name)
{
    if (!IsSafeFileName(name))
        return GlowErr::kUnsafeName;
    return IsOrdinaryFileName(name) ? GlowErr::kNone : GlowErr::kHiddenName;
}

// Makes name the record's name when it may name files and fits; false, and why, otherwise.
template <std::size_t N>
bool TakeName(char (&field)[N], const std::string& name, CGlowError& error)
{
    const GlowErr problem = NameProblem(name);
    if (problem != GlowErr::kNone || !SetFieldText(field, name)) {
        error.Set(problem != GlowErr::kNone ? problem : GlowErr::kUnsafeName);
        return false;
    }
    return true;
}

}  // namespace

int CProject::Export(const std::string& folder, const std::string& name)
{
    if (folder.empty()) {
        m_error.Set(GlowErr::kNoFolder, ENOENT);
        return 0;
    }
    // The name and the extensions become file names in folder: refuse any that would leave it
    // or make a hidden file, before anything is changed or written.
    if (!name.empty() && !TakeName(m_record.name, name, m_error))
        return 0;
    const std::string base = FieldText(m_record.name);
    const std::string backgroundExtension = FieldText(m_record.backgroundExtension);
    const std::string previewExtension = FieldText(m_record.previewExtension);
    if (const GlowErr problem = NameProblem(base); problem != GlowErr::kNone) {
        m_error.Set(problem);
        return 0;
    }
    if (!IsSafeExtension(backgroundExtension) || !IsSafeExtension(previewExtension)) {
        m_error.Set(GlowErr::kUnsafeName);
        return 0;
    }

    // Each file is replaced whole; files written before a failure stay in the folder.
    const std::string stem = JoinPath(folder, base);
    if (HasMovie() && !WriteBlobFile(stem + kMovieExtension, m_movie, m_record.movieSize, m_error))
        return 0;
    if (HasBackgroundPicture() &&
        !WriteBlobFile(stem + backgroundExtension, m_background, m_record.backgroundSize, m_error))
        return 0;
    if (HasPreviewPicture() &&
        !WriteBlobFile(stem + kPreviewSuffix + previewExtension, m_preview, m_record.previewSize, m_error))
        return 0;

    BuildPage();
    const std::string page = GetPage();
    if (page.empty())
        return 1;
    int reason = 0;
    if (!CFileReplacement::WriteFile(stem + kPageExtension, page.data(), page.size(), CFileReplacement::kKeepMode,
                                     &reason)) {
        m_error.Set(GlowErr::kWrite, reason);
        return 0;
    }
    return 1;
}

int CProject::SetAsWallpaper(const std::string& path)
{
    std::string folder;
    if (!path.empty()) {
        // The folder is path without its last component; the component is the name, dots included.
        const std::size_t slash = path.find_last_of('/');
        if (slash == std::string::npos) {
            m_error.Set(GlowErr::kUnsafeName);
            return 0;
        }
        folder = slash == 0 ? "/" : path.substr(0, slash);
        if (!TakeName(m_record.name, path.substr(slash + 1), m_error))
            return 0;
    } else {
        folder = GetEnvironment().GetWindowsFolder();
        if (folder.empty()) {
            m_error.Set(GlowErr::kNoFolder);
            return 0;
        }
        for (const char* subfolder : kWallpaperSubfolders) {
            folder = JoinPath(folder, subfolder);
            if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
                m_error.Set(GlowErr::kNoFolder, errno);
                return 0;
            }
        }
        SetFieldText(m_record.name, kDefaultProjectName);
    }
    if (!Export(folder, std::string()))
        return 0;
    if (!GetEnvironment().ActivateWallpaper(JoinPath(folder, FieldText(m_record.name) + kPageExtension))) {
        m_error.Set(GlowErr::kActivation);
        return 0;
    }
    return 1;
}

int CProject::BuildScreenSaver(const std::string& target, const std::string& templatePath)
{
    std::string source = templatePath;
    if (source.empty()) {
        const std::string appFolder = GetEnvironment().GetApplicationFolder();
        if (appFolder.empty()) {
            m_error.Set(GlowErr::kTemplate, ENOENT);
            return 0;
        }
        source = JoinPath(appFolder, ProgramBuilder::kScreenSaverTemplate);
    }
    return ProgramBuilder::Build(*this, target, source, {}, m_error);
}

int CProject::InstallScreenSaver(const std::string& target, const std::string& templatePath)
{
    std::string file = target;
    if (file.empty()) {
        const std::string systemFolder = GetEnvironment().GetSystemFolder();
        if (systemFolder.empty()) {
            m_error.Set(GlowErr::kNoFolder);
            return 0;
        }
        file = JoinPath(systemFolder, kScreenSaverFile);
    }
    // A failed build leaves the previous screensaver in place, and the registration untouched.
    if (!BuildScreenSaver(file, templatePath))
        return 0;
    if (!GetEnvironment().StartScreenSaverInstallation(file)) {
        m_error.Set(GlowErr::kRegistration);
        return 0;
    }
    return 1;
}
