// CEditorDialog: shared construction of the editor's dialogs from dialog-unit templates.
#include "CEditorDialog.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Gives the editor's dialogs a common font, fixed size and set of control builders, with positions
// in dialog units. A derived constructor adds its controls through the Add methods, which make the
// dialog their owner. OK runs SaveData and closes only if that returns true, while Cancel rejects
// without calling it.
QFont EditorDialogFont()
{
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    return font;
}

CEditorDialog::CEditorDialog(QWidget* parent, const QString& caption, int width, int height)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_units(EditorDialogFont())
{
    // The same font that m_units was built with, so text and geometry keep to one scale.
    setFont(EditorDialogFont());
    setWindowTitle(caption);
    setModal(true);
    m_units.SetupDialog(*this, width, height);
}

QLabel* CEditorDialog::AddLabel(const QString& text, int x, int y, int width, int height)
{
    auto* label = new QLabel(text, this);
    // Text that looks like markup is shown literally.
    label->setTextFormat(Qt::PlainText);
    m_units.Place(*label, x, y, width, height);
    return label;
}

QLineEdit* CEditorDialog::AddEdit(int x, int y, int width, int height, int limit)
{
    auto* edit = new QLineEdit(this);
    edit->setMaxLength(limit);
    m_units.Place(*edit, x, y, width, height);
    return edit;
}

QPushButton* CEditorDialog::AddOk(int x, int y, int width, int height)
{
    auto* button = new QPushButton(QStringLiteral("&OK"), this);
    button->setObjectName(QStringLiteral("IDOK"));
    button->setDefault(true);
    button->setAutoDefault(true);
    m_units.Place(*button, x, y, width, height);
    // Connected to OnOk rather than accept, so that SaveData can refuse.
    connect(button, &QPushButton::clicked, this, &CEditorDialog::OnOk);
    return button;
}

QPushButton* CEditorDialog::AddCancel(int x, int y, int width, int height)
{
    auto* button = new QPushButton(QStringLiteral("&Cancel"), this);
    button->setObjectName(QStringLiteral("IDCANCEL"));
    // Otherwise Cancel would become the default button while it has the focus, and Enter would
    // cancel.
    button->setAutoDefault(false);
    m_units.Place(*button, x, y, width, height);
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
    return button;
}

void CEditorDialog::SetProgramIcon() { setWindowIcon(QIcon(QStringLiteral(":/editor/GlowEd.svg"))); }

void CEditorDialog::OnOk()
{
    if (SaveData()) accept();
}
