// The ticket base, the depth panel and the account field against the simulators and the
// test database: symbol data over loopback, orders through a recording order action
// service, account checks on the SQLite accounts and the AE-Mode on-demand loads.
#include "FennickSet.h"
#include "AEAccountModel.h"
#include "AccountResolution.h"
#include "AccountTestSupport.h"
#include "AcctEdit.h"
#include "AcctListView.h"
#include "Kx2AccountListViewFrm.h"
#include "Kx2EntryPriceDepthFrm.h"
#include "Kx2EventMgr.h"
#include "Kx2OrderEntryBaseFrm.h"
#include "OrderActionControl.h"
#include "OrderServerSimulator.h"
#include "PriceEntryEdit.h"
#include "SpreadCollection.h"
#include "TestFixtures.h"
#include "TestDatabase.h"
#include "UserProfile.h"
#include "Kx2ApplicationProfile.h"
#include "FennickSet.h"
#include "eButton.h"
#include "orderITS.h"
#include "zubOrder.h"

#include "ClickWhenShown.h"
#include "DialogAnswerer.h"
#include "FrozenClock.h"
#include "MdsSimulator.h"
#include "WaitUntil.h"
#include "rtDatabase.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace entryticket {

// The market-data simulator on loopback with the fixture's instruments and the program-wide
// subscription manager over it; update rounds only when the test sends them.
struct LoopbackFeed {
    kx2test::FrozenClock clock;
    testpeer::MdsSimulator mds{
        QStringLiteral(KX2_REPO_DIR "/testpeer/fixtures/mds_instruments.txt")};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;

    LoopbackFeed() {
        mds.setUpdateInterval(0);
        // The simulator listens first because the client is built with the port it was given. The
        // checks here are EXPECT and not ASSERT, as gtest's fatal assertions cannot return from a
        // constructor.
        EXPECT_TRUE(mds.listen());
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", mds.port(), false);
        mgr = std::make_unique<TsubMgr>(client.get());
        client->Connect();
        EXPECT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
        // Both ends are waited for: the client can count itself connected before the simulator has
        // accepted the socket, and an update pushed in between would have nobody to go to.
        EXPECT_TRUE(mds.server().waitForClients(1));
    }
    // The order matters. The spread collection is program-wide and is emptied while the manager
    // still stands, the manager goes before the client whose raw pointer it was given, and the
    // simulator, declared ahead of both, outlives them.
    ~LoopbackFeed() {
        TSpreadCollection::ResetInstance();
        mgr.reset();
        client.reset();
    }
    TsubItem* live(const QString& symbol) {
        TsubItem* item = mgr->symbolOf(symbol);
        EXPECT_TRUE(kx2test::waitUntil([&] { return item->state == 1; })) << symbol.toStdString();
        return item;
    }
};

// A copy of the order's values, so the tests can read them after the ticket is done with the order
// itself. PlaceOrder fills it by position, and several neighbours share a type, so changing the
// order of the fields here would swap values without a word from the compiler.
struct PlacedOrder {
    QString account, symbol, exchange, source;
    double qty = 0, price = 0;
    int side = -1, instruction = 0;
    QStringList extra;
};

// Places nothing: it keeps what the tickets hand over and answers as told.
class RecordingOrderAction : public TOrderActionControl {
public:
    // Constructing the recorder installs it as the program's order service and destroying it
    // leaves none. The tests declare it ahead of their tickets, so that it is still there when the
    // last ticket goes.
    RecordingOrderAction() { SetInstance(this); }
    ~RecordingOrderAction() override { SetInstance(nullptr); }
    // The order is recorded before the answer is given, so one answered with false would be
    // counted in the list as well.
    bool PlaceOrder(void*, TzubOrder* order, bool, bool) override {
        placed.append({order->account, order->symbol, order->exchange, order->orderSource,
                       order->qty, order->price, order->side, order->instruction,
                       order->extraAttrs});
        return answer;
    }
    QList<PlacedOrder> placed;
    bool answer = true;
};

// The least ticket: fields as plain values, every hook counted.
class TestTicket : public TKx2OrderEntryBaseFrm {
public:
    QString account, symbol;
    int qty = 0, side = 0, instruct = 0;
    double price = 0;
    // -1 stands for a figure no hook has delivered yet. The feed test puts lotSize back to it to
    // recognise the next delivery; the other members count calls from zero.
    int lotSize = -1, maxQty = -1, cleared = 0, saved = 0, unsubscribed = 0, symbolCalls = 0;
    QString name, openCloseExchange;
    // Null tables are kept too, because the feed test checks that the first call brings null and a
    // later one the real table.
    QList<TSpreadTable*> tables;
    bool otherOk = true, lastOk = true;

    void DoUpdateColor() override {}
    // The lot size hook also counts its calls, and the tests take that count as the sign that a
    // symbol's data has reached the ticket.
    void DoUpdateLotSize(int lot) override {
        lotSize = lot;
        ++symbolCalls;
    }
    void DoUpdateMaxQty(int lots) override { maxQty = lots; }
    void DoUpdateSymbolName(const QString& n) override { name = n; }
    void DoUpdateSpreadTable(TSpreadTable* table) override { tables << table; }
    void DoUpdateOpenCloseSel(const QString& exchange) override { openCloseExchange = exchange; }
    void DoAfterUnSubscribeSymbol() override { ++unsubscribed; }
    void DoSaveAccountAfterSubmit() override { ++saved; }
    void DoClearOrder() override { ++cleared; }
    void DoGetAccount(QString& a) override { a = account; }
    void DoGetSymbol(QString& s) override { s = symbol; }
    int DoGetQty() override { return qty; }
    int DoGetBuySellSide() override { return side; }
    double DoGetPrice() override { return price; }
    int DoGetOrderInstruct() override { return instruct; }
    // The attribute is a mark: finding TICKET=1 in a placed order shows that this hook was run on
    // the very order handed over.
    void DoGetOtherInfo(TzubOrder& order) override { order.extraAttrs << "TICKET=1"; }
    bool DoOtherChecking() override { return otherOk; }
    bool DoValidOrderChecking(TzubOrder&) override { return lastOk; }
};

