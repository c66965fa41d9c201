// The broadcast composer: its place in the Tools menu, the 140 countable characters, the
// records each choice sends, the rights checked when sending, and the notification of named
// accounts with its history records and its e-mails through the administration service.

#include "AccountTestSupport.h"

#include "BroadcastMsgObj.h"
#include "Kx2BroadcastFrm.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderUtils.h"

#include "HttpServer.h"
#include "SysAdminService.h"
#include "UserConfigMgr.h"

#include "rtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Composes broadcasts in the real view and checks the bar-separated records, warnings, status text
// and e-mail requests that follow. The fixture replaces the view's SendLine by a recorder whose
// answer a test can set, and catches dialog texts in a hook. Rights come from a session that is
// replaced as a whole, so they are set before the action they govern. Most tests reopen the view
// for each case, so typed text and ticks do not carry over, while the recorded lists live in the
// fixture and are cleared by the test.
class BroadcastComposer : public ::testing::Test {
protected:
    void SetUp() override {
        previousHook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            messages << r.text;
            return int(rt::mrOk);
        });
        rights({"Broadcast", "BroadcastAllUser", "BroadcastAllAccount"});
        // A has an e-mail address and B has none, a difference the notification test depends on.
        TAccount* a = accounts.model->add("A", "DEALER1");
        a->Email = "a@example.com";
        accounts.model->add("B", "DEALER1");
    }
    // The view goes first, while the hook and the account environment it may use are still in
    // place.
    void TearDown() override {
        view.reset();
        rt::setDialogHook(previousHook);
    }
    TKx2BroadcastFrm* open() {
        // The clone is built before reset destroys the previous view, so both exist for a moment.
        view.reset(static_cast<TKx2BroadcastFrm*>(TKx2BroadcastFrm().Clone()));
        // The closing bar is added by the recorder, which is why the expected records end in one.
        // sendWorks is read when a line is sent, not when the view is opened.
        view->SendLine = [this](const QStringList& fields) {
            sent << fields.join(u'|') + u'|';
            return sendWorks;
        };
        return view.get();
    }
    // A new session of the desk's user holding these rights.
    void rights(const QStringList& codes) {
        auto session = std::make_unique<FakeSessionModel>();
        session->setLogin("DEALER1", "pw");
        session->grant(codes);
        // The environment keeps a plain pointer for tests to use, taken before the move hands the
        // session to the global instance.
        accounts.env.session = session.get();
        TKx2BaseSessionModel::SetInstance(std::move(session));
    }
    // Uses click, which also runs the click handlers that setChecked would skip. The IDs are typed
    // last, once the choice has been made.
    void choose(QRadioButton* radio, const QString& ids, QCheckBox* all = nullptr) {
        radio->click();
        if (all)
            all->click();
        view->edtID->setText(ids);
    }

    accounttest::AccountEnvironment accounts;
    std::unique_ptr<TKx2BroadcastFrm> view;
    QStringList sent, messages;
    bool sendWorks = true;
    rt::DialogHook previousHook;
};

// The message travels encoded, so expected records are built with the same encoder instead of a
// literal.
const QString kHi = QString::fromLatin1(EncodeCharCodes("Hi"));

}  // namespace

TEST_F(BroadcastComposer, IsAToolOfTheDeskForUsersWithTheRight) {
    // The lookup key is matched as it is spelled here.
    TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("SymBroadcaseMsg");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 9);
    EXPECT_EQ(function->GetMenuCaption(), "System Broadcast Message");
    EXPECT_EQ(function->GetRequireEntitlement(), "Broadcast");
    // An executive's margin monitor opens it for a risk notice; only the desk's menu offers it.
    struct {
        int mode;
        QStringList rights;
        // opens is whether the function may be used at all, offered whether the menu lists it as
        // well. Mode 2 with the right separates the two: it opens but is not offered.
        bool opens, offered;
    } cases[] = {{0, {"Broadcast"}, true, true},
                 {0, {}, false, false},
                 {1, {"Broadcast"}, false, false},
                 {2, {"Broadcast"}, true, false},
                 {2, {}, false, false}};
    for (const auto& c : cases) {
        TKx2ApplicationProfile::GetInstance().Mode = c.mode;
        rights(c.rights);
        EXPECT_EQ(function->GetIsVisible(), c.opens) << c.mode;
        EXPECT_EQ(function->GetIsVisible() && function->GetFunctionFrame()->GetIsMenuOffered(), c.offered) << c.mode;
    }
}

