#include "Kx2ModelSet.h"

#include "PortfolioList.h"
#include "comfeeCalculator.h"
#include "zubCharge.h"
#include "zubOrderModel.h"

#include "CurrencyProcessor.h"
#include "LogCapture.h"
#include "MarketStatusControl.h"
#include "MktOptionList.h"
#include "SpreadCollection.h"
#include "TradeWarnTable.h"
#include "iProductMaster.h"
#include "zubOrder.h"

#include <gtest/gtest.h>

namespace {

using Set = TKx2ModelSet;

TEST(ModelSet, EachModeMakesItsRowsInItsOwnOrder) {
    const struct {
        int mode;
        QList<Set::Role> first, last;
        int count;
    } cases[] = {
        // The dealing desk makes its accounts first and the account-info mode last; the
        // forward positions come after the turnover model.
        {Set::DBMode,
         {Set::AccountModel, Set::RiskAttributeModel},
         {Set::DBPositionCallAndTurnover, Set::ForwardPositions, Set::AccountInfoMode},
         21},
        // The internet client: the fees after the external portfolios, the alerts last.
        {Set::IMode,
         {Set::TradeWarnTable, Set::AccountModel},
         {Set::ForwardPositions, Set::MarginSimulation, Set::Alerts, Set::PriceAlerts},
         18},
        // The AE connects its price sockets first and starts its layout timer last.
        {Set::AEMode,
         {Set::ConnectPriceSockets, Set::TradeWarnTable},
         {Set::Alerts, Set::PriceAlerts, Set::ForwardPositions, Set::AEOthersAndLayout},
         21},
    };
    for (const auto& c : cases) {
        const QList<Set::Role> table = Set::Table(c.mode);
        ASSERT_EQ(table.size(), c.count) << c.mode;
        EXPECT_EQ(table.mid(0, c.first.size()), c.first) << c.mode;
        EXPECT_EQ(table.mid(table.size() - c.last.size()), c.last) << c.mode;
    }
    const QList<Set::Role> i = Set::Table(Set::IMode);
    EXPECT_LT(i.indexOf(Set::ExternalPortfolios), i.indexOf(Set::Fees));
    EXPECT_FALSE(i.contains(Set::StoredOrders));
    EXPECT_FALSE(Set::Table(Set::AEMode).contains(Set::PostTradeAllocation));
}

TEST(ModelSet, BuildRunsBoundRowsInTableOrderOnceAndListsTheRest) {
    Set set(Set::AEMode);
    QStringList ran;
    set.Bind(Set::AEOthersAndLayout, [&] { ran << "layout"; });
    set.Bind(Set::ConnectPriceSockets, [&] { ran << "sockets"; });
    set.Bind(Set::OrderActionService, [&] { ran << "actions"; });
    kx2test::LogCapture log;
    set.Build();
    set.Build();
    EXPECT_EQ(ran, (QStringList{"sockets", "actions", "layout"}));
    // The three above, and the market, risk, portfolio, position-call, turnover, forward, fee
    // and simulation rows the set binds itself.
    EXPECT_EQ(set.Made().size(), 18);
    EXPECT_EQ(set.Pending().size(), 3);  // the alerts, the account model, the price alerts
    EXPECT_TRUE(set.Made().contains("risk attribute model"));
    EXPECT_TRUE(set.Made().contains("position call and turnover models"));
    EXPECT_TRUE(set.Made().contains("portfolio list"));
    EXPECT_TRUE(set.Made().contains("external portfolios"));
    EXPECT_TRUE(set.Made().contains("trade warning table"));
    EXPECT_TRUE(set.Made().contains("product master"));
    EXPECT_NE(dynamic_cast<TAEProductMaster*>(&TProductMaster::GetInstance()), nullptr);
    EXPECT_TRUE(set.Pending().contains("account model"));
    EXPECT_TRUE(log.contains("Model set: not part of this build: account model"));
    EXPECT_TRUE(TzubOrder::MarketInfoMaker() != nullptr);
    // Without GLOBAL_MARKET the market list is not subscribed: it exists and stays empty.
    EXPECT_EQ(TMktOptionList::GetInstance()->ListData, nullptr);
    EXPECT_EQ(TMktOptionList::GetInstance()->Count(), 0);
    // Commission rows are keyed by the order's operator flag in every mode.
    ASSERT_NE(zubCharge::GetInstance(), nullptr);
    EXPECT_TRUE(zubCharge::GetInstance()->UseOperatorFlag);
    // The rows installed process-wide models; later tests start without them.
    TzubOrder::MarketInfoMaker() = nullptr;
    TPortfolioList::SetInstance(nullptr);
    TZUBOrderList::setInstance(nullptr);
    zubCharge::SetInstance(nullptr);
    TcomfeeCalculator::SetInstance(nullptr);
    TTradeWarnTable::ResetInstance();
    TProductMaster::ResetInstance();
    TMarketStatusControl::ResetInstance();
    TMktOptionList::ResetInstance();
    TCurrencyProcessor::ResetInstance();
    TSpreadCollection::ResetInstance();
}

}  // namespace
