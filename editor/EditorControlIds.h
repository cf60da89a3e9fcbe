// EditorControlIds: the template ids of the editor's bars, view children and dialog controls.
#pragma once

#include <QString>

// Every control carries its id as its object name (ControlName), so a test finds it by id.
enum EditorControlId {
    // The frame's bars carry the ids of the View commands that show and hide them.
    IDW_TOOLBAR = 59392,
    IDW_STATUS_BAR = 59393,

    // The view's children.
    IDC_TASKBAR = 1001,
    IDC_PREVIEW_BROWSER = 1008,

    // The caption text dialog.
    IDC_CAPTION_TEXT = 1009,

    // The custom position dialog.
    IDC_CUSTOM_LEFT = 1009,
    IDC_CUSTOM_TOP = 1010,
    IDC_CUSTOM_WIDTH = 1011,
    IDC_CUSTOM_HEIGHT = 1012,

    // The installer information dialog.
    IDC_WALLPAPER_STATE = 1003,
    IDC_INSTALLER_NAME = 1009,
    IDC_ADDITIONAL_INFO = 1010,
    IDC_INSTALL_FOLDER = 1011,
    IDC_COPYRIGHT = 1012,
    IDC_SCREENSAVER_STATE = 1015,
    IDC_USE_SYSTEM_FOLDER = 1023,

    // The About box.
    IDC_ABOUT_VERSION = 1013,
    IDC_ABOUT_LINK = 1014,
    IDC_ABOUT_ICON = 1016,
};

inline QString ControlName(EditorControlId id)
{
    return QString::number(static_cast<int>(id));
}
