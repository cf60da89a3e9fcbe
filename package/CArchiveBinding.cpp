// The ZIP archive library binding: loads libzip by name; makes entry archives in memory and reads
// them from memory or from a range of the package file, never through a temporary file.
#include "CArchiveBinding.h"

#include "LargeBuffer.h"
#include "RegularFile.h"

#include <zip.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#ifndef GLOW_ARCHIVE_LIBRARY
#define GLOW_ARCHIVE_LIBRARY "libzip.so.4"
#endif

const char* const kArchiveLibrary = GLOW_ARCHIVE_LIBRARY;
const char* const kArchiveMember = "selfexe.se";

namespace {

// The most deflate can expand: one 258-byte match per two bits of compressed data.
constexpr uint64_t kMaxDeflateRatio = 1032;

// Whether a member of this method may declare size bytes for comp_size compressed bytes. Stored
// bytes are what they are. Deflate cannot expand further than kMaxDeflateRatio. The other
// methods the library may know (bzip2, LZMA, XZ) can expand almost without limit - a
// kilobyte of bzip2 holds gigabytes of zeros - so they are held to deflate's bound: content more
// repetitive than that was never written by a ZIP tool for a package entry and is refused
// before anything is allocated. Any other method is refused outright.
bool WithinExpansionBound(const zip_stat_t& st)
{
    switch (st.comp_method) {
    case ZIP_CM_STORE: return st.size == st.comp_size;
    case ZIP_CM_DEFLATE:
    case ZIP_CM_BZIP2:
    case ZIP_CM_LZMA:
    case ZIP_CM_XZ: return st.size / kMaxDeflateRatio <= st.comp_size;
    default: return false;
    }
}

// Entry points: C compresses, E expands, B both. The types come from the library's header;
// nothing is linked.
#define GLOW_ARCHIVE_ENTRY_POINTS(X) \
    X(zip_error_init, B)             \
    X(zip_error_fini, B)             \
    X(zip_source_buffer_create, B)   \
    X(zip_source_free, B)            \
    X(zip_open_from_source, B)       \
    X(zip_discard, B)                \
    X(zip_stat_index, B)             \
    X(zip_source_filep_create, B)    \
    X(zip_source_keep, C)            \
    X(zip_file_add, C)               \
    X(zip_set_file_compression, C)   \
    X(zip_file_set_mtime, C)         \
    X(zip_close, C)                  \
    X(zip_stat_init, C)              \
    X(zip_source_stat, C)            \
    X(zip_source_open, C)            \
    X(zip_source_read, C)            \
    X(zip_source_close, C)           \
    X(zip_name_locate, E)            \
    X(zip_fopen_index, E)            \
    X(zip_fread, E)                  \
    X(zip_fclose, E)

constexpr bool UsedToCompress(char group) { return group == 'B' || group == 'C'; }
constexpr bool UsedToExpand(char group) { return group == 'B' || group == 'E'; }

// An archive opened over bytes in memory, discarded (never written back) on destruction.
struct ReadArchive {
    const CArchiveBinding::Api& api;
    zip_t* za = nullptr;
    ~ReadArchive();
};

}  // namespace

struct CArchiveBinding::Input {
    const std::string* path;  // a file to read, or
    const uint8_t* data;      // size bytes in memory, dated modified
    size_t size;
    std::time_t modified;
};

struct CArchiveBinding::Api {
#define GLOW_DECLARE(name, group) decltype(&::name) name = nullptr;
    GLOW_ARCHIVE_ENTRY_POINTS(GLOW_DECLARE)
#undef GLOW_DECLARE
};

namespace {

ReadArchive::~ReadArchive()
{
    if (za)
        api.zip_discard(za);
}

// Opens size bytes at data as a ZIP archive, read-only; false when they are not one.
bool OpenInMemory(const CArchiveBinding::Api& api, const uint8_t* data, size_t size, ReadArchive& archive)
{
    zip_error_t error;
    api.zip_error_init(&error);
    zip_source_t* source = api.zip_source_buffer_create(data, size, 0, &error);
    if (source) {
        archive.za = api.zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!archive.za)
            api.zip_source_free(source);
    }
    api.zip_error_fini(&error);
    return archive.za != nullptr;
}

