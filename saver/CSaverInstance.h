// CSaverInstance: one full-screen saver per user and display.
//
// The running full-screen saver listens on a local socket in the user's private temporary
// folder, named after the display. A later full-screen start connects to it, asks it to
// come to the front and ends with 0 instead of opening a second saver window.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class CSaverInstance : public QObject {
    Q_OBJECT
public:
    // folder: the private folder that holds the socket; display: the X display name.
    CSaverInstance(const QString& folder, const QString& display, QObject* parent = nullptr);

    // True when a running full-screen saver answered; it has been asked to come to the front.
    bool HandOverToRunning();
    // Starts answering later starts (a socket left behind by a saver that died is replaced).
    void Listen();

signals:
    void ToFront();

private:
    QString m_strName;
    QLocalServer* m_pServer = nullptr;
};
