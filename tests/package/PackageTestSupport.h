// Helpers for the package tests: whole-file reads and writes, shell commands.
#pragma once

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes ReadFileBytes(const std::string& path)
{
    // A path that cannot be opened yields an empty vector rather than an error, so a caller sees
    // the failure only through the contents.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// n bytes that do not compress.
inline Bytes RandomBytes(size_t n, unsigned seed = 1)
{
    // The generator's sequence is fixed by the C++ standard, so the same n and seed give the same
    // bytes in every run.
    std::mt19937 generator(seed);
    Bytes bytes(n);
    for (uint8_t& b : bytes)
        b = uint8_t(generator());
    return bytes;
}

// n bytes of repetitive text that compresses well.
inline Bytes TextLike(size_t n)
{
    static const char kWords[] = "the quick brown fox jumps over the lazy desktop wallpaper movie ";
    Bytes bytes(n);
    // The i / 13 term makes the stride 8 instead of 7 at each multiple of 13: with 64 characters,
    // i = 12 picks index 20 and i = 13 picks 28. The - 1 keeps the terminating zero out of the
    // text.
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(kWords[(i * 7 + i / 13) % (sizeof kWords - 1)]);
    return bytes;
}

inline uint32_t GetU32(const Bytes& bytes, size_t offset)
{
    // Little-endian: 01 02 00 00 reads as 513. Widening before the shift keeps a top byte of 128
    // or more out of the sign bit of int, and at() throws when the field runs past the end.
    return uint32_t(bytes.at(offset)) | uint32_t(bytes.at(offset + 1)) << 8 | uint32_t(bytes.at(offset + 2)) << 16 |
           uint32_t(bytes.at(offset + 3)) << 24;
}

inline void SetU32(Bytes& bytes, size_t offset, uint32_t value)
{
    // Lowest byte first, the order GetU32 reads; the vector is never grown.
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + size_t(i)) = uint8_t(value >> (8 * i));
}

// Runs a shell command; returns its exit status and puts its standard output in output.
inline int RunCommand(const std::string& command, std::string* output = nullptr)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char chunk[4096];
    size_t n;
    // Reading to end of file before pclose lets a command with much output finish instead of
    // blocking on a full pipe.
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        text.append(chunk, n);
    const int status = pclose(pipe);
    if (output)
        *output = text;
    // A command ended by a signal has no exit status and gives -1, as a failed popen does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool HaveCommand(const std::string& name) { return RunCommand("command -v " + name + " >/dev/null") == 0; }
