// Project commands of the tool: new, info, set and page.
#include "CliSupport.h"
#include "Commands.h"

#include "CDisplayProbe.h"
#include "CProject.h"
#include "CScreenMetrics.h"
#include "Environment.h"
#include "ProgramFile.h"
#include "RecordText.h"

#include <QGuiApplication>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <system_error>

namespace {

constexpr int kDefaultDpi = 96;             // without a screen: 96 dpi,
constexpr int kDefaultScreenHeight = 1080;  // a 1080-pixel screen and no task bar

const char kNewUsage[] = "glowpane new PROJECT.glw";
const char kInfoUsage[] = "glowpane info PROJECT.glw";
const char kSetUsage[] = "glowpane set PROJECT.glw KEY=VALUE...";
const char kPageUsage[] = "glowpane page PROJECT.glw [--dpi N] [--screen-height N] [--work-area-height N]";

const char kNewHelp[] =
    "usage: glowpane new PROJECT.glw\n\n"
    "Writes a new project: background colour 0x770000, white 9-point Verdana caption\n"
    "font (at 96 dpi), movie full screen, the default movie Glowpane.swf of the tool's\n"
    "folder when it is there. The project is named after the file. An existing file\n"
    "is replaced.\n";
const char kInfoHelp[] =
    "usage: glowpane info PROJECT.glw\n\n"
    "Prints the project record as JSON, one key per field. Colours are written as\n"
    "\"0xBBGGRR\" strings; the blob sizes tell which of movie and pictures are present.\n";
const char kSetHelp[] =
    "usage: glowpane set PROJECT.glw KEY=VALUE...\n\n"
    "Changes the project and saves it. Values that do not fit their field are refused\n"
    "and nothing is saved.\n\n"
    "  movie=FILE               the Flash movie (empty value: remove the movie)\n"
    "  background=FILE          the background picture (empty value: remove it)\n"
    "  preview=FILE             the preview picture\n"
    "                           (picture extensions: at most 9 characters, dot included)\n"
    "  position=N               0 full screen, 1-9 anchors (top left ... bottom right), 10 custom\n"
    "  text-position=N          0 caption at the top, 1 at the bottom\n"
    "  background-colour=0xBBGGRR\n"
    "  text-colour=0xBBGGRR     colours as 0xBBGGRR (red in the low byte) or decimal\n"
    "  caption=TEXT             at most 599 bytes; line breaks are stored as CR LF\n"
    "  custom=L,T,W,H           CSS lengths of the custom rectangle, at most 9 characters each\n"
    "  font-face=NAME           at most 31 characters\n"
    "  font-height=N            LOGFONT height (negative: character height in pixels)\n"
    "  font-weight=N            0-1000 (above 400 is bold)\n"
    "  italic=0|1  underline=0|1  strike-out=0|1\n"
    "  installer-name=TEXT      at most 100 characters\n"
    "  installer-info=TEXT      at most 100 characters\n"
    "  installer-folder=PATH    at most 599 characters\n"
    "  use-windows-folder=0|1\n"
    "  copyright=TEXT           at most 49 characters\n"
    "  wallpaper-state=0|1|2    0 enabled, 1 unchecked, 2 hidden\n"
    "  screensaver-state=0|1|2\n"
    "  installer-info-set=0|1\n";
const char kPageHelp[] =
    "usage: glowpane page PROJECT.glw [--dpi N] [--screen-height N] [--work-area-height N]\n\n"
    "Writes the project's page to standard output, byte for byte. The screen metrics\n"
    "matter only for a caption: without options they are the primary screen's when a\n"
    "display is reachable, else 96 dpi and a 1080-pixel screen with no task bar (the\n"
    "work area is the whole screen).\n";

// The folder of the running program.
std::string ApplicationFolder()
{
    return ProgramFolder();
}

bool ParseInt(const std::string& text, long long min, long long max, long long& value)
{
    if (text.empty())
        return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        begin += 2;
        base = 16;
    }
    if (begin != end && *begin == '+')
        return false;
    long long v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v, base);
    if (ec != std::errc() || ptr != end || v < min || v > max)
        return false;
    value = v;
    return true;
}

// ---- info -------------------------------------------------------------------------------

