// CSingleInstance: a later start hands its line to the running instance over the local socket.
#include "CSingleInstance.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace {

// Upper limit for the event loop in SendTo; a hand-over that finishes sooner ends the loop at the
// next poll.
constexpr int kWaitMs = 10000;

// Sends request from another thread (Send blocks until the answer), while this thread runs the
// event loop that answers; the requests the running instance reported, and Send's result.
struct HandOver {
    // Send's own result. It is separate from received, because a sender's success and the running
    // instance's report are seen on different sides of the socket.
    bool answered = false;
    QStringList received;
    QString answer;  // the text after "ok"
};

// Plays both sides of one hand-over. A worker thread makes the later instance and blocks in Send,
// while this thread turns the event loop in which the running instance reads and answers. Calling
// Send on this thread would block the very loop that has to answer it.
HandOver SendTo(CSingleInstance& running, const QString& folder, const QString& name, const QString& display,
                const QString& request)
{
    HandOver result;
    QEventLoop loop;
    // The loop is the context object, so the connection ends with this call. A second SendTo on
    // the same instance then does not append to a result that is gone.
    QObject::connect(&running, &CSingleInstance::Request, &loop, [&](const QString& line) {
        result.received.append(line);
    });
    // The strings are copied into the worker and only result is shared. The later instance is
    // built inside the lambda because a QObject belongs to the thread that creates it.
    std::future<bool> sent = std::async(std::launch::async, [=, &result] {
        CSingleInstance later(folder, name, display);
        return later.Send(request, &result.answer);
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // A wait of zero seconds just asks whether the worker is done, without holding up the
        // event loop.
        if (sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    // get() blocks until the worker has returned, so result.answer is no longer being written when
    // the caller reads it.
    result.answered = sent.get();
    // Delivers events still pending when the loop quit, so a line reported late is counted too.
    QCoreApplication::processEvents();
    return result;
}

}  // namespace

TEST(SingleInstance, NobodyAnswersWhenNoneRuns)
{
    // A folder per test keeps sockets of other tests, or of a program really running, out of
    // reach.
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
    // Exactly one line, with the space in the file name intact: the request is not split into
    // words.
    EXPECT_EQ(first.received, QStringList{QStringLiteral("page /home/u/My Page.htm")});

    // Another program or another display has a socket of its own.
    const HandOver other = SendTo(running, folder.path(), QStringLiteral("GlowSaver"), QStringLiteral(":0"),
                                  QStringLiteral("front"));
    EXPECT_FALSE(other.answered);
    // The running instance's loop was turning during this attempt as well, so silence means the
    // line never reached it.
    EXPECT_TRUE(other.received.isEmpty());
    const HandOver display = SendTo(running, folder.path(), QStringLiteral("GlowDesk"), QStringLiteral(":1"),
                                    QStringLiteral("front"));
    EXPECT_FALSE(display.answered);
}

TEST(SingleInstance, ASocketLeftByAnInstanceThatDiedIsReplaced)
{
    QTemporaryDir folder;
    {
        // The socket's file is named from the program, a dash and the display, with ':' turned
        // into '_': GlowSaver and :0.0 give GlowSaver-_0.0. A plain file stands in for the dead
        // socket.
        QFile stale(folder.path() + QStringLiteral("/GlowSaver-_0.0"));  // ':' is not kept in the name
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    CSingleInstance running(folder.path(), QStringLiteral("GlowSaver"), QStringLiteral(":0.0"));
    // Binding a local socket to a path that exists fails, so Listen has to clear the leftover
    // first.
    ASSERT_TRUE(running.Listen());
    const HandOver handOver =
        SendTo(running, folder.path(), QStringLiteral("GlowSaver"), QStringLiteral(":0.0"), QStringLiteral("front"));
    EXPECT_TRUE(handOver.answered);
    EXPECT_EQ(handOver.received, QStringList{QStringLiteral("front")});
}

// Two instances of one name and display: the one that holds the lock listens, the other cannot
// take its socket away; once the first is gone, the second takes over what it left.
TEST(SingleInstance, ALiveInstanceKeepsItsSocket)
{
    QTemporaryDir folder;
    // Held by pointer so that the test can end this instance halfway through.
    auto running = std::make_unique<CSingleInstance>(folder.path(), QStringLiteral("GlowDesk"), QStringLiteral(":0"));
    ASSERT_TRUE(running->Listen());
    CSingleInstance second(folder.path(), QStringLiteral("GlowDesk"), QStringLiteral(":0"));
    EXPECT_FALSE(second.Lock());
    EXPECT_FALSE(second.Listen());
    // The refused Listen must not have removed the socket file on its way, which a failed return
    // value alone would not show.
    const HandOver still = SendTo(*running, folder.path(), QStringLiteral("GlowDesk"), QStringLiteral(":0"),
                                  QStringLiteral("show"));
    EXPECT_TRUE(still.answered) << "the running instance lost its socket";

    // Destroying the first instance gives up its lock, and that is what lets the same second
    // object succeed now.
    running.reset();
    EXPECT_TRUE(second.Listen());
    const HandOver after = SendTo(second, folder.path(), QStringLiteral("GlowDesk"), QStringLiteral(":0"),
                                  QStringLiteral("show"));
    EXPECT_TRUE(after.answered);
}

// A request to every instance of a program reaches each display's, and nothing else.
TEST(SingleInstance, SendToAllReachesEveryDisplay)
{
    QTemporaryDir folder;
    CSingleInstance zero(folder.path(), QStringLiteral("GlowDesk"), QStringLiteral(":0"));
    CSingleInstance one(folder.path(), QStringLiteral("GlowDesk"), QStringLiteral(":1.0"));
    CSingleInstance saver(folder.path(), QStringLiteral("GlowSaver"), QStringLiteral(":0"));
    ASSERT_TRUE(zero.Listen() && one.Listen() && saver.Listen());
    QStringList received;
    // The saver is connected as well, so a request that strayed to it would show up as a third
    // "stop".
    for (CSingleInstance* instance : {&zero, &one, &saver})
        QObject::connect(instance, &CSingleInstance::Request, [&received](const QString& line) { received << line; });
    std::future<int> sent = std::async(std::launch::async, [&folder] {
        return CSingleInstance::SendToAll(folder.path(), QStringLiteral("GlowDesk"), QStringLiteral("stop"));
    });
    // SendToAll waits for answers that this thread has to give, so events are processed between
    // waits of at most 10 ms.
    while (sent.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Both GlowDesk instances count, on :0 and on :1.0; the GlowSaver one does not.
    EXPECT_EQ(sent.get(), 2);
    // The extra parentheses keep the macro from taking the comma inside the braces as an argument
    // separator.
    EXPECT_EQ(received, (QStringList{QStringLiteral("stop"), QStringLiteral("stop")}));
}

TEST(SingleInstance, TheAnswerCarriesTheProgramsText)
{
    QTemporaryDir folder;
    CSingleInstance running(folder.path(), QStringLiteral("GlowDesk"), QStringLiteral(":0"));
    // Gives text for "status" and a null string for anything else, so both kinds of answer can be
    // tested.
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
    // Having no text to give still counts as an answer: Send succeeds and the text stays empty.
    EXPECT_TRUE(pause.answered);
    EXPECT_EQ(pause.answer, QString());
    EXPECT_EQ(pause.received, QStringList{QStringLiteral("pause")});
}

int main(int argc, char** argv)
{
    // Event loops, timers and local sockets need an application object, so it is made before any
    // test runs.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
