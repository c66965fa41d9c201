// The market list of the global ticket as the server's AVAILABLE_MARKETS rows build it.
#include "MktOptionList.h"

#include "Kx2ApplicationProfile.h"
#include "LogCapture.h"
#include "OrderEnvironment.h"
#include "OrderServerSimulator.h"
#include "WaitUntil.h"
#include "orderITS.h"
#include "subItem.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

namespace {

// The option list is one process-wide object, so each test starts and ends by resetting it.
// TearDown runs before the members are destroyed, so a list that was attached to rows is reset
// while rows still exists.
class MktOptionListFixture : public ::testing::Test {
protected:
    void SetUp() override { TMktOptionList::ResetInstance(); }
    void TearDown() override { TMktOptionList::ResetInstance(); }
    // The number goes in twice, as the suffix of the item name and as the first field of the
    // image: row(2, ...) sends "image|2|..." to AVAILABLE_MARKETS_2. The pairs alternate tag and
    // value, each closed by a bar.
    void row(int n, const QByteArray& pairs) {
        rows.processDDSMessage(QStringLiteral("AVAILABLE_MARKETS_%1").arg(n),
                               "image|" + QByteArray::number(n) + "|" + pairs);
    }
    TsubListData rows;
};

}  // namespace

TEST_F(MktOptionListFixture, RowsBeforeAndAfterLoadingBuildOneOptionPerExchange) {
    row(0, "20|HKFE|800|HK Futures|803|.HK|802|1|40|32|491|33554432|101|2|");
    row(1, "20|SEHK|800|HK Stocks|803||802|0|");
    TMktOptionList* list = TMktOptionList::GetInstance();
    // The listener has to be in place before AttachListData, because the two rows already stored
    // are replayed during that call and the count is checked with no wait.
    QList<TMktOption*> heard;
    TNotifyHandle handle = list->AddOptionListener(
        [&](TObjectRef e, TObjectRef) { heard << e.as<TMktOption>(); }, list);
    kx2test::LogCapture log;
    list->AttachListData(&rows);
    ASSERT_EQ(list->Count(), 2);
    ASSERT_EQ(heard.size(), 2);
    TMktOption* hkfe = list->FindByExchange("hkfe");
    ASSERT_NE(hkfe, nullptr);
    EXPECT_EQ(heard.first(), hkfe);
    EXPECT_EQ(hkfe->MarketName, "HK Futures");
    EXPECT_EQ(hkfe->SymbolSuffix, ".HK");
    EXPECT_TRUE(hkfe->IsDefault());
    EXPECT_EQ(hkfe->Flags40, 32u);
    EXPECT_EQ(hkfe->Flags491, 0x2000000u);
    EXPECT_EQ(hkfe->ShortSell, 2);
    EXPECT_TRUE(log.contains("DDS>|", zubLogInfo));

    // An update of a known exchange changes that object in place, renamed or not; the name
    // index keeps the first name.
    row(2, "20|HKFE|800|Futures HK|40|not a number|");
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(heard.size(), 3);
    EXPECT_EQ(heard.last(), hkfe);
    EXPECT_EQ(hkfe->MarketName, "Futures HK");
    EXPECT_EQ(hkfe->Flags40, 0u);
    EXPECT_EQ(list->FindByName("hk futures"), hkfe);
    EXPECT_EQ(list->FindByName("Futures HK"), nullptr);

    // Two exchanges of one name: the first added answers.
    row(3, "20|SZSE|800|HK Stocks|");
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->FindByName("HK STOCKS"), list->FindByExchange("SEHK"));
}

TEST_F(MktOptionListFixture, WithoutASourceTheListStaysEmptyWithOneWarning) {
    TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    // The profile is shared by the whole process, so the mode is put back as soon as the load has
    // run.
    const int mode = profile.Mode;
    profile.Mode = 0;
    kx2test::LogCapture log;
    TMktOptionList* list = TMktOptionList::GetInstance();
    list->LoadAvailableMarkets();
    profile.Mode = mode;
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->ListData, nullptr);
    EXPECT_EQ(log.texts(zubLogWarning).filter("AVAILABLE_MARKETS").size(), 1);
}

// The internet client's list comes from the order server's session link.
TEST(MktOptionListLoopback, InternetModeTakesTheOrderServersRows) {
    // This test does not use the fixture and therefore resets the list itself, at both ends.
    TMktOptionList::ResetInstance();
    ordertest::OrderEnvironment env(1);
    testpeer::OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText(
        "user U1 A1\n"
        "row AVAILABLE_MARKETS 0|HKFE|20|HKFE|800|HK Futures|802|1|\n"
        "row AVAILABLE_MARKETS 0|US|20|US|800|US Stocks|491|33554432|\n"));
    server.setMatchInterval(0);
    ASSERT_TRUE(server.listen());
    orderITS its;
    zubServiceClient client(nullptr, "127.0.0.1", server.its().port(), true);
    client.SetKeepAlive(false);
    // The link is attached and installed before Connect, and the session must be verified before
    // the list asks for its rows.
    its.attachClient(&client, false);
    orderITS::SetInstance(&its);
    client.Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return its.Verified; }));
    TMktOptionList* list = TMktOptionList::GetInstance();
    list->LoadAvailableMarkets();
    // The rows arrive asynchronously. The assertion ends the test on a timeout, before the lookups
    // below could dereference a null option.
    ASSERT_TRUE(kx2test::waitUntil([&] { return list->Count() == 2; }));
    EXPECT_TRUE(list->FindByExchange("HKFE")->IsDefault());
    EXPECT_EQ(list->FindByName("us stocks")->Flags491, 0x2000000u);
    // The installed pointer refers to a local object, so it is cleared before that object goes out
    // of scope.
    orderITS::SetInstance(nullptr);
    TMktOptionList::ResetInstance();
}
