// The futures ticket and its change dialog as the user meets them: opened from the registry,
// typed into and clicked, with the order action service writing its lines to a recording
// handler and the instruments coming from the market-data simulator on loopback.
#include "AccountTestSupport.h"
#include "AcctEdit.h"
#include "ChangeFutureOrderForm.h"
#include "DialogAnswerer.h"
#include "GlobalSelection.h"
#include "KX2ComboBox.h"
#include "Kx2EntryPriceDepthFrm.h"
#include "Kx2Utils.h"
#include "MarketStatusControl.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "RegisteredFrames.h"
#include "Kx2FutureEntryView.h"
#include "PosMarginMethodMaster.h"
#include "PrincipalSelect.h"
#include "OpenCloseSelect.h"
#include "OrderActionControl.h"
#include "OrderEntryShared.h"
#include "OrderFlagBits.h"
#include "PriceEntryEdit.h"
#include "PriceEntryEditM.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "eButton.h"
#include "zubOrder.h"
#include "DrawnText.h"
#include "SessionLanguage.h"

#include "BtnGroupBox.h"
#include "FennickSet.h"
#include "FrozenClock.h"
#include "MdsSimulator.h"
#include "SimulatedFeed.h"
#include "SpreadCollection.h"
#include "WaitUntil.h"
#include "rtAction.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QRegularExpression>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>

namespace {

// Granted by open() before each ticket is built, unless bare is set. OEOpenC, OEFAK, OEAHFT and
// OEPrin are left out on purpose: the tests that need the open/close list, FAK, the T+1 box or the
// principal list name them themselves. A name added here changes the code lists that
// ListsFollowTheEntitlements compares in full.
const QStringList kAllEntitlements = {
    "HKFETrade",      "FutureOrderEntry", "OEStopL",      "OEStopM",
    "OEEnhancedStop", "OEMarketOrder",    "OEIOWS",       "OETimeToSend",
    "OEBullAndBearOrder", "OEGoodtillWeek", "OEGoodtillDate", "OEGoodtillCancel",
    "AddOrderSmartQtyChg"};

// Sets up one user, one account and a frozen Friday morning. Tests that need live instruments call
// connectFeed() before opening a ticket; the others run with client and mgr null. A submission
// ends up as a line in sent, so the size of sent tells whether an order left the ticket.
class FutureEntryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        accounts.model->add(QStringLiteral("A1"))->DisplayAcctName = QStringLiteral("Chan Tai Man");
        // Stands in for the connection to the order server. Returning true reports the line as
        // delivered, so the code after a successful send runs as well, such as the closing of the
        // close-position dialog.
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << QString::fromLatin1(data);
            return true;
        };
        // The global instance points at a member of this fixture, so TearDown has to withdraw it
        // before the fixture is destroyed.
        TOrderActionControl::SetInstance(&service);
    }
    void TearDown() override {
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
        // The profile is a singleton that outlives the test, and LayoutKeysAndQuantityButtons sets
        // Mode to 1. Without the reset the tests after it would run as an internet login.
        TKx2ApplicationProfile::GetInstance().Mode = 0;
    }
    // Runs after TearDown, when the tickets local to the test body are already gone. The spread
    // collection is dropped first, while the subscription manager still exists, then the manager,
    // then the client it was connected with.
    ~FutureEntryFixture() override {
        TSpreadCollection::ResetInstance();
        mgr.reset();
        client.reset();
    }
    // Goes through the function registry by name. The result can be null, hence the ASSERT_TRUE
    // that usually follows. Entitlements and configuration have to be in place before the call,
    // because the ticket fills its lists from them.
    std::unique_ptr<TKx2FutureEntryFrm> open() {
        if (!bare)
            accounts.env.session->grant(kAllEntitlements);
        return kx2test::openRegistered<TKx2FutureEntryFrm>("FutureEntry", 400, 600);
    }
    // A ticket over these CLIENT APP lines, with account A1, the feed and these entitlements
    // on top of the futures ones.
    std::unique_ptr<TKx2FutureEntryFrm> openWith(const QByteArray& clientApp,
                                                 const QStringList& more) {
        // Configuration, account, feed and entitlements all come before open(), so that the ticket
        // is built with them in place.
        accounts.configure(clientApp);
        accounts.model->add(QStringLiteral("A1"));
        connectFeed();
        // Keeps open() from granting again, since the next line grants the futures entitlements
        // together with the extra ones. The flag stays set for the rest of the test.
        bare = true;
        accounts.env.session->grant(kAllEntitlements + more);
        return open();
    }
    void connectFeed() {
        kx2test::connectSimulatedFeed(mds, client, mgr);
    }
    // Sets the symbol and waits until its instrument data has arrived, which the item shows as
    // state 1. Failures are recorded with EXPECT, so the test goes on and the result may be null:
    // callers that use the item assert on it first. It needs connectFeed(), as without a manager
    // there is no item to find.
    TsubItem* liveSymbol(TKx2FutureEntryFrm& t, const QString& symbol) {
        t.SetSymbol(symbol);
        TsubItem* item = mgr ? mgr->findItem(symbol) : nullptr;
        EXPECT_NE(item, nullptr);
        if (item) {
            EXPECT_TRUE(kx2test::waitUntil([&] { return item->state == 1; }));
        }
        return item;
    }
    static void type(QWidget* edit, const QString& text) { kx2test::typeKeys(edit, text); }
    // Typing alone leaves the symbol uncommitted, so SetSymbol follows it. The price comes after
    // the symbol because a change of symbol clears a price entered for another one, as
    // APriceStaysWithTheSymbolItWasEnteredFor shows.
    static void typeEntry(TKx2FutureEntryFrm& t, const QString& account, const QString& symbol,
                          const QString& price, const QString& qty) {
        type(t.editAccount, account);
        type(t.cmbSymbol->lineEdit(), symbol);
        t.SetSymbol(symbol);
        type(t.editPrice->Edit(), price);
        type(t.editQty->Edit(), qty);
    }
    // Returns the part after the first one equal to the tag, skipping the command word at index 0.
    // For tag 4 in "add|0|HSIZ4|4|2|" the parts 0 and HSIZ4 do not match, the 4 at index 3 does,
    // and the result is "2". The bound i + 1 leaves room for a value; a tag that is not there
    // gives a null string.
    static QString field(const QString& line, int tag) {
        const QStringList f = line.split(u'|');
        for (int i = 1; i + 1 < f.size(); i += 1)
            if (f.at(i) == QString::number(tag))
                return f.at(i + 1);
        return {};
    }
    // An absent field converts to 0, so a test for a set flag fails on it instead of passing by
    // accident.
    static quint32 word(const QString& line, int tag) { return field(line, tag).toUInt(); }
    // The close dialog of A1's short HSIZ4 position of qty contracts at 19800, with the
    // position effect the caller worked out (0: none given).
    static QWidget* closeShortPosition(int qty, int openClose = 0) {
        TzubOrder position;
        position.openClose = openClose;
        position.symbol = "HSIZ4";
        position.account = "A1";
        // Side 1 is the side the closing order is sent with: the dialog keeps its Sell button for
        // it, and the line carries 1 in field 11.
        position.side = 1;
        position.price = 19800;
        position.qty = qty;
        return TKx2FutureEntryFrm::ShowClosePosition(position);
    }

    accounttest::AccountEnvironment accounts;
    // A Friday. Expected dates are written out against it, for example the first entry of a
    // good-till order's list and the ACTDATE of a timed order, so moving it means changing those
    // too.
    kx2test::FrozenClock clock{QDateTime(QDate(2026, 12, 18), QTime(10, 0, 0))};
    testpeer::MdsSimulator mds{
        QStringLiteral(KX2_REPO_DIR "/testpeer/fixtures/mds_instruments.txt")};
    // Both stay null until connectFeed() fills them.
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    TOrderActionControl service;
    // The lines in the order they were handed over. A test that submits more than once clears it
    // between rounds, as ClosePositionKeepsTheCloseTodayItWasGiven does.
    QStringList sent;
    bool bare = false;  // open tickets without granting the futures entitlements
};

}  // namespace