// The desk the ticket and account tests share: a SQLite database reached through an alias file,
// the user U1 with U2 as member, and a host window for the widgets. Tickets need no accounts; the
// account tests call accounts() first, and tests that click or move the focus call show().
class TicketFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const QString aliasFile = env.env.dir.filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        db = std::make_unique<testpeer::TestDatabase>(env.env.dir.filePath("zub.db"));
        db->writeAlias(aliasFile, QStringLiteral("ZUBDATA"));
        auto profile = std::make_unique<TUserProfile>("U1", "pw");
        // U2 is entered beside the user's own id. That is what separates B1, which the account
        // checks below accept, from X1 of U9, which they refuse.
        TUserProfile::MemberListToHashList(profile->MemberList, "U2", "U1");
        profile->DummyAccount = "A100";
        TUserProfile::setInstance(std::move(profile));
    }
    // The program-wide objects are dropped while the database still exists, then the database
    // goes, and the session forgets its alias file last. Anything left standing here would be
    // carried into the next test.
    void TearDown() override {
        TAccountListView::ResetInstance();
        TUserProfile::setInstance(nullptr);
        TZubDM::ResetInstance();
        db.reset();
        rt::TSession::Default().setConfigFile(QString());
    }
    // Writes the preference only. A ticket that already stands has to be told, and the tests do so
    // with UpdateEntryPreference, InitConfig or the event manager's dispatch.
    void pref(const QString& key, const QString& value) {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), key, value);
    }
    // Accounts of the desk: A100, A101 and A200 of U1, B1 of U2, X1 of a user U1 may not see.
    accounttest::TestAccountModel& accounts(const QByteArray& clientApp = {}) {
        for (const char* id : {"A100", "A101", "A200"})
            db->addCustomer(id, "U1");
        db->addCustomer("B1", "U2");
        db->addCustomer("X1", "U9");
        // 77 is a shortcut of U1's own, 99 one filed under "***" that works for U1 as well: typed,
        // it turns into X1, and only then is it refused.
        db->addRow("acshortcut", {{"user_no", "U1"}, {"ACCOUNT", "A101"}, {"Short_Cut", "77"}});
        db->addRow("acshortcut", {{"user_no", "***"}, {"ACCOUNT", "X1"}, {"Short_Cut", "99"}});
        // A prefix row replaces the code at the front of the text and keeps the rest, so Q100
        // becomes A100.
        db->addRow("acprefix", {{"code", "Q"}, {"prefix", "A"}});
        env.configure("InitialAcctModel=3\n" + clientApp);
        // U9 is named to the model but not to the profile. X1 is therefore refused because of
        // whose account it is, where a text such as NOPE is refused because there is no such
        // account.
        env.model->SetMemberUsers({QStringLiteral("U2"), QStringLiteral("U9")});
        env.model->LoadAccounts();
        // Set after loading, so that the ids and their order are these five whatever the load has
        // put there.
        env.model->AcctIDList = QStringList{"A100", "A101", "A200", "B1", "X1"};
        return *env.model;
    }
    // Qt gives the keyboard focus only inside the active window. Without the activation, setFocus
    // in the account tests would not make a field entered or left, and none of its checks would
    // run.
    void show() {
        host.resize(400, 300);
        host.show();
        QApplication::setActiveWindow(&host);
    }

    accounttest::AccountEnvironment env;
    std::unique_ptr<testpeer::TestDatabase> db;
    // Widgets created with host as parent live until the fixture object is destroyed, which is
    // after TearDown. A test must not leave them a callback that refers to its own locals.
    QWidget host;
};

// --- submitting ---

TEST_F(TicketFixture, SubmitChecksTheFieldsInOrderAndPlacesThroughTheService) {
    RecordingOrderAction service;
    TestTicket ticket;
    ticket.InitConfig();
    EXPECT_EQ(ticket.PlaceBinding(), 1);
    // Each row gets one step further than the one before, so the message tells which check came
    // first: account, symbol, quantity, then the form of the account and of the symbol. A quantity
    // of -5 is refused like 0. A text containing "|" is refused, the sign that also separates the
    // fields of the lines sent to the order server.
    const struct {
        const char* account;
        const char* symbol;
        int qty;
        const char* message;  // empty: placed
    } cases[] = {
        {"", "", 0, "11 Account not specified"},
        {"A1", "", 0, "9 Please specify symbol of security"},
        {"A1", "00005", 0, "8 Please specify Quantity"},
        {"A1", "00005", -5, "8 Please specify Quantity"},
        {"A1|10|X", "00005", 100, "Account Invalid."},
        {"A1", "00005|0|X", 100, "5 Invalid Symbol"},
        {"A1", "00005", 100, ""},
    };
    for (const auto& c : cases) {
        // A new answerer for each row, so that texts() holds just the boxes of this one submit.
        kx2test::DialogAnswerer dialogs;
        dialogs.setAnswer([](const rt::DialogRequest&) { return int(rt::mrOk); });
        ticket.account = c.account;
        ticket.symbol = c.symbol;
        ticket.qty = c.qty;
        const int before = int(service.placed.size());
        const bool placed = ticket.DoSubmitOrder();
        if (*c.message) {
            EXPECT_FALSE(placed) << c.message;
            EXPECT_EQ(dialogs.texts(), QStringList{c.message});
            EXPECT_EQ(service.placed.size(), before);
        } else {
            EXPECT_TRUE(placed);
            EXPECT_EQ(dialogs.count(), 0);
        }
    }
    ASSERT_EQ(service.placed.size(), 1);
    const PlacedOrder& order = service.placed[0];
    EXPECT_EQ(order.account, "A1");
    EXPECT_EQ(order.symbol, "00005");
    EXPECT_EQ(order.qty, 100);
    EXPECT_EQ(order.extra, QStringList{"TICKET=1"});
    // Of the seven submits only the one that placed its order saved the account.
    EXPECT_EQ(ticket.saved, 1);

    // The ticket's own checks stop silently; the last confirmation frees the order unsaved.
    kx2test::DialogAnswerer none;
    ticket.otherOk = false;
    EXPECT_FALSE(ticket.DoSubmitOrder());
    ticket.otherOk = true;
    ticket.lastOk = false;
    EXPECT_FALSE(ticket.DoSubmitOrder());
    EXPECT_EQ(ticket.saved, 1);
    bool placed = false;
    // lastOk is still false at this point, so the success shows that DoValidOrderChecking is not
    // asked on this path.
    EXPECT_TRUE(ticket.DoSubmitOrder(placed));  // this form skips the last confirmation
    EXPECT_TRUE(placed);
    EXPECT_EQ(none.count(), 0);
}