// Copies the whole content of a buffer source into out.
bool ReadSource(const CArchiveBinding::Api& api, zip_source_t* source, std::vector<uint8_t>& out)
{
    zip_stat_t st;
    api.zip_stat_init(&st);
    if (api.zip_source_stat(source, &st) < 0 || !(st.valid & ZIP_STAT_SIZE))
        return false;
    if (api.zip_source_open(source) < 0)
        return false;
    if (!SizeBuffer(out, st.size)) {
        api.zip_source_close(source);
        return false;
    }
    zip_uint64_t done = 0;
    while (done < st.size) {
        zip_int64_t n = api.zip_source_read(source, out.data() + done, st.size - done);
        if (n <= 0)
            break;
        done += zip_uint64_t(n);
    }
    api.zip_source_close(source);
    return done == st.size;
}

// A source reading size bytes at offset of the open file fd (size -1: to its end), through a
// stream of its own, so fd's position is not touched.
zip_source_t* FileRangeSource(const CArchiveBinding::Api& api, int fd, uint64_t offset, int64_t size)
{
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    FILE* stream = own >= 0 ? fdopen(own, "rb") : nullptr;
    if (!stream) {
        if (own >= 0)
            close(own);
        return nullptr;
    }
    zip_error_t error;
    api.zip_error_init(&error);
    zip_source_t* source = api.zip_source_filep_create(stream, offset, size, &error);
    api.zip_error_fini(&error);
    if (!source)
        fclose(stream);
    return source;
}

// Opens a regular file for reading without blocking on special files; -1 when it is not one
// or larger than a package entry can be.
int OpenSource(const std::string& path)
{
    const int fd = RegularFile::Open(path, O_RDONLY);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || uint64_t(st.st_size) > UINT32_MAX)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

CArchiveBinding::CArchiveBinding(const std::string& libraryName) : m_pApi(new Api)
{
    m_hLibrary = dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_hLibrary)
        return;
    m_bCompress = true;
    m_bExpand = true;
