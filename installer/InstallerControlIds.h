// InstallerControlIds: the template ids of the installer's windows and controls (their object names).
#pragma once

enum InstallerControlId {
    // The wizard frame.
    IDC_CANCEL = 2,           // Cancel; also the code the wizard ends with when cancelled
    IDM_ABOUTBOX = 16,        // "About..." in the system menu
    IDC_BACK = 1000,
    IDC_NEXT = 1001,
    IDC_HEADER = 1002,        // the white band at the top
    IDC_HEADER_LINE = 1003,
    IDC_FOOTER_LINE = 1004,
    IDC_ICON = 1005,          // the program icon (the frame's header and the About box)
    IDC_TITLE = 1006,
    IDC_SUBTITLE = 1007,
    IDC_FOOTER = 1009,
    IDC_PREVIEW = 1023,       // the frame's Preview button

    // The pages. Every page's first text is IDC_PAGE_TEXT, its second IDC_PAGE_NOTE.
    IDC_WELCOME_WHITE = 1010, // the white rectangle behind the welcome page
    IDC_WELCOME_PICTURE = 1011,
    IDC_WELCOME_LINE = 1012,  // the etched line at the welcome page's foot
    IDC_PAGE_TEXT = 1013,     // the welcome title; the destination, components and progress text
    IDC_PAGE_NOTE = 1014,     // the welcome body, the destination note, the preview hint
    IDC_FOLDER_EDIT = 1015,
    IDC_DEFAULT_FOLDER = 1016,
    IDC_SYSTEM_FOLDER = 1017,
    IDC_BROWSE_FOLDER = 1018,
    IDC_GROUP = 1019,         // the destination's and the components' group box
    IDC_WALLPAPER = 1020,
    IDC_SCREENSAVER = 1021,
    IDC_PROGRESS = 1022,
    IDC_RETURN = 1023,        // the preview page's Return button
    IDC_BROWSER = 1024,       // the preview page's browser

    // The About box.
    IDC_ABOUT_LINK = 1025,
};
