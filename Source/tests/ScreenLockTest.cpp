/*
 * Runs the screen lock through its whole cycle: settings, idle timer, lock, unlock form, then
 * unlock or logout. The fixture installs fake or temporary singletons and gives the lock two
 * callbacks, which record into masks and logouts what the lock asks of the program. Locking holds
 * the caller until the form is done, so a test first arms an answer with whenShown, then triggers
 * the lock, and checks the results once that call returns. The last test leaves the lock out and
 * checks the session's password comparison directly.
 */
#include "Kx2IdleMonitor.h"
#include "Kx2ScreenLock.h"
#include "UnlockForm.h"

#include "ClickWhenShown.h"
#include "DialogAnswerer.h"
#include "FakeSessionModel.h"
#include "FrozenClock.h"
#include "LogCapture.h"
#include "TempDir.h"

#include "Kx2ApplicationProfile.h"
#include "UserConfigMgr.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ScreenLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        auto fake = std::make_unique<FakeSessionModel>();
        // The login is set before the move, as fake is empty afterwards; its password is the one
        // the unlock form accepts.
        fake->setLogin("demo", "demo1234");
        TKx2BaseSessionModel::SetInstance(std::move(fake));
        // Locking reports false and unlocking reports true, so a full cycle leaves {false, true}
        // in masks.
        lock.ProcessMaskUI = [this](bool unmask) { masks << unmask; };
        // The result tells the lock whether the program really closes; with closes set to false
        // the quit was declined and the form has to stay.
        lock.ProcessLogout = [this] {
            ++logouts;
            return closes;
        };
    }
    void TearDown() override {
        TKx2BaseSessionModel::SetInstance(nullptr);
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
    }
    // Only stores the values. The lock notices them when a test then calls ReadSettings or
    // ProcessAutoLockNotifyEvent.
    void preferences(const char* autoLock, const char* minutes) {
        TUserConfigMgr& config = TUserConfigMgr::GetInstance();
        config.StoreIniValue("Preference", "AutoLockUI", autoLock);
        config.StoreIniValue("Preference", "AutoLockInterval", minutes);
    }
    // Types into the unlock form once it is up, then presses the button.
    static void answerUnlock(const QString& password, const char* button = "unlockBitBtn") {
        // Captures by value, because the callback runs after answerUnlock has returned.
        kx2test::whenShown("UnlockForm", [=](QWidget* form) {
            auto* edit = form->findChild<QLineEdit*>("pwdEdit");
            // Typed keys add to what the edit holds, so text left by an earlier attempt has to go
            // first.
            edit->clear();
            QTest::keyClicks(edit, password);
            form->findChild<QPushButton*>(button)->click();
        });
    }

    // Declared first and so destroyed last, after the lock.
    kx2test::TempDir dir;
    TKx2ScreenLock lock;
    QList<bool> masks;
    int logouts = 0;
    bool closes = true;
};

TEST_F(ScreenLockTest, SettingsDecideWhetherThereIsATimer) {
    const struct {
        const char* autoLock;
        const char* minutes;
        bool timer;
        const char* log;
    } cases[] = {
        {"Y", "1", true, "Auto Lock Interval = 60"},
        {"Y", "0", false, "Disable auto lock UI"},
        {"N", "5", false, "Disable auto lock UI"},
    };
    for (const auto& c : cases) {
        // A fresh capture per case, so a line logged by an earlier case cannot satisfy this one.
        kx2test::LogCapture log;
        preferences(c.autoLock, c.minutes);
        lock.ReadSettings();
        EXPECT_EQ(lock.HasTimer(), c.timer) << c.autoLock << c.minutes;
        // ReadSettings creates the timer without starting it; that is left to StartTimer.
        EXPECT_FALSE(lock.TimerActive());
        EXPECT_TRUE(log.contains(c.log)) << c.log;
    }
}

TEST_F(ScreenLockTest, LocksOnlyAfterMoreThanTheIntervalWithoutInputAndUnlocksWithThePassword) {
    kx2test::FrozenClock clock;
    preferences("Y", "1");
    lock.ReadSettings();
    lock.StartTimer();
    TKx2IdleMonitor::GetInstance().Touch();

    clock.advance(59000);
    // A key anywhere in the program is input.
    QWidget window;
    window.show();
    QTest::keyClick(&window, Qt::Key_A);
    // 118 seconds have passed since the start but only 59 since the key, so the 60 second interval
    // is not yet exceeded.
    clock.advance(59000);
    EXPECT_FALSE(lock.Locked());
    EXPECT_TRUE(masks.isEmpty());

    // Blanks around the right password are trimmed.
    answerUnlock("  demo1234 ");
    // Now 61 seconds without input. Lock, form and unlock all happen inside this call, which is
    // why the answer was armed before it.
    clock.advance(2000);
    EXPECT_EQ(masks, (QList<bool>{false, true}));
    EXPECT_FALSE(lock.Locked());
    EXPECT_TRUE(lock.TimerActive());
}

