// The group ticket of the demo day in each mode: opened from the Order menu, it takes two
// buys linked one-cancels-other, keeps them through a strategy file saved and loaded again,
// and sends them; the one priced at the ask fills and the server cancels the other.

#include "Kx2StartUp.h"

#include "AccountModel.h"
#include "DemoStartUpTest.h"
#include "Kx2BaseSessionModel.h"
#include "ChangeGlobalOrderForm.h"
#include "Kx2GlobalOrderEntryFrm.h"
#include "Kx2GroupEntryFrm.h"
#include "Kx2OrderEntryControl.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "subItem.h"
#include "subMgr.h"
#include "Kx2ModelSet.h"
#include "DemoTickets.h"
#include "OrderActionControl.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "orderITS.h"
#include "rtFileDialog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Drives the group ticket, and in one test the global ticket, through a whole demo day in each of
// three modes. Each test readies the day and queues a body with onceReadyToTrade; that body works
// the tickets while Kx2StartUp runs. The body only records what it sees in locals captured by
// reference, and the expectations are checked once Kx2StartUp has returned. A text left in the
// failure string explains a step that could not go on and is checked before the recorded results.
class GroupStrategyDemoTest : public kx2startup::DemoStartUpTest,
                              public ::testing::WithParamInterface<const char*> {};

// Two rows are entered, saved, cleared, loaded back and sent, and then the book is polled until
// the two linked orders have parted ways. The row count and strategy type are read after the load,
// so they show what came out of the file.
TEST_P(GroupStrategyDemoTest, AnOcoStrategySurvivesItsFileAndOneFillCancelsTheOther) {
    prepare(GetParam());
    if (*GetParam() == 0)
        ASSERT_TRUE(addDeskDatabase());  // the rows' account is checked against it
    // QByteArray compares the text; a bare == between the two char pointers would compare
    // addresses.
    const bool internet = QByteArray(GetParam()) == "i";
    kx2startup::AnsweredLogin login;
    kx2test::TempDir files;
    const QString path = files.filePath(QStringLiteral("StrategyOrder.txt"));
    // Both dialogs are answered with one path, so Load reads the very file that Save wrote.
    rt::setSaveDialogHook([&](const rt::SaveDialogRequest&) { return path; });
    rt::setOpenDialogHook([&](const rt::OpenDialogRequest&) { return path; });
    QString failure;
    int reloaded = 0;
    QString reloadedType;
    QList<int> states;
    // The internet client's account is its user.
    const auto account = [internet] {
        // Looked up on each call and not once up front, because the login ID belongs to a session
        // that starts later, inside Kx2StartUp.
        return internet ? TKx2BaseSessionModel::GetInstance()->GetLoginID() : QStringLiteral("A1");
    };
    kx2startup::onceReadyToTrade(GetParam(), account, [&](TFormMain* form) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        TKx2GroupEntryFrm* g = kx2startup::openFromOrderMenu<TKx2GroupEntryFrm>(
            form, QStringLiteral("GroupEntry"), failure);
        TZUBOrderBaseList* list = service->OrderList;
        // Order numbers already in the book are set aside, so orders that were there before the
        // send can't be taken for the ticket's own.
        QSet<QString> before;
        for (int i = 0; i < list->getOrderCount(); ++i)
            before << list->getOrderByIndex(i)->zubOrderNo;
        if (g) {
            // Two buys of 00005: below the ask, and at a price above it.
            for (double price : {61.4, 61.6}) {
                g->SetSymbol(QStringLiteral("00005"));
                if (!internet)
                    g->SetAccount(account());
                g->SetPrice(price);
                g->SetQuantity(400);
                g->sbtnBuyClick();
                QTest::mouseClick(g->Btn_NextOrder, Qt::LeftButton);
            }
            // Each Next Order press should have turned the entry into one row. A wrong count sets
            // failure, which skips the save, load and send below.
            if (g->RowCount() != 2)
                failure = QStringLiteral("%1 rows after two Next Order: %2")
                              .arg(g->RowCount())
                              .arg(login.questions());
        }
        if (g && failure.isEmpty()) {
            kx2startup::renderIfAsked(g->window(),
                                      QStringLiteral("group-entry-") + QString::fromLatin1(GetParam()));
            QTest::mouseClick(g->GroupBtn, Qt::LeftButton);
            g->SelectStrategyType(QStringLiteral("OCO"));
            QTest::mouseClick(g->SaveBtn, Qt::LeftButton);
            // The rows are dropped between Save and Load; otherwise the two rows counted
            // afterwards could be the ones typed in.
            g->ClearStrategy();
            QTest::mouseClick(g->LoadBtn, Qt::LeftButton);
            reloaded = g->RowCount();
            reloadedType = g->StrategyType();
            QTest::mouseClick(g->SendGroupBtn, Qt::LeftButton);
            QList<TzubOrder*> placed;
            kx2test::waitUntil(
                [&] {
                    // The list is rebuilt on each poll, because orders come in one by one and a
                    // match from an earlier pass would be counted twice.
                    placed.clear();
                    for (int i = 0; i < list->getOrderCount(); ++i) {
                        TzubOrder* o = list->getOrderByIndex(i);
                        if (!before.contains(o->zubOrderNo) &&
                            o->algoCommand().contains(QLatin1String("OCOGroup=")))
                            placed << o;
                    }
                    // Waits until neither order has status 1 and the two statuses differ. For
                    // example, 3 with 1 keeps polling, while 3 with 4 ends the wait. The size test
                    // comes first, so the indexing is never reached with fewer than two orders.
                    return placed.size() == 2 && placed[0]->status != 1 && placed[1]->status != 1 &&
                           placed[0]->status != placed[1]->status;
                },
                15000);
            // Sorting by price makes the result independent of the order in the book: the 61.4 buy
            // comes first and the 61.6 buy second, which is how the expected list is written.
            std::sort(placed.begin(), placed.end(),
                      [](const TzubOrder* a, const TzubOrder* b) { return a->price < b->price; });
            for (const TzubOrder* o : placed)
                states << o->status;
            kx2startup::renderIfAsked(g->window(), QStringLiteral("oco-") + QString::fromLatin1(GetParam()));
            // The result of the wait is not looked at, so a timeout shows up here as a wrong
            // count, or later as unexpected statuses.
            if (placed.size() != 2)
                failure = QStringLiteral("%1 linked orders came back: %2")
                              .arg(placed.size())
                              .arg(login.questions());
        }
    }, failure);
    EXPECT_EQ(Kx2StartUp(), 0);
    // The hooks hold a reference to the local path, so they have to go before this test's scope
    // ends.
    rt::setSaveDialogHook(nullptr);
    rt::setOpenDialogHook(nullptr);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(reloaded, 2);
    EXPECT_EQ(reloadedType, "OCO");
    // The buy below the ask was cancelled (4) when the one above it filled (3).
    EXPECT_EQ(states, QList<int>({4, 3}));
}

