// CProject: export of the page and its files, the page set as wallpaper, hostile names kept in their folder.
#include "CProject.h"
#include "ExportTestSupport.h"
#include "ProjectRecordCodec.h"
#include "RecordText.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testsupport;

namespace {

// root comes first because env and out are built from its path. SetUp creates out since Export
// does not create its folder: a missing one makes it return 0.
class Export : public ::testing::Test {
protected:
    TestFolder root;
    RecordingEnvironment env{root.Path()};
    CProject project;
    std::string out = root / "out";

    void SetUp() override { std::filesystem::create_directories(out); }
};

// A project file whose record carries the given name and picture extensions, with a background
// and a preview picture, as anyone could write it.
std::string CraftedProjectFile(const std::string& name, const std::string& backgroundExtension,
                               const std::string& previewExtension)
{
    ProjectRecord r;
    // Raw copies can put in text that the project's own methods would refuse. The length is capped
    // at the field, so longer text is cut with no room kept for a terminator.
    std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name));
    std::memcpy(r.backgroundExtension, backgroundExtension.data(),
                std::min(backgroundExtension.size(), sizeof r.backgroundExtension));
    std::memcpy(r.previewExtension, previewExtension.data(),
                std::min(previewExtension.size(), sizeof r.previewExtension));
    // The sizes match the tail, "bg" and then "pv". With 9 bytes of magic and 1900 of record the
    // file has 1913 bytes and loads. Both pictures must be present, or the export would write no
    // files for them and their extensions would go untested.
    r.backgroundSize = 2;
    r.previewSize = 2;
    const ProjectRecordCodec::Bytes bytes = ProjectRecordCodec::Encode(r);
    return "GlowEd400" + std::string(bytes.begin(), bytes.end()) + "bgpv";
}

}  // namespace

TEST_F(Export, WritesExactlyTheFilesThePageNames)
{
    LoadThreeBlobs(project, root.Path());
    ASSERT_NE(project.Export(out, "Party"), 0);
    EXPECT_EQ(FieldText(project.Record().name), "Party");
    EXPECT_EQ(FilesBelow(out), (std::set<std::string>{"Party.swf", "Party.jpg", "Party-Preview.gif", "Party.htm"}));
    EXPECT_EQ(ReadFile(out + "/Party.swf"), "FWS movie bytes");
    EXPECT_EQ(ReadFile(out + "/Party.jpg"), "JFIF background bytes");
    EXPECT_EQ(ReadFile(out + "/Party-Preview.gif"), "GIF89a preview bytes");
    const std::string page = ReadFile(out + "/Party.htm");
    EXPECT_TRUE(SameBytes(project.GetPage(), page));
    for (const char* file : {"\"Party.swf\"", "src=\"Party.jpg\"", "src=\"Party-Preview.gif\""})
        EXPECT_NE(page.find(file), std::string::npos) << file;

    // A second export with the record's name overwrites the same files.
    WriteFile(out + "/Party.swf", "stale and longer than the movie");
    ASSERT_NE(project.Export(out, ""), 0);
    // The empty name fell back on Party, which the first export had stored in the record. The old
    // content had 31 characters and the movie has 15, so a write without truncation would leave a
    // tail.
    EXPECT_EQ(ReadFile(out + "/Party.swf"), "FWS movie bytes");
    EXPECT_EQ(FilesBelow(out).size(), 4u);
}

TEST_F(Export, WithoutMovieAndPicturesWritesOnlyThePage)
{
    ASSERT_NE(project.Export(out, "Plain"), 0);
    EXPECT_EQ(FilesBelow(out), std::set<std::string>{"Plain.htm"});
}

TEST_F(Export, FailsWithoutFolderOrName)
{
    LoadThreeBlobs(project, root.Path());
    EXPECT_EQ(project.Export(out, ""), 0) << "empty name and empty record name";
    EXPECT_EQ(project.Export("", "Party"), 0);
    EXPECT_EQ(project.Export(out, std::string(260, 'n')), 0) << "longer than the name field";
    EXPECT_TRUE(FilesBelow(out).empty());
    EXPECT_EQ(project.Export(root / "missing", "Party"), 0);
}

