// CIdleDelay: the delay as typed, shown, stored and asked of GNOME; XScreenSaver's daemon asked whether it runs.
#include "CIdleDelay.h"

#include "CProcessLauncher.h"
#include "CSettingsStore.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

int CIdleDelay::ParseDelay(const QString& text)
{
    // Six digits at most keep the product small: "999999h" is 3,599,996,400 seconds, too much for
    // an int but no trouble for the qint64 used below. The pattern is compiled once, and units
    // count in lower case only.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,6})([smh]?)$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return -1;
    const QString unit = match.captured(2);
    const qint64 scale = unit == QLatin1String("h") ? 3600 : unit == QLatin1String("m") ? 60 : 1;
    const qint64 seconds = match.captured(1).toLongLong() * scale;
    // The range is checked before the cast to int: "24h" gives 86400 and passes, "25h" gives 90000
    // and is refused, as is "0".
    return seconds > 0 && seconds <= 24 * 3600 ? static_cast<int>(seconds) : -1;
}

// Parts that are zero are left out: 5400 gives "1 h 30 min", 3605 gives "1 h 5 s". Seconds are
// still written when nothing else was, so 0 reads "0 s" and not an empty text.
QString CIdleDelay::DelayText(int seconds)
{
    QStringList parts;
    if (seconds >= 3600)
        parts << QStringLiteral("%1 h").arg(seconds / 3600);
    if (seconds % 3600 >= 60)
        parts << QStringLiteral("%1 min").arg(seconds % 3600 / 60);
    if (seconds % 60 || parts.isEmpty())
        parts << QStringLiteral("%1 s").arg(seconds % 60);
    return parts.join(QLatin1Char(' '));
}

int CIdleDelay::StoredDelay()
{
    bool ok = false;
    const int seconds =
        CSettingsStore().ReadString(QString::fromLatin1(kSettingsSection), QString::fromLatin1(kDelayValue)).toInt(&ok);
    // Text that is no number, zero and negative values all come back as 0, which EffectiveDelay
    // takes as nothing stored.
    return ok && seconds > 0 ? seconds : 0;
}

bool CIdleDelay::StoreDelay(int seconds)
{
    return CSettingsStore().WriteString(QString::fromLatin1(kSettingsSection), QString::fromLatin1(kDelayValue),
                                        QString::number(seconds));
}

int CIdleDelay::DesktopDelay(CProcessLauncher& launcher)
{
    // Only GNOME's own sessions keep it there (elsewhere gsettings answers GNOME's default):
    // "uint32 300"; 0 means never.
    if (!qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':')).contains(QLatin1String("GNOME")))
        return 0;
    const QString gsettings = launcher.FindProgram(QStringLiteral("gsettings"));
    QByteArray output;
    if (gsettings.isEmpty()
        || !launcher.Run(
            gsettings,
            {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.session"), QStringLiteral("idle-delay")},
            kCommandTimeoutMs, &output))
        return 0;
    // simplified() drops the line break at the end, so "uint32 300" splits in two and the last
    // word, 300, is the delay. An answer that does not end in a number gives 0.
    const QList<QByteArray> words = output.simplified().split(' ');
    bool ok = false;
    const int seconds = words.isEmpty() ? 0 : words.last().toInt(&ok);
    return ok && seconds > 0 ? seconds : 0;
}

int CIdleDelay::EffectiveDelay(CProcessLauncher& launcher)
{
    // Zero means no answer in both helpers, so each test falls through to the next source. With a
    // stored delay, gsettings is never run.
    if (const int stored = StoredDelay())
        return stored;
    if (const int desktop = DesktopDelay(launcher))
        return desktop;
    return kDefaultDelaySeconds;
}

bool CIdleDelay::XScreenSaverInCharge(CProcessLauncher& launcher)
{
    const QString command = launcher.FindProgram(QString::fromLatin1(kXScreenSaverCommand));
    // Having the command installed is not enough; it must also run successfully within the
    // timeout.
    return !command.isEmpty() && launcher.Run(command, {QStringLiteral("-version")}, kCommandTimeoutMs);
}
