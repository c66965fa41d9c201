// The desk supervisor ("super") loads orders by the account picked: the Order menu's
// "Order Book" is the selected-account book, holding the selected account's orders alone and
// following the next selection. The supervisor's session runs in a program of its own, as a
// supervisor logs in: a process that held another user's order list before would keep it.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DialogAnswerer.h"
#include "FormChild.h"
#include "GlobalSelection.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainForm.h"
#include "Kx2ModelSet.h"
#include "Kx2OrderBookView4SA.h"
#include "OrderBookContainer.h"
#include "OrderBookFlyTreeView4SA.h"
#include "Kx2ApplicationProfile.h"
#include "UserConfigMgr.h"
#include "rtClock.h"
#include "zubOrderBaseModel.h"

#include <QAction>
#include <QDir>
#include <QMap>
#include <QMenu>

#include <cstdio>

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
    bool ended = false;
    const QByteArray output = kx2startup::runChildProgram(QStringLiteral("SupervisorDeskChild.*"),
                                                          QStringLiteral("KX2_SUPERVISOR_CHILD"),
                                                          day.dir.path(), &ended);
    EXPECT_TRUE(ended) << output.right(3000).toStdString();
    QMap<QString, QString> seen;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("supervisor "))
            if (const qsizetype eq = line.indexOf('='); eq > 0)
                seen[QString::fromUtf8(line.mid(11, eq - 11))] = QString::fromUtf8(line.mid(eq + 1)).trimmed();
    // Opened on no account, the book is empty; A1 then A2 each show their own orders only.
    EXPECT_EQ(seen.value("opened"), "yes") << output.right(3000).toStdString();
    EXPECT_EQ(seen.value("before"), "0");
    EXPECT_GT(seen.value("A1 count").toInt(), 0);
    EXPECT_EQ(seen.value("A1 accounts"), "A1");
    EXPECT_GT(seen.value("A2 count").toInt(), 0);
    EXPECT_EQ(seen.value("A2 accounts"), "A2");
}

// The supervisor's program of the test above, on the folder and servers of its parent.
TEST(SupervisorDeskChild, PicksA1ThenA2) {
    const QString folder = qEnvironmentVariable("KX2_SUPERVISOR_CHILD");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by SupervisorDeskTest";
    QDir::setCurrent(folder);
    TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(folder + "/user"));
    TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
    rt::Clock::setExchangeTime(QTime(10, 30));
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    kx2startup::answerLogin({}, QStringLiteral("super"));
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    bool opened = false;
    int before = -1, a1Count = 0, a2Count = 0;
    QStringList a1Accounts, a2Accounts;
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
                    // Its caption box taken as a user who gives no caption.
                    TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = true;
                    item->trigger();
                    TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = false;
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
            shownAccounts(book, list, &before);
            TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
            return false;
        }
        if (a1Count == 0) {
            a1Accounts = shownAccounts(book, list, &a1Count);
            if (a1Count > 0)
                TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A2"));
            return false;
        }
        a2Accounts = shownAccounts(book, list, &a2Count);
        if (a2Count == 0 || a2Accounts.contains(QStringLiteral("A1")))
            return false;
        form->close();
        return true;
    });
    Kx2StartUp();
    std::printf("supervisor opened=%s\nsupervisor before=%d\nsupervisor A1 count=%d\nsupervisor A1 accounts=%s\n"
                "supervisor A2 count=%d\nsupervisor A2 accounts=%s\n",
                opened ? "yes" : "no", before, a1Count, qPrintable(a1Accounts.join(u',')), a2Count,
                qPrintable(a2Accounts.join(u',')));
    std::fflush(nullptr);
}

}  // namespace
