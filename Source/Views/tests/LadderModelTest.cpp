// The click-and-trade ladder's depth model and grid, driven as the view drives them: price
// and order-depth images in, the levels, their kinds and the own quantities out, and the
// grid's cells, clicks and keys as a trader meets them.
#include "AttrObject.h"
#include "LadderDepthModel.h"
#include "OrderDepthEntries.h"
#include "RapidTradeFrame.h"
#include "SpreadTable.h"
#include "rtClock.h"
#include "rtStringGrid.h"
#include "zubOrder.h"

#include <QCoreApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Ticks of 0.5 up to 1,000, then 1.
const TSpreadTable kTicks = TSpreadTable::CreateWithTable("T1", "1000,0.5,100000,1");

// A price item of five levels a side: bids at best, best - 0.5, ...; asks the same upwards.
void quote(TAttrObject& item, double bid, double ask, const QList<int>& bidQty,
           const QList<int>& askQty) {
    // Clearing drops field 3 too, so a test that wants it must set it after calling this helper.
    item.clear();
    item.setValue(1, QString::number(bid));
    item.setValue(2, QString::number(ask));
    // QList::value gives 0 past the end, so a quantity list shorter than five levels yields zeros
    // and no out-of-range access.
    item.setValue(16, QString::number(bidQty.value(0)));
    item.setValue(19, QString::number(askQty.value(0)));
    for (int level = 2; level <= 5; ++level) {
        // Levels 2 to 5 use four runs of consecutive fields. With a best bid of 100, level 3 puts
        // the price 99 into field 82 and the third bid quantity into field 52. The step is fixed
        // at 0.5, which matches kTicks only up to 1,000.
        item.setValue(81 + level - 2, QString::number(bid - 0.5 * (level - 1)));
        item.setValue(51 + level - 2, QString::number(bidQty.value(level - 1)));
        item.setValue(91 + level - 2, QString::number(ask + 0.5 * (level - 1)));
        item.setValue(61 + level - 2, QString::number(askQty.value(level - 1)));
    }
}

// Feeds the depth model without a view. The hooks stand in for what a view would supply: which
// orders are its own, how to visit them, and where log lines go.
class LadderModel : public ::testing::Test {
protected:
    void SetUp() override {
        // The model gets a pointer to the shared table, which lives as long as the program and so
        // outlasts every model here.
        model.Spread = &kTicks;
        model.IsOwnOrder = [](const TzubOrder& o) { return o.account == "A1" && o.symbol == "S"; };
        // The orders are read through this visitor, so a test adds them to the vector and the
        // model meets them when it next visits.
        model.ForEachOrder = [this](const std::function<void(TzubOrder*)>& visit) {
            for (auto& o : orders)
                visit(o.get());
        };
        model.OnLog = [this](const QString& line) { logged << line; };
    }
    // Gives -1 when the ladder has no level at the price, so a missing level cannot be mistaken
    // for kind 0.
    int kind(double price) const {
        const TPriceObject* l = model.Find(price);
        return l ? l->Kind : -1;
    }
    double qty(double price) const {
        const TPriceObject* l = model.Find(price);
        return l ? l->Qty : -1;
    }
    // The fixture keeps the order; the returned pointer lets a test change it later. It stays
    // valid as more orders are added, because the vector moves only the owning pointers.
    TzubOrder* order(const char* no, int side, double price, double q, double filled, int status) {
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = QString::fromLatin1(no);
        o->account = "A1";
        o->symbol = "S";
        o->side = side;
        o->price = price;
        o->qty = q;
        o->fillQty = filled;
        o->status = status;
        orders.push_back(std::move(o));
        return orders.back().get();
    }

    TLadderDepthModel model;
    TAttrObject item;
    std::vector<std::unique_ptr<TzubOrder>> orders;
    QStringList logged;
};

