// SaverHarness: GlowSaver processes, screenshots, foreign windows and input for the GUI tests.
#include "SaverHarness.h"

#include "CProject.h"
#include "CSelfExe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace {
// Windows of other clients come and go between two requests; such errors are not fatal here.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }
}  // namespace

SaverHarness::SaverHarness()
{
    // The handler holds for the whole process and replaces Xlib's default, which would exit the
    // test. With it, a request on a vanished window merely fails, and the methods below check for
    // that result.
    XSetErrorHandler(IgnoreXError);
    m_strProgram = QString::fromLocal8Bit(qgetenv("GLOW_APP_DIR")) + "/GlowSaver.dat";
    m_env = QProcessEnvironment::systemEnvironment();
    const QString home = m_home.path();
    QDir(home).mkpath("tmp");
    QDir(home).mkpath("runtime");
    // The XDG rules want the runtime folder open to its owner alone.
    QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env.insert("HOME", home);
    m_env.insert("TMPDIR", home + "/tmp");
    m_env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    m_env.insert("XDG_CONFIG_HOME", home + "/config");
    m_env.insert("XDG_DATA_HOME", home + "/data");
    m_env.insert("XDG_CACHE_HOME", home + "/cache");
    // A value inherited from the caller's session would otherwise reach every run. A test that
    // wants a host window puts its own id into m_env.
    m_env.remove("XSCREENSAVER_WINDOW");
    m_env.insert("GLOWPANE_KEEP_SCRATCH", "1");
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_pDisplay = XOpenDisplay(nullptr);
}

SaverHarness::~SaverHarness()
{
    // The program must be gone before the members are destroyed, since m_home then removes the
    // folders it works in.
    if (IsRunning()) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Closing the connection also destroys the windows made by CreatePlainWindow.
    if (m_pDisplay)
        XCloseDisplay(m_pDisplay);
}

// Read from m_env and not from m_home, so a harness that took over another's environment looks in
// the folder its program really used.
QString SaverHarness::ScratchParent() const { return m_env.value("XDG_RUNTIME_DIR") + "/Glowpane"; }

QString SaverHarness::SaverTempFolder() const
{
    // "<pid>.<start time>": the start time is the kernel's, so the folder is found by its pid.
    const QStringList folders =
        QDir(ScratchParent()).entryList({QString::number(m_nLastPid) + ".*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    // Anything but exactly one match gives an empty string. The dot in the pattern keeps pid 123
    // from matching the folder of 1234.
    return folders.size() == 1 ? ScratchParent() + "/" + folders.first() : QString();
}

int SaverHarness::RunToEnd(const QStringList& args, int timeoutMs)
{
    Start(args);
    return WaitForEnd(timeoutMs);
}

void SaverHarness::Start(const QStringList& args)
{
    // Applied at each start, so a test can change m_env up to this call.
    m_process.setProcessEnvironment(m_env);
    m_process.start(m_strProgram, args);
    m_process.waitForStarted(10000);
    // Kept because QProcess reports pid 0 once the program has ended, while SaverTempFolder is
    // mostly asked after that.
    m_nLastPid = m_process.processId();
}

int SaverHarness::WaitForEnd(int timeoutMs)
{
    // waitForFinished also returns false for a program that has already ended, so without the
    // IsRunning check an early exit would read as a timeout. After -2 the program still runs, and
    // the destructor kills it.
    if (IsRunning() && !m_process.waitForFinished(timeoutMs))
        return -2;
    // -3 marks an end by a crash or an unhandled signal, where the exit code means nothing.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -3;
}

// Polls the direct children of the root, so a window that a window manager has put inside a frame
// is not found. A matching title counts only once the window is viewable.
unsigned long SaverHarness::WaitForWindow(const char* name, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        Window root = DefaultRootWindow(m_pDisplay), parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(m_pDisplay, root, &root, &parent, &children, &count);
        for (unsigned i = 0; i < count; ++i) {
            char* title = nullptr;
            XWindowAttributes a{};
            if (XFetchName(m_pDisplay, children[i], &title) && title) {
                const bool match = qstrcmp(title, name) == 0;
                XFree(title);
                if (match && XGetWindowAttributes(m_pDisplay, children[i], &a) &&
                    a.map_state == IsViewable) {
                    const Window w = children[i];
                    XFree(children);
                    return w;
                }
            }
        }
        if (children)
            XFree(children);
        Pause(100);
    }
    return 0;
}

bool SaverHarness::WaitForFocus(unsigned long window, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_pDisplay, &focus, &revert);
        // Only the window itself counts; focus on one of its children does not.
        if (focus == window)
            return true;
        Pause(50);
    }
    return false;
}

