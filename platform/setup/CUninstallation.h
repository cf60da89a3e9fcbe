// CUninstallation: takes back what one installation installed, and only that.
//
// Several installations live side by side, each with its record (CInstallRecord). Removing one
//   - stops or changes the live desktop only while it shows this installation's page: the page of
//     the latest other installation with one takes over, else the page that was there before the
//     first of them, else the desktop is disabled (CDesktopControl::Disable);
//   - takes this installation's screensaver out of ~/.xscreensaver (CScreenSaverRegistration::
//     Remove: the selection moves to another remaining entry, the idle watcher to another
//     remaining screensaver, and only the last one gives the file back as it was before);
//   - deletes the files it created while they still hold what it wrote, relative to opened
//     folders and never through a link (CAnchoredRemoval); files the user changed are kept and
//     named; folders it created go when empty;
//   - deletes a shared program (GlowDesk, GlowIdle) only when an installation had created it and
//     nothing uses it any more: no other record, autostart entry or menu entry runs it;
//   - forgets the record and its "Remove" menu entry (the record stays when something failed).
#pragma once

#include "CInstallRecord.h"

#include <QString>
#include <QStringList>

#include <optional>

class CProcessLauncher;

class CUninstallation {
public:
    explicit CUninstallation(CProcessLauncher& launcher);

    // The record of name; nullopt when nothing is recorded as installed by it.
    static std::optional<CInstallRecord::Contents> Find(const QString& name);
    // What removing contents does, in one sentence for a question ("deactivates its wallpaper, ...").
    static QString Summary(const CInstallRecord::Contents& contents);

    // Removes what name installed; false when something could not be taken back (Why()).
    bool Run(const QString& name);

    QString Why() const { return m_failed.join(QStringLiteral("; ")); }
    // What was left on purpose: files changed since, a wallpaper the user chose, and so on.
    const QStringList& Notes() const { return m_notes; }

private:
    void TakeBackWallpaper(const CInstallRecord::Contents& contents, const QList<CInstallRecord::Contents>& others);
    bool ShowPage(const QString& page);
    void RemoveFiles(const CInstallRecord::Contents& contents);
    void RemovePrograms(const CInstallRecord::Contents& contents, const QList<CInstallRecord::Contents>& others);

    CProcessLauncher& m_launcher;
    QStringList m_failed;
    QStringList m_notes;
};
