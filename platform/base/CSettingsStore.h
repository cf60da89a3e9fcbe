// CSettingsStore: the user's Glowpane settings, QSettings("Norvane", "Glowpane"), with typed access.
//
// Sections and values:
//   "Settings"/"Settings"            the editor's 792-byte settings record (binary)
//   "Info"/"InternalVersion"         version text of the About box
//   "Recent File List"/"File1".."File4"
//   "Player"/"CabinetAddress", "Player"/"PluginAddress"   the two player addresses of a page
//   "Desktop"/"Page"                 the page shown as the live desktop (on every screen without its own)
//   "Desktop"/"ScreenPages"          the screens' own pages: a JSON object, output name to page path
//
// The file lives in $XDG_CONFIG_HOME/Norvane/Glowpane.conf; the folder is taken from the
// environment each time a store is opened.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class CSettingsStore {
public:
    static constexpr char kOrganization[] = "Norvane";
    static constexpr char kApplication[] = "Glowpane";

    static constexpr char kSettingsSection[] = "Settings";
    static constexpr char kSettingsValue[] = "Settings";
    static constexpr char kInfoSection[] = "Info";
    static constexpr char kInternalVersionValue[] = "InternalVersion";
    static constexpr char kRecentFileSection[] = "Recent File List";
    static constexpr char kRecentFileFormat[] = "File%1";
    static constexpr int kRecentFileCount = 4;
    static constexpr char kPlayerSection[] = "Player";
    static constexpr char kCabinetAddressValue[] = "CabinetAddress";
    static constexpr char kPluginAddressValue[] = "PluginAddress";
    static constexpr char kDesktopSection[] = "Desktop";
    static constexpr char kDesktopPageValue[] = "Page";
    static constexpr char kDesktopPauseOnBatteryValue[] = "PauseOnBattery";
    static constexpr char kDesktopScreenPagesValue[] = "ScreenPages";

    CSettingsStore();
    ~CSettingsStore();
    CSettingsStore(const CSettingsStore&) = delete;
    CSettingsStore& operator=(const CSettingsStore&) = delete;

    // The value's bytes, or nothing when the value is missing or not binary.
    std::optional<QByteArray> ReadBinary(const QString& section, const QString& name) const;
    bool WriteBinary(const QString& section, const QString& name, const QByteArray& bytes);
    QString ReadString(const QString& section, const QString& name, const QString& fallback = {}) const;
    bool WriteString(const QString& section, const QString& name, const QString& value);
    // A value of the "Desktop" section: the live desktop's pages and what it recorded to put back.
    QString DesktopValue(const char* name, const QString& fallback = {}) const;
    bool SetDesktopValue(const char* name, const QString& value);

    // The recent files, most recent first, at most four; empty names skipped.
    QStringList ReadRecentFiles() const;
    bool WriteRecentFiles(const QStringList& files);

    // The player addresses; fallback when the value is missing or empty.
    QString CabinetAddress(const QString& fallback) const;
    QString PluginAddress(const QString& fallback) const;

    QString DesktopPage() const;
    bool SetDesktopPage(const QString& pagePath);
    // The pages recorded for single screens, by output name ("HDMI-1").
    QMap<QString, QString> ScreenPages() const;
    // Records pagePath as screen's own page; an empty path forgets it.
    bool SetScreenPage(const QString& screen, const QString& pagePath);
    // Whether the live desktop rests while the computer runs on battery ("0" off; on when unset).
    bool PauseOnBattery() const;
    bool SetPauseOnBattery(bool pause);

    // The file behind the store.
    QString FileName() const;

private:
    bool Commit();
    static QString Key(const QString& section, const QString& name);

    std::unique_ptr<QSettings> m_pSettings;
};
