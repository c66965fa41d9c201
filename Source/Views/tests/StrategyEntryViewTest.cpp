// The strategy entry as a user meets it: a tree built from the menu and the entry panel,
// saved and shown again, tried and watched against quotes, its orders handed over with the
// marks of their group, and the group's first order ending or reopening the watch.
#include "AccountTestSupport.h"
#include "DialogAnswerer.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2StrategyEntryView.h"
#include "OrderFlagBits.h"
#include "PriceEntryEditPolynome.h"
#include "QuantityEdit.h"
#include "TempDir.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "AcctEdit.h"
#include "rtTreeGrid.h"
#include "subItem.h"
#include "zubLog.h"
#include "zubOrder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <map>
#include <ostream>

namespace {

class StrategyEntryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        accounts.model->add(QStringLiteral("A1"));
        accounts.env.session->grant({"StrategyOrderEntry", "OEFAK", "OEFOK"});
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        dir.write("strategy/default/Seed.backup",
                  "StrategyName:Seed\r\nGroupInfo:key=OAO_0,strategyType=1,rowIndex=0,"
                  "groupLevel=0,parentGroupType=-1\r\n");
    }
    void TearDown() override {
        view.reset();
        QDir::setCurrent(previous);
        TUserProfile::setInstance(nullptr);
    }
    void open() {
        TKx2FunctionBase* f = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("StrategyEntry");
        ASSERT_NE(f, nullptr);
        view.reset(dynamic_cast<TKx2StrategyEntryFrm*>(f->GetFunctionFrame()->Clone()));
        ASSERT_NE(view, nullptr);
        view->SymbolItem = [this](const QString& s) -> TsubItem* {
            auto it = items.find(s);
            return it == items.end() ? nullptr : it->second.get();
        };
        view->OnCheckStrategyOrders = [this](const QList<TzubOrder*>&) {
            ++checks;
            return checkAnswer;
        };
        view->OnSendStrategyOrders = [this](const QList<TzubOrder*>& list) {
            for (TzubOrder* o : list)
                sent.push_back({o->algoCommand(), o->side, o->price, o->qty, o->flags1,
                                o->sysRefName(), o->sysRefValue()});
            return true;
        };
        view->MarketStatusOf = [this](const QString& exchange, const QString&) {
            return closed.contains(exchange) ? 2 : 1;
        };
        view->resize(900, 500);
        view->show();
    }
    TsubItem& quote(const QString& symbol, double bid, double ask) {
        auto& item = items[symbol];
        if (!item)
            item = std::make_unique<TsubItem>();
        item->key = symbol;
        item->state = 1;
        item->setValue(1, QString::number(bid));
        item->setValue(2, QString::number(ask));
        item->setValue(16, "100000");
        item->setValue(19, "100000");
        item->setValue(20, "SEHK");
        return *item;
    }
    void menu(const char* name) {
        for (QAction* a : view->strategyPopupMenu->actions())
            if (a->objectName() == QLatin1String(name)) {
                ASSERT_TRUE(a->isVisible()) << name;
                a->trigger();
                return;
            }
        FAIL() << name;
    }
    // Opens the selected row in the panel and fills it in as a user types.
    void fill(const QString& symbol, const QString& price, int qty, bool buy) {
        view->StrgyInfoGridDblClick();
        ASSERT_FALSE(view->pnl_tmpOrderEntry->isHidden());
        view->cmb_symbol->clear();
        QTest::keyClicks(view->cmb_symbol, symbol);
        view->PriceEntryEditP->Edit()->clear();
        QTest::keyClicks(view->PriceEntryEditP->Edit(), price);
        view->QuantityEditM->SetValue(qty);
        view->AccountEdit->setText("A1");
        QTest::mouseClick(buy ? view->rdb_buy : view->rdb_sell, Qt::LeftButton);
        QTest::mouseClick(view->btn_ok, Qt::LeftButton);
    }
    // An OAO group buying 00005 at A with a child selling at a+0.5.
    void buildOao() {
        menu("AddOAOGroupMenuItem");
        menu("AddOrderMenuItem");
        fill("00005", "A", 400, true);
        view->SelectNode(view->TopNode());
        menu("AddOrderMenuItem");
        fill("00005", "a+0.5", 400, false);
    }
    struct Sent {
        QString algoCommand;
        int side;
        double price, qty;
        int flags1;
        QString sysRefName, sysRefValue;
    };
    static QString mark(const Sent& o) { return o.algoCommand; }
    // An order update of a sent order as the order list reports it.
    void update(const Sent& o, int status, double filled) {
        TzubOrder order;
        order.setAlgoCommand(o.algoCommand);
        order.flags1 = o.flags1;
        order.qty = o.qty;
        order.status = status;
        order.fillQty = filled;
        view->HandleOrderUpdate(order);
    }

    accounttest::AccountEnvironment accounts;
    kx2test::TempDir dir;
    QString previous;
    std::unique_ptr<TKx2StrategyEntryFrm> view;
    std::map<QString, std::unique_ptr<TsubItem>> items;
    std::vector<Sent> sent;
    int checks = 0;
    bool checkAnswer = true;
    QStringList closed;  // exchanges whose market is not trading
};

}  // namespace

