// Page writer and screen helpers shared by the browser tests.
#include "TestPages.h"

#include "CWebBrowser2.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

namespace {
// Fills all six markers in one arg() call, so a percent sign inside an inserted value such as
// "25%" or inside inner is never taken for another marker. The positions are CSS text and carry
// their own units.
QString Layer(const QString& left, const QString& top, const QString& width, const QString& height,
              const QString& z, const QString& inner)
{
    return QStringLiteral("\r\n<div style=\"left: %1; top: %2; width:%3; height:%4; z-index:%5; position:absolute; "
                          "visibility: visible\">\r\n%6\r\n</div>\r\n\r\n")
        .arg(left, top, width, height, z, inner);
}
} // namespace

// Each optional part becomes its own absolutely positioned layer, and the z-index sets the
// stacking: picture 1, movie 3, caption 4. Empty backgroundExt, false bMovie or empty caption
// leaves that layer out entirely.
QByteArray TestPage::Build() const
{
    QString page = QStringLiteral("<HTML>\r\n<HEAD>\r\n<TITLE>Glowpane</TITLE>\r\n<style type=\"text/css\">\r\n"
                                  "BODY  {overflow: hidden}\r\n</style>\r\n</HEAD>\r\n");
    page += QStringLiteral("\r\n<body  oncontextmenu=\"return false\" bgcolor=\"#%1\" leftmargin=\"0\" topmargin=\"0\" "
                           "marginwidth=\"0\" marginheight=\"0\">\r\n").arg(colour);
    const QString full = QStringLiteral("100%");
    // The extension is joined straight onto name, so it must bring its own dot: "page" and ".jpg"
    // give page.jpg.
    if (!backgroundExt.isEmpty()) {
        page += Layer(QStringLiteral("0"), QStringLiteral("0"), full, full, QStringLiteral("1"),
                      QStringLiteral("\r\n<img src=\"%1%2\" width=\"100%\" height=\"100%\" align=\"top\">\r\n")
                          .arg(name, backgroundExt));
    }
    if (bMovie) {
        // Indexed by position, 0 to 9: 0 fills the page, 1 to 9 are a three by three grid of
        // half-size boxes in steps of 25%, row by row. Position 6, for example, gives left 50%,
        // top 25%, size 50%. Position 10 takes its box from custom instead, so these tables are
        // not read for it.
        static const char* const lefts[] = {"0", "0", "25%", "50%", "0", "25%", "50%", "0", "25%", "50%"};
        static const char* const tops[] = {"0", "0", "0", "0", "25%", "25%", "25%", "50%", "50%", "50%"};
        const QString size = position == 0 ? full : QStringLiteral("50%");
        const QString movie = QStringLiteral(
            "\r\n<object classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" codebase=\"%1/pub/shockwave/cabs/flash/"
            "swflash.cab#version=4,0,2,0\" width=\"100%\" height=\"100%\" vspace=\"0\" hspace=\"0\" align=\"top\">\r\n"
            " <param name=movie value=\"%2.swf\">\r\n <param name=quality value=high>\r\n"
            " <param name=\"SCALE\" value=\"exactfit\">\r\n <param name=\"BGCOLOR\" value=\"#%3\">\r\n"
            " <param name=\"WMode\" value=\"transparent\">\r\n <param name=\"menu\" value=\"false\">\r\n"
            " <embed src=\"%2.swf\" quality=high pluginspage=\"%1/shockwave/download/index.cgi?P1_Prod_Version="
            "ShockwaveFlash\" type=\"application/x-shockwave-flash\" width=\"100%\" height=\"100%\" vspace=\"0\" "
            "hspace=\"0\" scale=\"exactfit\" bgcolor=\"#%3\" menu=\"false\" wmode=\"transparent\" align=\"top\">\r\n"
            " </embed>\r\n </object>\r\n").arg(playerHost, name, colour);
        if (position == 10)
            page += Layer(custom[0], custom[1], custom[2], custom[3], QStringLiteral("3"), movie);
        else
            page += Layer(QLatin1String(lefts[position]), QLatin1String(tops[position]), size, size,
                          QStringLiteral("3"), movie);
    }
    if (!caption.isEmpty()) {
        QString font = QStringLiteral("Face=\"DejaVu Sans\" ");
        // Zero points leaves the size out, so the browser's default applies.
        if (captionPoints)
            font += QStringLiteral("Style=\"font-size:%1pt\" ").arg(captionPoints);
        font += QStringLiteral("Color=\"%1\"").arg(captionColour);
        // A top caption sits in a layer only 2px high and spills down out of it; a bottom one
        // needs the full-height layer to align against.
        const bool bTop = textPosition == 0;
        const QString table = QStringLiteral(
            "<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\" height=\"100%\">\r\n"
            " <tr valign=\"%1\" align=\"center\">\r\n <td>\r\n<p><font %2><b>\r\n %3\r\n </b></font>\r\n</P>\r\n"
            " </td>\r\n</tr>\r\n<tr><td height=\"%4\">\r\n</td></tr>\r\n</table>\r\n")
            .arg(bTop ? QStringLiteral("top") : QStringLiteral("bottom"), font, caption, QString::number(bTop ? 1 : 0));
        page += Layer(QStringLiteral("0"), QStringLiteral("0"), full, bTop ? QStringLiteral("2px") : full,
                      QStringLiteral("4"), table);
    }
    page += extraBody;
    page += QStringLiteral("</BODY>\r\n</HTML>");
    return page.toUtf8();
}

