// Market Turnover: each route's turnover and quota left from the order server's SCINFO list.
#include "Kx2MarketTurnoverFr.h"

#include "MarketTurnoverProcessor.h"

#include "Kx2ApplicationProfile.h"
#include "OrderEnvironment.h"
#include "RouteTurnover.h"
#include "subItem.h"

#include "rtStringGrid.h"

#include <gtest/gtest.h>

namespace {

class MarketTurnover : public ::testing::Test {
protected:
    void SetUp() override {
        processor = std::make_unique<TMarketTurnoverProc>([this]() -> TsubListData* {
            return TKx2ApplicationProfile::GetInstance().Mode == 1 ? nullptr : &list;
        });
        TMarketTurnoverProc::SetInstance(processor.get());
    }
    void TearDown() override {
        view.reset();
        TMarketTurnoverProc::SetInstance(nullptr);
        processor.reset();
    }
    // A row of the list as the feed delivers it, under the list's own row key.
    void row(const QString& key, const QByteArray& pairs) {
        const QString item = QStringLiteral("SCINFO_") + key;
        list.processDDSMessage(item, "image|" + item.toLatin1() + '|' + pairs);
    }
    TMarketTurnoverFr* open() {
        view.reset(static_cast<TMarketTurnoverFr*>(TMarketTurnoverFr().Clone()));
        return view.get();
    }
    QString cell(int attr, const QString& key) const {
        const int col = int(view->Columns().indexOf(attr));
        const int r = view->RowOf(key);
        return col < 0 || r < 0 ? QStringLiteral("<none>") : view->Grid->Cells(col, r);
    }

    ordertest::OrderEnvironment env{0, QStringLiteral("DEALER")};
    TsubListData list;
    std::unique_ptr<TMarketTurnoverProc> processor;
    std::unique_ptr<TMarketTurnoverFr> view;
};

TEST_F(MarketTurnover, OfferedOnTheDeskAndToExecutivesWithTheRight) {
    struct Case {
        int mode;
        bool entitled;
        bool offered;
    } cases[] = {{0, false, false}, {0, true, true}, {2, true, true}, {1, true, false}};
    for (const Case& c : cases) {
        TKx2ApplicationProfile::GetInstance().Mode = c.mode;
        env.session->grant({c.entitled ? QStringLiteral("OEMKTTurnover") : QStringLiteral("Other")});
        EXPECT_EQ(TMarketTurnoverFr().GetIsVisible(), c.offered) << c.mode << c.entitled;
    }
    TKx2ApplicationProfile::GetInstance().Mode = 0;
}

// The desk's fills go through the simulated server's count into the list; the view's cells
// must match the sums this test works out from the same fills.
TEST_F(MarketTurnover, FillsMoveTheRouteOfTheirMarketAndUseUpItsQuota) {
    testpeer::RouteTurnover server;
    server.loadText("row SCINFO 0|DESK_HKEX|78|DESK|45|HKEX|3518|B|23|HKD|3519|800000000|\n"
                    "row SCINFO 0|HKEX2SZSE|78|HKEX|45|SZSE|3518|N|23|CNY|3519|2000000|\n");
    for (int r = 0; r < server.count(); ++r)
        row(QString::number(r), server.pairs(r));
    open();
    ASSERT_EQ(view->Grid->RowCount(), 3);
    EXPECT_EQ(cell(3520, "DESK_HKEX"), "");  // nothing traded yet: an empty cell, not 0.00

    struct Fill {
        const char* market;
        const char* side;  // attribute 11: "1" sells
        double qty, price;
    } fills[] = {{"HKEX", "0", 200, 388.4}, {"HKEX", "1", 100, 390}, {"hkex", "0", 1000, 12.5},
                 {"SZSE", "1", 5000, 30}, {"LME", "0", 10, 2000}};
    double buy = 0, sell = 0, szseSell = 0;
    for (const Fill& f : fills) {
        const double value = f.qty * f.price;
        const QString market = QString::fromLatin1(f.market).toUpper();
        if (market == "HKEX")
            (QString::fromLatin1(f.side) == "1" ? sell : buy) += value;
        else if (market == "SZSE")
            szseSell += value;
        testpeer::RouteTurnover::Record order{{11, f.side}, {20, f.market}};
        const QByteArray pairs = server.fill(order, f.qty, f.price, "10:15:00");
        const int route = server.routeOf(f.market);
        if (route >= 0)
            row(QString::number(route), pairs);
        else
            EXPECT_TRUE(pairs.isEmpty()) << f.market;
    }
    ASSERT_EQ(buy, 90180.0);
    ASSERT_EQ(sell, 39000.0);
    EXPECT_EQ(cell(3520, "DESK_HKEX"), "90,180.00");
    EXPECT_EQ(cell(3521, "DESK_HKEX"), "39,000.00");
    EXPECT_EQ(cell(38, "DESK_HKEX"), "129,180.00");
    // 800,000,000 - 129,180, in full as every amount of the column.
    EXPECT_EQ(cell(3519, "DESK_HKEX"), "799,870,820.00");
    EXPECT_EQ(cell(33, "DESK_HKEX"), "10:15:00");
    EXPECT_EQ(cell(0, "DESK_HKEX"), "DESK -> HKEX");
    EXPECT_EQ(cell(3521, "HKEX2SZSE"), "150,000.00");
    EXPECT_EQ(cell(3519, "HKEX2SZSE"), "1,850,000.00");
    EXPECT_EQ(szseSell, 150000.0);
    EXPECT_EQ(view->Grid->RowCount(), 3);  // the LME fill counted on no route
}

TEST_F(MarketTurnover, ARouteNamedLaterIsRenamedInPlaceAndKeysIgnoreCase) {
    open();
    row("1", "0|HKEX2SSE|45|SSE|23|CNY|38|100|");
    TMarketTurnoverItem* item = processor->Find("HKEX2SSE");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name, "HKEX -> SSE");
    EXPECT_EQ(cell(0, "HKEX2SSE"), " -> SSE");
    const int first = view->RowOf("HKEX2SSE");
    // The server names the markets; then a row keyed in other case updates the same route.
    row("1", "0|HKEX2SSE|78|HKEX|45|SSE|23|CNY|38|200|");
    row("2", "0|hkex2sse |78|HKEX|45|SSE|23|CNY|38|300|");
    row("3", "0| |38|999|");  // no key: ignored
    EXPECT_EQ(processor->Count(), 1);
    EXPECT_EQ(view->RowOf("HKEX2SSE"), first);
    EXPECT_EQ(view->Grid->RowCount(), 2);
    EXPECT_EQ(cell(0, "HKEX2SSE"), "HKEX -> SSE");
    EXPECT_EQ(cell(38, "HKEX2SSE"), "300.00");
}

