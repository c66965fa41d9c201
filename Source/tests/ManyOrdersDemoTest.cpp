// The desk's walk with the batch view: the demo's "Morning" template (A1, A2, M1-1) loaded,
// 00005 at 61.50 with multiplier 2 bought, and one order per row reaching the simulated order
// server and coming back into the order list.

#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "FennickSet.h"
#include "Kx2BatchOrderEntry.h"
#include "Kx2BulkOrderEntry.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2OrderBookFrm.h"
#include "OrderBookFlyTreeView.h"
#include "OrderActionControl.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"
#include "eButton.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

class ManyOrdersDemoTest : public kx2startup::DemoStartUpTest {};

// The steps on the views are handed to onceReadyToTrade before Kx2StartUp is called. The callback
// writes its results into locals captured by reference, so these must outlive the Kx2StartUp call,
// and they are checked only after it has returned.
TEST_F(ManyOrdersDemoTest, TheMorningTemplateBuysOneOrderPerAccount) {
    prepare("");
    ASSERT_TRUE(addDeskDatabase());
    // The demo's template, where the quick start puts it.
    const QString folder = TUserConfigMgr::GetInstance().GetUserDocumentPath() + "/BulkOrders";
    // QFile::copy neither creates folders nor overwrites, so the folder has to exist first, and a
    // Morning.backup already lying there would fail the assertion.
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(KX2_REPO_DIR "/demo/home/Documents/kx2/BulkOrders/Morning.backup"),
        folder + "/Morning.backup"));
    // Stays in scope past Kx2StartUp, because the callback asks it for questions() when orders are
    // missing.
    kx2startup::AnsweredLogin login;
    // The callback notes its reason here and returns. An ASSERT inside the lambda would leave only
    // the lambda, not the test.
    QString failure;
    QStringList accounts;
    const auto account = [] { return QStringLiteral("A1"); };
    kx2startup::onceReadyToTrade(
        "", account,
        [&](TFormMain* form) {
            TZUBOrderBaseList* list = TOrderActionControl::GetInstance()->OrderList;
            auto* batch = kx2startup::openFromOrderMenu<TBatchOrderEntryFrm>(
                form, QStringLiteral("Batch Order Entry"), failure);
            if (!batch)
                return;
            if (batch->orderFileComboBox->findText("Morning") < 0) {
                failure = QStringLiteral("no Morning template is listed");
                return;
            }
            // setEditText changes only the text and picks no entry, so the selection handler is
            // called by hand on the next line.
            batch->orderFileComboBox->setEditText("Morning");
            batch->orderFileComboBoxSelect();
            // Later steps count on this number: one order per row makes three orders to wait for.
            if (batch->RowCount() != 3) {
                failure = QStringLiteral("Morning gave %1 rows").arg(batch->RowCount());
                return;
            }
            batch->symbolEdit->setSymbol("00005");
            batch->SymbolExit();
            // After SymbolExit the symbol's item may still be missing or in state 0; price and
            // multiplier are entered after this wait.
            kx2test::waitUntil(
                [&] { return batch->SymbolItem() && batch->SymbolItem()->state != 0; }, 10000);
            batch->priceEdit->SetValue(61.50);
            batch->multiplierEdit->setText("2");
            // Taken before the click. Taken later, it could already hold the new orders, which
            // would then be passed over as old ones, and the count would not reach three.
            const QSet<QString> before = kx2startup::orderNumbers(list);
            QTest::mouseClick(batch->buyBtn, Qt::LeftButton);
            kx2test::waitUntil(
                [&] {
                    // The condition is evaluated again and again, so each pass starts from an
                    // empty list. Without this, two orders found on one pass and three on the next
                    // would make five, and the test for exactly three would miss.
                    accounts.clear();
                    for (int i = 0; i < list->getOrderCount(); ++i) {
                        TzubOrder* o = list->getOrderByIndex(i);
                        if (!before.contains(o->zubOrderNo) && o->symbol == QLatin1String("00005"))
                            accounts << o->account + u':' + QString::number(o->qty);
                    }
                    return accounts.size() == 3;
                },
                15000);
            if (accounts.size() != 3)
                failure = QStringLiteral("orders back: ") + accounts.join(u',') + u' ' +
                          login.questions();
            kx2startup::renderIfAsked(batch, QStringLiteral("batch-db"));
        },
        failure);
    EXPECT_EQ(Kx2StartUp(), 0);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // The orders may stand in the list in any sequence, so they are sorted as text before the
    // comparison. With multiplier 2, base quantities of 1000, 500 and 2000 give the 2000, 1000 and
    // 4000 expected below.
    accounts.sort();
    // The template's base quantities, twice each.
    EXPECT_EQ(accounts, QStringList({"A1:2000", "A2:1000", "M1-1:4000"}));
}

