// CIdleWatcherProgram: reads "--idle TIME", picks the delay and runs the watcher until it is told to end.
#include "CIdleWatcherProgram.h"

#include "CIdleWatcher.h"
#include "CIdleDelay.h"
#include "CProcessLauncher.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

// Takes --idle and its value out of the arguments first, so that at most the screensaver's path
// may remain, then runs the watcher in the event loop; a usage error returns 2.
int CIdleWatcherProgram::Run(QStringList args, const QString& saver, const char* usage)
{
    int delay = 0;
    const int idleAt = static_cast<int>(args.indexOf(QStringLiteral("--idle")));
    if (idleAt >= 0) {
        delay = idleAt + 1 < args.size() ? CIdleDelay::ParseDelay(args.at(idleAt + 1)) : -1;
        // With --idle in last place only the flag itself is removed: min(2, 1) = 1.
        args.remove(idleAt, qMin<qsizetype>(2, args.size() - idleAt));
    }
    QString program = saver;
    if (program.isEmpty() && args.size() == 1)
        program = args.takeFirst();
    if (program.isEmpty() || !args.isEmpty() || delay < 0) {
        std::fputs(usage, stderr);
        return 2;
    }
    // Declared before the watcher, which keeps a reference to it and is destroyed first.
    CProcessLauncher launcher;
    if (delay == 0)
        delay = CIdleDelay::EffectiveDelay(launcher);
    CIdleWatcher watcher(QFileInfo(program).absoluteFilePath(), delay, launcher);
    if (!watcher.Start())
        return 0;
    return QCoreApplication::exec();
}
