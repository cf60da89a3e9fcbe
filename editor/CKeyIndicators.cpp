// CKeyIndicators: the lock states shown in the status bar; panes stay blank without X11.
#include "CKeyIndicators.h"

#include "CKeyboardLocks.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>

namespace {
QLabel* MakePane(QStatusBar* bar, const QString& text)
{
    auto* pane = new QLabel(bar);
    pane->setProperty("indicatorText", text);
    pane->setAlignment(Qt::AlignCenter);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(text) + 12);
    bar->addPermanentWidget(pane);
    return pane;
}

void Show(QLabel* pane, bool on) { pane->setText(on ? pane->property("indicatorText").toString() : QString()); }
}  // namespace

CKeyIndicators::CKeyIndicators(QStatusBar* bar) : QObject(bar)
{
    m_pCaps = MakePane(bar, QStringLiteral("CAP"));
    m_pNum = MakePane(bar, QStringLiteral("NUM"));
    m_pScroll = MakePane(bar, QStringLiteral("SCRL"));
    // Lock keys change outside the window too: poll, and look again after every key.
    connect(&m_poll, &QTimer::timeout, this, &CKeyIndicators::Update);
    m_poll.start(kPollMs);
    if (qGuiApp) qGuiApp->installEventFilter(this);
    Update();
}

void CKeyIndicators::Update()
{
    const CKeyboardLocks states = CKeyboardLocks::Read();
    Show(m_pCaps, states.m_bCaps);
    Show(m_pNum, states.m_bNum);
    Show(m_pScroll, states.m_bScroll);
}

bool CKeyIndicators::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) QTimer::singleShot(0, this, &CKeyIndicators::Update);
    return QObject::eventFilter(watched, event);
}
