// CFrameCache: the folder of stored loops ($XDG_CACHE_HOME/glowpane/ in use), one file per page
// and picture size, bounded per page and in total.
//
// An entry's name is a hash of what the picture depends on: the page's bytes, the bytes of
// every file the page names, the size in device pixels and the scale the page is laid out at. A changed movie or background therefore makes a new
// entry, and the old one ages out: opening an entry marks it used, and storing one removes the
// least recently used entries until the folder is within its bound again. An entry that does
// not pass CLoopReader's checks is removed, never shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CLoopReader;
class CPageLoop;

class CFrameCache {
public:
    static constexpr uint64_t kDefaultEntryLimit = uint64_t(256) << 20;
    static constexpr uint64_t kDefaultTotalLimit = uint64_t(1) << 30;
    static constexpr const char* kSuffix = ".glwloop";

    explicit CFrameCache(std::string folder, uint64_t entryLimit = kDefaultEntryLimit,
                         uint64_t totalLimit = kDefaultTotalLimit);

    // The entry's key for a page (as checked) shown at width × height device pixels, laid out at
    // scale device pixels per page pixel (a 2560×1600 picture of a page laid out at 1280×800 is
    // not the one laid out at 2560×1600); empty when a file the page names cannot be read.
    static std::string Key(const CPageLoop& page, uint32_t width, uint32_t height, double scale = 1);
    std::string EntryPath(const std::string& key) const;

    // Opens the entry into reader; a damaged entry, or one larger than an entry may be, is
    // removed. False when there is none.
    bool Open(const std::string& key, CLoopReader& reader) const;
    // Throws the entry away: it opened but could not be shown.
    void Remove(const std::string& key) const;
    // Stores a finished loop file as the entry, then trims the folder to its bound (never
    // removing this entry). False when it is larger than one entry may be or cannot be written.
    bool Store(const std::string& key, const std::vector<uint8_t>& file) const;
    // The bytes the entries take together.
    uint64_t TotalSize() const;

    uint64_t EntryLimit() const { return m_nEntryLimit; }

private:
    void Trim(const std::string& keep) const;

    std::string m_strFolder;
    uint64_t m_nEntryLimit;
    uint64_t m_nTotalLimit;
};
