// Tests for CPageLoop: which exported pages repeat, and the files they depend on.
#include "CPageLoop.h"
#include "TestMovies.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using Verdict = CPageLoop::Verdict;

namespace {

// Checks CPageLoop against real files: each test gets its own folder holding a movie and a
// picture, and the page text is passed to CheckText together with that folder. The byte builders
// make the smallest GIF and PNG that differ in whether they move. Page varies the kit's page by
// one swapped name or one added piece of markup, so a verdict can be traced to that single change.
// Files a case names must be written before CheckText runs, except where their absence is the
// point.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, so it is closed and flushed at the end of this statement and the
    // file is complete before a check reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// A one-pixel GIF with `images` images.
std::vector<uint8_t> Gif(int images)
{
    // Header of 19 bytes: signature, 1 by 1 pixel, then 0x80 announcing a two-entry colour table,
    // black and white.
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    for (int i = 0; i < images; ++i) {
        // Each image carries a delay of 10 hundredths of a second, even when it is the only one.
        // Gif(1) is therefore a still with a delay, and only the number of images separates it
        // from Gif(2).
        const uint8_t graphicControl[] = {0x21, 0xF9, 4, 0, 10, 0, 0, 0};
        const uint8_t image[] = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0};
        gif.insert(gif.end(), std::begin(graphicControl), std::end(graphicControl));
        gif.insert(gif.end(), std::begin(image), std::end(image));
    }
    gif.push_back(0x3B);
    return gif;
}

std::vector<uint8_t> Png(bool bAnimated)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // The 13 data bytes and 4 checksum bytes of IHDR stay zero; the next chunk has to start right
    // after them.
    png.resize(png.size() + 17);
    if (bAnimated) {
        // An acTL chunk marks an animated PNG: 8 bytes of data, 2 frames, 0 plays for endless. It
        // must come before IDAT to count.
        const uint8_t actl[] = {0, 0, 0, 8, 'a', 'c', 'T', 'L', 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
        png.insert(png.end(), std::begin(actl), std::end(actl));
    }
    const uint8_t idat[] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0, 0, 0, 0};
    png.insert(png.end(), std::begin(idat), std::end(idat));
    return png;
}

class CPageLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that run at the same time out of each other's
        // folders.
        m_folder = fs::temp_directory_path() /
                   ("replay-page-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
        std::ifstream in(std::string(GLOW_TEST_DATA) + "/pages/background-and-movie.htm", std::ios::binary);
        m_page.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // An unreadable page file would leave m_page empty. Failing here skips the test body,
        // where Page would otherwise throw for want of a closing body tag.
        ASSERT_NE(m_page.find("Sunset.jpg"), std::string::npos);
        // A main timeline of 6 frames with a sprite of 4 comes back to its start after 12, their
        // least common multiple.
        WriteBytes(m_folder / "Sunset.swf", TestMovies::Timelines(6, {4}));
        WriteBytes(m_folder / "Sunset.jpg", {0xFF, 0xD8, 0xFF, 0xE0});
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The kit's page with one text replaced and markup added before the end of the body.
    std::string Page(const std::string& from, const std::string& to, const std::string& caption = "") const
    {
        std::string page = m_page;
        // Stepping by the length of the new text skips what was just written. "../Sunset.jpg"
        // contains "Sunset.jpg", so searching again from the same place would never end. An empty
        // search text matches everywhere and so means no replacement.
        for (size_t at = 0; !from.empty() && (at = page.find(from, at)) != std::string::npos; at += to.size())
            page.replace(at, from.size(), to);
        page.insert(page.find("</BODY>"), caption);
        return page;
    }

    fs::path m_folder;
    std::string m_page;
};

} // namespace

TEST_F(CPageLoopTest, TheKitsPageRepeatsWithTheMovie)
{
    CPageLoop page;
    page.CheckText(m_page, m_folder.string());
    ASSERT_TRUE(page.Repeats()) << page.Reason();
    EXPECT_EQ(page.Frames(), 12u);
    EXPECT_DOUBLE_EQ(page.FrameRate(), 12);
    // The comparison covers order and count too: the movie first, then the picture, each named
    // once with its full path.
    const std::vector<std::string> expected = {(m_folder / "Sunset.swf").string(), (m_folder / "Sunset.jpg").string()};
    EXPECT_EQ(page.NamedFiles(), expected);
}

