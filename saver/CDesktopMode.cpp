// CDesktopMode: command line, hand-over, the desktop windows of all screens and their pause.
#include "CDesktopMode.h"

#include "CDesktopActivation.h"
#include "CDesktopControl.h"
#include "CDesktopFallback.h"
#include "CDesktopFramePacing.h"
#include "CDesktopStacking.h"
#include "CDesktopVisibility.h"
#include "CDesktopWindow.h"
#include "CInstallRecord.h"
#include "CPlatformFolders.h"
#include "CProcessLauncher.h"
#include "CSettingsStore.h"
#include "CSingleInstance.h"
#include "CTermSignal.h"
#include "SaverLog.h"
#include "WebEngineSetup.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

const char kDesktopOption[] = "--desktop";
const char kStopOption[] = "--stop";
const char kPauseOption[] = "--pause";
const char kResumeOption[] = "--resume";
const char kStatusOption[] = "--status";
const char kDisableOption[] = "--disable";
const char kYesOption[] = "--yes";
constexpr int kVisibilityPollMs = 1000;

// One live desktop per user and display; the requests later starts send it are CDesktopControl's.
const char* const kPageRequest = CDesktopControl::kPageRequest;
const char* const kShowRequest = CDesktopControl::kShowRequest;
const char* const kStopRequest = CDesktopControl::kStopRequest;

CSingleInstance MakeInstance()
{
    return CSingleInstance(CPlatformFolders::TempFolder(), QString::fromLatin1(CDesktopControl::kInstanceName),
                           QString::fromLocal8Bit(qgetenv("DISPLAY")));
}

// The desktop windows of all screens, one page, and the poll that pauses them.
class CDesktopSession : public QObject {
public:
    // unmanaged: override-redirect windows kept at the bottom, for a tiling window manager.
    CDesktopSession(const QString& page, bool unmanaged) : m_strPage(page), m_bUnmanaged(unmanaged)
    {
        for (QScreen* screen : QGuiApplication::screens())
            AddScreen(screen);
        connect(qApp, &QGuiApplication::screenAdded, this, &CDesktopSession::AddScreen);
        connect(qApp, &QGuiApplication::screenRemoved, this, &CDesktopSession::RemoveScreen);
        connect(&m_poll, &QTimer::timeout, this, &CDesktopSession::PollVisibility);
        m_poll.start(kVisibilityPollMs);
    }

    // The user's pause: the windows stay paused until Resume, covered or not.
    void SetUserPaused(bool paused)
    {
        SaverLog(paused ? QStringLiteral("paused (by request)") : QStringLiteral("resumed (by request)"));
        m_bUserPaused = paused;
        PollVisibility();
    }

    QString Status(const QString& mode) const
    {
        bool hidden = false;
        for (const auto& window : m_windows)
            hidden = hidden || window->IsPaused();
        const QString paused = m_bUserPaused ? QStringLiteral("user") : hidden ? QStringLiteral("hidden") : QStringLiteral("no");
        return CDesktopControl::StatusAnswer(mode, paused, m_strPage);
    }

    void LoadPage(const QString& page)
    {
        SaverLog(QStringLiteral("showing %1").arg(page));
        m_strPage = page;
        for (const auto& window : m_windows)
            window->Navigate(page);
    }

private:
    void AddScreen(QScreen* screen)
    {
        auto window = std::make_unique<CDesktopWindow>(screen, m_bUnmanaged);
        window->Create();
        window->Navigate(m_strPage);
        connect(screen, &QScreen::geometryChanged, window.get(), &CDesktopWindow::FollowScreen);
        m_windows.push_back(std::move(window));
        WatchStacking();
    }

    void WatchStacking()
    {
        if (!m_bUnmanaged)
            return;
        QVector<unsigned long> ids;
        for (const auto& window : m_windows)
            ids.append(static_cast<unsigned long>(window->winId()));
        m_stacking.SetWindows(ids);
    }

