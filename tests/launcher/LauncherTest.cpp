// The launcher's C parts: the needed libraries read from ELF bytes (whole, cut short, damaged),
// and the install command chosen from os-release and the missing libraries.
#include "LauncherElf.h"
#include "LauncherSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file that can't be opened gives an empty vector: the stream iterator over it is at its end
// from the start.
std::vector<unsigned char> ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Needed(const std::vector<unsigned char>& image)
{
    const char* names[64];
    // At most 64 names fit. The count becomes the end of the copied range below, so it must not
    // exceed the array.
    const size_t count = LauncherElfNeeded(image.data(), image.size(), names, 64);
    // The names are copied into strings, so the result does not depend on how long the image
    // lives.
    return {names, names + count};
}

}  // namespace

TEST(LauncherElf, ReadsTheNeededLibrariesOfARealObject)
{
    // This test program needs the C library and the C++ library, as every such program does.
    const auto names = Needed(ReadFile("/proc/self/exe"));
    EXPECT_NE(std::find(names.begin(), names.end(), "libc.so.6"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "libstdc++.so.6"), names.end());
}

TEST(LauncherElf, CutShortOrDamagedBytesGiveNothingOrWhatIsWhole)
{
    const auto image = ReadFile("/proc/self/exe");
    const auto whole = Needed(image);
    // Without this, the loop below would pass on a reader that never finds anything.
    ASSERT_FALSE(whole.empty());
    // Every length up to the end of the headers and the dynamic section, and then some.
    for (std::size_t size = 0; size < image.size(); size += size < 4096 ? 1 : 997) {
        // The copy holds exactly the cut bytes, so a memory checker can notice a read past the
        // cut, which a shorter length over the full image would hide. Sizes go up by one to 4096,
        // then 5093, 6090 and so on.
        const std::vector<unsigned char> cut(image.begin(), image.begin() + static_cast<long>(size));
        for (const std::string& name : Needed(cut))
            EXPECT_NE(std::find(whole.begin(), whole.end(), name), whole.end()) << "size " << size;
    }
    std::vector<unsigned char> damaged = image;
    // Only the class byte changes. The ELF magic before it stays valid, so the empty result must
    // come from the class check.
    damaged[4] = 1;  // a 32-bit class
    EXPECT_TRUE(Needed(damaged).empty());
    // 64 bytes is the length of a 64-bit ELF header, and 0x7f is right for the first magic byte
    // but wrong for the second.
    EXPECT_TRUE(Needed(std::vector<unsigned char>(64, 0x7f)).empty());
}

TEST(LauncherSystem, TheCommandFollowsTheDistributionAndTheMissingLibraries)
{
    struct Case {
        const char* release;
        std::vector<const char*> missing;
        const char* command;  // empty: no command known
    };
    // The rows cover bare, single-quoted and double-quoted values. An empty missing list still
    // expects the full Qt command, and libX11.so.6 given twice yields libx11-6 once. The Fedora
    // row lists Qt first as missing, yet expects libXScrnSaver first in the command.
    const Case cases[] = {
        {"ID=debian\n", {"libQt6WebEngineWidgets.so.6"},
         "sudo apt install libqt6webenginewidgets6 libqt6webenginecore6-bin libqt6svg6 qt6-qpa-plugins"},
        {"NAME=\"Linux Mint\"\nID=linuxmint\nID_LIKE=\"ubuntu debian\"\n", {},
         "sudo apt install libqt6webenginewidgets6 libqt6webenginecore6-bin libqt6svg6 qt6-qpa-plugins"},
        {"ID='ubuntu'\n", {"libXss.so.1"}, "sudo apt install libxss1"},
        {"ID=debian\n", {"libX11.so.6", "libXss.so.1", "libX11.so.6"}, "sudo apt install libx11-6 libxss1"},
        {"ID=fedora\n", {"libQt6Svg.so.6", "libXss.so.1"}, "sudo dnf install libXScrnSaver qt6-qtwebengine qt6-qtsvg"},
        {"ID=\"rocky\"\nID_LIKE=\"rhel centos fedora\"\n", {"libQt6Core.so.6"}, "sudo dnf install qt6-qtwebengine qt6-qtsvg"},
        {"ID=arch\n", {"libQt6Core.so.6"}, "sudo pacman -S --needed qt6-webengine qt6-svg"},
        {"ID=\"opensuse-leap\"\nID_LIKE=\"suse opensuse\"\n", {"libQt6Gui.so.6"},
         "sudo zypper install libQt6WebEngineWidgets6 libQt6Svg6"},
        {"ID=other\nID_LIKE=\"something\"\n", {"libQt6Gui.so.6"}, ""},
        {"", {"libQt6Gui.so.6"}, ""},
    };
    const std::string file = testing::TempDir() + "os-release";
    for (const Case& c : cases) {
        std::FILE* out = std::fopen(file.c_str(), "w");
        ASSERT_TRUE(out);
        std::fputs(c.release, out);
        // Closing flushes the text, so the call below reads the whole file.
        std::fclose(out);
        LauncherInstall install;
        LauncherInstallFor(file.c_str(), c.missing.data(), c.missing.size(), &install);
        EXPECT_EQ(std::string(install.command), c.command) << c.release;
        if (*c.command) {
            // What pkexec runs installs the same packages, without questions.
            std::string run;
            // The argument list ends with a null pointer. Joining it with spaces makes it
            // comparable to the command text.
            for (const char* const* arg = install.argv; *arg; ++arg)
                run += std::string(run.empty() ? "" : " ") + *arg;
            const std::string command = c.command;
            // The leading space is kept, so "sudo apt install libxss1" gives " libxss1" and the
            // check matches a whole package name.
            const std::string last = command.substr(command.rfind(' '));
            EXPECT_EQ(run.rfind("pkexec ", 0), 0u) << run;
            EXPECT_EQ(run.substr(run.size() - last.size()), last) << run;
        }
    }
    LauncherInstall none;
    // With no file to read, the name is null but the command is an empty string, so callers can
    // print it without a null check.
    LauncherInstallFor("/nonexistent/os-release", nullptr, 0, &none);
    EXPECT_EQ(none.name, nullptr);
    EXPECT_STREQ(none.command, "");
}
