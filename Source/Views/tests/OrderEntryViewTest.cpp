// The stock order ticket as the user meets it: opened from the registry, typed into and
// clicked, with the order action service writing its lines to a recording handler.
#include "AccountTestSupport.h"
#include "BadQuantities.h"
#include "AcctEdit.h"
#include "OpenCloseSelect.h"
#include "PrincipalSelect.h"
#include "DemoSchemes.h"
#include "DialogAnswerer.h"
#include "DrawnText.h"
#include "FireChangeOrderForm.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "RegisteredFrames.h"
#include "Kx2OrderEntryView.h"
#include "Kx2Utils.h"
#include "OrderActionControl.h"
#include "OrderEntryShared.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "rtAction.h"
#include "eButton.h"
#include "zubOrder.h"

#include "FennickSet.h"
#include "FrozenClock.h"
#include "MdsSimulator.h"
#include "SimulatedFeed.h"
#include "SpreadCollection.h"
#include "WaitUntil.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include "SessionLanguage.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

namespace {

// Gives a ticket what it needs without the main window: the account A1, a stopped clock, a
// simulated market and an order service whose lines end in sent. The feed is off until a test
// calls connectFeed; before that client and mgr are null, so a test that looks up an item must
// connect first.
class OrderEntryViewFixture : public ::testing::Test {
protected:
    // The user and the rights must stand before a ticket is opened, since the rights decide which
    // of its rows and buttons show. The service is installed program-wide, so a ticket reaches it
    // without being handed a pointer.
    void SetUp() override {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        accounts.model->add(QStringLiteral("A1"))->DisplayAcctName = QStringLiteral("Chan Tai Man");
        accounts.env.session->grant({"SEHKTrade", "OrderEntry"});
        // The line is recorded where it would leave for the server. Returning true reports it as
        // sent, so the ticket carries on as after a successful order.
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << QString::fromLatin1(data);
            return true;
        };
        TOrderActionControl::SetInstance(&service);
        // The entry symbol of an earlier test would make the same symbol no news.
        TGlobalSelection::GetInstance().setValue(4006, QString());
    }
    // The service is a member of the fixture and the program holds a bare pointer to it, so the
    // pointer is taken back before the member dies. Derived fixtures close their ticket or dialog
    // first and call this last.
    void TearDown() override {
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
    }
    // A ticket opened as the Order menu opens it.
    std::unique_ptr<TKx2OrderEntryFrm> open() {
        return kx2test::openRegistered<TKx2OrderEntryFrm>("Order Entry", 400, 400);
    }
    static void type(QWidget* edit, const QString& text) { kx2test::typeKeys(edit, text); }
    // Types the fields in the order a user meets them. An empty text is typed too, so that a
    // ticket reused for several cases does not keep the value of the one before.
    static void typeEntry(TKx2OrderEntryFrm& t, const QString& account, const QString& symbol,
                          const QString& price, const QString& qty, const QString& ref = {}) {
        type(t.eAccount, account);
        type(t.eSymbol->lineEdit(), symbol);
        type(t.ePrice, price);
        type(t.eQty, qty);
        type(t.eRefID, ref);
    }
    // Returns the cell behind the first cell that equals the tag: in "add|10|A1|" tag 10 gives A1.
    // The loop stops one cell early so that i + 1 stays in range. A missing tag gives a null
    // string, which compares equal to "" and reads as 0 when turned into a number.
    static QString field(const QString& line, int tag) {
        const QStringList f = line.split(u'|');
        for (int i = 0; i + 1 < f.size(); ++i)
            if (f.at(i) == QString::number(tag))
                return f.at(i + 1);
        return {};
    }

    // The instruments' static data (exchange, lot size) come from the market-data simulator.
    void connectFeed() {
        // Fills client and mgr, both null until now. A symbol typed afterwards is asked of the
        // simulator, and its item reaches state 1 once the answer is in.
        kx2test::connectSimulatedFeed(mds, client, mgr);
    }
    // Runs after TearDown and after the members of a derived fixture are gone, so no ticket is
    // left when the manager goes. The manager is built on the client and therefore has to be
    // destroyed before it.
    ~OrderEntryViewFixture() override {
        TSpreadCollection::ResetInstance();
        mgr.reset();
        client.reset();
    }

    accounttest::AccountEnvironment accounts;
    // Stops the program's idea of now, so good-till dates can be checked against fixed days; a
    // test moves it with setNow.
    kx2test::FrozenClock clock;
    testpeer::MdsSimulator mds{
        QStringLiteral(KX2_REPO_DIR "/testpeer/fixtures/mds_instruments.txt")};
    // Declared before mgr because the manager works over this client: members are destroyed in
    // reverse order, which keeps the client alive for as long as the manager.
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    TOrderActionControl service;
    // The lines handed to the server, in order of sending. A test that sends twice clears the list
    // in between, so that a size of 1 means the latest order.
    QStringList sent;
};

}  // namespace

// Under every scheme the demo ships, what the ticket shows reads against its ground: the
// typed price, quantity and account as well as the labels and buttons.
TEST_F(OrderEntryViewFixture, EveryControlReadsInEverySchemeOfTheDemo) {
    const QStringList schemes = kx2test::loadDemoSchemes();
    // Without this check a scheme that failed to load would just shorten the loop, and the test
    // would pass without having looked at it.
    ASSERT_EQ(schemes.size(), 3);
    for (const QString& scheme : schemes) {
        kx2test::chooseScheme(scheme);
        // A new ticket per scheme takes its colours while it is being set up, and the typed entry
        // puts text into the fields so that their contrast can be judged as well.
        auto ticket = open();
        typeEntry(*ticket, "A1", "00005", "61.5", "1000");
        EXPECT_EQ(kx2test::unreadableControls(ticket.get()), QStringList()) << scheme.toStdString();
    }
    kx2test::chooseScheme(QString());
}

// Follows one order from the keys to the wire: the typed account brings up its holder's name, the
// symbol fetches its data, and the press on Buy makes one line.
TEST_F(OrderEntryViewFixture, TypedBuyReachesTheOrderServerAsAnAddLine) {
    connectFeed();
    auto ticket = open();
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->GetMenuCaption(), "Enter Order");
    // Answers the questions of the ticket with OK as they come up. It has to exist before the
    // press, because a modal question would otherwise stop the test there.
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    typeEntry(*ticket, "A1", "00005", "61.50", "2000");
    EXPECT_EQ(ticket->lbAccount->text(), "Chan Tai Man");
    TsubItem* item = mgr->findItem("00005");
    ASSERT_NE(item, nullptr);
    // The order needs the symbol's static data, such as its exchange, and these arrive some time
    // after the typing. Pressing Buy earlier would test the refusal of an unknown symbol.
    ASSERT_TRUE(kx2test::waitUntil([&] { return item->state == 1; }))
        << QByteArrayList(mds.requests()).join(" / ").toStdString() << item->key.toStdString();
    // With this variable set to a path the filled ticket is saved as a picture; unset, the step is
    // skipped and changes nothing in the test.
    if (const QByteArray shot = qgetenv("KX2_TICKET_SHOT"); !shot.isEmpty())
        ticket->grab().save(QString::fromLocal8Bit(shot));
    QTest::mouseClick(ticket->bBuy, Qt::LeftButton);
    // The texts of the dialogs are printed on failure, since a refused order says its reason there
    // and leaves no line.
    ASSERT_EQ(sent.size(), 1) << dialogs.texts().join(" / ").toStdString();
    const QString line = sent.first();
    EXPECT_TRUE(line.startsWith("add|")) << line.toStdString();
    EXPECT_EQ(field(line, 10), "A1");
    EXPECT_EQ(field(line, 0), "00005");
    // Tag 11 carries the side, with 0 for a buy, and tag 4 the quantity as plain digits without
    // the thousands separator that the edit shows.
    EXPECT_EQ(field(line, 11), "0");
    EXPECT_EQ(field(line, 4), "2000");
    // Compared as a number: 61.50 was typed, and the line may write the same price without its
    // last nought.
    EXPECT_EQ(field(line, 3).toDouble(), 61.5);
    // The session's source code, by which the alerts know this session's orders.
    EXPECT_EQ(field(line, 400), "D");
}

TEST_F(OrderEntryViewFixture, NoQuantityButTheOneShownLeavesTheTicket) {
    connectFeed();
    auto ticket = open();
    ASSERT_TRUE(ticket);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // The symbol's exchange is known before any order: a refusal is the quantity's own.
    typeEntry(*ticket, "A1", "00005", "61.5", "");
    TsubItem* item = mgr->findItem("00005");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(kx2test::waitUntil([&] { return item->state == 1; }));
    // The helper gets the edit, the recorded lines, a step that restores a full entry with an
    // empty quantity, and a step that submits. It can then try one quantity after another from the
    // same starting point.
    kx2test::expectOnlyShownQuantitiesSent(
        ticket->eQty, sent, [&] { typeEntry(*ticket, "A1", "00005", "61.5", ""); },
        [&] { QTest::mouseClick(ticket->bBuy, Qt::LeftButton); }, dialogs);
    // A quantity that fits still goes as typed, and a price of 0 does not go at all.
    sent.clear();
    typeEntry(*ticket, "A1", "00005", "61.5", "2000");
    QTest::mouseClick(ticket->bBuy, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1) << dialogs.texts().join(" / ").toStdString();
    EXPECT_EQ(kx2test::commandQuantity(sent.first()), 2000);
    sent.clear();
    // The dialogs gather over the whole test, so the number asked so far is noted here and the
    // check below looks just at those that came after it.
    const int asked = dialogs.count();
    typeEntry(*ticket, "A1", "00005", "0", "2000");
    QTest::mouseClick(ticket->bBuy, Qt::LeftButton);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(dialogs.texts().mid(asked).join(" / ").contains("Invalid price"))
        << dialogs.texts().join(" / ").toStdString();
}

// No feed is connected here: these refusals come from the entry itself and do not wait for market
// data. An account that is not in the records is refused in the same words as an empty one.
TEST_F(OrderEntryViewFixture, EntryErrorsStopTheSubmission) {
    const struct {
        const char *account, *symbol, *ref, *message;
    } cases[] = {
        {"", "00005", "", "11 Account not specified"},
        {"ZZ9", "00005", "", "11 Account not specified"},
        {"A1", "", "", "9 Please specify symbol of security"},
        {"A1", "00005", "a|b", "Ref. Invalid."},
        {"A1", "00005", "k=v", "Ref. Invalid."},
        {"A1", "00005", "a,b", "Ref. Invalid."},
    };
    auto ticket = open();
    ASSERT_TRUE(ticket);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A new answerer for each row, so that a message of the row before cannot satisfy the
        // check of this one. The ticket is shared, and the typing replaces the previous row's
        // fields.
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
        typeEntry(*ticket, c.account, c.symbol, "61.5", "2000", c.ref);
        QTest::mouseClick(ticket->bSell, Qt::LeftButton);
        EXPECT_TRUE(sent.isEmpty());
        EXPECT_TRUE(dialogs.texts().join(" / ").contains(c.message))
            << dialogs.texts().join(" / ").toStdString();
    }
}

TEST_F(OrderEntryViewFixture, AClickOnTheAskFillsSymbolAndPriceAndTheBuyGoesOut) {
    connectFeed();
    auto ticket = open();
    ASSERT_TRUE(ticket);
    // The quote frame the user clicks in follows the symbol.
    TsubItem* item = mgr->symbolOf("00005");
    // The variable's address, together with the name, identifies the listener; its value plays no
    // part. The same pair has to be given to DeleteOnData before the variable goes out of scope.
    const int frame = 0;
    item->AddOnData("quote", &frame, [](void*) {});
    ASSERT_TRUE(kx2test::waitUntil([&] { return item->state == 1; }));
    // What a price frame's click on the ask hands to the hub.
    TKx2EventMgr::GetInstance()->HandleLibCopyPrice(item, 2, false);
    // The ticket took symbol and price from the click alone, before an account or a quantity was
    // there. The price is the field asked for with 2, which holds 61.5 in the simulator.
    EXPECT_EQ(ticket->eSymbol->currentText(), "00005");
    EXPECT_DOUBLE_EQ(ticket->ePrice->GetValueWithoutWarn(), 61.5);
    EXPECT_EQ(ticket->lSymbolName->text(), "HARBOUR BANK HLDGS");
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    type(ticket->eAccount, "A1");
    type(ticket->eQty, "2000");
    QTest::mouseClick(ticket->bBuy, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1) << dialogs.texts().join(" / ").toStdString();
    EXPECT_EQ(field(sent.first(), 0), "00005");
    EXPECT_EQ(field(sent.first(), 3).toDouble(), 61.5);
    // Tag 20 is the exchange. It was not typed by anyone: it comes from the symbol's static data,
    // which is why the item had to be in state 1 first.
    EXPECT_EQ(field(sent.first(), 20), "SEHK");
    item->DeleteOnData("quote", &frame);
}

// In mode 1 the account comes from selection value 10 and its edit is disabled, so Clear has to
// spare it while it still empties the symbol. Both values are set before the ticket is opened.
TEST_F(OrderEntryViewFixture, AnInternetClientsTicketKeepsItsOwnAccount) {
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    TGlobalSelection::GetInstance().setValue(10, "DEMO");
    auto ticket = open();
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->eAccount->text(), "DEMO");
    EXPECT_FALSE(ticket->eAccount->isEnabled());
    type(ticket->eSymbol->lineEdit(), "00005");
    QTest::mouseClick(ticket->bClear, Qt::LeftButton);
    EXPECT_EQ(ticket->eAccount->text(), "DEMO");
    EXPECT_EQ(ticket->eSymbol->currentText(), "");
    // The selection belongs to the whole program, and a later ticket would take DEMO for its
    // account.
    TGlobalSelection::GetInstance().setValue(10, QString());
}