TEST_F(FutureEntryFixture, ListsFollowTheEntitlements) {
    // Has to be set before open(), which would otherwise grant the whole list and hide the effect
    // of the single entitlement.
    bare = true;
    accounts.env.session->grant({"FutureOrderEntry"});
    auto plain = open();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->ConditionCodes(), QStringList({"NORMAL"}));
    EXPECT_EQ(plain->TypeCodes(), QStringList({"LMT"}));
    EXPECT_EQ(plain->TIFCodes(), QStringList({"DayOrder"}));

    bare = false;
    auto full = open();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->GetMenuCaption(), "Enter Futures");
    EXPECT_EQ(full->ConditionCodes(), QStringList({"NORMAL", "TIMSTOSEND", "BULL & BEAR"}));
    EXPECT_EQ(full->TypeCodes(),
              QStringList({"LMT", "STOP", "STOPMKT", "TRAILING", "MO", "IOWS"}));
    EXPECT_EQ(full->TIFCodes(), QStringList({"DayOrder", "GTW", "GTD", "GTC"}));
    // The expected number works out at 4000. ELO is in none of the three lists above, and an
    // unknown code gives -1 instead of falling back to some entry.
    EXPECT_EQ(full->FindOrderType("GTD"), 2000 + 1000 * 2);
    EXPECT_EQ(full->FindOrderType("ELO"), -1);
}

// A stop market order has no limit price, so choosing it both empties and locks the price. Going
// back to LMT unlocks the field and its fix box.
TEST_F(FutureEntryFixture, TypeRulesClearThePriceAndHoldTheTimeInForce) {
    auto t = open();
    ASSERT_TRUE(t);
    t->SetPrice(19800);
    t->SelectOrderType("STOPMKT");
    EXPECT_EQ(t->editPrice->GetValueWithoutWarn(), 0);
    EXPECT_FALSE(t->editPrice->isEnabled());
    EXPECT_FALSE(t->cbPriceFixed->isEnabled());
    t->SelectOrderType("LMT");
    EXPECT_TRUE(t->editPrice->isEnabled());
    EXPECT_TRUE(t->cbPriceFixed->isEnabled());
    EXPECT_TRUE(t->cmbTIF->isEnabled());
    // SelectOrderType takes type codes and time-in-force codes alike: LMT sets the type, GTC the
    // time in force. Starting from GTC gives the first type in the loop something to reset to
    // DayOrder.
    t->SelectOrderType("GTC");
    for (const char* type : {"STOP", "MO", "IOWS"}) {
        t->SelectOrderType(type);
        EXPECT_FALSE(t->cmbTIF->isEnabled()) << type;
        EXPECT_EQ(t->TIFCode(), "DayOrder") << type;
    }
    t->SelectOrderType("LMT");
    // A timed order is a limit order, so the condition holds the type at LMT and locks the list.
    t->SelectConditionByCode("TIMSTOSEND");
    EXPECT_EQ(t->TypeCode(), "LMT");
    EXPECT_FALSE(t->cmbConditionNormalType->isEnabled());
}

TEST_F(FutureEntryFixture, GoodTillWeekEndsOnTheComingFriday) {
    const struct {
        QDate day, friday;
    } cases[] = {{QDate(2026, 12, 19), QDate(2026, 12, 25)},   // Saturday
                 {QDate(2026, 12, 18), QDate(2026, 12, 18)},   // Friday
                 {QDate(2026, 12, 20), QDate(2026, 12, 25)},   // Sunday
                 {QDate(2026, 12, 14), QDate(2026, 12, 18)}};  // Monday
    // The rule is first checked alone, without a ticket. A Friday counts as its own coming Friday,
    // while Saturday the 19th goes on six days to the 25th.
    for (const auto& c : cases)
        EXPECT_EQ(OrderEntryShared::ComingFriday(c.day), c.friday) << c.day.toString().toStdString();
    // The clock is moved to the Saturday before the ticket opens, so that the date the ticket
    // works out starts from that day: 19 + 6 gives the 25th, not the Friday just past.
    clock.setNow(QDateTime(QDate(2026, 12, 19), QTime(10, 0)));
    auto t = open();
    ASSERT_TRUE(t);
    t->SelectOrderType("GTW");
    EXPECT_EQ(t->dtNormalDate->date(), QDate(2026, 12, 25));
}

// Follows a buy from the keys to the line: field 0 is the symbol, 10 the account, 11 the side with
// 0 for buy, 4 the quantity, 3 the price and 20 the exchange.
TEST_F(FutureEntryFixture, TypedLimitBuyReachesTheOrderServer) {
    connectFeed();
    auto t = open();
    ASSERT_TRUE(t);
    // Answers the dialogs raised while it is in scope, so it has to exist before the click. It
    // also collects their texts, which explain a failure when no line was sent.
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    typeEntry(*t, "A1", "HSIZ4", "19800", "2");
    liveSymbol(*t, "HSIZ4");
    type(t->edtRefID, "A|B");
    QTest::mouseClick(t->btnBuy, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1) << dialogs.texts().join(" / ").toStdString();
    const QString line = sent.first();
    EXPECT_TRUE(line.startsWith("add|")) << line.toStdString();
    EXPECT_EQ(field(line, 0), "HSIZ4");
    EXPECT_EQ(field(line, 10), "A1");
    EXPECT_EQ(field(line, 11), "0");
    EXPECT_EQ(field(line, 4), "2");
    // Compared as a number, so the way the price is written, with or without decimals, does not
    // matter.
    EXPECT_EQ(field(line, 3).toDouble(), 19800);
    EXPECT_EQ(field(line, 20), "HKFE");
    EXPECT_EQ(field(line, 486), "FutureForm");
    EXPECT_EQ(word(line, 492) & OrderFlags::SmartQtyChange, OrderFlags::SmartQtyChange);
    // The reference's "|" travels escaped, never as a field end.
    EXPECT_FALSE(field(line, 74).contains(u'|'));
    // 124 is the character code of "|". The layout text escapes the same reference as A&#124;B.
    EXPECT_TRUE(field(line, 74).contains("124")) << field(line, 74).toStdString();
}

// Enter in the symbol commits it as Tab does: its name shows and the next field has the keys.
TEST_F(FutureEntryFixture, EnterCommitsTheTypedSymbol) {
    connectFeed();
    auto t = open();
    ASSERT_TRUE(t);
    // The ticket has to be visible for the keyboard focus to move, which the last check depends
    // on.
    t->show();
    type(t->cmbSymbol->lineEdit(), "HSIZ4");
    QTest::keyClick(t->cmbSymbol, Qt::Key_Return);
    TsubItem* item = mgr->findItem("HSIZ4");
    ASSERT_NE(item, nullptr);
    // The item exists as soon as Enter is handled, but its data comes over the connection later.
    // The wait for state 1 comes first, then a second wait for the label to take the name.
    ASSERT_TRUE(kx2test::waitUntil([&] { return item->state == 1; }));
    EXPECT_TRUE(kx2test::waitUntil([&] { return !t->lSymbolName->text().isEmpty(); }))
        << t->lSymbolName->text().toStdString();
    EXPECT_FALSE(t->cmbSymbol->hasFocus());
}

