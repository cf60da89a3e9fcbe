// CScreenSaverRegistration: ~/.xscreensaver edited and replaced atomically, then the settings program.
#include "CScreenSaverRegistration.h"

#include "CFileReplacement.h"
#include "CPlatformFolders.h"
#include "CProcessLauncher.h"
#include "CXScreenSaverConfig.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

// Makes a given program the current choice in the user's XScreenSaver configuration. Install reads
// the file, lets CXScreenSaverConfig change the text, writes the result back and, if asked, starts
// a settings program. Result.index stays -1 on each return before the write has succeeded, so it
// alone tells whether the entry was registered.
CScreenSaverRegistration::CScreenSaverRegistration(CProcessLauncher& launcher) : m_launcher(launcher) {}

QString CScreenSaverRegistration::ConfigPath()
{
    const QString home = CPlatformFolders::HomeFolder();
    return home.isEmpty() ? QString() : home + QLatin1Char('/') + QLatin1String(kConfigName);
}

CScreenSaverRegistration::Result CScreenSaverRegistration::Install(const QString& program, bool openSettings)
{
    Result result;
    QString path = ConfigPath();
    if (path.isEmpty())
        return result;
    // Like XScreenSaver itself, write through a link to the file it names.
    const QFileInfo info(path);
    // A dangling link has an empty canonical path; the link's own path is then kept.
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        path = info.canonicalFilePath();

    QByteArray text;
    const bool exists = QFileInfo::exists(path);
    mode_t mode = 0644;
    if (exists) {
        QFile file(path);
        // Going on with an unreadable file would replace the user's settings with a text built
        // from nothing.
        if (!file.open(QIODevice::ReadOnly))
            return result;
        text = file.readAll();
        struct stat st {};
        // Keeps the file's permissions without the execute bits and makes sure the owner can read
        // and write: 0755 becomes 0644, 0400 becomes 0600. If stat fails, 0644 stands.
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            mode = (st.st_mode & 07777 & ~mode_t(0111)) | S_IRUSR | S_IWUSR;
    }

    CXScreenSaverConfig config(text, exists);
    const int index = config.Install(QFileInfo(program).completeBaseName(), program);
    const QByteArray bytes = config.Text();
    if (index < 0 || !CFileReplacement::WriteFile(QFile::encodeName(path).toStdString(), bytes.constData(),
                                                  static_cast<std::size_t>(bytes.size()), static_cast<int>(mode)))
        return result;
    result.index = index;
    if (!openSettings)
        return result;

    QString settings = m_launcher.FindProgram(QString::fromLatin1(kSettingsProgram));
    // The older name is tried only when the newer one is not found; with neither, the registration
    // still holds and settingsStarted stays false.
    if (settings.isEmpty())
        settings = m_launcher.FindProgram(QString::fromLatin1(kOldSettingsProgram));
    if (!settings.isEmpty())
        result.settingsStarted = m_launcher.StartDetached(settings, {});
    return result;
}
