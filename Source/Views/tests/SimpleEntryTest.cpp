// The simple futures ticket as an internet client meets it: opened from the registry, the
// instrument picked in the cascading lists fed by the market-data simulator on loopback, and
// the orders written by the order action service to a recording handler.
#include "AccountTestSupport.h"
#include "DialogAnswerer.h"
#include "ErrorStr.h"
#include "FireChangeSimpleOrderForm.h"
#include "GlobalSelection.h"
#include "KX2ComboBox.h"
#include "KX2SimpleEntryView.h"
#include "MarketViewSupport.h"
#include "Kx2FunctionRegistry.h"
#include "MdsSimulator.h"
#include "OrderActionControl.h"
#include "OrderEntryShared.h"
#include "OrderFlagBits.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "RegisteredFrames.h"
#include "SimulatedFeed.h"
#include "SpreadCollection.h"
#include "SymbolHistoryEdit.h"
#include "UserProfile.h"
#include "WaitUntil.h"
#include "eButton.h"
#include "rtAction.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubServiceClient.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The rights open() grants unless a test passes its own. The OE entries unlock single order types
// and the GTC validity, while a limit order needs none of them.
const QStringList kSimpleRights = {
    "HKFETrade", "FuturesSimplifyEntry", "OEMarketOrder", "OEStopL", "OEStopM", "OEFOK",
    "OEFAK",     "OEGoodtillCancel"};

