// CCaptionTextDlg: the caption text — Enter confirms, Ctrl+Enter starts a new line.
#pragma once

#include "CEditorDialog.h"

class QPlainTextEdit;

class CCaptionTextDlg : public CEditorDialog {
    Q_OBJECT
public:
    static constexpr int kLimit = 400;  // characters, a line break counting two (CR LF)

    // The length of text as the record holds it: each line break is CR LF.
    static int StoredLength(const QString& text);

    explicit CCaptionTextDlg(QWidget* parent = nullptr);

    // Exchange member, lines separated by "\n".
    QString m_strText;

    QPlainTextEdit* Edit() const { return m_pEdit; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool SaveData() override;

private:
    void ApplyLimit();

    QPlainTextEdit* m_pEdit;
};
