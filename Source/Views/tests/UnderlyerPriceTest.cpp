// The underlyer price view: its implied-price switch, caption and saved layout.

#include "Kx2EventMgr.h"
#include "Kx2FutureView.h"
#include "Kx2Utils.h"
#include "MarketTestSupport.h"
#include "UserConfigMgr.h"
#include "ZubButton.h"
#include "futureFr.h"
#include "multiPriceFr.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct UnderlyerPrice : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<OfflineMarketFeed> feed;

    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2EventMgr::ResetInstance();
        feed = std::make_unique<OfflineMarketFeed>();
    }
    void TearDown() override {
        feed.reset();
        TKx2EventMgr::ResetInstance();
        TUserConfigMgr::SetInstance(nullptr);
    }
    std::unique_ptr<TKx2futurefrm> open(const char* implied) {
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "EnableImpliedPrice",
                                                    QLatin1String(implied));
        TKx2futurefrm prototype;
        return std::unique_ptr<TKx2futurefrm>(static_cast<TKx2futurefrm*>(prototype.Clone()));
    }
    static TZubButton* button(TKx2futurefrm& view, int id) {
        for (TZubButton* b : view.GetZubButton())
            if (b->ButtonID == id)
                return b;
        return nullptr;
    }
};

TEST_F(UnderlyerPrice, ImpliedPricesFollowTheSwitchAndComeBackWithTheLayout) {
    struct Case {
        const char* setting;
        bool buttonVisible;
        bool shownAtStart;
    };
    for (const Case& c : {Case{"", false, false}, Case{"0", true, false}, Case{"1", true, true}}) {
        std::unique_ptr<TKx2futurefrm> view = open(c.setting);
        TZubButton* implied = button(*view, 22);
        ASSERT_NE(implied, nullptr);
        EXPECT_EQ(implied->Visible, c.buttonVisible) << c.setting;
        EXPECT_EQ(view->Frame()->prices->IsShowImpliedPrice, c.shownAtStart) << c.setting;
        view->handleZubBtnClick(implied);
        EXPECT_EQ(view->Frame()->prices->IsShowImpliedPrice, c.buttonVisible && !c.shownAtStart)
            << c.setting;
        const QString saved = GetString(view->GetLayoutData());
        EXPECT_EQ(saved.contains("SwitchImpliedPriceBtn"), c.buttonVisible) << c.setting;
    }
    std::unique_ptr<TKx2futurefrm> view = open("0");
    view->SetLayoutData(GetBytes("IsShownInput=0,SwitchImpliedPriceBtn=1"));
    EXPECT_TRUE(view->Frame()->prices->IsShowImpliedPrice);
    EXPECT_TRUE(view->Frame()->PanelInput->isHidden());
}

}  // namespace
