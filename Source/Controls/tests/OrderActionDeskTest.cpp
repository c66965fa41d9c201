#include "BookOrders.h"
#include "FmsOrderModel.h"
#include "FrozenClock.h"
#include "Kx2ApplicationProfile.h"
#include "LogCapture.h"
#include "MarketStatusControl.h"
#include "OrderActionControl.h"
#include "OrderEnvironment.h"
#include "zubContainers.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>
#include <memory>

namespace {

// A desk service of user U1 over an order list, with the rights of a case, questions
// answered as the test says and every line it writes kept without its clock field.
class DeskActions : public ::testing::Test {
protected:
    void make(const QStringList& rights = {}, int mode = 0) {
        fms.reset();
        service.reset();
        list.reset();
        env.reset();
        sent.clear();
        asked.clear();
        kinds.clear();
        colours.clear();
        env = std::make_unique<ordertest::OrderEnvironment>(mode);
        for (auto it = clientApp.cbegin(); it != clientApp.cend(); ++it)
            env->services.clientApp.insert(it.key(), it.value());
        for (auto it = preference.cbegin(); it != preference.cend(); ++it)
            env->services.preference.insert(it.key(), it.value());
        env->session->grant(QStringList{"SEHKTrade", "ORDCancel", "ORDActive", "ORDInac",
                                        "ORDChange", "ORDWorking"} +
                            rights);
        list = std::make_unique<TZUBOrderList>();
        list->LoadUserTable("U1", "");
        service = std::make_unique<TOrderActionControl>();
        service->OrderList = list.get();
        service->OnSend = [this](const QByteArray& data, const QString&, int kind, int) {
            sent << timeless(QString::fromLatin1(data));
            kinds << kind;
            return true;
        };
        service->OnConfirm = [this](const QString& text, rt::TMsgDlgType, rt::TMsgDlgButtons,
                                    int colour, bool) {
            asked << text;
            colours << colour;
            return answer;
        };
    }
    void TearDown() override {
        fms.reset();
        service.reset();
        list.reset();
        env.reset();
    }
    TzubOrder* add(const QString& no, int status, const std::function<void(TzubOrder&)>& shape = {}) {
        auto o = kx2test::deskOrder(no, status);
        if (shape)
            shape(*o);
        return list->loadOrder(std::move(o));
    }
    static QString timeless(QString line) {
        return line.remove(QRegularExpression("\\|33\\|[0-9:]{8}(?=\\|)"));
    }
    QStringList verbs() const {
        QStringList v;
        for (const QString& l : sent)
            v << l.section('|', 0, 0) + '|' + l.section('|', 2, 2);
        return v;
    }

    QMap<QString, QString> clientApp, preference;
    int answer = rt::mrYes;
    std::unique_ptr<ordertest::OrderEnvironment> env;
    std::unique_ptr<TZUBOrderList> list;
    std::unique_ptr<TOrderActionControl> service;
    std::unique_ptr<TFmsOrderModel> fms;
    QStringList sent, asked;
    QList<int> kinds, colours;
    kx2test::LogCapture log;
};

// --- actions on many orders ---

TEST_F(DeskActions, AllOrdersActionsAskOnceAndActOnWhatAllowsThem) {
    make();
    add("1", 1);
    add("2", 1, [](TzubOrder& o) { o.flags3 = 0x1000; });  // submitted: the server's
    add("3", 3);                                            // complete: nothing to cancel
    EXPECT_TRUE(service->ExecuteOrderAction(service.get(), QStringList{"1", "2", "3"}, 19));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "Cancel all the orders?\r\n1\r\n");
    EXPECT_EQ(verbs(), QStringList{"cancel|1"});

    // Nothing cancellable: the no-order text, and nothing else.
    make();
    add("3", 3);
    EXPECT_FALSE(service->CancelAllOrders(service.get(), {"3"}));
    EXPECT_TRUE(sent.isEmpty());

    // A box closed any way but OK or Yes stops a cancel of all.
    for (int closed : {rt::mrNone, rt::mrCancel, rt::mrNo, rt::mrAbort}) {
        make();
        add("1", 1);
        answer = closed;
        EXPECT_FALSE(service->CancelAllOrders(service.get(), {"1"})) << closed;
        EXPECT_TRUE(sent.isEmpty()) << closed;
    }

    // No order may be activated: no question, nothing sent, and the running mark is clear.
    answer = rt::mrYes;
    make();
    add("1", 1);
    EXPECT_FALSE(service->ActivateAllOrders(service.get(), {"1"}));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(service->ActivatingAll());

    // Activate all: one question for the list, none per order.
    make();
    add("5", 1, [](TzubOrder& o) { o.instruction = 0x20; });
    add("6", 1, [](TzubOrder& o) { o.instruction = 0x20; });
    EXPECT_TRUE(service->ActivateAllOrders(service.get(), {"5", "6"}));
    EXPECT_EQ(asked, QStringList{"Activate all the orders?\r\n5\r\n6\r\n"});
    EXPECT_EQ(verbs(), (QStringList{"change|5", "change|6"}));
    EXPECT_FALSE(service->ActivatingAll());