// A stock's price copied into the ticket does not stay for the future typed after it; a
// price copied with its own symbol, or one the user fixed, does.
TEST_F(FutureEntryFixture, APriceStaysWithTheSymbolItWasEnteredFor) {
    connectFeed();
    auto t = open();
    ASSERT_TRUE(t);
    t->show();
    TzubOrder stock;
    stock.symbol = "00005";
    stock.price = 61.3;
    // Copies reach the ticket through the event manager, not by a call on the ticket itself, so
    // the test covers the subscription too.
    TKx2EventMgr::GetInstance()->DispatchCopyOrder(nullptr, &stock);
    ASSERT_EQ(t->editPrice->GetValueWithoutWarn(), 61.3);
    type(t->cmbSymbol->lineEdit(), "HSIZ4");
    // HSIZ4 differs from the 00005 the price came with, so committing it empties the price.
    QTest::keyClick(t->cmbSymbol, Qt::Key_Return);
    EXPECT_EQ(t->Symbol(), "HSIZ4");
    EXPECT_EQ(t->editPrice->GetValueWithoutWarn(), 0) << t->editPrice->Text().toStdString();
    // The same symbol again keeps what was typed for it.
    type(t->editPrice->Edit(), "19700");
    type(t->cmbSymbol->lineEdit(), "HSIZ4");
    QTest::keyClick(t->cmbSymbol, Qt::Key_Return);
    EXPECT_EQ(t->editPrice->GetValueWithoutWarn(), 19700);
    // A copied future brings its own price.
    TzubOrder future;
    future.symbol = "MHIZ4";
    future.price = 19650;
    TKx2EventMgr::GetInstance()->DispatchCopyOrder(nullptr, &future);
    EXPECT_EQ(t->editPrice->GetValueWithoutWarn(), 19650);
    // A fixed price is the user's to keep.
    t->cbPriceFixed->setChecked(true);
    // HSIZ4 differs from MHIZ4, so this commit would clear 19650 just as the stock's price was
    // cleared above. The checked box is what holds it.
    type(t->cmbSymbol->lineEdit(), "HSIZ4");
    QTest::keyClick(t->cmbSymbol, Qt::Key_Return);
    EXPECT_EQ(t->editPrice->GetValueWithoutWarn(), 19650);
}

// In the first three rows one entry is left out or zero, and the fourth is complete except for its
// route, so each message can be traced to one cause. One ticket serves all four; typeEntry
// overwrites every field it fills on each pass.
TEST_F(FutureEntryFixture, EntryErrorsStopTheSubmission) {
    accounts.env.session->grant(kAllEntitlements + QStringList{"OEOpenC"});
    auto t = open();
    ASSERT_TRUE(t);
    const struct {
        const char *account, *symbol, *qty, *message;
    } cases[] = {
        {"", "HSIZ4", "2", "Account not specified"},
        {"A1", "", "2", "Please specify symbol of security"},
        {"A1", "HSIZ4", "0", "Please specify Quantity"},
        {"A1", "HSIZ4", "2", "Route Invalid."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Made anew on each pass, so that its texts hold the messages of that case alone.
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
        typeEntry(*t, c.account, c.symbol, "19800", c.qty);
        const bool routeCase = QString(c.message).startsWith("Route");
        // The route case picks an open/close entry so that nothing but the route is left to
        // refuse. The other three leave it unset at -1 and still have to give their own message.
        t->eOpenCloseSelect->setCurrentIndex(routeCase ? 1 : -1);
        if (routeCase) {
            // A route is server text: one holding a field separator never reaches a line.
            t->cmbRoute->addItem("<NULL>");
            t->cmbRoute->addItem("HKFE|X");
            // The route row depends on the list having destinations, so the rows are laid out
            // again after the items are added and before one is chosen.
            t->RelayoutRows(false);
            t->cmbRoute->setCurrentIndex(1);
        }
        QTest::mouseClick(t->btnSell, Qt::LeftButton);
        EXPECT_TRUE(sent.isEmpty());
        EXPECT_TRUE(dialogs.texts().join(" / ").contains(c.message))
            << dialogs.texts().join(" / ").toStdString();
    }
}

TEST_F(FutureEntryFixture, EachTypeAndConditionBuildsItsFlagsAndText) {
    connectFeed();
    auto t = open();
    ASSERT_TRUE(t);
    typeEntry(*t, "A1", "HSIZ4", "19800", "3");
    TsubItem* item = liveSymbol(*t, "HSIZ4");
    ASSERT_TRUE(item);
    // Stop directions are judged against the last price, so the triggers below are set relative to
    // what the simulator sent and not to fixed numbers.
    const double last = item->getValue(3).toDouble();
    // Gives null unless the ticket built exactly one order, so a refusal and an unexpected list
    // both show up as a null result.
    auto build = [&]() -> std::unique_ptr<TzubOrder> {
        auto orders = t->BuildOrder();
        return orders.size() == 1 ? std::move(orders.front()) : nullptr;
    };

    t->SelectOrderType("STOPMKT");
    t->editNormalStopPrice->SetValue(19900);
    // Index 1 asks for an upward trigger, 2 is downward and 3 is Auto Trigger, which works the
    // direction out from the last price.
    t->cmbNormalStopOption->setCurrentIndex(1);
    auto o = build();
    ASSERT_TRUE(o);
    EXPECT_EQ(o->price, 0);
    EXPECT_EQ(o->price1, 19900);
    EXPECT_EQ(OrderFlags::OrderKind(quint32(o->instruction)), OrderFlags::KindStopMarket);
    EXPECT_TRUE(o->instruction & int(OrderFlags::StopUp));

    // Auto Trigger at the last price itself gives no direction.
    t->SelectOrderType("STOP");
    t->cmbNormalStopOption->setCurrentIndex(3);
    t->editNormalStopPrice->SetValue(last);
    o = build();
    EXPECT_TRUE(o->instruction & int(OrderFlags::StopLimit));
    EXPECT_FALSE(o->instruction & int(OrderFlags::StopUp | OrderFlags::StopDown));
    // Ten below the last price: the market has to fall to reach the trigger, so the automatic
    // direction is down.
    t->editNormalStopPrice->SetValue(last - 10);
    EXPECT_TRUE(build()->instruction & int(OrderFlags::StopDown));

    // The limit type has to come before GTC, because STOP holds the time in force at DayOrder. The
    // price is set again because STOPMKT cleared it.
    t->SelectOrderType("LMT");
    t->SetPrice(19800);
    t->SelectOrderType("GTC");
    o = build();
    EXPECT_TRUE(o->instruction & int(OrderFlags::GoodTill));
    // The list starts with the frozen date, the price and the quantity typed above, followed by
    // two zeros. GTC carries no expiry date; GTD below does.
    EXPECT_EQ(o->gtcOriginal, QStringList({"2026/12/18", "19800", "3", "0", "0"}));
    EXPECT_TRUE(o->expiryDate().isEmpty());
    t->SelectOrderType("GTD");
    t->dtNormalDate->setDate(QDate(2026, 12, 30));
    EXPECT_EQ(build()->expiryDate(), "2026/12/30");

    t->SelectOrderType("DayOrder");
    t->SelectOrderType("TRAILING");
    // The trigger is 20 below the last price, so the text uses the DOWN keys. Both take the same
    // price, which the one arg() call puts in for both %1 marks.
    t->editESStopPrice->SetValue(last - 20);
    t->editESToler->SetValue(5);
    o = build();
    EXPECT_TRUE(o->flags1 & int(OrderFlags::ConditionText));
    EXPECT_EQ(o->algoCommand(), QStringLiteral("STOP:ACTDOWN=%1,EXEDOWN=%1,TOLER=5").arg(last - 20));

    t->SelectOrderType("IOWS");
    // The list index counts from 0 and the level from 1, so index 2 is sent as Level=3.
    t->cmbIOWSLevel->setCurrentIndex(2);
    EXPECT_EQ(build()->algoCommand(), "MO:Level=3");

    t->SelectOrderType("MO");
    // The mask compares the low six bits of the instruction, where both the market kind and the
    // manual flag show up.
    EXPECT_EQ(quint32(build()->instruction) & 0x3F, OrderFlags::KindMarket);
    t->ManualMarket = true;
    EXPECT_EQ(quint32(build()->instruction) & 0x3F, OrderFlags::KindMarket | OrderFlags::Manual);

    t->SelectOrderType("LMT");
    t->SelectConditionByCode("TIMSTOSEND");
    t->dtTTSTime->setTime(QTime(14, 30, 5));
    // With its signals blocked the date edit takes the 17th without the ticket hearing of it. A
    // date already past is therefore still in the field when the order is built, and the text has
    // to carry the frozen today, 20261218, instead. The blocker lasts to the end of the test, so
    // it covers the build.
    QSignalBlocker keepYesterday(t->dtTTSDate);
    t->dtTTSDate->setDate(QDate(2026, 12, 17));
    EXPECT_EQ(build()->algoCommand(), "TTS:ACTDATE=20261218,ACTTIME=143005");
}

// The chosen route goes whole into the exchange, and its part before the underscore becomes the
// destination: HKFE_X1 gives HKFE. The <NULL> entry at index 0 means no route and leaves the
// destination empty.
TEST_F(FutureEntryFixture, ARouteGoesToTheExchangeAndBrokerFields) {
    auto t = open();
    ASSERT_TRUE(t);
    t->cmbRoute->addItem("<NULL>");
    t->cmbRoute->addItem("HKFE_X1");
    t->RelayoutRows(false);
    typeEntry(*t, "A1", "HSIZ4", "19800", "1");
    t->cmbRoute->setCurrentIndex(1);
    auto orders = t->BuildOrder();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]->exchange, "HKFE_X1");
    EXPECT_EQ(orders[0]->destination(), "HKFE");
    EXPECT_TRUE(orders[0]->flags3 & int(OrderFlags::Routed));
    t->cmbRoute->setCurrentIndex(0);
    EXPECT_EQ(t->BuildOrder()[0]->destination(), "");
}