TEST_F(StrategyEntryFixture, OpensOnTheShippedDefaultsAndSavesAndReloadsATree) {
    open();
    EXPECT_EQ(view->GetFrameName(), "StrategyEntry");
    EXPECT_EQ(view->GetRequireEntitlement(), "StrategyOrderEntry");
    EXPECT_EQ(view->cmb_strategyType->currentText(), "Seed");
    EXPECT_TRUE(QFile::exists(dir.filePath("strategy/Seed.txt")));

    QTest::mouseClick(view->newBtn, Qt::LeftButton);
    buildOao();
    EXPECT_EQ(view->StrategyCell(1, "Group NO."), "OAO-Order");
    EXPECT_EQ(view->StrategyCell(1, "Price"), "A");
    EXPECT_EQ(view->StrategyCell(2, "Price"), "A+0.5");
    EXPECT_EQ(view->StrategyCell(2, "Side"), "   Sell");
    EXPECT_EQ(view->StrategyCell(2, "ErrColumn"), "");

    view->cmb_strategyType->setEditText("OAO5");
    QTest::mouseClick(view->saveBtn, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(dir.filePath("strategy/OAO5.txt")));

    QTest::mouseClick(view->newBtn, Qt::LeftButton);
    EXPECT_EQ(view->StrategyCell(1, "Group NO."), "");
    view->cmb_strategyType->setCurrentIndex(view->cmb_strategyType->findText("OAO5"));
    view->cmb_strategyTypeChange();
    EXPECT_EQ(view->StrategyCell(2, "Price"), "A+0.5");

    // A name that is a path is refused; deleting asks first and removes the loaded file.
    kx2test::DialogAnswerer answers({rt::mrOk, rt::mrYes});
    view->cmb_strategyType->setEditText("../x");
    QTest::mouseClick(view->saveBtn, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(dir.filePath("x.txt")));
    view->cmb_strategyType->setCurrentIndex(view->cmb_strategyType->findText("OAO5"));
    QTest::mouseClick(view->deleteStrgyBtn, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(dir.filePath("strategy/OAO5.txt")));
    EXPECT_EQ(answers.count(), 2);
}

TEST_F(StrategyEntryFixture, IncompleteOrdersAndMissingPricesStopMonitoring) {
    open();
    QTest::mouseClick(view->newBtn, Qt::LeftButton);
    menu("AddOAOGroupMenuItem");
    menu("AddOrderMenuItem");
    {
        kx2test::DialogAnswerer answers({rt::mrOk});
        QTest::mouseClick(view->monitorBtn, Qt::LeftButton);
        EXPECT_EQ(answers.lastText(), "Please fill all order first!!");
    }
    fill("00700", "A", 100, true);
    view->SelectNode(view->TopNode());
    menu("AddOrderMenuItem");
    fill("00005", "A+1", 100, false);
    QTest::mouseClick(view->tryBtn, Qt::LeftButton);
    EXPECT_TRUE(view->WarningShown());
    EXPECT_EQ(view->WarningText(), "[Warning] 00700:NA,00005:NA");
    EXPECT_EQ(view->MonitorRowCount(), 0);
}

