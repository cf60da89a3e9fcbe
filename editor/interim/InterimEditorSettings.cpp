// Stand-in for the engine's settings record coding while it is being written elsewhere.
// The build drops this file once the engine carries EditorSettings.
#include "CSettingsStore.h"
#include "EditorSettings.h"

#include <cstring>

// Packs the editor's window placement and project defaults into one fixed-size byte record and
// unpacks it again. Write encodes the record and hands it to CSettingsStore; Read fetches it and
// passes it to Decode, which must use the same offsets as Encode.
EditorSettings::EditorSettings()
{
    std::strncpy(defaults.copyright, "Created by <Your name>", sizeof defaults.copyright - 1);
}

std::vector<std::uint8_t> EditorSettings::Encode() const
{
    std::vector<std::uint8_t> out(kEditorSettingsSize, 0);
    const std::int32_t ints[] = {placement.left, placement.top, placement.width, placement.height,
                                 placement.maximized, placement.toolbarVisible, placement.statusBarVisible};
    // Each integer is stored low byte first whatever the machine's byte order: a width of 800
    // (0x320) puts 20 03 00 00 at offsets 8 to 11. The unsigned cast lets negative values keep
    // their bit pattern.
    for (int i = 0; i < 7; ++i)
        for (int b = 0; b < 4; ++b) out[std::size_t(i * 4 + b)] = std::uint8_t(std::uint32_t(ints[i]) >> (8 * b));
    std::memcpy(out.data() + 28, defaults.installationFolder, 600);
    const std::int32_t more[] = {defaults.useWindowsFolder, defaults.wallpaperState, defaults.screensaverState};
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b) out[std::size_t(628 + i * 4 + b)] = std::uint8_t(std::uint32_t(more[i]) >> (8 * b));
    std::memcpy(out.data() + 640, defaults.additionalInfo, 101);
    std::memcpy(out.data() + 741, defaults.copyright, 51);
    return out;
}

bool EditorSettings::Decode(const std::vector<std::uint8_t>& b)
{
    // The exact size is checked before anything is read, so a rejected record leaves the current
    // settings unchanged.
    if (b.size() != std::size_t(kEditorSettingsSize)) return false;
    const auto at = [&b](std::size_t o) {
        // Bytes are widened to unsigned before shifting, so a top byte of 0x80 or more does not
        // overflow a signed int.
        return std::int32_t(std::uint32_t(b[o]) | std::uint32_t(b[o + 1]) << 8 | std::uint32_t(b[o + 2]) << 16 |
                            std::uint32_t(b[o + 3]) << 24);
    };
    placement = {at(0), at(4), at(8), at(12), at(16), at(20), at(24)};
    std::memcpy(defaults.installationFolder, b.data() + 28, 600);
    defaults.useWindowsFolder = at(628);
    defaults.wallpaperState = at(632);
    defaults.screensaverState = at(636);
    std::memcpy(defaults.additionalInfo, b.data() + 640, 101);
    std::memcpy(defaults.copyright, b.data() + 741, 51);
    return true;
}

int EditorSettings::Read()
{
    const auto bytes = CSettingsStore().ReadBinary(QStringLiteral("Settings"), QStringLiteral("Settings"));
    // With no stored record, the values already in the object stay in force.
    if (bytes) Decode(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    return 1;
}

int EditorSettings::Write()
{
    const std::vector<std::uint8_t> bytes = Encode();
    CSettingsStore().WriteBinary(QStringLiteral("Settings"), QStringLiteral("Settings"),
                                 QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())));
    return 1;
}
