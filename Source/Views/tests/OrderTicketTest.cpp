// The dealers' generic ticket as the desk meets it: opened from the registry, typed into and
// clicked, with the order action service writing its lines to a recording handler.
#include "Account.h"
#include "AccountTestSupport.h"
#include "AcctEdit.h"
#include "DialogAnswerer.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "RegisteredFrames.h"
#include "Kx2OrderTicket.h"
#include "Kx2Utils.h"
#include "OrderActionControl.h"
#include "PortfolioList.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "eButton.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include "FrozenClock.h"
#include "MdsSimulator.h"
#include "SimulatedFeed.h"
#include "SpreadCollection.h"
#include "WaitUntil.h"
#include "OpenCloseSelect.h"
#include "PrincipalSelect.h"
#include "PriceClass.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// These tests drive the order ticket through its widgets and read the outcome from the lines the
// order action service would send. The fixture installs a user, two accounts, rights and a service
// whose handler records each line in sent and answers with acceptSend. Settings, preferences and
// rights are normally put in place before open(), because most of them shape the ticket as it is
// built. Tests that need prices or symbol data call connectFeed() first, which fills client and
// mgr from the simulator. From then on typeEntry() waits for a symbol's data before it goes on to
// price and quantity.
class OrderTicketFixture : public ::testing::Test {
protected:
    // Puts the user, accounts and base rights in place before the service is installed, so a test
    // body can open a ticket straight away.
    void SetUp() override {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        addAccounts();
        grant({});
        // The handler reads acceptSend at the moment of sending, so a test can turn refusal on and
        // off between tickets. The line is recorded in either case.
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << QString::fromLatin1(data);
            return acceptSend;
        };
        TOrderActionControl::SetInstance(&service);
    }
    // The service is a member of the fixture and the global pointer must not outlive it. Tickets
    // are locals of the test bodies and are gone by now.
    void TearDown() override {
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
    }
    // Takes the feed apart from the listening end: spreads, price records, manager, then client.
    // The simulator is a member and is destroyed only after this body. In tests without a feed mgr
    // and client are null and reset() does nothing.
    ~OrderTicketFixture() override {
        TSpreadCollection::ResetInstance();
        // The price records listen on the manager's items: they go first.
        TPriceClass::ClearRegistry();
        mgr.reset();
        client.reset();
    }
    // A1 gets a trade limit of 100,000, the amount the maximum quantity tests divide by a price.
    // B7 gets a name only, and serves as the second account to switch to.
    void addAccounts() {
        TAccount* a1 = accounts.model->add(QStringLiteral("A1"));
        a1->DisplayAcctName = QStringLiteral("Chan Tai Man");
        a1->TradeLimit = 100000;
        accounts.model->add(QStringLiteral("B7"))->DisplayAcctName = QStringLiteral("Wong");
    }
    // Settings of the ticket's user (CLIENT APP keys read through the same store).
    void configure(const QByteArray& clientApp) {
        // The accounts are added again after the settings are loaded. A TAccount pointer taken
        // before this call should be fetched anew, and fields a test has set on it have to be set
        // again.
        accounts.configure(clientApp);
        addAccounts();
    }
    // Writes to the one configuration manager of the process. Most preferences are stored before
    // the ticket opens; CopyToLastEntry is stored with a ticket already open and still has to take
    // effect.
    static void prefer(const char* key, const char* value) {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                    QString::fromLatin1(key), value);
    }
    // Takes the list by value so that the two base rights can be appended. GO is the right the
    // ticket itself requires, so a test names only what it needs beyond that.
    void grant(QStringList extra) {
        extra << "SEHKTrade" << "GO";
        accounts.env.session->grant(extra);
    }
    // Goes through the registry by frame name and returns the ticket as its owner. The result is
    // tested for null before use in most places, and destroying it closes the ticket.
    std::unique_ptr<TKx2OrderTicketFrm> open() {
        return kx2test::openRegistered<TKx2OrderTicketFrm>("OrderTicket", 260, 474);
    }
    static void type(QWidget* edit, const QString& text) { kx2test::typeKeys(edit, text); }
    // Account, symbol (left by Tab so its exit handling runs), price and quantity.
    void typeEntry(TKx2OrderTicketFrm& t, const QString& account, const QString& symbol,
                   const QString& price, const QString& qty) {
        // DoExit() stands in for leaving the field, which typing alone does not do. The account is
        // completed before the symbol, as a dealer going down the ticket would do.
        type(t.eAccount, account);
        t.eAccount->DoExit();
        type(t.eSymbol->lineEdit(), symbol);
        t.eSymbol->DoExit();
        // mgr is null until connectFeed() has run, so without a feed there is nothing to wait for.
        // The text is read after DoExit(), when "5" has become "00005", the name the manager knows
        // the item by.
        if (mgr && !symbol.isEmpty())
            waitForData(t.eSymbol->currentText());
        // A locked price, as with MO or MOC, takes no input and is left as it is.
        if (t.ePrice->isEnabled())
            type(t.ePrice, price);
        type(t.eQuanty, qty);
    }
    // An item exists once the ticket has subscribed, and its state leaves 0 when data has come.
    // The ASSERTs end only this helper: the failure is recorded, but the calling test runs on.
    void waitForData(const QString& symbol) {
        TsubItem* item = mgr->findItem(symbol);
        ASSERT_NE(item, nullptr) << symbol.toStdString();
        ASSERT_TRUE(kx2test::waitUntil([&] { return item->state != 0; }));
    }
    // Returns the text that follows the first part equal to the tag: in "add|4|1000" tag 4 gives
    // "1000". The scan moves one part at a time because the leading "add" would shift a walk in
    // pairs. A missing tag gives an empty string, which toInt() turns into 0.
    static QString field(const QString& line, int tag) {
        const QStringList f = line.split(u'|');
        // Stops one short of the end, so a tag in last place, with no value behind it, is no
        // match.
        for (int i = 0; i + 1 < f.size(); ++i)
            if (f.at(i) == QString::number(tag))
                return f.at(i + 1);
        return {};
    }
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Selects by visible text. An entry the ticket does not offer, for instance for want of a
    // right, fails here with its name instead of setting index -1 and blanking the box.
    static void choose(Fennick::TColorCombobox* box, const QString& text) {
        const int at = box->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        box->setCurrentIndex(at);
    }
    void connectFeed() {
        kx2test::connectSimulatedFeed(mds, client, mgr);
    }
    // Searches backwards for the newest placed order and passes over lines of other kinds. Empty
    // means that nothing was placed since sent was last cleared, so tests clear sent before a step
    // that must place nothing after an earlier order.
    QString lastAdd() const {
        for (auto it = sent.crbegin(); it != sent.crend(); ++it)
            if (it->startsWith(QLatin1String("add|")))
                return *it;
        return {};
    }

    accounttest::AccountEnvironment accounts;
    // Held for the whole life of the fixture, so the dates a test computes and the dates the
    // ticket checks against come from the same clock.
    kx2test::FrozenClock clock;
    // The instruments come from a file under the repository root, a path joined at compile time
    // and so independent of the working directory.
    testpeer::MdsSimulator mds{
        QStringLiteral(KX2_REPO_DIR "/Source/Views/tests/fixtures/ticket_instruments.txt")};
    std::unique_ptr<zubServiceClient> client;
    // Declared after client, so that the manager would also be destroyed before the client it was
    // connected with.
    std::unique_ptr<TsubMgr> mgr;
    TOrderActionControl service;
    QStringList sent;
    bool acceptSend = true;
};

}  // namespace

