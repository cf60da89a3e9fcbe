// CTermSignal: SIGTERM (and SIGINT, SIGHUP) delivered as a Qt signal on the event loop.
//
// XScreenSaver ends a hack with SIGTERM; the saver then leaves its event loop and exits
// with 0 like after any other close. The handler only writes one byte into a pipe.
#pragma once

#include <QObject>

class QSocketNotifier;

class CTermSignal : public QObject {
    Q_OBJECT
public:
    explicit CTermSignal(QObject* parent = nullptr);
    // Installs the handlers; false when the pipe cannot be made.
    bool Install();

signals:
    void Received();

private:
    QSocketNotifier* m_pNotifier = nullptr;
};