// ClearOrd decides whether a submit clears the ticket at all, and EnhanceClear makes that depend
// on the outcome. Row 2 keeps its fields because the handler answered false. With CALCULATE=Y the
// submit returns false even though the handler said true: row 4 is cleared at once, while row 5,
// with EnhanceClear, sends its IdentifyID along and waits for the result carrying the same id.
TEST_F(TicketFixture, ClearingFollowsThePreferencesAndTheCalculateResult) {
    RecordingOrderAction service;
    const struct {
        const char* calculate;
        const char* confirm;
        const char* clear;
        const char* enhance;
        bool placedAnswer;
        bool result;
        int cleared;
        bool identify;
    } cases[] = {
        {"N", "Y", "Y", "N", true, true, 1, false}, {"N", "Y", "Y", "Y", false, false, 0, false},
        {"N", "Y", "N", "N", true, true, 0, false}, {"Y", "Y", "Y", "N", true, false, 1, false},
        {"Y", "Y", "Y", "Y", true, false, 0, true},
    };
    for (const auto& c : cases) {
        // Configuration and preferences are written before the ticket is made, because
        // InitializeFrame picks the place binding from them: 2 with CALCULATE=Y, otherwise 1.
        env.configure(QByteArray("CALCULATE=") + c.calculate + "\n");
        pref("ConfirmationPlaceOrd", c.confirm);
        pref("ClearOrd", c.clear);
        pref("EnhanceClear", c.enhance);
        TestTicket ticket;
        ticket.InitializeFrame();
        const bool calc = *c.calculate == 'Y';
        EXPECT_EQ(ticket.PlaceBinding(), calc ? 2 : 1);
        QStringList extra;
        // Set after InitializeFrame to take the place of the bound handler. The attributes are
        // copied out here, as the order is only sure to exist during the call.
        ticket.OnPlaceOrder = [&](QObject*, TzubOrder* order) {
            extra = order->extraAttrs;
            return c.placedAnswer;
        };
        ticket.account = "A1";
        ticket.symbol = "00005";
        ticket.qty = 100;
        EXPECT_EQ(ticket.DoSubmitOrder(), c.result) << c.calculate << c.enhance;
        EXPECT_EQ(ticket.cleared, c.cleared) << c.calculate << c.enhance;
        EXPECT_EQ(extra.contains("IdentifyID=" + ticket.FIdentifyID), c.identify);
        if (c.identify) {
            // Only this ticket's successful result clears it.
            TDispatchItem other{"elsewhere", 0, 1, {}};
            TKx2EventMgr::GetInstance()->DispatchAddOrderAfterCalcResult(&other);
            // The third value is the outcome, 1 for success. This item has the right id but
            // outcome 0, and the one before had outcome 1 but a foreign id, so neither may clear
            // the ticket.
            TDispatchItem failed{ticket.FIdentifyID, 0, 0, {}};
            TKx2EventMgr::GetInstance()->DispatchAddOrderAfterCalcResult(&failed);
            EXPECT_EQ(ticket.cleared, 0);
            TDispatchItem mine{ticket.FIdentifyID, 0, 1, {}};
            TKx2EventMgr::GetInstance()->DispatchAddOrderAfterCalcResult(&mine);
            EXPECT_EQ(ticket.cleared, 1);
            // Turning the confirmation off rebinds to the plain place.
            pref("ConfirmationPlaceOrd", "N");
            // The dispatch alone moves the standing ticket from binding 2 to 1. CALCULATE is still
            // Y here, so the plain place wins when the confirmation is off.
            TKx2EventMgr::GetInstance()->DispatchMessagePopupPrefUpdate();
            EXPECT_EQ(ticket.PlaceBinding(), 1);
        }
    }
    // Without a handler nothing is placed, but saving and clearing still run.
    pref("ClearOrd", "Y");
    // Preferences stay as the last row left them, and there EnhanceClear was Y, under which an
    // order that was not placed keeps its fields, as row 2 shows. With N the clearing runs
    // whatever the outcome.
    pref("EnhanceClear", "N");
    TestTicket bare;
    bare.InitializeFrame();
    bare.OnPlaceOrder = nullptr;
    bare.account = "A1";
    bare.symbol = "00005";
    bare.qty = 1;
    EXPECT_FALSE(bare.DoSubmitOrder());
    EXPECT_EQ(bare.saved, 1);
    EXPECT_EQ(bare.cleared, 1);
}

// --- symbol data over loopback ---

TEST_F(TicketFixture, TicketTakesTheSymbolsDataFromTheFeed) {
    // Declared before the ticket, so the ticket is gone before the manager whose items it follows.
    LoopbackFeed feed;
    pref("AutoRoundDownMaxQty", "Y");
    pref("StockMaxLotSize", "3000");
    TestTicket ticket;
    ticket.InitializeFrame();
    const struct {
        const char* language;
        const char* name;
    } names[] = {{"E", "HARBOUR EXCHANGE"}, {"T", "港灣交易所"}, {"S", "港湾交易所"}};
    for (const auto& n : names) {
        pref("SymbolNameLanguage", n.language);
        ticket.UpdateEntryPreference();
        ticket.SubscribeSymbol("00388");
        ASSERT_TRUE(kx2test::waitUntil([&] { return ticket.lotSize == 100; }));
        EXPECT_EQ(ticket.name, QString::fromUtf8(n.name));
        // Back to the untouched value. Otherwise the next language's wait would pass at once on
        // the 100 left from this round, and the name read would still be the old one.
        ticket.lotSize = -1;
    }
    EXPECT_EQ(ticket.maxQty, 3000);
    EXPECT_EQ(ticket.openCloseExchange, "SEHK");
    QString exchange;
    ticket.GetExch(exchange);
    EXPECT_EQ(exchange, "SEHK");
    // The tick table comes once its own item has loaded: nothing first, then the table.
    ASSERT_TRUE(
        kx2test::waitUntil([&] { return !ticket.tables.isEmpty() && ticket.tables.last(); }));
    EXPECT_EQ(ticket.tables.first(), nullptr);
    EXPECT_EQ(ticket.tables.last()->TableId, "SPREAD_SEHK_1");
    EXPECT_FALSE(ticket.FIsBondPrice);

    // A bond: its own denominator, or the preference's.
    for (int preference : {-1, 8}) {
        // With -1 the denominator is the bond's own, 32 for this one; any other value seen here,
        // 8, takes its place.
        pref("BondPriceDenominator", QString::number(preference));
        ticket.InitConfig();
        ticket.SubscribeSymbol("101901");
        ASSERT_TRUE(kx2test::waitUntil([&] { return ticket.FIsBondPrice; }));
        EXPECT_EQ(ticket.FBondDenominator, preference == -1 ? 32 : 8);
        // Cleared by hand so that the second round waits for a new delivery and does not pass on
        // the flag the first one set.
        ticket.FIsBondPrice = false;
    }
    // SymbolNameLanguage T without a traditional name falls back to attribute 21.
    pref("SymbolNameLanguage", "T");
    ticket.UpdateEntryPreference();
    ticket.SubscribeSymbol("HSIZ4");
    ASSERT_TRUE(kx2test::waitUntil([&] { return ticket.name == "HANG SENG INDEX DEC"; }));

    // A symbol nobody knows yet calls nothing before its first data.
    const int before = ticket.symbolCalls;
    ticket.SubscribeSymbol("MHIZ4");
    // No events have been processed since the subscription, so a call counted here could only come
    // from the ticket handing on an empty image by itself.
    EXPECT_EQ(ticket.symbolCalls, before);
    ASSERT_TRUE(kx2test::waitUntil([&] { return ticket.symbolCalls > before; }));
    EXPECT_EQ(ticket.lotSize, 1);

    QString valid;
    // Short numbers are filled with zeros to five digits, so 5 becomes 00005; a number already
    // longer, such as 123456, stays as typed.
    ticket.GetValidSymbol("5", valid);
    EXPECT_EQ(valid, "00005");
    ticket.GetValidSymbol("123456", valid);
    EXPECT_EQ(valid, "123456");
    EXPECT_FALSE(TKx2OrderEntryBaseFrm::SymbolEditKeyPress(u'#'));
    EXPECT_TRUE(TKx2OrderEntryBaseFrm::SymbolEditKeyPress(u'/'));
}

