// The risk officer's actions from the margin monitor against the administration service on
// loopback, the risk notices, and the margin call window.

#include "AccountTestSupport.h"

#include "Account.h"
#include "BroadcastMsgObj.h"
#include "HttpServer.h"
#include "KX2Dialogs.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MarginCallFrame.h"
#include "Kx2MarginMonFrm.h"
#include "Kx2MargniSimFrame.h"
#include "zubOrder.h"
#include "LogCapture.h"
#include "ShowMsgInfoFrm.h"
#include "SysAdminService.h"
#include "UserProfile.h"
#include "WaitUntil.h"

#include "rtClock.h"
#include "rtDateUtils.h"
#include "rtDialogs.h"
#include "rtSound.h"
#include "rtStringGrid.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Runs the risk views against a service bound to a loopback HTTP server, with hooks standing in
// for dialogs, input prompts, sounds and the opening of other views. A monitor test stores its
// settings, calls open() to build the view, calls select() to pick an account and refresh its
// menu, then fires a click handler directly. What came of it is read from calls(), dialogs, sounds
// or opened, which the hooks and the service fill. The hooks, the user profile and the function
// handler are global, so SetUp keeps the former hooks and handler and TearDown puts them back. The
// margin call window tests reuse the same fixture with a window of their own.
class RiskDesk : public ::testing::Test {
protected:
    void SetUp() override {
        // Frozen time moves just when a test advances it, so batch timers and file ages do not
        // depend on how fast the machine runs.
        rt::Clock::freeze();
        ASSERT_TRUE(http.listen());
        service.bind(http);
        // Setting a hook hands back the one it replaces, kept here for TearDown. The default
        // answer is OK; a test that needs Cancel sets its own hook.
        m_dialogs = rt::setDialogHook([this](const rt::DialogRequest& r) {
            dialogs << r.text;
            return int(rt::mrOk);
        });
        // Stands in for the amount prompt: whatever the test put in typed is entered and accepted,
        // so typed must be set before the click.
        m_input = KX2SetInputQueryHook([this](QDialog&, QLineEdit& edit) {
            edit.setText(typed);
            return int(QDialog::Accepted);
        });
        m_sound = rt::setSoundHook([this](const QString& file) { sounds << file; });
        env = std::make_unique<accounttest::AccountEnvironment>();
        env->env.session->setLogin("RISK1", "pw");
        // "Trade" is left out on purpose of this list: the pad test needs its first real order
        // refused for want of it, and grants it later. Adding it here would break that test.
        env->env.session->grant({"MarginFreeze", "ResumeCutLoss", "OECloseOnly", "OESuspend",
                                 "OECreditLimit", "OECutLossAmount", "Broadcast",
                                 "ORDClosePosition"});
        TUserProfile::setInstance(std::make_unique<TUserProfile>("RISK1", "pw"));
        TUserConfigMgr::GetInstance().SetUserDocumentPath(env->env.dir.filePath("user"));
        // The port is known only after listen(), so the address is built from the running server.
        // Tests of a missing or foreign address overwrite this setting before their own open().
        setting("WebServerWSDL", http.url(QStringLiteral("/SysAdminWS.asmx?WSDL")).toString());
        // The notice test reads the send time and the message button from the grid, so both
        // columns have to stay in this list.
        setting("MarginMonColumn", "Account,AE,Cut_Loss_Status,Margin_Freeze,Last_Send_Message_Time,Send_Message");
        f1 = env->model->add(QStringLiteral("F1"), QStringLiteral("RISK1"));
        // F1 gets a class while A1 keeps what add() gave it. Two tests lean on this: the close
        // only captions differ between the two accounts, and F1 is not of class S when cash
        // clients are hidden.
        f1->ClientClass = QStringLiteral("F");
        f1->CashBalance = 100;
        a1 = env->model->add(QStringLiteral("A1"), QStringLiteral("RISK1"));
        a1->CashBalance = 200;
        m_execute = TKx2FunctionRegistry::GetInstance().OnExecuteFunction;
        // Instead of opening a view, the request is written down as one string, with the
        // parameters joined by semicolons: "Credit View" with ACCOUNT=A1 becomes "Credit
        // View(ACCOUNT=A1)".
        TKx2FunctionRegistry::GetInstance().OnExecuteFunction =
            [this](QObject*, const QString& id, const QStringList& params) {
                opened << id + u'(' + params.join(u';') + u')';
            };
    }
    void TearDown() override {
        // The view goes first, while the session, the accounts, the profile and the hooks it was
        // built with are still in place. The hooks capture this fixture, so they must be gone
        // before it is.
        view.reset();
        TKx2FunctionRegistry::GetInstance().OnExecuteFunction = m_execute;
        TUserProfile::setInstance(nullptr);
        env.reset();
        rt::setSoundHook(m_sound);
        KX2SetInputQueryHook(m_input);
        rt::setDialogHook(m_dialogs);
        rt::Clock::reset();
    }
    // Writes to the "Preference" section; values for other sections are stored through the manager
    // directly.
    void setting(const char* key, const QString& value) {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), QString::fromLatin1(key), value);
    }
    // Replaces any earlier monitor; the new one is built before the old one is destroyed. The
    // frozen clock is then moved one batch interval at a time until the batch timer stops, so that
    // pending work is done before the test looks. The limit of 20 steps keeps a timer that never
    // stops from hanging the run.
    TKx2MarginMonFrm* open() {
        view.reset(TKx2MarginMonFrm(nullptr, true).CreateView());
        for (int i = 0; i < 20 && view->FBatchTimer->isActive(); ++i)
            rt::Clock::advance(view->FBatchInterval);
        return view.get();
    }
    // Selecting the row and updating the menu are separate steps here. After changing an account's
    // status a test calls this again, before it reads captions or visibility.
    void select(const char* id) {
        view->MarginCallGrid->SetSelection(view->Node(QString::fromLatin1(id)));
        view->UpdateAccountMenu(view->Node(QString::fromLatin1(id)));
    }
    // Turns each recorded call into "operation:attribute:account", with "=value" added only if the
    // request carried a value. A credit limit gives "SetGroupAttribute:CreditLimit:A1=2500.5", a
    // removed restriction "UnsetGroupAttribute:SELL:F1".
    QStringList calls() const {
        QStringList out;
        for (const auto& c : service.calls)
            out << c.operation + u':' + c.fields.value(QStringLiteral("attributeID")) + u':' +
                       c.fields.value(QStringLiteral("groupID")) +
                       (c.fields.contains(QStringLiteral("attributeValue"))
                            ? u'=' + c.fields.value(QStringLiteral("attributeValue"))
                            : QString());
        return out;
    }

    // Declared before http, so it is destroyed after it: the server bound to the service goes
    // first.
    testpeer::SysAdminService service;
    testpeer::HttpServer http;
    std::unique_ptr<accounttest::AccountEnvironment> env;
    std::unique_ptr<TKx2MarginMonFrm> view;
    // Plain pointers to accounts obtained from env's model; they are not deleted here and are not
    // to be used once env is reset.
    TAccount *f1 = nullptr, *a1 = nullptr;
    QString typed;
    QStringList dialogs, sounds, opened;
    // The hooks that were in force before SetUp, not the ones the fixture installs.
    rt::DialogHook m_dialogs;
    KX2InputQueryHook m_input;
    rt::SoundPlayer m_sound;
    std::function<void(QObject*, const QString&, const QStringList&)> m_execute;
};

