/*
 * Drives the token frame with key presses and clicks and checks what it shows, what it reports and
 * which calls reach the session. A fake session model records each request as text, such as
 * "RequestOTP(61234567,852)", and supplies the resend allowance, area code and reply hints. A test
 * sets those values on the session first, then calls challenge() to bring the frame into one kind
 * of prompt, and then acts as the user. Working folder, ini, user configuration and session model
 * are process-wide, so the fixture replaces them before each test and undoes that afterwards.
 */
#include "TokenFrame.h"

#include "FakeSessionModel.h"
#include "FrozenClock.h"
#include "Kx2BaseSessionModel.h"
#include "LogCapture.h"
#include "ResourceMan.h"
#include "TempDir.h"
#include "UserConfigMgr.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Gives a test a shown, active frame over its own temporary folder and fake session. The model and
// configuration are in place before the frame is built.
class TokenFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // Drops ini values read earlier, so that the next read takes the file written below.
        zubIniReset();
        dir.write("zub.ini", "[CLIENT APP]\nLanguage=1\n");
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        auto model = std::make_unique<FakeSessionModel>();
        // The pointer is taken before the move, since the session model instance owns the fake
        // from then on.
        session = model.get();
        TKx2BaseSessionModel::SetInstance(std::move(model));
        // A static flag that outlives a test; the switch to an alternative kind sets it to true.
        TKx2BaseSessionModel::SecondaryTokenChosen = false;
        frame = std::make_unique<TTokenFrame>();
        frame->show();
        frame->activateWindow();
        // hasFocus() is true only in the active window, so the focus checks depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    void TearDown() override {
        // The frame is destroyed while the session and configuration it was built on still exist.
        frame.reset();
        TKx2BaseSessionModel::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
        // The working folder is left before dir, a member that outlives TearDown(), is destroyed.
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }

    // The frame set up from a challenge as the login dialog does.
    void challenge(int kind, const QString& destinations = QString(), int alternative = 0) {
        // These 60 seconds are where the countdown caption "Resend OTP (60s)" starts.
        frame->SetRequestTimeout(60);
        frame->AlternativeTokenType = alternative;
        // Clears the destinations of an earlier challenge, as some tests call this more than once
        // on the same frame.
        frame->ResetAPList();
        // Kind 3 has its destinations treated as phone numbers, the others as addresses.
        frame->SetAPList(destinations, kind == 3);
        frame->SetTokenType(kind);
        frame->ResetUI();
        frame->ToggleUI(true);
    }

    kx2test::TempDir dir;
    QString m_oldCurrent;
    // Not owned; valid until TearDown() clears the session model instance.
    FakeSessionModel* session = nullptr;
    std::unique_ptr<TTokenFrame> frame;
};

// The two display functions are static, so no frame or fixture is needed.
TEST(TokenFrameDisplay, DestinationsAreMaskedByKind) {
    struct Case {
        QString value;
        bool phone;
        QString shown;
    } cases[] = {
        {"852-91234567", true, "852-****4567"},  // area kept, middle hidden, last four shown
        {"1234", true, "1234"},                  // nothing left to hide
        {"91234567", true, "****4567"},
        {"12-3", true, "12-3"},                       // the tail never repeats the area part
        {"abcdefgh@x.com", false, "***defgh@x.com"},  // "@" at 9: from position 4 on
        {"ab@x.com", false, "ab@x.com"},              // "@" at 3: nothing hidden
        {"a@x.com", false, "*@x.com"},
        {"12345678", false, "***45678"},  // no "@": masked like a sent-to text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.phone ? TTokenFrame::PhoneDisplay(c.value) : TTokenFrame::EmailDisplay(c.value),
                  c.shown)
            << c.value.toStdString();
    }
}

TEST_F(TokenFrameTest, DestinationWithoutAtKeepsChoiceAndValueInStep) {
    challenge(2, "nomail,bob@example.com");
    ASSERT_EQ(frame->cbx_APs->count(), 2);
    EXPECT_TRUE(frame->pnl_RequestOTP->isVisible());
    EXPECT_FALSE(frame->pnl_OTPToken->isVisible());

    frame->cbx_APs->setCurrentIndex(1);
    QTest::mouseClick(frame->btn_RequestOTP, Qt::LeftButton);
    // An address has no area, hence the empty second argument.
    EXPECT_EQ(session->calls, QStringList{"RequestOTP(bob@example.com,)"});
}

