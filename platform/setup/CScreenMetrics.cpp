// CScreenMetrics: the screens' names and metrics, read from QScreen.
#include "CScreenMetrics.h"

#include "CDesktopMechanism.h"
#include "CWaylandClient.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

// False without an application object and also with a plain QCoreApplication, since qobject_cast
// gives null for both. Primary() and All() ask this before they call QGuiApplication's screen
// functions.
bool HasScreens()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

DisplayMetrics CScreenMetrics::Of(const QScreen& screen)
{
    DisplayMetrics metrics;
    const QRect whole = screen.geometry();
    const QRect work = screen.availableGeometry();
    // A screen without height keeps the defaults of DisplayMetrics.
    if (whole.height() <= 0)
        return metrics;
    metrics.logPixelsY = static_cast<int>(std::lround(screen.logicalDotsPerInchY()));
    metrics.screenHeight = whole.height();
    // The work area in the screen's own coordinates; QRect::bottom() is the last row.
    metrics.workAreaTop = work.top() - whole.top();
    // For a screen that starts at y 1080 with a work area 1040 rows high from its top, bottom() is
    // 2119, and 2119 + 1 - 1080 gives 1040.
    metrics.workAreaBottom = work.bottom() + 1 - whole.top();
    return metrics;
}

DisplayMetrics CScreenMetrics::Primary()
{
    const QScreen* screen = HasScreens() ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? Of(*screen) : DisplayMetrics();
}

std::vector<CScreenMetrics::Screen> CScreenMetrics::All()
{
    std::vector<Screen> screens;
    // Comes before the HasScreens() test, so layer-surface sessions are listed without a
    // QGuiApplication. A failed connection returns the empty list and does not fall back to
    // QScreen.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && CDesktopMechanism::ForThisSession().kind == CDesktopMechanism::Kind::LayerSurface) {
        CWaylandClient client;
        if (!client.Connect() || !client.Roundtrip())  // the second brings the outputs' names
            return screens;
        for (wl_output* output : client.Outputs()) {
            const QSize size = client.OutputLogicalSize(output);
            if (client.OutputName(output).isEmpty() || size.isEmpty())
                continue;
            // Only the two heights are set below; the other metrics keep their defaults, so the
            // work area is the whole output.
            Screen screen{client.OutputName(output), size, DisplayMetrics()};
            screen.metrics.screenHeight = size.height();
            screen.metrics.workAreaBottom = size.height();
            screens.push_back(screen);
        }
        return screens;
    }
    if (!HasScreens())
        return screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->name().isEmpty())
            continue;
        const Screen entry{screen->name(), screen->geometry().size(), Of(*screen)};
        // Inserting at the front puts the primary screen first wherever Qt lists it; the others
        // keep Qt's order.
        if (screen == primary)
            screens.insert(screens.begin(), entry);
        else
            screens.push_back(entry);
    }
    return screens;
}

// Lists the screens anew at each call, so the answer follows screens that come and go. The
// comparison is exact, case included.
std::optional<CScreenMetrics::Screen> CScreenMetrics::Named(const QString& name)
{
    for (const Screen& screen : All())
        if (screen.name == name)
            return screen;
    return std::nullopt;
}
