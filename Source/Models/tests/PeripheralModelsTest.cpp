// The exchange summaries, broker turnover, forward lots, position-call rows and the broker
// variant's margin tables, without a database: their figures against hand-worked cases.
#include "CTFDataModel.h"
#include "CurrencyProcessor.h"
#include "ForwardPositionModel.h"
#include "FrozenClock.h"
#include "Kx2EventMgr.h"
#include "Kx2SummaryManager.h"
#include "MarketTestSupport.h"
#include "OrderServerSimulator.h"
#include "PosCallPortfolio.h"
#include "QuxProductMaster.h"
#include "WaitUntil.h"
#include "subMgr.h"
#include "zubServiceClient.h"
#include "zubTrade.h"

#include <gtest/gtest.h>

#include <memory>

namespace peripheraltest {

// Feeds the item a full "image|name|pairs" line, so its fields come from the same parse a received
// line goes through. The caller's state is set after that parse and therefore stands whatever the
// parse left; 1 is a live item, and the status-list test passes 0 for one that is not.
std::unique_ptr<TsubItem> summaryItem(const QString& name, const QByteArray& pairs, int state = 1) {
    auto item = std::make_unique<TsubItem>();
    item->key = name;
    item->processCommand("image|" + name.toLatin1() + "|" + pairs);
    item->state = state;
    return item;
}

// The manager is a singleton, so it is reset on both sides of a test; otherwise the summaries and
// a running countdown of one test would show in the next. The clock is a member and so exists
// before SetUp and outlives TearDown: time moves only when a test advances it.
class SummaryManager : public ::testing::Test {
protected:
    void SetUp() override { TKx2SummaryManager::ResetInstance(); }
    void TearDown() override { TKx2SummaryManager::ResetInstance(); }
    kx2test::FrozenClock clock;
};

// Follows a countdown of 3, one second at a time: two ticks leave 1 and announce nothing, the
// third announces the item and turns NextStatus into "Timeout", and five more seconds add nothing.
TEST_F(SummaryManager, CountdownAnnouncesTheTimeoutOnceOnItsLastTick) {
    TKx2SummaryManager& manager = TKx2SummaryManager::GetInstance();
    QStringList heard;
    TNotifyHandle handle = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::HEARTBEATMON,
        [&](TObjectRef event, TObjectRef) {
            // Events that carry some other object give null here and are passed over. The state is
            // noted next to the key, so the check also sees that the item is announced as live
            // (1).
            if (const TsubItem* item = event.as<TsubItem>())
                heard << item->key + u'/' + QString::number(item->state);
        },
        this);
    // A summary that never sends a countdown has no deadline: it stays as it is while
    // another counts down.
    manager.UpdateSummary(summaryItem("SUMMARY_GW1", "5|Connected|").get());
    // Kept in a variable so that the item is still there when its countdown ends; the items made
    // inside the other UpdateSummary calls are gone when their statement ends.
    auto hkex = summaryItem("SUMMARY_HKEX", "5|CTS|4|3|200|5:Phase:POS,CTS,CAS,CLOSE:x|");
    manager.UpdateSummary(hkex.get());
    EXPECT_TRUE(manager.TimerEnabled());
    // A summary is found by its name without the "SUMMARY_" prefix and in either letter case:
    // "hkex" finds SUMMARY_HKEX.
    TSummaryItem* summary = manager.GetSummaryItem("hkex");
    ASSERT_NE(summary, nullptr);
    // The status CTS is looked up in the list POS, CTS, CAS, CLOSE, and the entry after it is the
    // next status.
    EXPECT_EQ(summary->NextStatus, "CAS");
    clock.advance(1000);
    clock.advance(1000);
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(summary->Countdown, 1);
    clock.advance(1000);
    EXPECT_EQ(heard, QStringList{"SUMMARY_HKEX/1"});
    EXPECT_EQ(summary->NextStatus, "Timeout");
    clock.advance(5000);
    EXPECT_EQ(heard.size(), 1);  // once
    // Eight seconds have passed by now, and the summary without a countdown still shows "--" and
    // not "Timeout".
    EXPECT_EQ(manager.GetSummaryItem("GW1")->NextStatus, "--");
    // A new update with a countdown starts again.
    manager.UpdateSummary(summaryItem("SUMMARY_HKEX", "5|CAS|4|1|").get());
    // This update brings no status list, so CLOSE comes from the list kept from the first one. The
    // pointer taken earlier shows the new status too: an update changes the existing summary and
    // does not replace it.
    EXPECT_EQ(summary->NextStatus, "CLOSE");
    clock.advance(1000);
    EXPECT_EQ(heard.size(), 2);
}

