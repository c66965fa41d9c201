/*
 * Starts the whole program against the demo's servers and follows copper positions through the LME
 * prompt, detail and forward views, first from existing fills and then from an order placed live.
 * Kx2StartUp returns only once the main form is closed, so each test first registers a polling
 * callback that works the desk while the program runs. The callback returns false to be called
 * again and true when finished. It copies what it saw into locals of the test and closes the form,
 * and the expectations run on those copies afterwards.
 */
#include "Kx2StartUp.h"
#include "DemoStartUpTest.h"
#include "FennickSet.h"
#include "FormChild.h"
#include "GlobalSelection.h"
#include "Kx2ForwardPositionFrm.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2LMEDetailsFrm.h"
#include "Kx2LMEPositionFrm.h"
#include "Kx2MainForm.h"
#include "Kx2ModelSet.h"
#include "DemoTickets.h"
#include "LogCapture.h"
#include "OrderActionControl.h"
#include "WaitUntil.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using LMEDemoTest = kx2startup::DemoStartUpTest;

// Does not stop at the first match: with several such views open, the last in the order of
// HostWindows wins. Gives null when none is open.
template <typename View>
View* lastShown(TFormMain* form) {
    View* found = nullptr;
    for (TFormChild* host : form->HostWindows())
        if (auto* view = qobject_cast<View*>(host->Frame()))
            found = view;
    return found;
}

// Gives -1 for a missing row, so that a prompt not yet listed is told apart from one with a
// quantity of 0.
double longOf(const TKx2LMEPositionFrm* view, const char* symbol) {
    const TDisplayData* row = view->Row(QString::fromLatin1(symbol));
    return row ? row->LongQty : -1;
}

double shortOf(const TKx2LMEPositionFrm* view, const char* symbol) {
    const TDisplayData* row = view->Row(QString::fromLatin1(symbol));
    return row ? row->ShortQty : -1;
}

