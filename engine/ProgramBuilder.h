// ProgramBuilder: the steps that screensaver and installer building share.
//
// A program is built as a copy of a template executable with the project appended as
// package entry 0 and any further files as the entries after it. The project travels as
// the temporary project file "GlowSS.tmp" in the subfolder "Glowpane" of the user's private
// temporary folder; saving it there renames the project, which is intended.
#pragma once

#include <string>
#include <vector>

class CProject;

namespace ProgramBuilder {

constexpr char kTempSubfolder[] = "Glowpane";
constexpr char kTempProjectName[] = "GlowSS.tmp";
constexpr unsigned kProgramMode = 0755;  // built programs start as programs

// "<temporary folder>/Glowpane/GlowSS.tmp", creating the subfolder (mode 0700) when missing;
// empty when there is no temporary folder or the subfolder is not a folder of its own.
std::string TemporaryProjectFile();

// Copies templatePath to target (mode 0755) and appends the project, then each of
// extraEntries, compressed. Returns 1 once the copy opened as a package and every entry
// was added (an unreadable extra file adds an empty entry and still counts); 0 on any
// write error. A created target stays behind on a later failure: empty when the project
// could not be saved, a plain copy when it could not be opened as a package. A target
// that is the template itself is refused before anything is written.
int Build(CProject& project, const std::string& target, const std::string& templatePath,
          const std::vector<std::string>& extraEntries);

}  // namespace ProgramBuilder
