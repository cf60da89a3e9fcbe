// Small helpers shared by the subcommands.
#include "CliSupport.h"

#include "CProject.h"
#include "GlowError.h"

#include <algorithm>
#include <charconv>
#include <iostream>

// Gives the subcommands their error lines with the matching exit codes, project loading and
// argument tests. The failure helpers return the exit code, so a command can report and leave in
// one return statement.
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

bool ParseInt(const std::string& text, long long min, long long max, long long& value)
{
    if (text.empty())
        return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    int base = 10;
    // A bare "0x" is too short for this branch; read as decimal it stops at the x and is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        begin += 2;
        base = 16;
    }
    if (begin != end && *begin == '+')
        return false;
    long long v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v, base);
    // A ptr short of end means trailing text, as in "12a". The caller's value is written only
    // after every test has passed.
    if (ec != std::errc() || ptr != end || v < min || v > max)
        return false;
    value = v;
    return true;
}
