// Small helpers shared by the subcommands.
#include "CliSupport.h"

#include "CProject.h"
#include "GlowError.h"

#include <algorithm>
#include <iostream>

int Fail(const std::string& reason)
{
    std::cerr << "glowpane: " << reason << '\n';
    return kExitFailed;
}

int Fail(const std::string& what, const CGlowError& why) { return Fail(what + ": " + why.Message()); }

int LoadProject(CProject& project, const std::string& path)
{
    if (project.Load(path))
        return kExitOk;
    return Fail("cannot load '" + path + "'", project.GetError());
}

bool IsOption(const std::string& a) { return a.size() > 1 && a[0] == '-'; }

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