// The page refers to its movie and picture by bare file name, so they must lie in strFolder too.
// An existing page is overwritten; an empty string means the file could not be opened.
QString TestPage::Write(const QString& strFolder) const
{
    const QString path = QDir(strFolder).filePath(name + QStringLiteral(".htm"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(Build());
    return path;
}

namespace TestSupport {

// Reads the pixels from the screen rather than asking the widget to paint, so the widget must be
// showing on the primary screen, and anything covering it is captured as well.
QImage Grab(QWidget* pWidget)
{
    const QPoint origin = pWidget->mapToGlobal(QPoint(0, 0));
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, origin.x(), origin.y(), pWidget->width(), pWidget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Samples every second pixel both ways, so a 100 x 100 rect gives at most 2500, not 10000. The
// three channel differences are summed: 8+8+8 = 24 still counts as equal, 9+8+8 = 25 as changed.
// rect must lie inside both images.
int CountChanged(const QImage& a, const QImage& b, const QRect& rect)
{
    int changed = 0;
    for (int y = rect.top(); y <= rect.bottom(); y += 2) {
        for (int x = rect.left(); x <= rect.right(); x += 2) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q)) > 24)
                ++changed;
        }
    }
    return changed;
}

// Uses the same quarter sampling as CountChanged; a summed difference equal to tolerance still
// matches.
int CountNotColour(const QImage& image, const QRect& rect, const QColor& colour, int tolerance)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); y += 2) {
        for (int x = rect.left(); x <= rect.right(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - colour.red()) + qAbs(qGreen(p) - colour.green()) + qAbs(qBlue(p) - colour.blue())
                > tolerance)
                ++count;
        }
    }
    return count;
}

// Turns the asynchronous call into a blocking one by running a nested event loop, so other events
// are handled meanwhile. Without a view, or when the time runs out first, the result is an invalid
// QVariant.
QVariant RunJs(CWebBrowser2& browser, const QString& strScript, int timeoutMs)
{
    if (!browser.View())
        return {};
    QVariant result;
    bool bDone = false;
    QEventLoop loop;
    browser.View()->page()->runJavaScript(strScript, [&](const QVariant& value) {
        result = value;
        bDone = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // A quit() before exec() has no effect, so a callback that has already run must skip the loop
    // or it would wait for the timer.
    if (!bDone)
        loop.exec();
    return result;
}

// strName must equal the page's name for the page to find the movie. The environment variable wins
// over the folder compiled in.
bool CopyDefaultMovie(const QString& strFolder, const QString& strName)
{
    QString folder = qEnvironmentVariable("GLOW_APP_DIR");
    if (folder.isEmpty())
        folder = QStringLiteral(GLOW_APP_DIR);
    const QString source = folder + QStringLiteral("/Glowpane.swf");
    const QString target = QDir(strFolder).filePath(strName + QStringLiteral(".swf"));
    // QFile::copy refuses to overwrite, so an earlier copy has to go first.
    QFile::remove(target);
    return QFile::copy(source, target);
}

} // namespace TestSupport