TEST_F(FutureEntryFixture, BullAndBearBuildsAParentAndTwoLinkedLegs) {
    auto t = open();
    ASSERT_TRUE(t);
    typeEntry(*t, "A1", "HSIZ4", "19800", "1");
    t->SelectConditionByCode("BULL & BEAR");
    // No button was clicked, so the side is set by hand. The legs depend on it: a buy at 0 has to
    // give two legs with side 1.
    t->Side = 0;
    t->editBBOProfit->SetValue(50);
    t->editBBOLoss->SetValue(30);
    t->editBBOLossToler->SetValue(10);
    auto orders = t->BuildOrder();
    ASSERT_EQ(orders.size(), 3u);
    // Cuts the group out of the parent's text: everything after the first "=" is "G,TRIGGER=1" for
    // a group G, and the part before the comma is G. The number differs from run to run, so the
    // legs are compared with what the parent carries.
    const QString group = orders[0]->algoCommand().section(u'=', 1).section(u',', 0, 0);
    EXPECT_EQ(orders[0]->algoCommand(), "BBO:BBOGroup=" + group + ",TRIGGER=1");
    EXPECT_FALSE(group.contains(u'-'));
    QString oco;
    for (int i = 1; i <= 2; ++i) {
        const TzubOrder& leg = *orders[size_t(i)];
        EXPECT_EQ(leg.side, 1);
        EXPECT_TRUE(leg.flags2 & int(OrderFlags::BullBearBuyLeg));
        EXPECT_EQ(leg.ExtraAttr("BBOOrigPx"), "19800");
        EXPECT_TRUE(leg.algoCommand().startsWith(
            "BBO:BBOGroup=" + group + ",TRIGGER=0,STOPGAIN=50,STOPLOSS=30,TOLER=10;OCO:OCOGroup="));
        EXPECT_TRUE(leg.algoCommand().endsWith(QStringLiteral(",SEQ=%1").arg(i)));
        // The two legs have to share one OCO group, as that is what links them. The first pass
        // stores its group and the second compares with it; SEQ tells the legs apart.
        const QString mine = leg.algoCommand().section("OCOGroup=", 1).section(u',', 0, 0);
        if (i == 2) {
            EXPECT_EQ(mine, oco);
        }
        oco = mine;
    }

    // Entered as prices, a profit below a buy's price is refused with its message.
    t->BBOAbsolute = true;
    // 19790 is below the buy price of 19800 and so no profit, while a loss price of 19700 is in
    // order. The profit is therefore the one reason for the refusal.
    t->editBBOProfit->SetValue(19790);
    t->editBBOLoss->SetValue(19700);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    EXPECT_TRUE(t->BuildOrder().empty());
    EXPECT_TRUE(dialogs.texts().join("").contains("Profit/Loss Price Error"));

    // The list goes through the ticket's list event as one submission.
    t->BBOAbsolute = false;
    std::vector<QString> placed;
    // The handler takes the place of the order service for the list. It notes the texts and leaves
    // the orders in the list, which still owns them; true reports the list as placed.
    t->OnPlaceOrderList = [&](std::vector<std::unique_ptr<TzubOrder>>& list) {
        for (auto& o : list)
            placed.push_back(o->algoCommand());
        return true;
    };
    QTest::mouseClick(t->btnBuy, Qt::LeftButton);
    EXPECT_EQ(placed.size(), 3u);
}

TEST_F(FutureEntryFixture, CalculateFirstClearsOnlyOnItsOwnAnswer) {
    accounts.configure("CALCULATE=Y\n");
    // The preferences are stored before the tickets open, so that both are built with clearing
    // after an order switched on.
    for (const char* key : {"ClearOrd", "ConfirmationPlaceOrd", "EnhanceClear"})
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), key, "Y");
    auto first = open();
    auto second = open();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->IdentifyID, second->IdentifyID);
    typeEntry(*first, "A1", "HSIZ4", "19800", "1");
    EXPECT_EQ(first->BuildOrder()[0]->ExtraAttr("IdentifyID"), first->IdentifyID);
    type(second->cmbSymbol->lineEdit(), "HSIZ4");
    // The answer goes out to both tickets, and they tell it apart by the identifier. It carries
    // the second ticket's, so that one clears, while the first keeps its HSIZ4 until its own
    // answer comes.
    TDispatchItem placed{second->IdentifyID, 0, 1, {}};
    TKx2EventMgr::GetInstance()->DispatchAddOrderAfterCalcResult(&placed);
    EXPECT_EQ(first->Symbol(), "HSIZ4");
    EXPECT_EQ(second->Symbol(), "");
}