// A JSON string; bytes that are not valid UTF-8 are written as \u00XX (Latin-1).
std::string JsonString(const std::string& s)
{
    std::string out = "\"";
    char esc[8];
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c == '\r') {
            out += "\\r", ++i;
        } else if (c == '\n') {
            out += "\\n", ++i;
        } else if (c == '\t') {
            out += "\\t", ++i;
        } else if (c < 0x20 || c == 0x7f) {
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc, ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c), ++i;
        } else {
            // A well-formed UTF-8 sequence passes as it is.
            const std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
            bool valid = n > 0 && i + n <= s.size() && c < 0xF5;
            for (std::size_t k = 1; valid && k < n; ++k)
                valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
            if (valid && n == 3) {
                const unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
                valid = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);
            } else if (valid && n == 4) {
                const unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
                valid = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
            }
            if (valid) {
                out.append(s, i, n);
                i += n;
            } else {
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc, ++i;
            }
        }
    }
    return out + "\"";
}

std::string ColourJson(std::uint32_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "\"0x%06X\"", c);
    return text;
}

void PrintInfo(const ProjectRecord& r, std::ostream& out)
{
    std::vector<std::pair<const char*, std::string>> fields = {
        {"name", JsonString(FieldText(r.name))},
        {"background-extension", JsonString(FieldText(r.backgroundExtension))},
        {"preview-extension", JsonString(FieldText(r.previewExtension))},
        {"background-colour", ColourJson(r.backgroundColour)},
        {"position", std::to_string(r.position)},
        {"text-position", std::to_string(r.textPosition)},
        {"font-height", std::to_string(r.font.height)},
        {"font-width", std::to_string(r.font.width)},
        {"font-escapement", std::to_string(r.font.escapement)},
        {"font-orientation", std::to_string(r.font.orientation)},
        {"font-weight", std::to_string(r.font.weight)},
        {"italic", std::to_string(r.font.italic)},
        {"underline", std::to_string(r.font.underline)},
        {"strike-out", std::to_string(r.font.strikeOut)},
        {"font-charset", std::to_string(r.font.charSet)},
        {"font-out-precision", std::to_string(r.font.outPrecision)},
        {"font-clip-precision", std::to_string(r.font.clipPrecision)},
        {"font-quality", std::to_string(r.font.quality)},
        {"font-pitch-and-family", std::to_string(r.font.pitchAndFamily)},
        {"font-face", JsonString(FieldText(r.font.faceName))},
        {"text-colour", ColourJson(r.textColour)},
        {"custom-left", JsonString(FieldText(r.customLeft))},
        {"custom-top", JsonString(FieldText(r.customTop))},
        {"custom-width", JsonString(FieldText(r.customWidth))},
        {"custom-height", JsonString(FieldText(r.customHeight))},
        {"installer-info-set", std::to_string(r.installerInfoSet)},
        {"installer-name", JsonString(FieldText(r.installerName))},
        {"installer-info", JsonString(FieldText(r.additionalInfo))},
        {"installer-folder", JsonString(FieldText(r.installationFolder))},
        {"reserved", "[" + std::to_string(r.reserved[0]) + ", " + std::to_string(r.reserved[1]) + "]"},
        {"use-windows-folder", std::to_string(r.useWindowsFolder)},
        {"copyright", JsonString(FieldText(r.copyright))},
        {"wallpaper-state", std::to_string(r.wallpaperState)},
        {"screensaver-state", std::to_string(r.screensaverState)},
        {"movie-size", std::to_string(r.movieSize)},
        {"background-size", std::to_string(r.backgroundSize)},
        {"page-length", std::to_string(r.pageLength)},
        {"preview-size", std::to_string(r.previewSize)},
        {"caption", JsonString(FieldText(r.caption))},
        {"buffer-slots", "[" + std::to_string(r.bufferSlots[0]) + ", " + std::to_string(r.bufferSlots[1]) + ", " +
                             std::to_string(r.bufferSlots[2]) + ", " + std::to_string(r.bufferSlots[3]) + "]"},
    };
    out << "{\n";
    for (std::size_t i = 0; i < fields.size(); ++i)
        out << "  \"" << fields[i].first << "\": " << fields[i].second << (i + 1 < fields.size() ? ",\n" : "\n");
    out << "}\n";
}

