// The internet and AE clients' risk, turnover, position-call and variant margin models
// against the simulated order server.
#include "AttrObject.h"
#include "CTFDataModel.h"
#include "CurrencyProcessor.h"
#include "ForwardPositionModel.h"
#include "LogCapture.h"
#include "MarketTestSupport.h"
#include "OrderEnvironment.h"
#include "OrderServerSimulator.h"
#include "PosCallPortfolio.h"
#include "QuxProductMaster.h"
#include "RiskManModel.h"
#include "UserProfile.h"
#include "WaitUntil.h"
#include "zubTrade.h"
#include "orderITS.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

namespace serverperipheraltest {

const QByteArray kFixture =
    "user U1 A1,A2\n"
    "query LoadRiskManAttributeValue 200|ORD|201|13|202|U1|203|APPROVALLIMIT|204| 50000 |\n"
    "query LoadClosePosDate 0|HSIZ6|200|ORD|203|ClosePosDate|204|D=3,I=5|\n"
    "query LoadClosingDate 0|HSIZ6|200|2026-12-10|\n"
    "query LoadCTFAllData 8|1|0|00005|45|B1|11|0|4|1000|3|2.5|5|3|33|09:30:15|\n"
    "query LoadCTFAllData 8|2|0|00005|45|B1|11|0|4|10|3|2.5|5|2|33||\n"
    "query LoadPosCallByAccount 10|A1|0|00005|13|U1|200|100|201|0|202|80|203|x|\n"
    "query LoadPosCallByAccountGrp 10|A1|0|00005|200|1|\n"
    "query LoadForwardPosition 10|A1|0|CAD3M|11|L|4|10|3|100|\n"
    "query LoadForwardPosition 10|A1|0|CAD3M|11|L|4|30|3|120|\n"
    "query LoadAcGrpFile 10|A1|200|G1|\n"
    "query LoadProdGrpFile 22|00005|200|BLUE|20|SEHK|\n"
    "query LoadMargParaFile 200| 6 |201|G1|203|0.1|204|0.4|205|x|\n"
    "query LoadMargParaFile 200|7|202|BLUE|204|0.7|\n"
    "query LoadProductAcctMarginFile 10|***|0|00005|203|1000|\n"
    "query LoadProductAcctMarginFile 10|A1|0|00005|203|5000|\n";

class ServerPeripheral : public ::testing::Test {
protected:
    void SetUp() override {
        TCurrencyProcessor::ResetInstance();
        QString error;
        ASSERT_TRUE(server.loadFixtureText(kFixture, &error)) << error.toStdString();
        ASSERT_TRUE(server.listen());
        server.setMatchInterval(0);
        its = std::make_unique<orderITS>();
        client =
            std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", server.its().port(), true);
        client->SetKeepAlive(false);
        its->attachClient(client.get(), false);
        orderITS::SetInstance(its.get());
        client->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return its->Verified; }));
    }
    void TearDown() override {
        TRiskManModel::SetInstance(nullptr);
        TCurrencyProcessor::ResetInstance();
        orderITS::SetInstance(nullptr);
        client.reset();
        its.reset();
    }
    int sent(const char* fragment) {
        int n = 0;
        for (const QByteArray& line : server.its().allLines())
            n += line.contains(fragment);
        return n;
    }

    ordertest::OrderEnvironment env{2};
    kx2test::LogCapture log;
    testpeer::OrderServerSimulator server;
    std::unique_ptr<orderITS> its;
    std::unique_ptr<zubServiceClient> client;
    OfflineMarketFeed feed;
};

TEST_F(ServerPeripheral, RiskRecordsArePendingUntilTheReplyAndClosingDatesFollowTheDayCount) {
    TAERiskManModel model;
    TRiskManModel::SetInstance(&model);
    QStringList heard;
    TNotifyHandle h = model.RegisterAttributeCallback(
        this, [&](const TRiskManRecord* r) { heard << r->Attribute + u'=' + r->Value; });
    EXPECT_EQ(TUserRiskManModel::GetAggregateApprovalLimit("U1"), -1);  // asked, pending
    EXPECT_EQ(model.GetRiskmanRecord("ORD", "13", "U1", "APPROVALLIMIT")->Status,
              rmRecStatusWaiting);
    ASSERT_TRUE(kx2test::waitUntil([&] { return !heard.isEmpty(); }));
    EXPECT_EQ(heard, QStringList{"APPROVALLIMIT=50000"});
    EXPECT_EQ(TUserRiskManModel::GetAggregateApprovalLimit("U1"), 50000);
    EXPECT_EQ(sent("LoadRiskManAttributeValue"), 1);

    // No static data: neither the day count nor the closing date is asked.
    EXPECT_EQ(model.GetClosingDateRecord("HSIZ6")->Status, rmRecStatusNull);
    EXPECT_EQ(sent("LoadClosePosDate"), 0);
    feed.staticImage("HSIZ6", "20|HKFE|29|2026/12/17|141|HSI|");
    env.session->OperatorText = "I";
    model.ClearAllRiskmanRecord();
    TRiskManRecord* closing = model.GetClosingDateRecord("HSIZ6");
    EXPECT_EQ(closing->Status, rmRecStatusNull);  // while the day count is pending
    ASSERT_TRUE(kx2test::waitUntil([&] { return closing->Status == rmRecStatusTrue; }));
    EXPECT_EQ(closing->Value, "2026-12-10");
    EXPECT_EQ(sent("LoadClosingDate|20|HKFE|29|2026/12/17|4|-5|0|HSIZ6|"), 1);

    // A day-count reply of another attribute is ignored.
    TAttrObject other;
    other.processCommand("x|0|HSIZ6|200|ORD|203|Other|204|D=1|");
    model.OnClosePosDateReply(&other);
    EXPECT_EQ(model.GetRiskmanRecord("ORD", "0", "HSIZ6", "ClosePosDate")->Value, "D=3,I=5");
    // A symbol without a date asks nothing.
    feed.staticImage("MHIZ6", "20|HKFE|29||141|HSI|");
    TRiskManRecord record;
    model.RequestClosingDate("MHIZ6", 5, record);
    EXPECT_EQ(record.Status, rmRecStatusFalse);
}

