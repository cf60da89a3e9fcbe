// QML type LoopPlayer: the page's stored loop for this screen's size, its changed rectangles drawn
// at the movie's pace; the renderer asked once per page and size, at idle priority.
#include "LoopPlayer.h"

#include "CFrameCache.h"
#include "CLoopPlayback.h"
#include "CLoopReader.h"
#include "CPageLoop.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimerEvent>

#include <cmath>

namespace {

// Shows a page's stored loop in place of the live page and asks a renderer for the loop when none
// is stored. A new page, renderer, stamp or settled size leads to Reconsider, which works out the
// cache key and calls TryOpen; that either starts the playback or leaves a timer to try again.
// Each frame then changes m_picture, and paint draws it. An empty m_key means there is no loop to
// wait for, and m_playback alone decides whether the item is replaying.
constexpr int kLookMs = 3000;    // how often a loop being rendered is looked for
constexpr int kSettleMs = 1500;  // a screen's size settles (Plasma sizes its desktop in steps)

// Where our programs store the loops they render: $XDG_CACHE_HOME/glowpane/loops.
CFrameCache Cache()
{
    QString home = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative path would depend on the working directory, so it is ignored like an empty one.
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.cache");
    return CFrameCache((home + QStringLiteral("/glowpane/loops")).toStdString());
}

void Log(const QString& line)
{
    qInfo("glowpane wallpaper: %s", qPrintable(line));
}

}  // namespace

LoopPlayer::LoopPlayer(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setOpaquePainting(true);
}

// Defined here because the header only forward-declares CLoopPlayback, and unique_ptr needs the
// complete type to delete it.
LoopPlayer::~LoopPlayer() = default;

void LoopPlayer::setPage(const QUrl& page)
{
    if (page == m_page)
        return;
    m_page = page;
    emit pageChanged();
    Reconsider();
}

void LoopPlayer::setRenderer(const QString& renderer)
{
    if (renderer == m_renderer)
        return;
    m_renderer = renderer;
    emit rendererChanged();
    Reconsider();
}

// The stamp's text takes no part in the key; a different value merely forces a new lookup.
void LoopPlayer::setStamp(const QString& stamp)
{
    if (stamp == m_stamp)
        return;
    m_stamp = stamp;
    emit stampChanged();
    Reconsider();
}

// Pausing touches only the timers: the playback and its picture stay, so the last frame remains on
// show. A loop still being waited for is looked for even while paused.
void LoopPlayer::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    emit pausedChanged();
    UpdateTimers();
}

// An item of 1536x864 at a ratio of 1.25 gives 1920x1080. Without a window the ratio counts as 1.
QSize LoopPlayer::PixelSize() const
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    return QSize(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
}

void LoopPlayer::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChanged(newGeometry, oldGeometry);
    // Starting a running timer restarts it, so a series of resizes leads to one lookup after the
    // last of them.
    if (newGeometry.size() != oldGeometry.size())
        m_settleTimer.start(kSettleMs, this);
}

void LoopPlayer::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        m_settleTimer.start(kSettleMs, this);
}

// The page or the size changed: the loop that fits is looked up again.
void LoopPlayer::Reconsider()
{
    m_settleTimer.stop();
    m_size = PixelSize();
    m_scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Cleared before the early returns below, so that an old key cannot keep the look timer going
    // and a new key gets its own request.
    m_key.clear();
    m_requested = false;
    if (!m_page.isLocalFile() || m_size.isEmpty()) {
        Stop(QString());
        return;
    }
    if (!qEnvironmentVariableIsEmpty("GLOWPANE_LIVE_ONLY")) {  // as our desktop: for measurements
        Stop(QStringLiteral("the page plays live: replays are turned off"));
        return;
    }
    CPageLoop loop;
    loop.Check(m_page.toLocalFile().toStdString());
    if (!loop.Repeats()) {
        Stop(QStringLiteral("the page plays live: %1").arg(QString::fromStdString(loop.Reason())));
        return;
    }
    m_key = CFrameCache::Key(loop, uint32_t(m_size.width()), uint32_t(m_size.height()), m_scale);
    if (m_key.empty()) {
        Stop(QStringLiteral("the page plays live: a file of the page cannot be read"));
        return;
    }
    // The old loop must end first: when TryOpen finds no stored loop it leaves m_playback alone,
    // and the previous page would go on playing.
    Stop(QString());
    TryOpen();
}