TEST_F(OrderTicketFixture, OpensFromTheOrderMenuWithItsIdentity) {
    auto ticket = open();
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->GetMenuCaption(), "Enter Generic Order");
    EXPECT_EQ(ticket->GetFrameCategory(), 5);
    EXPECT_EQ(ticket->GetFrameMenuItemIndex(), 3);
    EXPECT_EQ(ticket->GetRequireEntitlement(), "GO");
    EXPECT_TRUE(ticket->GetIsLoop());
    EXPECT_FALSE(ticket->GetIsSingleInstance());
    // 450 is the height without extra rows. Later tests see 474 with the investor id row and 472
    // with the selectors and the maximum pane together.
    EXPECT_EQ(ticket->GetDefaultSize(), QRect(0, 0, 260, 450));
    EXPECT_EQ(ticket->GetActionList().size(), 18);
}

TEST_F(OrderTicketFixture, SubmitChecksStopTheOrderWithTheirMessage) {
    connectFeed();
    // Without this right the last case could not choose MOC.
    grant({"OEMarketOnClose"});
    auto ticket = open();
    ASSERT_TRUE(ticket);
    // Each row after the first has one thing wrong, so its message names the check that stopped
    // it. The first has every field empty and still gets the buy/sell message, which places the
    // side check before the account check. An account that does not exist is reported like a
    // missing one.
    const struct {
        const char *account, *symbol, *qty;
        bool side;
        const char* condition;
        const char* message;
    } cases[] = {
        {"", "", "", false, "", "Please click buy/sell button first!!"},
        {"", "5", "1000", true, "", "11 Account not specified"},
        {"ZZ9", "5", "1000", true, "", "11 Account not specified"},
        {"A1", "", "1000", true, "", "9 Please specify symbol of security"},
        {"A1", "5", "", true, "", "8 Please specify Quantity"},
        {"A1", "10", "150", true, "MOC", "18 Quantity must be lotsize multiple"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Answers each message box with OK and keeps its text. Being created inside the loop, it
        // holds only the messages of the current case.
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
        // One ticket serves all the cases, so the side and condition of the case before have to be
        // cleared first.
        click(ticket->bClear);
        typeEntry(*ticket, c.account, c.symbol, "61.5", c.qty);
        if (*c.condition)
            choose(ticket->cbCondition, c.condition);
        if (c.side)
            click(ticket->sbtnBuy);
        click(ticket->bSubmit);
        EXPECT_TRUE(lastAdd().isEmpty());
        // ASSERT, because last() must not be called on an empty list.
        ASSERT_FALSE(dialogs.texts().isEmpty());
        EXPECT_EQ(dialogs.texts().last().toStdString(), c.message);
    }
    // The same quantity that MOC refuses passes as a day order: the lot test is MOC's own.
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    choose(ticket->cbCondition, "");
    // MOC cleared the price; a day order of price 0 would not go.
    click(ticket->bSubmit);
    // The entry left over from the MOC case is used here, with its price at 0. Quantity 150 is no
    // longer the complaint; the price is.
    EXPECT_TRUE(lastAdd().isEmpty());
    EXPECT_TRUE(dialogs.texts().join(" / ").contains("Invalid price"));
    click(ticket->bClear);
    typeEntry(*ticket, "A1", "10", "61.5", "150");
    choose(ticket->cbCondition, "");
    click(ticket->sbtnBuy);
    click(ticket->bSubmit);
    // 150 is sent unchanged: outside MOC the quantity is not rounded to the lot either.
    EXPECT_EQ(field(lastAdd(), 4), "150") << dialogs.texts().join(" / ").toStdString();
}

TEST_F(OrderTicketFixture, BuiltOrdersCarryTypeConditionDealerAndAway) {
    connectFeed();
    // Dealer is a flat list of id and name in turn, here two pairs. Of the two away exchanges only
    // XYZ is matched by a right in the next line.
    configure("ManualMarket=Y\nAWAYEXCHANGE=XYZ,ABC\nDealer=D01,Desk One,D02,Desk Two\n");
    grant({"OEMarketOrder", "OEEnhanced", "OEFAK", "XYZTrade"});
    auto ticket = open();
    ASSERT_TRUE(ticket);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });

    // "1,000" as typed, the symbol padded on exit, a "|" of the reference escaped.
    typeEntry(*ticket, "A1", "5", "61.5", "1,000");
    type(ticket->eRefID, "a|b");
    // "5" is completed to the five-digit form when the field is left, and the order must carry the
    // same form.
    EXPECT_EQ(ticket->eSymbol->currentText(), "00005");
    click(ticket->sbtnBuy);
    click(ticket->bSubmit);
    QString line = lastAdd();
    ASSERT_FALSE(line.isEmpty()) << dialogs.texts().join(" / ").toStdString();
    EXPECT_EQ(field(line, 0), "00005");
    EXPECT_EQ(field(line, 4), "1000");
    EXPECT_EQ(field(line, 11), "0");
    EXPECT_EQ(field(line, 20), "SEHK");
    // "|" separates the fields of the line, so a raw one in the reference would cut the value at
    // "a" and shift what follows. It travels as "&#124;".
    EXPECT_EQ(field(line, 74).toStdString(), "a&#124;b") << line.toStdString();

    // MO with ManualMarket: kind 1 and the manual bit, the price locked at 0.
    sent.clear();
    // MO is chosen only after the entry is typed, so the price field is still open here and
    // receives an empty text.
    typeEntry(*ticket, "A1", "5", "", "400");
    choose(ticket->cbOrdType, "MO");
    EXPECT_FALSE(ticket->ePrice->isEnabled());
    click(ticket->sbtnSell);
    click(ticket->bSubmit);
    // The mask keeps the low six bits: 0x21 is 0x20, the manual bit, plus kind 1. Higher bits may
    // carry other options and are not compared.
    EXPECT_EQ(field(lastAdd(), 40).toInt() & 0x3F, 0x21);

    // After Clear the type is blank and builds as a limit order.
    click(ticket->bClear);
    // Index -1 means that no entry is selected, which differs from LO being selected; the order
    // built below must come out the same as with LO.
    EXPECT_EQ(ticket->cbOrdType->currentIndex(), -1);
    sent.clear();
    typeEntry(*ticket, "A1", "5", "61.5", "400");
    click(ticket->sbtnBuy);
    click(ticket->bSubmit);
    // The low eleven bits are all 0, so neither the market kind nor the manual bit is left over
    // from the MO order before Clear.
    EXPECT_EQ(field(lastAdd(), 40).toInt() & 0x7FF, 0);

    // Away: the exchange and the mSEQ of the panel; the panel closes afterwards.
    sent.clear();
    typeEntry(*ticket, "A1", "5", "61.5", "400");
    click(ticket->sbtnBuy);
    // The button has to be on show before the click, since a test should not press what a dealer
    // cannot see.
    ASSERT_FALSE(ticket->bAway->isHidden());
    click(ticket->bAway);
    // The open panel hides Submit, so the order can leave only by the panel's own OK button.
    EXPECT_TRUE(ticket->bSubmit->isHidden());
    type(ticket->MSEQedit, "123");
    choose(ticket->cbAwayexch, "XYZ");
    click(ticket->btnAwayOK);
    line = lastAdd();
    ASSERT_FALSE(line.isEmpty()) << dialogs.texts().join(" / ").toStdString();
    EXPECT_EQ(field(line, 20), "XYZ");
    // Fields 485 and 486 work as a pair, a name and its value. The same pair carries "DLR" and the
    // dealer id in the sales dealer test.
    EXPECT_EQ(field(line, 485), "MSEQ");
    EXPECT_EQ(field(line, 486), "123");
    EXPECT_FALSE(ticket->bSubmit->isHidden());
    EXPECT_TRUE(ticket->MSEQedit->isHidden());

    // An mSEQ that would forge a field is refused before anything is built.
    sent.clear();
    click(ticket->bAway);
    // Split at "|" this text would supply a field 20, the exchange, of its own and compete with
    // the one chosen in the panel.
    type(ticket->MSEQedit, "1|20|SEHK");
    click(ticket->btnAwayOK);
    EXPECT_TRUE(lastAdd().isEmpty());
}