// A desk supervisor who loads accounts on demand has no fixed account to keep.
TEST_F(OrderEntryViewFixture, TheFixedAccountBoxHidesForADeskSupervisorLoadingOnDemand) {
    TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    // Just the first row hides the box: mode 0 with both flags set. The others change one
    // condition at a time, and each alone is enough to keep the box.
    const struct {
        int mode;
        bool supervisor, onDemand, hidden;
    } cases[] = {{0, true, true, true},   {0, true, false, false},
                 {0, false, true, false}, {2, true, true, false}};
    for (const auto& c : cases) {
        profile.Mode = c.mode;
        profile.SupervisorMode = c.supervisor;
        profile.LoadOnDemand = c.onDemand;
        auto ticket = open();
        ASSERT_TRUE(ticket);
        EXPECT_EQ(ticket->cFixedAcct->isHidden(), c.hidden)
            << c.mode << c.supervisor << c.onDemand;
    }
    // The last row left mode 2 with the supervisor flag on, and the profile is shared by the
    // program, so it is set back for whatever opens next.
    profile.Mode = 0;
    profile.SupervisorMode = false;
    profile.LoadOnDemand = true;
}

// The result of a calculated order is sent to the open tickets in common, and each compares the
// result's identity with its own IdentifyID. The identities must therefore be filled and
// different, or one order would clear two tickets.
TEST_F(OrderEntryViewFixture, OnlyTheTicketWhoseCalculatedOrderWasPlacedClears) {
    accounts.configure("CALCULATE=Y\n");
    for (const char* key : {"ClearOrd", "ConfirmationPlaceOrd"})
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), key, "Y");
    auto first = open();
    auto second = open();
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->IdentifyID.isEmpty());
    EXPECT_NE(first->IdentifyID, second->IdentifyID);
    // The same symbol in both tickets leaves the identity as the one thing that can tell them
    // apart.
    type(first->eSymbol->lineEdit(), "00005");
    type(second->eSymbol->lineEdit(), "00005");
    TDispatchItem placed{second->IdentifyID, 0, 1, {}};
    TKx2EventMgr::GetInstance()->DispatchAddOrderAfterCalcResult(&placed);
    EXPECT_EQ(first->eSymbol->currentText(), "00005");
    EXPECT_EQ(second->eSymbol->currentText(), "");
}

namespace {

// A ticket whose user holds every option, typed A1 00005 61.5 2000.
class OrderEntryOptionsFixture : public OrderEntryViewFixture {
public:
    // The base has already granted its two entitlements; they are named again here together with
    // the options. The ticket is opened after that, so that it is set up with every option row in
    // place.
    void SetUp() override {
        OrderEntryViewFixture::SetUp();
        accounts.env.session->grant({"SEHKTrade", "OrderEntry", "OEStopL", "OEAO", "OEALO",
                                     "OEFAK", "OEFOK", "OEOddLot", "OEShortS", "OEAHFT",
                                     "OEGoodtillWeek", "OEGoodtillDate", "OEGoodtillCancel",
                                     "OEMarketOnClose", "OEIOWS", "ORDBestPrice", "QRequest",
                                     "MAKDepReq"});
        ticket = open();
        ASSERT_TRUE(ticket);
        typeEntry(*ticket, "A1", "00005", "61.5", "2000");
    }
    // The ticket goes first, while the order service and the user profile it may still reach are
    // in place; the base takes those away afterwards.
    void TearDown() override {
        ticket.reset();
        OrderEntryViewFixture::TearDown();
    }
    // Presses six pixels in from the left at mid-height, where the tick box is drawn, instead of
    // the centre that QTest takes when it is given no point.
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }
    // The rows of the list depend on the user's rights, so a validity is found by its key and not
    // by a fixed index. The handler is then called by hand, as a user's pick would call it. A key
    // that is not offered gives index -1, which leaves nothing chosen.
    void chooseValidity(const QString& key) {
        ticket->eGoodTillCacelSelect->setCurrentIndex(ticket->ValidityKeys.indexOf(key));
        ticket->eGoodTillCacelSelectOnChange();
    }
    // Opened in SetUp with A1, 00005, 61.5 and 2000 already typed, so a test can start at its
    // option.
    std::unique_ptr<TKx2OrderEntryFrm> ticket;
};

}  // namespace

// Looks at the order the ticket would send, without sending it: BuildOrder turns the controls into
// bits and texts, and each row checks those its option is answerable for.
TEST_F(OrderEntryOptionsFixture, EachOptionReachesTheBuiltOrder) {
    // 2026-12-19 is a Saturday: the week's expiry is six days on.
    clock.setNow(QDateTime(QDate(2026, 12, 19), QTime(10, 0)));
    const struct {
        const char* name;
        std::function<void(OrderEntryOptionsFixture&)> choose;
        std::function<void(const TzubOrder&)> check;
    } cases[] = {
        {"Inactive", [](auto& f) { click(f.ticket->cInActive); },
         [](const TzubOrder& o) { EXPECT_EQ(o.instruction, 0x20); }},
        {"AO", [](auto& f) { click(f.ticket->cAO); },
         [](const TzubOrder& o) {
             // AO and ALO share the bit 0x200, so the price has to tell them apart: nought makes
             // it AO, and 61.5 below makes it ALO. Copying an order back relies on the same rule.
             EXPECT_EQ(o.instruction, 0x200);
             EXPECT_EQ(o.price, 0);
         }},
        {"ALO", [](auto& f) { click(f.ticket->cALO); },
         [](const TzubOrder& o) {
             EXPECT_EQ(o.instruction, 0x200);
             EXPECT_EQ(o.price, 61.5);
         }},
        {"FAK", [](auto& f) { click(f.ticket->cFAK); },
         [](const TzubOrder& o) { EXPECT_EQ(o.instruction, 0x80); }},
        {"FOK", [](auto& f) { click(f.ticket->cFOK); },
         [](const TzubOrder& o) { EXPECT_EQ(o.instruction, 0x100); }},
        {"Odd", [](auto& f) { click(f.ticket->cODDLOT); },
         [](const TzubOrder& o) { EXPECT_EQ(OrderKind(o.instruction), 3); }},
        {"Short sell", [](auto& f) { click(f.ticket->cShortSell); },
         [](const TzubOrder& o) { EXPECT_EQ(o.shortSell, 3); }},
        {"Up trigger",
         [](auto& f) {
             // The box is ticked before the other two are set, because ticking it fills in a
             // trigger and a price of its own that would otherwise replace them.
             click(f.ticket->cFixedStopPrice);
             f.ticket->cbStopOption->setCurrentIndex(1);
             f.ticket->eStopPrice->SetValue(62);
         },
         [](const TzubOrder& o) {
             // 0x800 marks the stop and 0x800000 its upward direction; the stop price travels in
             // price1 and leaves the order's own price alone.
             EXPECT_EQ(o.instruction, 0x800 | 0x800000);
             EXPECT_EQ(o.price1, 62);
         }},
        {"GTWeek", [](auto& f) { f.chooseValidity("GTWeek"); },
         [](const TzubOrder& o) {
             // The three good-till validities share 0x100000, and the expiry date makes the
             // difference: a week has its Friday, a good-till-cancel order has an empty date. The
             // original terms are kept as today, price, quantity and two noughts.
             EXPECT_EQ(o.instruction, 0x100000);
             EXPECT_EQ(o.expiryDate(), "2026/12/25");
             EXPECT_EQ(o.gtcOriginal, QStringList({"2026/12/19", "61.5", "2000", "0", "0"}));
         }},
        {"GTCancel", [](auto& f) { f.chooseValidity("GTCancel"); },
         [](const TzubOrder& o) {
             EXPECT_EQ(o.instruction, 0x100000);
             EXPECT_EQ(o.expiryDate(), "");
         }},
        {"MOC", [](auto& f) { f.chooseValidity("MOC"); },
         [](const TzubOrder& o) {
             // The flags hold the auction bit 0x8000000 that IOWS uses as well, with more bits
             // beside it. The typed 61.5 must not go out: a market-on-close order has price 0.
             EXPECT_EQ(o.flags1, 0x18000001);
             EXPECT_EQ(o.algoCommand(), "MOC:");
             EXPECT_EQ(o.price, 0);
         }},
        {"IOWS level 3",
         [](auto& f) {
             // The list counts from 0 and the levels from 1, so index 2 becomes level 3 in the
             // command.
             f.chooseValidity("IOWS");
             f.ticket->cmbIOWSLevel->setCurrentIndex(2);
         },
         [](const TzubOrder& o) {
             EXPECT_EQ(o.flags1, 0x8000000);
             EXPECT_EQ(o.algoCommand(), "MO:Level=3");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One ticket serves the whole table. Without Clear the option of the row before would stay
        // ticked, and FOK, for one, would be checked with the remains of FAK. Clear also empties
        // the entry, hence the typing after it.
        QTest::mouseClick(ticket->bClear, Qt::LeftButton);
        typeEntry(*ticket, "A1", "00005", "61.5", "2000");
        c.choose(*this);
        // The side is normally settled by the button pressed. Nothing is pressed here, so it is
        // set by hand before the order is built.
        ticket->Side = 0;
        // BuildOrder hands over a new order; the temporary lives until the check has returned.
        c.check(*ticket->BuildOrder());
    }
}

// One long walk in which each step starts from what the step before left, so the order of the
// clicks matters: a click on a ticked box releases it again.
TEST_F(OrderEntryOptionsFixture, TickedOptionsExcludeEachOther) {
    click(ticket->cFixedStopPrice);
    // No trigger chosen: automatic, starting from the typed price.
    EXPECT_EQ(ticket->cbStopOption->currentIndex(), 3);
    EXPECT_EQ(ticket->eStopPrice->text(), ticket->ePrice->text());
    click(ticket->cFAK);
    // AO takes away whatever cannot go with an auction order without a price: FAK, and the stop
    // with its trigger and its price. The price itself becomes nought and is closed to typing.
    click(ticket->cAO);
    EXPECT_FALSE(ticket->cFixedStopPrice->isChecked());
    EXPECT_FALSE(ticket->cFAK->isChecked());
    EXPECT_EQ(ticket->eStopPrice->GetValueWithoutWarn(), 0);
    EXPECT_EQ(ticket->cbStopOption->currentIndex(), -1);
    EXPECT_FALSE(ticket->ePrice->isEnabled());
    EXPECT_EQ(ticket->ePrice->GetValueWithoutWarn(), 0);
    // ALO is the auction order with a limit, so it releases AO and opens the price again.
    click(ticket->cALO);
    EXPECT_FALSE(ticket->cAO->isChecked());
    EXPECT_TRUE(ticket->ePrice->isEnabled());
    click(ticket->cALO);
    // AO released under MOC keeps the price away; under a day order it gives it back.
    chooseValidity("MOC");
    // The first click ticks AO and the second releases it. MOC needs no price either, so the
    // release alone must not open the edit; going back to the day order does.
    click(ticket->cAO);
    click(ticket->cAO);
    EXPECT_FALSE(ticket->ePrice->isEnabled());
    chooseValidity("DayOrder");
    EXPECT_TRUE(ticket->ePrice->isEnabled());
    // Best price takes AO, ALO and the stop away until it is released.
    click(ticket->cBestPrice);
    EXPECT_FALSE(ticket->cAO->isEnabled());
    EXPECT_FALSE(ticket->cFixedStopPrice->isEnabled());
    click(ticket->cBestPrice);
    EXPECT_TRUE(ticket->cAO->isEnabled());
    // The lock keeps the options through Clear.
    click(ticket->cAO);
    // The lock is on when the first Clear is pressed and off for the second, so the same button
    // first spares AO with its closed price and then resets both.
    click(ticket->cOption);
    QTest::mouseClick(ticket->bClear, Qt::LeftButton);
    EXPECT_TRUE(ticket->cAO->isChecked());
    EXPECT_FALSE(ticket->ePrice->isEnabled());
    click(ticket->cOption);
    QTest::mouseClick(ticket->bClear, Qt::LeftButton);
    EXPECT_FALSE(ticket->cAO->isChecked());
    EXPECT_TRUE(ticket->ePrice->isEnabled());
}

TEST_F(OrderEntryOptionsFixture, OptionChecksStopTheSubmission) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // An auction order in part lots.
    ticket->eQty->SetLotSize(100);
    type(ticket->eQty, "150");
    chooseValidity("MOC");
    QTest::mouseClick(ticket->bBuy, Qt::LeftButton);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(dialogs.texts().join(" / ").contains("18 Quantity must be lotsize multiple"))
        << dialogs.texts().join(" / ").toStdString();
    chooseValidity("DayOrder");
    // With a lot of 1 the 150 is no longer an obstacle, so the next refusal can come just from the
    // best price. The price is typed again because MOC had taken it away.
    ticket->eQty->SetLotSize(1);
    type(ticket->ePrice, "61.5");
    // A best-price buy above the ask (none known here: nought) is said and not sent.
    click(ticket->cBestPrice);
    QTest::mouseClick(ticket->bBuy, Qt::LeftButton);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(dialogs.texts().join(" / ").contains("Invalid best price."));
}

TEST_F(OrderEntryOptionsFixture, ExpiryDatesFollowTheValidity) {
    clock.setNow(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));  // a Wednesday
    chooseValidity("GTWeek");
    // A week's expiry is shown but cannot be edited: from Wednesday the 16th it is Friday the
    // 18th. GTDate opens the same picker for typing.
    EXPECT_FALSE(ticket->DatePicker->isHidden());
    EXPECT_FALSE(ticket->DatePicker->isEnabled());
    EXPECT_EQ(ticket->DatePicker->date(), QDate(2026, 12, 18));
    chooseValidity("GTDate");
    EXPECT_TRUE(ticket->DatePicker->isEnabled());
    // The limit is 30 days: from 16 December that is 15 January, so the 30th comes back as the
    // 15th. A date before today comes back as today. DatePickerExit is called by hand for leaving
    // the field.
    ticket->DatePicker->setDate(QDate(2027, 1, 30));
    ticket->DatePickerExit();
    EXPECT_EQ(ticket->DatePicker->date(), QDate(2027, 1, 15));
    ticket->DatePicker->setDate(QDate(2026, 12, 15));
    ticket->DatePickerExit();
    EXPECT_EQ(ticket->DatePicker->date(), QDate(2026, 12, 16));

    // A date the user steps past the limit is held to it at once, though the order may be
    // built before the picker is left; a copied order's later date stays as it came.
    ticket->show();
    // The key below has to reach a picker that really has the focus, and this needs a window that
    // is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ticket.get()));
    ticket->DatePicker->setFocus();
    ticket->DatePicker->setSelectedSection(QDateTimeEdit::YearSection);
    // One step up in the year section would give 15 or 16 December 2027, far past the limit, so
    // the picker falls back to 15 January 2027 while it still has the focus.
    QTest::keyClick(ticket->DatePicker, Qt::Key_Up);
    EXPECT_EQ(ticket->DatePicker->date(), QDate(2027, 1, 15));
    const std::unique_ptr<TzubOrder> built = ticket->BuildOrder();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->expiryDate(), OrderEntryShared::GoodTillDateText(QDate(2027, 1, 15)));
    TzubOrder copied;
    copied.symbol = "00005";
    copied.qty = 1000;
    copied.price = 61.5;
    copied.instruction = 0x100000;
    copied.setExpiryDate("2030/01/31");
    // The focus leaves the picker before the copy, so the date that follows does not arrive as a
    // step of the user in a focused field. It may then lie years beyond the 30 days.
    ticket->eQty->setFocus();
    ticket->CopyOrder(copied);
    EXPECT_EQ(ticket->DatePicker->date(), QDate(2030, 1, 31));
    chooseValidity("DayOrder");
    EXPECT_TRUE(ticket->DatePicker->isHidden());
}