TEST_F(Export, StopsAtTheFirstFileItCannotWrite)
{
    LoadThreeBlobs(project, root.Path());
    std::filesystem::create_directories(out + "/Party.jpg");  // the background cannot be created
    EXPECT_EQ(project.Export(out, "Party"), 0);
    // The movie is written first and stays when the background fails; the preview and the page do
    // not follow. A failed export is not rolled back, and a caller must expect part of the files.
    EXPECT_EQ(FilesBelow(out), std::set<std::string>{"Party.swf"});
}

TEST_F(Export, WriteErrorGivesZero)
{
    WriteFile(root / "big.swf", std::string(256 * 1024, 'm'));
    ASSERT_NE(project.LoadMovie(root / "big.swf"), 0);
    int result = -1;
    {
        // The movie has 262144 bytes and the limit is 65536, so the write fails part-way. The
        // movie is the first file of an export, which is why nothing at all may remain in out.
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.Ok());
        result = project.Export(out, "Big");
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(project.GetError().Code(), GlowErr::kWrite);
    EXPECT_EQ(project.GetError().SystemError(), EFBIG);
    EXPECT_TRUE(FilesBelow(out).empty()) << "no half-written movie, no temporary left";
}

TEST_F(Export, HiddenNamesAreRefusedBeforeAnythingIsWritten)
{
    const std::set<std::string> before = FilesBelow(root.Path());
    // A name with an empty picture extension would otherwise write the dotfile itself.
    const struct {
        const char* name;
        const char* background;
        const char* preview;
    } crafted[] = {{".profile", "", ".gif"}, {".bashrc", ".jpg", ""}, {".hidden", ".jpg", ".gif"}};
    for (const auto& c : crafted) {
        SCOPED_TRACE(c.name);
        WriteFile(root / "crafted.glw", CraftedProjectFile(c.name, c.background, c.preview));
        CProject hostile;
        // Loading accepts such a record; the refusal comes with the export. The crafted file is
        // removed right after loading, or it would count as a difference from the snapshot at the
        // end.
        ASSERT_NE(hostile.Load(root / "crafted.glw"), 0);
        std::filesystem::remove(root / "crafted.glw");
        EXPECT_EQ(hostile.Export(out, ""), 0);
        EXPECT_EQ(hostile.GetError().Code(), GlowErr::kHiddenName);
        // The last path component becomes the project's name, so a hidden name has to be refused
        // on this way in as well.
        EXPECT_EQ(hostile.SetAsWallpaper(out + "/" + c.name), 0);
    }
    EXPECT_EQ(project.Export(out, ".profile"), 0);
    EXPECT_EQ(project.GetError().Code(), GlowErr::kHiddenName);
    EXPECT_EQ(FilesBelow(root.Path()), before);
    EXPECT_TRUE(env.activated.empty());
}

TEST_F(Export, PlantedSymbolicLinksAreReplacedNeverWrittenThrough)
{
    LoadThreeBlobs(project, root.Path());
    const std::filesystem::path victims = root / "victims";
    std::filesystem::create_directories(victims);
    const char* names[] = {"Party.swf", "Party.jpg", "Party-Preview.gif", "Party.htm"};
    for (const char* name : names) {
        WriteFile(victims / name, "the user's own file");
        std::filesystem::create_symlink(victims / name, std::filesystem::path(out) / name);
    }
    ASSERT_NE(project.Export(out, "Party"), 0);
    for (const char* name : names) {
        // Opening the file in place would follow the link and overwrite the victim. The export
        // must put a new file where the link was, so the link is gone and the victim keeps its
        // text.
        EXPECT_EQ(ReadFile(victims / name), "the user's own file") << name;
        EXPECT_FALSE(std::filesystem::is_symlink(std::filesystem::path(out) / name)) << name;
    }
    EXPECT_EQ(ReadFile(out + "/Party.swf"), "FWS movie bytes");
}

