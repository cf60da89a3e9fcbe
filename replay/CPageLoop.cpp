// CPageLoop: reads an exported page and what it names to decide whether it repeats.
#include "CPageLoop.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

// The one handler every page carries: it only turns the context menu off.
const char kContextMenuHandler[] = "oncontextmenu=\"return false\"";

// Markup that runs code or follows an address.
const char* const kScriptMarks[] = {"<script", "javascript:", "vbscript:"};
// The letter a is matched only with white space or '>' after it, so that tags such as <abbr> do
// not count as links. The marks are lower case because they are searched for in the page's
// lower-case copy.
const char* const kLinkMarks[] = {"href", "<a ", "<a>", "<a\t", "<a\r", "<a\n", "<area", "<form"};
// Markup that moves without the movie.
const char* const kAnimatedMarks[] = {"<marquee", "<blink", "<iframe", "<frame", "<video", "<audio",
                                      "<canvas", "<svg", "@keyframes", "animation", "transition",
                                      "<meta", "<link"};

// GIF blocks: an image descriptor, an extension, the trailer.
constexpr uint8_t kGifImage = 0x2C;
constexpr uint8_t kGifExtension = 0x21;
// GifHasManyImages also uses this value for a read past the end of the bytes, which makes a
// cut-off file end like a finished one.
constexpr uint8_t kGifTrailer = 0x3B;

// False when the file cannot be opened, and out is then left as it was; an empty file succeeds
// with empty bytes.
bool ReadWhole(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Works byte by byte and keeps the length, so an offset found in the result is valid in the
// original text. The cast is needed because tolower is undefined for negative char values.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    // The size test comes first because the subtraction would otherwise wrap. The comparison
    // respects case, so callers pass text that went through Lower.
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The attribute value that starts at pos: quoted, or up to white space or '>'.
std::string ValueAt(const std::string& text, size_t pos)
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
        const size_t end = text.find(text[pos], pos + 1);
        // Without a closing quote the rest of the text is the value.
        return text.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
    }
    size_t end = pos;
    // A ')' ends the value as well, so url(bg.gif) gives bg.gif.
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '>' &&
           text[end] != ')')
        ++end;
    return text.substr(pos, end - pos);
}