TEST_F(OrderEntryOptionsFixture, CopiedOrdersBringTheirOptions) {
    // Starts each case from a cleared ticket and fills the parts that the cases share; the last
    // argument adds what is special to one. The order is local, so the ticket must have taken what
    // it needs by the time CopyOrder returns.
    const auto copy = [this](int instruction, double price, auto&& more) {
        QTest::mouseClick(ticket->bClear, Qt::LeftButton);
        TzubOrder o;
        o.symbol = "00005";
        o.qty = 1000;
        o.instruction = instruction;
        o.price = price;
        more(o);
        ticket->CopyOrder(o);
    };
    const auto nothing = [](TzubOrder&) {};
    // The way back from bits to boxes: 0x200 with price 0 ticks AO, and with 61.2 it ticks ALO and
    // brings the price along.
    copy(0x200, 0, nothing);
    EXPECT_TRUE(ticket->cAO->isChecked());
    EXPECT_FALSE(ticket->ePrice->isEnabled());
    copy(0x200, 61.2, nothing);
    EXPECT_TRUE(ticket->cALO->isChecked());
    EXPECT_TRUE(ticket->ePrice->isEnabled());
    EXPECT_DOUBLE_EQ(ticket->ePrice->GetValueWithoutWarn(), 61.2);
    // The good-till bit together with an expiry date selects GTDate; without a date the same bit
    // stands for GTCancel.
    copy(0x100000, 61.2, [](TzubOrder& o) { o.setExpiryDate("2030/01/31"); });
    EXPECT_EQ(ticket->SelectedValidity(), "GTDate");
    EXPECT_EQ(ticket->DatePicker->date(), QDate(2030, 1, 31));
    copy(0, 61.2, [](TzubOrder& o) {
        o.flags1 = 0x8000000;
        o.setAlgoCommand("MO:Level=12");
    });
    EXPECT_EQ(ticket->SelectedValidity(), "IOWS");
    // Level 12 is not a single digit, so it is read as level 1, which is index 0 in the list.
    EXPECT_EQ(ticket->cmbIOWSLevel->currentIndex(), 0);
    // 0x1000000 is the downward direction, as 0x800000 is the upward one, and picks index 2. The
    // stop price comes from price1 and not from the order's price.
    copy(0x800 | 0x1000000, 61.2, [](TzubOrder& o) { o.price1 = 60; });
    EXPECT_TRUE(ticket->cFixedStopPrice->isChecked());
    EXPECT_EQ(ticket->cbStopOption->currentIndex(), 2);
    EXPECT_DOUBLE_EQ(ticket->eStopPrice->GetValueWithoutWarn(), 60);
}

// Goes by way of the text of the layout: one ticket writes it and a newly opened one reads it, so
// nothing can come over except what the layout holds.
TEST_F(OrderEntryOptionsFixture, ALayoutKeepsFixedFieldsAndOptions) {
    // Four decimals, so that a layout that rounded the price would show in the restored ticket.
    type(ticket->ePrice, "12.3456");
    for (QCheckBox* box : {static_cast<QCheckBox*>(ticket->cFixedAcct),
                           static_cast<QCheckBox*>(ticket->cFixedSymbol),
                           static_cast<QCheckBox*>(ticket->cFixedPrice),
                           static_cast<QCheckBox*>(ticket->cFixedQty)})
        box->setChecked(true);
    // A fixed field's edit takes no typing.
    for (QWidget* edit : {static_cast<QWidget*>(ticket->eAccount),
                          static_cast<QWidget*>(ticket->eSymbol),
                          static_cast<QWidget*>(ticket->ePrice),
                          static_cast<QWidget*>(ticket->eQty)})
        EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
    click(ticket->cFixedStopPrice);
    ticket->cbStopOption->setCurrentIndex(2);
    click(ticket->cFOK);
    // Taken after the last change, since the layout describes the ticket at the moment of the
    // call.
    const QByteArray layout = ticket->GetLayoutData();
    auto restored = open();
    ASSERT_TRUE(restored);
    // The boxes have to come back along with the values: a restored account that is fixed must
    // have its edit disabled, just as after ticking the box by hand.
    restored->SetLayoutData(layout);
    EXPECT_EQ(restored->eAccount->text(), "A1");
    EXPECT_TRUE(restored->cFixedAcct->isChecked());
    EXPECT_FALSE(restored->eAccount->isEnabled());
    EXPECT_EQ(restored->eSymbol->currentText(), "00005");
    EXPECT_DOUBLE_EQ(restored->ePrice->GetValueWithoutWarn(), 12.3456);
    EXPECT_EQ(restored->eQty->text(), "2,000");
    EXPECT_TRUE(restored->cFOK->isChecked());
    EXPECT_TRUE(restored->cFixedStopPrice->isChecked());
    EXPECT_EQ(restored->cbStopOption->currentIndex(), 2);
    // Fixed fields survive Clear.
    QTest::mouseClick(restored->bClear, Qt::LeftButton);
    EXPECT_EQ(restored->eSymbol->currentText(), "00005");
    EXPECT_EQ(restored->eAccount->text(), "A1");
    // An account the user may not trade is not restored.
    accounts.model->add(QStringLiteral("B9"))->UserID = QStringLiteral("OTHER");
    auto other = open();
    other->SetLayoutData(GetBytes(GetString(layout).replace("Acct=A1", "Acct=B9")));
    EXPECT_NE(other->eAccount->text(), "B9");
}

// The main window works on the ticket through this list and by tag numbers, so the count and the
// positions are part of the agreement. An action inserted in the middle would move the ones behind
// it.
TEST_F(OrderEntryOptionsFixture, KeyboardActionsAndShortcutsReachTheTicket) {
    const QList<rt::TAction*> actions = ticket->GetActionList();
    ASSERT_EQ(actions.size(), 14);
    EXPECT_EQ(actions.first()->Category, "Enter Order");
    // KeyNext and KeyPrev are the main window's: hidden here, with no effect of their own.
    for (int at : {12, 13}) {
        // Positions 12 and 13 must carry the tags 812 and 813, which the expression works out from
        // the position.
        EXPECT_EQ(actions.at(at)->Tag, 812 + at - 12);
        EXPECT_FALSE(actions.at(at)->Visible);
        EXPECT_FALSE(actions.at(at)->OnExecute);
    }
    // The feed comes after the ticket here, so the entry is typed once more to have the symbol
    // asked for under the new manager.
    connectFeed();
    typeEntry(*ticket, "A1", "00005", "61.5", "2000");
    TsubItem* item = mgr->findItem("00005");
    ASSERT_TRUE(item && kx2test::waitUntil([&] { return item->state == 1; }));
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    actions.at(0)->Execute();  // keyBuy
    ASSERT_EQ(sent.size(), 1) << dialogs.texts().join(" / ").toStdString();
    EXPECT_EQ(field(sent.first(), 11), "0");
    // The same shortcuts go by tag. 814 turns FAK over, so a second call puts it back, and 817
    // moves the focus to the quantity.
    ticket->ProcessExecuteShortcut(814);
    EXPECT_TRUE(ticket->cFAK->isChecked());
    ticket->ProcessExecuteShortcut(814);
    EXPECT_FALSE(ticket->cFAK->isChecked());
    ticket->ProcessExecuteShortcut(817);
    EXPECT_TRUE(ticket->eQty->hasFocus());
    actions.at(2)->Execute();  // KeyClearOrderEntry
    EXPECT_EQ(ticket->eSymbol->currentText(), "");
}

TEST_F(OrderEntryOptionsFixture, CopyToLastEntrySendsACopyToTheLastActiveTicketOnly) {
    auto second = open();
    ASSERT_TRUE(second);
    TzubOrder order;
    order.symbol = "00700";
    order.qty = 300;
    // With the preference on, the copy goes to the ticket activated last; with it off, both take
    // it. The preference is changed while the tickets are open, so it has to be read at the time
    // of the copy.
    for (bool lastOnly : {true, false}) {
        SCOPED_TRACE(lastOnly);
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                    "CopyToLastEntry", lastOnly ? "Y" : "N");
        // Both are cleared first: a 00700 left by the round before would make the check below pass
        // without a copy.
        QTest::mouseClick(ticket->bClear, Qt::LeftButton);
        QTest::mouseClick(second->bClear, Qt::LeftButton);
        // Stands for the user bringing the second ticket to the front, which makes it the last
        // active one.
        second->ProcessActivateEvent(nullptr);
        TKx2EventMgr::GetInstance()->DispatchCopyOrder(nullptr, &order);
        EXPECT_EQ(second->eSymbol->currentText(), "00700");
        EXPECT_EQ(ticket->eSymbol->currentText(), lastOnly ? "" : "00700");
    }
}

namespace {

// The change dialog over a recording change handler.
class ChangeOrderFixture : public OrderEntryViewFixture {
public:
    // The change handler takes the place of the order service: it notes quantity and good-till
    // terms, and its answer decides whether the dialog closes. Tests refuse a change by setting
    // accept to false.
    void SetUp() override {
        OrderEntryViewFixture::SetUp();
        dialog = std::make_unique<TFireChangeOrderForm>();
        dialog->UnlockFields();
        dialog->OnChangeOrder = [this](QObject*, TzubOrder* order) {
            changedQty << order->qty;
            changedInfo = order->gtcOriginal;
            return accept;
        };
        dialog->show();
    }
    // The dialog goes before the services it was built on are withdrawn, as with the ticket of the
    // options fixture.
    void TearDown() override {
        dialog.reset();
        OrderEntryViewFixture::TearDown();
    }
    // Makes a buy of A1 in 00005 at 61.5 under the number O1; the caller changes what differs.
    // Many tests pass the result as a temporary, so the dialog must keep nothing of it by
    // reference once LoadOrder has returned.
    std::unique_ptr<TzubOrder> order(double qty, double filled = 0, int status = 1) {
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = "O1";
        o->symbol = "00005";
        o->account = "A1";
        o->price = 61.5;
        o->qty = qty;
        o->fillQty = filled;
        o->status = status;
        o->side = 0;
        return o;
    }
    // Works through the ticket inside the dialog. It presses Buy, which is right for the buy
    // orders made above: for a sell that button is hidden.
    void submit(const QString& qty) {
        type(dialog->FMyChangeView->eQty, qty);
        QTest::mouseClick(dialog->FMyChangeView->bBuy, Qt::LeftButton);
    }
    std::unique_ptr<TFireChangeOrderForm> dialog;
    QList<double> changedQty;
    QStringList changedInfo;
    bool accept = true;
    // Says OK to what the dialog asks for as long as the fixture lives. A test that needs another
    // answer makes its own answerer, which hides this one by name.
    kx2test::DialogAnswerer dialogs{[](const rt::DialogRequest&) { return int(rt::mrOk); }};
};

}  // namespace

TEST_F(ChangeOrderFixture, TheOrdersSessionAndAggregationShowLocked) {
    connectFeed();
    accounts.env.session->grant({"SEHKTrade", "OrderEntry", "OEPreMarket", "OEPostMarket", "OEAggr"});
    // A price frame already follows the symbol.
    TsubItem* item = mgr->symbolOf("ORCHD");
    const int frame = 0;
    item->AddOnData("quote", &frame, [](void*) {});
    ASSERT_TRUE(kx2test::waitUntil([&] { return item->state == 1; }));
    // The fixture's dialog was built in SetUp, before these rights were granted, so the test makes
    // one of its own that knows them.
    TFireChangeOrderForm form;
    form.UnlockFields();
    form.show();
    auto placed = order(100);
    placed->symbol = "ORCHD";
    // 0x200000 is the post-market session and 0x1000000 the aggregated mark. A change cannot alter
    // either, so both are shown ticked and disabled.
    placed->flags3 = 0x200000 | 0x1000000;
    form.LoadOrder(*placed);
    TKx2OrderEntryFrm* t = form.FMyChangeView;
    EXPECT_TRUE(t->cbTradingSession->isChecked());
    EXPECT_EQ(t->SelectedTradingSession(), "PostMarket");
    EXPECT_FALSE(t->cbTradingSession->isEnabled());
    EXPECT_FALSE(t->cmbTradingSession->isEnabled());
    EXPECT_TRUE(t->cAggregated->isChecked());
    EXPECT_FALSE(t->cAggregated->isEnabled());
    item->DeleteOnData("quote", &frame);
}

