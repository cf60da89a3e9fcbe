// CLayerDesktopMode: start-up and control channel of the layer-surface desktop.
#include "CLayerDesktopMode.h"

#include "CDesktopFramePacing.h"
#include "CDesktopRestart.h"
#include "CDesktopSession.h"
#include "CLayerDesktopView.h"
#include "CSettingsStore.h"
#include "CSingleInstance.h"
#include "SaverLog.h"
#include "WebEngineSetup.h"

#include <QApplication>

#include <memory>

int CLayerDesktopMode::Run(const QString& page, CSingleInstance& instance, int argc, char** argv)
{
    // The page is drawn off screen and shown through our own Wayland connection: Qt needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    WebEngineSetup::PrepareApplication(argc, argv);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    auto view = std::make_unique<CLayerDesktopView>();
    if (!view->Connect()) {
        SaverLog(QStringLiteral("the Wayland compositor offers no layer surfaces"));
        return 1;
    }
    if (CDesktopRestart::ThisRole() != CDesktopRestart::Role::Bridge && !instance.Listen())
        SaverLog(QStringLiteral("cannot listen for later starts"));
    if (qEnvironmentVariableIsEmpty("GLOWPANE_SCREEN_PACE"))
        CDesktopFramePacing::Install();

    // "Desktop"/"Still" = "1": a still of the page in place of the movie.
    const bool still = CSettingsStore().DesktopValue("Still", QStringLiteral("0")) == QLatin1String("1");
    CDesktopSession session(std::move(view), page, still);
    return session.Serve(instance, QStringLiteral("layer surface"));
}
