/*
 * Checks the quote frame, the trade marker and the broker map by what they show after text lines
 * are fed in. A line is "image" or "update", a code, then pairs of attribute number and value. The
 * fake source keeps the values per code, so a frame opened later starts from them without another
 * feed. Frames write the values into grids that the tests read cell by cell. The selection, the
 * notifier, the trade manager instance and the broker map are shared by the whole process, so a
 * test that hooks into one undoes it before its own locals go away.
 */
#include "AMSPriceFr.h"
#include "FakePriceSource.h"
#include "SelectAttr.h"
#include "TradeInfoManager.h"
#include "zubBroker.h"

#include "CustomNotifier.h"
#include "FrozenClock.h"
#include "HttpServer.h"
#include "LogCapture.h"
#include "WaitUntil.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Last 60.5 against 60.0 before (attributes 3 and 31), bid 60.45 and ask 60.5 (1 and 2), bid sizes
// 100 to 500 on five levels (16, 51 to 54), order counts 3 and 0 on the first two levels (55, 56),
// and a broker queue with a 0 in the middle (120).
const QByteArray kStock =
    "image|00005|0|00005|20|SEHK|10|HSBC|3|60.5|31|60.0|1|60.45|2|60.5|16|100|51|200|52|300|"
    "53|400|54|500|19|10|55|3|56|0|120|1234,0,5678|";

TEST(QuoteFrame, ShowsImageCellsAndPicksValues) {
    FakePriceSource source;
    TAMSPriceFr fr(nullptr, Normal, 0);
    // The frame pads the code to five digits, and the feed below has to use the padded form.
    fr.setSymbol("5");
    EXPECT_EQ(fr.symbol(), "00005");
    source.feed("00005", kStock);
    EXPECT_EQ(fr.RightPriceGrid->Cells(0, 6), "BID");
    EXPECT_FALSE(fr.RightPriceGrid->Cells(1, 6).isEmpty());
    // Order counts stand in brackets in column 1. The 3 of attribute 55 gives "(3)", while the 0
    // of attribute 56 leaves its cell blank instead of showing "(0)".
    EXPECT_EQ(fr.RightPriceGrid->Cells(1, 8), "(3)");
    EXPECT_EQ(fr.RightPriceGrid->Cells(1, 9), "");
    // The hint of a size cell is the running total down to that level: 100 + 200 = 300 on the
    // second, 100 + 200 + 300 + 400 + 500 = 1,500 on the fifth. The first level has no hint, as
    // its total would equal the cell.
    EXPECT_EQ(fr.RightPriceGrid->CellHint(0, 9), "300");
    EXPECT_EQ(fr.RightPriceGrid->CellHint(0, 12), "1,500");
    EXPECT_EQ(fr.RightPriceGrid->CellHint(0, 8), "");
    // Queue entries keep their places: the 0 between 1234 and 5678 leaves row 2 blank and does not
    // pull 5678 up.
    EXPECT_EQ(fr.queueGrid->Cells(0, 1), "1234");
    EXPECT_EQ(fr.queueGrid->Cells(0, 2), "");
    EXPECT_EQ(fr.queueGrid->Cells(0, 3), "5678");
    EXPECT_EQ(fr.LeftPriceGrid->Cells(1, 4).trimmed(), "+0.5");
    EXPECT_EQ(fr.RightPriceGrid->CellColor(0, 8), fr.BuyColor());

    std::vector<int> picked;
    int owner = 0;
    // The address of owner serves both as the listener's identity and as its owner, and the
    // removal below has to pass the same pair. The listener holds picked by reference, so it must
    // leave the shared selection before the test ends.
    defaultSelection.AddOnSelect(
        &owner, [&](TAttrObject*, int a, bool) { picked.push_back(a); }, &owner);
    fr.pickRight(1, 9);  // SEHK: the order count of level 2
    fr.pickLeft(1, 4);   // the change row cannot be picked
    // The same cell stands for another attribute once the exchange changes, so the frame has to
    // look up the exchange when it is picked and not when it is built.
    source.feed("00005", "update|00005|20|HKFE|");
    fr.pickRight(1, 9);  // HKFE: the bid price of level 2
    defaultSelection.DeleteOnSelect(&owner, &owner);
    // Two entries for three picks: 56 and 81 from the right grid, and none from the change row.
    EXPECT_EQ(picked, (std::vector<int>{56, 81}));
}