// A gateway's summary over the order-data feed, on a moved clock: while the server keeps its
// heartbeat the countdown never runs out, however long the day; once the feed falls silent
// the countdown ends in a time-out.
TEST_F(SummaryManager, AGatewayStaysLiveOnItsHeartbeatAndTimesOutWhenTheFeedFallsSilent) {
    testpeer::OrderServerSimulator server;
    // Tag 4 gives the gateway a countdown of 90 seconds; both loops below are measured against it.
    ASSERT_TRUE(server.loadFixtureText("item SUMMARY_GW1 20|GW1|5|Connected|4|90|\n"));
    ASSERT_TRUE(server.listen());
    zubServiceClient feed(nullptr, "127.0.0.1", server.orddds().port(), true);
    feed.SetKeepAlive(false);
    feed.Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return feed.GetActive(); }));
    TsubMgr subscriptions(&feed);
    TsubItem* item = subscriptions.symbolOf("SUMMARY_GW1");
    ASSERT_TRUE(item);
    TKx2SummaryManager& manager = TKx2SummaryManager::GetInstance();
    int heard = 0;
    // Counts the arrivals as well as passing them on. The image and the heartbeats come in by the
    // same callback, and the count is what lets the loop below keep the moved clock in step with
    // the socket.
    item->AddOnData("UpdateSummary", this, [&](void* sender) {
        ++heard;
        manager.UpdateSummary(static_cast<TsubItem*>(sender));
    });
    // Waits for the manager as well as for the item, since the manager learns of the gateway
    // through the callback above and not from the subscription itself.
    ASSERT_TRUE(kx2test::waitUntil([&] { return item->state == 1 && manager.GetSummaryItem("GW1"); }));
    // What was heard up to the image is the base; later arrivals are compared with the server's
    // heartbeats.
    const int image = heard;
    // Ten minutes, a second at a time; each heartbeat sent is heard before the clock moves on.
    QStringList states;
    // 600 seconds are more than six times the countdown of 90, so a heartbeat that failed to
    // restart it would let it run out well within the loop.
    for (int second = 0; second < 600; ++second) {
        clock.advance(1000);
        // The clock jumps while the socket works in real time. Without this wait many frozen
        // seconds could pass before a heartbeat already sent was read, and the countdown would end
        // although the server had kept its side.
        ASSERT_TRUE(kx2test::waitUntil([&] { return heard - image >= server.heartbeatsSent(); }));
        // Noted after each second: a time-out that the next heartbeat put right again would not
        // show in the state at the end.
        states << manager.StateOf("GW1");
    }
    // Shows that the loop did rest on heartbeats: 19 in 600 seconds is about one in 32, well
    // inside the countdown of 90.
    EXPECT_GE(server.heartbeatsSent(), 19);
    EXPECT_FALSE(states.contains("Timeout"));
    EXPECT_EQ(manager.StateOf("GW1"), "Connected");

    // New connections are refused before the present ones are dropped. In the other order the
    // client could get back in between and receive a fresh image, which would restart the
    // countdown.
    server.orddds().setRefuse(true);
    server.orddds().dropAll();
    // The clock stays where it is until the client has noticed the loss, so that the 90 seconds
    // below are spent without a feed.
    ASSERT_TRUE(kx2test::waitUntil([&] { return !feed.GetActive(); }));
    // As many ticks as the longest countdown the gateway can have left: even if its last heartbeat
    // came just before the drop, 90 seconds bring it to zero.
    for (int second = 0; second < 90; ++second)
        clock.advance(1000);
    EXPECT_EQ(manager.StateOf("GW1"), "Timeout");
}

