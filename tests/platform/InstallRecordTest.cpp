// CInstallRecord and CAnchoredRemoval: records that no name can forge, records of the first format
// still read, and removal that keeps changed files and never follows a link.
#include "CAnchoredRemoval.h"
#include "CInstallRecord.h"
#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

TEST(InstallRecord, EveryFieldSurvivesTheRoundTrip)
{
    // Fills the fields with characters that could break a format of one item per line: line
    // breaks, backslashes, tabs, a carriage return and DEL. What Text writes must come back equal
    // from Parse.
    CInstallRecord::Contents contents;
    // Written raw, the second line of this name would read as a "screensaver" item of its own.
    contents.name = QStringLiteral("Nice\nscreensaver\nx");
    // Too large for 32 bits, so a narrower type anywhere on the way would change the value.
    contents.installed = 1765870000123;
    const QByteArray hash(64, 'a');
    // The second path holds a complete forged "file" line for /etc/passwd; unescaped, it would
    // make a later removal take a file that was never installed. The third has no hash, a case
    // that must survive as empty.
    contents.files = {{QStringLiteral("/home/u/A b\\c.htm"), hash},
                      {QStringLiteral("/home/u/forged\nscreensaver\nfile /etc/passwd"), hash},
                      {QStringLiteral("/home/u/old.swf"), QByteArray()}};
    contents.folders = {QStringLiteral("/home/u/tab\tfolder")};
    contents.page = QStringLiteral("/home/u/A b\\c.htm");
    contents.pageBefore = QStringLiteral("/home/u/mine\r.htm");
    contents.screenSaver = QStringLiteral("/home/u/.local/share/glowpane/system/x\x7f.scr");
    contents.autostart = {QStringLiteral("/home/u/.config/autostart/glowpane-desktop.desktop")};
    contents.programs = {{QStringLiteral("/home/u/.local/share/glowpane/GlowDesk"), true}};

    const QByteArray text = CInstallRecord::Text(contents);
    EXPECT_TRUE(text.startsWith(QByteArray(CInstallRecord::kHeader) + '\n'));
    // One line per item: no field carries a line break or a bare control character.
    EXPECT_EQ(text.count('\n'), 12);
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and fail
    // the comparison with 0x20.
    for (const char c : text)
        EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f));
    const CInstallRecord::Contents back = CInstallRecord::Parse(text);
    EXPECT_EQ(back.name, contents.name);
    EXPECT_EQ(back.installed, contents.installed);
    EXPECT_EQ(back.files, contents.files);
    EXPECT_EQ(back.folders, contents.folders);
    EXPECT_EQ(back.page, contents.page);
    EXPECT_EQ(back.pageBefore, contents.pageBefore);
    EXPECT_EQ(back.screenSaver, contents.screenSaver);
    EXPECT_EQ(back.autostart, contents.autostart);
    EXPECT_EQ(back.programs, contents.programs);
}

TEST(InstallRecord, MalformedFieldsAreSkipped)
{
    // Each line but the page has one flaw: a hash that is not 64 characters long, a relative path,
    // an unknown escape \q, a keyword without a value, and a program flag that is neither 0 nor 1.
    // The valid page among them shows that a bad line is skipped without ending the parse.
    const QByteArray text = QByteArray(CInstallRecord::kHeader) +
                            "\nfile nothash /a\nfile " + QByteArray(64, 'b') + " relative\nfolder /bad\\q\n"
                            "screensaver\npage /ok.htm\nprogram 2 /x\n";
    const CInstallRecord::Contents contents = CInstallRecord::Parse(text);
    EXPECT_TRUE(contents.files.isEmpty());
    EXPECT_TRUE(contents.folders.isEmpty());
    // Under the header a screensaver item must carry its path; the bare keyword has a meaning only
    // in the first format, tested below.
    EXPECT_TRUE(contents.screenSaver.isEmpty()) << "a bare keyword is no item";
    EXPECT_TRUE(contents.programs.isEmpty());
    EXPECT_EQ(contents.page, "/ok.htm");
}

// Records written before the escaped format: their page, screensaver and the desktop program
// (listed then as a file) are recognised.
TEST(InstallRecord, FirstFormatIsStillRead)
{
    // The missing header is what marks the first format. Its bare "wallpaper" and "screensaver"
    // lines carry no path, so the page and the screensaver have to be found among the listed
    // files, by their .htm and .scr endings here.
    const QByteArray text =
        "file /h/D/Old.htm\nfile /h/D/Old.swf\nfile /h/.local/share/glowpane/GlowDesk\n"
        "file /h/.local/share/glowpane/system/Old.scr\nfolder /h/D\nwallpaper\nscreensaver\n";
    const CInstallRecord::Contents contents = CInstallRecord::Parse(text);
    // Four file lines give three paths: GlowDesk moves to the programs and must not be listed
    // twice.
    EXPECT_EQ(contents.FilePaths(),
              QStringList({"/h/D/Old.htm", "/h/D/Old.swf", "/h/.local/share/glowpane/system/Old.scr"}));
    // The first format knew no hashes. An empty one later lets RemoveFile delete without comparing
    // content.
    for (const auto& file : contents.files)
        EXPECT_TRUE(file.hash.isEmpty());
    EXPECT_EQ(contents.folders, QStringList({"/h/D"}));
    EXPECT_EQ(contents.page, "/h/D/Old.htm");
    EXPECT_EQ(contents.screenSaver, "/h/.local/share/glowpane/system/Old.scr");
    ASSERT_EQ(contents.programs.size(), 1);
    EXPECT_EQ(contents.programs[0].path, "/h/.local/share/glowpane/GlowDesk");
}

