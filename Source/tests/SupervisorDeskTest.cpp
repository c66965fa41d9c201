// The desk supervisor ("super") loads orders by the account picked: the Order menu's
// "Order Book" is the selected-account book, empty until an account is selected and then
// holding that account's orders alone, following the next selection.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DialogAnswerer.h"
#include "FormChild.h"
#include "GlobalSelection.h"
#include "Kx2MainForm.h"
#include "Kx2ModelSet.h"
#include "Kx2OrderBookView4SA.h"
#include "OrderBookContainer.h"
#include "OrderBookFlyTreeView4SA.h"
#include "zubOrderBaseModel.h"

#include <QAction>
#include <QMenu>

namespace {

class SupervisorDeskTest : public kx2startup::DemoStartUpTest {};

// The accounts of the orders the SA book shows (each once) and how many it shows.
QStringList shownAccounts(TOrderBookFlyTreeView* book, TZUBOrderBaseList* list, int* count) {
    QStringList accounts;
    *count = 0;
    for (int i = 0; list && i < list->getOrderCount(); ++i) {
        TzubOrder* order = list->getOrderByIndex(i);
        TOrderBookNode* node = book->FindOrderNode(order->zubOrderNo);
        if (!node || node->Hidden)
            continue;
        ++*count;
        if (!accounts.contains(order->account))
            accounts << order->account;
    }
    return accounts;
}

TEST_F(SupervisorDeskTest, TheSelectedAccountBookFollowsTheSelection) {
    prepare(QByteArray());
    ASSERT_TRUE(addDeskDatabase());
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    kx2startup::answerLogin({}, QStringLiteral("super"));
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    bool opened = false;
    int before = -1;
    QStringList a1Accounts, a2Accounts;
    int a1Count = 0, a2Count = 0;
    QString state;
    kx2startup::every(20, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        if (QDateTime::currentMSecsSinceEpoch() - started > 60000) {
            if (form)
                form->close();
            return true;
        }
        if (!form || !form->DesktopLoaded() || (form->ModelSet() && !form->ModelSet()->Built()))
            return false;
        TKx2OrderBookFrm4SA* view = nullptr;
        for (TFormChild* host : form->HostWindows())
            if (auto* v = qobject_cast<TKx2OrderBookFrm4SA*>(host->Frame()))
                view = v;
        if (!view) {
            if (opened)
                return false;
            for (QAction* item : form->TopMenu(QStringLiteral("MenuOrder"))->actions())
                if (item->isVisible() && item->text().remove(u'&') == QLatin1String("Order Book")) {
                    opened = true;
                    item->trigger();
                    return false;
                }
            form->close();
            return true;
        }
        auto* book = qobject_cast<TOrderBookFlyTreeView4SA*>(view->Container()->CurrentView());
        if (!book)
            return false;
        TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
        if (before < 0) {
            QStringList none = shownAccounts(book, list, &before);
            TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
            return false;
        }
        if (a1Count == 0) {
            a1Accounts = shownAccounts(book, list, &a1Count);
            state = QStringLiteral("A1: %1 orders of %2").arg(a1Count).arg(a1Accounts.join(u','));
            if (a1Count == 0)
                return false;
            TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A2"));
            return false;
        }
        a2Accounts = shownAccounts(book, list, &a2Count);
        state += QStringLiteral("; A2: %1 orders of %2").arg(a2Count).arg(a2Accounts.join(u','));
        if (a2Count == 0)
            return false;
        form->close();
        return true;
    });
    Kx2StartUp();
    EXPECT_TRUE(opened);
    EXPECT_EQ(before, 0) << state.toStdString();
    EXPECT_GT(a1Count, 0) << state.toStdString();
    EXPECT_EQ(a1Accounts, QStringList{"A1"}) << state.toStdString();
    EXPECT_EQ(a2Accounts, QStringList{"A2"}) << state.toStdString();
}

}  // namespace
