#include "Kx2OrderHistory.h"

#include "DatabaseAccess.h"
#include "DialogAnswerer.h"
#include "FrozenClock.h"
#include "HistoryDays.h"
#include "Kx2OrderHistoryListView.h"
#include "OrderEnvironment.h"
#include "OrderHistoryModel.h"
#include "TestDatabase.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "rtDatabase.h"
#include "rtTreeGrid.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>

namespace {

const QDate kToday(2024, 3, 10);

// DB-Mode with demo's past days in the history database behind alias ZUBHISTORY.
class OrderHistoryView : public ::testing::Test {
protected:
    void configure(const QByteArray& clientApp) {
        env.dir.write("zub.ini", "[CLIENT APP]\nApplicationID=KX2TEST\n" + clientApp);
        zubIniReset();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(env.dir.filePath("user")));
    }
    void SetUp() override {
        configure(QByteArray());
        const QString aliasFile = env.dir.filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        database = std::make_unique<testpeer::TestDatabase>(env.dir.filePath("history.db"));
        database->writeAlias(aliasFile, "ZUBHISTORY");
        testpeer::HistoryDays::make(kToday, 30).writeTo(*database);
        TUserProfile::setInstance(std::make_unique<TiUserProfile>("DEMO", "pw"));
    }
    void TearDown() override {
        TUserProfile::setInstance(nullptr);
        TZubDM::ResetInstance();
        rt::TSession::Default().setConfigFile(QString());
    }

    kx2test::FrozenClock clock{QDateTime(kToday, QTime(9, 0))};
    ordertest::OrderEnvironment env{0, "demo"};
    std::unique_ptr<testpeer::TestDatabase> database;
};

}  // namespace

TEST_F(OrderHistoryView, PeriodsAndTheCompulsoryAccount) {
    configure("OrderHistDays=3,abc,90\n");
    {
        TKx2OrderHistoryView view;
        ASSERT_EQ(view.FDayCounts, QList<int>({3, 90}));
        EXPECT_EQ(view.cbx_Condition->count(), 2);
        EXPECT_EQ(view.FFromDate, "2024-03-07");
        EXPECT_EQ(view.FToDate, "2024-03-10");
    }
    configure(QByteArray());
    TKx2OrderHistoryView view;
    ASSERT_EQ(view.FDayCounts, QList<int>({1, 7, 30}));
    // Thirty days make the account compulsory: ticked and locked, and Find asks for one.
    view.cbx_Condition->setCurrentIndex(2);
    EXPECT_TRUE(view.cbx_ByAccount->isChecked());
    EXPECT_FALSE(view.cbx_ByAccount->isEnabled());
    kx2test::DialogAnswerer dialogs{rt::mrOk};
    view.btn_FindOrdHistoryClick();
    EXPECT_EQ(dialogs.lastText(), "Find By Account,Please Input Account!");
    EXPECT_TRUE(!TZUBHistoryList::GetInstance() ||
                TZUBHistoryList::GetInstance()->getOrderCount() == 0);
    // Seven days free it again and clear the account.
    view.cbx_Condition->setCurrentIndex(1);
    EXPECT_FALSE(view.cbx_ByAccount->isChecked());
    EXPECT_TRUE(view.cbx_ByAccount->isEnabled());
    EXPECT_TRUE(view.FAccount.isEmpty());
}

TEST_F(OrderHistoryView, FindShowsLastWeeksOrdersWithTheirTrades) {
    TKx2OrderHistoryView view;
    view.resize(940, 450);
    view.cbx_Condition->setCurrentIndex(1);  // Latest 7 Days
    view.btn_FindOrdHistoryClick();
    TZUBHistoryList* list = TZUBHistoryList::GetInstance();
    ASSERT_TRUE(list);
    // Two orders a day on seven days, plus the US dollar repo of five days ago.
    EXPECT_EQ(list->getOrderCount(), 15);
    // Every day's E1001 has a row of its own, under its own order.
    EXPECT_EQ(view.FBook->FindOrderNode("H240309059")->Children.size(), 1u);
    EXPECT_EQ(view.FBook->FindOrderNode("H240308057")->Children.size(), 1u);
    EXPECT_NE(view.FBook->FindOrderNode("H240309059")->Children.front().get(),
              view.FBook->FindOrderNode("H240308057")->Children.front().get());
    EXPECT_TRUE(view.FBook->GetColNames().contains("ORDER_DATE"));
    EXPECT_FALSE(view.FBook->GetColNames().contains("CXL"));
    if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
        view.grab().save(QDir(dirName).filePath("order-history.png"));
}
