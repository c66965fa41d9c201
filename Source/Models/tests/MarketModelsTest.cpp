#include "AccountModel.h"
#include "CurrencyProcessor.h"
#include "Kx2EventMgr.h"
#include "iProductMaster.h"
#include "MarketStatusControl.h"
#include "PriceClass.h"
#include "RejectReason.h"
#include "RiskManModel.h"

#include "LogCapture.h"
#include "MarketTestSupport.h"
#include "OrderEnvironment.h"
#include "OrderServerSimulator.h"
#include "WaitUntil.h"
#include "orderITS.h"
#include "UserConfigMgr.h"
#include "zubIni.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

namespace {

QString marketFixture(const char* name) {
    return QStringLiteral(KX2_REPO_DIR "/testpeer/fixtures/") + QLatin1String(name);
}

// The order-server client of U1 in i-Mode against the simulated order server, which serves
// the currency list, the rates, the market status and the risk attribute item; prices come
// from an offline feed the test fills.
class MarketModels : public ::testing::Test {
protected:
    explicit MarketModels(const QByteArray& clientApp = {}) : env(1) { configure(clientApp); }
    // Rewrites zub.ini with these CLIENT APP lines and reloads the stores that read it.
    void configure(const QByteArray& clientApp) {
        env.dir.write("zub.ini", "[CLIENT APP]\nApplicationID=KX2TEST\n" + clientApp);
        zubIniReset();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(env.dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        TKx2ApplicationProfile::GetInstance().Mode = 1;
    }
    void SetUp() override {
        // Models an earlier test left are made again here, on this test's server; the
        // currency list reaches the installed account model, and these tests have none.
        TAccountModel::SetInstance(nullptr);
        TCurrencyProcessor::ResetInstance();
        TMarketStatusControl::ResetInstance();
        QString error;
        ASSERT_TRUE(server.loadFixture(marketFixture("market_server.txt"), &error)) << error.toStdString();
        ASSERT_TRUE(server.listen());
        server.setMatchInterval(0);
        server.sessionValid = [](const QString& user, const QString&) { return user == "U1"; };
        its = std::make_unique<orderITS>();
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", server.its().port(), true);
        client->SetKeepAlive(false);
        its->attachClient(client.get(), false);
        orderITS::SetInstance(its.get());
        client->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return its->Verified; }));
    }
    void TearDown() override {
        TPriceClass::ClearRegistry();
        TCurrencyProcessor::ResetInstance();
        TMarketStatusControl::ResetInstance();
        orderITS::SetInstance(nullptr);
        client.reset();
        its.reset();
    }

    ordertest::OrderEnvironment env;
    kx2test::LogCapture log;
    testpeer::OrderServerSimulator server{marketFixture("order_server.txt")};
    std::unique_ptr<orderITS> its;
    std::unique_ptr<zubServiceClient> client;
    OfflineMarketFeed feed;  // the price feed; lives until the price items are gone
};

class SortedCurrencies : public MarketModels {
protected:
    SortedCurrencies() : MarketModels("CurrencySort=USD,CNY\n") {}
};

