// ProjectJson: JSON strings and colours, and the record's fields in their order.
#include "ProjectJson.h"

#include "RecordText.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// A JSON string; bytes that are not valid UTF-8 are written as \u00XX (Latin-1).
std::string JsonString(const std::string& s)
{
    // Walks the text by lead byte. Quotes and backslashes get a backslash, control characters an
    // escape, ASCII and well-formed UTF-8 sequences are copied, and any other byte is escaped on
    // its own.
    std::string out = "\"";
    char esc[8];
    for (std::size_t i = 0; i < s.size();) {
        // Unsigned, because a plain char may be negative from 0x80 up and the range tests below
        // would then go wrong.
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
            // The lead byte gives the length n, and 0 marks bytes that cannot start a sequence
            // (0x80 to 0xC1). The test c < 0xF5 is needed because bytes from 0xF5 up also get n =
            // 3 from the c >= 0xE0 case. The size test keeps a sequence cut off at the end of the
            // text from being read past it.
            bool valid = n > 0 && i + n <= s.size() && c < 0xF5;
            // Continuation bytes have the form 10xxxxxx, which the mask 0xC0 reduces to 0x80. For
            // C3 A9, A9 & C0 is 80, so the pair is copied whole.
            for (std::size_t k = 1; valid && k < n; ++k)
                valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
            if (valid && n == 3) {
                const unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
                // After E0, a second byte below A0 would be an overlong form of a shorter
                // sequence; after ED, one from A0 up would encode a surrogate, as ED A0 80 does
                // for U+D800.
                valid = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);
            } else if (valid && n == 4) {
                const unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
                // After F0, a second byte below 90 is again overlong; after F4, one from 90 up
                // would pass U+10FFFF, the last code point.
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

// Returned with its quotes, since JSON has no hexadecimal numbers. Small values are padded to six
// digits, so 255 becomes "0x0000FF"; a value above 24 bits prints up to eight digits, which still
// fits the buffer.
std::string ColourJson(std::uint32_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "\"0x%06X\"", c);
    return text;
}

}  // namespace

void PrintInfo(const ProjectRecord& r, std::ostream& out)
{
    // Every value here is already finished JSON text: quoted strings, bare numbers or bracketed
    // arrays. The keys are written without escaping, so a new one must not contain a quote or
    // backslash. The output follows the order of this list.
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
    // The last field gets a newline without a comma, because JSON does not allow a trailing comma.
    for (std::size_t i = 0; i < fields.size(); ++i)
        out << "  \"" << fields[i].first << "\": " << fields[i].second << (i + 1 < fields.size() ? ",\n" : "\n");
    out << "}\n";
}