QRect SaverHarness::WindowGeometry(unsigned long window) const
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(m_pDisplay, window, &a))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, so the window's origin is translated
    // to the root. An unknown window has already returned an empty QRect.
    XTranslateCoordinates(m_pDisplay, window, DefaultRootWindow(m_pDisplay), 0, 0, &x, &y, &child);
    return QRect(x, y, a.width, a.height);
}

std::uint32_t SaverHarness::Pixel(int x, int y) const
{
    XImage* image = XGetImage(m_pDisplay, DefaultRootWindow(m_pDisplay), x, y, 1, 1, AllPlanes, ZPixmap);
    // The mask below leaves 24 bits, so this value can't be a colour that was read.
    if (!image)
        return 0xFFFFFFFFu;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return static_cast<std::uint32_t>(p & 0xFFFFFF);
}

bool SaverHarness::WaitForNonBlack(int x, int y, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // One channel above 60 is enough: 0x3C0000 still counts as black, 0x3D0000 does not.
        if (!NearColour(Pixel(x, y), 0x000000, 60))
            return true;
        Pause(200);
    }
    return false;
}

unsigned long SaverHarness::CreatePlainWindow(const QRect& geometry)
{
    const int screen = DefaultScreen(m_pDisplay);
    // With no border, the geometry is exactly the area a preview has to fill. The white background
    // lets a test see when the saver covers it.
    const Window w = XCreateSimpleWindow(m_pDisplay, DefaultRootWindow(m_pDisplay), geometry.x(),
                                         geometry.y(), geometry.width(), geometry.height(), 0,
                                         BlackPixel(m_pDisplay, screen), WhitePixel(m_pDisplay, screen));
    XStoreName(m_pDisplay, w, "Display Properties preview");
    XMapWindow(m_pDisplay, w);
    // The round trip makes sure the server has the window before its id is handed to another
    // process.
    XSync(m_pDisplay, False);
    return w;
}

std::vector<unsigned long> SaverHarness::Children(unsigned long window) const
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<unsigned long> result;
    if (XQueryTree(m_pDisplay, window, &root, &parent, &children, &count)) {
        result.assign(children, children + count);
        if (children)
            XFree(children);
    }
    return result;
}

bool SaverHarness::XDo(const QStringList& args)
{
    QProcess xdo;
    xdo.start("xdotool", args);
    return xdo.waitForFinished(10000) && xdo.exitCode() == 0;
}

void SaverHarness::Pause(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // Returns early when no events wait; the sleep then keeps the loop from spinning. The last
        // pass may overrun ms slightly.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}

bool NearColour(std::uint32_t c, std::uint32_t want, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((c >> shift) & 0xFF);
        const int b = static_cast<int>((want >> shift) & 0xFF);
        // The limit is inclusive: against 0xFF00FF with tolerance 40, 0xD700FF passes (255 - 215 =
        // 40) and 0xD600FF fails.
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

bool SaverPackage::WriteProject(const QString& path, const QByteArray& movie)
{
    const QString moviePath = path + ".swf";
    QFile file(moviePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(movie) != movie.size())
        return false;
    // Closing flushes the buffered bytes, which LoadMovie needs as it reads the file by its path.
    file.close();
    CProject project;
    SetNewProjectDefaults(project, std::string(), 96);
    project.Record().backgroundColour = 0x000000;
    project.Record().position = kPositionFullScreen;
    const bool ok = project.LoadMovie(moviePath.toStdString()) && project.Save(path.toStdString());
    QFile::remove(moviePath);
    return ok;
}

bool SaverPackage::BuildFromFile(const QString& templatePath, const QString& target,
                                 const QString& entryPath, bool compress)
{
    // QFile::copy refuses to overwrite, so an earlier package must go first.
    QFile::remove(target);
    if (!QFile::copy(templatePath, target))
        return false;
    CSelfExe package;
    return package.Open(target.toStdString(), true) &&
           package.AppendFile(entryPath.toStdString(), compress) > 0;
}

bool SaverPackage::BuildFromData(const QString& templatePath, const QString& target,
                                 const QByteArray& data)
{
    QFile::remove(target);
    if (!QFile::copy(templatePath, target))
        return false;
    CSelfExe package;
    // An append of fewer bytes than given counts as a failure.
    return package.Open(target.toStdString(), true) &&
           package.AppendData(static_cast<unsigned>(data.size()), data.constData(), false) ==
               static_cast<unsigned>(data.size());
}