TEST(QuoteFrame, ThrottledRedrawAlwaysShowsTheLastUpdateOfABurst) {
    kx2test::FrozenClock clock;
    FakePriceSource source;
    TAMSPriceFr fr(nullptr, Normal, 0);
    fr.setUpdateInterval(500);
    fr.setSymbol("00005");
    source.feed("00005", kStock);
    int before = fr.redrawCount();
    // Ten updates 10 ms apart take 100 ms, well inside the 500 ms interval, so none of them may
    // cause a redraw of its own.
    for (int i = 1; i <= 10; ++i) {
        rt::Clock::advance(10);
        source.feed("00005", "update|00005|1|" + QByteArray::number(60 + i) + "|");
    }
    EXPECT_EQ(fr.redrawCount(), before);
    rt::Clock::advance(500);
    // One redraw stands for the whole burst, and it shows the last bid, 60 + 10 = 70, not the
    // first one held back.
    EXPECT_EQ(fr.redrawCount(), before + 1);
    EXPECT_EQ(fr.RightPriceGrid->Cells(1, 6), fr.RightPriceGrid->Cells(1, 6));
    EXPECT_TRUE(fr.RightPriceGrid->Cells(1, 6).startsWith("70"));
}

// Compares a frame that lived through a series of updates with a new one that draws the same data
// from nothing. A cell the long-lived frame fails to refresh, because it judged it unaffected by
// an update, shows up as a difference.
TEST(QuoteFrame, ABusyFrameShowsWhatAFreshlyOpenedOneShows) {
    kx2test::FrozenClock clock;
    FakePriceSource source;
    // Every cell's text, hint and font colour, and whether it is bold: the queue marks its
    // special brokers so.
    auto texts = [](TAMSPriceFr& f) {
        QStringList shown;
        for (rt::TStringGrid* g : {f.LeftPriceGrid, f.RightPriceGrid, f.queueGrid})
            for (int r = 0; r < g->RowCount(); ++r)
                for (int c = 0; c < g->ColCount(); ++c)
                    shown << g->Cells(c, r) + u'|' + g->CellHint(c, r) + u'|' +
                                 QString::number(g->CellFontColor(c, r)) +
                                 (g->CellFont(c, r).bold() ? u'B' : u'-');
        shown << f.freeLabel1->text() << f.freeLabel2->text();
        return shown;
    };
    // A tick ladder: the steps beside the best prices move with the last price's band.
    source.feed("SPREAD_A", "image|SPREAD_A|73|10,0.01,20,0.02,100,0.05,200,0.1,99999,0.2|");
    // Attribute 73 of the stock names the code whose own attribute 73 holds the ladder, so the
    // frame has to follow a second item to work out the steps.
    const QByteArray image = kStock + "73|SPREAD_A|";
    TAMSPriceFr busy(nullptr, Normal, 0);
    busy.setSymbol("5");
    source.feed("00005", image);
    // Hands the frame back as a pointer so that it can be opened and read within one expectation.
    auto opened = [](TAMSPriceFr& fresh) {
        fresh.setSymbol("5");
        return &fresh;
    };
    // Each update carries a few figures; some move figures they do not carry (the last
    // moves the change, the price factor every price), and some leave the queue, the
    // trades or the ticks as they were.
    const QByteArray updates[] = {
        "update|00005|1|60.40|16|900|",
        "update|00005|3|60.55|",
        "update|00005|31|59.5|37|61.2|32|59.9|",
        "update|00005|1504|10|",
        "update|00005|2|60.55|19|30|61|40|",
        "update|00005|120|5678,1234|17|123456|38|7654321|",
        "update|00005|3|19.98|",
        "update|00005|110|09:30 1000 19.98|111|09:31 2000 20|",
        "update|00005|55|7|65|4|56|0|",
        "update|00005|121|0,4321|1|19.96|",
        "update|00005|2|20.05|200|Suspended at noon|",
        "update|00005|1504||3|60.5|",
        "update|00005|116|66|117|54|",  // limit rows: the left grid laid out anew
    };
    // The frames are compared after every line, not just at the end, since a later update could
    // repaint a stale cell and hide the miss. The last price of 19.98, for one, comes down from
    // 60.55 and crosses the ladder's bound at 20.
    for (const QByteArray& line : updates) {
        SCOPED_TRACE(line.toStdString());
        source.feed("00005", line);
        // Opened after the feed, so it draws the values the source has gathered so far. It goes
        // away at the end of each round and leaves the long-lived frame alone with the next
        // update.
        TAMSPriceFr fresh(nullptr, Normal, 0);
        EXPECT_EQ(texts(busy), texts(*opened(fresh)));
    }
    // Special brokers marked after the queue was written show with the next update.
    busy.SetDetailSpecialBroker("1234");
    busy.SetDetailSpecialBrokerColor("clRed");
    source.feed("00005", "update|00005|1|60.45|");
    {
        TAMSPriceFr fresh(nullptr, Normal, 0);
        // Here the marks are set before the code, so the first drawing already carries them.
        fresh.SetDetailSpecialBroker("1234");
        fresh.SetDetailSpecialBrokerColor("clRed");
        EXPECT_EQ(texts(busy), texts(*opened(fresh)));
    }
    // Updates held back by the redraw interval are all taken into the next redraw.
    busy.setUpdateInterval(500);
    // Puts more than one interval between the redraws so far and the updates that follow.
    rt::Clock::advance(1000);
    // The three updates touch different attributes and no time passes between them. A redraw that
    // took over just the last one would miss the bid of 60.35 and the new queue.
    source.feed("00005", "update|00005|1|60.35|");
    source.feed("00005", "update|00005|32|59.8|120|1234|");
    source.feed("00005", "update|00005|2|60.6|112|09:40 500 60.6|");
    rt::Clock::advance(500);
    TAMSPriceFr fresh(nullptr, Normal, 0);
    fresh.SetDetailSpecialBroker("1234");
    fresh.SetDetailSpecialBrokerColor("clRed");
    EXPECT_EQ(texts(busy), texts(*opened(fresh)));
}