TEST_F(OrderTicketFixture, ASalesDealerWorksOrdersUnderTheChosenDealerId) {
    connectFeed();
    configure("Dealer=D01,Desk One,D02\n");
    grant({"Sales"});
    auto ticket = open();
    ASSERT_TRUE(ticket);
    // With the Sales right Submit and Store are closed, which leaves Work as the way to send an
    // order.
    EXPECT_FALSE(ticket->bSubmit->isEnabled());
    EXPECT_FALSE(ticket->bStore->isEnabled());
    // D02 has no name after it, so only the D01 pair becomes an entry.
    ASSERT_EQ(ticket->cbDealer->count(), 1);  // a trailing single value is no pair
    // The entry shows id and name together; the id sent in field 486 is the part in front of "(".
    EXPECT_EQ(ticket->cbDealer->currentText(), "D01(Desk One)");
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    typeEntry(*ticket, "A1", "5", "61.5", "400");
    click(ticket->sbtnBuy);
    click(ticket->bWork);
    const QString line = lastAdd();
    ASSERT_FALSE(line.isEmpty()) << dialogs.texts().join(" / ").toStdString();
    EXPECT_EQ(field(line, 485), "DLR");
    EXPECT_EQ(field(line, 486), "D01");
    // 0x40001 is bit 18 and bit 0. Both must be set; the comparison leaves the other bits open.
    EXPECT_EQ(field(line, 489).toInt() & 0x40001, 0x40001);

    // A dealer entry without its id in front of "(" places nothing.
    ticket->Dealers = {"Desk One"};
    ticket->cbDealer->clear();
    ticket->cbDealer->addItem("Desk One");
    sent.clear();
    // The dialogs object lives through the whole test, so the count so far marks where the new
    // messages start.
    const int seen = int(dialogs.texts().size());
    typeEntry(*ticket, "A1", "5", "61.5", "400");
    click(ticket->sbtnBuy);
    click(ticket->bWork);
    // An entry without "(" yields no id, and the order is stopped with a message rather than sent
    // without a dealer.
    EXPECT_TRUE(lastAdd().isEmpty());
    EXPECT_EQ(dialogs.texts().mid(seen).join(" / "), "No Dealer ID! Can not place order.");
}

TEST_F(OrderTicketFixture, ClearAfterSubmitFollowsClearOrdAndEnhanceClear) {
    connectFeed();
    // ClearOrd "Y" alone clears even when the send is refused. With EnhanceClear as well, the
    // ticket clears only after an accepted send, so a refused order stays for correction. With
    // ClearOrd "N" it keeps its entry even after success.
    const struct {
        const char *clearOrd, *enhance;
        bool accepted, cleared;
    } cases[] = {
        {"Y", "N", false, true},
        {"Y", "Y", false, false},
        {"Y", "Y", true, true},
        {"N", "N", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.clearOrd) + c.enhance + (c.accepted ? " accepted" : ""));
        // Both preferences are stored before this case's ticket is opened, and each case gets a
        // ticket of its own.
        prefer("ClearOrd", c.clearOrd);
        prefer("EnhanceClear", c.enhance);
        acceptSend = c.accepted;
        auto ticket = open();
        ASSERT_TRUE(ticket);
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
        typeEntry(*ticket, "A1", "5", "61.5", "400");
        click(ticket->sbtnBuy);
        click(ticket->bSubmit);
        // The symbol stands for the whole entry: an empty one means that the ticket was cleared.
        EXPECT_EQ(ticket->eSymbol->currentText().isEmpty(), c.cleared);
    }
}

TEST_F(OrderTicketFixture, OvernightStoreFilesTheOrderWithoutPlacingIt) {
    connectFeed();
    // This right makes the Store button available; the two ASSERTs below check the flag and the
    // button before it is clicked.
    grant({"ORDStore"});
    prefer("ClearOrd", "Y");
    auto ticket = open();
    ASSERT_TRUE(ticket);
    ASSERT_TRUE(ticket->OverNightStore);
    ASSERT_FALSE(ticket->bStore->isHidden());
    std::vector<std::pair<QString, int>> stored;
    // The handler copies the symbol and the kind instead of keeping the pointer, so the check
    // after the click does not depend on how long the order lives. Returning true reports the
    // order as filed.
    ticket->OnStoreOrder = [&](TzubOrder* order, int kind) {
        stored.emplace_back(order->symbol, kind);
        return true;
    };
    bool placed = false;
    // Records a call and accepts it with one expression. It must stay untouched, since Store and
    // placing are separate ways out of the ticket.
    ticket->OnPlaceOrder = [&](QObject*, TzubOrder*) { return placed = true; };
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    typeEntry(*ticket, "A1", "5", "61.5", "400");
    click(ticket->sbtnSell);
    click(ticket->bStore);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front(), std::make_pair(QStringLiteral("00005"), 2));
    EXPECT_FALSE(placed);
    // With ClearOrd at "Y" a stored order clears the ticket just as a sent one does.
    EXPECT_TRUE(ticket->eSymbol->currentText().isEmpty());
}

TEST_F(OrderTicketFixture, ConditionsLockThePriceAndKeepTheExpiryInRange) {
    grant({"OEMarketOnClose", "OEGoodtillDate", "OEGoodtillWeek"});
    auto ticket = open();
    ASSERT_TRUE(ticket);
    // A price is typed first so that the check for 0 below shows MOC removing it and not merely
    // finding the field empty.
    type(ticket->ePrice, "61.5");
    choose(ticket->cbCondition, "MOC");
    EXPECT_FALSE(ticket->ePrice->isEnabled());
    EXPECT_FALSE(ticket->cFixedPrice->isEnabled());
    EXPECT_EQ(ticket->ePrice->GetValueWithoutWarn(), 0);
    // Leaving MOC opens the price again but does not promise the old value back.
    choose(ticket->cbCondition, "Day Order");
    EXPECT_TRUE(ticket->ePrice->isEnabled());

    choose(ticket->cbCondition, "Good Till Date");
    // Read from rt::Clock and not from the system date, so that both limits are measured from the
    // ticket's own today.
    const QDate today = rt::Clock::now().date();
    // The expiry may lie from today up to 30 days ahead. Forty days is pulled back to the
    // thirtieth, and three days ago is moved up to today.
    ticket->DatePicker->setDate(today.addDays(40));
    EXPECT_EQ(ticket->DatePicker->date(), today.addDays(30));
    ticket->DatePicker->setDate(today.addDays(-3));
    EXPECT_EQ(ticket->DatePicker->date(), today);
}

