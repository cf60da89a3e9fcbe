// GlowIdle: Glowpane's idle watcher; starts the installed screensaver when the user is idle.
//
// usage: GlowIdle SAVER [--idle TIME]
// Started at log-in by its autostart entry and right away by the screensaver's activation.
#include "CIdleWatcherProgram.h"

#include "Version.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    if (PrintVersionIfAsked(argc, argv, "GlowIdle"))
        return 0;
    QCoreApplication app(argc, argv);
    return CIdleWatcherProgram::Run(QCoreApplication::arguments().mid(1), QString(),
                                    "usage: GlowIdle SAVER [--idle TIME]   (TIME: 30s, 10m, 1h)\n");
}
