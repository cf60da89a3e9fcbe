// CIdleTime: idle time from GNOME's idle monitor, the Wayland compositor or the X server's MIT-SCREEN-SAVER extension.
#include "CIdleTime.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// The call blocks the caller, so this is the longest one question to the idle monitor can hold it
// up.
constexpr int kCallTimeoutMs = 2000;

// A window that goes away between two questions is no reason to end the watcher.
int IgnoreError(Display*, XErrorEvent*)
{
    // Xlib ignores the value returned; what counts is that its default handler, which ends the
    // program, is not the one called.
    return 0;
}

bool OnSessionBus(const char* service)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(QString::fromLatin1(service));
    return reply.isValid() && reply.value();
}

}  // namespace

CIdleTime::CIdleTime() = default;

CIdleTime::~CIdleTime()
{
    if (m_pDisplay)
        XCloseDisplay(m_pDisplay);
}

// Sources are tried in a fixed order: GNOME's monitor, the Wayland compositor, the X server. The
// delay is kept because IdleMs needs it for the Wayland source.
bool CIdleTime::Open(qint64 delayMs)
{
    m_delayMs = delayMs;
    // The X connection serves the full-screen check even when GNOME tells the idle time.
    if (!m_pDisplay && !qEnvironmentVariableIsEmpty("DISPLAY"))
        m_pDisplay = XOpenDisplay(nullptr);
    // Xlib keeps one error handler for the whole process, so this covers other X connections in
    // the program too.
    if (m_pDisplay)
        XSetErrorHandler(IgnoreError);
    if (OnSessionBus(kMutterService)) {
        m_source = Source::GnomeIdleMonitor;
        // IdleMs picks its question by m_source, so the source is set first and then tried out. If
        // no answer comes, the steps below overwrite it.
        if (IdleMs() >= 0)
            return true;
    }
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        m_source = m_notification.Open(delayMs) ? Source::WaylandNotification : Source::NoSource;
        // Under Wayland the search ends here even on failure: the X server would be XWayland,
        // which does not see input going to Wayland windows and would report idleness wrongly.
        return m_source != Source::NoSource;
    }
    int eventBase = 0, errorBase = 0;
    if (m_pDisplay && XScreenSaverQueryExtension(m_pDisplay, &eventBase, &errorBase)) {
        m_source = Source::X11ScreenSaver;
        return true;
    }
    m_source = Source::NoSource;
    return false;
}

QString CIdleTime::SourceName() const
{
    switch (m_source) {
    case Source::GnomeIdleMonitor: return QStringLiteral("GNOME's idle monitor");
    case Source::WaylandNotification: return m_notification.ProtocolName();
    case Source::X11ScreenSaver: return QStringLiteral("the X server's MIT-SCREEN-SAVER extension");
    case Source::NoSource: break;
    }
    return QStringLiteral("nothing");
}

// Gives milliseconds, or -1 when the source cannot tell, which callers must keep apart from 0, a
// user who is active.
qint64 CIdleTime::IdleMs() const
{
    if (m_source == Source::GnomeIdleMonitor) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(kMutterService), QString::fromLatin1(kMutterPath),
            QString::fromLatin1(kMutterInterface), QStringLiteral("GetIdletime"));
        const QDBusReply<qulonglong> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
        return reply.isValid() ? static_cast<qint64>(reply.value()) : -1;
    }
    // The compositor reports only that the delay has passed, so the delay is added back: with
    // 600000 and IdleForMs at 5000 the result is 605000. Before that the answer is 0, however long
    // the user has been still.
    if (m_source == Source::WaylandNotification)
        return m_notification.Idle() ? m_delayMs + m_notification.IdleForMs() : 0;
    if (m_source == Source::X11ScreenSaver && m_pDisplay) {
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        if (!info)
            return -1;
        const Status ok = XScreenSaverQueryInfo(m_pDisplay, DefaultRootWindow(m_pDisplay), info);
        const qint64 idle = ok ? static_cast<qint64>(info->idle) : -1;
        // Xlib allocated the structure, so it is released with XFree, after idle was copied out
        // and whether or not the query succeeded.
        XFree(info);
        return idle;
    }
    return -1;
}

int CIdleTime::XConnectionFd() const
{
    return m_pDisplay ? ConnectionNumber(m_pDisplay) : -1;
}

void CIdleTime::XDrain() const
{
    if (!m_pDisplay)
        return;
    // XPending also reads what has arrived on the connection, so XNextEvent finds an event waiting
    // and does not block. The events are thrown away; left unread, they would keep the descriptor
    // readable and wake a waiting caller again and again.
    while (XPending(m_pDisplay) > 0) {
        XEvent event;
        XNextEvent(m_pDisplay, &event);
    }
}

int CIdleTime::WaylandFd() const
{
    // The descriptor is given out only while Wayland is the source in use; otherwise -1 tells the
    // caller there is nothing to wait on.
    return m_source == Source::WaylandNotification ? m_notification.Fd() : -1;
}

bool CIdleTime::WaylandDispatch()
{
    return m_notification.Dispatch();
}
