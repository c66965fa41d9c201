// The desk's transaction history over loopback with the simulated back office: the three
// queries of "ALL", the grid filled once every reply (errors included) has ended, the date
// check and the sorting by a column header.
#include "AccountTestSupport.h"

#include "AcctEdit.h"
#include "BoapiServer.h"
#include "Kx2TransactionHistoryViewFrm.h"
#include "TransactionHistoryControl.h"
#include "UserProfile.h"
#include "WaitUntil.h"
#include "rtDialogs.h"
#include "rtStringGrid.h"
#include "zubServiceClient.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sets up the whole path of a query: the view asks the installed control, which sends through the
// client to the simulated server on the loopback address. Dialog texts are collected in messages,
// where the tests compare the full list, so an extra dialog fails them too.
class TransactionHistoryView : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook answers OK at once, so no dialog waits for a user. It captures this fixture,
        // which is why TearDown has to put the previous hook back.
        previousHook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            messages << r.text;
            return int(rt::mrOk);
        });
        accounts = std::make_unique<accounttest::AccountEnvironment>();
        TKx2ApplicationProfile::GetInstance().Mode = 0;
        accounts->env.session->setLogin("U1", "pw");
        accounts->env.session->grant({"TRANSHISTORY"});
        auto profile = std::make_unique<TiUserProfile>("U1", "pw");
        // Only U1 is on the member list. A1 belongs to U1 and X9 to U9, which gives the tests one
        // permitted and one refused account.
        profile->SetMemberList("U1");
        TUserProfile::setInstance(std::move(profile));
        accounts->model->add("A1", "U1")->DisplayAcctName = "Chan Tai Man";
        accounts->model->add("X9", "U9");
        QString error;
        // A1 gets two trades and one money voucher but no stock voucher, so the stock query ends
        // with an error reply.
        ASSERT_TRUE(boapi.loadFixtureText(
            "gettrade 10|A1|11|0|134|2024/01/04|0|00005|4|400|3|61.5|\n"
            "gettrade 10|A1|11|1|134|2024/01/05|0|00700|4|100|3|318|\n"
            "getmoneyvoucher 10|A1|11|1|134|2024/01/02|23|HKD|46|5000|406|5000|\n"
            "gettrade 10|X9|11|1|134|2024/01/05|0|00700|4|100|3|318|\n",
            &error));
        // The server must listen before the client is made, as the client is given its port.
        ASSERT_TRUE(boapi.listen());
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", boapi.server().port(), true);
        client->SetKeepAlive(false);
        // The control works on a bare pointer to the client, so it must be uninstalled before the
        // client is destroyed.
        TransactionHistoryControl::Install(std::make_unique<TransactionHistoryControl>(client.get()));
        client->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
        view.reset(static_cast<TKx2TransactionHistoryViewFrm*>(TKx2TransactionHistoryViewFrm().Clone()));
        view->SetAccount("A1");
        view->dtpStartDate->setDate(QDate(2024, 1, 1));
        view->dtpEndDate->setDate(QDate(2024, 1, 31));
    }
    void TearDown() override {
        // Teardown runs against the direction of use: the view, then the control, then the client.
        view.reset();
        TransactionHistoryControl::Install(nullptr);
        client.reset();
        TUserProfile::setInstance(nullptr);
        accounts.reset();
        rt::setDialogHook(previousHook);
    }
    // A real click is sent, and Qt drops it when the button is disabled.
    void refresh() { QTest::mouseClick(view->btnRefresh, Qt::LeftButton); }

    std::unique_ptr<accounttest::AccountEnvironment> accounts;
    testpeer::BoapiServer boapi;
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TKx2TransactionHistoryViewFrm> view;
    QStringList messages;
    rt::DialogHook previousHook;
};

TEST_F(TransactionHistoryView, AllWaitsForTheThreeRepliesThenShowsTheRecordsSorted) {
    EXPECT_TRUE(view->GetIsVisible());
    refresh();
    ASSERT_TRUE(kx2test::waitUntil([&] { return !view->Loading(); }));
    // The queries go out in this order, with the period's dates in slashes; the grid shows dates
    // with dashes.
    EXPECT_EQ(boapi.requests(), (QList<QByteArray>{"gettrade|10|A1|1|2024/01/01|2|2024/01/31|74|U1|",
                                                   "getmoneyvoucher|10|A1|1|2024/01/01|2|2024/01/31|74|U1|",
                                                   "getstockvoucher|10|A1|1|2024/01/01|2|2024/01/31|74|U1|"}));
    // The stock vouchers' "Record not found" ended its reply too.
    EXPECT_EQ(messages, QStringList{"Stock Voucher Record not found!"});
    // Two trades and one money voucher; the failed stock query adds no row.
    ASSERT_EQ(view->RecordCount(), 3);
    // Newest transaction first.
    EXPECT_EQ(view->grid->Cells(0, 1), "2024-01-05");
    EXPECT_EQ(view->grid->Cells(2, 1), "Trade Sell");
    EXPECT_EQ(view->grid->Cells(0, 3), "2024-01-02");
    EXPECT_EQ(view->grid->Cells(2, 3), "Money Deposit");
    // Quantity: ascending, then descending; then Symbol ascending (the flag turns on every click).
    view->HeaderClick(6);
    EXPECT_EQ(view->grid->Cells(5, 1), "");  // the voucher has no quantity
    // Descending puts the quantity 400 first, which is the 00005 trade.
    view->HeaderClick(6);
    EXPECT_EQ(view->grid->Cells(5, 1), "00005");
    // The third click is ascending again although the column is new. The voucher's empty symbol
    // comes first, then 00005, then 00700 in row 3.
    view->HeaderClick(5);
    EXPECT_EQ(view->grid->Cells(5, 3), "00700");
}

