// CXScreenSaverConfig: the programs list read as XScreenSaver reads it, and edits that touch only our entry.
#include "CXScreenSaverConfig.h"
#include "PlatformTestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

const char kSaver[] = "/home/tester/.local/share/glowpane/system/Glowpane.scr";
const QByteArray kOurLine = "\t\t\t\t\"Glowpane\"  /home/tester/.local/share/glowpane/system/Glowpane.scr -root \\n\\\n";

QByteArray Fixture() { return ReadFile(GLOW_TEST_DATA "/platform/xscreensaver-6.06"); }

// The fixture as it must read after our entry went in at the head of its list.
QByteArray FixtureWithOurs()
{
    // Makes the three expected edits by plain text replacement, independent of the class under
    // test: mode becomes one, selected goes from 3 to 0, and our line is added.
    QByteArray expected = Fixture();
    expected.replace("mode:\t\trandom\n", "mode:\t\tone\n");
    expected.replace("selected:\t3\n", "selected:\t0\n");
    const QByteArray head = "programs:\t\t\t\t\t\t\t\t      \\\n";
    // Adding head.size() puts the line just after the "programs:" line, ahead of the first entry.
    expected.insert(expected.indexOf(head) + head.size(), kOurLine);
    return expected;
}

}  // namespace

TEST(XScreenSaverConfig, ReadsTheProgramsListAsXScreenSaverDoes)
{
    const CXScreenSaverConfig config(Fixture(), true);
    const auto programs = config.Programs();
    // An assertion that stops the test, because the indexes below would otherwise run past a
    // shorter list.
    ASSERT_EQ(programs.size(), 6);
    EXPECT_EQ(programs[0].command, "maze -root");
    // The visual in front of an entry is split off and is not part of its command.
    EXPECT_EQ(programs[1].visual, "GL");
    EXPECT_FALSE(programs[2].enabled);
    EXPECT_EQ(programs[3].name, "Phosphor (text)");
    EXPECT_EQ(programs[3].command, "phosphor -root -scale 2");
    EXPECT_FALSE(programs[4].enabled);
    EXPECT_EQ(programs[4].visual, "GL");
    // The quotes around 'fortune -s' stay, since a command is kept as shell text and not as
    // separate words.
    EXPECT_TRUE(programs[5].command.startsWith("apple2 -root -text -program 'fortune -s' -fast"));
    EXPECT_TRUE(programs[5].command.endsWith("-scanlines"));
    // Keys are found whatever their case: the file writes this one as "mode".
    EXPECT_EQ(config.Value("MODE"), "random");
    EXPECT_EQ(config.Value("selected"), "3");
}

TEST(XScreenSaverConfig, NewFileHoldsDefaultsAndOurEntrySelected)
{
    CXScreenSaverConfig config({}, false);
    // Install returns the entry's position in the list, counted from 0.
    EXPECT_EQ(config.Install("Glowpane", kSaver), 0);
    const auto programs = config.Programs();
    ASSERT_EQ(programs.size(), 1);
    EXPECT_EQ(programs[0].name, "Glowpane");
    EXPECT_EQ(programs[0].command, QByteArray(kSaver) + " -root");
    EXPECT_TRUE(programs[0].enabled);
    // Mode "one" makes XScreenSaver run a single entry, the one that "selected" points to, so both
    // must be set together.
    EXPECT_EQ(config.Value("mode"), "one");
    EXPECT_EQ(config.Value("selected"), "0");
    EXPECT_EQ(config.Value("timeout"), "0:10:00");
    EXPECT_EQ(config.Value("lock"), "False");
}

TEST(XScreenSaverConfig, ExistingFileKeepsEveryOtherByte)
{
    CXScreenSaverConfig config(Fixture(), true);
    EXPECT_EQ(config.Install("Glowpane", kSaver), 0);
    // Comparing the full text catches a change to spacing, comments or other settings, which
    // reading values back would miss.
    EXPECT_EQ(config.Text(), FixtureWithOurs());
    EXPECT_EQ(config.Programs().size(), 7);
}

