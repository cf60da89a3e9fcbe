// Small helpers shared by the subcommands: one-line failures and usage errors.
#pragma once

#include <string>
#include <vector>

class CGlowError;
class CProject;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Prints "glowpane: <reason>" on stderr and returns kExitFailed.
int Fail(const std::string& reason);
// Prints "glowpane: <reason>" and the usage line on stderr and returns kExitUsage.
int UsageError(const std::string& reason, const std::string& usage);
// Prints "glowpane: <what>: <the engine's reason>" and returns kExitFailed.
int Fail(const std::string& what, const CGlowError& why);
// Loads the project file at path; on failure prints why ("cannot load 'X': ...") and returns kExitFailed.
int LoadProject(CProject& project, const std::string& path);
// True when the argument looks like an option ("-x", "--name"); "-" alone is a plain argument.
bool IsOption(const std::string& a);
// Reads a decimal or 0x-hexadecimal whole number from min to max; false for anything else.
bool ParseInt(const std::string& text, long long min, long long max, long long& value);
// True when args hold -h or --help; the caller then prints its help and returns 0.
bool WantsHelp(const std::vector<std::string>& args);