void LoopPlayer::TryOpen()
{
    const CFrameCache cache = Cache();
    auto reader = std::make_unique<CLoopReader>();
    if (!QFileInfo::exists(QString::fromStdString(cache.EntryPath(m_key))) || !cache.Open(m_key, *reader)) {
        // TryOpen runs again every kLookMs, and this flag keeps it from starting another renderer
        // each time. It is set even when no renderer starts, so a loop stored later by other means
        // is still picked up.
        if (!m_requested) {
            m_requested = true;
            // WxH[@SCALE], the scale in 120ths as the renderer reads it and keys the loop by it.
            QString size = QStringLiteral("%1x%2").arg(m_size.width()).arg(m_size.height());
            // A scale of 1.25 becomes 150 and adds "@1.25"; a scale of 1 becomes 120 and adds
            // nothing.
            const long scale120 = std::lround(m_scale * 120);
            if (scale120 != 120)
                size += QLatin1Char('@') + QString::number(scale120 / 120.0, 'g', 6);
            if (m_renderer.isEmpty()
                || !QProcess::startDetached(m_renderer, {QStringLiteral("--render-loop"), m_page.toLocalFile(), size,
                                                         QStringLiteral("--idle")}))
                Log(QStringLiteral("the page plays live: its loop cannot be rendered (no renderer)"));
            else
                Log(QStringLiteral("the page plays live while its loop at %1 is rendered").arg(size));
        }
        UpdateTimers();
        return;
    }
    auto playback = std::make_unique<CLoopPlayback>(std::move(reader));
    QImage picture(playback->Size(), QImage::Format_ARGB32_Premultiplied);
    // The first frame is expanded before anything is shown, so a bad entry never replaces the live
    // page. With the key cleared, no further attempt is made until the next Reconsider.
    if (playback->Size() != m_size || !playback->Begin(picture, 0)) {
        cache.Remove(m_key);
        m_key.clear();
        Stop(QStringLiteral("the stored loop cannot be replayed: thrown away, the page plays live"));
        return;
    }
    // Both members are set before the signal, since its receivers read replaying() from
    // m_playback.
    m_picture = picture;
    m_playback = std::move(playback);
    Log(QStringLiteral("replaying the stored loop at %1x%2").arg(m_size.width()).arg(m_size.height()));
    emit replayingChanged();
    UpdateTimers();
    update();
}

void LoopPlayer::Stop(const QString& why)
{
    m_frameTimer.stop();
    m_lookTimer.stop();
    if (!why.isEmpty())
        Log(why);
    // Without a playback nothing changes for QML, so no signal is sent.
    if (!m_playback)
        return;
    m_playback.reset();
    m_picture = QImage();
    emit replayingChanged();
}

void LoopPlayer::UpdateTimers()
{
    const bool play = m_playback && !m_paused && !m_playback->IsHeld();
    // This runs after every frame; restarting an active timer here would begin its period anew
    // each time.
    if (play && !m_frameTimer.isActive())
        m_frameTimer.start(m_playback->PeriodMs(), Qt::PreciseTimer, this);
    else if (!play)
        m_frameTimer.stop();
    const bool look = !m_playback && !m_key.empty() && m_requested;
    if (look && !m_lookTimer.isActive())
        m_lookTimer.start(kLookMs, this);
    else if (!look)
        m_lookTimer.stop();
}

void LoopPlayer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_settleTimer.timerId()) {
        // QBasicTimer repeats, so it is stopped by hand to fire once. A size that ended where it
        // began needs no new lookup.
        m_settleTimer.stop();
        if (PixelSize() != m_size)
            Reconsider();
    } else if (event->timerId() == m_lookTimer.timerId()) {
        TryOpen();
    } else if (event->timerId() == m_frameTimer.timerId()) {
        QRegion changed;
        if (!m_playback->Step(m_picture, changed)) {
            Cache().Remove(m_key);
            m_key.clear();
            Stop(QStringLiteral("a frame of the stored loop does not expand: thrown away, the page plays live"));
            return;
        }
        UpdateTimers();  // a still, once reached, needs no timer
        // Changed rectangles are in device pixels, update() takes item units. With 1536 units for
        // 1920 pixels the ratio is 0.8: x 101, width 10 becomes 80.8 to 88.8, widened to 80 to 89
        // so no edge is missed.
        const qreal ratio = m_size.width() > 0 ? width() / m_size.width() : 1.0;
        for (const QRect& rect : changed)
            update(QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio)
                       .toAlignedRect());
    } else {
        QQuickPaintedItem::timerEvent(event);
    }
}

void LoopPlayer::paint(QPainter* painter)
{
    if (m_picture.isNull())
        return;
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(QRectF(0, 0, width(), height()), m_picture);
}
