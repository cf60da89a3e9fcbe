// Environment: what the engine asks of the machine it runs on (folders, screen, activation).
//
// The engine itself knows no desktop. Each program installs the platform layer's
// environment at start-up through a CEnvironmentScope; tests install their own, so folders,
// screen metrics and activations can be fixed and observed without a display. A page can
// also be built from PageSettings handed in as a value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DisplayMetrics {
    int logPixelsY = 96;        // logical pixels per inch, vertical
    int screenHeight = 1080;    // primary screen height in pixels
    int workAreaTop = 0;        // the screen minus the task bar
    int workAreaBottom = 1080;
};

// What a page depends on besides the project: the screen and the two player addresses.
struct PageSettings {
    DisplayMetrics metrics;
    std::string cabinetAddress;
    std::string pluginAddress;
};

class CEnvironment {
public:
    virtual ~CEnvironment();

    // Screen metrics for the caption layer of the page.
    virtual DisplayMetrics GetDisplayMetrics() const;

    // The two player addresses written into every page (settings with built-in defaults).
    virtual std::string GetCabinetAddress() const;
    virtual std::string GetPluginAddress() const;

    // Folders, without a trailing slash; empty when unknown (operations that need one fail).
    virtual std::string GetApplicationFolder() const;  // the running program's folder
    virtual std::string GetTempFolder() const;         // the user's private temporary folder
    virtual std::string GetWindowsFolder() const;      // $XDG_DATA_HOME/glowpane
    virtual std::string GetSystemFolder() const;       // $XDG_DATA_HOME/glowpane/system

    // Makes the page at pagePath the live desktop; false when the desktop could not be set up
    // to show it (the page itself is in place either way).
    virtual bool ActivateWallpaper(const std::string& pagePath);
    // The settings store: one binary value by section and name. Read gives false when the
    // value is missing; Write gives false when the store cannot be written.
    virtual bool ReadBinarySetting(const std::string& section, const std::string& name,
                                   std::vector<std::uint8_t>& value) const;
    virtual bool WriteBinarySetting(const std::string& section, const std::string& name,
                                    const std::vector<std::uint8_t>& value);

    // Registers the screensaver program at path with the desktop's screensaver; false when it
    // could not be registered.
    virtual bool StartScreenSaverInstallation(const std::string& path);
};

// The environment in force; a built-in one with the defaults above until a program sets its own.
CEnvironment& GetEnvironment();
// Installs env (not owned; nullptr restores the built-in one).
void SetEnvironment(CEnvironment* env);
