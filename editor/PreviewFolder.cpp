// PreviewFolder: the per-user preview folder below the cache folder.
#include "PreviewFolder.h"

#include "CPlatformFolders.h"

QString EditorPreviewFolder()
{
    return CPlatformFolders::PreviewFolder();
}
