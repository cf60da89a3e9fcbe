// EditorShellTest: the .glw file-type registration and the help commands of the application.
#include "CFileTypeRegistration.h"
#include "CGlowpaneApp.h"
#include "CHelpWindow.h"
#include "CProcessLauncher.h"
#include "CSettingsStore.h"
#include "EditorTestSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QUrl>

// Catches the addresses the program hands to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt keeps one handler per scheme for the whole process and calls the slot by its name, so
    // "Open" must stay a slot with that spelling. Create the catcher before the action under test;
    // otherwise the address goes to the real desktop.
    explicit UrlCatcher(const QString& scheme) : m_scheme(scheme)
    {
        QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    // Takes the handler away again, so a catcher's scope limits how long a scheme is intercepted.
    // A handler left behind would point to a destroyed object.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(m_scheme); }
    QList<QUrl> urls;

public slots:
    void Open(const QUrl& url) { urls << url; }

private:
    QString m_scheme;
};

// These tests call the registration and the application object directly, without an EditorRun or a
// main window. The registration writes below the private home directory, which all the test
// functions share, so files from one test are still there in the next.
class EditorShellTest : public QObject {
    Q_OBJECT
private slots:
    void registrationWritesTypeEntryAndIcon();
    void registrationLeavesCurrentFilesAlone();
    void helpOpensBundledHelp();
    void webSiteIsASettingDefaultingToHelp();
};

void EditorShellTest::registrationWritesTypeEntryAndIcon()
{
    // The program path contains a space on purpose: the Exec line must put the path in quotes and
    // leave the %f outside them.
    QVERIFY(CFileTypeRegistration::Register(QStringLiteral("/opt/glow pane/GlowEd"), QByteArray("<svg/>")));
    const QString data = g_home->Path(QStringLiteral(".local/share"));
    QFile mime(data + QStringLiteral("/mime/packages/glowpane-project.xml"));
    QVERIFY(mime.open(QIODevice::ReadOnly));
    const QByteArray xml = mime.readAll();
    QVERIFY(xml.contains("type=\"application/x-glowpane\""));
    QVERIFY(xml.contains("<glob pattern=\"*.glw\"/>"));
    QFile desktop(data + QStringLiteral("/applications/glowpane-glowed.desktop"));
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    const QByteArray entry = desktop.readAll();
    QVERIFY(entry.contains("Exec=\"/opt/glow pane/GlowEd\" %f\n"));
    QVERIFY(entry.contains("MimeType=application/x-glowpane;\n"));
    // The same entry as the Debian package's, so the user's copy that stands in for it loses nothing.
    QVERIFY(entry.contains("\nComment=") && entry.contains("\nKeywords="));
    QVERIFY(!entry.contains("TryExec="));
    QFile icon(data + QStringLiteral("/icons/hicolor/scalable/apps/glowpane.svg"));
    QVERIFY(icon.open(QIODevice::ReadOnly));
    // The icon must arrive byte for byte as it was passed to Register.
    QCOMPARE(icon.readAll(), QByteArray("<svg/>"));
}

void EditorShellTest::registrationLeavesCurrentFilesAlone()
{
    const QString entry = g_home->Path(QStringLiteral(".local/share/applications/glowpane-glowed.desktop"));
    // Brings the entry to a known state, whether or not an earlier test left one with another
    // program path.
    QVERIFY(CFileTypeRegistration::Register(QStringLiteral("/usr/bin/GlowEd"), QByteArray("<svg/>")));
    const QDateTime first = QFileInfo(entry).lastModified();
    // Long enough for a rewritten file to get a different modification time. Without the pause a
    // needless rewrite could go unnoticed.
    QThread::msleep(20);
    QVERIFY(CFileTypeRegistration::Register(QStringLiteral("/usr/bin/GlowEd"), QByteArray("<svg/>")));
    QCOMPARE(QFileInfo(entry).lastModified(), first);
    // Another program path replaces the entry.
    QVERIFY(CFileTypeRegistration::Register(QStringLiteral("/usr/local/bin/GlowEd"), QByteArray("<svg/>")));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("Exec=\"/usr/local/bin/GlowEd\" %f"));
}

void EditorShellTest::helpOpensBundledHelp()
{
    // Where no browser can be started (here: as root, or without one) the guide shows in our own window.
    if (CHelpWindow::BrowserAvailable(CProcessLauncher()))
        QSKIP("a web browser would show the guide here");
    CGlowpaneApp app(QStringLiteral("/opt/glowpane"));
    // The help window is looked up after this call, which has to create and show it when no
    // browser is available.
    app.OnHelp();
    QVERIFY(app.HelpWindow());
    QVERIFY(app.HelpWindow()->isVisible());
    // The address is built from the folder given to the constructor. The test compares only this
    // address and does not look at the text shown.
    QCOMPARE(app.HelpWindow()->Browser()->source(), QUrl::fromLocalFile(QStringLiteral("/opt/glowpane/GlowHelp.html")));
}

void EditorShellTest::webSiteIsASettingDefaultingToHelp()
{
    // The default address applies while no setting exists, so anything stored earlier has to go
    // first.
    g_home->ClearSettings();
    CGlowpaneApp app(QStringLiteral("/opt/glowpane"));
    QCOMPARE(CGlowpaneApp::WebAddress(), QStringLiteral("file:///opt/glowpane/GlowHelp.html"));
    {
        // The default is a local file, so the catcher listens for the "file" scheme. The block
        // removes this handler before the second part begins.
        UrlCatcher catcher(QStringLiteral("file"));
        app.OnWebSite();
        QCOMPARE(catcher.urls.size(), 1);
    }
    // Written while the application object already exists: the next OnWebSite must use the new
    // value without a restart.
    CSettingsStore().WriteString(QStringLiteral("Settings"), QStringLiteral("WebAddress"),
                                 QStringLiteral("https://glowpane.example/"));
    UrlCatcher catcher(QStringLiteral("https"));
    app.OnWebSite();
    // Comparing the whole list also shows that the address was handed over exactly once.
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://glowpane.example/"))});
    QCOMPARE(CGlowpaneApp::WebAddressText(), QStringLiteral("https://glowpane.example/"));
    // Keeps the address from remaining in the home directory that the tests share.
    g_home->ClearSettings();
}

EDITOR_TEST_MAIN(EditorShellTest)
#include "EditorShellTest.moc"
