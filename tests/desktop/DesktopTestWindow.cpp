// desktop_test_window TITLE [--desktop-type | --unmanaged]: an ordinary window that the desktop
// tests open above the desktop; with --desktop-type a full-screen desktop window, as an icon
// manager makes; with --unmanaged an override-redirect window at 100,100, as menus and
// notifications are.
// Reads commands from stdin, one a line: "max" maximises it, "full" makes it full screen,
// "normal" shows it at 300x200, "lower" puts it at the bottom of its siblings, "quit" ends it.
// Prints "ready" once the window is shown.
#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>

#include <X11/Xlib.h>

#include <cstdio>
#include <unistd.h>

namespace {

// XLowerWindow itself, as any X client may do it.
void LowerWindow(QWidget& window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (Display* display = x11 ? x11->display() : nullptr) {
        XLowerWindow(display, static_cast<Window>(window.winId()));
        XFlush(display);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("desktop test"));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x20, 0x40, 0xC0));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setGeometry(100, 100, 300, 200);
    if (argc > 2 && QByteArray(argv[2]) == "--desktop-type") {
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        window.setGeometry(QGuiApplication::primaryScreen()->geometry());
        window.winId();
        window.setAttribute(Qt::WA_X11NetWmWindowTypeDesktop);
    } else if (argc > 2 && QByteArray(argv[2]) == "--unmanaged") {
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        window.setGeometry(100, 100, 300, 200);
    }
    window.show();
    std::printf("ready\n");
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            QApplication::quit();
            return;
        }
        const QByteArray command = QByteArray(line, static_cast<int>(n)).trimmed();
        if (command == "max")
            window.showMaximized();
        else if (command == "full")
            window.showFullScreen();
        else if (command == "normal")
            window.showNormal();
        else if (command == "lower")
            LowerWindow(window);
        else if (command == "quit")
            QApplication::quit();
    });
    return QApplication::exec();
}
