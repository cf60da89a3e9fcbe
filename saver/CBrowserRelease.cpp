// CBrowserRelease: the browser profile deleted and the heap trimmed once nothing plays live.
#include "CBrowserRelease.h"

#include "BrowserProfile.h"
#include "SaverLog.h"
#include "WebEngineSetup.h"

#include <QByteArray>
#include <QFile>

#include <malloc.h>
#include <sys/mman.h>

namespace {

// The libraries only the browser used: the engine itself and the OpenGL driver it loaded.
constexpr const char* kBrowserLibraries[] = {"/libQt6WebEngine", "/libLLVM", "/dri/", "/libgallium"};

// Hands the pages of the browser's libraries back: the code the live page ran stays resident
// otherwise. Their contents are kept (they come back from the files when something runs them).
void PageOutBrowserLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    // "start-end perms offset dev inode path"
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QByteArray path = line.mid(slash);
        bool browser = false;
        for (const char* library : kBrowserLibraries)
            browser = browser || path.contains(library);
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (!browser || dash <= 0 || space <= dash)
            continue;
        bool ok1 = false;
        bool ok2 = false;
        const quintptr start = line.left(dash).toULongLong(&ok1, 16);
        const quintptr end = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
        if (ok1 && ok2 && end > start)
            ::madvise(reinterpret_cast<void*>(start), end - start, MADV_PAGEOUT);
    }
}

}  // namespace

CBrowserRelease::CBrowserRelease()
{
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &CBrowserRelease::Try);
}

void CBrowserRelease::Schedule()
{
    if (!WebEngineSetup::IsPrepared())
        return;  // no browser was ever set up here
    m_nTriesLeft = kTries;
    m_timer.start();
}

void CBrowserRelease::Try()
{
    if (Release()) {
        SaverLog(QStringLiteral("the live page's browser is released"));
        m_timer.stop();
    } else if (--m_nTriesLeft <= 0) {
        m_timer.stop();
    }
}

bool CBrowserRelease::Release()
{
    if (!BrowserProfile::Release())
        return false;
    ::malloc_trim(0);
    PageOutBrowserLibraries();
    return true;
}
