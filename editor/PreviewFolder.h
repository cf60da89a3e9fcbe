// PreviewFolder: where the editor's preview page and its assets are written.
#pragma once

#include <QString>

// The editor's own scratch folder in the user's private temporary folder: two editors open at
// once never write each other's preview, and the folder goes when the editor ends.
QString EditorPreviewFolder();
