// ProgramFile: the running program's file, read from the kernel's link to it.
#include "ProgramFile.h"

#include <filesystem>
#include <system_error>

std::string ProgramFile()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

std::string ProgramFolder()
{
    const std::string file = ProgramFile();
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : file.substr(0, slash);
}
