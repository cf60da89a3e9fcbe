// QML type LoopPlayer: this screen's stored loop of the page, replayed without a browser; while none
// is stored it asks our loop renderer for one and says the page plays live.
#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QQuickPaintedItem>
#include <QSize>
#include <QUrl>

#include <memory>
#include <string>

class CLoopPlayback;

class LoopPlayer : public QQuickPaintedItem
{
    Q_OBJECT
    // the page (a file: address)
    Q_PROPERTY(QUrl page READ page WRITE setPage NOTIFY pageChanged)
    // the program that renders a page's loop (--render-loop PAGE WxH --idle); empty: none is asked
    Q_PROPERTY(QString renderer READ renderer WRITE setRenderer NOTIFY rendererChanged)
    // a new one: the page was exported again, its loop is looked up again
    Q_PROPERTY(QString stamp READ stamp WRITE setStamp NOTIFY stampChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    // true while a stored loop is shown: the live page is then not needed
    Q_PROPERTY(bool replaying READ replaying NOTIFY replayingChanged)
public:
    explicit LoopPlayer(QQuickItem* parent = nullptr);
    ~LoopPlayer() override;

    QUrl page() const { return m_page; }
    void setPage(const QUrl& page);
    QString renderer() const { return m_renderer; }
    void setRenderer(const QString& renderer);
    QString stamp() const { return m_stamp; }
    void setStamp(const QString& stamp);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    bool replaying() const { return m_playback != nullptr; }

    void paint(QPainter* painter) override;

signals:
    void pageChanged();
    void rendererChanged();
    void stampChanged();
    void pausedChanged();
    void replayingChanged();

protected:
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QSize PixelSize() const;
    void Reconsider();
    void TryOpen();
    void Stop(const QString& why);
    void UpdateTimers();

    QUrl m_page;
    QString m_renderer;
    QString m_stamp;
    bool m_paused = false;
    QSize m_size;               // the loop's size: this item's in device pixels
    qreal m_scale = 1;          // device pixels per logical pixel: the page is laid out at m_size / m_scale
    std::string m_key;          // the cache entry for the page at m_size; empty: the page plays live
    bool m_requested = false;   // the renderer was asked for m_key
    std::unique_ptr<CLoopPlayback> m_playback;
    QImage m_picture;
    QBasicTimer m_frameTimer;
    QBasicTimer m_lookTimer;    // looks for the loop the renderer is making
    QBasicTimer m_settleTimer;  // a size settles before its loop is looked for
};
