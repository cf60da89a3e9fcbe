// CSaverCommandLine: what the screensaver's command line asks for — the mode and its window.
//
// The mode text is read one character at a time: blanks, '-' and '/' are skipped and the
// first other character chooses the mode, in either case.
//
//   (end)   configure: no dialog exists, the program ends with -1
//   c[:N]   configure, N the owner window; same result
//   s...    full screen; the rest of the text is ignored
//   p N,l N preview inside window N (blanks before N skipped; N decimal, ends at the first
//           non-digit); a missing, zero or foreign N ends with -1
//   a       change password: ends with -1 (there is no password provider here)
//   other   ends with -1
//
// Before the mode text the XScreenSaver options may come, each its own argument:
//   -root, --root              draw into the root window (or XSCREENSAVER_WINDOW when set)
//   -window-id ID, --window-id ID   draw into window ID (hex with 0x, else decimal)
// XSCREENSAVER_WINDOW (hex) alone also means "draw into that window" when the mode text
// asks for no other mode (empty or s), which is how XScreenSaver starts a hack.
// "--help" as the first argument prints the usage and ends with 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SaverMode {
    Configure,       // no argument or c
    FullScreen,      // s
    Preview,         // p or l with a window
    ChangePassword,  // a
    Hosted,          // drawing into a window given by XScreenSaver
    Invalid,         // any other letter, or a malformed option
    Help,            // --help
};

class CSaverCommandLine {
public:
    // args: the arguments after the program name; xscreensaverWindow: the value of
    // XSCREENSAVER_WINDOW, or nullptr when it is not set.
    static CSaverCommandLine Parse(const std::vector<std::string>& args,
                                   const char* xscreensaverWindow);

    // Reads an X11 window id: "0x" followed by hex digits, or decimal digits. False when
    // the text is not entirely such a number or does not fit 32 bits.
    static bool ParseWindowId(const std::string& text, std::uint32_t& id);

    SaverMode m_mode = SaverMode::Configure;
    // Preview and Hosted: the window to draw into (0: none read, names no window);
    // Configure: the owner given after "c:".
    std::uint32_t m_window = 0;
    // Hosted: draw into the root window of the default screen.
    bool m_bRoot = false;

private:
    static CSaverCommandLine ParseModeText(const std::string& text);
};
