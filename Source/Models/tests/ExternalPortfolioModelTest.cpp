#include "AttrObject.h"
#include "ExternalPortfolioModel.h"
#include "MixedAveragePrice.h"
#include "subItem.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A load reply row as the order-server client hands it over: the parsed row and its line.
struct ReplyRow {
    QByteArray raw;
    TAttrObject row;
    ReplyRow(const char* counter, const char* account, const char* symbol, const char* qty,
             const char* price) {
        raw = QByteArray("image|") + counter + "|457|LoadExternalPosition|10|" + account + "|0|" + symbol + "|4|" +
              qty + "|3|" + price + "|";
        row.setValue(10, QString::fromLatin1(account));
        row.setValue(0, QString::fromLatin1(symbol));
        row.setValue(4, QString::fromLatin1(qty));
        row.setValue(3, QString::fromLatin1(price));
    }
};

// A model loaded for user U1 without an order server (nothing is sent).
struct LoadedModel {
    TExternalPortfolioModel model;
    int hashes = 0;
    TNotifyHandle handle;
    LoadedModel() {
        model.Subscriptions = [] { return static_cast<TsubMgr*>(nullptr); };
        model.UserIdSource = [] { return QStringLiteral("U1"); };
        model.Open();
        handle = model.RegisterHashCallback(this, [this](TObjectRef, TObjectRef) { ++hashes; });
    }
    void reply(ReplyRow r) { model.OnLoadReply(&r.row, r.raw); }
};

}  // namespace

TEST(ExternalPortfolioModel, TheHashChannelFiresAfterAPositiveLastRowOnly) {
    const struct {
        const char* lastQty;
        int hashes;
    } cases[] = {{"300", 1}, {"0", 0}};
    for (const auto& c : cases) {
        LoadedModel m;
        m.reply({"1/3", "U1", "00005", "1000", "61.5"});
        m.reply({"2/3", "U1", "00939", "2000", "5.05"});
        EXPECT_EQ(m.hashes, 0);
        m.reply({"3/3", "U1", "00700", c.lastQty, "280"});
        EXPECT_EQ(m.hashes, c.hashes) << c.lastQty;
        // A row of quantity 0 is kept like the others.
        EXPECT_EQ(m.model.Records().Count(), 3);
        EXPECT_DOUBLE_EQ(m.model.Records().Get("00939")->Price, 5.05);
    }
}

TEST(ExternalPortfolioModel, RepliesAfterCloseAndOtherAccountsStayOut) {
    LoadedModel m;
    m.reply({"1/1", "B2", "00005", "100", "60"});  // another account's load
    EXPECT_EQ(m.model.Records().Count(), 0);
    m.reply({"1/1", "u1", "00005", "100", "60"});
    EXPECT_EQ(m.model.Records().Count(), 1);
    m.model.Close();
    EXPECT_FALSE(m.model.Loaded());
    EXPECT_EQ(m.model.Records().Count(), 0);
    m.reply({"1/1", "U1", "00939", "100", "5"});
    EXPECT_EQ(m.model.Records().Count(), 0);
    EXPECT_EQ(m.hashes, 1);
}

TEST(ExternalPortfolioModel, OpenCountKeepsRecordsUntilTheLastClose) {
    LoadedModel m;
    m.model.Open();
    m.reply({"1/1", "U1", "00005", "100", "60"});
    m.model.Close();
    EXPECT_EQ(m.model.Records().Count(), 1);
    m.model.Close();
    EXPECT_EQ(m.model.Records().Count(), 0);
    m.model.Open();
    EXPECT_TRUE(m.model.Loaded());
}