TEST_F(SortedCurrencies, ListRatesAndTheirMoves) {
    TCurrencyProcessor& rates = TCurrencyProcessor::GetInstance();
    // Without "PreSubcribeCurrency" the base currency is there from the start.
    EXPECT_TRUE(rates.HasCurrency("HKD"));
    QList<double> moves;
    TNotifyHandle handle =
        rates.RegisterRatioCallback(this, [&](TCurrencyData* r) {
            if (r->Code == "USD")
                moves << r->Rate;
        });
    rates.SubscribeCurrencyList();
    ASSERT_TRUE(kx2test::waitUntil([&] {
        return rates.CurrencyList.size() == 4 && rates.GetCurrencyData("USD").Status == 1;
    }));
    EXPECT_EQ(rates.CurrencyList, (QStringList{"HKD", "USD", "CNY", "JPY"}));
    EXPECT_DOUBLE_EQ(rates.GetCurrencyData(" USD ").Rate, 7.80);
    EXPECT_EQ(moves, QList<double>{7.80});
    // A rate of zero never replaces a rate: JPY stays at 1 and not ready, and says so.
    ASSERT_TRUE(kx2test::waitUntil([&] { return log.contains("Invalid FX rate [0] of JPY"); }));
    EXPECT_DOUBLE_EQ(rates.GetCurrencyData("JPY").Rate, 1.0);
    EXPECT_NE(rates.GetCurrencyData("JPY").Status, 1);
    // One round moves USD to 7.81: one event.
    server.matchRound();
    ASSERT_TRUE(kx2test::waitUntil([&] { return moves.size() == 2; }));
    EXPECT_DOUBLE_EQ(moves.last(), 7.81);
    // The empty code is the default record, rate 1, never stored.
    EXPECT_EQ(&rates.GetCurrencyData("  "), &rates.GetCurrencyData(""));
    EXPECT_DOUBLE_EQ(rates.GetCurrencyData("").Rate, 1.0);
    EXPECT_EQ(rates.GetCurrencyData("").Status, 0);
}

TEST_F(MarketModels, CurrenciesKeepArrivalOrderWithoutSortSetting) {
    TCurrencyProcessor& rates = TCurrencyProcessor::GetInstance();
    rates.SubscribeCurrencyList();
    ASSERT_TRUE(kx2test::waitUntil([&] { return rates.CurrencyList.size() == 4; }));
    EXPECT_EQ(rates.CurrencyList, (QStringList{"JPY", "CNY", "USD", "HKD"}));
}

TEST_F(MarketModels, PriceItemsConvertAtTheLiveRate) {
    TPriceClass* price = TPriceClass::GetPrice("09988");
    EXPECT_EQ(TPriceClass::GetPrice("09988"), price);
    int stampEvents = 0;
    price->RegisterChannelizedCallback(
        CID_STAMPDUTYUPDATE, [&](TObjectRef, TObjectRef) { ++stampEvents; }, this);
    feed.image("09988", "0|09988|3|88.5|22|0|23|USD|20|SEHK|403|y|");
    EXPECT_EQ(price->Currency, "USD");
    EXPECT_EQ(price->StampDuty, 1);
    EXPECT_EQ(stampEvents, 1);
    EXPECT_TRUE(price->Changed);
    // The USD rate has not arrived: amounts stay, say so, and the log has it once a minute.
    bool converted = true;
    EXPECT_DOUBLE_EQ(price->ToBaseCurrency(100, &converted), 100);
    EXPECT_FALSE(converted);
    price->ToBaseCurrency(100);
    EXPECT_EQ(log.count("FX Rate of USD not found"), 1);
    EXPECT_FALSE(price->IsPriceReady());
    // The price item asked for the rate; once it is there the amount converts.
    ASSERT_TRUE(kx2test::waitUntil(
        [&] { return TCurrencyProcessor::GetInstance().GetCurrencyData("USD").Status == 1; }));
    EXPECT_DOUBLE_EQ(price->ToBaseCurrency(100, &converted), 780);
    EXPECT_TRUE(converted);
    EXPECT_TRUE(price->IsPriceReady());
    EXPECT_TRUE(price->HasData());

    // A bid alone marks the item changed only while bid and ask are watched.
    TPriceClass::ClearChangeFlags();
    feed.deliver("update|09988|1|88.4|");
    EXPECT_FALSE(price->Changed);
    TPriceClass::WatchBidAsk = true;
    feed.deliver("update|09988|1|88.3|");
    TPriceClass::WatchBidAsk = false;
    EXPECT_TRUE(price->Changed);

    // An empty list keeps nothing live but the rate items.
    TPriceClass* rate = TPriceClass::GetPrice("USD=");
    TPriceClass::SubscribeSymbols({});
    EXPECT_FALSE(price->Subscribed);
    EXPECT_TRUE(rate->Subscribed);
    TPriceClass::SubscribeSymbols({"09988"});
    EXPECT_TRUE(price->Subscribed);
    // Pricing one more symbol (a new holding while every account is calculated) leaves the
    // symbols priced before live: it only adds.
    TPriceClass* other = TPriceClass::GetPrice("00005");
    TPriceClass::SubscribeSymbols({"09988"});
    EXPECT_FALSE(other->Subscribed);
    TPriceClass::SubscribeAlso({"00005"});
    EXPECT_TRUE(other->Subscribed);
    EXPECT_TRUE(price->Subscribed);
    EXPECT_TRUE(rate->Subscribed);
}

