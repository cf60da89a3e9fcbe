// CProject::BuildPage: golden pages compared byte for byte, and the rules behind them.
//
// The golden pages live in tests/data/pages. After a deliberate change of the page,
// GLOW_UPDATE_GOLDEN=1 rewrites them; check the difference by eye before committing.
#include "CProject.h"
#include "Environment.h"
#include "RecordText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>

using testsupport::ReadFile;
using testsupport::SameBytes;
using testsupport::WriteFile;

namespace {

// Fixed screen metrics and player addresses; counts how often the metrics are asked for.
class FixedEnvironment : public CEnvironment {
public:
    DisplayMetrics metrics;
    std::string cabinet;
    std::string plugin;
    // Mutable so that the const getter can count. The count runs on over the life of the object
    // and is not reset between builds.
    mutable int metricsReads = 0;

    DisplayMetrics GetDisplayMetrics() const override
    {
        ++metricsReads;
        return metrics;
    }
    std::string GetCabinetAddress() const override
    {
        // An empty string means "not set" and falls back to the built-in address, so a test that
        // leaves both addresses alone builds its page with the defaults.
        return cabinet.empty() ? CEnvironment::GetCabinetAddress() : cabinet;
    }
    std::string GetPluginAddress() const override
    {
        return plugin.empty() ? CEnvironment::GetPluginAddress() : plugin;
    }
};

// Puts env in force before each test and removes it afterwards, so the global pointer never
// outlasts the fixture's member. Tests may change env up to the moment they call Build.
class Page : public ::testing::Test {
protected:
    void SetUp() override { SetEnvironment(&env); }
    void TearDown() override { SetEnvironment(nullptr); }

    // Builds with whatever project and env hold now and returns a copy of the page. It uses EXPECT
    // because ASSERT needs a void function, so a failed build is reported and the test carries on.
    std::string Build()
    {
        EXPECT_EQ(project.BuildPage(), 1);
        return project.GetPage();
    }

