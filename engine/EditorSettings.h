// EditorSettings: the editor's 792-byte settings record — window placement and installer defaults.
//
// Stored unchanged as the binary value "Settings" in the section "Settings" of the settings
// store. A stored value of any other size is ignored on reading.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kEditorSettingsSize = 792;

// Bytes 0 to 27: the main window's placement.
struct WindowPlacement {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t maximized = 0;         // 1 when the window was maximised
    std::int32_t toolbarVisible = 0;
    std::int32_t statusBarVisible = 0;
};

// Bytes 28 to 791: what the installer information dialog proposes for a new project.
struct InstallerDefaults {
    char installationFolder[600] = {};
    std::int32_t useWindowsFolder = 0;
    std::int32_t wallpaperState = 0;    // ComponentState
    std::int32_t screensaverState = 0;  // ComponentState
    char additionalInfo[101] = {};
    char copyright[51] = {};            // at most 49 characters
};

class EditorSettings {
public:
    // All zero, then the copyright text "Created by <Your name>".
    EditorSettings();

    // Reads the stored record; a value that is not exactly 792 bytes leaves this one unchanged.
    // 0 when the settings store cannot be read.
    int Read();
    // Writes the record to the settings store.
    int Write();

    std::vector<std::uint8_t> Encode() const;
    // Replaces the record with bytes when they are exactly 792; false otherwise.
    bool Decode(const std::vector<std::uint8_t>& bytes);

    WindowPlacement placement;
    InstallerDefaults defaults;
};