TEST_F(LadderModel, TheTickTableGivesTwoHundredPlainLevelsEachSideBeforeAnyTrade) {
    // Field 3 is the only input: no bid or ask is quoted, so every level must come from the tick
    // table.
    item.setValue(3, "500");
    model.OnPriceDepthData(item);
    ASSERT_EQ(model.Count(), 400);
    EXPECT_TRUE(model.LevelsBuilt);
    // The lower half ends one tick under 500 and the upper half starts at 500 itself. That gives
    // 500 - 200 x 0.5 = 400 at the bottom and 500 + 199 x 0.5 = 599.5 at the top.
    EXPECT_DOUBLE_EQ(model.Level(0)->Price, 500 - 200 * 0.5);
    EXPECT_DOUBLE_EQ(model.Level(199)->Price, 499.5);
    EXPECT_DOUBLE_EQ(model.Level(200)->Price, 500);
    EXPECT_DOUBLE_EQ(model.Level(399)->Price, 599.5);
    for (int i = 0; i < model.Count(); ++i) {
        EXPECT_EQ(model.Level(i)->Kind, i < 200 ? 1 : 4) << i;
        EXPECT_EQ(model.Level(i)->Qty, 0) << i;
    }
    // A price near zero never makes a negative tick.
    TLadderDepthModel low;
    low.Spread = &kTicks;
    TAttrObject cheap;
    cheap.setValue(3, "2");
    low.OnPriceDepthData(cheap);
    EXPECT_GE(low.Level(0)->Price, 0);
    // Only the lower side is cut short near zero. The price itself still starts an upper side of
    // 200 levels, hence its index is the count less 200.
    EXPECT_EQ(low.IndexOf(2), low.Count() - 200);
}

TEST_F(LadderModel, TheFiveLevelsTakeTheirKindsAndAnEmptyPriceStandsItsTicksFromTheBest) {
    // The bids run 100, 99.5, 99, 98.5, 98 and the asks 101 to 103. Field 3 is then set to 100.5,
    // the one tick between them.
    quote(item, 100, 101, {10, 20, 30, 40, 50}, {11, 21, 31, 41, 51});
    item.setValue(3, "100.5");
    // Bid level 3 has a quantity field but no price: two ticks below the best bid, no size.
    item.setValue(82, "");
    item.setValue(52, "");
    model.OnPriceDepthData(item);
    // The kinds seen from here on: 0 is a level of the bid depth and 3 one of the ask depth, 2
    // lies between the two, 1 lies below the bids and 4 above the asks.
    EXPECT_EQ(kind(100), 0);
    EXPECT_EQ(qty(100), 10);
    EXPECT_EQ(kind(100.5), 2);
    EXPECT_EQ(kind(101), 3);
    EXPECT_EQ(qty(103), 51);
    // The emptied third level still takes its place at 100 - 2 x 0.5 = 99 with no quantity, and
    // the fifth level at 98 keeps its 50. A gap does not shift the levels after it.
    EXPECT_EQ(kind(99), 0);
    EXPECT_EQ(qty(99), 0);
    EXPECT_EQ(kind(98), 0);
    EXPECT_EQ(qty(98), 50);
    EXPECT_EQ(kind(97.5), 1);
    EXPECT_EQ(kind(103.5), 4);
    EXPECT_DOUBLE_EQ(model.LowBid, 98);
    EXPECT_DOUBLE_EQ(model.HighAsk, 103);
    // An empty price is a normal input and writes nothing to the log.
    EXPECT_TRUE(logged.isEmpty());
}

TEST_F(LadderModel, AMoveUpLeavesTheOldLowestBidStaleWithItsQuantity) {
    item.setValue(3, "100");
    quote(item, 100, 100.5, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5});
    item.setValue(3, "100");
    model.OnPriceDepthData(item);
    EXPECT_EQ(kind(98), 0);
    // The bids now run from 100.5 down to 98.5, so 98 falls out of the five levels. The new image
    // has no field 3, since quote() cleared it, and the ladder built from the first image stays in
    // use.
    quote(item, 100.5, 101, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5});
    model.OnPriceDepthData(item);
    // Kind 5 marks a level that has left the depth but keeps its last known quantity. The level at
    // 97.5 was never quoted, so it stays plain with 0.
    EXPECT_EQ(kind(98), 5);
    EXPECT_EQ(qty(98), 5);
    EXPECT_EQ(kind(97.5), 1);
    EXPECT_EQ(qty(97.5), 0);
    // The edge of the bids reaches down to the stale level, below the lowest price now quoted.
    EXPECT_DOUBLE_EQ(model.BidEdge, 98);
    // The old best ask is now a bid of the depth.
    EXPECT_EQ(kind(100.5), 0);
}

