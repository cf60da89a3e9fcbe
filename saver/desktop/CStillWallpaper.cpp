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
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <memory>

namespace {

using ScreenPictures = QList<QPair<QString, QString>>;

// The picture of the screen whose output name the XFCE property names ("…/monitorHDMI-1/…"),
// else the first screen's.
QString XfceScreenPicture(const QString& property, const ScreenPictures& screens)
{
    for (const auto& screen : screens)
        if (property.contains(QStringLiteral("/monitor%1/").arg(screen.first)))
            return screen.second;
    return screens.first().second;
}

// XFCE's desktop keeps one last-image property per monitor and workspace: each one that exists
// gets the picture (the monitor's own, with screen pictures). On a channel that has none yet (the
// desktop never ran with a picture), they are created for the first workspace of every screen,
// under the screens' output names.
QList<QStringList> XfceCommands(CProcessLauncher& launcher, const QString& picture, const ScreenPictures& screens)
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
        QStringList names;
        for (const auto& screen : screens)
            names.append(screen.first);
        if (names.isEmpty())
            for (const QScreen* screen : QGuiApplication::screens())
                names.append(screen->name());
        for (const QString& name : names)
            properties.append(QStringLiteral("/backdrop/screen0/monitor%1/workspace0/last-image").arg(name));
    }
    QList<QStringList> commands;
    for (const QString& property : properties)
        commands.append({tool, QStringLiteral("-c"), channel, QStringLiteral("-p"), property, QStringLiteral("-n"),
                         QStringLiteral("-t"), QStringLiteral("string"), QStringLiteral("-s"),
                         screens.isEmpty() ? picture : XfceScreenPicture(property, screens)});
    return commands;
}

// A screen's name as part of a file name: all but letters, digits and "-._~" percent-encoded,
// so no name leaves the folder.
QString FileNamePart(const QString& name)
{
    return QString::fromLatin1(name.toUtf8().toPercentEncoding());
}

