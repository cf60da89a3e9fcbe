// IDialogProvider: the common dialogs and message boxes the editor asks the user through.
//
// The editor reaches every file, colour and font dialog and every question through this
// interface, so tests can answer them without native dialogs. Each call returns false on Cancel.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QDialog;
class QWidget;

struct FileDialogRequest {
    QString title;          // empty: the dialog's own title
    QString filter;         // Qt filter list, entries separated by ";;"
    QString defaultSuffix;  // without the dot; empty: none
    QString fileName;       // proposed name
};

class IDialogProvider {
public:
    enum Answer { Yes, No, Cancel };

    virtual ~IDialogProvider() = default;

    // An existing file to open (the file must exist).
    virtual bool GetOpenFileName(QWidget* parent, const FileDialogRequest& request, QString& path) = 0;
    // A file to write; asks before overwriting an existing one.
    virtual bool GetSaveFileName(QWidget* parent, const FileDialogRequest& request, QString& path) = 0;
    virtual bool ChooseColor(QWidget* parent, QColor& colour) = 0;
    // The font and its effects colour.
    virtual bool ChooseFont(QWidget* parent, QFont& font, QColor& colour) = 0;
    // Runs one of the editor's own modal dialogs; true for OK.
    virtual bool RunDialog(QDialog& dialog) = 0;
    // "Save changes to <title>?" with Yes, No and Cancel.
    virtual Answer AskSaveChanges(QWidget* parent, const QString& title) = 0;
    // A message with an OK button.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // A message that something went well, with an OK button.
    virtual void ShowInformation(QWidget* parent, const QString& text) { ShowMessage(parent, text); }
};