// Close only, suspend and cut loss as the risk state of the account says, each a call of
// the service with the account, and a refusal told and logged.
TEST_F(RiskDesk, RestrictionsFollowTheAccountsRiskState) {
    open();
    f1->SetAcctStatus(2);  // close only
    select("F1");
    EXPECT_EQ(view->mCloseOnly->text(), "Resume Open");
    EXPECT_TRUE(view->mCloseOnly->isVisible());
    view->mCloseOnlyClick();
    a1->SetAcctStatus(2);
    // The same status reads differently by account: "Resume Open" for F1, "Resume Normal" for A1.
    EXPECT_EQ(view->GetCloseOnlyCaption(a1), "Resume Normal");

    f1->SetAcctStatus(1);  // suspended
    select("F1");
    EXPECT_EQ(view->mSuspend->text(), "Activate");
    EXPECT_EQ(view->mCloseOnly->text(), "Close Only");
    // On a suspended account the click ends in the message alone, so the list below still holds
    // just the one call made while F1 was close only.
    view->mCloseOnlyClick();
    EXPECT_EQ(dialogs, QStringList({"Account status is suspend!"}));
    EXPECT_EQ(calls(), QStringList({"UnsetGroupAttribute:SELL:F1"}));

    // A stopped cut loss is resumed: the trigger first, the suspension only once it is gone.
    f1->CutLossStatus = 3;
    select("F1");
    EXPECT_TRUE(view->mResumeCutLoss->isVisible());
    view->mResumeCutLossClick();
    // The first entry is the SELL call from earlier in the test, hence mid(1).
    EXPECT_EQ(calls().mid(1), QStringList({"UnsetGroupAttribute:CutLossTrigger:F1",
                                           "UnsetGroupAttribute:SUSPEND:F1"}));
    // From here the service answers with a nonzero result, which the view treats as a refusal; the
    // same number comes back in the log text.
    service.result = 7;
    kx2test::LogCapture log;
    dialogs.clear();
    view->mResumeCutLossClick();
    // One SELL call, two from the resume that worked and one refused trigger make 4. A fifth would
    // mean that the suspension was lifted although the cut loss trigger was still set.
    EXPECT_EQ(service.calls.size(), 4);  // no SUSPEND after a refused trigger
    // Back to a normal status, so that the suspend item suspends instead of activating.
    f1->SetAcctStatus(0);
    view->mSuspendClick();
    EXPECT_EQ(dialogs.last(), "Set account F1 suspend failed!");
    EXPECT_TRUE(log.texts().contains("Set acct F1 suspend failed! Error code: 7"));
    f1->CutLossStatus = 1;
    select("F1");
    EXPECT_FALSE(view->mResumeCutLoss->isVisible());
}