TEST_F(TransactionHistoryView, DatesAreCheckedAndAnEmptyKindEndsEmpty) {
    view->dtpStartDate->setDate(QDate(2024, 2, 1));
    refresh();
    EXPECT_EQ(messages, QStringList{"Start Date must be before or equal to End Date.Please specify again."});
    EXPECT_FALSE(view->Loading());
    // Gives a request sent by mistake the time to reach the server, as the list of requests would
    // be empty right after the click in either case.
    kx2test::processEventsFor(50);
    EXPECT_TRUE(boapi.requests().isEmpty());

    // Without this the first message would still be in the list compared below.
    messages.clear();
    view->dtpStartDate->setDate(QDate(2024, 1, 31));  // equal dates are a period of one day
    view->cbbAction->setCurrentIndex(3);                // Stock Voucher
    refresh();
    ASSERT_TRUE(kx2test::waitUntil([&] { return !view->Loading(); }));
    EXPECT_EQ(boapi.requests().size(), 1);
    EXPECT_EQ(messages, QStringList{"Stock Voucher Record not found!"});
    EXPECT_EQ(view->RecordCount(), 0);
    EXPECT_EQ(view->grid->Cells(0, 1), "");
}

// X9 is in the account model and the server holds a trade for it, so the refusal comes from the
// user's member list and not from a lack of data.
TEST_F(TransactionHistoryView, OnlyTheUsersOwnAccountsAreAskedFor) {
    view->SetAccount("X9");
    refresh();
    kx2test::processEventsFor(50);
    EXPECT_TRUE(boapi.requests().isEmpty());
    EXPECT_EQ(messages, QStringList{"Account Invalid."});
    EXPECT_FALSE(view->Loading());
}

// A link that drops while the replies are awaited ends the wait: a message, the button back,
// no partial history.
TEST_F(TransactionHistoryView, ALostLinkEndsTheWaitWithAMessage) {
    refresh();
    // The click returns with the replies still awaited. No events run between here and the drop,
    // so the link is cut inside the wait.
    ASSERT_TRUE(view->Loading());
    boapi.server().dropAll();
    ASSERT_TRUE(kx2test::waitUntil([&] { return !view->Loading(); }));
    EXPECT_EQ(messages, QStringList{"BOAPI Disconnected!"});
    EXPECT_EQ(view->RecordCount(), 0);
    EXPECT_TRUE(view->btnRefresh->isEnabled());
    EXPECT_EQ(view->grid->Cells(0, 1), "");
}

}  // namespace

// A contract's code and a large amount are drawn whole: a column widens to the texts it holds.
TEST_F(TransactionHistoryView, EveryCellIsDrawnWhole) {
    // These records are added to those of SetUp. With trades alone selected the view gets 2 + 1 =
    // 3 records; the money voucher would make it four.
    ASSERT_TRUE(boapi.loadFixtureText(
        "gettrade 10|A1|11|0|134|2024/01/08|0|HHI6860L6|4|2|3|123.5|46|12350|406|-123456789.12|\n"));
    view->cbbAction->setCurrentIndex(1);
    refresh();
    ASSERT_TRUE(kx2test::waitUntil([&] { return !view->Loading() && view->RecordCount() == 3; }));
    rt::TStringGrid& grid = *view->grid;
    // Guards the loop below, which would also pass on a grid that never received the long contract
    // code.
    bool sawContract = false;
    // Row 0 is included, so the titles have to fit as well.
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c) {
            const QString text = grid.Cells(c, r);
            sawContract = sawContract || text == QLatin1String("HHI6860L6");
            EXPECT_LE(grid.TextWidth(text), grid.ColWidths(c)) << text.toStdString() << " in column " << c;
        }
    EXPECT_TRUE(sawContract);
}
