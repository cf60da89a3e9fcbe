// EditorStartup: browser engine settings and the platform environment of the editor process.
#include "EditorStartup.h"

#include "WebEngineSetup.h"

void PrepareEditorProcess(int& argc, char** argv) { WebEngineSetup::PrepareApplication(argc, argv); }

EditorEnvironment::EditorEnvironment(std::unique_ptr<CEnvironment> env)
    : CEnvironmentScope(env ? std::move(env) : std::make_unique<EditorPlatformEnvironment>())
{
}