TEST_F(StrategyEntryFixture, WatchesUntilTheFormulasHoldThenSendsMarkedAndEndsOnTheFill) {
    open();
    QTest::mouseClick(view->newBtn, Qt::LeftButton);
    buildOao();
    quote("00005", 60.00, 60.10);  // the child needs a bid of 60.60

    QTest::mouseClick(view->tryBtn, Qt::LeftButton);
    EXPECT_EQ(view->WarningText(), "[Tips] 00005: 0.6");
    view->HideWarning();

    QTest::mouseClick(view->monitorBtn, Qt::LeftButton);
    ASSERT_EQ(view->MonitorRowCount(), 1);
    EXPECT_EQ(view->MonitorCell(0, "Status"), "Monitor");
    EXPECT_EQ(view->MonitorCell(0, "Strategy Info"), "00005: 0.6");
    EXPECT_TRUE(sent.empty());

    // The bid reaches ask + 0.5: both orders go, the first one first, one group id.
    TsubItem& q = quote("00005", 60.60, 60.10);
    view->OnSymbolPriceUpdate(&q);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(view->MonitorCell(0, "Status"), "Send");
    const QString id = mark(sent[0]).section(u'=', 1).section(u',', 0, 0);
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(mark(sent[0]), "OAO:OAOGroup=" + id + ",SEQ=1");
    EXPECT_EQ(mark(sent[1]), "OAO:OAOGroup=" + id + ",SEQ=2");
    EXPECT_EQ(sent[0].side, 0);
    EXPECT_DOUBLE_EQ(sent[0].price, 60.10);
    EXPECT_DOUBLE_EQ(sent[1].price, 60.60);
    EXPECT_EQ(sent[0].sysRefName, "Original");
    EXPECT_EQ(sent[0].sysRefValue, "GroupForm");
    EXPECT_TRUE(quint32(sent[0].flags1) & OrderFlags::ConditionText);
    EXPECT_EQ(checks, 2);  // at Monitor and again with the computed prices

    // No second send while the group is out.
    view->OnSymbolPriceUpdate(&q);
    EXPECT_EQ(sent.size(), 2u);

    // The first order cancelled unfilled: watched again, and sent again on the moved price.
    update(sent[0], 4, 0);
    EXPECT_EQ(view->MonitorCell(0, "Status"), "Send");  // the price had moved: sent at once
    ASSERT_EQ(sent.size(), 4u);

    update(sent[2], 3, sent[2].qty);
    EXPECT_EQ(view->MonitorCell(0, "Status"), "Final");
    view->OnSymbolPriceUpdate(&q);
    EXPECT_EQ(sent.size(), 4u);
}

TEST_F(StrategyEntryFixture, AFixedPriceTreeGoesAtOnceWithAMarkPerGroup) {
    open();
    QTest::mouseClick(view->newBtn, Qt::LeftButton);
    menu("AddOAOGroupMenuItem");
    menu("AddOrderMenuItem");
    fill("00005", "60", 400, true);
    view->SelectNode(view->TopNode());
    menu("AddOrderMenuItem");
    fill("00005", "61", 400, false);
    view->SelectNode(view->TopNode());
    menu("AddOrderMenuItem");
    fill("00005", "62", 400, false);
    QTest::mouseClick(view->monitorBtn, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 3u);
    for (const Sent& o : sent) {
        EXPECT_TRUE(mark(o).endsWith(",SEQ=1")) << mark(o).toStdString();
        EXPECT_EQ(o.sysRefValue, "GroupForm");
    }
    EXPECT_TRUE(mark(sent[1]).startsWith(mark(sent[0]).section(u',', 0, 0) + ";"));
    EXPECT_TRUE(mark(sent[0]).startsWith("OAO:OAOGroup="));
    EXPECT_TRUE(mark(sent[0]).endsWith(",SEQ=1"));
    EXPECT_EQ(view->MonitorCell(0, "Status"), "Send");
}

