// CShellBackground: the extension's properties read from the session bus, behind the owner check.
#include "CShellBackground.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

// Mirrors the extension's two properties in members and emits Changed when the mirror differs from
// before. A new owner of either bus name and a property announcement both end in Read, which
// repeats the owner check and fetches everything again instead of using what the signal carried.
// Apart from that mirror, Absence and LoadsAtNextLogin ask the shell directly what it knows of the
// extension, with a blocking call each time.
constexpr int kCallTimeoutMs = 1000;
const char kProperties[] = "org.freedesktop.DBus.Properties";
const char kBus[] = "org.freedesktop.DBus";

// GNOME Shell's own extension states (misc/extensionUtils.js).
enum ExtensionState { kEnabled = 1, kDisabled = 2, kError = 3, kOutOfDate = 4, kInitialized = 6 };

// Gives the unique connection name behind a well-known one, in the form ":1.42", or an empty
// string when nobody owns it.
QString OwnerOf(const QString& name)
{
    const QDBusReply<QString> owner = QDBusConnection::sessionBus().interface()->serviceOwner(name);
    return owner.isValid() ? owner.value() : QString();
}

}  // namespace

CShellBackground::CShellBackground(QObject* parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The bus itself sends this for each name that changes hands, so OwnerChanged has to filter.
    bus.connect(QLatin1String(kBus), QStringLiteral("/org/freedesktop/DBus"), QLatin1String(kBus),
                QStringLiteral("NameOwnerChanged"), this, SLOT(OwnerChanged(QString, QString, QString)));
    // The empty service name accepts the signal from any sender on this path. Its contents are
    // therefore ignored; it only prompts Read to ask the checked owner.
    bus.connect(QString(), QLatin1String(kPath), QLatin1String(kProperties), QStringLiteral("PropertiesChanged"), this,
                SLOT(PropertiesChanged(QString, QVariantMap, QStringList)));
    Read();
}

bool CShellBackground::ShellRuns()
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(QLatin1String(kShellService));
}

QList<CShellBackground::Monitor> CShellBackground::ParseMonitors(const QDBusArgument& argument)
{
    QList<Monitor> monitors;
    // Reading fields of another type would go wrong, so the signature is compared first. The empty
    // argument that Read passes when the property is missing also ends here, as an empty list.
    if (argument.currentSignature() != QLatin1String("a(iiiibs)"))
        return monitors;
    argument.beginArray();
    while (!argument.atEnd()) {
        int x = 0, y = 0, width = 0, height = 0;
        Monitor monitor;
        argument.beginStructure();
        // The order of extraction has to follow the signature: four integers, a boolean, a string.
        argument >> x >> y >> width >> height >> monitor.covered >> monitor.why;
        argument.endStructure();
        monitor.geometry = QRect(x, y, width, height);
        monitors.append(monitor);
    }
    argument.endArray();
    return monitors;
}

void CShellBackground::Read()
{
    const bool wasPresent = m_bPresent, wasShowing = m_bShowing;
    const QList<Monitor> before = m_monitors;
    const QString owner = OwnerOf(QLatin1String(kService));
    // Starts from "absent" and fills in only after a valid reply, so a lost name, a failed check
    // or a timeout also drops the old monitors.
    m_bPresent = false;
    m_bShowing = false;
    m_monitors.clear();
    // Two unowned names would both give an empty string and compare equal, hence the first test.
    if (!owner.isEmpty() && owner == OwnerOf(QLatin1String(kShellService))) {
        // Addressed to the unique name, not to kService, so the answer comes from the connection
        // just compared even if the name moves meanwhile.
        QDBusMessage call = QDBusMessage::createMethodCall(owner, QLatin1String(kPath), QLatin1String(kProperties),
                                                           QStringLiteral("GetAll"));
        call << QLatin1String(kInterface);
        const QDBusReply<QVariantMap> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
        if (reply.isValid()) {
            const QVariantMap properties = reply.value();
            m_bPresent = true;
            m_bShowing = properties.value(QStringLiteral("Showing")).toBool();
            m_monitors = ParseMonitors(properties.value(QStringLiteral("Monitors")).value<QDBusArgument>());
        }
    }
    // The sizes are compared before the loop, which keeps its index valid in both lists.
    bool same = wasPresent == m_bPresent && wasShowing == m_bShowing && before.size() == m_monitors.size();
    for (int i = 0; same && i < before.size(); ++i)
        same = before[i].geometry == m_monitors[i].geometry && before[i].covered == m_monitors[i].covered
            && before[i].why == m_monitors[i].why;
    if (!same)
        emit Changed();
}

// The pointer refers into m_monitors and holds only until the next Read, which rebuilds the list.
// Example: with monitors of 1920x1080 at x 0 and x 1920, an area of 1920x1040 at (1920, 0) equals
// neither, but its centre (2879, 519) picks the second.
const CShellBackground::Monitor* CShellBackground::MonitorAt(const QRect& area) const
{
    for (const Monitor& monitor : m_monitors)
        if (monitor.geometry == area)
            return &monitor;
    for (const Monitor& monitor : m_monitors)
        if (monitor.geometry.contains(area.center()))
            return &monitor;
    return nullptr;
}

namespace {

// What the shell knows of our extension; an empty map when it found none when it started.
QDBusReply<QVariantMap> ExtensionInfo()
{
    // The shell answers for its extensions itself, on its own object.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(CShellBackground::kShellService), QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.gnome.Shell.Extensions"), QStringLiteral("GetExtensionInfo"));
    call << QLatin1String(CShellBackground::kUuid);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
}

}  // namespace

bool CShellBackground::LoadsAtNextLogin()
{
    if (!ShellRuns())
        return false;
    const QDBusReply<QVariantMap> reply = ExtensionInfo();
    // An empty map is an answer, "unknown to me"; an error reply is none and gives false.
    return reply.isValid() && reply.value().isEmpty();
}

QString CShellBackground::Absence() const
{
    if (m_bPresent || !ShellRuns())
        return {};
    const QDBusReply<QVariantMap> reply = ExtensionInfo();
    if (!reply.isValid())
        return {};
    // The shell knows only the extensions it found when it started.
    if (reply.value().isEmpty())
        return QStringLiteral("not loaded yet: it loads at the next login");
    // A map without a state reads as 0 and falls to the default text.
    switch (reply.value().value(QStringLiteral("state")).toInt()) {
    case kEnabled: return QStringLiteral("enabled but not answering");
    case kDisabled:
    case kInitialized: return QStringLiteral("disabled");
    case kOutOfDate: return QStringLiteral("refused by GNOME Shell: not made for this version");
    case kError:
        return QStringLiteral("refused by GNOME Shell: %1")
            .arg(reply.value().value(QStringLiteral("error")).toString());
    default: return QStringLiteral("not running");
    }
}

void CShellBackground::OwnerChanged(const QString& name, const QString&, const QString&)
{
    // Either name counts, since the check in Read compares the owners of both.
    if (name == QLatin1String(kService) || name == QLatin1String(kShellService))
        Read();
}

void CShellBackground::PropertiesChanged(const QString& interface, const QVariantMap&, const QStringList&)
{
    if (interface == QLatin1String(kInterface))
        Read();
}
