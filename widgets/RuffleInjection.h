// Builds the script injected into every page: Ruffle's configuration, the fetch shim and ruffle.js.
#pragma once

#include <QString>
#include <QWebEngineScript>

class RuffleInjection
{
public:
    // The document-creation script for the main world; bUseGpu picks Ruffle's renderer.
    static QWebEngineScript Script(bool bUseGpu);

    // The JavaScript text of that script (config first, then the shim, then Ruffle).
    static QString Source(bool bUseGpu);
};
