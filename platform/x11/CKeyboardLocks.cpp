// CKeyboardLocks: the named XKB indicators of the three lock keys.
#include "CKeyboardLocks.h"

#include "CX11Display.h"

#include <X11/XKBlib.h>

namespace {
// Looks up each lock indicator by its name in the X keyboard extension and gathers the answers in
// a value object, where a failed lookup reads as off.
bool NamedIndicator(Display* display, const char* name)
{
    // True asks for an existing atom only: a name nobody has interned gives None.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return false;
    int on = 0;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return false;
    return on != 0;
}
}  // namespace

CKeyboardLocks CKeyboardLocks::Read()
{
    CKeyboardLocks states;
    Display* display = CX11Display::Application();
    if (!display)
        return states;
    states.m_bCaps = NamedIndicator(display, "Caps Lock");
    states.m_bNum = NamedIndicator(display, "Num Lock");
    states.m_bScroll = NamedIndicator(display, "Scroll Lock");
    return states;
}
