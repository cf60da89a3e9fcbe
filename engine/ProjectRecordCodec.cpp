// ProjectRecordCodec: encodes and decodes the 1900-byte project record field by field.
#include "ProjectRecordCodec.h"

#include "ByteReader.h"
#include "ByteWriter.h"

namespace L = RecordLayout;

// The in-memory arrays have exactly the sizes of their fields in the file.
static_assert(sizeof(ProjectRecord::name) == L::kBackgroundExtension - L::kName);
static_assert(sizeof(ProjectRecord::backgroundExtension) == L::kPreviewExtension - L::kBackgroundExtension);
static_assert(sizeof(ProjectRecord::previewExtension) == L::kBackgroundColour - L::kPreviewExtension);
// The face name is the last part of the font, so its size is measured up to the text colour: 352 -
// 320 = 32.
static_assert(sizeof(LogFont::faceName) == L::kTextColour - L::kFontFaceName);
static_assert(sizeof(ProjectRecord::customLeft) == L::kCustomTop - L::kCustomLeft);
static_assert(sizeof(ProjectRecord::customTop) == L::kCustomWidth - L::kCustomTop);
static_assert(sizeof(ProjectRecord::customWidth) == L::kCustomHeight - L::kCustomWidth);
static_assert(sizeof(ProjectRecord::customHeight) == L::kInstallerInfoSet - L::kCustomHeight);
// Both installer texts have an odd size: 400 + 101 = 501, and 501 + 101 = 602 for the folder that
// follows.
static_assert(sizeof(ProjectRecord::installerName) == L::kAdditionalInfo - L::kInstallerName);
static_assert(sizeof(ProjectRecord::additionalInfo) == L::kInstallationFolder - L::kAdditionalInfo);
static_assert(sizeof(ProjectRecord::installationFolder) == L::kReserved - L::kInstallationFolder);
// The two reserved bytes fill 1202 to 1204, which puts the next int32 back on a multiple of four.
static_assert(sizeof(ProjectRecord::reserved) == L::kUseWindowsFolder - L::kReserved);
static_assert(sizeof(ProjectRecord::copyright) == L::kWallpaperState - L::kCopyright);
static_assert(sizeof(ProjectRecord::caption) == L::kBufferSlots - L::kCaption);
// Compares elements, not bytes: 16 bytes of slots / 4 = 4.
static_assert(sizeof(ProjectRecord::bufferSlots) / 4 == L::kBufferSlotCount);