TEST_F(StrategyEntryFixture, ColumnsFollowTheFontAndTheEntitlementsAndTheLayoutKeepsThePanel) {
    open();
    QStringList keys;
    for (int c = 0; c < view->StrategyInfoGrid->ColCount(); ++c)
        keys << view->StrategyInfoGrid->Column(c).Key;
    EXPECT_FALSE(keys.contains("Principal"));  // the user lacks OEPrin
    view->setTextFont(QFont("Courier", 12));
    EXPECT_EQ(view->StrategyInfoGrid->Column(int(keys.indexOf("Price"))).Width, 180);
    EXPECT_EQ(view->StrategyInfoGrid->DefaultRowHeight(), 22);
    EXPECT_EQ(view->GetFrameMenuItemIndex(), 16);
    EXPECT_EQ(view->GetMenuCaption(), "Enter Strategy");

    // An order without a side is incomplete: no side shown, "E" in the error column.
    QTest::mouseClick(view->newBtn, Qt::LeftButton);
    menu("AddOCOGroupMenuItem");
    menu("AddOrderMenuItem");
    view->StrgyInfoGridDblClick();
    view->cmb_symbol->setText("HSIZ4");
    view->AccountEdit->setText("A1");
    view->QuantityEditM->SetValue(1);
    QTest::mouseClick(view->btn_ok, Qt::LeftButton);
    EXPECT_EQ(view->StrategyCell(1, "Group NO."), "OCO-Order");
    EXPECT_EQ(view->StrategyCell(1, "Side"), "");
    EXPECT_EQ(view->StrategyCell(1, "ErrColumn"), "E");

    // OK with neither account nor symbol keeps the panel and says why.
    view->StrgyInfoGridDblClick();
    view->cmb_symbol->clear();
    view->AccountEdit->clear();
    {
        kx2test::DialogAnswerer answers({rt::mrOk});
        QTest::mouseClick(view->btn_ok, Qt::LeftButton);
        EXPECT_EQ(answers.count(), 1);
    }
    EXPECT_FALSE(view->pnl_tmpOrderEntry->isHidden());

    view->handleShowHideBtn(1);
    const QByteArray layout = view->GetLayoutData();
    auto again = std::unique_ptr<TKx2StrategyEntryFrm>(
        dynamic_cast<TKx2StrategyEntryFrm*>(view->Clone()));
    EXPECT_TRUE(again->pnl_tmpOrderEntry->isHidden());
    again->SetLayoutData(layout);
    EXPECT_FALSE(again->pnl_tmpOrderEntry->isHidden());
    EXPECT_EQ(again->StrategyInfoGrid->font().pointSize(), 12);
}

namespace {

// A Preference value set for one test and put back afterwards.
class PreferenceGuard {
public:
    PreferenceGuard(const char* key, const QString& value)
        : m_key(QString::fromLatin1(key)),
          m_before(TUserConfigMgr::GetInstance().GetStrValue("Preference", m_key)) {
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", m_key, value);
    }
    ~PreferenceGuard() { TUserConfigMgr::GetInstance().StoreIniValue("Preference", m_key, m_before); }

private:
    QString m_key, m_before;
};

// Types into a cell's in-place editor as a user does and commits with Enter.
void typeIntoCell(TKx2StrategyEntryFrm& view, int row, const QString& key, const QString& text) {
    QWidget* editor = view.OpenStrategyCell(row, key);
    ASSERT_NE(editor, nullptr) << key.toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
        box->setCurrentIndex(box->findText(text));
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        ASSERT_GE(box->currentIndex(), 0) << text.toStdString() << " among " << items.join(u',').toStdString();
        QTest::keyClick(box, Qt::Key_Return);
    }
}

}  // namespace

TEST_F(StrategyEntryFixture, CellsTypedInPlaceAreCheckedAndStoredOnTheRowsOrder) {
    PreferenceGuard round("AutoRoundDownMaxQty", "Y");
    PreferenceGuard most("StockMaxLotSize", "1000");
    open();
    quote("00005", 60.00, 60.10);
    QTest::mouseClick(view->newBtn, Qt::LeftButton);
    menu("AddOAOGroupMenuItem");
    menu("AddOrderMenuItem");
    fill("00005", "60", 400, true);

    struct Case {
        const char* key;
        const char* typed;
        const char* cell;     // what the row shows afterwards
        const char* message;  // the warning raised, if any
    } cases[] = {
        {"Side", "s", "   Sell", ""},
        {"Side", "b", "Buy", ""},
        {"Side", "x", "", "Input invalid: side is only Buy or Sell"},
        {"Price", "a+1", "A+1", ""},
        {"Price", "1,234.5", "1234.5", ""},
        {"Price", "5;", "0", "The formula \"5;\" contains illegal character! Please check it again!"},
        {"Qty", "3,000", "1000", ""},  // lowered to the most a stock order may be
        {"Qty", "12a", "0", "The Order Qty should be integer!"},
        {"Account", "zz9", "", "Account \"ZZ9\" Invalid."},
        {"Account", "a1", "A1", ""},
        {"Type", "FAK", "FAK", ""},
        {"Reference ID", "r1", "R1", ""},
        {"Symbol", "5", "00005", ""},
    };
    for (const Case& c : cases) {
        kx2test::DialogAnswerer answers({rt::mrOk});
        typeIntoCell(*view, 1, c.key, c.typed);
        EXPECT_EQ(view->StrategyCell(1, c.key), c.cell) << c.key << " " << c.typed;
        EXPECT_EQ(answers.count() ? answers.lastText() : QString(), c.message) << c.typed;
    }
    // The row's order is the one that was edited: a side of -1 left it incomplete.
    EXPECT_EQ(view->StrategyCell(1, "ErrColumn"), "E");
    typeIntoCell(*view, 1, "Qty", "400");
    typeIntoCell(*view, 1, "Side", "b");
    EXPECT_EQ(view->StrategyCell(1, "ErrColumn"), "");

    // A row without an order takes one from the panel, with the edited cell on top.
    view->SelectNode(view->TopNode());
    menu("AddOrderMenuItem");
    view->cmb_symbol->setText("00005");
    view->AccountEdit->setText("A1");
    view->QuantityEditM->SetValue(200);
    typeIntoCell(*view, 2, "Side", "s");
    EXPECT_EQ(view->StrategyCell(2, "Symbol"), "00005");
    EXPECT_EQ(view->StrategyCell(2, "Qty"), "200");
    EXPECT_EQ(view->StrategyCell(2, "Side"), "   Sell");
    EXPECT_EQ(view->StrategyCell(2, "ErrColumn"), "");
    EXPECT_EQ(view->OpenStrategyCell(2, "Group NO."), nullptr);  // the caption is not typed
}