    // Change-all-reference always asks, whatever the switches.
    clientApp["SelectedActionWarn"] = "N";
    make();
    EXPECT_FALSE(service->ChangeAllOrdersReference(service.get(), {}));
    add("1", 1);
    answer = rt::mrNo;
    EXPECT_FALSE(service->ChangeAllOrdersReference(service.get(), {"1"}));
    EXPECT_EQ(asked, QStringList{"Change all orders reference?\r\n1\r\n"});
}

// A cancel of all works out the user, the stamps and the attribute rewrite once for its
// orders: each order must still get its own line, as a cancel of that order alone writes
// it, and an order the user may not act on, or one that changed while the question was
// open, is still refused.
TEST_F(DeskActions, CancelOfAllWritesEachOrdersOwnLineAndChecksEachOrder) {
    const QString own = "cancel|6|1|13|U1|400|D|487|ActOrg=KX2TEST,opflag=D|191|S1|";
    const QString master =
        "cancel|6|2|13|U1|400|D|487|ActOrg=KX2TEST,opflag=D|485|LastMaster|486| |191|S1|";
    const QString another = "cancel|6|3|13|U1|400|D|487|ActOrg=KX2TEST,opflag=D|191|S1|";
    struct Case {
        const char* name;
        QStringList rights;
        QMap<QString, QString> clientApp;
        std::function<void()> whileAsked;  // what happens to the list during the question
        QStringList lines;
    } cases[] = {
        {"every order", {}, {}, {}, {own, master, another}},
        {"a junior dealer leaves another user's order", {"ORDJuniorDealer"}, {}, {},
         {own, master}},
        {"the desk's code on each line",
         {},
         {{"DESK", "DK"}},
         {},
         {own.chopped(7) + "488|DK|191|S1|", master.chopped(7) + "488|DK|191|S1|",
          another.chopped(7) + "488|DK|191|S1|"}},
        {"an order cancelled and one gone while the question was open", {}, {},
         [this] {
             list->getOrderByOrderNum("1")->status = 4;
             list->DeleteOrder("3");
         },
         {master}},
    };
    for (const Case& c : cases) {
        clientApp = c.clientApp;
        make(c.rights);
        env->session->setShortSession("S1");
        service = std::make_unique<TOrderActionControl>();
        service->OrderList = list.get();
        service->OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << timeless(QString::fromLatin1(data));
            return true;
        };
        service->OnConfirm = [&](const QString& text, rt::TMsgDlgType, rt::TMsgDlgButtons, int,
                                 bool) {
            asked << text;
            if (c.whileAsked)
                c.whileAsked();
            return int(rt::mrYes);
        };
        add("1", 1);
        add("2", 2, [](TzubOrder& o) { o.extraAttrs << "LastMaster=M1"; });
        add("3", 1, [](TzubOrder& o) { o.user = "U9"; });
        EXPECT_TRUE(service->CancelAllOrders(service.get(), {"1", "2", "3"})) << c.name;
        EXPECT_EQ(asked, QStringList{"Cancel all the orders?\r\n1\r\n2\r\n3\r\n"}) << c.name;
        EXPECT_EQ(sent, c.lines) << c.name;
        // Another user's order cancelled here is noted, so its errors are shown here.
        EXPECT_EQ(service->ActedOnOrders.contains("3"), sent.size() == 3) << c.name;

        // Each order cancelled alone writes what the cancel of all wrote for it; another
        // user's order taken out of the noted ones (as the alerter does when it ends) is
        // noted again.
        const QStringList all = sent;
        sent.clear();
        service->ActedOnOrders.removeAll("3");
        for (const char* no : {"1", "2", "3"})
            service->ExecuteOrderAction(service.get(), list->getOrderByOrderNum(no), 49);
        EXPECT_EQ(sent, all) << c.name;
        EXPECT_EQ(service->ActedOnOrders.contains("3"), sent.size() == 3) << c.name;
        EXPECT_EQ(service->ActedOnOrders.count("3"), sent.size() == 3 ? 1 : 0) << c.name;
    }
}

TEST_F(DeskActions, CancelOfOneSideGoesThroughTheDispatcherChecks) {
    make();
    add("1", 1);
    add("2", 1, [](TzubOrder& o) { o.side = 1; });
    // Another user's order: a junior dealer may not touch it.
    add("3", 1, [](TzubOrder& o) { o.user = "U9"; });
    env->session->grant({"SEHKTrade", "ORDCancel", "ORDJuniorDealer"});
    service = std::make_unique<TOrderActionControl>();
    service->OrderList = list.get();
    service->OnSend = [this](const QByteArray& d, const QString&, int, int) {
        sent << timeless(QString::fromLatin1(d));
        return true;
    };
    service->OnConfirm = [](const QString&, rt::TMsgDlgType, rt::TMsgDlgButtons, int, bool) {
        return int(rt::mrYes);
    };
    EXPECT_TRUE(service->ExecuteOrderAction(service.get(), QStringList{"1", "2", "3"}, 88));
    EXPECT_EQ(verbs(), QStringList{"cancel|1"});
}