TEST_F(MarketModels, StampDutyFlagsAndAnEmptyCurrency) {
    for (const auto& [flag, expected] : {std::pair{"n", 2}, std::pair{"X", 0}, std::pair{"", 0}}) {
        const QString symbol = QStringLiteral("S_") + QLatin1String(flag);
        feed.manager.symbolOf(symbol);
        TPriceClass* price = TPriceClass::GetPrice(symbol);
        feed.image(symbol, QByteArray("3|1|403|") + flag + "|");
        EXPECT_EQ(price->StampDuty, expected) << flag;
        // No currency: neither ready nor with data, and amounts pass unchanged.
        EXPECT_FALSE(price->HasData());
        EXPECT_FALSE(price->IsPriceReady());
        EXPECT_DOUBLE_EQ(price->ToBaseCurrency(50), 50);
    }
}

TEST_F(MarketModels, MarketStatusFromTheStatusItem) {
    configure("SubscribeExchMode=market\n");
    auto status = std::make_unique<TMarketStatusControl>();
    TMarketStatusControl::SetInstance(status.get());
    EXPECT_EQ(status->StatusItemName(), "MARKET_STATUS");
    int markets = 0, subMarkets = 0;
    TNotifyHandle a = status->RegisterMarketStatusCallback(this, [&](TMarketStatusObj*) { ++markets; });
    TNotifyHandle b =
        status->RegisterSubMarketStatusCallback(this, [&](TMarketStatusObj*) { ++subMarkets; });
    // The fixture's item: HKFE_OPT in status 2, sub-market A.
    ASSERT_TRUE(kx2test::waitUntil([&] { return status->GetMarketStatus("HKFE") == 2; }));
    EXPECT_EQ(markets, 1);
    EXPECT_EQ(subMarkets, 1);
    EXPECT_EQ(status->GetSubMarketStatus("HKFE", "A"), 2);
    EXPECT_EQ(status->GetSubMarketStatus(" HKFE_OPT ", "  "), 2);
    EXPECT_EQ(status->GetMarketStatus("HKFE_X"), 2);
    EXPECT_EQ(status->GetMarketStatus("LME"), -1);
    // A status that is no number changes nothing and fires nothing.
    server.pushItem("MARKET_STATUS", "20|HKFE|5|OPEN|75||");
    server.pushItem("MARKET_STATUS", "20|SEHK|5|1|75||");
    ASSERT_TRUE(kx2test::waitUntil([&] { return status->GetMarketStatus("SEHK") == 1; }));
    EXPECT_EQ(status->GetMarketStatus("HKFE"), 2);
    EXPECT_EQ(markets, 2);
    EXPECT_TRUE(log.contains("Market status of SEHK: 1"));
    TMarketStatusControl::SetInstance(nullptr);
}

TEST_F(MarketModels, ExchangeStatusItemByDefault) {
    TMarketStatusControl status;
    EXPECT_EQ(status.StatusItemName(), "EXCH_STATUS");
}