TEST_F(SummaryManager, StatusListIsReadOnceAndKeysIgnoreCase) {
    TKx2SummaryManager& manager = TKx2SummaryManager::GetInstance();
    // The rows run in order on one manager and build on each other: the second and third rely on
    // the status list that the first one left.
    const struct {
        const char* name;
        QByteArray pairs;
        const char* status;
        const char* next;
    } cases[] = {
        {"SUMMARY_GW1", "5|OPEN|200|3:Price:a,b|201|5:Phase: OPEN , BREAK ,CLOSE,|", "OPEN",
         "BREAK"},
        // a later, different list is not read; the last status has no next one
        {"summary_gw1", "5|CLOSE|200|5:Phase:CLOSE,OPEN|", "CLOSE", "--"},
        {"SUMMARY_GW1", "5|UNKNOWN|", "UNKNOWN", "--"},
        {"SUMMARY_GW2", "5|A|4|x|", "A", "--"},  // no list, no countdown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager.UpdateSummary(summaryItem(c.name, c.pairs).get());
        // Cuts the eight characters of "SUMMARY_", in either letter case, to get the name the
        // manager files the summary under.
        const TSummaryItem* item = manager.GetSummaryItem(QString(c.name).mid(8));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Status, c.status);
        EXPECT_EQ(item->NextStatus, c.next);
    }
    // Four updates make two summaries: "SUMMARY_GW1" and "summary_gw1" are the same one.
    EXPECT_EQ(manager.Count(), 2);
    // The list comes from the entry that starts with "5:", here in tag 201, and not from the "3:"
    // entry before it. Blanks around the names are cut and the empty piece after the last comma is
    // dropped, which leaves three names.
    EXPECT_EQ(manager.GetSummaryItem("GW1")->StatusSequence,
              (QStringList{"OPEN", "BREAK", "CLOSE"}));
    EXPECT_FALSE(manager.TimerEnabled());  // "x" is no countdown
    // Only live items count; an empty key finds nothing.
    manager.UpdateSummary(summaryItem("SUMMARY_GW3", "5|A|", 0).get());
    // The item arrived with state 0, so no summary was made for it.
    EXPECT_EQ(manager.GetSummaryItem("GW3"), nullptr);
    EXPECT_EQ(manager.GetSummaryItem(""), nullptr);
}

// --- turnover ---

std::unique_ptr<TzubTrade> trade(const char* no, const char* broker, const char* symbol,
                                 const char* exchange, int side, double qty, double price,
                                 int status = 3) {
    // Side 0 is a buy and 1 a sell. Status 3, the default, is a completed trade, so a case passes
    // another status just to keep a trade out of the values.
    auto t = std::make_unique<TzubTrade>();
    t->tradeNo = no;
    t->setBrokerId(broker);
    t->symbol = symbol;
    t->exchange = exchange;
    t->side = side;
    t->fillQty = qty;
    t->fillPrice = price;
    t->status = status;
    return t;
}

// A model whose trades the test hands in, as a load would.
class FeedModel : public TCTFDataModel {
public:
    // The model takes the trade over; the test keeps no pointer to it and reads the results
    // through the brokers.
    void add(std::unique_ptr<TzubTrade> t) { addTrade(std::move(t)); }
    // Ends the load and belongs after the last add: the first turnover test hears one announcement
    // for five trades and one finish.
    void finish() { finishLoad(); }
};

// The rates are a singleton too, so they are reset around each test and begin with USD at 0.9 as
// the one rate set. The feed is a member and therefore in place before a model is built.
class Turnover : public ::testing::Test {
protected:
    void SetUp() override {
        TCurrencyProcessor::ResetInstance();
        TCurrencyProcessor::GetInstance().SetRate("USD", 0.9);
    }
    void TearDown() override { TCurrencyProcessor::ResetInstance(); }
    OfflineMarketFeed feed;
};