TEST_F(LadderModel, APriceQuotedOnBothSidesShowsAsBidAndAsAsk) {
    quote(item, 100, 100, {7, 1, 1, 1, 1}, {9, 1, 1, 1, 1});
    item.setValue(3, "100");
    model.OnPriceDepthData(item);
    ASSERT_NE(model.Find(100), nullptr);
    EXPECT_TRUE(model.Find(100)->Crossed);
    // The model keeps one level per price and flags it; the grid is where it becomes two entries,
    // one for each side.
    TFrRapidTrade grid;
    grid.resize(200, 400);
    grid.SetFrameDimension(1);
    // Hands the model's levels over to the grid, whose merged list is examined below.
    model.UIRefreshForOneList(grid);
    ASSERT_GT(grid.BidCount(), 0);
    ASSERT_GT(grid.AskCount(), 0);
    // The best bid and the best ask lists both start at the crossed price.
    const auto& merged = grid.Merged();
    // Both start at -1 so that a side which never appears fails the ASSERT below. The conditional
    // in the loop picks which of the two variables receives the index.
    int asBid = -1, asAsk = -1;
    for (int i = 0; i < int(merged.size()); ++i)
        if (merged[size_t(i)].price == 100)
            (merged[size_t(i)].side == 0 ? asBid : asAsk) = i;
    ASSERT_GE(asBid, 0);
    ASSERT_GE(asAsk, 0);
    EXPECT_EQ(merged[size_t(asBid)].quantity, 7);
    EXPECT_EQ(merged[size_t(asBid)].kind, 0);
    EXPECT_EQ(merged[size_t(asAsk)].quantity, 9);
    EXPECT_EQ(merged[size_t(asAsk)].kind, 3);
}

TEST_F(LadderModel, OwnOrdersAddTheirQueuedAndOpenQuantitiesAtTheirPrice) {
    quote(item, 100, 100.5, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1});
    item.setValue(3, "100");
    // Pend 5 all queued; Part 3 with 1 filled and 1 queued; a filled and a cancelled one.
    TzubOrder* a = order("1", 0, 100, 5, 0, 1);
    a->serverQueueQty = 5;
    TzubOrder* b = order("2", 0, 100, 3, 1, 2);
    b->serverQueueQty = 1;
    order("3", 0, 100, 4, 4, 3);
    order("4", 0, 100, 4, 0, 4);
    order("5", 1, 100.5, 2, 0, 1);
    // The expected sums use what the orders themselves report as queued, so the test checks how
    // the model adds and not how an order works out its queue.
    const double queuedA = a->CalculateQueuQty(), queuedB = b->CalculateQueuQty();
    model.OnPriceDepthData(item);
    const TPriceObject* level = model.Find(100);
    ASSERT_NE(level, nullptr);
    // The ledger: queued is what the orders report queued, the rest of the open quantity is
    // not yet queued.
    EXPECT_DOUBLE_EQ(level->OwnBuyQueued, queuedA + queuedB);
    // Open quantity is what is ordered less what is filled: 5 for the first order and 3 - 1 = 2
    // for the second. The filled and the cancelled order add nothing, although the cancelled one
    // has 4 unfilled.
    EXPECT_DOUBLE_EQ(level->OwnBuyUnqueued, (5 - queuedA) + (3 - 1 - queuedB));
    // Only the sum is checked here, because no queue quantity was set for this sell order.
    EXPECT_DOUBLE_EQ(model.Find(100.5)->OwnSellQueued + model.Find(100.5)->OwnSellUnqueued, 2);
    // One order changing is applied at once.
    b->status = 4;
    model.UpdateObjectPendQueueQtyForOneList(b);
    EXPECT_DOUBLE_EQ(model.Find(100)->OwnBuyQueued, queuedA);
    EXPECT_DOUBLE_EQ(model.Find(100)->OwnBuyUnqueued, 5 - queuedA);
}

TEST_F(LadderModel, OrderDepthAddsUpByPriceAndStopsAtAShortEntry) {
    // The five bid levels run from 101 down to 99. That places 100.5 inside the price depth and
    // 98.5 below it.
    quote(item, 101, 101.5, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1});
    item.setValue(3, "101");
    model.OnPriceDepthData(item);
    TAttrObject depth;
    // Two entries at 100.5 inside the price depth, two at 98.5 below it, then a short entry
    // that ends the side: 97 never counts.
    depth.setValue(416, "a:10:100.5:0,b:5:100.5:0,c:4:98.5:0,d:6:98.5,e:7,f:8:97:0");
    // The entries are separated by commas and their fields by colons, with the quantity second and
    // the price third. The entry "d:6:98.5" lacks the fourth field and still counts; "e:7" has no
    // price and ends the side.
    depth.setValue(417, "g:3:102:0");
    EXPECT_TRUE(model.OnOrderDepthData(depth));
    // Equal prices add up: 10 + 5 at 100.5, and 4 + 6 at 98.5.
    EXPECT_EQ(model.Find(100.5)->OrderBidQty, 15);
    EXPECT_EQ(model.Find(98.5)->OrderBidQty, 10);
    // Below the price depth the level shows the summed order quantity as its own, yet its kind
    // stays 1.
    EXPECT_EQ(qty(98.5), 10);
    EXPECT_EQ(kind(98.5), 1);
    EXPECT_EQ(model.Find(97)->OrderBidQty, 0);
    EXPECT_DOUBLE_EQ(model.OrderLowBid, 98.5);
    // A quantity that is no whole number skips its entry only, says so once, and the next
    // image is read again.
    depth.setValue(416, "a:x:100.5:0,b:2.5:100.5:0,c:4:98.5:0");
    // Both "x" and "2.5" are refused, but the return value is one flag for the whole image and a
    // single log line covers the two. The good entry after them is still read.
    EXPECT_FALSE(model.OnOrderDepthData(depth));
    // Each image replaces the sums of the one before: 100.5 falls from 15 to 0 and 98.5 from 10 to
    // 4.
    EXPECT_EQ(model.Find(100.5)->OrderBidQty, 0);
    EXPECT_EQ(model.Find(98.5)->OrderBidQty, 4);
    EXPECT_EQ(logged.filter("bad quantity").size(), 1);
    depth.setValue(416, "a:9:100.5:0");
    EXPECT_TRUE(model.OnOrderDepthData(depth));
    EXPECT_EQ(model.Find(100.5)->OrderBidQty, 9);
}

