// CWindowPlacement: applies the stored placement to the main window and captures it again.
#pragma once

#include "EditorSettings.h"

#include <QRect>

class CMainFrame;

class CWindowPlacement {
public:
    // Corrects the stored values (negative edges to 0, empty sizes to 672 × 598, kept in
    // the record), then moves, sizes, maximises and shows or hides the bars.
    static bool Apply(WindowPlacement& placement, CMainFrame* frame);
    // The window rectangle with its frame, the maximised state and the bars' visibility.
    static bool Capture(WindowPlacement& placement, const CMainFrame* frame);
    // Moves and sizes the window so that its rectangle with the frame is outer.
    static void SetOuterGeometry(CMainFrame* frame, const QRect& outer);
};
