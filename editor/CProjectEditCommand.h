// CProjectEditCommand: one edit of the project on the undo stack, as the states before and after it.
#pragma once

#include "CProjectSnapshot.h"

#include <QUndoCommand>

#include <functional>

class CProjectEditCommand : public QUndoCommand {
public:
    // apply puts a state back into the document (and updates its views when the edit did).
    using Apply = std::function<void(const CProjectSnapshot&, bool updateViews)>;

    CProjectEditCommand(const QString& text, CProjectSnapshot before, CProjectSnapshot after, bool updateViews,
                        Apply apply);

    // The first redo is the edit itself, already done when the command is pushed.
    void redo() override;
    void undo() override;

private:
    CProjectSnapshot m_before;
    CProjectSnapshot m_after;
    bool m_bUpdateViews;
    bool m_bDone = true;
    Apply m_apply;
};
