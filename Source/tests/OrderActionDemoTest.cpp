// Actions by code in the running program of each mode against the demo day's order server:
// the code's line goes out and the order's new state comes back in the order list.

#include "Kx2StartUp.h"
#include "TradingDay.h"
#include "AccountModel.h"
#include "DemoStartUpTest.h"
#include "DialogAnswerer.h"
#include "DemoTickets.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "Kx2BaseSessionModel.h"
#include "LogCapture.h"
#include "OrderActionControl.h"
#include "WaitUntil.h"
#include "orderITS.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <memory>
#include <vector>

namespace {

class OrderActionDemoTest : public kx2startup::DemoStartUpTest,
                            public ::testing::WithParamInterface<const char*> {};

TzubOrder* byRef(TZUBOrderBaseList* list, const QString& ref) {
    for (int i = 0; list && i < list->getOrderCount(); ++i)
        if (list->getOrderByIndex(i)->ExtraAttr(QStringLiteral("ORDERREF")) == ref)
            return list->getOrderByIndex(i);
    return nullptr;
}

// A buy of 00005 on SEHK below the market, so that it rests.
std::unique_ptr<TzubOrder> restingBuy(const QString& account, double qty, double price) {
    auto o = std::make_unique<TzubOrder>();
    o->symbol = QStringLiteral("00005");
    o->account = account;
    o->exchange = QStringLiteral("SEHK");
    o->side = 0;
    o->qty = qty;
    o->price = price;
    o->currency = QStringLiteral("HKD");
    return o;
}

TEST_P(OrderActionDemoTest, ActionsByCodeMoveAnOrderOfTheDemoUser) {
    prepare(GetParam());
    kx2test::LogCapture log;
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    kx2startup::answerLogin();
    auto agreed = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(agreed);
    bool finished = false;
    bool running = false;
    QString failure = QStringLiteral("the program never came up");
    QList<int> states;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    kx2startup::every(20, [&] {
        if (running)
            return false;
        TFormMain* form = kx2startup::visibleMainForm();
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        const bool timedOut = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        // The internet and AE clients send once their order-server session is verified.
        orderITS* its = orderITS::GetInstance();
        const bool session = GetParam()[0] == 0 || (its && its->Verified && its->DataReady);
        if (!(form && form->DesktopLoaded() && service && service->Connected && service->OrderList &&
              session)) {
            if (timedOut) {
                finished = true;
                if (form)
                    form->close();
            }
            return timedOut;
        }
        running = true;
        failure.clear();
        TZUBOrderBaseList* list = service->OrderList;
        // The internet client's account is its user.
        const QString account = GetParam()[0] == 'i' ? TKx2BaseSessionModel::GetInstance()->GetLoginID()
                                                    : QStringLiteral("A1");
        {
            // The accounts arrive on their own feed after the order session is up.
            if (!kx2test::waitUntil(
                    [&] {
                        TAccountModel* accounts = TAccountModel::GetInstance();
                        return accounts && accounts->CanAccessAccount(account);
                    },
                    10000))
                failure = QStringLiteral("account %1 never arrived").arg(account);
            const auto o = restingBuy(account, 1000, 50);
            if (failure.isEmpty() && !service->SendAddOrder(nullptr, o.get()))
                failure = QStringLiteral("the order for %1 was not sent: %2\n%3")
                              .arg(account, service->LastActionRefusal,
                                   log.texts().mid(log.texts().size() - 6).join(u'\n'));
            const QString ref = service->LastOrderRef;
            if (failure.isEmpty() &&
                !kx2test::waitUntil([&] { return byRef(list, ref) && byRef(list, ref)->status == 1; },
                                    10000))
                failure = QStringLiteral("the order never came back working");
            // An inactive order goes back to work by its approval (10), which sends the
            // activate line; an internet client, who approves nothing, cancels it. Each new
            // state offers the next step's code.
            struct Step {
                int code;
                const char* line;
                int status;
                int next;
            };
            const std::vector<Step> steps =
                GetParam()[0] == 'i'
                    ? std::vector<Step>{{1, "change|", 5, 7}, {7, "cancel|", 4, -1}}
                    : std::vector<Step>{{1, "change|", 5, 10}, {10, "activate|", 1, 1}, {7, "cancel|", 4, -1}};
            for (const Step& step : steps) {
                if (!failure.isEmpty())
                    break;
                const int code = step.code;
                const int status = step.status;
                const qsizetype before = day.orders->commands().size();
                service->ExecuteOrderAction(nullptr, byRef(list, ref), code);
                const auto sent = [&] {
                    for (qsizetype i = before; i < day.orders->commands().size(); ++i)
                        if (day.orders->commands().at(i).startsWith(step.line))
                            return true;
                    return false;
                };
                if (!service->LastActionRefusal.isEmpty())
                    failure = service->LastActionRefusal;
                else if (!kx2test::waitUntil(sent, 10000))
                    failure = QStringLiteral("code %1 sent no %2 line").arg(code).arg(QLatin1String(step.line));
                else if (!kx2test::waitUntil([&] { return byRef(list, ref)->status == status; },
                                             10000))
                    failure = QStringLiteral("code %1 left status %2")
                                  .arg(code)
                                  .arg(byRef(list, ref)->status);
                else if (step.next >= 0 && !service->GetOrderActions(nullptr, byRef(list, ref)).contains(step.next))
                    failure = QStringLiteral("status %1 does not offer code %2").arg(status).arg(step.next);
                else
                    states << status;
            }
        }
        finished = true;
        form->close();
        return true;
    });
    EXPECT_EQ(Kx2StartUp(), 0);
    *agreed = true;
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(states, GetParam()[0] == 'i' ? QList<int>({5, 4}) : QList<int>({5, 1, 4}));
}

INSTANTIATE_TEST_SUITE_P(Modes, OrderActionDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             const std::string m = info.param;
                             return m.empty() ? std::string("Desk") : m == "i" ? "iMode" : "AEMode";
                         });