    void RemoveScreen(QScreen* screen)
    {
        for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
            if ((*it)->Screen() == screen) {
                m_windows.erase(it);
                WatchStacking();
                return;
            }
        }
    }

    void PollVisibility()
    {
        QSet<unsigned long> own;
        for (const auto& window : m_windows)
            own.insert(static_cast<unsigned long>(window->winId()));
        m_visibility.Poll(own);
        for (const auto& window : m_windows) {
            const bool hidden = m_visibility.IsHidden(window->geometry());
            const bool paused = hidden || m_bUserPaused;
            if (paused != window->IsPaused()) {
                if (!m_bUserPaused)
                    SaverLog(hidden ? QStringLiteral("paused (desktop hidden)") : QStringLiteral("resumed"));
                window->SetPaused(paused);
            }
        }
    }

    QString m_strPage;
    bool m_bUnmanaged;
    bool m_bUserPaused = false;
    CDesktopStacking m_stacking;
    std::vector<std::unique_ptr<CDesktopWindow>> m_windows;
    CDesktopVisibility m_visibility;
    QTimer m_poll;
};

}  // namespace

CDesktopMode::Command CDesktopMode::Parse(const std::vector<std::string>& args)
{
    Command command;
    if (args.empty())
        return command;
    if (args[0] == CInstallRecord::kUninstallOption) {
        const bool yes = args.size() == 3 && args[2] == kYesOption;
        command.action = (args.size() == 2 || yes) && !args[1].empty() ? Action::Uninstall : Action::Invalid;
        command.name = args.size() > 1 ? QString::fromLocal8Bit(args[1].c_str()) : QString();
        command.ask = !yes;
        return command;
    }
    if (args[0] == kDisableOption) {
        command.action = args.size() == 1 ? Action::Disable : Action::Invalid;
        return command;
    }
    if (args[0] != kDesktopOption)
        return command;
    if (args.size() == 1) {
        command.action = Action::Show;
    } else if (args.size() == 2 && args[1] == kStopOption) {
        command.action = Action::Stop;
    } else if (args.size() == 2 && args[1] == kPauseOption) {
        command.action = Action::Pause;
    } else if (args.size() == 2 && args[1] == kResumeOption) {
        command.action = Action::Resume;
    } else if (args.size() == 2 && args[1] == kStatusOption) {
        command.action = Action::Status;
    } else if (args.size() == 2 && !args[1].empty() && args[1][0] != '-') {
        command.action = Action::Show;
        command.page = QString::fromLocal8Bit(args[1].c_str());
    } else {
        command.action = Action::Invalid;
    }
    return command;
}

int CDesktopMode::Run(const Command& command, int argc, char** argv)
{
    switch (command.action) {
    case Action::Show:
        return Show(command.page, argc, argv);
    case Action::Stop:
        if (!MakeInstance().Send(QString::fromLatin1(kStopRequest)))
            SaverLog(QStringLiteral("no desktop is running"));
        return kExitOk;
    case Action::Pause:
        return Control(CDesktopControl::kPauseRequest);
    case Action::Resume:
        return Control(CDesktopControl::kResumeRequest);
    case Action::Status:
        return Control(CDesktopControl::kStatusRequest);
    case Action::Disable:
        return Disable();
    case Action::Uninstall:
        return Uninstall(command, argc, argv);
    case Action::Invalid:
        std::fputs("usage: GlowSaver.dat --desktop [PAGE] | --desktop --stop|--pause|--resume|--status | --disable"
                   " | --uninstall NAME [--yes]\n",
                   stderr);
        return kExitUsage;
    case Action::None:
        break;
    }
    return kExitUsage;
}

int CDesktopMode::Disable()
{
    CProcessLauncher launcher;
    QString why;
    if (CDesktopControl::Disable(launcher, &why))
        return kExitOk;
    SaverLog(why);
    return kExitFailed;
}

int CDesktopMode::Uninstall(const Command& command, int argc, char** argv)
{
    const std::optional<CInstallRecord::Contents> contents = CInstallRecord::Read(command.name);
    if (!contents) {
        SaverLog(QStringLiteral("nothing is recorded as installed by \"%1\"").arg(command.name));
        return kExitFailed;
    }
    if (command.ask) {
        QApplication app(argc, argv);
        QStringList parts;
        if (contents->wallpaper)
            parts << QStringLiteral("deactivates its wallpaper");
        if (contents->screensaver)
            parts << QStringLiteral("deactivates its screensaver");
        parts << QStringLiteral("deletes the %1 files it installed").arg(contents->files.size());
        const QString question = QStringLiteral("Remove %1?\n\nThis %2. Nothing else is touched.")
                                     .arg(command.name, parts.join(QStringLiteral(", ")));
        if (QMessageBox::question(nullptr, QStringLiteral("Remove %1").arg(command.name), question) != QMessageBox::Yes)
            return kExitOk;
    }
    CProcessLauncher launcher;
    QString why;
    if (CInstallRecord::Remove(command.name, launcher, &why))
        return kExitOk;
    SaverLog(why);
    return kExitFailed;
}

