// CDesktopFallback: detecting where a live desktop cannot work, the still, and the wallpaper setters.
#include "CDesktopFallback.h"

#include "CPlatformFolders.h"
#include "CWebBrowser2.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>

namespace {

// Stands in for a live desktop with a picture: the page is loaded once in a window at the bottom
// of the stack, grabbed, saved as a PNG and handed to the desktop environment's own wallpaper
// tool. LiveWindowObstacle is the test for whether this is needed, and its text says why. Run does
// the work in order, and any step that fails ends it with a logged reason and exit code 1.
// WallpaperCommands picks the commands from the desktop's name, and RunCommand executes each with
// a time limit.
constexpr int kCommandTimeoutMs = 15000;
// The limit on the window list, in 32-bit items as XGetWindowProperty counts them: windows beyond
// the first 4096 are not looked at.
constexpr long kMaxItems = 4096;

void Log(const QString& text)
{
    std::fprintf(stderr, "GlowSaver: %s\n", text.toLocal8Bit().constData());
}

// The name of a window that another program made a desktop window (an icon manager), else empty.
QString ForeignDesktopWindow()
{
    // On another platform than X11 the interface is null, which counts as no foreign desktop
    // window.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return {};
    const Window root = DefaultRootWindow(display);
    const Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom desktopType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString found;
    if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), 0, kMaxItems, False,
                           XA_WINDOW, &actual, &format, &count, &after, &data) != Success || !data)
        return {};
    // Xlib delivers items of format 32 as an array of long, which is 8 bytes each on 64-bit Linux,
    // so the list must not be read as uint32_t.
    const auto* clients = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count && found.isEmpty() && format == 32; ++i) {
        unsigned char* types = nullptr;
        unsigned long typeCount = 0;
        if (XGetWindowProperty(display, clients[i], typeAtom, 0, 16, False, XA_ATOM, &actual, &format, &typeCount,
                               &after, &types) == Success && types) {
            const auto* atoms = reinterpret_cast<const unsigned long*>(types);
            for (unsigned long t = 0; t < typeCount; ++t) {
                if (atoms[t] == desktopType) {
                    char* name = nullptr;
                    // A window without a name still needs a text here, because an empty result
                    // means that no desktop window was found.
                    found = XFetchName(display, clients[i], &name) && name ? QString::fromLocal8Bit(name)
                                                                          : QStringLiteral("a desktop window");
                    if (name)
                        XFree(name);
                }
            }
            XFree(types);
        }
        // The inner query wrote its own format into the shared variable; without this reset, a
        // window lacking the type property would end the loop before the rest were examined.
        format = 32;
    }
    XFree(data);
    return found;
}

// True only when the program exists, ends within the time limit and exits with 0.
bool RunCommand(const QStringList& command)
{
    if (QStandardPaths::findExecutable(command.first()).isEmpty())
        return false;
    QProcess process;
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished(kCommandTimeoutMs)) {
        // The second wait collects the killed process, so that QProcess is not destroyed while it
        // still runs.
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// XFCE's desktop keeps one last-image property per monitor and workspace: each one that exists
// gets the picture. On a channel that has none yet (the desktop never ran with a picture), they
// are created for the first workspace of every screen, under the screens' output names.
QList<QStringList> XfceCommands(const QString& picture)
{
    const QString tool = QStringLiteral("xfconf-query");
    const QString channel = QStringLiteral("xfce4-desktop");
    QStringList properties;
    QProcess list;
    list.start(tool, {QStringLiteral("-c"), channel, QStringLiteral("-l")});
    // If the tool is missing or hangs, the list stays empty and the screens' names are used below.
    if (list.waitForFinished(kCommandTimeoutMs)) {
        for (const QByteArray& line : list.readAllStandardOutput().split('\n')) {
            if (line.startsWith("/backdrop/") && line.endsWith("/last-image"))
                properties.append(QString::fromUtf8(line));
        }
    }
    if (properties.isEmpty()) {
        for (const QScreen* screen : QGuiApplication::screens())
            properties.append(QStringLiteral("/backdrop/screen0/monitor%1/workspace0/last-image").arg(screen->name()));
    }
    QList<QStringList> commands;
    // The option -n creates a property that does not exist yet, so the same command serves found
    // and new ones. It needs the type given with -t.
    for (const QString& property : properties)
        commands.append({tool, QStringLiteral("-c"), channel, QStringLiteral("-p"), property, QStringLiteral("-n"),
                         QStringLiteral("-t"), QStringLiteral("string"), QStringLiteral("-s"), picture});
    return commands;
}

}  // namespace

