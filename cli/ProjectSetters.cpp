// ProjectSetters: texts, numbers, colours, pictures and the caption, each checked before it is stored.
#include "ProjectSetters.h"

#include "CliSupport.h"
#include "CProject.h"
#include "InputChecks.h"
#include "RecordText.h"

#include <filesystem>
#include <limits>

namespace {

// A value for a message: quoted, shortened when long.
std::string Quoted(const std::string& v)
{
    // Up to 40 characters are shown whole; a longer value is cut to 37 plus three dots, which is
    // 40 again between the quotes.
    return v.size() <= 40 ? "'" + v + "'" : "'" + v.substr(0, 37) + "...'";
}

// Makes a setter for one character array of the record. The array size N is deduced from the
// member pointer, while maxChars is the limit passed on to SetFieldText. The lambda captures both
// by copy, so it can outlive this call.
template <std::size_t N>
Setter TextSetter(char (ProjectRecord::*field)[N], std::size_t maxChars)
{
    return [field, maxChars](CProject& p, const std::string& v) -> std::string {
        // A refusal is explained afterwards: a NUL byte in the value is named first, otherwise the
        // length is blamed. The length is v.size(), a count of bytes, so an accented letter in
        // UTF-8 counts as two.
        if (!SetFieldText(p.Record().*field, v, maxChars))
            return v.find('\0') != std::string::npos
                       ? "the value holds a NUL byte"
                       : Quoted(v) + " is " + std::to_string(v.size()) + " characters long; at most " +
                             std::to_string(maxChars) + " fit";
        return {};
    };
}

// Makes a setter that checks the range while the number is still a long long and then lets apply
// store it. The callers' lambdas narrow the value with a cast, so min and max must lie within the
// range of the field's type; 0 to 1 for a std::uint8_t is fine.
template <typename Apply>
Setter NumberSetter(long long min, long long max, Apply apply)
{
    return [min, max, apply](CProject& p, const std::string& v) -> std::string {
        long long n = 0;
        if (!ParseInt(v, min, max, n))
            return "'" + v + "' is not a number from " + std::to_string(min) + " to " + std::to_string(max);
        apply(p.Record(), n);
        return {};
    };
}

// The upper limit of 0xFFFFFF keeps the value to three bytes, with red in the lowest: 0x0000FF is
// pure red and 0xFF0000 pure blue.
Setter ColourSetter(std::uint32_t ProjectRecord::*field)
{
    return [field](CProject& p, const std::string& v) -> std::string {
        long long n = 0;
        if (!ParseInt(v, 0, 0xFFFFFF, n))
            return "'" + v + "' is not a colour 0xBBGGRR (0x000000 to 0xFFFFFF)";
        p.Record().*field = static_cast<std::uint32_t>(n);
        return {};
    };
}

// The folder part is removed first so that a dot in it does not count: "old.pics/photo" gives an
// empty extension. The last dot decides, so "a.tar.gz" gives ".gz". A name like ".png" gives
// ".png", where std::filesystem's own extension() would give nothing.
std::string ExtensionOf(const std::string& path)
{
    const std::string file = std::filesystem::path(path).filename().string();
    const std::size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? std::string() : file.substr(dot);
}

// Serves both pictures, with the flag choosing the loader. The extension and then the file are
// checked before the project is touched, and the first problem found is returned.
std::string SetPicture(CProject& p, const std::string& file, bool background)
{
    const std::string extension = ExtensionOf(file);
    // One byte of the array is kept for the terminator. The background field's size sets the limit
    // for the preview picture too.
    constexpr std::size_t kMax = sizeof(ProjectRecord::backgroundExtension) - 1;
    if (extension.size() > kMax)
        return "the extension '" + extension + "' is longer than " + std::to_string(kMax) + " characters";
    if (const std::string problem = InputChecks::PictureProblem(file); !problem.empty())
        return "cannot load '" + file + "': " + problem;
    const int ok = background ? p.LoadBackgroundPicture(file) : p.LoadPreviewPicture(file);
    return ok ? std::string() : "cannot load '" + file + "': " + p.GetError().Message();
}

// LF line breaks become CR LF, as the editor stores them.
std::string CrLf(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An LF that already follows a CR is left alone, so "a\r\nb" stays as it is while "a\nb"
        // grows from 3 bytes to 4. The caption setter converts before it checks the length, so
        // such a line break counts as two of its 599 bytes.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    // getline yields no part after a final separator, so the empty one is added here: "1,2,3,"
    // gives four parts, the last empty. An empty text gives no parts.
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

}  // namespace

const std::vector<std::pair<std::string, Setter>>& Setters()
{
    using R = ProjectRecord;
    // Built on the first call and kept for the rest of the program. RunSet holds pointers to these
    // setters, so the table must stay unchanged once built.
    static const std::vector<std::pair<std::string, Setter>> setters = {
        {"movie",
         [](CProject& p, const std::string& v) -> std::string {
             // An empty value means removal and has to be caught before the file check, which
             // would otherwise get an empty path. Background does the same; preview has no such
             // case and passes its value straight to SetPicture.
             if (v.empty()) {
                 p.RemoveMovie();
                 return {};
             }
             if (const std::string problem = InputChecks::MovieProblem(v); !problem.empty())
                 return "cannot load '" + v + "': " + problem;
             return p.LoadMovie(v) ? std::string() : "cannot load '" + v + "': " + p.GetError().Message();
         }},
        {"background",
         [](CProject& p, const std::string& v) -> std::string {
             if (v.empty()) {
                 p.RemoveBackgroundPicture();
                 return {};
             }
             return SetPicture(p, v, true);
         }},
        {"preview", [](CProject& p, const std::string& v) { return SetPicture(p, v, false); }},
        {"position", NumberSetter(0, 10, [](R& r, long long n) { r.position = static_cast<std::int32_t>(n); })},
        {"text-position", NumberSetter(0, 1, [](R& r, long long n) { r.textPosition = static_cast<std::int32_t>(n); })},
        {"background-colour", ColourSetter(&R::backgroundColour)},
        {"text-colour", ColourSetter(&R::textColour)},
        {"caption",
         [](CProject& p, const std::string& v) { return TextSetter(&R::caption, 599)(p, CrLf(v)); }},
        {"custom",
         [](CProject& p, const std::string& v) -> std::string {
             // All four parts are checked before the first is stored, so a bad height does not
             // leave a new left and top behind.
             const std::vector<std::string> parts = Split(v, ',');
             if (parts.size() != 4)
                 return "'" + v + "' is not four values LEFT,TOP,WIDTH,HEIGHT";
             // Same order as the parts on the command line, because the storing loop pairs them by
             // index. The arrays hold 10 bytes, hence the limit of 9 characters plus terminator.
             char(R::*fields[])[10] = {&R::customLeft, &R::customTop, &R::customWidth, &R::customHeight};
             for (const std::string& part : parts)
                 if (part.size() > 9)
                     return "'" + part + "' is " + std::to_string(part.size()) + " characters long; at most 9 fit";
             for (const std::string& part : parts)
                 if (const std::string problem = InputChecks::LengthProblem(part); !problem.empty())
                     return problem;
             // The result of SetFieldText is not looked at here; the length loop above has to stay
             // ahead of this one.
             for (std::size_t i = 0; i < 4; ++i)
                 SetFieldText(p.Record().*fields[i], parts[i]);
             return {};
         }},
        {"font-face",
         [](CProject& p, const std::string& v) -> std::string {
             // Written out by hand because TextSetter takes direct members of the record, and the
             // face name sits inside the nested font.
             if (!SetFieldText(p.Record().font.faceName, v))
                 return Quoted(v) + " is " + std::to_string(v.size()) + " characters long; at most 31 fit";
             return {};
         }},
        {"font-height", NumberSetter(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                                     [](R& r, long long n) { r.font.height = static_cast<std::int32_t>(n); })},
        {"font-weight", NumberSetter(0, 1000, [](R& r, long long n) { r.font.weight = static_cast<std::int32_t>(n); })},
        {"italic", NumberSetter(0, 1, [](R& r, long long n) { r.font.italic = static_cast<std::uint8_t>(n); })},
        {"underline", NumberSetter(0, 1, [](R& r, long long n) { r.font.underline = static_cast<std::uint8_t>(n); })},
        {"strike-out", NumberSetter(0, 1, [](R& r, long long n) { r.font.strikeOut = static_cast<std::uint8_t>(n); })},
        {"installer-name", TextSetter(&R::installerName, 100)},
        {"installer-info", TextSetter(&R::additionalInfo, 100)},
        {"installer-folder", TextSetter(&R::installationFolder, 599)},
        {"use-windows-folder",
         NumberSetter(0, 1, [](R& r, long long n) { r.useWindowsFolder = static_cast<std::int32_t>(n); })},
        {"copyright", TextSetter(&R::copyright, 49)},
        {"wallpaper-state",
         NumberSetter(0, 2, [](R& r, long long n) { r.wallpaperState = static_cast<std::int32_t>(n); })},
        {"screensaver-state",
         NumberSetter(0, 2, [](R& r, long long n) { r.screensaverState = static_cast<std::int32_t>(n); })},
        {"installer-info-set",
         NumberSetter(0, 1, [](R& r, long long n) { r.installerInfoSet = static_cast<std::int32_t>(n); })},
    };
    return setters;
}

