// Helpers for the export and building tests: an environment with folders of its own that
// records activations, a project with all three blobs, and a listing of every file below a folder.
#pragma once

#include "CProject.h"
#include "Environment.h"
#include "TestSupport.h"

#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace testsupport {

class RecordingEnvironment : public CEnvironment {
public:
    explicit RecordingEnvironment(const std::string& root)
        : appFolder(root + "/app"), tempFolder(root + "/tmp"), windowsFolder(root + "/data"),
          systemFolder(root + "/data/system")
    {
        for (const std::string* folder : {&appFolder, &tempFolder, &windowsFolder, &systemFolder})
            std::filesystem::create_directories(*folder);
        SetEnvironment(this);
    }
    ~RecordingEnvironment() override { SetEnvironment(nullptr); }

    std::string GetApplicationFolder() const override { return appFolder; }
    std::string GetTempFolder() const override { return tempFolder; }
    std::string GetWindowsFolder() const override { return windowsFolder; }
    std::string GetSystemFolder() const override { return systemFolder; }
    bool ActivateWallpaper(const std::string& pagePath) override
    {
        activated.push_back(pagePath);
        return activationWorks;
    }
    bool StartScreenSaverInstallation(const std::string& path) override
    {
        installed.push_back(path);
        return registrationWorks;
    }
    bool ReadBinarySetting(const std::string& section, const std::string& name,
                           std::vector<std::uint8_t>& value) const override
    {
        const auto it = settings.find(section + "/" + name);
        if (it == settings.end())
            return false;
        value = it->second;
        return true;
    }
    bool WriteBinarySetting(const std::string& section, const std::string& name,
                            const std::vector<std::uint8_t>& value) override
    {
        settings[section + "/" + name] = value;
        return true;
    }

    std::string appFolder, tempFolder, windowsFolder, systemFolder;
    std::vector<std::string> activated;
    std::vector<std::string> installed;
    bool activationWorks = true;
    bool registrationWorks = true;
    std::map<std::string, std::vector<std::uint8_t>> settings;
};

// Every regular file below root, as paths relative to it.
inline std::set<std::string> FilesBelow(const std::string& root)
{
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file() || entry.is_symlink())
            files.insert(std::filesystem::relative(entry.path(), root).string());
    return files;
}

// A project with a movie, a .jpg background and a .gif preview, loaded from files in folder.
inline void LoadThreeBlobs(CProject& project, const std::string& folder)
{
    WriteFile(folder + "/in.swf", "FWS movie bytes");
    WriteFile(folder + "/in.jpg", "JFIF background bytes");
    WriteFile(folder + "/in.gif", "GIF89a preview bytes");
    ASSERT_NE(project.LoadMovie(folder + "/in.swf"), 0);
    ASSERT_NE(project.LoadBackgroundPicture(folder + "/in.jpg"), 0);
    ASSERT_NE(project.LoadPreviewPicture(folder + "/in.gif"), 0);
}

// Limits the size of files this process may write while it lives, so writes fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit small = m_old;
        small.rlim_cur = bytes;
        m_ok = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    bool Ok() const { return m_ok; }

private:
    rlimit m_old {};
    bool m_ok = false;
};

}  // namespace testsupport