// The demo user's limits for HSI futures in each mode: the rule row allows 20 lots, the user's
// own maximum (User Preference, Order Entries) 10, and the smaller holds: 11 lots at the market
// are refused with the maximum's words and never reach the order server; 10 lots go out.
TEST_P(OrderActionDemoTest, TheDemoLotSizeRuleRefusesAnOversizedFuturesOrder) {
    prepare(GetParam());
    kx2startup::AnsweredLogin login;
    QString failure;
    bool refused = false, sent = false;
    const std::string mode = GetParam();
    const auto account = [mode] {
        return mode == "i" ? TKx2BaseSessionModel::GetInstance()->GetLoginID() : QStringLiteral("A1");
    };
    kx2startup::onceReadyToTrade(mode, account, [&](TFormMain*) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        TsubItem* hsi = TsubMgr::last() ? TsubMgr::last()->symbolOf(QStringLiteral("HSIZ4")) : nullptr;
        double last = 0;
        if (!hsi || !kx2test::waitUntil([&] { return rt::TryStrToFloat(hsi->getValue(3), last) && last > 0; }, 10000)) {
            failure = QStringLiteral("HSIZ4 has no price");
            return;
        }
        const auto order = [&](double lots) {
            auto o = std::make_unique<TzubOrder>();
            o->symbol = QStringLiteral("HSIZ4");
            o->account = account();
            o->exchange = QStringLiteral("HKFE");
            o->side = 0;
            o->qty = lots;
            o->price = last;
            o->currency = QStringLiteral("HKD");
            return o;
        };
        const auto addLines = [&](const QByteArray& lots) {
            int n = 0;
            for (const QByteArray& line : day.orders->commands())
                if (line.startsWith("add|") && line.contains("|HSIZ4|") &&
                    line.contains("|4|" + lots + "|"))
                    ++n;
            return n;
        };
        const auto big = order(11);
        refused = !service->DoPlaceOrder(nullptr, big.get()) &&
                  login.questions().contains(
                      QStringLiteral("Order size for [HSIZ4] is over the max quantity 10, order is rejected."));
        const auto fits = order(10);
        sent = service->DoPlaceOrder(nullptr, fits.get()) &&
               kx2test::waitUntil([&] { return addLines("10") > 0; }, 10000);
        if (addLines("11") != 0)
            failure = QStringLiteral("the 11-lot order reached the order server");
        if (!sent)
            failure += service->LastActionRefusal + u' ' + login.questions();
    }, failure);
    EXPECT_EQ(Kx2StartUp(), 0);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(refused) << login.questions().toStdString();
    EXPECT_TRUE(sent);
}

TzubOrder* byNumber(TZUBOrderBaseList* list, const QString& no) {
    for (int i = 0; list && i < list->getOrderCount(); ++i)
        if (list->getOrderByIndex(i)->zubOrderNo == no)
            return list->getOrderByIndex(i);
    return nullptr;
}

