// CShellBackground: what our GNOME Shell extension (shell/gnome) says about the live desktop.
//
// The extension shows the desktop's windows in the shell's own background and publishes, on the
// session bus, the object /org/glowpane/Shell under the name org.glowpane.Shell (interface
// org.glowpane.Shell1) with two properties, announced by PropertiesChanged:
//   Monitors  a(iiiibs)  per monitor: x, y, width, height (logical pixels), whether the desktop
//                        there is out of sight, and why ("covered", "locked", "");
//   Showing   b          our desktop windows are shown in the shell's background now.
// The answers are trusted only while the name's owner is the very connection that owns
// org.gnome.Shell: any program may take a name on the session bus, only the shell can be the
// shell's connection. Anything else reads as "no extension".
#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVariantMap>

class QDBusArgument;

class CShellBackground : public QObject {
    Q_OBJECT
public:
    struct Monitor {
        QRect geometry;
        bool covered = false;
        QString why;  // "covered", "locked", empty when in sight
    };

    static constexpr char kService[] = "org.glowpane.Shell";
    static constexpr char kPath[] = "/org/glowpane/Shell";
    static constexpr char kInterface[] = "org.glowpane.Shell1";
    static constexpr char kShellService[] = "org.gnome.Shell";
    static constexpr char kUuid[] = "glowpane@glowpane";

    explicit CShellBackground(QObject* parent = nullptr);

    // GNOME Shell runs on the session bus.
    static bool ShellRuns();

    // Our extension runs inside the shell (the owner check passed).
    bool IsPresent() const { return m_bPresent; }
    // It shows our windows in the shell's background.
    bool IsShowing() const { return m_bPresent && m_bShowing; }
    const QList<Monitor>& Monitors() const { return m_monitors; }
    // The monitor of that area: the one equal to it, else the one that holds its centre.
    const Monitor* MonitorAt(const QRect& area) const;
    // Why the extension does not run, for the status: "not loaded yet: it loads at the next
    // login", "disabled", "refused by GNOME Shell"; empty while it runs or when nobody knows.
    QString Absence() const;
    // The running shell does not know our extension (enabled or not): a copy it had not found
    // when it started loads at the next login. false when the shell does not answer.
    static bool LoadsAtNextLogin();

    // The Monitors property's value.
    static QList<Monitor> ParseMonitors(const QDBusArgument& argument);

signals:
    void Changed();

private slots:
    void OwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void PropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void Read();

    bool m_bPresent = false;
    bool m_bShowing = false;
    QList<Monitor> m_monitors;
};
