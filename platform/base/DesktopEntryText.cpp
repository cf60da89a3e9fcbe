// DesktopEntryText: quoting an Exec argument; the Exec line and the autostart entry built on it.
#include "DesktopEntryText.h"

namespace DesktopEntryText {

QString QuoteExecArgument(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');  // field codes start with %; a literal one is doubled
        quoted += c;
    }
    quoted += QLatin1Char('"');

    // The Exec value is a string value as well: its own escapes apply on top of the quoting.
    QString value;
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case '\\': value += QStringLiteral("\\\\"); break;
        case '\n': value += QStringLiteral("\\n"); break;
        case '\t': value += QStringLiteral("\\t"); break;
        case '\r': value += QStringLiteral("\\r"); break;
        default: value += c; break;
        }
    }
    return value;
}

QString ExecLine(const QString& program, const QStringList& arguments)
{
    QString exec = QuoteExecArgument(program);
    for (const QString& argument : arguments)
        exec += QLatin1Char(' ') + QuoteExecArgument(argument);
    return exec;
}

QByteArray AutostartEntry(const QString& name, const QString& comment, const QString& exec)
{
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=%1\n"
               "Comment=%2\n"
               "Exec=%3\n"
               "Terminal=false\n"
               "NoDisplay=true\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(name, comment, exec)
        .toUtf8();
}

}  // namespace DesktopEntryText
