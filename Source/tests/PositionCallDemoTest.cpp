// Finding the holders of a symbol and the day's trades of an account in the running
// program of each mode, against the demo day's database and order server.

#include "Kx2StartUp.h"
#include "DemoStartUpTest.h"
#include "DialogAnswerer.h"
#include "Kx2AcctGroupList.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2PositionCallViewFrm.h"
#include "Kx2TradeSummaryFrm.h"
#include "WaitUntil.h"
#include "TestDatabase.h"
#include "AccountModel.h"

#include <QFile>
#include "orderITS.h"
#include "rtStringGrid.h"
#include "SymbolHistoryEdit.h"

#include "AcctEdit.h"
#include "DemoTickets.h"
#include "FennickSet.h"
#include "FormChild.h"
#include "Kx2MainForm.h"
#include "Kx2FutureEntryView.h"
#include "PriceEntryEditM.h"
#include "Kx2OrderEntryView.h"
#include "OrderActionControl.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "eButton.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

// What the walk through a shown call view met.
struct PositionCallWalk {
    bool closeFilled = false;
    QString ticketSide, ticketQty;
    // The product columns of A1's rows once their prices have come: symbol, names, lot, currency.
    QStringList productsOfA1;
    QString qtyBefore, qtyAfter;
    QStringList symbolsOfA1;
    int groupRows = 0;
    int sellAllOrders = 0;
    QStringList placed;
};

using V = TKx2PositionCallViewFrm;

QSet<QString> orderNumbers() {
    QSet<QString> numbers;
    TZUBOrderBaseList* list = TOrderActionControl::GetInstance()->OrderList;
    for (int i = 0; list && i < list->getOrderCount(); ++i)
        numbers << list->getOrderByIndex(i)->zubOrderNo;
    return numbers;
}

QList<TzubOrder*> newOrders(const QSet<QString>& before) {
    QList<TzubOrder*> orders;
    TZUBOrderBaseList* list = TOrderActionControl::GetInstance()->OrderList;
    for (int i = 0; list && i < list->getOrderCount(); ++i)
        if (!before.contains(list->getOrderByIndex(i)->zubOrderNo))
            orders << list->getOrderByIndex(i);
    return orders;
}

int rowOf(V* view, const QString& account) {
    for (int r = 1; r < view->FPosCallGrid->RowCount() - 1; ++r)
        if (view->Cell(V::colAccount, r) == account)
            return r;
    return -1;
}