TEST(OrderDepthEntries, LongNumbersAndOddFieldsReadWithoutOverflow) {
    // read lists price and quantity in the order they are reported, the reverse of their order in
    // the text. clean turns false for a bad quantity only: an unreadable, zero or negative price
    // drops its entry without affecting it, as "3..5" shows. A quantity of 0 is still reported.
    // Nineteen digits can fit a signed 64-bit number; the twenty-digit quantity cannot and is
    // refused.
    struct Case {
        const char16_t* text;
        std::vector<std::pair<double, qint64>> read;
        bool clean;
    } cases[] = {
        {u"1:10:100.5:0,2:5: 100.5 ", {{100.5, 10}, {100.5, 5}}, true},
        // A price of twenty digits goes to the general reader (found by fuzzing).
        {u"1\xff\xff\xff" "2:4:91111111111111111118.5", {{91111111111111111118.5, 4}}, true},
        {u"1:99999999999999999999:100:0,2:3:0:0,3:4:-1:0,4:5:1e2:0", {{100, 5}}, false},
        {u"1:1", {}, true},
        // The plain forms the servers send, and their edges: a bare or leading point, a flag
        // of several fields, the last entry without one, 18 and 19 digits of quantity, 16 of
        // price, an empty entry ending the reading.
        {u"1:2:100.:0,2:3:.5,3:4:7:0:9:x,4:123456789012345678:1.25",
         {{100, 2}, {0.5, 3}, {7, 4}, {1.25, 123456789012345678}}, true},
        {u"1:1234567890123456789:5,2:1:1234567890123456:0,3:1:0.00000000001,,4:1:9",
         {{5, 1234567890123456789}, {1234567890123456, 1}, {0.00000000001, 1}}, true},
        {u"1:2:3..5:0,2:0:2.5,3:4:0:0,:5:6:0", {{2.5, 0}, {6, 5}}, true},
        // Characters beyond Latin-1 spoil the number they stand in, never split an entry;
        // a long quantity of them is no number for the general reader either.
        {u"1:1\uff10:100:0,2:3:10\u4e00:0,3:4:100\u3000:0,4:2:101", {{101, 2}}, false},
        {u"1:\uff11\uff12\uff13\uff14\uff15\uff16\uff17\uff18\uff19\uff10"
         u"\uff11\uff12\uff13\uff14\uff15\uff16\uff17\uff18\uff19:100,2:1:99",
         {{99, 1}}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<double, qint64>> read;
        // The reader keeps no result; it calls back once for each accepted entry and returns
        // whether the quantities were all readable.
        const bool clean = ReadOrderDepthEntries(QString::fromUtf16(c.text),
                                                 [&](double p, qint64 q) { read.emplace_back(p, q); });
        const std::string shown = QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(clean, c.clean) << shown;
        // An ASSERT, because the loop below indexes both lists by the same position.
        ASSERT_EQ(read.size(), c.read.size()) << shown;
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_DOUBLE_EQ(read[i].first, c.read[i].first) << shown;
            EXPECT_EQ(read[i].second, c.read[i].second) << shown;
        }
    }
}