// A change dialog opens where the user left the last one (centred when that is off screen)
// and, when it goes, leaves its own place for the next one.
TEST_F(ChangeOrderFixture, TheDialogOpensWhereTheLastOneWasLeft) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString preference = QStringLiteral("Preference");
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    struct Case {
        int left, top;
        bool centred;
    };
    // The second and third places lie off the left or the top of the screen; for them the middle
    // of the frame is compared instead of the corner.
    for (const Case& c : {Case{120, 90, false}, Case{-1000, -1000, true}, Case{-370, 40, true}}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.left).arg(c.top).toStdString());
        store.StoreIniValue(preference, QStringLiteral("ChangeOrderPopupLeft"), c.left);
        store.StoreIniValue(preference, QStringLiteral("ChangeOrderPopupTop"), c.top);
        auto form = std::make_unique<TFireChangeOrderForm>();
        if (c.centred)
            EXPECT_EQ(form->frameGeometry().center(), screen.center());
        else
            EXPECT_EQ(form->pos(), QPoint(c.left, c.top));
        // The place is written when the dialog is destroyed, so it is moved first, then reset, and
        // the store is read after that.
        form->move(210, 160);
        form.reset();
        EXPECT_EQ(store.GetIntValue(preference, QStringLiteral("ChangeOrderPopupLeft")), 210);
        EXPECT_EQ(store.GetIntValue(preference, QStringLiteral("ChangeOrderPopupTop")), 160);
    }
    // The stored place would otherwise decide where a later change dialog opens.
    store.StoreIniValue(preference, QStringLiteral("ChangeOrderPopupLeft"), 0);
    store.StoreIniValue(preference, QStringLiteral("ChangeOrderPopupTop"), 0);
}

TEST_F(ChangeOrderFixture, ABookingChangesOnlyTheAccountAndPlacesTheBoardsOrder) {
    accounts.model->add(QStringLiteral("B1"));
    // The board's order names A1. The booking is opened for B1, and the placed order must carry B1
    // with the board's quantity and price.
    auto board = order(300);
    board->price = 1.2;
    QStringList placed;
    // The caller receives a bare pointer and owns the dialog. The function given here takes the
    // place of a change: it gets the finished order, and true lets the dialog close as accepted.
    std::unique_ptr<TFireChangeOrderForm> booking(TFireChangeOrderForm::MakeForBooking(
        *board, "Book OddLot, Ref No:R2, Broker:B02", "B1",
        [&](TzubOrder* o) {
            placed << QStringLiteral("%1 %2@%3").arg(o->account).arg(o->qty).arg(o->price);
            return true;
        },
        nullptr));
    booking->show();
    TKx2OrderEntryFrm* t = booking->FMyChangeView;
    EXPECT_EQ(booking->windowTitle(), "Book OddLot, Ref No:R2, Broker:B02");
    // isVisibleTo asks whether the control would show inside this dialog, so a hidden row is told
    // apart from a window that is not up.
    EXPECT_TRUE(t->eAccount->isVisibleTo(booking.get()));
    EXPECT_TRUE(t->eAccount->isEnabled());
    EXPECT_EQ(t->eAccount->text(), "B1");
    EXPECT_FALSE(t->ePrice->isEnabled());
    EXPECT_FALSE(t->eQty->isEnabled());
    EXPECT_FALSE(t->ePrincipalSelect->isVisibleTo(booking.get()));
    EXPECT_FALSE(t->eOpenCloseSelect->isVisibleTo(booking.get()));
    QTest::mouseClick(t->bBuy, Qt::LeftButton);
    EXPECT_EQ(placed, QStringList{"B1 300@1.2"});
    EXPECT_EQ(booking->result(), QDialog::Accepted);
}

TEST_F(ChangeOrderFixture, QuantitiesShownAndSent) {
    TKx2OrderEntryFrm* t = dialog->FMyChangeView;
    EXPECT_TRUE(t->ChangeMode);
    // With UseOutQty the edit means what is still open. Of 10000 with 4000 filled it shows 6,000,
    // and a typed 5000 is sent as 4000 + 5000 = 9000. Without it the edit means the whole
    // quantity, and 5000 goes out as typed.
    for (bool outstanding : {true, false}) {
        SCOPED_TRACE(outstanding);
        dialog->UseOutQty = outstanding;
        dialog->LoadOrder(*order(10000, 4000, 2));
        EXPECT_EQ(t->eQty->text(), outstanding ? "6,000" : "10,000");
        EXPECT_FALSE(t->bBuy->isHidden());
        EXPECT_TRUE(t->bSell->isHidden());
        changedQty.clear();
        submit("5000");
        ASSERT_EQ(changedQty.size(), 1) << dialogs.texts().join(" / ").toStdString();
        EXPECT_EQ(changedQty.first(), outstanding ? 9000 : 5000);
        // An accepted change has closed the dialog, and the next round needs it shown to take the
        // press.
        dialog->show();
    }
    dialog->UseOutQty = false;
    // Three thousand million is more than the edit can hold, so it shows its upper limit.
    dialog->LoadOrder(*order(3e9));
    EXPECT_EQ(t->eQty->text(), "2,100,000,000");
}

TEST_F(ChangeOrderFixture, NoQuantityButTheOneShownIsChangedTo) {
    TKx2OrderEntryFrm* t = dialog->FMyChangeView;
    QStringList changes;
    // Writes the change in the form of a command line with the quantity under tag 4, which is what
    // the shared helper reads. Format f without decimals keeps a large quantity from being written
    // with an exponent.
    dialog->OnChangeOrder = [&](QObject*, TzubOrder* o) {
        changes << QStringLiteral("change|6|O1|4|%1|").arg(o->qty, 0, 'f', 0);
        return true;
    };
    kx2test::expectOnlyShownQuantitiesSent(
        t->eQty, changes,
        [&] {
            // Loaded afresh before each try, so a quantity left by the last one is gone, and shown
            // again in case that try closed the dialog.
            dialog->LoadOrder(*order(10000));
            dialog->show();
        },
        [&] { QTest::mouseClick(t->bBuy, Qt::LeftButton); }, dialogs);
}

TEST_F(ChangeOrderFixture, AGoodTillOrderRewritesItsTotal) {
    // The second entry of the terms is the total, and it moves by the difference typed: 10000 +
    // 8000 - 7000 = 11000. This holds whether or not the filled part is noted in the third entry,
    // which is 3000 in one row and 0 in the other.
    for (const QStringList& info : {QStringList{"2026/12/01", "10000", "3000", "0", "0"},
                                    QStringList{"2026/12/01", "10000", "0"}}) {
        SCOPED_TRACE(info.size());
        dialog->UnlockFields();
        auto gtc = order(7000);
        gtc->instruction = 0x100000;
        gtc->gtcOriginal = info;
        dialog->LoadOrder(*gtc);
        EXPECT_EQ(dialog->FMyChangeView->eQty->text(), "7,000");
        // The order has the good-till bit and no expiry date, hence GTCancel. The day order is
        // missing from the list, since such an order cannot be turned into one.
        EXPECT_EQ(dialog->FMyChangeView->SelectedValidity(), "GTCancel");
        EXPECT_FALSE(dialog->FMyChangeView->ValidityKeys.contains("DayOrder"));
        submit("8000");
        EXPECT_EQ(changedInfo.value(1), "11000");
        dialog->show();
    }
}

TEST_F(ChangeOrderFixture, AWorkChildMayGrowToWhatItsParentHasLeft) {
    // The parent has 10000 and the sibling has used 2000 of it, so the child may have up to 8000.
    // Its own 3000 are part of that room and are not taken off, and 9000 is cut to 8000.
    auto parent = order(10000);
    parent->zubOrderNo = "W1";
    parent->flags1 = 0x10000001;
    auto child = order(3000);
    child->flags1 = 0x20000001;
    child->setBasketId("W1");
    auto sibling = order(2000, 2000, 3);
    sibling->zubOrderNo = "O2";
    sibling->flags1 = 0x20000001;
    // The parent is given bare pointers, so child and sibling are kept in variables here and not
    // passed as temporaries.
    parent->AddChildWorkOrder(child.get());
    parent->AddChildWorkOrder(sibling.get());
    // The dialog has just the parent's number, from the child's basket id, and asks for the order
    // through this function. A null answer means the parent is not known.
    dialog->OnFindOrder = [&](const QString& no) { return no == "W1" ? parent.get() : nullptr; };
    dialog->LoadOrder(*child);
    EXPECT_EQ(dialog->FMyChangeView->eQty->CheckValue(9000), 8000);
}

// The change dialog and the question of its Cancel Order read in the user's language: the
// order's side on its button and as the question's heading, the box titled "Confirm?".
TEST_F(ChangeOrderFixture, TheChangeDialogAndItsCancelQuestionInEachLanguage) {
    struct Case {
        int language;
        QString title, side, cancel, heading, boxCaption;
    };
    // A cancel is asked in a plain box: a heading of the side would read as a new order.
    for (const Case& c : {Case{1, "Change Order?", "Buy", "Cancel Order", "", "Confirm?"},
                          Case{2, "更改訂單?", "買入", "取消訂單", "", "確認?"},
                          Case{3, "更改订单?", "买入", "取消订单", "", "确认?"}}) {
        SCOPED_TRACE(c.language);
        // Set before the form is made, because its captions are written in the language found at
        // that time.
        kx2test::SessionLanguage language(c.language);
        // The order service reads the user's language through the record services.
        accounts.env.services.preference.insert("Language", QString::number(c.language));
        const auto placed = order(1000);
        // Opened as the order book's change command opens it, bound to the order service.
        std::unique_ptr<TFireChangeOrderForm> form(
            TFireChangeOrderForm::MakeForOrder(*placed, 0, false, nullptr));
        form->show();
        TKx2OrderEntryFrm* t = form->FMyChangeView;
        EXPECT_EQ(form->windowTitle(), c.title);
        EXPECT_TRUE(t->bBuy->isVisible());
        EXPECT_FALSE(t->bSell->isVisible());
        EXPECT_EQ(t->bBuy->text(), c.side);
        EXPECT_TRUE(t->bCancel->isVisible());
        EXPECT_EQ(t->bCancel->text(), c.cancel);
        // Answers No and stands in front of the fixture's answerer, which would have agreed and
        // sent the cancel.
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrNo); });
        QTest::mouseClick(t->bCancel, Qt::LeftButton);
        ASSERT_EQ(dialogs.count(), 1);
        // Refers into the answerer's own list, so it is good while that object lives, which is to
        // the end of the round.
        const rt::DialogRequest& asked = dialogs.requests().last();
        EXPECT_TRUE(asked.text.contains("O1")) << asked.text.toStdString();
        EXPECT_EQ(asked.caption, c.boxCaption);
        ASSERT_TRUE(asked.form);
        EXPECT_EQ(asked.form->bigCaption, c.heading);
        EXPECT_TRUE(sent.isEmpty());  // refused: nothing goes out
    }
}

TEST_F(ChangeOrderFixture, ARefusedChangeKeepsTheDialogAndItsValues) {
    // The handler refuses, so the dialog has to stay open with the 5000 in it. The second press
    // needs no new typing, and the accepted change closes the dialog.
    accept = false;
    dialog->LoadOrder(*order(10000));
    submit("5000");
    EXPECT_EQ(changedQty.size(), 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->FMyChangeView->eQty->Value(), 5000);
    accept = true;
    QTest::mouseClick(dialog->FMyChangeView->bBuy, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
}

// Each button hands on the account that stands in the edit when it is pressed; the handlers write
// their calls into one list, so their order is checked too.
TEST_F(OrderEntryOptionsFixture, TheAccountButtonsNameTheTypedAccount) {
    QStringList calls;
    ticket->OnShowAccountStatus = [&](QObject*, bool show, const QString& account) {
        calls << QStringLiteral("I %1 %2").arg(show).arg(account);
    };
    ticket->OnShowOrderBook = [&](const QString& account) { calls << "O " + account; };
    ticket->OnWebStatement = [&](QObject*, const QString& url) { calls << "W " + url; };
    ticket->WebStatement = "https://h/s?u=%s&a=%s";
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // This button works as a switch: the first press asks to show the status and the second to
    // hide it, seen as 1 and 0 in the list.
    ticket->sbtnAcctStatus->click();
    ticket->sbtnAcctStatus->click();
    ticket->btnDisplayOrdBok->click();
    ticket->btnWebStatement->click();
    EXPECT_EQ(calls, QStringList({"I 1 A1", "I 0 A1", "O A1", "W https://h/s?u=%s&a=A1"}));
    type(ticket->eAccount, "ZZ9");
    // For an unknown account the switch going on says so, and going off has nothing to report.
    // That is why the number of dialogs stays at one after the second press.
    ticket->sbtnAcctStatus->click();
    EXPECT_EQ(dialogs.texts(), QStringList({"Account Invalid"}));
    ticket->sbtnAcctStatus->click();
    EXPECT_EQ(dialogs.texts().size(), 1);
}

TEST_F(OrderEntryOptionsFixture, TheTicketSubmitsInTheSidesColour) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue(QStringLiteral("Preference"), "Color", "DefaultColor");
    store.StoreIniValue(QStringLiteral("DefaultColor"), "coSellColorBground", "clRed");
    // These colours are written with blue first: C0 is the blue part and the two FF are green and
    // red, which makes the light yellow expected at the end.
    store.StoreIniValue(QStringLiteral("DefaultColor"), "OEColor", "$00C0FFFF");
    ticket->ApplyTicketColors();
    // The face as drawn: a corner of the ticket that no control covers.
    const auto face = [&] { return ticket->grab().toImage().pixelColor(1, 1); };
    QColor during;
    // The handler runs in the middle of the submission, the one moment at which the side's colour
    // can be seen; by the time the press returns the ticket has its own colour back.
    ticket->OnPlaceOrder = [&](QObject*, TzubOrder*) {
        during = face();
        return true;
    };
    QTest::mouseClick(ticket->bSell, Qt::LeftButton);
    EXPECT_EQ(during, QColor(Qt::red));
    EXPECT_EQ(face(), QColor(0xFF, 0xFF, 0xC0));
}

