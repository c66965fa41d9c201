// The message listener: the client's settlement instructions as the back office moves them,
// over loopback with the simulated order server, and the texts the view derives from them.
#include "AccountTestSupport.h"

#include "Kx2MessageListenerViewFrm.h"
#include "MsgListenerModel.h"
#include "OrderServerSimulator.h"
#include "TestFixtures.h"
#include "UserProfile.h"
#include "WaitUntil.h"
#include "orderITS.h"
#include "rtClock.h"
#include "rtStringGrid.h"
#include "zubServiceClient.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture that runs the view, the client and a simulated server in one process. A test calls
// login() with rights and then open(); the two are separate so that instructions can be sent
// before a view listens. Each member is declared after what it uses, and TearDown releases them in
// the reverse order.
class MessageListener : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock stands still until a test advances it, so times can be compared to the second
        // and statuses move only on demand.
        rt::Clock::freeze(QDateTime(QDate(2026, 12, 29), QTime(10, 0)));
        savedMode = TKx2ApplicationProfile::GetInstance().Mode;
        // The model is shared by the whole process, so records left by an earlier test would be
        // counted in this one.
        TMsgListenerModel::ResetInstance();
    }
    void TearDown() override {
        // The view goes first because closing it detaches it from the model. The shared orderITS
        // pointer is cleared before its object is destroyed, and that object goes before the
        // client attached to it.
        view.reset();
        TMsgListenerModel::ResetInstance();
        orderITS::SetInstance(nullptr);
        its.reset();
        client.reset();
        server.reset();
        TUserProfile::setInstance(nullptr);
        accounts.reset();
        rt::Clock::reset();
    }
    // The rights mix the view's own, "OEMsgListener", with the codes of the message types the user
    // holds, such as CD or SW.
    void login(const QStringList& rights) {
        accounts = std::make_unique<accounttest::AccountEnvironment>();
        TKx2ApplicationProfile::GetInstance().Mode = 1;
        accounts->env.session->setLogin("U1", "pw");
        accounts->env.session->grant(rights);
        TUserProfile::setInstance(std::make_unique<TUserProfile>(QStringLiteral("U1"), QString()));
        server = std::make_unique<testpeer::OrderServerSimulator>(orderServerFixture());
        ASSERT_TRUE(server->listen());
        its = std::make_unique<orderITS>();
        // The server must already be listening here, since the client is given the port it listens
        // on.
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", server->its().port(), true);
        client->SetKeepAlive(false);
        its->attachClient(client.get(), false);
        orderITS::SetInstance(its.get());
        client->Connect();
        // Verified may turn true only some time after Connect returns, so it is polled before a
        // test sends anything.
        ASSERT_TRUE(kx2test::waitUntil([&] { return its->Verified; }));
    }
    void open() {
        view.reset(static_cast<TKx2MessageListenerViewFrm*>(TKx2MessageListenerViewFrm().Clone()));
        view->resize(930, 564);
    }
    // The row is looked up on each call, so the cell stays the right one when records enter or
    // leave the grid.
    QString cell(int col, const QString& id) const { return view->grid->Cells(col, view->RowOf(id)); }

    int savedMode = 0;
    std::unique_ptr<accounttest::AccountEnvironment> accounts;
    std::unique_ptr<testpeer::OrderServerSimulator> server;
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<orderITS> its;
    std::unique_ptr<TKx2MessageListenerViewFrm> view;
};

TEST_F(MessageListener, OfferedInIModeWithItsRightAndTypesOfTheHeldCodes) {
    login({"OEMsgListener", "CD", "SW"});
    EXPECT_TRUE(TKx2MessageListenerViewFrm().GetIsVisible());
    TKx2ApplicationProfile::GetInstance().Mode = 0;
    EXPECT_FALSE(TKx2MessageListenerViewFrm().GetIsVisible());
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    open();
    QStringList entries;
    for (int i = 0; i < view->CbFilterbyMsgType->count(); ++i)
        entries << view->CbFilterbyMsgType->itemText(i);
    EXPECT_EQ(entries, (QStringList{"<Show All>", "Cash Deposit", "Stock Withdrawal"}));
    // The codes run parallel to the entries of the box: index 0 is "All" for "<Show All>", then
    // one for each held type. The view's own right adds no entry.
    EXPECT_EQ(view->TypeCodes(), (QStringList{"All", "CD", "SW"}));
    EXPECT_EQ(view->cbFilterbyArrivalDate->itemText(0), "Latest 7 Day(s)");
}

