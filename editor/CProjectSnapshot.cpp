// CProjectSnapshot: record copies and shared blobs, compared with the previous snapshot.
#include "CProjectSnapshot.h"

#include "CProject.h"

namespace {
// Take copies the record and passes each blob through Share, which returns the common empty blob,
// the previous snapshot's equal blob or a fresh copy. The constructor and Share both yield
// non-null blobs, so Restore dereferences them unchecked.
const CProjectSnapshot::Blob& Empty()
{
    static const CProjectSnapshot::Blob empty = std::make_shared<const std::vector<std::uint8_t>>();
    return empty;
}
}  // namespace

CProjectSnapshot::CProjectSnapshot() : m_movie(Empty()), m_background(Empty()), m_preview(Empty()) {}

CProjectSnapshot::Blob CProjectSnapshot::Share(const std::vector<std::uint8_t>& bytes, const Blob& previous)
{
    if (bytes.empty())
        return Empty();
    // Compares contents, not pointers: an unchanged movie costs a comparison but no second copy.
    // previous is null when Take was given no earlier snapshot.
    if (previous && *previous == bytes)
        return previous;
    return std::make_shared<const std::vector<std::uint8_t>>(bytes);
}

CProjectSnapshot CProjectSnapshot::Take(const CProject& project, const CProjectSnapshot* previous)
{
    CProjectSnapshot snapshot;
    snapshot.m_record = project.Record();
    snapshot.m_movie = Share(project.GetMovie(), previous ? previous->m_movie : Blob());
    snapshot.m_background = Share(project.GetBackgroundPicture(), previous ? previous->m_background : Blob());
    snapshot.m_preview = Share(project.GetPreviewPicture(), previous ? previous->m_preview : Blob());
    return snapshot;
}

void CProjectSnapshot::Restore(CProject& project) const
{
    project.RestoreContent(m_record, *m_movie, *m_background, *m_preview);
}
