// CPlasmaWallpaper: the plugin put in place, the desktops' wallpaper chosen, recorded and put back.
#include "CPlasmaWallpaper.h"

#include "CPlatformFolders.h"
#include "CSettingsStore.h"
#include "PlatformFiles.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Evaluate blocks its caller while the shell works, for at most these 20 seconds.
constexpr int kShellTimeoutMs = 20000;

// Turns a value into text that can stand in a script as a JavaScript literal. Quotes and
// backslashes come out escaped, so a path or setting cannot end its string early. Values put into
// the scripts as data should pass through here.
QString Json(const QJsonValue& value)
{
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // A lone string: an array of one, unwrapped.
    const QString text = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    // QJsonDocument holds only arrays and objects, hence the wrapping. The compact form has no
    // spaces around the brackets, so dropping one character at each end is exact: ["a"] has 5
    // characters, and mid(1, 3) leaves "a" with its quotes.
    return text.mid(1, text.size() - 2);
}

// The still's address, the mark of a desktop that shows our still.
QString OwnStillUrl()
{
    const QString folder = CPlatformFolders::WallpaperFolder();
    // Without a wallpaper folder the address is empty, which the scripts' ours() takes as "no
    // still of ours": no desktop with the image wallpaper then counts as ours.
    return folder.isEmpty() ? QString() : QUrl::fromLocalFile(folder + QStringLiteral("/GlowpaneStill.png")).toString();
}

// The part every script shares: whether desktop d shows what we set.
QString OursFunction()
{
    // For the image wallpaper, ours() moves the desktop's currentConfigGroup to read its picture.
    // A script that reads or writes settings after calling it must therefore set the group again.
    // Both values go in through one arg() call, which replaces in a single pass, so a percent sign
    // in the still's address is not mistaken for a place marker.
    return QStringLiteral(
               "var ownPlugin = %1, ownStill = %2;\n"
               "function ours(d) {\n"
               "  var now = d.wallpaperPlugin;\n"
               "  if (now === ownPlugin) return true;\n"
               "  if (now !== 'org.kde.image' || !ownStill) return false;\n"
               "  d.currentConfigGroup = ['Wallpaper', now, 'General'];\n"
               "  return String(d.readConfig('Image')) === ownStill;\n"
               "}\n")
        .arg(Json(QString::fromLatin1(CPlasmaWallpaper::kPluginId)), Json(OwnStillUrl()));
}

// Qt 5's QML browser, which the plugin runs the page in.
bool Qt5BrowserInstalled()
{
    QStringList roots{QStringLiteral("/usr/lib/qt5/qml")};
    // Distributions with per-architecture library folders keep the modules one level deeper, for
    // example in /usr/lib/x86_64-linux-gnu/qt5/qml.
    const QFileInfoList arches =
        QDir(QStringLiteral("/usr/lib")).entryInfoList({QStringLiteral("*-linux-*")}, QDir::Dirs);
    for (const QFileInfo& arch : arches)
        roots << arch.filePath() + QStringLiteral("/qt5/qml");
    // The module counts as installed when its qmldir file exists under one of the roots; nothing
    // is loaded to find out.
    for (const QString& root : roots)
        if (QFileInfo(root + QStringLiteral("/QtWebEngine/qmldir")).isFile())
            return true;
    return false;
}

// Copies the files of source into target that are missing or differ in size or age.
bool CopyTree(const QString& source, const QString& target)
{
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo from(it.next());
        // Keeps the part of the path below source: with source /opt/g/P, the file
        // /opt/g/P/ui/a.qml goes to target + /ui/a.qml.
        const QString to = target + from.filePath().mid(source.size());
        const QFileInfo existing(to);
        // The copy gets a newer time than its source, so an unchanged file is skipped on later
        // runs. Files that have disappeared from source are not removed from target.
        if (existing.isFile() && existing.size() == from.size() && existing.lastModified() >= from.lastModified())
            continue;
        QByteArray bytes;
        // The parent folder has to exist before the file is written. The first failure ends the
        // copying and leaves the files done so far; a later run skips those and goes on with the
        // rest.
        if (!CPlatformFolders::MakePath(existing.path(), 0755) || !PlatformFiles::Read(from.filePath(), &bytes)
            || !PlatformFiles::Replace(to, bytes, 0644))
            return false;
    }
    return true;
}

}  // namespace

bool CPlasmaWallpaper::ShellRunning()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The order matters: without a connection there may be no interface object to ask.
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(QString::fromLatin1(kService));
}

