// CProject: loading and saving project files, loading movies and pictures, new-project defaults.
#include "CProject.h"
#include "ProjectRecordCodec.h"
#include "RecordText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::SameBytes;
using testsupport::WriteFile;

namespace {

const std::string kMagic = "GlowEd400";

// Gives the record as it stands in a file, without magic or blobs, so tests can build files by
// joining strings and compare saved ones byte for byte.
std::string RecordBytes(const ProjectRecord& r)
{
    const ProjectRecordCodec::Bytes b = ProjectRecordCodec::Encode(r);
    return std::string(b.begin(), b.end());
}

// Colour and caption get values of their own besides the name, so a record that was really loaded
// can be told from a cleared one.
ProjectRecord NamedRecord(const char* name)
{
    ProjectRecord r;
    SetFieldText(r.name, name);
    r.backgroundColour = 0x770000;
    SetFieldText(r.caption, "Stored caption");
    return r;
}

std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Each test starts with a fresh folder, which the exact entry counts further down rely on.
class ProjectFile : public ::testing::Test {
protected:
    TestFolder dir;
    CProject project;
};

}  // namespace

TEST_F(ProjectFile, SmallestFileLoadsWithoutBlobs)
{
    const std::string path = dir / "Small.glw";
    WriteFile(path, kMagic + RecordBytes(NamedRecord("Stored")));
    // 9 bytes of magic plus 1900 of record, with nothing behind them.
    ASSERT_EQ(ReadFile(path).size(), 1909u);
    ASSERT_NE(project.Load(path), 0);
    EXPECT_EQ(FieldText(project.Record().name), "Stored");  // the stored name wins
    EXPECT_EQ(FieldText(project.Record().caption), "Stored caption");
    EXPECT_EQ(project.GetPath(), path);
    EXPECT_FALSE(project.HasMovie());
    EXPECT_FALSE(project.HasBackgroundPicture());
    EXPECT_FALSE(project.HasPreviewPicture());
}

