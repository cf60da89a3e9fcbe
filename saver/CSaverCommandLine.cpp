// CSaverCommandLine: parsing of the screensaver's command line (modes and XScreenSaver options).
#include "CSaverCommandLine.h"

#include <cctype>

namespace {

// Turns the screensaver's arguments into a mode and, where one applies, a window id. Parse takes
// --help first, then the leading XScreenSaver options, and joins whatever is left into one text
// for ParseModeText, which goes by its first letter. The window passed in from the environment is
// used for -root, for full screen and for an empty command line. Ids given as options must be well
// formed as a whole, whereas a handle inside the mode text is read as far as its digits go.
bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '-' || c == '/'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads an unsigned decimal handle from text[pos] up to the first non-digit. A number
// that does not fit an X11 window id gives 0, which names no window.
std::uint32_t ReadHandle(const std::string& text, std::size_t pos)
{
    // The flag outlives the reset of the value: "42949672961" exceeds the limit at its tenth
    // digit, the last digit then leaves 1 in value, and the result is still 0. No digits at all
    // also give 0.
    std::uint64_t value = 0;
    bool overflow = false;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        value = value * 10 + static_cast<unsigned>(text[pos] - '0');
        if (value > 0xFFFFFFFFu) {
            overflow = true;
            value = 0;
        }
    }
    return overflow ? 0 : static_cast<std::uint32_t>(value);
}

}  // namespace

// Accepts decimal or 0x-prefixed hexadecimal and requires every character to be a digit; id is
// written only on success. "0x1F" gives 1, then 1 * 16 + 15 = 31. A bare "0x" is too short for the
// prefix, is read as decimal and fails at the x.
bool CSaverCommandLine::ParseWindowId(const std::string& text, std::uint32_t& id)
{
    std::size_t pos = 0;
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        pos = 2;
        base = 16;
    }
    if (pos >= text.size())
        return false;
    std::uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        int digit;
        if (IsDigit(c))
            digit = c - '0';
        else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
            digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        else
            return false;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // Checked after each digit, so the 64-bit value cannot wrap however long the text is.
        if (value > 0xFFFFFFFFu)
            return false;
    }
    id = static_cast<std::uint32_t>(value);
    return true;
}

CSaverCommandLine CSaverCommandLine::ParseModeText(const std::string& text)
{
    CSaverCommandLine result;
    std::size_t pos = 0;
    // Leading blanks, dashes and slashes are dropped, so "/s", "-S" and "s" mean the same.
    while (pos < text.size() && IsSkipped(text[pos]))
        ++pos;
    if (pos == text.size())
        return result;  // configure, no owner

    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos++])));
    switch (letter) {
    case 'c':
        result.m_mode = SaverMode::Configure;
        // The handle must follow the colon directly: "/c:1234" gives 1234, and a plain "/c" leaves
        // the window unset.
        if (pos < text.size() && text[pos] == ':')
            result.m_window = ReadHandle(text, pos + 1);
        break;
    case 's':
        result.m_mode = SaverMode::FullScreen;
        break;
    case 'p':
    case 'l':
        result.m_mode = SaverMode::Preview;
        // Only blanks may stand before the handle: "/p 1234" gives 1234, "/p:1234" gives 0.
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        result.m_window = ReadHandle(text, pos);
        break;
    case 'a':
        result.m_mode = SaverMode::ChangePassword;
        break;
    default:
        result.m_mode = SaverMode::Invalid;
        break;
    }
    return result;
}

CSaverCommandLine CSaverCommandLine::Parse(const std::vector<std::string>& args,
                                           const char* xscreensaverWindow)
{
    if (!args.empty() && args[0] == "--help") {
        CSaverCommandLine help;
        help.m_mode = SaverMode::Help;
        return help;
    }

    // XScreenSaver options come first, each as its own argument.
    bool root = false;
    bool windowIdGiven = false;
    std::uint32_t windowId = 0;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-root" || arg == "--root") {
            root = true;
        } else if (arg == "-window-id" || arg == "--window-id") {
            CSaverCommandLine bad;
            bad.m_mode = SaverMode::Invalid;
            // A missing or malformed id makes the whole command line invalid instead of falling
            // back to another mode. When the option is repeated, the last id counts.
            if (i + 1 >= args.size() || !ParseWindowId(args[i + 1], windowId))
                return bad;
            windowIdGiven = true;
            ++i;
        } else {
            break;
        }
    }

    std::uint32_t envWindow = 0;
    // An unset, empty or malformed value counts as not given.
    const bool envGiven = xscreensaverWindow && *xscreensaverWindow &&
                          ParseWindowId(xscreensaverWindow, envWindow);

    CSaverCommandLine hosted;
    hosted.m_mode = SaverMode::Hosted;
    // An explicit id beats both -root and the environment, and any arguments after the options are
    // then ignored.
    if (windowIdGiven) {
        hosted.m_window = windowId;
        return hosted;
    }
    if (root) {
        if (envGiven)
            hosted.m_window = envWindow;
        else
            hosted.m_bRoot = true;
        return hosted;
    }

    // The rest is one text, as the command line after the program name.
    std::string text;
    // Joining with blanks lets a handle arrive as its own argument: "/p" and "1234" become "/p
    // 1234".
    for (std::size_t j = i; j < args.size(); ++j) {
        if (j > i)
            text += ' ';
        text += args[j];
    }
    CSaverCommandLine result = ParseModeText(text);
    // Configure also results from an explicit "/c", which must still open the settings; only with
    // no arguments left does the environment's window take over.
    if (envGiven && (result.m_mode == SaverMode::FullScreen ||
                     (result.m_mode == SaverMode::Configure && i == args.size()))) {
        hosted.m_window = envWindow;
        return hosted;
    }
    return result;
}