// The prompt takes a plain number of zero or more: "1,000" is refused for its comma, "0" is a
// valid limit, and "2500.50" goes out as "2500.5".
TEST_F(RiskDesk, AmountsAreCheckedAndSentWithAPoint) {
    open();
    select("A1");
    struct {
        const char* typed;
        const char* sent;  // null: refused
    } cases[] = {{"1,000", nullptr}, {"-5", nullptr}, {"abc", nullptr}, {"0", "0"}, {"2500.50", "2500.5"}};
    for (const auto& c : cases) {
        // Both lists are emptied for each case, so a refusal is judged on its own. After the loop
        // the service holds the last case's call alone, which the checks at the end read; the last
        // case must therefore be an accepted one.
        service.calls.clear();
        dialogs.clear();
        typed = QString::fromLatin1(c.typed);
        view->mSetCreditLimitClick();
        if (!c.sent) {
            EXPECT_TRUE(service.calls.isEmpty()) << c.typed;
            EXPECT_EQ(dialogs, QStringList({"You must enter a positive number."})) << c.typed;
        } else {
            EXPECT_EQ(calls(), QStringList({QStringLiteral("SetGroupAttribute:CreditLimit:A1=") +
                                            QString::fromLatin1(c.sent)}))
                << c.typed;
        }
    }
    EXPECT_EQ(service.calls.first().fields.value("attributeType"), "MAM");
    EXPECT_EQ(service.calls.first().fields.value("loginID"), "RISK1");
}

// Without the service's address no restriction is offered; one on an address in clear text
// off this machine is refused when it is made.
TEST_F(RiskDesk, ServiceItemsNeedASafeAddress) {
    // An empty address hides the items even though the session holds the rights for them.
    setting("WebServerWSDL", QString());
    open();
    select("F1");
    for (QAction* item : {view->mMarginFreeze, view->mResumeCutLoss, view->mCloseOnly,
                          view->mSuspend, view->mSetCutLossAmount, view->mSetCreditLimit})
        EXPECT_FALSE(item->isVisible()) << item->objectName().toStdString();
    setting("WebServerWSDL", QStringLiteral("http://10.1.1.1/SysAdminWS.asmx?WSDL"));
    open();
    select("F1");
    // Called directly, not through the menu: it must return false and also tell the user itself.
    EXPECT_FALSE(view->SetAcctSuspend(f1));
    EXPECT_TRUE(service.calls.isEmpty());
    EXPECT_EQ(dialogs.last(), "Set account F1 suspend failed!");
}

