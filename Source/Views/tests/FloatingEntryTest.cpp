// The floating entry as a dealer meets it: opened from the registry, symbols typed into both
// legs over a live feed, B and S clicked, with the order action service writing its lines
// to a recording handler.
#include "Account.h"
#include "AccountTestSupport.h"
#include "AcctEdit.h"
#include "CurrencyProcessor.h"
#include "DialogAnswerer.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FloatEntryView.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "OrderActionControl.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "PrincipalSelect.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "eButton.h"
#include "rtAction.h"
#include "zubOrder.h"
#include "zubsymbolmap.h"

#include "DrawnText.h"
#include "FrozenClock.h"
#include "SessionLanguage.h"
#include "MdsSimulator.h"
#include "SimulatedFeed.h"
#include "SpreadCollection.h"
#include "WaitUntil.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

namespace {

using Ticket = TKx2FloatingEntryFrm;

class FloatingEntryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        addAccounts();
        grant({});
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << QString::fromLatin1(data);
            return true;
        };
        TOrderActionControl::SetInstance(&service);
        TGlobalSelection::GetInstance().setValue(10, QString());
        TGlobalSelection::GetInstance().setValue(4006, QString());
    }
    void TearDown() override {
        TKx2ApplicationProfile::GetInstance().Mode = 0;
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
    }
    ~FloatingEntryFixture() override {
        TSpreadCollection::ResetInstance();
        mgr.reset();
        client.reset();
    }
    void addAccounts() {
        TAccount* a1 = accounts.model->add(QStringLiteral("A1"));
        a1->DisplayAcctName = QStringLiteral("Chan Tai Man");
        a1->TradeLimit = 100000;
        accounts.model->add(QStringLiteral("B9"), QStringLiteral("U2"));
    }
    void configure(const QByteArray& clientApp) {
        accounts.configure(clientApp);
        addAccounts();
    }
    static void prefer(const char* key, const char* value) {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                    QString::fromLatin1(key), value);
    }
    void grant(QStringList extra) {
        extra << "SEHKTrade" << "HKFETrade" << "FloatingOrderEntry" << "OEFAK" << "OEFOK";
        accounts.env.session->grant(extra);
    }
    void connectFeed() {
        kx2test::connectSimulatedFeed(mds, client, mgr);
    }
    std::unique_ptr<Ticket> open() {
        TKx2FunctionBase* function =
            TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("FloatingEntry");
        TFrameKx2Base* prototype = function ? function->GetFunctionFrame() : nullptr;
        EXPECT_NE(prototype, nullptr);
        auto* ticket = prototype ? dynamic_cast<Ticket*>(prototype->Clone()) : nullptr;
        EXPECT_NE(ticket, nullptr);
        if (ticket) {
            ticket->resize(406, 286);
            ticket->show();
            QApplication::setActiveWindow(ticket);
        }
        return std::unique_ptr<Ticket>(ticket);
    }
    static void type(QWidget* edit, const QString& text) {
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->clear();
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    static TsubItem* itemOf(TSymbolHistoryEdit* edit) {
        return TsubMgr::last() ? TsubMgr::last()->findItem(edit->currentText()) : nullptr;
    }
    // The symbol typed and confirmed with Enter; true once the leg shows a price.
    static bool enterSymbol(Ticket& t, int leg, const QString& symbol) {
        TSymbolHistoryEdit* edit = leg == 0 ? t.eBSymbol : t.eSSymbol;
        edit->setEditText(QString());
        edit->setFocus();
        QTest::keyClicks(edit, symbol);  // the combo holds the focus, as in the program
        QTest::keyClick(edit, Qt::Key_Return);
        const bool priced = kx2test::waitUntil([&] { return t.HasPrice(leg); }, 3000);
        QCoreApplication::processEvents();  // the edit shows the price at the loop's next turn
        return priced;
    }
    // The same for a symbol that gives no price: true once its data is in and the leg, having
    // priced itself from it, still shows none.
    static bool enterSymbolWithoutPrice(Ticket& t, int leg, const QString& symbol) {
        TSymbolHistoryEdit* edit = leg == 0 ? t.eBSymbol : t.eSSymbol;
        edit->setEditText(QString());
        edit->setFocus();
        QTest::keyClicks(edit, symbol);  // the combo holds the focus, as in the program
        QTest::keyClick(edit, Qt::Key_Return);
        TsubItem* item = itemOf(edit);
        const bool live = item && kx2test::waitUntil([&] { return item->state == 1; });
        QCoreApplication::processEvents();
        return live && !t.HasPrice(leg);
    }
    static void account(Ticket& t, const QString& id) {
        type(t.eAccount, id);
        t.eAccount->DoExit();
    }
    static double price(const TPriceEntryEdit* edit) { return edit->GetValueWithoutWarn(); }
    static QString field(const QString& line, int tag) {
        const QStringList f = line.split(u'|');
        for (int i = 0; i + 1 < f.size(); ++i)
            if (f.at(i) == QString::number(tag))
                return f.at(i + 1);
        return {};
    }
    QString lastAdd() const {
        for (auto it = sent.crbegin(); it != sent.crend(); ++it)
            // The internet client's lines go to the order server's ORD service.
            if (it->startsWith(QLatin1String("add|")) || it->startsWith(QLatin1String("ORD|add|")))
                return *it;
        return {};
    }
    // Whether a message box showed the text (the account edit adds its own on leaving it).
    static bool said(const kx2test::DialogAnswerer& dialogs, const char* text) {
        for (const rt::DialogRequest& request : dialogs.requests())
            if (request.text == QLatin1String(text))
                return true;
        return false;
    }
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static void key(Ticket& t, int tag) {
        for (rt::TAction* action : t.GetActionList())
            if (action->Tag == tag)
                action->Execute();
    }
    // Pushes an update and waits until the leg's price shows it.
    void push(Ticket& t, const char* symbol, const QByteArray& pairs, TPriceEntryEdit* edit,
              double expected) {
        mds.pushUpdate(QString::fromLatin1(symbol), pairs);
        EXPECT_TRUE(kx2test::waitUntil([&] { return std::abs(price(edit) - expected) < 1e-9; }))
            << symbol << " " << price(edit);
        (void)t;
    }

    accounttest::AccountEnvironment accounts;
    kx2test::FrozenClock clock;
    testpeer::MdsSimulator mds{
        QStringLiteral(KX2_REPO_DIR "/Source/Views/tests/fixtures/floating_instruments.txt")};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    TOrderActionControl service;
    QStringList sent;
};

}  // namespace