// 70 letters, a line break and 70 letters are 141 characters of text but count as 140, since the
// break is left out.
TEST_F(BroadcastComposer, AMessageCountsUpTo140CharactersWithoutItsLineBreaks) {
    open();
    // Key events are sent to the editor itself so that its own key handling decides what is let
    // in.
    view->mmoInputMsg->setFocus();
    QTest::keyClicks(view->mmoInputMsg, QString(70, u'a'));
    QTest::keyClick(view->mmoInputMsg, Qt::Key_Return);
    QTest::keyClicks(view->mmoInputMsg, QString(70, u'b'));
    EXPECT_EQ(view->CountedLength(), 140);
    EXPECT_EQ(view->StatusText(), "Still can enter 0 characters");
    // The 141st is swallowed; Backspace and Enter still work.
    QTest::keyClicks(view->mmoInputMsg, "c");
    EXPECT_EQ(view->CountedLength(), 140);
    QTest::keyClick(view->mmoInputMsg, Qt::Key_Backspace);
    EXPECT_EQ(view->CountedLength(), 139);
    // A paste beyond the limit is cut back to it.
    view->mmoInputMsg->insertPlainText(QString(20, u'd'));
    // After the Backspace 139 characters are counted, so of the 20 pasted ones a single d fits and
    // 19 are cut.
    EXPECT_EQ(view->CountedLength(), 140);
    EXPECT_TRUE(view->mmoInputMsg->toPlainText().endsWith(u'd'));
}

// Named users get a record each, trimmed and in upper case: "u1, u2" gives U1 and U2. Choosing
// every account of those users adds the pair 10|*** to each record. Choosing every user or every
// account sends one record with *** in place of an ID.
TEST_F(BroadcastComposer, EachChoiceSendsItsRecords) {
    struct {
        const char* name;
        bool user;
        const char* ids;
        const char* all;  // the "All" box ticked: "user", "account" or none
        QStringList records;
    } cases[] = {
        {"users", true, "u1, u2", nullptr,
         {"image|broadcast|13|U1|25|" + kHi + "|", "image|broadcast|13|U2|25|" + kHi + "|"}},
        {"every account of users", true, "u1,u2", "account",
         {"image|broadcast|13|U1|10|***|25|" + kHi + "|", "image|broadcast|13|U2|10|***|25|" + kHi + "|"}},
        {"every user", true, "", "user", {"image|broadcast|13|***|25|" + kHi + "|"}},
        {"every account", false, "", "account", {"image|broadcast|10|***|25|" + kHi + "|"}},
    };
    for (const auto& c : cases) {
        sent.clear();
        open();
        view->mmoInputMsg->setPlainText("Hi");
        // The box name is wrapped in a QByteArray because comparing two plain char pointers would
        // compare addresses, not text.
        choose(c.user ? view->rbUser : view->rbAcct, c.ids,
               !c.all ? nullptr : QByteArray(c.all) == "user" ? view->chkAllUser : view->chkAllAcct);
        EXPECT_TRUE(view->btnSendClick()) << c.name;
        EXPECT_EQ(sent, c.records) << c.name;
        EXPECT_EQ(view->StatusText(), "OK!") << c.name;
    }
    // Named accounts: "a, b,,c" gives A, B and C, each with the notification's id and sender.
    sent.clear();
    open();
    // The notification's id is given before sending; it is what appends 0|M7|74|DEALER1 to the
    // records, with the session's login as sender.
    view->SetupParam({"MsgID=M7"});
    view->mmoInputMsg->setPlainText("Hi");
    choose(view->rbAcct, "a, b,,c");
    EXPECT_TRUE(view->btnSendClick());
    EXPECT_EQ(sent, QStringList({"image|broadcast|10|A|25|" + kHi + "|0|M7|74|DEALER1|",
                                 "image|broadcast|10|B|25|" + kHi + "|0|M7|74|DEALER1|",
                                 "image|broadcast|10|C|25|" + kHi + "|0|M7|74|DEALER1|"}));
}

