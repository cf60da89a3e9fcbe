// CKeyboardLocks: the states of the Caps, Num and Scroll Lock keys, read from the X keyboard extension.
#pragma once

class CKeyboardLocks {
public:
    // The states now; all off without an X11 display.
    static CKeyboardLocks Read();

    bool m_bCaps = false;
    bool m_bNum = false;
    bool m_bScroll = false;
};
