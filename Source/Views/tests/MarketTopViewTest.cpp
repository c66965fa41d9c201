// The scheme colours of the market top view, the news view and the page view.

#include "FennickSet.h"
#include "DemoSchemes.h"
#include "DrawnText.h"
#include "Kx2AMSNewsView.h"
#include "Kx2EventMgr.h"
#include "Kx2MarketTopView.h"
#include "Kx2PageView.h"
#include "UserConfigMgr.h"
#include "multiPriceFr.h"
#include "newsfeedFr.h"
#include "pageFr.h"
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

// A last price takes the rising, falling or unchanged colour as it ticks: in every scheme the
// demo ships each stands out from both row grounds, whichever notation the scheme writes it in.
TEST_F(MarketTopView, TickingPricesStandOutFromTheRowsInEveryDemoScheme) {
    const QStringList schemes = kx2test::loadDemoSchemes();
    ASSERT_TRUE(schemes.contains("BlackStyleColor"));
    auto view = open<TKx2MarketTopFrame>();
    TmultiPriceFr* list = view->Frame()->multiPrice;
    for (const QString& scheme : schemes) {
        kx2test::chooseScheme(scheme);
        for (const rt::TColor ground : {list->SecondaryColor(), list->AlternateColor()})
            for (const rt::TColor ink : {list->UpColor, list->DownColor, list->EqualColor})
                EXPECT_GE(kx2test::contrastRatio(rt::toQColor(ink), rt::toQColor(ground)), 3.0)
                    << scheme.toStdString() << ": " << rt::toQColor(ink).name().toStdString()
                    << " on " << rt::toQColor(ground).name().toStdString();
    }
    // A colour written by name is that colour, not the black a number reader makes of it.
    set("Night", "coUpColor", "clLime");
    kx2test::chooseScheme("Night");
    EXPECT_EQ(list->UpColor, rt::clLime);
}

TEST_F(MarketTopView, TheNewsBoxesTakeTheSchemeAgainOnAColourChange) {
    auto news = open<TKx2AMSNewsFrm>();
    set("Night", "NormalInputBackColor", "$00112233");
    set("Night", "GridBackColor", "$00445566");
    TKx2EventMgr::GetInstance()->DispatchColorUpdate(nullptr);
    EXPECT_EQ(news->Frame()->ComboBox1->Color(), rt::TColor(0x00112233));
    EXPECT_EQ(news->Frame()->newsMemo->Color(), rt::TColor(0x00445566));
}

TEST_F(MarketTopView, ThePageFollowsTheSchemeAndItsChanges) {
    set("Night", "coFground", "255");
    set("Night", "DataColor", "65280");
    set("Night", "coBorderColor", "$00AA0000");
    auto page = open<TKx2PageFrame>();
    TPageFr* frame = page->Frame();
    EXPECT_EQ(frame->pageEdit->FontColor(), rt::TColor(255));
    EXPECT_EQ(frame->pageMemo->FontColor(), rt::TColor(65280));
    EXPECT_EQ(frame->pageEdit->BorderColor(), rt::TColor(0x00AA0000));
    EXPECT_EQ(frame->pageMemo->BorderColor(), rt::TColor(0x00AA0000));

    set("Preference", "Color", "Day");
    set("Day", "coFground", "1193046");
    set("Day", "DataColor", "$00654321");
    TKx2EventMgr::GetInstance()->DispatchColorUpdate(nullptr);
    EXPECT_EQ(frame->pageEdit->FontColor(), rt::TColor(0x00123456));
    EXPECT_EQ(frame->pageMemo->FontColor(), rt::TColor(0x00654321));
    // A closed page leaves the channel: the next change finds no view.
    page.reset();
    TKx2EventMgr::GetInstance()->DispatchColorUpdate(nullptr);
}

// An open page takes a dark scheme chosen later as a page opened under it does: the memo's
// ground turns dark under its light text, as drawn.
TEST_F(MarketTopView, AnOpenPageTurnsDarkWithTheScheme) {
    ASSERT_TRUE(kx2test::loadDemoSchemes().contains("BlackStyleColor"));
    kx2test::chooseScheme("DefaultColor");
    auto page = open<TKx2PageFrame>();
    page->resize(400, 300);
    page->show();
    TPageFr* frame = page->Frame();
    frame->pageMemo->setPlainText(QStringLiteral("HSI 20000"));
    kx2test::chooseScheme("BlackStyleColor");
    const QImage drawn = frame->pageMemo->grab().toImage();
    const QColor ground = drawn.pixelColor(drawn.width() - 6, drawn.height() - 6);
    EXPECT_LT(ground.lightness(), 80) << ground.name().toStdString();
    EXPECT_EQ(frame->pageMemo->FontColor(), rt::TColor(0x00E0E0E0));
}

}  // namespace
