// ProjectRecord: the fixed 1900-byte record of a project, as held in memory.
//
// The record's file layout (little-endian, offsets from the record's start) lives in
// ProjectRecordCodec; this struct is the in-memory form and is never cast onto bytes.
// Character fields are NUL-terminated within their arrays; readers stop at the
// terminator or the field's end, whichever comes first.
#pragma once

#include <cstdint>

constexpr int kRecordSize = 1900;        // bytes of the record in a project file
constexpr int kProjectFileMinSize = 1909;  // magic + record, no blobs

enum MoviePosition : std::int32_t {
    kPositionFullScreen = 0,
    kPositionTopLeft = 1,
    kPositionTopCenter = 2,
    kPositionTopRight = 3,
    kPositionCenterLeft = 4,
    kPositionCenter = 5,
    kPositionCenterRight = 6,
    kPositionBottomLeft = 7,
    kPositionBottomCenter = 8,
    kPositionBottomRight = 9,
    kPositionCustom = 10,
};

enum TextPosition : std::int32_t { kTextTop = 0, kTextBottom = 1 };

enum ComponentState : std::int32_t { kComponentEnabled = 0, kComponentUnchecked = 1, kComponentHidden = 2 };

// The Windows LOGFONTA structure: 60 bytes at record offset 292.
struct LogFont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    char faceName[32] = {};
};

struct ProjectRecord {
    char name[260] = {};               // base name of the exported files
    char backgroundExtension[10] = {}; // ".jpg", dot included; empty when none
    char previewExtension[10] = {};
    std::uint32_t backgroundColour = 0;  // COLORREF 0x00BBGGRR
    std::int32_t position = 0;           // MoviePosition
    std::int32_t textPosition = 0;       // TextPosition
    LogFont font;
    std::uint32_t textColour = 0;        // COLORREF
    char customLeft[10] = {};            // CSS lengths of the custom movie rectangle
    char customTop[10] = {};
    char customWidth[10] = {};
    char customHeight[10] = {};
    std::int32_t installerInfoSet = 0;   // 1 once the installer information was confirmed
    char installerName[101] = {};
    char additionalInfo[101] = {};
    char installationFolder[600] = {};   // default installation folder
    std::uint8_t reserved[2] = {};
    std::int32_t useWindowsFolder = 0;
    char copyright[52] = {};             // at most 49 characters
    std::int32_t wallpaperState = 0;     // ComponentState
    std::int32_t screensaverState = 0;   // ComponentState
    std::int32_t movieSize = 0;
    std::int32_t backgroundSize = 0;
    std::int32_t pageLength = 0;         // meaningful in memory only
    std::int32_t previewSize = 0;
    char caption[600] = {};              // CR LF line breaks; empty = no caption layer
    std::uint32_t bufferSlots[4] = {};   // ignored by readers
};
