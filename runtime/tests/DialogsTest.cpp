/*
 * Checks message dialogs along their three routes: a request handed to an installed hook, the
 * answer given when there is neither hook nor screen, and the QMessageBox built from a request.
 * DialogAnswerer installs a hook for as long as it lives, records the requests and then puts the
 * earlier hook back, so its scope decides which route a call takes. The colour dialog has a
 * separate hook. Hooks, language module and application name outlive a single test, so whatever a
 * test changes it must restore.
 */
#include "rtDialogs.h"

#include "DialogAnswerer.h"
#include "rtLanguageModule.h"

#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace rt;

namespace {

TEST(Dialogs, MessageDlgAndShowMessageReachTheHookWithTheirRequest) {
    // The answers form a queue: the first dialog gets mrYes, the second mrOk.
    kx2test::DialogAnswerer answerer{mrYes, mrOk};
    EXPECT_EQ(MessageDlg("Delete it?", mtConfirmation, mbYes | mbNo, 7, mbNo), mrYes);
    ShowMessage("Saved");
    ASSERT_EQ(answerer.count(), 2);
    const DialogRequest& ask = answerer.requests().at(0);
    EXPECT_EQ(ask.text, QString("Delete it?"));
    EXPECT_EQ(ask.type, mtConfirmation);
    EXPECT_EQ(ask.buttons, mbYes | mbNo);
    EXPECT_EQ(ask.defaultButton, mbNo);
    EXPECT_EQ(ask.helpCtx, 7);
    const DialogRequest& notice = answerer.requests().at(1);
    // ShowMessage is an ordinary request of the custom type with OK as its only button.
    EXPECT_EQ(notice.type, mtCustom);
    EXPECT_EQ(notice.buttons, TMsgDlgButtons(mbOK));
    EXPECT_EQ(answerer.texts(), (QStringList{"Delete it?", "Saved"}));
}

TEST(Dialogs, CaptionFollowsTheTypeUnlessGiven) {
    // The custom type has no word of its own and shows the application's display name, so the test
    // sets a known one and restores the old at the end.
    const QString title = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName("kx2 test");
    const std::pair<TMsgDlgType, QString> cases[] = {{mtWarning, "Warning"},
                                                     {mtError, "Error"},
                                                     {mtInformation, "Information"},
                                                     {mtConfirmation, "Confirm"},
                                                     {mtCustom, "kx2 test"}};
    for (const auto& [type, caption] : cases) {
        DialogRequest r;
        r.type = type;
        EXPECT_EQ(dialogCaption(r), caption);
    }
    DialogRequest given;
    given.type = mtError;
    given.caption = "Order";
    EXPECT_EQ(dialogCaption(given), QString("Order"));
    QGuiApplication::setApplicationDisplayName(title);
}

TEST(Dialogs, UnattendedRunNeverBlocksAndGivesTheDefaultOrTheNonCommittalAnswer) {
    ASSERT_FALSE(dialogHook());  // offscreen, no hook: the real path
    struct Case {
        TMsgDlgButtons buttons;
        TMsgDlgBtn defaultButton;
        int expected;
    };
    // The default wins if it is among the buttons. Otherwise the answer that commits to least is
    // taken: Cancel where offered, No for Yes/No, Abort for Abort/Retry/Ignore, and OK when
    // nothing else is there.
    const Case cases[] = {
        {mbYes | mbNo, mbYes, mrYes},
        {mbYes | mbNo, mbNone, mrNo},
        {mbYesNoCancel, mbNone, mrCancel},
        {mbOKCancel, mbNone, mrCancel},
        {mbOK, mbNone, mrOk},
        {mbAbortRetryIgnore, mbNone, mrAbort},
        {mbAbortRetryIgnore, mbIgnore, mrIgnore},
        {mbYes | mbNo, mbCancel, mrNo},  // a default that is not one of the buttons is ignored
    };
    for (const Case& c : cases) {
        DialogRequest r;
        r.text = "Continue?";
        r.buttons = c.buttons;
        r.defaultButton = c.defaultButton;
        // Captured anew for each case, and read back before the next capture begins, since gtest
        // allows one at a time. The dialog's text has to appear on stderr, so that an unattended
        // run leaves a trace of what was asked.
        testing::internal::CaptureStderr();
        EXPECT_EQ(ShowDialog(r), c.expected) << int(c.buttons) << " " << int(c.defaultButton);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Continue?"), std::string::npos);
    }
}

TEST(Dialogs, AnswererRestoresThePreviousHookAndFailsOnAnUnexpectedDialog) {
    kx2test::DialogAnswerer outer([](const DialogRequest&) { return mrRetry; });
    {
        kx2test::DialogAnswerer inner{mrOk};
        EXPECT_EQ(MessageDlg("first", mtWarning, mbOK), mrOk);
        // Beyond the queue: the test fails, the dialog still gets an answer.
        int result = -1;
        // The macro swallows the one failure it expects, so this test passes only if the answerer
        // reports the surplus dialog. For Yes/No the answer is then No, as in an unattended run.
        EXPECT_NONFATAL_FAILURE(result = MessageDlg("second", mtWarning, mbYes | mbNo),
                                "unexpected dialog \"second\"");
        EXPECT_EQ(result, mrNo);
        // The surplus dialog is recorded too.
        EXPECT_EQ(inner.count(), 2);
    }
    EXPECT_EQ(MessageDlg("third", mtError, mbAbortRetryIgnore), mrRetry);
    // Only the third dialog got here: while the inner answerer lived, it kept its dialogs to
    // itself.
    EXPECT_EQ(outer.texts(), QStringList{"third"});
}

TEST(Dialogs, BuiltBoxHasTheButtonsDefaultEscapeAndResultOfEachButton) {
    DialogRequest r;
    r.text = "Replace the order?";
    r.type = mtConfirmation;
    r.buttons = mbYes | mbNo | mbCancel | mbAll;
    r.defaultButton = mbNo;
    r.x = 100;
    const std::unique_ptr<QMessageBox> box = CreateMessageDialog(r);
    EXPECT_EQ(box->windowTitle(), QString("Confirm"));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->x(), 100);
    // Qt orders the buttons by platform style, so the test counts them and finds them by text,
    // never by position.
    const QList<QAbstractButton*> buttons = box->buttons();
    ASSERT_EQ(buttons.size(), 4);
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), QString("&No"));
    // Escape goes to Cancel even though Enter goes to No; the two are chosen separately.
    EXPECT_EQ(box->escapeButton()->text(), QString("Cancel"));

    const std::pair<QString, int> presses[] = {
        {"&Yes", mrYes}, {"&No", mrNo}, {"Cancel", mrCancel}, {"&All", mrAll}};
    for (const auto& [text, result] : presses) {
        // A new box for each press, so the result can come from that click alone. The box is never
        // shown: a click on the hidden button is enough to record it.
        const std::unique_ptr<QMessageBox> shown = CreateMessageDialog(r);
        for (QAbstractButton* b : shown->buttons())
            if (b->text() == text)
                b->click();
        EXPECT_EQ(messageDialogResult(*shown), result) << text.toStdString();
    }

    // Without a chosen default, OK (else Yes) is the one Enter presses.
    r.buttons = mbOKCancel;
    r.defaultButton = mbNone;
    EXPECT_EQ(CreateMessageDialog(r)->defaultButton()->text(), QString("OK"));
    r.buttons = mbYes | mbNo;
    EXPECT_EQ(CreateMessageDialog(r)->defaultButton()->text(), QString("&Yes"));

    // A server's text that happens to open with a tag is shown as written, not as markup.
    r.text = "<b>Order 12</b> rejected";
    // Qt's default text format guesses markup from the content and would render the tag as bold.
    const std::unique_ptr<QMessageBox> plain = CreateMessageDialog(r);
    EXPECT_EQ(plain->textFormat(), Qt::PlainText);
    EXPECT_EQ(plain->text(), r.text);
}

