// A label that looks and works like a web link: blue underlined text, hand cursor, opens its address.
#pragma once

#include <QLabel>
#include <QString>

class CHyperLink : public QLabel
{
    Q_OBJECT
public:
    explicit CHyperLink(QWidget* pParent = nullptr);
    explicit CHyperLink(const QString& strText, QWidget* pParent = nullptr);

    // Address to open; empty means the label's own text. Written directly by the owner.
    QString m_strLinkAddress;

    // What a click opens: the address, else the label's text; empty when both are empty.
    QString Target() const;
    // Opens the target with the desktop's handler; nothing happens when it is empty.
    void Open();

protected:
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    void SetUp();
};
