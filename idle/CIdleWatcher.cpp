// CIdleWatcher: the wait, the guards, the screensaver's start and its end.
#include "CIdleWatcher.h"

#include "CIdleDelay.h"
#include "CIdleWatcherChannel.h"
#include "CPlatformFolders.h"
#include "CProcessLauncher.h"
#include "CSingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cstdio>

namespace {

void Log(const QString& text)
{
    std::fprintf(stderr, "GlowIdle: %s\n", text.toLocal8Bit().constData());
}

}  // namespace

CIdleWatcher::CIdleWatcher(const QString& saver, int delaySeconds, CProcessLauncher& launcher, QObject* parent)
    : QObject(parent), m_strSaver(saver), m_delayMs(qint64(delaySeconds) * 1000), m_launcher(launcher),
      m_guards(nullptr)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CIdleWatcher::Check);
    m_lockTimer.setInterval(kLockCheckMs);
    connect(&m_lockTimer, &QTimer::timeout, this, &CIdleWatcher::LockCheck);
    m_saver.setProcessChannelMode(QProcess::ForwardedChannels);  // the watcher's own: /dev/null or its log
    m_saver.setStandardInputFile(QProcess::nullDevice());
    connect(&m_saver, &QProcess::finished, this, &CIdleWatcher::SaverFinished);
    connect(&m_saver, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            Log(QStringLiteral("cannot start %1").arg(m_strSaver));
            SaverFinished();
        }
    });
}

CIdleWatcher::~CIdleWatcher()
{
    if (m_saver.state() != QProcess::NotRunning) {
        m_saver.terminate();
        m_saver.waitForFinished(2000);
    }
}

bool CIdleWatcher::Start()
{
    m_pInstance = new CSingleInstance(CPlatformFolders::TempFolder(),
                                      QString::fromLatin1(CIdleWatcherChannel::kInstanceName),
                                      CIdleWatcherChannel::DisplayName(), this);
    // The one that ran removes its socket as it ends: listen only once it no longer answers.
    const bool tookOver = CIdleWatcherChannel::QuitRunning(*m_pInstance);
    if (tookOver)
        Log(QStringLiteral("took over from the watcher that ran"));
    if (!m_pInstance->Listen(tookOver ? CSingleInstance::kLockWaitMs : 0))
        Log(QStringLiteral("cannot listen for later starts"));
    connect(m_pInstance, &CSingleInstance::Request, this, &CIdleWatcher::Request);

    if (CIdleDelay::XScreenSaverInCharge(m_launcher)) {
        Log(QStringLiteral("XScreenSaver's daemon is in charge of the screensaver; not watching"));
        return false;
    }
    if (!m_idle.Open(m_delayMs)) {
        Log(
            QStringLiteral("this session tells no idle time (no GNOME idle monitor, no Wayland compositor "
                           "with an idle notification, no X server with MIT-SCREEN-SAVER); not watching"));
        return false;
    }
    m_guards = CIdleGuards(m_idle.XDisplay());
    // The watcher belongs to the session: it ends with the X server it was started for.
    if (m_idle.XConnectionFd() >= 0) {
        auto* server = new QSocketNotifier(m_idle.XConnectionFd(), QSocketNotifier::Read, this);
        connect(server, &QSocketNotifier::activated, this, [this] { m_idle.XDrain(); });
    }
    // On Wayland the compositor says when the delay has passed: that is when to look again.
    if (m_idle.WaylandFd() >= 0) {
        auto* compositor = new QSocketNotifier(m_idle.WaylandFd(), QSocketNotifier::Read, this);
        connect(compositor, &QSocketNotifier::activated, this, [this, compositor] {
            if (m_idle.WaylandDispatch()) {
                // An X client of XWayland sees only the input sent to it: the compositor's word
                // that the user is back ends the screensaver too.
                if (m_saver.state() != QProcess::NotRunning && m_idle.IdleMs() < m_delayMs) {
                    Log(QStringLiteral("input: ending the screensaver"));
                    m_saver.terminate();
                }
                Check();
                return;
            }
            compositor->setEnabled(false);
            Log(QStringLiteral("the compositor has gone; the watcher ends"));
            QCoreApplication::exit(0);
        });
    }
    Log(QStringLiteral("Glowpane's idle watcher is in charge: %1 starts after %2 s idle (idle time from %3)")
            .arg(m_strSaver)
            .arg(m_delayMs / 1000)
            .arg(m_idle.SourceName()));
    Check();
    return true;
}

void CIdleWatcher::Wait(qint64 ms)
{
    m_timer.start(static_cast<int>(std::clamp<qint64>(ms, kMinWaitMs, kMaxWaitMs)));
}

void CIdleWatcher::Check()
{
    if (m_saver.state() != QProcess::NotRunning)
        return;
    const qint64 idle = m_idle.IdleMs();
    if (idle < 0) {
        Wait(kGuardRetryMs);
        return;
    }
    if (idle < m_delayMs) {
        // Input since the screensaver ran: the next idle period may start it again.
        m_armed = true;
        m_strLastObjection.clear();
        Wait(m_delayMs - idle);
        return;
    }
    if (!m_armed) {
        // Still idle since the screensaver ended: the first input can come at any moment.
        Wait(kMinWaitMs * 4);
        return;
    }
    const QString objection = m_guards.Reason();
    if (!objection.isEmpty()) {
        if (objection != m_strLastObjection)
            Log(QStringLiteral("idle, but %1: waiting").arg(objection));
        m_strLastObjection = objection;
        Wait(kGuardRetryMs);
        return;
    }
    m_strLastObjection.clear();
    if (CIdleDelay::XScreenSaverInCharge(m_launcher)) {
        Log(QStringLiteral("XScreenSaver's daemon has come up and is in charge now; the watcher ends"));
        QCoreApplication::exit(0);
        return;
    }
    StartSaver();
}

void CIdleWatcher::StartSaver()
{
    m_armed = false;
    Log(QStringLiteral("idle for %1 s: starting %2 /s").arg(m_delayMs / 1000).arg(m_strSaver));
    m_saver.start(m_strSaver, {QStringLiteral("/s")});
    m_lockTimer.start();
}

void CIdleWatcher::SaverFinished()
{
    m_lockTimer.stop();
    Wait(kMinWaitMs * 4);
}

void CIdleWatcher::LockCheck()
{
    if (m_saver.state() == QProcess::NotRunning || !m_guards.Locked())
        return;
    Log(QStringLiteral("the session was locked: ending the screensaver"));
    m_saver.terminate();
}

void CIdleWatcher::Request(const QString& request)
{
    if (request == QLatin1String(CIdleWatcherChannel::kQuitRequest))
        QCoreApplication::exit(0);
}
