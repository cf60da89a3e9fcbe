// glow_pageview PAGE.htm [--fullscreen] [--size WxH] [--close-on-input]: shows one page the way the programs do.
#include "CBrowserInputWnd.h"
#include "CWebBrowser2.h"
#include "WebEngineSetup.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    WebEngineSetup::PrepareApplication(argc, argv);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString page;
    bool bFullScreen = false;
    bool bCloseOnInput = false;
    QSize size(1024, 640);
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--fullscreen"))
            bFullScreen = true;
        else if (args[i] == QLatin1String("--close-on-input"))
            bCloseOnInput = true;
        else if (args[i] == QLatin1String("--size") && i + 1 < args.size())
            size = QSize(args[i + 1].section(QLatin1Char('x'), 0, 0).toInt(), args[i + 1].section(QLatin1Char('x'), 1).toInt()), ++i;
        else
            page = args[i];
    }
    if (page.isEmpty()) {
        std::fprintf(stderr, "usage: glow_pageview PAGE.htm [--fullscreen] [--size WxH] [--close-on-input]\n");
        return 2;
    }

    CWebBrowser2 browser;
    CBrowserInputWnd input;
    input.m_bCloseOnInput = bCloseOnInput;
    browser.resize(size);
    browser.Navigate2(page);
    if (bFullScreen) {
        // Without a window manager a full-screen request does not resize; cover the screen ourselves.
        browser.setGeometry(QGuiApplication::primaryScreen()->geometry());
        browser.showFullScreen();
    }
    else
        browser.show();

    // Like the programs, wait for the inner window with a 100 ms timer, then attach.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget* inner = browser.InnerWindow(); inner && !input.GetSafeHwnd()) {
            timer.stop();
            input.m_pOwner = &browser;
            input.m_ptLast = QCursor::pos();
            input.SubclassWindow(inner);
            std::printf("attached\n");
            std::fflush(stdout);
        }
    });
    timer.start(100);
    return app.exec();
}