// A value for a message: quoted, shortened when long.
std::string Quoted(const std::string& v)
{
    return v.size() <= 40 ? "'" + v + "'" : "'" + v.substr(0, 37) + "...'";
}

// ---- set --------------------------------------------------------------------------------

// One change; returns an empty string on success, else why the value was refused.
using Setter = std::function<std::string(CProject&, const std::string&)>;

template <std::size_t N>
Setter TextSetter(char (ProjectRecord::*field)[N], std::size_t maxChars)
{
    return [field, maxChars](CProject& p, const std::string& v) -> std::string {
        if (!SetFieldText(p.Record().*field, v, maxChars))
            return v.find('\0') != std::string::npos
                       ? "the value holds a NUL byte"
                       : Quoted(v) + " is " + std::to_string(v.size()) + " characters long; at most " +
                             std::to_string(maxChars) + " fit";
        return {};
    };
}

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

std::string ExtensionOf(const std::string& path)
{
    const std::string file = std::filesystem::path(path).filename().string();
    const std::size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? std::string() : file.substr(dot);
}

std::string SetPicture(CProject& p, const std::string& file, bool background)
{
    const std::string extension = ExtensionOf(file);
    constexpr std::size_t kMax = sizeof(ProjectRecord::backgroundExtension) - 1;
    if (extension.size() > kMax)
        return "the extension '" + extension + "' is longer than " + std::to_string(kMax) + " characters";
    const int ok = background ? p.LoadBackgroundPicture(file) : p.LoadPreviewPicture(file);
    return ok ? std::string() : "cannot load '" + file + "': " + p.GetError().Message();
}

// LF line breaks become CR LF, as the editor stores them.
std::string CrLf(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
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
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

const std::vector<std::pair<std::string, Setter>>& Setters()
{
    using R = ProjectRecord;
    static const std::vector<std::pair<std::string, Setter>> setters = {
        {"movie",
         [](CProject& p, const std::string& v) -> std::string {
             if (v.empty()) {
                 p.RemoveMovie();
                 return {};
             }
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
             const std::vector<std::string> parts = Split(v, ',');
             if (parts.size() != 4)
                 return "'" + v + "' is not four values LEFT,TOP,WIDTH,HEIGHT";
             char(R::*fields[])[10] = {&R::customLeft, &R::customTop, &R::customWidth, &R::customHeight};
             for (const std::string& part : parts)
                 if (part.size() > 9)
                     return "'" + part + "' is " + std::to_string(part.size()) + " characters long; at most 9 fit";
             for (std::size_t i = 0; i < 4; ++i)
                 SetFieldText(p.Record().*fields[i], parts[i]);
             return {};
         }},
        {"font-face",
         [](CProject& p, const std::string& v) -> std::string {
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

// ---- page -------------------------------------------------------------------------------

// Splits the positional arguments from "--name VALUE" / "--name=VALUE" options.
bool TakeOption(const Args& args, std::size_t& i, const std::string& name, std::string& value)
{
    const std::string& a = args[i];
    if (a == name) {
        if (i + 1 >= args.size())
            return false;
        value = args[++i];
        return true;
    }
    if (a.rfind(name + "=", 0) == 0) {
        value = a.substr(name.size() + 1);
        return true;
    }
    return false;
}

}  // namespace

int RunNew(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kNewHelp;
        return kExitOk;
    }
    if (args.size() != 1 || IsOption(args[0]))
        return UsageError(args.empty() ? "new needs the project file" : "new takes one project file", kNewUsage);
    CProject project;
    SetNewProjectDefaults(project, ApplicationFolder(), kDefaultDpi);
    if (!project.Save(args[0]))
        return Fail("cannot write '" + args[0] + "'", project.GetError());
    return kExitOk;
}

int RunInfo(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kInfoHelp;
        return kExitOk;
    }
    if (args.size() != 1 || IsOption(args[0]))
        return UsageError(args.empty() ? "info needs the project file" : "info takes one project file", kInfoUsage);
    CProject project;
    if (const int rc = LoadProject(project, args[0]))
        return rc;
    PrintInfo(project.Record(), std::cout);
    return std::cout.flush() ? kExitOk : Fail("cannot write to standard output");
}

int RunSet(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kSetHelp;
        return kExitOk;
    }
    if (args.size() < 2 || IsOption(args[0]))
        return UsageError("set needs the project file and at least one KEY=VALUE", kSetUsage);
    // Check every pair's form before touching the project.
    std::vector<std::pair<const Setter*, std::string>> changes;
    std::vector<std::string> keys;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::size_t eq = args[i].find('=');
        if (eq == std::string::npos)
            return UsageError("'" + args[i] + "' is not KEY=VALUE", kSetUsage);
        const std::string key = args[i].substr(0, eq);
        const Setter* setter = nullptr;
        for (const auto& s : Setters())
            if (s.first == key)
                setter = &s.second;
        if (!setter)
            return UsageError("unknown key '" + key + "' (see 'glowpane set --help')", kSetUsage);
        changes.emplace_back(setter, args[i].substr(eq + 1));
        keys.push_back(key);
    }
    CProject project;
    if (const int rc = LoadProject(project, args[0]))
        return rc;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const std::string why = (*changes[i].first)(project, changes[i].second);
        if (!why.empty())
            return Fail(keys[i] + ": " + why + "; nothing was saved");
    }
    if (!project.Save(args[0]))
        return Fail("cannot write '" + args[0] + "' (the file is unchanged)", project.GetError());
    return kExitOk;
}