// A concealed exchange turns up with the data, not with the code: the frame has to subscribe
// first, read attribute 20 from the image, and then show the message and let go of the item, which
// leaves no listener.
TEST(QuoteFrame, ConcealedExchangeAndEmptyCode) {
    FakePriceSource source;
    TAMSPriceFr fr(nullptr, Normal, 0);
    fr.SetConcealMktDataByExch("SZSE");
    fr.setSymbol("000001");
    source.feed("000001", "image|000001|20|SZSE|3|10|");
    EXPECT_EQ(fr.freeLabel1->text(), "Invalid symbol");
    EXPECT_EQ(source.listeners("000001"), 0);
    fr.setSymbol("5");
    source.feed("00005", kStock);
    EXPECT_NE(fr.freeLabel1->text(), "Invalid symbol");
    QString shown = fr.RightPriceGrid->Cells(1, 6);
    // An empty code detaches the frame but does not wipe it: the old bid stays on screen, and the
    // update to 1.0 for the former code must not reach it.
    fr.setSymbol("");
    source.feed("00005", "update|00005|1|1.0|");
    EXPECT_EQ(fr.RightPriceGrid->Cells(1, 6), shown);
}

TEST(QuoteFrame, LimitRowsMoveTheHighPriceAndLayoutsPlaceTheBestRow) {
    FakePriceSource source;
    TAMSPriceFr fr(nullptr, Normal, 0);
    fr.setSymbol("00005");
    source.feed("00005", kStock + "37|61|");
    EXPECT_EQ(fr.LeftPriceGrid->Cells(0, 1), "High");
    source.feed("00005", "update|00005|116|66|117|54|");
    // The two limit rows go in above the high price, which moves from row 1 to row 3.
    EXPECT_EQ(fr.LeftPriceGrid->Cells(0, 3), "High");
    EXPECT_EQ(fr.LeftPriceGrid->Cells(0, 1), "UpLimit");
    std::vector<int> picked;
    int owner = 0;
    defaultSelection.AddOnSelect(
        &owner, [&](TAttrObject*, int a, bool) { picked.push_back(a); }, &owner);
    // Picking has to follow the moved rows: row 3 now gives 37, the high price.
    fr.pickLeft(1, 3);
    TAMSPriceFr e2(nullptr, Enhance2, 0);
    e2.setSymbol("00005");
    // In this layout the best prices stand in row 1 instead of row 6, so the pick gives 1, the
    // bid.
    e2.pickRight(1, 1);
    defaultSelection.DeleteOnSelect(&owner, &owner);
    EXPECT_EQ(picked, (std::vector<int>{37, 1}));
    EXPECT_EQ(e2.RightPriceGrid->RowCount(), 13);
    EXPECT_EQ(e2.RightPriceGrid->Cells(0, 1), "BID");
}

