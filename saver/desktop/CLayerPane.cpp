// CLayerPane: live grabs, replayed frames and the still, shown on the output's layer surface.
#include "CLayerPane.h"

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

#include <cmath>
#include <cstring>

CLayerPane::CLayerPane(CWaylandClient& client, wl_output* output)
    : m_client(client), m_pOutput(output), m_pSurface(std::make_unique<CWaylandLayerSurface>(client, output))
{
    connect(m_pSurface.get(), &CWaylandLayerSurface::Configured, this, [this](QSize size) {
        if (m_pHost) {
            m_pHost->setGeometry(QRect(QPoint(0, 0), size));
            ApplyScale();
        }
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

bool CLayerPane::ShowReplay(std::unique_ptr<CLoopReader> reader)
{
    const QSize size = Size();
    if (!reader || QSize(int(reader->Width()), int(reader->Height())) != size || reader->Frames() == 0)
        return false;
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull() ||
        !reader->DrawWhole(0, reinterpret_cast<uint32_t*>(picture.bits()), size_t(picture.bytesPerLine() / 4)))
        return false;
    DropBrowser();
    m_bStill = false;
    m_picture = std::move(picture);
    m_pReader = std::move(reader);
    m_nFrame = 0;
    const double rate = m_pReader->FrameRate();
    m_nPeriodMs = rate > 0 ? std::max(1, int(std::lround(1000.0 / rate))) : 1000;
    m_pSurface->Show(m_picture);
    Start();
    return true;
}

void CLayerPane::ShowLive(const QString& page, double frameRate)
{
    m_pReader.reset();
    m_bStill = false;
    m_nPeriodMs = frameRate > 0 ? std::max(1, int(std::lround(1000.0 / frameRate))) : 40;
    MakeBrowser(page);
    Start();
}

bool CLayerPane::ShowStill(const QString& page)
{
    m_pReader.reset();
    m_timer.stop();
    m_bStill = true;
    // Until the page is grabbed, its background colour.
    QByteArray text;
    QFile file(page);
    if (file.open(QIODevice::ReadOnly))
        text = file.read(65536);
    const QColor colour = CWebBrowser2::ReadBackgroundColor(text);
    m_picture = QImage(Size(), QImage::Format_RGB32);
    m_picture.fill(colour.isValid() ? colour : QColor(Qt::black));
    m_pSurface->Show(m_picture);
    MakeBrowser(page);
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
    if (page == m_pBrowser->PagePath())
        m_pBrowser->Refresh();
    else
        m_pBrowser->Navigate2(page);
    ApplyScale();
}

void CLayerPane::ApplyScale()
{
    QWebEngineView* view = m_pBrowser ? m_pBrowser->View() : nullptr;
    if (view && view->zoomFactor() != m_pSurface->Scale())
        view->setZoomFactor(m_pSurface->Scale());
}

void CLayerPane::DropBrowser()
{
    m_pBrowser = nullptr;
    m_pHost.reset();
}

void CLayerPane::Start()
{
    const bool held = m_pReader && m_pReader->IsStill() && m_nFrame + 1 == m_pReader->Frames();
    if (!m_bPaused && !m_bStill && (m_pBrowser || (m_pReader && !held)))
        m_timer.start(m_nPeriodMs, Qt::PreciseTimer, this);
}

void CLayerPane::SetPaused(bool paused)
{
    if (paused == m_bPaused)
        return;
    m_bPaused = paused;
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
    if (m_pReader) {
        if (!m_pReader->DrawNext(m_nFrame, reinterpret_cast<uint32_t*>(m_picture.bits()),
                                 size_t(m_picture.bytesPerLine() / 4), &m_changed)) {
            m_timer.stop();
            ReportReplayFailed();
            return;
        }
        m_nFrame = m_pReader->Next(m_nFrame);
        if (m_pReader->IsStill() && m_nFrame + 1 == m_pReader->Frames())
            m_timer.stop();  // the movie has stopped: its last frame stays, with nothing running
        QRegion changed;
        for (const CLoopReader::Rect& r : m_changed)
            changed += QRect(r.x, r.y, r.width, r.height);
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
    if (grab.size() != size)
        return;
    if (m_picture.size() != size) {
        m_picture = grab;
        m_pSurface->Show(m_picture);
        return;
    }
    QRegion changed;
    for (int y = 0; y < size.height(); y += kTile) {
        const int rows = std::min(kTile, size.height() - y);
        for (int x = 0; x < size.width(); x += kTile) {
            const int columns = std::min(kTile, size.width() - x);
            for (int row = y; row < y + rows; ++row) {
                const auto* from = reinterpret_cast<const uint32_t*>(grab.constScanLine(row)) + x;
                auto* to = reinterpret_cast<uint32_t*>(m_picture.scanLine(row)) + x;
                if (std::memcmp(from, to, size_t(columns) * 4) != 0) {
                    for (int r = y; r < y + rows; ++r)
                        std::memcpy(reinterpret_cast<uint32_t*>(m_picture.scanLine(r)) + x,
                                    reinterpret_cast<const uint32_t*>(grab.constScanLine(r)) + x, size_t(columns) * 4);
                    changed += QRect(x, y, columns, rows);
                    break;
                }
            }
        }
    }
    if (!changed.isEmpty())
        m_pSurface->Show(m_picture, changed);
}

void CLayerPane::TakeStill()
{
    QWebEngineView* view = m_pBrowser ? m_pBrowser->View() : nullptr;
    const QImage grab = view ? view->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
    if (grab.size() == Size()) {
        m_picture = grab;
        m_pSurface->Show(m_picture);
    } else {
        SaverLog(QStringLiteral("the page could not be rendered for a still: its background colour shows"));
    }
    DropBrowser();
}
