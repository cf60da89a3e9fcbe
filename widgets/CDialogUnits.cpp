// CDialogUnits: dialog-unit geometry from the font's average character width and height.
#include "CDialogUnits.h"

#include <QFontMetrics>
#include <QWidget>

namespace {
// Half the denominator is added before dividing: 7 units at base 6 give 42 / 4, so (42 + 2) / 4 =
// 11, and -7 gives -11. The product is 64 bits wide so that it cannot overflow.
int MulDiv(int value, int numerator, int denominator)
{
    // Rounds half away from zero, as the dialog manager does.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}
}  // namespace

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // 52 letters divided by 26 is twice the average width, and adding 1 before halving rounds it:
    // 320 pixels give 12, then 13 / 2 = 6.
    m_baseX = (alphabet / 26 + 1) / 2;
    m_baseY = metrics.height();
    if (m_baseX <= 0) m_baseX = 1;
    if (m_baseY <= 0) m_baseY = 1;
}

int CDialogUnits::X(int dlu) const { return MulDiv(dlu, m_baseX, 4); }
int CDialogUnits::Y(int dlu) const { return MulDiv(dlu, m_baseY, 8); }

QRect CDialogUnits::Rect(int x, int y, int width, int height) const
{
    // Position and size are rounded separately, so at base 6 a child at x 1 with width 1 ends at 2
    // + 2 = 4, while X(2) is 3.
    return QRect(X(x), Y(y), X(width), Y(height));
}

void CDialogUnits::SetupDialog(QWidget& dialog, int width, int height) const
{
    dialog.setFixedSize(X(width), Y(height));
}

void CDialogUnits::Place(QWidget& child, int x, int y, int width, int height) const
{
    child.setGeometry(Rect(x, y, width, height));
}
