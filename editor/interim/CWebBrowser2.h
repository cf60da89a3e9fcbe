// CWebBrowser2 (stand-in until the shared widgets arrive): a web view with Navigate2 and Refresh.
#pragma once

#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>

// Wraps a web engine view so that it fills the widget, shows local pages and passes on the view's
// loadFinished signal.
class CWebBrowser2 : public QWidget {
    Q_OBJECT
public:
    explicit CWebBrowser2(QWidget* parent = nullptr) : QWidget(parent), m_pView(new QWebEngineView(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_pView);
        m_pView->setContextMenuPolicy(Qt::NoContextMenu);
        connect(m_pView, &QWebEngineView::loadFinished, this, &CWebBrowser2::loadFinished);
    }
    void Navigate2(const QString& path) { m_pView->load(QUrl::fromLocalFile(path)); }
    void Refresh() { m_pView->reload(); }
    // The focus proxy is the child that receives the page's input, and it can be null.
    QWidget* InnerWindow() const { return m_pView->focusProxy(); }
    QWebEngineView* View() const { return m_pView; }

signals:
    void loadFinished(bool ok);

private:
    QWebEngineView* m_pView;
};