TEST_F(FloatingEntryFixture, OpensFromTheOrderMenuAsItsOwnView) {
    auto ticket = open();
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->GetMenuCaption(), "Enter Floating");
    EXPECT_EQ(ticket->GetFrameCategory(), 5);
    EXPECT_EQ(ticket->GetFrameMenuItemIndex(), 1);
    EXPECT_EQ(ticket->GetRequireEntitlement(), "FloatingOrderEntry");
    EXPECT_TRUE(ticket->GetIsVisible());
    EXPECT_FALSE(ticket->GetIsSingleInstance());
    EXPECT_FALSE(ticket->GetIsGlobalShortCut());
    EXPECT_EQ(ticket->GetDefaultSize(), QRect(0, 0, 406, 286));
    EXPECT_TRUE(ticket->GetZubButton().isEmpty());
    EXPECT_EQ(ticket->eBPriceType->currentText(), "Last");
    EXPECT_EQ(ticket->eSPriceType->count(), 14);
    EXPECT_FALSE(ticket->eBPriceType->isEnabled());  // the price type starts fixed
    EXPECT_TRUE(ticket->eBPrice->isReadOnly());
}

// The ticket in each language with the principal choice shown: the legs' captions, every price
// source and the principal choice are the session's own words, drawn whole; the exchange's
// order codes stay as they are. The price source is found by its place, whatever its words.
TEST_F(FloatingEntryFixture, TheLegsCaptionsPriceSourcesAndPrincipalFollowTheLanguage) {
    grant({"OEPrin"});
    const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
    const char* lastSource[] = {"Last", "現價", "现价"};
    const char* house[] = {"House", "公司", "公司"};
    const char* notSpecified[] = {"Not Specify", "不指定", "不指定"};
    for (int language : {1, 2, 3}) {
        SCOPED_TRACE(language);
        kx2test::SessionLanguage session(language);
        auto ticket = open();
        ASSERT_TRUE(ticket);
        const bool inEnglish = language == 1;
        ticket->grab();
        EXPECT_EQ(kx2test::captionFaults(ticket.get(), inEnglish, {"FAK", "FOK", "RT"})
                      .join("; ")
                      .toStdString(),
                  "");
        QStringList left;
        for (const QComboBox* list : {static_cast<QComboBox*>(ticket->eBPriceType),
                                      static_cast<QComboBox*>(ticket->eSPriceType),
                                      static_cast<QComboBox*>(ticket->ePrincipalSelect)}) {
            for (int i = 0; i < list->count(); ++i) {
                const QString text = list->itemText(i);
                if (!inEnglish && english.match(text).hasMatch() && text != "RT")
                    left << text;
                EXPECT_TRUE(kx2test::everyGlyphDrawn(text, list->font())) << text.toStdString();
            }
        }
        EXPECT_EQ(left.join("; ").toStdString(), "");
        EXPECT_EQ(ticket->eBPriceType->itemText(0), QString::fromUtf8(lastSource[language - 1]));
        EXPECT_EQ(ticket->ePrincipalSelect->itemText(2), QString::fromUtf8(house[language - 1]));
        // A new ticket shows the prompt, not a blank box.
        EXPECT_EQ(ticket->ePrincipalSelect->currentText(), QString::fromUtf8(notSpecified[language - 1]));
        ticket->ePrincipalSelect->setCurrentIndex(2);
        EXPECT_EQ(ticket->ePrincipalSelect->Value(), 12);  // the code follows the place
    }
}

