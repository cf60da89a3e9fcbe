// The package container: reading, appending and extracting the entries appended to an executable.
#include "CSelfExe.h"

#include "CFileReplacement.h"
#include "LargeBuffer.h"
#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <algorithm>

using namespace PackageFormat;

namespace {

// Reads exactly n bytes at offset; false on an error or when the file ends first.
bool ReadAt(int fd, uint64_t offset, void* out, size_t n)
{
    auto* p = static_cast<uint8_t*>(out);
    while (n > 0) {
        // pread takes its own offset and leaves the descriptor's position alone, so reads need no
        // particular order.
        const ssize_t got = pread(fd, p, n, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= size_t(got);
        offset += uint64_t(got);
    }
    return true;
}

// Writes exactly n bytes at offset; false on an error.
bool WriteAt(int fd, uint64_t offset, const void* data, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        const ssize_t put = pwrite(fd, p, n, off_t(offset));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        n -= size_t(put);
        offset += uint64_t(put);
    }
    return true;
}

uint64_t FileSize(int fd)
{
    struct stat st;
    // A failed fstat counts as length 0, which ReadPackage takes as a file without a package.
    return fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
}

// Opens a regular file without blocking on special files; -1 when it cannot be opened or is
// not one (errno then 0).
int OpenRegular(const std::string& path, int mode)
{
    return RegularFile::Open(path, mode);
}

// Reads the whole regular file at path.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& content)
{
    const int fd = OpenRegular(path, O_RDONLY);
    if (fd < 0)
        return false;
    struct stat st;
    // Entry sizes are 32-bit, so a longer file is refused here; AppendFile can then narrow the
    // content's size to unsigned without loss.
    bool ok = fstat(fd, &st) == 0 && uint64_t(st.st_size) <= UINT32_MAX;
    if (ok) {
        ok = SizeBuffer(content, size_t(st.st_size)) && ReadAt(fd, 0, content.data(), content.size());
    }
    close(fd);
    return ok;
}

}  // namespace

CSelfExe::CSelfExe() = default;

CSelfExe::CSelfExe(const std::string& archiveLibrary) : m_archive(archiveLibrary) {}

CSelfExe::~CSelfExe() { Close(); }

int CSelfExe::Open(const std::string& path, bool writable)
{
    Close();
    m_error.Clear();
    m_hFile = OpenRegular(path, writable ? O_RDWR : O_RDONLY);
    if (m_hFile < 0) {
        // An errno of 0 is how OpenRegular reports a path that opened but is not a regular file.
        m_error.Set(errno == 0 ? GlowErr::kNotRegular : GlowErr::kOpen, errno);
        return 0;
    }
    m_bWritable = writable;
    ReadPackage();
    return 1;
}

int CSelfExe::Close()
{
    // Every field goes back to its initial state, so closing twice is harmless. m_error is left
    // alone and can still be read after Close.
    if (m_hFile >= 0)
        close(m_hFile);
    m_hFile = -1;
    m_bWritable = false;
    m_trailer = PackageTrailer();
    m_directory.clear();
    return 1;
}

// Works backwards from the end of the file: the trailer gives the entry count and the directory's
// offset, then the directory is read. Results stay in locals until every record has parsed, so
// m_trailer and m_directory are replaced together or both stay empty.
void CSelfExe::ReadPackage()
{
    m_trailer = PackageTrailer();
    m_directory.clear();

    const uint64_t size = FileSize(m_hFile);
    uint8_t bytes[kTrailerSize];
    PackageTrailer trailer;
    // The size test comes first because size - kTrailerSize would wrap around for a file shorter
    // than a trailer.
    if (size < kTrailerSize || !ReadAt(m_hFile, size - kTrailerSize, bytes, kTrailerSize) ||
        !ParseTrailer(bytes, kTrailerSize, trailer))
        return;

    std::vector<uint8_t> records(size_t(trailer.count) * kEntryRecordSize);
    if (!ReadAt(m_hFile, trailer.directoryOffset, records.data(), records.size()))
        return;
    std::vector<PackageEntry> directory(trailer.count);
    for (size_t i = 0; i < directory.size(); ++i)
        if (!ParseEntry(records.data() + i * kEntryRecordSize, kEntryRecordSize, directory[i]))
            return;

    m_trailer = trailer;
    m_directory.swap(directory);
}

// The one place where an index is checked; the getters and ReadEntry turn its null into 0. The
// pointer refers into m_directory, so it must not be kept across Open, Close or an append.
const PackageEntry* CSelfExe::Entry(unsigned index) const
{
    return m_hFile >= 0 && index < m_directory.size() ? &m_directory[index] : nullptr;
}

