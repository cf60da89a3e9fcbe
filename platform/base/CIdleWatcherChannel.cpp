// CIdleWatcherChannel: the watcher's display and the "quit" a running watcher is asked to end with.
#include "CIdleWatcherChannel.h"

#include "CSingleInstance.h"

#include <QThread>

QString CIdleWatcherChannel::DisplayName()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    return display.isEmpty() ? qEnvironmentVariable("WAYLAND_DISPLAY") : display;
}

bool CIdleWatcherChannel::QuitRunning(CSingleInstance& instance)
{
    // The running watcher answers, then ends and removes its socket; it no longer answers once it has.
    bool running = false;
    for (int i = 0; i < kTakeOverTries && instance.Send(QString::fromLatin1(kQuitRequest)); ++i) {
        running = true;
        QThread::msleep(100);
    }
    return running;
}
