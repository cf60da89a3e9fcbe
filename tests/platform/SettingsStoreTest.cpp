// CSettingsStore: values round trip in the user's settings file, found from the environment each time.
#include "CSettingsStore.h"
#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

// Round trips settings through a file in a scratch home, with values written through one
// short-lived CSettingsStore and read back through another, so nothing here leans on state kept
// inside an object. The scratch home has to exist before a store is made, because the file's path
// comes from the environment. One test writes the file by hand instead, which pins the section and
// key names as they stand on disk.
TEST(SettingsStore, FileLivesBelowConfigHome)
{
    ScratchHome home;
    EXPECT_EQ(CSettingsStore().FileName(), home.Path(".config/Norvane/Glowpane.conf"));
    // The variable names the config folder itself, so ".config" drops out of the expected path.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.Path("config")));
    EXPECT_EQ(CSettingsStore().FileName(), home.Path("config/Norvane/Glowpane.conf"));
}

TEST(SettingsStore, BinaryRecordRoundTripsByteForByte)
{
    ScratchHome home;
    QByteArray record(792, '\0');
    // 7 is odd, so i * 7 modulo 256 takes each byte value once in every 256 bytes, and the record
    // holds NULs, line breaks and bytes above 127.
    for (int i = 0; i < record.size(); ++i)
        record[i] = static_cast<char>(i * 7);
    // A key not yet written gives no value, which is distinct from an empty record.
    EXPECT_FALSE(CSettingsStore().ReadBinary("Settings", "Settings").has_value());
    ASSERT_TRUE(CSettingsStore().WriteBinary("Settings", "Settings", record));
    const auto back = CSettingsStore().ReadBinary("Settings", "Settings");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, record);
    // A string where a record is expected is not a record.
    CSettingsStore().WriteString("Settings", "Other", "text");
    EXPECT_FALSE(CSettingsStore().ReadBinary("Settings", "Other").has_value());
}

TEST(SettingsStore, ReadsValuesWrittenByHand)
{
    ScratchHome home;
    QDir().mkpath(home.Path(".config/Norvane"));
    WriteFile(home.Path(".config/Norvane/Glowpane.conf"),
              "[Info]\nInternalVersion=4.0.0.17\n\n[Recent%20File%20List]\nFile1=/a/One.glw\nFile2=/b/Two.glw\n\n"
              "[Player]\nCabinetAddress=http://mirror.example/pub/shockwave/cabs/flash/swflash.cab#version=4,0,2,0\n");
    CSettingsStore store;
    EXPECT_EQ(store.ReadString("Info", "InternalVersion"), "4.0.0.17");
    EXPECT_EQ(store.ReadRecentFiles(), QStringList({"/a/One.glw", "/b/Two.glw"}));
    // The address holds unquoted commas, at which QSettings' INI format splits a value into a
    // list; the whole text must come back.
    EXPECT_EQ(store.CabinetAddress("fallback"),
              "http://mirror.example/pub/shockwave/cabs/flash/swflash.cab#version=4,0,2,0");
    EXPECT_EQ(store.PluginAddress("fallback"), "fallback");
}

TEST(SettingsStore, RecentFilesKeepFourAndDropTheRest)
{
    ScratchHome home;
    ASSERT_TRUE(CSettingsStore().WriteRecentFiles({"/1.glw", "/2.glw", "/3.glw", "/4.glw", "/5.glw"}));
    EXPECT_EQ(CSettingsStore().ReadRecentFiles(), QStringList({"/1.glw", "/2.glw", "/3.glw", "/4.glw"}));
    // The shorter list must also clear File2 to File4, or the read would give /9.glw followed by
    // three old names.
    ASSERT_TRUE(CSettingsStore().WriteRecentFiles({"/9.glw"}));
    EXPECT_EQ(CSettingsStore().ReadRecentFiles(), QStringList({"/9.glw"}));
    EXPECT_TRUE(ReadFile(CSettingsStore().FileName()).contains("[Recent%20File%20List]\nFile1=/9.glw\n"));
}

TEST(SettingsStore, DesktopPageIsRemembered)
{
    ScratchHome home;
    EXPECT_EQ(CSettingsStore().DesktopPage(), QString());
    ASSERT_TRUE(CSettingsStore().SetDesktopPage("/home/u/My Desk.htm"));
    EXPECT_EQ(CSettingsStore().DesktopPage(), "/home/u/My Desk.htm");
}
