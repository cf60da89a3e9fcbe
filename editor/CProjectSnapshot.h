// CProjectSnapshot: the project's record and blobs at one moment, for undo and redo.
#pragma once

#include "ProjectRecord.h"

#include <cstdint>
#include <memory>
#include <vector>

class CProject;

class CProjectSnapshot {
public:
    using Blob = std::shared_ptr<const std::vector<std::uint8_t>>;

    CProjectSnapshot();
    // Takes the project as it is. Blobs equal to those of previous are shared with it, so a
    // long history of edits keeps one copy of a movie that did not change.
    static CProjectSnapshot Take(const CProject& project, const CProjectSnapshot* previous);
    // Puts the record and blobs back into project.
    void Restore(CProject& project) const;

private:
    static Blob Share(const std::vector<std::uint8_t>& bytes, const Blob& previous);

    ProjectRecord m_record{};
    Blob m_movie, m_background, m_preview;
};