// The session row shows for every exchange except "US", as the ticket has always done.
TEST_F(OrderTicketFixture, TradingSessionRowShowsForEveryExchangeButUS) {
    connectFeed();
    // The two session rights fill the session list. The other rights are needed for the ELO, stop
    // and good-till choices made further down.
    grant({"OEPreMarket", "OEPostMarket", "OEEnhanced", "OEStopL", "OEGoodtillCancel"});
    auto ticket = open();
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->cmbTradingSession->count(), 3);
    // AAPL is the US symbol here: typing it hides the row, and typing "5" afterwards brings the
    // row back on the same ticket.
    typeEntry(*ticket, "A1", "AAPL", "10", "1");
    EXPECT_TRUE(ticket->cbTradingSession->isHidden());
    typeEntry(*ticket, "A1", "5", "61.5", "400");
    EXPECT_FALSE(ticket->cbTradingSession->isHidden());
    // Clear empties the symbol, and the row goes with it.
    click(ticket->bClear);
    EXPECT_TRUE(ticket->cbTradingSession->isHidden());
    typeEntry(*ticket, "A1", "5", "61.5", "400");
    ASSERT_FALSE(ticket->cbTradingSession->isHidden());

    // ELO, a stop or a good-till condition close the session box.
    choose(ticket->cbCondition, "Day Order");
    // Each entry closes the session box for one reason alone. The loop restores the open state
    // before running the next, so no closer profits from the one before.
    const std::function<void()> closers[] = {
        [&] { choose(ticket->cbOrdType, "ELO"); },
        [&] { ticket->cFixedStopPrice->click(); },
        [&] { choose(ticket->cbCondition, "Good Till Cancel"); },
    };
    for (const auto& close : closers) {
        choose(ticket->cbOrdType, "LO");
        choose(ticket->cbCondition, "Day Order");
        // The stop box toggles on a click. It is clicked only if the previous closer left it
        // ticked, since a click on an empty box would switch the stop on.
        if (ticket->cFixedStopPrice->isChecked())
            ticket->cFixedStopPrice->click();
        // Proves that the box is open before the closer runs; otherwise the disabled state below
        // could come from the setup.
        ASSERT_TRUE(ticket->cbTradingSession->isEnabled());
        // Ticked on purpose: closing must also remove the tick, or a disabled box would still hold
        // a session choice.
        ticket->cbTradingSession->setChecked(true);
        close();
        EXPECT_FALSE(ticket->cbTradingSession->isEnabled());
        EXPECT_FALSE(ticket->cbTradingSession->isChecked());
    }
}

TEST_F(OrderTicketFixture, InvestorIdentityRowsFollowSymbolAndAccount) {
    connectFeed();
    configure("EnableCCOGInvestorID=Y\nAShareExchList=SZSE,SHSE\n");
    grant({"OEDispHKIDR", "OEHKIDR", "SHSETrade"});
    TAccount* a1 = accounts.model->GetAccountInfo("A1");
    // The ids are one comma-separated text, which the ticket splits into list entries. The flag is
    // added with |= so that the account's other load flags stay as they are.
    a1->CCOGInvestorID = "A1,B2";
    a1->LoadFlags |= lfCCOGAsked;
    // Files the ids under the account number in either of the two lists. The list takes ownership
    // of the record.
    auto bcan = [&](TKeyedList<TBCANInfo>& list, const QString& ids) {
        auto info = std::make_unique<TBCANInfo>();
        info->AccountID = "A1";
        info->IDList = ids;
        list.Add("A1", std::move(info));
    };
    // The mainland symbol 600000 uses this value and the Hong Kong symbol the list in the next
    // line. Five ids are given there although the label shows three, so the cut is visible.
    bcan(accounts.model->BCANs, "778899");
    bcan(accounts.model->HKBCANs, "11,22,33,44,55");
    auto ticket = open();
    ASSERT_TRUE(ticket);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    typeEntry(*ticket, "A1", "600000", "7.8", "100");
    ASSERT_FALSE(ticket->cmbCCOGInvestorID->isHidden());
    QStringList items;
    for (int i = 0; i < ticket->cmbCCOGInvestorID->count(); ++i)
        items << ticket->cmbCCOGInvestorID->itemText(i);
    // "None" is put in front of the account's two ids and is the default, so sending an investor
    // id is a deliberate choice unless a setting says otherwise.
    EXPECT_EQ(items, QStringList({"None", "A1", "B2"}));
    EXPECT_EQ(ticket->cmbCCOGInvestorID->currentText(), "None");
    // A single BCAN goes into the order although its row stays hidden.
    EXPECT_TRUE(ticket->cmbBCAN->isHidden());
    // The investor id row asks for 24 more than the standard height of 450.
    EXPECT_EQ(ticket->GetDefaultSize(), QRect(0, 0, 260, 474));
    click(ticket->sbtnBuy);
    click(ticket->bSubmit);
    ASSERT_FALSE(lastAdd().isEmpty()) << dialogs.texts().join(" / ").toStdString();
    // Field 487 is a list of NAME=value entries, so the test looks for an entry by name and not
    // for the full text.
    QString extra = field(lastAdd(), 487);
    EXPECT_TRUE(extra.contains("BCAN=778899")) << extra.toStdString();
    // With "None" chosen the entry is left out altogether, not sent with an empty value.
    EXPECT_FALSE(extra.contains("CCOGInvestorID=")) << extra.toStdString();

    // On a Hong Kong symbol: the first three HK BCANs and the BCAN Update row.
    typeEntry(*ticket, "A1", "5", "61.5", "400");
    EXPECT_TRUE(ticket->cmbCCOGInvestorID->isHidden());
    EXPECT_EQ(ticket->lblHKBCAN->text(), "BCAN: 11,22,33");
    ASSERT_FALSE(ticket->eBCANUpdate->isHidden());
    // The typed BCAN enters the extra list only as one clean value.
    click(ticket->sbtnBuy);
    // The comma would end the BCAN entry and start a CCOGInvestorID entry in field 487, so the
    // whole text is refused.
    type(ticket->eBCANUpdate, "99,CCOGInvestorID=X");
    // The first order's line is still recorded and would otherwise be taken for the result of the
    // refused one.
    sent.clear();
    const int seen = int(dialogs.texts().size());
    click(ticket->bSubmit);
    EXPECT_TRUE(lastAdd().isEmpty());
    EXPECT_EQ(dialogs.texts().mid(seen).join(" / ").toStdString(), "BCAN Invalid.");
    type(ticket->eBCANUpdate, "4455");
    // Submitted without pressing Buy again: a refused order leaves the side and the rest of the
    // entry in place.
    click(ticket->bSubmit);
    EXPECT_TRUE(field(lastAdd(), 487).contains("BCAN=4455"));

    // FirstValueAsDefCCOGInvestorID picks the first real id.
    ticket.reset();
    // The accounts are added anew here, so the ids and the flag are set again below, before the
    // next ticket opens and reads them.
    configure("EnableCCOGInvestorID=Y\nAShareExchList=SZSE,SHSE\nFirstValueAsDefCCOGInvestorID=Y\n");
    a1 = accounts.model->GetAccountInfo("A1");
    a1->CCOGInvestorID = "A1,B2";
    a1->LoadFlags |= lfCCOGAsked;
    ticket = open();
    typeEntry(*ticket, "A1", "600000", "7.8", "100");
    EXPECT_EQ(ticket->cmbCCOGInvestorID->currentText(), "A1");
    sent.clear();
    click(ticket->sbtnBuy);
    click(ticket->bSubmit);
    EXPECT_TRUE(field(lastAdd(), 487).contains("CCOGInvestorID=A1"));
}

