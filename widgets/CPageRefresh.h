// CPageRefresh: puts a rewritten page into the document already shown, keeping its movie player.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QWebEnginePage;

// The browser host owns one. At every full load it calls Remember() with the page as loaded; a
// later Start() hands the rewritten page to PageRefresh.js in the running document, which applies
// it only when that shows exactly what a reload would, and reports back: done() once the frames
// after the change are painted, failed() when the host must reload instead.
class CPageRefresh : public QObject
{
    Q_OBJECT
public:
    // Exported pages are a few kilobytes; a longer page is never patched.
    static constexpr qint64 kMaxPageBytes = 64 * 1024;

    explicit CPageRefresh(QObject* pParent = nullptr);

    // Keeps the page as loaded from strPagePath and the signatures of the files it names.
    void Remember(const QString& strPagePath, const QByteArray& page);
    // True when the page could be compared with the one remembered (both plain ASCII, small enough,
    // and the patch script is available); the script itself decides whether it can be applied.
    bool CanTry(const QByteArray& page) const;
    // Starts patching page (rewritten under the remembered path) into the document of pWebPage.
    void Start(QWebEnginePage* pWebPage, const QByteArray& page);
    // Drops a patch under way: no signal follows.
    void Cancel();
    bool IsRunning() const { return m_bRunning; }

signals:
    void done();
    // why: "timeout", "lost" or the script's reason; for diagnostics only.
    void failed(const QString& why);

private:
    // Address (as the page would write it) -> content signature, for the files of the page's
    // folders that the page names in a src, value or data attribute.
    QHash<QString, QString> FileSignatures(const QByteArray& page) const;
    void Poll();
    void RunScript(const QString& script, int generation);
    void End(const QString& result);

    QString m_strPage;
    QByteArray m_loadedPage;                 // the page as it was loaded
    QHash<QString, QString> m_loadedFiles;   // and the signatures of its files then
    QPointer<QWebEnginePage> m_pWebPage;
    bool m_bRunning = false;
    int m_nGeneration = 0;
    QTimer m_pollTimer;
    QElapsedTimer m_clock;
};