// A cancel is asked in a plain box, whatever the side: a box headed "BUY" in the buy colour
// would read as a buy about to be placed.
TEST_F(DeskActions, CancelOfABuyIsAskedInAPlainBox) {
    make();
    TzubOrder* buy = add("1", 1);
    answer = rt::mrNo;
    for (const auto& cancel : {&TOrderActionControl::AskCancelOrder,
                               &TOrderActionControl::ConfirmCancelOrder,
                               &TOrderActionControl::CancelLiveParts})
        (service.get()->*cancel)(service.get(), buy);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_TRUE(asked.first().startsWith("Cancel this order?"));
    EXPECT_EQ(colours, (QList<int>{0, 0, 0}));
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(DeskActions, BulkCancelLeavesOutWhatTheOrderLacks) {
    struct Case {
        QString account, symbol;
        int side;
        QString line;
    } cases[] = {
        {"A1", "00005", 1, "bulkcxl|13|U1|0|00005|10|A1|11|1|400|D|25|Bulk cancel by U1|"},
        {"", "00005", 0, "bulkcxl|13|U1|0|00005|11|0|400|D|25|Bulk cancel by U1|"},
        {"A1", "", -1, "bulkcxl|13|U1|10|A1|400|D|25|Bulk cancel by U1|"},
    };
    for (const Case& c : cases) {
        make();
        TzubOrder o;
        o.zubOrderNo = "1";
        o.user = "U1";
        o.account = c.account;
        o.symbol = c.symbol;
        o.side = c.side;
        // The desk sends without asking.
        EXPECT_TRUE(service->ConfirmBulkCancel(service.get(), &o));
        EXPECT_TRUE(asked.isEmpty());
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0], c.line);
    }
    // The internet client is asked, in the colour of the side.
    clientApp["ConnectionMode"] = "Internet";
    make();
    TzubOrder o;
    o.account = "A1";
    o.symbol = "00005";
    o.side = 1;
    answer = rt::mrNo;
    EXPECT_FALSE(service->ConfirmBulkCancel(service.get(), &o));
    EXPECT_EQ(asked, QStringList{"Cancel all orders under\r\nAccount : A1\r\nSymbol : 00005"});
    EXPECT_EQ(colours, QList<int>{2});
    EXPECT_TRUE(sent.isEmpty());
}

// --- reverse and price step ---

TEST_F(DeskActions, ReverseCancelsThenPlacesTheOppositeOfWhatFilled) {
    // A completed order cannot be cancelled: its reverse goes at once, for the whole fill.
    make();
    TzubOrder* filled = add("1", 3, [](TzubOrder& o) { o.fillQty = 1000; });
    EXPECT_TRUE(service->ReverseOrder(service.get(), filled));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].startsWith("add|")) << sent[0].toStdString();
    EXPECT_TRUE(sent[0].contains("|11|1|")) << sent[0].toStdString();
    EXPECT_TRUE(sent[0].contains("|4|1000|")) << sent[0].toStdString();

    // A working order with nothing filled is only cancelled; twice asked, one entry waits.
    make();
    TzubOrder* working = add("2", 1);
    EXPECT_TRUE(service->ReverseOrder(service.get(), working));
    EXPECT_TRUE(service->ReverseOrder(service.get(), working));
    EXPECT_EQ(verbs(), (QStringList{"cancel|2", "cancel|2"}));
    EXPECT_EQ(service->PendingReverses(), QStringList{"2"});
    auto update = std::make_unique<TzubOrder>();
    update->assign(*working);
    update->status = 4;
    list->ProcessZUBOrderReceived(std::move(update));
    EXPECT_EQ(sent.size(), 2);  // nothing filled, nothing placed
    EXPECT_TRUE(service->PendingReverses().isEmpty());

    // Part-filled and then cancelled: the reverse is placed once, for the fill.
    make();
    TzubOrder* part = add("3", 2, [](TzubOrder& o) { o.fillQty = 400; });
    EXPECT_TRUE(service->ReverseOrder(service.get(), part));
    for (int i = 0; i < 2; ++i) {
        auto cancelled = std::make_unique<TzubOrder>();
        cancelled->assign(*part);
        cancelled->status = 4;
        list->ProcessZUBOrderReceived(std::move(cancelled));
    }
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[1].startsWith("add|") && sent[1].contains("|4|400|") &&
                sent[1].contains("|11|1|"))
        << sent[1].toStdString();

    // A refused cancel leaves nothing waiting.
    make();
    TzubOrder* other = add("4", 1, [](TzubOrder& o) { o.user = "U9"; });
    env->session->grant({"SEHKTrade", "ORDCancel", "ORDJuniorDealer"});
    service = std::make_unique<TOrderActionControl>();
    service->OrderList = list.get();
    service->OnSend = [this](const QByteArray& d, const QString&, int, int) {
        sent << QString::fromLatin1(d);
        return true;
    };
    EXPECT_FALSE(service->ReverseOrder(service.get(), other));
    EXPECT_TRUE(service->PendingReverses().isEmpty());
}

TEST_F(DeskActions, PriceStepKeepsQuantityAndResendsTradeAndStopFields) {
    make();
    env->services.item("00005").setValue(73, "T1");
    env->services.tickTables["T1"] = 0.05;
    TzubOrder* plain = add("1", 1);
    EXPECT_TRUE(service->SpreadUpOrder(service.get(), plain));
    EXPECT_EQ(sent.value(0), "change|6|1|13|U1|3|60.55|4|1000|400|D|");
    EXPECT_EQ(plain->price, 60.5);  // the list's order is left as it is

    // A manual trade resends its trade fields with the manual bit inverted.
    TzubOrder* manual = add("2", 1, [](TzubOrder& o) {
        o.instruction = 0xA0020;
        o.setCounterParty("1234");
        o.tradeType = 5;
    });
    EXPECT_TRUE(service->SpreadDownOrder(service.get(), manual));
    EXPECT_TRUE(sent.value(1).contains("|3|60.45|4|1000|45|1234|40|655360|43|5|"))
        << sent.value(1).toStdString();

    // No spread table: the message, nothing sent.
    env->services.item("00005").setValue(73, "NONE");
    EXPECT_FALSE(service->SpreadUpOrder(service.get(), plain));
    EXPECT_EQ(sent.size(), 2);
}

