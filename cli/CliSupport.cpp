// Small helpers shared by the subcommands.
#include "CliSupport.h"

#include <algorithm>
#include <iostream>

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
