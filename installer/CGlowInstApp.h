// CGlowInstApp: the installer's start-up — unpacks its own package and runs the wizard.
#pragma once

#include <string>

class CGlowInstApp {
public:
    CGlowInstApp(int& argc, char** argv);

    // The whole start-up: unpacks the project and the screensaver template from the running
    // executable into the private temporary folder + "Glowpane", loads the project and runs the
    // wizard modally. Every failure ends silently, before any window is shown. Returns 0 always:
    // the program ends when this returns.
    int InitInstance();

private:
    void RunWizard(const std::string& projectFile, class CSelfExe& package, const std::string& folder);

    int& m_argc;
    char** m_argv;
};
