// CFontColorDialog: Qt's font chooser embedded beside a colour button, OK and Cancel.
#include "CFontColorDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// Joins a font chooser and a colour button in one dialog with a single OK and Cancel. The font
// lives in the embedded chooser and the colour in m_colour, which ChooseColor changes and
// ShowColor displays. Neither reaches the caller by itself: it reads both after the dialog was
// accepted.
CFontColorDialog::CFontColorDialog(const QFont& font, const QColor& colour, QWidget* parent)
    : QDialog(parent), m_colour(colour)
{
    setWindowTitle(QStringLiteral("Font"));
    m_pFonts = new QFontDialog(font, this);
    // The chooser's own buttons would compete with the ones below, and a native font dialog could
    // not be embedded.
    m_pFonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // A QFontDialog is a window by default; this flag makes it a plain child that the layout can
    // place.
    m_pFonts->setWindowFlags(Qt::Widget);
    m_pFonts->setCurrentFont(font);

    m_pColor = new QPushButton(this);
    m_pColor->setObjectName(QStringLiteral("color"));
    // Enter means OK, also while the colour button has the focus.
    m_pColor->setAutoDefault(false);
    connect(m_pColor, &QPushButton::clicked, this, &CFontColorDialog::ChooseColor);
    auto* colourRow = new QHBoxLayout;
    auto* colourLabel = new QLabel(QStringLiteral("&Color:"), this);
    // Gives the label's Alt+C to the button.
    colourLabel->setBuddy(m_pColor);
    colourRow->addWidget(colourLabel);
    colourRow->addWidget(m_pColor);
    colourRow->addStretch(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
        ok->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pFonts);
    layout->addLayout(colourRow);
    layout->addWidget(buttons);
    ShowColor();
}

QFont CFontColorDialog::SelectedFont() const { return m_pFonts->currentFont(); }

void CFontColorDialog::ChooseColor()
{
    const QColor chosen = QColorDialog::getColor(m_colour, this);
    // Cancelled: the former colour stays.
    if (!chosen.isValid()) return;
    m_colour = chosen;
    ShowColor();
}

void CFontColorDialog::ShowColor()
{
    QPixmap swatch(32, 14);
    swatch.fill(m_colour);
    m_pColor->setIcon(QIcon(swatch));
    m_pColor->setIconSize(swatch.size());
    // The name has the form #rrggbb, so pure red reads #ff0000.
    m_pColor->setText(m_colour.name());
}