// Both numbers are masked to "852-****4567", so only the chosen index can tell them apart. The
// request carries the full number, split at the hyphen.
TEST_F(TokenFrameTest, PhoneDestinationIsSplitIntoAreaAndNumber) {
    challenge(3, "852-91234567,852-61234567");
    EXPECT_EQ(frame->cbx_APs->itemText(1), "852-****4567");
    frame->cbx_APs->setCurrentIndex(1);
    QTest::mouseClick(frame->btn_RequestOTP, Qt::LeftButton);
    EXPECT_EQ(session->calls, QStringList{"RequestOTP(61234567,852)"});
}

TEST_F(TokenFrameTest, PinDigitsAtAskedPositionsWithRealKeys) {
    challenge(1);
    EXPECT_TRUE(frame->pnl_PINToken->isVisible());
    // Closes all six positions first, so that just 2 and 5 are open whatever the challenge left
    // enabled.
    for (int i = 1; i <= 6; ++i)
        frame->TogglePINByPos(i, false);
    frame->TogglePINByPos(2, true);
    frame->TogglePINByPos(5, true);
    frame->TogglePINByPos(7, true);  // no such position: nothing happens
    // Focus goes to the first enabled position, skipping the closed position 1.
    frame->SetEditFocus();
    ASSERT_TRUE(frame->txt_PIN2->hasFocus());

    QTest::keyClick(frame->txt_PIN2, Qt::Key_A);  // a letter is swallowed
    EXPECT_EQ(frame->txt_PIN2->text(), "");
    EXPECT_TRUE(frame->txt_PIN2->hasFocus());
    QString code;
    // No code is given out while an asked position is empty.
    EXPECT_FALSE(frame->GetTokenCode(code));

    QTest::keyClicks(frame->txt_PIN2, "3");  // stays where typed, focus to the next enabled
    EXPECT_EQ(frame->txt_PIN2->text(), "3");
    EXPECT_TRUE(frame->txt_PIN5->hasFocus());
    EXPECT_FALSE(frame->ValidateToken());  // position 5 still empty

    QTest::keyClicks(frame->txt_PIN5, "8");
    ASSERT_TRUE(frame->GetTokenCode(code));
    // The digits of the open positions are joined by commas in order of position: 3 from position
    // 2 and 8 from position 5.
    EXPECT_EQ(code, "3,8");
}

TEST_F(TokenFrameTest, TokenIsSentUpperCaseAndEnterEscFireEvents) {
    challenge(4);
    int submits = 0, escapes = 0;
    frame->OnSubmit = [&](TTokenFrame*) { ++submits; };
    frame->OnEscape = [&](TTokenFrame*) { ++escapes; };
    EXPECT_FALSE(frame->btn_SendRequest->isVisible());  // a token has no resend
    EXPECT_EQ(frame->lbl_Token->text(), "Token");

    // The blanks around the code must not reach the result: " ab12cd " becomes "AB12CD".
    QTest::keyClicks(frame->txt_Token, " ab12cd ");
    QTest::keyClick(frame->txt_Token, Qt::Key_Return);
    EXPECT_EQ(submits, 1);
    QString code;
    ASSERT_TRUE(frame->GetTokenCode(code));
    EXPECT_EQ(code, "AB12CD");

    QTest::keyClick(frame->txt_Token, Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);

    // Every PIN digit reacts alike, the third one included.
    challenge(1);
    // Three boxes with one Esc and one Enter each add three to both counters, which stood at 1.
    // The handlers set earlier survive the new challenge.
    for (QLineEdit* pin : {frame->txt_PIN1, frame->txt_PIN3, frame->txt_PIN6}) {
        QTest::keyClick(pin, Qt::Key_Escape);
        QTest::keyClick(pin, Qt::Key_Enter);
    }
    EXPECT_EQ(escapes, 4);
    EXPECT_EQ(submits, 4);
}

TEST_F(TokenFrameTest, SentToTipsShowAreaAndTail) {
    session->setChallenge(3, "852");
    challenge(3);
    frame->SetTokenRef(" 91234567 ");
    // The blanks are trimmed, the first three digits give way to three stars, and the session's
    // area code goes in front. The destination list masks phones differently, with four stars.
    EXPECT_TRUE(frame->lbl_TokenTips->text().endsWith(" (852-***34567)"))
        << frame->lbl_TokenTips->text().toStdString();

    // With no area code in the challenge, the tips show the masked address alone.
    session->setChallenge(3);
    challenge(2);
    frame->SetTokenRef("ann@example.com");  // "@" at 4: from position 2 on
    // The stars do not count what they hide: three of them replace the single letter "a".
    EXPECT_TRUE(frame->lbl_TokenTips->text().endsWith(" (***nn@example.com)"));

    frame->SetTokenRef("   ");  // an empty text changes nothing
    EXPECT_TRUE(frame->lbl_TokenTips->text().endsWith(" (***nn@example.com)"));
}