TEST_F(LadderModel, ExtendingTheLadderAddsOneTickButNeverANegativePrice) {
    TLadderDepthModel small;
    TSpreadTable ticks = TSpreadTable::CreateWithTable("T2", "1000,1");
    small.Spread = &ticks;
    // Sets the number of levels per side and must come before the first image, which builds the
    // ladder.
    small.InitDepthCounter = 2;
    TAttrObject p;
    p.setValue(3, "2");
    small.OnPriceDepthData(p);
    ASSERT_EQ(small.Count(), 3);  // 1, then 2 and 3: no level at 0
    const double lowest = small.Level(0)->Price;
    // Codes 0 and 3 both extend the ladder at its low end. The next tick would be 1 - 1 = 0, which
    // is not a price, so the lowest level stays above zero.
    small.HandleAddNewSpread(0, lowest);
    small.HandleAddNewSpread(3, small.Level(0)->Price);
    EXPECT_GT(small.Level(0)->Price, 0);
    const int count = small.Count();
    // Code 1 extends the high end. The new level is appended at the old count as index, with the
    // kind of a plain level above the asks.
    small.HandleAddNewSpread(1, small.Level(count - 1)->Price);
    EXPECT_EQ(small.Count(), count + 1);
    EXPECT_EQ(small.Level(count)->Kind, 4);
    // An unknown direction code is ignored and adds nothing.
    small.HandleAddNewSpread(7, 2);
    EXPECT_EQ(small.Count(), count + 1);
}

// ---- the grid ---------------------------------------------------------------------------

TEST(LadderFormats, QuantitiesAndMoneyTakeTheirShortForms) {
    // One decimal is kept while the scaled number is below ten: 1,500 becomes 1.5K but 12,345
    // becomes 12K. The decimal is left off when it is zero, as in 1K.
    const std::pair<double, const char*> quantities[] = {
        {999, "999"}, {1000, "1K"}, {1500, "1.5K"}, {12345, "12K"}, {1234567, "1.2M"},
        {12345678, "12M"}};
    for (const auto& [value, text] : quantities)
        EXPECT_EQ(TFrRapidTrade::myFormatInteger(value), text) << value;
    // Money switches to thousands at 999,999, not at a million, and 999,998 is still written out.
    // The sign is kept, and 1,500,000,000 is already shown in millions.
    const std::pair<double, const char*> money[] = {{999998, "999,998"},
                                                    {999999, "1,000K"},
                                                    {-2500000, "-2,500K"},
                                                    {1500000000, "1,500M"}};
    for (const auto& [value, text] : money)
        EXPECT_EQ(TFrRapidTrade::FormatMoney(value), text) << value;
    int r = 0, g = 0, b = 0;
    // Each channel starts at 242 and must stop at 255 without wrapping round to a dark value. Only
    // the sum is checked, so the order of the channels does not matter.
    const rt::TColor white = TFrRapidTrade::GetLighterColor(rt::TColor(0xF2F2F2), 10);
    r = int(white & 0xFF), g = int((white >> 8) & 0xFF), b = int((white >> 16) & 0xFF);
    EXPECT_EQ(r + g + b, 3 * 255);
}

class LadderGrid : public ::testing::Test {
protected:
    // The clock is frozen before the grid exists, so the grid's timed walk moves only when a test
    // advances the clock. The two callbacks record each request in a list, in the order sent.
    void SetUp() override {
        rt::Clock::freeze();
        grid = std::make_unique<TFrRapidTrade>();
        grid->resize(240, 20 * 17 + 40);
        grid->SetFrameDimension(1);
        grid->show();
        grid->OnLevelAction = [this](QObject*, quint8 action, double qty, double price) {
            actions.push_back({action, qty, price});
        };
        grid->OnLadderEdge = [this](int index, quint8 direction, double price) {
            // Edge requests reuse the Action record: action holds the direction and qty holds the
            // index of the level.
            edges.push_back({direction, double(index), price});
        };
    }
    // The grid goes first, so that it never runs on the released clock.
    void TearDown() override {
        grid.reset();
        rt::Clock::reset();
    }
    // Bids from best down and asks from best up, one tick apart.
    void fill(double bestBid, int bids, double bestAsk, int asks) {
        // Starts from an empty ladder, so levels of an earlier call cannot remain. Bid quantities
        // grow by 10 per level and asks are all 5. The setters alone are not enough: Refresh
        // builds the merged list and the cells.
        grid->Clear();
        for (int i = 0; i < bids; ++i)
            grid->SetBidPrice(i, 0, bestBid - i, 10 * (i + 1), 0, 0, 0, 0);
        for (int i = 0; i < asks; ++i)
            grid->SetAskPrice(i, 3, bestAsk + i, 5, 0, 0, 0, 0);
        grid->Refresh();
    }
    // A cell is passed as a point, with x as its column and y as its row.
    QPoint centre(const QPoint& cell) const {
        return grid->GridPriceDepth->CellRect(cell.x(), cell.y()).center();
    }
    // Sends real mouse events to the inner grid widget, so the press and release handling is
    // exercised too.
    void click(const QPoint& cell, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(grid->GridPriceDepth, button, {}, centre(cell));
    }
    struct Action {
        int action;
        double qty, price;
    };
    std::unique_ptr<TFrRapidTrade> grid;
    std::vector<Action> actions, edges;
};

