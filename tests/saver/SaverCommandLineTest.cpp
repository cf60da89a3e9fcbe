// The screensaver's command line: mode letters, window handles and XScreenSaver options.
#include "CSaverCommandLine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Runs tables of command lines through CSaverCommandLine::Parse and compares mode, window and root
// flag with the expected ones. Split turns a row's text into arguments, and the value of
// XSCREENSAVER_WINDOW is handed to Parse as a parameter, so a row sets it without touching the
// process's environment. The first table covers mode letters with that value unset, the second the
// XScreenSaver options and how they rank against it. ParseWindowId is also tested alone, at the
// limits of 32 bits.
std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> args;
    std::istringstream in(line);
    // Runs of blanks vanish here: " / s " becomes "/" and "s", and an empty line gives no
    // arguments at all. Arguments that hold blanks themselves need a test that builds the list by
    // hand.
    for (std::string word; in >> word;)
        args.push_back(word);
    return args;
}

struct ModeCase {
    const char* args;       // split at blanks, as a shell would
    SaverMode mode;
    std::uint32_t window;
};

// Slashes, dashes and blanks before the letter are skipped and its case does not matter. A number
// that cannot be used leaves the window 0 but keeps the mode: 99999999999 exceeds 4294967295, so
// the row still expects Preview. The colon form is read for /c and not for /p.
const ModeCase kModeCases[] = {
    {"", SaverMode::Configure, 0},
    {"/c", SaverMode::Configure, 0},
    {"/c:1234", SaverMode::Configure, 1234},
    {"-C 1234", SaverMode::Configure, 0},  // blank before the number: no owner read
    {"/s", SaverMode::FullScreen, 0},
    {"-S", SaverMode::FullScreen, 0},
    {"s", SaverMode::FullScreen, 0},
    {" / s ", SaverMode::FullScreen, 0},
    {"/s whatever follows 42", SaverMode::FullScreen, 0},
    {"/sxyz", SaverMode::FullScreen, 0},
    {"--//-s", SaverMode::FullScreen, 0},
    {"/p 4194305", SaverMode::Preview, 4194305},
    {"/P   77", SaverMode::Preview, 77},
    {"/l 77", SaverMode::Preview, 77},
    {"/p77abc", SaverMode::Preview, 77},
    {"/p:77", SaverMode::Preview, 0},          // the colon ends the number before it starts
    {"/p", SaverMode::Preview, 0},
    {"/p abc", SaverMode::Preview, 0},
    {"/p 0x20", SaverMode::Preview, 0},        // decimal only
    {"/p 99999999999", SaverMode::Preview, 0},  // beyond any window id
    {"/a", SaverMode::ChangePassword, 0},
    {"/a 12", SaverMode::ChangePassword, 0},
    {"/x", SaverMode::Invalid, 0},
    {"/1", SaverMode::Invalid, 0},
    {"/:", SaverMode::Invalid, 0},
    {"/d", SaverMode::Invalid, 0},
    {"--help", SaverMode::Help, 0},
    {"/s --help", SaverMode::FullScreen, 0},
    {"-help", SaverMode::Invalid, 0},  // the letter h
};

TEST(SaverCommandLine, ModeLetters)
{
    for (const ModeCase& c : kModeCases) {
        SCOPED_TRACE(std::string("args: \"") + c.args + "\"");
        const CSaverCommandLine parsed = CSaverCommandLine::Parse(Split(c.args), nullptr);
        EXPECT_EQ(parsed.m_mode, c.mode);
        EXPECT_EQ(parsed.m_window, c.window);
        // No mode letter may ask for the root window; that takes the root option.
        EXPECT_FALSE(parsed.m_bRoot);
    }
}

TEST(SaverCommandLine, BlanksInsideOneArgumentCountAsBlanks)
{
    // The mode text is the arguments joined by blanks; an argument may hold blanks itself.
    EXPECT_EQ(CSaverCommandLine::Parse({" /s "}, nullptr).m_mode, SaverMode::FullScreen);
    // Joined with one more blank this reads "/p   123", and the number must still be found.
    const CSaverCommandLine preview = CSaverCommandLine::Parse({"/p", "  123"}, nullptr);
    EXPECT_EQ(preview.m_mode, SaverMode::Preview);
    EXPECT_EQ(preview.m_window, 123u);
}

