// PreviewFolder: the editor process's scratch folder.
#include "PreviewFolder.h"

#include "ScratchFolder.h"

#include <QFile>

QString EditorPreviewFolder() { return QFile::decodeName(QByteArray::fromStdString(ScratchFolder::Path())); }
