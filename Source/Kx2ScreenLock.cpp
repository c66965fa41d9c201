#include "Kx2ScreenLock.h"

#include "Kx2IdleMonitor.h"
#include "UnlockForm.h"
#include "UserConfigMgr.h"
#include "rtClock.h"
#include "zubLog.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>

namespace {

// Where a window of the program was while the lock was up, to come back there.
struct HiddenWindow {
    QPointer<QWidget> window;
    bool moved = false;  // a modal window is moved off the screen, not hidden
    QPoint place;
};

// Every window of the program but the main window (whose views the mask has closed) and the
// lock form goes while the lock is up: a window of its own (the account status, a ticket, a
// fill pop-up) would show an account to whoever stands at the desk. A modal window waits in
// its own loop for an answer; hiding it would end that loop, so it only leaves the screen.
QList<HiddenWindow> hideWindows(const QWidget* keep) {
    QList<HiddenWindow> hidden;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == keep || !top->isVisible() || qobject_cast<QMenu*>(top) ||
            top->windowType() == Qt::ToolTip || top->inherits("TFormMain"))
            continue;
        HiddenWindow entry{top, top->isModal() || top->windowModality() != Qt::NonModal,
                           top->pos()};
        if (entry.moved) {
            const QRect screen = top->screen() ? top->screen()->virtualGeometry() : QRect();
            top->move(screen.right() + 10000, screen.bottom() + 10000);
        } else {
            top->hide();
        }
        hidden << entry;
    }
    return hidden;
}

void showWindows(const QList<HiddenWindow>& hidden) {
    for (const HiddenWindow& entry : hidden) {
        if (!entry.window)
            continue;
        if (entry.moved)
            entry.window->move(entry.place);
        else
            entry.window->show();
    }
}

}  // namespace

TKx2ScreenLock::TKx2ScreenLock(QObject* parent) : QObject(parent) {
    // The idle clock runs from the start, so the first interval counts from the login.
    TKx2IdleMonitor::GetInstance();
}

TKx2ScreenLock::~TKx2ScreenLock() {
    delete m_form;
}

void TKx2ScreenLock::readValues(bool& autoLock, int& interval) const {
    const TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    autoLock = config.GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("AutoLockUI"));
    interval =
        config.GetIntValue(QStringLiteral("Preference"), QStringLiteral("AutoLockInterval")) * 60;
}

void TKx2ScreenLock::makeTimer(bool start) {
    m_timer = std::make_unique<rt::ClockTimer>();
    m_timer->setInterval(1000);
    m_timer->OnTimer = [this] { ProcessAutoLockUI(); };
    if (start) {
        m_timer->start();
        zubLogMsg(QStringLiteral("Auto lock timer has started!"), zubLogInfo);
    }
}

void TKx2ScreenLock::ReadSettings() {
    readValues(m_autoLock, m_interval);
    m_timer.reset();
    if (m_autoLock && m_interval > 0) {
        zubLogMsg(QStringLiteral("Auto Lock Interval = %1").arg(m_interval), zubLogInfo);
        makeTimer(false);
    } else {
        zubLogMsg(QStringLiteral("Disable auto lock UI"), zubLogInfo);
    }
}

void TKx2ScreenLock::StartTimer() {
    if (!m_timer)
        return;
    m_timer->start();
    zubLogMsg(QStringLiteral("Auto lock timer has started!"), zubLogInfo);
}

bool TKx2ScreenLock::TimerActive() const {
    return m_timer && m_timer->isActive();
}

void TKx2ScreenLock::ProcessAutoLockNotifyEvent() {
    bool autoLock = false;
    int interval = 0;
    readValues(autoLock, interval);
    if (interval <= 0 || (autoLock == m_autoLock && interval == m_interval))
        return;
    m_timer.reset();
    if (autoLock) {
        m_interval = interval;
        zubLogMsg(QStringLiteral("Auto Lock Interval = %1").arg(m_interval), zubLogInfo);
        makeTimer(true);
    }
    m_autoLock = autoLock;
}

void TKx2ScreenLock::ProcessAutoLockUI() {
    if (m_locked)
        return;
    if (TKx2IdleMonitor::GetInstance().IdleMs() <= qint64(m_interval) * 1000)
        return;
    if (m_timer)
        m_timer->stop();
    lockAndWait();
}

void TKx2ScreenLock::HandleManualLockUI() {
    if (m_locked)
        return;
    if (m_timer)
        m_timer->stop();
    zubLogMsg(QStringLiteral("Manul Lock UI!"), zubLogInfo);
    lockAndWait();
}

void TKx2ScreenLock::lockAndWait() {
    if (ProcessMaskUI)
        ProcessMaskUI(false);
    m_locked = true;
    if (!m_form) {
        m_form = new TUnlockForm();
        m_form->OnLogout = [this](QObject*) {
            m_logoutFromLock = true;
            if (ProcessLogout && ProcessLogout() && m_form)
                m_form->done(QDialog::Rejected);
            else
                m_logoutFromLock = false;
        };
    }
    m_form->Reset();
    const QPointer<TKx2ScreenLock> alive(this);
    const QList<HiddenWindow> hidden = hideWindows(m_form);
    m_form->exec();
    if (!alive || !m_form || !m_form->Unlocked())
        return;
    showWindows(hidden);
    if (ProcessMaskUI)
        ProcessMaskUI(true);
    m_locked = false;
    TKx2IdleMonitor::GetInstance().Touch();
    if (m_timer)
        m_timer->start();
}