    FixedEnvironment env;
    CProject project;
};

// The record of a new project, with a default movie present (only its size matters).
void NewProject(CProject& p)
{
    SetNewProjectDefaults(p, "", 96);
    p.Record().movieSize = 1234;
}

// Starts from NewProject, so call it first and set other fields afterwards. A textPosition of 0
// puts the caption at the top and 1 at the bottom; the golden cases also try 2, which is neither.
void Caption(CProject& p, const char* text, int textPosition)
{
    NewProject(p);
    SetFieldText(p.Record().caption, text);
    p.Record().textPosition = textPosition;
}

// The file member is a bare name, which GoldenPath completes with folder and extension, so
// renaming a case means renaming its page. The make function fills a fresh project and may also
// change the environment before the build.
struct GoldenCase {
    const char* file;
    std::function<void(CProject&, FixedEnvironment&)> make;
};

const GoldenCase kGoldenCases[] = {
    {"new-project", [](CProject& p, FixedEnvironment&) { NewProject(p); }},
    {"empty", [](CProject& p, FixedEnvironment&) { SetFieldText(p.Record().name, "Nothing"); }},
    {"background-and-movie",
     [](CProject& p, FixedEnvironment&) {
         NewProject(p);
         SetFieldText(p.Record().name, "Sunset");
         SetFieldText(p.Record().backgroundExtension, ".jpg");
         p.Record().backgroundSize = 10;
         // The lowest byte is red, so 0x00336699 reads as #996633 on the page.
         p.Record().backgroundColour = 0x00336699;
     }},
    {"preview-background-movie",
     [](CProject& p, FixedEnvironment&) {
         NewProject(p);
         SetFieldText(p.Record().name, "Sunset");
         SetFieldText(p.Record().backgroundExtension, ".jpg");
         SetFieldText(p.Record().previewExtension, ".gif");
         // Only the sizes are set and no picture bytes are loaded; the page is built from the
         // record alone.
         p.Record().backgroundSize = 10;
         p.Record().previewSize = 20;
     }},
    {"pictures-without-extension",
     [](CProject& p, FixedEnvironment&) {
         SetFieldText(p.Record().name, "sky");
         p.Record().backgroundSize = 1;
         p.Record().previewSize = 1;
     }},
    {"custom-rectangle",
     [](CProject& p, FixedEnvironment&) {
         NewProject(p);
         // Position 10 selects the custom rectangle, so the four custom fields below matter.
         p.Record().position = 10;
         SetFieldText(p.Record().customLeft, "10%");
         SetFieldText(p.Record().customTop, "5px");
         SetFieldText(p.Record().customWidth, "80%");
         SetFieldText(p.Record().customHeight, "300px");
     }},
    {"custom-percent-signs",
     [](CProject& p, FixedEnvironment&) {
         NewProject(p);
         p.Record().position = 10;
         // These percent signs are plain text. If the finished values ever passed through a
         // printf-style format, "%s%d" would ask for arguments that do not exist.
         SetFieldText(p.Record().customLeft, "%%5%");
         SetFieldText(p.Record().customTop, "%s%d");
         SetFieldText(p.Record().customWidth, "50%x%");
         SetFieldText(p.Record().customHeight, "%");
     }},
    {"caption-top-all-styles",
     [](CProject& p, FixedEnvironment&) {
         Caption(p, "Hello", 0);
         p.Record().font.height = -13;
         // 401 is the lowest weight that counts as bold; 400 is still normal.
         p.Record().font.weight = 401;
         p.Record().font.italic = 1;
         p.Record().font.underline = 1;
         p.Record().font.strikeOut = 1;
         p.Record().textColour = 0x0000FF;
     }},
    {"caption-bottom-taskbar",
     [](CProject& p, FixedEnvironment& env) {
         Caption(p, "Bottom line", 1);
         // The screen is 768 high and the work area runs from 0 to 738, which leaves 30 for the
         // spacer of a bottom caption.
         env.metrics = {96, 768, 0, 738};
     }},
    {"caption-markup-line-breaks",
     [](CProject& p, FixedEnvironment&) {
         // Markup, a line break and format-like sequences in one caption, so that the golden page
         // pins how each of them is written.
         Caption(p, "<i>Happy</i> 100% days\r\n<a href=\"http://example.org/?a=%20\">%s %d %%</a>", 0);
         p.Record().font.weight = 400;
         p.Record().font.italic = 1;
     }},
    {"caption-plain-font",
     [](CProject& p, FixedEnvironment&) {
         Caption(p, "No face, no size", 1);
         // A height of 0 leaves out the Style attribute altogether, as the last row in
         // PointSizeRounding also checks.
         p.Record().font.height = 0;
         SetFieldText(p.Record().font.faceName, "");
         // Takes back the movie that NewProject set, leaving a page with a caption and no movie.
         p.Record().movieSize = 0;
         p.Record().textColour = 0x00804020;
     }},
    {"caption-large-font-high-dpi",
     [](CProject& p, FixedEnvironment& env) {
         Caption(p, "Big", 1);
         env.metrics = {144, 1200, 40, 1200};  // task bar at the top
         // A positive height is scaled like a negative one: 50 * 72 / 144 gives 25 points.
         p.Record().font.height = 50;
         p.Record().font.weight = 700;
         p.Record().font.underline = 1;
         SetFieldText(p.Record().font.faceName, "Comic Sans MS");
     }},
    {"position-out-of-range",
     [](CProject& p, FixedEnvironment&) {
         Caption(p, "Caption stays", 0);
         // One past the last valid position, which is 10.
         p.Record().position = 11;
     }},
    {"text-position-out-of-range",
     [](CProject& p, FixedEnvironment&) {
         Caption(p, "Never shown", 2);
         p.Record().position = 5;
     }},
    {"address-percent-signs",
     [](CProject& p, FixedEnvironment& env) {
         NewProject(p);
         env.cabinet = "http://cab.example/%s%d%%25/pub/shockwave/cabs/flash/swflash.cab#version=4,0,2,0";
         env.plugin = "https://plug.example/%/shockwave/download/index.cgi?P1_Prod_Version=ShockwaveFlash";
     }},
    {"fields-without-terminator",
     [](CProject& p, FixedEnvironment&) {
         NewProject(p);
         ProjectRecord& r = p.Record();
         // Filling whole arrays leaves no terminating zero, so each text must be read only to the
         // end of its field. Reading it as a C string would run on into the next field.
         std::memset(r.name, 'N', sizeof r.name);
         std::memset(r.backgroundExtension, 'e', sizeof r.backgroundExtension);
         std::memset(r.font.faceName, 'F', sizeof r.font.faceName);
         std::memset(r.caption, 'c', sizeof r.caption);
         std::memset(r.customLeft, '1', sizeof r.customLeft);
         std::memset(r.customTop, '2', sizeof r.customTop);
         std::memset(r.customWidth, '3', sizeof r.customWidth);
         std::memset(r.customHeight, '4', sizeof r.customHeight);
         r.position = 10;
         r.backgroundSize = 1;
         // INT_MIN has no positive counterpart in an int, so taking its absolute value as an int
         // would overflow.
         r.font.height = INT_MIN;
         r.font.weight = INT_MAX;
     }},
};

std::string GoldenPath(const std::string& file) { return std::string(GLOW_TEST_DATA) + "/pages/" + file + ".htm"; }

// With GLOW_UPDATE_GOLDEN set, the page is written and nothing is compared, so such a run proves
// nothing about the pages. Only the presence of the variable counts: a value of 0 also rewrites
// the files.
void CheckGolden(const std::string& file, const std::string& page)
{
    const std::string path = GoldenPath(file);
    if (std::getenv("GLOW_UPDATE_GOLDEN")) {
        WriteFile(path, page);
        return;
    }
    EXPECT_TRUE(SameBytes(ReadFile(path), page)) << "golden page " << path;
}

}  // namespace

