// The global and the group tickets as the user meets them: opened from the registry, typed
// into and clicked, the order action service writing its lines to a recording handler and
// the instruments coming from the market-data simulator on loopback.
#include "DrawnText.h"
#include "SessionLanguage.h"
#include "AccountTestSupport.h"
#include "AcctEdit.h"
#include "ChangeGlobalOrderForm.h"
#include "CustomInfoReference.h"
#include "CurrencyProcessor.h"
#include "UserConfigMgr.h"
#include "DataProcessor.h"
#include "DialogAnswerer.h"
#include "FrozenClock.h"
#include "GlobalSelection.h"
#include "MarketStatusControl.h"
#include "Kx2EventMgr.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2GlobalOrderEntryFrm.h"
#include "Kx2GroupEntryFrm.h"
#include "Kx2Utils.h"
#include "MdsSimulator.h"
#include "SimulatedFeed.h"
#include "MktOptionList.h"
#include "OrderActionControl.h"
#include "OrderFlagBits.h"
#include "PortfolioList.h"
#include "PriceClass.h"
#include "PriceEntryEdit.h"
#include "RecordServices.h"
#include "SpreadTable.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "TempDir.h"
#include "UserProfile.h"
#include "WaitUntil.h"
#include "subItem.h"
#include "subMgr.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubTrade.h"
#include "zubsymbolmap.h"
#include "rtAction.h"
#include "rtShortCut.h"
#include "rtStringList.h"
#include "zubServiceClient.h"

#include "rtAction.h"
#include "rtFileDialog.h"
#include "KX2Dialogs.h"

#include "SessionLanguage.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

namespace {

const QStringList kTicketEntitlements = {
    "GlobalOrderEntry", "GroupOrderEntry",  "OEAO",         "OEALO",          "OEFAK",
    "OEFOK",            "OEShortS",         "OEOddLot",     "OEStopL",        "OEStopM",
    "OEEnhancedStop",   "OETimeToSend",     "OEGoodtillWeek", "OEGoodtillDate", "OEGoodtillCancel",
    "OEMarketOnOpen",   "OEMarketOnClose",  "OEIOWS",       "OEBullAndBearOrder", "OEMOSpread",
    "OEMOAggressive",   "OETrailingStopLimit", "OEFractionalOrder", "OEPreMarket", "OEPostMarket",
    "AlgoTabOrderEntry", "TWAPTabOrderEntry", "SEHKTrade", "SZSETrade", "USTrade"};

class GlobalGroupTicketFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TMktOptionList::ResetInstance();
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << QString::fromLatin1(data);
            return true;
        };
        TOrderActionControl::SetInstance(&service);
    }
    void TearDown() override {
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
        TKx2ApplicationProfile::GetInstance().Mode = 0;
        TMktOptionList::ResetInstance();
    }
    ~GlobalGroupTicketFixture() override {
        mgr.reset();
        client.reset();
    }
    // The settings, account A1 (with CCOG ids and BCANs) and the feed.
    void setUpWith(const QByteArray& clientApp, QStringList extra = {}) {
        accounts.configure(clientApp);
        TAccount* a1 = accounts.model->add(QStringLiteral("A1"));
        a1->DisplayAcctName = QStringLiteral("Chan Tai Man");
        a1->CCOGInvestorID = QStringLiteral("0012345678,0087654321");
        a1->LoadFlags |= 0x02;  // the ids are already known
        QStringList codes = kTicketEntitlements + extra;
        for (const QString& code : withheld)
            codes.removeAll(code);
        accounts.env.session->grant(codes);
        kx2test::connectSimulatedFeed(mds, client, mgr);
    }
    // Markets of the server's list, by rows of "20|SEHK|800|HK Stocks|...".
    void markets(const QList<QByteArray>& rows) {
        int n = 0;
        for (const QByteArray& pairs : rows)
            list.processDDSMessage(QStringLiteral("AVAILABLE_MARKETS_%1").arg(n),
                                   "image|" + QByteArray::number(n) + "|" + pairs), ++n;
        TMktOptionList::GetInstance()->AttachListData(&list);
    }
    template <typename T>
    std::unique_ptr<T> open(const char* name) {
        TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(name);
        TFrameKx2Base* prototype = function ? function->GetFunctionFrame() : nullptr;
        EXPECT_NE(prototype, nullptr);
        auto* view = prototype ? dynamic_cast<T*>(prototype->Clone()) : nullptr;
        EXPECT_NE(view, nullptr);
        if (view) {
            view->resize(460, 700);
            view->show();
        }
        return std::unique_ptr<T>(view);
    }
    TsubItem* live(const QString& symbol) {
        TsubItem* item = mgr->symbolOf(symbol);
        EXPECT_NE(item, nullptr);
        if (item)
            EXPECT_TRUE(kx2test::waitUntil([&] { return item->state == 1; }));
        return item;
    }
    void entry(TKx2GlobalOrderEntryFrm& t, const QString& symbol, const QString& price,
               const QString& qty) {
        t.SetAccount("A1");
        t.SetSymbol(QString());
        t.SetSymbol(symbol);
        live(symbol);
        t.SetSymbol(symbol);
        t.edtPrice->setText(price);
        t.edtQty->setText(qty);
    }
    // A buy of 00005 for A1 on the group ticket's single-order page.
    static void groupBuy(TKx2GroupEntryFrm& g, double price, int qty) {
        g.SetSymbol("00005");
        g.SetAccount("A1");
        g.SetPrice(price);
        g.SetQuantity(qty);
        g.sbtnBuyClick();
    }
    static QString field(const QString& line, int tag) {
        const QStringList f = line.split(u'|');
        for (int i = 1; i + 1 < f.size(); ++i)
            if (f.at(i) == QString::number(tag))
                return f.at(i + 1);
        return {};
    }
    static quint32 word(const QString& line, int tag) { return field(line, tag).toUInt(); }
    // A group ticket's TWAP order of A1 for 800 00005 in five slices from 10:00 to 11:00.
    static std::unique_ptr<TzubOrder> twapBySlices(int side) {
        auto twap = std::make_unique<TzubOrder>();
        twap->symbol = "00005";
        twap->account = "A1";
        twap->side = side;
        twap->qty = 800;
        twap->setAlgoCommand("TWAP:ACTTIME=100000,ENDTime=110000,TYPE=1,COUNTER=5");
        twap->flags1 = 0x18000001;
        return twap;
    }
    // An order of account A1 as a book or a copy hands it over.
    static void orderOf(TzubOrder& o, const char* symbol, const char* exchange, int side,
                        double price, double qty) {
        o.symbol = QString::fromLatin1(symbol);
        o.account = QStringLiteral("A1");
        o.exchange = QString::fromLatin1(exchange);
        o.side = side;
        o.price = price;
        o.qty = qty;
    }
    // Two buy rows of 00005 for A1 at 61.5 and 62, stored with ">>".
    static void storeTwoBuyRows(TKx2GroupEntryFrm& g) {
        for (double price : {61.5, 62.0}) {
            g.SetSymbol("00005");
            g.SetAccount("A1");
            g.SetPrice(price);
            g.SetQuantity(400);
            g.sbtnBuyClick();
            QTest::mouseClick(g.Btn_NextOrder, Qt::LeftButton);
        }
    }
    QStringList adds() const {
        QStringList out;
        for (const QString& line : sent)
            for (const QString& part : line.split(u'\n'))
                if (part.startsWith("add|"))
                    out << part;
        return out;
    }

    accounttest::AccountEnvironment accounts;
    kx2test::FrozenClock clock{QDateTime(QDate(2026, 12, 18), QTime(10, 0, 0))};
    testpeer::MdsSimulator mds{
        QStringLiteral(KX2_REPO_DIR "/Source/Views/tests/fixtures/global_instruments.txt")};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    TsubListData list;
    TOrderActionControl service;
    QStringList sent;
    QStringList withheld;  // entitlements the next setUpWith leaves out
};

const QByteArray kGlobalSettings =
    "GLOBAL_MARKET=Y\nEnableCCOGInvestorID=Y\nAShareExchList=SZSE\n";
// The same desk without the market list: the condition types follow the entitlements alone.
const QByteArray kDeskSettings = "EnableCCOGInvestorID=Y\nAShareExchList=SZSE\n";
// Every option of a stock market; sessions and fractional trade for the US.
const QList<QByteArray> kMarkets = {
    "20|SEHK|800|HK Stocks|802|1|40|1052580|489|134217728|490|53252|492|5|101|1|",
    "20|SZSE|800|Shenzhen|40|512|",
    "20|US|800|US Stocks|40|1050528|489|134217728|490|4|491|45088768|492|1|",
};

}  // namespace

TEST_F(GlobalGroupTicketFixture, GlobalMarketsDecideTheOptionRows) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetMenuCaption(), "Enter Global Order");
    EXPECT_TRUE(t->GetIsLimitCount());
    EXPECT_EQ(t->cmbMkt->currentText(), "HK Stocks");
    auto shown = [&](std::initializer_list<QCheckBox*> boxes) {
        QStringList names;
        for (QCheckBox* b : boxes)
            if (!b->isHidden())
                names << b->objectName();
        return names.join(',');
    };
    auto all = [&] {
        return shown({t->cbManual, t->cbFAK, t->cbFOK, t->cbShortSell, t->cbOddLot, t->cbAON,
                      t->cbAO, t->cbALO, t->cbStop, t->cbEnhanced, t->cbTimeToSent});
    };
    EXPECT_EQ(all(), "cbManual,cbFAK,cbFOK,cbShortSell,cbOddLot,cbAON,cbAO,cbALO,cbStop,"
                     "cbEnhanced,cbTimeToSent");
    // A market of auctions alone: both auction boxes in the right column, the left empty.
    t->cmbMkt->setCurrentIndex(t->cmbMkt->findText("Shenzhen"));
    EXPECT_EQ(all(), "cbAO,cbALO");
    EXPECT_EQ(t->cbAO->x(), t->cbALO->x());
    EXPECT_GT(t->cbAO->x(), 100);
    EXPECT_TRUE(t->gpOptions->isVisibleTo(t.get()));
    EXPECT_TRUE(t->cbGTC->isHidden());

    // AO takes the session box with it; unticked it frees it again.
    t->cmbMkt->setCurrentIndex(t->cmbMkt->findText("US Stocks"));
    ASSERT_FALSE(t->FTradingSessionCheck->isHidden());
    t->FTradingSessionCheck->setChecked(true);
    t->cbFAK->click();
    EXPECT_FALSE(t->FTradingSessionCheck->isChecked());
    EXPECT_FALSE(t->FTradingSessionCheck->isEnabled());
    t->cbFAK->click();
    EXPECT_TRUE(t->FTradingSessionCheck->isEnabled());

    // The fractional row only for a symbol the feed marks so.
    for (const auto& [symbol, offered] : {std::pair{"MSFT", false}, {"AAPL", true}}) {
        t->SetSymbol(symbol);
        live(symbol);
        t->SetSymbol(symbol);
        EXPECT_EQ(!t->FFractionalCheck->isHidden(), offered) << symbol;
    }
}

// The condition types in their list order: a market of the list offers only what its flags
// carry and never IOWS or bull and bear; without the market list the entitlements decide
// (GlobalSymbolDataGivesTicksBondPricesAndUsSessions).
TEST_F(GlobalGroupTicketFixture, GlobalConditionTypesOfAMarket) {
    setUpWith(kGlobalSettings, {"OELOC"});
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    const std::pair<const char*, const char*> cases[] = {
        {"HK Stocks", "GTC,GTW,GTD,MOO,MOC,LOC,MOSpread,MOAggressive,Trailing stop limit"},
        {"US Stocks", "GTC,GTW,GTD,MOSpread,MOAggressive,Trailing stop limit"},
        {"Shenzhen", ""},
    };
    for (const auto& [market, keys] : cases) {
        SCOPED_TRACE(market);
        t->cmbMkt->setCurrentIndex(t->cmbMkt->findText(market));
        EXPECT_EQ(t->FOrderTypeKeys.join(QLatin1Char(',')).toStdString(), keys);
        EXPECT_EQ(t->cbGTC->isHidden(), !*keys);
    }
}

// What the symbol's static data brings: its tick table for every price of the ticket (the bull
// and bear and trailing prices too), bond pricing by its denominator, and outside the market
// list the trading sessions of a US symbol alone.
TEST_F(GlobalGroupTicketFixture, GlobalSymbolDataGivesTicksBondPricesAndUsSessions) {
    setUpWith(kDeskSettings, {"OELOC"});
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->FOrderTypeKeys.join(','), "GTC,GTW,GTD,MOO,MOC,LOC,IOWS,Bull & Bear,MOSpread,"
                                           "MOAggressive,Trailing stop limit");
    entry(*t, "00011", "140.3", "100");
    ASSERT_TRUE(kx2test::waitUntil([&] { return t->edtPrice->Spread() != nullptr; }));
    TSpreadTable* table = t->edtPrice->Spread();
    EXPECT_DOUBLE_EQ(table->GetUpSpread(140.3), 0.1);
    for (TPriceEntryEdit* edit : {t->edtStopPrice, t->edtMarkToler, t->edtProfit, t->edtLoss,
                                  t->edtLossToler, t->FTrailAmountEdit, t->FTrailOffsetEdit})
        EXPECT_EQ(edit->Spread(), table) << edit->objectName().toStdString();
    EXPECT_FALSE(t->edtPrice->Rules().isBondFormatPrice);
    EXPECT_TRUE(t->FTradingSessionCheck->isHidden());

    entry(*t, "04219", "99.5", "50000");
    EXPECT_TRUE(t->edtPrice->Rules().isBondFormatPrice);
    EXPECT_EQ(t->edtPrice->Rules().Denominator, 4);
    EXPECT_TRUE(t->edtStopPrice->Rules().isBondFormatPrice);
    EXPECT_EQ(t->edtQty->LotSize(), 50000);
    // A symbol without a table leaves the main price without one.
    EXPECT_EQ(t->edtPrice->Spread(), nullptr);

    entry(*t, "AAPL", "10", "1");
    EXPECT_FALSE(t->edtPrice->Rules().isBondFormatPrice);
    ASSERT_FALSE(t->FTradingSessionCheck->isHidden());
    EXPECT_FALSE(t->FTradingSessionCombo->isHidden());
    EXPECT_FALSE(t->FTradingSessionCombo->isEnabled());
    t->FTradingSessionCheck->click();
    EXPECT_TRUE(t->FTradingSessionCombo->isEnabled());
    EXPECT_TRUE(t->gpOptions->rect().contains(t->FTradingSessionCombo->geometry()));
    entry(*t, "00011", "140.3", "100");
    EXPECT_TRUE(t->FTradingSessionCheck->isHidden());
    EXPECT_TRUE(t->FTradingSessionCombo->isHidden());
}

// T+1 stands beside AO when AO or ALO is listed, also in a ticket that is not shown yet, as
// a change dialog's ticket is while it is being built.
TEST_F(GlobalGroupTicketFixture, GlobalTPlusOneStandsBesideAoInATicketNotShownYet) {
    setUpWith(kDeskSettings + "T1ExchList=SEHK\n", {"OEAHFT"});
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    t->hide();
    entry(*t, "00005", "61", "400");
    ASSERT_TRUE(kx2test::waitUntil([&] { return !t->cbAHFT->isHidden(); }));
    ASSERT_FALSE(t->cbAO->isHidden());
    EXPECT_GE(t->cbAHFT->x(), t->cbAO->x() + t->cbAO->sizeHint().width());
    EXPECT_EQ(t->cbAHFT->y(), t->cbAO->y());
}

// With symbols converted between markets a symbol sent to the ticket waits for its market:
// refused at first while its data has not come, it comes in by itself with its market; a
// symbol of another market is refused while the market box is disabled.
TEST_F(GlobalGroupTicketFixture, GlobalSymbolOfAnUnknownMarketWaitsForItsData) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    TConvertSymbolMgr converter(QStringLiteral("no-such-symbol-map.so"));
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    entry(*t, "00005", "61.5", "400");
    ASSERT_EQ(t->cmbMkt->currentText(), "HK Stocks");
    EXPECT_FALSE(t->LoadSymbol("MSFT"));
    EXPECT_EQ(t->Symbol(), "00005");
    EXPECT_TRUE(kx2test::waitUntil([&] { return t->Symbol() == "MSFT"; }));
    EXPECT_EQ(t->cmbMkt->currentText(), "US Stocks");
    EXPECT_TRUE(t->LoadSymbol("MSFT"));
    t->cmbMkt->setEnabled(false);
    EXPECT_FALSE(t->LoadSymbol("00005"));
    EXPECT_EQ(t->Symbol(), "MSFT");
    t->cmbMkt->setEnabled(true);
    EXPECT_TRUE(t->LoadSymbol("00005"));
    EXPECT_EQ(t->Symbol(), "00005");
    EXPECT_EQ(t->cmbMkt->currentText(), "HK Stocks");
    // A copy whose symbol must wait for its market ends there: its price and quantity are
    // not put beside the symbol shown; the symbol comes in by itself.
    t->edtPrice->setText("61.5");
    TzubOrder copy;
    copy.symbol = "AAPL";
    copy.price = 150;
    copy.qty = 7;
    t->CopyOrder(copy);
    EXPECT_EQ(t->Symbol(), "00005");
    EXPECT_EQ(t->edtPrice->text(), "61.5");
    EXPECT_TRUE(kx2test::waitUntil([&] { return t->Symbol() == "AAPL"; }));
}

// A fractional order by quantity takes a quantity with decimals as typed; without the
// fractional box the quantity stays whole.
TEST_F(GlobalGroupTicketFixture, GlobalFractionalQuantityTakesDecimals) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    t->cmbMkt->setCurrentIndex(t->cmbMkt->findText("US Stocks"));
    entry(*t, "AAPL", "10", "");
    const auto typed = [&](const char* text) {
        t->edtQty->clear();
        t->edtQty->setFocus();
        QTest::keyClicks(t->edtQty, text);
        return t->edtQty->text();
    };
    EXPECT_EQ(typed("2.5"), "25");
    ASSERT_FALSE(t->FFractionalCheck->isHidden());
    // Just as tall as the ticket needs: the amount row must ask for its room.
    QList<QRect> asked;
    t->OnResizeRequest = [&](TFrameKx2Base*, const QRect& rect) { asked << rect; };
    t->resize(t->width(), t->minimumSizeHint().height());
    QTest::mouseClick(t->FFractionalCheck, Qt::LeftButton);
    ASSERT_FALSE(t->FFractionalAmountEdit->isHidden());
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_GE(asked.last().height(),
              t->gpOptions->mapTo(t.get(), t->FFractionalAmountEdit->geometry().bottomLeft()).y());
    t->FFractionalModeCombo->setCurrentIndex(1);
    ASSERT_TRUE(t->edtQty->isEnabled());
    EXPECT_EQ(typed("2.5"), "2.5");
    EXPECT_DOUBLE_EQ(t->edtQty->doubleValue(), 2.5);
    QTest::mouseClick(t->FFractionalCheck, Qt::LeftButton);
    EXPECT_EQ(typed("2.5"), "25");
}

// With AutoFilterOrder the books' filters take the account and symbol of the ticket made
// active; switched on later they take them too, unless another view in front set its own.
TEST_F(GlobalGroupTicketFixture, GlobalActiveTicketSetsTheBookFilters) {
    setUpWith(kDeskSettings + "AutoFilterOrder=1\n");
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    config.StoreIniValue("Preference", "AutoFilterByAcct", "Y");
    config.StoreIniValue("Preference", "AutoFilterBySymbol", "Y");
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    entry(*t, "00005", "61.5", "400");
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    selection.setValue(4001, QString());
    selection.setValue(4002, QString());
    t->ProcessActivateEvent(t.get());
    EXPECT_EQ(selection.getValue(4001), "A1");
    EXPECT_EQ(selection.getValue(4002), "00005");
    t->ProcessDeactivateEvent(t.get());
    selection.setValue(4001, "A2");
    TKx2EventMgr::GetInstance()->DispatchOBAutoFilterUpdate();
    EXPECT_EQ(selection.getValue(4001), "A2");
    config.StoreIniValue("Preference", "AutoFilterBySymbol", "N");
    TKx2EventMgr::GetInstance()->DispatchOBAutoFilterUpdate();
    EXPECT_TRUE(selection.getValue(4002).isEmpty());
    t->ProcessActivateEvent(t.get());
    TKx2EventMgr::GetInstance()->DispatchOBAutoFilterUpdate();
    EXPECT_EQ(selection.getValue(4001), "A1");
    config.StoreIniValue("Preference", "AutoFilterByAcct", "N");
}

// The condition list opens as wide as its widest type at every font size, in that size's font.
TEST_F(GlobalGroupTicketFixture, GlobalConditionListOpensWideEnoughForItsTypes) {
    setUpWith(kDeskSettings);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    for (const auto& [code, points] : {std::pair{"S", 7}, {"M", 10}, {"L", 13}, {"XL", 16}}) {
        SCOPED_TRACE(code);
        t->EntryFontSize = code;
        t->ApplyEntryFontSize(code);
        QAbstractItemView* list = t->cmbGTC->view();
        EXPECT_EQ(list->font().pointSize(), points);
        const QFontMetrics metrics(list->font());
        for (int i = 0; i < t->cmbGTC->count(); ++i)
            EXPECT_GE(std::max(list->minimumWidth(), t->cmbGTC->width()),
                      metrics.horizontalAdvance(t->cmbGTC->itemText(i)))
                << t->cmbGTC->itemText(i).toStdString();
    }
}

TEST_F(GlobalGroupTicketFixture, GlobalLockedMarketWarnsOfAMismatchedSymbol) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    t->cbMkt->setChecked(true);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    t->edtSymbol->lineEdit()->setFocus();
    QTest::keyClicks(t->edtSymbol->lineEdit(), "AAPL");
    t->SetSymbol("AAPL");
    live("AAPL");
    t->SetSymbol("AAPL");
    EXPECT_TRUE(dialogs.texts().contains("Market and Symbol mismatch")) << dialogs.texts().join('/').toStdString();
    EXPECT_EQ(t->cmbMkt->currentText(), "HK Stocks");
}

