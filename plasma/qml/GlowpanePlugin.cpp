// The wallpaper's QML module: the page guard, the session lock and the loop player, for its QML.
#include "LoopPlayer.h"
#include "PageGuard.h"
#include "SessionLock.h"

#include <QQmlExtensionPlugin>
#include <QtQml>

class GlowpanePlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)
public:
    void registerTypes(const char* uri) override
    {
        qmlRegisterType<PageGuard>(uri, 1, 0, "PageGuard");
        qmlRegisterType<SessionLock>(uri, 1, 0, "SessionLock");
        qmlRegisterType<LoopPlayer>(uri, 1, 0, "LoopPlayer");
    }
};

#include "GlowpanePlugin.moc"
