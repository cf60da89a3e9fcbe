// CDesktopControl: requests to the running desktop, its status, and disabling with the wallpaper put back.
#include "CDesktopControl.h"

#include "CDesktopActivation.h"
#include "CPlasmaLockScreen.h"
#include "CPlasmaWallpaper.h"
#include "CPlatformFolders.h"
#include "CProcessLauncher.h"
#include "CShellExtension.h"
#include "CSettingsStore.h"
#include "CSingleInstance.h"
#include "DesktopEntryText.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <optional>

namespace {

// The limit holds for each tool run, not for a whole operation: a record with three settings can
// use it several times over, once for each read and once for each restore.
constexpr int kToolTimeoutMs = 15000;
constexpr int kStopWaitMs = 5000;  // for the stopped desktop to let go of its channel

// The text is JSON, or empty when no still has replaced a setting. QueryStatus and IsActive rely
// on that emptiness as the sign that a still is in place, so clearing the record means writing an
// empty string, not an empty array "[]".
QString RestoreRecord()
{
    return CSettingsStore().DesktopValue(CDesktopControl::kRestoreValue);
}

bool WriteRestoreRecord(const QString& json)
{
    return CSettingsStore().SetDesktopValue(CDesktopControl::kRestoreValue, json);
}

// The command that puts back what command is about to replace; empty when it cannot be read back.
QStringList RestoreCommand(CProcessLauncher& launcher, const QStringList& command)
{
    // The command is a program name followed by its arguments. value(0) gives an empty string for
    // an empty list, which matches no tool and ends in the empty result.
    const QString tool = command.value(0);
    if (tool == QLatin1String("gsettings") && command.size() == 5 && command[1] == QLatin1String("set")) {
        QByteArray value;
        if (!launcher.Run(tool, {QStringLiteral("get"), command[2], command[3]}, kToolTimeoutMs, &value))
            return {};
        // gsettings prints the value as a GVariant text, which "set" reads back as it is.
        return {tool, QStringLiteral("set"), command[2], command[3], QString::fromUtf8(value).trimmed()};
    }
    if (tool == QLatin1String("xfconf-query")) {
        // The options are looked up by name because xfconf-query accepts them in any order. Each
        // must have a value after it, which the size checks ensure before command[c + 1] and
        // command[p + 1] are read.
        const int c = command.indexOf(QStringLiteral("-c"));
        const int p = command.indexOf(QStringLiteral("-p"));
        if (c < 0 || p < 0 || c + 1 >= command.size() || p + 1 >= command.size())
            return {};
        const QStringList property = {QStringLiteral("-c"), command[c + 1], QStringLiteral("-p"), command[p + 1]};
        QByteArray value;
        if (launcher.Run(tool, property, kToolTimeoutMs, &value)) {
            QString text = QString::fromUtf8(value);
            // Just the one line break the tool adds is cut. Trimming, as is done for comparisons,
            // would also take away spaces that belong to the value and so put back a different
            // one.
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            return QStringList{tool} + property + QStringList{QStringLiteral("-s"), text};
        }
        // Here -r resets the property, so a property that the still creates is removed again
        // instead of being left with an invented value.
        return QStringList{tool} + property + QStringList{QStringLiteral("-r")};  // it did not exist
    }
    return {};
}

// The command that reads what command sets; empty when it cannot be read back.
QStringList CheckCommand(const QStringList& command)
{
    // The result leaves out the value being set, so it also serves as the identity of a setting:
    // two stills with different pictures give the same check command, and RecordPreviousWallpaper
    // uses that to see that a setting is already recorded.
    const QString tool = command.value(0);
    if (tool == QLatin1String("gsettings") && command.size() == 5 && command[1] == QLatin1String("set"))
        return {tool, QStringLiteral("get"), command[2], command[3]};
    // The parts are put in a fixed order, -c before -p, whatever the order in command. Comparing
    // check commands and picking names out of them in SettingName both depend on it.
    const int c = command.indexOf(QStringLiteral("-c"));
    const int p = command.indexOf(QStringLiteral("-p"));
    if (tool == QLatin1String("xfconf-query") && c >= 0 && p >= 0 && c + 1 < command.size() && p + 1 < command.size())
        return {tool, QStringLiteral("-c"), command[c + 1], QStringLiteral("-p"), command[p + 1]};
    return {};
}

// What a check command prints, as compared; nullopt when it fails.
std::optional<QString> ReadSetting(CProcessLauncher& launcher, const QStringList& check)
{
    QByteArray value;
    // An empty check counts as a failed read, which also keeps first() from being called on an
    // empty list.
    if (check.isEmpty() || !launcher.Run(check.first(), check.mid(1), kToolTimeoutMs, &value))
        return std::nullopt;
    // The same trimming is applied when "ours" is recorded and when Disable compares against it,
    // so the tool's line break cannot make an unchanged setting look changed.
    return QString::fromUtf8(value).trimmed();
}

// The setting a check command reads, as a person names it: "SCHEMA KEY", "CHANNEL PROPERTY".
QString SettingName(const QStringList& check)
{
    // The positions follow from CheckCommand: "gsettings get SCHEMA KEY" leaves the schema and key
    // after the first two parts, and in "xfconf-query -c CHANNEL -p PROPERTY" the channel is part
    // 2 and the property part 4.
    if (check.value(0) == QLatin1String("gsettings"))
        return check.mid(2).join(QLatin1Char(' '));
    return QStringList{check.value(2), check.value(4)}.join(QLatin1Char(' '));
}

// A value that is missing or no array gives an empty list, so callers can test for a missing
// "check" or "restore" with isEmpty() alone.
QStringList ToStringList(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& item : value.toArray())
        list << item.toString();
    return list;
}

