// ScratchFolder: the folder of this process's own temporary files.
//
// Every program that unpacks or exports for its own use (a screensaver in any mode, the
// installer, the program builder, the editor's preview, the tool) works in a folder that
// no other process writes: "<private temporary folder>/Glowpane/<pid>.<start time>",
// created with mode 0700 on first use. Two screensavers started at the same moment (one
// per monitor, each with its own movie) therefore never share "Glowpane.htm". The folder
// is removed when the process ends normally; the first use in a later process removes the
// folders of processes that died. The files inside keep their usual names.
//
// Whether a folder's process died is told by a lock, not by its process id: the owner holds an
// flock on the file ".owner" inside its folder for as long as it lives, and the kernel lets go
// of it however the process ends. A sweeper removes a folder only once it could take that lock
// itself. A process id would mislead across PID namespaces (a sandboxed program's "2" is some
// other process out here); a lock does not. The folder is made under a temporary name with the
// lock already held, then renamed, so no sweeper ever sees it unlocked.
#pragma once

#include <string>

namespace ScratchFolder {

constexpr char kParent[] = "Glowpane";  // below the private temporary folder
constexpr char kOwnerFile[] = ".owner";  // inside each folder, locked by its process
// Set (non-empty) in the environment, the folder stays at exit, for tests that look inside
// it after a program ended; the next start sweeps it as usual.
constexpr char kKeepVariable[] = "GLOWPANE_KEEP_SCRATCH";

// The folder below the environment's temporary folder, created (and its parent's stale
// folders swept) on first use; the same folder for the rest of the process while the
// temporary folder stays the same. Empty, with errno set, when it cannot be made.
std::string Path();

// Removes every folder this process made (done at normal exit).
void RemoveAll();

// The name this process's folder gets, "<pid>.<start time>"; the start time is the one the
// kernel reports in /proc/<pid>/stat (0 when unknown).
std::string NameFor(long pid);
// True when the scratch folder at path (a name of that form, or one being made) belongs to no
// live process: its owner file's lock can be taken. A folder without an owner file (from an
// older version) counts as stale once nothing in it changed for a day.
bool IsStale(const std::string& path);

}  // namespace ScratchFolder
