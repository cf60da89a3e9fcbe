// CProject::BuildPage: the HTML page that shows a project — background, preview, movie, caption.
//
// The page is assembled from printf-style templates: %s takes the next string, %d the
// next number, %% is one percent sign. Each layer is formatted twice: pass one puts the
// five geometry strings and the inner template (picture, movie or caption) into the
// layer template, pass two fills the inner template's placeholders. Geometry strings are
// therefore written with doubled percent signs ("100%%") and come out single. Text that
// must come out exactly as stored — custom rectangle values and the two player addresses,
// which end up in the format of pass two — has its percent signs doubled before pass one.
// Everything passed as an argument of pass two (name, extensions, colours, caption, font
// attributes) is inserted verbatim.
#include "CProject.h"

#include "Environment.h"
#include "RecordText.h"
#include "TextFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kPageBufferSize = 0xFFFF;  // the page and its terminator

constexpr std::string_view kHead =
    "<HTML>\r\n<HEAD>\r\n<TITLE>Glowpane</TITLE>\r\n<style type=\"text/css\">\r\nBODY  {overflow: hidden}\r\n"
    "</style>\r\n</HEAD>\r\n";
constexpr std::string_view kBody =
    "\r\n<body  oncontextmenu=\"return false\" bgcolor=\"#%s\" leftmargin=\"0\" topmargin=\"0\" "
    "marginwidth=\"0\" marginheight=\"0\">\r\n";
constexpr std::string_view kLayer =
    "\r\n<div style=\"left: %s; top: %s; width:%s; height:%s; z-index:%s; position:absolute; "
    "visibility: visible\">\r\n%s\r\n</div>\r\n\r\n";
constexpr std::string_view kPicture =
    "\r\n<img src=\"%s%s\" width=\"100%%\" height=\"100%%\" align=\"top\">\r\n";
constexpr std::string_view kCaption =
    "<table width=\"100%%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\" height=\"100%%\">\r\n"
    " <tr valign=\"%s\" align=\"center\">\r\n <td>\r\n<p><font %s>%s%s%s%s\r\n %s\r\n %s%s%s%s</font>\r\n"
    "</P>\r\n </td>\r\n</tr>\r\n<tr><td height=\"%d\">\r\n</td></tr>\r\n</table>\r\n";
constexpr std::string_view kEnd = "</BODY>\r\n</HTML>";

// The movie template around the two player addresses.
constexpr std::string_view kMovieStart =
    "\r\n<object classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" codebase=\"";
constexpr std::string_view kMovieMiddle =
    "\" width=\"100%%\" height=\"100%%\" vspace=\"0\" hspace=\"0\" align=\"top\">\r\n"
    " <param name=movie value=\"%s.swf\">\r\n <param name=quality value=high>\r\n"
    " <param name=\"SCALE\" value=\"exactfit\">\r\n <param name=\"BGCOLOR\" value=\"#%s\">\r\n"
    " <param name=\"WMode\" value=\"transparent\">\r\n <param name=\"menu\" value=\"false\">\r\n"
    " <embed src=\"%s.swf\" quality=high pluginspage=\"";
constexpr std::string_view kMovieEnd =
    "\" type=\"application/x-shockwave-flash\" width=\"100%%\" height=\"100%%\" vspace=\"0\" hspace=\"0\" "
    "scale=\"exactfit\" bgcolor=\"#%s\" menu=\"false\" wmode=\"transparent\" align=\"top\">\r\n </embed>\r\n"
    " </object>\r\n";

// Layer geometry as written in pass one (percent signs doubled).
struct Geometry {
    const char* left;
    const char* top;
    const char* width;
    const char* height;
};

// Movie geometry of the full-screen and the nine anchor positions, by MoviePosition code.
constexpr Geometry kAnchors[] = {
    {"0", "0", "100%%", "100%%"},   // 0 full screen
    {"0", "0", "50%%", "50%%"},     // 1 top left
    {"25%%", "0", "50%%", "50%%"},  // 2 top center
    {"50%%", "0", "50%%", "50%%"},  // 3 top right
    {"0", "25%%", "50%%", "50%%"},  // 4 center left
    {"25%%", "25%%", "50%%", "50%%"},  // 5 center
    {"50%%", "25%%", "50%%", "50%%"},  // 6 center right
    {"0", "50%%", "50%%", "50%%"},  // 7 bottom left
    {"25%%", "50%%", "50%%", "50%%"},  // 8 bottom center
    {"50%%", "50%%", "50%%", "50%%"},  // 9 bottom right
};
constexpr Geometry kFullLayer = {"0", "0", "100%%", "100%%"};