// The background operations: a new active colour shows at once on an active ticket, a new
// inactive one only while the ticket is in the back; activation accepts the symbol again.
TEST_F(OrderEntryOptionsFixture, NewBackgroundColoursShowWhereTheTicketShowsTheOldOne) {
    // Sets both colours and then the active look, so the steps below have a known start: the
    // active colour is the one on show.
    ticket->SetOEColor(0x00C0FFFF);
    ticket->SetInactiveColor(0x00808080);
    ticket->SetActiveLook(true);
    EXPECT_EQ(ticket->ShownBackground(), 0x00C0FFFFu);
    // The ticket is in front, so the new colour for the back is kept and not shown; the active
    // one, set next, is seen at once.
    ticket->SetInactiveColor(0x00404040);
    EXPECT_EQ(ticket->ShownBackground(), 0x00C0FFFFu);
    ticket->SetOEColor(0x0000FF00);
    EXPECT_EQ(ticket->ShownBackground(), 0x0000FF00u);
    EXPECT_EQ(ticket->grab().toImage().pixelColor(1, 1), QColor(0, 0xFF, 0));
    // Around their boxes the check boxes show the same face.
    EXPECT_EQ(ticket->cFAK->Color(), rt::TColor(0x0000FF00));
    EXPECT_EQ(ticket->cFixedAcct->Color(), rt::TColor(0x0000FF00));
    ticket->SetActiveLook(false);
    EXPECT_EQ(ticket->ShownBackground(), 0x00404040u);
    // The mirror case: in the back the new active colour has to wait. It comes into view with the
    // last activation of the test.
    ticket->SetOEColor(0x000000FF);
    EXPECT_EQ(ticket->ShownBackground(), 0x00404040u);
    ticket->SetInactiveColor(0x00202020);
    EXPECT_EQ(ticket->ShownBackground(), 0x00202020u);
    ticket->SetBuyColor(0x00FF0000);
    ticket->SetSellColor(0x000000FF);
    EXPECT_EQ(ticket->GetBuyColor(), 0x00FF0000u);
    EXPECT_EQ(ticket->GetSellColor(), 0x000000FFu);
    // A symbol typed while the ticket was in the back is taken when it comes to the front.
    ticket->eSymbol->setEditText(QStringLiteral("5"));
    ticket->SetActiveLook(true);
    EXPECT_EQ(ticket->eSymbol->currentText(), "00005");
    EXPECT_EQ(ticket->ShownBackground(), 0x000000FFu);
}

TEST_F(OrderEntryViewFixture, TypedShortcutsOfPriceQuantityAndSymbol) {
    // Stored before the ticket is opened, so that both shortcuts are on from the start.
    for (const char* key : {"PriceSmartCalOn", "QtyThousandPeriod"})
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), key, "Y");
    auto ticket = open();
    ASSERT_TRUE(ticket);
    type(ticket->eSymbol->lineEdit(), "5");
    type(ticket->ePrice, "1234");
    ticket->eQty->setFocus();  // leaving the price makes it the last one
    ticket->ePrice->setFocus();
    ticket->ePrice->selectAll();
    // The two digits are typed over the selected price and are completed from the last one: 1234
    // and 41 make 1241.
    QTest::keyClicks(ticket->ePrice, "41");
    EXPECT_DOUBLE_EQ(ticket->ePrice->GetValueWithoutWarn(), 1241);
    EXPECT_EQ(ticket->eSymbol->currentText(), "00005");
    type(ticket->eQty, "40");
    // The period of the number pad puts three noughts behind the number, 40 becoming 40000. The
    // modifier marks the key as one of the pad.
    QTest::keyClick(ticket->eQty, Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(ticket->eQty->Value(), 40000);
}

TEST_F(OrderEntryOptionsFixture, QuoteAndDepthAskWithoutCheckingTheEntry) {
    // Without an account an order would be refused, but a request for a quote or for depth has to
    // go through.
    type(ticket->eAccount, "");
    EXPECT_FALSE(ticket->bQutoe->isHidden());
    EXPECT_FALSE(ticket->bDepth->isHidden());
    QList<int> sides;
    ticket->OnQuoteRequest = [&](QObject*, TzubOrder* o) {
        sides << o->side;
        EXPECT_EQ(o->symbol, "00005");
        return true;
    };
    ticket->OnDepthRequest = [&](QObject*, TzubOrder* o) {
        sides << o->side;
        return true;
    };
    // A quote is asked for both sides, so it carries -1 whatever the ticket's side is; the depth
    // request takes the side that is set, here 1.
    ticket->Side = 1;
    QTest::mouseClick(ticket->bQutoe, Qt::LeftButton);
    QTest::mouseClick(ticket->bDepth, Qt::LeftButton);
    EXPECT_EQ(sides, QList<int>({-1, 1}));
}

namespace {

// A shown ticket whose user holds the entitlements of the row under test.
class OrderEntryRowsFixture : public OrderEntryViewFixture {
protected:
    // Puts the two basic entitlements in front of those of the test. To be called before the
    // ticket is opened, as the rows are settled then.
    void grant(std::initializer_list<const char*> codes) {
        QStringList list = {"SEHKTrade", "OrderEntry"};
        for (const char* code : codes)
            list << QString::fromLatin1(code);
        accounts.env.session->grant(list);
    }
    // Types account and symbol and waits for the symbol's data.
    void enter(TKx2OrderEntryFrm& t, const QString& account, const QString& symbol) {
        // The feed has to be connected and the symbol given in its padded form, because the item
        // is looked up under that text. A failed ASSERT leaves just this function: the test goes
        // on, marked as failed.
        typeEntry(t, account, symbol, "10", "100");
        TsubItem* item = mgr->findItem(symbol);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(kx2test::waitUntil([&] { return item->state == 1; }));
    }
};

}  // namespace

TEST_F(OrderEntryRowsFixture, PrincipalAndOpenCloseGoIntoTheOrderAndTheLayout) {
    connectFeed();
    {
        // Without the entitlements neither list shows nor reaches the order.
        auto plain = open();
        EXPECT_TRUE(plain->ePrincipalSelect->isHidden());
        EXPECT_TRUE(plain->eOpenCloseSelect->isHidden());
        // The value is set in code although the list is hidden. The order's origin stays 0, so a
        // hidden list counts for nothing.
        plain->ePrincipalSelect->SetValue(12);
        typeEntry(*plain, "A1", "00005", "61.5", "2000");
        EXPECT_EQ(plain->BuildOrder()->origin, 0);
    }
    grant({"OEPrin", "OEOpenC"});
    auto ticket = open();
    ASSERT_TRUE(ticket);
    ASSERT_FALSE(ticket->ePrincipalSelect->isHidden());
    ASSERT_FALSE(ticket->eOpenCloseSelect->isHidden());
    {
        // A share needs no position effect: "Not Specify" goes out as no choice.
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
        enter(*ticket, "A1", "00005");
        QTest::mouseClick(ticket->bBuy, Qt::LeftButton);
        ASSERT_EQ(sent.size(), 1) << dialogs.texts().join(" / ").toStdString();
        // Tag 12 is the position effect: it is in the line, but empty.
        EXPECT_EQ(field(sent.first(), 12), "");
    }
    ticket->ePrincipalSelect->SetValue(12);
    ticket->eOpenCloseSelect->SetValue(2);
    auto order = ticket->BuildOrder();
    EXPECT_EQ(order->origin, 12);
    EXPECT_EQ(order->openClose, 2);

    // A fixed principal survives Clear and a copy; the position effect starts again.
    QTest::mouseClick(ticket->cFixedPrincipalSelect, Qt::LeftButton, {},
                      QPoint(6, ticket->cFixedPrincipalSelect->height() / 2));
    ASSERT_TRUE(ticket->cFixedPrincipalSelect->isChecked());
    EXPECT_FALSE(ticket->ePrincipalSelect->isEnabled());
    QTest::mouseClick(ticket->bClear, Qt::LeftButton);
    EXPECT_EQ(ticket->ePrincipalSelect->Value(), 12);
    EXPECT_EQ(ticket->eOpenCloseSelect->Value(), 0);
    // The copy brings a different principal and a position effect. The fixed 12 stays in place of
    // the copied 11, while the position effect, which is not fixed, becomes 1.
    TzubOrder copied;
    copied.symbol = "00005";
    copied.origin = 11;
    copied.openClose = 1;
    ticket->CopyOrder(copied);
    EXPECT_EQ(ticket->ePrincipalSelect->Value(), 12);
    EXPECT_EQ(ticket->eOpenCloseSelect->Value(), 1);

    const QString layout = GetString(ticket->GetLayoutData());
    // The layout writes the choice as 2 while its value is 12; reading it back has to lead to 12
    // again.
    EXPECT_TRUE(layout.contains("PrincipalSelect=2")) << layout.toStdString();
    auto restored = open();
    ASSERT_TRUE(restored);
    restored->SetLayoutData(ticket->GetLayoutData());
    EXPECT_EQ(restored->ePrincipalSelect->Value(), 12);
    EXPECT_TRUE(restored->cFixedPrincipalSelect->isChecked());

}

TEST_F(OrderEntryRowsFixture, TheTradingSessionBelongsToUSSymbolsAndPlainDayOrders) {
    connectFeed();
    grant({"OEPreMarket", "OEPostMarket", "OEFAK", "OEGoodtillCancel"});
    auto ticket = open();
    ASSERT_TRUE(ticket);
    // The full session is offered here along with the two sessions the user was granted.
    EXPECT_EQ(ticket->SessionKeys, QStringList({"PreMarket", "PostMarket", "FullSession"}));
    enter(*ticket, "A1", "00005");
    EXPECT_TRUE(ticket->cbTradingSession->isHidden());
    enter(*ticket, "A1", "ORCHD");
    ASSERT_FALSE(ticket->cbTradingSession->isHidden());
    // The list of sessions stays closed until its box is ticked; an unticked box means the
    // ordinary session.
    EXPECT_FALSE(ticket->cmbTradingSession->isEnabled());
    QTest::mouseClick(ticket->cbTradingSession, Qt::LeftButton, {},
                      QPoint(6, ticket->cbTradingSession->height() / 2));
    ASSERT_TRUE(ticket->cmbTradingSession->isEnabled());
    const struct {
        int index;
        int flag;
    } sessions[] = {{0, 0x100000}, {1, 0x200000}, {2, 0x800000}};
    // Each session is one bit of its own, and the comparison covers the whole field, so a bit left
    // over from the choice before would be noticed.
    for (const auto& s : sessions) {
        ticket->cmbTradingSession->setCurrentIndex(s.index);
        EXPECT_EQ(ticket->BuildOrder()->flags3, s.flag) << s.index;
    }

    // FAK or a good-till validity closes the session again.
    const std::function<void()> closers[] = {
        [&] { QTest::mouseClick(ticket->cFAK, Qt::LeftButton, {}, QPoint(6, 6)); },
        [&] {
            ticket->eGoodTillCacelSelect->setCurrentIndex(ticket->ValidityKeys.indexOf("GTCancel"));
            ticket->eGoodTillCacelSelectOnChange();
        },
    };
    for (const auto& close : closers) {
        // Opens the session again for the next round: no FAK, and the first validity, which is the
        // day order. An index set in code does not stand for a pick of the user, so the handler is
        // called as well.
        ticket->cFAK->setChecked(false);
        ticket->eGoodTillCacelSelect->setCurrentIndex(0);
        ticket->eGoodTillCacelSelectOnChange();
        ASSERT_TRUE(ticket->cbTradingSession->isEnabled());
        ticket->cbTradingSession->setChecked(true);
        close();
        EXPECT_FALSE(ticket->cbTradingSession->isEnabled());
        // The session was ticked just before, so nought shows that a closed choice is left out of
        // the order and not merely greyed.
        EXPECT_EQ(ticket->BuildOrder()->flags3, 0);
    }

    // A copied post-market order picks its session.
    ticket->cFAK->setChecked(false);
    ticket->eGoodTillCacelSelect->setCurrentIndex(0);
    ticket->eGoodTillCacelSelectOnChange();
    TzubOrder copied;
    // The session is read from the copied order's bit. FAK and the validity were reset above
    // because either of them would keep the choice closed.
    copied.symbol = "ORCHD";
    copied.flags3 = 0x200000;
    ticket->CopyOrder(copied);
    EXPECT_TRUE(ticket->cbTradingSession->isChecked());
    EXPECT_EQ(ticket->SelectedTradingSession(), "PostMarket");
}

