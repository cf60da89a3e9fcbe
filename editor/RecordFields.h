// RecordFields: moving texts, colours and fonts between the project record and Qt.
#pragma once

#include "ProjectRecord.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <cstddef>

// The editor cuts a text to fit its field (SetFieldTextCut), where the engine's SetFieldText
// refuses one that does not fit: the dialogs limit their input, and the rest is cut.

// The text of a NUL-terminated field as a QString (the whole array when it has no terminator).
QString FieldQString(const char* field, std::size_t size);
// Writes text cut into a field of size bytes: at most maxChars characters, never more bytes than
// fit with the terminator (a character is never split), the rest of the field zeroed.
void SetFieldTextCut(char* field, std::size_t size, const QString& text, int maxChars);

template <std::size_t N>
QString FieldQString(const char (&field)[N]) { return FieldQString(field, N); }
template <std::size_t N>
void SetFieldTextCut(char (&field)[N], const QString& text, int maxChars = static_cast<int>(N) - 1)
{
    SetFieldTextCut(field, N, text, maxChars);
}

// Caption texts keep CR LF line breaks in the record and "\n" in the editor.
QString CaptionFromRecord(const ProjectRecord& record);
void SetCaption(ProjectRecord& record, const QString& text, int maxChars);

// COLORREF 0x00BBGGRR.
QColor ColorFromRef(std::uint32_t ref);
std::uint32_t RefFromColor(const QColor& colour);

// A LOGFONT and a Qt font; heights in pixels at logPixelsY dots per inch.
QFont FontFromLogFont(const LogFont& logFont);
LogFont LogFontFromFont(const QFont& font, int logPixelsY);