TEST_F(TicketFixture, PriceMultiplierOfTheSymbolsStaticData) {
    LoopbackFeed feed;
    TsubItem* item = feed.mgr->SymbolOfStatic("510050");
    // Attribute 1504 is the price multiplier. The edit shows the price times it and divides on
    // reading: 1.5 typed reads as 0.015, which is a multiplier of 100. The edit is given only the
    // symbol's name and looks the rest up, so the static data must have come before it is used.
    ASSERT_TRUE(kx2test::waitUntil([&] { return !item->getValue(1504).isEmpty(); }));
    TPriceEntryEdit edit;
    edit.Rules().Symbol = "510050";
    edit.setText("1.5");
    EXPECT_DOUBLE_EQ(edit.GetValue(), 0.015);
    edit.SetValue(0.015);
    EXPECT_EQ(edit.text(), "1.5");
}

// --- depth panel ---

TEST_F(TicketFixture, DepthPanelShowsLevelsTradesAndHandsPricesOver) {
    LoopbackFeed feed;
    show();
    // Gone before the feed's items.
    auto owned = std::make_unique<TKx2EntryPriceDepthFrm>(&host);
    // The panel has two owners, the host as parent and this pointer. Deleting it through the
    // pointer takes it off the host's list of children, so it is not deleted twice.
    TKx2EntryPriceDepthFrm* panel = owned.get();
    panel->show();
    panel->InitializeFrame();
    struct Hand {
        int attr;
        bool withQty;
    };
    QList<Hand> handed;
    panel->OnSelectPrice = [&](TsubItem*, int attr, int, bool q) { handed.append({attr, q}); };
    panel->SetSymbol("MHIZ4");
    ASSERT_TRUE(kx2test::waitUntil([&] { return panel->Item() && panel->Item()->state == 1; }));
    rt::TStringGrid* grid = panel->sagPriceDepth;
    // Row 0 is the header and rows 1 to 5 are the levels. Column 0 holds the bid size, 1 the bid
    // price, 2 the ask price and 3 the ask size; columns 4 and 5 hold a trade's price and
    // quantity, unrelated to the level in the same row.
    EXPECT_EQ(grid->Cells(0, 1), "3");
    EXPECT_EQ(grid->Cells(1, 1), "19,812");
    EXPECT_EQ(grid->Cells(2, 5), "19,819");
    EXPECT_EQ(grid->Cells(3, 5), "5");
    EXPECT_EQ(panel->edtOpen->text(), "19,790");
    EXPECT_EQ(panel->edtChange->text(), "54(+0.27%)");
    const int listeners = panel->Item()->listenerCount();
    panel->SetSymbol("MHIZ4");  // the same symbol: nothing is dropped or opened
    EXPECT_EQ(panel->Item()->listenerCount(), listeners);
    EXPECT_EQ(grid->Cells(0, 1), "3");

    // Trades of the ticker, newest in row 1; a repeated key adds nothing.
    for (int round = 0; round < 3; ++round)
        feed.mds.sendUpdates();
    // The trades join the ticker as they come; its cells show them when the frame ends.
    ASSERT_TRUE(kx2test::waitUntil(
        [&] { return panel->Tickers().size() == 3 && !panel->FrameRunning(); }));
    EXPECT_EQ(grid->Cells(4, 1), "19,815");
    EXPECT_EQ(grid->Cells(5, 1), "4");
    EXPECT_EQ(grid->Cells(4, 3), "19,816");
    // T0003 is already in the ticker, so this line is dropped although its quantity is 9. T0004 to
    // T0006 would then make six trades; the ticker keeps five, so T0001 falls out and T0002 is the
    // oldest left.
    feed.mds.pushUpdate("MHIZ4", "3|19815|110|09:15:10  9   19815 T0003 A|");
    for (int i = 4; i <= 6; ++i)
        feed.mds.pushUpdate("MHIZ4", "110|09:16:0" + QByteArray::number(i) + "  " +
                                         QByteArray::number(i) + "   1980" + QByteArray::number(i) +
                                         " T000" + QByteArray::number(i) + " A|");
    ASSERT_TRUE(kx2test::waitUntil(
        [&] { return panel->Tickers().last().Key == "T0006" && !panel->FrameRunning(); }));
    EXPECT_EQ(panel->Tickers().size(), 5);
    EXPECT_EQ(panel->Tickers().first().Key, "T0002");
    EXPECT_EQ(grid->Cells(5, 1), "6");

    // A size cell hands its level over with the quantity; a trade cell is refused.
    auto click = [&](int col, int row) {
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(col, row).center());
    };
    click(3, 3);
    ASSERT_EQ(handed.size(), 1);
    // The size cell of the third ask level hands over 92, the attribute of that level's price. The
    // size itself is only announced by the flag.
    EXPECT_EQ(handed[0].attr, 92);
    EXPECT_TRUE(handed[0].withQty);
    click(4, 2);
    EXPECT_EQ(handed.size(), 1);
    click(1, 0);  // the header
    EXPECT_EQ(handed.size(), 1);

    // Auto Price: a bid level keeps flowing over with every update; a size cell does not.
    click(1, 2);
    EXPECT_EQ(handed.last().attr, 81);
    EXPECT_FALSE(handed.last().withQty);
    panel->chkAutoPrc->setChecked(true);
    // Counted after the box is ticked, so it makes no difference whether ticking it hands a price
    // over by itself.
    const int after = int(handed.size());
    feed.mds.pushUpdate("MHIZ4", "81|19800|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return handed.size() == after + 1; }));
    EXPECT_EQ(handed.last().attr, 81);
    click(0, 2);
    const int sized = int(handed.size());
    feed.mds.pushUpdate("MHIZ4", "81|19801|");
    // The wait is for the grid to show the new price. Without that proof that the update has
    // arrived, an unchanged count would say nothing.
    ASSERT_TRUE(kx2test::waitUntil([&] { return grid->Cells(1, 2) == "19,801"; }));
    EXPECT_EQ(handed.size(), sized);

    // "Chg" against the previous close.
    const struct {
        const char* pairs;
        const char* change;
    } changes[] = {{"31|10|3|10.5|", "0.5(+5%)"}, {"3|9.5|", "-0.5(-5%)"}, {"31||", ""}};
    // Attribute 31 is the previous close and 3 the last price. 10.5 against 10 gives 0.5 and +5%.
    // The second update carries only the last, so 9.5 is measured against the close still held,
    // and once the close is emptied no change is shown.
    for (const auto& c : changes) {
        feed.mds.pushUpdate("MHIZ4", c.pairs);
        ASSERT_TRUE(kx2test::waitUntil([&] { return panel->edtChange->text() == c.change; }))
            << c.pairs << " gave " << panel->edtChange->text().toStdString();
    }
}