// The right to reach every account is left out of the session. Blanks count as no message, and " ,
// " as no ID. The ID U1|10|*** would split into extra fields and read exactly like the record for
// every account of U1, so it is refused whole.
TEST_F(BroadcastComposer, NothingGoesWithoutTheRightAMessageOrSafeIds) {
    rights({"Broadcast", "BroadcastAllUser"});
    struct {
        const char* name;
        const char* text;
        bool account;
        const char* ids;
        bool forceAllAccounts;
        const char* warning;
    } cases[] = {
        {"every account without the right", "Hi", true, "", true, "No right to broadcast to all accounts!"},
        {"no message", "  ", false, "U1", false, "Broadcast message is null!"},
        {"no id", "Hi", true, " , ", false, "ID should be not null!"},
        {"an id that would add fields", "Hi", false, "U1|10|***", false, "The ID U1|10|*** cannot be sent!"},
    };
    for (const auto& c : cases) {
        sent.clear();
        messages.clear();
        open();
        view->mmoInputMsg->setPlainText(c.text);
        choose(c.account ? view->rbAcct : view->rbUser, c.ids);
        if (c.forceAllAccounts)
            view->chkAllAcct->setChecked(true);  // a box ticked some other way than by a click
        EXPECT_FALSE(view->btnSendClick()) << c.name;
        EXPECT_TRUE(sent.isEmpty()) << c.name;
        // Comparing the whole list also proves that a refusal gives a single warning.
        EXPECT_EQ(messages, QStringList({c.warning})) << c.name;
        EXPECT_EQ(view->StatusText(), "Failed!") << c.name;
    }
}

