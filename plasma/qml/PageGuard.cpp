// QML type PageGuard: confines a WebEngineProfile to the page's folder and Ruffle's folder.
#include "PageGuard.h"

#include <QQuickWebEngineProfile>

PageGuard::PageGuard(QObject* parent) : QObject(parent) {}

PageGuard::~PageGuard()
{
    if (m_profile)
        m_profile->setUrlRequestInterceptor(nullptr);
}

QObject* PageGuard::profile() const
{
    return m_profile.data();
}

void PageGuard::setProfile(QObject* profile)
{
    auto* webProfile = qobject_cast<QQuickWebEngineProfile*>(profile);
    if (webProfile == m_profile)
        return;
    if (m_profile)
        m_profile->setUrlRequestInterceptor(nullptr);
    m_profile = webProfile;
    if (m_profile)
        m_profile->setUrlRequestInterceptor(&m_interceptor);
    Update();
}

void PageGuard::setPage(const QUrl& page)
{
    if (page == m_page)
        return;
    m_page = page;
    Update();
}

void PageGuard::setRuffleFolder(const QUrl& folder)
{
    if (folder == m_ruffleFolder)
        return;
    m_ruffleFolder = folder;
    Update();
}

// Ready only with a profile and both folders found: a page whose folder is missing loads nothing.
void PageGuard::Update()
{
    const QString pageFolder = PageFolderRule::FolderOf(m_page);
    const QString ruffle = PageFolderRule::Folder(m_ruffleFolder);
    m_interceptor.SetFolders({pageFolder, ruffle});
    m_ready = m_profile && !pageFolder.isEmpty() && !ruffle.isEmpty();
    emit readyChanged();
}