// The ticker's fields are cut from plain texts where they stand: every text must give the
// fields the comma-text reading of its collapsed blanks gives.
TEST(DepthPanelTicker, FieldsAreThoseOfTheCommaTextReading) {
    // Besides a regular line there are the texts on which a cutter that looks for blanks alone
    // could go astray: blanks at either end, a tab, a comma inside a field, quotes, a line that
    // stops early, an empty one, a non-breaking space and a line end.
    const char* const texts[] = {
        "09:15:01  2   19820 T0101 A",
        "  09:15:01 2 19820 T0101 A  ",
        "09:15:01\t2   19820 T0101 A",
        "09:15:01  2,5   19820 T0101 A",
        "09:15:01  \"2 3\"   19820 T0101 A",
        "09:15:01",
        "",
        "   ",
        "09:15:01  2   19820 T0101\u00a0A",
        "09:15:01  2   19820 T0101 A\n",
    };
    for (const char* text : texts) {
        // The expected fields are worked out by the longer way and not written down, so the two
        // readings are compared even where the result is hard to foresee.
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(TickerFields(t), rt::splitCommaText(RemoveSpace(t).replace(u' ', u',')))
            << text;
    }
}

// A shown depth panel on a symbol.
std::unique_ptr<TKx2EntryPriceDepthFrm> openDepthPanel(QWidget* host, const char* symbol) {
    // Returns without waiting. On a symbol new to the manager the caller has to wait for the
    // item's state to become 1; on one that is already live the figures are there at once.
    auto panel = std::make_unique<TKx2EntryPriceDepthFrm>(host);
    panel->show();
    panel->InitializeFrame();
    panel->SetSymbol(QString::fromLatin1(symbol));
    return panel;
}

// The texts of the panel's first columns of levels, then of its figures below.
QStringList depthPanelTexts(TKx2EntryPriceDepthFrm* p, int cols) {
    // The texts come row by row, so the cell at a row and column has the index (row - 1) * cols +
    // column, and the seven figures follow the grid. The burst test counts on this order to tell
    // the trade cells from the others.
    QStringList shown;
    for (int row = 1; row <= 5; ++row) {
        for (int col = 0; col < cols; ++col)
            shown << p->sagPriceDepth->Cells(col, row);
    }
    for (QLineEdit* e :
         {p->edtOpen, p->edtClose, p->edtHigh, p->edtLow, p->edtChange, p->edtVolume, p->edtTrn})
        shown << e->text();
    return shown;
}

