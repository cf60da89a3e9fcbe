// GlowIdle: Glowpane's idle watcher; starts the installed screensaver when the user is idle.
//
// usage: GlowIdle SAVER [--idle TIME]
// Started at log-in by its autostart entry and right away by the screensaver's activation.
#include "CIdleWatcher.h"
#include "CIdleWatcherRegistration.h"
#include "CProcessLauncher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    CProcessLauncher launcher;
    int delay = 0;
    const int idleAt = static_cast<int>(args.indexOf(QStringLiteral("--idle")));
    if (idleAt >= 0) {
        delay = idleAt + 1 < args.size() ? CIdleWatcherRegistration::ParseDelay(args.at(idleAt + 1)) : -1;
        args.remove(idleAt, qMin<qsizetype>(2, args.size() - idleAt));
    }
    if (args.size() != 1 || delay < 0) {
        std::fprintf(stderr, "usage: GlowIdle SAVER [--idle TIME]   (TIME: 30s, 10m, 1h)\n");
        return 2;
    }
    if (delay == 0)
        delay = CIdleWatcherRegistration::EffectiveDelay(launcher);
    CIdleWatcher watcher(QFileInfo(args.first()).absoluteFilePath(), delay, launcher);
    if (!watcher.Start())
        return 0;
    return QCoreApplication::exec();
}