TEST_F(ManyOrdersDemoTest, TheBasketGoesAsOneGroup) {
    prepare("");
    ASSERT_TRUE(addDeskDatabase());
    // The seed basket, where the quick start puts it: under the run folder.
    QDir().mkpath(QDir::current().filePath("BulkEntry/BulkOrders"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX2_REPO_DIR "/demo/BulkEntry/BulkOrders/Basket.backup"),
                            QDir::current().filePath("BulkEntry/BulkOrders/Basket.backup")));
    kx2startup::AnsweredLogin login;
    QString failure, group;
    QStringList groups;
    kx2startup::onceReadyToTrade(
        "", [] { return QStringLiteral("A1"); },
        [&](TFormMain* form) {
            TZUBOrderBaseList* list = TOrderActionControl::GetInstance()->OrderList;
            auto* bulk = kx2startup::openFromOrderMenu<TBulkOrderEntryFrm>(
                form, QStringLiteral("Bulk Order Entry"), failure);
            if (!bulk)
                return;
            bulk->orderFileComboBox->setEditText("Basket");
            bulk->loadBtnClick();
            if (bulk->RowCount() != 3) {
                failure = QStringLiteral("Basket gave %1 rows").arg(bulk->RowCount());
                return;
            }
            bulk->SelectAllNodes();
            const QSet<QString> before = kx2startup::orderNumbers(list);
            QTest::mouseClick(bulk->sendGroupBtn, Qt::LeftButton);
            // Built in the form the orders carry it in, name and value in one attribute, so that
            // the strings can be compared whole. It is read after the click, since it is the id of
            // the Send just made.
            group = QStringLiteral("BulkOrderGroupID=") + bulk->LastGroupId();
            kx2test::waitUntil(
                [&] {
                    groups.clear();
                    for (int i = 0; i < list->getOrderCount(); ++i) {
                        TzubOrder* o = list->getOrderByIndex(i);
                        // Each new order adds an entry even when no attribute matches: the filter
                        // is then empty and joins to an empty string. An order without the id thus
                        // still counts as back and fails in the final comparison instead of
                        // running out the wait.
                        if (!before.contains(o->zubOrderNo))
                            groups << o->extraAttrs.filter(QStringLiteral("BulkOrderGroupID="))
                                          .join(u',');
                    }
                    return groups.size() == 3;
                },
                15000);
            if (groups.size() != 3)
                failure = QStringLiteral("orders back: %1 ").arg(groups.size()) + login.questions();
            kx2startup::renderIfAsked(bulk, QStringLiteral("bulk-db"));
        },
        failure);
    EXPECT_EQ(Kx2StartUp(), 0);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // Every order of the Send carries the one group id back from the server.
    EXPECT_EQ(groups, QStringList({group, group, group}));
}

// In each mode: a seed basket loaded, a quantity edited, every row sent as one group, and the
// group found by its id in the order book's filter. The internet client's basket leaves the
// account out: each row takes the client's own.
class BulkGroupDemoTest : public kx2startup::DemoStartUpTest,
                          public ::testing::WithParamInterface<const char*> {};