bool CPlasmaWallpaper::Evaluate(const QString& script, QString* printed, QString* why)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QStringLiteral("/PlasmaShell"),
                                                       QStringLiteral("org.kde.PlasmaShell"),
                                                       QStringLiteral("evaluateScript"));
    call << script;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kShellTimeoutMs);
    // An error reply, a timeout and a reply without a value all count as failure. printed is left
    // untouched then, and why is optional here, unlike in the methods that set it without a test.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        if (why)
            *why = QStringLiteral("Plasma's desktop shell refused the script: %1")
                       .arg(reply.errorMessage().isEmpty() ? QStringLiteral("no answer") : reply.errorMessage());
        return false;
    }
    if (printed)
        *printed = reply.arguments().first().toString();
    return true;
}

QString CPlasmaWallpaper::UserPluginFolder()
{
    const QString data = CPlatformFolders::DataHome();
    return data.isEmpty() ? QString() : data + QStringLiteral("/plasma/wallpapers/") + QLatin1String(kPluginId);
}

// Only a copy recorded as ours is refreshed from the application folder; a plugin from anywhere
// else is used as found. why must not be null.
bool CPlasmaWallpaper::EnsurePlugin(const QString& applicationFolder, QString* why)
{
    if (!Qt5BrowserInstalled()) {
        *why = QStringLiteral("Qt 5's QML browser (qml-module-qtwebengine) is not installed");
        return false;
    }
    const QString user = UserPluginFolder();
    const QString metadata = QStringLiteral("plasma/wallpapers/%1/metadata.json").arg(QLatin1String(kPluginId));
    // Finds the plugin in the user's data folder as well as in the system's, so the loop below has
    // to tell these places apart.
    const QStringList found = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, metadata);
    const bool installedByUs = !CSettingsStore().DesktopValue(kUserPluginValue).isEmpty();
    // Falls through only when nothing was found or the sole copy is the user folder's and we
    // recorded making it. That copy then goes through CopyTree again, which brings it up to date
    // with a newer application.
    for (const QString& file : found)
        if (QFileInfo(file).path() != user || !installedByUs)
            return true;  // the package's, or one the user put there
    const QString source = applicationFolder + QLatin1Char('/') + QLatin1String(kPluginFolderName);
    // The empty folder is tested by itself because source would otherwise become a path at the
    // root of the file system.
    if (applicationFolder.isEmpty() || !QFileInfo(source + QStringLiteral("/metadata.json")).isFile()) {
        *why = QStringLiteral("the Glowpane wallpaper plugin is not installed");
        return false;
    }
    if (user.isEmpty() || !CopyTree(source, user)) {
        *why = QStringLiteral("cannot copy the wallpaper plugin into %1").arg(user);
        return false;
    }
    // Written only after a complete copy. Restore deletes the user folder only on the strength of
    // this value, so it must not be set for a plugin we did not install.
    CSettingsStore().SetDesktopValue(kUserPluginValue, user);
    return true;
}

// Builds the script that puts plugin and settings on every desktop and prints what it replaced. A
// desktop that already shows ours gets the new settings but is not printed, so our own wallpaper
// never passes for the earlier one. The old settings are read before wallpaperPlugin changes. For
// instance, a desktop 1 with the image wallpaper and no Image key, given our still, is printed
// with id 1, plugin org.kde.image and Image as an empty text, so that restoring clears our
// picture.
QString CPlasmaWallpaper::SelectScript(const QString& plugin, const QJsonObject& settings)
{
    // arg() binds to the second literal only; the text from OursFunction is already filled in and
    // is not searched for place markers again.
    return OursFunction()
        + QStringLiteral(
              "var plugin = %1, settings = %2, before = [], ds = desktops();\n"
              "for (var i = 0; i < ds.length; ++i) {\n"
              "  var d = ds[i];\n"
              "  if (!ours(d)) {\n"
              "    var was = d.wallpaperPlugin, config = {};\n"
              "    d.currentConfigGroup = ['Wallpaper', was, 'General'];\n"
              "    var keys = d.configKeys;\n"
              "    for (var k = 0; k < keys.length; ++k) config[keys[k]] = d.readConfig(keys[k]);\n"
              // Keys we write that were unset (at their default, which is empty for the image
              // wallpaper's picture) are put back empty.
              "    if (was === plugin) for (var key0 in settings) if (!(key0 in config)) config[key0] = '';\n"
              "    before.push({id: d.id, plugin: was, config: config});\n"
              "  }\n"
              "  d.wallpaperPlugin = plugin;\n"
              "  d.currentConfigGroup = ['Wallpaper', plugin, 'General'];\n"
              "  for (var key in settings) d.writeConfig(key, settings[key]);\n"
              "}\n"
              "print(JSON.stringify(before));\n")
              .arg(Json(plugin), Json(settings));
}