// An order of the global ticket and one of the group ticket, each changed from the book in
// its own dialog; the strategy grid then holds rows of every kind, drawn to be looked at.
TEST_P(GroupStrategyDemoTest, GlobalAndGroupOrdersChangeFromTheBookInTheirOwnDialogs) {
    prepare(GetParam());
    if (*GetParam() == 0)
        ASSERT_TRUE(addDeskDatabase());
    const bool internet = QByteArray(GetParam()) == "i";
    // The desk parameter is an empty string, so it gets a word of its own for the picture names.
    const QString mode = QString::fromLatin1(*GetParam() ? GetParam() : "desk");
    kx2startup::AnsweredLogin login;
    QString failure;
    QStringList dialogKinds;
    QList<double> changedPrices;
    QList<QSize> hostSizes;
    QString hostCaption;
    const auto account = [internet] {
        return internet ? TKx2BaseSessionModel::GetInstance()->GetLoginID() : QStringLiteral("A1");
    };
    TKx2OrderEntryControl& control = TKx2OrderEntryControl::GetInstance();
    kx2startup::onceReadyToTrade(GetParam(), account, [&](TFormMain* form) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        TZUBOrderBaseList* list = service->OrderList;
        // The order of the ticket that came back since `before`.
        const auto placed = [&](const QSet<QString>& before, const char* origin) {
            TzubOrder* found = nullptr;
            kx2test::waitUntil([&] {
                for (int i = 0; i < list->getOrderCount() && !found; ++i) {
                    TzubOrder* o = list->getOrderByIndex(i);
                    if (!before.contains(o->zubOrderNo) &&
                        o->ExtraAttr(QStringLiteral("Original")) == QLatin1String(origin))
                        found = o;
                }
                return found != nullptr;
            }, 10000);
            return found;
        };
        // The book's Change: the dialog the order opens, its new price sent, the order's price
        // as it comes back.
        const auto change = [&](TzubOrder* order, double price, const QString& name,
                                const std::function<void(QDialog*)>& enter) {
            // The number is copied first and the order is looked up by it on each poll, so the
            // check doesn't depend on the passed pointer still being the book's entry.
            const QString number = order->zubOrderNo;
            service->ExecuteOrderAction(nullptr, order, 6);
            QDialog* d = control.OpenChangeDialogs.value(number).data();
            // The class name is recorded even when no dialog opened, as "none". In that case no
            // price is added either, so both lists compared at the end differ from what is
            // expected.
            dialogKinds << (d ? QString::fromLatin1(d->metaObject()->className()) : QStringLiteral("none"));
            if (!d)
                return;
            kx2startup::renderIfAsked(d, name + QStringLiteral("-") + mode);
            enter(d);
            kx2test::waitUntil([&] {
                TzubOrder* o = list->getOrderByOrderNum(number);
                // Prices are doubles, so the wait accepts a tiny difference instead of asking for
                // exact equality.
                return o && std::abs(o->price - price) < 1e-9;
            }, 10000);
            TzubOrder* o = list->getOrderByOrderNum(number);
            changedPrices << (o ? o->price : 0);
        };
        // The change step looks the dialog up after ExecuteOrderAction returns, so that call must
        // come back while the dialog is still open.
        control.ModalChange = false;

        auto* t = kx2startup::openFromOrderMenu<TKx2GlobalOrderEntryFrm>(
            form, QStringLiteral("Global Order Entry"), failure);
        if (!t)
            return;
        t->ClearAfterSubmit = false;
        if (!internet)
            t->SetAccount(account());
        t->SetSymbol(QStringLiteral("00005"));
        TsubItem* item = TsubMgr::last() ? TsubMgr::last()->symbolOf(QStringLiteral("00005")) : nullptr;
        // A null item never meets this condition, so the wait then runs its full five seconds
        // before the symbol is set again.
        kx2test::waitUntil([&] { return item && item->state == 1; }, 5000);
        t->SetSymbol(QStringLiteral("00005"));
        t->edtPrice->setText(QStringLiteral("61.00"));
        t->edtQty->setText(QStringLiteral("400"));
        // Taken just before the submit, so the order this click creates is the new one.
        QSet<QString> before = kx2startup::orderNumbers(list);
        QTest::mouseClick(t->btnBuy, Qt::LeftButton);
        QTest::mouseClick(t->btnSubmit, Qt::LeftButton);
        TzubOrder* global = placed(before, "GlobalOrderEntryForm");
        if (!global) {
            failure = QStringLiteral("the global order never came back: ") + login.questions();
            return;
        }
        change(global, 60.9, QStringLiteral("global-change"), [](QDialog* d) {
            auto* form = qobject_cast<TChangeGlobalOrderForm*>(d);
            // With a dialog of another class nothing is sent; the price wait runs out and the old
            // 61.00 is recorded in place of 60.90.
            if (!form)
                return;
            form->FGlobalOrderEntry->edtPrice->setText(QStringLiteral("60.90"));
            QTest::mouseClick(form->FGlobalOrderEntry->btnSubmit, Qt::LeftButton);
        });

        auto* g = kx2startup::openFromOrderMenu<TKx2GroupEntryFrm>(
            form, QStringLiteral("GroupEntry"), failure);
        if (!g)
            return;
        hostCaption = g->parentWidget() ? g->parentWidget()->windowTitle() : QString();
        g->ClearAfterSubmit = false;
        g->SetSymbol(QStringLiteral("00005"));
        if (!internet)
            g->SetAccount(account());
        g->SetPrice(61.1);
        g->SetQuantity(400);
        g->sbtnBuyClick();
        kx2startup::renderIfAsked(g, QStringLiteral("group-buy-") + mode);
        // Taken afresh, so the global order placed above now counts as already known.
        before = kx2startup::orderNumbers(list);
        QTest::mouseClick(g->SubmitBtn, Qt::LeftButton);
        TzubOrder* group = placed(before, "GroupForm");
        if (!group) {
            failure = QStringLiteral("the group order never came back: ") + login.questions();
            return;
        }
        change(group, 61.0, QStringLiteral("group-change"), [](QDialog* d) {
            auto* form = qobject_cast<TChangeGroupOrderForm*>(d);
            if (!form)
                return;
            form->FGroupEntry->SetPrice(61.0);
            QTest::mouseClick(form->FGroupEntry->SubmitBtn, Qt::LeftButton);
        });

        // Rows of the strategy page: a buy, a sell with its options and an empty row.
        for (const auto& [price, sell] : {std::pair{61.15, false}, std::pair{61.85, true}}) {
            g->SetSymbol(QStringLiteral("00005"));
            if (!internet)
                g->SetAccount(account());
            g->SetPrice(price);
            g->SetQuantity(sell ? 12000 : 400);
            sell ? g->sbtnSellClick() : g->sbtnBuyClick();
            QTest::mouseClick(g->Btn_NextOrder, Qt::LeftButton);
        }
        QTest::mouseClick(g->GroupBtn, Qt::LeftButton);
        // Rows[1] exists only if both entries became rows, hence the guard. Inserting with the
        // second row selected should bring the count from two to three; if the guard fails, the
        // check below reports the actual count.
        if (g->RowCount() == 2) {
            g->GroupFlyGrid->SetSelection(g->Rows[1].get());
            QTest::mouseClick(g->InsertBtn, Qt::LeftButton);
        }
        if (g->RowCount() != 3)
            failure = QStringLiteral("%1 strategy rows").arg(g->RowCount());
        kx2startup::renderIfAsked(g->window(), QStringLiteral("strategy-rows-") + mode);
        // Going back and forth leaves each page's window as it was.
        if (QWidget* host = g->parentWidget()) {
            // Index 0 is the size on the strategy page; the four switches then add order,
            // strategy, order and strategy at indexes 1 to 4.
            hostSizes << host->size();
            for (bool strategy : {false, true, false, true}) {
                g->SwitchPage(strategy);
                // Lets pending layout and resize events run, so the size read next is that of the
                // page just shown.
                QApplication::processEvents();
                hostSizes << host->size();
            }
        }
    }, failure);
    EXPECT_EQ(Kx2StartUp(), 0);
    // The control is a single shared instance, so the setting would otherwise carry over into
    // later tests in the same process.
    control.ModalChange = true;
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(dialogKinds, QStringList({"TChangeGlobalOrderForm", "TChangeGroupOrderForm"}));
    EXPECT_EQ(changedPrices, QList<double>({60.9, 61.0}));
    EXPECT_TRUE(hostCaption.startsWith(QLatin1String("Enter Group - New Order(1/0)")))
        << hostCaption.toStdString();
    // Stops the test before the indexing below; the list stays empty if the ticket had no parent
    // widget.
    ASSERT_EQ(hostSizes.size(), 5);
    // Equal pages are compared with each other: 1 and 3 are the order page, while 0, 2 and 4 are
    // the strategy page.
    EXPECT_EQ(hostSizes[3], hostSizes[1]);
    EXPECT_EQ(hostSizes[4], hostSizes[0]);
    EXPECT_EQ(hostSizes[2], hostSizes[0]);
}

// GoogleTest needs a non-empty, unique name for each parameter, so the empty one becomes "Desk".
// Any value other than "" and "i" is named "AEMode", so a fourth mode needs its own branch here.
INSTANTIATE_TEST_SUITE_P(Modes, GroupStrategyDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             const std::string m = info.param;
                             return m.empty() ? std::string("Desk") : m == "i" ? "iMode" : "AEMode";
                         });

}  // namespace