TEST_F(Export, HostileNamesAndExtensionsWriteNothingOutsideTheFolder)
{
    // The export folder lies two levels below root, so ".." in any form would land in root.
    const std::string deep = out + "/a/b";
    std::filesystem::create_directories(deep);
    // The snapshot covers root and not just the export folder: from out/a/b the name ../../evil
    // with .jpg would land at out/evil.jpg, and the comparison at the end would show it.
    const std::set<std::string> before = FilesBelow(root.Path());

    // The explicit length 5 keeps the zero byte inside the string; without it the text would end
    // at "ev", an ordinary name. The last entries hold control characters, which are refused too.
    const std::vector<std::string> names = {"../evil", "..", ".", "a/../../evil", "/tmp/evil", std::string("ev\0il", 5),
                                            "Nice\nscreensaver\nx", "tab\tname", "del\x7f"};
    for (const std::string& name : names)
        EXPECT_EQ(project.Export(deep, name), 0) << name;
    // The wallpaper's name is the path's last component.
    for (const char* last : {"..", ".", ""})
        EXPECT_EQ(project.SetAsWallpaper(deep + "/" + last), 0) << last;

    // Each row spoils one field and leaves the other two usable, so a refusal can be traced to
    // that field. An empty name counts as spoiled because the empty argument then has nothing to
    // fall back on.
    const struct {
        const char* name;
        const char* background;
        const char* preview;
    } crafted[] = {
        {"../../evil", ".jpg", ".gif"},
        {"..", ".jpg", ".gif"},
        {"", ".jpg", ".gif"},
        {"Party", "/../../x", ".gif"},
        {"Party", ".jpg", "/../x"},
        {"Nice\nscreensaver", ".jpg", ".gif"},
        {"Party", ".jpg\nfile /etc", ".gif"},
    };
    for (const auto& c : crafted) {
        SCOPED_TRACE(std::string(c.name) + " " + c.background + " " + c.preview);
        WriteFile(root / "crafted.glw", CraftedProjectFile(c.name, c.background, c.preview));
        CProject hostile;
        ASSERT_NE(hostile.Load(root / "crafted.glw"), 0);
        std::filesystem::remove(root / "crafted.glw");
        EXPECT_EQ(hostile.Export(deep, ""), 0);
        // A safe name given by the caller does not make an unsafe extension safe.
        if (std::string(c.background) != ".jpg" || std::string(c.preview) != ".gif") {
            EXPECT_EQ(hostile.Export(deep, "Safe"), 0);
        }
    }
    EXPECT_EQ(FilesBelow(root.Path()), before);
}

TEST_F(Export, SetAsWallpaperWithAPathExportsThereAndActivatesThePage)
{
    LoadThreeBlobs(project, root.Path());
    // The path splits at its last slash into the folder out and the name My.Desk. The part after
    // the dot is not taken as an extension, so the page becomes My.Desk.htm and not My.htm.
    ASSERT_NE(project.SetAsWallpaper(out + "/My.Desk"), 0);
    EXPECT_EQ(FieldText(project.Record().name), "My.Desk") << "the last component, dots included";
    EXPECT_EQ(FilesBelow(out),
              (std::set<std::string>{"My.Desk.swf", "My.Desk.jpg", "My.Desk-Preview.gif", "My.Desk.htm"}));
    EXPECT_EQ(env.activated, std::vector<std::string>{out + "/My.Desk.htm"});

    EXPECT_EQ(project.SetAsWallpaper(root / "missing/Desk"), 0);
    EXPECT_EQ(env.activated.size(), 1u) << "nothing activated when the export fails";
}

TEST_F(Export, SetAsWallpaperWithoutPathUsesTheDefaultWallpaperFolder)
{
    SetFieldText(project.Record().name, "Other");
    ASSERT_NE(project.SetAsWallpaper(""), 0);
    const std::string folder = env.windowsFolder + "/Web/Wallpaper";
    // The default location brings its own name with it: Glowpane replaces Other in the record as
    // well as in the file written.
    EXPECT_EQ(FieldText(project.Record().name), "Glowpane");
    EXPECT_EQ(FilesBelow(folder), std::set<std::string>{"Glowpane.htm"});
    EXPECT_EQ(env.activated, std::vector<std::string>{folder + "/Glowpane.htm"});
}
