// CEnvironmentScope: SetEnvironment on entry, the previous environment back on exit.
#include "CEnvironmentScope.h"

CEnvironmentScope::CEnvironmentScope(CEnvironment& env) : m_pInstalled(&env), m_pPrevious(&GetEnvironment())
{
    SetEnvironment(m_pInstalled);
}

CEnvironmentScope::CEnvironmentScope(std::unique_ptr<CEnvironment> env)
    : m_pOwned(std::move(env)), m_pInstalled(m_pOwned.get()), m_pPrevious(&GetEnvironment())
{
    SetEnvironment(m_pInstalled);
}

CEnvironmentScope::~CEnvironmentScope() { SetEnvironment(m_pPrevious); }