TEST_F(TicketFixture, DepthPanelAfterPartialUpdatesShowsWhatAFreshPanelShows) {
    LoopbackFeed feed;
    show();
    auto make = [&] { return openDepthPanel(&host, "MHIZ4"); };
    auto busy = make();
    ASSERT_TRUE(kx2test::waitUntil([&] { return busy->Item() && busy->Item()->state == 1; }));
    // Each update carries a few figures; the close moves the change of an untouched last.
    // Prices come back to values shown before, once after the static image's multiplier
    // moved every price: a price text kept by its value must follow.
    for (const char* pairs : {"1|19820|16|7|", "31|19700|", "92|19830|62|9|", "1|19812|",
                              "1|19820|82|19812|"})
        feed.mds.pushUpdate("MHIZ4", pairs);
    ASSERT_TRUE(kx2test::waitUntil([&] { return busy->sagPriceDepth->Cells(1, 1) == "19,820"; }));
    TsubItem* staticImage = TsubMgr::last()->SymbolOfStatic("MHIZ4");
    ASSERT_NE(staticImage, nullptr);
    // The multiplier is changed directly in the static image, and the next update makes the panel
    // use it: the price sent is 19812 and the cell shows 198,120. A text kept because its raw
    // value had been shown before would still say 19,812.
    staticImage->setValue(1504, "10");
    feed.mds.pushUpdate("MHIZ4", "1|19812|81|19820|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return busy->sagPriceDepth->Cells(1, 1) == "198,120"; }));
    EXPECT_EQ(busy->sagPriceDepth->Cells(1, 2), "198,200");
    // The prices the multiplier was taken away from are shown anew by the update carrying them.
    staticImage->setValue(1504, "");
    feed.mds.pushUpdate("MHIZ4", "1|19812|81|19820|17|16000|38|5|");
    // edtTrn is filled from attribute 38, the last pair of this update, so its new text is taken
    // as the sign that the other figures are in as well.
    ASSERT_TRUE(kx2test::waitUntil([&] { return busy->edtTrn->text() == "5"; }));
    auto fresh = make();
    // Four columns leave the trades out, as a fresh panel cannot know those that came before it
    // was opened.
    const auto texts = [](TKx2EntryPriceDepthFrm* p) { return depthPanelTexts(p, 4); };
    EXPECT_EQ(texts(busy.get()), texts(fresh.get()));
    EXPECT_EQ(busy->sagPriceDepth->Cells(1, 1), "19,812");
    // Back on a symbol already live: its last update carried a few figures, the panel shows all.
    busy->SetSymbol("101901");
    // Nothing is waited for after the two calls. The figures have to come from the image the
    // manager holds for MHIZ4, which the other panel is still following, and not from a new
    // update.
    busy->SetSymbol("MHIZ4");
    EXPECT_EQ(texts(busy.get()), texts(fresh.get()));
}

// Updates arriving faster than a frame: the first shows at once, the rest are formatted
// together when the frame ends, and then the panel shows what a fresh panel shows, with
// every trade of the burst in its ticker.
TEST_F(TicketFixture, DepthPanelShowsABurstOnceAFrameAndKeepsEveryTrade) {
    LoopbackFeed feed;
    show();
    auto make = [&] { return openDepthPanel(&host, "MHIZ4"); };
    auto busy = make();
    ASSERT_TRUE(kx2test::waitUntil([&] { return busy->Item() && busy->Item()->state == 1; }));
    // The frame the image started ends with nothing more to show.
    ASSERT_TRUE(kx2test::waitUntil([&] { return !busy->FrameRunning(); }));
    // Six trades are spread over nine updates, and the bid goes from 19820 over 19818 to 19817.
    // Only the first update may show before the frame ends, so the later bids and the ask of 19822
    // have to wait for it.
    const char* const burst[] = {
        "1|19820|16|7|110|09:20:01  2   19820 T0101 A|",
        "2|19822|19|3|",
        "110|09:20:02  1   19821 T0102 A|3|19821|17|16000|",
        "81|19819|51|4|31|19700|",
        "110|09:20:03  5   19822 T0103 A|",
        "1|19818|110|09:20:04  3   19818 T0104 A|",
        "92|19830|62|9|110|09:20:05  4   19830 T0105 A|",
        "110|09:20:06  6   19819 T0106 A|3|19819|38|5|",
        "1|19817|82|19812|",
    };
    // The messages go straight into the manager and not through the socket. All nine are therefore
    // handled without a return to the event loop, and the end of the frame cannot fall between two
    // of them.
    for (const char* pairs : burst)
        feed.mgr->processDDSMessage(feed.client->GetClientSocket(),
                                    QByteArray("update|MHIZ4|") + pairs);
    rt::TStringGrid* grid = busy->sagPriceDepth;
    EXPECT_EQ(grid->Cells(1, 1), "19,820") << "the burst's first update shows at once";
    EXPECT_EQ(grid->Cells(2, 1), "19,815") << "the rest wait for the frame's end";
    ASSERT_TRUE(kx2test::waitUntil([&] { return grid->Cells(1, 1) == "19,817"; }));
    auto fresh = make();
    const auto texts = [](TKx2EntryPriceDepthFrm* p) { return depthPanelTexts(p, 6); };
    QStringList keys;
    for (const TTickerData& trade : busy->Tickers())
        keys << trade.Key;
    // T0101 was pushed out by the sixth trade. Row 1 shows the newest, T0106 at 19,819, and row 5
    // the oldest one left, T0102 with quantity 1.
    EXPECT_EQ(keys, (QStringList{"T0102", "T0103", "T0104", "T0105", "T0106"}));
    EXPECT_EQ(grid->Cells(4, 1), "19,819");
    EXPECT_EQ(grid->Cells(5, 5), "1");
    // A fresh panel knows only the last trade: the level and figure cells must agree.
    const QStringList busyTexts = texts(busy.get()), freshTexts = texts(fresh.get());
    for (int i = 0; i < busyTexts.size(); ++i) {
        // With six columns the first 30 texts are the grid, and a remainder of 4 or 5 marks a
        // trade cell. Index 10, row 2 column 4, is passed over; from index 30 on come the figures,
        // which must agree.
        const bool tradeCell = i < 30 && i % 6 >= 4;
        if (!tradeCell)
            EXPECT_EQ(busyTexts[i].toStdString(), freshTexts[i].toStdString()) << i;
    }
}

TEST_F(TicketFixture, DepthPanelDoubleClickStyleAndReferencePrice) {
    LoopbackFeed feed;
    // With this preference on, a single click hands nothing over and the double click does it
    // instead; the earlier panel test, which does not set it, gets its prices from single clicks.
    // It is written before InitializeFrame.
    pref("CopyPriceTessaline", "Y");
    pref("MktDataColorStyle", "1");
    show();
    auto owned = std::make_unique<TKx2EntryPriceDepthFrm>(&host);
    TKx2EntryPriceDepthFrm* panel = owned.get();
    panel->show();
    panel->InitializeFrame();
    QList<int> handed;
    panel->OnSelectPrice = [&](TsubItem*, int attr, int, bool) { handed << attr; };
    panel->SetSymbol("101901");  // a bond without... its close is there
    ASSERT_TRUE(kx2test::waitUntil([&] { return panel->ReferencePrice() > 0; }));
    EXPECT_DOUBLE_EQ(panel->ReferencePrice(), 99.4921875);
    // The image carries neither a last price (3) nor a previous close (31), and the panel must
    // still find a reference price above zero. It is given to the simulator before the panel asks
    // for the symbol.
    feed.mds.setImage("NOCLOSE", "0|NOCLOSE|1|5|2|6|133|5.5|20|SEHK|");
    panel->SetSymbol("NOCLOSE");
    ASSERT_TRUE(kx2test::waitUntil([&] { return panel->ReferencePrice() > 0; }));
    EXPECT_DOUBLE_EQ(panel->ReferencePrice(), 5.5);
    rt::TStringGrid* grid = panel->sagPriceDepth;
    const QPoint bid = grid->CellRect(1, 1).center();
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, bid);
    EXPECT_TRUE(handed.isEmpty());
    QTest::mouseDClick(grid, Qt::LeftButton, Qt::NoModifier, bid);
    EXPECT_EQ(handed, QList<int>{1});
    // The header is no price cell for the double click either, so the list keeps its single entry.
    QTest::mouseDClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(1, 0).center());
    EXPECT_EQ(handed, QList<int>{1});
}

// --- account field ---