TEST_F(RiskDesk, SellAllAsksFirstAndCreditToolOpensItsView) {
    open();
    QStringList closed;
    // The callback stands where the positions would be closed, so the test sees which account was
    // asked for without any order being made. It refers to a local list and must not fire after
    // the test body ends.
    view->OnClosePositions = [&](const QString& id) { closed << id; };
    select("A1");
    // Answers Cancel and records nothing. The returned hook is dropped because TearDown restores
    // the one saved in SetUp, whatever was set in between.
    rt::setDialogHook([](const rt::DialogRequest&) { return int(rt::mrCancel); });
    view->mSellAllPositionClick();
    EXPECT_TRUE(closed.isEmpty());
    rt::setDialogHook([this](const rt::DialogRequest& r) {
        dialogs << r.text;
        return int(rt::mrOk);
    });
    view->mSellAllPositionClick();
    EXPECT_EQ(closed, QStringList({"A1"}));
    EXPECT_EQ(dialogs.last(), "Sell all positions of account A1?");
    view->mCreditToolClick();
    EXPECT_EQ(opened.last(), "Credit View(ACCOUNT=A1)");
}

// A notice opens the broadcast view for the account with a new id each time; its send time
// shows, and the client's reading adds "***".
TEST_F(RiskDesk, NoticesShowTheirTimeAndTheReadMark) {
    kx2test::LogCapture log;
    open();
    select("A1");
    view->tbtnSendMsgClick(nullptr);
    view->tbtnSendMsgClick(nullptr);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened.first().startsWith("SymBroadcaseMsg(ACCOUNT=A1,IsJustSendAcct=1,NeedCloseForm=1,MsgID="));
    EXPECT_FALSE(opened.first().contains("RiskNotifyMsgFile"));
    // The clock is not advanced between the two clicks, so the ids have to differ without the test
    // moving time on.
    EXPECT_NE(opened.at(0), opened.at(1));
    // Two clicks, one log line: the missing template address is reported once, and the notice
    // still opens without a template.
    EXPECT_EQ(log.texts().count("Download risk notify msg file faile: RiskNotifyMsg_URL is null!"), 1);

    TBroadcastMsgObj sent;
    sent.AcctID = QStringLiteral("A1");
    sent.MsgID = QStringLiteral("M2");
    // Date and time are added into one value: the day plus 09:00:05 as its fraction.
    sent.SendTime = rt::EncodeDate(2024, 1, 2) + rt::EncodeTime(9, 0, 5, 0);
    QList<TBroadcastMsgObj*> list{&sent};
    TKx2EventMgr::GetInstance()->DispatchSendBroadcastMsg(&list);
    // The grid update is ended by hand before the cell text is read, here and after the reply.
    view->EndGridUpdate();
    EXPECT_EQ(view->CellText(QStringLiteral("A1"), 5015), "09:00:05 2024/01/02");
    EXPECT_EQ(view->CellText(QStringLiteral("A1"), 5016), "");  // a button, where the history opens
    // The reply event carries just the account, so the flag has to be set on it before the
    // dispatch.
    a1->RiskNotifyReplied = true;
    TKx2EventMgr::GetInstance()->DispatchReplyBroadcastMsg(a1);
    view->EndGridUpdate();
    EXPECT_EQ(view->CellText(QStringLiteral("A1"), 5015), "***09:00:05 2024/01/02");
}

