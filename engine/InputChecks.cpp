// InputChecks: file signatures of movies and pictures, and the grammar of a CSS length.
#include "InputChecks.h"

#include <cstdio>
#include <cstring>

namespace {

// The first bytes of the file at path; fewer when it is shorter or unreadable.
std::string Head(const std::string& path, std::size_t count)
{
    std::string bytes(count, '\0');
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return {};
    // A file shorter than count gives a smaller got, and the resize below drops the unused NULs so
    // they never count as file content.
    const std::size_t got = std::fread(&bytes[0], 1, count, f);
    std::fclose(f);
    bytes.resize(got);
    return bytes;
}

bool Readable(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // A folder opens but cannot be read: the loader names it.
    char c;
    // An empty file reads nothing yet raises no error, so it counts as readable; reading a folder
    // sets the error flag.
    const bool ok = std::fread(&c, 1, 1, f) == 1 || !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool StartsWith(const std::string& bytes, const char* prefix, std::size_t size)
{
    // The size test must come first: it keeps memcmp inside a head that came back shorter than the
    // prefix.
    return bytes.size() >= size && std::memcmp(bytes.data(), prefix, size) == 0;
}

}  // namespace

namespace InputChecks {

std::string MovieProblem(const std::string& path)
{
    if (!Readable(path))
        return {};
    const std::string head = Head(path, 3);
    if (head.empty())
        return {};  // an empty file: the loader says so
    for (const char* signature : {"FWS", "CWS", "ZWS"})
        if (StartsWith(head, signature, 3))
            return {};
    return "not a Flash movie (a Flash file begins with FWS, CWS or ZWS)";
}

std::string PictureProblem(const std::string& path)
{
    if (!Readable(path))
        return {};
    const std::string head = Head(path, 8);
    if (head.empty())
        return {};
    // Each format is compared over its own signature length, so a file holding just "BM" passes
    // while the five bytes "GIF87" do not.
    const bool known = StartsWith(head, "GIF87a", 6) || StartsWith(head, "GIF89a", 6)
        || StartsWith(head, "\xFF\xD8\xFF", 3) || StartsWith(head, "\x89PNG\r\n\x1A\n", 8) || StartsWith(head, "BM", 2);
    return known ? std::string() : "not a GIF, JPEG, PNG or BMP picture";
}

std::string LengthProblem(const std::string& text)
{
    static const char* const kUnits[] = {"",   "px", "%",  "em", "rem", "ex", "ch",   "pt",
                                         "pc", "cm", "mm", "in", "vw",  "vh", "vmin", "vmax"};
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    // Counts digits on both sides of the point, so "10." and ".5" pass while "." and "-" fail.
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    // Without this test the empty text and a bare "px" would match an entry of kUnits.
    if (digits > 0) {
        // Everything after the number must equal one unit: "10 px" leaves " px" and "1.5.2" leaves
        // ".2", and both are refused.
        std::string unit = text.substr(i);
        for (char& c : unit)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        for (const char* known : kUnits)
            if (unit == known)
                return {};
    }
    return "'" + text + "' is not a length such as 120, 120px or 10%";
}

}  // namespace InputChecks
