// Trade Summary Advance: one account's completed trades as symbol and side, BCAN and price,
// against figures the test works out from its own fills.

#include "AccountTestSupport.h"
#include "CurrencyProcessor.h"
#include "FlyNodes.h"
#include "GlobalSelection.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2TradeSummaryAdvance.h"
#include "OrderEnvironment.h"
#include "TempDir.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "rtFileDialog.h"
#include "rtUrlOpener.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TradeSummaryAdvance : ::testing::Test {
    TradeSummaryAdvance() {
        TZUBOrderList::setInstance(&list);
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("USD"), 7.8);
        accounts.add(QStringLiteral("A1"));
        accounts.add(QStringLiteral("A2"));
        TAccountModel::SetInstance(&accounts);
    }
    ~TradeSummaryAdvance() override {
        view.reset();
        TAccountModel::SetInstance(nullptr);
        TZUBOrderList::setInstance(nullptr);
        TCurrencyProcessor::ResetInstance();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
    }
    // An SEHK order of A1 with its one exchange order "E<no>".
    TzubOrder* order(const char* no, const char* bcan, int side = 0, const char* symbol = "00005") {
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = QString::fromLatin1(no);
        o->account = "A1";
        o->user = "U1";
        o->symbol = QString::fromLatin1(symbol);
        o->side = side;
        o->status = 2;
        o->qty = 10000;
        o->price = 10;
        o->exchange = "SEHK";
        o->extraAttrs << QStringLiteral("BCAN=") + QString::fromLatin1(bcan);
        TzubOrder* listed = list.loadOrder(std::move(o));
        auto e = std::make_unique<TexchOrder>();
        e->orderNo = QStringLiteral("E") + listed->zubOrderNo;
        e->zubOrderNo = listed->zubOrderNo;
        e->account = listed->account;
        e->symbol = listed->symbol;
        e->side = side;
        list.loadExchOrder(std::move(e));
        return listed;
    }
    TzubTrade* fill(const char* orderNo, const char* tradeNo, double qty, double price,
                    bool live = false) {
        auto t = std::make_unique<TzubTrade>();
        t->tradeNo = QString::fromLatin1(tradeNo);
        t->exchNo = QStringLiteral("E") + QString::fromLatin1(orderNo);
        t->account = "A1";
        t->user = "U1";
        t->symbol = list.getOrderByOrderNum(QString::fromLatin1(orderNo))->symbol;
        t->fillQty = qty;
        t->fillPrice = price;
        t->status = 3;
        const QString number = t->tradeNo;
        list.loadTrade(std::move(t));
        TzubTrade* listed = list.getTradeByTradeNum(number);
        if (live)
            list.FireEvent(listed);
        return listed;
    }
    TTradeSummaryAdvanceFrm* open() {
        TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
        view.reset(TTradeSummaryAdvanceFrm::CreateView());
        view->resize(950, 400);
        view->show();
        view->RepaintSummary();
        return view.get();
    }
    // The rows as "level:col0|col1|col2|col3|col4" in display order.
    static void walk(TFlyNodes* node, int level, QStringList& rows) {
        for (int i = 0; i < node->GetCount(); ++i) {
            TFlyNodes* child = node->GetNode(i);
            QStringList cells{child->NodeText(0)};
            for (int c = 1; c < 5; ++c)
                cells << child->NodeText(c);
            rows << QString::number(level) + QLatin1Char(':') + cells.join(u'|');
            walk(child, level + 1, rows);
        }
    }
    QStringList rows() const {
        QStringList texts;
        walk(view->Nodes(), 1, texts);
        return texts;
    }

    ordertest::OrderEnvironment env;
    TZUBOrderList list;
    accounttest::TestAccountModel accounts;
    std::unique_ptr<TTradeSummaryAdvanceFrm> view;
};

}  // namespace

TEST_F(TradeSummaryAdvance, RegisteredInTheAccountMenu) {
    TKx2FunctionBase* function =
        TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Trade Summary Advance");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 7);
    EXPECT_EQ(function->GetRequireEntitlement(), QStringLiteral("TradeSummaryAdvance"));
    EXPECT_EQ(function->GetFunctionFrame()->GetDefaultSize(), QRect(0, 0, 950, 400));
}

TEST_F(TradeSummaryAdvance, TwoFillsOfOneOrderGiveOneSymbolRowOneHeaderOneBCANAndTwoPrices) {
    order("O1", "B1");
    // The ledger: 1,000 at 10.10 and 3,000 at 10.00 -> 4,000, amount 10,100 + 30,000.
    fill("O1", "T1", 1000, 10.10);
    fill("O1", "T2", 3000, 10.00);
    open();
    const double amount = 1000 * 10.10 + 3000 * 10.00;
    const QString average = QString::number(amount / 4000, 'f', 3);  // 10.025
    const QStringList shown = rows();
    ASSERT_EQ(shown.size(), 5) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith("1:00005|Buy|4,000|" + average)) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith("|40,100")) << shown[0].toStdString();
    EXPECT_EQ(shown[1], QStringLiteral("2:BCAN||Sum Quantity|Avg Price|Transaction Amount"));
    EXPECT_TRUE(shown[2].startsWith("2:B1||4,000|" + average));
    EXPECT_TRUE(shown[3].startsWith("3:||3,000|10")) << "lowest price first";
    EXPECT_TRUE(shown[3].endsWith("|30,000"));
    EXPECT_TRUE(shown[4].startsWith("3:||1,000|10.1"));
    EXPECT_TRUE(shown[4].endsWith("|10,100")) << "price x quantity";

    QImage image(view->size(), QImage::Format_ARGB32);
    view->render(&image);
    image.save(QStringLiteral("/tmp/a93-trade-summary.png"));
}