TEST_F(GlobalGroupTicketFixture, GlobalOrdersCarryTheirOptions) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    t->ClearAfterSubmit = false;
    auto submit = [&](bool sell = false) {
        sent.clear();
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
        QTest::mouseClick(sell ? t->btnSell : t->btnBuy, Qt::LeftButton);
        QTest::mouseClick(t->btnSubmit, Qt::LeftButton);
        const QStringList lines = adds();
        return std::pair{lines, dialogs.texts().join(" / ")};
    };
    auto chooseCondition = [&](const char* key) {
        if (!t->cbGTC->isChecked())
            QTest::mouseClick(t->cbGTC, Qt::LeftButton);
        t->cmbGTC->setCurrentIndex(int(t->FOrderTypeKeys.indexOf(key)));
    };

    // Quantity 0 is refused with code 8.
    entry(*t, "00005", "61.5", "0");
    auto [none, refusal] = submit();
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(refusal.contains("Please specify Quantity")) << refusal.toStdString();

    // MOO in the global mode: the auction bit and price 0, no text and no 489 bits.
    entry(*t, "00005", "61.5", "400");
    chooseCondition("MOO");
    auto [moo, mooText] = submit();
    ASSERT_EQ(moo.size(), 1) << mooText.toStdString() << sent.join('/').toStdString();
    EXPECT_EQ(word(moo[0], 490) & OrderFlags::MarketOnOpen, OrderFlags::MarketOnOpen);
    EXPECT_EQ(field(moo[0], 3).toDouble(), 0);
    EXPECT_TRUE(field(moo[0], 440).isEmpty());
    EXPECT_EQ(word(moo[0], 489), 0u);
    EXPECT_TRUE(field(moo[0], 487).contains("Original=GlobalOrderEntryForm"));

    // GTW placed on a Saturday runs to the next Friday.
    clock.setNow(QDateTime(QDate(2026, 12, 19), QTime(10, 0)));
    t->btnClearClick();
    entry(*t, "00005", "61.5", "400");
    chooseCondition("GTW");
    auto [gtw, gtwText] = submit();
    ASSERT_EQ(gtw.size(), 1) << gtwText.toStdString();
    EXPECT_EQ(field(gtw[0], 495), "2026/12/25");
    EXPECT_EQ(word(gtw[0], 40) & OrderFlags::GoodTill, OrderFlags::GoodTill);
    EXPECT_TRUE(field(gtw[0], 1304).startsWith("2026/12/19,61.5,400,0,0")) << field(gtw[0], 1304).toStdString();

    // The A-share: the first CCOG item is the empty choice and never sent; the BCAN update
    // row belongs to the home market and stays hidden here.
    t->btnClearClick();
    entry(*t, "000001", "11.5", "100");
    ASSERT_EQ(t->cmbMkt->currentText(), "Shenzhen");
    ASSERT_GT(t->cmbCCOGInvestorID->count(), 1);
    EXPECT_TRUE(t->FBCANEdit->isHidden());
    t->cmbCCOGInvestorID->setCurrentIndex(0);
    auto [ashare, ashareText] = submit();
    ASSERT_EQ(ashare.size(), 1) << ashareText.toStdString();
    EXPECT_FALSE(field(ashare[0], 487).contains("CCOGInvestorID"));

    // On the home market with OEHKIDR a typed BCAN wins over the listed one.
    accounts.env.session->grant(kTicketEntitlements + QStringList{"OEHKIDR"});
    t->btnClearClick();
    entry(*t, "00005", "61.5", "400");
    ASSERT_FALSE(t->FBCANEdit->isHidden());
    t->cmbBCAN->addItem("111");
    t->FBCANUpdateCheck->setChecked(true);
    t->FBCANEdit->setText("222");
    auto [typed, typedText] = submit();
    ASSERT_EQ(typed.size(), 1) << typedText.toStdString();
    EXPECT_TRUE(field(typed[0], 487).contains("BCAN=222")) << field(typed[0], 487).toStdString();
    // A typed BCAN that would end the list's pair is refused.
    t->FBCANEdit->setText("2,X=1");
    auto [badBcan, badText] = submit();
    EXPECT_TRUE(badBcan.isEmpty());
    EXPECT_TRUE(badText.contains("BCAN invalid."));

    // Fractional by value with no quantity: amount / price, cut to five places.
    t->btnClearClick();
    t->cmbMkt->setCurrentIndex(t->cmbMkt->findText("US Stocks"));
    entry(*t, "AAPL", "3", "0");
    ASSERT_FALSE(t->FFractionalCheck->isHidden());
    QTest::mouseClick(t->FFractionalCheck, Qt::LeftButton);
    t->FFractionalModeCombo->setCurrentIndex(0);
    t->FFractionalAmountEdit->setText("100");
    auto [fraction, fractionText] = submit();
    ASSERT_EQ(fraction.size(), 1) << fractionText.toStdString();
    EXPECT_EQ(word(fraction[0], 491) & OrderFlags::Fractional, OrderFlags::Fractional);
    EXPECT_TRUE(field(fraction[0], 487).contains("NOTIONALAMT=100"));
    EXPECT_EQ(field(fraction[0], 4).toDouble(), 33.33333);
}

// The internet and AE servers answer an account's CCOG ids after it was typed: the ticket
// lists them when they arrive, by either of the account model's notices, for its own
// account only.
TEST_F(GlobalGroupTicketFixture, GlobalCcogIdsArrivingLaterJoinTheList) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    TAccount* b2 = accounts.model->add(QStringLiteral("B2"));
    b2->LoadFlags |= 0x02;  // asked, not yet answered
    TAccount* a1 = accounts.model->GetAccountInfo(QStringLiteral("A1"));
    a1->CCOGInvestorID.clear();
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    entry(*t, "000001", "11.5", "100");
    ASSERT_EQ(t->cmbCCOGInvestorID->count(), 0);
    EXPECT_TRUE(t->cmbCCOGInvestorID->isHidden());
    struct Notice {
        const char* channel;
        TAccount* account;
        int items;
    } notices[] = {
        {CID_ACCOUNT_InvestorID_UPDATE, nullptr, 0},  // another account's ids: nothing
        {"CID_CUSTOMQUERYEND", nullptr, 3},
        {CID_ACCOUNT_InvestorID_UPDATE, nullptr, 2},
    };
    notices[0].account = b2;
    notices[1].account = a1;
    notices[2].account = a1;
    const char* ids[] = {"", "0012345678,0087654321", "0012345678"};
    for (int i = 0; i < 3; ++i) {
        b2->CCOGInvestorID = QStringLiteral("0099999999");
        a1->CCOGInvestorID = QString::fromLatin1(ids[i]);
        accounts.model->FireChannelizedEvent(QString::fromLatin1(notices[i].channel),
                                             notices[i].account);
        EXPECT_EQ(t->cmbCCOGInvestorID->count(), notices[i].items) << notices[i].channel;
        EXPECT_EQ(t->cmbCCOGInvestorID->isHidden(), notices[i].items == 0) << i;
        // "None" leads a list of ids and stays chosen until the user picks one.
        if (i == 1) {
            QStringList shown;
            for (int k = 0; k < t->cmbCCOGInvestorID->count(); ++k)
                shown << t->cmbCCOGInvestorID->itemText(k);
            EXPECT_EQ(shown, QStringList({"None", "0012345678", "0087654321"}));
            EXPECT_EQ(t->cmbCCOGInvestorID->currentIndex(), 0);
        }
    }
}

// A chosen symbol reaches the views that follow the entries; emptying it drops what only a
// symbol shows.
TEST_F(GlobalGroupTicketFixture, GlobalChosenSymbolReachesItsFollowersAndAnEmptyOneDropsItsRows) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    QStringList selected, announced;
    TGlobalSelection::GetInstance().setValue(0, QString());
    const TNotifyHandle selection = TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("0"),
        [&](TObjectRef, TObjectRef) { selected << TGlobalSelection::GetInstance().getValue(0); },
        &selected);
    const TNotifyHandle hub = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::ENTRIYSYMBOLCHANGE,
        [&](TObjectRef e, TObjectRef) {
            if (const TzubOrder* o = e.as<TzubOrder>())
                announced << o->symbol;
        },
        &announced);
    entry(*t, "000001", "11.53", "100");
    EXPECT_TRUE(selected.contains("000001"));
    EXPECT_TRUE(announced.contains("000001"));
    EXPECT_EQ(t->edtPrice->Rules().Symbol, "000001");
    EXPECT_EQ(t->edtStopPrice->Rules().Symbol, "000001");
    EXPECT_EQ(SymbolHistoryList().value(0), "000001");
    ASSERT_FALSE(t->cmbCCOGInvestorID->isHidden());
    // Shares under another investor id are not the position's to sell.
    t->cmbCCOGInvestorID->setCurrentIndex(1);
    EXPECT_EQ(t->edtMaxSellQty->text(), "N/A");
    t->cmbCCOGInvestorID->setCurrentIndex(0);
    EXPECT_NE(t->edtMaxSellQty->text(), "N/A");
    t->cbCCOGInvestorID->setChecked(true);
    EXPECT_EQ(t->edtQty->LotSize(), 100);

    t->edtSymbol->setSymbol(QString());
    t->edtSymbolExit();
    EXPECT_FALSE(t->cbCCOGInvestorID->isChecked());
    EXPECT_TRUE(t->cmbCCOGInvestorID->isHidden());
    EXPECT_EQ(t->edtQty->LotSize(), 1);
    EXPECT_TRUE(t->edtPrice->Rules().Symbol.isEmpty());
    EXPECT_TRUE(t->lblSymbolName->text().isEmpty());

    // A symbol picked from the history is taken at once.
    announced.clear();
    const int at = t->edtSymbol->findText("000001");
    ASSERT_GE(at, 0);
    t->edtSymbol->setCurrentIndex(at);
    emit t->edtSymbol->textActivated(QStringLiteral("000001"));
    EXPECT_EQ(announced, QStringList{"000001"});
    EXPECT_EQ(t->edtQty->LotSize(), 100);
}

// The largest order is a number of lots: the quantity it allows grows with the symbol's lot.
TEST_F(GlobalGroupTicketFixture, GlobalLargestQuantityIsCountedInLots) {
    const struct {
        const char* roundDown;
        const char* symbol;
        int typed, shown;
    } cases[] = {
        {"Y", "00005", 3000, 2000},  // five lots of 400
        {"Y", "", 30, 5},            // no symbol: lots of one
        {"N", "00005", 3000, 3000},
    };
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.roundDown) + " " + c.symbol);
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "StockMaxLotSize", "5");
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "AutoRoundDownMaxQty", c.roundDown);
        auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
        ASSERT_TRUE(t);
        if (*c.symbol) {
            entry(*t, c.symbol, "61.5", "0");
            TKx2EventMgr::GetInstance()->DispatchQtySizeUpdate(nullptr);
        }
        t->edtQty->SetValue(c.typed);
        EXPECT_EQ(t->edtQty->Value(), c.shown);
    }
}

// The account's label, the staff warning and the order book filter follow the settings.
TEST_F(GlobalGroupTicketFixture, GlobalAccountLabelStaffWarningAndFilterFollowTheSettings) {
    const struct {
        const char* settings;
        const char* label;
        bool warns, filters;
    } cases[] = {
        {"", "[U1] Chan Tai Man", false, false},
        {"AccountLabelOpt=AccountFirst\nisStaffAccountWarning=Y\nAutoFilterOrder=3\n",
         "Chan Tai Man [U1]", true, true},
        {"AutoFilterOrder=0\n", "[U1] Chan Tai Man", false, true},
        {"AutoFilterOrder=4\n", "[U1] Chan Tai Man", false, false},
        {"AutoFilterOrder=x\n", "[U1] Chan Tai Man", false, false},
    };
    setUpWith(kGlobalSettings);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        accounts.configure(kGlobalSettings + QByteArray(c.settings));
        accounts.model->add("A1")->DisplayAcctName = QStringLiteral("Chan Tai Man");
        accounts.model->add("S2")->AcctNature = QStringLiteral("s");
        accounts.model->add("F1", "U9");
        auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
        ASSERT_TRUE(t);
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
        t->edtAcct->setText("A1");
        t->edtAcctExit();
        EXPECT_EQ(t->lblAcctName->text(), c.label);
        t->edtAcct->setText("S2");
        t->edtAcctExit();
        t->edtAcctExit();  // left again unchanged: no second warning
        EXPECT_EQ(dialogs.texts(),
                  c.warns ? QStringList{"This account is Staff Account!"} : QStringList{});
        EXPECT_EQ(t->FFilterAccount, c.filters ? "S2" : "");
        // Another user's account is not this user's to trade.
        t->edtAcct->setText("F1");
        t->edtAcctExit();
        EXPECT_TRUE(t->edtAcct->text().isEmpty());
        EXPECT_TRUE(t->lblAcctName->text().isEmpty());
    }
}

// The name label's hint, worked out as the mouse passes: the holder's full name before the
// label's own text, or the label's text alone.
TEST_F(GlobalGroupTicketFixture, GlobalAccountNameHintLeadsWithTheHoldersFullName) {
    setUpWith(kGlobalSettings);
    TAccount* named = accounts.model->add("A7");
    named->DisplayAcctName = QStringLiteral("CHAN T M");
    named->FirstName = QStringLiteral("Tai Man ");
    named->LastName = QStringLiteral("Chan");
    accounts.model->add("A8")->FirstName = QStringLiteral("  Siu Ming  ");
    accounts.model->add("A9")->DisplayAcctName = QStringLiteral("Lee Ka Yan");
    const struct {
        const char* account;
        const char* hint;
    } cases[] = {
        {"A7", "Tai Man Chan;\n[U1] CHAN T M"},
        {"A8", "Siu Ming;\n[U1] "},
        {"A9", "[U1] Lee Ka Yan"},
        // Unknown: no name; the label keeps what it showed, and so does the hint.
        {"ZZ", "[U1] Lee Ka Yan"},
    };
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        t->edtAcct->setText(c.account);
        t->edtAcctExit();
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), t->lblAcctName->mapToGlobal(QPointF(2, 2)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(t->lblAcctName, &move);
        EXPECT_EQ(t->lblAcctName->toolTip(), c.hint);
    }
}

// With ChangeOrderReserveQty the quantity is the order's while a part of it is reserved; the
// reserved part is 0 whenever it cannot be typed.
TEST_F(GlobalGroupTicketFixture, GlobalReservedQuantityKeepsTheOrdersQuantityShown) {
    setUpWith(kGlobalSettings + "ChangeOrderReserveQty=Y\n");
    markets(kMarkets);
    for (const double qty : {1000.0, 3e9}) {
        SCOPED_TRACE(qty);
        TzubOrder order;
        order.zubOrderNo = "GL5";
        order.symbol = "00005";
        order.account = "A1";
        order.exchange = "SEHK";
        order.side = 0;
        order.price = 61.5;
        order.qty = qty;
        order.extraAttrs << "Original=GlobalOrderEntryForm";
        std::unique_ptr<TChangeGlobalOrderForm> form(TChangeGlobalOrderForm::MakeForOrder(
            order, 0, true, nullptr, [](QObject*, TzubOrder*) { return false; }));
        TKx2GlobalOrderEntryFrm* t = form->FGlobalOrderEntry;
        form->show();
        const double shown = std::min(qty, 2.1e9);
        ASSERT_TRUE(t->cbResQty->isChecked());
        EXPECT_FALSE(t->edtQty->isEnabled());
        EXPECT_TRUE(t->edtResQty->isEnabled());
        EXPECT_EQ(t->edtQty->doubleValue(), shown);
        t->edtResQty->setText("300");
        t->cbResQty->setChecked(false);
        EXPECT_TRUE(t->edtQty->isEnabled());
        EXPECT_EQ(t->edtResQty->doubleValue(), 0);
        EXPECT_FALSE(t->edtResQty->isEnabled());
        // A quantity typed while nothing was reserved gives way to the order's own again.
        t->edtQty->setText("700");
        t->cbResQty->setChecked(true);
        EXPECT_EQ(t->edtQty->doubleValue(), shown);
    }
}

// The buying power of a market traded in CNY is the twin account's; a foreign currency's
// price counts at its rate.
TEST_F(GlobalGroupTicketFixture, GlobalMaxBuyTakesTheCnyTwinAndTheRate) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    // The records read the user's preferences as the program's services do.
    struct Services : TRecordServices {
        Services() { SetInstance(this); }
        ~Services() override { SetInstance(nullptr); }
        QString Preference(const QString& key) const override {
            return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), key);
        }
    } services;
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "CNYAcctMapExchList", "SZSE");
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "CNYAcctSuffix", "C");
    accounts.model->GetAccountInfo("A1")->TradeLimit = 24600;
    accounts.model->add("A1C")->TradeLimit = 10000;
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("USD"), 7.8);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    const struct {
        const char* symbol;
        double price, max;
    } cases[] = {
        {"00005", 61.5, 400},   // 24,600 / 61.5 in lots of 400
        {"000001", 10, 1000},   // the twin's 10,000 in lots of 100
        {"AAPL", 10, 315},      // 24,600 / (10 x 7.8)
        {"00005", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        entry(*t, c.symbol, "0", "0");
        EXPECT_DOUBLE_EQ(t->CalcMaxQty("A1", c.symbol, c.price), c.max);
    }
}

// Profit and loss entered as distances step by the ticks around the price, the profit up and
// the loss down; entered as prices ("A") they step on their own. A changed preference reaches
// the open ticket.
TEST_F(GlobalGroupTicketFixture, GlobalProfitAndLossStepFromThePrice) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    // Ticks of 0.05 up to 100, 0.1 above.
    TSpreadTable table = TSpreadTable::CreateWithTable("T", "100,0.05,10000000,0.1");
    t->edtProfit->SetSpread(&table);
    t->edtLoss->SetSpread(&table);
    const struct {
        const char* type;
        double profit, loss;
    } cases[] = {
        {"A", 0.05, 0.05},
        {"D", 0.1, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "BBOPLType", c.type);
        TKx2EventMgr::GetInstance()->DispatchOrderEntryPrefUpdate(nullptr);
        t->edtPrice->setText("100");
        t->edtProfit->SetValue(0);
        t->edtLoss->SetValue(0);
        t->edtProfit->AdjustValue(38);
        t->edtLoss->AdjustValue(38);
        EXPECT_NEAR(t->edtProfit->GetValueWithoutWarn(), c.profit, 1e-9);
        EXPECT_NEAR(t->edtLoss->GetValueWithoutWarn(), c.loss, 1e-9);
    }
    t->edtProfit->SetSpread(nullptr);
    t->edtLoss->SetSpread(nullptr);
}

// The options lock takes every option and its edits; unlocked, each follows its entitlement
// and the box it depends on.
TEST_F(GlobalGroupTicketFixture, GlobalOptionLockTakesEveryOptionAndUnlockFollowsTheEntitlements) {
    withheld = {"OEFAK"};
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    entry(*t, "00005", "61.5", "400");
    ASSERT_FALSE(t->cbStop->isHidden());
    t->cbStop->click();
    ASSERT_TRUE(t->cbStop->isChecked());
    const QList<QWidget*> options = {t->cbManual, t->cbFOK, t->cbAO, t->cbOddLot, t->cbStop,
                                     t->cmbStopOrdType, t->edtStopPrice, t->edtTrgPercentB,
                                     t->cbGTC, t->cbMarkToler, t->edtProfit, t->edtLoss,
                                     t->edtLossToler, t->FMOLevelCombo, t->FTrailAmountEdit,
                                     t->FTrailOffsetEdit};
    t->cOption->click();
    for (QWidget* w : options)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(t->FTradingSessionCheck->isEnabled());
    t->cOption->click();
    for (QWidget* w : options)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(t->cbFAK->isEnabled());  // not the user's
    EXPECT_FALSE(t->edtMarkToler->isEnabled());  // its box is not ticked
    EXPECT_FALSE(t->FTradingSessionCheck->isEnabled());  // a stop takes the session away
}

// An internet client's own account is locked: Clear leaves it, and it cannot be typed over.
TEST_F(GlobalGroupTicketFixture, GlobalInternetClientKeepsHisAccountThroughClear) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    entry(*t, "00005", "61.5", "400");
    t->btnClearClick();
    EXPECT_EQ(t->edtAcct->text(), "A1");
    EXPECT_FALSE(t->edtAcct->isEnabled());
    EXPECT_FALSE(t->cbAcct->isEnabled());
    EXPECT_TRUE(t->Symbol().isEmpty());
}

// The pickers keep their dates in range as they are left; a desk supervisor who loads accounts
// on demand has no account lock.
TEST_F(GlobalGroupTicketFixture, GlobalPickersKeepTheirDatesAndASupervisorHasNoAccountLock) {
    setUpWith(kGlobalSettings, {"SupervisorMode"});
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->cbAcct->isHidden());
    entry(*t, "00005", "61.5", "400");
    EXPECT_TRUE(t->cbAcct->isHidden());
    const QDate today(2026, 12, 18);
    const struct {
        QDateEdit* picker;
        QDate chosen, kept;
    } cases[] = {
        {t->DateTimePicker, today.addDays(31), today.addDays(30)},
        {t->DateTimePicker, today.addDays(-1), today},
        {t->DateTimePicker, today.addDays(12), today.addDays(12)},
        {t->dtpTimeToSentDate, today.addDays(-2), today},
        {t->dtpTimeToSentDate, today.addDays(3), today.addDays(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picker->objectName().toStdString() + " " + c.chosen.toString().toStdString());
        c.picker->setDate(c.chosen);
        emit c.picker->editingFinished();
        EXPECT_EQ(c.picker->date(), c.kept);
    }
}