TEST_F(FloatingEntryFixture, EachLegsPriceFollowsItsSourceAndDelta) {
    connectFeed();
    auto ticket = open();
    ASSERT_TRUE(ticket);
    const struct {
        const char* symbol;
        int type;
        double delta;
        double expected;
        const char* why;
    } cases[] = {
        {"5", 0, 0, 61.50, "the last price"},
        {"00005", 11, 0, 61.80, "High"},
        {"00005", 12, 0, 61.10, "Low"},
        {"00005", 13, 0, 61.25, "Open"},
        {"00005", 4, 0, 61.55, "2nd Ask is one tick above the best ask"},
        {"10", 5, -1, 4.94, "3rd Bid on a 0.02 ladder: two ticks below 5.00, then one more"},
        {"HSIZ4", 5, 0, 19790, "a future's 3rd Bid is its own attribute 82"},
        {"00010", 0, 1.9, 5.02, "a delta counts whole ticks"},
        {"00010", 0, -1.9, 4.98, "down as well"},
        {"NOTAB", 0, 1.9, 11.95, "without a ladder the delta is an amount"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ticket->eBPriceType->setCurrentIndex(c.type);
        ticket->eBDelta->SetValue(c.delta);
        ASSERT_TRUE(enterSymbol(*ticket, 0, c.symbol));
        EXPECT_NEAR(price(ticket->eBPrice), c.expected, 1e-9);
    }
    // Last with delta 0 follows every update; a leg without a selection keeps its price.
    ticket->eBPriceType->setCurrentIndex(0);
    ticket->eBDelta->SetValue(0.0);
    ASSERT_TRUE(enterSymbol(*ticket, 0, "00005"));
    push(*ticket, "00005", "3|61.60|", ticket->eBPrice, 61.60);
    push(*ticket, "00005", "3|61.45|", ticket->eBPrice, 61.45);
    ticket->eBPriceType->setCurrentIndex(-1);
    ASSERT_TRUE(enterSymbol(*ticket, 1, "00005"));  // the sell leg shows the update arrived
    mds.pushUpdate("00005", "3|61.70|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return price(ticket->eSPrice) == 61.70; }));
    EXPECT_NEAR(price(ticket->eBPrice), 61.45, 1e-9);
}

TEST_F(FloatingEntryFixture, ALegWithoutAValueOrItsLadderShowsNoPriceAndSendsNothing) {
    connectFeed();
    auto ticket = open();
    ASSERT_TRUE(ticket);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    account(*ticket, "A1");
    ticket->eBDelta->SetValue(2.0);
    for (const char* symbol : {"NOTRD", "LATE"}) {
        SCOPED_TRACE(symbol);
        EXPECT_TRUE(enterSymbolWithoutPrice(*ticket, 0, symbol));
        EXPECT_TRUE(ticket->eBPrice->text().isEmpty()) << ticket->eBPrice->text().toStdString();
        const int seen = dialogs.count();
        click(ticket->bBuy);
        EXPECT_TRUE(lastAdd().isEmpty());
        ASSERT_EQ(dialogs.count(), seen + 1);
        EXPECT_EQ(dialogs.requests().last().text, "No price to send yet.");
    }
    // The first trade gives the leg its price: two ticks above it.
    EXPECT_TRUE(enterSymbolWithoutPrice(*ticket, 0, "NOTRD"));
    push(*ticket, "NOTRD", "3|5.00|", ticket->eBPrice, 5.04);
    EXPECT_TRUE(ticket->HasPrice(0));
}

TEST_F(FloatingEntryFixture, SubmitChecksAndTheOrdersEachLegSends) {
    connectFeed();
    auto ticket = open();
    ASSERT_TRUE(ticket);
    const unsigned ticketColour = ticket->ShownColor();
    std::vector<unsigned> coloursWhileAsked;
    kx2test::DialogAnswerer dialogs([&](const rt::DialogRequest&) {
        coloursWhileAsked.push_back(ticket->ShownColor());
        return int(rt::mrYes);
    });
    // An unknown account: error 11 and no order.
    ASSERT_TRUE(enterSymbol(*ticket, 1, "00010"));
    account(*ticket, "ZZ9");
    click(ticket->bSell);
    EXPECT_TRUE(lastAdd().isEmpty());
    EXPECT_TRUE(said(dialogs, "11 Account not specified"));
    // B with an empty buy leg: error 9; S sends the sell leg.
    account(*ticket, "A1");
    click(ticket->bBuy);
    EXPECT_TRUE(lastAdd().isEmpty());
    EXPECT_TRUE(said(dialogs, "9 Please specify symbol of security"));
    type(ticket->eSQty, "1000");
    EXPECT_EQ(ticket->eSQty->text(), "1,000");
    // FAK and FOK exclude each other, also through their caption labels.
    QTest::mouseClick(ticket->lSFAK, Qt::LeftButton);
    QTest::mouseClick(ticket->lSFOK, Qt::LeftButton);
    EXPECT_FALSE(ticket->cSFAK->isChecked());
    EXPECT_TRUE(ticket->cSFOK->isChecked());
    coloursWhileAsked.clear();
    click(ticket->bSell);
    QString line = lastAdd();
    ASSERT_FALSE(line.isEmpty());
    EXPECT_EQ(field(line, 0), "00010");
    EXPECT_EQ(field(line, 11), "1");
    EXPECT_EQ(field(line, 4), "1000");
    EXPECT_EQ(field(line, 20), "SEHK");
    EXPECT_DOUBLE_EQ(field(line, 3).toDouble(), 5.00);
    EXPECT_EQ(field(line, 40).toInt() & 0x1FF, 0x100);
    // The ticket showed the sell colour while it asked, and its own colour after.
    ASSERT_FALSE(coloursWhileAsked.empty());
    EXPECT_EQ(coloursWhileAsked.front(), ticket->SellColor());
    EXPECT_EQ(ticket->ShownColor(), ticketColour);
    EXPECT_EQ(ticket->eSSymbol->currentText(), "00010");
    EXPECT_EQ(ticket->eSQty->text(), "1,000");
    // A quantity with a fraction goes as its whole part, as the field reads it.
    sent.clear();
    ticket->eSQty->setText("1.5");
    click(ticket->bSell);
    EXPECT_EQ(field(lastAdd(), 4), "1");
    // A symbol that would forge a field never reaches an order.
    sent.clear();
    ticket->eBSymbol->setEditText("1|20|X");
    click(ticket->bBuy);
    EXPECT_TRUE(lastAdd().isEmpty());
}

// The scheme named by the preference colours every control of the ticket; the dark and day
// schemes put the side colours on the buttons' faces instead of their captions.
TEST_F(FloatingEntryFixture, TheSchemeColoursItsControlsAndTheSideButtons) {
    struct Case {
        const char* scheme;
        bool sideOnFace;
    };
    for (const Case& c : {Case{"DeskColor", false}, Case{"BlackStyleColor", true},
                          Case{"daystylecolor", true}}) {
        SCOPED_TRACE(c.scheme);
        const QString scheme = QString::fromLatin1(c.scheme);
        TUserConfigMgr& config = TUserConfigMgr::GetInstance();
        const auto set = [&](const char* key, unsigned bgr) {
            config.StoreIniValue(scheme, QString::fromLatin1(key), QString::number(bgr));
        };
        set("coEntryInactiveBground", 0x00E0FFFF);  // light yellow (BGR)
        set("NormalInputBackColor", 0x00FFE0E0);
        set("DataColor", 0x00000080);
        set("ButtonFontColor", 0x00404040);
        set("ButtonBackColor", 0x00C0C0C0);
        set("coBuyColorFground", 0x00FF0000);
        set("coSellColorFground", 0x000000FF);
        set("coCheckTickColor", 0x00008000);
        prefer("Color", c.scheme);
        auto t = open();
        ASSERT_TRUE(t);
        QCoreApplication::processEvents();
        if (c.sideOnFace) {
            EXPECT_EQ(t->bBuy->Color(), 0x00FF0000u);
            EXPECT_EQ(t->bSell->Color(), 0x000000FFu);
            // On the blue face the scheme's dark grey does not read: the caption turns white.
            EXPECT_EQ(t->bBuy->FontColor(), rt::clWhite);
        } else {
            EXPECT_EQ(t->bBuy->FontColor(), 0x00FF0000u);
            EXPECT_EQ(t->bSell->FontColor(), 0x000000FFu);
            EXPECT_EQ(t->bBuy->Color(), 0x00C0C0C0u);
        }
        EXPECT_EQ(t->btnDisplayOrdBok->FontColor(), 0x00404040u);
        // Drawn: the quantity box's inside shows the entry background, its text the data colour.
        type(t->eBQty, QStringLiteral("8888"));
        t->eAccount->setFocus();  // a focused box shows the focus colours instead
        QCoreApplication::processEvents();
        const QImage qty = t->eBQty->grab().toImage();
        EXPECT_EQ(qty.pixelColor(qty.width() - 4, qty.height() / 2), QColor(0xFF, 0xFF, 0xE0));
        bool dataInk = false;
        for (int x = 0; x < qty.width() && !dataInk; ++x)
            for (int y = 0; y < qty.height() && !dataInk; ++y) {
                const QColor p = qty.pixelColor(x, y);
                dataInk = p.red() > 0x50 && p.green() < 0x30 && p.blue() < 0x30;
            }
        EXPECT_TRUE(dataInk) << "the quantity's digits are not drawn in the data colour";
        prefer("Color", "");
    }
}

// With a symbol map installed, what a dealer types becomes the feed's symbol, and the leg's
// price box formats for it; without one the price box has no display symbol.
TEST_F(FloatingEntryFixture, TheSymbolMapConvertsWhatIsTypedIntoALeg) {
    auto t = open();
    ASSERT_TRUE(t);
    const auto confirm = [&](const char* typed) {
        t->eBSymbol->setEditText(QString());
        t->eBSymbol->setFocus();
        QTest::keyClicks(t->eBSymbol, QString::fromLatin1(typed));
        QTest::keyClick(t->eBSymbol, Qt::Key_Return);
    };
    confirm("HSI");
    EXPECT_EQ(t->eBSymbol->currentText(), "HSI");
    EXPECT_TRUE(t->eBPrice->Rules().Symbol.isEmpty());
    {
        TConvertSymbolMgr map(QStringLiteral("zubsymboltest.dll"));
        ASSERT_TRUE(map.HasConversion());
        confirm("hsi");
        EXPECT_EQ(t->eBSymbol->currentText(), "HSIF4");
        EXPECT_EQ(t->eBPrice->Rules().Symbol, "HSIF4");
        confirm("5");  // padded first, then asked; the map leaves it as it is
        EXPECT_EQ(t->eBSymbol->currentText(), "00005");
        EXPECT_EQ(t->eBPrice->Rules().Symbol, "00005");
    }
    confirm("5");
    EXPECT_TRUE(t->eBPrice->Rules().Symbol.isEmpty());
}

TEST_F(FloatingEntryFixture, FocusAfterSubmitFollowsOrderEntryFocus) {
    connectFeed();
    prefer("OrderEntryFocus", "7");
    auto ticket = open();
    ASSERT_TRUE(ticket);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    account(*ticket, "A1");
    ASSERT_TRUE(enterSymbol(*ticket, 0, "00005"));
    click(ticket->bBuy);
    EXPECT_FALSE(lastAdd().isEmpty());
    EXPECT_EQ(ticket->OrderEntryFocus, 0);
    EXPECT_TRUE(ticket->eAccount->hasFocus());
    ticket->OrderEntryFocus = 4;
    click(ticket->bBuy);
    EXPECT_TRUE(ticket->eBQty->hasFocus());
}

TEST_F(FloatingEntryFixture, SymbolEntryPadsFiltersAndListsTheGroup) {
    connectFeed();
    auto ticket = open();
    ASSERT_TRUE(ticket);
    ASSERT_TRUE(enterSymbol(*ticket, 0, "5"));
    EXPECT_EQ(ticket->eBSymbol->currentText(), "00005");
    EXPECT_EQ(ticket->LastLeg, "B");
    EXPECT_EQ(TGlobalSelection::GetInstance().getValue(4006), "00005");
    ticket->eBSymbol->setEditText(QString());
    ticket->eBSymbol->setFocus();
    QTest::keyClicks(ticket->eBSymbol, " +1a");
    EXPECT_EQ(ticket->eBSymbol->currentText().toStdString(), "1A");
    // An HSI future lists the members of the group "HSI" when the leg drops down.
    ASSERT_TRUE(enterSymbol(*ticket, 1, "HSIZ4"));
    QTest::mousePress(ticket->eSSymbol, Qt::LeftButton);
    ASSERT_TRUE(kx2test::waitUntil([&] { return ticket->eSSymbol->count() == 3; }));
    EXPECT_EQ(ticket->eSSymbol->itemText(0), "HSIZ4");
    EXPECT_EQ(ticket->eSSymbol->currentText(), "HSIZ4");
}

TEST_F(FloatingEntryFixture, ACopiedOrderFillsBothLegsUnlessFixed) {
    connectFeed();
    prefer("AutoRoundDownMaxQty", "N");  // no symbol maximum between the copy and the edit
    auto ticket = open();
    ASSERT_TRUE(ticket);
    ASSERT_TRUE(enterSymbol(*ticket, 1, "00010"));
    ticket->cSFixedSymbol->click();
    TzubOrder order;
    order.symbol = QStringLiteral("00005");
    order.qty = 3e9;
    order.account = QStringLiteral("A1");
    TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::COPYORDER, &order);
    EXPECT_EQ(ticket->eBSymbol->currentText(), "00005");
    EXPECT_EQ(ticket->eBQty->Value(), 2100000000);
    EXPECT_EQ(ticket->eSSymbol->currentText(), "00010");  // fixed to another symbol: skipped
    EXPECT_EQ(ticket->eSQty->Value(), 1);
    EXPECT_EQ(ticket->eAccount->text(), "A1");

    // With CopyToLastEntry only the order entry activated last takes the copy.
    prefer("CopyToLastEntry", "Y");
    auto other = open();
    ASSERT_TRUE(other);
    TGlobalSelection::GetInstance().SetPointerValue(10000, other.get());
    order.symbol = QStringLiteral("NOTAB");
    order.qty = 500;
    TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::COPYORDER, &order);
    EXPECT_EQ(ticket->eBSymbol->currentText(), "00005");
    EXPECT_EQ(other->eBSymbol->currentText(), "NOTAB");
    EXPECT_EQ(other->eBQty->Value(), 500);
}