TEST_F(CPageLoopTest, WhatMakesAPagePlayLive)
{
    WriteBytes(m_folder / "still.gif", Gif(1));
    WriteBytes(m_folder / "moving.gif", Gif(2));
    WriteBytes(m_folder / "still.png", Png(false));
    WriteBytes(m_folder / "moving.png", Png(true));
    // Both callbacks of Timelines share one type. Deduced from this lambda, that type could not
    // take the default for the second one, so std::function is spelled out.
    const std::vector<uint8_t> scripted = TestMovies::Timelines<std::function<void(SwfMovie&)>>(
        4, {}, 12, [](SwfMovie& m) { m.RawTag(TestMovies::kTagDoAction, {TestMovies::kActionGetTime, 0}); });
    WriteBytes(m_folder / "scripted.swf", scripted);
    struct Case {
        const char* name;
        std::string page;
        Verdict verdict;
    };
    // Rows with an empty search text keep the page's own files and only add markup. Some rows also
    // fix which verdict wins: a second movie gives kManyMovies although that movie has a script,
    // and a javascript address gives kScript, not kOutside.
    const Case cases[] = {
        {"still GIF background", Page("Sunset.jpg", "still.gif"), Verdict::kRepeats},
        {"still PNG background", Page("Sunset.jpg", "still.png"), Verdict::kRepeats},
        {"caption markup", Page("", "", "<b>Hello</b><br><font color=red>there</font>"), Verdict::kRepeats},
        {"caption link", Page("", "", "<A HREF=\"http://example.org/\">site</A>"), Verdict::kLink},
        {"caption anchor without address", Page("", "", "<a name=x>here</a>"), Verdict::kLink},
        {"caption script", Page("", "", "<SCRIPT>document.title=1</SCRIPT>"), Verdict::kScript},
        {"event handler", Page("", "", "<b onMouseOver=\"x()\">hover</b>"), Verdict::kScript},
        {"javascript address", Page("Sunset.jpg", "javascript:alert(1)"), Verdict::kScript},
        {"marquee", Page("", "", "<marquee>news</marquee>"), Verdict::kAnimated},
        {"CSS animation", Page("", "", "<b style=\"animation: spin 1s\">x</b>"), Verdict::kAnimated},
        {"animated GIF background", Page("Sunset.jpg", "moving.gif"), Verdict::kAnimated},
        {"animated GIF in the caption", Page("", "", "<img src=\"moving.gif\">"), Verdict::kAnimated},
        {"animated PNG background", Page("Sunset.jpg", "moving.png"), Verdict::kAnimated},
        {"movie with a script", Page("Sunset.swf", "scripted.swf"), Verdict::kMovie},
        {"picture outside the folder", Page("Sunset.jpg", "../Sunset.jpg"), Verdict::kOutside},
        {"picture from the network", Page("Sunset.jpg", "http://example.org/a.jpg"), Verdict::kOutside},
        {"missing picture", Page("Sunset.jpg", "gone.jpg"), Verdict::kUnreadable},
        {"missing movie", Page("Sunset.swf", "gone.swf"), Verdict::kUnreadable},
        {"two movies", Page("", "", "<embed src=\"scripted.swf\">"), Verdict::kManyMovies},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, so no verdict carries over from the one before.
        CPageLoop page;
        page.CheckText(c.page, m_folder.string());
        EXPECT_EQ(page.GetVerdict(), c.verdict) << page.Reason();
    }
}

TEST_F(CPageLoopTest, APageWithoutMovieIsAStill)
{
    std::ifstream in(std::string(GLOW_TEST_DATA) + "/pages/empty.htm", std::ios::binary);
    // Without the extra parentheses this line would declare a function instead of a string.
    const std::string empty((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CPageLoop page;
    page.CheckText(empty, m_folder.string());
    ASSERT_TRUE(page.Repeats()) << page.Reason();
    EXPECT_EQ(page.Frames(), 1u);
}
