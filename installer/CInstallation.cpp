// CInstallation: folder, wallpaper and screensaver steps with their outcomes, the question about
// files in the way, and the record of what was installed.
#include "CInstallation.h"

#include "CAnchoredRemoval.h"
#include "CDesktopActivation.h"
#include "CDesktopControl.h"
#include "CIdleWatcherRegistration.h"
#include "CPlatformFolders.h"
#include "CProject.h"
#include "CSettingsStore.h"
#include "Environment.h"
#include "RecordText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <utility>

namespace {

constexpr char kScreenSaverExtension[] = ".scr";
constexpr char kPreviewSuffix[] = "-Preview";
constexpr int kMaxOtherNames = 99;  // "NAME (2)" to "NAME (100)"

QString Reason(const CProject& project)
{
    return QString::fromStdString(project.GetError().Message());
}

// A link whose target is gone makes exists() return false, so isSymLink() is asked as well. A
// dangling link therefore still counts as occupying its name.
bool Present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The folders CreateFolderPath will make for path: those that do not exist yet, deepest first.
int MissingLevels(QString path)
{
    // With only "/home/u" present, "/home/u/a/b" gives 2. The walk stops at the first level that
    // is there, or at "/". Run has to call this before CreateFolderPath, since afterwards nothing
    // would be missing.
    int missing = 0;
    while (path.size() > 1 && !Present(path)) {
        ++missing;
        path = QFileInfo(path).path();
    }
    return missing;
}

// What the files hold before a step writes them: path -> hash, empty for none.
QHash<QString, QByteArray> Hashes(const QStringList& paths)
{
    QHash<QString, QByteArray> hashes;
    for (const QString& path : paths)
        hashes.insert(path, Present(path) ? CAnchoredRemoval::ContentHash(path) : QByteArray());
    return hashes;
}

// Records the files of paths the step wrote: new ones, ones it changed, and ones that were ours.
void RecordWritten(CInstallRecord::Contents& record, const QStringList& paths, const QHash<QString, QByteArray>& before,
                   const CInstallRecord::Contents& previous)
{
    for (const QString& path : paths) {
        const QByteArray now = CAnchoredRemoval::ContentHash(path);
        if (now.isEmpty())
            continue;
        const QByteArray was = before.value(path);
        // A file whose content was the same before the step and that no earlier run recorded stays
        // out of the record, because nothing shows that this installation put it there.
        if (was.isEmpty() || was != now || previous.FindFile(path))
            record.SetFile({path, now});
    }
}

// A shared program the step relies on: created when it was not there or an installation that
// uses it had created it.
void RecordProgram(CInstallRecord::Contents& record, const QString& path, bool existedBefore)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    bool created = !existedBefore;
    // Another installation's claim carries over. If a first installation created the program, a
    // second one finds it already there, yet records it as created too, so the knowledge survives
    // whichever of the two records goes first.
    for (const CInstallRecord::Contents& other : CInstallRecord::All())
        for (const CInstallRecord::Program& program : other.programs)
            created = created || (program.path == path && program.created);
    for (CInstallRecord::Program& program : record.programs)
        if (program.path == path) {
            // On a repeated run the program exists beforehand, so the flag is only ever raised
            // here and an earlier true is kept.
            program.created = program.created || created;
            return;
        }
    record.programs.append({path, created});
}

// Adds the entry only if the file exists and is not yet listed, so that repeated runs, which start
// from the previous record, do not pile up duplicates.
void RecordAutostart(CInstallRecord::Contents& record, const QString& path)
{
    if (!path.isEmpty() && QFileInfo::exists(path) && !record.autostart.contains(path))
        record.autostart << path;
}

// The live desktop's page before the first installation that still has a page.
QString PageBefore(const CInstallRecord::Contents& previous, const QString& name)
{
    // An earlier run that set a page already holds the answer; by now the live setting may be this
    // installation's own page. The next choice is what another installation with a page stored,
    // and the live setting counts only when no installation has one. Records are compared by their
    // path, not by name, so this installation's own record is skipped.
    if (!previous.page.isEmpty())
        return previous.pageBefore;
    for (const CInstallRecord::Contents& other : CInstallRecord::All())
        if (!other.page.isEmpty() && CInstallRecord::RecordPath(other.name) != CInstallRecord::RecordPath(name))
            return other.pageBefore;
    return CSettingsStore().DesktopPage();
}

}  // namespace

CInstallation::CInstallation(CProject& project, QString baseName, QString templatePath)
    : m_project(project), m_strBaseName(std::move(baseName)), m_strTemplate(std::move(templatePath))
{
}

