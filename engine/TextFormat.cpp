// TextFormat: %s, %d and %% over string arguments.
#include "TextFormat.h"

// Scans the format once, left to right; next counts the placeholders met so far.
std::string FormatText(std::string_view format, const std::string_view* args, std::size_t count)
{
    std::string out;
    out.reserve(format.size() + 256);
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A percent sign in last place is plain text, so format[i + 1] below stays in range.
        if (c != '%' || i + 1 == format.size()) {
            out += c;
            continue;
        }
        const char k = format[i + 1];
        if (k == '%') {
            out += '%';
            ++i;
        } else if (k == 's' || k == 'd') {
            if (next < count)
                out += args[next];
            ++next;
            ++i;
        } else {
            // Only the sign is copied; the next pass takes what follows, so %5d stays %5d.
            out += c;
        }
    }
    return out;
}
