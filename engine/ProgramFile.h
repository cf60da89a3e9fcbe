// ProgramFile: the running program's own file, found in this one place.
//
// Every program finds what ships beside it (templates, the default movie, the guide) from its
// own file, and the screensaver and the installer read the package appended to it.
#pragma once

#include <string>

// The absolute path of the running program's file; empty when it cannot be found.
std::string ProgramFile();

// The folder holding that file, without a trailing slash; empty when unknown.
std::string ProgramFolder();
