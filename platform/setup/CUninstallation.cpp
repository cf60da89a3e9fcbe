// CUninstallation: one installation's page, screensaver, files and shared programs taken back.
#include "CUninstallation.h"

#include "CAnchoredRemoval.h"
#include "CDesktopActivation.h"
#include "CDesktopControl.h"
#include "CIdleWatcherRegistration.h"
#include "CPlatformFolders.h"
#include "CScreenSaverRegistration.h"
#include "CSettingsStore.h"
#include "DesktopEntryText.h"
#include "PlatformFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Equal spellings match even when the file no longer exists. Different spellings match only when
// both lead to the same existing file, since canonicalFilePath() is empty for a missing one. An
// empty path matches nothing, not even another empty one.
bool SamePath(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Whether an autostart or menu entry of ours runs program.
bool EntriesRun(const QString& program)
{
    // Quoted by the rules for Exec lines, so that a path with spaces is compared in the form in
    // which an entry would hold it.
    const QByteArray quoted = DesktopEntryText::QuoteExecArgument(program).toUtf8();
    QStringList entries = {CDesktopControl::AutostartEntryPath(), CDesktopControl::MenuEntryPath(),
                           CIdleWatcherRegistration::AutostartPath()};
    const QString data = CPlatformFolders::DataHome();
    if (!data.isEmpty()) {
        const QDir menu(data + QStringLiteral("/applications"));
        // These entries are read from the folder and not from the install records, so one that is
        // still on disk keeps its program even if no record names it.
        for (const QFileInfo& info : menu.entryInfoList({QStringLiteral("glowpane-remove-*.desktop")}, QDir::Files))
            entries << info.absoluteFilePath();
    }
    return std::any_of(entries.begin(), entries.end(), [&quoted](const QString& path) {
        QByteArray text;
        // An entry that is missing or cannot be read counts as not running the program.
        return !path.isEmpty() && PlatformFiles::Read(path, &text) && text.contains("Exec=" + quoted);
    });
}

}  // namespace

CUninstallation::CUninstallation(CProcessLauncher& launcher) : m_launcher(launcher) {}

std::optional<CInstallRecord::Contents> CUninstallation::Find(const QString& name)
{
    return CInstallRecord::Read(name);
}

QString CUninstallation::Summary(const CInstallRecord::Contents& contents)
{
    QStringList parts;
    if (!contents.page.isEmpty())
        parts << QStringLiteral("takes back its wallpaper");
    if (!contents.screenSaver.isEmpty())
        parts << QStringLiteral("takes its screensaver out of the list");
    // Added without a condition, so the summary is never empty, even for an installation with
    // neither page nor screensaver.
    parts
        << QStringLiteral("deletes the %1 files it installed (a file changed since stays)").arg(contents.files.size());
    return parts.join(QStringLiteral(", "));
}

bool CUninstallation::Run(const QString& name)
{
    // Both lists describe one run only; the result and the forgetting of the record below depend
    // on m_failed starting empty.
    m_failed.clear();
    m_notes.clear();
    const std::optional<CInstallRecord::Contents> contents = Find(name);
    if (!contents) {
        m_failed << QStringLiteral("nothing is recorded as installed by \"%1\"").arg(name);
        return false;
    }
    QList<CInstallRecord::Contents> others = CInstallRecord::All();
    const QString record = CInstallRecord::RecordPath(name);
    // Compared by record path and not by name, so that two names that lead to the same record
    // count as one installation.
    others.erase(std::remove_if(others.begin(), others.end(),
                                [&record](const CInstallRecord::Contents& c) {
                                    return CInstallRecord::RecordPath(c.name) == record;
                                }),
                 others.end());

    // The desktop and the screensaver list let go of the installed files before RemoveFiles()
    // deletes them. A failure in one step does not stop the next ones; it is collected in m_failed
    // and keeps the record, so Run() can be called again.
    TakeBackWallpaper(*contents, others);
    QString reason;
    if (!contents->screenSaver.isEmpty() && !CScreenSaverRegistration::Remove(contents->screenSaver, &reason))
        m_failed << reason;
    RemoveFiles(*contents);
    // Forgotten before the programs are looked at: its own menu entry no longer runs them.
    if (m_failed.isEmpty())
        CInstallRecord::Forget(name);
    RemovePrograms(*contents, others);
    // The deepest folder first; a folder that holds anything else stays.
    QStringList folders = contents->folders;
    // A folder's path is longer than that of the folder that holds it, so sorting by length
    // empties parents in time: /a/b/c with 6 characters comes before /a/b with 4.
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : folders)
        CAnchoredRemoval::RemoveEmptyFolder(folder);
    return m_failed.isEmpty();
}