// An empty path and a file that is not there count as removed, so disabling twice, or disabling
// what was partly activated, reports no failure for them. A path that could not be removed is
// added to failed for the message to the user.
bool RemoveFile(const QString& path, QStringList& failed)
{
    QFile file(path);
    if (path.isEmpty() || !file.exists() || file.remove())
        return true;
    failed << path;
    return false;
}

}  // namespace

CSingleInstance CDesktopControl::Channel()
{
    // The display is part of the channel's identity, so desktops of one user on two displays do
    // not answer each other's requests. With DISPLAY unset an empty string is passed.
    return CSingleInstance(CPlatformFolders::TempFolder(), QString::fromLatin1(kInstanceName),
                           QString::fromLocal8Bit(qgetenv("DISPLAY")));
}

bool CDesktopControl::Send(const QString& request, QString* answer)
{
    return Channel().Send(request, answer);
}

int CDesktopControl::StopAll()
{
    const QString folder = CPlatformFolders::TempFolder();
    const QString name = QString::fromLatin1(kInstanceName);
    // SendToAll takes no display, unlike Channel(), which is how desktops on the user's other
    // displays are reached as well.
    const int stopped = CSingleInstance::SendToAll(folder, name, QString::fromLatin1(kStopRequest));
    // Each desktop answers before it ends; wait until none listens.
    for (int waited = 0; stopped > 0 && waited < kStopWaitMs; waited += 100) {
        // "show" serves as a probe because it changes nothing in a desktop that is still
        // listening. The count of 0 ends the wait early; otherwise there are at most 50 rounds of
        // 100 ms, after which the method returns although a desktop may still listen.
        if (CSingleInstance::SendToAll(folder, name, QString::fromLatin1(kShowRequest)) == 0)
            break;
        QThread::msleep(100);
    }
    // This is the count from the stop request, not the number confirmed to have ended.
    return stopped;
}

