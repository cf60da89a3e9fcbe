// CX11Stacking: keeps the unmanaged desktop windows at the bottom under a tiling window manager.
//
// A tiling manager (i3, dwm, xmonad, ...) tiles a window of desktop type like any other, so
// there the desktop is an override-redirect window that the manager never sees, lowered below
// every other child of the root window. Nothing keeps such a window down but its owner: any
// window lowered or mapped below it later would cover it. So this class watches the root
// window's children (SubstructureNotify) and, shortly after any of them is mapped or restacked,
// lowers the desktop windows again when they are no longer the bottom of the stacking order.
// The check is coalesced and runs at most once per kRecheckMs, so two programs that both want
// the bottom cannot make each other spin.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

class CX11Stacking : public QObject, public QAbstractNativeEventFilter {
public:
    CX11Stacking();
    ~CX11Stacking() override;

    // The name of the running window manager when it is a tiling manager known to tile
    // desktop-type windows, else empty. Needs the application (X11).
    static QString TilingManager();
    // Whether that window manager name belongs to such a tiling manager.
    static bool IsTilingManager(const QString& name);

    // The windows to keep at the bottom (bottom first); starts watching.
    void SetWindows(const QVector<unsigned long>& windows);
    // Lowers the windows now when anything else is below them.
    void KeepAtBottom();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    static constexpr int kRecheckMs = 50;

private:
    QVector<unsigned long> m_windows;
    unsigned long m_root = 0;
    QTimer m_recheck;
    bool m_bWatching = false;
};