TEST(XScreenSaverConfig, SecondInstallReplacesInsteadOfAdding)
{
    CXScreenSaverConfig config(Fixture(), true);
    config.Install("Glowpane", kSaver);
    EXPECT_EQ(config.Install("Glowpane", kSaver), 0);
    // Two installs leave the same bytes as one.
    EXPECT_EQ(config.Text(), FixtureWithOurs());

    // Renamed by a later build of the same file: still one entry, new name.
    EXPECT_EQ(config.Install("Party Time", kSaver), 0);
    // The name differs but the path does not, so the entry is recognised by its path and the count
    // stays at the fixture's six plus ours.
    ASSERT_EQ(config.Programs().size(), 7);
    EXPECT_EQ(config.Programs()[0].name, "Party Time");
}

TEST(XScreenSaverConfig, EntryMovedByTheUserIsReplacedWhereItStands)
{
    // Our entry, disabled with another visual, sits at index 3 of the list.
    QByteArray text = Fixture();
    // Takes the place of the fixture's fourth entry, index 3, which its "selected" already names.
    // The leading "-" switches an entry off and "GL:" asks for a visual.
    text.replace("\t\t\t\t\"Phosphor (text)\"  phosphor -root -scale 2 \\n\\\n",
                 "-  GL:\t\t\t\t\"Old\"  /home/tester/.local/share/glowpane/system/Glowpane.scr -root \\n\\\n");
    CXScreenSaverConfig config(text, true);
    EXPECT_EQ(config.Install("Glowpane", kSaver), 3);

    QByteArray expected = text;
    // The dash, the visual and the tabs all go, while the rest of the line, from the path on,
    // stays as it was.
    expected.replace("-  GL:\t\t\t\t\"Old\"", "\"Glowpane\"");
    expected.replace("mode:\t\trandom\n", "mode:\t\tone\n");
    EXPECT_EQ(config.Text(), expected) << "selected stays 3, the entry is enabled and keeps its place";
    EXPECT_TRUE(config.Programs()[3].enabled);
}

TEST(XScreenSaverConfig, OtherLayoutsOfTheList)
{
    struct Case {
        const char* what;
        QByteArray text;
        // What Install must return, and also the value "selected" must hold afterwards.
        int index;
        int count;
    };
    // Each text tempts an edit to go wrong. Without a final line break, an appended key would run
    // into "0:01:00"; after a trailing backslash it would become part of textLiteral. The one-line
    // list holds two entries, so ours at the head makes three, while the list that already ends
    // with ours keeps two and returns index 1.
    const Case cases[] = {
        {"no programs key", "timeout: 0:01:00\nmode: blank\n", 0, 1},
        {"no trailing newline", "timeout: 0:01:00", 0, 1},
        {"last line continues", "textLiteral: Hello \\\n", 0, 1},
        {"whole list on one line", "programs: maze -root \\n xmatrix -root\nmode: random\n", 0, 3},
        {"empty list", "programs:\nselected: 9\n", 0, 1},
        {"ours at the end of a one-line list",
         QByteArray("programs: maze -root \\n ") + kSaver + " -root\n", 1, 2},
        {"key written in capitals, value a tab away", "PROGRAMS:\tmaze -root\nMode:\trandom\n", 0, 2},
    };
    for (const Case& c : cases) {
        CXScreenSaverConfig config(c.text, true);
        EXPECT_EQ(config.Install("Glowpane", kSaver), c.index) << c.what;
        const auto programs = config.Programs();
        ASSERT_EQ(programs.size(), c.count) << c.what << "\n" << config.Text().constData();
        // Reading the path back out of the command shows that index points at our entry and not at
        // a neighbour.
        EXPECT_EQ(CXScreenSaverConfig::FirstShellWord(programs[c.index].command), kSaver) << c.what;
        EXPECT_EQ(config.Value("mode"), "one") << c.what;
        EXPECT_EQ(config.Value("selected"), QByteArray::number(c.index)) << c.what;
        // Whatever else the file said is still said.
        if (c.text.startsWith("timeout")) {
            EXPECT_EQ(config.Value("timeout"), "0:01:00") << c.what;
        }
        if (c.text.startsWith("textLiteral")) {
            EXPECT_EQ(config.Value("textLiteral"), "Hello") << c.what;
        }
    }
}

