// Helpers for the engine tests: whole-file reading and
// writing, and a byte comparison that names the first differing offset.
#pragma once

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace testsupport {

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Compares two byte strings; on a difference, names the first differing offset and shows
// the text around it on both sides.
inline ::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i])
        ++i;
    auto around = [i](const std::string& s) {
        const std::size_t from = i > 40 ? i - 40 : 0;
        std::ostringstream out;
        for (std::size_t k = from; k < s.size() && k < i + 40; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[k]);
            if (k == i)
                out << "[>]";
            if (c == '\r')
                out << "\\r";
            else if (c == '\n')
                out << "\\n";
            else if (c < 0x20 || c >= 0x7f)
                out << "\\x" << std::hex << int(c) << std::dec;
            else
                out << s[k];
        }
        return out.str();
    };
    return ::testing::AssertionFailure() << "first difference at offset " << i << " (expected " << expected.size()
                                         << " bytes, got " << actual.size() << ")\n  expected: " << around(expected)
                                         << "\n  actual:   " << around(actual);
}

}  // namespace testsupport
