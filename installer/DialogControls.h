// DialogControls: the installer dialogs' font and the template ids their controls carry.
#pragma once

#include "CDialogUnits.h"

#include <QFont>

class QWidget;

// The font of every installer dialog: Tahoma 8, or the closest the system has.
QFont InstallerDialogFont();

// The control with the given template id among parent's direct children (controls carry their id
// as object name), or nullptr.
QWidget* FindControl(const QWidget* parent, int id);

// Gives widget its template id.
void SetControlId(QWidget* widget, int id);

// Fills widget's background with white (the header band and the welcome page).
void PaintWhite(QWidget* widget);
