// Process-wide WebEngine set-up: URL scheme registration, Chromium switches, sandbox and GPU decisions.
#include "WebEngineSetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QStringList>
#include <QWebEngineUrlScheme>

#include <unistd.h>

namespace {

bool g_bPrepared = false;
bool g_bGlIntegrationSet = false;  // PrepareWithoutBrowser set QT_XCB_GL_INTEGRATION
QtMessageHandler g_previousHandler = nullptr;

// While the application starts without OpenGL, the share context's failure is expected: its
// warning is dropped, everything else passes on.
void DropOpenGlWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}
QElapsedTimer g_started;

// Adds switches to QTWEBENGINE_CHROMIUM_FLAGS, keeping whatever the user set there.
void AppendChromiumFlags(const QStringList& flags)
{
    QByteArray value = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const QString& flag : flags) {
        const QByteArray name = flag.section(QLatin1Char('='), 0, 0).toUtf8();
        if (value.contains(name))
            continue; // the user's own choice wins
        if (!value.isEmpty())
            value += ' ';
        value += flag.toUtf8();
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", value);
}

} // namespace

void WebEngineSetup::PrepareApplication(int& argc, char** argv)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (g_bPrepared)
        return;
    g_bPrepared = true;
    g_started.start();

    // WebEngine writes its GL and start-up parameters (some 40 lines) to stderr at every start;
    // a person who starts a program from a terminal should see our own lines only. Rules set here
    // come before the user's: QT_LOGGING_RULES="qt.webenginecontext.info=true" brings them back.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.debug=false\n"
                                                    "qt.webenginecontext.info=false"));

    // Pages and Ruffle come through our own scheme, one origin for both, a secure context.
    // Not a local scheme: with local file access off, Blink bars a local page from loading
    // anything of a local scheme, its own folder included.
    QWebEngineUrlScheme scheme(SchemeName);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);

    // WebEngine shares OpenGL contexts with Qt when it draws with the GPU; without one, the shared
    // context would only load a software OpenGL driver for nothing.
    if (HasGpu() && !QCoreApplication::instance())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    // Chromium's sandbox cannot run as root; everyone else keeps it.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    // GLOWPANE_BROWSER_FLAGS replaces our choice of switches (for measurements); the GPU decision stays.
    QStringList flags;
    if (qEnvironmentVariableIsSet("GLOWPANE_BROWSER_FLAGS")) {
        flags = qEnvironmentVariable("GLOWPANE_BROWSER_FLAGS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    } else {
        // A movie page needs one renderer; fewer processes start faster and use less memory.
        flags << QStringLiteral("--renderer-process-limit=1")
              << QStringLiteral("--disable-features=BackForwardCache,SpareRendererForSitePerProcess,"
                                "MediaRouter,DialMediaRouteProvider,Translate,AutofillServerCommunication,"
                                "AudioServiceOutOfProcess")
              << QStringLiteral("--disable-background-networking")
              << QStringLiteral("--no-pings")
              << QStringLiteral("--disable-breakpad")
              << QStringLiteral("--disable-component-update")
              << QStringLiteral("--disable-domain-reliability")
              << QStringLiteral("--disable-sync")
              << QStringLiteral("--disable-print-preview")
              << QStringLiteral("--disable-pdf-extension")
              // Ruffle's core is a 14 MB module: compile functions when first called, not all up front,
              // and skip flipping code pages writable and back for each of the thousands of small
              // compiles that follow (that alone took a third of the player's start). Pages run no
              // code from the network: only our scheme reaches the renderer. A higher tiering budget
              // keeps the optimising compiler from competing with the player's start for the CPU;
              // the hot drawing paths still get optimised within seconds.
              << QStringLiteral("--js-flags=--wasm-lazy-compilation,--no-wasm-write-protect-code-memory,"
                                "--no-write-protect-code-memory,--wasm-tiering-budget=20000000");
        // Without the sandbox (root) nothing needs the zygote: renderers start directly.
        if (qgetenv("QTWEBENGINE_DISABLE_SANDBOX") == "1")
            flags << QStringLiteral("--no-zygote");
        if (!HasGpu())
            flags << QStringLiteral("--disable-gpu-compositing") << QStringLiteral("--in-process-gpu")
                  << QStringLiteral("--disable-software-rasterizer") << QStringLiteral("--num-raster-threads=1");
    }
    if (!HasGpu()) {
        // Without a GPU, software compositing is the cheapest path; the Qt Quick scene that carries
        // the page is drawn in software too.
        flags << QStringLiteral("--disable-gpu");
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
    }
    AppendChromiumFlags(flags);
}

void WebEngineSetup::PrepareApplication()
{
    int argc = 0;
    PrepareApplication(argc, nullptr);
}

void WebEngineSetup::PrepareWithoutBrowser()
{
    if (HasGpu()) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return;
    }
    // WebEngine's library creates an OpenGL context for sharing as the application starts; without
    // a GPU that loads llvmpipe (half a second and tens of MiB) for a window that paints in
    // software. A browser made later runs in software without it.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        g_bGlIntegrationSet = true;
        g_previousHandler = qInstallMessageHandler(DropOpenGlWarning);
    }
}

void WebEngineSetup::EndPreparationWithoutBrowser()
{
    if (g_bGlIntegrationSet) {
        qunsetenv("QT_XCB_GL_INTEGRATION");
        qInstallMessageHandler(g_previousHandler);
    }
    g_bGlIntegrationSet = false;
}

bool WebEngineSetup::IsPrepared()
{
    return g_bPrepared;
}

bool WebEngineSetup::IsAvailable()
{
    QString process = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (process.isEmpty())
        process = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
    const QFileInfo info(process);
    return info.isFile() && info.isExecutable();
}

bool WebEngineSetup::HasGpu()
{
    const QByteArray forced = qgetenv("GLOWPANE_GPU");
    if (forced == "0")
        return false;
    if (forced == "1")
        return true;
    if (qgetenv("LIBGL_ALWAYS_SOFTWARE") == "1")
        return false;
    return access("/dev/dri/renderD128", R_OK | W_OK) == 0;
}

qint64 WebEngineSetup::Elapsed()
{
    return g_started.isValid() ? g_started.elapsed() : 0;
}