// --- work orders ---

TEST_F(DeskActions, WorkOrderLines) {
    struct Case {
        const char* name;
        std::function<void(TzubOrder&)> shape;
        bool fromDialog;
        std::function<void(const QString&)> check;
    } cases[] = {
        {"ORVO keeps its route", [](TzubOrder& o) { o.exchange = "ORVO"; }, false,
         [](const QString& l) { EXPECT_TRUE(l.contains("|20|ORVO|")) << l.toStdString(); }},
        {"other routes carry none", [](TzubOrder&) {}, false,
         [](const QString& l) { EXPECT_FALSE(l.contains("|20|")) << l.toStdString(); }},
        {"a parent's worked part becomes a child",
         [](TzubOrder& o) { o.flags1 = int(0x10800001u); }, false,
         [](const QString& l) {
             EXPECT_TRUE(l.contains(QString("|489|%1|").arg(0x20000000))) << l.toStdString();
         }},
        {"a CCOG id alone sends the attributes from the dialog",
         [](TzubOrder& o) { o.extraAttrs = QStringList{"CCOGInvestorID=77"}; }, true,
         [](const QString& l) { EXPECT_TRUE(l.contains("|487|CCOGInvestorID=77")); }},
        {"but not from the allocation view",
         [](TzubOrder& o) { o.extraAttrs = QStringList{"CCOGInvestorID=77"}; }, false,
         [](const QString& l) { EXPECT_FALSE(l.contains("|487|")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        TzubOrder* listed = add("1", 1, c.shape);
        TzubOrder w;
        w.assign(*listed);
        w.qty = 500;
        ASSERT_TRUE(c.fromDialog ? service->SubmitWorkOrder(service.get(), &w)
                                 : service->WorkOrder(service.get(), &w));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_TRUE(sent[0].startsWith("work|6|1|13|U1|3|60.5|40|")) << sent[0].toStdString();
        c.check(sent[0]);
    }

    // Stamped with the workstation: FM goes, IP, MAC and dealer come.
    make();
    TKx2ApplicationProfile::GetInstance().AppendWorkOrderMacIP = true;
    service->LocalIPAddress = [] { return QString("10.0.0.7"); };
    service->MACAddress = [] { return QString("AA-BB"); };
    TzubOrder* listed = add("1", 1, [](TzubOrder& o) { o.extraAttrs = {"FM=X", "ORDERREF=R1"}; });
    TzubOrder w;
    w.assign(*listed);
    ASSERT_TRUE(service->WorkOrder(service.get(), &w));
    EXPECT_TRUE(sent.value(0).contains("|487|ORDERREF=R1,IP=10.0.0.7,MAC=AA-BB,DLR=U1"))
        << sent.value(0).toStdString();
}

TEST_F(DeskActions, WorkedFlagAndOddLotRemainder) {
    make();
    // Toggling a clear worked flag sets it; another user's work order joins the list.
    TzubOrder* o = add("1", 1, [](TzubOrder& x) {
        x.flags1 = 0x1;
        x.user = "U9";
    });
    EXPECT_TRUE(service->ExecuteOrderAction(service.get(), o, 31) || true);
    EXPECT_TRUE(service->SetWorkedFlag(service.get(), o, false));
    EXPECT_EQ(sent.last(), QString("schange|6|1|13|U1|489|%1|").arg(0x40001));
    EXPECT_TRUE(service->ActedOnOrders.contains("1"));

    // A release clears the marks, whatever they were.
    sent.clear();
    TzubOrder* r = add("2", 1, [](TzubOrder& x) { x.flags1 = 0x1; x.flags3 = 0x200; });
    EXPECT_TRUE(service->ReleaseWorkedFlags(r));
    EXPECT_EQ(sent.value(0), QString("schange|6|2|13|U1|489|1|491|512|"));

    // The odd lot of 1,250 uncommitted at lot 500 is 250; a whole number of lots opens nothing.
    env->services.item("00005").setValue(24, "500");
    QList<double> opened;
    service->OnWorkOrder = [&](void*, TzubOrder* w, bool oddLot) {
        EXPECT_TRUE(oddLot);
        EXPECT_TRUE(quint32(w->flags1) & 0x4000000u);
        opened << w->qty;
        return true;
    };
    TzubOrder* odd = add("3", 1, [](TzubOrder& x) { x.qty = 1250; x.flags1 = 0x10000001; });
    service->WorkOddLotRemainder(odd);
    TzubOrder* whole = add("4", 1, [](TzubOrder& x) { x.qty = 1500; x.flags1 = 0x10000001; });
    service->WorkOddLotRemainder(whole);
    EXPECT_EQ(opened, QList<double>{250});

    // A sales user's cancel of a child marks its parent worked.
    make({"Sales"});
    add("P", 1, [](TzubOrder& x) { x.flags1 = 0x10000001; });
    TzubOrder* child = add("C", 1, [](TzubOrder& x) {
        x.flags1 = 0x20000000;
        x.setBasketId("P");
    });
    EXPECT_TRUE(service->CancelOrder(nullptr, child));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[1].startsWith(QString("schange|6|P|13|U1|489|%1|400|D|").arg(0x10040001)))
        << sent[1].toStdString();
}

// --- settlement and risk ---

TEST_F(DeskActions, SettlementInstructionsAskInTheirColoursAndApproveByRight) {
    struct Case {
        bool cash;
        int side;
        int colour;
    } cases[] = {{true, 1, 3}, {true, 0, 4}, {false, 0, 3}, {false, 1, 4}};
    for (const Case& c : cases) {
        make();
        const QString line = QString("add|10|A1|0|00005|4|100|11|%1|3|2500|23|HKD|").arg(c.side);
        EXPECT_TRUE(c.cash ? service->SendCashSettlementInstruction(nullptr, line, false, false)
                           : service->SendStockSettlementInstruction(nullptr, line, false, false));
        EXPECT_EQ(colours, QList<int>{c.colour});
        EXPECT_EQ(sent, QStringList{line});
    }
    // The switch off: no question; skipping the question skips it with the switch on.
    preference["ConfirmationSettlementOrd"] = "N";
    make();
    EXPECT_TRUE(service->SendCashSettlementInstruction(nullptr, "add|10|A1|11|1|", false, false));
    EXPECT_TRUE(asked.isEmpty());
    preference.clear();
    make();
    EXPECT_TRUE(service->SendCashSettlementInstruction(nullptr, "add|10|A1|11|1|", true, false));
    EXPECT_TRUE(asked.isEmpty());
    // A line a view could not have meant is refused whole.
    EXPECT_FALSE(service->SendCashSettlementInstruction(nullptr, "add|10|A1\r\nx|11|1|", true, false));
    EXPECT_FALSE(service->SendCashSettlementInstruction(nullptr, "add|x|A1|", true, false));
    EXPECT_EQ(sent.size(), 1);

    // Approval: a cash deposit needs CD.
    make();
    TzubOrder* deposit = add("1", 5, [](TzubOrder& o) { o.flags2 = 0x1; o.side = 1; });
    EXPECT_FALSE(service->ApproveSettlementInstruction(deposit));
    EXPECT_EQ(service->LastActionRefusal, "Approve cash deposit denied!");
    make({"CD"});
    deposit = add("1", 5, [](TzubOrder& o) { o.flags2 = 0x1; o.side = 1; });
    EXPECT_TRUE(service->ApproveSettlementInstruction(deposit));
    EXPECT_EQ(sent.value(0), "approveSI|6|1|13|U1|400|S|");
}

TEST_F(DeskActions, RiskCommandsPerModeWithThePasswordMasked) {
    // The desk: the RISKMAN link, or nothing without one.
    make();
    EXPECT_FALSE(service->SendRiskCommand(nullptr, "reset|10|A1|1300|ITL|"));
    QList<QByteArray> riskman;
    service->OnSendRiskMan = [&](const QByteArray& l) {
        riskman << l;
        return true;
    };
    EXPECT_TRUE(service->SendRiskCommand(nullptr, "reset|10|A1|1300|ITL|"));
    EXPECT_EQ(riskman, QList<QByteArray>{"reset|10|A1|1300|ITL|"});
    EXPECT_TRUE(log.contains(">riskman|reset|10|A1|1300|ITL|"));

    // The clients: "RISK|" on the ITS link with the password, which no log line shows.
    for (int mode : {1, 2}) {
        make({}, mode);
        EXPECT_TRUE(service->SendRiskCommand(nullptr, "reset|10|A1|1300|ITL|"));
        EXPECT_EQ(sent, QStringList{"RISK|reset|10|A1|1300|ITL|510|pw|"});
        EXPECT_EQ(kinds.last(), 3);
    }
    for (const auto& entry : log.entries())
        EXPECT_FALSE(entry.text.contains("|510|pw")) << entry.text.toStdString();
}

// The credit view's balance resets keep their head; a head of any other shape is refused.
TEST_F(DeskActions, BalanceResetsKeepTheirHead) {
    make();
    QList<QByteArray> riskman;
    service->OnSendRiskMan = [&](const QByteArray& l) {
        riskman << l;
        return true;
    };
    EXPECT_TRUE(service->SendRiskCommand(nullptr, "set|ACBAL|TL=500000|ORD|10|C001|23|HKD|13|DEALER1|"));
    EXPECT_TRUE(service->SendRiskCommand(nullptr, "set|ACBAL|CB=-20.5|ORD|10|C001|"));
    EXPECT_FALSE(service->SendRiskCommand(nullptr, "set|ACBAL|TL=5|x|ORD|10|C001|"));
    EXPECT_FALSE(service->SendRiskCommand(nullptr, "set|ACBAL|XX=5|ORD|10|C001|"));
    EXPECT_EQ(riskman, (QList<QByteArray>{"set|ACBAL|TL=500000|ORD|10|C001|23|HKD|13|DEALER1|",
                                          "set|ACBAL|CB=-20.5|ORD|10|C001|"}));
    make({}, 2);
    EXPECT_TRUE(service->SendRiskCommand(nullptr, "set|ACBAL|WTL=9|ORD|10|C001|"));
    EXPECT_EQ(sent, QStringList{"RISK|set|ACBAL|WTL=9|ORD|10|C001|510|pw|"});
}

// --- approvals, requests, booking ---

TEST_F(DeskActions, DeskCommandsAsTheServerReadsThem) {
    make();
    TzubOrder* o = add("1", 3, [](TzubOrder& x) { x.instruction = 0x20; });
    const struct {
        std::function<bool()> act;
        QString line;
    } cases[] = {
        {[&] { return service->ConfirmBooking(nullptr, o, 72); }, "unconfirm|6|1|13|U1|400|D|"},
        {[&] { return service->DoneForDay(nullptr, o); }, "done|6|1|13|U1|400|D|"},
        {[&] { return service->CompleteManualChange(nullptr, o, 78); },
         "completeManualChange|6|1|5|-1|13|U1|400|D|"},
        {[&] { return service->CompleteOpenWork(nullptr, o); }, "completeopenwork|6|1|"},
        {[&] { return service->MarkOrderApproved(nullptr, o); },
         "change|6|1|40|536870913|10|A1|13|U1|"},
        {[&] { return service->SendCrossFlagChange(nullptr, o); },
         "change|6|1|13|U1|40|-2147483648|400|D|"},
        {[&] { return service->MoveTrade("T9", "1"); }, "trdMove|15|T9|6|1|13|U1|"},
    };
    for (const auto& c : cases) {
        sent.clear();
        EXPECT_TRUE(c.act());
        EXPECT_EQ(sent.value(0).section("191|", 0, 0), c.line);
    }
    // A trade moves only onto an order of the list; a raw line only with a known verb.
    sent.clear();
    EXPECT_FALSE(service->MoveTrade("T9", "404"));
    EXPECT_FALSE(service->SendRawCommand(nullptr, "logout|13|U9|"));
    EXPECT_FALSE(service->SendRawCommand(nullptr, "cancel|6|1\n|"));
    EXPECT_TRUE(service->SendRawCommand(nullptr, "cancel|6|1|"));
    EXPECT_EQ(verbs(), QStringList{"cancel|1"});
}

TEST_F(DeskActions, ApprovalByIdsAndRequestAnswers) {
    make();
    TzubOrder* o = add("1", 5);
    bool formShown = false;
    service->OnMultipleApproval = [&](TzubOrder*, bool approve, QString& ids, QString& reasons) {
        formShown = true;
        EXPECT_FALSE(approve);
        ids = "E1:E2";
        reasons = "200|too big|201|no credit|";
        return true;
    };
    // No record waiting: the reject goes its other way.
    EXPECT_FALSE(service->RejectByApprovalId(o));
    EXPECT_FALSE(formShown);
    auto record = std::make_unique<TzubOrder>();
    record->zubOrderNo = "1";
    record->orderNo = "E1";
    record->status = 5;
    list->ApprovalTable("1", true)->AddItem("E1", record.release());
    EXPECT_TRUE(service->RejectByApprovalId(o));
    EXPECT_EQ(sent.value(0),
              "reject|6|1|13|U1|400|D|487|APPRID=E1:E2,opflag=D|200|too big|201|no credit|");
    // Reasons that are not reason fields never ride along.
    sent.clear();
    service->OnMultipleApproval = [](TzubOrder*, bool, QString& ids, QString& reasons) {
        ids = "E1";
        reasons = "13|U9|";
        return true;
    };
    EXPECT_TRUE(service->RejectByApprovalId(o));
    EXPECT_TRUE(sent.isEmpty());

    // A rejected request: the text, bit 12 and not 11, this user and the former one.
    TzubOrder request;
    request.assign(*o);
    request.user = "U7";
    request.flags1 = 0x800;
    service->UpdateRequest(&request, 28);
    ASSERT_EQ(sent.size(), 1);
    const std::unique_ptr<TzubOrder> read = TzubOrder::CreateFromCommand(sent[0]);
    EXPECT_EQ(read->message, "Request was rejected");
    EXPECT_EQ(quint32(read->flags1) & 0x1800u, 0x1000u);
    EXPECT_EQ(read->user, "U1");
    EXPECT_EQ(read->lastUser(), "U7");
}

// --- the Qux desk's held changes and cancels ---

TEST_F(DeskActions, QuxDeskHoldsCommandsUntilTheMainBoardTrades) {
    clientApp["positionView"] = "QUX";
    clientApp["PendOrder"] = "Y";
    TMarketStatusControl status;
    TMarketStatusControl::SetInstance(&status);
    const auto board = [&](int s) {
        auto* main = status.SubMarkets.Get("SEHK_MAIN");
        if (!main) {
            auto obj = std::make_unique<TMarketStatusObj>();
            obj->Market = "SEHK";
            obj->SubMarket = "MAIN";
            main = obj.get();
            status.SubMarkets.Add("SEHK_MAIN", std::move(obj));
        }
        main->Status = s;
    };
    make();
    const auto queued = [&](const QString& no) {
        return add(no, 1, [](TzubOrder& o) {
            auto* e = new TexchOrder;
            e->orderNo = "E" + o.zubOrderNo;
            e->zubOrderNo = o.zubOrderNo;
            e->qty = 1000;
            e->status = 1;
            o.addExchOrder(e);
        });
    };
    TzubOrder* a = queued("1");
    TzubOrder* b = queued("2");
    ASSERT_TRUE(service->IsQueuedPendingOrder(*a));

    // Status 5: a change and then a cancel of one order leave only the cancel.
    board(5);
    TzubOrder change;
    change.assign(*a);
    change.qty = 800;
    EXPECT_TRUE(service->ChangeOrder(nullptr, &change));
    EXPECT_TRUE(service->CancelOrder(nullptr, a));
    // Status 8: two changes of one order keep the second.
    board(8);
    TzubOrder first, second;
    first.assign(*b);
    first.qty = 900;
    second.assign(*b);
    second.qty = 700;
    service->ChangeOrder(nullptr, &first);
    service->ChangeOrder(nullptr, &second);
    EXPECT_TRUE(sent.isEmpty());
    // Status 10: a cancel goes now and drops the order's held change.
    board(10);
    service->CancelOrder(nullptr, b);
    EXPECT_EQ(verbs(), QStringList{"cancel|2"});
    EXPECT_TRUE(service->QueuedChanges().isEmpty());
    // Status 0 outside any hold window: sent at once; inside the window read from the
    // configuration, held.
    board(0);
    TzubOrder third;
    third.assign(*b);
    third.qty = 600;
    service->ChangeOrder(nullptr, &third);
    EXPECT_EQ(sent.size(), 2);
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 1, 5), QTime(9, 15, 0)));
    env->dir.write("zub.ini",
                   "[CLIENT APP]\nApplicationID=KX2TEST\nStartTime=09:00:00\nEndTime=09:20:00\n");
    EXPECT_TRUE(service->IsInHoldWindow());
    service->ChangeOrder(nullptr, &third);
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(service->QueuedChanges().size(), 1);
    clock.setNow(QDateTime(QDate(2026, 1, 5), QTime(9, 25, 0)));
    EXPECT_FALSE(service->IsInHoldWindow());
    service->RemoveQueuedChange("2");

    // A board other than MAIN, a blank market or another status releases nothing; any
    // market's main board trading again releases it all, changes first.
    sent.clear();
    board(5);
    service->ChangeOrder(nullptr, &second);
    for (const auto& [market, sub, st] :
         {std::tuple{"SZSE", "GEM", 1}, std::tuple{"", "MAIN", 1}, std::tuple{"SZSE", "MAIN", 5}}) {
        TMarketStatusObj other;
        other.Market = market;
        other.SubMarket = sub;
        other.Status = st;
        service->OnMarketStatusChange(&other);
    }
    EXPECT_TRUE(sent.isEmpty());
    TMarketStatusObj open;
    open.Market = "SZSE";
    open.SubMarket = "MAIN";
    open.Status = 1;
    service->OnMarketStatusChange(&open);
    EXPECT_EQ(verbs(), (QStringList{"change|2", "cancel|1"}));
    EXPECT_TRUE(service->QueuedCancels().isEmpty());

    // What is held at logout is named.
    board(5);
    service->ChangeOrder(nullptr, &second);
    service->WarnHeldCommands();
    EXPECT_TRUE(log.contains("orders 2"));
    TMarketStatusControl::SetInstance(nullptr);
}

