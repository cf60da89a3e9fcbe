// CForeignWindow: watching another program's window over a private Xlib connection.
#include "CForeignWindow.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>

namespace {
// Errors of our own connection are counted, never fatal: a vanished window shows up as
// BadWindow on the next request, and the caller asks for the count afterwards.
int g_errorCount = 0;

int CountError(Display*, XErrorEvent*)
{
    ++g_errorCount;
    return 0;
}
}  // namespace

CForeignWindow::CForeignWindow(QObject* parent) : QObject(parent) {}

CForeignWindow::~CForeignWindow()
{
    delete m_pNotifier;
    if (m_pDisplay)
        XCloseDisplay(m_pDisplay);
}

bool CForeignWindow::Watch(std::uint32_t id)
{
    m_pDisplay = XOpenDisplay(nullptr);
    if (!m_pDisplay)
        return false;
    XSetErrorHandler(CountError);
    m_window = id ? id : static_cast<std::uint32_t>(DefaultRootWindow(m_pDisplay));

    const int errorsBefore = g_errorCount;
    XWindowAttributes attributes{};
    const Status ok = XGetWindowAttributes(m_pDisplay, m_window, &attributes);
    XSelectInput(m_pDisplay, m_window, StructureNotifyMask);
    XSync(m_pDisplay, False);
    if (!ok || g_errorCount != errorsBefore)
        return false;
    m_size = QSize(attributes.width, attributes.height);

    m_pNotifier = new QSocketNotifier(ConnectionNumber(m_pDisplay), QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CForeignWindow::ReadEvents);
    return true;
}

void CForeignWindow::ReadEvents()
{
    if (m_bGone)
        return;
    // Reading from the socket: XPending fills the queue; a closed connection ends in Xlib's
    // I/O error handler, which ends the process as it would for any X client.
    while (XPending(m_pDisplay)) {
        XEvent event;
        XNextEvent(m_pDisplay, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == m_window) {
            m_bGone = true;
        } else if (event.type == ConfigureNotify && event.xconfigure.window == m_window) {
            const QSize size(event.xconfigure.width, event.xconfigure.height);
            if (size != m_size) {
                m_size = size;
                emit Resized(size);
            }
        }
    }
    if (m_bGone)
        emit Gone();
}
