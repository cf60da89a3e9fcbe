// CIdleWatcher: Glowpane's own idle watcher; starts the installed screensaver when the user is idle.
//
// Where XScreenSaver's daemon is not the one in charge, nothing else would ever start the
// screensaver, so this small program waits for the user to leave keyboard and mouse alone for
// the delay and then runs "SAVER /s" (full screen; its close rules end it on input). While
// waiting it loads no browser and sleeps until the idle time could first reach the delay:
// asked after t seconds of a d-second delay, the answer cannot be due before d - t seconds; on
// Wayland it sleeps until the compositor says the delay has passed.
//
// After the screensaver has run, the watcher waits for input before it arms again, so a
// screensaver that ended by itself is not started over and over while nobody is there. Before
// each start it asks the guards (inhibitors, full-screen window, lock) and re-asks every few
// seconds while one objects; it also gives way when XScreenSaver's daemon has come up since.
// While the screensaver runs, a locker that comes up ends it quietly, and on Wayland so does the
// compositor's word that the user is back (the screensaver, an XWayland client, may not get the
// input itself).
//
// One watcher runs per user and display: a later start asks the running one to quit and takes
// its place, and "quit" on the single-instance channel is how deactivation stops it.
#pragma once

#include "CIdleGuards.h"
#include "CIdleTime.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

class CProcessLauncher;
class CSingleInstance;

class CIdleWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinWaitMs = 250;      // never ask more often than this while waiting
    static constexpr int kGuardRetryMs = 3000;  // re-ask the guards this often while one objects
    static constexpr int kLockCheckMs = 5000;   // look for a locker this often while the screensaver runs
    static constexpr int kMaxWaitMs = 3600 * 1000;

    CIdleWatcher(const QString& saver, int delaySeconds, CProcessLauncher& launcher, QObject* parent = nullptr);
    ~CIdleWatcher() override;

    // Takes over from a running watcher, opens the idle source and starts waiting. false (with
    // the reason in the log) when there is no idle source or XScreenSaver's daemon is in charge.
    bool Start();

private slots:
    void Check();
    void SaverFinished();
    void LockCheck();
    void Request(const QString& request);

private:
    void StartSaver();
    void Wait(qint64 ms);

    QString m_strSaver;
    qint64 m_delayMs;
    CProcessLauncher& m_launcher;
    CIdleTime m_idle;
    CIdleGuards m_guards;
    QTimer m_timer;
    QTimer m_lockTimer;
    QProcess m_saver;
    CSingleInstance* m_pInstance = nullptr;
    bool m_armed = true;
    QString m_strLastObjection;
};