class DeskActionsDay : public kx2day::TradingDayTest {};

// The actions on many orders and the approvals of each mode over its own link to the order
// server: two working orders cancelled after one question, a credit reset that reaches the
// risk server, and an order waiting for two approvals approved by its approval ids.
TEST_P(DeskActionsDay, CancelAllCreditResetAndApprovalReachTheServer) {
    prepareDay();
    kx2test::LogCapture log;
    QStringList asked;
    kx2test::DialogAnswerer dialogs([&asked](const rt::DialogRequest& request) {
        asked << request.text;
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    runDay([&](TFormMain*) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        TZUBOrderBaseList* list = service->OrderList;
        // The internet client's account is its user.
        const QString account = mode() == "i" ? QStringLiteral("DEMO") : QStringLiteral("A1");
        // The accounts arrive on their own feed after the model set is made.
        ASSERT_TRUE(kx2test::waitUntil(
            [&] {
                TAccountModel* accounts = TAccountModel::GetInstance();
                return accounts && accounts->CanAccessAccount(account);
            },
            10000))
            << "account " << account.toStdString() << " never arrived";
        QStringList placed;
        for (double price : {50.0, 50.5}) {
            const auto o = restingBuy(account, 400, price);
            ASSERT_TRUE(service->SendAddOrder(nullptr, o.get()))
                << "the order at " << price << " was not sent: " << asked.join(QLatin1String(" / ")).toStdString()
                << service->LastActionRefusal.toStdString() << log.texts().mid(log.texts().size() - 8).join(u'\n').toStdString();
            const QString ref = service->LastOrderRef;
            ASSERT_TRUE(kx2test::waitUntil([&] { return byRef(list, ref) && byRef(list, ref)->status == 1; }, 15000))
                << "the order at " << price << " never came back working";
            placed << byRef(list, ref)->zubOrderNo;
        }
        asked.clear();
        const qsizetype commandsBefore = day.orders->commands().size();
        ASSERT_TRUE(service->CancelAllOrders(nullptr, placed)) << service->LastActionRefusal.toStdString();
        EXPECT_EQ(asked.size(), 1) << asked.join(QLatin1String(" / ")).toStdString();
        for (const QString& no : placed)
            EXPECT_TRUE(kx2test::waitUntil([&] { return byNumber(list, no)->status == 4; }, 10000))
                << no.toStdString() << " left at status " << byNumber(list, no)->status;
        int cancels = 0;
        const QList<QByteArray> commands = day.orders->commands();
        for (qsizetype i = commandsBefore; i < commands.size(); ++i)
            cancels += commands.at(i).contains("cancel|");
        EXPECT_EQ(cancels, 2);

        const QString reset = QStringLiteral("set|ACBAL|TL=600000|ORD|10|") + account + u'|';
        EXPECT_TRUE(service->SendRiskCommand(nullptr, reset));
        EXPECT_TRUE(kx2test::waitUntil(
            [&] {
                for (const QByteArray& line : day.orders->riskCommands())
                    if (line.startsWith("set|ACBAL|TL=600000|ORD|") && line.contains("|10|" + account.toLatin1() + "|"))
                        return true;
                return false;
            },
            10000))
            << "the credit reset never reached the risk server";

        // The demo's order waiting for two approvals: both of its approval ids are signed. The
        // approval records come on the desk's order feed; the internet client's and the
        // executive's order lists take orders and their approval lists, not approval records,
        // so they have no approval id to sign.
        if (!desk())
            return;
        TzubOrder* waiting = byNumber(list, QStringLiteral("OC8"));
        ASSERT_NE(waiting, nullptr) << "the demo's order waiting for approval is not listed";
        auto previous = service->OnMultipleApproval;
        service->OnMultipleApproval = [](TzubOrder*, bool, QString& ids, QString&) {
            ids = QStringLiteral("APC1:APC2");
            return true;
        };
        EXPECT_TRUE(service->ApproveByApprovalId(waiting));
        service->OnMultipleApproval = previous;
        EXPECT_TRUE(kx2test::waitUntil([&] { return byNumber(list, QStringLiteral("OC8"))->status == 1; }, 10000))
            << "OC8 left at status " << byNumber(list, QStringLiteral("OC8"))->status;
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, DeskActionsDay, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             const std::string m = info.param;
                             return m.empty() ? std::string("Desk") : m == "i" ? "iMode" : "AEMode";
                         });

}  // namespace