TEST_F(Turnover, CompletedTradesAreValuedAtTheirCurrencyRatePerBrokerAndExchange) {
    // Tag 23 is the currency of the symbol. The future is given an empty one on purpose: its
    // trades are valued at quantity times price, as if the rate were 1.
    feed.staticImage("00005", "23|USD|");
    feed.staticImage("HSIF", "23||");
    FeedModel model;
    int announced = 0;
    TNotifyHandle h = model.RegisterCTFCallback([&](TObjectRef, TObjectRef) { ++announced; }, this);
    model.add(trade("1", "B1", "00005", "", 0, 1000, 2.5));    // 1000 x 2.5 x 0.9
    model.add(trade("2", "B1", "00005", "SEHK", 1, 100, 10));  // 100 x 10 x 0.9
    model.add(trade("3", "B1", "HSIF", "HKFE", 0, 2, 20000));  // no currency: unconverted
    model.add(trade("4", "B2", "HSIF", "hkfe", 1, 1, 20000));
    model.add(trade("5", "B2", "00005", "", 0, 500, 2, 2));  // partly filled: listed only
    model.finish();
    EXPECT_EQ(announced, 1);
    const TBrokerInfo* b1 = model.FindBroker("B1");
    ASSERT_NE(b1, nullptr);
    // Both B1 trades in 00005 count here, the one without an exchange and the one on SEHK. The
    // HKFE buy of 40,000 does not: the broker's own three figures hold the SEHK turnover, and the
    // other exchanges stand in the Exchanges list.
    EXPECT_DOUBLE_EQ(b1->BuyValue, 2250);
    EXPECT_DOUBLE_EQ(b1->SellValue, 900);
    EXPECT_DOUBLE_EQ(b1->TotalValue, 3150);
    EXPECT_DOUBLE_EQ(b1->Exchanges.Get("HKFE")->BuyValue, 40000);
    // The partly filled trade is among the broker's trades although it adds to no value.
    EXPECT_EQ(model.FindBroker("B2")->TradeCount(), 2);
    // An empty name asks for SEHK, letter case is ignored, and an exchange without trades gives 0.
    // The HKFE total joins both brokers: 40,000 bought by B1 and 20,000 sold by B2, which was
    // booked as "hkfe".
    const struct {
        const char* exchange;
        double buy, sell, total;
    } cases[] = {
        {"", 2250, 900, 3150},         {"SEHK", 2250, 900, 3150}, {"HKFE", 40000, 20000, 60000},
        {"hkfe", 40000, 20000, 60000}, {"LME", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exchange);
        EXPECT_DOUBLE_EQ(model.GetBuyValue(c.exchange), c.buy);
        EXPECT_DOUBLE_EQ(model.GetSellValue(c.exchange), c.sell);
        EXPECT_DOUBLE_EQ(model.GetTurnover(c.exchange), c.total);
    }
    EXPECT_TRUE(b1->HasExchange("SEHK"));
    EXPECT_TRUE(b1->HasExchange("HKFE"));
    // Unlike the value getters above, HasExchange does not take an empty name for SEHK.
    EXPECT_FALSE(b1->HasExchange(""));
    // LME was asked for in the loop above; asking must not leave an entry for it behind.
    EXPECT_FALSE(model.FindBroker("B2")->HasExchange("LME"));
}

TEST_F(Turnover, ATradeWithoutStaticDataIsRevaluedWhenItsItemArrivesAndOnRateChanges) {
    FeedModel model;
    model.add(trade("1", "B1", "00011", "", 0, 1000, 2.5));
    model.finish();
    EXPECT_DOUBLE_EQ(model.GetBuyValue("SEHK"), 2500);  // unconverted while unknown
    // The trade is counted as pending until static data for its symbol arrives.
    EXPECT_EQ(model.PendingCount(), 1);
    // The static item goes by the symbol with "_STATICIMAGE" after it. Its arrival alone revalues
    // the trade, 1000 x 2.5 x 0.9 = 2250, with no second finish or recalculation.
    feed.deliver("image|00011_STATICIMAGE|23|USD|");
    EXPECT_EQ(model.PendingCount(), 0);
    EXPECT_DOUBLE_EQ(model.GetBuyValue("SEHK"), 2250);
    TCurrencyProcessor::GetInstance().SetRate("USD", 0.8);
    // Called by hand after the rate is set: 1000 x 2.5 x 0.8 = 2000.
    model.RecalculateAll();
    EXPECT_DOUBLE_EQ(model.GetBuyValue("SEHK"), 2000);
}