TEST(InstallRecord, RecordsAreListedInTheOrderOfInstallation)
{
    ScratchHome home;
    // The names sort the other way round than the times, and the later installation is written
    // first, so neither sorting by name nor the order of writing could pass for the order by time.
    CInstallRecord::Contents late, early;
    late.installed = 2000;
    late.page = home.Path("Late.htm");
    early.installed = 1000;
    ASSERT_TRUE(CInstallRecord::Write("A late one", late, "/bin/true"));
    ASSERT_TRUE(CInstallRecord::Write("Z early one", early, "/bin/true"));
    const QList<CInstallRecord::Contents> all = CInstallRecord::All();
    ASSERT_EQ(all.size(), 2);
    // The name was never set in the contents: it is the one handed to Write that comes back.
    EXPECT_EQ(all[0].name, "Z early one");
    EXPECT_EQ(all[1].name, "A late one");
    CInstallRecord::Forget("A late one");
    EXPECT_EQ(CInstallRecord::All().size(), 1);
    // Forget has to take the menu entry along with the record, or the menu would offer something
    // that is no longer recorded.
    EXPECT_FALSE(QFileInfo::exists(CInstallRecord::MenuEntryPath("A late one")));
}

TEST(AnchoredRemoval, RemovesOnlyWhatStillHoldsTheRecordedContent)
{
    using Outcome = CAnchoredRemoval::Outcome;
    // Goes through the outcomes in turn on one folder; the steps build on each other, since the
    // folder can go only after both files have.
    ScratchHome home;
    QDir().mkpath(home.Path("inst"));
    ASSERT_TRUE(WriteFile(home.Path("inst/page.htm"), "<html>ours</html>"));
    ASSERT_TRUE(WriteFile(home.Path("inst/movie.swf"), "FWS ours"));
    const QByteArray pageHash = CAnchoredRemoval::ContentHash(home.Path("inst/page.htm"));
    const QByteArray movieHash = CAnchoredRemoval::ContentHash(home.Path("inst/movie.swf"));
    ASSERT_EQ(pageHash.size(), 64);
    // Rewritten after its hash was taken, so the recorded hash no longer fits the file.
    ASSERT_TRUE(WriteFile(home.Path("inst/movie.swf"), "FWS edited by the user"));

    EXPECT_EQ(CAnchoredRemoval::RemoveFile(home.Path("inst/page.htm"), pageHash), Outcome::Removed);
    // The same call again: a file already gone is reported as Missing, apart from a removal that
    // failed.
    EXPECT_EQ(CAnchoredRemoval::RemoveFile(home.Path("inst/page.htm"), pageHash), Outcome::Missing);
    EXPECT_EQ(CAnchoredRemoval::RemoveFile(home.Path("inst/movie.swf"), movieHash), Outcome::Changed);
    EXPECT_EQ(ReadFile(home.Path("inst/movie.swf")), "FWS edited by the user");
    // movie.swf is still inside, because its removal was declined just above.
    EXPECT_EQ(CAnchoredRemoval::RemoveEmptyFolder(home.Path("inst")), Outcome::Failed) << "not empty";
    EXPECT_EQ(CAnchoredRemoval::RemoveFile(home.Path("inst/movie.swf"), QByteArray()), Outcome::Removed)
        << "a record without hashes removes the file";
    EXPECT_EQ(CAnchoredRemoval::RemoveEmptyFolder(home.Path("inst")), Outcome::Removed);
}

// A folder on the path, or the file itself, swapped for a link: nothing in the link's target goes.
TEST(AnchoredRemoval, NeverFollowsALink)
{
    using Outcome = CAnchoredRemoval::Outcome;
    ScratchHome home;
    QDir().mkpath(home.Path("victim/sub"));
    ASSERT_TRUE(WriteFile(home.Path("victim/sub/page.htm"), "precious"));
    // Taken through the real path, so the content matches the hash. A refusal below can then come
    // only from the link, not from changed content.
    const QByteArray hash = CAnchoredRemoval::ContentHash(home.Path("victim/sub/page.htm"));
    QDir().mkpath(home.Path("inst"));
    ASSERT_TRUE(QFile::link(home.Path("victim/sub"), home.Path("inst/sub")));                // a folder on the way
    ASSERT_TRUE(QFile::link(home.Path("victim/sub/page.htm"), home.Path("inst/page.htm")));  // the file itself

    EXPECT_EQ(CAnchoredRemoval::RemoveFile(home.Path("inst/sub/page.htm"), hash), Outcome::Refused);
    // An empty hash switches off the comparison of content but not the check for links.
    EXPECT_EQ(CAnchoredRemoval::RemoveFile(home.Path("inst/sub/page.htm"), QByteArray()), Outcome::Refused);
    EXPECT_EQ(CAnchoredRemoval::RemoveFile(home.Path("inst/page.htm"), QByteArray()), Outcome::Refused);
    EXPECT_EQ(CAnchoredRemoval::RemoveEmptyFolder(home.Path("inst/sub")), Outcome::Refused);
    // Hashing follows the same rule as removal and gives an empty result for a path that leads
    // through a link.
    EXPECT_TRUE(CAnchoredRemoval::ContentHash(home.Path("inst/sub/page.htm")).isEmpty());
    EXPECT_EQ(ReadFile(home.Path("victim/sub/page.htm")), "precious");
    // The link is left in place too, not just the file it points to.
    EXPECT_TRUE(QFileInfo(home.Path("inst/page.htm")).isSymLink());
}