// Builds the script that undoes a selection, matching desktops to the record by id. With 1 and 2
// recorded and 1 and 3 present, 1 gets its old plugin and settings, 2 is skipped, and 3 gets the
// image wallpaper if it shows ours. A recorded desktop the user has changed is marked done as
// well, so the last loop does not touch it; its id is printed for the notes.
QString CPlasmaWallpaper::RestoreScript(const QJsonArray& record)
{
    return OursFunction()
        + QStringLiteral(
              "var record = %1, left = [], done = {}, ds = desktops();\n"
              "for (var r = 0; r < record.length; ++r) {\n"
              "  var rec = record[r], d = null;\n"
              "  for (var i = 0; i < ds.length; ++i) if (ds[i].id === rec.id) d = ds[i];\n"
              "  if (!d) continue;\n"
              "  done[rec.id] = true;\n"
              "  if (!ours(d)) { left.push(rec.id); continue; }\n"
              "  d.wallpaperPlugin = rec.plugin;\n"
              "  d.currentConfigGroup = ['Wallpaper', rec.plugin, 'General'];\n"
              "  for (var key in rec.config) d.writeConfig(key, rec.config[key]);\n"
              "}\n"
              // A desktop that came after the record (a new screen) gets Plasma's own picture.
              "for (var j = 0; j < ds.length; ++j)\n"
              "  if (!done[ds[j].id] && ours(ds[j])) ds[j].wallpaperPlugin = 'org.kde.image';\n"
              "print(JSON.stringify(left));\n")
              .arg(Json(record));
}

namespace {

// Runs a selection and adds what it replaced to the record (desktops recorded already keep theirs).
bool Select(const QString& plugin, const QJsonObject& settings, QString* why)
{
    QString printed;
    if (!CPlasmaWallpaper::Evaluate(CPlasmaWallpaper::SelectScript(plugin, settings), &printed, why))
        return false;
    QJsonParseError error{};
    const QJsonDocument before = QJsonDocument::fromJson(printed.toUtf8(), &error);
    // The shell can answer the call and still return text that is not our JSON array, so a reply
    // alone does not prove that the script ran. The first 200 characters of that text go into the
    // message.
    if (error.error != QJsonParseError::NoError || !before.isArray()) {
        *why = QStringLiteral("Plasma's desktop shell did not run the script: %1").arg(printed.left(200));
        return false;
    }
    // A missing or unreadable record parses as an empty array, which makes this the first
    // selection.
    QJsonArray record =
        QJsonDocument::fromJson(CSettingsStore().DesktopValue(CPlasmaWallpaper::kRestoreValue).toUtf8()).array();
    // With desktop 1 recorded and 1 and 4 printed, only 4 is added. Desktop 1 keeps its first
    // entry even if the user chose something else in between, so Restore goes back to the state
    // before our first change.
    for (const QJsonValue& entry : before.array()) {
        bool known = false;
        for (const QJsonValue& old : record)
            known = known || old.toObject().value(QStringLiteral("id")) == entry.toObject().value(QStringLiteral("id"));
        if (!known)
            record.append(entry);
    }
    // Stored even when nothing was added. An empty array becomes "[]", which is not an empty
    // value, so HasRecord is true from here on and Restore will still deal with desktops that show
    // ours.
    if (!CSettingsStore().SetDesktopValue(CPlasmaWallpaper::kRestoreValue, Json(record))) {
        *why = QStringLiteral("cannot record Plasma's earlier wallpaper");
        return false;
    }
    return true;
}

}  // namespace