TEST_F(ServerPeripheral, TurnoverTakesOnlyTheCurrentRequestsRows) {
    TAECTFDataModel model;
    int announced = 0;
    TNotifyHandle h = model.RegisterCTFCallback([&](TObjectRef, TObjectRef) { ++announced; }, this);
    model.Load("", "");
    const QString first = model.RequestId;
    model.Load("", "");  // sent before the first reply ends
    EXPECT_NE(model.RequestId, first);
    ASSERT_TRUE(kx2test::waitUntil([&] { return announced > 0; }));
    ASSERT_TRUE(kx2test::waitUntil([&] { return sent("LoadCTFAllData") == 2; }));
    EXPECT_EQ(announced, 1);  // the first load's rows were dropped
    const TBrokerInfo* broker = model.FindBroker("B1");
    ASSERT_NE(broker, nullptr);
    EXPECT_EQ(broker->TradeCount(), 2);                 // status 2 listed
    EXPECT_DOUBLE_EQ(model.GetBuyValue("SEHK"), 2500);  // and not counted
    EXPECT_EQ(broker->TradeAt(0)->exeTime, "09:30");
    EXPECT_EQ(broker->TradeAt(1)->exeTime, "00:00");
}

TEST_F(ServerPeripheral, PositionCallsAndForwardLotsFillFromTheReplies) {
    auto profile = std::make_unique<TUserProfile>(QStringLiteral("NOBODY"), QString());
    profile->UserID = "U1";
    TUserProfile::setInstance(std::move(profile));
    TAEPosCallPortfolio calls;
    int lists = 0;
    calls.OnAccountUpdate = [&](void* object) { lists += object == &calls.ByAccount; };
    calls.LoadByAccount("A1");
    ASSERT_TRUE(kx2test::waitUntil([&] { return lists == 1; }));
    const TPositionCallData* row = calls.FindInAccountList("00005");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Account, "A1");
    EXPECT_DOUBLE_EQ(row->CurrentLong, 100);
    EXPECT_DOUBLE_EQ(row->BODLong, 80);
    EXPECT_DOUBLE_EQ(row->BODShort, 0);  // not a number
    calls.LoadByAccountGroup("A1, A2,A3");
    EXPECT_TRUE(
        kx2test::waitUntil([&] { return sent("LoadPosCallByAccountGrp|10|A1','A2','A3|") == 1; }));

    TiForwardPositionModel forward;
    int told = 0;
    TNotifyHandle h = forward.RegisterCallback([&](TObjectRef, TObjectRef) { ++told; }, this);
    const TForwardPositionTable& table = forward.GetPositions("A1");
    ASSERT_TRUE(kx2test::waitUntil([&] { return told == 1; }));
    ASSERT_NE(table.Get("CAD3M"), nullptr);
    EXPECT_DOUBLE_EQ(table.Get("CAD3M")->LongAvgPrice, 115);
    TUserProfile::setInstance(nullptr);
}

TEST_F(ServerPeripheral, VariantMasterLoadsItsFourTablesAgainOnClearAll) {
    TAEQuxProductMaster master;
    ASSERT_TRUE(kx2test::waitUntil([&] { return log.contains("Load ProductAcct Complete!"); }));
    for (const char* line : {"Load AcGrp_File Complete!", "Load ProdGrp_File Complete!",
                             "Load MargPara_File Complete!"})
        EXPECT_EQ(log.count(line), 1) << line;
    TProductRecord* a1 = master.GetGroupProductRecord("00005", "A1");
    ASSERT_NE(a1, nullptr);
    EXPECT_DOUBLE_EQ(a1->Margin, 0.4);    // the group's priority 6 row
    EXPECT_DOUBLE_EQ(a1->ShortRatio, 0);  // "x" left it
    EXPECT_DOUBLE_EQ(a1->LoanCap, 5000);
    TProductRecord* a2 = master.GetGroupProductRecord("00005", "A2");
    ASSERT_NE(a2, nullptr);
    EXPECT_DOUBLE_EQ(a2->Margin, 0.7);  // the product group's
    EXPECT_DOUBLE_EQ(a2->LoanCap, 1000);
    EXPECT_EQ(master.GetGroupProductRecord("00011", "A2"), nullptr);  // nothing applies
    master.ClearAll();
    EXPECT_EQ(master.GetGroupProductRecord("00005", "A1"), nullptr);
    ASSERT_TRUE(kx2test::waitUntil([&] { return log.count("Load ProductAcct Complete!") == 2; }));
    EXPECT_EQ(sent("LoadMargParaFile"), 2);
    EXPECT_NE(master.GetGroupProductRecord("00005", "A1"), nullptr);
}

}  // namespace serverperipheraltest