// A window of its own (the account status, a ticket, a fill pop-up) shows nothing while the
// lock is up, and is back where it was after the unlock; a window that was not shown stays so.
TEST_F(ScreenLockTest, EveryOtherWindowGoesWhileLockedAndComesBackAfterTheUnlock) {
    QWidget status;
    status.setWindowTitle("Account Status");
    status.setGeometry(300, 200, 200, 100);
    status.show();
    const QPoint place = status.pos();
    QWidget unshown;
    // Starts as true so that the test fails if the callback never runs.
    bool seenWhileLocked = true;
    kx2test::whenShown("UnlockForm", [&](QWidget* form) {
        seenWhileLocked = status.isVisible() || unshown.isVisible();
        QTest::keyClicks(form->findChild<QLineEdit*>("pwdEdit"), "demo1234");
        form->findChild<QPushButton*>("unlockBitBtn")->click();
    });
    lock.HandleManualLockUI();
    EXPECT_FALSE(seenWhileLocked);
    EXPECT_TRUE(status.isVisible());
    EXPECT_EQ(status.pos(), place);
    EXPECT_FALSE(unshown.isVisible());
    EXPECT_EQ(masks, (QList<bool>{false, true}));
}

TEST_F(ScreenLockTest, WrongPasswordsWarnAndTheFifthLogsOut) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    int tries = 0;
    // A named std::function, since the lambda has to call itself for the next try.
    std::function<void(QWidget*)> wrong = [&](QWidget* form) {
        auto* edit = form->findChild<QLineEdit*>("pwdEdit");
        edit->setText("guess");
        form->findChild<QPushButton*>("unlockBitBtn")->click();
        // The next try is queued rather than called, so the current click finishes first; with
        // form as context it is dropped if the form is destroyed.
        if (++tries < TUnlockForm::MaxTries)
            QTimer::singleShot(0, form, [&, form] { wrong(form); });
    };
    kx2test::whenShown("UnlockForm", wrong);
    lock.HandleManualLockUI();

    // The last try logs out instead of warning, so five tries give four warnings.
    EXPECT_EQ(dialogs.count(), TUnlockForm::MaxTries - 1);
    EXPECT_EQ(dialogs.lastText(), "Invalid Password");
    EXPECT_EQ(logouts, 1);
    EXPECT_TRUE(lock.LoggedOutFromLock());
    EXPECT_TRUE(lock.Locked());
    // No true follows: after a logout the program stays masked.
    EXPECT_EQ(masks, QList<bool>{false});
}

TEST_F(ScreenLockTest, EscKeepsTheSessionAndAKeptWindowLeavesTheFormUp) {
    // Esc, in the form and in its password edit, neither logs out nor ends the form. Then
    // Logout with the quit confirmation answered No: the form stays, a second lock request
    // changes nothing, and the right password still unlocks.
    closes = false;
    kx2test::whenShown("UnlockForm", [&](QWidget* form) {
        QTest::keyClick(form, Qt::Key_Escape);
        QTest::keyClick(form->findChild<QLineEdit*>("pwdEdit"), Qt::Key_Escape);
        EXPECT_EQ(logouts, 0);
        EXPECT_TRUE(form->isVisible());
        form->findChild<QPushButton*>("logoutBitBtn")->click();
        EXPECT_EQ(logouts, 1);
        EXPECT_FALSE(lock.LoggedOutFromLock());
        EXPECT_TRUE(form->isVisible());
        // Were this request to lock again, masks would hold a second false at the end.
        lock.HandleManualLockUI();
        form->close();  // the title bar has no close box; a close is refused
        EXPECT_TRUE(form->isVisible());
        answerUnlock("demo1234");
    });
    lock.HandleManualLockUI();
    EXPECT_EQ(masks, (QList<bool>{false, true}));
    EXPECT_FALSE(lock.Locked());
    EXPECT_FALSE(lock.HasTimer());  // no auto lock: the manual lock starts none
}

TEST_F(ScreenLockTest, PreferenceChangeReplacesTheTimer) {
    preferences("N", "5");
    lock.ReadSettings();
    preferences("Y", "2");
    // Unlike ReadSettings, this also starts the timer it creates.
    lock.ProcessAutoLockNotifyEvent();
    EXPECT_TRUE(lock.TimerActive());
    EXPECT_EQ(lock.IntervalSeconds(), 120);
    preferences("N", "2");
    lock.ProcessAutoLockNotifyEvent();
    EXPECT_FALSE(lock.HasTimer());
    // An interval of 0 changes nothing.
    preferences("Y", "0");
    lock.ProcessAutoLockNotifyEvent();
    EXPECT_FALSE(lock.HasTimer());
}

TEST(UnlockPassword, ChecksAgainstTheSaltedHashOfTheSessionPassword) {
    FakeSessionModel session;
    // Without a login even the empty password must not match.
    EXPECT_FALSE(session.CheckUnlockPassword(""));  // no login yet
    session.setLogin("demo", "secret");
    EXPECT_TRUE(session.CheckUnlockPassword("secret"));
    EXPECT_FALSE(session.CheckUnlockPassword("Secret"));
    EXPECT_FALSE(session.CheckUnlockPassword(""));
    // The new password is passed before the old one.
    session.DoChangePassword("demo", "new-one", "secret", 0, 1);
    EXPECT_TRUE(session.CheckUnlockPassword("new-one"));
    EXPECT_FALSE(session.CheckUnlockPassword("secret"));
}

}  // namespace
