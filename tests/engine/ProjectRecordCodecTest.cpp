// ProjectRecordCodec: every field lands at its file offset, and decoding gives the record back.
#include "ProjectRecordCodec.h"
#include "RecordText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads four bytes, lowest first. The top byte is made unsigned before the shift, since a value
// such as 0xD4 would reach the sign bit of an int. Signed fields are compared through a cast.
std::uint32_t At32(const ProjectRecordCodec::Bytes& b, std::size_t offset)
{
    return b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) | (std::uint32_t(b[offset + 3]) << 24);
}

// Reads up to the first zero byte, so it suits only fields whose text is shorter than the field,
// as in MarkedRecord.
std::string TextAt(const ProjectRecordCodec::Bytes& b, std::size_t offset)
{
    return std::string(reinterpret_cast<const char*>(b.data() + offset));
}

// A record whose every field holds a value of its own.
ProjectRecord MarkedRecord()
{
    ProjectRecord r;
    SetFieldText(r.name, "Sunset");
    SetFieldText(r.backgroundExtension, ".jpg");
    SetFieldText(r.previewExtension, ".gif");
    r.backgroundColour = 0x00112233;
    r.position = 7;
    r.textPosition = 1;
    r.font.height = -13;
    // The four bytes differ, so a wrong byte order shows up as well as a wrong offset.
    r.font.width = 0x01020304;
    r.font.escapement = 0x05060708;
    r.font.orientation = 0x090A0B0C;
    r.font.weight = 700;
    // The eight single-byte font fields count up from 0x21 to 0x28, which lets the offset test
    // check them in one loop. Keep them consecutive and in this order.
    r.font.italic = 0x21;
    r.font.underline = 0x22;
    r.font.strikeOut = 0x23;
    r.font.charSet = 0x24;
    r.font.outPrecision = 0x25;
    r.font.clipPrecision = 0x26;
    r.font.quality = 0x27;
    r.font.pitchAndFamily = 0x28;
    SetFieldText(r.font.faceName, "Verdana");
    r.textColour = 0x00FFEEDD;
    SetFieldText(r.customLeft, "10%");
    SetFieldText(r.customTop, "5px");
    SetFieldText(r.customWidth, "80%");
    SetFieldText(r.customHeight, "300px");
    r.installerInfoSet = 1;
    SetFieldText(r.installerName, "Party Desk");
    SetFieldText(r.additionalInfo, "More");
    SetFieldText(r.installationFolder, "/opt/party");
    r.reserved[0] = 0x31;
    r.reserved[1] = 0x32;
    r.useWindowsFolder = 1;
    SetFieldText(r.copyright, "(c) Norvane");
    r.wallpaperState = 2;
    r.screensaverState = 1;
    r.movieSize = 0x11111111;
    r.backgroundSize = 0x22222222;
    r.pageLength = 0x33333333;
    r.previewSize = 0x44444444;
    SetFieldText(r.caption, "Hello\r\nworld");
    // The codec carries these slots through as plain numbers, so they too must come back
    // unchanged.
    r.bufferSlots[0] = 0xA1A1A1A1;
    r.bufferSlots[1] = 0xB2B2B2B2;
    r.bufferSlots[2] = 0xC3C3C3C3;
    r.bufferSlots[3] = 0xD4D4D4D4;
    return r;
}

}  // namespace