TEST_F(GlobalGroupTicketFixture, GlobalBullAndBearSellAndTheLargestSize) {
    setUpWith(kDeskSettings);
    accounts.env.session->grant(kTicketEntitlements);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    entry(*t, "00005", "61.5", "400");
    t->cbGTC->setChecked(true);
    t->cmbGTC->setCurrentIndex(int(t->FOrderTypeKeys.indexOf("Bull & Bear")));
    ASSERT_EQ(t->cmbGTC->currentText(), "Bull & Bear");
    // Under the condition list in the second column: Mark Toler, then Profit, Loss and Delta
    // one under the other, each caption whole beside its edit and inside the box.
    QCoreApplication::processEvents();
    EXPECT_EQ(t->cbGTC->x(), t->cbAO->x());
    EXPECT_GT(t->cbMarkToler->y(), t->cmbGTC->geometry().bottom());
    const std::pair<QLabel*, TPriceEntryEdit*> rows[] = {
        {t->lblProfit, t->edtProfit}, {t->lblLoss, t->edtLoss}, {t->lblLossToler, t->edtLossToler}};
    int above = t->edtMarkToler->geometry().bottom();
    for (const auto& [label, edit] : rows) {
        SCOPED_TRACE(label->text().toStdString());
        ASSERT_TRUE(label->isVisible() && edit->isVisible());
        EXPECT_EQ(label->x(), t->cbMarkToler->x());
        EXPECT_LT(label->geometry().right(), edit->x());
        EXPECT_EQ(edit->x(), t->edtStopPrice->x());
        EXPECT_GT(edit->y(), above);
        above = edit->geometry().bottom();
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        EXPECT_TRUE(t->gpOptions->rect().contains(edit->geometry()));
    }
    EXPECT_EQ(QStringList({t->lblProfit->text(), t->lblLoss->text(), t->lblLossToler->text()}),
              QStringList({"Profit", "Loss", "Delta"}));
    if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
        t->grab().save(QDir(dirName).filePath("global-ticket-bull-bear.png"));
    t->EntryFontSize = "L";
    const QRect bounds = t->GetDefaultBounds();
    EXPECT_EQ(bounds.width(), 330);
    EXPECT_EQ(bounds.height(), 677);
    t->edtProfit->setText("1");
    t->edtLoss->setText("2");
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    QTest::mouseClick(t->btnSell, Qt::LeftButton);
    QTest::mouseClick(t->btnSubmit, Qt::LeftButton);
    const QStringList lines = adds();
    ASSERT_EQ(lines.size(), 3) << dialogs.texts().join('/').toStdString();
    EXPECT_EQ(field(lines[0], 11), "1");
    EXPECT_EQ(field(lines[1], 11), "0");
    EXPECT_EQ(field(lines[2], 11), "0");
    QString first = field(lines[1], 440), second = field(lines[2], 440);
    EXPECT_TRUE(first.endsWith("SEQ=1"));
    EXPECT_EQ(first.chopped(1), second.chopped(1));
}

TEST_F(GlobalGroupTicketFixture, GlobalClearKeepsWhatIsLocked) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    entry(*t, "00005", "61.5", "400");
    t->edtRefID->setText("R1");
    for (QCheckBox* lock : {t->cbAcct, t->cbSymbol, t->cbPrice, t->cbQty, t->cbRefID, t->cbRoute})
        lock->setChecked(true);
    QTest::mouseClick(t->btnBuy, Qt::LeftButton);
    t->cbFAK->setChecked(true);
    t->FCustomInfoRef = "X";
    QTest::mouseClick(t->btnClear, Qt::LeftButton);
    EXPECT_EQ(t->edtAcct->text(), "A1");
    EXPECT_EQ(t->Symbol(), "00005");
    EXPECT_EQ(t->edtPrice->GetValueWithoutWarn(), 61.5);
    EXPECT_EQ(t->edtQty->Value(), 400);
    EXPECT_EQ(t->edtRefID->text(), "R1");
    EXPECT_FALSE(t->btnBuy->isChecked());
    EXPECT_EQ(t->FSide, 0);
    EXPECT_FALSE(t->cbFAK->isChecked());
    EXPECT_TRUE(t->FCustomInfoRef.isEmpty());
    EXPECT_EQ(t->FCustomInfoValue, ";;;C;0");
    // The locked price in the layout reads back as the same number.
    EXPECT_TRUE(GetString(t->GetLayoutData()).contains(",Price=61.5,CbPrice=1,"));
    // The keyboard's lock and option actions act on the boxes the user sees.
    ASSERT_NE(t->Action("KeyLockAccount"), nullptr);
    t->Action("KeyLockAccount")->Execute();
    EXPECT_FALSE(t->cbAcct->isChecked());
    t->Action("KeyAO")->Execute();
    EXPECT_TRUE(t->cbAO->isChecked());
    EXPECT_EQ(t->edtPrice->text(), "0");
    t->Action("KeyAO")->Execute();
}

TEST_F(GlobalGroupTicketFixture, GlobalChangeDialogRewritesTheGoodTillListAndStaysWhenRefused) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    TzubOrder order;
    order.zubOrderNo = "GL1";
    order.symbol = "00005";
    order.account = "A1";
    order.exchange = "SEHK";
    order.side = 0;
    order.price = 1.5;
    order.qty = 500;
    order.instruction = int(OrderFlags::GoodTill);
    order.gtcOriginal = QStringList{"A", "1.5", "1000", "200", "0"};
    order.extraAttrs << "Original=GlobalOrderEntryForm";
    bool answer = false;
    TzubOrder changed;
    std::unique_ptr<TChangeGlobalOrderForm> form(TChangeGlobalOrderForm::MakeForOrder(
        order, 1, true, nullptr, [&](QObject*, TzubOrder* o) {
            changed.assign(*o);
            return answer;
        }));
    live("00005");
    form->FGlobalOrderEntry->SetSymbol("00005");
    form->show();
    EXPECT_FALSE(form->FGlobalOrderEntry->edtAcct->isEnabled());
    form->FGlobalOrderEntry->edtQty->setText("300");
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    QTest::mouseClick(form->FGlobalOrderEntry->btnSubmit, Qt::LeftButton);
    EXPECT_EQ(changed.gtcOriginal.join(','), "A,1.5,500,200,0");
    EXPECT_EQ(changed.zubOrderNo, "GL1");
    EXPECT_EQ(changed.ExtraAttr("Original"), "GlobalOrderEntryForm");
    // Nothing was sent: the user keeps the dialog.
    EXPECT_TRUE(form->isVisible());
    answer = true;
    QTest::mouseClick(form->FGlobalOrderEntry->btnSubmit, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    form->show();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    // What stays open in a change: the price, the quantity, Submit and Clear, which leaves the
    // dialog without sending; the option boxes and the reference row (without
    // ChangeOrdShowRefID) do not.
    TKx2GlobalOrderEntryFrm* t = form->FGlobalOrderEntry;
    EXPECT_TRUE(t->edtPrice->isEnabled() && t->edtQty->isEnabled() && t->btnSubmit->isEnabled());
    EXPECT_FALSE(t->cbGTC->isEnabled() || t->cbStop->isEnabled() || t->cbPrice->isEnabled());
    EXPECT_TRUE(t->edtRefID->isHidden());
    EXPECT_TRUE(t->lblAcctName->text().startsWith("A1 [GL1]"));
    form->show();
    changed.zubOrderNo.clear();
    ASSERT_TRUE(t->btnClear->isEnabled());
    QTest::mouseClick(t->btnClear, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_TRUE(changed.zubOrderNo.isEmpty());
}

// A fractional order by value changed: its row reads "Fractional Trade" and stays as placed,
// and what the change cannot alter (market, account) is drawn greyed, not as a live field.
TEST_F(GlobalGroupTicketFixture, GlobalChangeDialogShowsAFractionalOrderLocked) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    TzubOrder o;
    orderOf(o, "AAPL", "US", 0, 10, 7);
    o.zubOrderNo = "GL9";
    o.flags3 = int(OrderFlags::Fractional);
    o.extraAttrs << "Original=GlobalOrderEntryForm" << "NOTIONALAMT=70";
    std::unique_ptr<TChangeGlobalOrderForm> form(TChangeGlobalOrderForm::MakeForOrder(
        o, 0, true, nullptr, [](QObject*, TzubOrder*) { return false; }));
    TKx2GlobalOrderEntryFrm* t = form->FGlobalOrderEntry;
    // Loaded again once the symbol's data is there, as a dialog opened from the book is.
    t->SetSymbol("AAPL");
    live("AAPL");
    form->LoadOrder(o, 0);
    form->show();
    EXPECT_EQ(t->cmbMkt->currentText(), "US Stocks");
    ASSERT_FALSE(t->FFractionalCheck->isHidden());
    EXPECT_TRUE(t->FFractionalCheck->isChecked());
    EXPECT_EQ(t->FFractionalModeCombo->currentIndex(), 0);
    EXPECT_EQ(t->FFractionalModeCombo->currentText(), "Fractional Trade");
    EXPECT_FALSE(t->FFractionalModeCombo->isEnabled());
    for (QWidget* w : {static_cast<QWidget*>(t->cmbMkt), static_cast<QWidget*>(t->edtAcct)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_FALSE(w->isEnabled());
        const QPalette& p = w->palette();
        EXPECT_NE(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Active, QPalette::Text));
        EXPECT_NE(p.color(QPalette::Disabled, QPalette::ButtonText),
                  p.color(QPalette::Active, QPalette::ButtonText));
    }
    if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
        form->grab().save(QDir(dirName).filePath("global-change-fractional.png"));
}

// A copied order's options as the user may choose them: short sell told by the side and tag
// 101 together, an option without its entitlement left out (a change keeps it), and a changed
// stop priced from the percentage of its own side only.
TEST_F(GlobalGroupTicketFixture, GlobalLoadedOptionsFollowTheSideAndTheEntitlements) {
    withheld = {"OEFOK"};
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    auto fill = [](TzubOrder& o, int side, int shortSell, int f40) {
        orderOf(o, "00005", "SEHK", side, 61.5, 400);
        o.price1 = 61;
        o.shortSell = shortSell;
        o.instruction = f40;
    };
    const struct {
        int side, shortSell, f40;
        bool shortSold, fok;
    } cases[] = {
        {0, 3, 0, true, false}, {0, 1, 0, false, false}, {1, 1, 0, true, false},
        {1, 3, 0, false, false}, {1, 0, int(OrderFlags::FOK), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << "/" << c.shortSell << "/" << c.f40);
        t->btnClearClick();
        TzubOrder o;
        fill(o, c.side, c.shortSell, c.f40);
        t->CopyOrder(o);
        EXPECT_EQ(t->cbShortSell->isChecked(), c.shortSold);
        EXPECT_EQ(t->cbFOK->isChecked(), c.fok);
    }
    for (const int side : {0, 1}) {
        SCOPED_TRACE(side);
        TzubOrder o;
        fill(o, side, 0, int(OrderFlags::StopLimit | OrderFlags::FOK));
        o.zubOrderNo = "GL8";
        o.extraAttrs << "Original=GlobalOrderEntryForm";
        std::unique_ptr<TChangeGlobalOrderForm> form(TChangeGlobalOrderForm::MakeForOrder(
            o, 0, true, nullptr, [](QObject*, TzubOrder*) { return false; }));
        TKx2GlobalOrderEntryFrm* c = form->FGlobalOrderEntry;
        EXPECT_TRUE(c->cbFOK->isChecked());
        ASSERT_TRUE(c->cbStop->isChecked());
        EXPECT_EQ(c->edtStopPrice->GetValueWithoutWarn(), 61);
        EXPECT_EQ(c->edtTrgPercentB->isEnabled(), side == 0);
        EXPECT_EQ(c->edtTrgPercentS->isEnabled(), side == 1);
    }
}

TEST_F(GlobalGroupTicketFixture, GlobalChangeDialogKeepsWhatTheOrderWasPlacedWith) {
    // A user who may no longer choose any validity or auction type.
    withheld = {"OEGoodtillWeek", "OEGoodtillDate", "OEGoodtillCancel", "OEMarketOnOpen",
                "OEMarketOnClose", "OEIOWS"};
    setUpWith(kGlobalSettings, {"OEMarketOrder"});
    markets(kMarkets);
    auto base = [](TzubOrder& o) {
        o.zubOrderNo = "GL7";
        o.symbol = "00005";
        o.account = "A1";
        o.exchange = "SEHK";
        o.side = 0;
        o.price = 61.5;
        o.qty = 400;
        o.extraAttrs << "Original=GlobalOrderEntryForm";
    };
    auto opened = [&](const TzubOrder& o) {
        std::unique_ptr<TChangeGlobalOrderForm> form(TChangeGlobalOrderForm::MakeForOrder(
            o, 0, true, nullptr, [](QObject*, TzubOrder*) { return false; }));
        return form;
    };
    // A good-till order keeps its type in the list, with the other validity types.
    TzubOrder gtc;
    base(gtc);
    gtc.instruction = int(OrderFlags::GoodTill);
    auto a = opened(gtc);
    TKx2GlobalOrderEntryFrm* t = a->FGlobalOrderEntry;
    EXPECT_FALSE(t->cbGTC->isHidden());
    EXPECT_TRUE(t->cbGTC->isChecked());
    EXPECT_EQ(t->FOrderTypeKeys.mid(0, 3), QStringList({"GTC", "GTW", "GTD"}));
    EXPECT_EQ(t->FOrderTypeKeys.value(t->cmbGTC->currentIndex()), "GTC");
    // A plain order of the same user offers no condition type at all.
    TzubOrder plain;
    base(plain);
    auto b = opened(plain);
    EXPECT_TRUE(b->FGlobalOrderEntry->cbGTC->isHidden());
    EXPECT_FALSE(b->FGlobalOrderEntry->FOrderTypeKeys.contains("GTC"));

    // The investor id the order carries stays chosen, listed for the account or not.
    struct IdCase {
        QString id;
        QString shown;
        int index;
    };
    for (const IdCase& c : {IdCase{"0087654321", "0087654321", 2}, IdCase{"0099999999", "0099999999", 0},
                            IdCase{"", "None", 0}}) {
        SCOPED_TRACE(c.id.toStdString());
        TzubOrder o;
        base(o);
        o.exchange = "SZSE";
        o.symbol = "000001";
        if (!c.id.isEmpty())
            o.extraAttrs << "CCOGInvestorID=" + c.id;
        auto f = opened(o);
        // Loaded again once the symbol's data is there, as a dialog opened from the book is.
        f->FGlobalOrderEntry->SetSymbol("000001");
        live("000001");
        f->LoadOrder(o, 0);
        QComboBox* ids = f->FGlobalOrderEntry->cmbCCOGInvestorID;
        if (c.id.isEmpty()) {
            // An order without an id hides the row; whatever it lists, its first is chosen.
            EXPECT_TRUE(f->FGlobalOrderEntry->lblCCOGInvestorID->isHidden());
            EXPECT_EQ(ids->currentIndex(), ids->count() ? 0 : -1);
            if (ids->count())
                EXPECT_EQ(ids->currentText(), c.shown);
        } else {
            EXPECT_EQ(ids->currentText(), c.shown) << c.id.toStdString();
            EXPECT_EQ(ids->currentIndex(), c.index) << c.id.toStdString();
        }
        EXPECT_FALSE(ids->isEnabled());
    }

    // A queued order: its time to send is not checked again and cannot be moved.
    TzubOrder queued;
    base(queued);
    queued.status = 1;
    auto* onBook = new TexchOrder;
    onBook->orderNo = "EGL7";
    onBook->zubOrderNo = "GL7";
    onBook->qty = 400;
    onBook->status = 1;
    queued.addExchOrder(onBook);
    auto q = opened(queued);
    q->show();
    EXPECT_TRUE(q->FQueued);
    EXPECT_FALSE(q->FGlobalOrderEntry->FCheckTimeToSend);
    EXPECT_FALSE(q->FGlobalOrderEntry->dtpTimeToSendTime->isEnabled());
    EXPECT_FALSE(q->FGlobalOrderEntry->dtpTimeToSentDate->isEnabled());
    // The price is focused with its text selected.
    EXPECT_EQ(q->FGlobalOrderEntry->edtPrice->selectedText(), q->FGlobalOrderEntry->edtPrice->text());
    EXPECT_FALSE(q->FGlobalOrderEntry->edtPrice->text().isEmpty());
    auto p = opened(plain);
    p->show();
    EXPECT_FALSE(p->FQueued);
    EXPECT_TRUE(p->FGlobalOrderEntry->FCheckTimeToSend);

    // A spread market order is changed by its price; a plain market order is not.
    for (const bool spread : {true, false}) {
        TzubOrder mo;
        base(mo);
        mo.instruction = 1;
        if (spread)
            mo.extraAttrs << "SMO=1";
        auto f = opened(mo);
        EXPECT_EQ(f->FGlobalOrderEntry->edtPrice->isEnabled(), spread) << spread;
        EXPECT_EQ(f->FGlobalOrderEntry->cbPrice->isChecked(), !spread) << spread;
    }

    // While active, the dialog's submit action answers the main window's submit-change key.
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    a->show();
    a->activateWindow();
    ASSERT_TRUE(kx2test::waitUntil([&] { return a->isActiveWindow(); }));
    EXPECT_EQ(selection.GetPointerValue(11000), TObjectRef(a->keySubmitChangeAction));
    b->show();
    b->activateWindow();
    ASSERT_TRUE(kx2test::waitUntil([&] { return b->isActiveWindow(); }));
    EXPECT_EQ(selection.GetPointerValue(11000), TObjectRef(b->keySubmitChangeAction));
    b.reset();
    EXPECT_TRUE(selection.GetPointerValue(11000).isNull());
}

TEST_F(GlobalGroupTicketFixture, GlobalValidityFilterTakesTheOtherOptionsAndTheStopMarketAway) {
    setUpWith(kGlobalSettings + "GTDOrderFilterOption=Y\n");
    // A market outside Hong Kong with good-till orders and both stops.
    markets(kMarkets + QList<QByteArray>{"20|TSE|800|Tokyo|40|1050628|"});
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    auto choose = [&](const char* key) {
        if (!t->cbGTC->isChecked())
            t->cbGTC->click();
        t->cmbGTC->setCurrentIndex(int(t->FOrderTypeKeys.indexOf(key)));
    };
    struct Case {
        const char* market;
        bool home;
    };
    for (const Case& c : {Case{"HK Stocks", true}, Case{"Tokyo", false}}) {
        SCOPED_TRACE(c.market);
        t->cmbMkt->setCurrentIndex(t->cmbMkt->findText(c.market));
        ASSERT_FALSE(t->cbStop->isHidden());
        t->cbStop->click();
        if (c.home)
            t->cbFAK->click();
        choose("GTD");
        // The home market keeps the stop, without the stop market; elsewhere the stop goes.
        EXPECT_EQ(t->cbStop->isChecked(), c.home);
        EXPECT_EQ(t->cbStop->isEnabled(), c.home);
        if (c.home) {
            EXPECT_EQ(t->FStopTypeKeys, QStringList({"STOPLIMIT"}));
            EXPECT_FALSE(t->cbFAK->isChecked() || t->cbFAK->isEnabled());
            // An auction type gives the options back.
            choose("MOO");
            EXPECT_TRUE(t->cbFAK->isEnabled());
            EXPECT_EQ(t->FStopTypeKeys, QStringList({"STOPLIMIT", "STOPMKT"}));
        }
        t->btnClearClick();
    }
}

TEST_F(GlobalGroupTicketFixture, GroupSingleOrdersBuildTheirConditionTexts) {
    setUpWith("");
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetMenuCaption(), "Enter Group");
    g->SetSymbol("00005");
    live("00005");
    g->SetSymbol("00005");
    g->SetAccount("A1");
    g->SetPrice(10.5);
    g->SetQuantity(1000);
    g->sbtnBuyClick();
    auto build = [&] {
        auto order = std::make_unique<TzubOrder>();
        g->BuildOrder(*order);
        return order;
    };
    // An enhanced stop below the last price with activation today at 09:30.
    g->SelectionPageControl->setCurrentIndex(1);
    g->StopCheckBox->click();
    g->StopPriceEdit->SetValue(61.4);
    g->TolerQtyEdit->SetValue(2);
    g->ActOrderCheckBox->setChecked(true);
    g->ActTimePicker->setTime(QTime(9, 30));
    auto stop = build();
    EXPECT_EQ(stop->algoCommand().toStdString(),
              "STOP:ACTDOWN=61.4,EXEDOWN=61.4,TOLER=2,ACTDATE=20261218,ACTTIME=093000");
    EXPECT_EQ(quint32(stop->flags1) & OrderFlags::ConditionText, OrderFlags::ConditionText);
    EXPECT_EQ(quint32(stop->instruction) & OrderFlags::StopLimit, 0u);

    struct Case {
        int tab;
        std::function<void()> set;
        QString text;
    };
    const Case cases[] = {
        {4, [&] {
             g->StartTimePickerTWAP->setTime(QTime(10, 0));
             g->EndTimePickerTWAP->setTime(QTime(11, 0));
             g->rbSlices->setChecked(true);
             g->seSlices->setValue(5);
         },
         "TWAP:ACTTIME=100000,ENDTime=110000,TYPE=1,COUNTER=5"},
        {3, [&] {
             g->cbglv->setCurrentIndex(2);
             g->StartTimePicker->setTime(QTime(9, 30));
             g->EndTimePicker->setTime(QTime(16, 0));
         },
         "VWAP:AGGR=3,ACTTIME=093000,ENDTIME=160000"},
    };
    for (const Case& c : cases) {
        g->SelectionPageControl->setCurrentIndex(c.tab);
        c.set();
        auto order = build();
        EXPECT_EQ(order->algoCommand(), c.text);
        EXPECT_EQ(quint32(order->flags1) & 0x18000001u, 0x18000001u);
        EXPECT_FALSE(g->Btn_NextOrder->isEnabled());
    }
    // The strategy tab with no strategy chosen is refused, not sent with a bare prefix.
    g->SelectionPageControl->setCurrentIndex(3);
    g->cbstragegy->setCurrentIndex(-1);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    EXPECT_FALSE(g->SubmitSingleOrder());
    EXPECT_TRUE(adds().isEmpty());
    // Clear leaves the algorithm tabs.
    QTest::mouseClick(g->ClearBtn, Qt::LeftButton);
    EXPECT_EQ(g->SelectionPageControl->currentIndex(), 0);
    EXPECT_TRUE(g->Btn_NextOrder->isEnabled());
}

// The group ticket's window title is in the user's language, the row counters as they are.
// The group ticket's keys: 814 pressed twice brings the order type back to Normal; 816 and
// 817 put the focus in the price and the quantity.
TEST_F(GlobalGroupTicketFixture, GroupShortcutsToggleFakAndFocusTheEntries) {
    setUpWith("");
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    g->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(g.get()));
    g->ProcessExecuteShortcut(814);
    EXPECT_EQ(g->GenerRadioGroup->currentText(), "FAK");
    g->ProcessExecuteShortcut(814);
    EXPECT_EQ(g->GenerRadioGroup->currentIndex(), 0);
    g->ProcessExecuteShortcut(816);
    EXPECT_EQ(QApplication::focusWidget(), g->PriceEntryEditM);
    g->ProcessExecuteShortcut(817);
    EXPECT_EQ(QApplication::focusWidget(), g->QuantityEditM);
}

