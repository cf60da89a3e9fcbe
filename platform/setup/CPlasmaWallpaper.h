// CPlasmaWallpaper: the live desktop as Plasma's own wallpaper, told to Plasma's desktop shell
// through its scripting interface (org.kde.PlasmaShell.evaluateScript on the session bus).
//
// Under Plasma, the shell's own desktop window draws the wallpaper, the icons and takes the
// desktop's clicks, so a desktop window of ours would only ever be hidden below it. Instead every
// desktop containment is given our wallpaper plugin (kPluginId, a QML package that runs the page
// itself), or, where the plugin cannot run, a still picture through Plasma's image wallpaper.
//
// Before the first change, what each containment had (its plugin and that plugin's settings) is
// recorded in settings "Desktop"/"PlasmaRestore" as a JSON array of
//   {"id": containment id, "plugin": its plugin, "config": {key: value, ...}, "ours": plugin we set}
// and disabling puts it back where the containment still shows what we set. The plugin is found
// system-wide (the package) or per user; activation copies it for the user from the application
// folder when neither exists, and records that in "Desktop"/"PlasmaPlugin" so disabling removes it.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class CPlasmaWallpaper {
public:
    static constexpr char kPluginId[] = "org.norvane.glowpane";
    static constexpr char kImagePluginId[] = "org.kde.image";
    static constexpr char kService[] = "org.kde.plasmashell";
    static constexpr char kPluginFolderName[] = "PlasmaWallpaper";  // in the application folder
    static constexpr char kRestoreValue[] = "PlasmaRestore";        // in the "Desktop" section
    static constexpr char kUserPluginValue[] = "PlasmaPlugin";      // in the "Desktop" section

    // Plasma's desktop shell answers on the session bus.
    static bool ShellRunning();

    // Runs a script in the shell; what it print()ed, or nothing (why says it) when the shell
    // does not answer or the script failed.
    static bool Evaluate(const QString& script, QString* printed = nullptr, QString* why = nullptr);

    // Makes the plugin usable for this user: the installed one, else a per-user copy of the one
    // in applicationFolder. false, with why, when it cannot run here (no plugin, no Qt 5 browser).
    static bool EnsurePlugin(const QString& applicationFolder, QString* why);
    // The per-user plugin folder (<data home>/plasma/wallpapers/<id>).
    static QString UserPluginFolder();

    // Every desktop shows the page through our plugin, which asks renderer (our desktop program;
    // empty: none) for a repeating page's loop; false with why when the shell refused.
    static bool ShowPage(const QString& page, const QString& renderer, bool pauseOnBattery, QString* why);
    // Every desktop shows picture through Plasma's image wallpaper.
    static bool ShowStill(const QString& picture, QString* why);
    // Writes one of the plugin's switches ("Paused", "PauseOnBattery") on every desktop that
    // shows it; false with why when none does or the shell refused.
    static bool WriteSwitch(const QString& key, bool on, QString* why);
    // "Plasma wallpaper" when a desktop shows our plugin, "still" when one shows our still,
    // empty otherwise (or when the shell does not answer); paused gets the user's pause.
    static QString Mode(bool* paused = nullptr);

    // Something of ours is recorded: a replaced wallpaper or a per-user plugin.
    static bool HasRecord();
    // Puts back what the desktops had where they still show what we set, removes the per-user
    // plugin we installed. notes gets the desktops left alone; false with why on a failure.
    static bool Restore(QStringList* notes, QString* why);

    // The scripts, for the tests: the selection prints the earlier settings as JSON.
    static QString SelectScript(const QString& plugin, const QJsonObject& settings);
    static QString RestoreScript(const QJsonArray& record);
};
