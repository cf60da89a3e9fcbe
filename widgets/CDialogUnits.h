// CDialogUnits: converts dialog units to pixels with a dialog font's average character size.
#pragma once

#include <QFont>
#include <QRect>

class QWidget;

class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);

    // A horizontal unit is a quarter of the average character width, a vertical one an
    // eighth of the character height, as the dialog templates count them.
    int X(int dlu) const;
    int Y(int dlu) const;
    QRect Rect(int x, int y, int width, int height) const;
    // Sets the font on dialog and gives it the fixed client size width × height units.
    void SetupDialog(QWidget& dialog, int width, int height) const;
    // Places child at x, y with the size width × height, all in dialog units.
    void Place(QWidget& child, int x, int y, int width, int height) const;

    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }

private:
    int m_baseX = 8;
    int m_baseY = 16;
};