TEST_F(Turnover, ManyBrokersOfUnevenSizeAddUpAsEachBrokerWalkedAlone) {
    feed.staticImage("00005", "23|USD|");
    feed.staticImage("00700", "23|HKD|");
    TCurrencyProcessor::GetInstance().SetRate("HKD", 1);
    // One symbol in USD, one in HKD and one without static data, so converted, rate-1 and
    // unconverted trades are mixed within the brokers.
    const char* const symbols[] = {"00005", "00700", "NOSTATIC"};
    const char* const exchanges[] = {"", "SEHK", "HKFE", "SHA"};
    FeedModel model;
    // Eleven brokers from 1 to 61 trades, some with no completed one, over four exchanges.
    int no = 0;
    for (int b = 0; b < 11; ++b)
        for (int t = 0; t < 1 + b * b / 2; ++t, ++no) {
            const QByteArray number = QByteArray::number(no);
            const QByteArray broker = "B" + QByteArray::number(b);
            // The remainders spread symbol, exchange, side and size without a random source, so
            // each run has the same trades. The side also takes the value 2, which is neither a
            // buy nor a sell. Broker 3 and every eleventh trade get status 2 and must add nothing.
            model.add(trade(number, broker, symbols[(no * 7) % 3], exchanges[(no * 5 + b) % 4],
                            (no / 3) % 3, 1 + no % 13, 0.1 + 0.37 * (no % 17),
                            b == 3 || no % 11 == 0 ? 2 : 3));
        }
    // Changed after the trades were added, so the figures compared below have to come from
    // RecalculateAll and not from the values at adding.
    TCurrencyProcessor::GetInstance().SetRate("USD", 7.77);
    model.RecalculateAll();
    const auto figuresOf = [](const TBrokerInfo& broker) {
        std::vector<double> figures = {broker.BuyValue, broker.SellValue, broker.TotalValue};
        for (int e = 0; e < broker.Exchanges.Count(); ++e)
            figures.insert(figures.end(),
                           {broker.Exchanges.At(e)->BuyValue, broker.Exchanges.At(e)->SellValue});
        return figures;
    };
    for (int b = 0; b < model.Brokers.Count(); ++b) {
        TBrokerInfo& broker = *model.Brokers.At(b);
        SCOPED_TRACE(broker.BrokerId.toStdString());
        const std::vector<double> figures = figuresOf(broker);
        // Works the same broker out again by itself, over the figures RecalculateAll left, which
        // were copied just before.
        broker.Recalculate();
        const std::vector<double> alone = figuresOf(broker);
        // Compared exactly on purpose. A sum of doubles can change in its last place with the
        // order of its terms, so RecalculateAll has to give what a walk through this broker's
        // trades gives, however the work is divided.
        EXPECT_EQ(figures, alone);  // the same to the last bit
    }
    EXPECT_EQ(model.FindBroker("B3")->TotalValue, 0);
    // Guards against an empty success: if the fourth exchange had no value, the comparison above
    // would say nothing about it.
    EXPECT_GT(model.GetTurnover("SHA"), 0);
}

// --- forward lots ---

TEST(ForwardLots, LotsAddUpPerSideIntoTheSymbolsSummary) {
    TForwardPositionTable table;
    const struct {
        const char* side;
        double qty, price;
    } lots[] = {{"L", 10, 100}, {"l", 30, 120}, {"X", 5, 1}, {"L", 0, 999}, {"S", 4, 50}};
    // The sides cover both letter cases and one that is neither long nor short; the lot of 0
    // carries an odd price that would show if it entered the average.
    for (const auto& lot : lots)
        TForwardPositionModel::AddLot(table, "CAD3M", lot.side, lot.qty, lot.price);
    const TForwardPosition* summary = table.Get("CAD3M");
    ASSERT_NE(summary, nullptr);
    EXPECT_DOUBLE_EQ(summary->LongQty, 40);
    // 10 x 100 + 30 x 120 = 4600, and over 40 lots that makes the average of 115.
    EXPECT_DOUBLE_EQ(summary->LongAmount, 4600);
    EXPECT_DOUBLE_EQ(summary->LongAvgPrice, 115);  // the lot of 0 leaves it
    EXPECT_DOUBLE_EQ(summary->ShortQty, 4);
    EXPECT_DOUBLE_EQ(summary->ShortAvgPrice, 50);
    // Each lot is listed, also the one of unknown side and the one of 0. The keys are the running
    // numbers from 0, as text.
    ASSERT_EQ(summary->Lots.Count(), 5);
    EXPECT_EQ(summary->Lots.KeyAt(0), "0");
    EXPECT_EQ(summary->Lots.KeyAt(1), "1");
    EXPECT_EQ(summary->Lots.Get("2")->LongShortFlag, "X");  // listed, adds nothing
    EXPECT_DOUBLE_EQ(summary->Lots.Get("1")->LongAmount, 3600);
}

