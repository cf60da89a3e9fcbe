// CPlatformEnvironment: the engine's environment (CEnvironment) on Linux: folders, settings, screen, activation.
#pragma once

#include "Environment.h"

#include <QString>

class CProcessLauncher;

class CPlatformEnvironment : public CEnvironment {
public:
    // launcher: where programs are started (not owned); nullptr for the real one.
    explicit CPlatformEnvironment(CProcessLauncher* launcher = nullptr);
    ~CPlatformEnvironment() override;

    // Replaces the application folder found from the running executable.
    void SetApplicationFolder(const QString& folder);
    // The screen the next pages and the next wallpaper are for (its metrics, its own page);
    // empty, the default: every screen without its own page, with the primary screen's metrics.
    void SetScreen(const QString& name) { m_strScreen = name; }
    QString Screen() const { return m_strScreen; }

    DisplayMetrics GetDisplayMetrics() const override;
    std::string GetCabinetAddress() const override;
    std::string GetPluginAddress() const override;
    std::string GetApplicationFolder() const override;
    std::string GetTempFolder() const override;
    std::string GetWindowsFolder() const override;
    std::string GetSystemFolder() const override;
    bool ActivateWallpaper(const std::string& pagePath) override;
    bool ReadBinarySetting(const std::string& section, const std::string& name,
                           std::vector<std::uint8_t>& value) const override;
    bool WriteBinarySetting(const std::string& section, const std::string& name,
                            const std::vector<std::uint8_t>& value) override;
    bool StartScreenSaverInstallation(const std::string& path) override;

    // After a failed ActivateWallpaper: why no wallpaper can show in this session (empty when unknown).
    QString WallpaperObstacle() const { return m_strWallpaperObstacle; }
    // What the last activation wants the user to know although it worked (a still instead).
    QString WallpaperNote() const { return m_strWallpaperNote; }
    // One line on how the live desktop shows until the next login (GNOME Shell's extension not
    // loaded yet, or not enabled); empty when it shows as it will from now on.
    QString WallpaperRemark() const { return m_strWallpaperRemark; }

    // After StartScreenSaverInstallation: who starts the screensaver when the user is idle, in words.
    QString ScreenSaverNote() const;

private:
    QString m_strApplicationFolder;
    CProcessLauncher* m_pLauncher;
    QString m_strScreenSaverNote;
    QString m_strWallpaperObstacle;
    QString m_strScreen;
    QString m_strWallpaperNote;
    QString m_strWallpaperRemark;
};
