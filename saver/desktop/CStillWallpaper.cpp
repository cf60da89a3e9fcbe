// CStillWallpaper: detecting where a live desktop cannot work, the still, and the wallpaper setters.
#include "CStillWallpaper.h"

#include "CDesktopControl.h"
#include "CPlasmaWallpaper.h"
#include "CPlatformFolders.h"
#include "CProcessLauncher.h"
#include "CWebBrowser2.h"
#include "CX11Desktop.h"
#include "SaverLog.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

namespace {

// XFCE's desktop keeps one last-image property per monitor and workspace: each one that exists
// gets the picture. On a channel that has none yet (the desktop never ran with a picture), they
// are created for the first workspace of every screen, under the screens' output names.
QList<QStringList> XfceCommands(CProcessLauncher& launcher, const QString& picture)
{
    const QString tool = QStringLiteral("xfconf-query");
    const QString channel = QStringLiteral("xfce4-desktop");
    QStringList properties;
    QByteArray list;
    launcher.Run(tool, {QStringLiteral("-c"), channel, QStringLiteral("-l")}, CStillWallpaper::kCommandTimeoutMs,
                 &list);
    for (const QByteArray& line : list.split('\n')) {
        if (line.startsWith("/backdrop/") && line.endsWith("/last-image"))
            properties.append(QString::fromUtf8(line));
    }
    if (properties.isEmpty()) {
        for (const QScreen* screen : QGuiApplication::screens())
            properties.append(QStringLiteral("/backdrop/screen0/monitor%1/workspace0/last-image").arg(screen->name()));
    }
    QList<QStringList> commands;
    for (const QString& property : properties)
        commands.append({tool, QStringLiteral("-c"), channel, QStringLiteral("-p"), property, QStringLiteral("-n"),
                         QStringLiteral("-t"), QStringLiteral("string"), QStringLiteral("-s"), picture});
    return commands;
}

}  // namespace

QString CStillWallpaper::LiveWindowObstacle()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("no X11 display");
    const QString other = CX11Desktop::ForeignDesktopWindow();
    if (!other.isEmpty())
        return QStringLiteral("the desktop belongs to \"%1\"").arg(other);
    return {};
}

QList<QStringList> CStillWallpaper::WallpaperCommands(CProcessLauncher& launcher, const QString& currentDesktop,
                                                      const QString& picture)
{
    const QString uri = QUrl::fromLocalFile(picture).toString();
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
        return XfceCommands(launcher, picture);
    if (is("kde"))
        return {{QStringLiteral("plasma-apply-wallpaperimage"), picture}};
    if (is("lxqt"))
        return {{QStringLiteral("pcmanfm-qt"), QStringLiteral("--set-wallpaper"), picture}};
    // --no-fehbg: the user's ~/.fehbg (their own wallpaper at the next log-in) is not rewritten.
    return {{QStringLiteral("feh"), QStringLiteral("--no-fehbg"), QStringLiteral("--bg-fill"), picture}};
}

int CStillWallpaper::Run(const QString& page, CProcessLauncher& launcher)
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
    QObject::connect(browser, &CWebBrowser2::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
    });
    QTimer::singleShot(kLoadTimeoutMs, &loop, &QEventLoop::quit);
    browser->Navigate2(page);
    loop.exec();

    QWebEngineView* view = browser->View();
    const QImage still = view ? view->grab().toImage() : QImage();
    window.hide();
    if (!loaded || still.isNull()) {
        SaverLog(QStringLiteral("the page could not be rendered for a still wallpaper"));
        return 1;
    }
    return SetStill(still, launcher, qEnvironmentVariable("XDG_CURRENT_DESKTOP")) ? 0 : 1;
}

bool CStillWallpaper::SetStill(const QImage& still, CProcessLauncher& launcher, const QString& currentDesktop)
{
    const QString folder = CPlatformFolders::WallpaperFolder();
    const QString picture = folder + QLatin1Char('/') + QLatin1String(kStillName);
    if (still.isNull() || folder.isEmpty() || !CPlatformFolders::MakePath(folder) || !still.save(picture, "PNG")) {
        SaverLog(QStringLiteral("cannot write the still %1").arg(picture));
        return false;
    }

    // Plasma's desktop shell takes the still through its scripting interface, which records
    // each desktop's earlier wallpaper for disabling.
    if (CPlasmaWallpaper::ShellRunning()) {
        QString why;
        const bool set = CPlasmaWallpaper::ShowStill(picture, &why);
        SaverLog(set ? QStringLiteral("set still wallpaper %1 through Plasma's desktop shell").arg(picture)
                     : QStringLiteral("could not set still wallpaper %1: %2").arg(picture, why));
        return set ? 0 : 1;
    }
    const QList<QStringList> commands =
        WallpaperCommands(launcher, currentDesktop, picture);
    bool ok = !commands.isEmpty();
    CDesktopControl::RecordPreviousWallpaper(launcher, commands);  // what disabling puts back
    for (const QStringList& command : commands)
        ok = launcher.Run(command.first(), command.mid(1), kCommandTimeoutMs) && ok;
    CDesktopControl::RecordOwnWallpaper(launcher);  // what disabling compares with
    const QString path = commands.isEmpty() ? QStringLiteral("(no mechanism)") : commands.first().first();
    SaverLog(QStringLiteral("%1 still wallpaper %2 through %3").arg(ok ? QStringLiteral("set") : QStringLiteral("could not set"), picture, path));
    return ok;
}
