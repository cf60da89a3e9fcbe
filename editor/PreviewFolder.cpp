// PreviewFolder: the per-user preview folder below the cache folder.
#include "PreviewFolder.h"

#include <QStandardPaths>

QString EditorPreviewFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/glowpane/Temp");
}
