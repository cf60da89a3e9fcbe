// CHyperLink (stand-in until the shared widgets arrive): a label that opens an address.
#pragma once

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

class CHyperLink : public QLabel {
public:
    explicit CHyperLink(QWidget* parent = nullptr) : QLabel(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    }
    QString m_strLinkAddress;

protected:
    void mouseReleaseEvent(QMouseEvent*) override
    {
        const QString target = m_strLinkAddress.isEmpty() ? text() : m_strLinkAddress;
        if (!target.isEmpty()) QDesktopServices::openUrl(QUrl(target));
    }
};