TEST_F(FloatingEntryFixture, KeysCopyPricesAndGiveTheLastLegItsMaximum) {
    connectFeed();
    auto ticket = open();
    ASSERT_TRUE(ticket);
    account(*ticket, "A1");
    key(*ticket, 310);  // no leg confirmed yet: nothing happens
    EXPECT_EQ(ticket->eBQty->Value(), 1);
    ASSERT_TRUE(enterSymbol(*ticket, 0, "NOTAB"));  // price 10.05, lot 100
    ticket->eBDelta->SetValue(-0.05);
    ASSERT_TRUE(kx2test::waitUntil([&] { return price(ticket->eBPrice) == 10.00; }));
    key(*ticket, 310);
    EXPECT_EQ(ticket->eBQty->Value(), 10000);  // 100000 / 10.00, whole lots of 100
    // A copied price stands until the next update re-floats it.
    ticket->eAccount->setFocus();
    key(*ticket, 304);
    EXPECT_NEAR(price(ticket->eBPrice), 10.10, 1e-9);
    EXPECT_TRUE(ticket->eBQty->hasFocus());
    // A US-dollar symbol is bought at its price in the base currency.
    TCurrencyData& usd = TCurrencyProcessor::GetInstance().GetCurrencyData("USD");
    usd.Rate = 7.8;
    usd.Status = 1;
    EXPECT_TRUE(enterSymbolWithoutPrice(*ticket, 1, "AAPL"));  // no trade yet: no price, the bid counts
    key(*ticket, 310);
    EXPECT_EQ(ticket->eSQty->Value(), int(100000 / (9.99 * 7.8)));  // the bid, lot 1
    // 814 checks both FAK boxes when neither is, else clears both.
    ticket->cBFAK->setChecked(true);
    ticket->ProcessExecuteShortcut(814);
    EXPECT_FALSE(ticket->cBFAK->isChecked() || ticket->cSFAK->isChecked());
    ticket->ProcessExecuteShortcut(814);
    EXPECT_TRUE(ticket->cBFAK->isChecked() && ticket->cSFAK->isChecked());
    // 311 moves between the symbol edits.
    ticket->eBSymbol->setFocus();
    key(*ticket, 311);
    EXPECT_TRUE(ticket->eSSymbol->hasFocus());
    // Tab on "." keeps the focus in the account edit for its own search.
    type(ticket->eAccount, ".");
    QTest::keyClick(ticket->eAccount, Qt::Key_Tab);
    EXPECT_TRUE(ticket->eAccount->hasFocus());
    ticket->eAccount->clear();  // leaving "." would open the account search
}