// The account records are announced on an event channel and the mail goes to a local test service.
// B has no address, so it is recorded but not marked as mailed. When the service answers 5, both
// records are still announced, A loses its mark and the two warnings arrive joined in one message.
// When the line cannot go, nothing is recorded or mailed.
TEST_F(BroadcastComposer, ANotificationOfAnAccountIsRecordedAndMailed) {
    testpeer::HttpServer http;
    testpeer::SysAdminService service;
    // The server must be listening before its address is written to the settings below.
    ASSERT_TRUE(http.listen());
    service.bind(http);
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "WebServerWSDL",
                                                http.url("/SysAdminWS.asmx?WSDL").toString());
    QList<QStringList> announced;
    TNotifyHandle handle = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::SENDBROADCASTMSG,
        [&](TObjectRef e, TObjectRef) {
            // The texts are copied during the callback, so the checks do not depend on how long
            // the announced objects live.
            if (auto* list = e.as<QList<TBroadcastMsgObj*>>())
                for (const TBroadcastMsgObj* r : *list)
                    announced << QStringList{r->AcctID, r->MsgID, r->MsgInfo, r->isSendEMail ? "mailed" : ""};
        },
        this);
    struct {
        const char* name;
        bool sends;
        int result;
        QStringList records;
        QStringList warnings;
        const char* status;
    } cases[] = {
        {"mailed", true, 0, {"A|M7|\"Below margin\"|mailed", "B|M7|\"Below margin\"|"},
         {"The account not e-mail address: B!"}, "OK!"},
        {"the service refuses", true, 5, {"A|M7|\"Below margin\"|", "B|M7|\"Below margin\"|"},
         {"The account not e-mail address: B!The account send e-mail failed: A!"}, "Failed!"},
        {"the line cannot go", false, 0, {}, {"The broadcast could not be sent!"}, "Failed!"},
    };
    for (const auto& c : cases) {
        announced.clear();
        messages.clear();
        service.calls.clear();
        service.result = c.result;
        sendWorks = c.sends;
        // The successful cases leave M7 here, which would otherwise make the last case's check for
        // an empty id fail.
        accounts.model->Accounts.Get("A")->RiskNotifyMsgID.clear();
        open();
        // The parameters are one comma text; the quotes keep "MsgInfo=Below margin" together
        // despite its space. The ID A it brings is then replaced by "A,B" to include an account
        // without an address.
        view->SetupParam({"ACCOUNT=A,\"MsgInfo=Below margin\",IsJustSendAcct=1,NeedCloseForm=1,MsgID=M7"});
        view->edtID->setText("A,B");
        // isHidden is asked because the view itself is not shown, so isVisible would be false in
        // any case.
        ASSERT_TRUE(!view->chkSendMail->isHidden()) << c.name;
        EXPECT_FALSE(view->rbUser->isEnabled()) << c.name;
        view->chkSendMail->setChecked(true);
        view->btnSendClick();
        QStringList records;
        for (const QStringList& r : announced)
            records << r.join(u'|');
        EXPECT_EQ(records, c.records) << c.name;
        EXPECT_EQ(messages, c.warnings) << c.name;
        EXPECT_EQ(view->StatusText(), c.status) << c.name;
        if (c.sends) {
            // Two accounts give one service call, because B has no address. This holds for the
            // refused mail too, and in both cases A remembers M7 as its last notification.
            ASSERT_EQ(service.calls.size(), 1) << c.name;
            EXPECT_EQ(service.calls.first().fields.value("toEmail"), "a@example.com");
            EXPECT_EQ(service.calls.first().fields.value("subject"), "Risk Notify");
            EXPECT_EQ(service.calls.first().fields.value("templateID"), "DefaultTemplate");
            EXPECT_EQ(accounts.model->Accounts.Get("A")->RiskNotifyMsgID, "M7");
        } else {
            EXPECT_TRUE(service.calls.isEmpty());
            EXPECT_TRUE(accounts.model->Accounts.Get("A")->RiskNotifyMsgID.isEmpty());
        }
    }
}

// At its default size every part of the composer is on the view and the status line shows
// its longest texts whole ("Still can enter 140 characters" while nothing is typed).
TEST_F(BroadcastComposer, TheStatusLineShowsItsTextsWholeAtTheDefaultSize) {
    // The view is shown and the pending events are processed before measuring, so the layout has
    // taken the new size.
    open();
    const QRect size = view->GetDefaultSize();
    view->resize(size.size());
    view->show();
    view->mmoInputMsg->clear();
    QApplication::processEvents();
    if (qEnvironmentVariableIsSet("KX2_RENDER_DIR"))
        view->grab().save(QDir(qEnvironmentVariable("KX2_RENDER_DIR")).filePath("broadcast-composer.png"));
    const QRect shown = view->rect();
    for (QWidget* part : {static_cast<QWidget*>(view->statbarSendStatus), static_cast<QWidget*>(view->btnSend),
                          static_cast<QWidget*>(view->edtID)}) {
        // The part's corner is mapped into the view's coordinates first, since its own position is
        // relative to its direct parent.
        const QRect at(part->mapTo(view.get(), QPoint(0, 0)), part->size());
        EXPECT_TRUE(shown.contains(at)) << part->objectName().toStdString();
    }
    for (const QString& text : {QStringLiteral("Still can enter 140 characters"), QStringLiteral("Sending..."),
                                QStringLiteral("Failed!")}) {
        // The texts are put straight on the label, so their fit is measured without having to
        // bring about a send or a failure.
        view->statusPanel->setText(text);
        QApplication::processEvents();
        const QFontMetrics metrics(view->statusPanel->font());
        EXPECT_GE(view->statusPanel->contentsRect().width(), metrics.horizontalAdvance(text)) << text.toStdString();
        EXPECT_GE(view->statusPanel->contentsRect().height(), metrics.height()) << text.toStdString();
    }
}
