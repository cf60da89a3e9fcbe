// CKeyIndicators: lock states from the X keyboard extension; panes stay blank without X11.
#include "CKeyIndicators.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>

#include <X11/XKBlib.h>
#undef Bool
#undef None
#undef KeyPress
#undef KeyRelease

namespace {
struct LockStates {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

bool NamedIndicator(Display* display, const char* name)
{
    const Atom atom = XInternAtom(display, name, True);
    if (atom == 0) return false;
    int on = 0;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) return false;
    return on != 0;
}

LockStates ReadLockStates()
{
    LockStates states;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return states;
    states.caps = NamedIndicator(display, "Caps Lock");
    states.num = NamedIndicator(display, "Num Lock");
    states.scroll = NamedIndicator(display, "Scroll Lock");
    return states;
}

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
    const LockStates states = ReadLockStates();
    Show(m_pCaps, states.caps);
    Show(m_pNum, states.num);
    Show(m_pScroll, states.scroll);
}

bool CKeyIndicators::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) QTimer::singleShot(0, this, &CKeyIndicators::Update);
    return QObject::eventFilter(watched, event);
}