TEST_F(FloatingEntryFixture, SyncSymbolConfirmsEachLegOnceAcrossTickets) {
    connectFeed();
    prefer("SyncSymbol", "Y");
    auto first = open();
    auto second = open();
    ASSERT_TRUE(first && second);
    int fired = 0;
    const TNotifyHandle handle = TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("4006"), [&](TObjectRef, TObjectRef) { ++fired; }, &fired);
    // A new sell symbol also sets the buy leg; every ticket follows with one publication.
    ASSERT_TRUE(enterSymbol(*first, 1, "00010"));
    EXPECT_EQ(fired, 1);
    for (Ticket* t : {first.get(), second.get()}) {
        EXPECT_EQ(t->eBSymbol->currentText(), "00010");
        EXPECT_EQ(t->eSSymbol->currentText(), "00010");
    }
    // A new buy symbol leaves the ticket's own sell leg.
    ASSERT_TRUE(enterSymbol(*first, 0, "00005"));
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(first->eSSymbol->currentText(), "00010");
    EXPECT_EQ(second->eBSymbol->currentText(), "00005");
}

TEST_F(FloatingEntryFixture, SideButtonsActOnTheSharedAccount) {
    configure("OrderTicketAcctStat=Y\nOrderTicketOrdBook=Y\nWebStatement=https://s/?u=%s&a=%s\n");
    auto ticket = open();
    ASSERT_TRUE(ticket);
    ASSERT_FALSE(ticket->sbtnAcctStatus->isHidden());
    QStringList opened;
    ticket->OnAccountStatus = [&](QObject*, bool show, const QString& a) {
        opened << (show ? "show " : "hide ") + a;
    };
    ticket->OnShowOrderBook = [&](const QString& a) { opened << "book " + a; };
    ticket->OnWebStatement = [&](QObject*, const QString& url) { opened << url; };
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    ticket->eAccount->setText("B9");  // another user's account
    click(ticket->sbtnAcctStatus);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.requests().last().text, "Account Invalid");
    EXPECT_TRUE(opened.isEmpty());
    click(ticket->sbtnAcctStatus);
    ticket->eAccount->setText("A1&x=1");
    click(ticket->btnWebStatement);
    ticket->eAccount->setText("A1");
    click(ticket->sbtnAcctStatus);
    click(ticket->btnDisplayOrdBok);
    EXPECT_EQ(opened, QStringList({"https://s/?u=%s&a=A1%26X%3D1", "show A1", "book A1"}));
}

