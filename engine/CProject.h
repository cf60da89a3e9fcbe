// CProject: one project in memory — path, record, movie, pictures and generated page.
//
// Operations return non-zero on success and 0 on failure and never show anything; after a
// failure, GetError() says why.
// Paths are POSIX paths in the local 8-bit encoding (UTF-8).
#pragma once

#include "Environment.h"
#include "GlowError.h"
#include "ProjectRecord.h"

#include <cstdint>
#include <string>
#include <vector>

class CProject {
public:
    CProject();
    ~CProject();
    CProject(const CProject&) = delete;
    CProject& operator=(const CProject&) = delete;
    CProject(CProject&&) noexcept = default;
    CProject& operator=(CProject&&) noexcept = default;

    // Project record and project file.
    void Reset();
    int Load(const std::string& path);
    int Save(const std::string& path);
    int LoadMovie(const std::string& path);
    int LoadBackgroundPicture(const std::string& path);
    int LoadPreviewPicture(const std::string& path);

    // Page generator: builds the page from the record, with the screen metrics and player
    // addresses of the environment in force or those given.
    int BuildPage();
    int BuildPage(const PageSettings& settings);

    // Export and activation.
    int Export(const std::string& folder, const std::string& name);
    int SetAsWallpaper(const std::string& path);
    int BuildScreenSaver(const std::string& target, const std::string& templatePath);
    int InstallScreenSaver(const std::string& target, const std::string& templatePath);

    // Installer building.
    int BuildInstaller(const std::string& target);

    // Access for the programs (the editor edits record fields directly).
    ProjectRecord& Record() { return m_record; }
    const ProjectRecord& Record() const { return m_record; }
    const std::string& GetPath() const { return m_strPath; }
    void SetPath(const std::string& path) { m_strPath = path; }

    bool HasMovie() const;
    bool HasBackgroundPicture() const;
    bool HasPreviewPicture() const;
    const std::vector<std::uint8_t>& GetMovie() const { return m_movie; }
    const std::vector<std::uint8_t>& GetBackgroundPicture() const { return m_background; }
    const std::vector<std::uint8_t>& GetPreviewPicture() const { return m_preview; }
    // Puts back a record and its blobs as they were taken (the editor's undo); the page goes
    // until it is built again.
    void RestoreContent(const ProjectRecord& record, std::vector<std::uint8_t> movie,
                        std::vector<std::uint8_t> background, std::vector<std::uint8_t> preview);
    // Frees the blob and sets its size to 0.
    void RemoveMovie();
    void RemoveBackgroundPicture();

    // Why the last operation that failed did (kept until the next failure).
    const CGlowError& GetError() const { return m_error; }

    // The page of the last BuildPage (page length bytes, no terminator).
    std::string GetPage() const;

private:
    // The page from settings, or with what the environment gives, asked for only where needed.
    int BuildPageFrom(const PageSettings* settings);

    std::string m_strPath;
    ProjectRecord m_record;
    std::vector<std::uint8_t> m_movie;
    std::vector<std::uint8_t> m_background;
    std::vector<std::uint8_t> m_preview;
    std::vector<char> m_page;  // 65535-byte NUL-terminated buffer; empty when absent
    CGlowError m_error;
};

// The name a new project gets, and the base name of every page the programs export for their
// own use (the editor's and the installer's preview, a screensaver's page, the wallpaper).
constexpr char kDefaultProjectName[] = "Glowpane";
constexpr char kPageExtension[] = ".htm";

// The values a new project starts with: Reset, then path "Glowpane.glw", name "Glowpane",
// colours, 9-point Verdana for logPixelsY, custom rectangle 0/0/100%/100%, and the movie
// appFolder + "/Glowpane.swf" when it can be read. Shared by the editor and the tool.
void SetNewProjectDefaults(CProject& project, const std::string& appFolder, int logPixelsY);