// Takes an order from the picked contract to the written line. open() builds settings, session,
// feed and ticket, pick() walks the cascading lists, and a click on the ticket makes the order
// service write a line that lands in sent, where field() and word() take it apart. The service,
// the session and the profile are shared instances, so they must be set before the ticket opens
// and may be cleared only once it is gone.
class SimpleEntry : public ::testing::Test {
protected:
    void SetUp() override {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        // Stands in for the connection. Returning true reports each line as sent, so the ticket
        // carries on as after a successful submit.
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << QString::fromLatin1(data);
            return true;
        };
        // The shared instance points at a member of this fixture, so TearDown has to clear it
        // before the fixture dies.
        TOrderActionControl::SetInstance(&service);
        // A1 is also the account open() adds to the model, and the written orders are expected to
        // carry it in field 10.
        TGlobalSelection::GetInstance().setValue(10, "A1");
    }
    void TearDown() override {
        // The ticket is closed before the shared objects are taken away, so nothing it does while
        // closing meets a cleared instance.
        ticket.reset();
        TGlobalSelection::GetInstance().setValue(10, "");
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
        TKx2ApplicationProfile::GetInstance().Mode = 0;
    }
    ~SimpleEntry() override {
        // Runs after TearDown, when the ticket is already gone. The shared spread collection is
        // reset first, then the manager, and the client last.
        TSpreadCollection::ResetInstance();
        mgr.reset();
        client.reset();
    }
    // An i-Mode ticket over these CLIENT APP lines and rights, fed by the simulator.
    void open(const QByteArray& clientApp = {}, const QStringList& rights = kSimpleRights) {
        // A test may call open() several times, and the old ticket must not live on while settings
        // and rights change.
        ticket.reset();
        accounts.configure(clientApp);
        accounts.model->add(QStringLiteral("A1"));
        // The ticket keeps its entry after a submit, so one pick serves several orders.
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "ClearOrd", "N");
        TKx2ApplicationProfile::GetInstance().Mode = 1;
        auto session = std::make_unique<FakeSessionModel>();
        // The login matches the user of the profile set in SetUp. The session has to be complete
        // here, because ownership passes on two lines further down.
        session->setLogin("U1", "pw");
        session->grant(rights);
        TKx2BaseSessionModel::SetInstance(std::move(session));
        // The feed is connected once per test. A second open() keeps the manager and the data that
        // has already arrived.
        if (!mgr)
            kx2test::connectSimulatedFeed(mds, client, mgr);
        // The ticket is created through the registry by its name, so every test also depends on
        // its registration.
        ticket = kx2test::openRegistered<TKx2SimpleEntryFrm>("SimpleFutureEntry", 320, 285);
        ASSERT_TRUE(ticket);
    }
    // Gives the rows in display order, so the comparisons check the order as well as the content.
    static QStringList items(QComboBox* box) {
        QStringList all;
        for (int i = 0; i < box->count(); ++i)
            all << box->itemText(i);
        return all;
    }
    // Exchange, underlyer and contract picked as the user does, the contract's data arrived.
    void pick(const QString& exchange, const QString& underlyer, const QString& symbol) {
        ticket->cbExchange->setEditText(exchange);
        // Setting the text alone does not move the cascade on in these tests, so each step is
        // called by hand after its box is filled.
        ticket->ExchangeStep();
        // The next list is filled by answers from the simulator and stays empty until they arrive,
        // so it has to be awaited before anything is chosen from it.
        ASSERT_TRUE(kx2test::waitUntil([&] { return ticket->cbUnderlyer->count() > 0; }));
        ticket->cbUnderlyer->setEditText(underlyer);
        ticket->UnderlyerStep();
        // Waits for the wanted contract itself, not just for some row, because the list may still
        // be filling or hold the rows of an earlier pick.
        ASSERT_TRUE(kx2test::waitUntil([&] { return ticket->SymbolItems().contains(symbol); }));
        ticket->edSymbol->setSymbol(symbol);
        ticket->SymbolStep();
        TsubItem* item = mgr->findItem(symbol);
        ASSERT_NE(item, nullptr);
        // Prices are needed by the tests that follow: the hot keys take theirs from the best bid
        // and ask, and the stop direction needs a reference price.
        ASSERT_TRUE(kx2test::waitUntil([&] { return item->state == 1; }));
    }
    void chooseType(const QString& code) {
        // An unknown code gives index -1, which leaves no type selected. The price fields are
        // refreshed afterwards because the type decides which of them are enabled.
        ticket->cbOrderType->setCurrentIndex(int(ticket->TypeCodes().indexOf(code)));
        ticket->UpdatePriceFields();
    }
    static QString field(const QString& line, int tag) {
        // An internet client's commands travel behind "ORD|".
        const QStringList f = line.split(u'|');
        for (int i = f.value(0) == QLatin1String("ORD") ? 2 : 1; i + 1 < f.size(); i += 2)
            if (f.at(i) == QString::number(tag))
                return f.at(i + 1);
        // A missing tag gives an empty string. It compares equal to "" and converts to 0, so
        // checks for no stop or no price pass whether the field is absent or empty.
        return {};
    }
    // A missing or unreadable field counts as 0, meaning no flags.
    static quint32 word(const QString& line, int tag) { return field(line, tag).toUInt(); }

    // Members are destroyed from the last to the first, so the environment and the simulator
    // outlive the client, the manager and the ticket.
    accounttest::AccountEnvironment accounts;
    testpeer::MdsSimulator mds{
        QStringLiteral(KX2_TEST_DATA_DIR "/fixtures/simple_instruments.txt")};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    TOrderActionControl service;
    std::unique_ptr<TKx2SimpleEntryFrm> ticket;
    QStringList sent;
};

