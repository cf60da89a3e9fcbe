// WebEngineSetup (stand-in until the shared widgets arrive): the browser engine's process settings.
#pragma once

#include <QtGlobal>

#include <unistd.h>

class WebEngineSetup {
public:
    static void PrepareApplication(int&, char**)
    {
        if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
};