void CUninstallation::TakeBackWallpaper(const CInstallRecord::Contents& contents,
                                        const QList<CInstallRecord::Contents>& others)
{
    // Another page on the desktop is someone else's: it stays.
    if (contents.page.isEmpty() || !SamePath(CSettingsStore().DesktopPage(), contents.page))
        return;
    // Tries the other installations from the end of the list. A page whose file is gone, or that
    // cannot be shown, passes the turn to the next one.
    for (auto it = others.crbegin(); it != others.crend(); ++it)
        if (!it->page.isEmpty() && QFileInfo(it->page).isFile() && ShowPage(it->page))
            return;
    // The page shown before this installation comes second. It is not used when it is one of the
    // installation's own files, since RemoveFiles() is about to delete those.
    const QString before = contents.pageBefore;
    if (!before.isEmpty() && QFileInfo(before).isFile() && !contents.FindFile(before) && ShowPage(before))
        return;
    // Reached only when no other page could take over; then the desktop is switched off
    // altogether.
    QString reason;
    if (!CDesktopControl::Disable(m_launcher, &reason, &m_notes))
        m_failed << reason;
}

bool CUninstallation::ShowPage(const QString& page)
{
    const CDesktopActivation::Result result =
        CDesktopActivation(CPlatformFolders::ApplicationFolder(), m_launcher).Activate(page);
    // Both are needed: a page that is recorded without a program ready to show it counts as not
    // shown, and TakeBackWallpaper() looks further.
    return result.pageRecorded && result.programReady;
}

void CUninstallation::RemoveFiles(const CInstallRecord::Contents& contents)
{
    using Outcome = CAnchoredRemoval::Outcome;
    for (const CInstallRecord::File& file : contents.files) {
        // The recorded hash tells a file as installed from one the user has edited. An edited file
        // is only a note, so the record can still be forgotten, while a refused or failed one
        // keeps it. A missing file counts as done, so a repeated run passes over what the first
        // one deleted.
        switch (CAnchoredRemoval::RemoveFile(file.path, file.hash)) {
        case Outcome::Removed:
        case Outcome::Missing: break;
        case Outcome::Changed:
            m_notes << QStringLiteral("%1 was changed since it was installed; it stays").arg(file.path);
            break;
        case Outcome::Refused:
            m_failed << QStringLiteral("%1 is reached through a link or is no file; left alone").arg(file.path);
            break;
        case Outcome::Failed: m_failed << QStringLiteral("cannot delete %1").arg(file.path); break;
        }
    }
}

void CUninstallation::RemovePrograms(const CInstallRecord::Contents& contents,
                                     const QList<CInstallRecord::Contents>& others)
{
    for (const CInstallRecord::Program& program : contents.programs) {
        const bool shared = std::any_of(others.begin(), others.end(), [&program](const CInstallRecord::Contents& c) {
            return c.UsesProgram(program.path);
        });
        // A program goes only when this installation put it there, no other installation uses it
        // and no autostart or menu entry runs it. The last test also covers uses that no install
        // record knows of.
        if (!program.created || shared || EntriesRun(program.path))
            continue;
        if (CAnchoredRemoval::RemoveFile(program.path, QByteArray()) == CAnchoredRemoval::Outcome::Refused)
            m_failed << QStringLiteral("%1 is reached through a link; left alone").arg(program.path);
    }
}