TEST_F(MarketTurnover, ClosingTheLastViewStopsListeningAndReopeningShowsTheKeptRoutes) {
    row("1", "0|DESK_HKEX|78|DESK|45|HKEX|3520|10|");
    open();
    auto* second = static_cast<TMarketTurnoverFr*>(TMarketTurnoverFr().Clone());
    EXPECT_EQ(processor->UserCount(), 2);
    delete second;
    EXPECT_TRUE(processor->Firing());
    view.reset();
    EXPECT_EQ(processor->UserCount(), 0);
    EXPECT_FALSE(processor->Firing());
    // A row while nobody listens reaches no view (a closed one would crash here) and is not
    // merged until a view opens again.
    row("2", "0|DESK_SEHK|78|DESK|45|SEHK|3521|2500000|");
    EXPECT_EQ(processor->Count(), 1);
    open();
    EXPECT_EQ(processor->Count(), 2);
    EXPECT_EQ(cell(3520, "DESK_HKEX"), "10.00");
    EXPECT_EQ(cell(3521, "DESK_SEHK"), "2,500,000.00");
    row("2", "0|DESK_SEHK|78|DESK|45|SEHK|3521|abc|");
    EXPECT_EQ(cell(3521, "DESK_SEHK"), "");  // malformed counts as nothing
}

TEST_F(MarketTurnover, AmountsAndAStoredLayoutOfOneColumn) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0, ""}, {999999.5, "999,999.50"}, {1000000, "1,000,000.00"}, {-2500000, "-2,500,000.00"}, {12.345, "12.35"}};
    for (const Case& c : cases)
        EXPECT_EQ(TMarketTurnoverFr::AmountText(c.value), QString::fromLatin1(c.text)) << c.value;

    open();
    row("1", "0|DESK_HKEX|78|DESK|45|HKEX|23|HKD|");
    const QString layout = QStringLiteral("ColList=23:90");
    view->SetLayoutData(QByteArray(reinterpret_cast<const char*>(layout.utf16()), layout.size() * 2));
    ASSERT_EQ(view->Columns(), QVector<int>{23});
    EXPECT_EQ(view->Grid->ColCount(), 1);
    EXPECT_EQ(view->Grid->Cells(0, 0), "Currency");
    EXPECT_EQ(cell(23, "DESK_HKEX"), "HKD");
    // What it saves reads back the same.
    const QByteArray saved = view->GetLayoutData();
    open()->SetLayoutData(saved);
    EXPECT_EQ(view->Columns(), QVector<int>{23});
    EXPECT_EQ(view->Grid->ColWidths(0), 90);
}

}  // namespace
