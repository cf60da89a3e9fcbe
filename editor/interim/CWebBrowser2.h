// CWebBrowser2 (stand-in until the shared widgets arrive): a web view with Navigate2 and Refresh.
#pragma once

#include <QWebEngineView>

#include <unistd.h>

class CWebBrowser2 : public QWebEngineView {
public:
    explicit CWebBrowser2(QWidget* parent = nullptr) : QWebEngineView(parent) {}
    void Navigate2(const QString& path) { load(QUrl::fromLocalFile(path)); }
    void Refresh() { reload(); }
};

// Call before the application object exists.
inline void SetupWebEngine() { if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1"); }