TEST_F(MessageListener, NoCodeHeldMeansNoTypeEntryAndNoRows) {
    login({"OEMsgListener"});
    its->SendPhysicalStockDepositInstruction("U1", "00005", 100);
    open();
    // Wait for the record to reach the model first; otherwise the missing row below could just
    // mean that it had not arrived.
    ASSERT_TRUE(kx2test::waitUntil([&] { return TMsgListenerModel::GetInstance().Count() == 1; }));
    // Without a held type even "<Show All>" is left out.
    EXPECT_EQ(view->CbFilterbyMsgType->count(), 0);
    EXPECT_EQ(view->RowOf("SI1"), -1);
}

TEST_F(MessageListener, InstructionsFollowTheBackOfficeAndLeaveWhenTheirStatusIsCleared) {
    login({"OEMsgListener", "CD", "SW"});
    // Three of the user's (one of a kind not held) and the server's answer of them on opening.
    its->SendCashDepositInstruction("U1", "Cash", "HKD", "29/12/2026", "Cash Bank", "R1", 1000);
    its->SendPhysicalStockWithdrawalInstruction("U1", "00005", 200);
    its->SendPhysicalStockDepositInstruction("U1", "00700", 300);
    // The ids follow the order of sending: SI1 is the cash deposit, SI2 the withdrawal, SI3 the
    // stock deposit. All three must be on the server before the view opens and asks for them.
    ASSERT_TRUE(kx2test::waitUntil([&] { return server->internalMessages().size() == 3; }));
    open();
    // A shown record has a row above 0, a missing one gives -1.
    ASSERT_TRUE(kx2test::waitUntil([&] { return view->RowOf("SI2") > 0; }));
    EXPECT_GT(view->RowOf("SI1"), 0);
    EXPECT_EQ(view->RowOf("SI3"), -1);  // SD is not held
    EXPECT_EQ(cell(5, "SI1"), "Pend");
    EXPECT_EQ(cell(3, "SI1"), "Settlement (Cash Deposit)");
    EXPECT_EQ(cell(1, "SI1"), rt::Clock::now().toString("yyyy/MM/dd HH:mm:ss"));

    // One step of the simulator's clock moves a message by one status: Pend, then In Progress,
    // then Confirm.
    rt::Clock::advance(server->messageStepMs);
    ASSERT_TRUE(kx2test::waitUntil([&] { return cell(5, "SI1") == "In Progress"; }));
    // The acknowledgement carries the time after the advance, while the arrival time in column 1
    // was that of sending.
    EXPECT_EQ(cell(6, "SI1"), "Acknowledged by BO1 on " + rt::Clock::now().toString("yyyy/MM/dd HH:mm:ss"));

    // With Confirm cleared, a record that reaches it leaves the grid; the others stay.
    view->ckbConfirm->setChecked(false);
    rt::Clock::advance(server->messageStepMs);
    ASSERT_TRUE(kx2test::waitUntil([&] { return view->RowOf("SI1") == -1; }));
    EXPECT_EQ(view->RowOf("SI2"), -1);
    // The check boxes only filter the grid; the hidden record stays in the model with its new
    // status.
    EXPECT_EQ(TMsgListenerModel::GetInstance().Find("SI1")->Status, 2);
    // The row returns at once from the model's records, so no wait is needed before reading the
    // cell.
    view->ckbConfirm->setChecked(true);
    EXPECT_EQ(cell(5, "SI1"), "Confirm");

    // The detail of a row: the header and the instruction's lines, the bank's name as typed.
    const QString detail = view->FormatMessageDetail("SI1");
    EXPECT_TRUE(detail.startsWith("\r\nMessage ID : SI1\r\nSettlement (Cash Deposit)\r\n" + QString(48, u'*')));
    EXPECT_TRUE(detail.contains("Sender : U1\r\nMeans of Deposit: Cash\r\n")) << detail.toStdString();
    EXPECT_TRUE(detail.contains("Deposit Bank: Cash Bank"));

    // The last view detaches: the model drops its records and stops hearing the item.
    view.reset();
    EXPECT_EQ(TMsgListenerModel::GetInstance().Count(), 0);
    EXPECT_FALSE(TMsgListenerModel::GetInstance().Active());
}