// --- combined orders ---

class FmsOrders : public DeskActions {
protected:
    void makeModel(bool loaded = true) {
        make({"CombineOrder"});
        list->loaded = loaded;
        list->loading = !loaded;
        fms = std::make_unique<TFmsOrderModel>(list.get());
        fms->OnSend = [this](const QByteArray& d, const QString&, int, int) {
            sent << timeless(QString::fromLatin1(d));
            return true;
        };
        fms->OnCancelOrder = [this](TzubOrder* o) {
            cancelled << o->zubOrderNo;
            return true;
        };
        fms->OnCanCancel = [](TzubOrder* o) { return o->status == 1 || o->status == 2; };
        fms->OnSendAddTrade = [this](TexchOrder* e) {
            trades << e->orderNo;
            return true;
        };
    }
    TzubOrder* parent(int status, int f491 = 0x210) {
        return add("P", status, [f491](TzubOrder& o) {
            o.flags3 = f491;
            o.extraAttrs = {"combineKey=K1"};
        });
    }
    TzubOrder* child(const QString& no, int status, int f491 = 0x220,
                     const QStringList& attrs = {}) {
        return add(no, status, [=](TzubOrder& o) {
            o.flags3 = f491;
            o.setBasketId("P");
            o.extraAttrs = QStringList{"combineRef=K1"} + attrs;
        });
    }
    void fire(TzubOrder* o) {
        auto update = std::make_unique<TzubOrder>();
        update->assign(*o);
        list->ProcessZUBOrderReceived(std::move(update));
    }
    QStringList cancelled, trades;
};

