// RecordFields: UTF-8 texts cut at character boundaries, COLORREF and LOGFONT conversions.
#include "RecordFields.h"

#include <QByteArray>

#include <cmath>
#include <cstring>

// Converts texts, colours and fonts between the record's fixed-size fields and Qt's types, mostly
// in pairs of one reader and one writer. The caption and the font's face name both pass through
// FieldQString, which stops at the NUL or the field's end, and SetFieldTextCut, which cuts to fit.
QString FieldQString(const char* field, std::size_t size)
{
    std::size_t length = 0;
    while (length < size && field[length] != '\0') ++length;
    return QString::fromUtf8(field, static_cast<qsizetype>(length));
}

void SetFieldTextCut(char* field, std::size_t size, const QString& text, int maxChars)
{
    // Clearing the whole field first supplies the terminator and removes the tail of a longer
    // earlier text.
    std::memset(field, 0, size);
    // With a size of 0, size - 1 below would wrap to a huge limit.
    if (size == 0) return;
    QByteArray bytes;
    int chars = 0;
    for (qsizetype i = 0; i < text.size() && chars < maxChars; ++chars) {
        // One character: a code point, surrogate pairs together.
        const qsizetype n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray next = text.mid(i, n).toUtf8();
        // One byte stays free for the terminator: in a 4-byte field the second of two 2-byte
        // characters would need 4 > 3, so only the first is kept.
        if (static_cast<std::size_t>(bytes.size() + next.size()) > size - 1) break;
        bytes += next;
        i += n;
    }
    std::memcpy(field, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString CaptionFromRecord(const ProjectRecord& record)
{
    QString text = FieldQString(record.caption);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void SetCaption(ProjectRecord& record, const QString& text, int maxChars)
{
    // Each line break becomes CR LF; the limit counts the stored characters.
    QString stored = text;
    // Without this step an existing CR LF would become CR CR LF in the next one.
    stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    stored.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (stored.size() > maxChars) stored.truncate(maxChars);
    // With maxChars 3, "ab\ncd" becomes "ab\r\ncd", is cut to "ab\r" and ends as "ab".
    if (stored.endsWith(QLatin1Char('\r'))) stored.chop(1);  // never half a line break
    SetFieldTextCut(record.caption, stored, maxChars);
}

QColor ColorFromRef(std::uint32_t ref)
{
    // Red is the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                  static_cast<int>((ref >> 16) & 0xFF));
}

std::uint32_t RefFromColor(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return static_cast<std::uint32_t>(rgb.red()) | (static_cast<std::uint32_t>(rgb.green()) << 8) |
           (static_cast<std::uint32_t>(rgb.blue()) << 16);
}

QFont FontFromLogFont(const LogFont& logFont)
{
    QFont font(FieldQString(logFont.faceName));
    // A negative height is the character height, a positive one the cell height.
    const int height = std::abs(logFont.height);
    // A height of 0 keeps Qt's default size, as setPixelSize needs a positive value.
    if (height > 0) font.setPixelSize(height);
    if (logFont.weight > 0) font.setWeight(static_cast<QFont::Weight>(qBound(1, logFont.weight, 1000)));
    font.setItalic(logFont.italic != 0);
    font.setUnderline(logFont.underline != 0);
    font.setStrikeOut(logFont.strikeOut != 0);
    return font;
}

LogFont LogFontFromFont(const QFont& font, int logPixelsY)
{
    constexpr std::uint8_t kDefaultCharset = 1;
    LogFont logFont;
    int pixels = font.pixelSize();
    // pixelSize is -1 for a font sized in points; 12 points at 96 dots per inch give 16 pixels,
    // stored as -16.
    if (pixels <= 0) pixels = static_cast<int>(std::lround(font.pointSizeF() * logPixelsY / 72.0));
    logFont.height = -pixels;
    logFont.weight = static_cast<int>(font.weight());  // 400 normal, 700 bold
    logFont.italic = font.italic() ? 1 : 0;
    logFont.underline = font.underline() ? 1 : 0;
    logFont.strikeOut = font.strikeOut() ? 1 : 0;
    logFont.charSet = kDefaultCharset;
    SetFieldTextCut(logFont.faceName, font.family(), 31);
    return logFont;
}