TEST_F(FutureEntryFixture, ChangeModeLoadsTheOrderAndBuildsTheChange) {
    accounts.env.session->grant(kAllEntitlements);
    // Built directly and not through open(), so the entitlements are granted here and LoadSettings
    // has to be called before LoadOrder.
    auto t = std::make_unique<TKx2FutureEntryFrm>();
    t->LoadSettings();
    TzubOrder gtd;
    gtd.zubOrderNo = "OF1";
    gtd.symbol = "HSIZ4";
    gtd.account = "A1";
    gtd.side = 1;
    gtd.price = 19800;
    gtd.qty = 10;
    gtd.fillQty = 4;
    gtd.instruction = int(OrderFlags::GoodTill);
    // The instruction bit alone says good till; the expiry date is what makes it load as GTD and
    // not as GTC.
    gtd.setExpiryDate("2026/12/30");
    t->LoadOrder(gtd);
    EXPECT_EQ(t->TIFCode(), "GTD");
    EXPECT_EQ(t->dtNormalDate->date(), QDate(2026, 12, 30));
    EXPECT_TRUE(t->btnBuy->isHidden());
    EXPECT_FALSE(t->btnSell->isHidden());
    EXPECT_EQ(t->btnClear->text(), "Cancel Order");

    // Typed as the remaining quantity: 10 with 4 filled shows 6, entering 3 sends 7.
    auto out = std::make_unique<TKx2FutureEntryFrm>();
    out->LoadSettings();
    // Has to be set before LoadOrder, which decides then whether the field shows the total or the
    // remaining quantity. On the way back the filled part is added again: 3 + 4 = 7.
    out->ChangeOrdUseOutQty = true;
    TzubOrder plain;
    plain.assign(gtd);
    // Without the instruction bit and the expiry date the copy is a plain day order. The two
    // orders after it are in turn copied from this one.
    plain.instruction = 0;
    plain.setExpiryDate(QString());
    out->LoadOrder(plain);
    EXPECT_EQ(out->editQty->Value(), 6);
    out->editQty->SetValue(3);
    TzubOrder* changed = out->GetChangedOrder();
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->qty, 7);

    // A time-to-send order without a date shows the time row alone.
    auto tts = std::make_unique<TKx2FutureEntryFrm>();
    tts->LoadSettings();
    TzubOrder timed;
    timed.assign(plain);
    timed.flags1 = int(OrderFlags::ConditionText);
    timed.setAlgoCommand("TTS:ACTTIME=143000");
    tts->show();
    tts->LoadOrder(timed);
    EXPECT_EQ(tts->ConditionCode(), "TIMSTOSEND");
    EXPECT_TRUE(tts->dtTTSDate->isHidden());
    EXPECT_FALSE(tts->dtTTSTime->isHidden());
    EXPECT_EQ(tts->dtTTSTime->time(), QTime(14, 30, 0));

    // A bull and bear leg keeps its group link through a change.
    TzubOrder leg;
    leg.assign(plain);
    leg.flags1 = int(OrderFlags::ConditionText);
    leg.setAlgoCommand("BBO:BBOGroup=G,TRIGGER=0,STOPGAIN=50;OCO:OCOGroup=O,SEQ=1");
    auto bbo = std::make_unique<TKx2FutureEntryFrm>();
    bbo->LoadSettings();
    bbo->LoadOrder(leg);
    // A change of price alone must leave the condition text as it was, since the group names in it
    // tie this leg to the other orders.
    bbo->SetPrice(19810);
    changed = bbo->GetChangedOrder();
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->algoCommand(), leg.algoCommand());
    EXPECT_EQ(changed->price, 19810);

    // Its Cancel Order asks the host to cancel and clears nothing.
    TzubOrder* cancelled = nullptr;
    // Back to the first ticket, the one loaded with OF1. In change mode the Clear button has
    // become Cancel Order, so the click must reach this handler and leave the fields filled.
    t->OnCancelOrder = [&](QObject*, TzubOrder* o) {
        cancelled = o;
        return true;
    };
    QTest::mouseClick(t->btnClear, Qt::LeftButton);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->zubOrderNo, "OF1");
    EXPECT_EQ(t->Symbol(), "HSIZ4");
}

TEST_F(FutureEntryFixture, CopiedOrdersFillTheTicket) {
    auto t = open();
    ASSERT_TRUE(t);
    TzubOrder stop;
    stop.symbol = "HSIZ4";
    stop.price = 19800;
    stop.price1 = 19900;
    // Three billion is more than a 32-bit integer can hold. The ticket limits it to 2100000000
    // instead of letting it overflow.
    stop.qty = 3e9;
    // StopDown has to select index 2 of the stop options. The kind also decides that the copied
    // price of 19800 is dropped, since a stop market order has none.
    stop.instruction = int(OrderFlags::KindStopMarket | OrderFlags::StopDown);
    TKx2EventMgr::GetInstance()->DispatchCopyOrder(nullptr, &stop);
    EXPECT_EQ(t->TypeCode(), "STOPMKT");
    EXPECT_EQ(t->editNormalStopPrice->GetValueWithoutWarn(), 19900);
    EXPECT_EQ(t->editPrice->GetValueWithoutWarn(), 0);
    EXPECT_EQ(t->cmbNormalStopOption->currentIndex(), 2);
    EXPECT_EQ(t->editQty->Value(), 2100000000);

    TzubOrder leg;
    leg.symbol = "HSIZ4";
    leg.price = 19850;
    leg.qty = 1;
    leg.flags1 = int(OrderFlags::ConditionText);
    // The leg's own price is 19850, but the ticket has to show the price the bull and bear order
    // was entered at, which travels in this attribute.
    leg.extraAttrs << "BBOOrigPx=19800";
    leg.setAlgoCommand("BBO:BBOGroup=G,TRIGGER=0,STOPGAIN=50,STOPLOSS=30,TOLER=10;OCO:OCOGroup=O,SEQ=1");
    TKx2EventMgr::GetInstance()->DispatchCopyOrder(nullptr, &leg);
    EXPECT_EQ(t->ConditionCode(), "BULL & BEAR");
    EXPECT_EQ(t->editBBOProfit->GetValueWithoutWarn(), 50);
    EXPECT_EQ(t->editBBOLoss->GetValueWithoutWarn(), 30);
    EXPECT_EQ(t->editBBOLossToler->GetValueWithoutWarn(), 10);
    EXPECT_EQ(t->editPrice->GetValueWithoutWarn(), 19800);

    // A ticket locked to another symbol ignores the copy.
    t->cbSymbolFixed->setChecked(true);
    TzubOrder other;
    other.symbol = "MHIZ4";
    other.qty = 9;
    TKx2EventMgr::GetInstance()->DispatchCopyOrder(nullptr, &other);
    EXPECT_EQ(t->Symbol(), "HSIZ4");
    EXPECT_EQ(t->editQty->Value(), 1);
}

