// The password change view and the reminder, driven with real keys and clicks; the session
// model is a fake that records the requests and answers when told.
#include "ChangePwd.h"
#include "Reminder.h"

#include "ClickWhenShown.h"
#include "DialogAnswerer.h"
#include "FakeSessionModel.h"
#include "TempDir.h"
#include "UserConfigMgr.h"
#include "Kx2ApplicationProfile.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

class PasswordChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        zubIniReset();
        dir.write("zub.ini", "[ZUB_Password]\nUpperBoundLength=20\nLowerBoundLength=6\n");
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        auto fake = std::make_unique<FakeSessionModel>();
        model = fake.get();
        model->setLogin("CHAN01", "old123");
        TKx2BaseSessionModel::SetInstance(std::move(fake));
        TKx2ChangePwdFrm::ResetPasswordRules();
    }
    void TearDown() override {
        // Closed windows go on the next turn of the loop; let them go while the model lives.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TKx2ChangePwdFrm::ResetPasswordRules();
        TKx2BaseSessionModel::SetInstance(nullptr);
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }
    static void type(TKx2ChangePwdFrm* frame, const QString& oldPwd, const QString& newPwd,
                     const QString& rePwd) {
        frame->edt_oldpasswd->setText(oldPwd);
        frame->edt_newpasswd->setText(newPwd);
        frame->edt_repasswd->setText(rePwd);
    }

    kx2test::TempDir dir;
    FakeSessionModel* model = nullptr;
    QString m_oldCurrent;
};

}  // namespace

TEST_F(PasswordChangeTest, LocalChecksRefuseBeforeAnythingIsSent) {
    const struct {
        const char* oldPwd;
        const char* newPwd;
        const char* rePwd;
        bool realtimeRule;
        const char* message;  // empty: the change is sent
    } cases[] = {
        {"old123", "new456", "new457", false,
         "The new password is not same as the re-enter password\r\nPlease enter again"},
        {"old123", "ab123", "ab123", false, "Your password length should between 6 to 20"},
        {"old123", "ab123", "ab123", true, ""},
        {"old123", " old123 ", "old123", false, "New password cannot be the same as old password."},
        {"old123", "new456", " new456", false, ""},
    };
    for (const auto& c : cases) {
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "RealtimePasswordRule",
                                                    c.realtimeRule ? "Y" : "N");
        model->calls.clear();
        kx2test::DialogAnswerer answers;
        answers.setAnswer([](const rt::DialogRequest&) { return 1; });
        TKx2ChangePwdFrm frame(nullptr, false);
        type(&frame, c.oldPwd, c.newPwd, c.rePwd);
        QTest::mouseClick(frame.but_ok, Qt::LeftButton);
        if (QString(c.message).isEmpty()) {
            EXPECT_EQ(answers.count(), 0) << c.newPwd;
            ASSERT_EQ(model->calls.size(), 1) << c.newPwd;
            EXPECT_EQ(model->calls[0],
                      QString("ChangePassword(CHAN01,%1,%2,1)").arg(c.newPwd, c.oldPwd));
        } else {
            EXPECT_EQ(answers.lastText(), c.message);
            EXPECT_TRUE(model->calls.isEmpty());
            EXPECT_TRUE(frame.edt_newpasswd->text().isEmpty());
            EXPECT_TRUE(frame.edt_repasswd->text().isEmpty());
            EXPECT_EQ(frame.edt_oldpasswd->text(), c.oldPwd);
        }
    }
}

TEST_F(PasswordChangeTest, PasswordRuleLibraryCodesAreShownAsTheirTexts) {
    // CLIENT APP "PWDDLL" (kept among the preferences) names the built rule library, as the
    // demo's profile does.
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "PWDDLL", "Tolvern.dll");
    kx2test::DialogAnswerer answers;
    answers.setAnswer([](const rt::DialogRequest&) { return 1; });
    TKx2ChangePwdFrm frame(nullptr, false);
    type(&frame, "old123", "aaa123", "aaa123");
    QTest::mouseClick(frame.but_ok, Qt::LeftButton);
    EXPECT_EQ(answers.lastText(),
              "The new password should not contain 3 same letters or numbers consecutively.");
    EXPECT_TRUE(model->calls.isEmpty());
    type(&frame, "old123", "abc12", "abc12");
    QTest::mouseClick(frame.but_ok, Qt::LeftButton);
    EXPECT_EQ(answers.lastText(), "Your password length should between 6 to 20");
    EXPECT_TRUE(model->calls.isEmpty());
    type(&frame, "old123", "abc123", "abc123");
    QTest::mouseClick(frame.but_ok, Qt::LeftButton);
    EXPECT_EQ(model->calls, QStringList{"ChangePassword(CHAN01,abc123,old123,1)"});

    EXPECT_EQ(TPWDErrMsg::GetErrMsg(9), "The length of new password should not less than %d");
    EXPECT_EQ(TPWDErrMsg::GetErrMsg(11), "The format of new password is not correct.");
    EXPECT_EQ(TPWDErrMsg::GetErrMsg(1), "The format of new password is not correct.");
}