#define GLOW_BIND(name, group)                                                        \
    m_pApi->name = reinterpret_cast<decltype(&::name)>(dlsym(m_hLibrary, #name));     \
    if (!m_pApi->name) {                                                              \
        m_bCompress = m_bCompress && !UsedToCompress(#group[0]);                      \
        m_bExpand = m_bExpand && !UsedToExpand(#group[0]);                            \
    }
    GLOW_ARCHIVE_ENTRY_POINTS(GLOW_BIND)
#undef GLOW_BIND
}

CArchiveBinding::~CArchiveBinding()
{
    if (m_hLibrary)
        dlclose(m_hLibrary);
    delete m_pApi;
}

bool CArchiveBinding::CompressWith(const Input& input, int method, std::vector<uint8_t>& archive) const
{
    const Api& api = *m_pApi;
    zip_source_t* member = nullptr;
    if (input.path) {
        const int fd = OpenSource(*input.path);
        if (fd < 0)
            return false;
        member = FileRangeSource(api, fd, 0, -1);  // dated like the file
        close(fd);
    } else {
        zip_error_t error;
        api.zip_error_init(&error);
        member = api.zip_source_buffer_create(input.data, input.size, 0, &error);
        api.zip_error_fini(&error);
    }
    if (!member)
        return false;

    zip_error_t error;
    api.zip_error_init(&error);
    zip_source_t* target = api.zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* za = target ? api.zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    api.zip_error_fini(&error);
    if (!za) {
        if (target)
            api.zip_source_free(target);
        api.zip_source_free(member);
        return false;
    }
    api.zip_source_keep(target);  // the archive's bytes outlive the archive object

    bool ok = false;
    const zip_int64_t index = api.zip_file_add(za, kArchiveMember, member, ZIP_FL_ENC_RAW);
    if (index < 0)
        api.zip_source_free(member);
    if (index >= 0 &&
        api.zip_set_file_compression(za, zip_uint64_t(index), method, method == ZIP_CM_STORE ? 0 : kDeflateLevel) == 0 &&
        (input.path || api.zip_file_set_mtime(za, zip_uint64_t(index), input.modified, 0) == 0)) {
        ok = api.zip_close(za) == 0;
        za = nullptr;
    }
    if (za)
        api.zip_discard(za);
    ok = ok && ReadSource(api, target, archive);
    api.zip_source_free(target);
    if (!ok)
        std::vector<uint8_t>().swap(archive);
    return ok;
}

int CArchiveBinding::CompressFile(const std::string& source, std::vector<uint8_t>& archive) const
{
    return Compress(Input{&source, nullptr, 0, 0}, archive);
}

int CArchiveBinding::CompressFile(const uint8_t* data, size_t size, std::time_t modified,
                                  std::vector<uint8_t>& archive) const
{
    return Compress(Input{nullptr, data, size, modified}, archive);
}

int CArchiveBinding::Compress(const Input& input, std::vector<uint8_t>& archive) const
{
    std::vector<uint8_t>().swap(archive);
    if (!m_bCompress || !CompressWith(input, ZIP_CM_DEFLATE, archive))
        return 0;

    // Like Info-ZIP, keep data that deflating does not shrink stored.
    ReadArchive written{*m_pApi};
    zip_stat_t st;
    if (!OpenInMemory(*m_pApi, archive.data(), archive.size(), written) ||
        m_pApi->zip_stat_index(written.za, 0, 0, &st) != 0 ||
        (st.valid & (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE)) != (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE)) {
        std::vector<uint8_t>().swap(archive);
        return 0;
    }
    if (st.comp_size >= st.size && st.size > 0 && !CompressWith(input, ZIP_CM_STORE, archive))
        return 0;
    return 1;
}

unsigned CArchiveBinding::ExpandFile(const uint8_t* archive, size_t size, std::vector<uint8_t>& buffer) const
{
    std::vector<uint8_t>().swap(buffer);
    if (!m_bExpand)
        return 0;
    zip_error_t error;
    m_pApi->zip_error_init(&error);
    zip_source_t* source = m_pApi->zip_source_buffer_create(archive, size, 0, &error);
    m_pApi->zip_error_fini(&error);
    return source ? Expand(source, buffer) : 0;
}

unsigned CArchiveBinding::ExpandFile(int fd, uint64_t offset, uint64_t size, std::vector<uint8_t>& buffer) const
{
    std::vector<uint8_t>().swap(buffer);
    if (!m_bExpand || size > uint64_t(INT64_MAX))
        return 0;
    zip_source_t* source = FileRangeSource(*m_pApi, fd, offset, int64_t(size));
    return source ? Expand(source, buffer) : 0;
}

unsigned CArchiveBinding::Expand(zip_source_t* archive, std::vector<uint8_t>& buffer) const
{
    const Api& api = *m_pApi;
    ReadArchive source{api};
    zip_error_t error;
    api.zip_error_init(&error);
    source.za = api.zip_open_from_source(archive, ZIP_RDONLY, &error);
    api.zip_error_fini(&error);
    if (!source.za) {
        api.zip_source_free(archive);
        return 0;
    }

    const zip_int64_t index = api.zip_name_locate(source.za, kArchiveMember, ZIP_FL_ENC_RAW);
    zip_stat_t st;
    if (index < 0 || api.zip_stat_index(source.za, zip_uint64_t(index), 0, &st) != 0)
        return 0;
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
    if ((st.valid & needed) != needed || st.size == 0 || st.size > kMaxExpandedSize)
        return 0;
    // What the compressed bytes can possibly become bounds the allocation below.
    if (!WithinExpansionBound(st))
        return 0;

    zip_file_t* file = api.zip_fopen_index(source.za, zip_uint64_t(index), 0);
    if (!file)
        return 0;
    std::vector<uint8_t> content;
    zip_uint64_t done = 0;
    if (SizeBuffer(content, st.size)) {
        while (done < st.size) {
            const zip_int64_t n = api.zip_fread(file, content.data() + done, st.size - done);
            if (n <= 0)
                break;
            done += zip_uint64_t(n);
        }
    }
    // One more read must find the end: it fails on a wrong check value, and finds data when the
    // member expands past its declared size.
    uint8_t extra;
    const bool exact = done == st.size && api.zip_fread(file, &extra, 1) == 0;
    api.zip_fclose(file);
    if (!exact)
        return 0;
    buffer.swap(content);
    return unsigned(buffer.size());
}

bool InstallArchiveLibraries()
{
    void* library = dlopen(kArchiveLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    dlclose(library);
    return true;
}
