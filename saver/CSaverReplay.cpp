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

#include <memory>

bool CSaverReplay::MayReplay()
{
    return qEnvironmentVariableIsEmpty("GLOWPANE_LIVE_ONLY") && CLoopRenderer::Cache().TotalSize() > 0;
}

CReplayView* CSaverReplay::Start(const QString& page, const QRect& area, QWidget* parent, bool render)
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
    if (CLoopRenderer::Cache().Open(key, *reader)) {
        auto* view = new CReplayView(std::move(reader), 0, parent);
        if (view->IsValid()) {
            view->setGeometry(area);
            view->setAttribute(Qt::WA_TransparentForMouseEvents);
            view->show();
            SaverLog(QStringLiteral("replaying the stored loop"));
            return view;
        }
        delete view;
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