TEST_F(Page, GoldenPages)
{
    // Each case gets its own project and environment, so no setting leaks from one case into the
    // next.
    for (const GoldenCase& c : kGoldenCases) {
        SCOPED_TRACE(c.file);
        CProject p;
        FixedEnvironment caseEnv;
        // Takes the place of the fixture's env; the next case or TearDown replaces it in turn.
        SetEnvironment(&caseEnv);
        c.make(p, caseEnv);
        // ASSERT stops here, so that in update mode a failed build cannot overwrite a golden page.
        ASSERT_EQ(p.BuildPage(), 1);
        CheckGolden(c.file, p.GetPage());
        EXPECT_EQ(p.Record().pageLength, static_cast<std::int32_t>(p.GetPage().size()));
    }
}

// Every anchor position and the custom rectangle, one golden page each.
TEST_F(Page, GoldenPositions)
{
    for (int position = 0; position <= 10; ++position) {
        SCOPED_TRACE(position);
        CProject p;
        NewProject(p);
        SetFieldText(p.Record().name, "Anchor");
        p.Record().position = position;
        ASSERT_EQ(p.BuildPage(), 1);
        CheckGolden("position-" + std::to_string(position), p.GetPage());
    }
}

TEST_F(Page, NewProjectHasTheDefaultColours)
{
    Caption(project, "Hi", 0);
    const std::string page = Build();
    EXPECT_NE(page.find("bgcolor=\"#000077\""), std::string::npos);
    // The text colour is written without the "#" that the background colour carries.
    EXPECT_NE(page.find("Color=\"ffffff\""), std::string::npos);
}

// The point size is |height| * 72 / dpi rounded half away from zero, as MulDiv does.
TEST_F(Page, PointSizeRounding)
{
    // The sign is dropped after the division, which is why MulDiv's error value -1 shows up as
    // "1". INT_MIN at 96 dpi still fits: 2147483648 * 72 / 96 = 1610612736. At 1 dpi the result is
    // too large for 32 bits.
    const struct {
        int height, dpi;
        const char* size;  // nullptr: no Style attribute
    } cases[] = {
        {-13, 96, "10"},  // 9.75
        {-12, 96, "9"},   // 9
        {13, 96, "10"},   // positive heights as well
        {-2, 96, "2"},    // 1.5 rounds up
        {-1, 96, "1"},    // 0.75
        {-3, 144, "2"},   // 1.5
        {-5, 144, "3"},   // 2.5
        {-1, 200, "0"},   // 0.36
        {-13, 0, "1"},    // MulDiv's -1 for a zero divisor
        {-13, -96, "10"},
        {INT_MIN, 96, "1610612736"},
        {INT_MIN, 1, "1"},  // out of range: MulDiv's -1
        {0, 96, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " at " + std::to_string(c.dpi));
        Caption(project, "x", 0);
        // Set after Caption, which fills in the project's defaults again on each round.
        project.Record().font.height = c.height;
        env.metrics.logPixelsY = c.dpi;
        const std::string page = Build();
        if (c.size)
            EXPECT_NE(page.find(std::string("Style=\"font-size:") + c.size + "pt\" Color="), std::string::npos);
        else
            EXPECT_EQ(page.find("Style="), std::string::npos);
    }
}

TEST_F(Page, WeightAboveFourHundredIsBold)
{
    for (const int weight : {0, 400, 401, 700}) {
        Caption(project, "x", 0);
        project.Record().font.weight = weight;
        const std::string page = Build();
        // Compares two truth values, so the test fails both when bold is missing above 400 and
        // when it appears at 400 or below.
        EXPECT_EQ(page.find("<b>\r\n x\r\n") != std::string::npos, weight > 400) << weight;
        EXPECT_EQ(page.find("</b></font>") != std::string::npos, weight > 400) << weight;
    }
}