TEST_F(PasswordChangeTest, TabAndEnterWalkTheFieldsAndEnterOnTheLastSubmits) {
    TKx2ChangePwdFrm frame(nullptr, false);
    frame.show();
    QApplication::setActiveWindow(&frame);
    frame.edt_oldpasswd->setFocus();
    QTest::keyClicks(frame.edt_oldpasswd, "old123");
    QTest::keyClick(frame.edt_oldpasswd, Qt::Key_Return);
    EXPECT_TRUE(frame.edt_newpasswd->hasFocus());
    QTest::keyClicks(frame.edt_newpasswd, "new456");
    QTest::keyClick(frame.edt_newpasswd, Qt::Key_Tab);
    EXPECT_TRUE(frame.edt_repasswd->hasFocus());
    QTest::keyClicks(frame.edt_repasswd, "new456");
    QTest::keyClick(frame.edt_repasswd, Qt::Key_Return);
    EXPECT_EQ(model->calls, QStringList{"ChangePassword(CHAN01,new456,old123,1)"});
}

TEST_F(PasswordChangeTest, MenuModeReportsTheAnswerAndClosesOnSuccess) {
    kx2test::DialogAnswerer answers;
    answers.setAnswer([](const rt::DialogRequest&) { return 1; });
    auto* form = new TChangePwdForm(nullptr, false);
    TKx2ChangePwdFrm* frame = form->PwdFrame();
    kx2test::whenShown("ChangePwdForm", [&](QWidget*) {
        type(frame, "old123", "new456", "new456");
        QTest::mouseClick(frame->but_ok, Qt::LeftButton);
        model->answer(SessionResponse::Password, false, "refused", 9999, "ChangePassword");
        EXPECT_EQ(answers.lastText(), "refused");  // no text for the code: the reply's own
        EXPECT_TRUE(kx2test::shownWindow("ChangePwdForm"));
        model->answer(SessionResponse::Password, true, "", 0, "ChangePassword");
    });
    EXPECT_EQ(form->ShowDefault(), 1);
    EXPECT_EQ(answers.lastText(),
              "Password change successful . New password will be activated upon next login! ");
}

TEST_F(PasswordChangeTest, LoginModeLogsInAgainWithTheNewPassword) {
    for (const quint8 secondAnswer : {SessionResponse::Login, SessionResponse::Challenge}) {
        model->calls.clear();
        auto* form = new TChangePwdForm(nullptr, true);
        TKx2ChangePwdFrm* frame = form->PwdFrame();
        bool hiddenWhileWaiting = false;
        kx2test::whenShown("ChangePwdForm", [&](QWidget* window) {
            type(frame, "old123", "new456", "new456");
            QTest::mouseClick(frame->but_ok, Qt::LeftButton);
            model->answer(SessionResponse::Password, true, "", 0, "ChangePassword");
            hiddenWhileWaiting = !window->isVisible();
            model->answer(secondAnswer, true, "", 0,
                          secondAnswer == SessionResponse::Login ? "Login" : "ChangePassword");
        });
        EXPECT_EQ(form->ShowDefault(), 1);
        EXPECT_TRUE(hiddenWhileWaiting);
        EXPECT_EQ(model->calls, (QStringList{"ChangePassword(CHAN01,new456,old123,1)",
                                             "reLogin(CHAN01,new456)"}));
    }
}

TEST_F(PasswordChangeTest, ReminderOffersWhatTheServerAllows) {
    const struct {
        QStringList options;
        bool later, now;
    } cases[] = {
        {{"1", "2"}, true, true}, {{"2"}, false, true}, {{}, false, false}, {{"3"}, false, false}};
    for (const auto& c : cases) {
        model->setReminderOptions(c.options);
        TReminder reminder;
        EXPECT_EQ(!reminder.btnRemindLater->isHidden(), c.later)
            << c.options.join(',').toStdString();
        EXPECT_EQ(!reminder.btnChangeNow->isHidden(), c.now) << c.options.join(',').toStdString();
    }

    model->setReminderOptions({"1", "2"});
    auto* later = new TReminderFrm;
    kx2test::clickWhenShown("ReminderFrm", "btnRemindLater");
    EXPECT_EQ(later->ShowDefault(), 1);
    EXPECT_EQ(model->calls, QStringList{"RemindLater()"});

    // Cancelling the change started from the reminder cancels the reminder too.
    auto* now = new TReminderFrm;
    kx2test::whenShown("ReminderFrm", [](QWidget* window) {
        kx2test::clickWhenShown("ChangePwdForm", "but_cancel");
        QTest::mouseClick(window->findChild<QPushButton*>("btnChangeNow"), Qt::LeftButton);
    });
    EXPECT_EQ(now->ShowDefault(), 2);
}
