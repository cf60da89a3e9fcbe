// CIdleWatcherProgram: the idle watcher as a program — its command line, its delay, its event loop.
//
// Two programs run it: GlowIdle ("GlowIdle SAVER [--idle TIME]") and an installed screensaver
// itself ("SAVER --idle-watch [--idle TIME]"), which is how a screensaver put in place by an
// installer gets a watcher without any other program beside it. Either way nothing of the
// browser is loaded while it waits.
#pragma once

#include <QString>
#include <QStringList>

class CIdleWatcherProgram {
public:
    // args: the arguments after the program name (GlowIdle) or after --idle-watch (the
    // screensaver); saver: the screensaver to start, or empty when args name it. Needs a
    // QCoreApplication. Returns the exit status: 2 with usage on the standard error when the
    // command line is wrong, 0 when there is nothing to watch.
    static int Run(QStringList args, const QString& saver, const char* usage);
};
