// CEnvironmentScope: installs an environment for as long as the scope lives.
//
// Every program installs the platform's environment this way at start-up, and tests install
// their own; when the scope ends, the environment that was in force before it is back.
#pragma once

#include "Environment.h"

#include <memory>

class CEnvironmentScope {
public:
    // Installs env, which must outlive the scope.
    explicit CEnvironmentScope(CEnvironment& env);
    // Installs env and keeps it until the scope ends.
    explicit CEnvironmentScope(std::unique_ptr<CEnvironment> env);
    ~CEnvironmentScope();

    CEnvironmentScope(const CEnvironmentScope&) = delete;
    CEnvironmentScope& operator=(const CEnvironmentScope&) = delete;

private:
    std::unique_ptr<CEnvironment> m_pOwned;
    CEnvironment* m_pInstalled;
    CEnvironment* m_pPrevious;
};