TEST(ForwardLots, ThePlainModelLoadsNothingAndClearAllTellsTheListeners) {
    TForwardPositionModel model;
    int told = 0;
    TNotifyHandle h = model.RegisterCallback([&](TObjectRef, TObjectRef) { ++told; }, &told);
    EXPECT_EQ(model.GetPositions("A1").Count(), 0);
    // The address is compared: two requests for one account give the same table and not two
    // copies.
    EXPECT_EQ(&model.GetPositions("A1"), &model.GetPositions("A1"));
    model.ClearAll();
    EXPECT_EQ(told, 1);
    // Asking for A1 leaves no account behind once ClearAll has run.
    EXPECT_EQ(model.AccountCount(), 0);
}

// --- position-call rows ---

TEST(PositionCalls, MarketValueFollowsProductTypeStatusAndRate) {
    // 1,000 held at 4: an option is worth its premium times its contract size, as in every
    // position view; one whose size is not given has no value to show.
    const struct {
        int productType, status;
        // A rate of 0 means that none is known and leaves the value unconverted, 1000 x 4, instead
        // of making it 0.
        double rate, size;
        // Empty and 0 are different answers: empty means the value cannot be told, as for an
        // option without its contract size, while product type 2 and the statuses 10 and 12 are
        // worth 0.
        std::optional<double> expected;
    } cases[] = {
        {1, 0, 0.5, 1, 1000 * 4 * 0.5},
        {1, 0, 0, 1, 1000 * 4},
        {3, 0, 1, 50, 1000 * 4 * 50},
        {3, 0, 0.5, 50, 1000 * 4 * 50 * 0.5},
        {3, 0, 1, 0, std::nullopt},
        {2, 0, 1, 50, 0},
        {1, 10, 1, 1, 0},
        {1, 12, 1, 1, 0},
    };
    for (const auto& c : cases) {
        TPositionCallData row;
        row.CurrentLong = 1000;
        row.Price = 4;
        row.ProductType = c.productType;
        row.Status = c.status;
        row.FxRate = c.rate;
        row.ContractSize = c.size;
        const std::optional<double> value = row.GetMarketValue();
        // Stops the test on a mismatch, so the values below are read only when both exist.
        ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.productType << " " << c.size;
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *c.expected) << c.productType << " " << c.status;
        }
    }
}

TEST(PositionCalls, RowsFollowTheirPriceAndAreAnnouncedOnTheirListsChannel) {
    TCurrencyProcessor::ResetInstance();
    TCurrencyProcessor::GetInstance().SetRate("HKD", 1);
    OfflineMarketFeed feed;
    TPosCallPortfolio model;
    struct Probe : TPosCallPortfolio {
        using TPosCallPortfolio::newRow;
    };
    // Both channels write into one list, so a row announced on the wrong channel, or on both,
    // would show in it.
    QStringList heard;
    for (const char* channel : {CID_POSCALLBYSYMUPDATE, CID_POSCALLBYACCTUPDATE})
        model.Notifier().RegisterChannelizedCallback(
            QLatin1String(channel),
            [&heard, channel](TObjectRef event, TObjectRef) {
                if (TPositionCallData* row = event.as<TPositionCallData>())
                    heard << QLatin1String(channel) + u' ' + row->Symbol;
            },
            &heard);
    std::unique_ptr<TPositionCallData> row = static_cast<Probe&>(model).newRow(model.BySymbol);
    row->SetSymbol("00005");
    // The list owns the row from here on; the pointer Add returns is how the test goes on reading
    // it.
    TPositionCallData* added = model.BySymbol.Add("A1", std::move(row));
    // A rate of exactly 1 raises nothing on the rate lookup, only the price update does.
    feed.image("00005", "3|61.5|23|HKD|22|1|5|0|21|HSBC|");
    EXPECT_EQ(heard, QStringList{"CID_POSCALLBYSYMUPDATE 00005"});
    EXPECT_DOUBLE_EQ(added->Price, 61.5);
    EXPECT_DOUBLE_EQ(added->FxRate, 1);
    EXPECT_EQ(added->Name, "HSBC");
    // An error line for the symbol announces nothing, so the listeners are not told of a price
    // that did not come.
    feed.deliver("error|00005|-1|bad|");
    EXPECT_EQ(heard.size(), 1);
    model.Reset();
    EXPECT_EQ(model.BySymbol.Count(), 0);
    // The list of heard events is declared after the model and is destroyed before it, so the
    // callbacks that write to it are taken off first.
    model.Notifier().RemoveChannelizedCallback(CID_POSCALLBYSYMUPDATE, &heard);
    model.Notifier().RemoveChannelizedCallback(CID_POSCALLBYACCTUPDATE, &heard);
    TCurrencyProcessor::ResetInstance();
}

