// The underlyer price view: its implied-price switch, caption and saved layout.

#include "Kx2EventMgr.h"
#include "Kx2FutureView.h"
#include "Kx2Utils.h"
#include "MarketTestSupport.h"
#include "UserConfigMgr.h"
#include "ZubButton.h"
#include "FennickSet.h"
#include "colList.h"
#include "futureFr.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "multiPriceFr.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test its own settings directory, a reset event manager and an offline feed. Settings
// and events are process-wide, so TearDown clears them again, after the feed has gone.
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
    // Stores the implied-price setting first, so that the clone is made under it. The prototype
    // dies on return, so the clone must stand on its own; the caller owns it, and several views
    // may be open at once.
    std::unique_ptr<TKx2futurefrm> open(const char* implied) {
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "EnableImpliedPrice",
                                                    QLatin1String(implied));
        TKx2futurefrm prototype;
        return std::unique_ptr<TKx2futurefrm>(static_cast<TKx2futurefrm*>(prototype.Clone()));
    }
    // Returns null when the view has no button with this id, so callers check the result before
    // using it.
    static TZubButton* button(TKx2futurefrm& view, int id) {
        for (TZubButton* b : view.GetZubButton())
            if (b->ButtonID == id)
                return b;
        return nullptr;
    }
};

// The setting has three states: empty offers no button, 0 offers it switched off, and 1 offers it
// switched on.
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
        // Calling the handler directly reaches the hidden button as well, whose click must change
        // nothing.
        view->handleZubBtnClick(implied);
        // One click from the starting state: empty stays false, 0 turns to true, and 1 turns to
        // false.
        EXPECT_EQ(view->Frame()->prices->IsShowImpliedPrice, c.buttonVisible && !c.shownAtStart)
            << c.setting;
        const QString saved = GetString(view->GetLayoutData());
        // A view without the button leaves its key out of the layout.
        EXPECT_EQ(saved.contains("SwitchImpliedPriceBtn"), c.buttonVisible) << c.setting;
    }
    std::unique_ptr<TKx2futurefrm> view = open("0");
    // The setting 0 starts with implied prices off, so it is the layout that turns them on.
    view->SetLayoutData(GetBytes("IsShownInput=0,SwitchImpliedPriceBtn=1"));
    EXPECT_TRUE(view->Frame()->prices->IsShowImpliedPrice);
    // isHidden tells of an explicit hide; isVisible would be false for any child of a window that
    // is not shown.
    EXPECT_TRUE(view->Frame()->PanelInput->isHidden());
}

// The scheme colours the list and the selectors, also on a change; the desk's fonts reach
// the header row, the selectors and the list; the layout brings fonts, columns and form data
// back, and an older layout (form data at the top level) still opens.
TEST_F(UnderlyerPrice, ColoursFontsAndLayoutFollowThePreferences) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    // This value names the section in which the colours below are looked up. They are written both
    // as plain decimals and as hex with a leading $.
    config.StoreIniValue("Preference", "Color", "Night");
    config.StoreIniValue("Night", "DataColor", "255");
    config.StoreIniValue("Night", "coBuyColorFground", "65280");
    config.StoreIniValue("Night", "LabelFontColor", "$00FF00FF");
    config.StoreIniValue("Night", "NormalInputBackColor", "$00112233");
    std::unique_ptr<TKx2futurefrm> view = open("");
    TfutureFr* frame = view->Frame();
    rt::TStringGrid* grid = frame->prices->MultiPricing;
    EXPECT_EQ(grid->FontColor(), rt::TColor(255));
    EXPECT_EQ(frame->prices->BidColumnColor(), rt::TColor(65280));
    EXPECT_EQ(frame->lFutures->palette().color(QPalette::WindowText), rt::toQColor(0xFF00FF));
    EXPECT_EQ(frame->MonthCombox->palette().color(QPalette::Base), rt::toQColor(0x112233));
    config.StoreIniValue("Night", "DataColor", "128");
    // The first checks covered colours present at opening. Here the view is already open, and the
    // dispatch is what tells it to read the changed value.
    TKx2EventMgr::GetInstance()->DispatchColorUpdate(nullptr);
    EXPECT_EQ(grid->FontColor(), rt::TColor(128));

    config.StoreIniValue("Preference", "FontStyle", "Fonts");
    // The entries hold family, bold flag and point size: "Sans,1,20" is expected as a bold header
    // of 20 points.
    config.StoreIniValue("Fonts", "TitleFont", "Sans,1,20");
    config.StoreIniValue("Fonts", "DataFont", "Serif,0,15");
    config.StoreIniValue("Fonts", "LabelFont", "Sans,0,11");
    TKx2EventMgr::GetInstance()->DispatchFontUpdate(nullptr);
    EXPECT_EQ(grid->RowHeights(0), 36);  // 20 x 1.8
    EXPECT_EQ(grid->CellFont(0, 0).pointSize(), 20);
    EXPECT_TRUE(grid->CellFont(0, 0).bold());
    EXPECT_EQ(frame->prices->getTextFont().family(), "Serif");
    EXPECT_EQ(frame->prices->getTextFont().pointSize(), 15);
    EXPECT_EQ(frame->lOptions->font().pointSize(), 11);

    const int columns = frame->prices->getColList()->getCount();
    const QByteArray saved = view->GetLayoutData();
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(saved));
    // IndexOfName gives -1 for a missing name, so 0 or more means that the key was saved.
    for (const char* key : {"IsShownInput", "Exch", "Underlyer", "Font", "FixedFont", "ColList",
                            "FormData", "Colors"})
        EXPECT_GE(pairs.IndexOfName(QLatin1String(key)), 0) << key;
    std::unique_ptr<TKx2futurefrm> reopened = open("");
    reopened->SetLayoutData(saved);
    EXPECT_EQ(reopened->Frame()->prices->getTextFont().family(), "Serif");
    EXPECT_EQ(reopened->Frame()->prices->getColList()->getCount(), columns);
    // The first view is still open and serves as the reference for both restored ones.
    EXPECT_EQ(reopened->Frame()->underlyer(), frame->underlyer());

    std::unique_ptr<TKx2futurefrm> older = open("");
    // Here the form data's own pairs stand beside IsShownInput, with no FormData key around them,
    // and the underlyer must still be found.
    older->SetLayoutData(GetBytes(frame->getFormData() + ",IsShownInput=0"));
    EXPECT_EQ(older->Frame()->underlyer(), frame->underlyer());
    EXPECT_TRUE(older->Frame()->PanelInput->isHidden());
}

}  // namespace