TEST_F(OrderTicketFixture, CopiedOrdersFillTheTicketUnlessItsSymbolIsFixed) {
    connectFeed();
    grant({"OEFAK", "OEShortS", "OEGoodtillDate", "OEGoodtillCancel"});
    auto ticket = open();
    ASSERT_TRUE(ticket);
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    // Sends a sell order of 800 at 61.25 after the caller has changed what matters to its case.
    // The order is a local of this lambda, so a ticket has to take its values during the event.
    auto copy = [&](auto fill) {
        TzubOrder order;
        order.symbol = "00005";
        order.account = "A1";
        order.price = 61.25;
        order.qty = 800;
        order.side = 1;
        fill(order);
        hub->FireChannelizedEvent(kx2cid::COPYORDER, &order);
    };
    // A FAK short sell fills FAK and leaves the short-sell box alone.
    copy([](TzubOrder& o) {
        // The instruction bit 0x80 selects FAK. The sell side comes from the copied order's
        // default.
        o.instruction = 0x80;
        o.shortSell = 1;
    });
    EXPECT_EQ(ticket->cbCondition->currentText(), "FAK");
    EXPECT_FALSE(ticket->cShortSell->isChecked());
    EXPECT_EQ(ticket->eSymbol->currentText(), "00005");
    EXPECT_EQ(ticket->eQuanty->Value(), 800);
    EXPECT_TRUE(ticket->sbtnSell->isChecked());
    // A short-sell day order ticks the box.
    copy([](TzubOrder& o) { o.shortSell = 1; });
    EXPECT_TRUE(ticket->cShortSell->isChecked());
    // Good till with an expiry is Good Till Date on that day; without one Good Till Cancel.
    copy([](TzubOrder& o) {
        o.instruction = 0x100000;
        // The same bit 0x100000 stands for both good-till conditions; the presence of an expiry
        // date decides which of them the ticket shows.
        o.setExpiryDate("2027/03/15");
    });
    EXPECT_EQ(ticket->cbCondition->currentText(), "Good Till Date");
    EXPECT_EQ(ticket->DatePicker->date(), QDate(2027, 3, 15));
    copy([](TzubOrder& o) { o.instruction = 0x100000; });
    EXPECT_EQ(ticket->cbCondition->currentText(), "Good Till Cancel");

    // Shortcut 814 toggles FAK and back to the first condition.
    ticket->ProcessExecuteShortcut(814);
    EXPECT_EQ(ticket->cbCondition->currentText(), "FAK");
    // The second press does not go back to the condition held before the first, but to index 0.
    ticket->ProcessExecuteShortcut(814);
    EXPECT_EQ(ticket->cbCondition->currentIndex(), 0);

    // A fixed symbol ignores an order of another symbol entirely, side included.
    click(ticket->sbtnBuy);
    ticket->cFixedSymbol->setChecked(true);
    // The copied order differs in symbol and quantity and is a sell, so each check below would
    // notice a part of it that got through.
    copy([](TzubOrder& o) {
        o.symbol = "00010";
        o.qty = 100;
    });
    EXPECT_EQ(ticket->eSymbol->currentText(), "00005");
    EXPECT_EQ(ticket->eQuanty->Value(), 800);
    EXPECT_TRUE(ticket->sbtnBuy->isChecked());

    // With CopyToLastEntry only the active ticket takes the copy.
    ticket->cFixedSymbol->setChecked(false);
    // Stored while the first ticket is already open, so the preference has to be looked up when a
    // copy arrives and not only at opening.
    prefer("CopyToLastEntry", "Y");
    auto other = open();
    // Selection key 10000 holds the pointer to the active ticket. Both tickets receive the event,
    // and each must compare itself with this pointer.
    TGlobalSelection::GetInstance().SetPointerValue(10000, other.get());
    copy([](TzubOrder& o) { o.symbol = "00010"; });
    EXPECT_EQ(ticket->eSymbol->currentText(), "00005");
    EXPECT_EQ(other->eSymbol->currentText(), "00010");
}

TEST_F(OrderTicketFixture, KeysPressTheButtonsAndCopyPrices) {
    connectFeed();
    auto ticket = open();
    ASSERT_TRUE(ticket);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // The price is left empty, so the values checked next can only come from the shortcuts.
    typeEntry(*ticket, "A1", "5", "", "400");
    ticket->ProcessExecuteShortcut(113);  // the best ask
    EXPECT_DOUBLE_EQ(ticket->ePrice->GetValueWithoutWarn(), 61.5);
    ticket->ProcessExecuteShortcut(112);  // the best bid
    EXPECT_DOUBLE_EQ(ticket->ePrice->GetValueWithoutWarn(), 61.45);
    // 100,000 / 61.45 is about 1,627 shares, or 4.07 lots of 400; cut down to four lots that is
    // 1,600. It relies on the bid copied by the line before.
    ticket->ProcessExecuteShortcut(114);  // 100,000 at 61.45 in lots of 400
    EXPECT_EQ(ticket->eQuanty->Value(), 1600);
    ticket->ProcessExecuteShortcut(102);
    EXPECT_TRUE(ticket->sbtnSell->isChecked());
    // 102 has pressed Sell and 104 sends the order. Field 11 is "1" for a sell, where a buy has
    // "0".
    ticket->ProcessExecuteShortcut(104);
    EXPECT_EQ(field(lastAdd(), 11), "1");
    EXPECT_EQ(field(lastAdd(), 4), "1600");
}

TEST_F(OrderTicketFixture, MaximumQuantitiesFromBuyingPowerAndPositions) {
    // Large figures are cut to whole millions and not rounded: 12,345,678 becomes "12M". Exactly
    // one million is still written out in full.
    EXPECT_EQ(TKx2OrderTicketFrm::FormatMaxQty(12345678), "12M");
    EXPECT_EQ(TKx2OrderTicketFrm::FormatMaxQty(1000000), "1,000,000");
    EXPECT_EQ(TKx2OrderTicketFrm::FormatMaxQty(9900), "9,900");

    connectFeed();
    configure("ShowMaxQty=Y\n");
    auto ticket = open();
    ASSERT_TRUE(ticket);
    ASSERT_FALSE(ticket->sbtnShowMaxQty->isHidden());
    typeEntry(*ticket, "A1", "10", "10", "100");
    click(ticket->sbtnShowMaxQty);
    ASSERT_FALSE(ticket->pnlMaxQtyInfo->isHidden());
    TAccount* a1 = accounts.model->GetAccountInfo("A1");
    // At a price of 10 and a lot of 100: 100,000 buys 10,000; 99,999 buys 9,999.9, cut to 99 lots
    // or 9,900; a negative limit gives 0 and not a negative quantity.
    const struct {
        double power;
        const char* shown;
    } powers[] = {{100000, "10,000"}, {99999, "9,900"}, {-500, "0"}};
    for (const auto& p : powers) {
        a1->TradeLimit = p.power;
        // TradeLimit is a plain field, so the open pane learns of the new amount only through this
        // event.
        accounts.model->FireEvent(a1);
        EXPECT_EQ(ticket->lblMaxBuyQtyValue->text(), p.shown) << p.power;
    }
    // An empty price takes the last, the ask with Buy down, the bid with Sell down.
    a1->TradeLimit = 100000;
    ticket->ePrice->clear();
    // Called directly, with no side pressed yet. 10,000 out of 100,000 means a price of 10.
    EXPECT_DOUBLE_EQ(ticket->CalcMaxBuyQty("A1", "00010"), 10000);
    click(ticket->sbtnBuy);
    // The ask gives 9,990 shares, which 100-share lots cut to 9,900, so one tick in price costs a
    // whole lot.
    EXPECT_DOUBLE_EQ(ticket->CalcMaxBuyQty("A1", "00010"), 9900);  // 100,000 / 10.01
    click(ticket->sbtnSell);
    // The bid gives about 10,010 shares, cut to 10,000. The buttons exclude each other, so
    // pressing Sell has let Buy up.
    EXPECT_DOUBLE_EQ(ticket->CalcMaxBuyQty("A1", "00010"), 10000);  // 100,000 / 9.99
    // A derivative shows no maximum.
    typeEntry(*ticket, "A1", "HSIZ4", "19812", "1");
    // Asks for both sides to be worked out again, so "N/A" is a fresh answer and not a text left
    // from the symbol before.
    ticket->RefreshMaxQty(true, true);
    EXPECT_EQ(ticket->lblMaxBuyQtyValue->text(), "N/A");
    EXPECT_EQ(ticket->lblMaxSellQtyValue->text(), "N/A");
}