// ---- page: the display --------------------------------------------------------------------

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// A QGuiApplication on the reachable display, or nothing when there is none. Unless the user
// chose a Qt platform, the one that was found reachable is asked for.
std::unique_ptr<QGuiApplication> OpenDisplay()
{
    const bool x11 = CDisplayProbe::X11Reachable();
    if (!x11 && !CDisplayProbe::WaylandReachable())
        return nullptr;
    if (!IsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", x11 ? "xcb" : "wayland");
    // Standard output carries the page; Qt's notes about the session stay out of standard error too.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::cerr << "glowpane: " << message.toLocal8Bit().constData() << '\n';
    });
    static int argc = 1;
    static char name[] = "glowpane";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

int RunPage(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kPageHelp;
        return kExitOk;
    }
    std::string file;
    std::string dpi, screenHeight, workAreaHeight;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (TakeOption(args, i, "--dpi", dpi) || TakeOption(args, i, "--screen-height", screenHeight) ||
            TakeOption(args, i, "--work-area-height", workAreaHeight))
            continue;
        if (IsOption(args[i]) || !file.empty())
            return UsageError("unexpected argument '" + args[i] + "'", kPageUsage);
        file = args[i];
    }
    if (file.empty())
        return UsageError("page needs the project file", kPageUsage);

    DisplayMetrics metrics;
    long long n = 0;
    metrics.logPixelsY = kDefaultDpi;
    metrics.screenHeight = kDefaultScreenHeight;
    if (!dpi.empty()) {
        if (!ParseInt(dpi, 1, 100000, n))
            return UsageError("--dpi needs a number from 1 to 100000", kPageUsage);
        metrics.logPixelsY = static_cast<int>(n);
    }
    if (!screenHeight.empty()) {
        if (!ParseInt(screenHeight, 0, 1000000, n))
            return UsageError("--screen-height needs a number from 0 to 1000000", kPageUsage);
        metrics.screenHeight = static_cast<int>(n);
    }
    metrics.workAreaTop = 0;
    metrics.workAreaBottom = metrics.screenHeight;
    if (!workAreaHeight.empty()) {
        if (!ParseInt(workAreaHeight, 0, metrics.screenHeight, n))
            return UsageError("--work-area-height needs a number from 0 to the screen height", kPageUsage);
        metrics.workAreaBottom = static_cast<int>(n);
    }

    CProject project;
    if (const int rc = LoadProject(project, file))
        return rc;
    std::unique_ptr<QGuiApplication> display;
    if (dpi.empty() && screenHeight.empty() && workAreaHeight.empty() && (display = OpenDisplay()))
        metrics = CScreenMetrics::Primary();
    const PageSettings settings{metrics, GetEnvironment().GetCabinetAddress(), GetEnvironment().GetPluginAddress()};
    const int built = project.BuildPage(settings);
    if (!built)
        return Fail("cannot build the page: out of memory");
    const std::string page = project.GetPage();
    if (std::fwrite(page.data(), 1, page.size(), stdout) != page.size() || std::fflush(stdout) != 0)
        return Fail("cannot write to standard output");
    return kExitOk;
}