TEST_F(FloatingEntryFixture, ASavedLayoutRestoresLegsAndAnAccessibleAccount) {
    connectFeed();
    QByteArray saved;
    {
        auto ticket = open();
        ASSERT_TRUE(ticket);
        ASSERT_TRUE(enterSymbol(*ticket, 0, "00005"));
        ticket->cBFixedSymbol->click();
        ticket->cBFixPriceType->setChecked(false);
        ticket->eBPriceType->setCurrentIndex(4);
        ticket->cBFixPriceType->setChecked(true);
        ticket->eSQty->SetValue(3000);
        ticket->cSFixedQty->click();
        ticket->cSFOK->setChecked(true);
        ticket->eSDelta->SetValue(-2.0);
        account(*ticket, "A1");
        ticket->cFixedAcct->click();
        saved = ticket->GetLayoutData();
    }
    auto restored = open();
    ASSERT_TRUE(restored);
    restored->SetLayoutData(saved);
    EXPECT_EQ(restored->eBSymbol->currentText(), "00005");
    EXPECT_TRUE(restored->cBFixedSymbol->isChecked());
    EXPECT_FALSE(restored->eBSymbol->isEnabled());
    EXPECT_EQ(restored->eBPriceType->currentIndex(), 4);
    EXPECT_TRUE(restored->cBFixPriceType->isChecked());
    EXPECT_EQ(restored->eSQty->Value(), 3000);
    EXPECT_TRUE(restored->cSFixedQty->isChecked());
    EXPECT_TRUE(restored->cSFOK->isChecked());
    EXPECT_DOUBLE_EQ(restored->eSDelta->GetValueWithoutWarn(), -2.0);
    EXPECT_EQ(restored->eAccount->text(), "A1");
    EXPECT_TRUE(restored->cFixedAcct->isChecked());
    EXPECT_TRUE(kx2test::waitUntil([&] { return price(restored->eBPrice) == 61.55; }));

    // Unknown and malformed entries are skipped; an account holding "|" is refused.
    auto other = open();
    ASSERT_TRUE(other);
    other->SetLayoutData(GetBytes(
        "Bogus=1,eBQty=12x,eBPriceType=99,eSPriceType=abc,eBDelta=zz,\"Acct=A1|20|X\",cFixedAcct=1"));
    EXPECT_EQ(other->eBQty->Value(), 1);
    EXPECT_EQ(other->eBPriceType->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(other->eBDelta->GetValueWithoutWarn(), 0);
    EXPECT_NE(other->eAccount->text(), "A1|20|X");
    EXPECT_FALSE(other->cFixedAcct->isChecked());
}

TEST_F(FloatingEntryFixture, ClosingWhileItsSymbolsStreamLeavesNoListener) {
    connectFeed();
    auto ticket = open();
    ASSERT_TRUE(ticket);
    ASSERT_TRUE(enterSymbol(*ticket, 0, "00005"));
    ASSERT_TRUE(enterSymbol(*ticket, 1, "00005"));
    TsubItem* item = mgr->findItem("00005");
    ASSERT_NE(item, nullptr);
    const int before = item->listenerCount();
    ASSERT_GE(before, 2);
    mds.pushUpdate("00005", "3|61.60|");
    ticket.reset();
    mds.pushUpdate("00005", "3|61.70|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return item->getValue(3) == "61.70"; }));
    EXPECT_EQ(item->listenerCount(), before - 2);
}

// The order is built once: an update that arrives while the confirmation is open moves the
// display, never the order the dealer was asked about. The account locks in i-mode.
TEST_F(FloatingEntryFixture, BSendsThePriceShownWhenPressedInEveryMode) {
    connectFeed();
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        TKx2ApplicationProfile::GetInstance().Mode = mode;
        sent.clear();
        mds.pushUpdate("00005", "3|61.50|");
        auto ticket = open();
        ASSERT_TRUE(ticket);
        EXPECT_EQ(ticket->eAccount->isEnabled(), mode != 1);
        ticket->eAccount->setText("A1");
        ASSERT_TRUE(enterSymbol(*ticket, 0, "00005"));
        ASSERT_TRUE(kx2test::waitUntil([&] { return price(ticket->eBPrice) == 61.50; }));
        kx2test::DialogAnswerer dialogs([&](const rt::DialogRequest&) {
            mds.pushUpdate("00005", "3|61.90|");
            EXPECT_TRUE(kx2test::waitUntil([&] { return price(ticket->eBPrice) == 61.90; }));
            return int(rt::mrYes);
        });
        click(ticket->bBuy);
        const QString line = lastAdd();
        ASSERT_FALSE(line.isEmpty());
        EXPECT_DOUBLE_EQ(field(line, 3).toDouble(), 61.50);
        EXPECT_NEAR(price(ticket->eBPrice), 61.90, 1e-9);
    }
}