QString CDesktopControl::StatusAnswer(const QString& mode, const QString& paused, const QString& page,
                                      const QString& playback, const QList<ScreenStatus>& screens)
{
    // The fields are separated by tabs and page= goes last without one after it. For mode
    // "window", paused "no" and page "/a.htm", with no playback or screens, the text is
    // "mode=window<TAB>paused=no<TAB>page=/a.htm". Both arguments go into one arg() call, so a
    // "%2" inside mode would not be taken for a placeholder.
    QString answer = QStringLiteral("mode=%1\tpaused=%2\t").arg(mode, paused);
    // The playback text can carry a free-form reason; a tab in it would be read by QueryStatus as
    // the start of another field, hence the replacement by a space.
    if (!playback.isEmpty())
        answer += QStringLiteral("playback=%1\t").arg(QString(playback).replace(QLatin1Char('\t'), QLatin1Char(' ')));
    if (!screens.isEmpty()) {
        QJsonArray list;
        for (const ScreenStatus& screen : screens)
            list.append(QJsonObject{{QStringLiteral("name"), screen.name},
                                    {QStringLiteral("width"), screen.width},
                                    {QStringLiteral("height"), screen.height},
                                    {QStringLiteral("paused"), screen.paused},
                                    {QStringLiteral("playback"), screen.playback},
                                    {QStringLiteral("page"), screen.page}});
        // Compact JSON writes tabs and line breaks in strings as escapes: the field stays one.
        answer += QStringLiteral("screens=") + QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))
            + QLatin1Char('\t');
    }
    return answer + QStringLiteral("page=") + page;
}

QString CDesktopControl::ScreenRequest(const QString& name, const QString& request)
{
    return QLatin1String(kScreenRequest) + name + QLatin1Char('\t') + request;
}

bool CDesktopControl::SplitScreenRequest(const QString& request, QString* name, QString* inner)
{
    // In "screen DP-1<TAB>pause" the prefix takes 7 characters and the tab is at 11, so the name
    // is the 4 characters from 7 and the inner request is everything from 12. The test on tab
    // turns down both a request without a tab (-1) and one with an empty name (7). When false is
    // returned, name and inner are left untouched.
    const QString prefix = QLatin1String(kScreenRequest);
    const int tab = request.indexOf(QLatin1Char('\t'));
    if (!request.startsWith(prefix) || tab <= prefix.size())
        return false;
    *name = request.mid(prefix.size(), tab - prefix.size());
    *inner = request.mid(tab + 1);
    return true;
}

CDesktopControl::Status CDesktopControl::QueryStatus()
{
    Status status;
    QString answer;
    // A running desktop is the authority on its own state, so its answer is returned without
    // looking at the settings. What follows this block applies when no desktop answers.
    if (Send(QString::fromLatin1(kStatusRequest), &answer)) {
        status.running = true;
        for (const QString& field : answer.split(QLatin1Char('\t'))) {
            // Splitting at the first "=" keeps later ones in the value, so "page=/a=b.htm" gives
            // the path "/a=b.htm". Fields with an unknown key are passed over, so a desktop that
            // sends additional fields can still be read.
            const int eq = field.indexOf(QLatin1Char('='));
            const QString key = field.left(eq);
            const QString value = eq < 0 ? QString() : field.mid(eq + 1);
            if (key == QLatin1String("mode"))
                status.mode = value;
            else if (key == QLatin1String("paused"))
                status.paused = value;
            else if (key == QLatin1String("playback"))
                status.playback = value;
            else if (key == QLatin1String("page"))
                status.page = value;
            else if (key == QLatin1String("screens"))
                for (const QJsonValue& item : QJsonDocument::fromJson(value.toUtf8()).array()) {
                    const QJsonObject screen = item.toObject();
                    // The values are in the order of ScreenStatus's members, since this is an
                    // aggregate initialisation; reordering the struct means changing this list,
                    // and the one for recorded pages below, too.
                    status.screens.append({screen.value(QStringLiteral("name")).toString(),
                                           screen.value(QStringLiteral("width")).toInt(),
                                           screen.value(QStringLiteral("height")).toInt(),
                                           screen.value(QStringLiteral("paused")).toString(),
                                           screen.value(QStringLiteral("playback")).toString(),
                                           screen.value(QStringLiteral("page")).toString()});
                }
        }
        return status;
    }
    // With nobody to ask, the recorded pages are reported. Screens get size 0 by 0 and empty
    // paused and playback texts, because the settings hold just a name and a page for each.
    status.page = CSettingsStore().DesktopPage();
    const QMap<QString, QString> screenPages = CSettingsStore().ScreenPages();
    for (auto it = screenPages.begin(); it != screenPages.end(); ++it)
        status.screens.append({it.key(), 0, 0, QString(), QString(), it.value()});
    if (!RestoreRecord().isEmpty())
        status.mode = QStringLiteral("still");
    // Under Plasma the page is Plasma's wallpaper: Plasma runs it, no program of ours.
    bool paused = false;
    // This comes after the still check on purpose: a Plasma mode replaces "still". Only the mode
    // "Plasma wallpaper" sets running; another non-empty mode is passed on as text while running
    // stays false.
    const QString plasma = CPlasmaWallpaper::Mode(&paused);
    if (plasma == QLatin1String("Plasma wallpaper")) {
        status.running = true;
        status.mode = plasma;
        status.paused = paused ? QStringLiteral("user") : QStringLiteral("no");
    } else if (!plasma.isEmpty()) {
        status.mode = plasma;
    }
    return status;
}