// Seeks to the absolute offset of each field before writing it, so neither the order of these
// lines nor padding in the struct affects the file. Decode mirrors this list, and a field added,
// moved or resized has to change in both functions and in RecordLayout.
ProjectRecordCodec::Bytes ProjectRecordCodec::Encode(const ProjectRecord& r)
{
    // Starting from zeros means that a byte no write reaches goes out as zero, not as leftover
    // memory.
    Bytes out{};
    ByteWriter w(out.data(), out.size());
    // The whole array is written, including whatever stands after the terminator, so the name
    // takes 260 bytes even when it is short.
    w.Seek(L::kName);                w.Bytes(r.name, sizeof r.name);
    w.Seek(L::kBackgroundExtension); w.Bytes(r.backgroundExtension, sizeof r.backgroundExtension);
    w.Seek(L::kPreviewExtension);    w.Bytes(r.previewExtension, sizeof r.previewExtension);
    // In little-endian order a COLORREF 0x00BBGGRR puts red at offset 280, green at 281, blue at
    // 282 and the zero byte at 283.
    w.Seek(L::kBackgroundColour);    w.U32(r.backgroundColour);
    w.Seek(L::kPosition);            w.I32(r.position);
    w.Seek(L::kTextPosition);        w.I32(r.textPosition);
    w.Seek(L::kFontHeight);          w.I32(r.font.height);
    w.Seek(L::kFontWidth);           w.I32(r.font.width);
    w.Seek(L::kFontEscapement);      w.I32(r.font.escapement);
    w.Seek(L::kFontOrientation);     w.I32(r.font.orientation);
    w.Seek(L::kFontWeight);          w.I32(r.font.weight);
    // The eight single-byte font fields fill offsets 312 to 319 and so end right where the face
    // name starts.
    w.Seek(L::kFontItalic);          w.U8(r.font.italic);
    w.Seek(L::kFontUnderline);       w.U8(r.font.underline);
    w.Seek(L::kFontStrikeOut);       w.U8(r.font.strikeOut);
    w.Seek(L::kFontCharSet);         w.U8(r.font.charSet);
    w.Seek(L::kFontOutPrecision);    w.U8(r.font.outPrecision);
    w.Seek(L::kFontClipPrecision);   w.U8(r.font.clipPrecision);
    w.Seek(L::kFontQuality);         w.U8(r.font.quality);
    w.Seek(L::kFontPitchAndFamily);  w.U8(r.font.pitchAndFamily);
    w.Seek(L::kFontFaceName);        w.Bytes(r.font.faceName, sizeof r.font.faceName);
    w.Seek(L::kTextColour);          w.U32(r.textColour);
    w.Seek(L::kCustomLeft);          w.Bytes(r.customLeft, sizeof r.customLeft);
    w.Seek(L::kCustomTop);           w.Bytes(r.customTop, sizeof r.customTop);
    w.Seek(L::kCustomWidth);         w.Bytes(r.customWidth, sizeof r.customWidth);
    w.Seek(L::kCustomHeight);        w.Bytes(r.customHeight, sizeof r.customHeight);
    w.Seek(L::kInstallerInfoSet);    w.I32(r.installerInfoSet);
    w.Seek(L::kInstallerName);       w.Bytes(r.installerName, sizeof r.installerName);
    w.Seek(L::kAdditionalInfo);      w.Bytes(r.additionalInfo, sizeof r.additionalInfo);
    w.Seek(L::kInstallationFolder);  w.Bytes(r.installationFolder, sizeof r.installationFolder);
    // Written as held, not forced to zero, so bytes that Decode found here survive loading and
    // saving.
    w.Seek(L::kReserved);            w.Bytes(r.reserved, sizeof r.reserved);
    w.Seek(L::kUseWindowsFolder);    w.I32(r.useWindowsFolder);
    w.Seek(L::kCopyright);           w.Bytes(r.copyright, sizeof r.copyright);
    w.Seek(L::kWallpaperState);      w.I32(r.wallpaperState);
    w.Seek(L::kScreensaverState);    w.I32(r.screensaverState);
    w.Seek(L::kMovieSize);           w.I32(r.movieSize);
    w.Seek(L::kBackgroundSize);      w.I32(r.backgroundSize);
    // Stored although it has no meaning in a file, because the layout reserves these four bytes
    // between the background and preview sizes.
    w.Seek(L::kPageLength);          w.I32(r.pageLength);
    w.Seek(L::kPreviewSize);         w.I32(r.previewSize);
    w.Seek(L::kCaption);             w.Bytes(r.caption, sizeof r.caption);
    // One seek serves all four slots: they lie back to back from 1884 and end at 1900, the end of
    // the record.
    w.Seek(L::kBufferSlots);
    for (std::uint32_t slot : r.bufferSlots)
        w.U32(slot);
    return out;  // every field lies inside the 1900 bytes (checked by the static_asserts)
}

