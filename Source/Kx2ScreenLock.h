#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace rt {
class ClockTimer;
}
class TUnlockForm;

// The main window's screen lock: the auto lock after AutoLockInterval idle minutes
// (Preference AutoLockUI), the manual lock, and the unlock form between them. Masking the
// desktop and closing the program are the main window's, given as ProcessMaskUI and
// ProcessLogout.
class TKx2ScreenLock : public QObject {
public:
    explicit TKx2ScreenLock(QObject* parent = nullptr);
    ~TKx2ScreenLock() override;

    // False hides every view window (the desktop kept aside), true brings them back.
    std::function<void(bool unmask)> ProcessMaskUI;
    // The user logs out from the unlock form; true when the main window is closing (the
    // quit confirmation may keep it open, and the unlock form then stays up).
    std::function<bool()> ProcessLogout;

    // Reads the settings at start-up and makes the timer, not yet running.
    void ReadSettings();
    // After the first desktop load.
    void StartTimer();
    // The preference dialog saved its settings.
    void ProcessAutoLockNotifyEvent();
    // Every second while the timer runs: locks after the idle interval.
    void ProcessAutoLockUI();
    void HandleManualLockUI();

    int IntervalSeconds() const { return m_interval; }
    bool HasTimer() const { return m_timer != nullptr; }
    bool TimerActive() const;
    bool Locked() const { return m_locked; }
    bool LoggedOutFromLock() const { return m_logoutFromLock; }
    TUnlockForm* UnlockForm() const { return m_form; }

private:
    void readValues(bool& autoLock, int& interval) const;
    void makeTimer(bool start);
    void lockAndWait();

    bool m_autoLock = false;
    int m_interval = 0;  // seconds
    bool m_locked = false;
    bool m_logoutFromLock = false;
    std::unique_ptr<rt::ClockTimer> m_timer;
    QPointer<TUnlockForm> m_form;
};
