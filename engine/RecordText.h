// RecordText: reading and writing the fixed character arrays of the records.
//
// A field is read up to its terminator or to the end of the array, whichever comes
// first, so an array without a terminator (as a file may hold) is never over-read.
// Writing refuses a text that does not fit instead of cutting it.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

template <std::size_t N>
std::string FieldText(const char (&field)[N])
{
    const void* nul = std::memchr(field, '\0', N);
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : N;
    return std::string(field, length);
}

// Capacity of a field in characters: its size minus the terminator.
template <std::size_t N>
constexpr std::size_t FieldCapacity(const char (&)[N])
{
    return N - 1;
}

// Stores text with its terminator and zeroes the rest of the array. Returns false and
// leaves the field unchanged when text is longer than maxChars (at most N - 1) or holds
// a NUL byte.
template <std::size_t N>
bool SetFieldText(char (&field)[N], std::string_view text, std::size_t maxChars = N - 1)
{
    if (maxChars > N - 1)
        maxChars = N - 1;
    if (text.size() > maxChars || text.find('\0') != std::string_view::npos)
        return false;
    std::memset(field, 0, N);
    if (!text.empty())
        std::memcpy(field, text.data(), text.size());
    return true;
}
