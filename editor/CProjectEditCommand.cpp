// CProjectEditCommand: undo and redo put the whole state back, so every edit undoes the same way.
#include "CProjectEditCommand.h"

CProjectEditCommand::CProjectEditCommand(const QString& text, CProjectSnapshot before, CProjectSnapshot after,
                                         bool updateViews, Apply apply)
    : QUndoCommand(text), m_before(std::move(before)), m_after(std::move(after)), m_bUpdateViews(updateViews),
      m_apply(std::move(apply))
{
}

void CProjectEditCommand::redo()
{
    if (m_bDone) {
        m_bDone = false;
        return;
    }
    m_apply(m_after, m_bUpdateViews);
}

void CProjectEditCommand::undo()
{
    m_apply(m_before, m_bUpdateViews);
}
