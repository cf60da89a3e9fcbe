// CSingleInstance: one running instance of a program per user and display; later starts hand over to it.
//
// The running instance listens on a local socket in the user's private temporary folder, named
// after the program and the display ("GlowSaver-_0"). Being the running instance is one step:
// it holds a lock (flock) on the file beside the socket ("GlowSaver-_0.lock") for as long as it
// lives, taken before it listens, so two starts at the same moment cannot both listen, and a
// socket is only ever replaced by the holder of the lock (a live one never is: its owner holds
// the lock until it ends, and the kernel lets go of it however it ends). A later start connects, sends one line and
// waits for the answer: "ok", followed by a space and a text when the program gives one (the live
// desktop's status). The running instance answers every complete line and then reports it. What
// the lines mean is the program's business (the saver comes to the front, the live desktop loads
// a page, pauses, stops or tells its status).
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    // folder: the private folder that holds the socket; name: the program's; display: the X display name.
    CSingleInstance(const QString& folder, const QString& name, const QString& display, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // Takes the lock of the running instance, waiting at most waitMs for another holder to let
    // go; true when this object holds it (until it is destroyed).
    bool Lock(int waitMs = 0);
    bool IsLocked() const { return m_nLockFd >= 0; }

    // Sends one request (a line without its line break) to the running instance; true when it answered.
    // answer: the text after "ok " (empty when the instance gave none).
    bool Send(const QString& request, QString* answer = nullptr);
    // Starts answering later starts: takes the lock first (waiting at most lockWaitMs for an
    // instance that is ending), then replaces a socket left behind by an instance that died.
    // False when another instance holds the lock or the socket cannot be made.
    bool Listen(int lockWaitMs = 0);
    // For a program that starts over in place (exec): the lock and the listening socket stay open
    // across the exec when keep is true; lockFd and serverFd: their descriptors. False when this
    // object does not listen.
    bool KeepOverExec(bool keep, int* lockFd = nullptr, qintptr* serverFd = nullptr);
    // The program started over: takes the lock and the listening socket kept over the exec;
    // Listen answers on that socket. Requests sent meanwhile wait in it until then.
    bool Adopt(int lockFd, qintptr serverFd);
    // Sends request to every instance of program name in folder, whatever its display; the
    // number that answered.
    static int SendToAll(const QString& folder, const QString& name, const QString& request);
    // The text answered to a request (one line, empty for none); asked before Request is reported.
    void SetAnswerer(std::function<QString(const QString&)> answerer) { m_answerer = std::move(answerer); }

    static constexpr int kConnectTimeoutMs = 1000;
    static constexpr int kAnswerTimeoutMs = 5000;
    static constexpr qint64 kMaxRequest = 16384;  // a page path and its prefix
    static constexpr int kLockWaitMs = 3000;      // for an instance asked to quit to let go

signals:
    void Request(const QString& request);

private:
    void Answer();

    QString m_strName;
    QLocalServer* m_pServer = nullptr;
    int m_nLockFd = -1;
    qintptr m_nAdoptedServerFd = -1;
    std::function<QString(const QString&)> m_answerer;
};