// On a Chinese desk every line of a message that is one of the program's texts reaches the
// hook (and the box) in the user's language; a server's text, a text already translated and
// the English desk's texts pass as given, and a confirmation form's answers still reach the
// asker.
TEST(Dialogs, MessagesReadInTheUserLanguageLineByLine) {
    QTemporaryDir dir;
    // An ASSERT inside a lambda returns only from the lambda, which must therefore return void.
    const auto write = [&](const char* name, const QByteArray& texts) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Texts]\n" + texts);
    };
    // The extension ties a file to its language: locale 3076 reads prog.ZHH and 2057 reads
    // prog.ENG. The program path passed on loading only supplies folder and base name; no prog.bin
    // is created.
    write("prog.ZHH", "Invalid Price!=價格無效！\nAllocate Failed!=分配失敗！\nAccount=戶口\n");
    write("prog.ENG", "Invalid Price!=Invalid Price!\nAllocate Failed!=Allocate Failed!\nAccount=Account\n");
    const struct {
        const char* what;
        const char* text;
        const char* traditional;
    } cases[] = {
        {"a program's text", "Invalid Price!", "價格無效！"},
        {"a server's reply", "Order rejected by exchange (E102)", "Order rejected by exchange (E102)"},
        {"two lines, each its own", "Allocate Failed!\r\nAccount : A1", "分配失敗！\r\n戶口 : A1"},
        {"already translated", "價格無效！", "價格無效！"},
    };
    for (const auto& [locale, traditional] : {std::pair{3076, true}, std::pair{2057, false}}) {
        ASSERT_TRUE(rt::LoadNewResourceModule(dir.filePath("prog.bin"), locale));
        kx2test::DialogAnswerer answerer([](const DialogRequest&) { return mrOk; });
        for (const auto& c : cases) {
            MessageDlg(QString::fromUtf8(c.text), mtWarning, mbOK);
            EXPECT_EQ(answerer.lastText(), QString::fromUtf8(traditional ? c.traditional : c.text))
                << locale << " " << c.what;
        }
    }
    // The hook gets a const request, but its form is a shared pointer. Whatever the hook writes
    // there reaches the asker, even if the request was copied to translate its text.
    kx2test::DialogAnswerer answerer([](const DialogRequest& r) {
        r.form->password = QStringLiteral("secret");
        return mrOk;
    });
    DialogRequest confirm;
    confirm.text = QStringLiteral("Invalid Price!");
    confirm.form = std::make_shared<DialogForm>();
    EXPECT_EQ(ShowDialog(confirm), mrOk);
    EXPECT_EQ(confirm.form->password, QStringLiteral("secret"));
    // Without this the module would stay loaded and translate the dialogs of later tests.
    rt::resetResourceModule();
}

}  // namespace

TEST(Dialogs, ColourDialogIsAnsweredByItsHookAndCancelledUnattended) {
    rt::ColorDialogRequest request;
    request.title = QStringLiteral("Line Color");
    request.color = 0x0000FF;
    // Unattended (offscreen, no hook): cancelled at once, the colour unchanged.
    EXPECT_FALSE(rt::PromptColor(request));
    EXPECT_EQ(request.color, 0x0000FF);
    QString asked;
    // The hook may change the request in place, and its return value says whether the user
    // accepted. Setting a hook returns the one before it, which is kept to be put back.
    const auto previous = rt::setColorDialogHook([&asked](rt::ColorDialogRequest& r) {
        asked = r.title;
        r.color = 0x00FF00;
        return true;
    });
    EXPECT_TRUE(rt::PromptColor(request));
    EXPECT_EQ(request.color, 0x00FF00);
    EXPECT_EQ(asked, "Line Color");
    rt::setColorDialogHook(previous);
    // With the former state restored, the unattended path cancels again.
    EXPECT_FALSE(rt::PromptColor(request));
}