TEST_F(GlobalGroupTicketFixture, GroupTitleFollowsTheLanguage) {
    setUpWith("");
    const char* titles[][2] = {{"Enter Group", "Enter Group - New Order(1/0)"},
                               {"組合買賣盤", "組合買賣盤 - 新訂單(1/0)"},
                               {"组合买卖盘", "组合买卖盘 - 新订单(1/0)"}};
    for (int language : {1, 2, 3}) {
        SCOPED_TRACE(language);
        kx2test::SessionLanguage session(language);
        auto g = open<TKx2GroupEntryFrm>("GroupEntry");
        ASSERT_TRUE(g);
        g->SwitchPage(false);
        EXPECT_EQ(g->Caption, QString::fromUtf8(titles[language - 1][1]));
        g->SwitchPage(true);
        EXPECT_EQ(g->Caption, QString::fromUtf8(titles[language - 1][0]));
    }
}

// The strategy grid as a person reads it: its font and row height, every title (bold) and
// cell drawn whole at no less than its built width, the "New Order >>>" line in the scheme's
// data colour, a row's price, quantity and options, the mark of an incomplete row and the
// error column's title image, cells that stay with their keys when a column moves.
TEST_F(GlobalGroupTicketFixture, GroupGridDrawsItsTitlesAndRowsWhole) {
    setUpWith("");
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    rt::TTreeGrid* grid = g->GroupFlyGrid;
    EXPECT_EQ(grid->font().family(), "Lucida Console");
    EXPECT_EQ(grid->font().pointSize(), 9);
    EXPECT_EQ(grid->DefaultRowHeight(), 17);
    const QMap<QString, int> least = {{"ErrColumn", 18}, {"Number", 36}, {"Symbol", 72},
                                      {"Side", 45},      {"Price", 81},  {"Qty", 81},
                                      {"Account", 63},   {"Option", 135}};
    // The text a cell draws: its colour tag is not drawn.
    auto drawn = [](QString text) {
        if (text.startsWith("<Color=") && text.contains('>'))
            text = text.mid(text.indexOf('>') + 1);
        return text;
    };
    auto cutCells = [&] {
        const QFontMetrics metrics(grid->font());
        QStringList cut;
        for (int c = 0; c < grid->ColCount(); ++c) {
            const rt::TTreeGridColumn& column = grid->Column(c);
            if (!column.Visible)
                continue;
            EXPECT_TRUE(column.TitleFont && column.TitleFont->bold()) << column.Key.toStdString();
            // The text is drawn 2 pixels in from each side of the cell, whose last pixel is
            // the line between columns.
            const int room = grid->GetColWidths(c) - 4 - (grid->VertLines() ? 1 : 0);
            if (QFontMetrics(column.TitleFont.value_or(grid->font())).horizontalAdvance(column.Caption) > room)
                cut << column.Key + ":" + column.Caption;
            for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
                const QString text = drawn(grid->CellText(grid->GetNodeAtRow(r), c));
                if (metrics.horizontalAdvance(text) > room || !kx2test::everyGlyphDrawn(text, grid->font()))
                    cut << column.Key + ":" + text;
            }
            if (least.contains(column.Key) && grid->GetColWidths(c) < least.value(column.Key))
                cut << column.Key + " narrower than built";
        }
        return cut.join('/').toStdString();
    };
    auto col = [&](const char* key) {
        for (int c = 0; c < grid->ColCount(); ++c)
            if (grid->Column(c).Key == key)
                return c;
        return -1;
    };
    EXPECT_EQ(cutCells(), "");
    ASSERT_EQ(grid->RowCount(), 2);
    // The "New Order" line takes the scheme's data colour as the scheme writes it (a BGR
    // number here); the rows keep the grid's font colour.
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    config.StoreIniValue("GroupGridScheme", "DataColor", "32768");
    config.StoreIniValue("GroupGridScheme", "coOrdBkFground", "0");
    config.StoreIniValue("Preference", "Color", "GroupGridScheme");
    g->LoadColors();
    config.StoreIniValue("Preference", "Color", "");
    EXPECT_EQ(grid->CellText(grid->GetNodeAtRow(1), col("Symbol")), "<Color=32768>New Order >>>");
    g->SetSymbol("00005");
    live("00005");
    g->SetSymbol("00005");
    g->SetAccount("A1");
    g->SetPrice(61.5);
    g->SetQuantity(4000);
    g->GenerRadioGroup->setCurrentIndex(int(g->OrderTypeKeys.indexOf("FAK")));
    g->sbtnSellClick();
    QTest::mouseClick(g->Btn_NextOrder, Qt::LeftButton);
    ASSERT_EQ(g->RowCount(), 1);
    g->SwitchPage(true);
    // An empty row inserted before it: incomplete.
    grid->SetSelection(g->Rows[0].get());
    QTest::mouseClick(g->InsertBtn, Qt::LeftButton);
    ASSERT_EQ(g->RowCount(), 2);
    EXPECT_EQ(cutCells(), "");
    const auto cell = [&](int row, const char* key) {
        return grid->CellText(grid->GetNodeAtRow(row), col(key)).toStdString();
    };
    EXPECT_EQ(cell(1, "ErrColumn"), "E");
    EXPECT_EQ(cell(2, "ErrColumn"), "");
    EXPECT_EQ(cell(2, "Side"), "   Sell");
    EXPECT_EQ(cell(2, "Price"), "61.5");
    EXPECT_EQ(cell(2, "Qty"), "4,000");
    EXPECT_EQ(cell(2, "Option"), "FAK;");
    for (const char* key : {"ErrColumn", "Number", "Side", "Price", "Qty", "Option"})
        EXPECT_EQ(cell(3, key), "") << key;  // the "New Order" line

    // The marks as drawn: image 1 in the cell of the incomplete row only, image 0 in the title;
    // the "New Order" line in its colour.
    g->resize(700, 400);
    QApplication::processEvents();
    const QImage image = grid->renderToImage();
    if (!qEnvironmentVariableIsEmpty("KX2_RENDER_DIR"))
        image.save(qEnvironmentVariable("KX2_RENDER_DIR") + "/group_grid.png");
    const auto green = [&](int row) {
        const QRect r = grid->CellRect(col("Symbol"), row);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += image.pixelColor(x, y) == QColor(0, 128, 0);
        return n;
    };
    EXPECT_GT(green(3), 0);
    EXPECT_EQ(green(2), 0);
    auto red = [&](int row) {
        const QRect r = grid->CellRect(col("ErrColumn"), row);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p = image.pixelColor(x, y);
                n += p.red() > 160 && p.green() < 90 && p.blue() < 90;
            }
        return n;
    };
    EXPECT_GT(red(1), 20);
    EXPECT_EQ(red(2), 0);
    const QRect title = grid->CellRect(col("ErrColumn"), 0);
    int dark = 0;
    for (int y = title.top() + 2; y < title.bottom() - 1; ++y)
        for (int x = title.left() + 2; x < title.right() - 1; ++x)
            dark += qGray(image.pixel(x, y)) < 140;
    EXPECT_GT(dark, 4);

    // A moved column keeps its cells.
    grid->MoveColumn(col("Price"), col("Number"));
    EXPECT_EQ(cell(2, "Price"), "61.5");
    EXPECT_EQ(cell(2, "Qty"), "4,000");
}

// The Price column: up to six decimals, or the set precision when it is two or less or the
// price has more than three decimals; trailing zeros never shown.
TEST_F(GlobalGroupTicketFixture, GroupPriceCellFollowsTheDefaultPrecision) {
    setUpWith("defaultprecision=2\n");
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->DefaultPrecision, 2);
    struct Case {
        int precision;
        double price;
        const char* text;
    };
    const Case cases[] = {{6, 61.5, "61.5"},        {6, 0.123456, "0.123456"},
                          {6, 1.1234567, "1.123457"}, {6, 12000, "12,000"},
                          {2, 61.555, "61.56"},      {2, 61.5, "61.5"},
                          {0, 61.5, "62"},           {4, 61.12345, "61.1235"},
                          {4, 61.125, "61.125"},     {4, 0, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g->DefaultPrecision = c.precision;
        TGroupOrderInfo row;
        row.symbol = "00005";
        row.price = c.price;
        EXPECT_EQ(g->PriceCellText(row), c.text);
    }
}

// The row menu and its keys, the hint over an incomplete row and the font dialog.
TEST_F(GlobalGroupTicketFixture, GroupRowMenuKeysHintAndFont) {
    setUpWith("");
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    groupBuy(*g, 61.5, 400);
    QTest::mouseClick(g->GroupBtn, Qt::LeftButton);
    ASSERT_EQ(g->RowCount(), 1);
    ASSERT_EQ(g->MainPageCtrl->currentIndex(), 1);
    rt::TTreeGrid* grid = g->GroupFlyGrid;
    g->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(g.get()));
    grid->setFocus();
    ASSERT_EQ(g->GroupPopupMenu->actions().size(), 5);  // with its separator
    // Delete on the "New Order" line does nothing; Ctrl+I on a row inserts before it.
    grid->SetSelection(grid->GetNodeAtRow(2));
    QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(g->RowCount(), 1);
    grid->SetSelection(g->Rows[0].get());
    QTest::keyClick(grid, Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(g->RowCount(), 2);
    EXPECT_EQ(g->Rows[0]->tmpNum, "2");
    EXPECT_EQ(g->MainPageCtrl->currentIndex(), 1);

    // The mouse resting on the empty row for a second shows what it lacks, for ten seconds.
    const auto moveTo = [&](int row) {
        const QRect r = grid->CellRect(2, row);
        QMouseEvent move(QEvent::MouseMove, QPointF(r.center()), grid->viewport()->mapToGlobal(QPointF(r.center())),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &move);
    };
    moveTo(grid->GetRow(g->Rows[0].get()));
    clock.advance(999);
    EXPECT_FALSE(g->RowHintWindow->isVisible());
    clock.advance(1);
    ASSERT_TRUE(g->RowHintWindow->isVisible());
    EXPECT_EQ(g->RowHintWindow->text(), "Symbol,Side,Qty");
    clock.advance(10000);
    EXPECT_FALSE(g->RowHintWindow->isVisible());
    // Another row hides it; a row that lacks only its account has nothing to list.
    moveTo(grid->GetRow(g->Rows[0].get()));
    clock.advance(1000);
    EXPECT_TRUE(g->RowHintWindow->isVisible());
    g->Rows[1]->acctount.clear();
    g->Rows[1]->CheckComplete();
    g->ShowRows();
    moveTo(grid->GetRow(g->Rows[1].get()));
    EXPECT_FALSE(g->RowHintWindow->isVisible());
    clock.advance(1000);
    EXPECT_FALSE(g->RowHintWindow->isVisible());
    EXPECT_EQ(TKx2GroupEntryFrm::MissingText(*g->Rows[1]), "");
    moveTo(grid->GetRow(g->Rows[0].get()));
    clock.advance(1000);
    EXPECT_TRUE(g->RowHintWindow->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid, &leave);
    EXPECT_FALSE(g->RowHintWindow->isVisible());

    // Ctrl+D deletes the row of the line; the hint of a deleted row never shows.
    moveTo(grid->GetRow(g->Rows[0].get()));
    grid->SetSelection(g->Rows[0].get());
    QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(g->RowCount(), 1);
    EXPECT_EQ(g->Rows[0]->tmpNum, "1");
    clock.advance(1000);
    EXPECT_FALSE(g->RowHintWindow->isVisible());

    // "Font..." takes the chosen font, the rows' height and the widths from its size.
    auto previous = KX2SetFontDialogHook([](QFont& font) {
        font = QFont("DejaVu Sans Mono", 12);
        return true;
    });
    grid->MoveColumn(8, 2);  // Option first, as a user may drag it
    g->changeFontAction->trigger();
    KX2SetFontDialogHook(previous);
    EXPECT_EQ(grid->font().pointSize(), 12);
    EXPECT_EQ(grid->DefaultRowHeight(), 22);
    ASSERT_EQ(grid->Column(2).Key, "Option");
    EXPECT_GE(grid->GetColWidths(2), 180);
    EXPECT_EQ(grid->Column(0).Width, 0);  // the hidden column stays hidden

    // Ctrl+A starts a new row on the single-order page.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(g->MainPageCtrl->currentIndex(), 0);
    EXPECT_EQ(g->CurrentRowKey, "new");
    EXPECT_EQ(g->Caption, "Enter Group - New Order(2/1)");
}

// Each page keeps its own host size; the captions reach the host; the strategy page is
// neutral whatever side the entry has down.
TEST_F(GlobalGroupTicketFixture, GroupPagesKeepTheirSizesCaptionsAndColours) {
    setUpWith("");
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    QList<QSize> asked;
    QStringList captions;
    g->OnResizeRequest = [&](TFrameKx2Base*, const QRect& r) {
        asked << r.size();
        g->resize(r.size());
    };
    g->OnCaptionChange = [&](TFrameKx2Base*, const QString& c) { captions << c; };
    g->resize(700, 335);
    g->sbtnBuyClick();
    EXPECT_EQ(g->ShownColor(), g->BuyColor);
    QTest::mouseClick(g->GroupBtn, Qt::LeftButton);  // no account: nothing stored
    EXPECT_EQ(g->RowCount(), 0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.last(), QSize(520, 335));
    EXPECT_EQ(captions.last(), "Enter Group");
    EXPECT_EQ(g->ShownColor(), g->NeutralColor);
    g->resize(800, 400);  // the user widens the window on the strategy page
    g->GroupGridDblClick(g->GroupFlyGrid->CellRect(3, 1).center());  // "New Order"
    EXPECT_EQ(asked.last(), QSize(700, 335));
    EXPECT_EQ(captions.last(), "Enter Group - New Order(1/0)");
    g->SwitchPage(true);
    EXPECT_EQ(asked.last(), QSize(800, 400));
    g->SwitchPage(true);  // already there: no request
    EXPECT_EQ(asked.size(), 3);
}

// Where a change of tab clears the options, a row comes back on the tab its options are on,
// with them.
TEST_F(GlobalGroupTicketFixture, GroupRowOpensOnTheTabOfItsOptions) {
    setUpWith("SingleOrderEntry=Y\n");
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->SingleOrderEntry);
    g->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(g.get()));
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    groupBuy(*g, 61.5, 400);
    g->SelectionPageControl->setCurrentWidget(g->ScheduleTabSheet);
    g->ActOrderCheckBox->setChecked(true);
    g->ActTimePicker->setTime(QTime(14, 30));
    QTest::mouseClick(g->Btn_NextOrder, Qt::LeftButton);
    ASSERT_EQ(g->RowCount(), 1);
    ASSERT_TRUE(g->Rows[0]->ActOrdCheckBox);
    EXPECT_EQ(g->SelectionPageControl->currentIndex(), 0);
    QTest::mouseClick(g->Btn_PreOrder, Qt::LeftButton);
    EXPECT_EQ(g->CurrentRowKey, "1");
    EXPECT_EQ(g->SelectionPageControl->currentWidget(), g->ScheduleTabSheet);
    EXPECT_TRUE(g->ActOrderCheckBox->isChecked());
    EXPECT_EQ(g->ActTimePicker->time(), QTime(14, 30));
    QWidget* focused = QApplication::focusWidget();
    EXPECT_TRUE(focused == g->SymComboBox || g->SymComboBox->isAncestorOf(focused));
}

TEST_F(GlobalGroupTicketFixture, GroupStrategiesLinkTheirRowsAndRoundTripThroughFiles) {
    setUpWith("");
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    g->SetSymbol("00005");
    live("00005");
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    auto row = [&](double price, bool stop) {
        g->SetSymbol("00005");
        g->SetAccount("A1");
        g->SetPrice(price);
        g->SetQuantity(400);
        g->sbtnSellClick();
        if (stop) {
            g->StopCheckBox->click();
            g->TypeComboBox->setCurrentIndex(int(g->StopTypeKeys.indexOf("UpTrigger")));
            g->StopPriceEdit->SetValue(62);
        }
        QTest::mouseClick(g->Btn_NextOrder, Qt::LeftButton);
    };
    row(61.5, false);
    row(62.5, true);
    ASSERT_EQ(g->RowCount(), 2);
    EXPECT_EQ(g->CurrentRowKey, "new");
    QTest::mouseClick(g->GroupBtn, Qt::LeftButton);
    EXPECT_EQ(g->MainPageCtrl->currentIndex(), 1);
    EXPECT_EQ(g->Caption, "Enter Group");

    // The desktop keeps the rows; a file keeps them and the strategy type.
    g->SelectStrategyType("OCO");
    const QByteArray layout = g->GetLayoutData();
    kx2test::TempDir dir;
    const QString path = dir.filePath("StrategyOrder.txt");
    rt::setSaveDialogHook([&](const rt::SaveDialogRequest& r) {
        EXPECT_EQ(r.fileName, "StrategyOrder.txt");
        return path;
    });
    QTest::mouseClick(g->SaveBtn, Qt::LeftButton);
    rt::setSaveDialogHook(nullptr);
    g->ClearStrategy();
    rt::setOpenDialogHook([&](const rt::OpenDialogRequest&) { return path; });
    QTest::mouseClick(g->LoadBtn, Qt::LeftButton);
    rt::setOpenDialogHook(nullptr);
    ASSERT_EQ(g->RowCount(), 2);
    EXPECT_EQ(g->StrategyType(), "OCO");
    EXPECT_EQ(g->Rows[1]->price, 62.5);
    auto restored = open<TKx2GroupEntryFrm>("GroupEntry");
    restored->SetLayoutData(layout);
    EXPECT_EQ(restored->RowCount(), 2);
    EXPECT_EQ(restored->StrategyType(), "OCO");
    EXPECT_EQ(restored->MainPageCtrl->currentIndex(), 1);
    EXPECT_EQ(restored->Caption, "Enter Group");
    // The locks keep their values, a price of three decimals exactly; an account the user may
    // not use comes back with neither its text nor its lock.
    const struct {
        const char* account;
        bool restored;
    } accountsLocked[] = {{"A1", true}, {"ZZ9", false}};
    for (const auto& a : accountsLocked) {
        SCOPED_TRACE(a.account);
        auto locked = open<TKx2GroupEntryFrm>("GroupEntry");
        locked->SetSymbol("00005");
        locked->SetPrice(12.345);
        locked->SetQuantity(800);
        locked->AccountEdit->setText(a.account);
        for (QCheckBox* box : {locked->SymCheckBox, locked->PriceCheckBox, locked->QtyCheckBox,
                               locked->AcctCheckBox})
            box->setChecked(true);
        const QStringList items = rt::splitCommaText(GetString(locked->GetLayoutData()));
        EXPECT_TRUE(items.contains("Price=12.345")) << items.join(u'|').toStdString();
        EXPECT_TRUE(items.contains("ActivePage=Entry"));
        auto back = open<TKx2GroupEntryFrm>("GroupEntry");
        back->AccountEdit->clear();
        back->SetLayoutData(locked->GetLayoutData());
        EXPECT_EQ(back->Symbol(), "00005");
        EXPECT_TRUE(back->SymCheckBox->isChecked());
        EXPECT_EQ(back->PriceEntryEditM->GetValueWithoutWarn(), 12.345);
        EXPECT_TRUE(back->PriceCheckBox->isChecked());
        EXPECT_EQ(back->QuantityEditM->Value(), 800);
        EXPECT_EQ(back->AccountEdit->text(), a.restored ? a.account : "");
        EXPECT_EQ(back->AcctCheckBox->isChecked(), a.restored);
        EXPECT_EQ(back->MainPageCtrl->currentIndex(), 0);
    }

    // OCO of two rows: one list, one group id, sequence numbers, the stop after the link.
    g->ClearAfterSubmit = false;
    sent.clear();
    QTest::mouseClick(g->SendGroupBtn, Qt::LeftButton);
    const QStringList lines = adds();
    ASSERT_EQ(lines.size(), 2) << dialogs.texts().join('/').toStdString();
    const QString first = field(lines[0], 440), second = field(lines[1], 440);
    EXPECT_TRUE(first.startsWith("OCO:OCOGroup=") && first.endsWith(",SEQ=1")) << first.toStdString();
    EXPECT_EQ(second.section(';', 0, 0), first.chopped(1) + "2");
    EXPECT_EQ(word(lines[1], 40) & (OrderFlags::StopLimit | OrderFlags::StopUp),
              OrderFlags::StopLimit | OrderFlags::StopUp);
    EXPECT_EQ(field(lines[1], 486), "GroupForm");

    // OAO of one row: the order alone, without a link.
    g->GroupFlyGrid->SetSelection(g->Rows[1].get());
    g->deleteActionExecute();
    ASSERT_EQ(g->RowCount(), 1);
    g->SelectStrategyType("OAO");
    sent.clear();
    QTest::mouseClick(g->SendGroupBtn, Qt::LeftButton);
    ASSERT_EQ(adds().size(), 1);
    EXPECT_FALSE(field(adds()[0], 440).contains("OAO:"));
}

TEST_F(GlobalGroupTicketFixture, GroupStrategyFilesRefuseForeignRowsAndForgedFlags) {
    setUpWith("");
    TFieldStore store;
    store.iniHeadList(GroupStrategyFile::HeaderText());
    const QString good = "1,A1,00005,U1,,,,X,Normal,EnhancedStop,EOT,61.5,0,0,0,0,400,"
                         "-1,-1,0,n,n,n,n,n,n,n,n,n,y,2026/12/01,2026/12/01,09:30:00,"
                         "StrategyOrderEntry,OCO";
    const struct {
        QString line, error;
    } cases[] = {
        {good, ""},
        {QString(good).replace(",U1,", ",U9,"), "Load file failed:Not enough entitle."},
        {QString(good).replace("StrategyOrderEntry", "Other"),
         "Load file failed:File is not a strategy file."},
    };
    for (const auto& c : cases) {
        TGroupOrderInfo row;
        QString type, error;
        GroupStrategyFile::ParseStrategyRow(store, row, type, error, c.line, QDate(2026, 12, 18));
        EXPECT_EQ(error, c.error) << c.line.toStdString();
        if (!c.error.isEmpty())
            continue;
        EXPECT_EQ(type, "OCO");
        EXPECT_EQ(row.ActYearVal, QDate(2026, 12, 18));
        // All bits set in the file: only those a row can set survive.
        EXPECT_EQ(quint32(row.instruct), 0x1900BBFu);
        EXPECT_EQ(quint32(row.instruct1), 0x18000001u);
        EXPECT_TRUE(row.IsCompOrder);
    }
    // A store without names reads no row at all.
    TFieldStore unnamed;
    TGroupOrderInfo row;
    QString type, error;
    GroupStrategyFile::ParseStrategyRow(unnamed, row, type, error, good, QDate(2026, 12, 18));
    EXPECT_EQ(error, "Load file failed:Column count is zero.");
    EXPECT_TRUE(row.symbol.isEmpty());
}