struct Announced {
    QStringList lines;
    int count = 0;
};

TEST(TradeInfo, MarksNewTradesAgainstBidAndAsk) {
    FakePriceSource source;
    Announced seen;
    // Registered before the code is added so that the first announcement is counted too. The lines
    // are copied, so the checks do not depend on how long the record lives.
    TCustomNotifier::GetInstance().RegisterCallback(
        [&](void* data, void*) {
            seen.lines = static_cast<TTradeRecord*>(data)->lines;
            ++seen.count;
        },
        &seen);
    TTradeInfoManager mgr;
    mgr.AddSymbol("5");
    // Bid 10 and ask 11 are the prices that later trades are marked against. The trade at 10.5
    // comes with the image and stays unmarked.
    source.feed("00005", "image|00005|1|10|2|11|110|09:00 100 10.5|111||112||113||114||");
    EXPECT_EQ(seen.lines.value(0), "09:00 100 10.5");
    int announced = seen.count;
    source.feed("00005", "update|00005|111|09:01 200 11|112|09:02 300 10|");
    // The price decides the mark: 11 meets the ask and gives A, 10 meets the bid and gives B. One
    // update with two trades is announced once.
    EXPECT_EQ(seen.lines.value(3), "09:01A 200 11");
    EXPECT_EQ(seen.lines.value(4), "09:02B 300 10");
    EXPECT_EQ(seen.count, announced + 1);
    source.feed("00005", "update|00005|1|10|");
    EXPECT_EQ(seen.count, announced + 1);  // same snapshot: nothing announced
    // Looking up records needs the padded code, though adding takes the short one.
    EXPECT_EQ(mgr.GetTradeRecords("5"), nullptr);
    mgr.AddSymbol("00005");
    // The code was added twice, as "5" and as "00005", so the record has to outlive the first
    // removal and go with the second.
    mgr.DeleteSymbol("5");
    EXPECT_NE(mgr.GetTradeRecords("00005"), nullptr);
    mgr.DeleteSymbol("00005");
    EXPECT_EQ(mgr.GetTradeRecords("00005"), nullptr);
    TCustomNotifier::GetInstance().RemoveCallback(&seen);
}

// A quote that shows the marked trades drops the rows of the code it showed before as soon
// as it switches; a code with trades kept shows them at once.
TEST(TradeInfo, AQuoteSwitchingCodesShowsOnlyTheNewCodesTrades) {
    FakePriceSource source;
    TTradeInfoManager mgr;
    TTradeInfoManager* previous = TTradeInfoManager::GetInstance();
    TTradeInfoManager::setInstance(&mgr);
    // Declared after the manager, so it is destroyed first and its handler never refers to a
    // manager that is gone.
    TAMSPriceFr fr(nullptr, Normal, 0);
    fr.ShowBSInTradeRecord = true;
    fr.OnSymbolChanged = [&mgr](const QString& from, const QString& to) {
        mgr.HandleSymbolChanged(from, to);
    };
    TCustomNotifier::GetInstance().RegisterCallback(
        [&fr](void* data, void*) { fr.HandleTradeInfoUpdate(static_cast<TTradeRecord*>(data)); },
        &fr);
    source.feed("00005", "image|00005|1|10|2|11|20|SEHK|110|09:00 100 10.5|111||112||113||114||");
    // All five trade slots are empty here, so any row seen after the switch can only be left over
    // from the other code.
    source.feed("00700", "image|00700|1|400|2|401|20|SEHK|110||111||112||113||114||");
    fr.setSymbol("00005");
    EXPECT_EQ(fr.RightPriceGrid->Cells(2, 1), "100");
    fr.setSymbol("00700");
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(fr.RightPriceGrid->Cells(c, r), "") << c << "," << r;
    fr.setSymbol("00005");
    EXPECT_EQ(fr.RightPriceGrid->Cells(2, 1), "100");
    TCustomNotifier::GetInstance().RemoveCallback(&fr);
    TTradeInfoManager::setInstance(previous);
}

