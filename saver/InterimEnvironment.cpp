// INTERIM: a private temporary folder until the platform layer's environment is in main.
#include "Environment.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class CInterimEnvironment : public CEnvironment {
public:
    std::string GetTempFolder() const override
    {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime && *runtime)
            return runtime;
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/glowpane-" +
                             std::to_string(getuid());
        mkdir(folder.c_str(), 0700);
        return folder;
    }
};
CInterimEnvironment g_env;
struct Installer {
    Installer() { SetEnvironment(&g_env); }
} g_installer;
}  // namespace

// INTERIM: the engine's CProject is not in main yet.
#include "CProject.h"
CProject::CProject() = default;
CProject::~CProject() = default;