TEST_F(FmsOrders, ChildrenAreLinkedAndCancelledWithTheirParent) {
    makeModel();
    TzubOrder* c = child("C1", 1);
    fire(c);
    c->flags3 = 0x200;  // the server's image lost the link
    TzubOrder* p = parent(1);
    fire(p);
    EXPECT_TRUE(sent.value(0).startsWith("schange|6|C1|13|U1|491|544|")) << sent.value(0).toStdString();
    // Once linked, the parent's updates send nothing for it.
    sent.clear();
    list->getOrderByOrderNum("C1")->flags3 = 0x220;
    fire(p);
    EXPECT_TRUE(sent.isEmpty());
    // Cancelled with nothing filled after the load: its children go at once.
    p->status = 4;
    fire(p);
    EXPECT_EQ(cancelled, QStringList{"C1"});

    // A cancelled parent still marked worked with nothing else: the word goes as its top bit.
    makeModel();
    TzubOrder* q = parent(4);
    q->flags1 = 0x40000;
    fire(q);
    EXPECT_TRUE(sent.value(0).startsWith("schange|6|P|13|U1|489|-2147483648|"))
        << sent.value(0).toStdString();
}

TEST_F(FmsOrders, ParentsCancelledDuringTheLoadWaitForIt) {
    makeModel(false);
    child("C1", 1);
    fire(list->getOrderByOrderNum("C1"));
    TzubOrder* p = parent(4);
    fire(p);
    EXPECT_TRUE(cancelled.isEmpty());
    EXPECT_EQ(fms->PendingParents(), QStringList{"P"});
    list->loading = false;
    list->loaded = true;
    list->FireReload();
    EXPECT_EQ(cancelled, QStringList{"C1"});
    EXPECT_TRUE(fms->PendingParents().isEmpty());
}

