// Ruffle's desktop configuration and the injected script that carries it into every page.
#include "RuffleInjection.h"

#include "RuffleBuild.h"
#include "RuffleSchemeHandler.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString ReadResourceText(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A movie that cannot start hides its player, so the page's background shows instead of an error panel.
QString WithQuietPanic(QString strRuffle)
{
    static const QString panic = QStringLiteral(GLOW_RUFFLE_PANIC_HOOK);
    if (!strRuffle.contains(panic))
        qWarning("Ruffle's panic handler was not found: a movie that cannot start shows Ruffle's panel");
    strRuffle.replace(panic, panic + QStringLiteral(
        "try{this.element.style.visibility=\"hidden\";console.error(\"player stopped: \"+e)}catch(x){}return;"));
    return strRuffle;
}

} // namespace

QString RuffleInjection::Source(bool bUseGpu)
{
    // A player on a desktop: starts at once, shows no splash, overlay or menu, reaches no network,
    // follows no links. The page's own scale, wmode and bgcolor arrive through its tags.
    QJsonObject config{
        {QStringLiteral("publicPath"), RuffleSchemeHandler::RufflePublicPath()},
        {QStringLiteral("autoplay"), QStringLiteral("on")},
        {QStringLiteral("splashScreen"), false},
        {QStringLiteral("unmuteOverlay"), QStringLiteral("hidden")},
        {QStringLiteral("contextMenu"), QStringLiteral("off")},
        {QStringLiteral("menu"), false},
        {QStringLiteral("allowNetworking"), QStringLiteral("none")},
        {QStringLiteral("openUrlMode"), QStringLiteral("deny")},
        {QStringLiteral("allowScriptAccess"), false},
        {QStringLiteral("upgradeToHttps"), false},
        {QStringLiteral("warnOnUnsupportedContent"), false},
        {QStringLiteral("showSwfDownload"), false},
        {QStringLiteral("allowFullscreen"), false},
        {QStringLiteral("favorFlash"), false},
        {QStringLiteral("logLevel"), QStringLiteral("error")},
    };
    // GLOWPANE_RUFFLE_LOG=warn|info|debug makes Ruffle talk (shown with GLOWPANE_BROWSER_LOG=1).
    if (qEnvironmentVariableIsSet("GLOWPANE_RUFFLE_LOG"))
        config.insert(QStringLiteral("logLevel"), qEnvironmentVariable("GLOWPANE_RUFFLE_LOG"));
    // GLOWPANE_RUFFLE_CONFIG={"key":value,...} adds to the configuration, for measurements.
    const QJsonObject extra = QJsonDocument::fromJson(qgetenv("GLOWPANE_RUFFLE_CONFIG")).object();
    for (auto it = extra.begin(); it != extra.end(); ++it)
        config.insert(it.key(), it.value());
    if (!bUseGpu && !config.contains(QStringLiteral("preferredRenderer")))
        config.insert(QStringLiteral("preferredRenderer"), QStringLiteral("canvas"));

    QString source;
    source += QStringLiteral("window.RufflePlayer=window.RufflePlayer||{};window.RufflePlayer.config=");
    source += QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
    source += QStringLiteral(";\nwindow.RufflePlayer.glowpaneCore=\"");
    source += RuffleSchemeHandler::RufflePublicPath() + QStringLiteral(GLOW_RUFFLE_WASM);
    source += QStringLiteral("\";\n");
    source += ReadResourceText(QStringLiteral(":/glowpane/PageShim.js"));
    source += QLatin1Char('\n');
    source += WithQuietPanic(QString::fromUtf8(RuffleSchemeHandler::RuffleFile(QStringLiteral("ruffle.js"))));
    return source;
}

QWebEngineScript RuffleInjection::Script(bool bUseGpu)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("glowpane-ruffle"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(Source(bUseGpu));
    return script;
}