// The prompt is read whole at the width the login gives it: the tips show every line they
// wrap into, above the code field, and the resend button its whole countdown caption.
TEST_F(TokenFrameTest, TipsAndResendCaptionAreDrawnWhole) {
    session->setChallenge(2, "852", true);
    session->setOTPReply("54", "2026-12-30 09:30:00");
    challenge(3);
    frame->resize(217, 110);
    frame->SetTokenRef("91234567");
    frame->ResetRequest();
    QLabel* tips = frame->lbl_TokenTips;
    // heightForWidth() is the height the wrapped text needs at the label's present width; a lower
    // label would cut off lines.
    EXPECT_GE(tips->height(), tips->heightForWidth(tips->width())) << tips->text().toStdString();
    EXPECT_LE(tips->geometry().bottom(), frame->pnl_OTPToken->y());
    EXPECT_LE(frame->pnl_OTPToken->geometry().bottom(), frame->height());
    QPushButton* resend = frame->btn_SendRequest;
    // The 8 pixels leave some room around the measured caption.
    EXPECT_LE(resend->fontMetrics().horizontalAdvance(resend->text()) + 8, resend->width())
        << resend->text().toStdString();
    EXPECT_LE(resend->geometry().right(), frame->pnl_OTPToken->width());
    EXPECT_LE(frame->txt_Token->geometry().right(), resend->x());
}

// The hints of a one-time-password reply are texts of the message file: one that does not fit
// its value is shown as it stands, logged once, and the reply handler goes on.
TEST_F(TokenFrameTest, MessageTextsThatDoNotFitTheirValuesShowAsTheyStand) {
    kx2test::LogCapture log;
    const QString item = "<Item id=\"%1\"><ENG>%2</ENG></Item>";
    // The first text has a stray percent sign and the second expects a number where the reply has
    // "M1"; only "at %s" suits its value.
    dir.write("texts.xml", "<KX2><Messages><ResourceStrings>" +
                               item.arg("Res_AvailableResendTimes", "100% sure: %d").toUtf8() +
                               item.arg("Res_MessageIdHint", "ref %d").toUtf8() +
                               item.arg("Res_SendTimeHint", "at %s").toUtf8() +
                               "</ResourceStrings></Messages></KX2>");
    TResourceMan::SetInstance(std::make_unique<TResourceMan>(dir.filePath("texts.xml")));
    session->setChallenge(2, QString(), true);
    session->setOTPReply("M1", "10:00:00");
    challenge(2);
    // The second round shows that a misfit is not logged again.
    for (int i = 0; i < 2; ++i)
        EXPECT_NO_THROW(frame->SetTokenRef("ann@example.com"));
    const QString tips = frame->lbl_TokenTips->text();
    EXPECT_TRUE(tips.startsWith("100% sure: %d\r\n\r\n")) << tips.toStdString();
    // The fitting text is still filled in, although the one before it was left as it stands.
    EXPECT_TRUE(tips.contains(", ref %d, at 10:00:00")) << tips.toStdString();
    // Two misfitting texts over two rounds give two entries, not four.
    EXPECT_EQ(log.count("does not fit its values"), 2);
    EXPECT_TRUE(log.contains("\"ref %d\" does not fit", zubLogWarning));
    // The resource instance is global and TearDown() does not reset it, so it is cleared here.
    TResourceMan::SetInstance(nullptr);
}

// The message file of the working folder is never read: the configured file, else the one
// beside the program.
TEST_F(TokenFrameTest, TheMessageFileIsTheConfiguredOneNotTheWorkingFolders) {
    const QString item =
        "<KX2><Messages><ResourceStrings><Item id=\"Res_X\"><ENG>%1</ENG>"
        "</Item></ResourceStrings></Messages></KX2>";
    // SetUp() made this the working folder, so a lookup by bare file name would find this text.
    dir.write("KX2Messages.xml", item.arg("planted").toUtf8());
    dir.write("conf/texts.xml", item.arg("configured").toUtf8());
    // Only inequality is checked, because the result depends on whether a message file lies beside
    // the program.
    EXPECT_NE(TResourceMan().GetResourceString("Res_X", 1), "planted");
    dir.write("zub.ini", "[CLIENT APP]\nLanguage=1\nResourceFilePath=" +
                             dir.filePath("conf/texts.xml").toUtf8() + "\n");
    // The ini was read before it was rewritten; the reset and the new configuration make the added
    // path take effect.
    zubIniReset();
    TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
    EXPECT_EQ(TResourceMan().GetResourceString("Res_X", 1), "configured");
}