// As a dealer would: close A2's 00005 holding from the holders' list (A1's is all pending
// for sale already), then look at A1's symbols and at a custom group, and sell all of the group.
void walk(V* view, const QString& mode, PositionCallWalk& walked) {
    const int a2 = rowOf(view, QStringLiteral("A2"));
    if (a2 > 0 && view->FClosePos->isVisible()) {
        walked.qtyBefore = view->Cell(V::colQty, a2);
        if (TPortfolioClass* p = TPortfolioList::GetInstance() ? TPortfolioList::GetInstance()->GetPortfolio(QStringLiteral("A2")) : nullptr)
            if (const TPositionDataClass* pos = p->GetPosition(QStringLiteral("00005")))
                walked.placed << QStringLiteral("pending sell %1").arg(pos->GetPendingSellQty());
        const QSet<QString> before = orderNumbers();
        view->FPosCallGrid->clearSelection();
        view->FPosCallGrid->setRowSelected(a2, true);
        view->FClosePosClick();
        // One row's close opens the closing ticket filled from the row; the dealer sends it.
        kx2test::waitUntil(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == QLatin1String("ClosePositionForm") && w->isVisible())
                        if (auto* ticket = w->findChild<TKx2FutureEntryFrm*>()) {
                            walked.ticketSide = ticket->btnSell->isHidden() ? QStringLiteral("Buy") : QStringLiteral("Sell");
                            walked.ticketQty = ticket->editQty->Text();
                            // The dealer closes at a price the bids meet: the row's price
                            // fills only while the market stands at it, and the holding is
                            // larger than the depth at one price.
                            if (walked.ticketSide == QLatin1String("Sell"))
                                ticket->editPrice->SetText(QStringLiteral("60"));
                            QTest::mouseClick(ticket->btnSell->isHidden() ? ticket->btnBuy : ticket->btnSell, Qt::LeftButton);
                            return true;
                        }
                return false;
            },
            5000);
        walked.closeFilled = kx2test::waitUntil(
            [&] {
                walked.placed = walked.placed.mid(0, 1);
                for (TzubOrder* o : newOrders(before))
                    walked.placed << QStringLiteral("%1 %2 %3 %4 %5").arg(o->account, o->symbol).arg(o->side).arg(o->qty).arg(o->status);
                for (TzubOrder* o : newOrders(before))
                    if (o->account == QLatin1String("A2") && o->symbol == QLatin1String("00005") && o->status == 3)
                        return true;
                return false;
            },
            10000);
        // A holders' list follows prices, not trades: Find shows the holding as it is now. The
        // list is empty until the search's answer comes, so the wait is for A2's row again.
        view->FFindBtnClick();
        kx2test::waitUntil(
            [&] {
                const int r = rowOf(view, QStringLiteral("A2"));
                walked.qtyAfter = r > 0 ? view->Cell(V::colQty, r) : QString();
                return r > 0 && walked.qtyAfter != walked.qtyBefore;
            },
            10000);
        kx2startup::renderIfAsked(view, QStringLiteral("poscall-%1-closed").arg(mode));
        // A ticket the walk could not send must not outlive this start-up.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("ClosePositionForm") && w->isVisible())
                w->close();
    }
    view->FPosCBBox->setCurrentIndex(1);
    view->FPosCBBoxChange();
    view->FAcctEdit->setText(QStringLiteral("A1"));
    view->FAcctEditExit();
    kx2test::waitUntil([&] { return view->FPosCallGrid->RowCount() > 2; }, 10000);
    for (int r = 1; r < view->FPosCallGrid->RowCount() - 1; ++r)
        walked.symbolsOfA1 << view->Cell(V::colSymbol, r);
    // Every holding of the demo's A1 names a listed product: its row fills in as its price comes.
    const auto products = [&] {
        walked.productsOfA1.clear();
        bool complete = true;
        for (int r = 1; r < view->FPosCallGrid->RowCount() - 1; ++r) {
            const QString symbol = view->Cell(V::colSymbol, r);
            if (symbol != QLatin1String("02888") && symbol != QLatin1String("82888"))
                continue;
            QStringList cells{symbol};
            for (int id : {V::colChiName, V::colEngName, V::colBoardLot, V::colCurrency}) {
                cells << view->Cell(id, r);
                complete = complete && !cells.last().isEmpty();
            }
            walked.productsOfA1 << cells.join(u'/');
        }
        return complete && walked.productsOfA1.size() == 2;
    };
    kx2test::waitUntil(products, 10000);
    kx2startup::renderIfAsked(view, QStringLiteral("poscall-%1-account").arg(mode));
    view->FPosCBBox->setCurrentIndex(2);
    view->FPosCBBoxChange();
    view->FAcctGroupBox->setCurrentIndex(0);
    view->cbbAcctGroupChange();
    kx2test::waitUntil([&] { return view->FPosCallGrid->RowCount() > 2; }, 10000);
    walked.groupRows = view->FPosCallGrid->RowCount() - 2;
    kx2startup::renderIfAsked(view, QStringLiteral("poscall-%1-group").arg(mode));
    const QSet<QString> before = orderNumbers();
    view->FSellBtnClick();
    kx2test::waitUntil([&] { return !newOrders(before).isEmpty(); }, 10000);
    walked.sellAllOrders = int(newOrders(before).size());
}

