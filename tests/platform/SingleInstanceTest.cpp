// CSingleInstance: a later start hands its line to the running instance over the local socket.
#include "CSingleInstance.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>

namespace {

constexpr int kWaitMs = 10000;

// Sends request from another thread (Send blocks until the answer), while this thread runs the
// event loop that answers; the requests the running instance reported, and Send's result.
struct HandOver {
    bool answered = false;
    QStringList received;
    QString answer;  // the text after "ok"
};

HandOver SendTo(CSingleInstance& running, const QString& folder, const QString& name, const QString& display,
                const QString& request)
{
    HandOver result;
    QEventLoop loop;
    QObject::connect(&running, &CSingleInstance::Request, &loop, [&](const QString& line) {
        result.received.append(line);
    });
    std::future<bool> sent = std::async(std::launch::async, [=, &result] {
        CSingleInstance later(folder, name, display);
        return later.Send(request, &result.answer);
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    result.answered = sent.get();
    QCoreApplication::processEvents();
    return result;
}

}  // namespace

TEST(SingleInstance, NobodyAnswersWhenNoneRuns)
{
    QTemporaryDir folder;
    CSingleInstance later(folder.path(), QStringLiteral("GlowDesk"), QStringLiteral(":0"));
    EXPECT_FALSE(later.Send(QStringLiteral("show")));
}

TEST(SingleInstance, TheRunningInstanceAnswersAndReportsTheLine)
{
    QTemporaryDir folder;
    CSingleInstance running(folder.path(), QStringLiteral("GlowDesk"), QStringLiteral(":0"));
    ASSERT_TRUE(running.Listen());
    const HandOver first = SendTo(running, folder.path(), QStringLiteral("GlowDesk"), QStringLiteral(":0"),
                                  QStringLiteral("page /home/u/My Page.htm"));
    EXPECT_TRUE(first.answered);
    EXPECT_EQ(first.received, QStringList{QStringLiteral("page /home/u/My Page.htm")});

    // Another program or another display has a socket of its own.
    const HandOver other = SendTo(running, folder.path(), QStringLiteral("GlowSaver"), QStringLiteral(":0"),
                                  QStringLiteral("front"));
    EXPECT_FALSE(other.answered);
    EXPECT_TRUE(other.received.isEmpty());
    const HandOver display = SendTo(running, folder.path(), QStringLiteral("GlowDesk"), QStringLiteral(":1"),
                                    QStringLiteral("front"));
    EXPECT_FALSE(display.answered);
}

TEST(SingleInstance, ASocketLeftByAnInstanceThatDiedIsReplaced)
{
    QTemporaryDir folder;
    {
        QFile stale(folder.path() + QStringLiteral("/GlowSaver-_0.0"));  // ':' is not kept in the name
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    CSingleInstance running(folder.path(), QStringLiteral("GlowSaver"), QStringLiteral(":0.0"));
    ASSERT_TRUE(running.Listen());
    const HandOver handOver =
        SendTo(running, folder.path(), QStringLiteral("GlowSaver"), QStringLiteral(":0.0"), QStringLiteral("front"));
    EXPECT_TRUE(handOver.answered);
    EXPECT_EQ(handOver.received, QStringList{QStringLiteral("front")});
}

TEST(SingleInstance, TheAnswerCarriesTheProgramsText)
{
    QTemporaryDir folder;
    CSingleInstance running(folder.path(), QStringLiteral("GlowDesk"), QStringLiteral(":0"));
    running.SetAnswerer([](const QString& request) {
        return request == QLatin1String("status") ? QStringLiteral("mode=window\tpage=/a b\nc.htm") : QString();
    });
    ASSERT_TRUE(running.Listen());
    const HandOver status =
        SendTo(running, folder.path(), QStringLiteral("GlowDesk"), QStringLiteral(":0"), QStringLiteral("status"));
    EXPECT_TRUE(status.answered);
    EXPECT_EQ(status.answer, QStringLiteral("mode=window\tpage=/a b c.htm")) << "tabs kept, the line break not";
    const HandOver pause =
        SendTo(running, folder.path(), QStringLiteral("GlowDesk"), QStringLiteral(":0"), QStringLiteral("pause"));
    EXPECT_TRUE(pause.answered);
    EXPECT_EQ(pause.answer, QString());
    EXPECT_EQ(pause.received, QStringList{QStringLiteral("pause")});
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
