// Prepares a process for Qt WebEngine and the Ruffle player; every program calls it before QApplication exists.
#pragma once

#include <QString>

class WebEngineSetup
{
public:
    // The URL scheme that serves Ruffle's files and the pages' folders.
    static constexpr const char* SchemeName = "glowpane";

    // Registers our URL scheme, picks the Chromium switches (GPU or software rendering, sandbox only
    // off for root), sets the application attributes WebEngine needs and silences WebEngine's
    // start-up report (QT_LOGGING_RULES still decides). Call once, before QApplication.
    static void PrepareApplication(int& argc, char** argv);

    // False when WebEngine's helper process cannot be found: the browser host then shows the page's
    // background colour only, and the program keeps running.
    static bool IsAvailable();

    // True when a GPU render node is usable (GLOWPANE_GPU=0/1 overrides the probe).
    static bool HasGpu();

    // Milliseconds since PrepareApplication, for diagnostic logs.
    static qint64 Elapsed();
};