// A page shown in an unmanaged window over area, behind everything (Chromium only draws a page
// that is shown), until it is grabbed.
struct StillWindow {
    QString name;
    QRect area;
    QString page;  // empty: the screen has no page and stays black
    std::unique_ptr<QWidget> window;
    CWebBrowser2* browser = nullptr;
    bool loaded = false;
    bool finished = false;
};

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
                                                      const QString& picture, const ScreenPictures& screenPictures)
{
    const bool span = !screenPictures.isEmpty();
    // One picture for every screen: the first screen's page.
    const QString first = span ? screenPictures.first().second : picture;
    const QString uri = QUrl::fromLocalFile(picture).toString();
    const QStringList desktops = currentDesktop.toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const auto is = [&desktops](const char* name) { return desktops.contains(QLatin1String(name)); };
    const QString gsettings = QStringLiteral("gsettings");
    const QString set = QStringLiteral("set");
    // The spanning picture is laid over all monitors as one.
    const auto spanned = [&](const char* schema) {
        return QStringList{gsettings, set, QLatin1String(schema), QStringLiteral("picture-options"),
                           QStringLiteral("spanned")};
    };
    QList<QStringList> commands;
    if (is("cinnamon") || is("x-cinnamon")) {
        commands = {{gsettings, set, QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"), uri}};
        if (span)
            commands.append(spanned("org.cinnamon.desktop.background"));
    } else if (is("mate")) {
        commands = {{gsettings, set, QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"), picture}};
        if (span)
            commands.append(spanned("org.mate.background"));
    } else if (is("gnome") || is("unity") || is("budgie") || is("pantheon")) {
        commands = {{gsettings, set, QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri"), uri},
                    {gsettings, set, QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri-dark"), uri}};
        if (span)
            commands.append(spanned("org.gnome.desktop.background"));
    } else if (is("xfce")) {
        commands = XfceCommands(launcher, picture, screenPictures);
    } else if (is("kde")) {
        commands = {{QStringLiteral("plasma-apply-wallpaperimage"), first}};
    } else if (is("lxqt")) {
        commands = {{QStringLiteral("pcmanfm-qt"), QStringLiteral("--set-wallpaper"), first}};
    } else if (span) {
        // The root window as one: the spanning picture has its size, so it is drawn 1:1.
        commands = {{QStringLiteral("feh"), QStringLiteral("--no-fehbg"), QStringLiteral("--no-xinerama"),
                     QStringLiteral("--bg-center"), picture}};
    } else {
        // --no-fehbg: the user's ~/.fehbg (their own wallpaper at the next log-in) is not rewritten.
        commands = {{QStringLiteral("feh"), QStringLiteral("--no-fehbg"), QStringLiteral("--bg-fill"), picture}};
    }
    return commands;
}

int CStillWallpaper::Run(const QString& pageForAll, const QMap<QString, QString>& screenPages,
                         CProcessLauncher& launcher)
{
    // Each screen with the page it shows, the primary screen first.
    std::vector<StillWindow> windows;
    QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (screens.removeOne(primary))
        screens.prepend(primary);
    bool samePage = true;
    for (const QScreen* screen : screens) {
        StillWindow entry;
        entry.name = screen->name();
        entry.area = screen->geometry();
        entry.page = screenPages.value(entry.name, pageForAll);
        samePage = samePage && (windows.empty() || entry.page == windows.front().page);
        windows.push_back(std::move(entry));
    }
    if (windows.empty() || samePage) {
        // One page everywhere: one still of it at the primary screen's size, for all.
        StillWindow entry;
        entry.area = windows.empty() ? QRect(0, 0, 1280, 800) : windows.front().area;
        entry.page = windows.empty() ? pageForAll : windows.front().page;
        windows.clear();
        windows.push_back(std::move(entry));
    }

    QEventLoop loop;
    int loading = 0;
    for (StillWindow& entry : windows) {
        if (entry.page.isEmpty())
            continue;
        entry.window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint |
                                                              Qt::X11BypassWindowManagerHint |
                                                              Qt::WindowDoesNotAcceptFocus);
        entry.window->setAttribute(Qt::WA_ShowWithoutActivating);
        entry.window->setGeometry(entry.area);
        entry.browser = new CWebBrowser2(entry.window.get());
        entry.browser->setGeometry(QRect(QPoint(0, 0), entry.area.size()));
        entry.window->show();
        entry.window->lower();
        ++loading;
        QObject::connect(entry.browser, &CWebBrowser2::loadFinished, &loop, [&loop, &loading, &entry](bool ok) {
            if (entry.finished)
                return;
            entry.finished = true;
            entry.loaded = ok;
            // The movie's first frames once every page is in.
            if (--loading == 0)
                QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
        });
    }
    QTimer::singleShot(kLoadTimeoutMs, &loop, &QEventLoop::quit);
    for (StillWindow& entry : windows)
        if (entry.browser)
            entry.browser->Navigate2(entry.page);
    if (loading > 0)
        loop.exec();

    std::vector<ScreenStill> stills;
    for (StillWindow& entry : windows) {
        QImage still;
        if (entry.page.isEmpty()) {
            still = QImage(entry.area.size(), QImage::Format_RGB32);
            still.fill(Qt::black);
        } else if (QWebEngineView* view = entry.browser->View(); view && entry.loaded) {
            still = view->grab().toImage();
        }
        if (entry.window)
            entry.window->hide();
        if (still.isNull()) {
            SaverLog(QStringLiteral("the page %1 could not be rendered for a still wallpaper").arg(entry.page));
            return 1;
        }
        stills.push_back({entry.name, entry.area, still});
    }
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (stills.size() == 1)
        return SetStill(stills.front().still, launcher, desktop) ? 0 : 1;
    return SetScreenStills(stills, launcher, desktop) ? 0 : 1;
}

QImage CStillWallpaper::Spanning(const std::vector<ScreenStill>& screens)
{
    // From the desktop's origin, as the root window has it.
    QRect whole(0, 0, 1, 1);
    for (const ScreenStill& screen : screens)
        whole |= screen.area;
    QImage picture(whole.size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    for (const ScreenStill& screen : screens)
        painter.drawImage(QRect(screen.area.topLeft() - whole.topLeft(), screen.area.size()), screen.still);
    return picture;
}

bool CStillWallpaper::SetScreenStills(const std::vector<ScreenStill>& screens, CProcessLauncher& launcher,
                                      const QString& currentDesktop)
{
    const QString folder = CPlatformFolders::WallpaperFolder();
    if (screens.empty() || folder.isEmpty() || !CPlatformFolders::MakePath(folder)) {
        SaverLog(QStringLiteral("cannot write the stills in %1").arg(folder));
        return false;
    }
    ScreenPictures pictures;
    for (const ScreenStill& screen : screens) {
        const QString picture =
            QStringLiteral("%1/GlowpaneStill-%2.png").arg(folder, FileNamePart(screen.name));
        if (!screen.still.save(picture, "PNG")) {
            SaverLog(QStringLiteral("cannot write the still %1").arg(picture));
            return false;
        }
        pictures.append({screen.name, picture});
    }
    const QString spanning = folder + QLatin1Char('/') + QLatin1String(kStillName);
    if (!Spanning(screens).save(spanning, "PNG")) {
        SaverLog(QStringLiteral("cannot write the still %1").arg(spanning));
        return false;
    }
    return SetPictures(spanning, pictures, launcher, currentDesktop);
}

bool CStillWallpaper::SetStill(const QImage& still, CProcessLauncher& launcher, const QString& currentDesktop)
{
    const QString folder = CPlatformFolders::WallpaperFolder();
    const QString picture = folder + QLatin1Char('/') + QLatin1String(kStillName);
    if (still.isNull() || folder.isEmpty() || !CPlatformFolders::MakePath(folder) || !still.save(picture, "PNG")) {
        SaverLog(QStringLiteral("cannot write the still %1").arg(picture));
        return false;
    }
    return SetPictures(picture, {}, launcher, currentDesktop);
}

bool CStillWallpaper::SetPictures(const QString& picture, const QList<QPair<QString, QString>>& screenPictures,
                                  CProcessLauncher& launcher, const QString& currentDesktop)
{
    // Plasma's desktop shell takes the still through its scripting interface, which records
    // each desktop's earlier wallpaper for disabling; one picture for every screen.
    if (CPlasmaWallpaper::ShellRunning()) {
        const QString one = screenPictures.isEmpty() ? picture : screenPictures.first().second;
        QString why;
        const bool set = CPlasmaWallpaper::ShowStill(one, &why);
        SaverLog(set ? QStringLiteral("set still wallpaper %1 through Plasma's desktop shell").arg(one)
                     : QStringLiteral("could not set still wallpaper %1: %2").arg(one, why));
        return set;
    }
    const QList<QStringList> commands = WallpaperCommands(launcher, currentDesktop, picture, screenPictures);
    bool ok = !commands.isEmpty();
    CDesktopControl::RecordPreviousWallpaper(launcher, commands);  // what disabling puts back
    for (const QStringList& command : commands)
        ok = launcher.Run(command.first(), command.mid(1), kCommandTimeoutMs) && ok;
    CDesktopControl::RecordOwnWallpaper(launcher);  // what disabling compares with
    const QString path = commands.isEmpty() ? QStringLiteral("(no mechanism)") : commands.first().first();
    SaverLog(QStringLiteral("%1 still wallpaper %2 through %3").arg(ok ? QStringLiteral("set") : QStringLiteral("could not set"), picture, path));
    return ok;
}
