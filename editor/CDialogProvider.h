// CDialogProvider: the dialog provider that asks the person at the screen.
#pragma once

#include "IDialogProvider.h"

// Implements the dialog interface with real, blocking windows. It holds no state of its own: each
// call takes its parent and starting values as arguments and gives the person's choice back
// through the result or the reference arguments.
class CDialogProvider : public IDialogProvider {
public:
    bool GetOpenFileName(QWidget* parent, const FileDialogRequest& request, QString& path) override;
    bool GetSaveFileName(QWidget* parent, const FileDialogRequest& request, QString& path) override;
    bool ChooseColor(QWidget* parent, QColor& colour) override;
    bool ChooseFont(QWidget* parent, QFont& font, QColor& colour) override;
    bool RunDialog(QDialog& dialog) override;
    Answer AskSaveChanges(QWidget* parent, const QString& title) override;
    void ShowMessage(QWidget* parent, const QString& text) override;
    void ShowInformation(QWidget* parent, const QString& text) override;
};
