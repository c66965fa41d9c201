// The company trade feed over the user's "CMPTRD_HKFE_<user>" item.

#include "Kx2CmpTradeView.h"
#include "MarketTestSupport.h"
#include "OrderEnvironment.h"
#include "UserProfile.h"
#include "subPriceSource.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The first fill arrives as the item's image and the second as an update. Both must add a line,
// with the later one at index 0.
TEST(CompanyTrade, EachFillOfTheUsersFeedIsALineNewestFirst) {
    ordertest::OrderEnvironment env{1};
    OfflineMarketFeed feed;
    TsubPriceSource source{&feed.manager};
    TUserProfile::setInstance(std::make_unique<TUserProfile>(QStringLiteral("DEALER7"), QString()));
    const QString item = QStringLiteral("CMPTRD_HKFE_DEALER7");
    std::unique_ptr<TKx2CmpTradeFrm> view(static_cast<TKx2CmpTradeFrm*>(TKx2CmpTradeFrm().Clone()));
    feed.image(item, "0|HSIH4|11|1|4|1500|3|21000|33|10:15:03|10|A123|");
    feed.deliver("update|" + item.toLatin1() + "|0|HSIZ4LONGNAME|11|7|4|2|3|21012.5|33|10:16:00|10|B1|");
    ASSERT_EQ(view->FMyView->count(), 2);
    // Field 11 with the value 1 gives the "S". The quantity 1500 is shortened to 1.5K, while the
    // price 21000 only gains a separator.
    EXPECT_EQ(view->FMyView->item(1)->text().toStdString(), "S HSIH4      1.5K  21,000 10:15:03         A123");
    // No side for another code; the name is cut to ten, the price keeps every digit.
    EXPECT_EQ(view->FMyView->item(0)->text().toStdString(), " HSIZ4LONGN 2     21,012.5 10:16:00           B1");

    // One prototype serves all four cases, so the setting has to be read at each call of
    // GetIsVisible and not once at construction.
    TKx2CmpTradeFrm prototype;
    for (const auto& [value, offered] : {std::pair{"Y", true}, {"yes", true}, {"N", false}, {"", false}}) {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                    QStringLiteral("SubscribeCMPTrade"), value);
        EXPECT_EQ(prototype.GetIsVisible(), offered) << value;
    }
    // The view is released before the user profile it was opened under is withdrawn.
    view.reset();
    TUserProfile::setInstance(nullptr);
}

}  // namespace