TEST_F(OrderEntryRowsFixture, SEHKSymbolsShowTheAccountsBCANsAndAggregated) {
    connectFeed();
    grant({"OEAggr", "OEDispHKIDR", "OEHKIDR"});
    auto info = std::make_unique<TBCANInfo>();
    info->AccountID = "A1";
    // Four numbers, of which the label shows the first three.
    info->IDList = "11,22,33,44";
    accounts.model->HKBCANs.Add("A1", std::move(info));
    auto ticket = open();
    ASSERT_TRUE(ticket);
    enter(*ticket, "A1", "00005");
    ASSERT_FALSE(ticket->lbBCAN->isHidden());
    EXPECT_EQ(ticket->lbBCAN->text(), "BCAN: 11,22,33");
    ASSERT_FALSE(ticket->eBCAN->isHidden());
    ASSERT_FALSE(ticket->cAggregated->isHidden());
    type(ticket->eBCAN, "778899");
    // The press goes to the caption beside the box, which has to tick it just as the box itself
    // would.
    QTest::mouseClick(ticket->lAggregated, Qt::LeftButton);
    ASSERT_TRUE(ticket->cAggregated->isChecked());
    auto order = ticket->BuildOrder();
    EXPECT_EQ(order->GetBCAN(), "778899");
    EXPECT_EQ(order->flags3, 0x1000000);

    // A typed BCAN travels inside the order's list of pairs: separators are refused.
    for (const char* bad : {"77|88", "77,88", "77=88"}) {
        // The ticket and its entry stay the same through the three rounds; the BCAN is the one
        // thing retyped, so the refusal is due to it.
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
        type(ticket->eBCAN, bad);
        QTest::mouseClick(ticket->bBuy, Qt::LeftButton);
        EXPECT_TRUE(sent.isEmpty()) << bad;
        EXPECT_TRUE(dialogs.texts().join(" / ").contains("BCAN Invalid.")) << bad;
    }

    // A copied order's BCAN fills the edit unless it is fixed; fixed, it survives Clear.
    TzubOrder copied;
    copied.symbol = "00005";
    copied.extraAttrs << "BCAN=445566";
    ticket->CopyOrder(copied);
    EXPECT_EQ(ticket->eBCAN->text(), "445566");
    QTest::mouseClick(ticket->cFixedBCAN, Qt::LeftButton, {}, QPoint(6, 6));
    ASSERT_TRUE(ticket->cFixedBCAN->isChecked());
    EXPECT_FALSE(ticket->eBCAN->isEnabled());
    // The second copy offers 999, but the box is ticked by now and 445566 stays.
    copied.extraAttrs = QStringList{"BCAN=999"};
    ticket->CopyOrder(copied);
    EXPECT_EQ(ticket->eBCAN->text(), "445566");
    // With symbol and account kept, so is the fixed BCAN.
    ticket->cFixedSymbol->setChecked(true);
    ticket->cFixedAcct->setChecked(true);
    QTest::mouseClick(ticket->bClear, Qt::LeftButton);
    EXPECT_EQ(ticket->eBCAN->text(), "445566");
    // The options lock holds the identity rows too.
    QTest::mouseClick(ticket->cOption, Qt::LeftButton, {}, QPoint(6, 6));
    // Releasing the lock gives back the two boxes but not the edit: its own fix is still on, and
    // that keeps it closed.
    EXPECT_FALSE(ticket->cFixedBCAN->isEnabled());
    EXPECT_FALSE(ticket->cAggregated->isEnabled());
    QTest::mouseClick(ticket->cOption, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(ticket->cFixedBCAN->isEnabled());
    EXPECT_TRUE(ticket->cAggregated->isEnabled());
    EXPECT_FALSE(ticket->eBCAN->isEnabled());
    // A fixed field takes no typing, so both are released before the next symbol is entered.
    ticket->cFixedSymbol->setChecked(false);
    ticket->cFixedAcct->setChecked(false);
    // A US symbol hides the rows.
    enter(*ticket, "A1", "ORCHD");
    EXPECT_TRUE(ticket->lbBCAN->isHidden());
    EXPECT_TRUE(ticket->eBCAN->isHidden());
    EXPECT_TRUE(ticket->cAggregated->isHidden());
    // The BCAN is still in its hidden edit and still fixed, yet nothing of it may go with an order
    // for a symbol that has no such row.
    EXPECT_TRUE(ticket->BuildOrder()->extraAttrs.isEmpty());

    // An internet client has no identity rows.
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    auto internet = open();
    enter(*internet, "A1", "00005");
    EXPECT_TRUE(internet->lbBCAN->isHidden());
    EXPECT_TRUE(internet->cAggregated->isHidden());
    // The mode is shared by the program, and the tickets of later tests expect a desk user.
    TKx2ApplicationProfile::GetInstance().Mode = 0;
}

// The BCAN rows appear once the account is typed, the last field before Buy or Sell: the
// buttons must not move from under the pointer. Room is kept only for rows the rights show.
TEST_F(OrderEntryRowsFixture, TheBuyAndSellButtonsStayPutAsTheAccountsBCANRowsAppear) {
    connectFeed();
    auto info = std::make_unique<TBCANInfo>();
    info->AccountID = "A1";
    info->IDList = "11,22,33";
    accounts.model->HKBCANs.Add("A1", std::move(info));
    // Works off waiting events and the layout before measuring. Rows that were just shown or
    // hidden move their neighbours at the next layout, and a place read earlier would be the old
    // one.
    const auto placeOf = [](TKx2OrderEntryFrm& t, QWidget* w) {
        QCoreApplication::processEvents();
        t.layout()->activate();
        return w->mapTo(&t, QPoint(0, 0));
    };
    // Opened without the extra rights, as a measure: the buttons of this ticket sit where no room
    // is kept.
    auto plain = open();
    ASSERT_TRUE(plain);
    const QPoint plainBuy = placeOf(*plain, plain->bBuy);
    plain.reset();

    grant({"OEAggr", "OEDispHKIDR", "OEHKIDR"});
    auto ticket = open();
    ASSERT_TRUE(ticket);
    const QPoint emptyBuy = placeOf(*ticket, ticket->bBuy);
    const QPoint emptySell = placeOf(*ticket, ticket->bSell);
    EXPECT_GT(emptyBuy.y(), plainBuy.y()) << "no room kept for the rows the rights show";
    // The symbol comes without an account, so the state between the two can be measured: the data
    // are there, but there are no BCANs to show yet.
    typeEntry(*ticket, "", "00005", "10", "100");
    TsubItem* item = mgr->findItem("00005");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(kx2test::waitUntil([&] { return item->state == 1; }));
    EXPECT_EQ(placeOf(*ticket, ticket->bBuy).y(), emptyBuy.y()) << "after the symbol";
    type(ticket->eAccount, "A1");
    // Typing into the reference leaves the account field, and with that the account is accepted
    // and its rows appear.
    type(ticket->eRefID, "");
    ASSERT_FALSE(ticket->eBCAN->isHidden());
    ASSERT_FALSE(ticket->lbBCAN->isHidden());
    EXPECT_EQ(placeOf(*ticket, ticket->bBuy).y(), emptyBuy.y()) << "after the account";
    EXPECT_EQ(placeOf(*ticket, ticket->bSell), emptySell) << "after the account: the Sell button at "
                                                         << placeOf(*ticket, ticket->bSell).y();
    // Every row drawn whole: the room kept is the room the rows take.
    for (QWidget* w : std::initializer_list<QWidget*>{ticket->lbBCAN, ticket->eBCAN,
                                                      ticket->cAggregated})
        EXPECT_LE(w->mapTo(ticket.get(), QPoint(0, w->height())).y(), emptyBuy.y())
            << w->objectName().toStdString();
}

TEST_F(OrderEntryRowsFixture, TabAndEnterWalkTheEntryFields) {
    auto ticket = open();
    ASSERT_TRUE(ticket);
    // The fields form a ring, from the account back to the symbol. An empty symbol or price holds
    // the focus, but a price of 0 lets it go on: being filled is the condition here, not being
    // valid.
    const struct {
        const char* name;
        QWidget* from;
        QString text;
        Qt::Key key;
        QWidget* to;
    } cases[] = {
        {"empty symbol", ticket->eSymbol, "", Qt::Key_Tab, ticket->eSymbol},
        {"symbol", ticket->eSymbol, "5", Qt::Key_Return, ticket->ePrice},
        {"price", ticket->ePrice, "61.5", Qt::Key_Tab, ticket->eQty},
        {"empty price", ticket->ePrice, "", Qt::Key_Tab, ticket->ePrice},
        {"nought price", ticket->ePrice, "0", Qt::Key_Return, ticket->eQty},
        {"quantity", ticket->eQty, "100", Qt::Key_Return, ticket->eRefID},
        {"reference", ticket->eRefID, "R1", Qt::Key_Tab, ticket->eAccount},
        {"account", ticket->eAccount, "A1", Qt::Key_Return, ticket->eSymbol},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The symbol box is an editable list and not a plain edit, so its text is emptied and the
        // keys are sent to the box itself.
        if (c.from == ticket->eSymbol) {
            ticket->eSymbol->setEditText(QString());
            ticket->eSymbol->setFocus();
            QTest::keyClicks(ticket->eSymbol, c.text);
        } else {
            type(c.from, c.text);
        }
        QTest::keyClick(c.from, c.key);
        EXPECT_TRUE(c.to->hasFocus()) << (QApplication::focusWidget()
                                              ? QApplication::focusWidget()->objectName().toStdString()
                                              : std::string("none"));
    }
    // Enter accepted the symbol, padded, before leaving it.
    EXPECT_EQ(ticket->eSymbol->currentText(), "00005");
}

TEST_F(OrderEntryRowsFixture, StoreFilesTheOrderInTheStoreBookInsteadOfSending) {
    grant({"ORDStore"});
    auto ticket = open();
    ASSERT_TRUE(ticket);
    ASSERT_TRUE(ticket->OvernightStoreAllowed);
    ASSERT_FALSE(ticket->cStoreOrder->isHidden());
    // An opened ticket files through the program's store book.
    EXPECT_TRUE(ticket->OnStoreOrder);
    QList<int> actions;
    bool accept = true;
    ticket->OnStoreOrder = [&](TzubOrder* order, int action) {
        EXPECT_EQ(order->account, "A1");
        actions << action;
        return accept;
    };
    // With both set an accepted order empties the ticket, and this is how the test tells an
    // accepted store from a refused one.
    ticket->ClearOrd = ticket->EnhanceClear = true;
    typeEntry(*ticket, "A1", "00005", "61.5", "2000");
    QTest::mouseClick(ticket->cStoreOrder, Qt::LeftButton, {}, QPoint(6, 6));
    ASSERT_TRUE(ticket->cStoreOrder->isChecked());
    // A store the book refused keeps the entry.
    accept = false;
    QTest::mouseClick(ticket->bBuy, Qt::LeftButton);
    // The book was asked once, with action 2, and said no: nothing is sent in its stead and the
    // entry is still there to be tried again.
    EXPECT_EQ(actions, QList<int>({2}));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(ticket->eSymbol->currentText(), "00005");
    accept = true;
    QTest::mouseClick(ticket->bSell, Qt::LeftButton);
    // The store box was still ticked, so the sell went to the book as well and not to the server.
    EXPECT_EQ(actions, QList<int>({2, 2}));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(ticket->eSymbol->currentText(), "");

    // An internet client's ticket has no store.
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    auto internet = open();
    EXPECT_FALSE(internet->OvernightStoreAllowed);
    EXPECT_FALSE(internet->OnStoreOrder);
    TKx2ApplicationProfile::GetInstance().Mode = 0;
}

TEST_F(OrderEntryRowsFixture, TheSchemePaintsLabelsEntriesBoxesAndTheSideButtons) {
    const struct {
        const char* scheme;
        // Tells where the scheme shows the side: with false on the caption, with true on the face
        // of the button.
        bool sideOnFace;
    } schemes[] = {{"MyColors", false}, {"DayStyleColor", true}};
    for (const auto& s : schemes) {
        SCOPED_TRACE(s.scheme);
        TUserConfigMgr& config = TUserConfigMgr::GetInstance();
        // The scheme is named here and its colours are written below, both before the ticket is
        // opened, which takes them during set-up.
        config.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"), s.scheme);
        const std::pair<const char*, const char*> keys[] = {
            {"LabelFontColor", "$00000080"},     {"DataColor", "$00008000"},
            {"coEntryInactiveBground", "clWindow"}, {"coCheckTickColor", "$00800000"},
            {"ButtonFontColor", "$00404040"},    {"ButtonBackColor", "$00C0C0C0"},
            {"coBuyColorFground", "$000000FF"},  {"coSellColorFground", "$00FF0000"},
            {"coBuyColorBground", "$00C0C0FF"},  {"OEColor", "$00C0FFFF"}};
        for (const auto& [key, value] : keys)
            config.StoreIniValue(QString::fromLatin1(s.scheme), QString::fromLatin1(key), value);
        auto ticket = open();
        ASSERT_TRUE(ticket);
        auto* label = ticket->findChild<QLabel*>("lSymbol");
        ASSERT_NE(label, nullptr);
        // The number has blue first, so 0x000080 is a dark red; toQColor does the turning round
        // that a palette needs.
        EXPECT_EQ(label->palette().color(QPalette::WindowText), rt::toQColor(0x000080));
        EXPECT_EQ(ticket->eRefID->FontColor(), rt::TColor(0x008000));
        EXPECT_EQ(ticket->eRefID->Color(), rt::clWindow);
        EXPECT_EQ(ticket->cFixedSymbol->TickColor(), rt::TColor(0x800000));
        EXPECT_EQ(ticket->bClear->FontColor(), rt::TColor(0x404040));
        // The change dialog's remaining-quantity row and cancel button too.
        EXPECT_EQ(ticket->bCancel->FontColor(), rt::TColor(0x404040));
        EXPECT_EQ(ticket->lbRemainQty->palette().color(QPalette::WindowText), rt::toQColor(0x000080));
        EXPECT_EQ(ticket->edRemainQty->palette().color(QPalette::Text), rt::toQColor(0x008000));
        // Named schemes put the side colour on the button's face, the others in its font.
        EXPECT_EQ(ticket->bBuy->Color(), s.sideOnFace ? rt::TColor(0x0000FF) : rt::TColor(0xC0C0C0));
        // On the red face the scheme's dark grey does not read: the caption turns black.
        EXPECT_EQ(ticket->bBuy->FontColor(), s.sideOnFace ? rt::clBlack : rt::TColor(0x0000FF));
        // The layout keeps the colours; a restore leaves the scheme's.
        const QString layout = GetString(ticket->GetLayoutData());
        // The layout writes colours as decimal numbers: 0xC0C0FF appears as 12632319.
        EXPECT_TRUE(layout.contains("BidColor=" + QString::number(0xC0C0FF))) << layout.toStdString();
        EXPECT_TRUE(layout.contains("OEColor=" + QString::number(0xC0FFFF)));
        // Offers quite different colours, so a restore that took them would turn the buy colour
        // into 255.
        ticket->SetLayoutData(GetBytes("\"Colors=BidColor=255,OEColor=0\""));
        EXPECT_EQ(ticket->BuyColor, 0xC0C0FFu);
    }
}

// After a submission the focus goes where OrderEntryFocus says, skipping fixed fields; with
// OrdEntrySelectAll the price's last PriceSelectLength characters are selected again.
TEST_F(OrderEntryOptionsFixture, TheFocusAfterASubmissionFollowsThePreferences) {
    // Accepts each order, so the focus is moved as after a success and no server or feed is
    // needed.
    ticket->OnPlaceOrder = [](QObject*, TzubOrder*) { return true; };
    const auto prefer = [](const char* key, const char* value) {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), key, value);
    };
    // The number names the place: 0 account, 2 symbol, 3 price, 4 quantity, 5 the button of the
    // side. A fixed account passes 0 on to the symbol; with 1 no field is left and the ticket
    // itself has the focus. 9 is unknown and counts as 0.
    const struct {
        const char* focus;
        bool fixAccount;
        int side;
        QWidget* expected;
    } cases[] = {
        {"0", false, 0, ticket->eAccount}, {"0", true, 0, ticket->eSymbol},
        {"1", true, 0, nullptr},           {"2", false, 0, ticket->eSymbol},
        {"3", false, 0, ticket->ePrice},   {"4", false, 0, ticket->eQty},
        {"5", false, 1, ticket->bSell},    {"5", false, 0, ticket->bBuy},
        {"9", false, 0, ticket->eAccount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + (c.fixAccount ? " fixed" : "") + std::to_string(c.side));
        prefer("OrderEntryFocus", c.focus);
        // The ticket was opened before this preference was stored, so it is told to read its
        // preferences again.
        ticket->LoadEntryPreferences();
        ticket->cFixedAcct->setChecked(c.fixAccount);
        // Starts from a field that no row expects, so a focus that did not move cannot pass.
        ticket->eRefID->setFocus();
        (c.side == 1 ? ticket->bSell : ticket->bBuy)->click();
        QWidget* now = QApplication::focusWidget();
        if (c.expected)
            EXPECT_EQ(now, c.expected) << (now ? now->objectName().toStdString() : "none");
        else
            EXPECT_EQ(now, ticket.get()) << (now ? now->objectName().toStdString() : "none");
    }
    ticket->cFixedAcct->setChecked(false);
    prefer("OrderEntryFocus", "3");
    prefer("PriceSelectLength", "2");
    ticket->LoadEntryPreferences();
    ticket->ePrice->SetValue(61.25);
    // Two characters are asked for, but this alone does not do it yet: the whole 61.25 is
    // selected.
    ticket->bBuy->click();
    // Without OrdEntrySelectAll the edit's own entering selects the whole price.
    EXPECT_EQ(ticket->ePrice->selectedText(), ticket->ePrice->text());
    // Stored without reading the preferences again: the ticket looks it up during the submission.
    // Now just the last two characters, 25, are selected.
    prefer("OrdEntrySelectAll", "Y");
    ticket->bBuy->click();
    EXPECT_EQ(ticket->ePrice->selectedText(), ticket->ePrice->text().right(2));
}

