/*
 * Tests the price depth frame in its four layouts, horizontal or vertical with five or ten levels.
 * One helper builds a depth image with known values, another states independently which attribute
 * each cell stands for, and a recorder collects the picks that clicks dispatch. The streaming
 * tests use a live feed whose data arrives asynchronously, so they wait for a cell to change
 * before checking the rest. Layout, click and colour checks all rest on the same cell positions.
 */
#include "priceDepthFr.h"

#include "InFolder.h"
#include "LiveMdsFeed.h"
#include "SelectAttr.h"
#include "WaitUntil.h"
#include "multiPriceFormat.h"
#include "subItem.h"

#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Ten levels of known values: bid n at 100 - n, ask n at 100 + n; sizes 10 n and 20 n;
// order counts n (bid) and 2 n (ask).
QByteArray priceDepthLevels() {
    // Attribute 31 is the previous close that the colour test compares prices with; 99.5 lies
    // between the best bid of 99 and the best ask of 101.
    QByteArray pairs = "0|DEP01|31|99.5|";
    auto add = [&](int id, double v) {
        pairs += QByteArray::number(id) + '|' + QByteArray::number(v) + '|';
    };
    for (int n = 1; n <= 10; ++n) {
        // Ids are not contiguous: level 1, levels 2 to 5 and levels 6 to 10 each have their own
        // range. Bid prices use 1, then 81 to 84, then 3180 to 3184, so level 3 is 79 + 3 = 82 and
        // level 6 is 3174 + 6 = 3180. The lines below follow the same pattern for ask prices,
        // sizes and order counts.
        add(n == 1 ? 1 : n <= 5 ? 79 + n : 3174 + n, 100 - n);
        add(n == 1 ? 2 : n <= 5 ? 89 + n : 3184 + n, 100 + n);
        add(n == 1 ? 16 : n <= 5 ? 49 + n : 3149 + n, 10 * n);
        add(n == 1 ? 19 : n <= 5 ? 59 + n : 3159 + n, 20 * n);
        add(n == 1 ? 55 : n <= 5 ? 54 + n : 3130 + n, n);
        add(n == 1 ? 65 : n <= 5 ? 64 + n : 3140 + n, 2 * n);
    }
    return pairs;
}

// Records each selection as attribute and double-click flag while it lives. The address of owner
// identifies the registration, and the destructor must remove it because the callback captures
// this object.
struct PriceDepthPicks {
    std::vector<std::pair<int, bool>> seen;
    int owner = 0;
    PriceDepthPicks() {
        defaultSelection.AddOnSelect(
            &owner, [this](TAttrObject*, int attr, bool dbl) { seen.emplace_back(attr, dbl); },
            &owner);
    }
    ~PriceDepthPicks() { defaultSelection.DeleteOnSelect(&owner, &owner); }
};

// The attribute of a depth cell as the layouts define it, column by column.
int priceDepthAttr(bool horizontal, bool ten, int col, int row) {
    // Bids run from the worst level on the left to the best in column 5, and asks from the best in
    // column 7 outward. Column 1 is 85 - 1 = 84, bid level 5; column 8 is 8 + 83 = 91, ask level
    // 2. Column 0 holds labels and column 6 separates the sides, so both give -1.
    if (horizontal && !ten) {
        if (row == 1) {
            if (col >= 1 && col <= 4)
                return 85 - col;
            if (col == 5)
                return 1;
            if (col == 7)
                return 2;
            if (col >= 8 && col <= 11)
                return col + 83;
        } else if (row == 2) {
            if (col >= 1 && col <= 4)
                return 55 - col;
            if (col == 5)
                return 16;
            if (col == 7)
                return 19;
            if (col >= 8 && col <= 11)
                return col + 53;
        }
        return -1;
    }
    // Same order with ten levels a side: columns 1 to 5 hold levels 10 to 6, columns 6 to 9 levels
    // 5 to 2, and column 10 the best bid. Column 11 is the separator, and the asks mirror this
    // from column 12 to 21.
    if (horizontal) {
        if (row == 1) {
            if (col >= 1 && col <= 5)
                return 3185 - col;
            if (col >= 6 && col <= 9)
                return 90 - col;
            if (col == 10)
                return 1;
            if (col == 12)
                return 2;
            if (col >= 13 && col <= 16)
                return col + 78;
            if (col >= 17 && col <= 21)
                return col + 3173;
        } else if (row == 2) {
            if (col >= 1 && col <= 5)
                return 3160 - col;
            if (col >= 6 && col <= 9)
                return 60 - col;
            if (col == 10)
                return 16;
            if (col == 12)
                return 19;
            if (col >= 13 && col <= 16)
                return col + 48;
            if (col >= 17 && col <= 21)
                return col + 3148;
        }
        return -1;
    }
    if (row < 1 || row > (ten ? 10 : 5))
        return -1;
    // In the vertical layouts the row is the level, and the columns are bid size, bid price, ask
    // price and ask size. Row 3, column 1 gives 3 + 79 = 82; row 6, column 3 gives 6 + 3159 =
    // 3165. The column must be 0 to 3, as it indexes these arrays.
    const int first[] = {16, 1, 2, 19}, near[] = {49, 79, 89, 59}, far[] = {3149, 3174, 3184, 3159};
    return row == 1 ? first[col] : row <= 5 ? row + near[col] : row + far[col];
}

