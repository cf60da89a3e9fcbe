// CLayerPane: live grabs, replayed frames and the still, shown on the output's layer surface.
#include "CLayerPane.h"

#include "CLoopWriter.h"
#include "CWaylandClient.h"
#include "CWaylandLayerSurface.h"
#include "CWebBrowser2.h"
#include "SaverLog.h"

#include <QFile>
#include <QPainter>
#include <QTimer>
#include <QTimerEvent>
#include <QWebEngineView>
#include <QWidget>

#include <cstring>

// Feeds one output's surface from a stored loop, a hidden browser grabbed on a timer, or a single
// grab of a page. Each source ends in m_picture, which goes to the surface, where possible with
// just the region that changed. Replay and live share m_timer, and its handler prefers the
// playback; hence ShowLive and ShowStill drop the playback, while ShowReplay drops the browser.
// Pictures and browser take their size from Size(), so the surface should be configured before
// something is shown.
CLayerPane::CLayerPane(CWaylandClient& client, wl_output* output)
    : m_client(client), m_pOutput(output), m_pSurface(std::make_unique<CWaylandLayerSurface>(client, output))
{
    connect(m_pSurface.get(), &CWaylandLayerSurface::Configured, this, [this](QSize size) {
        if (m_pHost) {
            // A new size or scale (a compositor may tell the fractional scale after the size).
            m_pHost->setGeometry(QRect(QPoint(0, 0), size));
            // No layout ties the browser to its host, so it is sized separately. The two are made
            // and dropped together, so a host implies a browser.
            m_pBrowser->setGeometry(QRect(QPoint(0, 0), size));
            ApplyScale();
        }
        // Emitted last, so listeners find the browser already at the new size and scale.
        emit Configured();
    });
    connect(m_pSurface.get(), &CWaylandLayerSurface::Closed, this, &CLayerPane::Closed);
}

CLayerPane::~CLayerPane()
{
    m_timer.stop();
    DropBrowser();
}

QString CLayerPane::ScreenName() const
{
    return m_client.OutputName(m_pOutput);
}

QString CLayerPane::Where() const
{
    const QString name = ScreenName();
    return name.isEmpty() ? QStringLiteral("a layer surface") : QStringLiteral("a layer surface on %1").arg(name);
}

QSize CLayerPane::Size() const
{
    return m_pSurface->Size();
}

double CLayerPane::Scale() const
{
    return m_pSurface->Scale();
}

QRect CLayerPane::Geometry() const
{
    return m_client.OutputGeometry(m_pOutput);
}

bool CLayerPane::ShowReplay(std::unique_ptr<CLoopReader> reader)
{
    if (!reader)
        return false;
    auto playback = std::make_unique<CLoopPlayback>(std::move(reader));
    QImage picture(Size(), QImage::Format_RGB32);
    // Begin draws into a local picture, so a loop that cannot be drawn leaves the current source
    // and m_picture as they were.
    if (!playback->Begin(picture, TakeReplayStart()))
        return false;
    DropBrowser();
    m_bStill = false;
    m_picture = std::move(picture);
    m_pPlayback = std::move(playback);
    m_nPeriodMs = m_pPlayback->PeriodMs();
    m_pSurface->Show(m_picture);
    Start();
    return true;
}

void CLayerPane::ShowLive(const QString& page, double frameRate)
{
    m_pPlayback.reset();
    m_bStill = false;
    m_nPeriodMs = CLoopPlayback::PeriodMs(frameRate, 40);
    MakeBrowser(page);
    // Start() looks for a browser or playback, so it has to follow MakeBrowser.
    Start();
}

bool CLayerPane::ShowStill(const QString& page)
{
    m_pPlayback.reset();
    m_timer.stop();
    m_bStill = true;
    m_nStillLooks = 0;
    // Until the page is grabbed, its background colour.
    QByteArray text;
    QFile file(page);
    if (file.open(QIODevice::ReadOnly))
        text = file.read(65536);
    // At most the first 64 KiB of the page are searched; without a valid colour the placeholder is
    // black.
    const QColor colour = CWebBrowser2::ReadBackgroundColor(text);
    m_picture = QImage(Size(), QImage::Format_RGB32);
    m_picture.fill(colour.isValid() ? colour : QColor(Qt::black));
    m_pSurface->Show(m_picture);
    MakeBrowser(page);
    // Connected after MakeBrowser, because m_pBrowser may not exist before it. If the load fails,
    // the browser goes and the background colour stays on the surface.
    connect(m_pBrowser, &CWebBrowser2::loadFinished, this, [this](bool ok) {
        if (ok)
            QTimer::singleShot(kStillSettleMs, this, &CLayerPane::TakeStill);
        else
            DropBrowser();
    });
    return true;
}

void CLayerPane::MakeBrowser(const QString& page)
{
    if (!m_pHost) {
        // Drawn off screen only: no window of any display appears.
        m_pHost = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        m_pHost->setGeometry(QRect(QPoint(0, 0), Size()));
        m_pBrowser = new CWebBrowser2(m_pHost.get());
        m_pBrowser->setGeometry(QRect(QPoint(0, 0), Size()));
        m_pHost->show();
        // The view has the output's device pixels; zoomed by the scale, the page keeps its
        // logical layout and is drawn at device pixels, not enlarged afterwards.
        connect(m_pBrowser, &CWebBrowser2::loadFinished, this, [this] { ApplyScale(); });
    }
    // An existing browser is reused: the same path is reloaded, another one is navigated to.
    if (page == m_pBrowser->PagePath())
        m_pBrowser->Refresh();
    else
        m_pBrowser->Navigate2(page);
    ApplyScale();
}