class PositionCallDemoTest : public kx2startup::DemoStartUpTest,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(PositionCallDemoTest, TheHoldersOf00005AndTheDaysTradesOfA1) {
    prepare(GetParam());
    if (GetParam()[0] == 0) {
        ASSERT_TRUE(addDeskDatabase());
        // As the demo's servers do: the day's fills move the desk's positions.
        day.orders->attachDatabase(day.database.get());
    }
    // The demo user's seed groups, in the user folder of the run.
    QDir().mkpath(day.dir.filePath("user"));
    QFile::copy(QStringLiteral(KX2_REPO_DIR "/demo/home/Documents/kx2/AccoutGroupConf_DEMO.csv"),
                day.dir.filePath("user/AccoutGroupConf_DEMO.csv"));
    QStringList asked;
    kx2test::DialogAnswerer dialogs([&asked](const rt::DialogRequest& request) {
        asked << request.text;
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    kx2startup::answerLogin();
    // The internet client agrees to its disclosure and consent pages first.
    auto agreed = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(agreed);
    QStringList holders, traded;
    PositionCallWalk walked;
    bool groupsLoaded = false, offered = false;
    const bool iMode = QByteArray(GetParam()) == "i";
    QString shownAccount;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    bool running = false;
    kx2startup::every(20, [&] {
        if (running)
            return false;
        TFormMain* form = kx2startup::visibleMainForm();
        const bool timedOut = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        orderITS* its = orderITS::GetInstance();
        const bool session = GetParam()[0] == 0 || (its && its->Verified && its->DataReady);
        if (!(form && form->DesktopLoaded() && session)) {
            if (timedOut && form)
                form->close();
            return timedOut;
        }
        running = true;
        TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
        TKx2FunctionBase* call = registry.GetFunctionByFrameName("PositionCallView");
        auto* prototype = call ? dynamic_cast<TKx2PositionCallViewFrm*>(call->GetFunctionFrame()) : nullptr;
        if (prototype && prototype->GetIsVisible()) {
            // As a person would: the view opened once the user's accounts have come.
            kx2test::waitUntil([] { return TAccountModel::GetInstance()->Accounts.Get(QStringLiteral("A2")) != nullptr; }, 10000);
            std::unique_ptr<TKx2PositionCallViewFrm> view(static_cast<TKx2PositionCallViewFrm*>(prototype->Clone()));
            view->resize(810, 400);
            view->show();
            groupsLoaded = TKx2AcctGroupList::HasInstance() && TAccountModel::GetInstance()->GetAccountGroupCount() == 2;
            view->FSymbolEdit->setEditText(QStringLiteral("00005"));
            view->FFindBtnClick();
            kx2test::waitUntil([&] { return view->FPosCallGrid->RowCount() > 2; }, 10000);
            for (int r = 1; r < view->FPosCallGrid->RowCount() - 1; ++r)
                holders << view->Cell(TKx2PositionCallViewFrm::colAccount, r);
            const QString mode = iMode ? QStringLiteral("i") : GetParam()[0] ? QStringLiteral("ae") : QStringLiteral("desk");
            kx2startup::renderIfAsked(view.get(), QStringLiteral("poscall-%1-symbol").arg(mode));
            walk(view.get(), mode, walked);
        }
        offered = prototype && prototype->GetIsVisible();
        TKx2FunctionBase* summaryFunction = registry.GetFunctionByFrameName("Trade Summary");
        auto* summary = summaryFunction ? dynamic_cast<TKx2TradeSummaryFrm*>(summaryFunction->GetFunctionFrame()) : nullptr;
        if (summary && summary->GetIsVisible()) {
            std::unique_ptr<TKx2TradeSummaryFrm> view(static_cast<TKx2TradeSummaryFrm*>(summary->Clone()));
            view->resize(600, 400);
            view->show();
            // The internet client shows its own account, which it opens on; the others pick A1.
            if (!iMode)
                view->SetAccount(QStringLiteral("A1"));
            shownAccount = view->editAccount->text();
            kx2test::waitUntil([&] { return !view->TradeSumGrid->Cells(0, 1).isEmpty(); }, 10000);
            for (int r = 1; r < view->TradeSumGrid->RowCount(); ++r)
                traded << view->TradeSumGrid->Cells(0, r) + u' ' + view->TradeSumGrid->Cells(1, r);
            kx2startup::renderIfAsked(view.get(), QStringLiteral("tradesummary-%1").arg(iMode ? "i" : GetParam()[0] ? "ae" : "desk"));
        }
        form->close();
        return true;
    });
    EXPECT_EQ(Kx2StartUp(), 0);
    *agreed = true;
    EXPECT_TRUE(traded.contains(QStringLiteral("00005 Buy"))) << traded.join(u',').toStdString();
    if (iMode) {
        // The internet client has no position call, only its own day's trades.
        EXPECT_FALSE(offered);
        EXPECT_FALSE(shownAccount.isEmpty());
        return;
    }
    EXPECT_TRUE(groupsLoaded);
    // Accounts of the user and of its member users, and only accounts a user looks after.
    EXPECT_TRUE(holders.contains(QStringLiteral("A1"))) << holders.join(u',').toStdString();
    EXPECT_GE(holders.size(), 3) << holders.join(u',').toStdString();
    EXPECT_FALSE(holders.contains(QStringLiteral("demo"), Qt::CaseInsensitive)) << holders.join(u',').toStdString();
    EXPECT_TRUE(walked.symbolsOfA1.contains(QStringLiteral("00005"))) << walked.symbolsOfA1.join(u',').toStdString();
    EXPECT_EQ(walked.productsOfA1.join(u','), QStringLiteral("02888/港灣置業/HARBOUR PROPERTY/500/HKD,"
                                                            "82888/港灣置業－Ｒ/HARBOUR PROPERTY-R/500/CNY"));
    // A2's whole free holding of 00005 is sold from its row's closing ticket, and the row follows.
    EXPECT_EQ(walked.ticketSide, QStringLiteral("Sell"));
    EXPECT_TRUE(walked.closeFilled) << walked.placed.join(u';').toStdString() << " / " << asked.join(u';').toStdString();
    const auto number = [](QString text) { return text.remove(u',').toDouble(); };
    EXPECT_GT(number(walked.ticketQty), 0);
    EXPECT_EQ(number(walked.qtyAfter), number(walked.qtyBefore) - number(walked.ticketQty))
        << walked.qtyBefore.toStdString() << " less " << walked.ticketQty.toStdString();
    EXPECT_GE(walked.groupRows, 1);
    // The demo's AE session is a T+1 session at this hour, which refuses the day's sells.
    if (GetParam()[0] == 0)
        EXPECT_GE(walked.sellAllOrders, 1) << asked.join(u';').toStdString();
}

// The quantity of a symbol's side in the summary, 0 when it has no such row.
double summaryQty(TKx2TradeSummaryFrm* view, const QString& symbol, const QString& side) {
    for (int r = 1; r < view->TradeSumGrid->RowCount(); ++r)
        if (view->TradeSumGrid->Cells(0, r) == symbol && view->TradeSumGrid->Cells(1, r) == side)
            return QString(view->TradeSumGrid->Cells(2, r)).remove(u',').toDouble();
    return 0;
}

class TradeSummaryDemoTest : public kx2startup::DemoStartUpTest {};

// The internet client's summary of its own account takes a buy it places in its order
// ticket once the order fills.
TEST_F(TradeSummaryDemoTest, TheInternetClientsSummaryFollowsItsOwnFill) {
    prepare("i");
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    kx2startup::answerLogin();
    auto agreed = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(agreed);
    QString failure, shown, shownAfter;
    double before = -1, after = -1;
    bool lockOffered = true;
    kx2startup::onceReadyToTrade(
        "i", [] { return QStringLiteral("DEMO"); },
        [&](TFormMain* form) {
            TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Trade Summary");
            auto* prototype = function ? dynamic_cast<TKx2TradeSummaryFrm*>(function->GetFunctionFrame()) : nullptr;
            if (!prototype || !prototype->GetIsVisible()) {
                failure = QStringLiteral("no Trade Summary offered");
                return;
            }
            std::unique_ptr<TKx2TradeSummaryFrm> view(static_cast<TKx2TradeSummaryFrm*>(prototype->Clone()));
            view->resize(600, 400);
            view->show();
            shown = view->Account();
            kx2test::waitUntil([&] { return !view->TradeSumGrid->Cells(0, 1).isEmpty(); }, 10000);
            // The client's own account only: neither typed over nor locked.
            lockOffered = view->cbAcct->isEnabled() || view->editAccount->isEnabled();
            before = summaryQty(view.get(), QStringLiteral("00005"), QStringLiteral("Buy"));
            kx2startup::renderIfAsked(view.get(), QStringLiteral("tradesummary-i-before"));
            auto* ticket = kx2startup::openFromOrderMenu<TKx2OrderEntryFrm>(form, QStringLiteral("Order Entry"), failure);
            if (!ticket)
                return;
            for (QWidget* edit : {static_cast<QWidget*>(ticket->eSymbol->lineEdit()), static_cast<QWidget*>(ticket->ePrice),
                                  static_cast<QWidget*>(ticket->eQty)}) {
                if (auto* line = qobject_cast<QLineEdit*>(edit))
                    line->clear();
                edit->setFocus();
                QTest::keyClicks(edit, edit == ticket->eQty ? QStringLiteral("2000")
                                       : edit == ticket->ePrice ? QStringLiteral("61.5")
                                                                : QStringLiteral("00005"));
            }
            QTest::mouseClick(ticket->bBuy, Qt::LeftButton);
            kx2test::waitUntil([&] { return summaryQty(view.get(), QStringLiteral("00005"), QStringLiteral("Buy")) >= before + 2000; },
                               15000);
            after = summaryQty(view.get(), QStringLiteral("00005"), QStringLiteral("Buy"));
            shownAfter = view->Account();
            kx2startup::renderIfAsked(view.get(), QStringLiteral("tradesummary-i-after"));
        },
        failure);
    EXPECT_EQ(Kx2StartUp(), 0);
    *agreed = true;
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(shown, QStringLiteral("DEMO"));
    EXPECT_FALSE(lockOffered);
    EXPECT_EQ(after, before + 2000);
    EXPECT_EQ(shownAfter, QStringLiteral("DEMO"));
}

INSTANTIATE_TEST_SUITE_P(Modes, PositionCallDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             const std::string mode(info.param);
                             return mode.empty() ? std::string("Desk") : mode == "i" ? std::string("IMode") : std::string("AEMode");
                         });

}  // namespace