int CInstallation::CreateFolderPath(const QString& path)
{
    // Parents are made first by recursion: "/a/b/c" asks for "/a/b", which asks for "/a". The
    // check that the parent is shorter than the path ends the recursion at "/", whose parent would
    // be itself.
    QString parent = path;
    const int slash = parent.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        parent.truncate(slash);
    else if (slash == 0)
        parent = QStringLiteral("/");
    else
        parent.clear();
    if (!parent.isEmpty() && parent.size() < path.size() && !QFileInfo(parent).isDir())
        CreateFolderPath(parent);
    // The result of mkdir is ignored because it also fails for a folder that already exists; the
    // isDir() check decides instead.
    QDir().mkdir(path);
    return QFileInfo(path).isDir() ? 1 : 0;
}

// Run uses this list both to look for files in the way and to hash contents before and after the
// step, so it has to match what SetAsWallpaper writes. A file missing here would be neither asked
// about nor recorded.
QStringList CInstallation::WallpaperFiles(const QString& folder, const QString& baseName) const
{
    const ProjectRecord& record = m_project.Record();
    const QString stem = folder + QLatin1Char('/') + baseName;
    QStringList files{stem + QLatin1String(kPageExtension)};
    if (m_project.HasMovie())
        files << stem + QStringLiteral(".swf");
    if (m_project.HasBackgroundPicture())
        files << stem + QString::fromStdString(FieldText(record.backgroundExtension));
    if (m_project.HasPreviewPicture())
        files << stem + QLatin1String(kPreviewSuffix) + QString::fromStdString(FieldText(record.previewExtension));
    return files;
}

QString CInstallation::ScreenSaverFile(const QString& baseName) const
{
    QString system = QString::fromStdString(GetEnvironment().GetSystemFolder());
    if (system.isEmpty())
        return {};
    // canonicalFilePath() is empty while the folder does not exist, so the unresolved path is used
    // then. Foreign looks files up by their resolved path, which is why the target is resolved
    // where possible.
    const QString resolved = QFileInfo(system).canonicalFilePath();
    return (resolved.isEmpty() ? system : resolved) + QLatin1Char('/') + baseName
        + QLatin1String(kScreenSaverExtension);
}

QStringList CInstallation::Foreign(const QStringList& paths) const
{
    QStringList foreign;
    for (const QString& path : paths) {
        // A folder in the way is never written over: that step fails and says so.
        const QFileInfo info(path);
        if (!Present(path) || (info.isDir() && !info.isSymLink()))
            continue;
        const QString resolved = QFileInfo(path).canonicalFilePath();
        const CInstallRecord::File* ours = m_previous.FindFile(resolved);
        // A file is ours only if it is recorded, is not a link and still has the recorded content;
        // a recorded file that was edited since counts as foreign. An empty recorded hash accepts
        // any content.
        const bool same = ours && !QFileInfo(path).isSymLink()
            && (ours->hash.isEmpty() || ours->hash == CAnchoredRemoval::ContentHash(resolved));
        if (!same)
            foreign << path;
    }
    return foreign;
}

