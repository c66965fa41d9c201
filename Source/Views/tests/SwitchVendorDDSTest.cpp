// The price-feed switch of the Tools menu: where it is offered and what a choice does.
#include "SwitchVendorDDSFrm.h"

#include "FakeSessionModel.h"
#include "Kx2ConnectionManager.h"
#include "OrderEnvironment.h"
#include "UserConfigMgr.h"
#include "VendorDDSNetworkModel.h"
#include "NetworkTest.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SwitchVendorDDS : public ::testing::Test {
protected:
    void SetUp() override {
        TVendorDDSNetworkModel::SetInstance(std::make_unique<TVendorDDSNetworkModel>());
    }
    void TearDown() override { TVendorDDSNetworkModel::SetInstance(nullptr); }
    ordertest::OrderEnvironment env{1, QStringLiteral("C001")};
};

TEST_F(SwitchVendorDDS, OfferedAsAModalDialogOnlyWithASecondServer) {
    TSwitchVendorDDSFrm frame;
    EXPECT_EQ(frame.GetFrameName(), "SwitchVendorDDS");
    EXPECT_EQ(frame.GetFrameCategory(), 9);
    EXPECT_TRUE(frame.GetIsDialog());
    EXPECT_FALSE(frame.GetIsSizable());
    EXPECT_EQ(frame.GetDefaultSize(), QRect(0, 0, 340, 226));
    EXPECT_FALSE(frame.GetIsVisible());
    env.session->offerFeeds("SEHK", 1);
    env.session->offerFeeds("SZSE", 3);  // another market's servers are not the switch's
    EXPECT_FALSE(frame.GetIsVisible());
    env.session->offerFeeds("HKFE", 2);
    EXPECT_TRUE(frame.GetIsVisible());
}

// A key not in the list (the automatic button's empty key too) closes the dialog and changes
// nothing; a listed server of another market is refused as well.
TEST_F(SwitchVendorDDS, OnlyAListedSEHKOrHKFEServerIsTaken) {
    TVendorDDSNetworkModel* vendors = TVendorDDSNetworkModel::GetInstance();
    vendors->AddVendorDDS(QStringLiteral("SZSE"), QStringLiteral("Other"), 1, QStringLiteral("127.0.0.1"));
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), QStringLiteral("AutoVendorDDS"), "Y");
    std::unique_ptr<TFrameKx2Base> view(TSwitchVendorDDSFrm().Clone());
    auto* frame = static_cast<TSwitchVendorDDSFrm*>(view.get());
    ASSERT_NE(frame->TestFrame, nullptr);
    int closed = 0;
    frame->OnCloseRequest = [&](TFrameKx2Base*) { ++closed; };
    for (const char* key : {"", "7", "0"})
        frame->OnServerChosen(QLatin1String(key));
    EXPECT_EQ(closed, 3);
    // Cancel closes it too, choosing nothing.
    frame->TestFrame->btnCancel->click();
    EXPECT_EQ(closed, 4);
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetStrValue("Preference", "AutoVendorDDS"), "Y");
    EXPECT_TRUE(TUserConfigMgr::GetInstance().GetStrValue("Preference", "VendorStockSelected").isEmpty());
}

}  // namespace