// The desk follows the demo's LME fills: "LME Position" from the Account menu sums copper by
// prompt, "Detail Info" breaks the cash prompt down by account, and "LME after SWAP P&L"
// opens on A1 with its forward lots of the desk database.
TEST_F(LMEDemoTest, TheDeskFollowsTheCopperFillsIntoPromptsDetailAndForwards) {
    prepare(QByteArray());
    ASSERT_TRUE(addDeskDatabase());
    kx2startup::answerLogin();
    TKx2LMEPositionFrm* lme = nullptr;
    TKx2LMEDetailsFrm* details = nullptr;
    TKx2ForwardPositionFrm* forward = nullptr;
    bool triggered = false, done = false;
    QStringList menu, rows, detailRows, cells, forwardRows;
    double februaryLong = -1;
    QString forwardName;
    QString seen;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    // Works as a chain of stages, each tick resuming at the first unfinished one; triggered, lme,
    // details and forward record how far it got. Once 60 seconds have passed, late skips every
    // stage and falls through to closing the form, so a stuck run ends with a failure instead of
    // hanging.
    kx2startup::every(20, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        bool late = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        // A form without a model set passes here; if there is one, it must be built.
        if (!late && (!form || !form->DesktopLoaded() || (form->ModelSet() && !form->ModelSet()->Built())))
            return false;
        if (!late && !triggered) {
            for (QAction* a : form->TopMenu(QStringLiteral("MenuAccount"))->actions())
                menu << a->text().remove(u'&');
            // The "&" in a menu text only marks its shortcut key, so it is removed before
            // comparing.
            for (QAction* a : form->TopMenu(QStringLiteral("MenuAccount"))->actions())
                if (a->text().remove(u'&') == QLatin1String("LME Position")) {
                    a->trigger();
                    triggered = true;
                }
            // If the entry is not in a loaded menu, waiting will not bring it, so the run is ended
            // at once.
            if (!triggered)
                late = true;
        }
        if (!late && !lme) {
            lme = lastShown<TKx2LMEPositionFrm>(form);
            return false;
        }
        // Selects copper, and does so again on later ticks for as long as the view reports no
        // product.
        if (!late && lme->Product().isEmpty()) {
            lme->SelectProduct(QStringLiteral("CA"));
            return false;
        }
        // Refreshed on each tick, late ones included, so the failure message shows the last
        // quantities seen. The null check is needed because a late run may never have opened the
        // view.
        if (lme) {
            seen = QStringLiteral("products %1, product %2:").arg(lme->cmbProduct->count()).arg(lme->Product());
            for (const char* s : {"CA-CASH", "CA270115", "CA270331"})
                seen += QStringLiteral(" %1 %2/%3").arg(QLatin1String(s)).arg(longOf(lme, s)).arg(shortOf(lme, s));
        }
        // The fills arrive one by one, so all four figures must be there before going on: cash 10
        // long and 10 short, the March prompt 5 long, the January prompt 3 short.
        if (!late && !(longOf(lme, "CA-CASH") == 10 && shortOf(lme, "CA-CASH") == 10 &&
                       longOf(lme, "CA270331") == 5 && shortOf(lme, "CA270115") == 3))
            return false;
        if (!late && !details) {
            lme->resize(900, 300);
            lme->grab().save(QDir::temp().filePath(QStringLiteral("kx2-lmeposition.png")));
            // The detail view breaks down the selected prompt, so the row is selected before the
            // click.
            lme->SelectSymbol(QStringLiteral("CA-CASH"));
            lme->mDetailInfoClick();
            details = lastShown<TKx2LMEDetailsFrm>(form);
            return false;
        }
        if (!late && !details->Accounts().contains(QStringLiteral("A1")))
            return false;
        if (!late && !forward) {
            details->grab().save(QDir::temp().filePath(QStringLiteral("kx2-lmedetails.png")));
            // This view is opened by its registered name rather than through the menu. If it is
            // not found yet, forward stays null and the next tick tries again.
            TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("ForwardPosition"), QString());
            forward = lastShown<TKx2ForwardPositionFrm>(form);
            if (forward)
                forward->SetAccount(QStringLiteral("A1"));
            return false;
        }
        // The row can be there before its name is, so the wait covers the cell in column 21 as
        // well as the row itself.
        if (!late && (forward->Symbols().isEmpty() || forward->CellText(QStringLiteral("CAD3M"), 21).isEmpty()))
            return false;
        if (!late) {
            forward->resize(900, 200);
            forward->grab().save(QDir::temp().filePath(QStringLiteral("kx2-forward.png")));
            // Everything the expectations need is copied now, because the views must not be used
            // once the program has shut down.
            rows = lme->RowOrder();
            februaryLong = longOf(lme, "CA270217");
            detailRows = details->Accounts();
            // For the cash prompt, column 16 holds the account's long quantity and column 19 its
            // short one.
            cells << details->CellText(QStringLiteral("A1"), 16) << details->CellText(QStringLiteral("A1"), 19);
            cells << forward->Caption();
            forwardRows = forward->Symbols();
            forwardName = forward->CellText(QStringLiteral("CAD3M"), 21);
            done = true;
        }
        // Reached both on success and when late. The form can be null only in the late case.
        if (form)
            form->close();
        return true;
    });
    Kx2StartUp();
    ASSERT_TRUE(triggered) << "Account menu: " << menu.join(u',').toStdString();
    // Here the view pointers are only compared with null, to tell which stage was reached; they
    // are not dereferenced.
    ASSERT_TRUE(done) << "views reached: " << (lme != nullptr) << (details != nullptr) << (forward != nullptr) << " " << seen.toStdString();
    // A1's February prompt is a start-of-day position of the desk database alone.
    EXPECT_EQ(rows, QStringList({"Total", "CA-CASH", "CA270115", "CA270217", "CA270331"}));
    EXPECT_EQ(februaryLong, 4);
    EXPECT_EQ(detailRows, QStringList({"A1", "TotalNode"}));
    // A1's cash prompt both ways, and the forward view on A1.
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells.mid(0, 2), QStringList({"10", "10"}));
    EXPECT_TRUE(cells[2].startsWith(QStringLiteral("LME after SWAP P&L   A1("))) << cells[2].toStdString();
    // A1's forward lots from the desk database: copper three months and aluminium.
    EXPECT_EQ(forwardRows, QStringList({"AHD3M", "CAD3M"}));
    EXPECT_EQ(forwardName, "LME COPPER 3M");
}