// For a bottom caption the spacer is the screen height less the height of the work area. With the
// bar at the top that is 768 - (768 - 30) = 30; the nonsense row gives 100 - 300 = -200, which is
// not clamped.
TEST_F(Page, SpacerHeights)
{
    const struct {
        int textPosition;
        DisplayMetrics metrics;
        const char* spacer;
    } cases[] = {
        {1, {96, 768, 0, 738}, "30"},     // task bar at the bottom
        {1, {96, 768, 30, 768}, "30"},    // task bar at the top
        {1, {96, 768, 0, 768}, "0"},      // task bar at a side, or none
        {0, {96, 768, 0, 738}, "1"},      // top caption: always 1
        {1, {96, 100, 0, 300}, "-200"},   // nonsense metrics are written as they come
    };
    for (const auto& c : cases) {
        Caption(project, "x", c.textPosition);
        env.metrics = c.metrics;
        const std::string page = Build();
        EXPECT_NE(page.find(std::string("<tr><td height=\"") + c.spacer + "\">"), std::string::npos) << c.spacer;
    }
}

TEST_F(Page, ScreenMetricsAreReadOnlyForACaption)
{
    NewProject(project);
    Build();
    // Must be checked before the caption is set, since the counter only grows.
    EXPECT_EQ(env.metricsReads, 0);
    SetFieldText(project.Record().caption, "x");
    Build();
    // At least one read is required; how many the build makes is left open.
    EXPECT_GE(env.metricsReads, 1);
}

// Settings handed in as a value give the page the environment would give with the same
// values, and the environment is not asked.
TEST_F(Page, SettingsGivenAsAValue)
{
    NewProject(project);
    SetFieldText(project.Record().caption, "x");
    env.metrics = DisplayMetrics{120, 900, 0, 860};
    env.cabinet = "http://cab.example/a%b";
    env.plugin = "http://plugin.example/c";
    const std::string fromEnvironment = Build();
    // Makes sure the address really reached the page, percent sign included. Otherwise the
    // comparison below could hold for two pages that both ignored it.
    ASSERT_NE(fromEnvironment.find("cab.example/a%b"), std::string::npos);

    FixedEnvironment unused;
    // This environment has no addresses of its own, so a build that asked it would get the
    // built-in ones and the pages would differ.
    SetEnvironment(&unused);
    ASSERT_EQ(project.BuildPage(PageSettings{env.metrics, env.cabinet, env.plugin}), 1);
    EXPECT_EQ(project.GetPage(), fromEnvironment);
    EXPECT_EQ(unused.metricsReads, 0);
}

TEST_F(Page, ColoursAreLowercaseRedGreenBlue)
{
    NewProject(project);
    // The bytes are read from the low end: EF is red, CD green and AB blue, which gives efcdab.
    project.Record().backgroundColour = 0xFFABCDEF;  // the high byte is not part of the colour
    const std::string page = Build();
    EXPECT_NE(page.find("bgcolor=\"#efcdab\""), std::string::npos);
    EXPECT_NE(page.find("value=\"#efcdab\""), std::string::npos);
}

// The page never leaves its 65535-byte buffer, whatever the addresses hold.
TEST_F(Page, HugeAddressesStayInsideTheBuffer)
{
    NewProject(project);
    // Longer than the whole buffer by itself. The build still reports success, and the page is cut
    // at 65534 bytes, one less than the buffer size.
    env.cabinet = std::string(70000, 'a');
    const std::string page = Build();
    EXPECT_EQ(page.size(), 65534u);
    EXPECT_EQ(project.Record().pageLength, 65534);
}

TEST_F(Page, PageIsReplacedAndLoadDropsIt)
{
    NewProject(project);
    const std::string first = Build();
    project.Record().position = 5;
    const std::string second = Build();
    EXPECT_NE(first, second);
    EXPECT_NE(second.find("left: 25%; top: 25%; width:50%; height:50%"), std::string::npos);

    TestFolder dir;
    // The record is saved after a build, so its pageLength is not zero when Load reads it back.
    // Load must still drop the page held in memory.
    ASSERT_NE(project.Save(dir / "p.glw"), 0);
    ASSERT_NE(project.Load(dir / "p.glw"), 0);
    EXPECT_EQ(project.GetPage(), "");  // the stale page length points at no page
}