TEST_F(OrderTicketFixture, TheInUseAccountIsHeldOnceAndReleasedAtClose) {
    configure("ShowMaxQty=Y\n");
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    // Reads how many holders the account has under selection attribute 10. A missing list and a
    // missing account both count as 0, since an account nobody holds need not have an entry.
    auto references = [&](const QString& account) {
        const TGlobalSelection::TDataList* list = selection.GetAttrDataList(10);
        if (!list)
            return 0;
        const auto it = list->find(account);
        return it == list->end() ? 0 : it->second->count;
    };
    // The selection is shared by the process, so the test compares with the counts found at the
    // start instead of assuming 0.
    const int a1Before = references("A1"), b7Before = references("B7");
    auto ticket = open();
    ASSERT_TRUE(ticket);
    type(ticket->eAccount, "A1");
    ticket->eAccount->DoExit();
    EXPECT_EQ(references("A1"), a1Before + 1);
    // Setting the account the ticket already holds must not count it twice, or one release at
    // closing would leave a reference behind.
    ticket->SetAccountUnlessFixed("A1");
    EXPECT_EQ(references("A1"), a1Before + 1);
    // Changing the account gives up A1 and takes B7, so the ticket holds one account at a time.
    ticket->SetAccountUnlessFixed("B7");
    EXPECT_EQ(references("A1"), a1Before);
    EXPECT_EQ(references("B7"), b7Before + 1);
    // The pane is opened so that closing is tested with it on show; it must not keep a further
    // hold on B7.
    click(ticket->sbtnShowMaxQty);
    ticket.reset();
    EXPECT_EQ(references("B7"), b7Before);
}

TEST_F(OrderTicketFixture, LayoutKeepsTheFixedFields) {
    grant({"OEMarketOrder"});
    auto ticket = open();
    ASSERT_TRUE(ticket);
    ticket->ePrice->SetValue(0.125);
    ticket->cFixedPrice->setChecked(true);
    // Both characters have a meaning in stored text: the comma parts the entries of a layout. The
    // reference must come back whole, so the layout has to encode them.
    ticket->eRefID->setText("a|b,c");
    ticket->cFixedRefID->setChecked(true);
    ticket->SetAccountUnlessFixed("A1");
    ticket->cFixedAcct->setChecked(true);
    // The fix boxes are ticked before the layout is taken, because it is the fixed fields that a
    // layout carries over.
    const QByteArray layout = ticket->GetLayoutData();

    auto restored = open();
    restored->SetLayoutData(layout);
    EXPECT_DOUBLE_EQ(restored->ePrice->GetValueWithoutWarn(), 0.125);
    EXPECT_TRUE(restored->cFixedPrice->isChecked());
    EXPECT_EQ(restored->eRefID->text(), "a|b,c");
    EXPECT_EQ(restored->eAccount->text(), "A1");
    EXPECT_TRUE(restored->cFixedAcct->isChecked());

    // "mo" restores MO with the price locked; CCOG keys count only with a fixed symbol.
    auto third = open();
    // This hand-written layout names the type in lower case and holds no symbol, so CbCCOG=1 must
    // have no effect.
    third->SetLayoutData(GetBytes("OrdType=mo,CbCCOG=1"));
    EXPECT_EQ(third->cbOrdType->currentText(), "MO");
    EXPECT_FALSE(third->ePrice->isEnabled());
    // MO locks the price, and a locked price cannot be fixed either, so its box closes with it.
    EXPECT_FALSE(third->cFixedPrice->isEnabled());
    EXPECT_FALSE(third->cbCCOGInvestorID->isChecked());
}

TEST_F(OrderTicketFixture, ALayoutAccountTheModelRefusesIsSkippedWithItsFixBox) {
    auto ticket = open();
    ASSERT_TRUE(ticket);
    // The account is accepted while the normal model is installed, so the layout really contains
    // it and its fix box.
    ticket->SetAccountUnlessFixed("A1");
    ticket->cFixedAcct->setChecked(true);
    const QByteArray layout = ticket->GetLayoutData();
    // An account executive's model refuses accounts outside the executive's book.
    struct RefusingAccounts : accounttest::TestAccountModel {
        // Refuses every account, which makes the outcome independent of the accounts in the model.
        bool CanAccessAccount(const QString&) const override { return false; }
    } refusing;
    TAccountModel::SetInstance(&refusing);
    // Empties the account in use. Otherwise the new ticket could take A1 from the selection, and
    // the empty field checked below would say nothing about the layout.
    TGlobalSelection::GetInstance().setValue(10, QString());
    auto restored = open();
    restored->SetLayoutData(layout);
    EXPECT_TRUE(restored->eAccount->text().isEmpty());
    // A fix box without its account would lock an empty field, so both are skipped together.
    EXPECT_FALSE(restored->cFixedAcct->isChecked());
    // The ticket goes while the refusing model is still installed. The fixture's model is put back
    // before the local one leaves its scope.
    restored.reset();
    TAccountModel::SetInstance(accounts.model.get());
}

TEST_F(OrderTicketFixture, TypedKeysAreFilteredMultipliedAndChained) {
    prefer("QtyThousandPeriod", "Y");
    auto ticket = open();
    ASSERT_TRUE(ticket);
    // Keys reach the symbol combo, which holds the focus, as they do from a keyboard.
    ticket->eSymbol->setFocus();
    // "%" and the blank are dropped as they are typed, while digits and letters pass: "5% A"
    // leaves "5A".
    type(ticket->eSymbol, "5% A");
    EXPECT_EQ(ticket->eSymbol->currentText(), "5A");
    // Enter in the symbol moves the focus on to the price, the first link of the chain that is
    // continued from the quantity below.
    QTest::keyClick(ticket->eSymbol, Qt::Key_Return);
    EXPECT_TRUE(ticket->ePrice->hasFocus());

    // The keypad "." multiplies by a thousand while the result stays within the maximum.
    ticket->eQuanty->SetMaxValue(50000000);
    // 50 x 1,000 = 50,000 is within the maximum of 50,000,000. 50,001 x 1,000 = 50,001,000 is
    // above it, so the key changes nothing and 50,001 stays.
    const struct {
        const char* typed;
        int value;
    } cases[] = {{"50", 50000}, {"50001", 50001}};
    for (const auto& c : cases) {
        type(ticket->eQuanty, c.typed);
        // The keypad modifier marks the key as the keypad's "." and not the one of the main
        // keyboard.
        QTest::keyClick(ticket->eQuanty, Qt::Key_Period, Qt::KeypadModifier);
        EXPECT_EQ(ticket->eQuanty->Value(), c.value) << c.typed;
    }
    // Enter in the quantity goes on to the order type.
    QTest::keyClick(ticket->eQuanty, Qt::Key_Return);
    EXPECT_TRUE(ticket->cbOrdType->hasFocus());
}

