// CFrameCache: stored loops named by what they depend on, trimmed least recently used first.
#include "CFrameCache.h"

#include "CFileReplacement.h"
#include "CLoopReader.h"
#include "CPageLoop.h"
#include "LoopFormat.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

// Nothing touches the disk here: the folder is made by Store, so the other methods must cope with
// its absence. The entry limit holds for one file in Open and Store, the total limit for the
// folder in Trim.
CFrameCache::CFrameCache(std::string folder, uint64_t entryLimit, uint64_t totalLimit)
    : m_strFolder(std::move(folder)), m_nEntryLimit(entryLimit), m_nTotalLimit(totalLimit)
{
}

std::string CFrameCache::Key(const CPageLoop& page, uint32_t width, uint32_t height, double scale)
{
    // Two independent FNV-1a streams make a 128-bit name; each file's length goes in before its
    // bytes so that moving bytes from one file to the next changes the key.
    uint64_t a = LoopFormat::Fnv1a(page.PageText().data(), page.PageText().size());
    uint64_t b = LoopFormat::Fnv1a(page.PageText().data(), page.PageText().size(), 0x84222325cbf29ce4ULL);
    // Each hash is seeded with the one before, so the order of the files counts too. One
    // unreadable file gives an empty key, which Open, Store and Remove take as no entry.
    for (const std::string& path : page.NamedFiles()) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return {};
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const uint64_t size = bytes.size();
        a = LoopFormat::Fnv1a(bytes.data(), bytes.size(), LoopFormat::Fnv1a(&size, sizeof size, a));
        b = LoopFormat::Fnv1a(bytes.data(), bytes.size(), LoopFormat::Fnv1a(&size, sizeof size, b ^ 0x5bd1e995));
    }
    // The scale in 120ths goes in only when it is not 1, so that the loops stored before scales
    // were known keep their names.
    const uint32_t scale120 = uint32_t(std::lround(scale * 120));
    const uint32_t dims[3] = {width, height, scale120};
    // At scale 1 only width and height are hashed, 8 bytes. At scale 1.5 scale120 is 180, all 12
    // bytes are hashed and the name ends in @1.5.
    const size_t dimsSize = scale120 == 120 ? 2 * sizeof(uint32_t) : sizeof dims;
    a = LoopFormat::Fnv1a(dims, dimsSize, a);
    b = LoopFormat::Fnv1a(dims, dimsSize, b);
    char name[80];
    int used = std::snprintf(name, sizeof name, "%016llx%016llx-%ux%u", static_cast<unsigned long long>(a),
                             static_cast<unsigned long long>(b), width, height);
    if (scale120 != 120)
        std::snprintf(name + used, sizeof name - size_t(used), "@%g", scale120 / 120.0);
    return name;
}

std::string CFrameCache::EntryPath(const std::string& key) const
{
    return m_strFolder + "/" + key + kSuffix;
}

// A missing entry leaves reader as it was, while a refused one leaves it empty. On success the
// file's times are set to now, and Trim orders by the modification time.
bool CFrameCache::Open(const std::string& key, CLoopReader& reader) const
{
    const std::string path = EntryPath(key);
    std::error_code error;
    if (key.empty() || !fs::is_regular_file(path, error))
        return false;
    // A refusal for whatever reason deletes the file, be it damage, a size over the limit or a
    // failed read.
    if (!reader.Open(path, m_nEntryLimit)) {
        fs::remove(path, error);
        return false;
    }
    ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0); // marks it used
    return true;
}

void CFrameCache::Remove(const std::string& key) const
{
    std::error_code error;
    if (!key.empty())
        fs::remove(EntryPath(key), error);
}

bool CFrameCache::Store(const std::string& key, const std::vector<uint8_t>& file) const
{
    std::error_code error;
    if (key.empty() || file.size() > m_nEntryLimit)
        return false;
    // The error is not looked at, as the write below decides the result.
    fs::create_directories(m_strFolder, error);
    if (!CFileReplacement::WriteFile(EntryPath(key), file.data(), file.size(), 0600))
        return false;
    Trim(key);
    return true;
}

uint64_t CFrameCache::TotalSize() const
{
    uint64_t total = 0;
    std::error_code error;
    // A folder that does not exist ends the loop before its first round, which gives 0.
    for (fs::directory_iterator it(m_strFolder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == kSuffix && it->is_regular_file(error))
            total += it->file_size(error);
    return total;
}

void CFrameCache::Trim(const std::string& keep) const
{
    struct Entry { fs::path path; fs::file_time_type used; uint64_t size; };
    std::vector<Entry> entries;
    uint64_t total = 0;
    std::error_code error;
    for (fs::directory_iterator it(m_strFolder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() != kSuffix || !it->is_regular_file(error))
            continue;
        const uint64_t size = it->file_size(error);
        total += size;
        // The kept entry counts towards the total but is no candidate, so the folder stays over
        // its limit when that entry alone exceeds it.
        if (it->path().filename() != keep + kSuffix)
            entries.push_back({it->path(), it->last_write_time(error), size});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) { return x.used < y.used; });
    // With a limit of 1024 MiB, a total of 1100 and the oldest entries at 50, 60 and 40, the first
    // two go (1050, then 990) and the third stays. A file that can't be removed leaves the total
    // as it is, so the next oldest is tried.
    for (const Entry& entry : entries) {
        if (total <= m_nTotalLimit)
            break;
        if (fs::remove(entry.path, error))
            total -= entry.size;
    }
}