QString CDesktopControl::AutostartEntryPath()
{
    // An unknown folder gives an empty path instead of one starting at "/", and RemoveFile and
    // IsActive both take an empty path to mean there is no entry.
    const QString folder = CPlatformFolders::AutostartFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(CDesktopActivation::kAutostartName);
}

QString CDesktopControl::MenuEntryPath()
{
    const QString data = CPlatformFolders::DataHome();
    return data.isEmpty() ? QString() : data + QStringLiteral("/applications/") + QLatin1String(kMenuEntryName);
}

QByteArray CDesktopControl::MenuEntry(const QString& program)
{
    // The program path is quoted for the Exec line, so a path with spaces stays one argument. The
    // option follows outside the quoting.
    const QString exec = DesktopEntryText::QuoteExecArgument(program) + QLatin1Char(' ')
        + QLatin1String(CDesktopActivation::kDesktopOption);
    // The placeholder %1 occurs four times and a single arg() fills them all, so each action runs
    // the same program with --desktop followed by its own option, for example --desktop --pause.
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Glowpane Desktop\n"
                              "Comment=The animated Glowpane desktop: start, pause, resume or stop it\n"
                              "Exec=%1\n"
                              "Icon=application-x-glowpane\n"
                              "Terminal=false\n"
                              "Categories=Settings;DesktopSettings;\n"
                              "Actions=Pause;Resume;Stop;\n"
                              "\n"
                              "[Desktop Action Pause]\n"
                              "Name=Pause\n"
                              "Exec=%1 --pause\n"
                              "\n"
                              "[Desktop Action Resume]\n"
                              "Name=Resume\n"
                              "Exec=%1 --resume\n"
                              "\n"
                              "[Desktop Action Stop]\n"
                              "Name=Stop\n"
                              "Exec=%1 --stop\n")
                              .arg(exec);
    return entry.toUtf8();
}

bool CDesktopControl::IsActive()
{
    // Any one trace is enough, so that what an incomplete activation or a failed disabling left
    // behind still counts as something to take away. The Plasma wallpaper and lock screen keep
    // records of their own and are asked separately.
    if (!CSettingsStore().DesktopPage().isEmpty() || !CSettingsStore().ScreenPages().isEmpty()
        || !RestoreRecord().isEmpty() || CPlasmaWallpaper::HasRecord() || CPlasmaLockScreen::HasRecord())
        return true;
    const QString autostart = AutostartEntryPath();
    const QString menu = MenuEntryPath();
    return (!autostart.isEmpty() && QFileInfo::exists(autostart)) || (!menu.isEmpty() && QFileInfo::exists(menu));
}