// Reads with the same offsets and widths as Encode and judges only whether the bytes could be
// read, not whether the values make sense.
bool ProjectRecordCodec::Decode(const std::uint8_t* data, std::size_t size, ProjectRecord& r)
{
    // Cleared before the checks, so a refused call also wipes what the caller had in r and never
    // leaves an older project's values behind.
    r = ProjectRecord{};
    // 1899 bytes are refused, while a longer buffer is accepted and its excess ignored.
    if (!data || size < kRecordSize)
        return false;
    // The reader is given the record's size rather than size, so no field can be filled from the
    // data that follows the record.
    ByteReader in(data, kRecordSize);
    // No terminator is added: 260 bytes without a NUL arrive as they are, so such arrays must be
    // read with a bound, as FieldText does, and not as plain C strings.
    in.Seek(L::kName);                in.Bytes(r.name, sizeof r.name);
    in.Seek(L::kBackgroundExtension); in.Bytes(r.backgroundExtension, sizeof r.backgroundExtension);
    in.Seek(L::kPreviewExtension);    in.Bytes(r.previewExtension, sizeof r.previewExtension);
    in.Seek(L::kBackgroundColour);    r.backgroundColour = in.U32();
    // Any int32 is accepted here, including values outside MoviePosition such as 99; code that
    // switches on the position has to handle them. The same holds for the text position and the
    // two component states.
    in.Seek(L::kPosition);            r.position = in.I32();
    in.Seek(L::kTextPosition);        r.textPosition = in.I32();
    in.Seek(L::kFontHeight);          r.font.height = in.I32();
    in.Seek(L::kFontWidth);           r.font.width = in.I32();
    in.Seek(L::kFontEscapement);      r.font.escapement = in.I32();
    in.Seek(L::kFontOrientation);     r.font.orientation = in.I32();
    in.Seek(L::kFontWeight);          r.font.weight = in.I32();
    in.Seek(L::kFontItalic);          r.font.italic = in.U8();
    in.Seek(L::kFontUnderline);       r.font.underline = in.U8();
    in.Seek(L::kFontStrikeOut);       r.font.strikeOut = in.U8();
    in.Seek(L::kFontCharSet);         r.font.charSet = in.U8();
    in.Seek(L::kFontOutPrecision);    r.font.outPrecision = in.U8();
    in.Seek(L::kFontClipPrecision);   r.font.clipPrecision = in.U8();
    in.Seek(L::kFontQuality);         r.font.quality = in.U8();
    in.Seek(L::kFontPitchAndFamily);  r.font.pitchAndFamily = in.U8();
    in.Seek(L::kFontFaceName);        in.Bytes(r.font.faceName, sizeof r.font.faceName);
    in.Seek(L::kTextColour);          r.textColour = in.U32();
    in.Seek(L::kCustomLeft);          in.Bytes(r.customLeft, sizeof r.customLeft);
    in.Seek(L::kCustomTop);           in.Bytes(r.customTop, sizeof r.customTop);
    in.Seek(L::kCustomWidth);         in.Bytes(r.customWidth, sizeof r.customWidth);
    in.Seek(L::kCustomHeight);        in.Bytes(r.customHeight, sizeof r.customHeight);
    in.Seek(L::kInstallerInfoSet);    r.installerInfoSet = in.I32();
    in.Seek(L::kInstallerName);       in.Bytes(r.installerName, sizeof r.installerName);
    in.Seek(L::kAdditionalInfo);      in.Bytes(r.additionalInfo, sizeof r.additionalInfo);
    in.Seek(L::kInstallationFolder);  in.Bytes(r.installationFolder, sizeof r.installationFolder);
    in.Seek(L::kReserved);            in.Bytes(r.reserved, sizeof r.reserved);
    in.Seek(L::kUseWindowsFolder);    r.useWindowsFolder = in.I32();
    in.Seek(L::kCopyright);           in.Bytes(r.copyright, sizeof r.copyright);
    in.Seek(L::kWallpaperState);      r.wallpaperState = in.I32();
    in.Seek(L::kScreensaverState);    r.screensaverState = in.I32();
    // The blob sizes are signed and taken as stored, so a negative or oversized number can arrive
    // here and has to be checked against the real data before use.
    in.Seek(L::kMovieSize);           r.movieSize = in.I32();
    in.Seek(L::kBackgroundSize);      r.backgroundSize = in.I32();
    in.Seek(L::kPageLength);          r.pageLength = in.I32();
    in.Seek(L::kPreviewSize);         r.previewSize = in.I32();
    in.Seek(L::kCaption);             in.Bytes(r.caption, sizeof r.caption);
    in.Seek(L::kBufferSlots);
    for (std::uint32_t& slot : r.bufferSlots)
        slot = in.U32();
    // The reads above are not tested one by one; this single check covers them all, and on failure
    // the partly filled record is cleared again so that callers see either a whole record or
    // defaults.
    if (!in.Ok()) {
        r = ProjectRecord{};
        return false;
    }
    return true;
}