unsigned CSelfExe::GetEntryCount() const { return m_trailer.count; }

unsigned CSelfExe::GetEntrySize(unsigned index) const
{
    const PackageEntry* entry = Entry(index);
    return entry ? entry->size : 0;
}

unsigned CSelfExe::GetEntryOffset(unsigned index) const
{
    const PackageEntry* entry = Entry(index);
    return entry ? entry->offset : 0;
}

unsigned CSelfExe::GetEntryFlag(unsigned index) const
{
    const PackageEntry* entry = Entry(index);
    return entry ? entry->compressed : 0;
}

unsigned CSelfExe::ReadEntry(unsigned index, std::vector<uint8_t>& buffer)
{
    // Swapping with an empty vector also releases the old capacity, which clear() would keep.
    std::vector<uint8_t>().swap(buffer);
    const PackageEntry* entry = Entry(index);
    // The sum is taken in 64 bits: offset 4294967290 plus size 10 would wrap to 4 in 32 bits and
    // pass the test.
    if (!entry || uint64_t(entry->offset) + entry->size > FileSize(m_hFile)) {
        m_error.Set(GlowErr::kBadEntry);
        return 0;
    }

    if (entry->compressed != 0) {
        const unsigned expanded = m_archive.ExpandFile(m_hFile, entry->offset, entry->size, buffer);
        if (expanded == 0 && entry->size > 0)
            m_error.Set(GlowErr::kArchive);
        return expanded;
    }
    if (!SizeBuffer(buffer, entry->size)) {
        m_error.Set(GlowErr::kMemory);
        return 0;
    }
    if (!ReadAt(m_hFile, entry->offset, buffer.data(), buffer.size())) {
        m_error.Set(GlowErr::kRead, errno);
        std::vector<uint8_t>().swap(buffer);
        return 0;
    }
    // An empty raw entry also returns 0, as a failure does; GetEntrySize tells the two apart.
    return unsigned(buffer.size());
}

unsigned CSelfExe::ExtractEntry(unsigned index, const std::string& path)
{
    // A bad index or an empty entry ends here: path is not touched and m_error is not set.
    if (GetEntrySize(index) == 0)
        return 0;
    std::vector<uint8_t> content;
    // The whole content is in memory before path is written, so an entry that cannot be read
    // leaves an existing file alone.
    if (ReadEntry(index, content) == 0)
        return 0;
    int error = 0;
    if (!CFileReplacement::WriteFile(path, content.data(), content.size(), CFileReplacement::kKeepMode, &error)) {
        m_error.Set(GlowErr::kWrite, error);
        return 0;
    }
    return unsigned(content.size());
}

unsigned CSelfExe::AppendFile(const std::string& path, bool compress)
{
    if (m_hFile < 0) {
        m_error.Set(GlowErr::kBadEntry);
        return 0;
    }
    std::vector<uint8_t> content;
    // When compression fails for whatever reason, control falls through and the file is stored
    // raw.
    if (compress && m_archive.CompressFile(path, content) && content.size() <= UINT32_MAX)
        return AppendData(unsigned(content.size()), content.data(), true);
    if (!ReadWholeFile(path, content)) {
        // An empty entry keeps the indexes of the entries appended after this one.
        const int reason = errno;
        // The reason was saved before this call because AppendData can change errno. The read
        // error is set afterwards so that it replaces anything the append reported.
        AppendData(0, nullptr, false);
        m_error.Set(GlowErr::kRead, reason);
        return 0;
    }
    return AppendData(unsigned(content.size()), content.data(), false);
}

