// CPlatformFolders: where Glowpane keeps its files on this machine, read from the environment at each call.
//
//   application folder   the folder of the running executable
//   data folder          $XDG_DATA_HOME/glowpane (default ~/.local/share/glowpane), the "Windows folder"
//   wallpaper folder     <data folder>/Web/Wallpaper
//   system folder        <data folder>/system, where screensaver files go
//   temporary folder     $XDG_RUNTIME_DIR, else ${TMPDIR:-/tmp}/glowpane-<uid>, private to the user;
//                        when that name is taken by another user or unsafe, a fresh private
//                        ${TMPDIR:-/tmp}/glowpane-<uid>.XXXXXX beside it (found again by name)
//
// Every folder but the application folder is created on demand; a folder that cannot be
// created (or, for the temporary folder, is not safe to use) comes back empty.
#pragma once

#include <QString>

class CPlatformFolders {
public:
    static QString ApplicationFolder();
    static QString DataFolder();
    static QString WallpaperFolder();
    static QString SystemFolder();
    static QString TempFolder();

    // The XDG base folders (not created): $XDG_*_HOME when absolute, else below $HOME.
    static QString HomeFolder();
    static QString DataHome();
    static QString ConfigHome();
    static QString CacheHome();
    static QString AutostartFolder();  // <config home>/autostart

    // Creates path and its missing parents with mode (an existing folder is left as it is).
    static bool MakePath(const QString& path, unsigned mode = 0700);

    // Makes path (its parent must exist) a folder only the current user can use: creates it
    // with mode 0700 when missing; refuses it when it is a symbolic link or not a folder, is
    // owned by another user, or can be written by the group or others. A folder of ours that
    // others can merely read is tightened to 0700.
    static bool MakePrivateFolder(const QString& path);

private:
    static QString FallbackTempFolder(const QString& expected);
    // path is a folder (not a link) of the current user that no one else can use.
    static bool IsPrivateFolder(const QString& path);
};
