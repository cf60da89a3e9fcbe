// EditorStartup: what the editor's process sets up around the application object.
#pragma once

#include "CPlatformEnvironment.h"
#include "CEnvironmentScope.h"

#include <memory>

// The platform's environment as the editor uses it (tests derive from it to move folders).
using EditorPlatformEnvironment = CPlatformEnvironment;

// Before the Qt application exists: the browser engine's process settings.
void PrepareEditorProcess(int& argc, char** argv);

// Installs the platform's environment for the engine while it lives.
class EditorEnvironment : public CEnvironmentScope {
public:
    // env: the environment to install (null: the platform's own).
    explicit EditorEnvironment(std::unique_ptr<CEnvironment> env = nullptr);
};
