// The market top view's scheme colours, and the news view's colours.

#include "FennickSet.h"
#include "Kx2AMSNewsView.h"
#include "Kx2EventMgr.h"
#include "Kx2MarketTopView.h"
#include "UserConfigMgr.h"
#include "multiPriceFr.h"
#include "newsfeedFr.h"
#include "topPriceFr.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct MarketTopView : ::testing::Test {
    QTemporaryDir dir;
    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2EventMgr::ResetInstance();
        set("Preference", "Color", "Night");
    }
    void TearDown() override {
        TKx2EventMgr::ResetInstance();
        TUserConfigMgr::SetInstance(nullptr);
    }
    static void set(const char* section, const char* key, const QString& value) {
        TUserConfigMgr::GetInstance().StoreIniValue(section, key, value);
    }
    template <class View>
    static std::unique_ptr<View> open() {
        View prototype;
        return std::unique_ptr<View>(static_cast<View*>(prototype.Clone()));
    }
};

TEST_F(MarketTopView, ColoursComeFromTheSchemeAndSizeColoursOnlyWhenItHasThem) {
    set("Night", "coBuyColorFground", "255");
    set("Night", "coSellColorFground", "65280");
    set("Night", "coAlerterBground", "12345");
    auto plain = open<TKx2MarketTopFrame>();
    TmultiPriceFr* list = plain->Frame()->multiPrice;
    EXPECT_EQ(list->BidColumnColor(), rt::TColor(255));
    EXPECT_EQ(list->AskColumnColor(), rt::TColor(65280));
    EXPECT_EQ(list->AlternateColor(), rt::TColor(12345));
    const rt::TColor ownBidSize = list->BidSizeColumnColor();

    set("Night", "coBidSizeFontColor", "clRed");
    TKx2EventMgr::GetInstance()->DispatchColorUpdate(nullptr);
    EXPECT_EQ(list->BidSizeColumnColor(), rt::clRed);
    EXPECT_NE(ownBidSize, rt::clRed);
}

TEST_F(MarketTopView, TheNewsBoxesTakeTheSchemeAgainOnAColourChange) {
    auto news = open<TKx2AMSNewsFrm>();
    set("Night", "NormalInputBackColor", "$00112233");
    set("Night", "GridBackColor", "$00445566");
    TKx2EventMgr::GetInstance()->DispatchColorUpdate(nullptr);
    EXPECT_EQ(news->Frame()->ComboBox1->Color(), rt::TColor(0x00112233));
    EXPECT_EQ(news->Frame()->newsMemo->Color(), rt::TColor(0x00445566));
}

}  // namespace
