// ProgramBuilder: the steps that screensaver and installer building share.
//
// A program is built as a copy of a template executable with the project appended as
// package entry 0 and any further files as the entries after it. The project travels as
// the temporary project file "GlowSS.tmp" in the process's scratch folder; saving it there
// renames the project, which is intended.
//
// The program is assembled complete beside the target and renamed into place: a build that
// fails, or is killed, leaves the previous program byte-identical and runnable, and a
// program that is running while it is rebuilt keeps running from its old file.
#pragma once

#include "GlowError.h"

#include <string>
#include <vector>

class CProject;

namespace ProgramBuilder {

constexpr char kTempProjectName[] = "GlowSS.tmp";
constexpr char kScreenSaverTemplate[] = "GlowSaver.dat";  // in the application folder
constexpr char kInstallerTemplate[] = "GlowInst.dat";     // in the application folder
constexpr unsigned kProgramMode = 0755;                   // built programs start as programs

// "<scratch folder>/GlowSS.tmp"; empty when there is no scratch folder.
std::string TemporaryProjectFile();

// Builds target from templatePath (mode 0755) with the project, then each of extraEntries,
// compressed. Returns 1 once every entry was added (an unreadable extra file adds an empty
// entry and still counts); 0 with the reason in error on any failure, the target then as it
// was. A target that is the template itself is refused.
int Build(CProject& project, const std::string& target, const std::string& templatePath,
          const std::vector<std::string>& extraEntries, CGlowError& error);

}  // namespace ProgramBuilder
