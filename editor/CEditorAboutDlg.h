// CEditorAboutDlg: the About box — version, copyright, the web link and the credits on Ctrl+Alt.
#pragma once

#include "CEditorDialog.h"

class CHyperLink;
class QLabel;

class CEditorAboutDlg : public CEditorDialog {
    Q_OBJECT
public:
    explicit CEditorAboutDlg(QWidget* parent = nullptr);

    static QString CopyrightLine();
    // The text of the box shown on a Ctrl+Alt click of the icon.
    static QString CreditsText();
    // "Info"/"InternalVersion" from the settings store, else "Version " and the kit's version.
    static QString VersionText();

    QLabel* IconLabel() const { return m_pIcon; }
    QLabel* VersionLabel() const { return m_pVersion; }
    CHyperLink* Link() const { return m_pLink; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool SaveData() override { return true; }

private:
    void OnIconClicked(Qt::KeyboardModifiers held);

    QLabel* m_pIcon;
    QLabel* m_pVersion;
    CHyperLink* m_pLink;
};