// Which name survives which failure: before the record is read the name comes from the
// file name; once the record was being read, a failure leaves only the path.
TEST_F(ProjectFile, FailuresKeepTheRightName)
{
    // This record claims a movie of 10 bytes, while the last case puts 5 bytes behind it.
    ProjectRecord tooBig = NamedRecord("Stored");
    tooBig.movieSize = 10;
    const std::string full = kMagic + RecordBytes(NamedRecord("Stored"));
    // The two short files mark the border. At 1900 bytes in all the file name still supplies the
    // name; at 1905 bytes 1896 of the record's 1900 are there, reading has begun, and the failure
    // clears the name.
    const struct {
        const char* what;
        std::string bytes;
        const char* name;
    } cases[] = {
        {"1900 bytes with the magic", full.substr(0, 1900), "Broken"},
        {"shorter than the magic", "Glow", "Broken"},
        {"empty", "", "Broken"},
        {"wrong magic", "GlowEd300" + full.substr(9), "Broken"},
        {"record cut short", full.substr(0, 1905), ""},
        {"blob larger than the file", kMagic + RecordBytes(tooBig) + "12345", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / "Broken.glw";
        WriteFile(path, c.bytes);
        WriteFile(dir / "old.swf", "old movie");
        // A movie loaded beforehand shows that a failed load also drops the old content: movie,
        // size and caption are empty afterwards, even when the file was refused for its magic.
        CProject p;
        ASSERT_NE(p.LoadMovie(dir / "old.swf"), 0);
        EXPECT_EQ(p.Load(path), 0);
        EXPECT_EQ(FieldText(p.Record().name), c.name);
        EXPECT_EQ(p.GetPath(), path);
        EXPECT_EQ(FieldText(p.Record().caption), "");
        EXPECT_EQ(p.Record().movieSize, 0);
        EXPECT_FALSE(p.HasMovie());
    }
}

TEST_F(ProjectFile, MissingFileAndEmptyArgument)
{
    // A failed load still takes over the path, so the later call with an empty argument finds the
    // file written there in the meantime.
    EXPECT_EQ(project.Load(dir / "Nowhere.glw"), 0);
    EXPECT_EQ(FieldText(project.Record().name), "Nowhere");
    EXPECT_EQ(project.GetPath(), dir / "Nowhere.glw");

    // An empty argument loads the current path.
    WriteFile(dir / "Nowhere.glw", kMagic + RecordBytes(NamedRecord("Found")));
    EXPECT_NE(project.Load(""), 0);
    EXPECT_EQ(FieldText(project.Record().name), "Found");

    // A folder is not a project file.
    CProject other;
    EXPECT_EQ(other.Load(dir.Path()), 0);
}

// Sizes in any combination never make Load read past the file's end.
TEST_F(ProjectFile, BlobSizesMustFitTheFile)
{
    // The fifth row tests the width of the sum: 2147483647 + 2147483647 + 3 = 4294967297, which
    // wraps to 1 in 32 bits and would match the 1 byte that follows. In the third row negative
    // sizes add nothing, so 0 + 4 + 0 = 4 bytes are enough.
    const struct {
        const char* what;
        std::int32_t movie, background, preview;
        std::size_t following;  // bytes after the record
        bool loads;
    } cases[] = {
        {"exact fit", 3, 4, 5, 12, true},
        {"one byte short", 3, 4, 5, 11, false},
        {"negative sizes count as zero", -5, 4, INT_MIN, 4, true},
        {"huge movie", INT_MAX, 0, 0, 100, false},
        {"sum wraps in 32 bits", INT_MAX, INT_MAX, 3, 1, false},
        {"all huge", INT_MAX, INT_MAX, INT_MAX, 64, false},
        {"negative movie hides nothing", -1, 0, 2, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectRecord r = NamedRecord("Sizes");
        r.movieSize = c.movie;
        r.backgroundSize = c.background;
        r.previewSize = c.preview;
        const std::string path = dir / "Sizes.glw";
        WriteFile(path, kMagic + RecordBytes(r) + std::string(c.following, 'b'));
        CProject p;
        EXPECT_EQ(p.Load(path) != 0, c.loads);
        if (c.loads) {
            EXPECT_EQ(p.HasMovie(), c.movie > 0);
            EXPECT_EQ(p.GetBackgroundPicture().size(), static_cast<std::size_t>(c.background > 0 ? c.background : 0));
            EXPECT_EQ(p.GetPreviewPicture().size(), static_cast<std::size_t>(c.preview > 0 ? c.preview : 0));
        } else {
            // The misfit shows only once the sizes in the record are known, so the stored name
            // Sizes must be cleared again, while the path stays.
            EXPECT_EQ(FieldText(p.Record().name), "");
            EXPECT_EQ(p.GetPath(), path);
        }
    }
}

TEST_F(ProjectFile, BlobsFollowInOrderAndTrailingBytesAreIgnored)
{
    ProjectRecord r = NamedRecord("Blobs");
    r.movieSize = 3;
    r.backgroundSize = 2;
    r.previewSize = 4;
    const std::string path = dir / "Blobs.glw";
    WriteFile(path, kMagic + RecordBytes(r) + "MMM" + "BB" + "PPPP" + "trailing junk");
    ASSERT_NE(project.Load(path), 0);
    EXPECT_EQ(Bytes(project.GetMovie()), "MMM");
    EXPECT_EQ(Bytes(project.GetBackgroundPicture()), "BB");
    EXPECT_EQ(Bytes(project.GetPreviewPicture()), "PPPP");

    // Saving writes exactly magic, record and blobs: the trailing bytes are gone.
    const std::string copy = dir / "Blobs.glw";
    ASSERT_NE(project.Save(copy), 0);
    // The record is encoded after Save because saving sets its name from the file; a copy encoded
    // earlier could differ from what was written.
    EXPECT_TRUE(SameBytes(kMagic + RecordBytes(project.Record()) + "MMMBBPPPP", ReadFile(copy)));
}

TEST_F(ProjectFile, BufferSlotsCarryNoInformation)
{
    ProjectRecord clean = NamedRecord("Slots");
    clean.movieSize = 2;
    ProjectRecord junk = clean;
    junk.bufferSlots[0] = 0xDEADBEEF;
    junk.bufferSlots[1] = 0xFFFFFFFF;
    junk.bufferSlots[2] = 1;
    junk.bufferSlots[3] = 0x80000000;
    WriteFile(dir / "clean.glw", kMagic + RecordBytes(clean) + "mv");
    WriteFile(dir / "junk.glw", kMagic + RecordBytes(junk) + "mv");
    CProject a, b;
    ASSERT_NE(a.Load(dir / "clean.glw"), 0);
    ASSERT_NE(b.Load(dir / "junk.glw"), 0);
    // The slot values differ between the two files, yet the loaded records must encode alike and
    // give the same page, so nothing may be derived from a slot after loading.
    EXPECT_EQ(ProjectRecordCodec::Encode(a.Record()), ProjectRecordCodec::Encode(b.Record()));
    EXPECT_EQ(a.GetMovie(), b.GetMovie());
    ASSERT_NE(a.BuildPage(), 0);
    ASSERT_NE(b.BuildPage(), 0);
    EXPECT_EQ(a.GetPage(), b.GetPage());
}

TEST_F(ProjectFile, StoredNameWinsAfterTheFileMoved)
{
    ::mkdir((dir / "x").c_str(), 0700);
    ::mkdir((dir / "y").c_str(), 0700);
    project.Record() = NamedRecord("Whatever");
    ASSERT_NE(project.Save(dir / "x/Party.glw"), 0);
    EXPECT_EQ(FieldText(project.Record().name), "Party");  // saving names the project after its file
    ASSERT_EQ(std::rename((dir / "x/Party.glw").c_str(), (dir / "y/Other.glw").c_str()), 0);
    CProject moved;
    ASSERT_NE(moved.Load(dir / "y/Other.glw"), 0);
    // The file is now called Other.glw, so Party can have come from the record alone. Renaming a
    // file outside the program does not rename the project inside it.
    EXPECT_EQ(FieldText(moved.Record().name), "Party");
    EXPECT_EQ(moved.GetPath(), dir / "y/Other.glw");
}

TEST_F(ProjectFile, SaveNamesAndReplaces)
{
    WriteFile(dir / "movie.swf", "FWS-movie");
    ASSERT_NE(project.LoadMovie(dir / "movie.swf"), 0);
    // Saving cuts the name at its last dot: Party.tar.glw gives Party.tar, and a file name without
    // a dot is taken whole.
    const struct {
        const char* file;
        const char* name;
    } names[] = {{"Party.glw", "Party"}, {"Party.tar.glw", "Party.tar"}, {"NoExtension", "NoExtension"}};
    for (const auto& n : names) {
        ASSERT_NE(project.Save(dir / n.file), 0) << n.file;
        EXPECT_EQ(FieldText(project.Record().name), n.name);
        EXPECT_TRUE(SameBytes(kMagic + RecordBytes(project.Record()) + "FWS-movie", ReadFile(dir / n.file)));
    }
    // Replacing keeps the file's permissions and leaves no temporary file behind.
    ::chmod((dir / "Party.glw").c_str(), 0640);
    ASSERT_NE(project.Save(dir / "Party.glw"), 0);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "Party.glw").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The four entries are movie.swf and the three saved projects; a temporary file left by a
    // replacement would make five.
    EXPECT_EQ(TestFolder::EntryCount(dir.Path()), 4u);

    // An empty argument saves to the current path; no path at all fails.
    EXPECT_NE(project.Save(""), 0);
    CProject nowhere;
    EXPECT_EQ(nowhere.Save(""), 0);
    // Save does not create folders, so a target below a missing one fails even though the path
    // itself is usable.
    EXPECT_EQ(nowhere.Save(dir / "missing-folder/x.glw"), 0);
}

// A write that fails half-way leaves the previous file as it was and reports 0.
TEST_F(ProjectFile, FailedWriteKeepsThePreviousFile)
{
    project.Record() = NamedRecord("Old");
    const std::string path = dir / "Keep.glw";
    ASSERT_NE(project.Save(path), 0);
    const std::string before = ReadFile(path);

    WriteFile(dir / "big.swf", std::string(256 * 1024, 'm'));
    ASSERT_NE(project.LoadMovie(dir / "big.swf"), 0);
    // Limit the size of files this process may write, so the write fails with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered: an unprivileged process could not raise a lowered hard limit
    // again, and later tests would inherit it. SIGXFSZ is ignored because its default action ends
    // the process before the write can return an error.
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored and checked after the limit and the signal handling are restored, since
    // both apply to the whole process.
    const int result = project.Save(path);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(SameBytes(before, ReadFile(path)));
    // The two entries are Keep.glw and big.swf.
    EXPECT_EQ(TestFolder::EntryCount(dir.Path()), 2u) << "temporary file left";
}

TEST_F(ProjectFile, LoadMovieKeepsTheOldMovieOnFailure)
{
    WriteFile(dir / "a.swf", "first");
    WriteFile(dir / "empty.swf", "");
    ASSERT_NE(project.LoadMovie(dir / "a.swf"), 0);
    // An empty file counts as a failed load, just like a missing one or a folder. The bytes and
    // movieSize must stay in step, here at the 5 bytes of the first movie.
    EXPECT_EQ(project.LoadMovie(dir / "empty.swf"), 0);
    EXPECT_EQ(project.LoadMovie(dir / "missing.swf"), 0);
    EXPECT_EQ(project.LoadMovie(dir.Path()), 0);
    EXPECT_EQ(Bytes(project.GetMovie()), "first");
    EXPECT_EQ(project.Record().movieSize, 5);

    WriteFile(dir / "b.swf", "second!");
    ASSERT_NE(project.LoadMovie(dir / "b.swf"), 0);
    EXPECT_EQ(Bytes(project.GetMovie()), "second!");
    EXPECT_EQ(project.Record().movieSize, 7);
    project.RemoveMovie();
    EXPECT_FALSE(project.HasMovie());
    EXPECT_EQ(project.Record().movieSize, 0);
}

// The extension is the text from the last dot of the file name, dot included. One longer
// than the 9 characters its field holds is refused and changes nothing.
TEST_F(ProjectFile, PictureExtensions)
{
    ::mkdir((dir / "dotted.d").c_str(), 0700);
    // The dot is sought in the file name alone, so the one in dotted.d does not count and the sky
    // below it has no extension. A lone trailing dot is an extension of one character.
    const struct {
        const char* file;
        bool loads;
        const char* extension;
    } cases[] = {
        {"sky", true, ""},
        {"sky.JPEG", true, ".JPEG"},
        {"sky.tar.png", true, ".png"},
        {"dotted.d/sky", true, ""},
        {".gif", true, ".gif"},
        {"sky.", true, "."},
        {"sky.12345678", true, ".12345678"},   // 9 characters: fits
        {"sky.123456789", false, ".old"},      // 10 characters: refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(dir / "old.old", "old picture");
        WriteFile(dir / c.file, "picture");
        CProject p;
        // Both pictures are filled first so that a refusal has something to preserve. Bytes and
        // extension must change together or not at all: .old may not end up beside the new bytes.
        ASSERT_NE(p.LoadBackgroundPicture(dir / "old.old"), 0);
        ASSERT_NE(p.LoadPreviewPicture(dir / "old.old"), 0);
        EXPECT_EQ(p.LoadBackgroundPicture(dir / c.file) != 0, c.loads);
        EXPECT_EQ(p.LoadPreviewPicture(dir / c.file) != 0, c.loads);
        EXPECT_EQ(FieldText(p.Record().backgroundExtension), c.extension);
        EXPECT_EQ(FieldText(p.Record().previewExtension), c.extension);
        EXPECT_EQ(Bytes(p.GetBackgroundPicture()), c.loads ? "picture" : "old picture");
        EXPECT_EQ(Bytes(p.GetPreviewPicture()), c.loads ? "picture" : "old picture");
    }
    // An empty picture keeps the old one and its extension.
    WriteFile(dir / "empty.png", "");
    CProject p;
    // The loop above wrote sky.JPEG, and it is still in the folder.
    ASSERT_NE(p.LoadBackgroundPicture(dir / "sky.JPEG"), 0);
    EXPECT_EQ(p.LoadBackgroundPicture(dir / "empty.png"), 0);
    EXPECT_EQ(FieldText(p.Record().backgroundExtension), ".JPEG");
    EXPECT_TRUE(p.HasBackgroundPicture());
    p.RemoveBackgroundPicture();
    EXPECT_FALSE(p.HasBackgroundPicture());
}

TEST_F(ProjectFile, ResetKeepsThePath)
{
    WriteFile(dir / "a.swf", "movie");
    project.SetPath("Somewhere.glw");
    ASSERT_NE(project.LoadMovie(dir / "a.swf"), 0);
    // Building a page first gives Reset something to clear; without it the empty GetPage below
    // would prove nothing.
    ASSERT_NE(project.BuildPage(), 0);
    project.Reset();
    EXPECT_EQ(project.GetPath(), "Somewhere.glw");
    EXPECT_FALSE(project.HasMovie());
    EXPECT_EQ(project.GetPage(), "");
    // The cleared record must encode to a value-initialised block, so an encoded field that Reset
    // misses shows up here wherever it lies.
    EXPECT_EQ(ProjectRecordCodec::Encode(project.Record()), ProjectRecordCodec::Bytes{});
}

TEST_F(ProjectFile, NewProjectDefaults)
{
    // The default movie is looked for under this name in the folder passed as the second argument,
    // so it has to exist before the call.
    WriteFile(dir / "Glowpane.swf", "default movie");
    SetNewProjectDefaults(project, dir.Path(), 96);
    const ProjectRecord& r = project.Record();
    EXPECT_EQ(project.GetPath(), "Glowpane.glw");
    EXPECT_EQ(FieldText(r.name), "Glowpane");
    EXPECT_EQ(r.backgroundColour, 0x770000u);
    EXPECT_EQ(r.textColour, 0xFFFFFFu);
    EXPECT_EQ(r.textPosition, 0);
    EXPECT_EQ(r.position, 0);
    // 96 dpi gives 96 * 90 / 720 = 12, stored with a minus sign.
    EXPECT_EQ(r.font.height, -12);
    EXPECT_EQ(r.font.weight, 0);
    EXPECT_EQ(r.font.charSet, 1);
    EXPECT_EQ(FieldText(r.font.faceName), "Verdana");
    EXPECT_EQ(FieldText(r.customLeft), "0");
    EXPECT_EQ(FieldText(r.customTop), "0");
    EXPECT_EQ(FieldText(r.customWidth), "100%");
    EXPECT_EQ(FieldText(r.customHeight), "100%");
    EXPECT_EQ(Bytes(project.GetMovie()), "default movie");
    EXPECT_EQ(r.installerInfoSet, 0);
    EXPECT_EQ(FieldText(r.caption), "");

    // Integer division: 120 * 90 / 720 = 15, 72 * 90 / 720 = 9, 100 * 90 / 720 = 12.5 -> 12.
    const struct {
        int dpi, height;
    } heights[] = {{120, -15}, {72, -9}, {100, -12}, {144, -18}};
    for (const auto& h : heights) {
        CProject p;
        // A folder that does not exist leaves the project without a movie, but the font height is
        // still set from the dpi.
        SetNewProjectDefaults(p, dir / "no-such-folder", h.dpi);
        EXPECT_EQ(p.Record().font.height, h.height) << h.dpi;
        EXPECT_FALSE(p.HasMovie());  // no default movie there
    }
}