TEST_F(SimpleEntry, RegistersForTheInternetClientWithItsRight) {
    open();
    EXPECT_EQ(ticket->GetFrameCategory(), 5);
    EXPECT_EQ(ticket->GetFrameGroupIndex(), 0);
    EXPECT_EQ(ticket->GetFrameMenuItemIndex(), 31);
    EXPECT_EQ(ticket->GetMenuCaption(), "Futures Simplify Entry");
    EXPECT_FALSE(ticket->GetIsSingleInstance());
    EXPECT_EQ(ticket->GetDefaultSize().size(), QSize(320, 285));
    EXPECT_TRUE(ticket->GetIsLoop());
    EXPECT_FALSE(ticket->GetIsGlobalShortCut());
    EXPECT_TRUE(ticket->GetIsVisible());
    // The open ticket is asked again without being rebuilt, since the mode is looked at on each
    // call.
    TKx2ApplicationProfile::GetInstance().Mode = 0;
    EXPECT_FALSE(ticket->GetIsVisible());
    // The family's places in the Order menu under either category style, the style read once
    // by each and asked again here.
    struct Row {
        const char* id;
        int group, order;
        const char* caption;
    };
    struct Style {
        const char* setting;
        QList<Row> rows;
    };
    // The rest works on the frames held by the registry, so the open ticket is no longer needed.
    ticket.reset();
    // Under N the whole family sits in group 0. Under Y the two futures tickets move to group 1,
    // and three of the four captions change.
    const Style styles[] = {{"N",
                   {{"FutureEntry", 0, 2, "Enter Futures"},
                    {"Global Order Entry", 0, 18, "Enter Global Order"},
                    {"GroupEntry", 0, 4, "Enter Group"},
                    {"SimpleFutureEntry", 0, 31, "Futures Simplify Entry"}}},
                  {"Y",
                   {{"FutureEntry", 1, 6, "Futures Order Entry"},
                    {"Global Order Entry", 0, 2, "Power Orders"},
                    {"GroupEntry", 0, 4, "Smart Orders"},
                    {"SimpleFutureEntry", 1, 26, "Futures Simplify Entry"}}}};
    for (const Style& style : styles) {
        accounts.configure(QByteArray("NewCategoryStyle=") + style.setting + "\n");
        // The style is read once and remembered, so without this call the second round would still
        // see the places of the first.
        MarketViewSupport::ForgetCategoryStyle();
        for (const Row& r : style.rows) {
            TKx2FunctionBase* f = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(
                QString::fromLatin1(r.id));
            ASSERT_NE(f, nullptr) << r.id;
            TFrameKx2Base* proto = f->GetFunctionFrame();
            // The category is the same for every row in both styles; only group, place and caption
            // differ.
            EXPECT_EQ(proto->GetFrameCategory(), 5) << r.id << style.setting;
            EXPECT_EQ(proto->GetFrameGroupIndex(), r.group) << r.id << style.setting;
            EXPECT_EQ(proto->GetFrameMenuItemIndex(), r.order) << r.id << style.setting;
            EXPECT_EQ(proto->GetMenuCaption(), r.caption) << r.id << style.setting;
        }
    }
    // A session with the single entry right names the futures ticket plainly in both styles.
    auto session = std::make_unique<FakeSessionModel>();
    // Style Y is still in force from the last round, so the plain caption has to win over "Futures
    // Order Entry".
    session->grant({"OE.Entry"});
    TKx2BaseSessionModel::SetInstance(std::move(session));
    EXPECT_EQ(TKx2FunctionRegistry::GetInstance()
                  .GetFunctionByFrameName(QStringLiteral("FutureEntry"))
                  ->GetFunctionFrame()
                  ->GetMenuCaption(),
              "Order Entry");
    // Settings and remembered style outlive this test unless they are put back, and a later test
    // would then find the menu in style Y.
    accounts.configure({});
    MarketViewSupport::ForgetCategoryStyle();
}

TEST_F(SimpleEntry, OrderTypesAndMarketButtonsFollowTheRights) {
    open();
    EXPECT_EQ(items(ticket->cbOrderType),
              (QStringList{"LO", "MO", "Stop", "Stop(Market)", "FOK", "FAK"}));
    EXPECT_EQ(items(ticket->cbValidity), (QStringList{"Day Order", "GTC"}));
    EXPECT_TRUE(ticket->btnBuyMO->isEnabled());
    EXPECT_TRUE(ticket->btnSellMO->isEnabled());
    // With FAK as the only order type right, LO remains because it needs none. The market buttons
    // and GTC disappear along with their rights.
    open({}, {"HKFETrade", "FuturesSimplifyEntry", "OEFAK"});
    EXPECT_EQ(items(ticket->cbOrderType), (QStringList{"LO", "FAK"}));
    EXPECT_EQ(items(ticket->cbValidity), QStringList{"Day Order"});
    EXPECT_FALSE(ticket->btnBuyMO->isEnabled());
    EXPECT_FALSE(ticket->btnSellMO->isEnabled());
    // 814 toggles FAK, and a second press returns to the first type.
    ticket->ProcessExecuteShortcut(814);
    EXPECT_EQ(ticket->SelectedTypeCode(), "FAK");
    ticket->ProcessExecuteShortcut(814);
    EXPECT_EQ(ticket->SelectedTypeCode(), "LO");
}

