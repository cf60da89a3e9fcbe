// GlowSaver processes side by side: each unpacks and exports into a folder of its own, and
// leaves nothing behind when it ends.
#include "SaverHarness.h"
#include "TestMovie.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xlib.h>

#include <memory>
#include <vector>

namespace {
constexpr int kStartTimeoutMs = 60000;
constexpr int kEndTimeoutMs = 20000;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr int kRounds = 3;

QStringList ScratchFolders(const SaverHarness& h)
{
    return QDir(h.ScratchParent()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}
}  // namespace

class SaverScratchTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void twoSaversPreviewedAtOnceShowTheirOwnMovies();
    void tenStartsAtOnceLeaveNoScratchFolder();

private:
    QTemporaryDir m_dir;
    QString m_strRed, m_strBlue;
};

void SaverScratchTest::initTestCase()
{
    const QString program = QString::fromLocal8Bit(qgetenv("GLOW_APP_DIR")) + "/GlowSaver.dat";
    const struct {
        QString* path;
        std::uint32_t colour;
        const char* name;
    } savers[] = {{&m_strRed, kRed, "Red"}, {&m_strBlue, kBlue, "Blue"}};
    for (const auto& s : savers) {
        const QString project = m_dir.filePath(QString(s.name) + ".glw");
        QVERIFY(SaverPackage::WriteProject(project, TestMovie::SolidStage(550, 400, s.colour)));
        *s.path = m_dir.filePath(QString(s.name) + ".scr");
        QVERIFY(SaverPackage::BuildFromFile(program, *s.path, project, true));
    }
}

// XScreenSaver runs one process per monitor, each maybe with another screensaver; before, both
// exported into the same files and one showed the other's movie.
void SaverScratchTest::twoSaversPreviewedAtOnceShowTheirOwnMovies()
{
    for (int round = 0; round < kRounds; ++round) {
        SaverHarness red;
        SaverHarness blue;
        blue.m_env = red.m_env;  // one user: the same private temporary folder
        red.m_env.remove("GLOWPANE_KEEP_SCRATCH");
        blue.m_env.remove("GLOWPANE_KEEP_SCRATCH");
        red.m_strProgram = m_strRed;
        blue.m_strProgram = m_strBlue;
        const QRect left(100, 200, 400, 300), right(700, 200, 400, 300);
        const unsigned long leftHost = red.CreatePlainWindow(left);
        const unsigned long rightHost = red.CreatePlainWindow(right);
        red.Start({"/p", QString::number(leftHost)});
        blue.Start({"/p", QString::number(rightHost)});

        bool shown = false;
        for (int i = 0; i < kStartTimeoutMs / 200 && !shown; ++i) {
            shown = NearColour(red.Pixel(left.center().x(), left.center().y()), kRed) &&
                    NearColour(red.Pixel(right.center().x(), right.center().y()), kBlue);
            if (!shown)
                SaverHarness::Pause(200);
        }
        // A few more looks: neither page may switch to the other's movie later.
        for (int i = 0; i < 5 && shown; ++i) {
            SaverHarness::Pause(200);
            shown = NearColour(red.Pixel(left.center().x(), left.center().y()), kRed) &&
                    NearColour(red.Pixel(right.center().x(), right.center().y()), kBlue);
        }
        QVERIFY2(shown, qPrintable(QString("round %1: left %2, right %3")
                                       .arg(round)
                                       .arg(red.Pixel(left.center().x(), left.center().y()), 6, 16, QChar('0'))
                                       .arg(red.Pixel(right.center().x(), right.center().y()), 6, 16, QChar('0'))));

        XDestroyWindow(red.X(), leftHost);
        XDestroyWindow(red.X(), rightHost);
        XSync(red.X(), False);
        QCOMPARE(red.WaitForEnd(kEndTimeoutMs), 0);
        QCOMPARE(blue.WaitForEnd(kEndTimeoutMs), 0);
        QCOMPARE(ScratchFolders(red), QStringList());
    }
}

void SaverScratchTest::tenStartsAtOnceLeaveNoScratchFolder()
{
    SaverHarness first;
    first.m_env.remove("GLOWPANE_KEEP_SCRATCH");
    std::vector<std::unique_ptr<SaverHarness>> savers;
    for (int i = 0; i < 10; ++i) {
        auto h = std::make_unique<SaverHarness>();
        h->m_env = first.m_env;
        h->m_strProgram = i % 2 ? m_strRed : m_strBlue;
        savers.push_back(std::move(h));
    }
    // Configure unpacks and exports, then ends at once: ten processes in the same folder.
    for (auto& h : savers)
        h->Start({"/c"});
    for (auto& h : savers)
        QCOMPARE(h->WaitForEnd(kEndTimeoutMs), 255);
    QCOMPARE(ScratchFolders(first), QStringList());
}

QTEST_GUILESS_MAIN(SaverScratchTest)
#include "SaverScratchTest.moc"
