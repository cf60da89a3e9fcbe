// CDialogProvider: file, colour and font dialogs and message boxes from Qt Widgets.
#include "CDialogProvider.h"

#include "CFontColorDialog.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {
// Runs Qt's modal dialogs and reduces each outcome to a bool or an Answer. Opening and saving
// share one routine that differs only by the accept mode. A caller's path, colour or font is
// written only after the dialog was accepted, so cancelling leaves it as it was. Colour and font
// also serve as the dialog's starting choice.
bool RunFileDialog(QWidget* parent, const FileDialogRequest& request, QString& path,
                   QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(mode);
    // Opening accepts only a file that exists, while saving must also allow a name that does not
    // exist yet.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    // Qt adds the suffix to a name typed without one: with "glw", "scene" becomes "scene.glw".
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = dialog.selectedFiles().first();
    return true;
}
}  // namespace

bool CDialogProvider::GetOpenFileName(QWidget* parent, const FileDialogRequest& request,
                                      QString& path)
{
    return RunFileDialog(parent, request, path, QFileDialog::AcceptOpen);
}

bool CDialogProvider::GetSaveFileName(QWidget* parent, const FileDialogRequest& request,
                                      QString& path)
{
    return RunFileDialog(parent, request, path, QFileDialog::AcceptSave);
}

bool CDialogProvider::ChooseColor(QWidget* parent, QColor& colour)
{
    const QColor chosen = QColorDialog::getColor(colour, parent);
    // getColor reports a cancelled dialog as an invalid colour.
    if (!chosen.isValid()) return false;
    colour = chosen;
    return true;
}

bool CDialogProvider::ChooseFont(QWidget* parent, QFont& font, QColor& colour)
{
    CFontColorDialog dialog(font, colour, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    // Font and colour are taken together from the one accepted dialog.
    font = dialog.SelectedFont();
    colour = dialog.SelectedColor();
    return true;
}

bool CDialogProvider::RunDialog(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

IDialogProvider::Answer CDialogProvider::AskSaveChanges(QWidget* parent, const QString& title)
{
    const auto button = QMessageBox::question(
        parent, QStringLiteral("Glowpane"), QStringLiteral("Save changes to %1?").arg(title),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (button == QMessageBox::Yes) return Yes;
    if (button == QMessageBox::No) return No;
    // Escape and closing the box also end here, since Qt gives them the Cancel button's result.
    return Cancel;
}

void CDialogProvider::ShowMessage(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QStringLiteral("Glowpane"), text);
}

void CDialogProvider::ShowInformation(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, QStringLiteral("Glowpane"), text);
}
