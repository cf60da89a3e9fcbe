// CCaptionTextDlg: a multi-line edit of at most 400 characters that does not keep Enter.
#include "CCaptionTextDlg.h"

#include "EditorControlIds.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {
// The longest start of text that fits the limit.
QString Limited(const QString& text, int limit)
{
    // The count is taken again after each character dropped, because a line break weighs two and a
    // letter one. With a limit of 400, 399 letters and a final break count 401; dropping the break
    // leaves 399, and the loop ends.
    QString result = text;
    while (CCaptionTextDlg::StoredLength(result) > limit) result.chop(1);
    return result;
}
}  // namespace

CCaptionTextDlg::CCaptionTextDlg(QWidget* parent)
    : CEditorDialog(parent, QStringLiteral("Specify text information"), 187, 137)
{
    m_pEdit = new QPlainTextEdit(this);
    m_pEdit->setObjectName(ControlName(IDC_CAPTION_TEXT));
    m_pEdit->setTabChangesFocus(true);
    m_pEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Units().Place(*m_pEdit, 7, 7, 173, 93);
    // The filter sees key presses before the edit does, which is what lets Enter confirm instead
    // of adding a line.
    m_pEdit->installEventFilter(this);
    connect(m_pEdit, &QPlainTextEdit::textChanged, this, &CCaptionTextDlg::ApplyLimit);
    AddOk(86, 116, 44, 14);
    AddCancel(136, 116, 44, 14);
    SetProgramIcon();
}

void CCaptionTextDlg::showEvent(QShowEvent* event)
{
    m_pEdit->setPlainText(Limited(m_strText, kLimit));
    m_pEdit->setFocus();
    m_pEdit->selectAll();
    CEditorDialog::showEvent(event);
}

bool CCaptionTextDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ControlModifier) {
                // A break adds two to the stored length: at 398 it still fits, at 399 nothing is
                // inserted.
                if (StoredLength(m_pEdit->toPlainText()) + 2 <= kLimit)
                    m_pEdit->insertPlainText(QStringLiteral("\n"));
            } else {
                if (SaveData()) accept();
            }
            // The key is consumed even when nothing was inserted, so the edit cannot add a break
            // of its own.
            return true;
        }
    }
    return CEditorDialog::eventFilter(watched, event);
}

int CCaptionTextDlg::StoredLength(const QString& text)
{
    return static_cast<int>(text.size() + text.count(QLatin1Char('\n')));
}

void CCaptionTextDlg::ApplyLimit()
{
    // Typing or pasting beyond the limit is refused: the excess is cut off at once.
    const QString text = m_pEdit->toPlainText();
    if (StoredLength(text) <= kLimit) return;
    // The cut falls at the end of the whole text, not at the cursor.
    const QString limited = Limited(text, kLimit);
    QTextCursor cursor = m_pEdit->textCursor();
    const int position = qMin(cursor.position(), static_cast<int>(limited.size()));
    // Without the block, setPlainText would emit textChanged and enter this method again. It also
    // resets the cursor, hence the position saved above.
    const QSignalBlocker block(m_pEdit);
    m_pEdit->setPlainText(limited);
    cursor = m_pEdit->textCursor();
    cursor.setPosition(position);
    m_pEdit->setTextCursor(cursor);
}

bool CCaptionTextDlg::SaveData()
{
    m_strText = Limited(m_pEdit->toPlainText(), kLimit);
    return true;
}
