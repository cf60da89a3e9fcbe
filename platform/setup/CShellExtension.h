// CShellExtension: our GNOME Shell extension (shell/gnome) put in place by activation and taken
// away by disabling.
//
// The Debian package installs it system-wide (/usr/share/gnome-shell/extensions/glowpane@glowpane);
// without the package, activation writes the copy this library carries into
// <data home>/gnome-shell/extensions/glowpane@glowpane. Either way activation adds it to the
// shell's setting org.gnome.shell enabled-extensions. A running shell loads a new per-user
// extension only at the next login; until then the desktop shows as an XWayland window.
// What activation did is recorded in settings "Desktop"/"ShellExtension" ("copied", "enabled",
// both comma-separated), so that disabling takes back exactly that: the uuid leaves
// enabled-extensions and the per-user copy goes (file by file, never through a link).
#pragma once

#include <QString>
#include <QStringList>

class CProcessLauncher;

class CShellExtension {
public:
    static constexpr char kUuid[] = "glowpane@glowpane";
    static constexpr char kRecordValue[] = "ShellExtension";  // in the "Desktop" section
    static constexpr char kResourceFolder[] = ":/glowpane/shell/gnome/glowpane@glowpane";
    static constexpr int kCommandTimeoutMs = 15000;

    explicit CShellExtension(CProcessLauncher& launcher) : m_launcher(launcher) {}

    // Installs (when no system-wide copy exists) and enables the extension; false with why when
    // something could not be done.
    bool Activate(QString* why = nullptr);
    // Takes back what Activate did; false with why (what stayed) when something did.
    bool Remove(QString* why = nullptr);

    // The system-wide copy from XDG_DATA_DIRS, empty when there is none.
    static QString SystemCopy();
    static QString UserFolder();
    // The uuids of a gsettings "as" value as gsettings prints it, and back.
    static QStringList ParseList(const QByteArray& text);
    static QString ListText(const QStringList& items);

private:
    QStringList EnabledExtensions(bool* ok) const;
    bool SetEnabledExtensions(const QStringList& uuids);

    CProcessLauncher& m_launcher;
};
