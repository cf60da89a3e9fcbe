// CLayerPane: the desktop of one output on the native wlroots path — a layer surface and what
// feeds it.
//
// Live, the page plays in a browser on Qt's offscreen platform, sized to the output's device
// pixels and zoomed by its scale (fractional ones too); at the
// movie's frame rate the view is grabbed and only the tiles that changed are copied and damaged.
// Replaying, a stored loop (CLoopPlayback) draws its changed rectangles into the picture, no
// browser at all. A still is the page grabbed once after it settled (its background colour when
// it cannot be rendered), after which the browser goes. Paused, no timer runs and the page is
// frozen.
#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

#include "CDesktopPane.h"
#include "CLoopPlayback.h"

struct wl_output;
class CWaylandClient;
class CWaylandLayerSurface;
class CWebBrowser2;
class QWidget;

class CLayerPane : public QObject, public CDesktopPane {
    Q_OBJECT
public:
    CLayerPane(CWaylandClient& client, wl_output* output);
    ~CLayerPane() override;

    wl_output* Output() const { return m_pOutput; }
    // The output's size in device pixels once the compositor configured the surface; empty
    // before. Stored loops are keyed by it.
    QSize Size() const override;
    double Scale() const override;
    // The output's area in the compositor's logical coordinates.
    QRect Geometry() const override;
    QString Where() const override;
    QString ScreenName() const override;

    // Replays reader's loop; false (nothing changed) when it cannot be drawn at this size.
    bool ShowReplay(std::unique_ptr<CLoopReader> reader) override;
    // Plays page live at frameRate (frames a second).
    void ShowLive(const QString& page, double frameRate) override;
    // Shows a still of page.
    bool ShowStill(const QString& page) override;

    void SetPaused(bool paused) override;
    bool IsPaused() const override { return m_bPaused; }
    bool IsReplaying() const override { return m_pPlayback != nullptr; }
    uint32_t ReplayFrame() const override { return m_pPlayback ? m_pPlayback->Frame() : 0; }

    static constexpr int kStillSettleMs = 4000;  // after the load: the movie's first frames
    static constexpr int kStillRetries = 4;      // more looks, kStillSettleMs apart, while nothing drew

signals:
    void Configured();  // the size is known (again)
    void Closed();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void MakeBrowser(const QString& page);
    void DropBrowser();
    void ApplyScale();
    void GrabLive();
    void TakeStill();
    void Start();

    CWaylandClient& m_client;
    wl_output* m_pOutput;
    std::unique_ptr<CWaylandLayerSurface> m_pSurface;
    QImage m_picture;  // what the surface shows: it keeps a pointer to it
    std::unique_ptr<CLoopPlayback> m_pPlayback;
    std::unique_ptr<QWidget> m_pHost;  // the offscreen top-level of the browser
    CWebBrowser2* m_pBrowser = nullptr;
    QBasicTimer m_timer;
    int m_nPeriodMs = 40;
    bool m_bPaused = false;
    bool m_bStill = false;
    int m_nStillLooks = 0;  // grabs of the still's page that found it all one colour
};