// A notice may carry the template only if this run fetched it. A file left on disk from before
// must not be passed on when the download fails, and a successful download has to replace it.
TEST_F(RiskDesk, TemplateFromThisRunOnly) {
    http.setRoute(QStringLiteral("/tpl.txt"), [](const testpeer::Request&) {
        return testpeer::Response::text("Dear client", 200, "text/plain");
    });
    // The same path the download writes to; the end of the test reads it again to see the new text
    // in place of the old.
    const QString stale = QDir(env->env.dir.filePath("user")).filePath("RiskNotifyMsg_templet.txt");
    QDir().mkpath(env->env.dir.filePath("user"));
    QFile file(stale);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("yesterday's");
    file.close();
    // No route is set for this path, so the fetch fails while the server itself is reachable.
    setting("RiskNotifyMsg_URL", http.url(QStringLiteral("/missing.txt")).toString());
    open();
    select("A1");
    view->tbtnSendMsgClick(nullptr);
    // With an address set, the notice may open only after the fetch has ended, so the test waits
    // for it. A failed fetch still has to open the notice, just without the file parameter.
    ASSERT_TRUE(kx2test::waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_FALSE(opened.last().contains("RiskNotifyMsgFile"));  // the old file is not offered
    setting("RiskNotifyMsg_URL", http.url(QStringLiteral("/tpl.txt")).toString());
    open();
    select("A1");
    view->tbtnSendMsgClick(nullptr);
    ASSERT_TRUE(kx2test::waitUntil([&] { return opened.size() == 2; }));
    EXPECT_TRUE(opened.last().contains("RiskNotifyMsgFile")) << opened.last().toStdString();
    QFile fetched(stale);
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
    // Comparing the content, not just the existence, matters because the old file had the same
    // name.
    EXPECT_EQ(fetched.readAll(), "Dear client");
}

// The history lists one account's messages of the user's files; files older than two days
// go when a monitor opens.
TEST_F(RiskDesk, HistoryOfOneAccountAndPurge) {
    const QString folder = env->env.dir.filePath("user");
    TBroadcastMsgObj m1, m2;
    m1.User = m2.User = QStringLiteral("RISK1");
    m1.AcctID = QStringLiteral("A1");
    m1.MsgInfo = QStringLiteral("Please top up");
    m2.AcctID = QStringLiteral("F1");
    m2.MsgInfo = QStringLiteral("Not for A1");
    m1.SendTime = m2.SendTime = rt::EncodeDate(2024, 1, 2) + rt::EncodeTime(9, 0, 0, 0);
    // Both messages go into the history of one user, so leaving out F1's text below proves the
    // filter by account.
    ASSERT_TRUE(AppendBroadcastHistory(folder, QStringLiteral("RISK1"), m1.SendTime, {&m1, &m2}));
    TshowMsgInfoFrm history;
    history.LoadHistory(QStringLiteral("A1"));
    EXPECT_EQ(history.Text(), "[2024/01/02 09:00:00] Please top up");

    const QDir dir(QDir(folder).filePath("BroadcastMsgfile"));
    // Makes a file of a given age. It does not create the folder, which has to exist already from
    // the append above.
    const auto make = [&](const char* name, int daysAgo) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        // Flushed before the time is set; otherwise the buffered byte would be written on closing
        // and make the file look new again.
        f.flush();
        f.setFileTime(rt::Clock::now().addDays(-daysAgo), QFileDevice::FileModificationTime);
    };
    // Three days old and under another user's name: the purge goes by age and is not limited to
    // the files of RISK1. The one day old file stays.
    make("MessageHistory_OTHER_old.txt", 3);
    make("MessageHistory_RISK1_new.txt", 1);
    // The purge runs on opening, so the files must be in place before this call.
    open();
    QString shown;
    view->OnHistoryShown = [&](const QString& text) { shown = text; };
    view->ShowMessageHistory(a1);
    EXPECT_EQ(shown, "[2024/01/02 09:00:00] Please top up");
    EXPECT_FALSE(dir.exists("MessageHistory_OTHER_old.txt"));
    EXPECT_TRUE(dir.exists("MessageHistory_RISK1_new.txt"));
}

// ---- margin call window ---------------------------------------------------------------------

class MarginCallWindow : public RiskDesk {
protected:
    TKx2MarginCallInfoFrm* openWindow() {
        window.reset(TKx2MarginCallInfoFrm(nullptr, true).CreateView());
        return window.get();
    }
    // Joins the eight cells of a row with bars, empty ones included, so a value in the wrong
    // column shows up as a shifted bar.
    QString row(int r) const {
        QStringList cells;
        for (int c = 0; c < 8; ++c)
            cells << window->MarginCallDetail->Cells(c, r);
        return cells.join(u'|');
    }
    std::unique_ptr<TKx2MarginCallInfoFrm> window;
};

