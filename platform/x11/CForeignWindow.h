// CForeignWindow: a window of another program that the saver draws into (preview, XScreenSaver).
//
// The window is watched over a connection of our own to the X server, so Qt's connection
// and its event masks stay untouched: StructureNotify on the foreign window reports size
// changes and its destruction. Qt reports a foreign window as 0x0, which is why the size is
// read here. Any X error naming the window (it vanished between two requests) counts as
// the window being gone.
#pragma once

#include <QObject>
#include <QSize>

#include <cstdint>

class QSocketNotifier;
typedef struct _XDisplay Display;

class CForeignWindow : public QObject {
    Q_OBJECT
public:
    explicit CForeignWindow(QObject* parent = nullptr);
    ~CForeignWindow() override;

    // Starts watching window id on the display of the environment ($DISPLAY); id 0 means the
    // root window of the default screen. False when the display cannot be opened or no such
    // window exists.
    bool Watch(std::uint32_t id);

    std::uint32_t Id() const { return m_window; }
    QSize Size() const { return m_size; }

signals:
    void Resized(QSize size);
    void Gone();

private:
    void ReadEvents();

    Display* m_pDisplay = nullptr;
    QSocketNotifier* m_pNotifier = nullptr;
    std::uint32_t m_window = 0;
    QSize m_size;
    bool m_bGone = false;
};
