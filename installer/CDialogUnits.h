// CDialogUnits: converts dialog-template units to pixels with a font's average character size.
#pragma once

#include <QFont>
#include <QRect>

class QWidget;

class CDialogUnits {
public:
    // Base units of font: the average width of the 52 Latin letters, rounded, and the line height.
    explicit CDialogUnits(const QFont& font);

    int BaseX() const { return m_nBaseX; }
    int BaseY() const { return m_nBaseY; }
    // Horizontal units are quarters of the average width, vertical ones eighths of the height.
    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int cx, int cy) const;

private:
    int m_nBaseX;
    int m_nBaseY;
};

// The font of every installer dialog: Tahoma 8, or the closest the system has.
QFont InstallerDialogFont();

// The control with the given template id among parent's direct children (controls carry their id
// as object name), or nullptr.
QWidget* FindControl(const QWidget* parent, int id);

// Gives widget its template id.
void SetControlId(QWidget* widget, int id);