TEST_F(MarketModels, RiskAttributesFollowTheAttributeItem) {
    TRiskManModel risk;
    TRiskManModel::SetInstance(&risk);
    QList<QString> heard;
    TNotifyHandle h = risk.RegisterAttributeCallback(
        this, [&](const TRiskManRecord* r) { heard << r->Attribute + u'=' + r->Value; });
    // Read first: the base has no source, so the record says "not set".
    EXPECT_DOUBLE_EQ(TUserRiskManModel::GetAggregateApprovalLimit("U1"), -1);
    TsubItem* item = its->SubscribeSymbol("attribute");
    item->AddOnData(QByteArrayLiteral("risk"), &risk,
                    [&](void* s) { risk.OnAttributeItemData(s); });
    ASSERT_TRUE(kx2test::waitUntil([&] { return !heard.isEmpty(); }));
    EXPECT_EQ(heard.first(), "APPROVALLIMIT=500000");
    EXPECT_DOUBLE_EQ(TUserRiskManModel::GetAggregateApprovalLimit("U1"), 500000);
    // An update for a record nobody read reaches the listeners; the cache gains nothing.
    const int cached = risk.RecordCount();
    server.pushItem("attribute", "0|CreditLimit|9|A9|11|10|20|MAM|25|100|187|1|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(risk.RecordCount(), cached);
    // The account falls back to the "***" record for symbol conversion.
    TRiskManRecord all;
    all.TargetSystem = "ORD";
    all.ReceiverType = "10";
    all.ReceiverID = "***";
    all.Attribute = "AutoConvertSym";
    risk.GetRiskmanRecord("ORD", "10", "***", "AutoConvertSym");
    all.Action = 1;
    risk.ApplyRecordUpdate(all);
    EXPECT_TRUE(TAccountRiskManModel::IsAutoConvertSymbol("A1"));
    EXPECT_EQ(risk.GetClosingDateRecord(""), nullptr);
    TRiskManModel::SetInstance(nullptr);
    item->DeleteOnData(QByteArrayLiteral("risk"), &risk);
}

class AEReasons : public MarketModels {
protected:
    AEReasons() : MarketModels("ConnectionMode=A\n") {}
};

TEST_F(AEReasons, ReasonRowsFillTheirOwnListsAndCallbacks) {
    TRejectReason reasons;
    QStringList calls;
    reasons.SetApprovalReasonCallback(
        [&](TRejectReason*, const QStringList& c, bool, const QStringList& e) {
            calls << "approval " + e.last() + " " + c.last();
        });
    reasons.SetRejectReasonCallback(
        [&](TRejectReason*, const QStringList&, bool, const QStringList& e) {
            calls << "reject " + e.last();
        });
    reasons.Load();
    ASSERT_TRUE(kx2test::waitUntil([&] { return log.contains("Query RejectReason Complete!"); }));
    EXPECT_EQ(reasons.ApprovalEnglish, QStringList{"Approved"});
    EXPECT_EQ(reasons.ApprovalChinese, QStringList{QString::fromUtf8("已核准")});
    EXPECT_EQ(reasons.PendingEnglish, QStringList{"Pending check"});
    EXPECT_EQ(reasons.RejectEnglish, QStringList{"Price mismatch"});
    EXPECT_EQ(calls, (QStringList{"reject Price mismatch",
                                  "approval Approved " + QString::fromUtf8("已核准")}));
}

TEST_F(MarketModels, InternetClientsHaveNoReasonsAndTheDeskWithoutTableNone) {
    TRejectReason reasons;
    configure("ConnectionMode=I\n");
    reasons.Load();
    configure("ConnectionMode=D\n");
    reasons.Load();  // no database alias here: nothing read, nothing raised
    EXPECT_TRUE(reasons.RejectEnglish.isEmpty());
    EXPECT_TRUE(reasons.ApprovalEnglish.isEmpty());
    EXPECT_FALSE(log.contains("GetRejectReason"));
    for (const QByteArray& line : server.its().allLines())
        EXPECT_FALSE(line.contains("GetRejectReason"));
}

// Loan caps pushed on a market-data item land in the symbol or group record, and a removed
// cap is announced once more, with -1, by a record nobody can find any longer.
TEST(ProductMaster, LoanCapsComeAndGoAndGroupRecordsAreKeptByGroupAndSymbol) {
    struct Heard {
        QString symbol, group;
        double cap;
        bool stillHeld;
    };
    TProductMaster master;
    QList<Heard> heard;
    TNotifyHandle handle = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::PRODUCTLOANCAPUPDATE,
        [&](TObjectRef event, TObjectRef) {
            const TProductRecord* r = event.as<TProductRecord>();
            heard << Heard{r->Symbol, r->Group, r->LoanCap,
                           master.Products.Get(r->Symbol) == r ||
                               master.GroupProducts.Get(r->Group + "_" + r->Symbol) == r};
        },
        &master);
    const auto push = [&](const QByteArray& pairs) {
        TsubItem item;
        item.processCommand("image|LOANCAP|" + pairs);
        master.OnProductData(&item);
    };
    push("10|***|0|0005|3|0.5|");
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(master.Products.Get("0005")->LoanCap, 0.5);
    EXPECT_TRUE(heard[0].stillHeld);
    push("10|G1|0|0005|3|0.25|");
    EXPECT_EQ(master.GroupProducts.Get("G1_0005")->LoanCap, 0.25);
    push("10|***|0|0005|");  // no cap: the record goes
    push("10|***|0|0005|");  // already gone: nobody hears of it
    ASSERT_EQ(heard.size(), 3);
    EXPECT_EQ(heard[2].cap, -1);
    EXPECT_FALSE(heard[2].stillHeld);
    EXPECT_EQ(master.Products.Get("0005"), nullptr);
    EXPECT_EQ(master.GroupProducts.Get("G1_0005")->LoanCap, 0.25);

    TAttrObject notAnItem;  // only market-data items carry caps
    notAnItem.processCommand("image|LOANCAP|10|***|0|0011|3|1|");
    master.OnProductData(&notAnItem);
    EXPECT_EQ(master.Products.Get("0011"), nullptr);

    TProductRecord* group = master.GetGroupProductRecord("0005", "G2");
    EXPECT_EQ(master.GetGroupProductRecord("0005", "G2"), group);
    EXPECT_EQ(master.GroupProducts.Get("G2_0005"), group);
    EXPECT_TRUE(group->IsGroupRecord);
    EXPECT_EQ(group->Group, "G2");
    TProductRecord* plain = master.GetProductRecord("0005");
    EXPECT_FALSE(plain->IsGroupRecord);
    EXPECT_EQ(master.GetProductRecord("0005"), plain);
    EXPECT_EQ(master.GetAccountGroup("A1"), nullptr);
}