TEST(PriceDepth, EveryCellOfTheFourLayoutsStandsForItsAttribute) {
    TpriceDepthFr fr;
    for (bool horizontal : {true, false}) {
        for (bool ten : {false, true}) {
            fr.SetFrameDimension(horizontal ? fdHorizontal : fdVertical);
            fr.SetPriceDepthMode(ten ? TenPriceMode : FivePriceMode);
            SCOPED_TRACE(horizontal ? (ten ? "horizontal 10" : "horizontal 5")
                                    : (ten ? "vertical 10" : "vertical 5"));
            // A label column, a separator and two sides of five make 12 columns, and two sides of
            // ten make 22. A wrong count stops the test before the cell loop.
            ASSERT_EQ(fr.grid->ColCount(), horizontal ? (ten ? 22 : 12) : 4);
            ASSERT_EQ(fr.grid->RowCount(), horizontal ? 3 : (ten ? 11 : 6));
            for (int r = 0; r < fr.grid->RowCount(); ++r)
                for (int c = 0; c < fr.grid->ColCount(); ++c)
                    EXPECT_EQ(fr.attrOfCell(c, r), priceDepthAttr(horizontal, ten, c, r))
                        << c << "," << r;
        }
    }
}

TEST(PriceDepth, StreamsTheDepthAndClicksPickWhatTheCellShows) {
    InFolder folder;
    LiveMdsFeed feed;
    feed.mds.setImage("DEP01", priceDepthLevels());
    PriceDepthPicks picks;
    TpriceDepthFr fr;
    // The frame is sized and shown first because the clicks below are aimed at the centres of real
    // cell rectangles.
    fr.resize(672, 135);
    fr.show();
    fr.setSymbol("DEP01");
    EXPECT_EQ(fr.Caption(), "DEP01 Price Depth");
    ASSERT_TRUE(kx2test::waitUntil([&] { return fr.grid->Cells(5, 1) == "99"; }))
        << fr.grid->Cells(5, 1).toStdString();
    EXPECT_EQ(fr.grid->Cells(0, 1), "Price");
    EXPECT_EQ(fr.grid->Cells(1, 0), "B5");
    EXPECT_EQ(fr.grid->Cells(7, 0), "A1");
    EXPECT_EQ(fr.grid->Cells(1, 1), "95");
    EXPECT_EQ(fr.grid->Cells(11, 2), "100");
    feed.mds.pushUpdate("DEP01", "1|99.5|16|1200|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return fr.grid->Cells(5, 1) == "99.5"; }));
    EXPECT_EQ(fr.grid->Cells(5, 2), "1,200");

    auto click = [&](int c, int r) {
        QTest::mouseClick(fr.grid, Qt::LeftButton, {}, fr.grid->CellRect(c, r).center());
    };
    click(5, 1);  // best bid
    click(9, 2);  // ask size of level 3
    click(0, 1);  // label column
    click(6, 1);  // separator
    click(3, 0);  // header
    // Only the two value cells dispatch: 1 is the best bid, and 62 comes from column 9 of the size
    // row, 9 + 53.
    EXPECT_EQ(picks.seen, (std::vector<std::pair<int, bool>>{{1, false}, {62, false}}));

    // Ten levels refill from the item at once.
    fr.SetPriceDepthMode(TenPriceMode);
    EXPECT_EQ(fr.grid->ColCount(), 22);
    EXPECT_EQ(fr.grid->ColWidths(11), 2);
    EXPECT_EQ(fr.grid->Cells(1, 0), "B10");
    EXPECT_EQ(fr.grid->Cells(21, 0), "A10");
    EXPECT_EQ(fr.grid->Cells(1, 1), "90");
    EXPECT_EQ(fr.grid->Cells(21, 2), "200");
    // The item is fetched while the frame still listens, so its listener count can be read after
    // the symbol is cleared.
    TsubItem* item = feed.mgr->findItem("DEP01");
    ASSERT_NE(item, nullptr);
    fr.setSymbol("");
    EXPECT_EQ(fr.Caption(), " Price Depth");
    EXPECT_EQ(item->listenerCount(), 0);
}

TEST(PriceDepth, DoubleClickCopyDecidesWhatAClickDispatches) {
    LiveMdsFeed feed;
    feed.mds.setImage("DEP01", priceDepthLevels());
    TpriceDepthFr fr;
    fr.resize(672, 135);
    fr.show();
    fr.setSymbol("DEP01");
    ASSERT_TRUE(kx2test::waitUntil([&] { return !fr.grid->Cells(5, 1).isEmpty(); }));
    const QPoint bestBid = fr.grid->CellRect(5, 1).center();
    struct Case {
        bool copyOnDouble, dbl;
        std::vector<std::pair<int, bool>> expected;
    } cases[] = {
        {false, false, {{1, false}}},
        {true, false, {}},
        {true, true, {{1, true}, {1, false}}},
    };
    // With copying on double click, a single click dispatches nothing, while a double click
    // dispatches the double pick first and then a plain one. The recorder and ShowOrderSwitch
    // start afresh in each case, so no result carries over.
    for (const Case& c : cases) {
        PriceDepthPicks picks;
        fr.SetDoubleClickCopy(c.copyOnDouble);
        fr.ShowOrderSwitch = sosOff;
        if (c.dbl) {
            QTest::mousePress(fr.grid, Qt::LeftButton, {}, bestBid);
            QTest::mouseRelease(fr.grid, Qt::LeftButton, {}, bestBid);
            QTest::mouseDClick(fr.grid, Qt::LeftButton, {}, bestBid);
        } else {
            QTest::mouseClick(fr.grid, Qt::LeftButton, {}, bestBid);
        }
        EXPECT_EQ(picks.seen, c.expected) << c.copyOnDouble << c.dbl;
        EXPECT_EQ(fr.ShowOrderSwitch, c.dbl ? sosOn : sosOff);
    }
}

TEST(PriceDepth, QueueCountsTickerSourcesAndUpDownColours) {
    InFolder folder;
    folder.dir.write("zubProfile.ini",
                     "[TickerMap]\nH=Auto\n[DefaultColor]\ncoBuyColorBground=clYellow\n"
                     "coSellColorFground=$00FF0000\ncoAskSizeFontColor=\n");
    LiveMdsFeed feed;
    // The appended 55 comes after the level data and replaces its count of 1, so the best bid size
    // reads 10(3). Clearing 55 later removes the brackets too.
    feed.mds.setImage("DEP01", priceDepthLevels() + "55|3|110|10:15:02  5   98 X H|");
    TpriceDepthFr fr;
    fr.ShowQueueInfo = true;
    fr.setColorScheme("");
    EXPECT_EQ(fr.ColorScheme(), "DefaultColor");
    fr.SetColorStyle(1);
    fr.setSymbol("DEP01");
    ASSERT_TRUE(kx2test::waitUntil([&] { return !fr.grid->Cells(5, 1).isEmpty(); }));
    EXPECT_EQ(fr.grid->Cells(5, 2), "10(3)");
    feed.mds.pushUpdate("DEP01", "55||");
    ASSERT_TRUE(kx2test::waitUntil([&] { return fr.grid->Cells(5, 2) == "10"; }));
    // The trade text is time, size, price, mark and source, but the columns show the price before
    // the size. Source H becomes Auto through the TickerMap section.
    EXPECT_EQ(fr.gridTicker->Cells(1, 0), "10:15:02");
    EXPECT_EQ(fr.gridTicker->Cells(2, 0), "98");
    EXPECT_EQ(fr.gridTicker->Cells(3, 0), "x");
    EXPECT_EQ(fr.gridTicker->Cells(4, 0), "5");
    EXPECT_EQ(fr.gridTicker->Cells(5, 0), "Auto");
    // Against the previous close 99.5: bids at 99 and below are down, asks up.
    EXPECT_EQ(fr.grid->CellFontColor(5, 1), fr.DownColor);
    EXPECT_EQ(fr.grid->CellFontColor(7, 1), fr.UpColor);
    EXPECT_EQ(fr.gridTicker->CellFontColor(2, 0), fr.DownColor);
    // The scheme: bid background, ask text; the ask size follows the ask text when empty.
    EXPECT_EQ(fr.grid->CellColor(3, 2), rt::TColor(0x0000FFFF));
    EXPECT_EQ(fr.grid->CellFontColor(8, 2), rt::TColor(0x00FF0000));
    // A source without a mapping shows as it came.
    feed.mds.pushUpdate("DEP01", "110|10:15:09 1 99 X Q|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return fr.gridTicker->Cells(5, 0) == "Q"; }));
    // A fixed colour style takes the up/down colours away again.
    fr.SetColorStyle(0);
    EXPECT_EQ(fr.grid->CellFontColor(7, 1), fr.SellTextColor());
}

TEST(PriceDepth, FontFollowsTheFrameHeight) {
    TpriceDepthFr fr;
    fr.resize(672, 200);
    fr.show();
    fr.resize(672, 80);
    kx2test::processEventsFor(10);
    // The division is whole: 240 / 21 gives 11. The lower bound of 7 would matter only for a lower
    // frame.
    EXPECT_EQ(fr.getTextFont().pointSize(), 11);  // max(80 x 3 / (3 x 7), 7)
    fr.SetAutoAdjustFontSize(false);
    fr.resize(672, 300);
    kx2test::processEventsFor(10);
    // With adjustment off the size stays at 11, although a height of 300 would give 900 / 21 = 42.
    EXPECT_EQ(fr.getTextFont().pointSize(), 11);
}

}  // namespace