TEST_F(LadderGrid, ClicksOnTheLanesBecomeRequestsInTheirClickMode) {
    fill(100, 30, 101, 30);
    grid->TicketQty = 400;
    ASSERT_GT(grid->VisibleCount(), 4);
    const int slot = 2;
    // The anchor level sits in row AnchorRow, so the difference is the merged index shown in slot
    // 0. Adding the slot gives the level under the click.
    const double price = grid->Merged()[size_t(grid->AnchorIndex() - grid->AnchorRow() + slot)].price;
    // Double-click mode (the creation state): one click only selects.
    click(grid->BuyCell(slot));
    EXPECT_TRUE(actions.empty());
    EXPECT_DOUBLE_EQ(grid->SelectedLevel().price, price);
    QTest::mouseDClick(grid->GridPriceDepth, Qt::LeftButton, {}, centre(grid->BuyCell(slot)));
    QTest::mouseRelease(grid->GridPriceDepth, Qt::LeftButton, {}, centre(grid->BuyCell(slot)));
    // The whole double click must produce one request, not one for each press.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].action, TFrRapidTrade::acBuy);
    EXPECT_DOUBLE_EQ(actions[0].price, price);
    EXPECT_DOUBLE_EQ(actions[0].qty, 400);
    grid->SetDoubleClick(false);
    actions.clear();
    click(grid->SellCell(slot));
    click(grid->PriceCell(slot));
    click(grid->CancelAllBuyCell());
    click(grid->CancelAllSellCell());
    // A release outside the pressed cell sends nothing.
    QTest::mousePress(grid->GridPriceDepth, Qt::LeftButton, {}, centre(grid->BuyCell(slot)));
    QTest::mouseRelease(grid->GridPriceDepth, Qt::LeftButton, {}, centre(grid->BuyCell(slot + 1)));
    // The four clicks count once each; a fifth entry would mean that the drag from one slot to the
    // next had sent something.
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[0].action, TFrRapidTrade::acSell);
    EXPECT_EQ(actions[1].action, TFrRapidTrade::acPrice);
    // A click on the price lane only names a price, so it carries no quantity. The cancel-all
    // cells carry the ticket's 400.
    EXPECT_EQ(actions[1].qty, 0);
    EXPECT_EQ(actions[2].action, TFrRapidTrade::acCancelAllBuy);
    EXPECT_EQ(actions[3].action, TFrRapidTrade::acCancelAllSell);
    EXPECT_DOUBLE_EQ(actions[3].qty, 400);
}

TEST_F(LadderGrid, RightClicksOrderWithTheirOwnQuantityOrOpenTheMenu) {
    fill(100, 30, 101, 30);
    grid->SetDoubleClick(false);
    grid->TicketQty = 400;
    // A right click orders only with permission, a named account and a click outside the price
    // lane. The first case meets all three, and each of the others breaks one.
    struct Case {
        bool allowed;
        const char* account;
        int rightQty;
        bool priceLane;
        int expectAction;  // -1: none
    } cases[] = {
        {true, "A1", 1500, false, TFrRapidTrade::acBuy},
        {true, "A1", 1500, true, -1},
        {true, "", 1500, false, -1},
        {false, "A1", 1500, false, -1},
    };
    for (const Case& c : cases) {
        actions.clear();
        grid->RightClickOrdersAllowed = c.allowed;
        grid->RightClickAccount = QString::fromLatin1(c.account);
        grid->RightClickQty = c.rightQty;
        click(c.priceLane ? grid->PriceCell(3) : grid->BuyCell(3), Qt::RightButton);
        // Closes the menu that a case may have opened, so the next click reaches the grid again.
        grid->MenuPopUp->hide();
        if (c.expectAction < 0) {
            EXPECT_TRUE(actions.empty()) << c.account << c.priceLane;
            continue;
        }
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(actions[0].action, c.expectAction);
        EXPECT_DOUBLE_EQ(actions[0].qty, 1500);
    }
    // The cancel-all cell under a right click sends the ticket's quantity, never its own.
    actions.clear();
    grid->RightClickOrdersAllowed = true;
    grid->RightClickAccount = "A1";
    // RightClickQty is still 1,500 from the last case, which is what makes the expected 400
    // meaningful.
    click(grid->CancelAllSellCell(), Qt::RightButton);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].action, TFrRapidTrade::acCancelAllSell);
    EXPECT_DOUBLE_EQ(actions[0].qty, 400);
}

