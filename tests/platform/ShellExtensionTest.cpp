// CShellExtension: the per-user copy, GNOME Shell's enabled-extensions and taking back exactly what was done.
#include "CShellExtension.h"
#include "PlatformTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// gsettings get/set of org.gnome.shell enabled-extensions, kept in memory as gsettings prints it.
struct GSettingsLauncher : RecordingLauncher {
    // GVariant text for an empty array of strings; the "@as" is there because a bare [] does not
    // tell its element type.
    QByteArray value = "@as []";
    bool Run(const QString& program, const QStringList& arguments, int, QByteArray* output) override
    {
        // value() yields an empty string for an index past the end, so a short argument list is
        // refused here rather than read out of bounds.
        if (program != "gsettings" || arguments.value(1) != "org.gnome.shell"
            || arguments.value(2) != "enabled-extensions")
            return false;
        // The line break mimics the command's printed output, so the code that reads the list has
        // to cope with it.
        if (arguments.value(0) == "get" && output)
            *output = value + "\n";
        else if (arguments.value(0) == "set")
            value = arguments.value(3).toUtf8();
        // A get without an output buffer also ends here and counts as success.
        return true;
    }
};

class ShellExtension : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pointing the system data folders into the scratch home keeps a copy installed on the
        // test machine from being found as the system copy. The members are built before SetUp
        // runs, so home can already be asked for paths.
        m_dataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", QFile::encodeName(home.Path("system")));
    }
    void TearDown() override { qputenv("XDG_DATA_DIRS", m_dataDirs); }
    // Compares parsed names, so the tests do not depend on the quoting style of the stored text.
    QStringList Enabled() const { return CShellExtension::ParseList(launcher.value); }

    ScratchHome home;
    GSettingsLauncher launcher;
    QByteArray m_dataDirs;
};

}  // namespace

TEST_F(ShellExtension, CopiesAndEnablesThenTakesBackOnlyThat)
{
    // A foreign entry comes first, so an edit that rewrote the list from scratch would show.
    launcher.value = "['other@example.org']";
    const QString copy = CShellExtension::UserFolder();
    ASSERT_TRUE(CShellExtension(launcher).Activate());
    EXPECT_TRUE(QFileInfo(copy + "/metadata.json").isFile());
    EXPECT_TRUE(QFileInfo(copy + "/extension.js").isFile());
    EXPECT_EQ(Enabled(), QStringList({"other@example.org", "glowpane@glowpane"}));
    ASSERT_TRUE(CShellExtension(launcher).Activate());  // again: nothing doubles
    EXPECT_EQ(Enabled(), QStringList({"other@example.org", "glowpane@glowpane"}));

    QString why;
    // A new object does the removing, so what Activate did cannot be remembered in the members of
    // the object that did it.
    EXPECT_TRUE(CShellExtension(launcher).Remove(&why)) << why.toStdString();
    EXPECT_EQ(Enabled(), QStringList({"other@example.org"}));
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo(QFileInfo(copy).path()).isDir());  // the shell's folder stays
}

TEST_F(ShellExtension, LeavesWhatWasThereBefore)
{
    // A system-wide copy (the package's) is not copied; an extension the user enabled stays enabled.
    const QString system = home.Path("system/gnome-shell/extensions/glowpane@glowpane");
    ASSERT_TRUE(QDir().mkpath(system));
    ASSERT_TRUE(WriteFile(system + "/metadata.json", "{}"));
    launcher.value = "['glowpane@glowpane']";
    EXPECT_EQ(CShellExtension::SystemCopy(), system);
    ASSERT_TRUE(CShellExtension(launcher).Activate());
    EXPECT_FALSE(QFileInfo::exists(CShellExtension::UserFolder()));
    EXPECT_TRUE(CShellExtension(launcher).Remove());
    // The same Remove took this name out in the test above; here it was enabled before Activate,
    // so it has to stay.
    EXPECT_EQ(Enabled(), QStringList({"glowpane@glowpane"}));
    EXPECT_TRUE(QFileInfo(system + "/metadata.json").isFile());
}

TEST(ShellExtensionList, ReadsAndWritesGSettingsText)
{
    const struct {
        const char* text;
        QStringList items;
    } cases[] = {
        {"@as []", {}},
        {"['a@b', 'c@d']", {"a@b", "c@d"}},
        {R"(['it\'s', 'back\\slash'])", {"it's", "back\\slash"}},
        {R"(["it's", 'x'])", {"it's", "x"}},  // how gsettings prints a string with a quote
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CShellExtension::ParseList(c.text), c.items) << c.text;
        // The list is compared after a round trip, not the text, because one list has several
        // spellings: "it's" and 'it\'s' are the same item.
        EXPECT_EQ(CShellExtension::ParseList(CShellExtension::ListText(c.items).toUtf8()), c.items) << c.text;
    }
}