// The id from LastGroupId ties the stages together: it picks the returned orders out of the order
// list, is typed into the order book's filter, and the numbers shown there must equal the numbers
// sent.
TEST_P(BulkGroupDemoTest, ALoadedEditedBasketIsFoundByItsGroupId) {
    const QString mode = QString::fromLatin1(GetParam());
    prepare(GetParam());
    if (mode.isEmpty())
        ASSERT_TRUE(addDeskDatabase());
    const QString seeds = QDir::current().filePath("BulkEntry/BulkOrders");
    QDir().mkpath(seeds);
    // Both baskets are copied in every mode, so the load below has to pick the right one by name.
    for (const char* name : {"Basket.backup", "OwnAccount.backup"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX2_REPO_DIR "/demo/BulkEntry/BulkOrders/") + name,
                                seeds + u'/' + name));
    const QString basket = mode == QLatin1String("i") ? "OwnAccount" : "Basket";
    kx2startup::AnsweredLogin login;
    QString failure, group, loginId;
    QStringList accounts, sent, shownNumbers;
    int edited = 0;
    // Passed as a callable, so the session is asked for its login id only when the account is
    // wanted, not while the test is still being set up.
    const auto account = [&] {
        return mode == QLatin1String("i") ? TKx2BaseSessionModel::GetInstance()->GetLoginID()
                                          : QStringLiteral("A1");
    };
    kx2startup::onceReadyToTrade(
        GetParam(), account,
        [&](TFormMain* form) {
            // Kept while the program is running, for the expected accounts that are put together
            // after Kx2StartUp has returned.
            loginId = TKx2BaseSessionModel::GetInstance()->GetLoginID();
            TZUBOrderBaseList* list = TOrderActionControl::GetInstance()->OrderList;
            auto* bulk = kx2startup::openFromOrderMenu<TBulkOrderEntryFrm>(
                form, QStringLiteral("Bulk Order Entry"), failure);
            if (!bulk)
                return;
            if (bulk->orderFileComboBox->findText(basket) < 0) {
                failure = basket + QStringLiteral(" is not listed");
                return;
            }
            bulk->orderFileComboBox->setEditText(basket);
            QTest::mouseClick(bulk->loadBtn, Qt::LeftButton);
            if (bulk->RowCount() != 3) {
                failure = QStringLiteral("%1 gave %2 rows").arg(basket).arg(bulk->RowCount());
                return;
            }
            // The first row's quantity typed anew, as the Qty cell takes it.
            bulk->BulkOrderEntryGridValidateNodeData(
                bulk->Item(0), bulk->ColOf(TBulkOrderEntryFrm::fQty), QStringLiteral("1,200"));
            // Read back from the row, so the check after the run shows whether "1,200", typed with
            // its thousands comma, was taken as 1200.
            edited = bulk->Item(0)->qty;
            // The tick column's title ticks every row.
            rt::TTreeGrid* grid = bulk->FBulkOrderEntryGrid;
            // Row 0 is the title row. The cell's rectangle is used as a position in the viewport,
            // so the click goes to the viewport and not to the grid widget around it.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->CellRect(bulk->ColOf(TBulkOrderEntryFrm::fTick), 0).center());
            if (TFormChild* host = TFormChild::HostOf(bulk))
                kx2startup::renderIfAsked(host, QStringLiteral("bulk-") + (mode.isEmpty() ? "db" : mode));
            const QSet<QString> before = kx2startup::orderNumbers(list);
            QTest::mouseClick(bulk->sendGroupBtn, Qt::LeftButton);
            group = bulk->LastGroupId();
            kx2test::waitUntil(
                [&] {
                    accounts.clear();
                    sent.clear();
                    for (int i = 0; i < list->getOrderCount(); ++i) {
                        TzubOrder* o = list->getOrderByIndex(i);
                        // Stricter than a count of new orders: one that comes back with another
                        // group id or none is left out, and the shortfall is reported as "orders
                        // back".
                        if (!before.contains(o->zubOrderNo) && o->GetBulkOrderGroupID() == group) {
                            accounts << o->account + u':' + QString::number(o->qty);
                            sent << o->zubOrderNo;
                        }
                    }
                    return sent.size() == 3;
                },
                15000);
            // Must return here on a short count, since sent.last() below needs a list that is not
            // empty.
            if (sent.size() != 3) {
                failure = QStringLiteral("orders back: %1 ").arg(sent.size()) + login.questions();
                return;
            }
            // The order book's filter by the group's id lists the group's orders alone.
            auto* book = kx2startup::openFromOrderMenu<TKx2OrderBookFrm>(
                form, QStringLiteral("Order Book"), failure);
            TOrderBookFlyTreeView* view = book ? book->View() : nullptr;
            if (!view)
                return;
            // Gives the freshly opened book time to hold a row for the last order before the
            // filter is applied.
            kx2test::waitUntil([&] { return view->FindOrderNode(sent.last()) != nullptr; }, 10000);
            const int field = view->FilterFieldName->findText(QStringLiteral("Group ID"));
            if (field < 0) {
                failure = QStringLiteral("the book's filter offers no Group ID");
                return;
            }
            // Field and value are both set before GoFilterBtnClick is called to apply them.
            view->FilterFieldName->setCurrentIndex(field);
            view->FilterFieldValue->setText(group);
            view->GoFilterBtnClick();
            // The book groups its rows: every order row shown under shown groups.
            std::function<void(const TOrderBookNode&)> walk = [&](const TOrderBookNode& node) {
                // A hidden node is skipped with everything beneath it, so an order inside a hidden
                // group does not count as shown. The root itself is not tested, only its children.
                for (const auto& child : node.Children)
                    if (!child->Hidden) {
                        // A node with an order is recorded and not descended into; one without is
                        // taken as a group and walked in turn.
                        if (TzubOrder* o = child->Order())
                            shownNumbers << o->zubOrderNo;
                        else
                            walk(*child);
                    }
            };
            walk(*view->RootNode());
            if (TFormChild* host = TFormChild::HostOf(book))
                kx2startup::renderIfAsked(host, QStringLiteral("bulk-book-") +
                                                    (mode.isEmpty() ? "db" : mode));
        },
        failure);
    EXPECT_EQ(Kx2StartUp(), 0);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // The length also rules out an empty id, with which matching and filtering by group would
    // prove little.
    EXPECT_EQ(group.size(), 32);
    EXPECT_EQ(edited, 1200);
    // The sort is by text, not by number: for one login id ":1200" comes before ":200". Only the
    // first row was edited, so the 200 and 400 are the basket's own quantities.
    accounts.sort();
    if (mode == QLatin1String("i"))
        EXPECT_EQ(accounts, QStringList({loginId + ":1200", loginId + ":200", loginId + ":400"}));
    else
        EXPECT_EQ(accounts, QStringList({"A1:1200", "A2:200", "M1-1:400"}));
    // With both lists sorted, only their content counts. A missing order, a repeated one or one
    // from another group makes them differ.
    shownNumbers.sort();
    sent.sort();
    EXPECT_EQ(shownNumbers, sent);
}

INSTANTIATE_TEST_SUITE_P(Modes, BulkGroupDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             // Test names may not be empty, so the empty mode string is named
                             // "desk"; the others serve as their own names.
                             return std::string(*info.param ? info.param : "desk");
                         });

}  // namespace
