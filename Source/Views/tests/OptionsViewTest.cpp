// The options view: its caption with the selected account, the Greeks note, and the pop-up
// ticket for a price double-clicked in its own matrix.

#include "FennickSet.h"
#include "GlobalSelection.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OptionsView.h"
#include "MarketTestSupport.h"
#include "MultiPriceOptionsFrame.h"
#include "UserConfigMgr.h"
#include "ZubButton.h"
#include "rtStringList.h"
#include "zubOrder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct OptionsView : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<OfflineMarketFeed> feed;
    std::unique_ptr<TKx2OptionsFrm> view;
    QList<std::pair<QString, QString>> opened;

    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2EventMgr::ResetInstance();
        TGlobalSelection::SetInstance(nullptr);
        feed = std::make_unique<OfflineMarketFeed>();
        TKx2FunctionRegistry::GetInstance().OnExecuteFunction = [this](QObject*, const QString& id,
                                                                       const QStringList& params) {
            opened.append({id, params.value(0)});
        };
    }
    void TearDown() override {
        view.reset();
        TKx2FunctionRegistry::GetInstance().OnExecuteFunction = nullptr;
        feed.reset();
        TGlobalSelection::SetInstance(nullptr);
        TKx2EventMgr::ResetInstance();
        TUserConfigMgr::SetInstance(nullptr);
    }
    void open(std::initializer_list<std::pair<const char*, const char*>> settings) {
        for (const auto& [key, value] : settings)
            TUserConfigMgr::GetInstance().StoreIniValue("Preference", QLatin1String(key),
                                                        QLatin1String(value));
        TKx2OptionsFrm prototype;
        view.reset(static_cast<TKx2OptionsFrm*>(prototype.Clone()));
    }
};

TEST_F(OptionsView, CaptionNamesTheUnderlyingAndTheAccountAndDropsTheGreeksNote) {
    open({{"EnablePosCol", "Y"}, {"OptionsExtraColumn", "Y"}});
    EXPECT_EQ(view->Caption(), "Options(No Vega/Theta/Gamma)");
    TGlobalSelection::GetInstance().setValue(10, "1234");
    EXPECT_EQ(view->SelectedAccount(), "1234");
    // With the selectors hidden the underlying leads.
    if (view->Frame()->Symbol().isEmpty() && view->Frame()->ComboSymbol->currentText().isEmpty()) {
        view->Frame()->ComboSymbol->addItem("HSI");
        view->Frame()->ComboSymbol->setCurrentIndex(0);
    }
    view->SetupParam({"IsShownInput=0"});
    EXPECT_EQ(view->Caption(), "HSI   1234() - Options(No Vega/Theta/Gamma)");

    view->HandleResetCaptionBySymbol();
    feed->deliver("image|IMPLIEDVOL_SERIES_GROUP|1400|HHI|1401|HSI|");
    EXPECT_EQ(view->Caption(), "HSI   1234() - Options");

    // Without position columns the account stays out of the caption.
    open({{"EnablePosCol", "N"}, {"OptionsExtraColumn", "N"}});
    EXPECT_EQ(view->Caption(), "Options");
}

TEST_F(OptionsView, OnlyAPriceOfItsOwnMatrixPopsUpTheTicketAndOnlyOnce) {
    open({});
    TGlobalSelection::GetInstance().setValue(10, "1234");
    view->GetZubButton();
    TzubOrder order;
    order.symbol = "HSI20000L6";
    order.qty = 2;
    order.price = 312.5;
    order.side = 1;
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    struct Case {
        bool popUpDown;
        bool ownDoubleClick;
        int opens;
    };
    for (const Case& c : {Case{true, true, 1}, Case{true, false, 0}, Case{false, true, 0}}) {
        view->PopUpOrderState = c.popUpDown ? 1 : 0;
        view->Frame()->ShowOrderSwitch = c.ownDoubleClick ? sosOn : sosOff;
        opened.clear();
        hub->DispatchShowOrder(nullptr, &order);
        hub->DispatchShowOrder(nullptr, &order);
        EXPECT_EQ(opened.size(), c.opens) << c.popUpDown << c.ownDoubleClick;
        EXPECT_EQ(view->Frame()->ShowOrderSwitch, sosOff);
    }
    view->PopUpOrderState = 1;
    view->Frame()->ShowOrderSwitch = sosOn;
    opened.clear();
    hub->DispatchShowOrder(nullptr, &order);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].first, "PopUpEntry");
    EXPECT_EQ(opened[0].second, "10=1234,0=HSI20000L6,4=2,3=312.5,11=1");
}

}  // namespace