TEST(XScreenSaverConfig, PathsTheShellMustReadBack)
{
    // The characters here would make a shell split the word, expand it or start another command if
    // they were left bare.
    const char* paths[] = {
        "/home/tester/.local/share/glowpane/system/Glowpane.scr",
        "/home/my user/Glowpane.scr",
        "/home/o'brien/Glow pane.scr",
        "/home/a\\b/$HOME;rm -rf ~/x.scr",
        "/home/\"quoted\"/`cmd`.scr",
    };
    for (const char* path : paths) {
        CXScreenSaverConfig config(Fixture(), true);
        ASSERT_EQ(config.Install("Glowpane", QString::fromUtf8(path)), 0) << path;
        EXPECT_EQ(CXScreenSaverConfig::FirstShellWord(config.Programs()[0].command), QByteArray(path)) << path;
        // A second install finds the entry again by its path.
        config.Install("Glowpane", QString::fromUtf8(path));
        // Still seven after two installs, so the quoted path in the list was matched with the
        // plain one passed in.
        EXPECT_EQ(config.Programs().size(), 7) << path;
    }
    EXPECT_EQ(CXScreenSaverConfig::ShellQuote("/usr/bin/plain-name_1.scr"), "/usr/bin/plain-name_1.scr");
    // A single-quoted word cannot contain a single quote, so it is closed, an escaped quote is
    // added and it is opened again: it's becomes 'it'\''s'.
    EXPECT_EQ(CXScreenSaverConfig::ShellQuote("/a b/it's"), "'/a b/it'\\''s'");
}

TEST(XScreenSaverConfig, ShellAgreesWithTheQuoting)
{
    // /bin/sh reads the quoted word back as the path (the way XScreenSaver runs the line).
    const QByteArray path = "/home/o'brien/$HOME \"x\" `y` \\z;.scr";
    QProcess sh;
    // printf '%s' adds no line break and interprets nothing in its argument, so the output can be
    // compared with the path byte for byte.
    sh.start("/bin/sh", {"-c", "printf '%s' " + QString::fromUtf8(CXScreenSaverConfig::ShellQuote(path))});
    ASSERT_TRUE(sh.waitForFinished(10000));
    EXPECT_EQ(sh.readAllStandardOutput(), path);
}

TEST(XScreenSaverConfig, UnwritablePathsAndNamesAreHandled)
{
    CXScreenSaverConfig config(Fixture(), true);
    // -1 means refused. A line break in the path would cut the entry's line in two, and a relative
    // path is turned down as well.
    EXPECT_EQ(config.Install("Glowpane", "/home/new\nline.scr"), -1);
    EXPECT_EQ(config.Install("Glowpane", "relative/Glowpane.scr"), -1);
    EXPECT_EQ(config.Text(), Fixture()) << "a refused install changes nothing";

    // A name cannot hold a double quote or a backslash; an empty one becomes "Glowpane".
    EXPECT_EQ(config.Install("My \"Best\"\\ Desk", kSaver), 0);
    EXPECT_EQ(config.Programs()[0].name, "My Best Desk");
    // This name consists of two quotes, so nothing is left once they are dropped and the default
    // name takes over.
    EXPECT_EQ(config.Install("\"\"", kSaver), 0);
    EXPECT_EQ(config.Programs()[0].name, "Glowpane");
}
