// CPlatformEnvironment: the engine's view of the platform, paths as bytes, activation and installation wired through.
#include "CPlatformEnvironment.h"
#include "CSettingsStore.h"
#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

TEST(PlatformEnvironment, FoldersAndDefaults)
{
    // The data folder gets a name outside ASCII. The paths must come back as the bytes
    // QFile::encodeName yields, because the engine handles paths as std::string.
    ScratchHome home;
    // Set before the environment is built, so that this value holds whether the folder is looked
    // up in the constructor or at the call.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.Path("données")));
    CPlatformEnvironment env;
    EXPECT_EQ(env.GetWindowsFolder(), QFile::encodeName(home.Path("données/glowpane")).toStdString());
    EXPECT_EQ(env.GetSystemFolder(), QFile::encodeName(home.Path("données/glowpane/system")).toStdString());
    // The user id in the name keeps users who share a temporary folder apart.
    EXPECT_EQ(env.GetTempFolder(),
              QFile::encodeName(home.Path("tmp/glowpane-" + QString::number(::getuid()))).toStdString());
    // Before a folder is set there must already be a usable default; after SetApplicationFolder
    // the given one is returned.
    EXPECT_FALSE(env.GetApplicationFolder().empty());
    env.SetApplicationFolder(home.Path("app"));
    EXPECT_EQ(env.GetApplicationFolder(), QFile::encodeName(home.Path("app")).toStdString());

    // No QGuiApplication: the built-in metrics.
    const DisplayMetrics metrics = env.GetDisplayMetrics();
    EXPECT_EQ(metrics.logPixelsY, 96);
    EXPECT_EQ(metrics.screenHeight, 1080);
}

TEST(PlatformEnvironment, PlayerAddressesComeFromSettingsWithBuiltInDefaults)
{
    ScratchHome home;
    // The plain base class serves as the reference, so the test need not repeat the default
    // addresses.
    CEnvironment builtIn;
    CPlatformEnvironment env;
    EXPECT_EQ(env.GetCabinetAddress(), builtIn.GetCabinetAddress());
    EXPECT_EQ(env.GetPluginAddress(), builtIn.GetPluginAddress());
    // Written after env was built and had already answered once; the new address below shows that
    // settings are read at the call and not kept from the start.
    CSettingsStore().WriteString("Player", "PluginAddress",
                                 "https://example.org/shockwave/download/index.cgi?P1_Prod_Version=ShockwaveFlash");
    EXPECT_EQ(env.GetPluginAddress(),
              "https://example.org/shockwave/download/index.cgi?P1_Prod_Version=ShockwaveFlash");
    // Setting one address leaves the other at its default.
    EXPECT_EQ(env.GetCabinetAddress(), builtIn.GetCabinetAddress());
}

TEST(PlatformEnvironment, ActivationAndInstallationReachTheDesktop)
{
    ScratchHome home;
    RecordingLauncher launcher;
    // The settings program is the only name this launcher finds, so xscreensaver-command cannot be
    // found.
    launcher.installed = "/usr/bin/xscreensaver-settings";
    launcher.findable = QStringList{"xscreensaver-settings"};
    QDir().mkpath(home.Path("app"));
    WriteFile(home.Path("app/GlowSaver.dat"), "template\n");
    CPlatformEnvironment env(&launcher);
    env.SetApplicationFolder(home.Path("app"));

    // This page is never created: activation stores and passes on the path without needing the
    // file.
    const std::string page = QFile::encodeName(home.Path("Web page.htm")).toStdString();
    env.ActivateWallpaper(page);
    EXPECT_EQ(CSettingsStore().DesktopPage(), home.Path("Web page.htm"));
    EXPECT_TRUE(QFileInfo::exists(home.Path(".config/autostart/glowpane-desktop.desktop")));

    env.StartScreenSaverInstallation(QFile::encodeName(home.Path("Glowpane.scr")).toStdString());
    EXPECT_TRUE(ReadFile(home.Path(".xscreensaver")).contains(QFile::encodeName(home.Path("Glowpane.scr"))));

    // The order follows the two calls: first the desktop program with its page, then
    // XScreenSaver's settings.
    ASSERT_EQ(launcher.started.size(), 2u);
    EXPECT_EQ(launcher.started[0].arguments, QStringList({"--desktop", home.Path("Web page.htm")}));
    EXPECT_EQ(launcher.started[1].program, "/usr/bin/xscreensaver-settings");
}
