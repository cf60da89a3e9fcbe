// The wallpaper page's rule: its folder and Ruffle's are readable, nothing else is, links and ".." included.
#include "PageFolderRule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The assertions return from this function only, so after a failed open SetUp still goes on with
// its next file.
void Write(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Each test gets a fresh tree on disk with two permitted folders, pages/A and ruffle, and two that
// must stay closed. pages/AB is there because a plain prefix comparison with pages/A would let it
// through.
class PageFolderRuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked first because the path of a temporary folder that could not be made is empty,
        // and the names below would then start at the file system's root.
        ASSERT_TRUE(m_dir.isValid());
        const QString root = m_dir.path();
        for (const char* folder : {"pages/A/sub", "pages/AB", "ruffle", "private"})
            ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + QLatin1String(folder)));
        for (const char* file : {"pages/A/index.html", "pages/A/sub/movie.swf", "pages/AB/index.html",
                                 "ruffle/core.wasm", "private/marker.txt"})
            Write(root + QLatin1Char('/') + QLatin1String(file));
        // QFile::link takes the target first and the link's name second. Both links lie inside the
        // permitted folder and lead to private, so their own paths look allowed and only the
        // resolved ones do not.
        ASSERT_TRUE(QFile::link(root + "/private/marker.txt", root + "/pages/A/link.txt"));
        ASSERT_TRUE(QFile::link(root + "/private", root + "/pages/A/linked"));
        // FolderOf is given a page's address, Folder the address of a folder itself. The empty
        // string goes in as well, so the refusals below also show that an empty entry opens
        // nothing.
        m_rule.SetFolders({PageFolderRule::FolderOf(Url("pages/A/index.html")),
                           PageFolderRule::Folder(Url("ruffle/")), QString()});
    }

    QUrl Url(const QString& relative) const { return QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/') + relative); }

    QTemporaryDir m_dir;
    PageFolderRule m_rule;
};

TEST_F(PageFolderRuleTest, ReadsOnlyThePagesFolderAndRuffles)
{
    // The two refusals at the end lie inside a permitted folder: being below it is not enough, the
    // path must also name an existing file.
    const struct {
        const char* path;
        bool allowed;
    } cases[] = {
        {"pages/A/index.html", true},
        {"pages/A/sub/movie.swf", true},
        {"ruffle/core.wasm", true},
        {"private/marker.txt", false},
        {"pages/AB/index.html", false},          // a folder whose name starts with the page's
        {"pages/A/../../private/marker.txt", false},
        {"pages/A/link.txt", false},             // a link out of the folder
        {"pages/A/linked/marker.txt", false},    // a linked folder
        {"pages/A/missing.html", false},
        {"pages/A/sub", false},                  // a folder is not a file
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_rule.Allows(Url(QLatin1String(c.path))), c.allowed) << c.path;
}

TEST_F(PageFolderRuleTest, OtherSchemesOnlyWhenMadeByThePage)
{
    // The blob address has file: inside it, yet is allowed, because its own scheme is blob.
    // Network addresses are refused for the local machine as well as for other hosts.
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"data:text/plain,x", true},
        {"blob:file:///0c7e2a34-1f", true},
        {"about:blank", true},
        {"file:///etc/passwd", false},
        {"http://127.0.0.1/", false},
        {"https://example.org/a.swf", false},
        {"ws://127.0.0.1/", false},
        {"qrc:/anything", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_rule.Allows(QUrl(QLatin1String(c.url))), c.allowed) << c.url;
    // a file: address on another host is not a local file
    QUrl remote = Url("pages/A/index.html");
    // The path still names a file that is allowed without a host, so the host alone causes the
    // refusal.
    remote.setHost(QStringLiteral("server"));
    EXPECT_FALSE(m_rule.Allows(remote));
}

TEST(PageFolderRule, NoFolderReadsNothing)
{
    PageFolderRule rule;
    // Neither address leads to a usable local folder: the first names one that does not exist, the
    // second is not a file address. Both must vanish from the list, and an empty list must mean
    // that no file is readable, not that there is no restriction.
    rule.SetFolders({PageFolderRule::FolderOf(QUrl(QStringLiteral("file:///no/such/folder/index.html"))),
                     PageFolderRule::FolderOf(QUrl(QStringLiteral("http://host/index.html")))});
    EXPECT_TRUE(rule.Folders().isEmpty());
    EXPECT_FALSE(rule.Allows(QUrl(QStringLiteral("file:///etc/passwd"))));
}

}  // namespace
