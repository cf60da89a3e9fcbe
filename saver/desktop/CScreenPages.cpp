// CScreenPages: each screen's page and one set of stored loops per page.
#include "CScreenPages.h"

CScreenPages::CScreenPages(const QString& pageForAll, const QMap<QString, QString>& ownPages)
    : m_strPageForAll(pageForAll), m_ownPages(ownPages)
{
}

CScreenPages::~CScreenPages() = default;

QString CScreenPages::PageFor(const QString& name) const
{
    return m_ownPages.value(name, m_strPageForAll);
}

void CScreenPages::SetPageForAll(const QString& page)
{
    m_strPageForAll = page;
    m_loops.erase(page);  // checked again: the page may have been written anew
}

void CScreenPages::SetOwnPage(const QString& name, const QString& page)
{
    if (page.isEmpty()) {
        m_ownPages.remove(name);
        return;
    }
    m_ownPages.insert(name, page);
    m_loops.erase(page);
}

CStoredLoops& CScreenPages::Loops(const QString& page)
{
    std::unique_ptr<CStoredLoops>& loops = m_loops[page];
    if (!loops) {
        loops = std::make_unique<CStoredLoops>();
        loops->SetPage(page);
    }
    return *loops;
}