TEST(MessageListenerModel, PagesClearOnTheFirstAndAnnounceOnTheLast) {
    TMsgListenerModel model;
    model.Start();  // no order-server client: only the active flag
    int announced = 0;
    TNotifyHandle handle = model.RegisterListListener(&announced, [&](TObjectRef, TObjectRef) { ++announced; });
    // Builds one row as the server sends it: a leading word, the page as number/total, then tags
    // each followed by a value. Tag 160 takes the id and tag 5 the status.
    const auto line = [&](const char* page, const char* id, const char* status = "0") {
        model.OnInternalMessageInfo(nullptr, QByteArray("image|") + page +
                                                 "|457|GetInternalMessageInfo|160|" + id + "|161|U1|158|CD|5|" +
                                                 status + "|200|Amount: 5|");
    };
    line("1/2", "A");
    line("2/2", "B", "x");
    // Two pages make one announcement, given when page 2 of 2 is in.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(model.Count(), 2);
    EXPECT_EQ(model.Find("B")->Status, 0);  // not a number
    // Page 1 of a new set drops A and B, although the set is not complete yet.
    line("1/3", "C");
    line("2/3", "C", "2");  // a second row of an id is dropped
    // Still 1: listeners hear nothing while pages 1 and 2 of 3 are coming in.
    EXPECT_EQ(announced, 1);
    line("3/3", "D");
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(model.Count(), 2);
    // The first row of C had status 0; the later one with status 2 did not overwrite it.
    EXPECT_EQ(model.Find("C")->Status, 0);
    EXPECT_EQ(model.Find("A"), nullptr);
    model.OnInternalMessageInfo(nullptr, "image");  // one field: nothing
    EXPECT_EQ(model.Count(), 2);
}

TEST(MessageListenerTexts, RemarksFiltersAndArrivalEntries) {
    // A remark is shown only if it has a known verb, a name and a date. Dashes in the date become
    // slashes and repeated spaces shrink to one; a missing date or another verb such as "Noted"
    // gives an empty text.
    struct {
        const char* remark;
        const char* shown;
    } remarks[] = {
        {"Confirmed by ABC on 2026-12-01 10:00:00", "Confirmed by ABC on 2026/12/01 10:00:00"},
        {"Acknowledged by  BO1  on 2026-12-01", "Acknowledged by BO1 on 2026/12/01"},
        {"Rejected by X on 2026-12-02", "Rejected by X on 2026/12/02"},
        {"Confirmed by ABC", ""},
        {"Noted by ABC on 2026-12-01", ""},
    };
    for (const auto& c : remarks)
        EXPECT_EQ(MsgListener::FormatRemark(c.remark), c.shown) << c.remark;

    // An entry that is not a number is skipped, and an empty setting falls back to the standard
    // windows.
    EXPECT_EQ(MsgListener::ArrivalDays("3,x,10"), (QList<int>{3, 10}));
    EXPECT_EQ(MsgListener::ArrivalDays(""), (QList<int>{7, 14, 30, 60, 90}));

    TMsgListenerRecord r;
    r.Sender = "U1";
    r.MessageType = "SW";
    r.ArrivalTime = "2026-12-20 09:00:00";
    MsgListener::TFilter f;
    f.user = "U1";
    f.selectedCode = "All";
    f.codes = {"CD", "SW"};
    // The record is 9 days old on 29 December, so a window of 10 days keeps it and the 8 days used
    // further down refuse it.
    f.days = 10;
    f.today = QDate(2026, 12, 29);
    // The unchanged pair must pass, or the refusals below would prove nothing about the change
    // each one makes.
    EXPECT_TRUE(MsgListener::PassesFilter(r, f));
    struct {
        const char* what;
        std::function<void(TMsgListenerRecord&, MsgListener::TFilter&)> change;
    } refused[] = {
        {"another sender", [](auto& r, auto&) { r.Sender = "U2"; }},
        {"a type not held", [](auto& r, auto&) { r.MessageType = "SD"; }},
        {"another selected type", [](auto&, auto& f) { f.selectedCode = "CD"; }},
        {"no type entry", [](auto&, auto& f) { f.selectedCode.clear(); }},
        {"older than the window", [](auto&, auto& f) { f.days = 8; }},
        {"a time that does not parse", [](auto& r, auto&) { r.ArrivalTime = "2026-12-20"; }},
        {"its status box cleared", [](auto&, auto& f) { f.pend = false; }},
        {"an unknown status", [](auto& r, auto&) { r.Status = 7; }},
    };
    for (const auto& c : refused) {
        // Each case changes fresh copies, so one refusal cannot carry over into the next.
        TMsgListenerRecord copy = r;
        MsgListener::TFilter filter = f;
        c.change(copy, filter);
        EXPECT_FALSE(MsgListener::PassesFilter(copy, filter)) << c.what;
    }
}

}  // namespace
