// CLayerDesktopMode: start-up and control channel of the layer-surface desktop.
#include "CLayerDesktopMode.h"

#include "CDesktopFramePacing.h"
#include "CLayerDesktopSession.h"
#include "CSingleInstance.h"
#include "CTermSignal.h"
#include "DesktopRequests.h"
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

    auto session = std::make_unique<CLayerDesktopSession>(page);
    if (!session->IsReady()) {
        SaverLog(QStringLiteral("the Wayland compositor offers no layer surfaces"));
        return 1;
    }
    if (!instance.Listen())
        SaverLog(QStringLiteral("cannot listen for later starts"));
    CTermSignal termSignal;
    termSignal.Install();
    QObject::connect(&termSignal, &CTermSignal::Received, &app, [] { QCoreApplication::exit(0); });
    if (qEnvironmentVariableIsEmpty("GLOWPANE_SCREEN_PACE"))
        CDesktopFramePacing::Install();

    const QString mode = QStringLiteral("layer surface");
    ServeDesktopRequests(instance, *session, mode);
    const int code = QApplication::exec();
    instance.SetAnswerer({});
    session.reset();
    return code;
}
