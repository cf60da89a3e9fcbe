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
    // Called after QApplication exists (a process that started without a browser and now needs
    // one), it does the same except for the application attributes, which PrepareWithoutBrowser
    // has set already.
    static void PrepareApplication(int& argc, char** argv);
    static void PrepareApplication();

    // For a process that expects to show no page (a replayed loop): call before QApplication instead
    // of PrepareApplication. Sets only the attributes that cannot be set later and, without a GPU,
    // keeps Qt from loading a software OpenGL driver for the share context WebEngine's library asks
    // for at start-up (nothing here draws with OpenGL). PrepareApplication can still follow, later.
    static void PrepareWithoutBrowser();
    // Puts back the environment PrepareWithoutBrowser changed, so that programs started from here
    // start as usual; call once QApplication exists.
    static void EndPreparationWithoutBrowser();
    // Whether PrepareApplication ran: a browser can be made.
    static bool IsPrepared();

    // False when WebEngine's helper process cannot be found: the browser host then shows the page's
    // background colour only, and the program keeps running.
    static bool IsAvailable();

    // True when a GPU render node is usable (GLOWPANE_GPU=0/1 overrides the probe).
    static bool HasGpu();

    // Milliseconds since PrepareApplication, for diagnostic logs.
    static qint64 Elapsed();
};