TEST_F(FutureEntryFixture, LayoutKeysAndQuantityButtons) {
    auto t = open();
    ASSERT_TRUE(t);
    // A price this small shows whether the layout keeps all its decimals, and the "|" in the
    // reference below whether a separator gets through the round trip.
    typeEntry(*t, "A1", "HSIZ4", "0.0025", "5");
    type(t->edtRefID, "A|B");
    for (QCheckBox* box : {static_cast<QCheckBox*>(t->cbSymbolFixed),
                           static_cast<QCheckBox*>(t->cbPriceFixed),
                           static_cast<QCheckBox*>(t->cbAccountFixed),
                           static_cast<QCheckBox*>(t->cbFixedRefID)})
        box->setChecked(true);
    const QByteArray layout = t->GetLayoutData();
    const QString text = GetString(layout);
    EXPECT_TRUE(text.contains("Price=0.0025")) << text.toStdString();
    EXPECT_TRUE(text.contains("RefID=A&#124;B")) << text.toStdString();
    auto restored = open();
    ASSERT_TRUE(restored);
    restored->SetLayoutData(layout);
    EXPECT_EQ(restored->Symbol(), "HSIZ4");
    EXPECT_TRUE(restored->cbSymbolFixed->isChecked());
    EXPECT_EQ(restored->editPrice->GetValueWithoutWarn(), 0.0025);
    EXPECT_EQ(restored->editAccount->text(), "A1");
    EXPECT_TRUE(restored->cbAccountFixed->isChecked());
    EXPECT_EQ(restored->edtRefID->text(), "A|B");

    // An account the user may not see is neither taken nor fixed. (The typed A1 went to the
    // global selection, which a new ticket would take.)
    TGlobalSelection::GetInstance().setValue(10, QString());
    auto denied = open();
    ASSERT_TRUE(denied);
    // ZZ9 is not among the user's accounts. The request to fix it has to be dropped along with it,
    // or the ticket would be locked to an empty account.
    denied->SetLayoutData(GetBytes("Account=ZZ9,FixAccount=1"));
    EXPECT_EQ(denied->editAccount->text(), "");
    EXPECT_FALSE(denied->cbAccountFixed->isChecked());

    // An internet login's account is its own: a layout does not replace it.
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    // Set before opening, because a new ticket takes its account from the global selection. The
    // layout holds A1, so DEMO staying shows that the login's account wins.
    TGlobalSelection::GetInstance().setValue(10, "DEMO");
    auto locked = open();
    ASSERT_TRUE(locked);
    locked->SetLayoutData(layout);
    EXPECT_EQ(locked->editAccount->text(), "DEMO");
    // The selection is shared by the whole process and TearDown does not reset it.
    TGlobalSelection::GetInstance().setValue(10, QString());

    // The keypad "." takes thousands when asked; a quantity button counts lots.
    t->QtyThousandPeriod = true;
    t->editQty->SetValue(5);
    t->editQty->Edit()->setFocus();
    // The keypad modifier sets this key apart from the ordinary full stop. 5 becomes 5 x 1000 =
    // 5000.
    QTest::keyClick(t->editQty->Edit(), Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(t->editQty->Value(), 5000);
    // 3000000 x 1000 would be three billion, above the ticket's limit of 2100000000, so the key
    // leaves the quantity alone.
    t->editQty->SetValue(3000000);
    QTest::keyClick(t->editQty->Edit(), Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(t->editQty->Value(), 3000000);
    t->editQty->SetLotSize(100);
    t->cbQtyFixed->setChecked(false);
    ASSERT_FALSE(t->QtyButtons->Buttons().isEmpty());
    // The click reads the number from the button's text, and with a lot size of 100 the 5 becomes
    // 500.
    t->QtyButtons->Buttons().first()->setText("5");
    QTest::mouseClick(t->QtyButtons->Buttons().first(), Qt::LeftButton);
    EXPECT_EQ(t->editQty->Value(), 500);
}

TEST_F(FutureEntryFixture, TheChangeDialogKeepsTheGoodTillListAndTheSubmitAction) {
    TzubOrder gtc;
    gtc.zubOrderNo = "OF2";
    gtc.symbol = "HSIZ4";
    gtc.account = "A1";
    gtc.side = 0;
    gtc.price = 19800;
    gtc.qty = 6;
    gtc.instruction = int(OrderFlags::GoodTill);
    // The third entry is the total quantity and the fourth the part already done. Entering 3 has
    // to give 3 + 4 = 7 in the third, while the others stay as they were, the old price included,
    // although the order's price changes.
    gtc.gtcOriginal = QStringList{"D", "1.5", "10", "4", "0"};
    std::vector<QStringList> changes;
    // Captured by reference, so that the test can first decline the change and later accept it in
    // the same dialog.
    bool answer = false;
    TChangeFutureOrderForm* form = TChangeFutureOrderForm::ShowForOrder(
        gtc, false, 1,
        [&](QObject*, TzubOrder* o) {
            changes.push_back(o->gtcOriginal);
            return answer;
        },
        [](QObject*, TzubOrder*) { return false; });
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Change Order? - OF2");
    // Asking again for an order that already has a dialog gives that dialog back, so there are
    // never two for OF2.
    EXPECT_EQ(TChangeFutureOrderForm::ShowForOrder(gtc, false), form);
    QPointer<TChangeFutureOrderForm> alive(form);
    form->FMyChangeView->editQty->SetValue(3);
    form->FMyChangeView->SetPrice(19700);
    // Declined: the dialog stays with the input.
    QTest::mouseClick(form->FMyChangeView->btnBuy, Qt::LeftButton);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], QStringList({"D", "1.5", "7", "4", "0"}));
    ASSERT_TRUE(alive);
    EXPECT_EQ(form->FMyChangeView->editQty->Value(), 3);

    // The last activated dialog holds the submit action; the other leaves it alone.
    TzubOrder two;
    two.assign(gtc);
    two.zubOrderNo = "OF3";
    // Too short to hold quantities: the total then comes from the order's own 6 and the done part
    // is 0.
    two.gtcOriginal = QStringList{"D", "1.5"};
    TChangeFutureOrderForm* second = TChangeFutureOrderForm::ShowForOrder(two, false);
    // The first dialog's deactivation comes after the second's activation. It may give up the
    // action only while it still holds it, or it would take away the one the second has just set.
    form->FormActivate();
    second->FormActivate();
    form->FormDeactivate();
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    EXPECT_EQ(selection.GetPointerValue(11000), TObjectRef(second->keySubmitChangeAction));
    EXPECT_EQ(second->FGTCTotalQty, 6);
    EXPECT_EQ(second->FGTCDoneQty, 0);
    // Deleting the dialog has to empty the slot, otherwise the shortcut would point at an action
    // that no longer exists.
    delete second;
    EXPECT_TRUE(selection.GetPointerValue(11000).isNull());

    answer = true;
    QTest::mouseClick(form->FMyChangeView->btnBuy, Qt::LeftButton);
    // The dialog goes away later through the event loop, not within the click, hence the wait.
    ASSERT_TRUE(kx2test::waitUntil([&] { return alive.isNull(); }));
}

TEST_F(FutureEntryFixture, ClosePositionPlacesTheClosingOrderAndCloses) {
    accounts.env.session->grant(kAllEntitlements + QStringList{"OEOpenC"});
    // Opened by a static call and not through open(), which is why the entitlements are granted
    // above.
    QPointer<QWidget> dialog(closeShortPosition(2));
    ASSERT_TRUE(dialog);
    auto* t = dialog->findChild<TKx2FutureEntryFrm*>();
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->btnBuy->isHidden());
    EXPECT_FALSE(t->btnSell->isHidden());
    EXPECT_FALSE(t->cmbSymbol->isEnabled());
    EXPECT_FALSE(t->editAccount->isEnabled());
    // 2 is close, the value a position gets when the caller gives no effect. It comes out again in
    // field 12 of the line.
    EXPECT_EQ(t->eOpenCloseSelect->Value(), 2);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    QTest::mouseClick(t->btnSell, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1) << dialogs.texts().join(" / ").toStdString();
    EXPECT_EQ(field(sent.first(), 11), "1");
    EXPECT_EQ(field(sent.first(), 12), "2");
    EXPECT_EQ(field(sent.first(), 4), "2");
    ASSERT_TRUE(kx2test::waitUntil([&] { return dialog.isNull(); }));
}

