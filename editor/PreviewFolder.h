// PreviewFolder: where the editor's preview page and its assets are written.
#pragma once

#include <QString>

// $XDG_CACHE_HOME/glowpane/Temp — per user, since the application folder may be read-only.
QString EditorPreviewFolder();