TEST_F(TicketFixture, AccountFieldDotCommandsShortcutsAndChecks) {
    accounts();
    show();
    auto* edit = new TAccountEdit(&host);
    edit->setGeometry(10, 10, 120, 24);
    edit->show();
    auto* other = new QLineEdit(&host);
    other->setGeometry(10, 200, 100, 24);
    other->show();
    int exits = 0;
    edit->OnExit = [&](QObject*) { ++exits; };
    // Moving the focus to the other field is what sets off the resolving and the check. Both
    // happen within the setFocus call, so the text returned is already the resolved one.
    auto leaveWith = [&](const QString& text) {
        edit->setFocus();
        edit->setText(text);
        other->setFocus();
        return edit->text();
    };
    kx2test::DialogAnswerer dialogs;
    dialogs.setAnswer([](const rt::DialogRequest&) { return int(rt::mrOk); });
    const struct {
        const char* typed;
        const char* result;
        bool invalid;
    } cases[] = {
        {"A100", "A100", false}, {"a200", "A200", false}, {"77", "A101", false},
        {"Q100", "A100", false}, {"B1", "B1", false},     {"99", "X1", true},
        {"X1", "X1", true},      {"NOPE", "NOPE", true},  {"A1|10|X", "A1|10|X", true},
        {"", "", false},
    };
    // The text is resolved before it is checked, and the resolved text stays in the field even
    // when it is refused: 99 becomes X1 and then gets the box. Small letters are raised, as a200
    // shows. An empty field is left without a box.
    for (const auto& c : cases) {
        const int before = dialogs.count();
        EXPECT_EQ(leaveWith(c.typed), c.result) << c.typed;
        EXPECT_EQ(dialogs.count() - before, c.invalid ? 1 : 0) << c.typed;
        if (c.invalid) {
            EXPECT_EQ(dialogs.lastText(), "Account Invalid.");
            EXPECT_EQ(dialogs.requests().last().caption, "System Alert");
        }
    }
    // OnExit runs only when the field is left with an accepted text. Of the ten rows four are
    // refused, which leaves six, the empty one among them.
    EXPECT_EQ(exits, 6);

    // ".." puts back the account of the last submit; "..." clears unless told not to.
    edit->setText("A101");
    edit->SaveAccountId();
    EXPECT_EQ(leaveWith(".."), "A101");
    EXPECT_EQ(leaveWith("..."), "");
    // With the flag off, "..." is no command any more but a text like any other, so it is checked
    // as an account, refused with one box and left standing.
    edit->NeedToForceClear = false;
    const int before = dialogs.count();
    EXPECT_EQ(leaveWith("..."), "...");
    EXPECT_EQ(dialogs.count(), before + 1);
    edit->NeedToForceClear = true;

    // No box while a desktop layout restores its windows.
    TKx2ApplicationProfile::GetInstance().LayoutRestoring = true;
    const int quiet = dialogs.count();
    leaveWith("NOPE");
    EXPECT_EQ(dialogs.count(), quiet);
    // The application profile is shared by the whole program. Left on, this flag would silence the
    // box for whatever is checked after it.
    TKx2ApplicationProfile::GetInstance().LayoutRestoring = false;
    edit->clear();
    // The counter dies with this scope, the edit only with the fixture's host.
    edit->OnExit = nullptr;
}

// A batch or bulk action resolves its rows' accounts with one reading of the prefix table;
// every text comes out as the account field's own resolution makes it.
TEST_F(TicketFixture, OneActionsAccountsResolveAsEachAloneWithOneReadingOfThePrefixes) {
    accounts();
    db->addRow("acprefix", {{"code", "QQ"}, {"prefix", "B"}});  // "Q" comes first and wins
    db->addRow("acprefix", {{"code", "Z"}, {"prefix", "A1"}});
    const struct {
        const char* typed;
        const char* account;
        bool valid;
    } cases[] = {
        {"Q100", "A100", true},  {"A100", "A100", true}, {" Q101 ", "A101", true},
        {"77", "A101", true},    {"Q200", "A200", true}, {"Z00", "A100", true},
        {"QQ1", "AQ1", false},   {"99", "X1", false},    {"M1", "M1", false},
        {"Q1|X", "Q1|X", false}, {"", "", false},        {"Q100", "A100", true},
    };
    AccountResolution::TResolvedOnce action;
    // Each text is resolved once alone and once within the action, and both must agree. "Q" is
    // found before "QQ", so QQ1 becomes AQ1, which is no account. Blanks around Q101 are dropped,
    // while "Q1|X" is left as typed and refused. Q100 comes twice to show that a repeated text
    // gives the same answer within one action.
    for (const auto& c : cases) {
        QString alone = QString::fromLatin1(c.typed);
        QString inAction = alone;
        EXPECT_EQ(AccountResolution::ResolveAndCheck(alone), c.valid) << c.typed;
        EXPECT_EQ(alone, c.account) << c.typed;
        EXPECT_EQ(action.ResolveAndCheck(inAction), c.valid) << c.typed;
        EXPECT_EQ(inAction, c.account) << c.typed;
    }
    // A row added while the action runs is for the next action.
    db->addRow("acprefix", {{"code", "K"}, {"prefix", "A"}});
    QString during = QStringLiteral("K100");
    EXPECT_FALSE(action.ResolveAndCheck(during));
    EXPECT_EQ(during, "K100");
    QString next = QStringLiteral("K100");
    // A new object reads the prefix table again and finds the K row, which the running action did
    // not have.
    EXPECT_TRUE(AccountResolution::TResolvedOnce().ResolveAndCheck(next));
    EXPECT_EQ(next, "A100");
}

TEST_F(TicketFixture, AccountSearchListsMatchesAndTheKeysPickThem) {
    accounts("AccountSearch=Y\nAccountSearchCount=51\n");
    show();
    auto* edit = new TAccountEdit(&host);
    edit->setGeometry(10, 10, 120, 24);
    edit->show();
    // The configured 51 is not taken as it stands; the count in use is 5.
    EXPECT_EQ(edit->AccountSearchCount(), 5);
    edit->setFocus();
    QTest::keyClicks(edit, "a1");
    ASSERT_TRUE(edit->SearchBox()->isVisible());
    QStringList shown;
    for (int i = 0; i < edit->SearchBox()->count(); ++i)
        shown << edit->SearchBox()->item(i)->text();
    EXPECT_EQ(shown, (QStringList{"A100", "A101"}));
    // The first Down picks the first match, Down on the last goes round to the first, and Up on
    // the first goes round to the last. Putting a pick into the field must not start a new search:
    // with A100 as the search text the list would shrink and A101 could no longer be reached.
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "A100");
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "A101");
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "A100");
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "A101");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit->SearchBox()->isVisible());
    edit->clear();
    // No account matches, so the list stays hidden and is not opened empty.
    QTest::keyClicks(edit, "Z");
    EXPECT_FALSE(edit->SearchBox()->isVisible());
}