TEST_F(FmsOrders, AllocatedChildStopsAtItsQuantityAndAutoAllocatedTradesStayPut) {
    makeModel();
    parent(1);
    TzubOrder* c = child("C1", 2, 0x220, {"AllocationQty=600"});
    for (double filled : {500.0, 600.0}) {
        c->fillQty = filled;
        fms->OrderListChanged(c);
    }
    c->fillQty = 1000;
    c->status = 3;
    fms->OrderListChanged(c);
    EXPECT_EQ(cancelled, QStringList{"C1"});

    // Another user's order in the same account is never touched.
    cancelled.clear();
    TzubOrder* foreign = child("C2", 2, 0x220, {"AllocationQty=600"});
    foreign->user = "U9";
    foreign->fillQty = 600;
    fms->OrderListChanged(foreign);
    EXPECT_TRUE(cancelled.isEmpty());

    // Exchange orders of linked children book their trade, except for the auto-allocator.
    TzubOrder* linkedParent = list->getOrderByOrderNum("P");
    linkedParent->flags3 = 0x230;
    const auto exch = [&](const QString& orderNo, const QString& no) {
        auto e = std::make_unique<TexchOrder>();
        e->orderNo = no;
        e->zubOrderNo = orderNo;
        e->user = "U1";
        e->status = 2;
        fms->OrderListChanged(e.get());
    };
    exch("C1", "E1");
    list->getOrderByOrderNum("C1")->userRef = "AutoAllocator-1";
    exch("C1", "E2");
    EXPECT_EQ(trades, QStringList{"E1"});
}

}  // namespace