// Follows the resend button through a full countdown on a frozen clock, so that time moves only by
// advance(). The button needs both an expired countdown and a resend left.
TEST_F(TokenFrameTest, ResendCountdownAndResendsLeft) {
    kx2test::FrozenClock clock;
    session->setChallenge(0);  // the server allows no more resends
    challenge(2);
    frame->ResetRequest();
    EXPECT_EQ(frame->btn_SendRequest->text(), "Resend OTP (60s)");
    EXPECT_FALSE(frame->btn_SendRequest->isEnabled());

    session->setChallenge(2);
    frame->ResetRequest();
    EXPECT_TRUE(frame->btn_SendRequest->isEnabled());
    QTest::mouseClick(frame->btn_SendRequest, Qt::LeftButton);
    EXPECT_EQ(session->calls, QStringList{"SendOTP()"});
    EXPECT_FALSE(frame->btn_SendRequest->isEnabled());
    clock.advance(1000);
    EXPECT_EQ(frame->btn_SendRequest->text(), "Resend OTP (59s)");
    // 59 of the 60 seconds have passed, so the button must still be off.
    clock.advance(58000);
    EXPECT_FALSE(frame->btn_SendRequest->isEnabled());

    // Changed during the countdown: the allowance has to be read again when it ends, not
    // remembered from the click.
    session->setChallenge(0);  // the last resend was used meanwhile
    clock.advance(1000);
    EXPECT_EQ(frame->btn_SendRequest->text(), "Resend OTP (60s)");
    EXPECT_FALSE(frame->btn_SendRequest->isEnabled());
    // With no resend left there is nothing to count down to, so the timer stops and the caption
    // returns to its full 60 seconds.
    EXPECT_FALSE(frame->Timer1->isActive());
}

TEST_F(TokenFrameTest, SwitchToAlternativeKindResendsByThatChannel) {
    session->setChallenge(3);
    // Kind 5 with kind 2 as the alternative, which makes the switch link appear.
    challenge(5, QString(), 2);
    EXPECT_TRUE(frame->llbl_SwitchOTP->isVisible());
    QTest::mouseClick(frame->llbl_SwitchOTP, Qt::LeftButton);
    EXPECT_TRUE(TKx2BaseSessionModel::SecondaryTokenChosen);
    EXPECT_EQ(frame->TokenType(), 2);
    EXPECT_TRUE(frame->Switched());
    EXPECT_FALSE(frame->llbl_SwitchOTP->isVisible());
    // The switch itself asks for a new code and names the kind, where the plain resend button
    // sends "SendOTP()".
    EXPECT_EQ(session->calls, QStringList{"SendOTP(2)"});

    challenge(5, QString(), 5);  // an alternative equal to the kind offers no switch
    EXPECT_FALSE(frame->llbl_SwitchOTP->isVisible());
}

TEST_F(TokenFrameTest, RememberDeviceIsPreparedOnceFromTheOffer) {
    session->offerBinding(true, true);
    challenge(2);
    frame->ShowRememberDevice();
    EXPECT_TRUE(frame->cbRememberDevice->isVisible());
    EXPECT_TRUE(frame->cbRememberDevice->isChecked());
    // Ticking the box in advance is also reported to the session, without a click by the user.
    EXPECT_EQ(session->calls, QStringList{"Remember(1)"});

    QTest::mouseClick(frame->cbRememberDevice, Qt::LeftButton);
    EXPECT_EQ(session->calls.last(), "Remember(0)");
    frame->ShowRememberDevice();  // once per frame: the user's choice stays
    EXPECT_FALSE(frame->cbRememberDevice->isChecked());

    // A second frame is needed because the first has already used up its one preparation.
    TTokenFrame other;
    // Shown first, as a child of a hidden window is never visible and the last check would then
    // prove nothing.
    other.show();
    session->offerBinding(true, false);  // binding without a choice: ticked, not shown
    other.ShowRememberDevice();
    EXPECT_TRUE(other.cbRememberDevice->isChecked());
    EXPECT_FALSE(other.cbRememberDevice->isVisible());
}

}  // namespace
