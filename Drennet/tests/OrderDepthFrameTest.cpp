#include "EnhanceOrderDepthFr.h"
#include "orderDepthFr.h"

#include "FakePriceSource.h"
#include "DrawnText.h"
#include "InFolder.h"
#include "LiveMdsFeed.h"
#include "LogCapture.h"
#include "SelectAttr.h"
#include "WaitUntil.h"
#include "subItem.h"
#include "rtSysUtils.h"
#include "zubContainers.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

// The price server, and a second server that plays the order-depth server: a manager of its
// own, bound as the source of both order-depth frame classes.
struct LiveDepthFeed {
    LiveMdsFeed prices;
    testpeer::MdsSimulator depth;
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    std::unique_ptr<TsubPriceSource> source;

    LiveDepthFeed() {
        depth.setUpdateInterval(0);
        EXPECT_TRUE(depth.listen());
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", depth.port(), false);
        mgr = std::make_unique<TsubMgr>(client.get());
        source = std::make_unique<TsubPriceSource>(mgr.get(), false);
        TorderDepthFr::subMgr = source.get();
        EnhanceSubMgr = source.get();
        client->Connect();
        EXPECT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
        depth.setImage("TST1", "0|TST1|31|100|133|98|");
        prices.mds.setImage("TST1", "0|TST1|3|100|");
    }
    ~LiveDepthFeed() {
        TorderDepthFr::subMgr = nullptr;
        EnhanceSubMgr = nullptr;
        source.reset();
        mgr.reset();
        client.reset();
    }
    void book(const QByteArray& bids, const QByteArray& asks) {
        depth.setImage("ORDERDEPTH_HKFE_TST1", "416|" + bids + "|417|" + asks + "|");
    }
    void update(const QByteArray& bids, const QByteArray& asks) {
        depth.pushUpdate("ORDERDEPTH_HKFE_TST1", "416|" + bids + "|417|" + asks + "|");
    }
};

QStringList bookColumn(const rt::TStringGrid* g, int col) {
    QStringList texts;
    for (int r = 1; r < g->RowCount(); ++r)
        texts << g->Cells(col, r).trimmed();
    return texts;
}

QStringList bookHints(const rt::TStringGrid* g, int col) {
    QStringList texts;
    for (int r = 1; r < g->RowCount(); ++r)
        texts << g->CellHint(col, r);
    return texts;
}

struct RowsCase {
    const char* name;
    bool summary;
    QByteArray bids;
    QStringList prices, quantities, runningTotals;
};

class OrderDepthRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(OrderDepthRows, RowsQuantitiesAndRunningTotals) {
    InFolder folder;
    LiveDepthFeed feed;
    feed.book(GetParam().bids, "");
    TorderDepthFr fr;
    fr.setSummarize(GetParam().summary);
    fr.setSymbol("TST1");
    ASSERT_TRUE(kx2test::waitUntil(
        [&] { return fr.depthItem() && feed.source->stateOf(fr.depthItem()) == 1; }));
    EXPECT_EQ(bookColumn(fr.grid, 1), GetParam().prices);
    EXPECT_EQ(bookColumn(fr.grid, 0), GetParam().quantities);
    EXPECT_EQ(bookHints(fr.grid, 0), GetParam().runningTotals);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrderDepthRows,
    ::testing::Values(
        RowsCase{"PerOrder",
                 false,
                 "1:5:100:0,2:3:100:0,3:4:99:0",
                 {"100", "100", "99"},
                 {"5", "3", "4"},
                 {"5", "8", "12"}},
        RowsCase{"Summary",
                 true,
                 "1:5:100:0,2:3:100:0,3:4:99:0",
                 {"100", "99"},
                 {"8(2)", "4(1)"},
                 {"8", "12"}},
        RowsCase{"EmptyLists", false, "", {""}, {""}, {""}},
        // A quantity that is no number leaves its cell and hint empty, the total unchanged.
        RowsCase{"PerOrderBadQuantity",
                 false,
                 "1:5:100:0,2:x:100:0,3:4:99:0",
                 {"100", "100", "99"},
                 {"5", "", "4"},
                 {"5", "", "9"}},
        // In the summary the bad record is left out; the rest is drawn.
        RowsCase{"SummaryBadQuantity",
                 true,
                 "1:5:100:0,2:x:100:0,3:4:99:0",
                 {"100", "99"},
                 {"5(1)", "4(1)"},
                 {"5", "9"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OrderDepth, OwnAndCombinationOrdersAlternateRowsAndPickedPrice) {
    InFolder folder;
    LiveDepthFeed feed;
    feed.book("7:1:23150:0,8:2:23149:2,9:1:23148:0,10:1:23147:0,11:1:23146:0", "12:4:23151:0");
    TElHashList own;
    own.AddItem("7", nullptr);
    own.AddItem("8", nullptr);
    TorderDepthFr fr;
    fr.OrderIDList = &own;
    fr.setOrderTextColor(0x00112233);
    fr.setAlternateColor(0x00445566);
    fr.resize(300, 300);
    fr.show();
    fr.setSymbol("TST1");
    ASSERT_TRUE(kx2test::waitUntil([&] { return fr.grid->Cells(1, 5) == "23,146"; }));
    EXPECT_EQ(fr.grid->CellColor(1, 1), rt::TColor(0x00112233));  // own order
    EXPECT_EQ(fr.grid->CellColor(1, 2), fr.ComboTextColor());     // combination beats own
    EXPECT_EQ(fr.grid->CellColor(0, 5), rt::TColor(0x00445566));  // row 5 of interval 5
    EXPECT_EQ(fr.grid->CellColor(0, 4), fr.grid->Color());
    // An interval below 1 is refused.
    fr.setAlternateInterval(0);
    EXPECT_EQ(fr.AlternateInterval(), 5);

    std::vector<std::pair<int, QString>> picks;
    int owner = 0;
    defaultSelection.AddOnSelect(
        &owner,
        [&](TAttrObject* item, int attr, bool) { picks.emplace_back(attr, item->getValue(attr)); },
        &owner);
    QTest::mouseClick(fr.grid, Qt::LeftButton, {}, fr.grid->CellRect(1, 1).center());
    QTest::mouseClick(fr.grid, Qt::LeftButton, {}, fr.grid->CellRect(0, 1).center());  // qty
    QTest::mouseClick(fr.grid, Qt::LeftButton, {}, fr.grid->CellRect(3, 1).center());
    defaultSelection.DeleteOnSelect(&owner, &owner);
    EXPECT_EQ(picks, (std::vector<std::pair<int, QString>>{{1001, "23150"}, {1001, "23151"}}));
    // The pick lands on the instrument's live price item, not the order book.
    EXPECT_EQ(feed.prices.mgr->findItem("TST1")->getValue(1001), "23151");

    // Selecting a row shows its side's running total.
    fr.SelectedCell(1, 3);
    EXPECT_EQ(fr.Caption(), "TST1 Order Depth - 4");
    fr.SelectedCell(2, 3);
    EXPECT_EQ(fr.Caption(), "TST1 Order Depth");
}

// A dark scheme's light bid and ask inks do not read on the silver of a combination order or
// on a pale own-order mark: such a price is drawn in black or white, and takes its side's ink
// again once the order under it is a plain one. Per order and in the summary alike.
TEST(OrderDepth, MarkedPricesReadOnTheirMarkAndGiveTheInkBack) {
    InFolder folder;
    LiveDepthFeed feed;
    feed.book("7:1:23150:0,8:2:23149:2", "9:4:23151:3");
    TElHashList own;
    own.AddItem("7", nullptr);
    const rt::TColor lightBlue = 0x00FFC080, lightRed = 0x008080FF, paleYellow = 0x0080FFFF;
    for (bool summary : {false, true}) {
        SCOPED_TRACE(summary ? "summary" : "per order");
        TorderDepthFr fr;
        fr.OrderIDList = &own;
        fr.grid->setColor(rt::clBlack);
        fr.setAlternateColor(rt::clBlack);
        fr.setBuyTextColor(lightBlue);
        fr.setSellTextColor(lightRed);
        fr.setOrderTextColor(paleYellow);
        fr.setSummarize(summary);
        fr.resize(300, 200);
        fr.show();
        fr.setSymbol("TST1");
        ASSERT_TRUE(kx2test::waitUntil([&] { return fr.grid->Cells(3, 1) == "23,151"; }));
        // Own order 7 (both views), combination 8 and 9 (only per order).
        std::vector<std::tuple<int, int, rt::TColor>> marked{{1, 1, paleYellow}};
        if (!summary)
            marked.insert(marked.end(), {{1, 2, fr.ComboTextColor()}, {3, 1, fr.ComboTextColor()}});
        const QImage drawn = fr.grid->grab().toImage();
        for (const auto& [col, row, mark] : marked) {
            EXPECT_EQ(fr.grid->CellColor(col, row), mark) << col << "," << row;
            QColor ink, ground;
            EXPECT_GE(kx2test::inkOnGround(drawn, fr.grid->CellRect(col, row).adjusted(1, 1, -1, -1),
                                           &ink, &ground),
                      4.5)
                << col << "," << row << ": " << ink.name().toStdString() << " on "
                << ground.name().toStdString();
        }
        // The same prices as plain orders of someone else: the sides' own inks.
        own.Clear();
        feed.update("7:1:23150:0,8:2:23149:0", "9:4:23151:0");
        ASSERT_TRUE(kx2test::waitUntil([&] { return fr.grid->CellColor(3, 1) == fr.grid->Color(); }));
        ASSERT_TRUE(kx2test::waitUntil([&] { return fr.grid->CellColor(1, 1) == fr.grid->Color(); }));
        for (int row : {1, 2})
            EXPECT_EQ(fr.grid->CellFontColor(1, row), lightBlue) << row;
        EXPECT_EQ(fr.grid->CellFontColor(3, 1), lightRed);
        own.AddItem("7", nullptr);
        feed.update("7:1:23150:0,8:2:23149:2", "9:4:23151:3");
        ASSERT_TRUE(kx2test::waitUntil([&] { return fr.grid->CellColor(1, 1) == paleYellow; }));
    }
}

TEST(OrderDepth, ABadRecordNeverCostsTheFrameItsSubscription) {
    InFolder folder;
    LiveDepthFeed feed;
    feed.book("1:5:100:0", "");
    kx2test::LogCapture log;
    TorderDepthFr summary;
    summary.setSummarize(true);
    TEnhanceOrderDepthFr enhanced;
    enhanced.setColList(3);
    summary.setSymbol("TST1");
    enhanced.setSymbol("TST1");
    ASSERT_TRUE(
        kx2test::waitUntil([&] { return enhanced.grid->Cells(enhanced.columnOf(1), 1) == "100"; }));
    feed.update("1:x:100:0,2:3:abc:0", "");
    ASSERT_TRUE(kx2test::waitUntil([&] { return summary.grid->Cells(0, 1) == "3(1)"; }));
    EXPECT_TRUE(kx2test::waitUntil([&] {
        return enhanced.grid->RowCount() == 2 &&
               enhanced.grid->Cells(enhanced.columnOf(1), 1).isEmpty();
    }));
    int warnings = 0;
    for (const auto& e : log.entries())
        if (e.level == zubLogWarning && e.text.contains("TST1") && e.text.contains("skipped"))
            ++warnings;
    EXPECT_GE(warnings, 3);  // the summary's bad quantity; the enhanced frame's quantity and price
    feed.update("3:7:101:0", "");
    EXPECT_TRUE(kx2test::waitUntil([&] { return summary.grid->Cells(1, 1) == "101"; }));
    EXPECT_TRUE(
        kx2test::waitUntil([&] { return enhanced.grid->Cells(enhanced.columnOf(1), 1) == "101"; }));
    EXPECT_EQ(feed.mgr->findItem("ORDERDEPTH_HKFE_TST1")->listenerCount(), 2);
}

struct ModeCase {
    const char* name;
    int mode;
    QByteArray bids;
    // Per row: cells by column id.
    std::vector<std::map<int, QString>> rows;
    // Cells with the selected-cell background: (row, id).
    std::vector<std::pair<int, int>> marked;
};

class EnhancedModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(EnhancedModes, CellsOfTheMode) {
    FakePriceSource source;
    TEnhanceOrderDepthFr fr;
    fr.setColList(GetParam().mode);
    fr.setSymbol("TST1");
    source.feed("ORDERDEPTH_HKFE_TST1",
                "image|ORDERDEPTH_HKFE_TST1|416|" + GetParam().bids + "|417||");
    ASSERT_EQ(fr.grid->RowCount(), int(GetParam().rows.size()) + 1);
    for (size_t r = 0; r < GetParam().rows.size(); ++r)
        for (const auto& [id, text] : GetParam().rows[r])
            EXPECT_EQ(fr.grid->Cells(fr.columnOf(id), int(r) + 1), text)
                << "row " << r + 1 << " id " << id;
    for (int r = 1; r < fr.grid->RowCount(); ++r)
        for (int id : {8, 9, 10}) {
            const bool marked = std::find(GetParam().marked.begin(), GetParam().marked.end(),
                                          std::make_pair(r, id)) != GetParam().marked.end();
            EXPECT_EQ(fr.grid->CellColor(fr.columnOf(id), r) == rt::clHighlight, marked)
                << "row " << r << " id " << id;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnhancedModes,
    ::testing::Values(
        // Buckets 1-5, 6-50 and >50; the smallest of unequal buckets is marked.
        ModeCase{"Distribution",
                 2,
                 "1:3:100:0,2:20:100:0,3:60:100:0,4:2:99:0",
                 {{{1, "100"}, {0, "83(3)"}, {8, "3(1)"}, {9, "20(1)"}, {10, "60(1)"}},
                  {{1, "99"}, {0, " 2(1)"}, {8, "2(1)"}, {9, ""}, {10, ""}}},
                 {{1, 8}}},
        // Running quantity and its volume-weighted average, truncated.
        ModeCase{"Full",
                 3,
                 "1:10:100:0,2:30:99:0",
                 {{{4, "10"}, {5, "100"}}, {{4, "40"}, {5, "99"}}},
                 {}},
        // No average while no quantity stands behind it.
        ModeCase{"FullZeroQuantity",
                 3,
                 "1:0:100:0,2:4:99:0",
                 {{{4, ""}, {5, ""}}, {{4, "4"}, {5, "99"}}},
                 {}},
        // Basic: quantities, order counts and combination quantities aligned to the maxima.
        ModeCase{"Basic",
                 1,
                 "1:5:100:0,2:30:100:2,3:120:99:0",
                 {{{0, " 35(2)30"}}, {{0, "120(1)  "}}},
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnhancedOrderDepth, ModesRebuildColumnsFromTheModelsAndBadModesAreRefused) {
    FakePriceSource source;
    TEnhanceOrderDepthFr fr;
    EXPECT_EQ(fr.grid->ColCount(), 5);
    fr.setSymbol("TST1");
    source.feed("ORDERDEPTH_HKFE_TST1",
                "image|ORDERDEPTH_HKFE_TST1|416|1:10:100:0,2:30:99:0|417|3:4:101:0|");
    fr.setColList(3);
    EXPECT_EQ(fr.grid->ColCount(), 15);
    EXPECT_EQ(fr.grid->Cells(fr.columnOf(5), 2), "99");
    EXPECT_EQ(fr.grid->Cells(fr.columnOf(3), 1), "101");
    EXPECT_EQ(fr.grid->Cells(0, 0), "Sum");
    EXPECT_EQ(fr.grid->ColWidths(fr.columnOf(14)), 0);
    fr.setColList(4);
    EXPECT_EQ(fr.displayMode(), 3);
    EXPECT_EQ(fr.grid->ColCount(), 15);
    // A book that is not live leaves the picture as it was.
    source.feed("ORDERDEPTH_HKFE_TST1", "update|ORDERDEPTH_HKFE_TST1|416|9:1:50:0|", 3);
    EXPECT_EQ(fr.grid->Cells(fr.columnOf(1), 1), "100");
}

// What a picture shows: every cell's text and background, and the text colour of a cell that
// has a text, row by row.
std::vector<std::string> pictureOf(const rt::TStringGrid* g) {
    std::vector<std::string> rows;
    for (int r = 0; r < g->RowCount(); ++r) {
        std::string row;
        for (int c = 0; c < g->ColCount(); ++c) {
            const QString text = g->Cells(c, r);
            row += text.toStdString() + '|' + std::to_string(g->CellColor(c, r)) + '|' +
                   (text.isEmpty() ? std::string() : std::to_string(g->CellFontColor(c, r))) + "  ";
        }
        rows.push_back(row);
    }
    return rows;
}

// The frame keeps both sides and writes only the cells an update moved: after every book of
// a run of them its picture is the one a new frame draws from that book alone.
class EnhancedPictureByDifference : public ::testing::TestWithParam<int> {};

TEST_P(EnhancedPictureByDifference, UpdatesLeaveThePictureOfAFreshFrame) {
    FakePriceSource source;
    source.feed("TST1", "image|TST1|0|TST1|31|99|");  // the reference price the colours follow
    TElHashList own;
    own.AddItem("2", nullptr);
    own.AddItem("12", nullptr);
    const auto setUp = [&](TEnhanceOrderDepthFr& fr) {
        fr.OrderIDList = &own;
        fr.SetColorStyle(1);
        fr.setAlternateColor(0x00445566);
        fr.setAlternateInterval(2);
        fr.setColList(GetParam());
        fr.setSymbol("TST1");
    };
    const QByteArray books[] = {
        "416|1:5:100:0,2:20:100:0,3:60:99:0,4:2:98:2,5:7:97:0|"
        "417|11:4:101:0,12:30:101:0,13:70:102:0,14:1:103:0|",
        // The best orders partly filled, one joins the back of its price.
        "416|1:2:100:0,2:20:100:0,3:60:99:0,4:2:98:2,5:7:97:0,6:3:97:0|"
        "417|11:1:101:0,12:30:101:0,13:70:102:0,14:1:103:0|",
        // Filled and cancelled; the own order 2 moves to another price; the asks grow.
        "416|2:20:99:0,3:60:99:0,4:2:98:2,5:7:97:0,6:3:97:0|"
        "417|12:30:101:0,13:70:102:0,14:1:103:0,15:200:104:0,16:5:105:0|",
        // One side longer than the other, an order into a smaller bucket.
        "416|2:20:99:0,3:4:99:0,4:2:98:2,5:7:97:0,6:3:97:0,7:1:96:0,8:1:95:0,9:1:94:0|"
        "417|13:70:102:0|",
        // A better price in front and wider maxima; a combination order joins the asks.
        "416|10:1000:101:0,2:20:99:0,3:4:99:0,4:2:98:2,7:1:96:0|417|13:70:102:0,17:9:103:1|",
        // Records that are left out: a quantity and (in the full mode) a price no number.
        "416|10:1000:101:0,2:20:99:0,18:x:99:0,19:3:abc:0|417|13:70:102:0|",
        "416||417||",
        // The whole first image again, then its prices in another order.
        "416|1:5:100:0,2:20:100:0,3:60:99:0,4:2:98:2,5:7:97:0|"
        "417|11:4:101:0,12:30:101:0,13:70:102:0,14:1:103:0|",
        "416|5:7:97:0,1:5:100:0,3:60:99:0,2:20:100:0|417|13:70:102:0,11:4:101:0,12:30:101:0|",
    };
    TEnhanceOrderDepthFr kept;
    source.feed("ORDERDEPTH_HKFE_TST1", "image|ORDERDEPTH_HKFE_TST1|" + books[0]);
    setUp(kept);
    for (size_t i = 0; i < std::size(books); ++i) {
        if (i > 0)
            source.feed("ORDERDEPTH_HKFE_TST1", "update|ORDERDEPTH_HKFE_TST1|" + books[i]);
        TEnhanceOrderDepthFr fresh;
        setUp(fresh);
        EXPECT_EQ(pictureOf(kept.grid), pictureOf(fresh.grid)) << "book " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, EnhancedPictureByDifference, ::testing::Values(0, 1, 2, 3));

// The instrument's image may come after the first book: the reference price it brings colours
// every row of the next update, the rows the update left alone included.
TEST(EnhancedOrderDepth, AnImageArrivingAfterTheBookRecoloursEveryRow) {
    FakePriceSource source;
    const auto setUp = [](TEnhanceOrderDepthFr& fr) {
        fr.SetColorStyle(1);
        fr.setColList(3);
        fr.setSymbol("TST1");
    };
    source.feed("ORDERDEPTH_HKFE_TST1",
                "image|ORDERDEPTH_HKFE_TST1|416|1:5:100:0,2:3:99:0,3:4:98:0|417|4:2:101:0|");
    TEnhanceOrderDepthFr kept;
    setUp(kept);
    source.feed("TST1", "image|TST1|0|TST1|31|99|");
    source.feed("ORDERDEPTH_HKFE_TST1",
                "update|ORDERDEPTH_HKFE_TST1|416|1:5:100:0,2:3:99:0,3:4:98:0|417|4:1:101:0|");
    TEnhanceOrderDepthFr fresh;
    setUp(fresh);
    EXPECT_EQ(fresh.referencePrice(), 99);
    EXPECT_EQ(pictureOf(kept.grid), pictureOf(fresh.grid));
}

TEST(EnhancedOrderDepth, FormatsQuantitiesToTheirMaxima) {
    EXPECT_EQ(TEnhanceOrderDepthFr::getQtyFormatEx(35, 3, 0, 120, 12, 0), " 35( 3)");
    EXPECT_EQ(TEnhanceOrderDepthFr::IntegerFormatEx(0, 120), "   ");
    EXPECT_EQ(TEnhanceOrderDepthFr::IntegerFormatEx(121, 120), "");
    EXPECT_EQ(TEnhanceOrderDepthFr::getQtyFormat(0, 3, 12), "  ( 3)12");
    const struct {
        const char* qty;
        bool bid;
        const char* level;
    } levels[] = {{"0", true, "8"},  {"5", true, "8"},    {"6", false, "12"},
                  {"50", true, "9"}, {"51", false, "13"}, {"-1", true, ""}};
    for (const auto& l : levels)
        EXPECT_EQ(TEnhanceOrderDepthFr::getOrderLevel(l.qty, l.bid), l.level) << l.qty;
    EXPECT_THROW(TEnhanceOrderDepthFr::getOrderLevel("x", true), rt::EConvertError);
}

}  // namespace