// A position of today's on a close-today market is handed over with close today (4): the forced
// close keeps it rather than sending a plain close, which would close the older position.
TEST_F(FutureEntryFixture, ClosePositionKeepsTheCloseTodayItWasGiven) {
    accounts.env.session->grant(kAllEntitlements + QStringList{"OEOpenC"});
    for (const auto& [given, wanted] : {std::pair{4, "4"}, std::pair{2, "2"}, std::pair{0, "2"}}) {
        // Each round expects exactly one line, so those of the round before have to go.
        sent.clear();
        QPointer<QWidget> dialog(closeShortPosition(1, given));
        ASSERT_TRUE(dialog);
        auto* t = dialog->findChild<TKx2FutureEntryFrm*>();
        ASSERT_TRUE(t);
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
        QTest::mouseClick(t->btnSell, Qt::LeftButton);
        ASSERT_EQ(sent.size(), 1) << given;
        EXPECT_EQ(field(sent.first(), 12), wanted) << given;
        ASSERT_TRUE(kx2test::waitUntil([&] { return dialog.isNull(); }));
    }
}

TEST_F(FutureEntryFixture, ShortcutsToggleFAKAndBuyTheMostLots) {
    accounts.env.session->grant(kAllEntitlements + QStringList{"OEFAK"});
    connectFeed();
    auto t = open();
    ASSERT_TRUE(t);
    // The same shortcut switches FAK on and, when it is already on, goes back to DayOrder.
    t->ProcessExecuteShortcut(814);
    EXPECT_EQ(t->TIFCode(), "FAK");
    t->ProcessExecuteShortcut(814);
    EXPECT_EQ(t->TIFCode(), "DayOrder");

    // A limit of 100000 at 2000 a unit in lots of 10 buys 50.
    accounts.model->GetAccountInfo("A1")->TradeLimit = 100000;
    typeEntry(*t, "A1", "HSIZ4", "2000", "1");
    TsubItem* item = liveSymbol(*t, "HSIZ4");
    ASSERT_TRUE(item);
    // Feeds the lot size in as field 24 of an update. It comes after the item is live, when the
    // simulator's own data is already in.
    item->processCommand("update|HSIZ4|24|10|");
    ASSERT_TRUE(t->Action("KeyMaxQty"));
    t->Action("KeyMaxQty")->Execute();
    EXPECT_EQ(t->editQty->Value(), 50);
}

TEST_F(FutureEntryFixture, GoodTillTypesNarrowTheOrderTypesWhenFiltered) {
    accounts.configure("GTDOrderFilterOption=Y\n");
    accounts.model->add(QStringLiteral("A1"));
    connectFeed();
    auto t = open();
    ASSERT_TRUE(t);
    liveSymbol(*t, "HSIZ4");
    t->SelectOrderType("GTC");
    // With the filter on, GTC leaves limit and stop orders for the future and locks the condition
    // list. DayOrder brings everything back.
    EXPECT_EQ(t->TypeCodes(), QStringList({"LMT", "STOP"}));
    EXPECT_FALSE(t->cmbCondition->isEnabled());
    t->SelectOrderType("DayOrder");
    EXPECT_TRUE(t->TypeCodes().contains("TRAILING"));
    EXPECT_TRUE(t->cmbCondition->isEnabled());

    // For this instrument a good-till order can be a limit order alone, and a list with a single
    // entry is locked.
    liveSymbol(*t, "000001");
    t->SelectOrderType("GTD");
    EXPECT_EQ(t->TypeCodes(), QStringList({"LMT"}));
    EXPECT_FALSE(t->cmbConditionNormalType->isEnabled());
}

TEST_F(FutureEntryFixture, AClosedMarketAsksAndATrailingStopNeedsAReference) {
    connectFeed();
    TMarketStatusControl status;
    auto closed = std::make_unique<TMarketStatusObj>();
    closed->Market = "HKFE";
    closed->Status = 2;
    // The collection takes over the status object. The control itself is a local, so its global
    // pointer is withdrawn further down, before the test ends.
    status.Markets.Add("HKFE", std::move(closed));
    TMarketStatusControl::SetInstance(&status);
    auto t = open();
    ASSERT_TRUE(t);
    typeEntry(*t, "A1", "HSIZ4", "19800", "1");
    liveSymbol(*t, "HSIZ4");
    {
        // The inner block ends this answerer before the next one, which gives another answer, is
        // created. No has to stop the order before any line is written.
        kx2test::DialogAnswerer no([](const rt::DialogRequest&) { return int(rt::mrNo); });
        QTest::mouseClick(t->btnBuy, Qt::LeftButton);
        EXPECT_TRUE(no.texts().join("").contains("Market is closed, continue?"));
        EXPECT_TRUE(sent.isEmpty());
    }
    TMarketStatusControl::SetInstance(nullptr);

    // Without a last price or a previous close the trigger's direction is unknown.
    t->SetSymbol("NOSUCH");
    t->SelectOrderType("TRAILING");
    t->editESStopPrice->SetValue(100);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    EXPECT_TRUE(t->BuildOrder().empty());
    EXPECT_TRUE(dialogs.texts().join("").contains("No last price"));
}

TEST_F(FutureEntryFixture, TPlusOneShowsOnlyForTheListedExchanges) {
    // HKFE is listed after a space, so the box showing for HSIZ4 also proves that the names are
    // trimmed.
    auto t = openWith("T1ExchList=SEHK, HKFE\n", {"OEAHFT"});
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->cbAHFT->isHidden());
    liveSymbol(*t, "HSIZ4");
    EXPECT_FALSE(t->cbAHFT->isHidden());
    // Checked while it shows, so that the change of symbol has something to undo. A hidden box
    // that stayed checked would send the flag without the user seeing it.
    t->cbAHFT->setChecked(true);
    liveSymbol(*t, "000001");  // SZSE is not listed
    EXPECT_TRUE(t->cbAHFT->isHidden());
    EXPECT_FALSE(t->cbAHFT->isChecked());
}

TEST_F(FutureEntryFixture, PrincipalListFollowsTheExchangeAndTheAccountType) {
    auto t = openWith("exchangelist=HKFE,SZSE\nAPrincipalMarketList=SZSE\nCustomerType=G\n",
                      {"OEPrin"});
    ASSERT_TRUE(t);
    // The type is set before SetAccount, as it is what decides the fixed value of the hedge list
    // later on.
    accounts.model->GetAccountInfo("A1")->CustomerType = QStringLiteral("A");
    EXPECT_EQ(t->DefaultPrincipalExchange, "HKFE");
    EXPECT_EQ(t->CFFEPrincipalExchanges, QStringList({"SZSE", "CFFE"}));
    EXPECT_FALSE(t->ePrincipalSelect->isHidden());
    EXPECT_TRUE(t->ePrincipalSelectCFFE->isHidden());

    t->SetAccount("A1");
    liveSymbol(*t, "000001");  // SZSE takes the hedge flag, fixed by the account's type
    EXPECT_TRUE(t->ePrincipalSelect->isHidden());
    EXPECT_FALSE(t->ePrincipalSelectCFFE->isHidden());
    EXPECT_EQ(t->ePrincipalSelectCFFE->Value(), 2);
    EXPECT_FALSE(t->ePrincipalSelectCFFE->isEnabled());
    EXPECT_TRUE(t->cFixedPrincipalSelect->isChecked());

    // Going back to HKFE swaps the lists again and has to release the fix that came from the
    // account's type.
    liveSymbol(*t, "HSIZ4");
    EXPECT_FALSE(t->ePrincipalSelect->isHidden());
    EXPECT_TRUE(t->ePrincipalSelectCFFE->isHidden());
    EXPECT_FALSE(t->cFixedPrincipalSelect->isChecked());
}

