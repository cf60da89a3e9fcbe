// SaverHarness: runs GlowSaver.dat as a real process on the test's X display and looks at it.
//
// Every run gets a fresh HOME, TMPDIR and XDG folders. The display is read and driven
// through Xlib (screenshots, foreign windows) and xdotool (input, as a user would).
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>

typedef struct _XDisplay Display;

class SaverHarness {
public:
    SaverHarness();
    ~SaverHarness();

    // The program to run: the template or a packaged copy.
    QString m_strProgram;
    QProcessEnvironment m_env;
    QString HomeFolder() const { return m_home.path(); }
    // The scratch folder of the last program started, where its page is exported. Programs
    // started here keep it at their end (GLOWPANE_KEEP_SCRATCH), so a test can look inside.
    QString SaverTempFolder() const;
    // The parent of every program's scratch folder: <runtime folder>/Glowpane.
    QString ScratchParent() const;

    // Runs the program to its end; returns the exit code (-1 comes back as 255).
    int RunToEnd(const QStringList& args, int timeoutMs = 60000);
    // Starts the program in the background.
    void Start(const QStringList& args);
    bool IsRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Waits for the background program to end; returns its exit code, or -2 on timeout.
    int WaitForEnd(int timeoutMs);
    QProcess& Process() { return m_process; }

    // Display helpers.
    Display* X() const { return m_pDisplay; }
    // Waits for a top-level window with that exact name; 0 on timeout.
    unsigned long WaitForWindow(const char* name, int timeoutMs);
    QRect WindowGeometry(unsigned long window) const;  // in root coordinates
    // Waits until window holds the keyboard focus; false on timeout.
    bool WaitForFocus(unsigned long window, int timeoutMs);
    // Colour 0xRRGGBB of one pixel of the screen.
    std::uint32_t Pixel(int x, int y) const;
    // Waits until the pixel at (x, y) is far from black (a movie frame); false on timeout.
    bool WaitForNonBlack(int x, int y, int timeoutMs);
    // A plain mapped X window of this client, for the preview.
    unsigned long CreatePlainWindow(const QRect& geometry);
    std::vector<unsigned long> Children(unsigned long window) const;

    // Runs xdotool with these arguments; true when it succeeded.
    static bool XDo(const QStringList& args);
    // Keeps the event loop and the X connection moving for ms milliseconds.
    static void Pause(int ms);

private:
    QTemporaryDir m_home;
    QProcess m_process;
    qint64 m_nLastPid = 0;
    Display* m_pDisplay = nullptr;
};

// Packaged copies of the template, made the way the editor builds a screensaver.
class SaverPackage {
public:
    // Writes a project file at path: new-project defaults, a black background, the movie
    // full screen. False when it cannot be written.
    static bool WriteProject(const QString& path, const QByteArray& movie);
    // Copies the template to target and appends the file at entryPath as entry 0.
    static bool BuildFromFile(const QString& templatePath, const QString& target,
                              const QString& entryPath, bool compress);
    // Copies the template to target and appends data, stored raw, as entry 0.
    static bool BuildFromData(const QString& templatePath, const QString& target,
                              const QByteArray& data);
};

// True when pixel colour c is near the colour want (each channel within tolerance).
bool NearColour(std::uint32_t c, std::uint32_t want, int tolerance = 40);