// Doubles every percent sign, so the text survives one formatting pass unchanged.
std::string EscapePercent(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

// A COLORREF (0x00BBGGRR) as six lowercase hexadecimal digits, red first.
std::string ColourText(std::uint32_t c)
{
    char text[8];
    std::snprintf(text, sizeof text, "%.2x%.2x%.2x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return text;
}

// number * numerator / denominator with a 64-bit intermediate, rounded half away from
// zero; -1 for a zero denominator or a result outside the 32-bit range (the Windows MulDiv).
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    std::int64_t a = number;
    std::int64_t d = denominator;
    if (d < 0) {
        a = -a;
        d = -d;
    }
    const std::int64_t product = a * numerator;
    const bool positive = (a < 0) == (numerator < 0);
    const std::int64_t rounded = positive ? (product + d / 2) / d : (product - d / 2) / d;
    if (rounded > 2147483647LL || rounded < -2147483647LL)
        return -1;
    return static_cast<int>(rounded);
}

// One layer: pass one puts the geometry and the inner template into the layer template,
// pass two fills the inner template.
std::string Layer(const Geometry& g, const char* zIndex, std::string_view inner,
                  std::initializer_list<std::string_view> innerArgs)
{
    const std::string passOne = FormatText(kLayer, {g.left, g.top, g.width, g.height, zIndex, inner});
    return FormatText(passOne, innerArgs);
}

// The caption's font attributes: face, size in points, colour.
std::string FontAttributes(const ProjectRecord& r, int logPixelsY)
{
    std::string out;
    const std::string face = FieldText(r.font.faceName);
    if (!face.empty())
        out += "Face=\"" + face + "\" ";
    if (r.font.height != 0)
        out += "Style=\"font-size:" + std::to_string(std::llabs(MulDiv(r.font.height, 72, logPixelsY))) + "pt\" ";
    out += "Color=\"" + ColourText(r.textColour) + "\"";
    return out;
}

std::string CaptionLayer(const ProjectRecord& r, const std::string& caption, const DisplayMetrics& metrics)
{
    const bool top = r.textPosition == kTextTop;
    const Geometry geometry = top ? Geometry{"0", "0", "100%%", "2px"} : kFullLayer;
    const long long spacer =
        top ? 1
            : static_cast<long long>(metrics.screenHeight) -
                  (static_cast<long long>(metrics.workAreaBottom) - metrics.workAreaTop);
    const bool bold = r.font.weight > 400;
    const bool italic = r.font.italic != 0;
    const bool underline = r.font.underline != 0;
    const bool strikeOut = r.font.strikeOut != 0;
    const std::string attributes = FontAttributes(r, metrics.logPixelsY);
    const std::string spacerText = std::to_string(spacer);
    return Layer(geometry, "4", kCaption,
                 {top ? "top" : "bottom", attributes, bold ? "<b>" : "", italic ? "<i>" : "",
                  underline ? "<u>" : "", strikeOut ? "<s>" : "", caption, bold ? "</b>" : "",
                  italic ? "</i>" : "", underline ? "</u>" : "", strikeOut ? "</s>" : "", spacerText});
}

}  // namespace

int CProject::BuildPage() { return BuildPageFrom(nullptr); }

int CProject::BuildPage(const PageSettings& settings) { return BuildPageFrom(&settings); }

// What a record outside the editor's codes gives: a position other than 0 to 10 has no
// movie layer; a text position other than 0 or 1 has no caption layer. Without settings, the
// environment's screen is read only for a caption and its addresses only for a movie (reading
// the screen may mean asking the display).
int CProject::BuildPageFrom(const PageSettings* settings)
{
    m_page = {};
    m_record.pageLength = 0;
    try {
        m_page.assign(kPageBufferSize, '\0');
    } catch (const std::bad_alloc&) {
        m_page = {};
        return 0;
    }

    const ProjectRecord& r = m_record;
    const std::string name = FieldText(r.name);
    const std::string background = ColourText(r.backgroundColour);

    std::string page(kHead);
    page += FormatText(kBody, {background});
    if (r.backgroundSize > 0)
        page += Layer(kFullLayer, "1", kPicture, {name, FieldText(r.backgroundExtension)});
    if (r.previewSize > 0)
        page += Layer(kFullLayer, "2", kPicture, {name + "-Preview", FieldText(r.previewExtension)});
    if (r.movieSize > 0 && r.position >= kPositionFullScreen && r.position <= kPositionCustom) {
        const std::string movie = std::string(kMovieStart) + EscapePercent(settings ? settings->cabinetAddress : GetEnvironment().GetCabinetAddress()) +
                                  std::string(kMovieMiddle) + EscapePercent(settings ? settings->pluginAddress : GetEnvironment().GetPluginAddress()) +
                                  std::string(kMovieEnd);
        std::string left, top, width, height;
        Geometry geometry;
        if (r.position == kPositionCustom) {
            left = EscapePercent(FieldText(r.customLeft));
            top = EscapePercent(FieldText(r.customTop));
            width = EscapePercent(FieldText(r.customWidth));
            height = EscapePercent(FieldText(r.customHeight));
            geometry = {left.c_str(), top.c_str(), width.c_str(), height.c_str()};
        } else {
            geometry = kAnchors[r.position];
        }
        page += Layer(geometry, "3", movie, {name, background, name, background});
    }
    const std::string caption = FieldText(r.caption);
    if (!caption.empty() && (r.textPosition == kTextTop || r.textPosition == kTextBottom))
        page += CaptionLayer(r, caption, settings ? settings->metrics : GetEnvironment().GetDisplayMetrics());
    page += kEnd;

    // The buffer holds at most 65534 bytes and the terminator. Only absurdly long player
    // addresses could reach that; the page is then cut at the buffer's end.
    if (page.size() > kPageBufferSize - 1)
        page.resize(kPageBufferSize - 1);
    page.copy(m_page.data(), page.size());
    m_record.pageLength = static_cast<std::int32_t>(page.size());
    return 1;
}
