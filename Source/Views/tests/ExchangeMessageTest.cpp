// The exchange message view against the price feed's "SYSMSG_<exchange>" items.

#include "Kx2EventMgr.h"
#include "Kx2SysMsgView.h"
#include "Kx2Utils.h"
#include "MarketTestSupport.h"
#include "OrderEnvironment.h"
#include "KX2Dialogs.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "subPriceSource.h"

#include <QAction>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ExchangeMessage : public ::testing::Test {
protected:
    std::unique_ptr<TKx2SysmsgFrm> open() {
        return std::unique_ptr<TKx2SysmsgFrm>(static_cast<TKx2SysmsgFrm*>(TKx2SysmsgFrm().Clone()));
    }
    static QStringList rows(const TKx2SysmsgFrm& view) {
        QStringList out;
        for (int row = 0; row < view.SysMsgGrid->RowCount(); ++row)
            out << view.SysMsgGrid->Cells(0, row) + u'|' + view.SysMsgGrid->Cells(1, row);
        return out;
    }

    ordertest::OrderEnvironment env{1};
    OfflineMarketFeed feed;
    TsubPriceSource source{&feed.manager};
};

TEST_F(ExchangeMessage, LogsEachMessageAndFollowsTheExchangeList) {
    auto view = open();
    // No exchange list anywhere: the futures exchange alone.
    EXPECT_EQ(view->ExchangeList(), QStringList({"HKFE"}));
    EXPECT_EQ(rows(*view), QStringList({"--:--:--|-"}));
    feed.image("SYSMSG_HKFE", "0||25|Market opens|33|09:15:00|");
    feed.image("SYSMSG_SEHK", "0||25|Not listened to|33|09:15:00|");
    feed.deliver("update|SYSMSG_HKFE|0|HSIZ4|25|Price limit|33|10:02:11|");
    feed.deliver("update|SYSMSG_HKFE|0|HSIZ4|25|Price limit|33|10:02:11|");
    EXPECT_EQ(rows(*view), QStringList({"09:15:00|Market opens", "10:02:11|HSIZ4 - Price limit",
                                        "10:02:11|HSIZ4 - Price limit", "|"}));
    EXPECT_EQ(view->SysMsgGrid->Row(), 2);
    // The time column widens to the times that arrive after it was laid out.
    const QFont font = view->SysMsgGrid->CellFont(0, 1);
    EXPECT_GT(view->SysMsgGrid->ColWidths(0), view->SysMsgGrid->TextWidth("10:02:11", &font));
    // A view opened now shows the last message its item holds.
    auto later = open();
    EXPECT_EQ(rows(*later), QStringList({"10:02:11|HSIZ4 - Price limit", "|"}));

    // The main window gathers another exchange: the view moves over and replays nothing.
    QStringList gathered{"SEHK"};
    TKx2EventMgr::GetInstance()->DispatchExchangeListUpdate(&gathered);
    EXPECT_EQ(view->ExchangeList(), gathered);
    EXPECT_EQ(rows(*view).size(), 4);
    feed.deliver("update|SYSMSG_HKFE|0||25|Gone|33|11:00:00|");
    feed.deliver("update|SYSMSG_SEHK|0||25|Closing auction|33|16:00:00|");
    EXPECT_EQ(rows(*view).mid(3), QStringList({"16:00:00|Closing auction", "|"}));

    EXPECT_EQ(rows(*later).mid(1), QStringList({"16:00:00|Closing auction", "|"}));
}

TEST_F(ExchangeMessage, StoredFontSetsTheRowHeight) {
    auto view = open();
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(10);
    view->SetLayoutData(GetBytes(rt::joinCommaText({"Font=" + GetFontString(font)})));
    EXPECT_EQ(view->SysMsgGrid->DefaultRowHeight(), 18);
    EXPECT_TRUE(GetString(view->GetLayoutData()).contains("Colors="));
    // A font chosen from the menu sets the rows the same way.
    KX2SetFontDialogHook([](QFont& f) {
        f.setPointSize(20);
        return true;
    });
    view->findChild<QAction*>("Font1")->trigger();
    KX2SetFontDialogHook(nullptr);
    EXPECT_EQ(view->SysMsgGrid->DefaultRowHeight(), 36);
}

}  // namespace
