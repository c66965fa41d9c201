// The global and the group tickets as the user meets them: opened from the registry, typed
// into and clicked, the order action service writing its lines to a recording handler and
// the instruments coming from the market-data simulator on loopback.
#include "AccountTestSupport.h"
#include "AcctEdit.h"
#include "ChangeGlobalOrderForm.h"
#include "DataProcessor.h"
#include "DialogAnswerer.h"
#include "FrozenClock.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2GlobalOrderEntryFrm.h"
#include "Kx2GroupEntryFrm.h"
#include "MdsSimulator.h"
#include "SimulatedFeed.h"
#include "MktOptionList.h"
#include "OrderActionControl.h"
#include "OrderFlagBits.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "TempDir.h"
#include "UserProfile.h"
#include "WaitUntil.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubServiceClient.h"

#include "rtAction.h"
#include "rtFileDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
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
        accounts.env.session->grant(kTicketEntitlements + extra);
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
    static QString field(const QString& line, int tag) {
        const QStringList f = line.split(u'|');
        for (int i = 1; i + 1 < f.size(); ++i)
            if (f.at(i) == QString::number(tag))
                return f.at(i + 1);
        return {};
    }
    static quint32 word(const QString& line, int tag) { return field(line, tag).toUInt(); }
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
};

const QByteArray kGlobalSettings =
    "GLOBAL_MARKET=Y\nEnableCCOGInvestorID=Y\nAShareExchList=SZSE\n";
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

    // The A-share: the first CCOG item is the empty choice and never sent; a typed BCAN wins
    // over the account's list.
    t->btnClearClick();
    entry(*t, "000001", "11.5", "100");
    ASSERT_EQ(t->cmbMkt->currentText(), "Shenzhen");
    ASSERT_GT(t->cmbCCOGInvestorID->count(), 1);
    t->cmbCCOGInvestorID->setCurrentIndex(0);
    t->cmbBCAN->addItem("111");
    t->FBCANUpdateCheck->setChecked(true);
    t->FBCANEdit->setText("222");
    auto [ashare, ashareText] = submit();
    ASSERT_EQ(ashare.size(), 1) << ashareText.toStdString();
    EXPECT_FALSE(field(ashare[0], 487).contains("CCOGInvestorID"));
    EXPECT_TRUE(field(ashare[0], 487).contains("BCAN=222")) << field(ashare[0], 487).toStdString();
    // A typed BCAN that would end the list's pair is refused.
    t->cmbCCOGInvestorID->setCurrentIndex(1);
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

TEST_F(GlobalGroupTicketFixture, GlobalBullAndBearSellAndTheLargestSize) {
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    accounts.env.session->grant(kTicketEntitlements);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    entry(*t, "00005", "61.5", "400");
    t->cbGTC->setChecked(true);
    t->cmbGTC->setCurrentIndex(int(t->FOrderTypeKeys.indexOf("Bull & Bear")));
    ASSERT_EQ(t->cmbGTC->currentText(), "Bull & Bear");
    t->EntryFontSize = "L";
    const QRect bounds = t->GetDefaultBounds();
    EXPECT_EQ(bounds.width(), 330);
    EXPECT_EQ(bounds.height(), 677 + t->pnlGlobalMkt->sizeHint().height());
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
    EXPECT_TRUE(QString::fromUtf8(t->GetLayoutData()).contains("Price=61.5\r\n"));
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
    EXPECT_EQ(stop->algoCommand.toStdString(),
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
        EXPECT_EQ(order->algoCommand, c.text);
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
    setUpWith(kGlobalSettings);
    markets(kMarkets);
    auto t = open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    ASSERT_TRUE(t);
    struct Case {
        int f40, f489;
        QString algo;
        double qty;
        QString key;
        int level;  // the index of the level box the key shows
        int qtyShown;
    };
    const Case cases[] = {
        {0x200, 0, "", 400, "", -1, 400},
        {0, 0x8000000, "MO:Level=12", 400, "IOWS", 0, 400},
        {0x80, 0x8000000, "MOS:Spread=abc", 400, "MOAggressive", 0, 400},
        {0, 0, "", 3e9, "", -1, 2100000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.algo.toStdString());
        t->btnClearClick();
        TzubOrder order;
        order.symbol = "00005";
        order.account = "A1";
        order.exchange = "SEHK";
        order.side = 0;
        order.price = 61.5;
        order.qty = c.qty;
        order.instruction = c.f40;
        order.flags1 = c.f489;
        order.algoCommand = c.algo;
        t->CopyOrder(order);
        EXPECT_EQ(t->edtQty->Value(), c.qtyShown);
        EXPECT_EQ(t->cbAO->isChecked(), (c.f40 & 0x200) != 0);
        if (c.key.isEmpty())
            continue;
        ASSERT_TRUE(t->cbGTC->isChecked());
        EXPECT_EQ(t->FOrderTypeKeys.value(t->cmbGTC->currentIndex()), c.key);
        QComboBox* level = c.key == "IOWS" ? t->cmbIOWSLevel : t->FMOLevelCombo;
        EXPECT_EQ(level->currentIndex(), c.level);
    }
}

TEST_F(GlobalGroupTicketFixture, GroupRowsInsertGoBackAndCopyATwapOrder) {
    setUpWith("");
    auto g = open<TKx2GroupEntryFrm>("GroupEntry");
    ASSERT_TRUE(g);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    for (double price : {61.5, 62.0}) {
        g->SetSymbol("00005");
        g->SetAccount("A1");
        g->SetPrice(price);
        g->SetQuantity(400);
        g->sbtnBuyClick();
        QTest::mouseClick(g->Btn_NextOrder, Qt::LeftButton);
    }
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
    TzubOrder twap;
    twap.symbol = "00005";
    twap.account = "A1";
    twap.side = 1;
    twap.qty = 800;
    twap.algoCommand = "TWAP:ACTTIME=100000,ENDTime=110000,TYPE=1,COUNTER=5";
    g->SwitchPage(false);
    g->CopyOrder(twap);
    EXPECT_EQ(g->SelectionPageControl->currentIndex(), 4);
    EXPECT_EQ(g->StartTimePickerTWAP->time(), QTime(10, 0));
    EXPECT_EQ(g->EndTimePickerTWAP->time(), QTime(11, 0));
    EXPECT_TRUE(g->rbSlices->isChecked());
    EXPECT_EQ(g->seSlices->value(), 5);
    EXPECT_TRUE(g->sbtnSell->isChecked());
}