// An account is listed while its MarginCall is negative and leaves at 0. The sound belongs to its
// arrival, not to each update.
TEST_F(MarginCallWindow, RowsComeAndGoWithTheCallAndSoundOnce) {
    const QString wave = env->env.dir.filePath("call.wav");
    // Creates an empty file, closed again at the end of the statement, so that the configured path
    // exists.
    QFile(wave).open(QIODevice::WriteOnly);
    // Two steps lead to the sound: this preference names a section, and the entry in that section
    // holds the file's path.
    setting("sound", QStringLiteral("MCSounds"));  // the section of the user's sounds
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("MCSounds"), QStringLiteral("MarginCallWindowAlert"), wave);
    openWindow();
    // An empty window keeps 2 rows, so the first account fills row 1 without adding one, and the
    // count is 2 again when it leaves.
    EXPECT_EQ(window->MarginCallDetail->RowCount(), 2);
    a1->MarginCall = -1234.5;
    a1->DayPhone = QStringLiteral("2111 0001");
    window->OnAccountChange(a1);
    EXPECT_EQ(row(1), "RISK1|A1||2111 0001|||-1,234.50|");
    EXPECT_EQ(sounds, QStringList({wave}));
    window->OnAccountChange(a1);  // still on call: rewritten, no second sound
    EXPECT_EQ(sounds.size(), 1);
    a1->MarginCall = 0;
    window->OnAccountChange(a1);
    EXPECT_FALSE(window->IsShown(QStringLiteral("A1")));
    EXPECT_EQ(window->MarginCallDetail->RowCount(), 2);

    // Without cash clients only margin clients of class S are eligible.
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), QStringLiteral("MCW_ShowCashClient"),
                                                QStringLiteral("n"));
    // Tells the open window of the changed setting before the next account update.
    window->ShowCashClientChanged();
    f1->MarginCall = -1;
    window->OnAccountChange(f1);
    EXPECT_FALSE(window->IsShown(QStringLiteral("F1")));
}

// Numeric user ids sort by value and come before the others: 3, 12, A1. Sorting as text would put
// 12 ahead of 3. The accounts are added out of order so that arrival order cannot pass by chance.
TEST_F(MarginCallWindow, OrderOfUsersAndSuspendedStocks) {
    openWindow();
    for (const char* user : {"12", "A1", "3"}) {
        TAccount* a = env->model->add(QStringLiteral("C") + QString::fromLatin1(user), QString::fromLatin1(user));
        a->MarginCall = -1;
        window->OnAccountChange(a);
    }
    EXPECT_EQ(window->ShownAccounts(), QStringList({"C3", "C12", "CA1"}));
    // The value after SSL= is read up to the comma; without that key the result is empty.
    EXPECT_EQ(TKx2MarginCallInfoFrm::SuspendedStocks("SSL=0005,0011"), "0005");
    EXPECT_EQ(TKx2MarginCallInfoFrm::SuspendedStocks("X=1"), "");
    EXPECT_FALSE(TKx2MarginCallInfoFrm::ValidUserId("a/b"));
    // The widths of a saved layout come back.
    window->MarginCallDetail->setColWidths(2, 150);
    // Taken before the window is replaced, since openWindow() destroys the old one; the width can
    // then come only from the saved data.
    const QByteArray layout = window->GetLayoutData();
    openWindow();
    window->SetLayoutData(layout);
    EXPECT_EQ(window->MarginCallDetail->ColWidths(2), 150);
}

// ---- the simulation pad ----------------------------------------------------------------------