// Example: a surface 2880 device pixels wide at scale 1.5 gets zoom 1.5, so the page lays itself
// out 1920 pixels wide. The comparison avoids setting a zoom the view already has.
void CLayerPane::ApplyScale()
{
    QWebEngineView* view = m_pBrowser ? m_pBrowser->View() : nullptr;
    if (view && !qFuzzyCompare(view->zoomFactor(), m_pSurface->Scale()))
        view->setZoomFactor(m_pSurface->Scale());
}

void CLayerPane::DropBrowser()
{
    // The host is the browser's parent and deletes it, so the plain pointer is cleared first.
    // Without a browser this does nothing.
    m_pBrowser = nullptr;
    m_pHost.reset();
}

void CLayerPane::Start()
{
    // Leaves the timer alone when paused, for a still, or when the playback is held on its last
    // frame. Starting a running timer restarts it with the new period; 40 ms gives 25 ticks a
    // second.
    if (!m_bPaused && !m_bStill && (m_pBrowser || (m_pPlayback && !m_pPlayback->IsHeld())))
        m_timer.start(m_nPeriodMs, Qt::PreciseTimer, this);
}

void CLayerPane::SetPaused(bool paused)
{
    if (paused == m_bPaused)
        return;
    m_bPaused = paused;
    // A still's browser is not frozen: its page must go on drawing until TakeStill has grabbed it,
    // and that runs on single shots, not on m_timer.
    if (m_pBrowser && m_pBrowser->View() && !m_bStill)
        m_pBrowser->SetFrozen(paused, m_pHost.get());
    if (paused)
        m_timer.stop();
    else
        Start();
}

void CLayerPane::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    if (m_pPlayback) {
        QRegion changed;
        // The timer stops before the failure is reported, because the report may lead to another
        // source that starts it again. For the same reason nothing here touches the playback
        // afterwards.
        if (!m_pPlayback->Step(m_picture, changed)) {
            m_timer.stop();
            ReportReplayFailed();
            return;
        }
        if (m_pPlayback->IsHeld())
            m_timer.stop();  // the movie has stopped: its last frame stays, with nothing running
        // This also shows the final step of a held movie, whose timer was stopped just above.
        if (!changed.isEmpty())
            m_pSurface->Show(m_picture, changed);
    } else if (m_pBrowser) {
        GrabLive();
    }
}

// Copies the tiles of the view's picture that differ from what is shown, and shows them.
void CLayerPane::GrabLive()
{
    QWebEngineView* view = m_pBrowser->View();
    const QSize size = Size();
    if (!view || size.isEmpty())
        return;
    const QImage grab = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A grab of another size is skipped and the next tick tries again; the comparison and the
    // copying below need both pictures to match.
    if (grab.size() != size)
        return;
    // The first frame, or the first after a size change, has nothing to be compared with and is
    // shown whole.
    if (m_picture.size() != size) {
        m_picture = grab;
        m_pSurface->Show(m_picture);
        return;
    }
    // Both pictures are RGB32 of the same size: rows of width pixels with no padding.
    QRegion changed;
    for (const CLoopWriter::Rect& r : CLoopWriter::ChangedRects(
             reinterpret_cast<const uint32_t*>(m_picture.constBits()),
             reinterpret_cast<const uint32_t*>(grab.constBits()), uint32_t(size.width()), uint32_t(size.height()))) {
        // A pixel takes 4 bytes: a rectangle at x 64 and 32 wide copies 128 bytes per row,
        // starting 256 bytes into it.
        for (int row = r.y; row < r.y + r.height; ++row)
            std::memcpy(reinterpret_cast<uint32_t*>(m_picture.scanLine(row)) + r.x,
                        reinterpret_cast<const uint32_t*>(grab.constScanLine(row)) + r.x, size_t(r.width) * 4);
        changed += QRect(r.x, r.y, r.width, r.height);
    }
    if (!changed.isEmpty())
        m_pSurface->Show(m_picture, changed);
}

namespace {

// Needs a 32-bit image with at least one pixel, since it reads pixel 0,0 and takes the rows as
// QRgb. It stops at the first pixel that differs.
bool IsOneColour(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] != first)
                return false;
    }
    return true;
}

} // namespace

// Runs kStillSettleMs after the load and repeats while the grab is one colour. The counter is
// tested before it is raised, so with kStillRetries at 4 the looks at 0 to 3 are repeated and the
// fifth grab is taken as it is, about 20 seconds after the load.
void CLayerPane::TakeStill()
{
    QWebEngineView* view = m_pBrowser ? m_pBrowser->View() : nullptr;
    const QImage grab = view ? view->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
    // On a busy machine the movie may not have drawn yet: all one colour, look again a few times.
    if (grab.size() == Size() && IsOneColour(grab) && m_nStillLooks++ < kStillRetries) {
        QTimer::singleShot(kStillSettleMs, this, &CLayerPane::TakeStill);
        return;
    }
    if (grab.size() == Size()) {
        m_picture = grab;
        m_pSurface->Show(m_picture);
    } else {
        SaverLog(QStringLiteral("the page could not be rendered for a still: its background colour shows"));
    }
    // The surface shows m_picture, so the browser can go whether or not the grab succeeded.
    DropBrowser();
}
