// ProjectRecordCodec: the 1900-byte little-endian layout of ProjectRecord in a project file.
//
// Offsets are from the start of the record; in a project file the record follows the
// 9-byte magic, so a field at record offset n lies at file offset n + 9.
#pragma once

#include "ProjectRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace RecordLayout {
constexpr std::size_t kName = 0;                  // char[260] base name of the exported files
constexpr std::size_t kBackgroundExtension = 260; // char[10] background picture extension, dot included
constexpr std::size_t kPreviewExtension = 270;    // char[10] preview picture extension
constexpr std::size_t kBackgroundColour = 280;    // uint32 COLORREF 0x00BBGGRR
constexpr std::size_t kPosition = 284;            // int32 MoviePosition code
constexpr std::size_t kTextPosition = 288;        // int32 TextPosition code
constexpr std::size_t kFont = 292;                // LOGFONTA, 60 bytes:
constexpr std::size_t kFontHeight = 292;          //   int32 height (negative: character height)
constexpr std::size_t kFontWidth = 296;           //   int32 width
constexpr std::size_t kFontEscapement = 300;      //   int32 escapement
constexpr std::size_t kFontOrientation = 304;     //   int32 orientation
constexpr std::size_t kFontWeight = 308;          //   int32 weight (400 normal, 700 bold)
constexpr std::size_t kFontItalic = 312;          //   byte italic
constexpr std::size_t kFontUnderline = 313;       //   byte underline
constexpr std::size_t kFontStrikeOut = 314;       //   byte strike-out
constexpr std::size_t kFontCharSet = 315;         //   byte character set
constexpr std::size_t kFontOutPrecision = 316;    //   byte output precision
constexpr std::size_t kFontClipPrecision = 317;   //   byte clip precision
constexpr std::size_t kFontQuality = 318;         //   byte quality
constexpr std::size_t kFontPitchAndFamily = 319;  //   byte pitch and family
constexpr std::size_t kFontFaceName = 320;        //   char[32] face name
constexpr std::size_t kTextColour = 352;          // uint32 COLORREF of the caption
constexpr std::size_t kCustomLeft = 356;          // char[10] CSS length, custom rectangle left
constexpr std::size_t kCustomTop = 366;           // char[10] custom rectangle top
constexpr std::size_t kCustomWidth = 376;         // char[10] custom rectangle width
constexpr std::size_t kCustomHeight = 386;        // char[10] custom rectangle height
constexpr std::size_t kInstallerInfoSet = 396;    // int32 1 once the installer information was confirmed
constexpr std::size_t kInstallerName = 400;       // char[101] installer name
constexpr std::size_t kAdditionalInfo = 501;      // char[101] additional information
constexpr std::size_t kInstallationFolder = 602;  // char[600] default installation folder
constexpr std::size_t kReserved = 1202;           // 2 bytes, zero
constexpr std::size_t kUseWindowsFolder = 1204;   // int32 1: propose the Windows folder
constexpr std::size_t kCopyright = 1208;          // char[52] copyright information
constexpr std::size_t kWallpaperState = 1260;     // int32 ComponentState of the wallpaper
constexpr std::size_t kScreensaverState = 1264;   // int32 ComponentState of the screensaver
constexpr std::size_t kMovieSize = 1268;          // int32 bytes in the movie blob
constexpr std::size_t kBackgroundSize = 1272;     // int32 bytes in the background picture blob
constexpr std::size_t kPageLength = 1276;         // int32 last page length (meaningful in memory only)
constexpr std::size_t kPreviewSize = 1280;        // int32 bytes in the preview picture blob
constexpr std::size_t kCaption = 1284;            // char[600] caption text, CR LF line breaks
constexpr std::size_t kBufferSlots = 1884;        // 4 x uint32 buffer slots (movie, background, preview, page)
constexpr std::size_t kEnd = 1900;                // size of the record

constexpr std::size_t kFontSize = 60;
constexpr std::size_t kReservedSize = 2;
constexpr std::size_t kBufferSlotCount = 4;
}  // namespace RecordLayout

static_assert(RecordLayout::kEnd == kRecordSize, "the record is 1900 bytes");
static_assert(RecordLayout::kFontFaceName + 32 == RecordLayout::kTextColour, "LOGFONTA ends at 352");
static_assert(RecordLayout::kFont + RecordLayout::kFontSize == RecordLayout::kTextColour, "LOGFONTA is 60 bytes");
static_assert(RecordLayout::kBufferSlots + 4 * RecordLayout::kBufferSlotCount == RecordLayout::kEnd,
              "the buffer slots close the record");

class ProjectRecordCodec {
public:
    using Bytes = std::array<std::uint8_t, kRecordSize>;

    // The record's 1900 bytes, every field in place (character arrays as they are held).
    static Bytes Encode(const ProjectRecord& record);
    // Reads a record from the first 1900 bytes of data; false (record zeroed) when
    // fewer bytes are given. Character arrays are copied as stored; readers stop at
    // the terminator or the field's end.
    static bool Decode(const std::uint8_t* data, std::size_t size, ProjectRecord& record);
};
