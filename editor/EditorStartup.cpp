// EditorStartup: browser engine settings and the platform environment of the editor process.
#include "EditorStartup.h"

#include "Environment.h"
#include "WebEngineSetup.h"

void PrepareEditorProcess(int& argc, char** argv) { WebEngineSetup::PrepareApplication(argc, argv); }

EditorEnvironment::EditorEnvironment(std::unique_ptr<CEnvironment> env) : m_pEnvironment(std::move(env))
{
    if (!m_pEnvironment) m_pEnvironment = std::make_unique<EditorPlatformEnvironment>();
    SetEnvironment(m_pEnvironment.get());
}

EditorEnvironment::~EditorEnvironment() { SetEnvironment(nullptr); }
