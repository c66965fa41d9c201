#include "AccountTestSupport.h"
#include "DialogAnswerer.h"
#include "OrderActionControl.h"
#include "Kx2StoreBookView.h"
#include "LogCapture.h"
#include "OrderDatabase.h"
#include "OrderEnvironment.h"
#include "RegisteredFrames.h"
#include "StoreBookControl.h"
#include "StoreBookView.h"
#include "StoredOrderList.h"
#include "eButton.h"
#include "zubOrder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A DB-Mode dealer U1 with the stored-order list and the store-book control over the
// test database, and the orders the control's sender was handed.
class StoreBook : public ::testing::Test {
protected:
    void SetUp() override {
        env = std::make_unique<ordertest::OrderEnvironment>(0);
        env->session->grant({"SEHKTrade", "ORDStore"});
        db = std::make_unique<ordertest::OrderDatabase>(env->dir.path());
        list = std::make_unique<TStoredOrderList>();
        TStoredOrderList::SetInstance(list.get());
        control = std::make_unique<TStoreBookControl>(list.get());
        control->OnResubmit = [this](TStoreBookControl*, TzubOrder* order) {
            sentQty << order->qty;
            return accept;
        };
        TStoreBookControl::SetInstance(control.get());
    }
    void TearDown() override {
        TStoreBookControl::SetInstance(nullptr);
        TStoredOrderList::SetInstance(nullptr);
        control.reset();
        list.reset();
        db.reset();
        env.reset();
    }
    void store(double qty, const char* symbol = "00005") {
        TzubOrder o;
        o.symbol = symbol;
        o.account = "A1";
        o.side = 0;
        o.qty = qty;
        o.price = 61.5;
        o.exchange = "SEHK";
        o.orderSource = "D";
        ASSERT_TRUE(control->OnActionTaken(&o, 2));
    }
    std::unique_ptr<TKx2StoreBookFrm> open() {
        return kx2test::openRegistered<TKx2StoreBookFrm>("StoreBook", 800, 400);
    }
    static QStringList quantities(const TKx2StoreBookFrm& book) {
        QStringList q;
        for (int i = 0; i < book.Grid->RowCount(); ++i)
            q << book.Grid->RowAt(i)->CellTexts().value(5).trimmed();
        return q;
    }
    static QString selectedQty(const TKx2StoreBookFrm& book) {
        TOrdGridNode* row = book.Grid->SelectedRow();
        return row ? row->CellTexts().value(5).trimmed() : QStringLiteral("none");
    }

    kx2test::LogCapture log;
    std::unique_ptr<ordertest::OrderEnvironment> env;
    std::unique_ptr<ordertest::OrderDatabase> db;
    std::unique_ptr<TStoredOrderList> list;
    std::unique_ptr<TStoreBookControl> control;
    QList<double> sentQty;
    bool accept = true;
};

TEST_F(StoreBook, RegistersForDbModeDealersWithTheStoreRight) {
    auto book = open();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->GetFrameCategory(), 5);
    EXPECT_EQ(book->GetFrameGroupIndex(), 2);
    EXPECT_EQ(book->GetFrameMenuItemIndex(), 14);
    EXPECT_EQ(book->GetMenuCaption(), "Store Book");
    EXPECT_EQ(book->GetDefaultSize().size(), QSize(800, 400));
    EXPECT_TRUE(book->GetIsVisible());
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    EXPECT_FALSE(book->GetIsVisible());
    TKx2ApplicationProfile::GetInstance().Mode = 0;
    auto plain = std::make_unique<FakeSessionModel>();
    plain->grant({"SEHKTrade"});
    TKx2BaseSessionModel::SetInstance(std::move(plain));
    EXPECT_FALSE(book->GetIsVisible());
}

TEST_F(StoreBook, ShowsTheStoredOrdersAndAStoreInATicketAtOnce) {
    store(400);
    auto book = open();
    ASSERT_EQ(book->Grid->RowCount(), 1);
    const QStringList cells = book->Grid->RowAt(0)->CellTexts();
    ASSERT_EQ(cells.size(), 8);
    EXPECT_EQ(cells[0], list->getStoreByIndex(0)->DisplayTime);
    EXPECT_EQ(cells.mid(1, 3), (QStringList{"A1", "BUY", "00005"}));
    EXPECT_EQ(cells[4].trimmed(), "61.5");
    EXPECT_EQ(cells[5].trimmed(), "400");
    EXPECT_EQ(cells.mid(6), (QStringList{"D", "SEHK"}));
    EXPECT_EQ(selectedQty(*book), "400");
    store(800);
    EXPECT_EQ(quantities(*book), (QStringList{"400", "800"}));
}