TEST(ProductMaster, ClearAllEmptiesEveryTableAndLetsTheSubclassReload) {
    struct Reloading : TProductMaster {
        void AfterClear() override {
            reloadsSeen = Products.Count() + GroupProducts.Count() + AccountGroups.Count() +
                          GroupTables.Count();
            ++reloads;
        }
        int reloads = 0, reloadsSeen = -1;
    } master;
    master.GetProductRecord("0005");
    master.GetGroupProductRecord("0005", "G1");
    master.AccountGroups.Add("A1", std::make_unique<TAccountGroup>());
    master.GroupTables.Add("ACCT#A1#0005", std::make_unique<TProductRecord>());
    ASSERT_NE(master.GetAccountGroup("A1"), nullptr);
    master.ClearAll();
    EXPECT_EQ(master.reloads, 1);
    EXPECT_EQ(master.reloadsSeen, 0);
    EXPECT_EQ(master.GetAccountGroup("A1"), nullptr);

    // The first use makes a plain master; an installed one takes its place.
    TProductMaster::ResetInstance();
    EXPECT_FALSE(TProductMaster::HasInstance());
    TProductMaster& made = TProductMaster::GetInstance();
    EXPECT_EQ(&TProductMaster::GetInstance(), &made);
    TProductMaster::SetInstance(&master);
    EXPECT_EQ(&TProductMaster::GetInstance(), &master);
    TProductMaster::ResetInstance();
}