struct HostCase {
    const char* args;
    const char* env;  // XSCREENSAVER_WINDOW, nullptr when unset
    SaverMode mode;
    std::uint32_t window;
    // True only when the root option is given and neither the window option nor the variable
    // supplies a window.
    bool root;
};

// The window option beats the variable, and both beat the root option. The variable turns an empty
// line or /s into Hosted but leaves /p and /c alone. A bad number after the option makes the line
// Invalid, while a bad variable falls back to what the arguments say.
const HostCase kHostCases[] = {
    {"-root", nullptr, SaverMode::Hosted, 0, true},
    {"--root", nullptr, SaverMode::Hosted, 0, true},
    {"-root", "0x2a00007", SaverMode::Hosted, 0x2a00007, false},
    {"-window-id 0x1e00003", nullptr, SaverMode::Hosted, 0x1e00003, false},
    {"--window-id 31457283", nullptr, SaverMode::Hosted, 31457283, false},
    {"--window-id 0X1E", "0x99", SaverMode::Hosted, 0x1e, false},  // the option wins
    {"-root -window-id 0x10", nullptr, SaverMode::Hosted, 0x10, false},
    {"--window-id", nullptr, SaverMode::Invalid, 0, false},
    {"--window-id 0xzz", nullptr, SaverMode::Invalid, 0, false},
    {"--window-id 0x1ffffffff", nullptr, SaverMode::Invalid, 0, false},
    {"", "0x400001", SaverMode::Hosted, 0x400001, false},   // how XScreenSaver starts a hack
    {"/s", "0x400001", SaverMode::Hosted, 0x400001, false},
    {"", "junk", SaverMode::Configure, 0, false},            // an unreadable value is ignored
    {"", "", SaverMode::Configure, 0, false},
    {"/p 55", "0x400001", SaverMode::Preview, 55, false},   // other modes keep their meaning
    {"/c", "0x400001", SaverMode::Configure, 0, false},
    {"/s -root", nullptr, SaverMode::FullScreen, 0, false},  // options only before the mode
};

TEST(SaverCommandLine, XScreenSaverOptions)
{
    for (const HostCase& c : kHostCases) {
        // A null env cannot be appended to a string, and the substitute also tells an unset
        // variable from an empty one in the trace.
        SCOPED_TRACE(std::string("args: \"") + c.args + "\" env: " + (c.env ? c.env : "(unset)"));
        const CSaverCommandLine parsed = CSaverCommandLine::Parse(Split(c.args), c.env);
        EXPECT_EQ(parsed.m_mode, c.mode);
        EXPECT_EQ(parsed.m_window, c.window);
        EXPECT_EQ(parsed.m_bRoot, c.root);
    }
}

TEST(SaverCommandLine, WindowIds)
{
    // Starts at a value no check expects, so a call that succeeds without storing its result is
    // noticed.
    std::uint32_t id = 7;
    EXPECT_TRUE(CSaverCommandLine::ParseWindowId("0xFFFFFFFF", id));
    EXPECT_EQ(id, 0xFFFFFFFFu);
    EXPECT_TRUE(CSaverCommandLine::ParseWindowId("4294967295", id));
    EXPECT_EQ(id, 0xFFFFFFFFu);
    // This is 2^32, one more than the largest id accepted above; it must be refused, not wrapped
    // to 0.
    EXPECT_FALSE(CSaverCommandLine::ParseWindowId("4294967296", id));
    EXPECT_FALSE(CSaverCommandLine::ParseWindowId("0x", id));
    EXPECT_FALSE(CSaverCommandLine::ParseWindowId("", id));
    // The whole text has to be the number, unlike the /p row "/p77abc", where reading stops at the
    // first letter and keeps 77.
    EXPECT_FALSE(CSaverCommandLine::ParseWindowId("12 ", id));
    // strtoul would take the minus sign and wrap the value to a large positive one, so a sign has
    // to be refused explicitly.
    EXPECT_FALSE(CSaverCommandLine::ParseWindowId("-12", id));
}

}  // namespace
