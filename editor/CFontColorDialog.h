// CFontColorDialog: the font dialog with its effects colour, as one dialog.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

class QFontDialog;
class QPushButton;

class CFontColorDialog : public QDialog {
    Q_OBJECT
public:
    CFontColorDialog(const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    QFont SelectedFont() const;
    QColor SelectedColor() const { return m_colour; }

private:
    void ChooseColor();
    void ShowColor();

    QFontDialog* m_pFonts;
    QPushButton* m_pColor;
    QColor m_colour;
};
