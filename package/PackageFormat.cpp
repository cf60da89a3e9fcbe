// Reading and writing the package trailer and directory entries.
#include "PackageFormat.h"

#include "ByteReader.h"
#include "ByteWriter.h"

#include <cstring>

using namespace PackageFormat;

namespace {

// Converts the trailer and the directory entries between their byte layout and plain structs,
// seeking to a named offset for each field. Parsing checks the magic first and leaves the struct
// untouched if it is wrong; encoding writes the same offsets back, so both directions must change
// together.
bool HasMagic(ByteReader& reader, size_t offset)
{
    char magic[kMagicSize];
    reader.Seek(offset);
    reader.Bytes(magic, kMagicSize);
    return reader.Ok() && std::memcmp(magic, kMagic, kMagicSize) == 0;
}

uint32_t ReadAt(ByteReader& reader, size_t offset)
{
    reader.Seek(offset);
    return reader.U32();
}

void PutAt(ByteWriter& writer, size_t offset, uint32_t value)
{
    writer.Seek(offset);
    writer.U32(value);
}

}  // namespace

bool ParseTrailer(const uint8_t* bytes, size_t size, PackageTrailer& trailer)
{
    ByteReader reader(bytes, size);
    if (!HasMagic(reader, kTrailerMagic))
        return false;
    trailer.reserved = ReadAt(reader, kTrailerReserved);
    trailer.mustBeZero = ReadAt(reader, kTrailerMustBeZero);
    trailer.count = ReadAt(reader, kTrailerCount);
    trailer.directoryOffset = ReadAt(reader, kTrailerDirectory);
    // The fields are already filled in when this test fails, so a caller must not use the trailer
    // after false. A count of 0 or 1000 is refused, 999 passes.
    return reader.Ok() && trailer.mustBeZero == 0 && trailer.count >= 1 && trailer.count <= kMaxEntries;
}

bool ParseEntry(const uint8_t* bytes, size_t size, PackageEntry& entry)
{
    ByteReader reader(bytes, size);
    if (!HasMagic(reader, kEntryMagic))
        return false;
    entry.reserved = ReadAt(reader, kEntryReserved);
    entry.one = ReadAt(reader, kEntryOne);
    entry.size = ReadAt(reader, kEntrySize);
    entry.offset = ReadAt(reader, kEntryOffset);
    entry.compressed = ReadAt(reader, kEntryCompressed);
    // Field values are handed over as found: neither one nor compressed affects the result.
    return reader.Ok();
}

// Checks nothing: a count of 0 is written as given, and ParseTrailer would then refuse it. The
// magic and four words cover all 24 bytes, so out needs no clearing first.
void EncodeTrailer(const PackageTrailer& trailer, uint8_t* out)
{
    ByteWriter writer(out, kTrailerSize);
    writer.Seek(kTrailerMagic);
    writer.Bytes(kMagic, kMagicSize);
    PutAt(writer, kTrailerReserved, trailer.reserved);
    PutAt(writer, kTrailerMustBeZero, trailer.mustBeZero);
    PutAt(writer, kTrailerCount, trailer.count);
    PutAt(writer, kTrailerDirectory, trailer.directoryOffset);
}

void EncodeEntry(const PackageEntry& entry, uint8_t* out)
{
    ByteWriter writer(out, kEntryRecordSize);
    writer.Seek(kEntryMagic);
    writer.Bytes(kMagic, kMagicSize);
    PutAt(writer, kEntryReserved, entry.reserved);
    PutAt(writer, kEntryOne, entry.one);
    PutAt(writer, kEntrySize, entry.size);
    PutAt(writer, kEntryOffset, entry.offset);
    PutAt(writer, kEntryCompressed, entry.compressed);
}
