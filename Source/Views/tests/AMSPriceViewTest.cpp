// The AMS price view: quantity buttons rounded to the board lot into the tickets, the lock
// against following the selected symbol, and the session strips under the quote.

#include "AMSPriceFr.h"
#include "BtnGroupBox.h"
#include "GlobalSelection.h"
#include "Kx2AMSPricePanelView.h"
#include "Kx2AMSPriceView.h"
#include "Kx2EventMgr.h"
#include "Kx2Utils.h"
#include "MarketTestSupport.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"
#include "ZubButton.h"
#include "eButton.h"
#include "subPriceSource.h"
#include "zubOrder.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct AMSPriceView : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<OfflineMarketFeed> feed;
    std::unique_ptr<TsubPriceSource> source;
    std::unique_ptr<TKx2AMSPriceFrm> view;
    QStringList copied;
    TNotifyHandle copies;

    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2EventMgr::ResetInstance();
        TGlobalSelection::SetInstance(nullptr);
        feed = std::make_unique<OfflineMarketFeed>();
        source = std::make_unique<TsubPriceSource>(&feed->manager);
        for (int i = 1; i <= 10; ++i)
            TUserConfigMgr::GetInstance().StoreIniValue(
                "AMSPrcBtnCaption", QStringLiteral("Btn%1").arg(i),
                QStringList{"150", "200", "2K", "1", "2", "3", "4", "5", "6", "7"}[i - 1]);
        copies = TKx2EventMgr::GetInstance()->ListenChannel(
            kx2cid::COPYORDER,
            [this](TObjectRef event, TObjectRef) {
                if (auto* order = event.as<TzubOrder>())
                    copied << order->symbol + "=" + QString::number(double(order->qty));
            },
            this);
        TKx2AMSPriceFrm prototype;
        view.reset(static_cast<TKx2AMSPriceFrm*>(prototype.Clone()));
    }
    void TearDown() override {
        view.reset();
        copies = {};
        TKx2EventMgr::ResetInstance();
        source.reset();
        feed.reset();
        TGlobalSelection::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
    }
    static TZubButton* button(TKx2AMSPriceFrm& v, int id) {
        for (TZubButton* b : v.GetZubButton())
            if (b->ButtonID == id)
                return b;
        return nullptr;
    }
};

TEST_F(AMSPriceView, QuantityButtonsRoundUpToTheBoardLot) {
    view->handleZubBtnClick(button(*view, 3));
    view->resize(662, 372);
    view->show();
    ASSERT_FALSE(view->pQtyButton->isHidden());
    // Without a symbol nothing goes out.
    QTest::mouseClick(view->QtyButtons()->Buttons()[0], Qt::LeftButton);
    EXPECT_TRUE(copied.isEmpty());
    view->setSymbol("00005");
    feed->staticImage("00005", "0|00005|24|100|");
    for (int i : {0, 1, 2})
        QTest::mouseClick(view->QtyButtons()->Buttons()[i], Qt::LeftButton);
    EXPECT_EQ(copied, (QStringList{"00005=200", "00005=200", "00005=2000"}));
}

TEST_F(AMSPriceView, ALockedViewKeepsItsSymbolButALayoutStillRestoresIt) {
    view->GetZubButton();
    TGlobalSelection::GetInstance().setValue(0, "00700");
    EXPECT_EQ(view->symbol(), "00700");
    view->handleZubBtnClick(button(*view, 1));
    EXPECT_TRUE(view->GetSymbolLocked());
    TGlobalSelection::GetInstance().setValue(0, "00939");
    EXPECT_EQ(view->symbol(), "00700");
    const QString saved = GetString(view->GetLayoutData());
    EXPECT_EQ(saved, "IsShownInput=0,IsShowBrokerQueue=0,symbol=00700,Lock=0,AMSPriceMode=0");

    TKx2AMSPriceFrm prototype;
    std::unique_ptr<TKx2AMSPriceFrm> reopened(static_cast<TKx2AMSPriceFrm*>(prototype.Clone()));
    reopened->GetZubButton();
    reopened->SetLayoutData(GetBytes("IsShownInput=1,symbol=00005,Lock=0"));
    EXPECT_EQ(reopened->symbol(), "00005");
    EXPECT_TRUE(reopened->GetSymbolLocked());
    EXPECT_FALSE(reopened->pQtyButton->isHidden());

    // The price-mode buttons: the shown mode's own button hides; an unknown mode changes
    // nothing.
    view->handleZubBtnClick(button(*view, 5));
    EXPECT_EQ(view->QuoteFrame()->AMSPriceMode(), Enhance1);
    EXPECT_FALSE(button(*view, 5)->Visible);
    EXPECT_TRUE(button(*view, 4)->Visible);
    reopened->SetLayoutData(GetBytes("symbol=00005,AMSPriceMode=2"));
    EXPECT_EQ(reopened->QuoteFrame()->AMSPriceMode(), Enhance2);
    reopened->SetLayoutData(GetBytes("symbol=00005,AMSPriceMode=7"));
    EXPECT_EQ(reopened->QuoteFrame()->AMSPriceMode(), Enhance2);
    EXPECT_FALSE(button(*reopened, 6)->Visible);
}

TEST_F(AMSPriceView, TheStripsShowTheSessionsAndCasTakesOverFromVcm) {
    struct Case {
        const char* pairs;
        bool pos, strip;
        const char* caption;
        const char* value;
    };
    for (const Case& c :
         {Case{"3500|1|3501|10:00|3502|10:05|3503|61.0|3504|58.0|3505|64.0|", false, true, "VCM:",
               "10:00-10:05"},
          Case{"3500|1|3501|10:00|3502|10:05|3503|61.0|3510|1|3511|61.2|3512|60|3513|62|3514|2|"
               "3515|5000|",
               false, true, "CAS Imbalance:", "B > S: 5,000"},
          Case{"3506|1|3507|61.1|3508|55|3509|67|3514|3|3515|100|3551|50|3552|70|", true, false,
               "", ""}}) {
        view.reset();
        source.reset();
        feed = std::make_unique<OfflineMarketFeed>();
        source = std::make_unique<TsubPriceSource>(&feed->manager);
        TKx2AMSPriceFrm prototype;
        view.reset(static_cast<TKx2AMSPriceFrm*>(prototype.Clone()));
        view->setSymbol("00005");
        feed->image("00005", "0|00005|1|61|2|61.05|3|61|20|SEHK|24|500|" + QByteArray(c.pairs));
        ASSERT_TRUE(kx2test::waitUntil([&] {
            return view->pPOS->isHidden() != c.pos && view->pVCMNCAS->isHidden() != c.strip;
        })) << c.pairs;
        if (c.strip) {
            EXPECT_EQ(view->VCMStrip()->LabVCMorCAS->text(), c.caption);
            EXPECT_EQ(view->VCMStrip()->LabVCMorCASValue->text(), c.value);
        }
        if (c.pos) {
            EXPECT_EQ(view->POSStrip()->LabRefPxValue->text(), "61.1");
            EXPECT_EQ(view->POSStrip()->LabPOSUpperLimitValue->text(), "70");
        }
    }
}

}  // namespace