TEST(BrokerMap, LoadsOverHttpOnAWorkerAndMapsBaseNumbers) {
    resetBrokerMap();
    testpeer::HttpServer server;
    ASSERT_TRUE(server.listen());
    server.setRoute("/brokers.txt", [](const testpeer::Request&) {
        // The list mixes line endings and has a line without a bar, which must be skipped without
        // ending the load. Two numbers share one firm name.
        return testpeer::Response::text("1230|Firm A\r\n9001|Firm B\r\nno bar\n1240|Firm A\n");
    });
    EXPECT_EQ(zubBroker::brokerOf("1230"), nullptr);
    int loaded = 0;
    // Set before the load starts, so that the end of the load cannot be missed.
    BrokerOnLoaded = [&](void*) { ++loaded; };
    zubBroker::setupBrokerMap(server.url("/brokers.txt").toString(), 0);
    ASSERT_TRUE(kx2test::waitUntil([&] { return loaded == 1; }, 5000));
    auto name = [](const char* n) {
        zubBroker* b = zubBroker::brokerOf(n);
        return b ? b->name : QString("nil");
    };
    // A number that is not listed falls back to the one ending in 0: 1234 finds 1230. 9002 finds
    // nothing, since 9001 is no such base and 9000 is not listed.
    EXPECT_EQ(name("1234"), "Firm A");
    EXPECT_EQ(name("1230"), "Firm A");
    EXPECT_EQ(name("9001"), "Firm B");
    EXPECT_EQ(name("9002"), "nil");
    EXPECT_EQ(name("0123"), "nil");
    // Numbers with the same firm name share one record, so the pointers are equal and not just the
    // names.
    EXPECT_EQ(zubBroker::brokerOf("1230"), zubBroker::brokerOf("1240"));
    BrokerOnLoaded = nullptr;
    resetBrokerMap();
}

TEST(BrokerMap, OverlappingLoadsBothCompleteAndRenameSharedRecords) {
    resetBrokerMap();
    testpeer::HttpServer server;
    ASSERT_TRUE(server.listen());
    server.setRoute("/slow.txt", [](const testpeer::Request&) {
        auto r = testpeer::Response::text("2000|Old Name\n2010|Old Name\n");
        // The delay keeps the first load open while the second one starts, and neither may drop or
        // replace the other's entries.
        r.delayMs = 200;
        return r;
    });
    server.setRoute("/fast.txt", [](const testpeer::Request&) {
        return testpeer::Response::text("3000|Third\n");
    });
    server.setRoute("/rename.txt", [](const testpeer::Request&) {
        return testpeer::Response::text("2010|New Name\n");
    });
    int loaded = 0;
    BrokerOnLoaded = [&](void*) { ++loaded; };
    zubBroker::setupBrokerMap(server.url("/slow.txt").toString(), 0);
    zubBroker::setupBrokerMap(server.url("/fast.txt").toString(), 0);
    ASSERT_TRUE(kx2test::waitUntil([&] { return loaded == 2; }, 5000));
    ASSERT_NE(zubBroker::brokerOf("2000"), nullptr);
    ASSERT_NE(zubBroker::brokerOf("3000"), nullptr);
    EXPECT_EQ(zubBroker::brokerOf("2000"), zubBroker::brokerOf("2010"));
    zubBroker::setupBrokerMap(server.url("/rename.txt").toString(), 0);
    ASSERT_TRUE(kx2test::waitUntil([&] { return loaded == 3; }, 5000));
    // The file names just 2010, but 2000 points to the same record and so gets the new name as
    // well.
    EXPECT_EQ(zubBroker::brokerOf("2000")->name, "New Name");
    // A failed download leaves the map answering nothing and calls no one.
    kx2test::LogCapture log;
    // The loaded callback stays silent on failure, so the log line is the sign that the attempt
    // has ended. The capture starts after the three good loads and does not count them.
    auto returned = [&] {
        int n = 0;
        for (const auto& e : log.entries())
            n += e.text.startsWith("Return loading brokers");
        return n;
    };
    zubBroker::setupBrokerMap(server.url("/missing.txt").toString(), 0);
    ASSERT_TRUE(kx2test::waitUntil([&] { return returned() == 1; }, 5000));
    EXPECT_FALSE(IsBrokerloaded);
    // 3000 was loaded earlier, yet it is not answered after the failure.
    EXPECT_EQ(zubBroker::brokerOf("3000"), nullptr);
    EXPECT_EQ(loaded, 3);
    BrokerOnLoaded = nullptr;
    resetBrokerMap();
}

}  // namespace