// Does not check that the plugin can run; EnsurePlugin does that. Paused is written as false, so
// giving a page ends a pause the user had set.
bool CPlasmaWallpaper::ShowPage(const QString& page, const QString& renderer, bool pauseOnBattery, QString* why)
{
    // Stamp: the same page exported again is loaded again.
    const QJsonObject settings{{QStringLiteral("Page"), QUrl::fromLocalFile(page).toString()},
                               {QStringLiteral("Renderer"), renderer},
                               {QStringLiteral("Paused"), false},
                               {QStringLiteral("PauseOnBattery"), pauseOnBattery},
                               {QStringLiteral("Stamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    return Select(QString::fromLatin1(kPluginId), settings, why);
}

bool CPlasmaWallpaper::ShowStill(const QString& picture, QString* why)
{
    // Mode and Restore recognise a still only by the address from OwnStillUrl. picture must be
    // that file, or the desktop will be taken for one the user has changed.
    return Select(QString::fromLatin1(kImagePluginId),
                  {{QStringLiteral("Image"), QUrl::fromLocalFile(picture).toString()}}, why);
}

bool CPlasmaWallpaper::WriteSwitch(const QString& key, bool on, QString* why)
{
    QString printed;
    // The script counts the desktops it wrote to, since the shell's answer alone would not show
    // whether any of them has the plugin.
    const QString script = QStringLiteral(
                               "var n = 0, ds = desktops();\n"
                               "for (var i = 0; i < ds.length; ++i) if (ds[i].wallpaperPlugin === %1) {\n"
                               "  ds[i].currentConfigGroup = ['Wallpaper', %1, 'General'];\n"
                               "  ds[i].writeConfig(%2, %3); ++n;\n"
                               "}\n"
                               "print(n);\n")
                               .arg(Json(QString::fromLatin1(kPluginId)), Json(key),
                                    on ? QStringLiteral("true") : QStringLiteral("false"));
    if (!Evaluate(script, &printed, why))
        return false;
    // Text that is not a number also converts to 0 and is reported in the same way.
    if (printed.toInt() == 0) {
        if (why)
            *why = QStringLiteral("no Plasma desktop shows the Glowpane wallpaper");
        return false;
    }
    return true;
}

// With several desktops, one showing the plugin outweighs those showing the still, whatever their
// order, and one paused desktop makes the whole paused. When the shell is absent or fails, paused
// keeps the caller's value, so it should be set beforehand.
QString CPlasmaWallpaper::Mode(bool* paused)
{
    if (!ShellRunning())
        return {};
    QString printed;
    const QString script = OursFunction()
        + QStringLiteral("var mode = '', paused = false, ds = desktops();\n"
                         "for (var i = 0; i < ds.length; ++i) {\n"
                         "  if (ds[i].wallpaperPlugin === ownPlugin) {\n"
                         "    mode = 'Plasma wallpaper';\n"
                         "    ds[i].currentConfigGroup = ['Wallpaper', ownPlugin, 'General'];\n"
                         "    paused = paused || String(ds[i].readConfig('Paused')) === 'true';\n"
                         "  } else if (!mode && ours(ds[i])) mode = 'still';\n"
                         "}\n"
                         "print(mode + '\\t' + paused);\n");
    if (!Evaluate(script, &printed))
        return {};
    // The answer is the mode, a tab and the flag: "Plasma wallpaper", tab, "true" gives the mode
    // from section 0 and the pause from section 1.
    if (paused)
        *paused = printed.section(QLatin1Char('\t'), 1) == QLatin1String("true");
    return printed.section(QLatin1Char('\t'), 0, 0);
}

bool CPlasmaWallpaper::HasRecord()
{
    // The two are recorded separately: a plugin may have been copied without a wallpaper having
    // been replaced, and the other way round.
    return !CSettingsStore().DesktopValue(kRestoreValue).isEmpty()
        || !CSettingsStore().DesktopValue(kUserPluginValue).isEmpty();
}

// Desktops first, plugin folder second, so that the plugin's files are not removed while desktops
// still use them. Each record is cleared only after its own step, so a failed Restore can be
// called again and carries on where it stopped. why must not be null; notes may be.
bool CPlasmaWallpaper::Restore(QStringList* notes, QString* why)
{
    const QString recorded = CSettingsStore().DesktopValue(kRestoreValue);
    if (!recorded.isEmpty()) {
        const QJsonArray record = QJsonDocument::fromJson(recorded.toUtf8()).array();
        QString printed;
        // Leaves with both records intact, so the wallpaper can be put back in a later Plasma
        // session.
        if (!ShellRunning()) {
            *why = QStringLiteral("Plasma's desktop shell is not running: its wallpaper cannot be put back now");
            return false;
        }
        if (!Evaluate(RestoreScript(record), &printed, why))
            return false;
        const QJsonArray left = QJsonDocument::fromJson(printed.toUtf8()).array();
        for (const QJsonValue& id : left)
            if (notes)
                *notes << QStringLiteral("the wallpaper of Plasma desktop %1 was changed since; it stays as it is")
                              .arg(id.toInt());
        // Cleared even if some desktops were left alone: those now belong to the user and are not
        // tried again.
        CSettingsStore().SetDesktopValue(kRestoreValue, QString());
    }
    const QString user = CSettingsStore().DesktopValue(kUserPluginValue);
    if (!user.isEmpty()) {
        // Only the folder we made, and only while it still holds our plugin.
        QByteArray metadata;
        // removeRecursively is reached only when the three tests before it pass. If the folder is
        // another one, is gone or no longer names our plugin, nothing is deleted and the record is
        // simply dropped below; only a failed removal keeps it.
        if (user == UserPluginFolder() && PlatformFiles::Read(user + QStringLiteral("/metadata.json"), &metadata)
            && metadata.contains(kPluginId) && !QDir(user).removeRecursively()) {
            *why = QStringLiteral("cannot remove the wallpaper plugin %1").arg(user);
            return false;
        }
        CSettingsStore().SetDesktopValue(kUserPluginValue, QString());
    }
    return true;
}
