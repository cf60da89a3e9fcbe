// CDesktopFramePacing: the pacing script added to the browser profile's scripts.
#include "CDesktopFramePacing.h"

#include "BrowserProfile.h"

#include <QFile>
#include <QWebEngineScript>

// Reads the pacing script from the program's resources and adds it to the browser profile, as
// main-world code that runs at document creation in the top frame; a missing resource leaves the
// profile unchanged.
void CDesktopFramePacing::Install(bool stepping)
{
    QFile source(QStringLiteral(":/glowpane/DesktopFramePacing.js"));
    if (!source.open(QIODevice::ReadOnly))
        return;
    QWebEngineScript script;
    script.setName(QStringLiteral("glowpane-desktop-frame-pacing"));
    // Put ahead of the script in the same source, so the flag is already set when the script's
    // first statement runs.
    const QByteArray prefix = stepping ? QByteArrayLiteral("window.glowpaneLoopStepping = true;\n") : QByteArray();
    script.setSourceCode(QString::fromUtf8(prefix + source.readAll()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    BrowserProfile::AddScript(script);
}
