// CDesktopInstance: one live desktop per user and display.
//
// The running desktop listens on a local socket in the user's private temporary folder, named
// after the display. Later starts send it one line and wait for its answer "ok":
//   "page <absolute path>"  load that page in every desktop window
//   "show"                  nothing to change (a start without a page)
//   "stop"                  end the desktop
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class CDesktopInstance : public QObject {
    Q_OBJECT
public:
    // folder: the private folder that holds the socket; display: the X display name.
    CDesktopInstance(const QString& folder, const QString& display, QObject* parent = nullptr);

    // Sends one request to the running desktop; true when it answered.
    bool Send(const QString& request);
    // Starts answering later starts (a socket left behind by a desktop that died is replaced).
    bool Listen();

    static QString PageRequest(const QString& page) { return QStringLiteral("page ") + page; }
    static constexpr char kShowRequest[] = "show";
    static constexpr char kStopRequest[] = "stop";

signals:
    void LoadPage(const QString& page);
    void Stop();

private:
    void OnRequest(const QString& request);

    QString m_strName;
    QLocalServer* m_pServer = nullptr;
};
