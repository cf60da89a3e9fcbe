// CX11Display: Qt's own connection to the X server.
#pragma once

typedef struct _XDisplay Display;

class CX11Display {
public:
    // Qt's own connection when the application runs on X11, else nullptr.
    static Display* Application();
};
