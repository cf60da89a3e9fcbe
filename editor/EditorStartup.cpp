// EditorStartup: browser engine settings and the platform environment of the editor process.
#include "EditorStartup.h"

#include "CInterimEnvironment.h"
#include "CWebBrowser2.h"
#include "Environment.h"

void PrepareEditorProcess() { SetupWebEngine(); }

EditorEnvironment::EditorEnvironment() : m_pEnvironment(std::make_unique<CInterimEnvironment>())
{
    SetEnvironment(m_pEnvironment.get());
}

EditorEnvironment::~EditorEnvironment() { SetEnvironment(nullptr); }
