// EditorSettings: the 792-byte settings record, its byte layout and the settings store value.
#include "EditorSettings.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "Environment.h"
#include "RecordText.h"

namespace {

constexpr char kSection[] = "Settings";
constexpr char kValue[] = "Settings";
constexpr char kDefaultCopyright[] = "Created by <Your name>";

// Offsets in the record; all integers 32-bit little-endian.
constexpr std::size_t kLeft = 0;                  // int32 main window's left edge
constexpr std::size_t kTop = 4;                   // int32 top edge
constexpr std::size_t kWidth = 8;                 // int32 width
constexpr std::size_t kHeight = 12;               // int32 height
constexpr std::size_t kMaximized = 16;            // int32 1 when maximised
constexpr std::size_t kToolbarVisible = 20;       // int32 1 when the toolbar was shown
constexpr std::size_t kStatusBarVisible = 24;     // int32 1 when the status bar was shown
// Seven 4-byte numbers come before this field, 7 * 4 = 28. Its 600 bytes end at 628, three more
// numbers lead to 640, and the texts of 101 and 51 bytes end at 792.
constexpr std::size_t kInstallationFolder = 28;   // char[600] default installation folder
constexpr std::size_t kUseWindowsFolder = 628;    // int32
constexpr std::size_t kWallpaperState = 632;      // int32 ComponentState
constexpr std::size_t kScreensaverState = 636;    // int32 ComponentState
constexpr std::size_t kAdditionalInfo = 640;      // char[101]
constexpr std::size_t kCopyright = 741;           // char[51], at most 49 characters
constexpr std::size_t kRecordEnd = 792;

// Encode and Decode copy each text with the member's own sizeof, so an array resized without
// moving the offsets would overlap the next field or leave a gap. These checks stop the build
// instead; here 741 + 51 = 792.
static_assert(kCopyright + sizeof(InstallerDefaults::copyright) == kRecordEnd, "the record is 792 bytes");
static_assert(kRecordEnd == static_cast<std::size_t>(kEditorSettingsSize));
static_assert(kInstallationFolder + sizeof(InstallerDefaults::installationFolder) == kUseWindowsFolder);
static_assert(kAdditionalInfo + sizeof(InstallerDefaults::additionalInfo) == kCopyright);

}  // namespace

EditorSettings::EditorSettings()
{
    // A Read that finds nothing, or finds a record Decode rejects, leaves this text in place.
    SetFieldText(defaults.copyright, kDefaultCopyright);
}

int EditorSettings::Read()
{
    std::vector<std::uint8_t> value;
    if (!GetEnvironment().ReadBinarySetting(kSection, kValue, value))
        return 0;
    // A value of another size (another version's record) is ignored.
    Decode(value);
    // 1 says only that a value was found. Decode's result is dropped, so a stored value of 500
    // bytes also gives 1 while the record keeps what it held.
    return 1;
}

int EditorSettings::Write()
{
    return GetEnvironment().WriteBinarySetting(kSection, kValue, Encode()) ? 1 : 0;
}

std::vector<std::uint8_t> EditorSettings::Encode() const
{
    // Full size and zeroed from the start, so the fields can be written in any order through Seek.
    std::vector<std::uint8_t> bytes(kRecordEnd, 0);
    ByteWriter out(bytes.data(), bytes.size());
    // Decode holds the same pairs of offset and field. A number added here needs its row there
    // too, or it is stored but never loaded.
    const struct {
        std::size_t offset;
        std::int32_t value;
    } numbers[] = {
        {kLeft, placement.left},
        {kTop, placement.top},
        {kWidth, placement.width},
        {kHeight, placement.height},
        {kMaximized, placement.maximized},
        {kToolbarVisible, placement.toolbarVisible},
        {kStatusBarVisible, placement.statusBarVisible},
        {kUseWindowsFolder, defaults.useWindowsFolder},
        {kWallpaperState, defaults.wallpaperState},
        {kScreensaverState, defaults.screensaverState},
    };
    for (const auto& n : numbers) {
        out.Seek(n.offset);
        out.I32(n.value);
    }
    out.Seek(kInstallationFolder);
    // The whole array is copied, bytes after the terminator included, so the record's size does
    // not depend on the text's length.
    out.Bytes(defaults.installationFolder, sizeof defaults.installationFolder);
    out.Seek(kAdditionalInfo);
    out.Bytes(defaults.additionalInfo, sizeof defaults.additionalInfo);
    out.Seek(kCopyright);
    out.Bytes(defaults.copyright, sizeof defaults.copyright);
    return bytes;
}

bool EditorSettings::Decode(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() != kRecordEnd)
        return false;
    ByteReader in(bytes.data(), bytes.size());
    // Everything is read into locals first, so a failure part way leaves placement and defaults
    // untouched.
    WindowPlacement p;
    InstallerDefaults d;
    const struct {
        std::size_t offset;
        // A reference, so the loop's assignment lands in p or d although the table itself is
        // const.
        std::int32_t& value;
    } numbers[] = {
        {kLeft, p.left},
        {kTop, p.top},
        {kWidth, p.width},
        {kHeight, p.height},
        {kMaximized, p.maximized},
        {kToolbarVisible, p.toolbarVisible},
        {kStatusBarVisible, p.statusBarVisible},
        {kUseWindowsFolder, d.useWindowsFolder},
        {kWallpaperState, d.wallpaperState},
        {kScreensaverState, d.screensaverState},
    };
    for (const auto& n : numbers) {
        in.Seek(n.offset);
        n.value = in.I32();
    }
    in.Seek(kInstallationFolder);
    in.Bytes(d.installationFolder, sizeof d.installationFolder);
    in.Seek(kAdditionalInfo);
    in.Bytes(d.additionalInfo, sizeof d.additionalInfo);
    in.Seek(kCopyright);
    in.Bytes(d.copyright, sizeof d.copyright);
    if (!in.Ok())
        return false;
    // Both halves are replaced together, once the size and the reader's state have passed.
    placement = p;
    defaults = d;
    return true;
}