// A whole file: CR LF lines and blank lines are read through; the first refused row ends the
// reading with its error and keeps the rows before it.
TEST_F(GlobalGroupTicketFixture, GroupStrategyFileReaderStopsAtTheFirstRefusedRow) {
    setUpWith("");
    const QString row = "%1,A1,00005,U1,,,,,Normal,EnhancedStop,EOT,61.5,0,0,0,0,400,0,0,0,"
                        "n,n,n,n,n,n,n,n,n,y,2026/12/18,2026/12/18,09:30:00,StrategyOrderEntry,OAO";
    const QString text = GroupStrategyFile::HeaderText() + "\r\n" + row.arg(1) + "\r\n" +
                         row.arg(2) + "\r\n" + QString(row.arg(3)).replace(",U1,", ",U9,") +
                         "\r\n" + row.arg(4) + "\r\n";
    const GroupStrategyFile::TStrategyRows read =
        GroupStrategyFile::ReadStrategyText(text, QDate(2026, 12, 18));
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[1]->tmpNum, "2");
    EXPECT_EQ(read.strategyType, "OAO");
    EXPECT_EQ(read.error, "Load file failed:Not enough entitle.");
    EXPECT_TRUE(GroupStrategyFile::ReadStrategyText("\r\n", QDate(2026, 12, 18)).rows.empty());
    EXPECT_FALSE(GroupStrategyFile::ReadStrategyText("\r\n", QDate(2026, 12, 18)).named);
    // A blank line is not a row: the reading stops there and keeps the rows before it; the
    // end of the last line is no blank line.
    const GroupStrategyFile::TStrategyRows blank = GroupStrategyFile::ReadStrategyText(
        GroupStrategyFile::HeaderText() + "\r\n" + row.arg(1) + "\r\n\r\n" + row.arg(2) + "\r\n",
        QDate(2026, 12, 18));
    ASSERT_EQ(blank.rows.size(), 1u);
    EXPECT_EQ(blank.error, "Load file failed:File is not a strategy file.");
    const GroupStrategyFile::TStrategyRows whole = GroupStrategyFile::ReadStrategyText(
        GroupStrategyFile::HeaderText() + "\r\n" + row.arg(1) + "\r\n" + row.arg(2) + "\r\n",
        QDate(2026, 12, 18));
    EXPECT_EQ(whole.rows.size(), 2u);
    EXPECT_TRUE(whole.error.isEmpty());
}

TEST_F(GlobalGroupTicketFixture, GroupEnhancedStopWithoutAReferencePriceIsRefused) {
    setUpWith("");
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    // A symbol the feed does not know: no last price and no previous close.
    g->SetSymbol("99999");
    g->SetAccount("A1");
    g->SetPrice(10);
    g->SetQuantity(100);
    g->sbtnBuyClick();
    g->StopCheckBox->click();
    g->StopPriceEdit->SetValue(9.5);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    EXPECT_FALSE(g->SubmitSingleOrder());
    EXPECT_TRUE(adds().isEmpty());
    EXPECT_TRUE(dialogs.texts().join('/').contains("No last price"));
}

TEST_F(GlobalGroupTicketFixture, GlobalCopiesReadWhatTheyCanAndClampTheRest) {
    setUpWith(kDeskSettings);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    entry(*t, "00005", "61.5", "0");  // its lot of 400 bounds the largest quantity
    struct Case {
        int f40, f489;
        QString algo;
        double qty;
        QString key;
        int level;  // the index of the level box the key shows
        int qtyShown;
        double price = 61.5;
    };
    // An auction order is AO without a price and ALO with one.
    const Case cases[] = {
        {0x200, 0, "", 400, "", -1, 400, 0},
        {0x200, 0, "", 400, "", -1, 400, 0.01},
        {0, 0x8000000, "MO:Level=12", 400, "IOWS", 0, 400},
        {0x80, 0x8000000, "MOS:Spread=abc", 400, "MOAggressive", 0, 400},
        {0, 0, "", 3e9, "", -1, 2100000000},
    };
    auto copy = [&](int side, double price, double qty, int f40, int f489, const QString& algo) {
        t->btnClearClick();
        TzubOrder order;
        orderOf(order, "00005", "SEHK", side, price, qty);
        order.instruction = f40;
        order.flags1 = f489;
        order.setAlgoCommand(algo);
        t->CopyOrder(order);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.algo.toStdString());
        copy(0, c.price, c.qty, c.f40, c.f489, c.algo);
        EXPECT_EQ(t->edtQty->Value(), c.qtyShown);
        EXPECT_EQ(t->cbAO->isChecked(), (c.f40 & 0x200) != 0 && c.price == 0);
        EXPECT_EQ(t->cbALO->isChecked(), (c.f40 & 0x200) != 0 && c.price > 0);
        if (c.key.isEmpty())
            continue;
        ASSERT_TRUE(t->cbGTC->isChecked());
        EXPECT_EQ(t->FOrderTypeKeys.value(t->cmbGTC->currentIndex()), c.key);
        QComboBox* level = c.key == "IOWS" ? t->cmbIOWSLevel : t->FMOLevelCombo;
        EXPECT_EQ(level->currentIndex(), c.level);
    }
    // A closing order of a bull and bear group brings its profit, loss and tolerance; the
    // group's main order leaves them 0.
    for (const char* trigger : {"0", "1"}) {
        SCOPED_TRACE(trigger);
        copy(1, 61.5, 400, 0, int(OrderFlags::ConditionText),
             QStringLiteral("BBO:BBOGroup=G1,TRIGGER=%1,STOPGAIN=63.5,STOPLOSS=60,TOLER=0.5;"
                            "OCO:OCOGroup=G1,SEQ=1")
                 .arg(trigger));
        EXPECT_EQ(t->FOrderTypeKeys.value(t->cmbGTC->currentIndex()), "Bull & Bear");
        const bool closing = *trigger == '0';
        EXPECT_EQ(t->edtProfit->GetValueWithoutWarn(), closing ? 63.5 : 0);
        EXPECT_EQ(t->edtLoss->GetValueWithoutWarn(), closing ? 60 : 0);
        EXPECT_EQ(t->edtLossToler->GetValueWithoutWarn(), closing ? 0.5 : 0);
    }
}

// A copy never takes what is locked, never submits from the side it presses, keeps the
// session and fractional choices only for a click in a price depth, and a bull-and-bear order
// comes back at its original price.
TEST_F(GlobalGroupTicketFixture, GlobalCopyKeepsTheLocksAndPressesTheCopiedSideWithoutSending) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "NOSUBMITCLICK", "Y");
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    int copyTargets = 0;
    TKx2FunctionRegistry::NoteCopyTarget = [&](TFrameKx2Base*, bool locked, const QString&) {
        ++copyTargets;
        TGlobalSelection::GetInstance().setValue(10003, locked ? "1" : "");
        return locked;
    };
    QStringList shown;
    kx2test::DialogAnswerer dialogs([&](const rt::DialogRequest& r) {
        shown << r.text;
        return int(rt::mrOk);
    });
    t->cmbMkt->setCurrentIndex(t->cmbMkt->findText("US Stocks"));
    entry(*t, "AAPL", "10", "0");
    ASSERT_FALSE(t->FFractionalCheck->isHidden());
    QTest::mouseClick(t->FFractionalCheck, Qt::LeftButton);
    t->cbAcct->setChecked(true);
    TzubOrder depth;
    depth.symbol = "AAPL";
    depth.account = "B2";
    depth.price = 10.05;
    depth.qty = 7;
    depth.copyFlags = 1 | 4;  // a sell click in a depth
    t->CopyOrder(depth);
    EXPECT_EQ(t->edtAcct->text(), "A1");
    EXPECT_EQ(shown, QStringList{"Order entry's Account is locked!"});
    EXPECT_EQ(copyTargets, 1);
    EXPECT_TRUE(t->btnSell->isChecked());
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(t->FCopying);
    EXPECT_DOUBLE_EQ(t->edtPrice->GetValueWithoutWarn(), 10.05);
    EXPECT_TRUE(t->FFractionalCheck->isChecked());
    // From the book: the choices go, the price follows the original of a bull-and-bear order.
    TzubOrder book;
    book.assign(depth);
    book.copyFlags = 0;
    book.account = "A1";
    book.setAlgoCommand("BBO:BBOGroup=G1,TRIGGER=0,STOPGAIN=1,STOPLOSS=1;OCO:OCOGroup=G2,SEQ=1");
    book.extraAttrs << "BBOOrigPx=9.8";
    t->CopyOrder(book);
    EXPECT_FALSE(t->FFractionalCheck->isChecked());
    EXPECT_DOUBLE_EQ(t->edtPrice->GetValueWithoutWarn(), 9.8);
    EXPECT_EQ(shown.size(), 1);
    // A symbol the ticket refuses ends the copy; the side buttons submit again afterwards.
    TzubOrder refused;
    refused.assign(book);
    refused.symbol = "AA|PL";
    refused.price = 12;
    t->CopyOrder(refused);
    EXPECT_FALSE(t->FCopying);
    EXPECT_DOUBLE_EQ(t->edtPrice->GetValueWithoutWarn(), 9.8);
    TKx2FunctionRegistry::NoteCopyTarget = nullptr;
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "NOSUBMITCLICK", "N");
}

// The change dialog's ticket shows the live order as it stands: its quantity held to what the
// edit can show, its reference unescaped, its side pressed and fixed, and the investor-id row
// only for an order that carries an id.
TEST_F(GlobalGroupTicketFixture, GlobalChangeEntryShowsTheOrderAsItStands) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    // The symbols' data is there before the dialog opens, as for an order in the book.
    auto first = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(first);
    for (const char* symbol : {"00005", "000001"}) {
        first->SetSymbol(symbol);
        live(symbol);
    }
    const struct {
        const char* symbol;
        const char* exchange;
        int side;
        double qty;
        const char* ccog;  // the order's CCOGInvestorID, empty for none
        int qtyShown;
        bool ccogShown;
    } cases[] = {
        {"00005", "SEHK", 0, 3e9, "", 2100000000, false},
        {"000001", "SZSE", 1, 300, "0087654321", 300, true},
        {"000001", "SZSE", 0, 200, "", 200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + c.ccog);
        auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
        ASSERT_TRUE(t);
        TzubOrder order;
        order.zubOrderNo = "GL7";
        order.symbol = c.symbol;
        order.account = "A1";
        order.exchange = c.exchange;
        order.side = c.side;
        order.price = 11.5;
        order.qty = c.qty;
        order.userRef = "a&#124;b&#44;c";
        order.extraAttrs << "Original=GlobalOrderEntryForm";
        if (*c.ccog)
            order.extraAttrs << QStringLiteral("CCOGInvestorID=") + c.ccog;
        t->LoadOrderForChange(order, 1);
        EXPECT_EQ(t->edtQty->Value(), c.qtyShown);
        EXPECT_EQ(t->edtRefID->text(), "a|b,c");
        EXPECT_EQ(t->btnBuy->isChecked(), c.side == 0);
        EXPECT_EQ(t->btnSell->isChecked(), c.side == 1);
        EXPECT_FALSE(t->btnBuy->isEnabled() || t->btnSell->isEnabled() || t->edtAcct->isEnabled());
        EXPECT_EQ(!t->cmbCCOGInvestorID->isHidden(), c.ccogShown);
        EXPECT_EQ(!t->lblCCOGInvestorID->isHidden(), c.ccogShown);
        if (c.ccogShown)
            EXPECT_EQ(t->cmbCCOGInvestorID->currentText(), c.ccog);
        EXPECT_TRUE(t->cmbBCAN->isHidden());
        EXPECT_TRUE(t->lblAcctName->text().startsWith("A1 [GL7]"));
        EXPECT_EQ(t->Order()->zubOrderNo, "GL7");
    }
}

// What Submit refuses or asks before it places: a fractional order worth less than the desk's
// minimum, and a time-to-send order for a market that is closed; only the bull-and-bear parent
// carries the smart quantity change.
TEST_F(GlobalGroupTicketFixture, GlobalSubmitChecksTheFractionalMinimumAndAClosedMarket) {
    setUpWith(kGlobalSettings + "FractionalTradeMinValue=50\n", {"AddOrderSmartQtyChg"});
    markets(kMarkets);
    TMarketStatusControl status;
    auto closed = std::make_unique<TMarketStatusObj>();
    closed->Market = "SEHK";
    closed->Status = 2;
    status.Markets.Add("SEHK", std::move(closed));
    TMarketStatusControl::SetInstance(&status);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    t->ClearAfterSubmit = false;
    // The answer to the closed market's question; every other box is agreed to.
    auto submit = [&](int answer) {
        sent.clear();
        kx2test::DialogAnswerer dialogs([answer](const rt::DialogRequest& r) {
            return r.text.contains("Market is closed") ? answer : int(rt::mrYes);
        });
        QTest::mouseClick(t->btnBuy, Qt::LeftButton);
        QTest::mouseClick(t->btnSubmit, Qt::LeftButton);
        return std::pair{adds(), dialogs.texts().join(" / ")};
    };
    t->cmbMkt->setCurrentIndex(t->cmbMkt->findText("US Stocks"));
    entry(*t, "AAPL", "10", "4.5");
    ASSERT_FALSE(t->FFractionalCheck->isHidden());
    QTest::mouseClick(t->FFractionalCheck, Qt::LeftButton);
    t->FFractionalModeCombo->setCurrentIndex(1);
    t->edtQty->setText("4.5");
    auto [small, smallText] = submit(int(rt::mrOk));
    EXPECT_TRUE(small.isEmpty());
    EXPECT_TRUE(smallText.contains("The minimum order value of fractional trade is 50, your "
                                   "order actual value is 45"))
        << smallText.toStdString();
    t->edtQty->setText("5");
    auto [enough, enoughText] = submit(int(rt::mrOk));
    ASSERT_EQ(enough.size(), 1) << enoughText.toStdString();
    EXPECT_EQ(word(enough[0], 492) & OrderFlags::SmartQtyChange, 0u);

    // A closed market asks only for an order that waits for its time to send.
    t->btnClearClick();
    t->cmbMkt->setCurrentIndex(t->cmbMkt->findText("HK Stocks"));
    entry(*t, "00005", "61.5", "400");
    auto [plain, plainText] = submit(int(rt::mrNo));
    EXPECT_EQ(plain.size(), 1) << plainText.toStdString();
    QTest::mouseClick(t->cbTimeToSent, Qt::LeftButton);
    ASSERT_TRUE(t->cbTimeToSent->isChecked());
    t->dtpTimeToSendTime->setTime(QTime(15, 0));
    auto [declined, declinedText] = submit(int(rt::mrNo));
    EXPECT_TRUE(declined.isEmpty());
    EXPECT_TRUE(declinedText.contains("Market is closed, continue?")) << declinedText.toStdString();
    auto [goOn, goOnText] = submit(int(rt::mrYes));
    EXPECT_EQ(goOn.size(), 1) << goOnText.toStdString();
    TMarketStatusControl::SetInstance(nullptr);
}

TEST_F(GlobalGroupTicketFixture, GlobalCopiesReadTimesClosingOrdersSessionsAndAmounts) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    auto copy = [&](const char* exchange, int f490, int f491, const QString& algo,
                    const QString& extra = {}) {
        t->btnClearClick();
        TzubOrder order;
        order.account = "A1";
        order.symbol = QString::fromLatin1(exchange) == "US" ? "ORCH" : "00005";
        order.exchange = QString::fromLatin1(exchange);
        order.side = 1;
        order.price = 61.5;
        order.qty = 400;
        order.flags1 = algo.isEmpty() ? 0 : int(OrderFlags::ConditionText);
        order.flags2 = f490;
        order.flags3 = f491;
        order.setAlgoCommand(algo);
        if (!extra.isEmpty())
            order.extraAttrs << extra;
        t->cmbMkt->setCurrentIndex(t->cmbMkt->findText(QString::fromLatin1(exchange) == "US" ? "US Stocks" : "HK Stocks"));
        t->CopyOrder(order);
    };
    // Time to send with its date and time; a date of another length hides the date.
    copy("SEHK", 0x4000, 0, "MOO:;TTS:ACTDATE=20261221,ACTTIME=101500");
    EXPECT_EQ(t->FOrderTypeKeys.value(t->cmbGTC->currentIndex()), "MOO");
    EXPECT_TRUE(t->cbTimeToSent->isChecked());
    EXPECT_EQ(t->dtpTimeToSentDate->date(), QDate(2026, 12, 21));
    EXPECT_FALSE(t->dtpTimeToSentDate->isHidden());
    EXPECT_EQ(t->dtpTimeToSendTime->time(), QTime(10, 15));
    copy("SEHK", 0, 0, "TTS:ACTDATE=2026122,ACTTIME=101500");
    EXPECT_TRUE(t->cbTimeToSent->isChecked());
    EXPECT_TRUE(t->dtpTimeToSentDate->isHidden());
    // An auction order known by its condition text alone.
    copy("SEHK", 0, 0, "MOC:");
    EXPECT_EQ(t->FOrderTypeKeys.value(t->cmbGTC->currentIndex()), "MOC");
    // No market's own list offers bull and bear: its closing order loads without it.
    copy("SEHK", 0, 0, "BBO:BBOGroup=G1,TRIGGER=0,STOPGAIN=63.5,STOPLOSS=60,TOLER=0.5;OCO:OCOGroup=G1,SEQ=1");
    EXPECT_FALSE(t->FOrderTypeKeys.contains("Bull & Bear"));
    EXPECT_FALSE(t->FOrderTypeKeys.contains("IOWS"));
    EXPECT_FALSE(t->cbGTC->isChecked());
    // A US session order and a fractional order by value.
    copy("US", 0, 0x200000, "");
    EXPECT_TRUE(t->FTradingSessionCheck->isChecked());
    EXPECT_EQ(t->FSessionID, "PostMarket");
    copy("US", 0, int(OrderFlags::Fractional), "", "NOTIONALAMT=70");
    EXPECT_TRUE(t->FFractionalCheck->isChecked());
    EXPECT_EQ(t->FFractionalModeCombo->currentIndex(), 0);
    EXPECT_EQ(t->FFractionalAmountEdit->doubleValue(), 70);
}

TEST_F(GlobalGroupTicketFixture, GroupRowsInsertGoBackAndCopyATwapOrder) {
    setUpWith("");
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    storeTwoBuyRows(*g);
    ASSERT_EQ(g->RowCount(), 2);
    // "<<" from a new entry shows the last row and stores nothing.
    g->SetSymbol("00700");
    QTest::mouseClick(g->Btn_PreOrder, Qt::LeftButton);
    EXPECT_EQ(g->CurrentRowKey, "2");
    EXPECT_EQ(g->Caption, "Enter Group - #2(2/2)");
    EXPECT_EQ(g->RowCount(), 2);
    QTest::mouseClick(g->Btn_PreOrder, Qt::LeftButton);
    QTest::mouseClick(g->Btn_PreOrder, Qt::LeftButton);  // at the first row: nothing
    EXPECT_EQ(g->CurrentRowKey, "1");
    // Insert on the first line: key 3 stands first, incomplete.
    g->SwitchPage(true);
    g->GroupFlyGrid->SetSelection(g->Rows[0].get());
    QTest::mouseClick(g->InsertBtn, Qt::LeftButton);
    ASSERT_EQ(g->RowCount(), 3);
    EXPECT_EQ(g->Rows[0]->tmpNum, "3");
    EXPECT_FALSE(g->Rows[0]->IsCompOrder);
    sent.clear();
    QTest::mouseClick(g->SendGroupBtn, Qt::LeftButton);
    EXPECT_TRUE(adds().isEmpty());
    EXPECT_TRUE(dialogs.texts().contains("Please fill all order first"));

    // A copied TWAP order comes back on its tab with its times and slices.
    const auto twap = twapBySlices(1);
    g->AddActionExecute();
    g->CopyOrder(*twap);
    EXPECT_EQ(g->SelectionPageControl->currentIndex(), 4);
    EXPECT_EQ(g->StartTimePickerTWAP->time(), QTime(10, 0));
    EXPECT_EQ(g->EndTimePickerTWAP->time(), QTime(11, 0));
    EXPECT_TRUE(g->rbSlices->isChecked());
    EXPECT_EQ(g->seSlices->value(), 5);
    // A copy presses no side: the user chooses it.
    EXPECT_FALSE(g->sbtnSell->isChecked() || g->sbtnBuy->isChecked());
}

