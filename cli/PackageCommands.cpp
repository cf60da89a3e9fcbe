// Package commands of the tool: list the entries of a package, read one, append a file.
#include "CliSupport.h"
#include "Commands.h"

#include "CSelfExe.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <fstream>

namespace {

// Runs the package subcommands: RunPackage picks List, Read or Append by args[0] and hands over
// the whole argument list, so their own operands start at args[1]. A handler checks its arguments,
// opens a CSelfExe on the file, works on its numbered entries and returns an exit code. List and
// Read pass false as the second argument of Open, Append passes true. List and Append share
// PrintEntry, so an appended entry is reported in the same form as a listed one.
const char* const kUsage =
    "glowpane package list FILE | read FILE INDEX | append FILE SOURCE [--compress]";

const char* const kHelp =
    "usage: glowpane package list FILE\n"
    "       glowpane package read FILE INDEX\n"
    "       glowpane package append FILE SOURCE [--compress]\n"
    "\n"
    "list    one line per entry of the package at the end of FILE:\n"
    "        INDEX STORED_SIZE OFFSET COMPRESSED (sizes and offsets in bytes, COMPRESSED 0 or 1)\n"
    "read    writes the content of entry INDEX (expanded when compressed) to standard output\n"
    "append  appends the content of SOURCE as a new entry and prints its list line;\n"
    "        --compress stores it as a ZIP archive when the archive library is present\n";

void PrintEntry(const CSelfExe& package, unsigned index)
{
    std::cout << index << ' ' << package.GetEntrySize(index) << ' ' << package.GetEntryOffset(index) << ' '
              << (package.GetEntryFlag(index) != 0 ? 1 : 0) << '\n';
}

// Accepts plain digits, since strtoul alone would also take leading blanks and a sign. The limit
// of 9 digits keeps the value at or below 999999999, which fits a 32-bit unsigned; leading zeros
// count too, so 0000000001 is refused. On failure index keeps its old value.
bool ParseIndex(const std::string& text, unsigned& index)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return false;
    index = unsigned(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

int OpenFailed(const std::string& file, const CSelfExe& package)
{
    return Fail("cannot open " + file, package.GetError());
}

int List(const Args& args)
{
    if (args.size() != 2)
        return UsageError("list takes one FILE", kUsage);
    CSelfExe package;
    if (!package.Open(args[1], false))
        return OpenFailed(args[1], package);
    for (unsigned i = 0; i < package.GetEntryCount(); ++i)
        PrintEntry(package, i);
    return kExitOk;
}

int Read(const Args& args)
{
    unsigned index = 0;
    if (args.size() != 3)
        return UsageError("read takes FILE and INDEX", kUsage);
    if (!ParseIndex(args[2], index))
        return UsageError("INDEX must be a number: " + args[2], kUsage);
    CSelfExe package;
    if (!package.Open(args[1], false))
        return OpenFailed(args[1], package);
    if (index >= package.GetEntryCount())
        return Fail(args[1] + ": no entry " + args[2] + " (the package has " +
                    std::to_string(package.GetEntryCount()) + ")");
    std::vector<uint8_t> content;
    // A result of 0 is ambiguous: the read failed, or the entry holds nothing. The stored size
    // settles it, so an entry of stored size 0 passes.
    if (package.ReadEntry(index, content) == 0 && package.GetEntrySize(index) != 0)
        return Fail(args[1] + ": entry " + args[2] + " cannot be read" +
                    (package.GetEntryFlag(index) ? " (damaged archive, or no archive library)" : " (damaged)"));
    // The flush pushes buffered bytes out here, so a late write error still becomes a failure exit
    // code.
    if (std::fwrite(content.data(), 1, content.size(), stdout) != content.size() || std::fflush(stdout) != 0)
        return Fail(std::string("cannot write the entry: ") + std::strerror(errno));
    return kExitOk;
}

int Append(const Args& args)
{
    bool compress = false;
    Args operands;
    // The option may stand before, between or after the operands; a lone "-" counts as an operand.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--compress")
            compress = true;
        else if (args[i].size() > 1 && args[i][0] == '-')
            return UsageError("unknown option " + args[i], kUsage);
        else
            operands.push_back(args[i]);
    }
    if (operands.size() != 2)
        return UsageError("append takes FILE and SOURCE", kUsage);
    const std::string& file = operands[0];
    const std::string& source = operands[1];

    CSelfExe package;
    if (!package.Open(file, true))
        return OpenFailed(file, package);
    // The old count is also the index of the new entry: with entries 0 to 2 present, the count is
    // 3 and the new entry is 3.
    const unsigned before = package.GetEntryCount();
    struct stat st;
    const bool readable = stat(source.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                          std::ifstream(source, std::ios::binary).good();
    package.AppendFile(source, compress);
    // Success is judged by the growth of the count. An unreadable source can still add an empty
    // entry, so its readability is tested separately before the append and reported after the
    // entry's line is printed.
    if (package.GetEntryCount() == before)
        return Fail("cannot append to " + file + " (the package is unchanged)", package.GetError());
    PrintEntry(package, before);
    if (!readable)
        return Fail("cannot read " + source + ": appended an empty entry " + std::to_string(before));
    return kExitOk;
}

}  // namespace

int RunPackage(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kHelp;
        return kExitOk;
    }
    if (args.empty())
        return UsageError("package needs list, read or append", kUsage);
    if (args[0] == "list")
        return List(args);
    if (args[0] == "read")
        return Read(args);
    if (args[0] == "append")
        return Append(args);
    return UsageError("unknown package command '" + args[0] + "'", kUsage);
}
