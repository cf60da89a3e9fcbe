// CSaverStartUp: the screensaver's start-up — its own project unpacked, loaded and exported.
//
// Runs once, in every mode, before the mode is acted on: the process's own scratch folder is
// made (ScratchFolder); when the program's own file carries a package whose entry 0 can
// hold a project file (1909 bytes or more: stored raw in at least that many bytes, or
// compressed and expanding to at least that many), that entry is written to "GlowSS.tmp"
// there, loaded and exported as "Glowpane". Nothing is shown and nothing
// stops the program: every failure just leaves m_bLoaded false, and the saver then runs
// without a page. The folder goes when the saver ends; two savers never share one.
#pragma once

#include "CProject.h"

#include <string>

class CSaverStartUp {
public:
    // Runs the set-up for the executable at ownPath.
    void Run(const std::string& ownPath);

    CProject m_project;            // the loaded project (empty when loading failed)
    bool m_bLoaded = false;        // entry 0 was extracted, loaded and exported
    std::string m_strTempFolder;   // the process's scratch folder, no trailing slash
};

// The base name of the exported page and the project file inside the temporary folder.
extern const char* const kSaverPageName;     // "Glowpane"
extern const char* const kSaverProjectFile;  // "GlowSS.tmp"
