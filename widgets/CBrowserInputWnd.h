// Watches the input of the browser's inner window: never a context menu, and in close-on-input mode
// a real mouse move, a button press or a key press asks the owner to close.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

class CBrowserInputWnd : public QObject
{
    Q_OBJECT
public:
    explicit CBrowserInputWnd(QObject* pParent = nullptr);
    ~CBrowserInputWnd() override;

    // Written directly by the owner of this object.
    QWidget* m_pOwner = nullptr;  // window asked to close; null closes nothing
    QPoint m_ptLast;              // last cursor position seen in close-on-input mode (global coordinates)
    bool m_bCloseOnInput = false; // input closes the owner and the cursor is hidden

    // Starts watching the inner window (CWebBrowser2::InnerWindow()); false for a null window.
    bool SubclassWindow(QWidget* pInner);
    // Stops watching; the inner window keeps working as before.
    void UnsubclassWindow();
    // The watched inner window, null while unattached.
    QWidget* GetSafeHwnd() const { return m_pInner; }

    // Closes the owner synchronously when there is one; always true.
    bool CloseOwner();

    // Moves larger than this many pixels on either axis count as real movement.
    static constexpr int kJitterPixels = 5;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void HideCursor();
    QWidget* Target() const;

    QPointer<QWidget> m_pInner;
    QPointer<QWidget> m_pHost; // the browser host around the inner window: takes over when the page goes
};
