// EditorSettings: defaults, the 792-byte layout, values of another size ignored.
#include "EditorSettings.h"
#include "ExportTestSupport.h"
#include "RecordText.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace testsupport;

namespace {

// Reads four bytes, lowest first, without checking the range, so offset + 3 must lie inside b. The
// top byte is widened to unsigned before the shift because it may reach the sign bit: FB FF FF FF
// gives -5.
std::int32_t I32At(const std::vector<std::uint8_t>& b, std::size_t offset)
{
    return static_cast<std::int32_t>(b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 |
                                     static_cast<std::uint32_t>(b[offset + 3]) << 24);
}

}  // namespace

TEST(EditorSettings, DefaultsAreZeroWithTheCopyrightText)
{
    const EditorSettings settings;
    const std::vector<std::uint8_t> bytes = settings.Encode();
    ASSERT_EQ(bytes.size(), 792u);
    const char copyright[] = "Created by <Your name>";
    // The size includes the terminating zero, so 23 bytes are compared, from offset 741 to 763.
    EXPECT_EQ(std::memcmp(bytes.data() + 741, copyright, sizeof copyright), 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The 22 characters are skipped but not their terminator, so everything from 763 to 791
        // must be zero as well.
        if (i < 741 || i >= 741 + sizeof copyright - 1) {
            ASSERT_EQ(bytes[i], 0) << "offset " << i;
        }
    }
}

TEST(EditorSettings, LayoutAndRoundTrip)
{
    EditorSettings settings;
    // Seven 32-bit values take 28 bytes, which is why the installation folder starts at offset 28.
    settings.placement = {-5, 20, 800, 600, 1, 1, 0};
    SetFieldText(settings.defaults.installationFolder, "/opt/desks");
    settings.defaults.useWindowsFolder = 1;
    settings.defaults.wallpaperState = 2;
    settings.defaults.screensaverState = 1;
    SetFieldText(settings.defaults.additionalInfo, "Read me");
    SetFieldText(settings.defaults.copyright, "(c) Someone");
    const std::vector<std::uint8_t> bytes = settings.Encode();

    EXPECT_EQ(I32At(bytes, 0), -5);
    EXPECT_EQ(I32At(bytes, 8), 800);
    EXPECT_EQ(I32At(bytes, 16), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 28), "/opt/desks");
    EXPECT_EQ(I32At(bytes, 628), 1);
    EXPECT_EQ(I32At(bytes, 632), 2);
    EXPECT_EQ(I32At(bytes, 636), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 640), "Read me");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 741), "(c) Someone");

    EditorSettings decoded;
    ASSERT_TRUE(decoded.Decode(bytes));
    // Comparing encoded bytes covers the fields that have no check of their own above, such as the
    // remaining placement values.
    EXPECT_EQ(decoded.Encode(), bytes);
}

TEST(EditorSettings, StoredValueOfAnotherSizeIsIgnored)
{
    TestFolder root;
    RecordingEnvironment env(root.Path());
    EditorSettings settings;
    // Read returns 0 only for a value that is absent. One of the wrong size gives a nonzero result
    // below although nothing is taken from it, so the result does not tell whether the settings
    // changed.
    EXPECT_EQ(settings.Read(), 0) << "no stored value";
    EXPECT_EQ(FieldText(settings.defaults.copyright), "Created by <Your name>");

    EditorSettings written;
    written.placement.width = 1024;
    SetFieldText(written.defaults.additionalInfo, "stored");
    ASSERT_NE(written.Write(), 0);
    ASSERT_EQ(env.settings["Settings/Settings"].size(), 792u);

    for (std::size_t size : {791u, 793u, 0u}) {
        std::vector<std::uint8_t> other = written.Encode();
        // 791 cuts off the last byte, 793 adds one 0xAB and 0 leaves an empty value.
        other.resize(size, 0xAB);
        env.settings["Settings/Settings"] = other;
        EditorSettings read;
        EXPECT_NE(read.Read(), 0) << size;
        EXPECT_EQ(read.Encode(), EditorSettings().Encode()) << size << " bytes must leave the defaults";
    }

    // The counterpart: the same bytes at their proper size are taken over.
    env.settings["Settings/Settings"] = written.Encode();
    EditorSettings read;
    ASSERT_NE(read.Read(), 0);
    EXPECT_EQ(read.placement.width, 1024);
    EXPECT_EQ(FieldText(read.defaults.additionalInfo), "stored");
}
