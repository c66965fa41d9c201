#include "ExchangeEnquiry.h"
#include "RejectReason.h"
#include "ReqOrderBaseList.h"
#include "TradeWarnTable.h"

#include "LineServer.h"
#include "LogCapture.h"
#include "OrderEnvironment.h"
#include "OrderDatabase.h"
#include "WaitUntil.h"
#include "zubOrder.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

namespace {

TEST(TradeWarnTable, BandsDecideTheConfirmation) {
    TiTradeWarnTable none;
    EXPECT_TRUE(none.IsWarning(5, 1));  // no bands: every order asks
    TiTradeWarnTable table;
    table.Bands.push_back({0, 10, 0, 1000000});
    struct Case {
        double price, quantity;
        bool warning;
    } cases[] = {
        {5, 300000, true},    // 1,500,000 reaches the band's amount
        {5, 100000, false},   // 500,000 does not
        {12, 300000, false},  // outside the price range
        {10, 100000, true},   // the range includes its ends
        {5, -300000, true},   // the amount is taken without its sign
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.IsWarning(c.price, c.quantity), c.warning) << c.price << " " << c.quantity;
}

// The dealing desk reads its reasons and bands from the order database; a broker without
// the tables has none, which is no error.
class DeskTables : public ::testing::Test {
protected:
    void reason(const char* kind, const QString& chinese, const char* english) {
        db->addRow("Reject_Reason",
                   {{"MsgType", kind}, {"C_Reason", chinese}, {"E_Reason", english}});
    }

    ordertest::OrderEnvironment env;
    ordertest::OrderDatabase db{env.dir.path()};
    kx2test::LogCapture log;
};

TEST_F(DeskTables, ReasonRowsGoToTheListOfTheirKindTrimmedAndPaired) {
    reason("REJECT", QString::fromUtf8(" 價格不符 "), "Price mismatch ");
    reason("APPROVAL", QString::fromUtf8("已核准"), "Approved");
    reason(" PEND_APPROVAL ", QString::fromUtf8("待核准"), "Pending check");
    reason("OTHER", QString::fromUtf8("數量過大"), "Quantity too large");  // any other kind rejects
    TRejectReason reasons;
    reasons.RejectEnglish << "left from before";
    reasons.Load();
    EXPECT_EQ(reasons.RejectEnglish, (QStringList{"Price mismatch", "Quantity too large"}));
    EXPECT_EQ(reasons.RejectChinese,
              (QStringList{QString::fromUtf8("價格不符"), QString::fromUtf8("數量過大")}));
    EXPECT_EQ(reasons.ApprovalEnglish, QStringList{"Approved"});
    EXPECT_EQ(reasons.PendingEnglish, QStringList{"Pending check"});
    EXPECT_EQ(reasons.PendingChinese, QStringList{QString::fromUtf8("待核准")});

    db->exec("DROP TABLE Reject_Reason");
    reasons.Load();
    EXPECT_TRUE(reasons.RejectEnglish.isEmpty());
    EXPECT_TRUE(reasons.ApprovalChinese.isEmpty());
    EXPECT_FALSE(log.contains("Error", zubLogError));
}

TEST_F(DeskTables, TheDeskWarnsByItsBandsAndWithoutTheTableAlways) {
    db->addRow("TradeWarn",
               {{"Price_From", 0}, {"Price_To", 10}, {"Amount_From", 0}, {"Amount_To", 1000000}});
    db->addRow("TradeWarn", {{"Price_From", 100},
                             {"Price_To", 200},
                             {"Amount_From", 5000000},  // read, but decides nothing
                             {"Amount_To", 20000}});
    TTradeWarnTable table;
    ASSERT_EQ(table.BandCount(), 2);
    EXPECT_EQ(table.Bands[1].AmountFrom, 5000000);
    struct Case {
        double price, quantity;
        bool warning;
    } cases[] = {
        {5, 300000, true},     // 1,500,000 reaches the first band's 1,000,000
        {5, 100000, false},    // 500,000 does not
        {150, 200, true},      // 30,000 reaches the second band's 20,000
        {150, 100, false},     // 15,000 does not
        {50, 1000000, false},  // between the bands
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.IsWarning(c.price, c.quantity), c.warning) << c.price << " " << c.quantity;

    db->exec("DROP TABLE TradeWarn");
    TTradeWarnTable none;
    EXPECT_EQ(none.BandCount(), 0);
    EXPECT_TRUE(none.IsWarning(50, 1));
    EXPECT_FALSE(log.contains("Error", zubLogError));
}

TEST(ExchangeEnquiry, BuildersRefuseWhatWouldChangeTheCommand) {
    EXPECT_EQ(TOddLotOrderEnquiry::GetEnquiryKey("00005", "SEHK"), "ODDSEHK00005");
    EXPECT_EQ(TCrossEnquiry::GetCrossOrdersMessage("SEHK", "B1"), "direct|SEHK|crossorders|B1|");
    EXPECT_EQ(TCrossEnquiry::GetCrossTradesMessage("SEHK", "B1"), "direct|SEHK|crosstrades|B1|");
    EXPECT_EQ(TQuoteRefreshEnquiry::GetPageMessage("SEHK", "P7"), "direct|SEHK|page|P7|");
    EXPECT_EQ(TQuoteRefreshEnquiry::GetPriceMessage("SEHK", "00005"), "direct|SEHK|price|00005|");
    EXPECT_EQ(TCrossEnquiry::GetCrossCancelByOrderMessage("SEHK", "B1", "R9", "00005", "1"),
              "direct|SEHK|crosscancel|B1|7|R9|13||0|00005|11|1|");
    kx2test::LogCapture log;
    for (const QString& bad : {QString(), QStringLiteral("B1|crosscancel"), QStringLiteral("B1\r\n")})
        EXPECT_EQ(TCrossEnquiry::GetCrossOrdersMessage("SEHK", bad), "") << bad.toStdString();
    EXPECT_EQ(TCrossEnquiry::GetCrossCancelMessage("SEHK", "B1", "M|X"), "");
    EXPECT_EQ(TOddLotOrderEnquiry::GetEnquiryKey("00005\n", "SEHK"), "");
}

TEST(ExchangeEnquiry, SendReportsWhetherALineWentOut) {
    testpeer::LineServer server;
    ASSERT_TRUE(server.listen());
    zubServiceClient client(nullptr, "127.0.0.1", server.port(), true);
    client.SetKeepAlive(false);
    client.Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return client.GetIsConnected(); }));
    TExchangeEnquiry enquiry(&client);
    kx2test::LogCapture log;
    EXPECT_FALSE(enquiry.Send(TCrossEnquiry::GetCrossOrdersMessage("SEHK", "")));
    EXPECT_TRUE(log.contains("Exchange enquiry not sent", zubLogWarning));
    EXPECT_TRUE(enquiry.Send(TQuoteRefreshEnquiry::GetPriceMessage("SEHK", "00005")));
    ASSERT_TRUE(kx2test::waitUntil([&] { return !server.allLines().isEmpty(); }));
    EXPECT_EQ(server.allLines().first(), "direct|SEHK|price|00005|");
    TExchangeEnquiry without(nullptr);
    EXPECT_FALSE(without.Send("direct|SEHK|price|00005|"));
}