TEST_F(StrategyEntryFixture, QuantitiesOverTheLimitAreRefusedBeforeWatching) {
    PreferenceGuard round("AutoRoundDownMaxQty", "N");
    PreferenceGuard most("StockMaxLotSize", "1000");
    open();
    quote("00005", 60.00, 60.10);
    QTest::mouseClick(view->newBtn, Qt::LeftButton);
    menu("AddOCOGroupMenuItem");
    menu("AddOrderMenuItem");
    // "Add Order" on a group that has its own order adds an order below it.
    fill("00005", "60", 400, true);
    typeIntoCell(*view, 1, "Qty", "2,000");  // the panel's box would stop at the limit itself
    EXPECT_EQ(view->StrategyCell(1, "Qty"), "2000");
    EXPECT_EQ(view->StrategyCell(1, "Group NO."), "OCO-Order");
    menu("AddOrderMenuItem");
    EXPECT_EQ(view->StrategyCell(2, "Group NO."), "Order");
    view->deleteOrderActionExecute();
    view->SelectNode(view->TopNode());
    QTest::mouseClick(view->monitorBtn, Qt::LeftButton);
    EXPECT_EQ(view->WarningText(),
              "[Warning] Strategy Order invalid : The 00005 qty \"2000\" is over the max qty 1000!");
    EXPECT_EQ(view->MonitorRowCount(), 0);
}

TEST_F(StrategyEntryFixture, AClosedMarketIsNotActedOnAndTheDetailTreeFollowsTheSend) {
    open();
    QTest::mouseClick(view->newBtn, Qt::LeftButton);
    buildOao();
    quote("00005", 60.00, 60.10);
    QTest::mouseClick(view->monitorBtn, Qt::LeftButton);
    ASSERT_EQ(view->MonitorRowCount(), 1);

    // Opened from the monitor list: the strategy's own copy of the tree.
    EXPECT_FALSE(view->DetailShown());
    view->SelectMonitorRow(1);
    view->StrgyOrdersGridDblClick();
    ASSERT_TRUE(view->DetailShown());
    EXPECT_EQ(view->DetailCell(1, "Group NO."), "OAO-Order");
    EXPECT_EQ(view->DetailCell(1, "Price"), "A");
    EXPECT_EQ(view->DetailCell(2, "Price"), "A+0.5");
    EXPECT_EQ(view->DetailCell(2, "Qty"), "400");

    // The price that would set it off arrives while the market is closed: nothing happens.
    closed << "SEHK";
    TsubItem& q = quote("00005", 60.60, 60.10);
    view->OnSymbolPriceUpdate(&q);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(view->MonitorCell(0, "Status"), "Monitor");

    closed.clear();
    // Measuring on: the update, the formula and the hand-off are timed in the log.
    view->engine.settings.logPerformance = true;
    QStringList logged;
    const zubLogHook before = zubLogSetHook([&logged](const QString& text, zubLogLevel level) {
        if (level == zubLogDump && text.startsWith("===performance testing"))
            logged << text.section(u';', 0, 0);
    });
    view->OnSymbolPriceUpdate(&q);
    zubLogSetHook(before);
    EXPECT_TRUE(logged.contains("===performance testing==symbol update: 00005"));
    EXPECT_TRUE(logged.contains("===performance testing[CounterLog]==StartTOCalculateBitTree "));
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const QString& l) {
        return l.startsWith("===performance testing==send strategy order, groupID: ");
    }));
    ASSERT_EQ(sent.size(), 2u);
    // The detail shows the prices the formulas were sent at.
    EXPECT_EQ(view->DetailCell(1, "Price"), "A : 60.1");
    EXPECT_EQ(view->DetailCell(2, "Price"), "A+0.5 : 60.6");

    QTest::mouseClick(view->closeBitBtn, Qt::LeftButton);
    EXPECT_FALSE(view->DetailShown());
    EXPECT_EQ(view->DetailCell(1, "Group NO."), "");
}