TEST(PositionCalls, JoinedListsQuoteBetweenItemsAndDropQuotedOnes) {
    const struct {
        // The joined text has no quotes at its two ends; the caller supplies them. A name with a
        // quote in it is left out altogether, since it would end the quoted text early.
        QStringList items;
        const char* joined;
    } cases[] = {
        {{}, ""},
        {{"A"}, "A"},
        {{"A", "B", "C"}, "A','B','C"},
        {{"A", "O'Neil", "C"}, "A','C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAEPosCallPortfolio::JoinList(c.items), c.joined);
}

// --- margin parameters of the broker variant ---

std::unique_ptr<TProductRecord> ratios(double longRatio) {
    auto r = std::make_unique<TProductRecord>(true);
    r->Margin = longRatio;
    r->MarginSet = true;
    return r;
}

TEST(VariantMargins, TheMostSpecificPriorityAppliesAndTheFirstRowOfAKeyWins) {
    TQuxTables tables;
    // A1 and 00005 are the one account and the one product with a group. The other accounts and
    // symbols have none and reach the rows whose group is "_".
    tables.AccountGroups.Add("A1", std::make_unique<TACCGroup>(TACCGroup{"G1"}));
    tables.ProductGroups.Add("00005", std::make_unique<TProductGroup>(TProductGroup{"P1", "SEHK"}));
    // priority, account, account group, product, product group, long ratio
    const struct {
        const char* priority;
        const char *account, *group, *product, *productGroup;
        // The ratios are all different, so the margin found tells which row was applied: 0.33 can
        // come from priority 3 alone.
        double ratio;
    } rows[] = {
        {"1", "A1", "", "00005", "", 0.11}, {"1", "A1", "", "00005", "", 0.99},
        {"2", "", "G1", "00005", "", 0.22}, {"3", "A1", "", "", "P1", 0.33},
        {"4", "", "G1", "", "P1", 0.44},    {"5", "A2", "", "", "", 0.55},
        {"6", "", "G1", "", "", 0.66},      {"6", "", "_", "", "", 0.06},
        {"7", "", "", "", "P1", 0.77},      {"7", "", "", "", "_", 0.07},
        {"9", "A9", "", "", "", 0.9},
    };
    for (const auto& r : rows)
        tables.AddParameter(r.priority, r.account, r.group, r.product, r.productGroup,
                            ratios(r.ratio));
    const struct {
        const char *symbol, *account;
        double expected;  // -1: nothing applies
    } cases[] = {
        {"00005", "A1", 0.11},  // own row beats its group's
        {"00005", "A3", 0.06},  // no group: the "_" group row comes before the product group's
        {"00011", "A1", 0.66},  // group row
        {"00011", "A2", 0.55}, {"00011", "A3", 0.06},  // no group, no product group: the "_" row
        {"00011", "A9", 0.06},                         // other priorities are never consulted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + c.account);
        // For 00005 and A3, no row of priorities 1 to 5 fits, as A3 has neither rows of its own
        // nor a group. Priority 6 then gives the "_" row, 0.06, before the product group's 0.77 at
        // priority 7 is looked at.
        const TProductRecord* found = tables.Match(c.symbol, c.account);
        ASSERT_NE(found, nullptr);
        EXPECT_DOUBLE_EQ(found->Margin, c.expected);
    }
    TQuxTables empty;
    // Null is the answer when no row applies, so callers have to test for it.
    EXPECT_EQ(empty.Match("00005", "A1"), nullptr);
}

}  // namespace peripheraltest
