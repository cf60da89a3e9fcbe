// CSaverReplay: looking up the saver page's loop, or having it rendered.
#include "CSaverReplay.h"

#include "CFrameCache.h"
#include "CLoopReader.h"
#include "CLoopRenderer.h"
#include "CPageLoop.h"
#include "CProcessLauncher.h"
#include "CReplayView.h"
#include "ProgramFile.h"
#include "SaverLog.h"

#include <QElapsedTimer>

#include <cmath>
#include <memory>

bool CSaverReplay::MayReplay()
{
    return qEnvironmentVariableIsEmpty("GLOWPANE_LIVE_ONLY") && CLoopRenderer::Cache().TotalSize() > 0;
}

void CSaverReplay::Discard(const CFrameCache& cache, const std::string& key)
{
    SaverLog(QStringLiteral("the stored loop cannot be replayed: thrown away, the page plays live"));
    cache.Remove(key);
}

CReplayView* CSaverReplay::Start(const QString& page, const QRect& area, QWidget* parent, bool render, QWidget* live)
{
    if (!qEnvironmentVariableIsEmpty("GLOWPANE_LIVE_ONLY") || area.isEmpty())
        return nullptr;
    CPageLoop loop;
    loop.Check(page.toStdString());
    if (!loop.Repeats())
        return nullptr;
    const std::string key = CFrameCache::Key(loop, uint32_t(area.width()), uint32_t(area.height()));
    if (key.empty())
        return nullptr;
    auto reader = std::make_unique<CLoopReader>();
    const CFrameCache cache = CLoopRenderer::Cache();
    const bool opened = cache.Open(key, *reader);
    if (opened && QSize(int(reader->Width()), int(reader->Height())) != area.size()) {
        Discard(cache, key);  // not the size its name says
    } else if (opened) {
        uint32_t start = 0;
        if (live) {
            // Where the live movie is now, then how far it moves while we look.
            QElapsedTimer clock;
            clock.start();
            start = CReplayView::ClosestFrame(*reader, live->grab(QRect(QPoint(0, 0), area.size())).toImage());
            start += uint32_t(std::lround(clock.elapsed() * reader->FrameRate() / 1000.0));
        }
        auto* view = new CReplayView(std::move(reader), start, parent);
        if (view->IsValid()) {
            view->setGeometry(area);
            view->setAttribute(Qt::WA_TransparentForMouseEvents);
            view->show();
            QObject::connect(view, &CReplayView::Failed, view, [cache, key] { Discard(cache, key); });
            SaverLog(QStringLiteral("replaying the stored loop"));
            return view;
        }
        delete view;
        Discard(cache, key);
    }
    // The page's folder lasts as long as this saver runs: the loop is there next time when the
    // saver ran long enough to render it.
    const QString program = QString::fromStdString(ProgramFile());
    if (render && !program.isEmpty())
        CProcessLauncher().StartDetached(program, {QLatin1String(CLoopRenderer::kOption), page,
                                                   QStringLiteral("%1x%2").arg(area.width()).arg(area.height()),
                                                   QLatin1String(CLoopRenderer::kIdleOption)});
    return nullptr;
}
