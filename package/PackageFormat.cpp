// Reading and writing the package trailer and directory entries.
#include "PackageFormat.h"

#include "CByteReader.h"

#include <cstring>

using namespace PackageFormat;

namespace {

bool HasMagic(CByteReader& reader, size_t offset)
{
    char magic[kMagicSize];
    reader.Bytes(offset, magic, kMagicSize);
    return reader.Ok() && std::memcmp(magic, kMagic, kMagicSize) == 0;
}

}  // namespace

bool ParseTrailer(const uint8_t* bytes, size_t size, PackageTrailer& trailer)
{
    CByteReader reader(bytes, size);
    if (!HasMagic(reader, kTrailerMagic))
        return false;
    trailer.reserved = reader.U32(kTrailerReserved);
    trailer.mustBeZero = reader.U32(kTrailerMustBeZero);
    trailer.count = reader.U32(kTrailerCount);
    trailer.directoryOffset = reader.U32(kTrailerDirectory);
    return reader.Ok() && trailer.mustBeZero == 0 && trailer.count >= 1 && trailer.count <= kMaxEntries;
}

bool ParseEntry(const uint8_t* bytes, size_t size, PackageEntry& entry)
{
    CByteReader reader(bytes, size);
    if (!HasMagic(reader, kEntryMagic))
        return false;
    entry.reserved = reader.U32(kEntryReserved);
    entry.one = reader.U32(kEntryOne);
    entry.size = reader.U32(kEntrySize);
    entry.offset = reader.U32(kEntryOffset);
    entry.compressed = reader.U32(kEntryCompressed);
    return reader.Ok();
}

void EncodeTrailer(const PackageTrailer& trailer, uint8_t* out)
{
    std::memcpy(out + kTrailerMagic, kMagic, kMagicSize);
    PutU32LE(out + kTrailerReserved, trailer.reserved);
    PutU32LE(out + kTrailerMustBeZero, trailer.mustBeZero);
    PutU32LE(out + kTrailerCount, trailer.count);
    PutU32LE(out + kTrailerDirectory, trailer.directoryOffset);
}

void EncodeEntry(const PackageEntry& entry, uint8_t* out)
{
    std::memcpy(out + kEntryMagic, kMagic, kMagicSize);
    PutU32LE(out + kEntryReserved, entry.reserved);
    PutU32LE(out + kEntryOne, entry.one);
    PutU32LE(out + kEntrySize, entry.size);
    PutU32LE(out + kEntryOffset, entry.offset);
    PutU32LE(out + kEntryCompressed, entry.compressed);
}
