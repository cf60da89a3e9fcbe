// The tool's display: opened quietly, on the platform the live desktop uses.
#include "CliDisplay.h"

#include "CDisplayProbe.h"
#include "CScreenMetrics.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdlib>
#include <iostream>

namespace {

// Opens a Qt application on whichever display answers, matches a screen name against the screens
// found there, and takes the screen option out of an argument list. A caller strips the option
// with TakeScreenOption and passes the name to FindScreen, which calls OpenDisplay only when a
// real name has to be looked up. The application then stays with the caller through the display
// reference.
bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

std::unique_ptr<QGuiApplication> OpenDisplay()
{
    // X11 is probed first and wins when both are reachable; Wayland is tried only when X11 does
    // not answer.
    const bool x11 = CDisplayProbe::X11Reachable();
    if (!x11 && !CDisplayProbe::WaylandReachable())
        return nullptr;
    if (!IsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", x11 ? "xcb" : "wayland");
    // Standard output carries the page; Qt's notes about the session stay out of standard error too.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::cerr << "glowpane: " << message.toLocal8Bit().constData() << '\n';
    });
    // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are static
    // and outlast this call.
    static int argc = 1;
    static char name[] = "glowpane";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

bool FindScreen(const std::string& name, std::unique_ptr<QGuiApplication>& display, std::string& screen,
                std::string& why)
{
    screen.clear();
    if (name.empty() || name == "all")
        return true;
    if (!display)
        display = OpenDisplay();
    if (!display && !CDisplayProbe::WaylandReachable()) {
        why = "no display is reachable to find screen '" + name + "'";
        return false;
    }
    QStringList names;
    for (const CScreenMetrics::Screen& each : CScreenMetrics::All()) {
        if (each.name == QString::fromStdString(name)) {
            screen = name;
            return true;
        }
        names << each.name;
    }
    why = "no screen is named '" + name + "' (screens: " + names.join(QStringLiteral(", ")).toStdString() + ")";
    return false;
}

bool TakeScreenOption(std::vector<std::string>& args, std::string& name, bool* given)
{
    static const std::string option = "--screen";
    bool found = false;
    for (std::size_t i = 0; i < args.size();) {
        if (args[i] == "--")
            break;
        // After an erase i stays put, because the next argument has moved into its place. A
        // repeated option is therefore removed as well, and the last name wins.
        if (args[i] == option) {
            if (i + 1 >= args.size())
                return false;
            name = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            found = true;
        } else if (args[i].rfind(option + "=", 0) == 0) {
            name = args[i].substr(option.size() + 1);
            args.erase(args.begin() + static_cast<long>(i));
            found = true;
        } else {
            ++i;
        }
    }
    if (given)
        *given = found;
    // "--screen=" is taken out but leaves name empty, which counts as a missing name.
    return !found || !name.empty();
}