TEST_F(SimpleEntry, TheCascadeOffersTheContractsInTheirOrder) {
    open("ExchangeList=HKFE,SEHK\n");
    EXPECT_EQ(items(ticket->cbExchange), (QStringList{"HKFE", "SEHK"}));
    pick("HKFE", "HSI", "HSIZ4");
    EXPECT_EQ(items(ticket->cbUnderlyer), (QStringList{"HSI", "MHI"}));
    // The spread HSIZ4/H5 comes after both of its legs, and the 3M row comes before the dated
    // months.
    EXPECT_EQ(ticket->SymbolItems(), (QStringList{"HSI3M", "HSIZ4", "HSIH5", "HSIZ4/H5"}));
    // Prices are shown with a thousands separator, so they are compared as text.
    EXPECT_EQ(ticket->lbBidPrice->text(), "19,812");
    EXPECT_EQ(ticket->lbAskPrice->text(), "19,815");
    EXPECT_EQ(ticket->lbAskSize->text(), "9");
    EXPECT_EQ(ticket->lbName->text(), "HANG SENG INDEX DEC");
    // The pure rule: a "3M" row first, spreads last, a "3M" inside a name keeps its place.
    EXPECT_EQ(OrderEntryShared::ArrangeContractRows({"A", "X3MZ", "B/C", "", "HSI3M", "D"}),
              (QStringList{"HSI3M", "A", "X3MZ", "D", "B/C"}));
    // An unlisted symbol typed with Enter is refused and emptied.
    kx2test::DialogAnswerer dialogs({int(rt::mrOk)});
    kx2test::typeKeys(ticket->edSymbol->lineEdit(), "ZZZ9");
    QTest::keyClick(ticket->edSymbol->lineEdit(), Qt::Key_Return);
    // Exactly one dialog is expected, so a second complaint about the same symbol would fail here.
    EXPECT_EQ(dialogs.texts(), QStringList{"Invalid symbol"});
    EXPECT_EQ(ticket->edSymbol->currentText(), "");
}