// Copies fill a new entry only; what they carry comes back on its tab, and a type or a size
// the ticket cannot take is left out or clamped.
TEST_F(GlobalGroupTicketFixture, GroupCopiesFillANewEntryWithTheirOptions) {
    accounts.configure("");
    accounts.model->add(QStringLiteral("A1"));
    QStringList codes = kTicketEntitlements;
    codes.removeAll("OEFAK");
    accounts.env.session->grant(codes);
    kx2test::connectSimulatedFeed(mds, client, mgr);
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    struct Case {
        const char* name;
        int f40, f489;
        QString algo, expiry;
        double qty, price1;
        std::function<void()> check;
    };
    const auto stopKey = [&] { return g->StopTypeKeys.value(g->TypeComboBox->currentIndex()); };
    const auto tillKey = [&] { return g->GoodTillKeys.value(g->GTTypeComboBox->currentIndex()); };
    const Case cases[] = {
        {"FAK not entitled", 0x80, 0, "", "", 400, 0, [&] {
             EXPECT_EQ(g->GenerRadioGroup->currentIndex(), -1);
             TzubOrder built;
             g->BuildOrder(built);
             EXPECT_EQ(quint32(built.instruction) & 0x39Fu, 0u);
         }},
        {"too large", 0, 0, "", "", 3e9, 0,
         [&] { EXPECT_EQ(g->QuantityEditM->Value(), 2100000000); }},
        {"up trigger", 0x800 | 0x800000, 0, "", "", 400, 62, [&] {
             EXPECT_EQ(g->SelectionPageControl->currentIndex(), 1);
             EXPECT_TRUE(g->StopCheckBox->isChecked());
             EXPECT_EQ(stopKey(), "UpTrigger");
             EXPECT_DOUBLE_EQ(g->StopPriceEdit->GetValueWithoutWarn(), 62);
         }},
        {"TWAP by interval", 0, 0x18000001, "TWAP:ACTTIME=100000,ENDTime=110000,TYPE=0,INTERVAL=5",
         "", 400, 0, [&] {
             EXPECT_EQ(g->SelectionPageControl->currentIndex(), 4);
             EXPECT_EQ(g->StartTimePickerTWAP->time(), QTime(10, 0));
             EXPECT_EQ(g->EndTimePickerTWAP->time(), QTime(11, 0));
             EXPECT_TRUE(g->rbTimeInteval->isChecked());
             EXPECT_EQ(g->seTimeInteval->value(), 5);
         }},
        {"GTD", 0x100000, 0, "", "2026/12/24", 400, 0, [&] {
             EXPECT_EQ(g->SelectionPageControl->currentIndex(), 2);
             EXPECT_TRUE(g->GTCheckBox->isChecked());
             EXPECT_EQ(tillKey(), "GTD");
             EXPECT_EQ(g->GTPicker->date(), QDate(2026, 12, 24));
         }},
        {"GTC", 0x100000, 0, "", "", 400, 0, [&] {
             EXPECT_TRUE(g->GTCheckBox->isChecked());
             EXPECT_EQ(tillKey(), "GTC");
         }},
        {"trailing enhanced stop with a time to send", 0, 0x8000000,
         "STOP:ACTUP=63,EXEUP=63,TOLER=2,TRAIL=TRUE,STEP=0.5,ACTDATE=20261221,ACTTIME=093000", "",
         400, 0, [&] {
             EXPECT_EQ(g->SelectionPageControl->currentIndex(), 1);
             EXPECT_EQ(stopKey(), "EnhancedStop");
             EXPECT_DOUBLE_EQ(g->StopPriceEdit->GetValueWithoutWarn(), 63);
             EXPECT_EQ(g->TolerQtyEdit->Value(), 2);
             EXPECT_TRUE(g->TrailStopCheckBox->isChecked());
             EXPECT_DOUBLE_EQ(g->StepPriceEdit->GetValueWithoutWarn(), 0.5);
             EXPECT_TRUE(g->ActOrderCheckBox->isChecked());
             EXPECT_EQ(g->ActYearPicker->date(), QDate(2026, 12, 21));
             EXPECT_EQ(g->ActTimePicker->time(), QTime(9, 30));
         }},
    };
    const auto copy = [&](const QString& symbol, double price, double qty) {
        auto order = std::make_unique<TzubOrder>();
        order->symbol = symbol;
        order->account = "A1";
        order->price = price;
        order->qty = qty;
        return order;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->ClearBtnClick();
        auto order = copy("00005", 61.5, c.qty);
        order->instruction = c.f40;
        order->flags1 = c.f489;
        order->setAlgoCommand(c.algo);
        order->setExpiryDate(c.expiry);
        order->price1 = c.price1;
        g->CopyOrder(*order);
        EXPECT_EQ(g->Symbol(), "00005");
        c.check();
    }
    // A locked symbol takes only its own orders.
    g->ClearBtnClick();
    g->SetSymbol("00005");
    g->SymCheckBox->setChecked(true);
    g->CopyOrder(*copy("00700", 402.2, 100));
    EXPECT_EQ(g->Symbol(), "00005");
    EXPECT_EQ(g->QuantityEditM->Value(), 0);
    g->CopyOrder(*copy("00005", 61.5, 400));
    EXPECT_DOUBLE_EQ(g->PriceEntryEditM->GetValueWithoutWarn(), 61.5);
    EXPECT_EQ(g->QuantityEditM->Value(), 400);
    // While a stored row is shown a copy changes nothing.
    g->sbtnBuyClick();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    QTest::mouseClick(g->Btn_NextOrder, Qt::LeftButton);
    QTest::mouseClick(g->Btn_PreOrder, Qt::LeftButton);
    ASSERT_EQ(g->CurrentRowKey, "1");
    g->CopyOrder(*copy("00005", 70, 900));
    EXPECT_EQ(g->QuantityEditM->Value(), 400);
}

// The enhanced stop's limit is its stop moved by the tolerance in ticks of the stop's own
// table, again as the tolerance is typed; an activation date in the past becomes today and
// the entry's symbol reaches the views that follow it.
TEST_F(GlobalGroupTicketFixture, GroupEnhancedStopLimitCountsTicksOfItsTable) {
    setUpWith("");
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    g->SetSymbol("5");
    EXPECT_EQ(g->Symbol(), "00005");
    EXPECT_EQ(TGlobalSelection::GetInstance().getValue(0), "00005");
    live("00005");
    g->SetSymbol("00005");
    TSpreadTable table = TSpreadTable::CreateWithTable("T", "100000,0.01");
    g->StopPriceEdit->SetSpread(&table);
    g->SelectionPageControl->setCurrentIndex(1);
    g->StopCheckBox->click();
    ASSERT_EQ(g->StopTypeKeys.value(g->TypeComboBox->currentIndex()), "EnhancedStop");
    g->StopPriceEdit->SetValue(10);
    g->TolerQtyEdit->SetValue(2);
    g->sbtnBuyClick();
    EXPECT_DOUBLE_EQ(g->PriceEntryEditM->GetValueWithoutWarn(), 10.02);
    g->sbtnSellClick();
    EXPECT_DOUBLE_EQ(g->PriceEntryEditM->GetValueWithoutWarn(), 9.98);
    g->TolerQtyEdit->setFocus();
    g->TolerQtyEdit->selectAll();
    QTest::keyClicks(g->TolerQtyEdit, "3");
    EXPECT_DOUBLE_EQ(g->PriceEntryEditM->GetValueWithoutWarn(), 9.97);
    g->StopPriceEdit->SetSpread(nullptr);

    g->ActOrderCheckBox->setChecked(true);
    g->ActYearPicker->setDate(QDate(2026, 12, 10));
    EXPECT_EQ(g->ActYearPicker->date(), QDate(2026, 12, 18));
}

// Enter walks the group ticket's fields: symbol, price, quantity, account and round again;
// with the other fields locked a side is pressed. The quantity is grouped as it is typed and
// a typed account becomes the selected one.
TEST_F(GlobalGroupTicketFixture, GroupEnterWalksTheEntryAndPressesASide) {
    setUpWith("");
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    g->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(g.get()));
    QWidget* symbol = g->SymComboBox->lineEdit();
    symbol->setFocus();
    QTest::keyClicks(symbol, "5#");
    EXPECT_EQ(g->SymComboBox->currentText(), "5");
    QTest::keyClick(symbol, Qt::Key_Return);
    EXPECT_EQ(g->Symbol(), "00005");
    EXPECT_TRUE(g->PriceEntryEditM->hasFocus());
    QTest::keyClick(g->PriceEntryEditM, Qt::Key_Return);
    ASSERT_TRUE(g->QuantityEditM->hasFocus());
    g->QuantityEditM->selectAll();
    QTest::keyClicks(g->QuantityEditM, "12345");
    EXPECT_EQ(g->QuantityEditM->text(), "12,345");
    EXPECT_EQ(g->QuantityEditM->cursorPosition(), 6);
    QTest::keyClick(g->QuantityEditM, Qt::Key_Return);
    ASSERT_TRUE(g->AccountEdit->hasFocus());
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    QTest::keyClicks(g->AccountEdit, "A1");
    QTest::keyClick(g->AccountEdit, Qt::Key_Return);
    EXPECT_EQ(TGlobalSelection::GetInstance().getValue(10), "A1");
    EXPECT_EQ(g->AcctNameLbl->text(), "Chan Tai Man");
    EXPECT_TRUE(g->SymComboBox->lineEdit()->hasFocus() || g->SymComboBox->hasFocus());
    // Every field locked: Enter from the account presses Buy and Submit takes the focus.
    for (QCheckBox* lock : {g->SymCheckBox, g->PriceCheckBox, g->QtyCheckBox})
        lock->setChecked(true);
    g->AccountEdit->setFocus();
    QTest::keyClick(g->AccountEdit, Qt::Key_Return);
    EXPECT_TRUE(g->sbtnBuy->isChecked());
    EXPECT_TRUE(g->SubmitBtn->hasFocus());
}

// The group ticket's code box drops down the group of the code's underlying, as the stock
// ticket's does: "HSI" is asked at creation and held until complete, an index future lists
// the index's members, another underlying asks for its own group, and a ticket closed while
// a group is on its way stops waiting for it.
TEST_F(GlobalGroupTicketFixture, GroupSymbolDropDownListsTheUnderlyingsGroup) {
    const QStringList members{"00005", "00700", "00939", "02800"};
    const QStringList china{"00939", "01398", "03988"};
    mds.setGroup(QStringLiteral("HSI"), members);
    mds.setGroup(QStringLiteral("HHI"), china);
    // The set-up's group comes in pages: the ticket must hold it past the first.
    mds.groupPageSize = 3;
    setUpWith("");
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    TSymbolHistoryEdit* box = g->SymComboBox;
    auto items = [box] {
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        return shown;
    };
    TsubList* asked = mgr->listOf(QStringLiteral("HSI"), false);
    ASSERT_NE(asked, nullptr) << "the group is asked for before any drop-down";
    ASSERT_TRUE(kx2test::waitUntil([&] { return asked->state == 1; }));
    EXPECT_EQ(asked->Count(), int(members.size()));
    EXPECT_EQ(asked->completeCount(), 0) << "the ticket holds the group only until it is complete";
    EXPECT_NE(items(), members);

    struct Case {
        const char* typed;
        QStringList listed;
    };
    for (const Case& c : {Case{"HSIZ4", members}, Case{"HHIZ4", china}, Case{"HSIZ4", members}}) {
        box->setEditText(QString::fromLatin1(c.typed));
        QTest::keyClick(box, Qt::Key_F4);
        ASSERT_TRUE(box->view()->isVisible()) << c.typed;
        EXPECT_TRUE(kx2test::waitUntil([&] { return items() == c.listed; }))
            << c.typed << ": " << items().join(u' ').toStdString();
        EXPECT_EQ(box->currentText(), QString::fromLatin1(c.typed));
        box->hidePopup();
    }
    EXPECT_EQ(mgr->listOf(QStringLiteral("HSI"), false), asked) << "a kept group is not asked again";

    box->setEditText(QStringLiteral("XYZ12"));
    QTest::keyClick(box, Qt::Key_F4);
    box->hidePopup();
    TsubList* unknown = mgr->listOf(QStringLiteral("XYZ"), false);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->completeCount(), 1);
    g.reset();
    EXPECT_EQ(unknown->completeCount(), 0);
}

// The Algo tab takes the desk's preset aggressiveness and fixes it; a level outside 1 to 5 is
// no preset and the dealer picks, from Level 1. Choosing the strategy puts the preset back.
TEST_F(GlobalGroupTicketFixture, GroupAlgoTabTakesThePresetAggressiveness) {
    struct Case {
        const char* mode;
        int index;
        bool enabled;
    } const cases[] = {{"3", 2, false}, {"7", 0, true}, {"", 0, true}, {"x", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        accounts.configure(QByteArray("AlgoExecutionMode=") + c.mode + "\n");
        accounts.env.session->grant(kTicketEntitlements);
        auto g = open<TKx2GroupEntryFrm>("GroupEntry");
        ASSERT_TRUE(g);
        g->SelectionPageControl->setCurrentIndex(3);
        EXPECT_EQ(g->cbstragegy->currentText(), "VWAP");
        EXPECT_EQ(g->cbglv->currentIndex(), c.index);
        EXPECT_EQ(g->cbglv->isEnabled(), c.enabled);
        g->cbglv->setCurrentIndex(4);
        g->cbstragegy->activated(0);
        EXPECT_EQ(g->cbglv->currentIndex(), c.enabled ? 0 : c.index);
        TzubOrder order;
        g->BuildOrder(order);
        EXPECT_TRUE(order.algoCommand().startsWith(QStringLiteral("VWAP:AGGR=%1,").arg(c.index + 1)))
            << order.algoCommand().toStdString();
        g->SelectionPageControl->setCurrentIndex(0);
    }
}

// The option tabs follow the entitlements: without the enhanced stop the Stop tab offers the
// four stop-loss types and no tolerance or trailing; without either stop, or the algorithms,
// their tabs are gone and nothing of theirs reaches an order.
TEST_F(GlobalGroupTicketFixture, GroupOptionTabsFollowTheEntitlements) {
    struct Case {
        QStringList withheld;
        QStringList stopTypes;
        bool stopTab, algoTab, twapTab;
    } const cases[] = {
        // Grants only add up within a session: each case withholds less than the one before.
        {{"OEEnhancedStop", "OEStopL", "AlgoTabOrderEntry", "TWAPTabOrderEntry"}, {}, false,
         false, false},
        {{"OEEnhancedStop"}, {"StopLoss", "AutoTrigger", "UpTrigger", "DownTrigger"}, true, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withheld.join(u',').toStdString());
        accounts.configure("");
        QStringList codes = kTicketEntitlements;
        for (const QString& code : c.withheld)
            codes.removeAll(code);
        accounts.env.session->grant(codes);
        auto g = open<TKx2GroupEntryFrm>("GroupEntry");
        ASSERT_TRUE(g);
        EXPECT_EQ(g->StopTypeKeys, c.stopTypes);
        EXPECT_EQ(g->TolerQtyEdit->isHidden(), !c.stopTypes.contains("EnhancedStop"));
        EXPECT_EQ(g->TrailStopCheckBox->isHidden(), !c.stopTypes.contains("EnhancedStop"));
        const bool shown[] = {c.stopTab, c.algoTab, c.twapTab};
        const int tabs[] = {1, 3, 4};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g->SelectionPageControl->isTabVisible(tabs[i]), shown[i]) << tabs[i];
            EXPECT_EQ(g->SelectionPageControl->widget(tabs[i])->isEnabled(), shown[i]) << tabs[i];
        }
    }
}

// At its default size the ticket shows every caption of its button row whole, and the names
// of the symbol and the account beside their entries.
TEST_F(GlobalGroupTicketFixture, GroupButtonRowAndNamesFitTheDefaultSize) {
    setUpWith("");
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    g->resize(g->GetDefaultSize().size());
    g->SetAccount("A1");
    g->SymNamelbl->setText("HARBOUR BANK HLDGS");
    QCoreApplication::processEvents();
    for (QLabel* name : {g->SymNamelbl, g->AcctNameLbl}) {
        SCOPED_TRACE(name->text().toStdString());
        EXPECT_GE(name->width(), name->fontMetrics().horizontalAdvance(name->text()));
        EXPECT_LE(name->geometry().right(), g->width());
    }
    for (QPushButton* b : {g->sbtnBuy, g->sbtnSell, g->SubmitBtn, g->ClearBtn, g->Btn_PreOrder,
                           g->Btn_NextOrder, g->GroupBtn}) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8);
        EXPECT_LE(b->geometry().right(), g->width());
    }
}

// With GTDOrderFilterOption a good-till order is a plain limit order: the order type goes back
// to Normal and is fixed, manual and activation are taken away, a stop only on the Hong Kong
// exchanges and never an enhanced one; End of Today gives everything back, Enhanced Stop first.
TEST_F(GlobalGroupTicketFixture, GroupGoodTillFilterKeepsAGoodTillOrderPlain) {
    setUpWith("GTDOrderFilterOption=Y\n");
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    struct Case {
        const char* symbol;
        bool stopStays;
    } const cases[] = {{"000001", false}, {"00005", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        g->SetSymbol(c.symbol);
        live(c.symbol);
        g->SetSymbol(c.symbol);
        g->GenerRadioGroup->button(g->OrderTypeKeys.indexOf("FAK"))->click();
        ASSERT_EQ(g->OrderTypeKeys.value(g->GenerRadioGroup->currentIndex()), "FAK");
        g->ManuCheckBox->setChecked(true);
        g->SelectionPageControl->setCurrentIndex(1);
        g->StopCheckBox->click();
        g->TypeComboBox->setCurrentIndex(g->StopTypeKeys.indexOf("UpTrigger"));
        g->StopPriceEdit->SetValue(62);
        g->SelectionPageControl->setCurrentIndex(2);
        g->GTCheckBox->click();
        g->GTTypeComboBox->setCurrentIndex(g->GoodTillKeys.indexOf("GTW"));
        EXPECT_EQ(g->GenerRadioGroup->currentIndex(), 0);
        EXPECT_FALSE(g->GenerRadioGroup->isEnabled());
        EXPECT_FALSE(g->ManuCheckBox->isChecked() || g->ManuCheckBox->isEnabled());
        EXPECT_FALSE(g->ActOrderCheckBox->isEnabled());
        EXPECT_EQ(g->StopCheckBox->isChecked(), c.stopStays);
        EXPECT_EQ(g->StopCheckBox->isEnabled(), c.stopStays);
        EXPECT_FALSE(g->StopTypeKeys.contains("EnhancedStop"));
        EXPECT_TRUE(g->TolerQtyEdit->isHidden() && g->TrailStopCheckBox->isHidden());
        // The stop type chosen stays chosen by its key, its price as typed.
        EXPECT_EQ(g->StopTypeKeys.value(g->TypeComboBox->currentIndex()), "UpTrigger");
        if (c.stopStays)
            EXPECT_DOUBLE_EQ(g->StopPriceEdit->GetValueWithoutWarn(), 62);
        g->GTTypeComboBox->setCurrentIndex(0);
        EXPECT_TRUE(g->GenerRadioGroup->isEnabled() && g->ManuCheckBox->isEnabled() &&
                    g->StopCheckBox->isEnabled() && g->ActOrderCheckBox->isEnabled());
        EXPECT_EQ(g->StopTypeKeys.value(0), "EnhancedStop");
        EXPECT_EQ(g->TypeComboBox->itemText(0), "Enhanced Stop");
        EXPECT_FALSE(g->TolerQtyEdit->isHidden());
        EXPECT_EQ(g->StopTypeKeys.value(g->TypeComboBox->currentIndex()), "UpTrigger");
        g->ClearBtnClick();
    }
}

// An internet client's ticket keeps its own account through Clear and shows the neutral
// colour again; a side's colour set while another shows changes nothing until that side is
// pressed.
TEST_F(GlobalGroupTicketFixture, GroupClearKeepsAFixedAccountAndTheSideColoursWaitTheirTurn) {
    setUpWith("");
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    g->SetAccount("A1");
    EXPECT_FALSE(g->AccountEdit->isEnabled() || g->AcctCheckBox->isEnabled());
    EXPECT_TRUE(g->ManuCheckBox->isHidden());
    g->ProcessActivateEvent(g.get());
    const rt::TColor neutral = g->NeutralColor;
    g->SetBuyColor(0x00112233);
    EXPECT_EQ(g->ShownColor(), neutral);
    g->sbtnBuyClick();
    EXPECT_EQ(g->ShownColor(), rt::TColor(0x00112233));
    g->SetSellColor(0x00445566);
    g->SetNeutralColor(0x00778899);
    EXPECT_EQ(g->ShownColor(), rt::TColor(0x00112233));
    g->SetBuyColor(0x00111111);
    EXPECT_EQ(g->ShownColor(), rt::TColor(0x00111111));
    g->SetSymbol("00005");
    g->SetQuantity(400);
    g->ClearBtnClick();
    EXPECT_EQ(g->AccountEdit->text(), "A1");
    EXPECT_EQ(g->Symbol(), "");
    EXPECT_EQ(g->QuantityEditM->Value(), 0);
    EXPECT_EQ(g->ShownColor(), rt::TColor(0x00778899));
    // A desk ticket's account goes with Clear.
    TKx2ApplicationProfile::GetInstance().Mode = 0;
    auto desk = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(desk);
    desk->SetAccount("A1");
    EXPECT_TRUE(desk->AccountEdit->isEnabled());
    desk->ClearBtnClick();
    EXPECT_EQ(desk->AccountEdit->text(), "");
}

// The change dialog shows the order as placed, in its side's colour: only the price, the stop
// values and the quantity can change, the buttons it does not offer are gone, and moving
// between the option tabs keeps the order's options.
TEST_F(GlobalGroupTicketFixture, GroupChangeDialogShowsTheOrderInItsSidesColour) {
    setUpWith("");
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    config.StoreIniValue("Preference", "Color", "GroupChange");
    config.StoreIniValue("GroupChange", "coSellColorBground", "12632319");  // 0xC0C0FF as BGR
    config.StoreIniValue("GroupChange", "coBuyColorBground", "16761024");
    TzubOrder placed;
    placed.symbol = "00005";
    placed.account = "A1";
    placed.side = 1;
    placed.price = 61.5;
    placed.qty = 800;
    placed.price1 = 62;
    placed.instruction = int(0x800 | 0x800000);
    placed.zubOrderNo = "GR1";
    placed.extraAttrs << "Original=GroupForm";
    TzubOrder changed;
    std::unique_ptr<TChangeGroupOrderForm> form(TChangeGroupOrderForm::MakeForOrder(
        placed, 1, false, nullptr, [&](QObject*, TzubOrder* o) {
            changed.assign(*o);
            return true;
        }));
    ASSERT_TRUE(form);
    form->show();
    TKx2GroupEntryFrm* g = form->FGroupEntry;
    EXPECT_TRUE(g->InChangeDialog);
    EXPECT_TRUE(g->sbtnSell->isChecked());
    EXPECT_EQ(g->ShownColor(), rt::TColor(12632319));
    for (QWidget* w : std::initializer_list<QWidget*>{g->ClearBtn, g->sbtnBuy, g->sbtnSell,
                                                      g->GroupBtn, g->Btn_PreOrder,
                                                      g->Btn_NextOrder})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{g->SymComboBox, g->AccountEdit,
                                                      g->GenerRadioGroup, g->StopCheckBox,
                                                      g->TypeComboBox, g->GTCheckBox, g->cbglv})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(g->PriceEntryEditM->isEnabled() && g->QuantityEditM->isEnabled() &&
                g->StopPriceEdit->isEnabled());
    EXPECT_EQ(g->SelectionPageControl->currentIndex(), 1);
    if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
        form->grab().save(QDir(dirName).filePath("group-change.png"));
    // The scheme names only the two side colours: the controls keep their plain colours, so
    // Submit, the lock boxes and the focused quantity are not filled black.
    QCoreApplication::processEvents();
    const auto darkShare = [](QWidget* w) {
        const QImage image = w->grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 40;
        return double(dark) / std::max(1, int(image.width() * image.height()));
    };
    for (QWidget* w : std::initializer_list<QWidget*>{g->SubmitBtn, g->PriceCheckBox,
                                                      g->QtyCheckBox, g->QuantityEditM,
                                                      g->StopCheckBox})
        EXPECT_LT(darkShare(w), 0.2) << w->objectName().toStdString();
    g->SelectionPageControl->setCurrentIndex(3);
    g->SelectionPageControl->setCurrentIndex(1);
    EXPECT_TRUE(g->StopCheckBox->isChecked());
    EXPECT_DOUBLE_EQ(g->StopPriceEdit->GetValueWithoutWarn(), 62);
    g->QuantityEditM->SetValue(600);
    g->StopPriceEdit->SetValue(62.5);
    g->SubmitBtnClick();
    EXPECT_EQ(changed.zubOrderNo, "GR1");
    EXPECT_EQ(changed.qty, 600);
    EXPECT_DOUBLE_EQ(changed.price1, 62.5);
    // A TWAP buy: on its tab in the buy colour, its schedule and its price fixed.
    const auto twap = twapBySlices(0);
    std::unique_ptr<TChangeGroupOrderForm> algo(
        TChangeGroupOrderForm::MakeForOrder(*twap, 0, false, nullptr));
    TKx2GroupEntryFrm* t = algo->FGroupEntry;
    EXPECT_EQ(t->SelectionPageControl->currentIndex(), 4);
    EXPECT_EQ(t->seSlices->value(), 5);
    EXPECT_TRUE(t->sbtnBuy->isChecked());
    EXPECT_EQ(t->ShownColor(), rt::TColor(16761024));
    EXPECT_FALSE(t->PriceEntryEditM->isEnabled() || t->StartTimePickerTWAP->isEnabled() ||
                 t->seSlices->isEnabled());
    config.StoreIniValue("Preference", "Color", "");
}

