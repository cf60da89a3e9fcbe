// Test helper: writes an exported page by hand, byte for byte in the page format the engine produces
// (layers for background picture, movie and caption over a coloured body), plus screen and JS helpers.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QVariant>

class CWebBrowser2;

struct TestPage
{
    QString name = QStringLiteral("Glowpane"); // base name of the page, movie and picture
    QString colour = QStringLiteral("000077");  // body and movie background, rrggbb
    int position = 0;                            // 0 full screen, 1..9 quarter-screen anchors, 10 custom
    QString custom[4] = {QStringLiteral("10%"), QStringLiteral("5px"), QStringLiteral("80%"),
                         QStringLiteral("300px")}; // left, top, width, height of position 10
    bool bMovie = true;
    QString backgroundExt;                       // ".png" etc.: a background picture layer
    QString caption;                             // non-empty: a caption layer
    QString captionColour = QStringLiteral("ff0000");
    int captionPoints = 0;                       // 0: no Style attribute
    int textPosition = 0;                        // 0 top, 1 bottom
    QString playerHost = QStringLiteral("http://download.macromedia.com"); // both player addresses
    QString extraBody;                           // test-only markup before the end of the body

    QByteArray Build() const;
    // Writes <folder>/<name>.htm and returns its path.
    QString Write(const QString& strFolder) const;
};

namespace TestSupport {
// The screen pixels of a widget (what a person sees), in the widget's coordinates.
QImage Grab(QWidget* pWidget);
// Pixels of rect in a that differ from the same pixels of b by more than a small tolerance.
int CountChanged(const QImage& a, const QImage& b, const QRect& rect);
// Pixels of rect that are not within tolerance of colour.
int CountNotColour(const QImage& image, const QRect& rect, const QColor& colour, int tolerance = 24);
// Runs a script in the page and waits for its result (invalid on timeout).
QVariant RunJs(CWebBrowser2& browser, const QString& strScript, int timeoutMs = 20000);
// Copies the default movie from the application folder into folder as <name>.swf.
bool CopyDefaultMovie(const QString& strFolder, const QString& strName);
}