void CDesktopControl::RecordPreviousWallpaper(CProcessLauncher& launcher, const QList<QStringList>& commands)
{
    // The first value a setting had is the user's own; later ones are our stills. A setting a
    // later still sets for the first time (the spanning option, another monitor) joins the record.
    QJsonArray record = QJsonDocument::fromJson(RestoreRecord().toUtf8()).array();
    // Taken before the loop, because record grows inside it and the test below must refer to the
    // state at the start of the call.
    const bool first = record.isEmpty();
    QList<QStringList> recorded;
    // The check commands already recorded are the keys by which settings are recognised. An entry
    // without one adds an empty list, which matches no command that can be checked.
    for (const QJsonValue& value : record)
        recorded.append(ToStringList(value.toObject().value(QStringLiteral("check"))));
    const int before = record.size();
    for (const QStringList& command : commands) {
        // If the record holds picture-uri and a later still sets picture-uri and picture-options,
        // the first is skipped, since its present value may be our earlier still, and the second
        // is added with the value it has now. A command that cannot be checked is recorded only
        // while the record is empty, so repeated stills do not pile up "unrestorable" entries.
        if (!first && (CheckCommand(command).isEmpty() || recorded.contains(CheckCommand(command))))
            continue;
        // The setting is read at this moment, so this method has to be called before the commands
        // are run.
        const QStringList restore = RestoreCommand(launcher, command);
        QJsonObject entry;
        if (restore.isEmpty()) {
            entry.insert(QStringLiteral("unrestorable"), command.value(0));
        } else {
            entry.insert(QStringLiteral("restore"), QJsonArray::fromStringList(restore));
            entry.insert(QStringLiteral("check"), QJsonArray::fromStringList(CheckCommand(command)));
        }
        record.append(entry);
    }
    // When no entry was added the stored text is left alone.
    if (record.size() > before)
        WriteRestoreRecord(QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

void CDesktopControl::RecordOwnWallpaper(CProcessLauncher& launcher)
{
    QJsonArray record = QJsonDocument::fromJson(RestoreRecord().toUtf8()).array();
    bool changed = false;
    // Iterating by QJsonValueRef makes the assignment to value below write into record itself;
    // entry is a copy, and changing it alone would have no effect.
    for (QJsonValueRef value : record) {
        QJsonObject entry = value.toObject();
        const QStringList check = ToStringList(entry.value(QStringLiteral("check")));
        // Unrestorable entries and plain command arrays from older records have no check and are
        // kept as they are.
        if (check.isEmpty())
            continue;
        // The value is read back from the tool instead of being taken from the command, because
        // Disable compares against what the tool prints, which may be written differently from the
        // argument. A failed read leaves the entry's earlier "ours", if there is one.
        if (const std::optional<QString> now = ReadSetting(launcher, check)) {
            entry.insert(QStringLiteral("ours"), *now);
            value = entry;
            changed = true;
        }
    }
    if (changed)
        WriteRestoreRecord(QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

bool CDesktopControl::DisableScreen(CProcessLauncher& launcher, const QString& name, QString* why, QStringList* notes)
{
    // The setting is changed first and the running desktop told afterwards, so the result does not
    // depend on a desktop being there: without one, the next start goes by the settings.
    CSettingsStore settings;
    QMap<QString, QString> pages = settings.ScreenPages();
    if (!pages.contains(name)) {
        if (why)
            *why = QStringLiteral("no page of its own is recorded for screen %1").arg(name);
        return false;
    }
    if (!settings.SetScreenPage(name, QString())) {
        if (why)
            *why = QStringLiteral("cannot write ") + settings.FileName();
        return false;
    }
    // The local copy is brought in line with what was just written, so the test below sees the
    // pages that remain. If this was the last one and there is no page for all, the work passes to
    // Disable.
    pages.remove(name);
    if (pages.isEmpty() && settings.DesktopPage().isEmpty())
        return Disable(launcher, why, notes);  // nothing left to show
    // Trimming turns "page " into "page", so the request becomes "screen NAME<TAB>page", which
    // sends the screen back to the page for all. The result of Send is not looked at, since no
    // desktop running is no failure here.
    Send(ScreenRequest(name, QString::fromLatin1(kPageRequest).trimmed()));
    return true;
}

bool CDesktopControl::Disable(CProcessLauncher& launcher, QString* why, QStringList* notes)
{
    // A step that fails adds its name here and the next steps still run, so one stubborn file or
    // tool does not keep the rest in place. The list decides the result and makes up the text in
    // why.
    QStringList failed;
    StopAll();
    QString extension;
    if (!CShellExtension(launcher).Remove(&extension))
        failed << extension;
    RemoveFile(AutostartEntryPath(), failed);
    RemoveFile(MenuEntryPath(), failed);
    CSettingsStore settings;
    if (!settings.DesktopPage().isEmpty() && !settings.SetDesktopPage(QString()))
        failed << settings.FileName();
    // keys() gives a separate list, so removing pages from the settings during the loop does not
    // disturb it.
    for (const QString& screen : settings.ScreenPages().keys())
        if (!settings.SetScreenPage(screen, QString()))
            failed << settings.FileName();

    const QJsonArray record = QJsonDocument::fromJson(RestoreRecord().toUtf8()).array();
    bool restored = true;
    // An empty command is treated as a failure too, before first() could be called on it. Each
    // failure also clears restored, which decides whether the record may be forgotten.
    const auto run = [&](const QStringList& command) {
        if (command.isEmpty() || !launcher.Run(command.first(), command.mid(1), kToolTimeoutMs)) {
            failed << QStringLiteral("the wallpaper setting (%1)").arg(command.join(QLatin1Char(' ')));
            restored = false;
        }
    };
    for (const QJsonValue& value : record) {
        if (value.isArray()) {  // an older record: the command alone
            run(ToStringList(value));
            continue;
        }
        const QJsonObject entry = value.toObject();
        const QString unrestorable = entry.value(QStringLiteral("unrestorable")).toString();
        if (!unrestorable.isEmpty()) {
            if (notes)
                *notes << QStringLiteral(
                              "the still wallpaper set through %1 cannot be taken back; the wallpaper stays as it is")
                              .arg(unrestorable);
            // Nothing can be done for such an entry, so it goes to notes and not to failed:
            // disabling can still succeed and the record can still be cleared.
            continue;
        }
        const QStringList restore = ToStringList(entry.value(QStringLiteral("restore")));
        const QStringList check = ToStringList(entry.value(QStringLiteral("check")));
        const QString setting = SettingName(check);
        // The current value must be read before the restore. If the still set '/b.png' and "ours"
        // is '/b.png', the earlier picture is put back; if the setting now reads '/c.png', it is
        // left alone and the user is told.
        const std::optional<QString> now = ReadSetting(launcher, check);
        const QJsonValue ours = entry.value(QStringLiteral("ours"));
        if (!now) {
            failed << QStringLiteral("the wallpaper setting (%1 cannot be read)").arg(setting);
            // An unreadable setting might still hold our still, so it is not overwritten blindly,
            // and the record is kept for another attempt.
            restored = false;
        } else if (!ours.isString() || *now != ours.toString()) {
            // Changed since the still was set, or never ours: the user's choice stays.
            if (notes)
                *notes << QStringLiteral(
                              "the wallpaper setting %1 was changed since the still was set; it stays as it is")
                              .arg(setting);
        } else {
            run(restore);
        }
    }
    // The record is the sole copy of the user's earlier values, so it is emptied only when no
    // restore or read failed. Settings left alone on purpose do not hold it back.
    if (restored && !record.isEmpty())
        WriteRestoreRecord(QString());
    // Plasma's own wallpaper per desktop, and the plugin we installed for this user.
    QString plasmaWhy;
    // HasRecord is asked first, so where Plasma was not touched nothing is restored and no failure
    // can arise from it.
    if (CPlasmaWallpaper::HasRecord() && !CPlasmaWallpaper::Restore(notes, &plasmaWhy))
        failed << plasmaWhy;
    if (CPlasmaLockScreen::HasRecord() && !CPlasmaLockScreen::Restore(launcher, notes, &plasmaWhy))
        failed << plasmaWhy;
    if (why && !failed.isEmpty())
        *why = QStringLiteral("cannot remove or restore ") + failed.join(QStringLiteral(", "));
    // Success depends on failed alone; entries in notes do not turn the result to false, and why
    // is left untouched on success.
    return failed.isEmpty();
}
