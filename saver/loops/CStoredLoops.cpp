// CStoredLoops: the page's verdict, the cache and the loop renderer, for the desktop and the saver.
#include "CStoredLoops.h"

#include "CLoopReader.h"
#include "CLoopRenderer.h"
#include "ProgramFile.h"
#include "SaverLog.h"

// Decides whether a page can be replayed, finds its loop in the cache and starts a helper process
// to render one that is not there. SetPage has to come first: its verdict feeds Key, and Open,
// Discard and Request all reach a loop through that key. Size and scale must therefore be the same
// in each of these calls to mean the same loop.
CStoredLoops::CStoredLoops() : m_cache(CLoopRenderer::Cache()) {}

bool CStoredLoops::MayReplay()
{
    return qEnvironmentVariableIsEmpty("GLOWPANE_LIVE_ONLY") && CLoopRenderer::Cache().TotalSize() > 0;
}

void CStoredLoops::SetPage(const QString& page)
{
    m_strPage = page;
    // Cleared before the early return, so that with GLOWPANE_LIVE_ONLY set Key stays empty, and
    // Open and Request do nothing.
    m_bRepeats = false;
    if (!qEnvironmentVariableIsEmpty("GLOWPANE_LIVE_ONLY"))
        return;
    m_pageLoop.Check(page.toStdString());
    m_bRepeats = m_pageLoop.Repeats();
    if (!m_bRepeats)
        SaverLog(QStringLiteral("the page plays live: %1").arg(QString::fromStdString(m_pageLoop.Reason())));
    else if (m_pageLoop.IsStill())
        SaverLog(QStringLiteral("the page comes to a still after %1 frames").arg(m_pageLoop.Intro()));
    else
        SaverLog(QStringLiteral("the page repeats every %1 frames after %2")
                     .arg(m_pageLoop.Frames())
                     .arg(m_pageLoop.Intro()));
}

QString CStoredLoops::Verdict(bool replaying) const
{
    if (replaying)
        return m_pageLoop.IsStill() ? QStringLiteral("still") : QStringLiteral("replaying");
    // Tested before the page's own verdict, because SetPage skips the check in this case and
    // m_pageLoop says nothing about the current page.
    if (!qEnvironmentVariableIsEmpty("GLOWPANE_LIVE_ONLY"))
        return QStringLiteral("live: replays are turned off");
    if (m_bRepeats)
        return QStringLiteral("live: its loop is being rendered");
    return QStringLiteral("live: %1").arg(QString::fromStdString(m_pageLoop.Reason()));
}

// An empty key stands for "no loop possible": the page does not repeat, or the size or scale is
// unusable, such as 1920x0 or scale 0.
std::string CStoredLoops::Key(const QSize& size, double scale) const
{
    return m_bRepeats && !size.isEmpty() && scale > 0
               ? CFrameCache::Key(m_pageLoop, uint32_t(size.width()), uint32_t(size.height()), scale)
               : std::string();
}

std::unique_ptr<CLoopReader> CStoredLoops::Open(const QSize& size, double scale) const
{
    const std::string key = Key(size, scale);
    auto reader = std::make_unique<CLoopReader>();
    if (key.empty() || !m_cache.Open(key, *reader))
        return nullptr;
    if (QSize(int(reader->Width()), int(reader->Height())) != size) {  // not what its name says
        Discard(size, scale);
        return nullptr;
    }
    return reader;
}

void CStoredLoops::Discard(const QSize& size, double scale) const
{
    SaverLog(QStringLiteral("the stored loop cannot be replayed: thrown away, the page plays live"));
    m_cache.Remove(Key(size, scale));
}

bool CStoredLoops::Request(const QSize& size, double scale)
{
    const std::string key = Key(size, scale);
    // insert() reports false for a key already in the set, so a second request for the same loop
    // starts no second helper. The key goes in before the launch, so a helper that fails to start
    // is logged and not tried again by this object.
    if (key.empty() || !m_requested.insert(key).second)
        return false;
    const QString program = QString::fromStdString(ProgramFile());
    if (program.isEmpty() ||
        !m_launcher.StartDetached(program, {QLatin1String(CLoopRenderer::kOption), m_strPage,
                                            CLoopRenderer::SizeArgument(size, scale),
                                            QLatin1String(CLoopRenderer::kIdleOption)}))
        SaverLog(QStringLiteral("cannot start the loop renderer"));
    return true;
}