TEST(ExternalPortfolioModel, MergeTakesOverTheEditedSetAndFinishDropsEmptyRows) {
    LoadedModel m;
    m.reply({"1/2", "U1", "00005", "100", "60"});
    m.reply({"2/2", "U1", "00939", "200", "5"});
    TExternalPortfolioRecords edited;
    auto five = m.model.MakeRecord("00005");
    five->Quantity = 300;
    five->Price = 61;
    edited.Add("00005", std::move(five));
    edited.Add("00700", m.model.MakeRecord("00700"));  // quantity 0
    const TExternalPortfolioRecord* kept = m.model.Records().Get("00005");
    m.model.Merge(edited);
    EXPECT_EQ(edited.Count(), 0);
    EXPECT_EQ(m.model.Records().Get("00005"), kept);
    EXPECT_DOUBLE_EQ(kept->Quantity, 300);
    EXPECT_FALSE(m.model.Records().Contains("00939"));
    EXPECT_EQ(m.model.Records().Count(), 2);
    m.hashes = 0;
    m.model.FinishEdit(true);
    EXPECT_EQ(m.hashes, 1);
    EXPECT_EQ(m.model.Records().Count(), 1);
}

TEST(ExternalPortfolioModel, ValuationPrice) {
    const struct {
        const char* line;
        int state, error;
        double price;
    } cases[] = {
        {"image|X|3|12.5|1|10|2|12|31|9|", 1, 0, 12.5},  // the last price
        {"image|X|3||1|10|2|12|31|9|", 1, 0, 9},         // the previous close
        {"image|X|3||1|10|2|12|31|0|", 1, 0, 11},        // the middle of the quote
        {"image|X|3||1|10|2|0|31|0|", 1, 0, 0},          // one side only
        {"image|X|3|12.5|", 0, 0, 0},                    // not live
        {"image|X|3|12.5|", 1, -1, 0},                   // in error
    };
    for (const auto& c : cases) {
        TsubItem item;
        item.processCommand(c.line);
        item.state = c.state;
        item.errorCode = c.error;
        EXPECT_DOUBLE_EQ(ExternalValuationPrice(&item), c.price) << c.line;
    }
    EXPECT_DOUBLE_EQ(ExternalValuationPrice(nullptr), 0);
    TExternalPortfolioRecord record("00005", nullptr);
    record.MarketPrice = 10;
    EXPECT_DOUBLE_EQ(record.GetMarketValue(), 0);
    record.Quantity = 500;
    EXPECT_DOUBLE_EQ(record.GetMarketValue(), 5000);
}

TEST(MixedAveragePrice, TheThreeModes) {
    // Beginning of the day 100 at 10, no trades, 100 more outside at 20: (1000 + 2000) / 200.
    TMixedAvgInput bodOnly;
    bodOnly.hasPosition = bodOnly.hasBod = true;
    bodOnly.bodQty = bodOnly.bodLong = 100;
    bodOnly.netQty = 100;
    bodOnly.bodAvgPrice = 10;
    bodOnly.prevClose = 9;
    bodOnly.extQty = 100;
    bodOnly.extPrice = 20;
    EXPECT_DOUBLE_EQ(MixedAveragePrice(0, bodOnly), 15);

    // Held outside only: mode 0 takes the outside price, mode 1 the previous close.
    TMixedAvgInput outside;
    outside.prevClose = 8;
    outside.extQty = 100;
    outside.extPrice = 20;
    EXPECT_DOUBLE_EQ(MixedAveragePrice(0, outside), 20);
    EXPECT_DOUBLE_EQ(MixedAveragePrice(1, outside), 8);

    // Mode 1: 100 from the day's start at the previous close 9, 50 bought for 600 and 100
    // outside at the previous close: (900 + 600 + 900) / 250.
    TMixedAvgInput bought = bodOnly;
    bought.buyQty = 50;
    bought.buyAmount = 600;
    bought.netQty = 150;
    EXPECT_DOUBLE_EQ(MixedAveragePrice(1, bought), 2400.0 / 250);

    // Mode 2: 100 at 10, 50 sold at 12 (they leave at the average), 100 outside at 20.
    TMixedAvgInput replay = bodOnly;
    replay.hasTrades = true;
    replay.trades = {{false, 50, 12}};
    EXPECT_NEAR(MixedAveragePrice(2, replay), 2500.0 / 150, 1e-9);
    // A short covered by the outside holding: -50 at 12, covered at the average, 50 over at 20.
    TMixedAvgInput shortCover;
    shortCover.hasTrades = true;
    shortCover.trades = {{false, 50, 12}};
    shortCover.extQty = 100;
    shortCover.extPrice = 20;
    EXPECT_NEAR(MixedAveragePrice(2, shortCover), 20, 1e-9);
}