// Offsets written out as numbers on purpose: they are the file format, not the constants.
TEST(ProjectRecordCodec, FieldsLieAtTheirOffsets)
{
    const ProjectRecordCodec::Bytes b = ProjectRecordCodec::Encode(MarkedRecord());
    EXPECT_EQ(TextAt(b, 0), "Sunset");
    EXPECT_EQ(TextAt(b, 260), ".jpg");
    EXPECT_EQ(TextAt(b, 270), ".gif");
    EXPECT_EQ(At32(b, 280), 0x00112233u);
    EXPECT_EQ(At32(b, 284), 7u);
    EXPECT_EQ(At32(b, 288), 1u);
    // The negative height is stored in two's complement, so it reads back as 0xFFFFFFF3.
    EXPECT_EQ(At32(b, 292), static_cast<std::uint32_t>(-13));
    EXPECT_EQ(At32(b, 296), 0x01020304u);
    EXPECT_EQ(At32(b, 300), 0x05060708u);
    EXPECT_EQ(At32(b, 304), 0x090A0B0Cu);
    EXPECT_EQ(At32(b, 308), 700u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(b[312 + i], 0x21 + i) << "LOGFONT byte " << i;
    EXPECT_EQ(TextAt(b, 320), "Verdana");
    EXPECT_EQ(At32(b, 352), 0x00FFEEDDu);
    EXPECT_EQ(TextAt(b, 356), "10%");
    EXPECT_EQ(TextAt(b, 366), "5px");
    EXPECT_EQ(TextAt(b, 376), "80%");
    EXPECT_EQ(TextAt(b, 386), "300px");
    EXPECT_EQ(At32(b, 396), 1u);
    EXPECT_EQ(TextAt(b, 400), "Party Desk");
    EXPECT_EQ(TextAt(b, 501), "More");
    EXPECT_EQ(TextAt(b, 602), "/opt/party");
    // The folder field runs from 602 to 1201. The two reserved bytes after it bring the next
    // 32-bit value to 1204, a multiple of 4.
    EXPECT_EQ(b[1202], 0x31);
    EXPECT_EQ(b[1203], 0x32);
    EXPECT_EQ(At32(b, 1204), 1u);
    EXPECT_EQ(TextAt(b, 1208), "(c) Norvane");
    EXPECT_EQ(At32(b, 1260), 2u);
    EXPECT_EQ(At32(b, 1264), 1u);
    EXPECT_EQ(At32(b, 1268), 0x11111111u);
    EXPECT_EQ(At32(b, 1272), 0x22222222u);
    EXPECT_EQ(At32(b, 1276), 0x33333333u);
    EXPECT_EQ(At32(b, 1280), 0x44444444u);
    EXPECT_EQ(TextAt(b, 1284), "Hello\r\nworld");
    EXPECT_EQ(At32(b, 1884), 0xA1A1A1A1u);
    EXPECT_EQ(At32(b, 1888), 0xB2B2B2B2u);
    EXPECT_EQ(At32(b, 1892), 0xC3C3C3C3u);
    // The last slot ends at offset 1900.
    EXPECT_EQ(At32(b, 1896), 0xD4D4D4D4u);
}

TEST(ProjectRecordCodec, DecodeGivesTheSameBytesBack)
{
    const ProjectRecordCodec::Bytes b = ProjectRecordCodec::Encode(MarkedRecord());
    ProjectRecord r;
    ASSERT_TRUE(ProjectRecordCodec::Decode(b.data(), b.size(), r));
    // Encoding again and comparing bytes checks the whole record without naming its fields.
    EXPECT_EQ(ProjectRecordCodec::Encode(r), b);

    // Arbitrary bytes, unterminated character fields included, survive a round trip.
    ProjectRecordCodec::Bytes noise;
    // The "| 1" makes each byte odd and therefore never zero, so no character field gets a
    // terminator by chance. The first two bytes are 7 and 139.
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>(i * 131 + 7) | 1;
    ASSERT_TRUE(ProjectRecordCodec::Decode(noise.data(), noise.size(), r));
    // Holds only if decoding keeps values that make no sense, such as odd flags or positions, and
    // does not correct them.
    EXPECT_EQ(ProjectRecordCodec::Encode(r), noise);
    EXPECT_EQ(FieldText(r.name).size(), 260u);          // no terminator: read to the field's end
    EXPECT_EQ(FieldText(r.font.faceName).size(), 32u);
}

TEST(ProjectRecordCodec, ShortInputIsRefused)
{
    const ProjectRecordCodec::Bytes b = ProjectRecordCodec::Encode(MarkedRecord());
    // Starts from a filled record, so the checks below show that a refused decode clears it and
    // does not leave the old values behind.
    ProjectRecord r = MarkedRecord();
    // A single missing byte is enough for refusal; no partial record is given back.
    EXPECT_FALSE(ProjectRecordCodec::Decode(b.data(), b.size() - 1, r));
    EXPECT_EQ(r.movieSize, 0);
    EXPECT_EQ(FieldText(r.name), "");
}

TEST(RecordText, RefusesWhatDoesNotFitAndZeroesTheRest)
{
    char field[10];
    // Filled with a visible character so that bytes which were not cleared would be noticed.
    std::memset(field, 'x', sizeof field);
    // Nine characters and the terminator fill the ten bytes exactly.
    EXPECT_TRUE(SetFieldText(field, "123456789"));
    EXPECT_EQ(FieldText(field), "123456789");
    EXPECT_FALSE(SetFieldText(field, "1234567890"));  // would need 11 bytes
    EXPECT_EQ(FieldText(field), "123456789");         // unchanged
    // A shorter text must clear the whole tail. Writing only a terminator would leave "456789"
    // from the earlier text in the field and later in the file.
    EXPECT_TRUE(SetFieldText(field, "ab"));
    for (std::size_t i = 2; i < sizeof field; ++i)
        EXPECT_EQ(field[i], '\0');
    // Three characters exceed the given limit of 2, although the field itself has room for nine.
    EXPECT_FALSE(SetFieldText(field, "abc", 2));      // a lower limit of its own
    // A zero inside the text is refused, since reading the field back would stop there and lose
    // the "b". The explicit length 3 is needed to get that zero into the string.
    EXPECT_FALSE(SetFieldText(field, std::string("a\0b", 3)));
}