QString CDesktopFallback::LiveWindowObstacle()
{
    // The platform is checked first, since the search for a foreign desktop window asks an X
    // server.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("no X11 display");
    const QString other = ForeignDesktopWindow();
    if (!other.isEmpty())
        return QStringLiteral("the desktop belongs to \"%1\"").arg(other);
    return {};
}

// Gives the commands as argument lists, program first, so no shell is involved and spaces in the
// picture's path need no quoting.
QList<QStringList> CDesktopFallback::WallpaperCommands(const QString& currentDesktop, const QString& picture)
{
    const QString uri = QUrl::fromLocalFile(picture).toString();
    // The variable may hold several names: "ubuntu:GNOME" becomes "ubuntu" and "gnome" and takes
    // the GNOME branch. The tests below run in order, so the more specific Cinnamon and MATE win
    // over a GNOME entry in the same list.
    const QStringList desktops = currentDesktop.toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const auto is = [&desktops](const char* name) { return desktops.contains(QLatin1String(name)); };
    const QString gsettings = QStringLiteral("gsettings");
    const QString set = QStringLiteral("set");
    if (is("cinnamon") || is("x-cinnamon"))
        return {{gsettings, set, QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"), uri}};
    if (is("mate"))
        return {{gsettings, set, QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"), picture}};
    if (is("gnome") || is("unity") || is("budgie") || is("pantheon"))
        return {{gsettings, set, QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri"), uri},
                {gsettings, set, QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri-dark"), uri}};
    if (is("xfce"))
        return XfceCommands(picture);
    if (is("kde"))
        return {{QStringLiteral("plasma-apply-wallpaperimage"), picture}};
    if (is("lxqt"))
        return {{QStringLiteral("pcmanfm-qt"), QStringLiteral("--set-wallpaper"), picture}};
    // Any other name, or none at all, ends up here.
    return {{QStringLiteral("feh"), QStringLiteral("--bg-fill"), picture}};
}

int CDesktopFallback::Run(const QString& page)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1280, 800);

    // An unmanaged window behind everything: Chromium only draws a page that is shown.
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                                Qt::WindowDoesNotAcceptFocus);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setGeometry(area);
    auto* browser = new CWebBrowser2(&window);
    browser->setGeometry(QRect(QPoint(0, 0), area.size()));
    window.show();
    window.lower();

    QEventLoop loop;
    bool loaded = false;
    // Drawing goes on after loading, so the grab waits another kSettleMs. A failed load waits as
    // well, but is turned down below.
    QObject::connect(browser, &CWebBrowser2::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
    });
    // The upper limit for a page that never reports. If it strikes while a loaded page is still
    // settling, the picture is taken early, as loaded is already true.
    QTimer::singleShot(kLoadTimeoutMs, &loop, &QEventLoop::quit);
    browser->Navigate2(page);
    loop.exec();

    QWebEngineView* view = browser->View();
    // The grab has to come before the window is hidden, because a hidden page is no longer drawn.
    const QImage still = view ? view->grab().toImage() : QImage();
    window.hide();
    if (!loaded || still.isNull()) {
        Log(QStringLiteral("the page could not be rendered for a still wallpaper"));
        return 1;
    }
    const QString folder = CPlatformFolders::WallpaperFolder();
    const QString picture = folder + QLatin1Char('/') + QLatin1String(kStillName);
    // The order matters: an empty folder stops here before a picture is written to the root
    // directory, and the folder is made before the save.
    if (folder.isEmpty() || !CPlatformFolders::MakePath(folder) || !still.save(picture, "PNG")) {
        Log(QStringLiteral("cannot write the still %1").arg(picture));
        return 1;
    }

    const QList<QStringList> commands =
        WallpaperCommands(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), picture);
    // The list can be empty, for instance under XFCE with neither properties nor screens, and that
    // counts as failure.
    bool ok = !commands.isEmpty();
    for (const QStringList& command : commands)
        ok = RunCommand(command) && ok;
    const QString path = commands.isEmpty() ? QStringLiteral("(no mechanism)") : commands.first().first();
    Log(QStringLiteral("%1 still wallpaper %2 through %3").arg(ok ? QStringLiteral("set") : QStringLiteral("could not set"), picture, path));
    return ok ? 0 : 1;
}
