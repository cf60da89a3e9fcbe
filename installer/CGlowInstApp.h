// CGlowInstApp: the installer's start-up — unpacks its own package and runs the wizard.
#pragma once

#include <string>

class CGlowInstApp {
public:
    CGlowInstApp(int& argc, char** argv);

    // The whole start-up: unpacks the project and the screensaver template from the running
    // executable into the process's scratch folder, loads the project and runs the wizard
    // modally. Every failure before the wizard ends silently, before any window is shown.
    // Returns the exit status: 1 when the user installed and a step failed, else 0.
    int InitInstance();

private:
    int RunWizard(const std::string& projectFile, class CSelfExe& package, const std::string& folder);

    int& m_argc;
    char** m_argv;
};
