// CIdleGuards: inhibitors and lockers on the session bus, the active window's state on X11.
#include "CIdleGuards.h"

#include "CX11Properties.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariant>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace {

constexpr int kCallTimeoutMs = 3000;  // a busy session answers slowly; an absent service at once

// A boolean answer of a method, false when the service is missing or says anything else.
bool AskBool(const char* service, const char* path, const char* interface, const char* method,
             const QVariantList& arguments = {})
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interface), QString::fromLatin1(method));
    call.setArguments(arguments);
    const QDBusReply<bool> reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    return reply.isValid() && reply.value();
}

}  // namespace

CIdleGuards::CIdleGuards(Display* display) : m_pDisplay(display) {}

QString CIdleGuards::Reason() const
{
    if (Locked())
        return QStringLiteral("the session is locked");
    if (Inhibited())
        return QStringLiteral("a program inhibits idleness");
    if (FullScreenActive())
        return QStringLiteral("the active window is full screen");
    return {};
}

bool CIdleGuards::Inhibited() const
{
    if (AskBool("org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager", "IsInhibited",
                {QVariant::fromValue(kGnomeInhibitIdle)}))
        return true;
    // KDE: inhibitions taken through the session's org.freedesktop.ScreenSaver (Inhibit, UnInhibit)
    // are held by its power management's policy agent as "change screen settings".
    if (AskBool("org.kde.Solid.PowerManagement", "/org/kde/Solid/PowerManagement/PolicyAgent",
                "org.kde.Solid.PowerManagement.PolicyAgent", "HasInhibition",
                {QVariant::fromValue(kKdeChangeScreenSettings)}))
        return true;
    return AskBool("org.freedesktop.PowerManagement.Inhibit", "/org/freedesktop/PowerManagement/Inhibit",
                   "org.freedesktop.PowerManagement.Inhibit", "HasInhibit");
}

bool CIdleGuards::Locked() const
{
    if (AskBool("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "GetActive"))
        return true;
    return AskBool("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                   "GetActive");
}

bool CIdleGuards::FullScreenActive() const
{
    if (!m_pDisplay)
        return false;
    const unsigned long root = DefaultRootWindow(m_pDisplay);
    const std::vector<unsigned long> active = CX11Properties::ReadLongs(
        m_pDisplay, root, CX11Properties::InternAtom(m_pDisplay, "_NET_ACTIVE_WINDOW"), XA_WINDOW, 1);
    if (active.empty() || active[0] == 0)
        return false;
    const std::vector<unsigned long> state = CX11Properties::ReadLongs(
        m_pDisplay, active[0], CX11Properties::InternAtom(m_pDisplay, "_NET_WM_STATE"), XA_ATOM);
    const unsigned long fullScreen = CX11Properties::InternAtom(m_pDisplay, "_NET_WM_STATE_FULLSCREEN");
    return std::find(state.begin(), state.end(), fullScreen) != state.end();
}
