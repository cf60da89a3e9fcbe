// CHelpWindow: a text browser over the guide; its links to other places go to the guide itself.
#include "CHelpWindow.h"

#include "CProcessLauncher.h"

#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <unistd.h>

// Shows the guide in a text browser above a Close button. A separate static check, which needs no
// window, tells whether a web browser can be started for this user.
CHelpWindow::CHelpWindow(const QString& file, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Glowpane Help"));
    setObjectName(QStringLiteral("HelpWindow"));
    m_pBrowser = new QTextBrowser(this);
    m_pBrowser->setOpenExternalLinks(false);
    m_pBrowser->setOpenLinks(true);
    m_pBrowser->setSource(QUrl::fromLocalFile(file));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role in a button box, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pBrowser);
    layout->addWidget(buttons);
    resize(820, 640);
}

bool CHelpWindow::BrowserAvailable(const CProcessLauncher& launcher)
{
    if (::geteuid() == 0)
        return false;
    if (launcher.FindProgram(QStringLiteral("xdg-open")).isEmpty())
        return false;
    // A set BROWSER is enough, and the program it names is not looked up. An empty value counts as
    // unset and goes on to the list.
    if (!qEnvironmentVariableIsEmpty("BROWSER"))
        return true;
    // One hit is enough, so the order only decides how soon the search ends.
    for (const char* browser : {"x-www-browser", "sensible-browser", "firefox", "firefox-esr", "chromium",
                                "google-chrome", "epiphany", "konqueror", "falkon"})
        if (!launcher.FindProgram(QString::fromLatin1(browser)).isEmpty())
            return true;
    return false;
}
