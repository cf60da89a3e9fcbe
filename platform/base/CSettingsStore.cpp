// CSettingsStore: typed values over QSettings, written through at once.
#include "CSettingsStore.h"

#include "CPlatformFolders.h"

#include <QJsonDocument>
#include <QJsonObject>

// Values live under section/name keys in one QSettings object, opened by the constructor and owned
// by the store. Most accessors go through ReadString and WriteString, while binary records and the
// recent files' writes use QSettings directly. Each setter ends in Commit, so its result tells
// whether the change reached the file; readers report no errors and give a fallback or an empty
// result. The folder has to be set before the QSettings object is made, since a path set later
// does not move an existing one.
CSettingsStore::CSettingsStore()
{
    // QSettings keeps the user folder it found first for the whole process; point it at
    // the folder the environment names now.
    const QString config = CPlatformFolders::ConfigHome();
    // Without a config home QSettings keeps the path it already has. setPath acts on the whole
    // process, so stores opened later are affected too.
    if (!config.isEmpty())
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    // This constructor implies NativeFormat and UserScope, the pair whose path was just set.
    m_pSettings = std::make_unique<QSettings>(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication));
}

CSettingsStore::~CSettingsStore() = default;

QString CSettingsStore::Key(const QString& section, const QString& name) { return section + QLatin1Char('/') + name; }

bool CSettingsStore::Commit()
{
    // setValue and remove change only memory; sync does the file access, so the status means
    // something only after it.
    m_pSettings->sync();
    return m_pSettings->status() == QSettings::NoError;
}

std::optional<QByteArray> CSettingsStore::ReadBinary(const QString& section, const QString& name) const
{
    const QVariant value = m_pSettings->value(Key(section, name));
    // The stored type decides: text typed into the file by hand reads as a string and counts as
    // missing, while an empty byte array is still a value.
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

bool CSettingsStore::WriteBinary(const QString& section, const QString& name, const QByteArray& bytes)
{
    m_pSettings->setValue(Key(section, name), bytes);
    return Commit();
}

QString CSettingsStore::ReadString(const QString& section, const QString& name, const QString& fallback) const
{
    const QVariant value = m_pSettings->value(Key(section, name));
    // Only a missing key gives the fallback; a key stored with an empty value returns the empty
    // string.
    if (!value.isValid())
        return fallback;
    // An unquoted value with commas (an address typed into the file) reads as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

bool CSettingsStore::WriteString(const QString& section, const QString& name, const QString& value)
{
    m_pSettings->setValue(Key(section, name), value);
    return Commit();
}

QStringList CSettingsStore::ReadRecentFiles() const
{
    QStringList files;
    // Gaps close up: with File1 and File3 set and File2 missing, the list has two entries.
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString file = ReadString(QString::fromLatin1(kRecentFileSection), QString::fromLatin1(kRecentFileFormat).arg(i));
        if (!file.isEmpty())
            files << file;
    }
    return files;
}

bool CSettingsStore::WriteRecentFiles(const QStringList& files)
{
    const QString section = QString::fromLatin1(kRecentFileSection);
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString key = Key(section, QString::fromLatin1(kRecentFileFormat).arg(i));
        // The size test comes first and guards the index. With two files, File3 and File4 are
        // removed, so no old names linger; names past the fourth are not stored.
        if (i <= files.size() && !files[i - 1].isEmpty())
            m_pSettings->setValue(key, files[i - 1]);
        else
            m_pSettings->remove(key);
    }
    return Commit();
}

QString CSettingsStore::CabinetAddress(const QString& fallback) const
{
    // Read without the fallback, so that a missing and an empty value both come out empty and are
    // replaced below.
    const QString value = ReadString(QString::fromLatin1(kPlayerSection), QString::fromLatin1(kCabinetAddressValue));
    return value.isEmpty() ? fallback : value;
}

QString CSettingsStore::PluginAddress(const QString& fallback) const
{
    const QString value = ReadString(QString::fromLatin1(kPlayerSection), QString::fromLatin1(kPluginAddressValue));
    return value.isEmpty() ? fallback : value;
}

QString CSettingsStore::DesktopValue(const char* name, const QString& fallback) const
{
    return ReadString(QString::fromLatin1(kDesktopSection), QString::fromLatin1(name), fallback);
}

bool CSettingsStore::SetDesktopValue(const char* name, const QString& value)
{
    return WriteString(QString::fromLatin1(kDesktopSection), QString::fromLatin1(name), value);
}

QString CSettingsStore::DesktopPage() const
{
    return DesktopValue(kDesktopPageValue);
}

bool CSettingsStore::SetDesktopPage(const QString& pagePath)
{
    return SetDesktopValue(kDesktopPageValue, pagePath);
}

QMap<QString, QString> CSettingsStore::ScreenPages() const
{
    const QString json = DesktopValue(kDesktopScreenPagesValue);
    QMap<QString, QString> pages;
    // Empty or malformed text parses to a null document, whose object is empty: the result is no
    // pages, not an error.
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!it.key().isEmpty() && !it.value().toString().isEmpty())
            pages.insert(it.key(), it.value().toString());
    return pages;
}

bool CSettingsStore::SetScreenPage(const QString& screen, const QString& pagePath)
{
    // The whole map is read, changed and written back, so entries that ScreenPages skips also
    // leave the file here.
    QMap<QString, QString> pages = ScreenPages();
    if (pagePath.isEmpty())
        pages.remove(screen);
    else
        pages.insert(screen, pagePath);
    QJsonObject object;
    for (auto it = pages.begin(); it != pages.end(); ++it)
        object.insert(it.key(), it.value());
    // With the last page gone an empty string is stored, not "{}".
    const QString json = pages.isEmpty() ? QString()
                                         : QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return SetDesktopValue(kDesktopScreenPagesValue, json);
}

bool CSettingsStore::PauseOnBattery() const
{
    // Only the exact text "0" turns this off; an empty or unknown value counts as on.
    return DesktopValue(kDesktopPauseOnBatteryValue, QStringLiteral("1")) != QLatin1String("0");
}

bool CSettingsStore::SetPauseOnBattery(bool pause)
{
    return SetDesktopValue(kDesktopPauseOnBatteryValue, pause ? QStringLiteral("1") : QStringLiteral("0"));
}

QString CSettingsStore::FileName() const { return m_pSettings->fileName(); }