// An accepted symbol is the entry symbol of the program (the views that follow it take it),
// its price edits learn it, and its data arrive once: name in the chosen language, lot size,
// tick table and bond fractions.
TEST_F(OrderEntryViewFixture, TheAcceptedSymbolIsPublishedAndItsDataApplied) {
    connectFeed();
    // T asks for the name in Chinese, which is what the label is compared with further down.
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                "SymbolNameLanguage", "T");
    auto ticket = open();
    ASSERT_TRUE(ticket);
    QStringList fired;
    TNotifyHandle handle = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::ENTRIYSYMBOLCHANGE,
        [&](TObjectRef e, TObjectRef) {
            // Other objects can come over the same channel; just the orders among them name a
            // symbol.
            if (const TzubOrder* o = e.as<TzubOrder>())
                fired << o->symbol;
        },
        &fired);
    ticket->eSymbol->setFocus();
    // A typed "-" is no symbol character: it never reaches the box.
    QTest::keyClicks(ticket->eSymbol, "3-88");
    QTest::keyClick(ticket->eSymbol, Qt::Key_Return);
    EXPECT_EQ(ticket->eSymbol->currentText(), "00388");
    // It is handed on once the market has said it knows it.
    const TGlobalSelection& selection = TGlobalSelection::GetInstance();
    EXPECT_TRUE(kx2test::waitUntil([&] { return selection.getValue(4006) == "00388"; }));
    // The symbol is found under two keys of the selection, 4006 for the entry symbol and 0, and
    // both must name it.
    EXPECT_EQ(selection.getValue(0), "00388");
    // Enter accepts it, and leaving the box for the price accepts it once more.
    ASSERT_FALSE(fired.isEmpty());
    fired.removeDuplicates();
    EXPECT_EQ(fired, QStringList({"00388"}));
    EXPECT_EQ(ticket->ePrice->Rules().Symbol, "00388");
    // The tick table comes with the data, later than the symbol itself. Price and stop price then
    // share the one table, which is why the pointers are compared.
    ASSERT_TRUE(kx2test::waitUntil([&] { return ticket->ePrice->Spread() != nullptr; }));
    EXPECT_EQ(ticket->eStopPrice->Spread(), ticket->ePrice->Spread());
    EXPECT_EQ(ticket->eQty->LotSize(), 100);
    EXPECT_EQ(ticket->lSymbolName->text(), QString::fromUtf8("港灣交易所"));
    // A fixed symbol survives Clear with its name.
    ticket->cFixedSymbol->setChecked(true);
    QTest::mouseClick(ticket->bClear, Qt::LeftButton);
    EXPECT_EQ(ticket->eSymbol->currentText(), "00388");
    EXPECT_EQ(ticket->lSymbolName->text(), QString::fromUtf8("港灣交易所"));
    // Released again, because the next step gives the ticket another symbol.
    ticket->cFixedSymbol->setChecked(false);

    ticket->SetSymbol(QStringLiteral("101901"));
    TsubItem* bond = mgr->findItem("101901");
    ASSERT_NE(bond, nullptr);
    // Waits for an answer of whatever kind, not for state 1 in particular; the price rules are
    // waited for separately below.
    ASSERT_TRUE(kx2test::waitUntil([&] { return bond->state != 0; }));
    ASSERT_TRUE(kx2test::waitUntil([&] { return ticket->ePrice->Rules().isBondFormatPrice; }));
    // This bond is quoted in fractions, so both price edits count in 32nds, and its lot of 1
    // replaces the 100 of the share before.
    EXPECT_EQ(ticket->ePrice->Rules().Denominator, 32);
    EXPECT_EQ(ticket->eStopPrice->Rules().Denominator, 32);
    EXPECT_EQ(ticket->eQty->LotSize(), 1);

    // An empty symbol has to take the name and the price rules with it, or the next entry would be
    // judged by those of the bond.
    ticket->SetSymbol(QString());
    EXPECT_TRUE(ticket->ePrice->Rules().Symbol.isEmpty());
    EXPECT_TRUE(ticket->lSymbolName->text().isEmpty());
}

// The symbol's drop-down offers the group of its underlying: an index future lists the
// index's members, asked at set-up and ready at the first drop-down; a pick from it is
// accepted; a stock, which names no group, keeps the history; a ticket closed while a group
// is on its way stops waiting.
TEST_F(OrderEntryViewFixture, TheSymbolDropDownListsTheUnderlyingsGroup) {
    connectFeed();
    // The set-up's group comes in pages: the ticket must hold it past the first.
    mds.groupPageSize = 3;
    auto ticket = open();
    ASSERT_TRUE(ticket);
    TSymbolHistoryEdit* box = ticket->eSymbol;
    auto items = [box] {
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        return shown;
    };
    // The group's name is the code without its last two characters: HSIZ4 belongs to HSI, and
    // further down 00005 leads to 000 and XYZ12 to XYZ.
    TsubList* asked = mgr->listOf(QStringLiteral("HSI"), false);
    ASSERT_NE(asked, nullptr) << "the group is asked for before any drop-down";
    const QStringList members{"00005", "00700", "00939", "02800"};
    // Its answer stays with the ticket: the manager does not close it for want of a
    // listener, and the drop-down keeps the history until it is opened.
    ASSERT_TRUE(kx2test::waitUntil([&] { return asked->state == 1; }));
    EXPECT_EQ(asked->Count(), int(members.size()));
    // The count is that of the listeners waiting for completion. It must be back at nought here,
    // while the members stay available to the ticket.
    EXPECT_EQ(asked->completeCount(), 0) << "the ticket holds the group only until it is complete";
    EXPECT_NE(items(), members);

    // The first drop-down of an index future lists the members at once, from the kept group.
    box->setFocus();
    QTest::keyClicks(box, "HSIZ4");
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_F4);
    ASSERT_TRUE(box->view()->isVisible());
    EXPECT_EQ(items(), members);
    // The same list object as before, so opening the drop-down did not ask for the group a second
    // time.
    EXPECT_EQ(mgr->listOf(QStringLiteral("HSI"), false), asked);
    EXPECT_EQ(box->currentText(), "HSIZ4");
    box->hidePopup();

    // A group that arrives after the drop-down opened for the history's one symbol: the
    // open list grows to hold its members.
    const QStringList china{"00939", "01398", "03988"};
    mds.setGroup(QStringLiteral("HHI"), china);
    box->setEditText(QStringLiteral("HHIZ4"));
    QTest::keyClick(box, Qt::Key_F4);
    ASSERT_TRUE(box->view()->isVisible());
    ASSERT_TRUE(kx2test::waitUntil([&] { return items() == china; })) << items().join(u' ').toStdString();
    // The list was opened with the height of one row. It has to grow when the three members
    // arrive, or two of them would be out of sight.
    EXPECT_GE(box->view()->viewport()->height(),
              box->view()->sizeHintForRow(0) * int(china.size()));
    box->hidePopup();
    box->setEditText(QStringLiteral("HSIZ4"));
    QTest::keyClick(box, Qt::Key_F4);
    EXPECT_EQ(items(), members);

    // Picking a member accepts it as a typed symbol would be.
    QAbstractItemView* list = box->view();
    // Puts the mark on the first row, so one step down and Enter pick the second member, 00700.
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(kx2test::waitUntil([&] { return !list->isVisible(); }));
    EXPECT_EQ(box->currentText(), "00700");
    EXPECT_TRUE(kx2test::waitUntil(
        [] { return TGlobalSelection::GetInstance().getValue(4006) == "00700"; }));
    EXPECT_EQ(ticket->ePrice->Rules().Symbol, "00700");

    // A stock's own code names no group: its answer leaves the entered symbols listed.
    box->setEditText(QString());
    QTest::keyClicks(box, "5");
    QTest::keyClick(box, Qt::Key_Return);
    // Closes whatever list may be open, so that the rows read next are the history and not a
    // drop-down in progress.
    QTest::keyClick(box, Qt::Key_Escape);
    const QStringList history = items();
    ASSERT_FALSE(history.isEmpty());
    EXPECT_EQ(history.first(), "00005");
    EXPECT_TRUE(history.contains("HSIZ4"));
    QTest::keyClick(box, Qt::Key_F4);
    TsubList* own = mgr->listOf(QStringLiteral("000"), false);
    ASSERT_NE(own, nullptr);
    // The outcome of the wait is not checked: with an answer or without one inside half a second,
    // the rows below have to be the same.
    kx2test::waitUntil([&] { return own->state == 1; }, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(items(), history);
    box->hidePopup();

    // A group that never comes: the closed ticket leaves its list.
    box->setEditText(QStringLiteral("XYZ12"));
    QTest::keyClick(box, Qt::Key_F4);
    box->hidePopup();
    TsubList* unknown = mgr->listOf(QStringLiteral("XYZ"), false);
    ASSERT_NE(unknown, nullptr);
    // One listener is waiting, and it is the ticket's. Closing the ticket has to take it away,
    // since an answer coming later would otherwise call into an object that is gone.
    EXPECT_EQ(unknown->completeCount(), 1);
    ticket.reset();
    EXPECT_EQ(unknown->completeCount(), 0);
}

// A ticket outlives the price manager it was set up under (a new connection makes a new
// one): its drop-down asks the present manager for the group, and closing the ticket
// reaches nothing of the old manager's.
TEST_F(OrderEntryViewFixture, TheSymbolDropDownAsksTheManagerOfTheDay) {
    connectFeed();
    mds.groupPageSize = 3;
    auto ticket = open();
    ASSERT_TRUE(ticket);
    TsubList* before = mgr->listOf(QStringLiteral("HSI"), false);
    ASSERT_TRUE(kx2test::waitUntil([&] { return before->state == 1; }));
    // The manager goes while the ticket is open, and the list taken from it goes too: before must
    // not be used from here on. The new manager works over the same client.
    mgr.reset();
    mgr = std::make_unique<TsubMgr>(client.get());

    TSymbolHistoryEdit* box = ticket->eSymbol;
    box->setFocus();
    QTest::keyClicks(box, "HSIZ4");
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_F4);
    const QStringList members{"00005", "00700", "00939", "02800"};
    QStringList shown;
    // The rows are read afresh at each look, because the answer of the new manager arrives while
    // the list is open.
    ASSERT_TRUE(kx2test::waitUntil([&] {
        shown.clear();
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        return shown == members;
    })) << shown.join(u' ').toStdString();
    TsubList* now = mgr->listOf(QStringLiteral("HSI"), false);
    EXPECT_EQ(now->state, 1);
    box->hidePopup();
    ticket.reset();
    // The ticket first listened under the old manager and then under the new one; when it closes,
    // nothing of it may be left waiting here.
    EXPECT_EQ(now->completeCount(), 0);
}

