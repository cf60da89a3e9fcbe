// CX11Properties: XGetWindowProperty, its buffer freed, its items handed out as values.
#include "CX11Properties.h"

#include <QByteArray>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// One property as the server returned it: its type, format and items. For format 32 Xlib
// hands out longs, whatever the size of a long; for format 8, bytes.
struct Property {
    ::Atom type = None;
    int format = 0;
    std::vector<unsigned long> longs;
    QByteArray bytes;
};

Property ReadProperty(Display* display, Window window, ::Atom property, ::Atom type, long maxLongs)
{
    Property result;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, maxLongs, False, type, &result.type, &result.format, &count,
                           &after, &data)
        != Success)
        return {};
    if (data) {
        if (result.format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            result.longs.assign(longs, longs + count);
        } else if (result.format == 8) {
            result.bytes = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        }
        XFree(data);
    }
    return result;
}

}  // namespace

unsigned long CX11Properties::InternAtom(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

std::vector<unsigned long> CX11Properties::ReadLongs(Display* display, unsigned long window, unsigned long property,
                                                     unsigned long type, long maxItems)
{
    Property read = ReadProperty(display, window, property, type, maxItems);
    if (read.format != 32 || read.type != type)
        return {};
    return std::move(read.longs);
}

QString CX11Properties::ReadText(Display* display, unsigned long window, unsigned long property, long maxBytes)
{
    const Property read = ReadProperty(display, window, property, AnyPropertyType, (maxBytes + 3) / 4);
    return read.format == 8 ? QString::fromUtf8(read.bytes) : QString();
}
