// CAboutDlg: the installer's About box, with the maker's link and the Ctrl+Alt credits.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 100 };
    explicit CAboutDlg(QWidget* parent = nullptr);

    static QString WebAddress();
    static QString CreditsText();

    // A click on the icon IDC_ICON: the credits when both Ctrl and Alt are held down.
    void OnIconClicked(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