// The least request list: the base's trader test and its channel.
class RequestListForTest : public TZUBReqOrderBaseList {
public:
    void SubscribeRequests() override {}
    void NotifyNewRequest(TzubOrder*) override {}
    int GetCount() const override { return Requests.Count(); }
    TzubOrder* GetRequestAt(int) const override { return nullptr; }
    TzubOrder* FindRequest(const QString&) const override { return nullptr; }
    void LoadRequests() override {}
    void Resubscribe() override {}
    void OnOrderEvent(TzubOrder*) override {}
    void LoadTraders() override { Traders.Add("dealer1", std::make_unique<QString>("dealer1")); }
    QString GetGroupMembers(const QString&) override { return {}; }
    void OnRequestAlert(TzubOrder*) override {}
};

TEST(RequestOrderBaseList, TradersAndTheRequestChannel) {
    EXPECT_EQ(TZUBReqOrderBaseList::GetInstance(), nullptr);
    RequestListForTest list;
    EXPECT_FALSE(list.IsTrader("dealer1"));  // nothing loaded yet
    list.LoadTraders();
    EXPECT_TRUE(list.IsTrader("DEALER1"));
    EXPECT_FALSE(list.IsTrader(""));
    EXPECT_FALSE(list.IsUserInGroup("G1"));
    TzubOrder order;
    int heard = 0;
    TNotifyHandle h = TZUBReqOrderBaseList::RegisterRequestCallback(
        &list, [&](TzubOrder* o) { heard += o == &order ? 1 : 0; });
    TZUBReqOrderBaseList::FireRequestChange(&order);
    TZUBReqOrderBaseList::RemoveRequestCallback(&list);
    TZUBReqOrderBaseList::FireRequestChange(&order);
    EXPECT_EQ(heard, 1);
}

}  // namespace