TEST_F(SimpleEntry, EachButtonBuildsItsOrder) {
    open("ExchangeList=HKFE\n");
    // Answers yes to whatever is asked, so an order that wants confirmation goes through. The
    // collected texts explain a failure further down.
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    pick("HKFE", "HSI", "HSIZ4");
    // The first three fields and side are what the user does, and the rest is what the line must
    // hold. Trigger 101 gives StopUp on a sell and 99 gives StopDown on a buy: the direction comes
    // from the trigger against the reference price, not from the side.
    struct Case {
        const char* type;
        const char* trigger;
        bool marketButton;
        int side;
        quint32 flags;
        double price;
        const char* stop;
    } cases[] = {
        {"LO", "0", false, 0, 0, 19800, ""},
        // Buy MO with Stop chosen: a market order without a price or a stop.
        {"STOPLIMIT", "101", true, 0, OrderFlags::KindMarket, 0, ""},
        {"STOPLIMIT", "101", false, 1, OrderFlags::StopLimit | OrderFlags::StopUp, 19800, "101"},
        {"STOPLIMIT", "99", false, 0, OrderFlags::StopLimit | OrderFlags::StopDown, 19800, "99"},
        {"STOPMKT", "98", false, 1, OrderFlags::KindStopMarket, 0, "98"},
        {"FAK", "0", false, 0, OrderFlags::FAK, 19800, ""},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that sent[0] is the order of this round.
        sent.clear();
        chooseType(c.type);
        ticket->edQty->SetValue(2);
        // A type that takes no limit or trigger has that edit disabled, and it is left untouched.
        // This is why the type must be chosen before the prices are entered.
        if (ticket->edLimit->isEnabled())
            ticket->edLimit->SetValue(19800);
        if (ticket->edTrigger->isEnabled())
            ticket->edTrigger->SetValue(QString::fromLatin1(c.trigger).toDouble());
        // Side 1 is a sell in both pairs of buttons. A market button overrides the chosen type, so
        // the second case goes out without the 19800 and 101 that were typed in.
        Fennick::TeButton* button = c.marketButton ? (c.side ? ticket->btnSellMO : ticket->btnBuyMO)
                                                   : (c.side ? ticket->btnSell : ticket->btnBuy);
        QTest::mouseClick(button, Qt::LeftButton);
        // One click must give exactly one line. If none came, the dialog texts in the message show
        // what stopped it.
        ASSERT_EQ(sent.size(), 1) << c.type << dialogs.texts().join('/').toStdString();
        const QString& line = sent[0];
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(field(line, 0), "HSIZ4");
        EXPECT_EQ(field(line, 10), "A1");
        EXPECT_EQ(field(line, 11), QString::number(c.side)) << c.type;
        EXPECT_EQ(field(line, 4), "2");
        EXPECT_EQ(field(line, 20), "HKFE");
        EXPECT_EQ(field(line, 3).toDouble(), c.price) << c.type;
        // The whole word is compared, so a stray extra flag fails as well as a missing one.
        EXPECT_EQ(word(line, 40), c.flags) << c.type << " " << c.trigger;
        EXPECT_EQ(field(line, 41), QString::fromLatin1(c.stop)) << c.type;
        // The mark of the ticket may stand among other attributes in this field, so only its
        // presence is checked.
        EXPECT_TRUE(field(line, 487).contains("Original=SimpleEntryForm")) << line.toStdString();
    }
    // Without a last price or attribute 17 the previous close (100) is the reference.
    pick("HKFE", "HSI", "HSIH5");
    sent.clear();
    chooseType("STOPLIMIT");
    ticket->edQty->SetValue(1);
    ticket->edLimit->SetValue(120);
    // 101 lies above the previous close of 100, so the stop must point up.
    ticket->edTrigger->SetValue(101);
    QTest::mouseClick(ticket->btnBuy, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(word(sent[0], 40), OrderFlags::StopLimit | OrderFlags::StopUp);
}

TEST_F(SimpleEntry, GoodTillCancelWritesItsListAndNarrowsTheTypes) {
    open("ExchangeList=HKFE,SGX\nGTDOrderFilterOption=Y\n");
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    pick("HKFE", "HSI", "HSIZ4");
    ticket->cbValidity->setCurrentIndex(1);
    // The types are narrowed for the chosen validity only when they are rebuilt, so the test asks
    // for it after changing the index.
    ticket->RebuildOrderTypes();
    EXPECT_EQ(items(ticket->cbOrderType), (QStringList{"LO", "Stop"}));
    EXPECT_FALSE(ticket->btnBuyMO->isEnabled());
    // The list has just been rebuilt, so the type is chosen again by code instead of relying on an
    // old index.
    chooseType("LO");
    ticket->edQty->SetValue(3);
    ticket->edLimit->SetValue(25.5);
    QTest::mouseClick(ticket->btnBuy, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(word(sent[0], 40), OrderFlags::GoodTill);
    // The list holds the date, the price without trailing zeros and the total quantity, followed
    // by two zeros for a new order.
    EXPECT_EQ(field(sent[0], 1304),
              QDate::currentDate().toString("yyyy/MM/dd") + QStringLiteral(",25.5,3,0,0"));
    // On another market only a limit order stays good till cancelled.
    ticket->cbExchange->setEditText("SGX");
    ticket->ExchangeStep();
    // Changing the exchange rebuilds the types without a separate call, and the stop type is lost
    // because GTC is still chosen.
    EXPECT_EQ(items(ticket->cbOrderType), QStringList{"LO"});
    ticket->cbValidity->setCurrentIndex(0);
    ticket->RebuildOrderTypes();
    // Back on a day order, all six types return although the exchange is still SGX. The narrowing
    // comes from validity and market together.
    EXPECT_EQ(ticket->TypeCodes().size(), 6);
    EXPECT_TRUE(ticket->btnBuyMO->isEnabled());
}

TEST_F(SimpleEntry, HotKeysSendTheirQuantityAtTheOppositeBest) {
    open("ExchangeList=HKFE\nNumHotkeyVisible=Y\n");
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // The quantities are stored per key. Only one buy key and one sell key get one here, so the
    // others can show what happens without.
    store.StoreIniValue("DefaultNumHotKeyConfig", "BuyTrade1", "3");
    store.StoreIniValue("DefaultNumHotKeyConfig", "SellTrade2", "5");
    ticket->InitializeKeyActionVisible();
    // Four buy keys are followed by four sell keys, so index 0 is BuyTrade1 and index 5 is
    // SellTrade2.
    ASSERT_EQ(ticket->GetActionList().size(), 8);
    EXPECT_EQ(ticket->GetActionList()[0]->Tag, 1701);
    EXPECT_EQ(ticket->GetActionList()[7]->Tag, 1708);
    EXPECT_EQ(ticket->GetActionList()[0]->Category, "Futures Simplify Entry");
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    // No symbol yet: nothing happens.
    ticket->GetActionList()[0]->Execute();
    EXPECT_TRUE(sent.isEmpty());
    pick("HKFE", "HSI", "HSIZ4");
    ticket->GetActionList()[0]->Execute();
    ticket->GetActionList()[5]->Execute();
    // Two lines after three presses: the one before the pick sent nothing.
    ASSERT_EQ(sent.size(), 2) << dialogs.texts().join('/').toStdString();
    EXPECT_EQ(field(sent[0], 11), "0");
    EXPECT_EQ(field(sent[0], 4), "3");
    // A buy goes out at the ask of 19815 and the sell below at the bid of 19812, so each can meet
    // the other side of the market at once.
    EXPECT_EQ(field(sent[0], 3).toDouble(), 19815);
    EXPECT_EQ(field(sent[1], 11), "1");
    EXPECT_EQ(field(sent[1], 4), "5");
    EXPECT_EQ(field(sent[1], 3).toDouble(), 19812);
    // Hot keys confirmed while the ticket stays open, which nothing announces, are the ones
    // the next key sends.
    store.StoreIniValue("DefaultNumHotKeyConfig", "BuyTrade1", "7");
    ticket->GetActionList()[0]->Execute();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(field(sent[2], 4), "7");
    // A key without a quantity stops at the quantity check.
    sent.clear();
    // Installed while the first answerer still exists, so that errors holds only the dialog raised
    // by the next key.
    kx2test::DialogAnswerer errors([](const rt::DialogRequest&) { return int(rt::mrOk); });
    ticket->GetActionList()[3]->Execute();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(errors.texts(), QStringList{TErrorStr::getErrorString(8)});
    // Hot keys off: the list is empty and the actions are hidden.
    open("ExchangeList=HKFE\n");
    EXPECT_TRUE(ticket->GetActionList().isEmpty());
    // The action objects remain when the keys are off. They are only hidden and left out of the
    // list.
    EXPECT_FALSE(ticket->ActionList1[0]->Visible);
}

TEST_F(SimpleEntry, ACopiedOrderFillsTheTicketWithinTheQuantityLimit) {
    open("ExchangeList=HKFE\n");
    // Quantities put into the edit are truncated and held to what 32 bits take (the edit's
    // own limit lifted).
    ticket->edQty->SetMinValue(0);
    ticket->edQty->SetMaxValue(0);
    // 3,000,000,000 does not fit a signed 32 bit number, whose largest value is 2,147,483,647. It
    // is held at 2,100,000,000.
    ticket->SetQuantity(3e9);
    EXPECT_EQ(ticket->edQty->Value(), 2100000000);
    // Cut off, not rounded: 7.9 becomes 7 instead of 8.
    ticket->SetQuantity(7.9);
    EXPECT_EQ(ticket->edQty->Value(), 7);
    pick("HKFE", "HSI", "HSIZ4");
    // The copy reads the contract's static data, loaded on first use.
    for (const char* symbol : {"HSIH5", "00005"}) {
        // The stock is loaded as well, so that its refusal below rests on known data and not on a
        // symbol still waiting for an answer.
        TsubItem* info = mgr->SymbolOfStatic(QString::fromLatin1(symbol));
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(kx2test::waitUntil([&] { return info->state != 0; })) << symbol;
    }
    TzubOrder order;
    order.symbol = "HSIH5";
    order.qty = 3;
    order.price = 19830;
    order.price1 = 19900;
    // For a stop limit order price1 fills the trigger and price the limit, so the two values
    // differ to expose a swap.
    order.instruction = int(OrderFlags::StopLimit);
    ticket->CopyOrder(&order, true);
    EXPECT_EQ(ticket->edSymbol->currentText(), "HSIH5");
    EXPECT_EQ(ticket->edQty->Value(), 3);
    EXPECT_EQ(ticket->SelectedTypeCode(), "STOPLIMIT");
    EXPECT_EQ(ticket->edTrigger->GetValueWithoutWarn(), 19900);
    EXPECT_EQ(ticket->edLimit->GetValueWithoutWarn(), 19830);
    // A stock order is not the ticket's.
    TzubOrder stock;
    stock.symbol = "00005";
    stock.qty = 400;
    ticket->CopyOrder(&stock, true);
    // The refused copy leaves the earlier one in place, with its symbol neither replaced nor
    // cleared.
    EXPECT_EQ(ticket->edSymbol->currentText(), "HSIH5");
}

// --- the change dialog ---

class ChangeSimple : public SimpleEntry {
protected:
    // The dialog of an HSIZ4 order of quantity qty with filled done, its change kept.
    std::unique_ptr<TChangeSimpleOrderForm> dialog(double qty, double filled, int side = 0,
                                                   const QStringList& gtc = {}) {
        TzubOrder order;
        order.zubOrderNo = "O7";
        order.symbol = "HSIZ4";
        order.account = "A1";
        order.exchange = "HKFE";
        order.side = side;
        order.qty = qty;
        order.fillQty = filled;
        order.price = 19800;
        // Carries the same mark that the ticket writes into field 487 of its own orders.
        order.extraAttrs << "Original=SimpleEntryForm";
        // A list makes the order good till cancelled. Flag and list are set together, because the
        // dialog works out the new total from the list.
        if (!gtc.isEmpty()) {
            order.instruction = int(OrderFlags::GoodTill);
            order.gtcOriginal = gtc;
        }
        // The form is owned by the caller, and its callback writes into this fixture. A test
        // therefore keeps the form as a local, which ends before the fixture does.
        std::unique_ptr<TChangeSimpleOrderForm> form(TChangeSimpleOrderForm::MakeForOrder(
            order, 1, false, nullptr, [this](QObject*, TzubOrder* changed) {
                // The callback is handed a pointer, so the content is copied into an order the
                // test owns and can still read after the dialog has closed.
                auto kept = std::make_shared<TzubOrder>();
                kept->assign(*changed);
                changes << kept;
                // Reports the change as accepted, after which the dialog closes.
                return true;
            }));
        form->show();
        return form;
    }
    // The typed number replaces the quantity on show and is not appended to it, as the expected
    // totals prove.
    static void enterQty(TChangeSimpleOrderForm& form, const QString& qty) {
        kx2test::typeKeys(form.FTicket->edQty, qty);
    }
    static void submit(TChangeSimpleOrderForm& form, int side = 0) {
        // The side must match that of the order, since only that button is visible in the dialog.
        QTest::mouseClick(side ? form.FTicket->btnSell : form.FTicket->btnBuy, Qt::LeftButton);
    }
    QList<std::shared_ptr<TzubOrder>> changes;
};

TEST_F(ChangeSimple, TheRemainingQuantityModeKeepsTheFilledPart) {
    struct Case {
        const char* clientApp;
        const char* shown;
        double sent;
    } cases[] = {{"ExchangeList=HKFE\nChangeOrdUseOutQty=Y\n", "6", 12},
                 {"ExchangeList=HKFE\n", "10", 8}};
    for (const Case& c : cases) {
        // The settings have to be in force before the dialog is made, because they decide which
        // quantity it shows.
        open(c.clientApp);
        changes.clear();
        auto form = dialog(10, 4);
        // Of 10 with 4 filled, the first mode shows the 6 still open. Typing 8 then sends 8 + 4 =
        // 12, as the filled part is added back. The other mode shows and sends the full quantity,
        // so 8 stays 8.
        EXPECT_EQ(form->FTicket->edQty->text(), c.shown) << c.clientApp;
        enterQty(*form, "8");
        submit(*form);
        ASSERT_EQ(changes.size(), 1) << c.clientApp;
        EXPECT_EQ(changes[0]->qty, c.sent) << c.clientApp;
        EXPECT_EQ(changes[0]->zubOrderNo, "O7");
        EXPECT_EQ(changes[0]->account, "A1");
        EXPECT_FALSE(form->isVisible());
    }
}

TEST_F(ChangeSimple, AGoodTillOrderWritesItsNewTotal) {
    // The list holds date, price, total, the part done before and a last field that is passed on
    // unchanged.
    struct Case {
        QStringList info;
        QStringList sent;
    } cases[] = {
        {{"2026/12/18", "25.50", "10", "2", "0"}, {"2026/12/18", "25.5", "7", "2", "0"}},
        // Two fields: the order's quantity is the total and nothing was done before.
        {{"2026/12/18", "25.5"}, {"2026/12/18", "25.5", "5", "0", "0"}},
    };
    for (const Case& c : cases) {
        open("ExchangeList=HKFE\n");
        changes.clear();
        auto form = dialog(8, 0, 0, c.info);
        // The validity is taken from the order's flag, not from a choice in the ticket.
        EXPECT_EQ(form->FTicket->SelectedValidityCode(), "GTC");
        enterQty(*form, "5");
        submit(*form);
        ASSERT_EQ(changes.size(), 1);
        // In the first case 5 is typed and 2 were done before, so the new total is 5 + 2 = 7, and
        // 25.50 is rewritten as 25.5. The second case has nothing to add, so the total is 5.
        EXPECT_EQ(changes[0]->gtcOriginal, c.sent) << c.info.join(',').toStdString();
        // The order's own quantity is what was typed in both cases; the earlier part counts only
        // in the list.
        EXPECT_EQ(changes[0]->qty, 5);
    }
}

TEST_F(ChangeSimple, OnlyTheOrdersSideAndThePricesAreOffered) {
    open("ExchangeList=HKFE\n");
    // A sell whose quantity lies above the 32 bit bound of the ticket, so the dialog is also shown
    // to open for such an order.
    auto form = dialog(3e9, 0, 1);
    TKx2SimpleEntryFrm& t = *form->FTicket;
    EXPECT_TRUE(t.btnSell->isVisible());
    EXPECT_FALSE(t.btnBuy->isVisible());
    // What identifies the order and its kind is fixed; a change may touch only prices and
    // quantity. The two market buttons are disabled too, as they would make it another type.
    for (QWidget* w :
         std::initializer_list<QWidget*>{t.cbExchange, t.cbUnderlyer, t.edSymbol, t.cbOrderType,
                                         t.cbValidity, t.btnBuyMO, t.btnSellMO})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(t.edLimit->isEnabled());
    EXPECT_TRUE(t.edQty->isEnabled());
    // A change of the confirmation preference leaves the dialog's binding in place.
    t.SetNeedCalcMode(true);
    kx2test::typeKeys(t.edLimit, "19790");
    enterQty(*form, "2");
    submit(*form, 1);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0]->price, 19790);
    EXPECT_EQ(changes[0]->side, 1);
    // The change went to the callback alone and wrote nothing through the order service, so it
    // cannot go out a second time as a new order.
    EXPECT_TRUE(sent.isEmpty());
}

}  // namespace