TEST_F(RiskDesk, PadRowsBecomeOrdersOrNameTheirFault) {
    // Stored before LoadPrincipalMarkets(), which is called once for this pad.
    setting("APrincipalMarketList", QStringLiteral("SZSE"));
    TKx2MargniSimFrame pad;
    pad.LoadPrincipalMarkets();
    // Numeric codes shorter than five digits are filled with zeros on the left; longer ones and
    // codes with letters stay as typed.
    EXPECT_EQ(TKx2MargniSimFrame::PadSymbolCode("5"), "00005");
    EXPECT_EQ(TKx2MargniSimFrame::PadSymbolCode("123456"), "123456");
    EXPECT_EQ(TKx2MargniSimFrame::PadSymbolCode("HSIF6"), "HSIF6");
    // Set before SetAccount(), so the choices below are those for an account of this type.
    f1->CustomerType = QStringLiteral("S");
    pad.SetAccount(QStringLiteral("F1"));
    EXPECT_EQ(pad.PrincipalChoices("SZSE"), QStringList({"Speculation"}));
    EXPECT_EQ(pad.PrincipalChoices("CFFE"), QStringList({"Speculation"}));
    EXPECT_EQ(pad.PrincipalChoices("SEHK").first(), "Not Specify");

    rt::TStringGrid* g = pad.OrderGrid;
    // Adds rows until the index exists, then overwrites three cells. Rows keep their content
    // between builds, so the later checks depend on what earlier calls left in the grid.
    const auto fill = [&](int row, const char* symbol, const char* qty, const char* price) {
        while (g->RowCount() <= row)
            g->setRowCount(g->RowCount() + 1);
        g->setCells(TKx2MargniSimFrame::colSymbol, row, QString::fromLatin1(symbol));
        g->setCells(TKx2MargniSimFrame::colQty, row, QString::fromLatin1(qty));
        g->setCells(TKx2MargniSimFrame::colPrice, row, QString::fromLatin1(price));
    };
    fill(1, "5", "1,000", "61.5");
    fill(2, "", "", "");  // skipped
    fill(3, "700", "3000000000", "-1");
    QString error;
    // Row 2 is blank and skipped, so orders[1] comes from row 3. Error texts count grid rows, not
    // orders: the same row is later named "Order 3".
    auto orders = pad.BuildOrderList(false, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0]->symbol, "00005");
    // Unlike the credit limit prompt, the pad accepts a thousands comma.
    EXPECT_EQ(orders[0]->qty, 1000);
    EXPECT_EQ(orders[1]->qty, 2100000000.0);  // clamped
    EXPECT_EQ(orders[1]->price, -1);           // a simulation may try any price
    // A real order needs the market's right (no static data here: no exchange) and a price
    // of 0 or more.
    EXPECT_TRUE(pad.BuildOrderList(true, error).empty());
    // Checking stops at the first fault: row 1 fails for the missing right before the price of -1
    // in row 3 is reached. Once "Trade" is granted, row 1 passes and row 3 is named.
    EXPECT_EQ(error, "Order 1 :You are not entitled to trade in this market");
    env->env.session->grant({"Trade"});
    EXPECT_TRUE(pad.BuildOrderList(true, error).empty());
    EXPECT_EQ(error, "Order 3 :Please specify price");

    struct {
        const char* qty;
        const char* message;
    } faults[] = {{"0", "Order 2 :Please specify quantity"}, {"x", "Order 2 :Please specify quantity"}};
    for (const auto& f : faults) {
        // Row 1 is valid and row 3 passes as a simulation, so the fault can only come from row 2.
        // A zero and a text that is no number give the same message.
        fill(2, "00005", f.qty, "61");
        EXPECT_TRUE(pad.BuildOrderList(false, error).empty());
        EXPECT_EQ(error, f.message) << f.qty;
    }
    // A real order needs an account this desk knows.
    fill(2, "", "", "");
    // With rows 2 and 3 blank, the valid row 1 is left and the refusal must be due to the account.
    fill(3, "", "", "");
    pad.SetAccount(QStringLiteral("NOBODY"));
    EXPECT_TRUE(pad.BuildOrderList(true, error).empty());
    EXPECT_EQ(error, "Account Invalid.");
    // With no account at all even a simulation is refused, and with a different message than for
    // an unknown one.
    pad.SetAccount(QString());
    EXPECT_TRUE(pad.BuildOrderList(false, error).empty());
    EXPECT_EQ(error, " Please specify account");
}

}  // namespace
