// CKeyIndicators: the status bar's CAP, NUM and SCRL panes, following the keyboard's lock keys.
#pragma once

#include <QObject>
#include <QTimer>

class QLabel;
class QStatusBar;

class CKeyIndicators : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 250;

    explicit CKeyIndicators(QStatusBar* bar);

    // Reads the lock states now and shows each pane's text while its key is on.
    void Update();

    QLabel* Caps() const { return m_pCaps; }
    QLabel* Num() const { return m_pNum; }
    QLabel* Scroll() const { return m_pScroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_pCaps;
    QLabel* m_pNum;
    QLabel* m_pScroll;
    QTimer m_poll;
};
