// Serves glowpane://app/ruffle/<file> from the compiled-in Ruffle and glowpane://app/page/<path> from page folders.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class RuffleSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* pJob) override;

    // The address under which a page file is shown.
    static QUrl PageUrl(const QString& strPagePath);
    // The folder address Ruffle loads its core and .wasm from (ends with a slash).
    static QString RufflePublicPath();

    static constexpr const char* Host = "app";
    static constexpr const char* RufflePrefix = "/ruffle/";
    static constexpr const char* PagePrefix = "/page";

    // The bytes of one of Ruffle's compiled-in files (decompressed once, then kept); empty when unknown.
    static QByteArray RuffleFile(const QString& strName);

private:
    static QByteArray MimeTypeOf(const QString& strName);
};