TEST_F(LadderGrid, ThePhantomAnchorStaysAndThePreviousCloseIsMarked) {
    fill(100, 10, 101, 10);
    grid->SetDoubleClick(false);
    // Anchor on 98, then the depth moves so 98 is gone.
    const int slot98 = [&] {
        for (int s = 0; s < grid->VisibleCount(); ++s)
            if (grid->GridPriceDepth->Cells(grid->PriceCell(s).x(), grid->PriceCell(s).y()).startsWith("98"))
                return s;
        return -1;
    }();
    ASSERT_GE(slot98, 0);
    // In single-click mode this makes 98 the anchor, which the next refresh has to keep.
    click(grid->PriceCell(slot98));
    grid->Clear();
    grid->SetBidPrice(0, 0, 100, 1, 0, 0, 0, 0);
    grid->SetBidPrice(1, 0, 97, 1, 0, 0, 0, 0);
    grid->SetAskPrice(0, 3, 101, 1, 0, 0, 0, 0);
    grid->High = 101;
    grid->PrevClose = 101;
    grid->Refresh();
    const auto& merged = grid->Merged();
    // Three prices were set, but four entries come back: 101, 100, 98, 97. The anchor price is put
    // in at its sorted place, index 2, although nobody quotes it.
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[2].price, 98);
    EXPECT_EQ(grid->AnchorIndex(), 2);
    // Fewer levels than slots: the ladder starts in slot 0, so the phantom sits in slot 2.
    const QPoint p = grid->PriceCell(2);
    EXPECT_TRUE(grid->GridPriceDepth->Cells(p.x(), p.y()).startsWith("98"));
    bool marked = false;
    for (int s = 0; s < grid->VisibleCount(); ++s) {
        const QPoint c = grid->PriceCell(s);
        // The close is marked by a suffix after the price. Its slot is not fixed here, so every
        // visible slot is searched.
        marked |= grid->GridPriceDepth->Cells(c.x(), c.y()).endsWith(" P");
    }
    EXPECT_TRUE(marked);
}

TEST_F(LadderGrid, ArrowKeysAtTheEndsAskForOneMoreTick) {
    fill(100, 3, 101, 3);
    // Puts the anchor on index 0, the highest price, so the first Up is already at the end.
    grid->SetActiveDepth(0);
    QTest::keyClick(grid->GridPriceDepth, Qt::Key_Up);
    const int last = int(grid->Merged().size()) - 1;
    // Five steps go from index 0 to 5 in the list 103 to 98. None of them may ask for a tick, so
    // the count of edge requests stays at one.
    for (int i = 0; i < last; ++i)
        QTest::keyClick(grid->GridPriceDepth, Qt::Key_Down);
    ASSERT_EQ(edges.size(), 1u);
    ASSERT_EQ(grid->AnchorIndex(), last);
    QTest::keyClick(grid->GridPriceDepth, Qt::Key_Down);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0].action, 2);
    EXPECT_EQ(edges[0].qty, 0);
    EXPECT_DOUBLE_EQ(edges[0].price, 103);
    EXPECT_EQ(edges[1].action, 3);
    // At the bottom the index is one past the last level, 6 for six levels, while the price is
    // still that of the last one, 98.
    EXPECT_EQ(edges[1].qty, 6);
    EXPECT_DOUBLE_EQ(edges[1].price, 98);
    // A horizontal ladder uses other codes: 0 on the left and 1 on the right. With two levels the
    // first Right only moves the anchor, and the second one asks.
    TFrRapidTrade horizontal;
    horizontal.resize(700, 80);
    horizontal.SetFrameDimension(0);
    horizontal.show();
    std::vector<int> dirs;
    horizontal.OnLadderEdge = [&](int, quint8 d, double) { dirs.push_back(d); };
    horizontal.SetBidPrice(0, 0, 100, 1, 0, 0, 0, 0);
    horizontal.SetAskPrice(0, 3, 101, 1, 0, 0, 0, 0);
    horizontal.Refresh();
    horizontal.SetActiveDepth(0);
    QTest::keyClick(horizontal.GridPriceDepth, Qt::Key_Left);
    QTest::keyClick(horizontal.GridPriceDepth, Qt::Key_Right);
    QTest::keyClick(horizontal.GridPriceDepth, Qt::Key_Right);
    EXPECT_EQ(dirs, (std::vector<int>{0, 1}));
}