TEST_F(OrderTicketFixture, TheGoodTillFilterKeepsGoodTillOrdersPlain) {
    connectFeed();
    configure("GTDOrderFilterOption=Y\n");
    grant({"OEGoodtillCancel", "OEStopL", "OEShortS", "OEEnhanced"});
    auto ticket = open();
    ASSERT_TRUE(ticket);
    // The stop column tells whether a stop may still be added to a good-till order: for symbol 5
    // it may, for AAPL it may not.
    const struct {
        const char* symbol;
        bool stop;
    } cases[] = {{"5", true}, {"AAPL", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        typeEntry(*ticket, "A1", c.symbol, "10", "100");
        // ELO is chosen first so that the good-till condition has a type to put back to LO.
        choose(ticket->cbOrdType, "ELO");
        choose(ticket->cbCondition, "Good Till Cancel");
        EXPECT_EQ(ticket->cbOrdType->currentText(), "LO");
        EXPECT_FALSE(ticket->cbOrdType->isEnabled());
        EXPECT_FALSE(ticket->cShortSell->isEnabled());
        EXPECT_EQ(ticket->cFixedStopPrice->isEnabled(), c.stop);
        // Returning to a day order opens the type list again, and the next symbol needs it open to
        // choose ELO.
        choose(ticket->cbCondition, "Day Order");
        EXPECT_TRUE(ticket->cbOrdType->isEnabled());
    }
}

TEST_F(OrderTicketFixture, AFillOfTheAccountMovesMaxSell) {
    connectFeed();
    configure("ShowMaxQty=Y\n");
    TRecordPortfolioList portfolios;
    // Positions of accounts other than the current one are to be kept too, because the fills come
    // in before a ticket has chosen A1.
    portfolios.CurrentAccountOnly = false;
    TPortfolioList::SetInstance(&portfolios);
    TZUBOrderList orders;
    orders.firstData = false;
    orders.LoadUserTable("U1", "");
    TZUBOrderList::setInstance(&orders);
    // The portfolio is handed raw pointers. These vectors own the orders, exchange orders and
    // trades and keep them alive after the lambda returns.
    std::vector<std::unique_ptr<TzubOrder>> kept;
    std::vector<std::unique_ptr<TexchOrder>> keptExch;
    std::vector<std::unique_ptr<TzubTrade>> keptTrades;
    // One filled order of A1 with its exchange order and trade, as the portfolio takes them.
    auto filled = [&](const QString& no, int side, double qty) {
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = no;
        o->symbol = "00005";
        o->account = "A1";
        o->user = "U1";
        o->side = side;
        o->qty = qty;
        o->fillQty = qty;
        o->price = 61.5;
        o->status = 3;
        auto e = std::make_unique<TexchOrder>();
        e->orderNo = "E" + no;
        e->zubOrderNo = no;
        e->symbol = o->symbol;
        e->account = o->account;
        e->side = side;
        auto t = std::make_unique<TzubTrade>();
        t->tradeNo = "T" + no;
        // The trade points to the exchange order's number, and that one to the order's number. The
        // three links have to agree for the fill to be credited to A1.
        t->exchNo = e->orderNo;
        t->orderNo = no;
        t->symbol = o->symbol;
        t->account = o->account;
        t->side = side;
        t->fillQty = qty;
        t->fillPrice = 61.5;
        t->status = 3;
        // Handed over from the parent down: order, exchange order, trade, so that each finds the
        // one it refers to already known.
        portfolios.OnOrder(o.get());
        portfolios.OnExchOrder(e.get());
        portfolios.OnTrade(t.get());
        // Taken before the move, after which o is empty.
        TzubOrder* raw = o.get();
        kept.push_back(std::move(o));
        keptExch.push_back(std::move(e));
        keptTrades.push_back(std::move(t));
        return raw;
    };
    // Side 0 is a buy: it gives A1 a position of 2,000 to sell.
    filled("O1", 0, 2000);
    {
        // The ticket lives in a block of its own and is closed before the two local lists are
        // withdrawn below.
        auto ticket = open();
        ASSERT_TRUE(ticket);
        typeEntry(*ticket, "A1", "5", "61.5", "400");
        click(ticket->sbtnShowMaxQty);
        EXPECT_EQ(ticket->lblMaxSellQtyValue->text(), "2,000");
        // The sell fills; the order list's news of it refreshes the pane.
        TzubOrder* sell = filled("O2", 1, 400);
        // The list takes ownership of what it receives, so it gets a copy and not the order held
        // in kept. Number and account are set explicitly after assign().
        auto image = std::make_unique<TzubOrder>();
        image->assign(*sell);
        image->zubOrderNo = sell->zubOrderNo;
        image->account = "A1";
        orders.ProcessZUBOrderReceived(std::move(image));
        // 2,000 bought less 400 sold leaves 1,600, shown without touching the ticket again.
        EXPECT_EQ(ticket->lblMaxSellQtyValue->text(), "1,600");
    }
    // Both lists are locals of this test, so the global pointers are cleared before they go out of
    // scope.
    TZUBOrderList::setInstance(nullptr);
    TPortfolioList::SetInstance(nullptr);
}

// The selectors follow the symbol's market; on a China-futures market the account's customer
// type decides the hedge flag.
TEST_F(OrderTicketFixture, PrincipalAndOpenCloseFollowTheMarketAndTheAccount) {
    connectFeed();
    // SEHK stands first and is the market assumed before a symbol is entered. SHSE is named in the
    // second list, which gives it the other principal selector.
    configure("exchangelist=SEHK,SHSE\nAPrincipalMarketList=SHSE\nCustomerType=G\n");
    grant({"OEPrin", "OEOpenC", "SHSETrade"});
    // Only A1 gets the customer type "S"; B7 is left without one of its own and shows the other
    // outcome further down.
    accounts.model->GetAccountInfo("A1")->CustomerType = "S";
    auto ticket = open();
    ASSERT_TRUE(ticket);
    // Before a symbol names its market, the default market's selectors show.
    EXPECT_EQ(ticket->PrincipalExchange, "SEHK");
    EXPECT_FALSE(ticket->ePrincipalSelect->isHidden());
    EXPECT_TRUE(ticket->ePrincipalSelectCFFE->isHidden());
    EXPECT_FALSE(ticket->eOpenCloseSelect->isHidden());

    typeEntry(*ticket, "B7", "5", "61.5", "400");
    // 12 and 2 are picked as values other than 0, so finding them in the built order proves that
    // they were carried over.
    ticket->ePrincipalSelect->SetValue(12);
    ticket->eOpenCloseSelect->SetValue(2);
    click(ticket->sbtnBuy);
    // BuildOrder() makes the order without sending it, so the fields can be read from the object
    // instead of a line.
    auto order = ticket->BuildOrder();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->origin, 12);
    EXPECT_EQ(order->openClose, 2);
    // Tab from the reference goes on to the open/close list.
    ticket->eRefID->setFocus();
    QTest::keyClick(ticket->eRefID, Qt::Key_Tab);
    EXPECT_TRUE(ticket->eOpenCloseSelect->hasFocus());
    // Fixed, the principal survives Clear and goes into the layout.
    ticket->cFixedPrincipalSelect->click();
    // Fixing locks the selector. The open/close list next to it is not fixed, and Clear sets that
    // one back to 0.
    EXPECT_FALSE(ticket->ePrincipalSelect->isEnabled());
    click(ticket->bClear);
    EXPECT_EQ(ticket->ePrincipalSelect->Value(), 12);
    EXPECT_EQ(ticket->eOpenCloseSelect->Value(), 0);
    const QString layout = GetString(ticket->GetLayoutData());
    // The layout key of this selector is PrincipalHKFE although the market in use is SEHK, so the
    // key must not be looked for under the market's name.
    EXPECT_TRUE(layout.contains("PrincipalHKFE=12")) << layout.toStdString();
    auto restored = open();
    restored->SetLayoutData(ticket->GetLayoutData());
    EXPECT_EQ(restored->ePrincipalSelect->Value(), 12);
    EXPECT_TRUE(restored->cFixedPrincipalSelect->isChecked());

    // A China-futures market takes its choice from the account's customer type.
    const struct {
        const char* account;
        int code;
    } accountsByType[] = {{"A1", 1}, {"B7", 0}};
    for (const auto& c : accountsByType) {
        SCOPED_TRACE(c.account);
        // A fresh ticket for each account, so a choice locked for A1 cannot carry over to B7.
        auto t = open();
        typeEntry(*t, c.account, "600000", "7.8", "100");
        EXPECT_EQ(t->PrincipalExchange, "SHSE");
        ASSERT_FALSE(t->ePrincipalSelectCFFE->isHidden());
        EXPECT_TRUE(t->ePrincipalSelect->isHidden());
        EXPECT_EQ(t->ePrincipalSelectCFFE->Value(), c.code);
        EXPECT_EQ(t->ePrincipalSelectCFFE->isEnabled(), c.code == 0);
        EXPECT_EQ(t->cFixedPrincipalSelect->isChecked(), c.code > 0);
        click(t->sbtnSell);
        EXPECT_EQ(t->BuildOrder()->origin, c.code);
    }

    // A market outside the list has neither selector.
    configure("exchangelist=HKFE\n");
    // Opened after the settings change, since the older tickets were built with the former market
    // list.
    auto futuresOnly = open();
    typeEntry(*futuresOnly, "B7", "5", "61.5", "400");
    EXPECT_TRUE(futuresOnly->ePrincipalSelect->isHidden());
    EXPECT_TRUE(futuresOnly->eOpenCloseSelect->isHidden());
    click(futuresOnly->sbtnBuy);
    // With no selector on show the order has to go out with origin 0, not with a hidden value.
    EXPECT_EQ(futuresOnly->BuildOrder()->origin, 0);
}