// Enter and Tab walk the entry chain as the dealer types; the keypad of the Qux desks moves
// both ways and typed "+" and "-" never reach the fields.
TEST_F(GlobalGroupTicketFixture, GlobalEnterAndTabWalkTheEntryChain) {
    setUpWith(kGlobalSettings + "positionView=qux\n");
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    t->ClearAfterSubmit = false;
    QApplication::setActiveWindow(t.get());
    entry(*t, "00005", "61.5", "400");
    QWidget* symbol = t->edtSymbol;
    const struct {
        const char* name;
        QWidget* from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QWidget* to;
    } cases[] = {
        {"account enter", t->edtAcct, Qt::Key_Return, Qt::NoModifier, symbol},
        {"symbol tab", t->edtSymbol->lineEdit(), Qt::Key_Tab, Qt::NoModifier, t->edtPrice},
        {"price tab", t->edtPrice, Qt::Key_Tab, Qt::NoModifier, t->edtQty},
        {"quantity skips the reserve", t->edtQty, Qt::Key_Return, Qt::NoModifier, t->edtRefID},
        {"reference", t->edtRefID, Qt::Key_Return, Qt::NoModifier, t->cmbRoute},
        {"route goes to submit", t->cmbRoute, Qt::Key_Return, Qt::NoModifier, t->btnSubmit},
        {"keypad plus", t->edtAcct, Qt::Key_Plus, Qt::KeypadModifier, symbol},
        {"keypad minus from the price", t->edtPrice, Qt::Key_Minus, Qt::KeypadModifier, symbol},
        {"keypad minus from the reference", t->edtRefID, Qt::Key_Minus, Qt::KeypadModifier, t->edtQty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.from->setFocus();
        QTest::keyClick(c.from, c.key, c.mods);
        QWidget* focus = QApplication::focusWidget();
        // The symbol box takes the focus into its own line edit.
        EXPECT_TRUE(focus && (focus == c.to || c.to->isAncestorOf(focus)))
            << (focus ? focus->objectName().toStdString() : "none");
    }
    // A typed "+" is not the keypad's: it moves nothing and enters nothing.
    t->edtAcct->setFocus();
    QTest::keyClick(t->edtAcct, Qt::Key_Plus);
    EXPECT_EQ(t->edtAcct->text(), "A1");
    EXPECT_EQ(QApplication::focusWidget(), t->edtAcct);
    // Ctrl+Enter in the price places the order.
    QTest::mouseClick(t->btnBuy, Qt::LeftButton);
    sent.clear();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    t->edtPrice->setFocus();
    QTest::keyClick(t->edtPrice, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(adds().size(), 1) << dialogs.texts().join('/').toStdString();
    EXPECT_EQ(field(adds()[0], 4), "400");
}

// The position shortcuts need the symbol locked; the sellable quantity comes from the
// account's portfolio, and a preset key unlocks the quantity it fills.
TEST_F(GlobalGroupTicketFixture, GlobalPositionShortcutsCopyAndSellTheHolding) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    TRecordPortfolioList portfolios;
    portfolios.CurrentAccountOnly = false;
    TPortfolioList::SetInstance(&portfolios);
    TzubOrder order;
    order.zubOrderNo = "GX1";
    order.symbol = "00005";
    order.account = "A1";
    order.user = "U1";
    order.side = 0;
    order.qty = order.fillQty = 2000;
    order.price = 61.5;
    order.status = 3;
    TexchOrder exch;
    exch.orderNo = "EGX1";
    exch.zubOrderNo = "GX1";
    exch.symbol = "00005";
    exch.account = "A1";
    exch.side = 0;
    TzubTrade trade;
    trade.tradeNo = "TGX1";
    trade.exchNo = "EGX1";
    trade.orderNo = "GX1";
    trade.symbol = "00005";
    trade.account = "A1";
    trade.side = 0;
    trade.fillQty = 2000;
    trade.fillPrice = 61.5;
    trade.status = 3;
    portfolios.OnOrder(&order);
    portfolios.OnExchOrder(&exch);
    portfolios.OnTrade(&trade);
    {
        auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
        ASSERT_TRUE(t);
        entry(*t, "00005", "61.5", "400");
        EXPECT_EQ(t->GetPositionQty("A1", "00005"), 2000);
        // Without the symbol lock the copy does nothing.
        t->Action("KeyCopyPosition")->Execute();
        EXPECT_EQ(t->edtQty->Value(), 400);
        EXPECT_EQ(t->FSide, 0);
        t->cbSymbol->setChecked(true);
        t->cbQty->setChecked(true);
        t->Action("KeyCopyPosition")->Execute();
        EXPECT_EQ(t->edtQty->Value(), 2000);
        EXPECT_FALSE(t->cbQty->isChecked());
        EXPECT_EQ(t->FSide, 2);

        // A preset key unlocks the quantity and plays its preset, two lots of 400.
        const rt::TShortCut f9 = rt::TextToShortCut("F9");
        t->edtQty->Rules().PerSizeChecked = true;
        t->edtQty->Rules().PresetTexts = QStringList{"1501=2"};
        t->edtQty->SetShortcutMap("1501", f9, true);
        t->Action("keyQty1")->SetShortCut(f9);
        t->cbQty->setChecked(true);
        t->Action("keyQty1")->Execute();
        EXPECT_FALSE(t->cbQty->isChecked());
        EXPECT_EQ(t->edtQty->Value(), 800);

        // Sell all: the account locked too, the whole holding at the bid in one order.
        t->cbAcct->setChecked(true);
        sent.clear();
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
        t->Action("KeySellAllPosition")->Execute();
        const QStringList lines = adds();
        ASSERT_EQ(lines.size(), 1) << dialogs.texts().join('/').toStdString();
        EXPECT_EQ(field(lines[0], 11), "1");
        EXPECT_EQ(field(lines[0], 4), "2000");
        EXPECT_EQ(field(lines[0], 3).toDouble(), 61.45);
    }
    TPortfolioList::SetInstance(nullptr);
    // The position's price listens to the feed's item; both go with the test.
    TPriceClass::ClearRegistry();
}

// The BCAN typed on the home market is held to the lengths of BCANDigit; the fractional hint
// shows while the icon is pressed and goes by itself after 15 seconds.
TEST_F(GlobalGroupTicketFixture, GlobalBcanLengthsAndTheFractionalHint) {
    setUpWith(kGlobalSettings + "BCANDigit=6.2\n", {"OEHKIDR"});
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    entry(*t, "00005", "61.5", "400");
    ASSERT_FALSE(t->FBCANEdit->isHidden());
    t->FBCANUpdateCheck->setChecked(true);
    const struct {
        const char* text;
        bool ok;
    } cases[] = {{"12", true},        {"123", false},       {"123456.12", true},
                 {"1234567.1", false}, {"12.123", false},   {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
        t->FBCANEdit->setText(c.text);
        EXPECT_EQ(t->CheckBCANLength(), c.ok);
        EXPECT_EQ(dialogs.texts().contains("The length of BCAN is invalid"), !c.ok);
    }
    // The hint on the US fractional row.
    t->cmbMkt->setCurrentIndex(t->cmbMkt->findText("US Stocks"));
    entry(*t, "AAPL", "3", "0");
    QTest::mouseClick(t->FFractionalCheck, Qt::LeftButton);
    ASSERT_FALSE(t->Image1->isHidden());
    QTest::mousePress(t->Image1, Qt::LeftButton);
    EXPECT_TRUE(t->FHintWindow->isVisible());
    EXPECT_GT(t->FHintWindow->height(), t->FHintWindow->fontMetrics().height());
    QTest::mouseRelease(t->Image1, Qt::LeftButton);
    EXPECT_FALSE(t->FHintWindow->isVisible());
    QTest::mousePress(t->Image1, Qt::LeftButton);
    clock.advance(14000);
    EXPECT_TRUE(t->FHintWindow->isVisible());
    clock.advance(1500);
    EXPECT_FALSE(t->FHintWindow->isVisible());
}

// The fractional amount's caption stands between the hint icon and the amount, in the user's
// language, while the fractional row is ticked; the hint speaks the same language.
TEST_F(GlobalGroupTicketFixture, GlobalFractionalAmountCaptionInTheUsersLanguage) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    const struct {
        int language;
        const char* caption;
        const char* hint;
    } cases[] = {{1, "Amount", "Fractional trade by value"}, {2, "金額", "零碎股按金額交易"},
                 {3, "金额", "零碎股按金额交易"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        kx2test::SessionLanguage session(c.language);
        auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
        ASSERT_TRUE(t);
        t->cmbMkt->setCurrentIndex(t->cmbMkt->findText("US Stocks"));
        entry(*t, "AAPL", "3", "0");
        QLabel* label = t->FFractionalAmountLabel;
        EXPECT_TRUE(label->isHidden());
        QTest::mouseClick(t->FFractionalCheck, Qt::LeftButton);
        ASSERT_FALSE(label->isHidden());
        EXPECT_EQ(label->text(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(kx2test::everyGlyphDrawn(label->text(), label->font()));
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
        EXPECT_LT(t->Image1->geometry().right(), label->x());
        EXPECT_LT(label->geometry().right(), t->FFractionalAmountEdit->x());
        EXPECT_LE(std::abs(label->y() - t->FFractionalAmountEdit->y()), 2);
        QTest::mousePress(t->Image1, Qt::LeftButton);
        EXPECT_TRUE(t->FHintWindow->text().startsWith(QString::fromUtf8(c.hint)))
            << t->FHintWindow->text().toStdString();
        QTest::mouseRelease(t->Image1, Qt::LeftButton);
        QTest::mouseClick(t->FFractionalCheck, Qt::LeftButton);
        EXPECT_TRUE(label->isHidden());
    }
}

// "8" limits a BCAN without a point, and the part after a point, to eight characters.
TEST_F(GlobalGroupTicketFixture, GlobalBcanDigitWithoutAPoint) {
    setUpWith(kGlobalSettings + "BCANDigit=8\n", {"OEHKIDR"});
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    entry(*t, "00005", "61.5", "400");
    t->FBCANUpdateCheck->setChecked(true);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    for (const auto& [text, ok] : {std::pair{"12345678", true}, {"123456789", false},
                                   {"123456789012.12345678", true}, {"1.123456789", false}}) {
        SCOPED_TRACE(text);
        t->FBCANEdit->setText(text);
        EXPECT_EQ(t->CheckBCANLength(), ok);
    }
}

// The entry font size scales the side buttons and the entry fields.
TEST_F(GlobalGroupTicketFixture, GlobalEntryFontSizes) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    const struct {
        const char* code;
        int button, buttonHeight, entry;
    } cases[] = {{"S", 60, 50, 96}, {"M", 75, 65, 135}, {"L", 90, 80, 165}, {"XL", 105, 95, 205}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        t->ApplyEntryFontSize(c.code);
        EXPECT_EQ(t->btnBuy->size(), QSize(c.button, c.buttonHeight));
        EXPECT_EQ(t->btnSell->width(), c.button);
        EXPECT_EQ(t->edtSymbol->width(), c.entry);
        EXPECT_EQ(t->FBCANEdit->width(), c.entry - 30);
    }
}

// The button block and the order column are placed by the pixel at every font size: Submit
// over Clear and Recall between Buy and Sell, each label 5 below the row before with its edit 4
// above it and starting at its right edge, hidden rows closing up.
TEST_F(GlobalGroupTicketFixture, GlobalArrangementPlacesTheButtonsAndTheRows) {
    setUpWith(kGlobalSettings + "ShowMaxBSQtyInEntry=Y\nShowLotSizeInEntry=Y\nEntrySymbolName=Y\n");
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    entry(*t, "00005", "61.5", "400");
    ASSERT_FALSE(t->cbStop->isHidden());
    t->cbStop->click();
    ASSERT_TRUE(t->cbStop->isChecked());
    const struct {
        const char* code;
        int groupWidth;  // 2 past the stop price edit of the size
        int second, stopLeft, stopWidth;
        QSize percentLabel;
        int percentEdit;
    } sizes[] = {{"S", 199, 90, 136, 61, {21, 10}, 29},
                 {"M", 249, 113, 175, 72, {25, 13}, 38},
                 {"L", 312, 150, 230, 80, {32, 16}, 47},
                 {"XL", 364, 172, 272, 90, {42, 31}, 52}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.code);
        t->EntryFontSize = c.code;
        t->ApplyEntryFontSize(c.code);
        // The stop rows: the caption under the box at the second column, the price edit where
        // the size puts it, the trigger percents under the caption, Enhanced below them.
        ASSERT_FALSE(t->lblStopPrice->isHidden());
        EXPECT_EQ(t->lblStopPrice->text(), "Stop Price");
        EXPECT_EQ(t->cbStop->x(), c.second);
        EXPECT_EQ(t->lblStopPrice->pos(), QPoint(c.second, t->cbStop->y() + 19));
        const QRect stop = t->edtStopPrice->geometry();
        EXPECT_EQ(stop.topLeft(), QPoint(c.stopLeft, t->lblStopPrice->y() - 1));
        EXPECT_EQ(stop.width(), c.stopWidth);
        EXPECT_LE(t->lblStopPrice->geometry().right(), stop.left());
        for (QWidget* w : {static_cast<QWidget*>(t->lblTrgPercentB), static_cast<QWidget*>(t->edtTrgPercentB),
                           static_cast<QWidget*>(t->lblTrgPercentS), static_cast<QWidget*>(t->edtTrgPercentS)})
            EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
        const QRect buyLabel = t->lblTrgPercentB->geometry(), buyEdit = t->edtTrgPercentB->geometry(),
                    sellLabel = t->lblTrgPercentS->geometry(), sellEdit = t->edtTrgPercentS->geometry();
        EXPECT_EQ(buyLabel, QRect(QPoint(c.second, stop.bottom() + 1 + 6), c.percentLabel));
        EXPECT_EQ(buyEdit.topLeft(), QPoint(buyLabel.x() + buyLabel.width(), stop.bottom() + 1 + 4));
        EXPECT_EQ(buyEdit.width(), c.percentEdit);
        EXPECT_EQ(sellLabel, QRect(QPoint(buyEdit.x() + buyEdit.width() + 1, buyLabel.y()), c.percentLabel));
        EXPECT_EQ(sellEdit.topLeft(), QPoint(sellLabel.x() + sellLabel.width(), buyEdit.y()));
        EXPECT_EQ(sellEdit.width(), c.percentEdit);
        if (!t->cbEnhanced->isHidden())
            EXPECT_GE(t->cbEnhanced->y(), buyEdit.bottom() + 1 + 5);
        EXPECT_EQ(t->lblTrgPercentB->text(), "B%");
        EXPECT_EQ(t->lblTrgPercentS->text(), "S%");
        // Every caption of the options fits its room at the size's font.
        EXPECT_EQ(kx2test::captionFaults(t->gpOptions, true).join('/').toStdString(), "");
        // The panels stack without overlapping.
        EXPECT_EQ(t->width(), t->GetDefaultBounds().width());
        QApplication::sendPostedEvents();
        t->layout()->activate();
        EXPECT_LE(t->pnlBtn->geometry().bottom(), t->pnlGlobalMkt->y());
        EXPECT_LE(t->pnlGlobalMkt->geometry().bottom(), t->pnlOrderInfo->y());
        EXPECT_LE(t->pnlOrderInfo->geometry().bottom(), t->gpOptions->y());
        EXPECT_LE(t->btnSell->geometry().right(), t->width());
        const QRect buy = t->btnBuy->geometry(), sell = t->btnSell->geometry(),
                    submit = t->btnSubmit->geometry(), clear = t->btnClear->geometry(),
                    recall = t->btnRecall->geometry();
        EXPECT_EQ(submit, QRect(buy.x() + buy.width() + 2, buy.y(), c.groupWidth - buy.width() - sell.width() - 12,
                                buy.width() / 2 - 6));
        EXPECT_EQ(clear.topLeft(), QPoint(submit.x(), submit.y() + submit.height() + 4));
        EXPECT_EQ(clear.height(), buy.width() / 2 - 8);
        EXPECT_EQ(recall.topLeft(), QPoint(clear.x() + clear.width() + 2, clear.y() + 1));
        EXPECT_EQ(recall.x() + recall.width(), submit.x() + submit.width());
        EXPECT_EQ(sell.topLeft(), QPoint(submit.x() + submit.width() + 2, buy.y()));
        EXPECT_EQ(t->pnlBtn->height(), buy.height() + 10);
        // The rows, Res Qty hidden in a new order.
        EXPECT_TRUE(t->lblResQty->isHidden());
        EXPECT_TRUE(t->edtResQty->isHidden());
        EXPECT_EQ(t->lblSymbol->y(), t->lblAcctName->y() + t->lblAcctName->height() + 4);
        EXPECT_EQ(t->edtSymbol->pos(), QPoint(t->lblSymbol->x() + t->lblSymbol->width(), t->lblSymbol->y() - 4));
        EXPECT_EQ(t->lblSymbolName->y(),
                  std::max(t->lblSymbol->y() + t->lblSymbol->height(), t->edtSymbol->y() + t->edtSymbol->height()) + 5);
        const QList<QPair<QLabel*, QWidget*>> rows = {{t->lblPrice, t->edtPrice},
                                                      {t->lblQty, t->edtQty},
                                                      {t->lblRefID, t->edtRefID},
                                                      {t->lblRoute, t->cmbRoute}};
        int expected = t->lblSymbolName->y() + t->lblSymbolName->height() + 5;
        for (const auto& [label, edit] : rows) {
            SCOPED_TRACE(label->objectName().toStdString());
            EXPECT_EQ(label->y(), expected);
            EXPECT_EQ(edit->pos(), QPoint(label->x() + label->width(), label->y() - 4));
            expected = std::max(label->y() + label->height(), edit->y() + edit->height()) + 5;
        }
        EXPECT_EQ(t->cbPrice->x(), t->edtPrice->x() + t->edtPrice->width() + 2);
        // With Max(Buy) and Max(Sell) shown the Max(Sell) row gives its place to their lines.
        EXPECT_TRUE(t->edtMaxSellQty->isHidden());
        EXPECT_TRUE(t->lblMaxSellQty->isHidden());
        ASSERT_FALSE(t->pnlMAXQty->isHidden());
        EXPECT_EQ(t->pnlMAXQty->y(), expected);
        EXPECT_EQ(t->lblMaxSell->x(), c.groupWidth / 2 + 10);
        EXPECT_EQ(t->lblOrderAmt->x(), t->lblMaxSell->x());
        EXPECT_GT(t->lblMaxBuy->y(), t->lblLotSize->y());
        EXPECT_LE(t->pnlMAXQty->y() + t->pnlMAXQty->height(), t->pnlOrderInfo->height());
    }
    EXPECT_EQ(t->lblLotSize->text(), "Lot Size: 400");
    EXPECT_EQ(t->lblOrderAmt->text(), "Amount: 24,600.00");
    EXPECT_TRUE(t->lblMaxSell->text().startsWith("Max(Sell): "));
    if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
        t->grab().save(QDir(dirName).filePath("global-ticket-xl.png"));
    // A name wider than its label takes a second line and pushes the rows down.
    t->ApplyEntryFontSize("M");
    const int symbolTop = t->lblSymbol->y();
    t->SetAccountNameText(QString(60, u'W'));
    EXPECT_TRUE(t->lblAcctName->text().contains(u'\n'));
    EXPECT_EQ(t->lblSymbol->y(), symbolTop + 16);
    t->SetAccountNameText("[U1] Chan");
    EXPECT_EQ(t->lblSymbol->y(), symbolTop);
    if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
        t->grab().save(QDir(dirName).filePath("global-ticket-m.png"));
    // The Max labels shorten large quantities.
    const struct {
        double value;
        const char* text;
    } quantities[] = {{2.5e9, "2.5B"}, {3000, "3,000"}, {1.25e6, "1.25M"}, {999999, "999,999"}};
    for (const auto& q : quantities)
        EXPECT_EQ(TKx2GlobalOrderEntryFrm::MaxQtyText(q.value), q.text);
}

// The scheme the user chose colours the global and the group ticket: the entry fields draw its
// data colour on its entry background, readable on a dark scheme and a light one, and the
// ticket's face takes the entry, side and inactive colours as the user presses a side, leaves
// and comes back.
TEST_F(GlobalGroupTicketFixture, SchemeColoursTheEditsAndTheFaceOfBothTickets) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    struct Case {
        const char* scheme;
        QRgb entryBack, data, buttonBack, buttonFont;
    };
    const Case cases[] = {{"GlobalNight", 0x202020, 0xFFFFFF, 0x404040, 0xE0E0E0},
                          {"GlobalDay", 0xFFFFE0, 0x000080, 0xE0E0E0, 0x000000}};
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    // The scheme files write colours as BGR numbers.
    const auto bgr = [](QRgb rgb) {
        return QString::number(qBlue(rgb) << 16 | qGreen(rgb) << 8 | qRed(rgb));
    };
    const QRgb face = 0xC0E0C0, buy = 0xC0C0FF, sell = 0xFFC0C0, inactive = 0xA0A0A0;
    const auto luminance = [](QColor c) {
        return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
    };
    // A field's inside is the colour most of its pixels have; its text needs ink of the data
    // colour far enough from that to read.
    const auto expectReadable = [&](QWidget* edit, const Case& c) {
        SCOPED_TRACE(edit->objectName().toStdString());
        const QImage image = edit->grab().toImage();
        QHash<QRgb, int> counts;
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = 2; x < image.width() - 2; ++x)
                ++counts[image.pixel(x, y) & 0xFFFFFF];
        QRgb back = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(back))
                back = it.key();
        EXPECT_EQ(back, c.entryBack);
        double contrast = 0;
        const QColor want(c.data);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                if (std::abs(p.red() - want.red()) + std::abs(p.green() - want.green()) +
                        std::abs(p.blue() - want.blue()) < 90)
                    contrast = std::max(contrast, std::abs(luminance(p) - luminance(QColor(back))));
            }
        EXPECT_GT(contrast, 0.5) << "no readable text in the data colour";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        const QString scheme = QString::fromLatin1(c.scheme);
        config.StoreIniValue(scheme, "coEntryInactiveBground", bgr(c.entryBack));
        config.StoreIniValue(scheme, "DataColor", bgr(c.data));
        for (const char* key : {"ButtonBackColor", "coCheckBackColor"})
            config.StoreIniValue(scheme, key, bgr(c.buttonBack));
        for (const char* key : {"ButtonFontColor", "coCheckTickColor", "LabelFontColor"})
            config.StoreIniValue(scheme, key, bgr(c.buttonFont));
        config.StoreIniValue(scheme, "GLBEColor", bgr(face));
        config.StoreIniValue(scheme, "coBuyColorBground", bgr(buy));
        config.StoreIniValue(scheme, "coSellColorBground", bgr(sell));
        config.StoreIniValue(scheme, "coFormInactive", bgr(inactive));
        config.StoreIniValue("Preference", "Color", scheme);
        auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
        ASSERT_TRUE(t);
        t->SetAccount("A1");
        t->edtPrice->setText("61.5");
        t->edtQty->setText("8,888");
        t->btnClear->setFocus();
        QCoreApplication::processEvents();
        for (QWidget* edit : {static_cast<QWidget*>(t->edtAcct), static_cast<QWidget*>(t->edtPrice),
                              static_cast<QWidget*>(t->edtQty)})
            expectReadable(edit, c);
        // The face: the entry colour, a pressed side's, the inactive one while in the back.
        const auto shownFace = [&] {
            const QImage image = t->grab().toImage();
            return image.pixel(image.width() - 4, t->pnlBtn->geometry().center().y()) & 0xFFFFFF;
        };
        EXPECT_EQ(shownFace(), face);
        t->btnBuy->click();
        EXPECT_EQ(shownFace(), buy);
        t->ProcessDeactivateEvent(t.get());
        EXPECT_EQ(shownFace(), inactive);
        t->ProcessActivateEvent(t.get());
        EXPECT_EQ(shownFace(), buy);
        t->btnSell->click();
        EXPECT_EQ(shownFace(), sell);
        t->btnClearClick();
        EXPECT_EQ(shownFace(), face);
        EXPECT_TRUE(t->GetColorsText().contains("AskColor=" + bgr(sell)));

        // The group ticket: the same fields, its neutral colour, a side's, the inactive one.
        config.StoreIniValue(scheme, "GEColor", bgr(face));
        auto g = open<TKx2GroupEntryFrm>("GroupEntry");
        ASSERT_TRUE(g);
        g->SetAccount("A1");
        g->PriceEntryEditM->setText("61.5");
        g->QuantityEditM->setText("8,888");
        g->SubmitBtn->setFocus();
        QCoreApplication::processEvents();
        for (QWidget* edit : {static_cast<QWidget*>(g->AccountEdit),
                              static_cast<QWidget*>(g->PriceEntryEditM),
                              static_cast<QWidget*>(g->QuantityEditM)})
            expectReadable(edit, c);
        const auto groupFace = [&] {
            const QImage image = g->grab().toImage();
            return image.pixel(image.width() - 2, image.height() - 2) & 0xFFFFFF;
        };
        if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
            g->grab().save(QDir(dirName).filePath(scheme + "-group.png"));
        // Opened, it shows the neutral colour; the host's activation keeps it.
        EXPECT_EQ(groupFace(), face);
        g->ProcessDeactivateEvent(g.get());
        EXPECT_EQ(groupFace(), inactive);
        g->ProcessActivateEvent(g.get());
        EXPECT_EQ(groupFace(), face);
        g->sbtnSell->click();
        EXPECT_EQ(groupFace(), sell);
        g->ProcessDeactivateEvent(g.get());
        EXPECT_EQ(groupFace(), inactive);
        g->ProcessActivateEvent(g.get());
        EXPECT_EQ(groupFace(), sell);
        g->ClearBtnClick();
        EXPECT_EQ(groupFace(), face);
        // A side pressed while the ticket is in the back shows that side at once, and keeps
        // it when the ticket comes to the front.
        g->ProcessDeactivateEvent(g.get());
        EXPECT_EQ(groupFace(), inactive);
        QTest::mouseClick(g->sbtnBuy, Qt::LeftButton);
        EXPECT_TRUE(g->sbtnBuy->isChecked());
        EXPECT_EQ(groupFace(), buy);
        g->ProcessActivateEvent(g.get());
        EXPECT_EQ(groupFace(), buy);
        config.StoreIniValue("Preference", "Color", "");
    }
}