// The internet and AE clients ask the order server once per record and announce what the
// reply filled: first through OnProductUpdate, then on "CID_PRODUCTUPDATE".
TEST_F(MarketModels, ServerProductMastersAskOnceAndAnnounceWhatTheReplyFilled) {
    struct Case {
        bool ae;
        const char* symbol;
        int productType;
        bool isPercent, marginSet;
        double margin;
    } cases[] = {
        {false, "00005", 0, true, true, 25},  // the internet client does not read 22
        {true, "00005", 1, true, true, 25},
        {false, "00011", 0, true, true, 30},  // a margin makes it a percentage whatever 200
        {true, "00011", 1, true, true, 30},
        {false, "00700", 0, true, false, 0},  // no margin: nothing set, nothing announced
        {true, "00700", 1, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ae ? "AE " : "i ") + c.symbol);
        std::unique_ptr<TProductMaster> master;
        if (c.ae)
            master = std::make_unique<TAEProductMaster>();
        else
            master = std::make_unique<TiProductMaster>();
        QStringList heard;
        master->OnProductUpdate = [&](TProductRecord* r) { heard << "update " + r->Symbol; };
        TNotifyHandle handle = master->RegisterProductCallback(
            this, [&](TProductRecord* r) { heard << "channel " + r->Symbol; });
        const qsizetype asked = server.its().allLines().size();
        TProductRecord* record = master->GetProductRecord(c.symbol);
        EXPECT_TRUE(record->Loaded);
        EXPECT_FALSE(record->MarginSet);
        EXPECT_EQ(master->GetProductRecord(c.symbol), record);
        // A marker query after it: its answer means the margin's reply was handled.
        TProductRecord* marker = master->GetProductRecord("00005");
        if (QString(c.symbol) == "00005")
            marker = master->GetGroupProductRecord("00005", "A1");
        ASSERT_TRUE(kx2test::waitUntil([&] { return marker->MarginSet; }));
        EXPECT_EQ(record->ProductType, c.productType);
        EXPECT_EQ(record->IsPercent, c.isPercent);
        EXPECT_EQ(record->MarginSet, c.marginSet);
        EXPECT_EQ(record->Margin, c.margin);
        const QString symbol = QString::fromLatin1(c.symbol);
        EXPECT_EQ(heard.contains("update " + symbol), c.marginSet);
        if (c.marginSet) {
            EXPECT_EQ(heard.indexOf("update " + symbol) + 1, heard.indexOf("channel " + symbol));
        }
        int sent = 0;
        const QList<QByteArray> lines = server.its().allLines();
        for (qsizetype i = asked; i < lines.size(); ++i)
            sent += lines[i].contains("GetMarginRatio") && lines[i].contains(c.symbol);
        EXPECT_EQ(sent, 1);  // the second lookup asked nothing
    }
}

TEST_F(MarketModels, AnAccountMarginFillsOnlyTheRecordThatWasLookedUp) {
    TiProductMaster master;
    TProductRecord* record = master.GetGroupProductRecord("00005", "A1");
    EXPECT_TRUE(record->IsGroupRecord);
    ASSERT_TRUE(kx2test::waitUntil([&] { return record->MarginSet; }));
    EXPECT_EQ(record->Margin, 40);
    EXPECT_TRUE(record->IsPercent);  // a margin makes it a percentage whatever 200
    EXPECT_EQ(record->ProductType, 1);
    EXPECT_EQ(master.GetProductRecord("00005")->MarginSet, false);  // the symbol's own

    TAttrObject stray;
    stray.processCommand("image|X|0|00005|10|B9|609|10|");
    master.OnAccountMarginReply(&stray);
    EXPECT_EQ(master.GroupProducts.Get("B9_00005"), nullptr);

    // Cleared records are asked again on their next lookup.
    master.ClearAll();
    TProductRecord* again = master.GetGroupProductRecord("00005", "A1");
    EXPECT_FALSE(again->MarginSet);
    ASSERT_TRUE(kx2test::waitUntil([&] { return again->MarginSet; }));
}

}  // namespace
