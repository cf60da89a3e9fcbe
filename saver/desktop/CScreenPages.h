// CScreenPages: which page each screen of the live desktop shows — its own recorded page, else
// the page for all (a screen plugged in later too) — and the stored loops of every page shown.
#pragma once

#include "CStoredLoops.h"

#include <QMap>
#include <QString>

#include <map>
#include <memory>

class CScreenPages {
public:
    CScreenPages(const QString& pageForAll, const QMap<QString, QString>& ownPages);
    ~CScreenPages();

    // The page the screen of output name shows; empty when there is none for it.
    QString PageFor(const QString& name) const;
    QString PageForAll() const { return m_strPageForAll; }
    bool HasOwnPage(const QString& name) const { return m_ownPages.contains(name); }
    QMap<QString, QString> OwnPages() const { return m_ownPages; }

    void SetPageForAll(const QString& page);
    // An empty page forgets the screen's own page: it shows the page for all again.
    void SetOwnPage(const QString& name, const QString& page);

    // The loops of page, checked at the first ask.
    CStoredLoops& Loops(const QString& page);

private:
    QString m_strPageForAll;
    QMap<QString, QString> m_ownPages;
    std::map<QString, std::unique_ptr<CStoredLoops>> m_loops;
};
