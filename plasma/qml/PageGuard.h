// QML type PageGuard: confines a WebEngineProfile to the page's folder and Ruffle's folder.
#pragma once

#include "PageInterceptor.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class QQuickWebEngineProfile;

class PageGuard : public QObject
{
    Q_OBJECT
    // the WebEngineProfile the page's view uses
    Q_PROPERTY(QObject* profile READ profile WRITE setProfile NOTIFY readyChanged)
    // the page (a file: address); its folder and subfolders may be read
    Q_PROPERTY(QUrl page READ page WRITE setPage NOTIFY readyChanged)
    // Ruffle's folder (a file: address)
    Q_PROPERTY(QUrl ruffleFolder READ ruffleFolder WRITE setRuffleFolder NOTIFY readyChanged)
    // true once the profile refuses everything outside those folders: only then may the page load
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
public:
    explicit PageGuard(QObject* parent = nullptr);
    ~PageGuard() override;

    QObject* profile() const;
    void setProfile(QObject* profile);
    QUrl page() const { return m_page; }
    void setPage(const QUrl& page);
    QUrl ruffleFolder() const { return m_ruffleFolder; }
    void setRuffleFolder(const QUrl& folder);
    bool ready() const { return m_ready; }

signals:
    void readyChanged();

private:
    void Update();

    QPointer<QQuickWebEngineProfile> m_profile;
    QUrl m_page;
    QUrl m_ruffleFolder;
    bool m_ready = false;
    PageInterceptor m_interceptor;
};
