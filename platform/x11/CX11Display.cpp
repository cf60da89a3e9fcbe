// CX11Display: the X11 connection behind Qt's application object.
#include "CX11Display.h"

#include <QGuiApplication>

Display* CX11Display::Application()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}