// The ticket takes the account other views choose unless AcctIndependent; an accepted or a
// left account becomes theirs; with SyncSymbol it follows the entry symbol of another ticket.
TEST_F(OrderEntryViewFixture, AccountsAndSymbolsTravelBetweenTicketsAndViews) {
    accounts.model->add(QStringLiteral("B7"));
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue(QStringLiteral("Preference"), "SyncSymbol", "Y");
    auto first = open();
    auto second = open();
    ASSERT_TRUE(first && second);
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    // Typing alone does not publish the account. DoExit stands for leaving the field, which
    // accepts it and writes selection value 10, and from there the second ticket takes it.
    type(first->eAccount, "A1");
    first->eAccount->DoExit();
    EXPECT_EQ(selection.getValue(10), "A1");
    EXPECT_EQ(second->eAccount->text(), "A1");
    store.StoreIniValue(QStringLiteral("Preference"), "AcctIndependent", "Y");
    // The preference was stored with both tickets open, so it is looked up when the account
    // changes: B7 is chosen elsewhere and the ticket keeps A1.
    selection.setValue(10, QStringLiteral("B7"));
    EXPECT_EQ(first->eAccount->text(), "A1");
    store.StoreIniValue(QStringLiteral("Preference"), "AcctIndependent", "N");
    // Back to A1, so that the B7 handed on below is a real change and not a value already there.
    selection.setValue(10, QStringLiteral("A1"));
    // Leaving a ticket hands its account on; a fixed account stays the ticket's own.
    first->eAccount->setText(QStringLiteral("B7"));
    first->ProcessDeactivateEvent(nullptr);
    EXPECT_EQ(selection.getValue(10), "B7");
    // Fixed, the ticket may show A1 while the others keep B7: leaving it must not write the
    // selection.
    first->cFixedAcct->setChecked(true);
    first->eAccount->setText(QStringLiteral("A1"));
    first->ProcessDeactivateEvent(nullptr);
    EXPECT_EQ(selection.getValue(10), "B7");

    // Given as 5 and padded on the way, the symbol reaches the second ticket through the program's
    // entry symbol. Once fixed there, the next one, 388, is left unheeded.
    first->SetSymbol(QStringLiteral("5"));
    EXPECT_EQ(second->eSymbol->currentText(), "00005");
    second->cFixedSymbol->setChecked(true);
    first->SetSymbol(QStringLiteral("388"));
    EXPECT_EQ(second->eSymbol->currentText(), "00005");
}

// A copied order leaves fixed fields as they are.
TEST_F(OrderEntryOptionsFixture, ACopiedOrderLeavesFixedFieldsAlone) {
    ticket->cFixedPrice->setChecked(true);
    ticket->cFixedQty->setChecked(true);
    TzubOrder copied;
    copied.symbol = QStringLiteral("00005");
    copied.price = 62.0;
    copied.qty = 400;
    copied.account = QStringLiteral("A1");
    ticket->CopyOrder(copied);
    EXPECT_DOUBLE_EQ(ticket->ePrice->GetValueWithoutWarn(), 61.5);
    EXPECT_EQ(ticket->eQty->Value(), 2000);
    ticket->cFixedPrice->setChecked(false);
    ticket->cFixedQty->setChecked(false);
    // The same order a second time, now with both boxes released: 62.0 and 400 come in, so it was
    // the boxes that held them back.
    ticket->CopyOrder(copied);
    EXPECT_DOUBLE_EQ(ticket->ePrice->GetValueWithoutWarn(), 62.0);
    EXPECT_EQ(ticket->eQty->Value(), 400);
}

// The change dialog and its ticket wear the order's side colour from the scheme.
TEST_F(ChangeOrderFixture, TheDialogWearsTheColourOfTheOrdersSide) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue(QStringLiteral("Preference"), "Color", "DefaultColor");
    store.StoreIniValue(QStringLiteral("DefaultColor"), "coBuyColorBground", "$00F7EBE1");
    store.StoreIniValue(QStringLiteral("DefaultColor"), "coSellColorBground", "clRed");
    const struct {
        int side;
        rt::TColor colour;
    } sides[] = {{0, 0x00F7EBE1}, {1, rt::clRed}};
    for (const auto& c : sides) {
        SCOPED_TRACE(c.side);
        auto placed = order(1000);
        placed->side = c.side;
        // The one dialog is used for a buy and then for a sell, so the colour of the first must be
        // replaced and not just set once.
        dialog->LoadOrder(*placed);
        EXPECT_EQ(dialog->palette().color(QPalette::Window), rt::toQColor(c.colour));
        EXPECT_EQ(dialog->FMyChangeView->ShownBackground(), quint32(c.colour));
        EXPECT_EQ(dialog->FMyChangeView->OEColor, quint32(c.colour));
    }
}

// A buy child of a work order at 10.5 may not be raised above its parent's price while it
// follows it: 10.8 and Tab put back 10.5; unticked, any price stays.
TEST_F(ChangeOrderFixture, AWorkChildFollowingItsParentKeepsBelowTheParentsPrice) {
    auto parent = order(10000);
    parent->zubOrderNo = "W1";
    parent->flags1 = 0x10000001;
    parent->price = 10.5;
    auto child = order(3000);
    child->flags1 = 0x20000001;
    child->setBasketId("W1");
    // The child starts at 10.2, below the parent's 10.5, so loading it leaves its price alone and
    // the box comes up ticked.
    child->price = 10.2;
    parent->AddChildWorkOrder(child.get());
    dialog->OnFindOrder = [&](const QString& no) { return no == "W1" ? parent.get() : nullptr; };
    dialog->LoadOrder(*child);
    TKx2OrderEntryFrm* t = dialog->FMyChangeView;
    ASSERT_TRUE(t->cbPrice->isEnabled());
    ASSERT_TRUE(t->cbPrice->isChecked());
    const auto typePrice = [&](const char* text) {
        type(t->ePrice, text);
        // The limit is applied when the field is left, hence the Tab; what the edit holds after
        // that is returned.
        QTest::keyClick(t->ePrice, Qt::Key_Tab);
        return t->ePrice->GetValueWithoutWarn();
    };
    // 10.8 is cut to the parent's 10.5, while 10.3 is within the limit and stays. The limit
    // belongs to a buy; the parent and the child here both have side 0.
    EXPECT_DOUBLE_EQ(typePrice("10.8"), 10.5);
    EXPECT_DOUBLE_EQ(typePrice("10.3"), 10.3);
    QTest::mouseClick(t->cbPrice, Qt::LeftButton, {}, QPoint(6, t->cbPrice->height() / 2));
    ASSERT_FALSE(t->cbPrice->isChecked());
    EXPECT_DOUBLE_EQ(typePrice("10.8"), 10.8);
    // An order that is no work child has no such box to tick.
    dialog->LoadOrder(*order(1000));
    EXPECT_FALSE(t->cbPrice->isEnabled());
}

// While the dialog is active the main window's keySubmitChangeOrder runs its submit action,
// which presses the shown side's button; closing the dialog takes the action back.
TEST_F(ChangeOrderFixture, TheSubmitActionIsHeldWhileTheDialogIsActive) {
    dialog->LoadOrder(*order(10000));
    // Called by hand for the window's activation, which is the moment at which the dialog puts its
    // action into selection value 11000.
    dialog->FormActivate();
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    auto* held = selection.GetPointerValue(11000).as<rt::TAction>();
    ASSERT_EQ(held, dialog->keySubmitChangeAction);
    EXPECT_EQ(held->Tag, 1400);
    type(dialog->FMyChangeView->eQty, "5000");
    // Runs the action as the main window's key would. The order is a buy, so the Buy button is
    // pressed and the typed 5000 goes out.
    held->Execute();
    EXPECT_EQ(changedQty, QList<double>({5000}));
    dialog.reset();
    // The selection holds a bare pointer to an action that belongs to the dialog. It must be empty
    // once the dialog is gone, or the next key would run a dead object.
    EXPECT_FALSE(selection.GetPointerValue(11000).as<rt::TAction>());
}

// The dialog offers only the order's own side: no quote, depth or clear button even for a
// user entitled to them; an account-change caption left empty keeps the dialog's. A modal
// dialog, which keeps the main window's keys away, answers the submit key of the key table
// itself, and shows with the field asked for focused and its text selected.
TEST_F(ChangeOrderFixture, AModalDialogAnswersTheSubmitKeyAndOffersOnlyItsSide) {
    accounts.env.session->grant({"SEHKTrade", "OrderEntry", "QRequest", "MAKDepReq"});
    // The lookup from tag to key is shared by the whole program, so the present one is kept before
    // it is replaced.
    const auto keys = TQuantityRules::ShortCutOfTag;
    TQuantityRules::ShortCutOfTag = [](const QString& tag) {
        // F9 as the key table stores it: its virtual key.
        return tag == QLatin1String("1400") ? rt::TShortCut(0x78) : rt::TShortCut(0);
    };
    // Puts the lookup back from a destructor, so this also happens when one of the ASSERTs below
    // leaves the test early.
    struct Restore {
        decltype(keys)& saved;
        ~Restore() { TQuantityRules::ShortCutOfTag = saved; }
    } restore{keys};

    for (const int focus : {0, 1}) {
        SCOPED_TRACE(focus);
        TFireChangeOrderForm form;
        QList<double> sentQty;
        form.OnChangeOrder = [&](QObject*, TzubOrder* o) {
            sentQty << o->qty;
            return true;
        };
        form.SetShowRemainQty(true);
        // The second argument names the field to begin with: 0 the price and 1 the quantity.
        form.LoadOrder(*order(3000), focus);
        TKx2OrderEntryFrm* t = form.FMyChangeView;
        for (QWidget* w : std::initializer_list<QWidget*>{t->bQutoe, t->bDepth, t->bClear,
                                                          t->bSell, t->pnl3Btns})
            EXPECT_FALSE(w->isVisibleTo(&form)) << w->objectName().toStdString();
        EXPECT_TRUE(t->bBuy->isVisibleTo(&form));
        form.show();
        QApplication::setActiveWindow(&form);
        // Focus and key presses count just in the active window, so the test waits until the form
        // has become that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QLineEdit* field = focus == 1 ? static_cast<QLineEdit*>(t->eQty) : t->ePrice;
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(field->selectedText(), field->text());
        EXPECT_FALSE(field->text().isEmpty());
        type(t->eQty, "2000");
        // Pressed while the quantity has the focus, so the key must not be swallowed by the edit.
        // The change carries the 2000 just typed, and the form closes as accepted.
        QTest::keyClick(t->eQty, Qt::Key_F9);
        EXPECT_EQ(sentQty, QList<double>({2000}));
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_FALSE(form.isVisible());
        form.SetAccountChangeMode(QString());
        EXPECT_EQ(form.windowTitle(), "Change Order?");
    }
}

// The change dialog shows what is left of the order (with showRemainingQty) and cancels it
// from its "Cancel Order" button, closing once the cancel went out.
TEST_F(ChangeOrderFixture, TheCancelButtonCancelsTheOrderAndTheRemainderIsShown) {
    // The setting is made before the form, which then shows the remainder: 10000 less 4000 filled
    // is 6,000.
    accounts.configure("showRemainingQty=Y\n");
    TFireChangeOrderForm form;
    form.UnlockFields();
    form.show();
    QStringList cancelled;
    bool cancelAccepted = false;
    // Refuses at first and agrees once the flag is turned. Both presses must reach it, but just
    // the second may close the form.
    form.OnCancelOrder = [&](QObject*, TzubOrder* o) {
        cancelled << o->zubOrderNo;
        return cancelAccepted;
    };
    form.LoadOrder(*order(10000, 4000));
    TKx2OrderEntryFrm* t = form.FMyChangeView;
    ASSERT_FALSE(t->edRemainQty->isHidden());
    EXPECT_EQ(t->edRemainQty->text(), "6,000");
    ASSERT_FALSE(t->bCancel->isHidden());
    // As with the ticket, a path in this variable has the dialog saved as a picture.
    if (const QByteArray shot = qgetenv("KX2_CHANGE_SHOT"); !shot.isEmpty())
        form.grab().save(QString::fromLocal8Bit(shot));
    QTest::mouseClick(t->bCancel, Qt::LeftButton);
    EXPECT_EQ(cancelled, QStringList({"O1"}));
    EXPECT_TRUE(form.isVisible()) << "a refused cancel keeps the dialog";
    cancelAccepted = true;
    QTest::mouseClick(t->bCancel, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    // A non-modal dialog hides the remainder.
    TFireChangeOrderForm other;
    other.SetShowRemainQty(false);
    EXPECT_TRUE(other.FMyChangeView->edRemainQty->isHidden());
    EXPECT_FALSE(other.FMyChangeView->bCancel->isHidden());
    // The row's caption and its button in the user's language.
    kx2test::SessionLanguage chinese(2);
    TFireChangeOrderForm translated;
    EXPECT_EQ(translated.FMyChangeView->lbRemainQty->text(), QString::fromUtf8("剩餘數量"));
    EXPECT_EQ(translated.FMyChangeView->bCancel->text(), QString::fromUtf8("取消訂單"));
}

// The mouse's way into the drop-down: a press on the arrow of the shown ticket lists the
// kept group the first time, as F4 does (the list taking the focus is no leaving of the box,
// which would put the history back).
TEST_F(OrderEntryViewFixture, AClickOnTheSymbolsArrowListsTheGroupTheFirstTime) {
    connectFeed();
    auto ticket = open();
    ASSERT_TRUE(ticket);
    // A press on the arrow opens a real pop-up list, for which the ticket has to be on the screen.
    ticket->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ticket.get()));
    TSymbolHistoryEdit* box = ticket->eSymbol;
    TsubList* asked = mgr->listOf(QStringLiteral("HSI"), false);
    ASSERT_NE(asked, nullptr);
    ASSERT_TRUE(kx2test::waitUntil([&] { return asked->state == 1; }));
    box->setFocus();
    QTest::keyClicks(box, "HSIZ4");
    QTest::keyClick(box, Qt::Key_Return);
    // Works out where the style draws the arrow, so the press lands on it whatever style is in
    // use. The option is marked as editable because the parts of such a box are laid out
    // differently.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    ASSERT_TRUE(arrow.isValid());
    // Just the press: the list opens on it, before the button is let go.
    QTest::mousePress(box, Qt::LeftButton, {}, arrow.center());
    ASSERT_TRUE(kx2test::waitUntil([&] { return box->view()->isVisible(); }));
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    EXPECT_EQ(shown, QStringList({"00005", "00700", "00939", "02800"}));
    // Read from the list on show and not from the box, so the two cannot differ without being
    // noticed.
    QStringList rows;
    for (int i = 0; i < box->view()->model()->rowCount(); ++i)
        rows << box->view()->model()->index(i, 0).data().toString();
    EXPECT_EQ(rows, shown);
    // The list must be high enough for the four members at its very first opening.
    EXPECT_GE(box->view()->viewport()->height(), box->view()->sizeHintForRow(0) * 4);
    EXPECT_EQ(box->currentText(), "HSIZ4");
    box->hidePopup();
}