// A copper order of A1 placed on the desk fills at the order server, and its fill moves the
// cash prompt's row and A1's detail row.
TEST_F(LMEDemoTest, ALiveCopperOrderFillsIntoItsPromptAndDetailRows) {
    prepare(QByteArray());
    ASSERT_TRUE(addDeskDatabase());
    // As in the demo: the order server fills at the market's quotes.
    day.orders->bindPrices(*day.prices);
    kx2startup::answerLogin();
    kx2test::LogCapture log;
    // Holds the message for a run that times out. It is cleared once the desk is ready, and each
    // later step runs or reports only while it is still empty, so the first failure is the one
    // shown.
    QString failure = QStringLiteral("the desk never came up");
    QString detailLong;
    double promptLong = -1;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    kx2startup::every(20, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        const bool late = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        // Besides the loaded desk, this test needs the order service connected and its order list
        // present, since it sends an order.
        if (!late && !(form && form->DesktopLoaded() && form->ModelSet() && form->ModelSet()->Built() && service &&
                       service->Connected && service->OrderList))
            return false;
        if (late) {
            if (form)
                form->close();
            return true;
        }
        failure.clear();
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("LMEPosition"), QString());
        TKx2LMEPositionFrm* lme = lastShown<TKx2LMEPositionFrm>(form);
        if (!lme) {
            failure = QStringLiteral("LME Position did not open");
            form->close();
            return true;
        }
        lme->SelectProduct(QStringLiteral("CA"));
        // The starting 10 must be seen before the order goes out; otherwise a later 12 would not
        // show that the order's 2 were added.
        if (!kx2test::waitUntil([&] { return longOf(lme, "CA-CASH") == 10; }, 15000))
            failure = QStringLiteral("the cash prompt never showed A1's 10 bought");
        lme->SelectSymbol(QStringLiteral("CA-CASH"));
        lme->mDetailInfoClick();
        TKx2LMEDetailsFrm* details = lastShown<TKx2LMEDetailsFrm>(form);
        TZUBOrderBaseList* list = service->OrderList;
        // The order numbers known so far, so that the wait below accepts only a fill of a new
        // order and not an earlier one.
        const QSet<QString> before = kx2startup::orderNumbers(list);
        TzubOrder order;
        order.symbol = QStringLiteral("CA-CASH");
        order.account = QStringLiteral("A1");
        order.exchange = QStringLiteral("LME");
        order.currency = QStringLiteral("USD");
        // Side 0 is a buy: the fill is expected to raise the long quantity from 10 to 12.
        order.side = 0;
        order.qty = 2;
        order.price = 8712;
        if (failure.isEmpty() && !service->SendAddOrder(nullptr, &order))
            failure = QStringLiteral("the order was not sent: ") + service->LastActionRefusal;
        if (failure.isEmpty() && !kx2startup::newFilledOrder(list, before, order.symbol, 2, order.account, 15000))
            failure = QStringLiteral("the order never filled: ") + log.texts().filter(QStringLiteral("CA-CASH")).join(u'\n');
        // The result of this wait is not checked. The quantities are read afterwards either way,
        // so a timeout shows up in the expectations with the figures actually reached.
        if (failure.isEmpty())
            kx2test::waitUntil([&] {
                return longOf(lme, "CA-CASH") == 12 && details &&
                       details->CellText(QStringLiteral("A1"), 16) == QLatin1String("12");
            }, 15000);
        // Read before the form is closed, while the views still exist. Without a detail view
        // detailLong stays empty and the last expectation fails.
        promptLong = longOf(lme, "CA-CASH");
        if (details)
            detailLong = details->CellText(QStringLiteral("A1"), 16);
        form->close();
        return true;
    });
    Kx2StartUp();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(promptLong, 12);
    EXPECT_EQ(detailLong, "12");
}

}  // namespace