TEST_F(FutureEntryFixture, DefaultPrincipalExchangeComesFirst) {
    accounts.configure("exchangelist=SEHK,HKFE\n");
    // The ticket lives until the end of this statement, so the second one is built from the new
    // configuration. With no default named the first exchange in the list is taken; a named
    // default is put in front of the list.
    EXPECT_EQ(open()->DefaultPrincipalExchange, "SEHK");
    accounts.configure("exchangelist=HKFE\ndefaultPrincipalMarket=CFFE\n");
    EXPECT_EQ(open()->PrincipalExchanges, "CFFE,HKFE");
}

TEST_F(FutureEntryFixture, OpenCloseListFollowsTheProductAndThePositionMethod) {
    TPosMarginMethodMaster master;
    master.AddRecord("A1", "HSI", 1, 0);
    TPosMarginMethodMaster::SetInstance(&master);
    // Withdraws the record table on every way out, a failed ASSERT included. Being declared after
    // master, it is destroyed before it, so the global pointer never outlives the table.
    struct Withdraw {
        ~Withdraw() { TPosMarginMethodMaster::SetInstance(nullptr); }
    } withdraw;
    auto t = openWith("ClosePositionForceCloseFlag=Y\n", {"OEOpenC"});
    ASSERT_TRUE(t);
    t->SetAccount("A1");
    liveSymbol(*t, "00388");  // a stock
    EXPECT_TRUE(t->eOpenCloseSelect->isHidden());
    liveSymbol(*t, "HSIZ4");  // A1 keeps HSI positions by the position method
    EXPECT_FALSE(t->eOpenCloseSelect->isHidden());
    accounts.model->add(QStringLiteral("A2"));
    // A2 has no record for HSI, so the same future hides the list again.
    t->SetAccount("A2");
    EXPECT_TRUE(t->eOpenCloseSelect->isHidden());
    type(t->editAccount, "A1");  // typed: leaving the edit takes it and publishes it
    // Moving the focus away is what commits the typed account, both to the ticket and to the
    // global selection under key 10.
    t->editPrice->Edit()->setFocus();
    EXPECT_FALSE(t->eOpenCloseSelect->isHidden());
    EXPECT_EQ(TGlobalSelection::GetInstance().getValue(10), "A1");

    // Closing with the forced flag hides the list and still sends close.
    QPointer<QWidget> dialog(closeShortPosition(1));
    ASSERT_TRUE(dialog);
    auto* c = dialog->findChild<TKx2FutureEntryFrm*>();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->eOpenCloseSelect->isHidden());
    // The list being hidden must not lose the effect: the flag makes the order a close, and field
    // 12 still carries 2.
    EXPECT_TRUE(c->ForceClose);
    kx2test::DialogAnswerer yes([](const rt::DialogRequest&) { return int(rt::mrYes); });
    QTest::mouseClick(c->btnSell, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(field(sent.first(), 12), "2");
    ASSERT_TRUE(kx2test::waitUntil([&] { return dialog.isNull(); }));
}

namespace {

// The ticket in each language, walked through every condition and the stop and trailing
// types so that each row shows once: its fixed captions and list items are in the session's
// language (the exchange's order codes stay as they are) and every caption is drawn whole.
TEST_F(FutureEntryFixture, FixedCaptionsFollowTheLanguageAndAreDrawnWhole) {
    // Words that may stay in Latin letters in all languages. A new exchange code in one of the
    // lists has to be added here, or it is reported as untranslated.
    const QSet<QString> codes = {"AO", "ALO", "FAK", "FOK", "AON", "FL", "IOWS", "MOO", "MOC",
                                 "LOC", "GTW", "GTD", "GTC", "MO"};
    const QStringList shows[][2] = {{{"NORMAL"}, {"LMT", "STOP", "TRAILING", "IOWS"}},
                                    {{"ENHANCESTOP"}, {"LMT"}},
                                    {{"TIMSTOSEND"}, {"LMT"}},
                                    {{"BULL & BEAR"}, {"LMT"}}};
    for (int language : {1, 2, 3}) {
        SCOPED_TRACE(language);
        // Has to be in force before the ticket opens, since the captions are made in the session's
        // language; it ends with each round.
        kx2test::SessionLanguage session(language);
        auto ticket = open();
        ASSERT_TRUE(ticket);
        const bool english = language == 1;
        // These widgets show names, numbers and prices and no fixed captions, so they are left out
        // of the check, as are the children of the quantity buttons and the depth panel.
        QSet<const QWidget*> data = {ticket->lAccountName, ticket->lSymbolName, ticket->lRemainQty};
        for (QWidget* w : ticket->QtyButtons->findChildren<QWidget*>())
            data << w;
        for (QWidget* w : ticket->DepthPanel->findChildren<QWidget*>())
            data << w;
        for (const auto& [condition, types] : shows) {
            ticket->SelectConditionByCode(condition.first());
            for (const QString& type : types) {
                ticket->SelectOrderType(type);
                // The route row shows only with a destination list; its caption is checked all the same.
                ticket->lblRoute->show();
                // Renders the ticket off screen, which brings the layout up to date for the rows
                // just chosen. The picture itself is not used.
                ticket->grab();
                EXPECT_EQ(kx2test::captionFaults(ticket.get(), english, codes, data).join("; ").toStdString(), "")
                    << condition.first().toStdString() << " " << type.toStdString();
            }
        }
        QStringList left;
        // List entries that are not on display are missed by the caption check, so they are read
        // here one by one. A run of two or more Latin letters outside the codes counts as
        // untranslated; single letters pass, and English is skipped.
        for (const QComboBox* list : {ticket->cmbCondition, ticket->cmbConditionNormalType, ticket->cmbTIF,
                                      ticket->cmbNormalStopOption, ticket->cmbIOWSLevel})
            for (int i = 0; i < list->count() && !english; ++i)
                for (const QString& word : list->itemText(i).split(QRegularExpression("[^A-Za-z]+"), Qt::SkipEmptyParts))
                    if (word.size() > 1 && !codes.contains(word))
                        left << list->itemText(i);
        EXPECT_EQ(left.join("; ").toStdString(), "");
        // Each script its own, and a time in force of one day is not the day theme's text.
        const char* day[] = {"Day", "即日", "即日"};
        const char* type[] = {"Type", "類型", "类型"};
        // The languages count from 1 and the arrays from 0. 2 is the traditional script and 3 the
        // simplified, which differ for Type but not for Day.
        EXPECT_EQ(ticket->cmbTIF->itemText(0), QString::fromUtf8(day[language - 1]));
        EXPECT_EQ(ticket->lConditionNormalType->text(), QString::fromUtf8(type[language - 1]));
    }
}

}  // namespace

// An option's long name is shown in the room the ticket has: it never widens the ticket, so
// the labels beside the fields stay in view.
TEST_F(FutureEntryFixture, ALongSymbolNameDoesNotWidenTheTicket) {
    auto t = open();
    ASSERT_TRUE(t);
    t->show();
    t->lSymbolName->setText(QStringLiteral("HSI"));
    t->lAccountName->setText(QStringLiteral("Chan"));
    // Lets the layout take in the short texts before the width is measured; the same is needed
    // again after the long ones.
    QCoreApplication::processEvents();
    const int narrow = t->minimumSizeHint().width();
    const QString name = QStringLiteral("HANG SENG INDEX DEC 2024 CALL 19800 EUROPEAN WEEKLY ") +
                         QStringLiteral("OPTION OF THE FOURTH WEEK");
    t->lSymbolName->setText(name);
    t->lAccountName->setText(name);
    QCoreApplication::processEvents();
    // The two widths have to be equal: if either label asked for the room its text needs, the
    // minimum would grow with the name.
    EXPECT_EQ(t->minimumSizeHint().width(), narrow);
    EXPECT_LE(t->lSymbolName->geometry().right(), t->width());
}
