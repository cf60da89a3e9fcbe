// Small helpers shared by the subcommands.
#include "CliSupport.h"

#include "CProject.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <system_error>

int Fail(const std::string& reason)
{
    std::cerr << "glowpane: " << reason << '\n';
    return kExitFailed;
}

int UsageError(const std::string& reason, const std::string& usage)
{
    std::cerr << "glowpane: " << reason << "\nusage: " << usage << '\n';
    return kExitUsage;
}

bool WantsHelp(const std::vector<std::string>& args)
{
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& a) { return a == "-h" || a == "--help"; });
}

bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

int LoadOrFail(CProject& project, const std::string& path)
{
    if (project.Load(path))
        return kExitOk;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return Fail("cannot load '" + path + "': no such file");
    return Fail("cannot load '" + path + "': not a Glowpane project file, damaged, or unreadable");
}
