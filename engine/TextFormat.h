// TextFormat: the one printf-style formatter of the kit (the page templates, the installer's strings).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// Replaces each %s and %d of format with the next argument (as text; an empty one when they run
// out) and %% with one percent sign. Any other percent sequence is copied as it stands, and an
// argument is inserted as it stands: a % inside one is not expanded.
std::string FormatText(std::string_view format, const std::string_view* args, std::size_t count);

inline std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args)
{
    return FormatText(format, args.begin(), args.size());
}