// Whether a name the page uses stays inside the page's folder.
bool IsInsideName(const std::string& name)
{
    // Refusing every ':' rules out addresses with a scheme as well as drive letters.
    if (name.empty() || name[0] == '/' || name.find(':') != std::string::npos ||
        name.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        // Looks at each part between slashes. For "a/../b" the parts are "a", ".." and "b", and
        // the second refuses the name, while "a..b" is one part and passes. After the last part
        // end is the size, so start passes it and the loop ends.
        const size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// Counts the images of a GIF, stopping at two.
bool GifHasManyImages(const std::string& gif)
{
    constexpr size_t kScreenDescriptorEnd = 13; // signature 6, screen descriptor 7
    if (gif.size() < kScreenDescriptorEnd)
        return false;
    auto byte = [&](size_t at) { return at < gif.size() ? uint8_t(gif[at]) : uint8_t(kGifTrailer); };
    // The top bit says whether a table follows and the low three bits give its size, at three
    // bytes a colour. For 0xF7 that is 3 << 8, or 768 bytes; for 0x00 there is no table.
    auto colourTable = [&](uint8_t packed) { return (packed & 0x80) ? size_t(3) << ((packed & 7) + 1) : 0; };
    // Each sub-block is a length byte and that many bytes, and a zero length ends the chain. For
    // 02 AA BB 00 at offset 100 the loop moves to 103, and 104 is returned, just past the
    // terminator.
    auto skipSubBlocks = [&](size_t at) {
        while (at < gif.size() && byte(at) != 0)
            at += size_t(byte(at)) + 1;
        return at + 1;
    };
    size_t at = kScreenDescriptorEnd + colourTable(byte(10));
    int nImages = 0;
    while (at < gif.size()) {
        const uint8_t block = byte(at);
        if (block == kGifImage) {
            if (++nImages > 1)
                return true;
            at += 10 + colourTable(byte(at + 9)); // descriptor, local colour table
            at = skipSubBlocks(at + 1);           // LZW minimum code size, data
        } else if (block == kGifExtension) {
            // The introducer and the label take two bytes; the sub-blocks start after them.
            at = skipSubBlocks(at + 2);
        } else {
            // The trailer, or a byte that starts no known block, ends the count.
            break;
        }
    }
    return false;
}

} // namespace

// The leading bytes decide the format, not the file's extension.
bool CPageLoop::IsAnimatedPicture(const std::string& path)
{
    std::string bytes;
    if (!ReadWhole(path, bytes))
        return false;
    if (bytes.compare(0, 4, "GIF8") == 0)
        return GifHasManyImages(bytes);
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        // An animated PNG has an acTL chunk before its first IDAT.
        const size_t actl = bytes.find("acTL");
        // When there is no IDAT, find gives npos, and an acTL chunk still counts as coming before
        // it.
        return actl != std::string::npos && actl < bytes.find("IDAT");
    }
    if (bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WEBP") == 0)
        return bytes.find("ANIM") != std::string::npos;
    return false;
}

std::string CPageLoop::Reason() const
{
    switch (m_verdict) {
    case Verdict::kRepeats: return "repeats";
    case Verdict::kUnreadable: return "the page or a file it names cannot be read";
    case Verdict::kScript: return "the page has scripts";
    case Verdict::kLink: return "the page has links";
    case Verdict::kAnimated: return "the page has animated pictures or markup";
    case Verdict::kOutside: return "the page names files outside its folder";
    case Verdict::kMovie: return m_movie.Reason();
    case Verdict::kManyMovies: return "the page has more than one movie";
    }
    return "";
}

void CPageLoop::Check(const std::string& pagePath)
{
    std::string page;
    // A fresh object's verdict is kUnreadable, so the reset also clears what an earlier check left
    // behind.
    if (!ReadWhole(pagePath, page)) {
        *this = CPageLoop();
        return;
    }
    const size_t slash = pagePath.rfind('/');
    CheckText(page, slash == std::string::npos ? std::string(".") : pagePath.substr(0, slash));
}

void CPageLoop::CheckText(const std::string& page, const std::string& folder)
{
    *this = CPageLoop();
    m_strPage = page;
    std::string lower = Lower(page);
    // Blanked, not removed: offsets in lower stay those of the page.
    for (size_t at; (at = lower.find(kContextMenuHandler)) != std::string::npos;)
        lower.replace(at, sizeof kContextMenuHandler - 1, sizeof kContextMenuHandler - 1, ' ');
    // Both calls set the verdict when they refuse. Markup is checked first, so a page refused for
    // it has none of its files opened.
    if (FindForbidden(lower) || !CollectFiles(lower, folder))
        return;

    m_nFrames = 1;
    m_frameRate = 1;
    // CollectFiles puts the movie ahead of the pictures, so looking at the first file is enough.
    if (!m_files.empty() && EndsWith(Lower(m_files.front()), ".swf")) {
        m_movie.AnalyseFile(m_files.front());
        if (!m_movie.Repeats()) {
            // kNotMovie also covers a movie file that could not be read, hence kUnreadable here.
            // The frame count and rate still hold the still-page values of 1 at this point, so
            // they mean something only when Repeats().
            m_verdict = m_movie.GetVerdict() == CMovieLoop::Verdict::kNotMovie ? Verdict::kUnreadable
                                                                                : Verdict::kMovie;
            return;
        }
        m_nFrames = m_movie.Frames();
        m_nIntro = m_movie.Intro();
        m_frameRate = m_movie.FrameRate();
    }
    m_verdict = Verdict::kRepeats;
}

// The first group with a match decides, in the order script, link, animation. The context menu
// handler must already be blanked, or the handler pattern would match it.
bool CPageLoop::FindForbidden(const std::string& lower)
{
    // The character required before "on" keeps words that merely contain it, such as
    // "conditions=", from matching, while " onclick =" does match.
    static const std::regex handler(R"([\s"'/]on[a-z]+\s*=)");
    for (const char* mark : kScriptMarks) {
        if (lower.find(mark) != std::string::npos) {
            m_verdict = Verdict::kScript;
            return true;
        }
    }
    if (std::regex_search(lower, handler)) {
        m_verdict = Verdict::kScript;
        return true;
    }
    for (const char* mark : kLinkMarks) {
        if (lower.find(mark) != std::string::npos) {
            m_verdict = Verdict::kLink;
            return true;
        }
    }
    // These are plain substring searches, so a word like "animation" in the visible text refuses
    // the page too.
    for (const char* mark : kAnimatedMarks) {
        if (lower.find(mark) != std::string::npos) {
            m_verdict = Verdict::kAnimated;
            return true;
        }
    }
    return false;
}

// Gathers the names in src=, background=, url(...) and the movie parameter; the movie goes
// first. Names are read from the page itself (lower holds its lower-case copy for searching).
bool CPageLoop::CollectFiles(const std::string& lower, const std::string& folder)
{
    static const std::regex nameRe(R"((?:\bsrc|\bbackground|\bvalue)\s*=|url\()");
    static const std::regex movieParam(R"(<param\s+name\s*=\s*["']?movie["']?\s+value\s*=)");
    std::vector<std::string> movies;
    std::vector<std::string> pictures;
    for (auto it = std::sregex_iterator(lower.begin(), lower.end(), nameRe); it != std::sregex_iterator(); ++it) {
        const size_t pos = size_t(it->position());
        const size_t valuePos = pos + size_t(it->length());
        if (lower.compare(pos, 5, "value") == 0) {
            // Only the movie parameter's value is a file name.
            const size_t tagStart = lower.rfind('<', pos);
            std::smatch match;
            const std::string tag = lower.substr(tagStart, valuePos - tagStart);
            // The tag is cut from its '<' through the '=' after value. <param name="movie" value=
            // goes on to be read; <param name="quality" value= is skipped.
            if (!std::regex_search(tag, match, movieParam))
                continue;
        }
        // The offset comes from the lower-case copy, but the name is taken from the page to keep
        // its case for the file system.
        std::string name = ValueAt(m_strPage, valuePos);
        // ValueAt has already removed one pair of quotes; this takes off a pair nested inside it,
        // as in "'a.gif'".
        if (name.size() >= 2 && (name.front() == '"' || name.front() == '\''))
            name = name.substr(1, name.size() - 2);
        // An empty value ends up here too, and is reported as kOutside.
        if (!IsInsideName(name)) {
            m_verdict = Verdict::kOutside;
            return false;
        }
        std::vector<std::string>& list = EndsWith(Lower(name), ".swf") ? movies : pictures;
        // A movie named both in the parameter and in a src counts once, provided the two names are
        // spelled alike.
        if (std::find(list.begin(), list.end(), name) == list.end())
            list.push_back(name);
    }
    if (movies.size() > 1) {
        m_verdict = Verdict::kManyMovies;
        return false;
    }
    for (const std::string& name : movies)
        m_files.push_back(folder + "/" + name);
    for (const std::string& name : pictures) {
        const std::string path = folder + "/" + name;
        // IsAnimatedPicture answers false for an unreadable file, so the file is probed first;
        // otherwise a missing picture would pass as a still one.
        std::ifstream probe(path, std::ios::binary);
        if (!probe) {
            m_verdict = Verdict::kUnreadable;
            return false;
        }
        // SVG is refused by its name, since the signature checks do not cover it.
        if (EndsWith(Lower(name), ".svg") || IsAnimatedPicture(path)) {
            m_verdict = Verdict::kAnimated;
            return false;
        }
        m_files.push_back(path);
    }
    return true;
}
