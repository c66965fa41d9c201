// The desk's feeds that a view shows from the day so far, opened on the demo day as a dealer
// opens them after the morning's trading: each shows the whole day, not only what reported
// last.

#include "TradingDay.h"

#include "DemoTickets.h"

#include "Kx2CTFView.h"
#include "Kx2CmpTradeView.h"
#include "Kx2ExchStatusView.h"
#include "HistoryDays.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderHistory.h"
#include "Kx2TransactionHistoryViewFrm.h"
#include "MarketStatusControl.h"
#include "OrderHistoryModel.h"
#include "OrderServerSimulator.h"
#include "TestDatabase.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

using kx2day::TradingDayTest;

class DeskFeedsDemoTest : public TradingDayTest {};

TEST_P(DeskFeedsDemoTest, TheFeedsShowTheWholeDaySoFar) {
    // The back office's transaction history.
    ASSERT_TRUE(day.startBackOffice());
    prepareDay();
    // The history database of the past days, as the quick start writes it.
    const testpeer::HistoryDays past = testpeer::HistoryDays::make(rt::Clock::now().date());
    {
        testpeer::TestDatabase history(day.dir.filePath(QStringLiteral("zubhistory.db")));
        past.writeTo(history);
    }
    QFile alias(day.dir.filePath(QStringLiteral("dbalias.ini")));
    ASSERT_TRUE(alias.open(QIODevice::Append));
    alias.write("\n[ZUBHISTORY]\nDRIVER=QSQLITE\nDATABASE NAME=zubhistory.db\n");
    alias.close();
    runDay([&](TFormMain* form) {
        TKx2FunctionRegistry& functions = TKx2FunctionRegistry::GetInstance();

        // Company Trade: a line for every futures fill of the demo user's company today, the
        // newest on top, as the order server holds the fills.
        functions.ExecuteFunction(form, QStringLiteral("CompanyTrade"), QString());
        auto* trades = shown<TKx2CmpTradeFrm>(form);
        ASSERT_NE(trades, nullptr);
        QStringList fills;  // time and symbol of each fill, oldest first
        const auto lines = [&] {
            QStringList shown;
            for (int i = trades->FMyView->count() - 1; i >= 0; --i)
                shown << trades->FMyView->item(i)->text();
            return shown;
        };
        const bool whole = kx2test::waitUntil(
            [&] {
                QList<testpeer::OrderServerSimulator::Record> all = day.orders->trades();
                std::stable_sort(all.begin(), all.end(),
                                 [](const auto& a, const auto& b) { return a.value(33) < b.value(33); });
                fills.clear();
                for (const auto& t : all)
                    if (t.value(20) == QLatin1String("HKFE") && t.value(5) == QLatin1String("3") &&
                        t.value(13) == QLatin1String("DEMO"))
                        fills << t.value(33) + u' ' + t.value(0);
                const QStringList shown = lines();
                if (shown.size() != fills.size())
                    return false;
                for (int i = 0; i < fills.size(); ++i)
                    if (!shown[i].contains(fills[i].section(u' ', 1)) ||
                        !shown[i].contains(fills[i].section(u' ', 0, 0)))
                        return false;
                return true;
            },
            8000);
        kx2startup::renderIfAsked(trades, QStringLiteral("DeskFeeds-CompanyTrade"));
        EXPECT_GE(fills.size(), 2);
        EXPECT_TRUE(whole) << "fills: " << fills.join(u';').toStdString()
                           << "\nshown: " << lines().join(u';').toStdString();

        // Exch Status opened after the exchanges reported, one an update as the living market
        // reports them: both boards of the stock exchange, the futures exchange and the one
        // the day's status item started with.
        for (const QByteArray status : {"20|SEHK|75|MAIN|5|1|", "20|SEHK|75|GEM|5|1|", "20|HKFE|75||5|1|"})
            day.orders->pushItem(QStringLiteral("EXCH_STATUS"), status);
        ASSERT_TRUE(kx2test::waitUntil(
            [] { return TMarketStatusControl::GetInstance().SubMarkets.Count() >= 3; }, 5000));
        functions.ExecuteFunction(form, QStringLiteral("Exchange Status"), QString());
        auto* status = shown<TKx2ExchStatusFrm>(form);
        ASSERT_NE(status, nullptr);
        QStringList keys;
        for (const QString& row : status->Rows())
            keys << row.section(u'=', 0, 0);
        kx2startup::renderIfAsked(status, QStringLiteral("DeskFeeds-ExchStatus"));
        EXPECT_EQ(keys.join(u';'), QStringLiteral("HKEX - MAIN;HKFE;SEHK - GEM;SEHK - MAIN"));

        // Order History, "Latest 1 Day" found: yesterday's orders of the demo user.
        const QString yesterday = rt::Clock::now().date().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        int ofYesterday = 0;
        for (const auto& order : past.orders)
            if (order.value(13) == QLatin1String("DEMO") &&
                QString(order.value(33)).replace(u'/', u'-').startsWith(yesterday))
                ++ofYesterday;
        functions.ExecuteFunction(form, QStringLiteral("Order History"), QString());
        auto* orders = shown<TKx2OrderHistoryView>(form);
        ASSERT_NE(orders, nullptr);
        EXPECT_EQ(orders->cbx_Condition->currentText(), QStringLiteral("Latest 1 Day"));
        orders->btn_FindOrdHistory->click();
        EXPECT_GT(ofYesterday, 0);
        EXPECT_TRUE(kx2test::waitUntil(
            [&] { return orders->FList && orders->FList->getOrderCount() == ofYesterday; }, 5000))
            << (orders->FList ? orders->FList->getOrderCount() : -1) << " of " << ofYesterday;

        // Central Trade Feed, once refreshed: the stock exchange's feed of the day by broker
        // (B1001's two fills; B2002's sell of the futures feed is not the stock exchange's).
        functions.ExecuteFunction(form, QStringLiteral("CTF"), QString());
        auto* feed = shown<TKx2CTFFrm>(form);
        ASSERT_NE(feed, nullptr);
        feed->btnRefresh->click();
        ASSERT_TRUE(kx2test::waitUntil([&] { return !feed->Rows().isEmpty(); }, 5000));
        QStringList brokers;
        for (const TKx2CTFFrm::TBrokerRow& row : feed->Rows())
            brokers << row.edits[0]->text().trimmed();
        EXPECT_TRUE(brokers.contains(QLatin1String("B1001"))) << brokers.join(u',').toStdString();

        // Transaction History of D1002 over its default week: the back office's records.
        functions.ExecuteFunction(form, QStringLiteral("Transaction History"), QString());
        auto* history = shown<TKx2TransactionHistoryViewFrm>(form);
        ASSERT_NE(history, nullptr);
        history->SetAccount(QStringLiteral("D1002"));
        // Asked again until the back office's link is up.
        EXPECT_TRUE(kx2test::waitUntil(
            [&] {
                if (!history->Loading() && history->RecordCount() == 0)
                    history->btnRefreshClick();
                return !history->Loading() && history->RecordCount() > 0;
            },
            10000));
        EXPECT_EQ(history->RecordCount(), 3);
        kx2startup::renderIfAsked(history, QStringLiteral("DeskFeeds-TransactionHistory"));
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, DeskFeedsDemoTest, ::testing::Values(""),
                         [](const auto&) { return std::string("Desk"); });

}  // namespace