// The layout keeps what is locked and the options chosen, as name=value comma text; what a
// later ticket reads back follows the rules of each key.
TEST_F(GlobalGroupTicketFixture, GlobalLayoutKeepsTheLocksAndOptions) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    entry(*t, "00005", "61.5", "400");
    t->cbSymbol->setChecked(true);
    // Only the symbol locked: the symbol, its lock and the colours.
    EXPECT_EQ(rt::splitCommaText(GetString(t->GetLayoutData())),
              QStringList({"Symbol=00005", "CbSymbol=1", "Colors=" + t->GetColorsText()}));

    t->edtRefID->setText("A|B");
    t->cbRefID->setChecked(true);
    t->cbPrice->setChecked(true);
    t->cbQty->setChecked(true);
    t->cbMkt->setChecked(true);
    t->cbFAK->click();
    t->cbStop->click();
    t->edtStopPrice->SetValue(60);
    t->edtTrgPercentB->setText("5");
    t->cbGTC->click();
    t->cmbGTC->setCurrentIndex(int(t->FOrderTypeKeys.indexOf("GTD")));
    const QStringList written = rt::splitCommaText(GetString(t->GetLayoutData()));
    for (const char* item : {"Mkt=HK Stocks", "CbMkt=1", "Price=61.5", "Qty=400", "RefID=A&#124;B",
                             "CbRefID=1", "CbFAK=1", "CbStopPrice=1", "STOPMKT=STOPLIMIT",
                             "StopPrice=60", "StopBPercent=5", "CbGTC=1", "GTCType=GTD"})
        EXPECT_TRUE(written.contains(QString::fromLatin1(item)))
            << item << " in " << written.join(u'|').toStdString();

    auto back = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    back->SetLayoutData(t->GetLayoutData());
    EXPECT_EQ(back->Symbol(), "00005");
    EXPECT_TRUE(back->cbSymbol->isChecked());
    EXPECT_EQ(back->edtPrice->GetValueWithoutWarn(), 61.5);
    EXPECT_EQ(back->edtQty->Value(), 400);
    EXPECT_EQ(back->edtRefID->text(), "A|B");
    EXPECT_FALSE(back->edtRefID->isEnabled());
    EXPECT_TRUE(back->cbFAK->isChecked());
    EXPECT_TRUE(back->cbStop->isChecked());
    EXPECT_EQ(back->edtStopPrice->GetValueWithoutWarn(), 60);
    EXPECT_EQ(back->edtTrgPercentB->text(), "5");
    EXPECT_EQ(back->cmbGTC->currentText(), t->cmbGTC->currentText());
    EXPECT_TRUE(back->cbMkt->isChecked());

    // Keys read by their own rules: a stop box present with 0 is still ticked; an account the
    // user may not use brings neither itself nor its lock.
    const struct {
        const char* layout;
        bool stop, accountLock;
        const char* account;
    } reads[] = {{"CbStopPrice=0", true, false, ""},
                 {"Acct=ZZ9,CbAcct=1", false, false, ""},
                 {"Acct=A1,CbAcct=1", false, true, "A1"}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.layout);
        auto fresh = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
        fresh->edtAcct->clear();
        fresh->SetLayoutData(GetBytes(QString::fromLatin1(r.layout)));
        EXPECT_EQ(fresh->cbStop->isChecked(), r.stop);
        EXPECT_EQ(fresh->cbAcct->isChecked(), r.accountLock);
        EXPECT_EQ(fresh->edtAcct->text(), r.account);
    }
}

// A symbol picked elsewhere reaches the ticket, from the selection or from a quote, unless
// its symbol is locked or the copies go only to the last ticket in use and that is another.
TEST_F(GlobalGroupTicketFixture, GlobalTakesASymbolPickedElsewhere) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    TDispatchItem quote;
    const struct {
        bool locked, lastEntryOnly, active;
        const char* symbol;
        bool fromQuote;
        const char* expected;
    } cases[] = {{false, false, false, "00005", false, "00005"},
                 {false, false, false, "00011", true, "00011"},
                 {true, false, false, "00005", false, "00011"},
                 {false, true, false, "00005", false, "00011"},
                 {false, true, true, "00005", true, "00005"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + (c.fromQuote ? " from a quote" : " selected"));
        t->cbSymbol->setChecked(c.locked);
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "CopyToLastEntry",
                                                    c.lastEntryOnly ? "Y" : "N");
        if (c.active)
            t->ProcessActivateEvent(t.get());
        else
            selection.RemovePointerValue(10000);
        if (c.fromQuote) {
            quote.text = c.symbol;
            TKx2EventMgr::GetInstance()->DispatchUpdateSymbol(&quote);
        } else {
            selection.setValue(0, QString());  // a value the selection holds already is no news
            selection.setValue(0, c.symbol);
        }
        EXPECT_EQ(t->Symbol(), c.expected);
    }
    t->cbSymbol->setChecked(false);
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "CopyToLastEntry", "N");
}

// The account's aggregated box joins the left column of the options: the condition row and
// the bull-and-bear rows under it move down, and a ticket taller than its window asks its host
// for the room.
TEST_F(GlobalGroupTicketFixture, GlobalAggregatedRowPushesTheRowsUnderIt) {
    setUpWith(kDeskSettings, {"OEAggr"});
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    QList<QRect> asked;
    t->OnResizeRequest = [&](TFrameKx2Base*, const QRect& rect) { asked << rect; };
    // Just as tall as the plain ticket needs: the bull and bear rows and the account's box
    // must ask for more.
    t->resize(t->GetDefaultBounds().width(), t->minimumSizeHint().height());
    t->cbGTC->setChecked(true);
    t->cmbGTC->setCurrentIndex(int(t->FOrderTypeKeys.indexOf("Bull & Bear")));
    entry(*t, "00005", "61.5", "400");
    QCoreApplication::processEvents();
    ASSERT_TRUE(t->FAggregatedCheck->isVisible());
    EXPECT_FALSE(t->FAggregatedCheck->geometry().intersects(t->cbGTC->geometry()));
    EXPECT_FALSE(t->FAggregatedCheck->geometry().intersects(t->cmbGTC->geometry()));
    EXPECT_LT(t->cmbGTC->geometry().bottom(), t->cbMarkToler->y());
    EXPECT_LE(t->edtLossToler->geometry().right(), t->gpOptions->width() - 2);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_GE(asked.last().height(), t->minimumSizeHint().height());
}

// Outside the global mode no stop is priced from a percentage: the stop price shows alone and
// the rows under it close up to it.
TEST_F(GlobalGroupTicketFixture, GlobalStopWithoutTheGlobalModeShowsNoPercentRow) {
    setUpWith("");
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    ASSERT_FALSE(t->cbStop->isHidden());
    t->ApplyEntryFontSize("L");
    t->cbStop->click();

    ASSERT_TRUE(t->cbStop->isChecked());
    EXPECT_FALSE(t->lblStopPrice->isHidden());
    EXPECT_EQ(t->edtStopPrice->geometry(), QRect(230, t->lblStopPrice->y() - 1, 80, t->edtStopPrice->height()));
    for (QWidget* w : {static_cast<QWidget*>(t->lblTrgPercentB), static_cast<QWidget*>(t->edtTrgPercentB),
                       static_cast<QWidget*>(t->lblTrgPercentS), static_cast<QWidget*>(t->edtTrgPercentS)})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    ASSERT_FALSE(t->cbEnhanced->isHidden());
    EXPECT_EQ(t->cbEnhanced->y(), t->edtStopPrice->y() + t->edtStopPrice->height() + 5);
    // Unticked, the stop rows hide.
    t->cbStop->click();
    EXPECT_TRUE(t->lblStopPrice->isHidden());
    EXPECT_TRUE(t->edtStopPrice->isHidden());
}

// With the demo's settings every font size holds the ticket's rows within its own bounds.
TEST_F(GlobalGroupTicketFixture, GlobalEveryFontSizeFitsItsBounds) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    entry(*t, "00005", "61.5", "400");
    for (const char* code : {"S", "M", "L", "XL"}) {
        SCOPED_TRACE(code);
        t->EntryFontSize = code;
        t->ApplyEntryFontSize(code);
        EXPECT_EQ(t->size(), t->GetDefaultBounds().size());
        EXPECT_LE(t->minimumSizeHint().height(), t->GetDefaultBounds().height());
    }
}

// A market's name is drawn whole in the market box at every font size: the box keeps the
// size's entry width as its least and grows only where a name needs it, its lock box still
// beside it inside the ticket.
TEST_F(GlobalGroupTicketFixture, GlobalMarketBoxShowsEveryMarketNameWhole) {
    setUpWith(kGlobalSettings);
    QList<QByteArray> rows = kMarkets;
    rows << "20|SZSE_GL|800|Shenzhen A Shares|40|512|";
    markets(rows);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    ASSERT_GE(t->cmbMkt->findText("Shenzhen A Shares"), 0);
    for (const char* code : {"S", "M", "L", "XL"}) {
        SCOPED_TRACE(code);
        t->EntryFontSize = code;
        t->ApplyEntryFontSize(code);
        EXPECT_EQ(kx2test::comboFaults(t->cmbMkt).join('/').toStdString(), "");
        EXPECT_GE(t->cmbMkt->width(), t->edtSymbol->width());
        EXPECT_EQ(t->cbMkt->x(), t->cmbMkt->geometry().right() + 3);
        EXPECT_LE(t->pnlGlobalMkt->mapTo(t.get(), t->cbMkt->geometry().bottomRight()).x(),
                  t->width());
    }
    // Names that fit keep the size's width.
    t->cmbMkt->clear();
    t->cmbMkt->addItem("HK Stocks");
    t->ApplyEntryFontSize("M");
    EXPECT_EQ(t->cmbMkt->width(), t->edtSymbol->width());
}

// Reverse and replace loads the whole order, unlocking a locked price and quantity.
TEST_F(GlobalGroupTicketFixture, GlobalReverseOrReplaceLoadsTheWholeOrder) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    entry(*t, "00005", "61.5", "400");
    t->btnClearClick();
    ASSERT_TRUE(t->Symbol().isEmpty());
    t->cbPrice->setChecked(true);
    t->cbQty->setChecked(true);
    TzubOrder order;
    order.account = "A1";
    order.symbol = "00005";
    order.side = 1;
    order.price = 62;
    order.qty = 3e9;
    order.instruction = int(OrderFlags::FAK);
    TKx2EventMgr::GetInstance()->DispatchReverseOReplaceOrd(nullptr, &order);
    EXPECT_EQ(t->edtAcct->text(), "A1");
    EXPECT_EQ(t->Symbol(), "00005");
    EXPECT_EQ(t->edtPrice->GetValueWithoutWarn(), 62);
    EXPECT_EQ(t->edtQty->Value(), 2100000000);
    EXPECT_FALSE(t->cbQty->isChecked());
    EXPECT_TRUE(t->cbFAK->isChecked());
    EXPECT_EQ(t->FSide, 2);
}

// The custom information file is a bare name found beside the program or in the user's
// folder; a file of that name in the start folder is never read.
TEST_F(GlobalGroupTicketFixture, CustomInfoFileIsNeverTakenFromTheStartFolder) {
    setUpWith(kGlobalSettings);
    const QString user = TUserConfigMgr::GetInstance().GetUserDocumentPath();
    kx2test::TempDir start;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(start.path());
    start.write("planted.ini", "[CUSTOMKEY]\nk1=EVIL\n");
    for (const char* setting : {"planted.ini", "../../planted.ini", "/tmp/x/planted.ini"}) {
        SCOPED_TRACE(setting);
        const QString path = TCustomInfoReference::GetProfilePath(setting);
        EXPECT_EQ(QFileInfo(path).fileName(), "planted.ini");
        EXPECT_NE(QFileInfo(path).absolutePath(), QFileInfo(start.path()).absoluteFilePath());
        EXPECT_EQ(QDir::cleanPath(QFileInfo(path).absolutePath()), QDir::cleanPath(user));
    }
    EXPECT_TRUE(TCustomInfoReference::GetProfilePath("..").isEmpty());
    QDir::setCurrent(previous);
}

// B% and S% set the limit of a stop order beyond its trigger, kept on the tick grid on the
// side that does not pay more; a percentage outside 1 to 100 or a missing stop price stops
// the side button.
TEST_F(GlobalGroupTicketFixture, GlobalTriggerPercentagesSetTheLimitOnTheGrid) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    entry(*t, "00005", "61.5", "400");
    ASSERT_FALSE(t->cbStop->isHidden());
    ASSERT_TRUE(t->cbStop->isEnabled());
    t->cbStop->click();
    ASSERT_TRUE(t->cbStop->isChecked());
    const struct {
        const char* ladder;
        const char *stop, *buy, *sell;
        double price;
        const char* message;
    } cases[] = {
        {"10000000,0.5", "100", "5", "", 105, ""},
        {"10000000,2", "100", "5", "", 104, ""},   // 105 is off the grid: one tick down
        {"10000000,2", "100", "", "5", 96, ""},    // 95: one tick up
        {"10000000,0.5", "100", "150", "", 61.5, "Percent should be 1 ~ 100!"},
        {"10000000,0.5", "0", "5", "", 61.5, "Please enter Stop Price!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ladder) + " " + c.buy + c.sell);
        TSpreadTable table = TSpreadTable::CreateWithTable("T", c.ladder);
        t->edtPrice->SetSpread(&table);
        t->edtPrice->setText("61.5");
        t->edtStopPrice->setText(c.stop);
        t->edtTrgPercentB->setText(c.buy);
        t->edtTrgPercentS->setText(c.sell);
        t->FSide = 0;
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
        QTest::mouseClick(*c.buy ? t->btnBuy : t->btnSell, Qt::LeftButton);
        EXPECT_DOUBLE_EQ(t->edtPrice->GetValueWithoutWarn(), c.price);
        EXPECT_EQ(dialogs.texts().join('/'), QString::fromLatin1(c.message));
        if (*c.message && *c.buy == '1')
            EXPECT_TRUE(t->edtTrgPercentB->text().isEmpty());
        t->edtPrice->SetSpread(nullptr);
    }
}

// After Clear the focus goes where OrderEntryFocus says, skipping locked fields; a value out of
// its range counts as 0.
TEST_F(GlobalGroupTicketFixture, GlobalClearFocusesTheChosenEntryField) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    QApplication::setActiveWindow(t.get());
    entry(*t, "00005", "61.5", "400");
    const struct {
        const char* focus;
        bool lockAccount;
        QWidget* expected;
    } cases[] = {
        {"0", false, t->edtAcct},  {"9", false, t->edtAcct}, {"9", true, t->edtSymbol},
        {"3", false, t->edtPrice}, {"5", false, t->btnSubmit}, {"1", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + (c.lockAccount ? " locked" : ""));
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "OrderEntryFocus", c.focus);
        TKx2EventMgr::GetInstance()->DispatchOrderEntryPrefUpdate(nullptr);
        t->cbAcct->setChecked(c.lockAccount);
        t->btnRecall->setFocus();
        t->btnClearClick();
        QWidget* focus = QApplication::focusWidget();
        if (!c.expected)
            EXPECT_NE(focus, t->edtAcct);  // a locked account keeps no focus of its own
        else
            EXPECT_TRUE(focus && (focus == c.expected || c.expected->isAncestorOf(focus)))
                << (focus ? focus->objectName().toStdString() : "none");
    }
}

// Submit on a stored row sends that order alone and clears the entry; the strategy keeps its
// rows, and the entry still edits the row the title names.
TEST_F(GlobalGroupTicketFixture, GroupSubmitOnAStoredRowLeavesTheStrategyAsItWas) {
    setUpWith("");
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    QStringList captions;
    g->OnCaptionChange = [&](TFrameKx2Base*, const QString& c) { captions << c; };
    g->SetSymbol("00005");
    live("00005");
    storeTwoBuyRows(*g);
    QTest::mouseClick(g->Btn_PreOrder, Qt::LeftButton);
    ASSERT_EQ(g->CurrentRowKey, "2");
    sent.clear();
    QTest::mouseClick(g->SubmitBtn, Qt::LeftButton);
    const QStringList lines = adds();
    ASSERT_EQ(lines.size(), 1) << sent.join('/').toStdString();
    EXPECT_TRUE(g->Symbol().isEmpty());
    ASSERT_EQ(g->RowCount(), 2);
    EXPECT_DOUBLE_EQ(g->Rows[1]->price, 62.0);
    EXPECT_EQ(g->CurrentRowKey, "2");
    EXPECT_EQ(g->Caption, "Enter Group - #2(2/2)");
    EXPECT_EQ(captions.last(), g->Caption);
}