TEST_F(TicketFixture, PickerOpensOnTheDotAndFillsTheField) {
    accounts();
    show();
    auto* edit = new TAccountEdit(&host);
    edit->setGeometry(10, 10, 120, 24);
    edit->show();
    int browsed = 0;
    edit->OnBrowse = [&](QObject*) { ++browsed; };
    // Set up before the keys below, because the picker opens while the Tab is being handled and
    // the field is already filled when that call returns. The steps inside have to run in between.
    kx2test::whenShown("AccountListView", [](QWidget* window) {
        // Every user's accounts, sorted by id by a click on its header, then a jump to "B".
        auto* frame = window->findChild<TKx2AccountListViewFrm*>();
        // Index 0 is "<Show All>". The change handler is called by hand because QComboBox
        // announces no change when the index set is already the current one.
        frame->comboUserSelect->setCurrentIndex(0);
        frame->comboUserSelectChange();
        QTest::mouseClick(frame->gridAccountList, Qt::LeftButton, {},
                          frame->gridAccountList->CellRect(0, 0).center());
        QTest::keyClicks(frame->edtAccountEntry, "B");
        QTest::keyClick(frame->edtAccountEntry, Qt::Key_Return);
    });
    edit->setFocus();
    // The dot alone opens nothing; it is leaving the field with it that brings up the picker, and
    // OnBrowse is counted once for that.
    QTest::keyClicks(edit, ".");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->text(), "B1");
    EXPECT_EQ(browsed, 1);
    ASSERT_TRUE(TAccountListView::Existing());
    EXPECT_EQ(TAccountListView::Existing()->windowTitle(), "Account Explorer");
    // The next opening keeps the user chosen and starts with an empty search.
    TAccountListView::Existing()->RefreshData();
    // All five accounts are listed, X1 among them, although the account field would refuse it: the
    // picker's list is wider than what the check accepts.
    EXPECT_EQ(TAccountListView::Existing()->Frame()->ShownCount(), 5);
    EXPECT_EQ(TAccountListView::GetInstance().Frame()->edtAccountEntry->text(), "");
    EXPECT_EQ(TAccountListView::Existing()->Frame()->comboUserSelect->currentText(), "<Show All>");
}

TEST_F(TicketFixture, DefaultAccountFillsAnEmptyShownFieldOnce) {
    accounts();
    pref("EnableDefaultAccount", "Y");
    show();
    auto* edit = new TAccountEdit(&host);
    // The default is filled in only for a field that asks for it, with the preference on as well.
    // The account is the profile's DummyAccount, A100 from SetUp.
    edit->SupportDefaultAccount = true;
    edit->show();
    TKx2EventMgr::GetInstance()->DispatchOnFormShown(&host);
    EXPECT_EQ(edit->text(), "A100");
    // Once the user has emptied the field, showing the form again must not put the account back.
    edit->clear();
    TKx2EventMgr::GetInstance()->DispatchOnFormShown(&host);
    EXPECT_EQ(edit->text(), "");
}

// AE-Mode asks the order server for an account it has not seen: the field accepts the id
// while the answer is pending, then the answer finds it or the field refuses it.
TEST_F(TicketFixture, OnDemandAccountPendingThenFoundOrMissing) {
    env.configure("InitialAcctModel=0\n");
    TKx2ApplicationProfile::GetInstance().Mode = 2;
    auto profile = std::make_unique<TUserProfile>("U1", "pw");
    // U7 takes the place of U2 as member, since D1, the account the server knows, belongs to U7.
    TUserProfile::MemberListToHashList(profile->MemberList, "U7", "U1");
    TUserProfile::setInstance(std::move(profile));
    testpeer::OrderServerSimulator server{orderServerFixture()};
    server.sessionValid = [](const QString& user, const QString&) { return user == "U1"; };
    ASSERT_TRUE(server.listen());
    orderITS its;
    zubServiceClient client(nullptr, "127.0.0.1", server.its().port(), true);
    client.SetKeepAlive(false);
    // The client is attached before it connects, so the connection is already its's to verify when
    // it comes up. No account can be asked for until Verified is set.
    its.attachClient(&client, true);
    orderITS::SetInstance(&its);
    TAccountModel::SetInstance(nullptr);
    TAEAccountModel model;
    TAccountModel::SetInstance(&model);
    // Declared after the model, the client and the server, so it is destroyed before them and
    // takes the global pointers away first, also when an ASSERT leaves the test early. The edit
    // belongs to the host and outlives them all.
    struct Unbind {
        ~Unbind() {
            TAccountModel::SetInstance(nullptr);
            orderITS::SetInstance(nullptr);
        }
    } unbind;
    client.Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return its.Verified; }));

    show();
    auto* edit = new TAccountEdit(&host);
    edit->setGeometry(10, 10, 120, 24);
    edit->show();
    auto* other = new QLineEdit(&host);
    other->setGeometry(10, 200, 100, 24);
    other->show();
    const struct {
        const char* account;
        bool found;
    } cases[] = {{"D1", true}, {"D9", false}};
    for (const auto& c : cases) {
        kx2test::DialogAnswerer dialogs;
        dialogs.setAnswer([](const rt::DialogRequest&) { return int(rt::mrOk); });
        edit->setFocus();
        edit->setText(c.account);
        other->setFocus();
        EXPECT_EQ(dialogs.count(), 0) << c.account;  // still loading: accepted
        // Second is true while the answer is pending and First tells whether the account was
        // found. The pointer is read again after the answer, so the entry has to be updated where
        // it stands and not replaced.
        const TAccountLoadedInfo* asked = model.RequestedAccounts.Get(c.account);
        ASSERT_TRUE(asked) << c.account;
        ASSERT_TRUE(kx2test::waitUntil([&] { return !asked->Second; })) << c.account;
        EXPECT_EQ(asked->First, c.found) << c.account;
        // Checking again is what brings the refusal: D9 was accepted while pending and gets its
        // box only now, whereas D1 passes without one.
        EXPECT_EQ(edit->ValidateAccountId(), c.found) << c.account;
        EXPECT_EQ(dialogs.texts(), c.found ? QStringList() : QStringList{"Account Invalid."})
            << c.account;
        const QByteArray query =
            "ITS|customquery|457|LoadUserAccounts|10|" + QByteArray(c.account) + "|13||";
        // Exactly one query for each account over the whole session: the second check must use the
        // answer already held and not ask the server again, even for the account that was not
        // found.
        EXPECT_EQ(server.its().allLines().count(query), 1) << c.account;
    }
    // The answer has entered D1 in the model under its owner U7, while the failed request for D9
    // leaves no account behind.
    ASSERT_TRUE(model.Accounts.Get("D1"));
    EXPECT_EQ(model.Accounts.Get("D1")->UserID, "U7");
    EXPECT_FALSE(model.Accounts.Contains("D9"));
}

}  // namespace entryticket
