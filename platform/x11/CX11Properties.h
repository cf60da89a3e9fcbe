// CX11Properties: the one reader of window properties.
//
// The desktop code asks the server about windows through properties (_NET_CLIENT_LIST,
// _NET_WM_STATE, _NET_SUPPORTING_WM_CHECK, ...). XGetWindowProperty hands back a buffer whose
// item size depends on the format and that must be freed: it is called here only, and the
// callers get the items as values. Window and Atom are X ids (unsigned long) so that this
// header does not pull Xlib's macros into the code that includes it.
#pragma once

#include <QString>

#include <vector>

typedef struct _XDisplay Display;

class CX11Properties {
public:
    // The atom of name (created when missing).
    static unsigned long InternAtom(Display* display, const char* name);

    // The 32-bit items (CARDINAL, INTEGER, ATOM, WINDOW) of a property of window, at most
    // maxItems of them; empty when the property is missing or of another type.
    static std::vector<unsigned long> ReadLongs(Display* display, unsigned long window, unsigned long property,
                                                unsigned long type, long maxItems = kMaxItems);
    // An 8-bit text property of any type, read as UTF-8; empty when missing.
    static QString ReadText(Display* display, unsigned long window, unsigned long property,
                            long maxBytes = kMaxTextBytes);

    static constexpr long kMaxItems = 4096;  // properties longer than this are read in part
    static constexpr long kMaxTextBytes = 1024;
};