int CDesktopMode::Control(const char* request)
{
    QString answer;
    if (!CDesktopControl::Send(QString::fromLatin1(request), &answer)) {
        SaverLog(QStringLiteral("no desktop is running"));
        return kExitFailed;
    }
    if (!answer.isEmpty())
        std::printf("%s\n", answer.toLocal8Bit().constData());
    return kExitOk;
}

int CDesktopMode::Show(const QString& pageArgument, int argc, char** argv)
{
    QString page = pageArgument.isEmpty() ? CSettingsStore().DesktopPage() : pageArgument;
    if (!page.isEmpty())
        page = QFileInfo(page).absoluteFilePath();

    // A desktop already running takes the page over.
    CSingleInstance instance = MakeInstance();
    if (instance.Send(pageArgument.isEmpty() ? QString::fromLatin1(kShowRequest)
                                             : QLatin1String(kPageRequest) + page))
        return kExitOk;

    if (page.isEmpty()) {
        SaverLog(QStringLiteral("no desktop page is recorded"));
        return kExitFailed;
    }
    if (!QFileInfo(page).isFile()) {
        SaverLog(QStringLiteral("the desktop page %1 does not exist").arg(page));
        return kExitFailed;
    }
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!x11 && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        SaverLog(QStringLiteral("no display for a desktop"));
        return kExitFailed;
    }

    // Desktop windows are an X11 matter: under Wayland the program runs through XWayland, and
    // only without it does the still fallback draw on Wayland itself.
    if (x11)
        qputenv("QT_QPA_PLATFORM", "xcb");
    WebEngineSetup::PrepareApplication(argc, argv);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    const QString obstacle = CDesktopFallback::LiveWindowObstacle();
    if (!obstacle.isEmpty()) {
        SaverLog(QStringLiteral("no live desktop window (%1): falling back to a still wallpaper").arg(obstacle));
        CProcessLauncher launcher;
        return CDesktopFallback::Run(page, launcher);
    }

    if (!instance.Listen())
        SaverLog(QStringLiteral("cannot listen for later starts"));
    CTermSignal termSignal;
    termSignal.Install();
    QObject::connect(&termSignal, &CTermSignal::Received, &app, [] { QCoreApplication::exit(0); });

    if (qEnvironmentVariableIsEmpty("GLOWPANE_SCREEN_PACE"))  // set: the screen's pace, for measurements
        CDesktopFramePacing::Install();
    const QString tiler = CDesktopStacking::TilingManager();
    if (tiler.isEmpty())
        SaverLog(QStringLiteral("live desktop window, showing %1").arg(page));
    else
        SaverLog(QStringLiteral("live desktop window kept at the bottom (tiling manager %1), showing %2").arg(tiler, page));
    auto session = std::make_unique<CDesktopSession>(page, !tiler.isEmpty());
    const QString mode = tiler.isEmpty() ? QStringLiteral("window") : QStringLiteral("bottom window");
    instance.SetAnswerer([&session, mode](const QString& request) {
        return request == QLatin1String(CDesktopControl::kStatusRequest) ? session->Status(mode) : QString();
    });
    QObject::connect(&instance, &CSingleInstance::Request, session.get(), [&session](const QString& request) {
        const QString pagePrefix = QLatin1String(kPageRequest);
        if (request.startsWith(pagePrefix) && request.size() > pagePrefix.size())
            session->LoadPage(request.mid(pagePrefix.size()));
        else if (request == QLatin1String(CDesktopControl::kPauseRequest))
            session->SetUserPaused(true);
        else if (request == QLatin1String(CDesktopControl::kResumeRequest))
            session->SetUserPaused(false);
        else if (request == QLatin1String(kStopRequest))
            QCoreApplication::exit(0);
    });
    const int code = QApplication::exec();
    instance.SetAnswerer({});
    session.reset();
    return code;
}
