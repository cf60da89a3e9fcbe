// EditorStartup: what the editor's process sets up around the application object.
#pragma once

#include <memory>

class CEnvironment;

// Before the Qt application exists: the browser engine's process settings.
void PrepareEditorProcess();

// Installs the platform's environment for the engine while it lives.
class EditorEnvironment {
public:
    EditorEnvironment();
    ~EditorEnvironment();

private:
    std::unique_ptr<CEnvironment> m_pEnvironment;
};