TEST_F(StoreBook, DeletingMovesTheSelectionAndTwoBooksAgree) {
    for (double q : {100, 200, 300})
        store(q);
    auto first = open();
    auto second = open();
    // The middle row: the row after it is selected.
    first->Grid->SelectRow(first->Grid->RowAt(1));
    QTest::mouseClick(first->bDelete, Qt::LeftButton);
    EXPECT_EQ(quantities(*first), (QStringList{"100", "300"}));
    EXPECT_EQ(quantities(*second), (QStringList{"100", "300"}));
    EXPECT_EQ(selectedQty(*first), "300");
    // The last row: the new last row.
    QTest::mouseClick(first->bDelete, Qt::LeftButton);
    EXPECT_EQ(selectedQty(*first), "100");
    // A submit in the other book takes the only row from both; nothing is left selected.
    second->Grid->SelectRow(second->Grid->RowAt(0));
    QTest::mouseClick(second->bSubmit, Qt::LeftButton);
    EXPECT_EQ(sentQty, QList<double>{100});
    EXPECT_EQ(first->Grid->RowCount(), 0);
    EXPECT_EQ(second->Grid->RowCount(), 0);
    EXPECT_EQ(selectedQty(*second), "none");
    EXPECT_EQ(list->getStoreCount(), 0);
    // Nothing selected: Submit and Delete do nothing.
    QTest::mouseClick(second->bSubmit, Qt::LeftButton);
    QTest::mouseClick(second->bDelete, Qt::LeftButton);
    EXPECT_EQ(sentQty, QList<double>{100});
}

TEST_F(StoreBook, AnOrderThatDidNotGoStaysAndTheUserIsTold) {
    store(400);
    auto book = open();
    accept = false;
    kx2test::DialogAnswerer dialogs({int(rt::mrOk)});
    QTest::mouseClick(book->bSubmit, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{"The order was not sent"});
    EXPECT_EQ(book->Grid->RowCount(), 1);
    EXPECT_EQ(list->getStoreCount(), 1);
    TStoredOrderList reloaded;
    reloaded.recoverFromDB();
    EXPECT_EQ(reloaded.getStoreCount(), 1);
}

TEST_F(StoreBook, WidthsAreWrittenAndOnlyAFullSetIsTakenBack) {
    auto book = open();
    const QString widths = QString::fromLatin1(book->GetLayoutData());
    EXPECT_EQ(widths.split(',').size(), 8);
    // The book itself does not read its saved widths back.
    book->SetLayoutData("50,50,50,50,50,50,50,50");
    EXPECT_EQ(QString::fromLatin1(book->GetLayoutData()), widths);
    book->Grid->RestoreWidths = true;
    book->Grid->SetColumnWidths("50,50,50");
    EXPECT_EQ(book->Grid->GetColumnWidths(), widths);
    book->Grid->SetColumnWidths("50,60,70,80,90,100,110,120");
    EXPECT_EQ(book->Grid->GetColumnWidths(), "50,60,70,80,90,100,110,120");
}

// The store book's resend: no new-order question, but the account read back from the table
// must still be one the session knows.
TEST(StoredOrderResend, SendsWithoutAskingOnlyForAKnownAccount) {
    accounttest::AccountEnvironment accounts;
    accounts.model->add("A1");
    accounts.env.session->grant({"SEHKTrade"});
    TOrderActionControl service;
    QStringList sent, asked;
    service.OnSend = [&sent](const QByteArray& data, const QString&, int, int) {
        sent << QString::fromLatin1(data);
        return true;
    };
    service.OnConfirm = [&asked](const QString& text, rt::TMsgDlgType, rt::TMsgDlgButtons, int,
                                 bool) {
        asked << text;
        return int(rt::mrOk);
    };
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    std::unique_ptr<TzubOrder> order = TzubOrder::CreateFromCommand(
        QStringLiteral("add|0|00005|10|A1|11|0|4|400|3|61.5|20|SEHK|"));
    ASSERT_TRUE(order);
    EXPECT_TRUE(service.SendStoredOrder(nullptr, order.get()));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].startsWith("add|"));
    EXPECT_TRUE(sent[0].contains("|10|A1|"));
    order->account = "ZZ9";
    EXPECT_FALSE(service.SendStoredOrder(nullptr, order.get()));
    EXPECT_EQ(sent.size(), 1);
    // The only thing said is the refusal.
    EXPECT_EQ(asked + dialogs.texts(), QStringList{"Account Invalid. (ZZ9)"});
}

}  // namespace
