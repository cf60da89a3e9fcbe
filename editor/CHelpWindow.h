// CHelpWindow: the user's guide in a window of the editor's own, where no web browser can show it.
#pragma once

#include <QDialog>

class CProcessLauncher;
class QTextBrowser;

class CHelpWindow : public QDialog {
    Q_OBJECT
public:
    // file: the guide, GlowHelp.html.
    explicit CHelpWindow(const QString& file, QWidget* parent = nullptr);

    QTextBrowser* Browser() const { return m_pBrowser; }

    // Whether a web browser can be started for this user: xdg-open and a browser behind it are
    // there, and the user is not root (browsers refuse to run as root).
    static bool BrowserAvailable(const CProcessLauncher& launcher);

private:
    QTextBrowser* m_pBrowser;
};