TEST_F(StrategyEntryFixture, AShownStrategyMovesAnExpiredContractToTheCurrentOne) {
    dir.write("strategy/Roll.txt",
              "StrategyName:Roll\r\n"
              "GroupInfo:key=OAO-Order_0,strategyType=1,rowIndex=0,groupLevel=0,parentGroupType=-1,"
              "\"orderInfo=key=1,account=A1,symbol=HSIZ3,orderType=0,quantity=1,aFormula=A,"
              "underlyerInfo=HSI/2\"\r\n"
              "GroupInfo:key=Order_1,strategyType=-1,rowIndex=0,groupLevel=1,"
              "parentGroupKey=OAO-Order_0,parentGroupType=1,\"orderInfo=key=2,account=A1,"
              "symbol=HSIH5,orderType=1,quantity=1,aFormula=A+50,underlyerInfo=HSI/2\"\r\n");
    open();
    QStringList asked;
    view->SymbolListOf = [&asked](const QString& name, std::function<void(const QStringList&)> done) {
        asked << name;
        done({"HSIZ4", "HSIH5"});
    };
    view->cmb_strategyType->setCurrentIndex(view->cmb_strategyType->findText("Roll"));
    view->cmb_strategyTypeChange();
    EXPECT_EQ(view->StrategyCell(1, "Symbol"), "HSIZ4");  // gone: the first listed contract
    EXPECT_EQ(view->StrategyCell(2, "Symbol"), "HSIH5");  // still listed: kept
    EXPECT_EQ(asked, QStringList({"HSI", "HSI"}));
}

TEST_F(StrategyEntryFixture, ThePrincipalColumnComesWithItsEntitlement) {
    accounts.env.session->grant({"StrategyOrderEntry", "OEPrin"});
    open();
    QStringList keys;
    for (int c = 0; c < view->StrategyOrdDetailGrid->ColCount(); ++c)
        keys << view->StrategyOrdDetailGrid->Column(c).Key;
    EXPECT_TRUE(keys.contains("Principal"));
    QTest::mouseClick(view->newBtn, Qt::LeftButton);
    menu("AddOAOGroupMenuItem");
    menu("AddOrderMenuItem");
    fill("00005", "60", 400, true);
    EXPECT_EQ(view->StrategyCell(1, "Principal"), "Not Specify");
    typeIntoCell(*view, 1, "Principal", "House");
    EXPECT_EQ(view->StrategyCell(1, "Principal"), "House");
}

TEST_F(StrategyEntryFixture, EnterAndTabWalkThePanelAndANumericSymbolIsPadded) {
    open();
    view->handleShowHideBtn(1);
    QApplication::setActiveWindow(view.get());
    view->cmb_symbol->setFocus();
    QTest::keyClicks(view->cmb_symbol, "5");
    QTest::keyClick(view->cmb_symbol, Qt::Key_Return);
    EXPECT_EQ(view->cmb_symbol->text(), "00005");
    EXPECT_TRUE(view->PriceEntryEditP->Edit()->hasFocus());
    QTest::keyClick(view->PriceEntryEditP->Edit(), Qt::Key_Tab);
    EXPECT_TRUE(view->QuantityEditM->Edit()->hasFocus());
    view->AccountEdit->setFocus();
    QTest::keyClick(view->AccountEdit, Qt::Key_Return);
    EXPECT_TRUE(view->rdb_buy->hasFocus());
}