TEST_F(OrderTicketFixture, TheSchemePaintsTheTicketsControlsAndFollowsTheFocus) {
    // The flag tells where the side colour goes: in "MyColors" it colours the caption of the Buy
    // button, in "BlackStyleColor" the face.
    const struct {
        const char* scheme;
        bool sideOnFace;
    } schemes[] = {{"MyColors", false}, {"BlackStyleColor", true}};
    for (const auto& s : schemes) {
        SCOPED_TRACE(s.scheme);
        prefer("Color", s.scheme);
        TUserConfigMgr& config = TUserConfigMgr::GetInstance();
        // The values differ from one another, so a control painted from the wrong key is noticed.
        // They are written as $00BBGGRR, which makes $000000FF red.
        const std::pair<const char*, const char*> keys[] = {
            {"LabelFontColor", "$00000080"},       {"DataColor", "$00008000"},
            {"coEntryInactiveBground", "$00F0F0F0"}, {"coEntryActiveBground", "$0000FFFF"},
            {"coCheckTickColor", "$00800000"},     {"ButtonFontColor", "$00404040"},
            {"ButtonBackColor", "$00C0C0C0"},      {"coBuyColorFground", "$000000FF"},
            {"coSellColorFground", "$00FF0000"}};
        for (const auto& [key, value] : keys)
            config.StoreIniValue(QString::fromLatin1(s.scheme), QString::fromLatin1(key), value);
        // Opened after the section of the scheme has been filled, so the ticket is built with
        // these colours.
        auto ticket = open();
        ASSERT_TRUE(ticket);
        EXPECT_EQ(ticket->lSymbol->palette().color(QPalette::WindowText), rt::toQColor(0x000080));
        EXPECT_EQ(ticket->cbOrdType->FontColor(), rt::TColor(0x008000));
        EXPECT_EQ(ticket->cFixedAcct->TickColor(), rt::TColor(0x800000));
        EXPECT_EQ(ticket->bSubmit->FontColor(), rt::TColor(0x404040));
        // On the red face the scheme's dark grey does not read: the caption turns black.
        EXPECT_EQ(ticket->sbtnBuy->FontColor(), s.sideOnFace ? rt::clBlack : rt::TColor(0x0000FF));
        // The date field follows the inactive entry colour in the first scheme but has a grey of
        // its own, 0x808080, in the black one.
        EXPECT_EQ(ticket->DatePicker->palette().color(QPalette::Base),
                  rt::toQColor(s.sideOnFace ? 0x808080 : 0xF0F0F0));
        // A list shows the active entry colour while it holds the focus.
        ticket->cbOrdType->setFocus();
        EXPECT_EQ(ticket->cbOrdType->Color(), rt::TColor(0x00FFFF));
        // Moving the focus has to repaint two controls: the list goes back to the inactive colour
        // and the reference takes the active one.
        ticket->eRefID->setFocus();
        EXPECT_EQ(ticket->cbOrdType->Color(), rt::TColor(0xF0F0F0));
        EXPECT_EQ(ticket->eRefID->Color(), rt::TColor(0x00FFFF));
        const QString layout = GetString(ticket->GetLayoutData());
        EXPECT_TRUE(layout.contains("BidFontColor=")) << layout.toStdString();
    }
}

// A new side colour repaints a ticket on that side at once and waits on the other side; the
// neutral colour shows only while no side is down.
TEST_F(OrderTicketFixture, NewSideColoursRepaintATicketOnThatSide) {
    auto ticket = open();
    ASSERT_TRUE(ticket);
    // Reads the palette anew on each call, so every check sees the colour in force at that moment.
    const auto face = [&] { return ticket->plOrddetail->palette().color(QPalette::Window); };
    click(ticket->sbtnBuy);
    ticket->SetBuyColor(0x0000FF);
    EXPECT_EQ(face(), rt::toQColor(0x0000FF));
    // Buy is down, so the sell colour is only remembered. It appears when Sell is pressed below.
    ticket->SetSellColor(0xFF0000);
    EXPECT_EQ(face(), rt::toQColor(0x0000FF));
    ticket->SetNeutralColor(0x00FF00);
    EXPECT_EQ(face(), rt::toQColor(0x0000FF));
    click(ticket->sbtnSell);
    EXPECT_EQ(face(), rt::toQColor(0xFF0000));
    // Sell is down now, so the same setter paints at once.
    ticket->SetSellColor(0x808080);
    EXPECT_EQ(face(), rt::toQColor(0x808080));
    // The getters return the stored colours whichever side is showing; the sell colour is the
    // second one set.
    EXPECT_EQ(ticket->GetBuyColor(), 0x0000FFu);
    EXPECT_EQ(ticket->GetSellColor(), 0x808080u);
    // Lifts the side without pressing the other, which leaves the ticket with no side. The neutral
    // colour is then set once more and, with the same value as before, paints this time.
    ticket->sbtnSell->setChecked(false);
    ticket->SetNeutralColor(0x00FF00);
    EXPECT_EQ(face(), rt::toQColor(0x00FF00));
}

// Coming to the front runs the symbol's exit handling again: a symbol left typed in the
// box is taken, padded and subscribed; a restore leaves it to the symbol's data.
TEST_F(OrderTicketFixture, ActivationTakesTheSymbolLeftInTheBox) {
    connectFeed();
    auto ticket = open();
    ASSERT_TRUE(ticket);
    // Sets the text without leaving the field, so "5" is neither padded nor subscribed yet.
    ticket->eSymbol->setEditText(QStringLiteral("5"));
    // Losing the front must leave the text alone; only the call with true runs the exit handling.
    ticket->SetActiveColors(false);
    EXPECT_EQ(ticket->eSymbol->currentText(), "5");
    ticket->SetActiveColors(true);
    EXPECT_EQ(ticket->eSymbol->currentText(), "00005");
    // Finding the item under the padded name shows that the symbol was subscribed, and the name
    // checked next needs its data.
    waitForData("00005");
    EXPECT_FALSE(ticket->lSymbolName->text().isEmpty());
}

// The requested height: the selectors' row and the open maximum pane share the standard
// height's room, so only both together ask for more; the rows fit what is asked for.
TEST_F(OrderTicketFixture, TheRequestedHeightCountsThePaneOnlyBesideTheSelectors) {
    configure("ShowMaxQty=Y\n");
    // Without selectors the pane fits into the 450 and nothing is added. With them the open pane
    // takes the request to 472, 22 more, while the closed ticket stays at 450.
    const struct {
        bool selectors;
        int closed, open;
    } cases[] = {{false, 450, 450}, {true, 450, 472}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selectors);
        grant(c.selectors ? QStringList{"OEOpenC"} : QStringList{});
        auto ticket = open();
        ASSERT_TRUE(ticket);
        // Confirms that the right really decides whether the selectors show, or the heights below
        // would be compared for the wrong layout.
        ASSERT_EQ(!ticket->eOpenCloseSelect->isHidden(), c.selectors);
        EXPECT_EQ(ticket->GetDefaultSize().height(), c.closed);
        click(ticket->sbtnShowMaxQty);
        ASSERT_FALSE(ticket->pnlMaxQtyInfo->isHidden());
        const QRect asked = ticket->GetDefaultSize();
        EXPECT_EQ(asked.height(), c.open);
        // The smallest height the rows can live with must not exceed the height asked for, or the
        // rows would be squeezed.
        EXPECT_LE(ticket->minimumSizeHint().height(), asked.height());
    }
}
