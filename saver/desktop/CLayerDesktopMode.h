// CLayerDesktopMode: the live desktop's program on the native wlroots path — Qt off screen, a
// CDesktopSession over a CLayerDesktopView, and the control channel (page, pause, resume, status, stop) answered as
// the desktop-window path answers it; the status's mode is "layer surface".
#pragma once

#include <QString>

class CSingleInstance;

class CLayerDesktopMode {
public:
    // Runs until stopped; the process's exit code. instance: this desktop's control channel.
    static int Run(const QString& page, CSingleInstance& instance, int argc, char** argv);
};