unsigned CSelfExe::AppendData(unsigned size, const void* data, bool compressed)
{
    // Null data is accepted with size 0, which is how AppendFile adds its empty entry.
    if (m_hFile < 0 || (size > 0 && !data)) {
        m_error.Set(GlowErr::kBadEntry);
        return 0;
    }
    if (!m_bWritable) {
        m_error.Set(GlowErr::kReadOnly);
        return 0;
    }
    // A 1000th entry would make the whole package unreadable.
    if (m_directory.size() >= kMaxEntries) {
        m_error.Set(GlowErr::kTooManyEntries);
        return 0;
    }

    // The new data goes where the last entry's data ends, over the old directory and trailer.
    // That is only sound when the entries run up to the directory and the trailer ends the
    // file; anything else (bytes between them, a directory pointing elsewhere) is refused
    // rather than cut away.
    const uint64_t oldLength = FileSize(m_hFile);
    // Without a package the new data starts at the end of the host file.
    uint64_t offset = oldLength;
    if (!m_directory.empty()) {
        offset = 0;
        // The furthest end is searched for because directory order need not be file order. Entries
        // at 1000 (200 bytes) and 1200 (50 bytes) give 1250; with 56 bytes of directory and a
        // 24-byte trailer the file must be 1330 long. Appending 100 bytes then puts the directory
        // at 1350 and the new end at 1458.
        for (const PackageEntry& entry : m_directory)
            offset = std::max(offset, uint64_t(entry.offset) + entry.size);
        if (offset != m_trailer.directoryOffset ||
            uint64_t(m_trailer.directoryOffset) + m_directory.size() * kEntryRecordSize + kTrailerSize != oldLength) {
            m_error.Set(GlowErr::kPackageLayout);
            return 0;
        }
    }
    const uint64_t directoryOffset = offset + size;
    // Offsets are stored in 32 bits. Testing the end of the data covers both narrowing casts
    // below, since offset is never above directoryOffset.
    if (directoryOffset > UINT32_MAX) {
        m_error.Set(GlowErr::kTooLarge);
        return 0;
    }

    PackageEntry added;
    added.size = size;
    added.offset = uint32_t(offset);
    added.compressed = compressed ? 1 : 0;
    // The change is made on a copy, so the early returns below leave m_directory matching the
    // file.
    std::vector<PackageEntry> directory = m_directory;
    directory.push_back(added);
    PackageTrailer trailer;
    trailer.count = uint32_t(directory.size());
    trailer.directoryOffset = uint32_t(directoryOffset);

    std::vector<uint8_t> tail(directory.size() * kEntryRecordSize + kTrailerSize);
    for (size_t i = 0; i < directory.size(); ++i)
        EncodeEntry(directory[i], tail.data() + i * kEntryRecordSize);
    EncodeTrailer(trailer, tail.data() + directory.size() * kEntryRecordSize);
    const uint64_t newLength = directoryOffset + tail.size();

    // The old directory and trailer, to put back when anything fails after they are overwritten.
    std::vector<uint8_t> oldTail(size_t(oldLength - offset));
    // For a first entry there is no old tail, and nothing is read.
    if (!oldTail.empty() && !ReadAt(m_hFile, offset, oldTail.data(), oldTail.size())) {
        m_error.Set(GlowErr::kRead, errno);
        return 0;
    }
    // Claim the space first: on a full disk this fails before anything is overwritten.
    if (newLength > oldLength) {
        // posix_fallocate returns its error instead of setting errno. EOPNOTSUPP and EINVAL are
        // let through for file systems that cannot reserve space; the writes below then report a
        // full disk themselves. On other errors the file is cut back in case it was partly
        // extended.
        const int reserved = posix_fallocate(m_hFile, off_t(oldLength), off_t(newLength - oldLength));
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
            [[maybe_unused]] const int restored = ftruncate(m_hFile, off_t(oldLength));
            m_error.Set(GlowErr::kWrite, reserved);
            return 0;
        }
    }
    if (!WriteAt(m_hFile, offset, data, size) || !WriteAt(m_hFile, directoryOffset, tail.data(), tail.size()) ||
        ftruncate(m_hFile, off_t(newLength)) != 0) {
        // Saved now because the restoring calls below can overwrite errno.
        const int reason = errno;
        // Give the package back as it was: its old directory and trailer, its old length.
        WriteAt(m_hFile, offset, oldTail.data(), oldTail.size());
        [[maybe_unused]] const int restored = ftruncate(m_hFile, off_t(oldLength));
        m_error.Set(GlowErr::kWrite, reason);
        return 0;
    }
    // Memory follows only after the file is complete, and both members change together, so the
    // count and the directory stay in step.
    m_directory.swap(directory);
    m_trailer = trailer;
    // An empty entry returns 0 although it was added; GetEntryCount shows the difference.
    return size;
}

// This and the two methods after it pass straight to the binding: they need no open file and do
// not set m_error, so the return value is the only sign of failure.
int CSelfExe::CompressFile(const std::string& source, std::vector<uint8_t>& archive) const
{
    return m_archive.CompressFile(source, archive);
}

int CSelfExe::CompressFile(const uint8_t* data, size_t size, std::time_t modified,
                           std::vector<uint8_t>& archive) const
{
    return m_archive.CompressFile(data, size, modified, archive);
}

unsigned CSelfExe::ExpandFile(const uint8_t* archive, size_t size, std::vector<uint8_t>& buffer) const
{
    return m_archive.ExpandFile(archive, size, buffer);
}