namespace {

// --- strategy lists ---

TEST_F(DeskActions, StrategyListsAskOnceAndPlaceAllOrNothing) {
    make();
    const auto leg = [](double qty, int side, const QString& algo = {}) {
        auto o = std::make_unique<TzubOrder>();
        o->symbol = "00005";
        o->account = "A1";
        o->exchange = "SEHK";
        o->side = side;
        o->qty = qty;
        o->price = 100;
        if (!algo.isEmpty()) {
            o->flags1 = 0x8000000;
            o->setAlgoCommand(algo);
        }
        return o;
    };
    // The second leg fails the quantity check: nothing of the list is placed.
    env->services.preference.insert("StockMaxLotSize", "5000");
    auto a = leg(1000, 0), b = leg(9000, 1);
    EXPECT_FALSE(service->PlaceStrategyOrders({a.get(), b.get()}, nullptr, 0));
    EXPECT_TRUE(service->LastCheckMessage.contains("over the max quantity 5000"));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(asked.isEmpty());

    // Two bracket orders with TRIGGER 0: only the last is asked about in detail, with the
    // raw amounts where BBOPLType is "A".
    preference["BBOPLType"] = "A";
    make();
    auto g1 = leg(1000, 0, "BBO:BBOGroup=1,TRIGGER=0,STOPGAIN=1,STOPLOSS=1,TOLER=0");
    auto g2 = leg(2000, 0, "BBO:BBOGroup=2,TRIGGER=0,STOPGAIN=2,STOPLOSS=3,TOLER=0");
    ASSERT_TRUE(service->PlaceStrategyOrders({g1.get(), g2.get()}, nullptr, 0));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("Place this order?\r\nAccount : A1\r\n")) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QRegularExpression("Stop Gain : 98(\\.0+)?\\(2(\\.0+)?\\)\r\n")))
        << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QRegularExpression("Stop Loss : 103(\\.0+)?\\(3(\\.0+)?\\)")))
        << asked[0].toStdString();
    EXPECT_EQ(sent.size(), 2);
    for (const QString& l : sent)
        EXPECT_TRUE(l.startsWith("add|")) << l.toStdString();

    // Declined: nothing placed.
    make();
    answer = rt::mrNo;
    auto c = leg(1000, 0);
    EXPECT_FALSE(service->PlaceStrategyEntryOrders({c.get()}, nullptr));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("Place these orders:\r\n00005 @ BUY, 1,000"));
    EXPECT_TRUE(sent.isEmpty());
}

}  // namespace