TEST_F(LadderGrid, AnUnlockedLadderWalksBackOneLevelEvery400ms) {
    fill(200, 100, 201, 100);
    // The slot in which the best bid comes to rest once the ladder has walked back.
    const int middle = grid->VisibleCount() / 2 - 1;
    // The slot of the best bid counted from the first visible level. It may be negative or beyond
    // the last slot when the price is out of view; -1000 means that it is not in the list at all.
    auto bestBidSlot = [&] {
        const int first = grid->AnchorIndex() - grid->AnchorRow();
        for (int i = 0; i < int(grid->Merged().size()); ++i)
            if (grid->Merged()[size_t(i)].price == 200)
                return i - first;
        return -1000;
    };
    // Scroll far away from the market.
    for (int i = 0; i < 30; ++i)
        grid->SetSelectCellMove(Qt::Key_Down);
    for (int i = 0; i < 30; ++i)
        grid->SetSelectCellMove(Qt::Key_Down);
    const int away = bestBidSlot();
    ASSERT_NE(away, middle);
    // Ten periods of 400 ms pass without a move while the ladder is locked.
    rt::Clock::advance(4000);
    EXPECT_EQ(bestBidSlot(), away) << "locked";
    grid->SetLockFram(false);
    // The pointer over the ladder shows the sizing arrows while it walks, the arrow after.
    QEvent enter(QEvent::Enter);
    // No real pointer moves in the test, so the grid is told by hand that the pointer is over it.
    QCoreApplication::sendEvent(grid->GridPriceDepth, &enter);
    rt::Clock::advance(400);
    const int afterOne = bestBidSlot();
    rt::Clock::advance(400);
    const int afterTwo = bestBidSlot();
    EXPECT_EQ(grid->GridPriceDepth->cursor().shape(),
              grid->Orientation() == 1 ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    // Each tick after the first moves the window one level towards the market.
    EXPECT_EQ(std::abs(afterTwo - middle), std::abs(afterOne - middle) - 1) << away;
    // Two hundred periods are more than the walk needs. The ladder must therefore stop at the
    // middle and not run past it.
    rt::Clock::advance(400 * 200);
    EXPECT_EQ(bestBidSlot(), middle);
    EXPECT_EQ(grid->GridPriceDepth->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(LadderGrid, MenuCaptionsToggleAndAnEmptyLadderKeepsItsFrame) {
    grid->setPosition("1,000");
    // Both amounts pass through the short money form, so 999,999 reads 1,000K.
    grid->setTradingLimit(999999);
    grid->setTradingProfit(-2500000);
    grid->Refresh();
    auto text = [&](const QPoint& c) { return grid->GridPriceDepth->Cells(c.x(), c.y()); };
    EXPECT_EQ(text(grid->CancelAllSellCell()), "X S");
    EXPECT_EQ(text(grid->CancelAllBuyCell()), "X B");
    EXPECT_EQ(text(grid->PositionCell()), "1,000");
    EXPECT_EQ(text(grid->TradingLimitCell()), "1,000K");
    EXPECT_EQ(text(grid->ProfitCell()), "-2,500K");
    for (int s = 0; s < grid->VisibleCount(); ++s)
        EXPECT_TRUE(text(grid->PriceCell(s)).isEmpty());
    // The caption names what the next choice will do, not the present state: "Unshow" means that
    // the ticks are shown now.
    EXPECT_EQ(grid->HistoryDataItem->text(), "Unshow All Ticks");
    grid->HistoryDataItem->trigger();
    EXPECT_EQ(grid->HistoryDataItem->text(), "Show All Ticks");
    EXPECT_EQ(grid->AccumulationItem->text(), "Unshow Accumulation Of Queuing Qty");
    grid->AccumulationItem->trigger();
    EXPECT_EQ(grid->AccumulationItem->text(), "Show Accumulation Of Queuing Qty");
    // Hidden accumulation: an empty quantity shows nothing instead of "-".
    grid->Clear();
    grid->SetBidPrice(0, 0, 100, 0, 0, 0, 0, 0);
    grid->SetAskPrice(0, 3, 101, 0, 0, 0, 0, 0);
    grid->SetActiveDepth(0);
    grid->Refresh();
    // Collected over both lanes and all slots, so a single dash anywhere is enough to fail the
    // check.
    bool dash = false;
    for (int s = 0; s < grid->VisibleCount(); ++s)
        dash |= text(grid->BuyCell(s)) == "-" || text(grid->SellCell(s)) == "-";
    EXPECT_FALSE(dash);
}

}  // namespace
