// CHyperLink: link colours and font, hand cursor, and the click that opens the address.
#include "CHyperLink.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

CHyperLink::CHyperLink(QWidget* pParent)
    : QLabel(pParent)
{
    SetUp();
}

CHyperLink::CHyperLink(const QString& strText, QWidget* pParent)
    : QLabel(strText, pParent)
{
    SetUp();
}

void CHyperLink::SetUp()
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    // Pure blue text on the dialog's face colour.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);
}

QString CHyperLink::Target() const
{
    return m_strLinkAddress.isEmpty() ? text() : m_strLinkAddress;
}

void CHyperLink::Open()
{
    const QString target = Target().trimmed();
    if (target.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromUserInput(target));
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton && rect().contains(pEvent->position().toPoint()))
        Open();
    QLabel::mouseReleaseEvent(pEvent);
}

void CHyperLink::changeEvent(QEvent* pEvent)
{
    // A font given later (by a dialog's layout, say) stays underlined.
    if (pEvent->type() == QEvent::FontChange && !font().underline()) {
        QFont underlined = font();
        underlined.setUnderline(true);
        setFont(underlined);
    }
    QLabel::changeEvent(pEvent);
}