CInstallation::Result CInstallation::Run(QString folder, bool wallpaper, bool screensaver,
                                         const std::function<void(int)>& progress)
{
    Result result;
    result.wallpaper.wanted = wallpaper;
    result.screensaver.wanted = screensaver;
    result.baseName = m_strBaseName;
    // A relative folder would land wherever the installer happened to be started.
    if (folder.size() < 3 || !folder.startsWith(QLatin1Char('/')))
        return result;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // Must be loaded before the first call of Foreign, which compares against it. Without an
    // earlier record it is empty, and every existing file counts as foreign.
    m_previous = CInstallRecord::Read(m_strBaseName).value_or(CInstallRecord::Contents());

    // Files in the way that are not ours: asked about before anything is written.
    const auto planned = [&](const QString& base) {
        QStringList files = wallpaper ? WallpaperFiles(folder, base) : QStringList();
        if (screensaver)
            files << ScreenSaverFile(base);
        return files;
    };
    const QStringList foreign = Foreign(planned(m_strBaseName));
    if (!foreign.isEmpty()) {
        const Conflict answer = m_question ? m_question(foreign) : Conflict::KeepBoth;
        if (answer == Conflict::Cancel) {
            result.cancelled = true;
            return result;
        }
        // Tries n from 2 to 100 and takes the first name whose planned files are all absent or
        // ours. If "NAME (2)" came from an earlier run and is unchanged, it is used again rather
        // than moving on to "NAME (3)". With Replace the loop does not run and the base name
        // stays.
        for (int n = 2; answer == Conflict::KeepBoth && n <= kMaxOtherNames + 1; ++n) {
            const QString other = QStringLiteral("%1 (%2)").arg(m_strBaseName).arg(n);
            if (Foreign(planned(other)).isEmpty()) {
                result.baseName = other;
                break;
            }
        }
        if (answer == Conflict::KeepBoth && result.baseName == m_strBaseName) {
            result.cancelled = true;  // no free name left: nothing is replaced
            return result;
        }
    }
    const QString base = result.baseName;

    // Counted before the folders are made, because the record needs to know which levels are new.
    const int missing = MissingLevels(folder);
    if (!CreateFolderPath(folder))
        return result;
    result.folderMade = true;
    // Recorded as resolved now, so that a link put on the way later is never followed.
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    if (!resolved.isEmpty())
        folder = resolved;
    // Starting from the previous record keeps what earlier runs listed. It stays filed under
    // m_strBaseName even when the files got another name, so the next run finds it.
    CInstallRecord::Contents record = m_previous;
    record.installed = QDateTime::currentMSecsSinceEpoch();
    // The folders made now, and those above that another installation made: the last of the
    // installations that share one takes it away.
    QStringList shared;
    for (const CInstallRecord::Contents& other : CInstallRecord::All())
        if (CInstallRecord::RecordPath(other.name) != CInstallRecord::RecordPath(m_strBaseName))
            shared << other.folders;
    // Level 0 is the destination itself. With "/home/u/a/b" and 2 missing levels, "b" and "a" are
    // recorded, while "/home/u" is added only if another installation lists it.
    int level = 0;
    for (QString path = folder; path.size() > 1; path = QFileInfo(path).path(), ++level)
        if ((level < missing || shared.contains(path)) && !record.folders.contains(path))
            record.folders << path;
    if (progress)
        progress(0);

    const QString desktopProgram = CPlatformFolders::DataFolder() + QLatin1Char('/')
        + QLatin1String(CDesktopActivation::kProgramName);
    if (wallpaper) {
        const QStringList files = WallpaperFiles(folder, base);
        // The hashes, the program's presence and the former page are all taken before
        // SetAsWallpaper, which may change each of them.
        const QHash<QString, QByteArray> before = Hashes(files);
        const bool hadDesktopProgram = QFileInfo::exists(desktopProgram);
        const QString pageBefore = PageBefore(m_previous, m_strBaseName);
        const QString page = folder + QLatin1Char('/') + base;
        result.wallpaper.done = m_project.SetAsWallpaper(QFile::encodeName(page).toStdString()) != 0;
        // Read at once, since the screensaver step uses the same project and its error could take
        // the place of this one.
        if (!result.wallpaper.done)
            result.wallpaper.reason = Reason(m_project);
        // Runs even when the step failed, so that files it wrote before failing enter the record.
        RecordWritten(record, files, before, m_previous);
        if (result.wallpaper.done) {
            record.page = page + QLatin1String(kPageExtension);
            // If the former page is the very page just installed, an empty text is stored, as
            // going back to it would lead nowhere.
            record.pageBefore = pageBefore == record.page ? QString() : pageBefore;
            RecordProgram(record, desktopProgram, hadDesktopProgram);
            RecordAutostart(record, CDesktopControl::AutostartEntryPath());
        }
    }
    if (progress)
        progress(50);

    if (screensaver) {
        const QString system = QString::fromStdString(GetEnvironment().GetSystemFolder());
        // Made before ScreenSaverFile is called, so that the folder exists and its path can be
        // resolved.
        if (!system.isEmpty())
            QDir().mkpath(system);
        const QString target = ScreenSaverFile(base);
        const QHash<QString, QByteArray> before = Hashes({target});
        const QString idleProgram = CIdleWatcherRegistration::ProgramPath();
        const bool hadIdleProgram = QFileInfo::exists(idleProgram);
        // An empty target, meaning there is no system folder, short-circuits here and
        // InstallScreenSaver is not called.
        result.screensaver.done = !target.isEmpty()
            && m_project.InstallScreenSaver(QFile::encodeName(target).toStdString(),
                                            QFile::encodeName(m_strTemplate).toStdString())
                != 0;
        if (!result.screensaver.done)
            result.screensaver.reason = target.isEmpty() ? QStringLiteral("no folder for screensavers")
                                                         : Reason(m_project);
        RecordWritten(record, {target}, before, m_previous);
        if (result.screensaver.done) {
            record.screenSaver = target;
            RecordProgram(record, idleProgram, hadIdleProgram);
            RecordAutostart(record, CIdleWatcherRegistration::AutostartPath());
        }
    }
    // What can take it away again: the kept desktop program, else the screensaver itself.
    const QString program = !record.page.isEmpty() && QFileInfo(desktopProgram).isFile() ? desktopProgram
                                                                                         : record.screenSaver;
    // The page or screensaver may also stem from an earlier run, so a run in which both steps fail
    // still updates an existing installation's record.
    if (!record.page.isEmpty() || !record.screenSaver.isEmpty())
        CInstallRecord::Write(m_strBaseName, record, program);
    if (progress)
        progress(100);
    return result;
}