TEST_F(TradeSummaryAdvance, ACancelledTradeLeavesAndTheLastOneTakesItsSymbolRow) {
    order("O1", "B1");
    order("O2", "B2", 1);
    fill("O1", "T1", 1000, 10);
    TzubTrade* sold = fill("O2", "T2", 500, 11);
    TTradeSummaryAdvanceFrm* v = open();
    EXPECT_EQ(v->Tree().Count(), 2);
    TzubTrade* second = fill("O1", "T3", 1000, 10.5, true);
    EXPECT_TRUE(v->RepaintPending() || rows().size() == 9);
    v->RefreshTimerTick();
    EXPECT_TRUE(rows()[0].startsWith("1:00005|Buy|2,000|10.25")) << rows()[0].toStdString();

    second->status = 4;
    list.FireEvent(second);
    v->RefreshTimerTick();
    EXPECT_TRUE(rows()[0].startsWith("1:00005|Buy|1,000|10")) << rows()[0].toStdString();
    sold->status = 4;
    list.FireEvent(sold);
    v->RefreshTimerTick();
    const QStringList shown = rows();
    ASSERT_EQ(shown.size(), 4) << "the sell row went with its header";
    EXPECT_FALSE(shown.join(' ').contains("Sell"));
}

// A trade that arrives between two repaints takes the symbol's rows down and makes them again;
// a paint in between (the window uncovered, say) draws the rows as they now stand, never the
// nodes that went.
TEST_F(TradeSummaryAdvance, APaintBeforeTheRepaintDrawsTheRowsAsTheyNowStand) {
    order("O1", "B1");
    fill("O1", "T1", 1000, 10);
    TTradeSummaryAdvanceFrm* v = open();
    ASSERT_EQ(rows().size(), 4);
    fill("O1", "T2", 1000, 10.5, true);
    ASSERT_TRUE(v->RepaintPending());
    v->grab();
    rt::TTreeGrid* grid = v->TradeSummaryGird;
    const QStringList shown = rows();
    ASSERT_EQ(grid->RowCount(), shown.size() + 1) << "the title row and one row per node";
    // Each drawn row is a node of the tree as it stands.
    for (int r = 1; r < grid->RowCount(); ++r)
        EXPECT_EQ(
            static_cast<TFlyNodes*>(grid->GetNodeAtRow(r))->NodeText(0) + "|" +
                static_cast<TFlyNodes*>(grid->GetNodeAtRow(r))->NodeText(2),
            shown[r - 1].section(':', 1).section('|', 0, 0) + "|" + shown[r - 1].section('|', 2, 2))
            << r;
}

TEST_F(TradeSummaryAdvance, DepositsAndCurrencySettlementsAreNeverListedAndReloadEqualsLive) {
    order("O1", "B1");
    TzubOrder* deposit = order("O2", "B1");
    deposit->flags2 = 0x1;
    TzubOrder* settle = order("O3", "B1", 0, "USD");
    settle->orderSource = "S";
    TTradeSummaryAdvanceFrm* v = open();
    fill("O1", "T1", 1000, 10, true);
    fill("O1", "T2", 2000, 10.2, true);
    fill("O2", "T3", 5000, 1, true);
    fill("O3", "T4", 100, 7.8, true);
    v->RefreshTimerTick();
    v->RepaintSummary();
    const QStringList live = rows();
    EXPECT_EQ(v->Tree().Count(), 1);
    EXPECT_FALSE(live.join(' ').contains("USD"));
    v->ReloadSummary();
    v->RepaintSummary();
    EXPECT_EQ(rows(), live) << "a full load gives what the live trades gave";
}

TEST_F(TradeSummaryAdvance, SettingsAreNumbersAndExportsWriteWhatIsShown) {
    struct Case {
        const char *mode, *interval;
        int expectedMode, expectedInterval;
    };
    for (const Case& c : {Case{"10", "0", 0, 20}, Case{"2", "abc", 2, 20}, Case{"-1", "35", 0, 35}}) {
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "AvgPriceMode", c.mode);
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "TSRefreshInterval", c.interval);
        open();
        EXPECT_EQ(view->AvgPriceMode(), c.expectedMode) << c.mode;
        EXPECT_EQ(view->RefreshInterval(), c.expectedInterval) << c.interval;
    }
    order("O1", "<b>B&1</b>");
    fill("O1", "T1", 1000, 10);
    TTradeSummaryAdvanceFrm* v = open();
    kx2test::TempDir dir;
    QStringList opened;
    rt::SetUrlOpener([&opened](const QString& address) {
        opened << address;
        return true;
    });
    struct Export {
        const char* name;
        bool html;
    };
    for (const Export& e : {Export{"sum.HTML", true}, Export{"sum.csv", false}}) {
        const QString path = dir.filePath(QString::fromLatin1(e.name));
        auto previous = rt::setSaveDialogHook([&](const rt::SaveDialogRequest& request) {
            EXPECT_TRUE(request.fileName.startsWith("Trade Summary Advance-"));
            EXPECT_TRUE(request.fileName.endsWith("-A1"));
            return path;
        });
        v->PrintViewBtnClick();
        rt::setSaveDialogHook(previous);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << e.name;
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with a byte-order mark";
        if (e.html) {
            EXPECT_TRUE(bytes.contains("&lt;b&gt;B&amp;1&lt;/b&gt;")) << "cells escaped";
            EXPECT_FALSE(bytes.contains("<b>B&1"));
        } else {
            EXPECT_TRUE(bytes.contains("00005"));
        }
    }
    rt::SetUrlOpener(nullptr);
    ASSERT_EQ(opened.size(), 1) << "only the HTML page is opened";
    EXPECT_TRUE(opened.first().endsWith("sum.HTML"));
}
