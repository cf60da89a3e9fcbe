// PackageTrailer and PackageEntry: the two records of a package appended to an executable.
//
// A packaged file is the host executable, then the stored bytes of each entry in append
// order, then the directory (one 28-byte PackageEntry per entry), then the 24-byte
// PackageTrailer as the very last bytes of the file. All integers are 32-bit little-endian;
// offsets are absolute from the beginning of the file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace PackageFormat {

// Both records begin with the ASCII characters "SELFEXE" and a zero byte.
constexpr char kMagic[] = "SELFEXE";
constexpr size_t kMagicSize = 8;
static_assert(sizeof(kMagic) == kMagicSize, "the magic is seven characters and a zero byte");

// PackageTrailer, the last 24 bytes of the file.
constexpr size_t kTrailerMagic = 0;        // 8 bytes: "SELFEXE\0"
constexpr size_t kTrailerReserved = 8;     // written as 0, ignored on reading
constexpr size_t kTrailerMustBeZero = 12;  // reserved; a package is valid only when it is 0
constexpr size_t kTrailerCount = 16;       // number of entries, 1 to kMaxEntries
constexpr size_t kTrailerDirectory = 20;   // offset of the directory
constexpr size_t kTrailerSize = 24;
static_assert(kTrailerDirectory + 4 == kTrailerSize, "PackageTrailer is 24 bytes");

// PackageEntry, one per entry in the directory.
constexpr size_t kEntryMagic = 0;       // 8 bytes: "SELFEXE\0"
constexpr size_t kEntryReserved = 8;    // reserved, 0
constexpr size_t kEntryOne = 12;        // always 1; not read
constexpr size_t kEntrySize = 16;       // number of stored bytes
constexpr size_t kEntryOffset = 20;     // offset of the stored bytes
constexpr size_t kEntryCompressed = 24; // 1: the stored bytes are a ZIP archive; 0: the content
constexpr size_t kEntryRecordSize = 28;
static_assert(kEntryCompressed + 4 == kEntryRecordSize, "PackageEntry is 28 bytes");

constexpr uint32_t kMaxEntries = 999;

}  // namespace PackageFormat

struct PackageTrailer {
    uint32_t reserved = 0;
    uint32_t mustBeZero = 0;
    uint32_t count = 0;
    uint32_t directoryOffset = 0;
};

struct PackageEntry {
    uint32_t reserved = 0;
    uint32_t one = 1;
    uint32_t size = 0;
    uint32_t offset = 0;
    uint32_t compressed = 0;
};

// Reads a trailer from kTrailerSize bytes; false when the magic is wrong, the count is not
// 1 to kMaxEntries or the must-be-zero word is not 0.
bool ParseTrailer(const uint8_t* bytes, size_t size, PackageTrailer& trailer);
// Reads one directory entry from kEntryRecordSize bytes; false when the magic is wrong.
bool ParseEntry(const uint8_t* bytes, size_t size, PackageEntry& entry);
// Write the records with their magic into kTrailerSize / kEntryRecordSize bytes at out.
void EncodeTrailer(const PackageTrailer& trailer, uint8_t* out);
void EncodeEntry(const PackageEntry& entry, uint8_t* out);
