// CSingleInstance: one running instance of a program per user and display; later starts hand over to it.
//
// The running instance listens on a local socket in the user's private temporary folder, named
// after the program and the display ("GlowSaver-:0"). A later start connects, sends one line and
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

    // Sends one request (a line without its line break) to the running instance; true when it answered.
    // answer: the text after "ok " (empty when the instance gave none).
    bool Send(const QString& request, QString* answer = nullptr);
    // Starts answering later starts (a socket left behind by an instance that died is replaced).
    bool Listen();
    // The text answered to a request (one line, empty for none); asked before Request is reported.
    void SetAnswerer(std::function<QString(const QString&)> answerer) { m_answerer = std::move(answerer); }

    static constexpr int kConnectTimeoutMs = 1000;
    static constexpr int kAnswerTimeoutMs = 5000;
    static constexpr qint64 kMaxRequest = 16384;  // a page path and its prefix

signals:
    void Request(const QString& request);

private:
    QString m_strName;
    QLocalServer* m_pServer = nullptr;
    std::function<QString(const QString&)> m_answerer;
};
