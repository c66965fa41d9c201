/*
 * Drives TAlerter with hand-built refused orders and checks which dialog it opens, what the user's
 * choice does to the order and which callbacks fire. The fixture supplies a fresh order
 * environment for each test and replaces the modal dialog with a function that records the form
 * and presses one chosen button. A test puts its settings into the environment, calls make, then
 * passes an order to receiveMessage and compares the recorded state. Handlers on the alerter must
 * be assigned after make, because each call builds a new alerter.
 */
#include "Alerter.h"
#include "DialogAnswerer.h"
#include "MsgForm.h"
#include "OrderEnvironment.h"
#include "ResourceMan.h"
#include "TempDir.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a new order that was refused (status -1) for user U1, the same name make logs in with.
// Only the fields that select a warning vary; the caller owns the result and must keep it alive
// while the alerter handles it.
std::unique_ptr<TzubOrder> refused(int code, int sub, int side = 0,
                                   const QString& exchange = "SEHK") {
    auto o = std::make_unique<TzubOrder>();
    o->symbol = "00005";
    o->account = "A1";
    o->user = "U1";
    o->exchange = exchange;
    o->side = side;
    o->qty = 1000;
    o->price = 60.5;
    o->status = -1;
    o->orderSource = "D";
    o->errorCode = code;
    o->rejectCode = sub;
    o->message = "Refused";
    return o;
}

// The buttons a form shows, by the text they read, in the order anyway, approve, cancel.
QStringList shownButtons(const TMsgForm& form) {
    QStringList out;
    for (const QPushButton* b : {form.AnywayBtn, form.ApproveBtn, form.CancelBtn})
        if (!b->isHidden())
            out << b->text();
    return out;
}

class OrderWarnings : public ::testing::Test {
protected:
    void SetUp() override { env = std::make_unique<ordertest::OrderEnvironment>(0); }
    // The alerter goes first and the environment last, so neither the alerter nor the shared
    // resource manager outlives the environment. Clearing the resource manager also keeps messages
    // loaded by one test from reaching the next.
    void TearDown() override {
        alerter.reset();
        TResourceMan::SetInstance(nullptr);
        env.reset();
    }
    // The alerter with a dialog that presses the button reading `press` (empty: closes it).
    void make(const QString& press) {
        alerter = std::make_unique<TAlerter>();
        alerter->LoginUser = "U1";
        alerter->activateErrorHandle(true);
        // Choices are appended, so a reply sent twice shows up as two entries instead of being
        // hidden.
        alerter->OnOrderErrorReply = [this](TzubOrder*, int choice) { choices << choice; };
        alerter->RunMsgForm = [this, press](TMsgForm& form) {
            // The form is recorded before the click, so the values describe what the user was
            // offered. They keep their previous contents if no dialog runs.
            buttons = shownButtons(form);
            label = form.MsgLabel->text();
            reasonShown = !form.plApproval->isHidden();
            // The bar in this text is deliberate: the refusal table expects it back in escaped
            // form.
            form.edReason->setText("desk|ok");
            for (QPushButton* b : {form.AnywayBtn, form.ApproveBtn, form.CancelBtn})
                if (!b->isHidden() && b->text() == press) {
                    b->click();
                    // Both paths return 0, so the result code doesn't tell a press from a close;
                    // the click itself has to carry the choice.
                    return 0;
                }
            return 0;
        };
    }

    std::unique_ptr<ordertest::OrderEnvironment> env;
    std::unique_ptr<TAlerter> alerter;
    QList<int> choices;
    QStringList buttons;
    QString label;
    bool reasonShown = false;
};

}  // namespace

TEST_F(OrderWarnings, EachRefusalGivesItsButtonsAndChoice) {
    struct Case {
        int code, sub, side;
        QHash<QString, QString> settings;
        QStringList buttons;
        QString press;
        int choice;  // -1: none
    };
    // Rows pair up to isolate one input. For example, -5 with sub code -50006 gives a plain OK on
    // side 0, but offers approval with choice 3 on side 1. Likewise, SubmitAnywayOn alone adds a
    // button, and adding positionView takes it away again.
    const QList<Case> cases = {
        {1, 0, 0, {}, {"Cancel"}, "", -1},
        {1, 0, 0, {{"SubmitAnywayOn", "Y"}}, {"Submit Anyway", "Cancel"}, "Submit Anyway", 2},
        {1, 0, 0, {{"SubmitAnywayOn", "Y"}, {"positionView", "qux"}}, {"Cancel"}, "", -1},
        {-6, 0, 0, {}, {"Submit for approval", "Cancel"}, "Submit for approval", 3},
        {-34, 0, 0, {}, {"Submit for approval", "Cancel"}, "Submit for approval", 3},
        {-30, -3000002, 0, {}, {"Confirm", "Cancel"}, "Confirm", 5},
        {-30, 0, 0, {{"NeedShowConfirmDialog", "N"}}, {"OK"}, "OK", -1},
        {-30, 0, 0, {{"NeedShowApproveDialog", "N"}}, {"Confirm", "Cancel"}, "Confirm", 5},
        {-19, -190002, 0, {}, {"OK"}, "OK", -1},
        {-5, -50006, 0, {}, {"OK"}, "OK", -1},
        {-5, -50006, 1, {}, {"Submit for approval", "Cancel"}, "Submit for approval", 3},
        {-5, 0, 0, {{"SHORTSELLSKIP", "Y"}}, {"Submit Direct", "Cancel"}, "Submit Direct", 4},
        {-6, 0, 0, {{"NeedShowApproveDialog", "N"}}, {"OK"}, "OK", -1},
        {-99, 0, 0, {}, {"OK"}, "OK", -1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QString("case %1: code %2 sub %3").arg(++n).arg(c.code).arg(c.sub).toStdString());
        // The environment is shared by all rows, so settings from the previous row must be dropped
        // first.
        env->services.clientApp.clear();
        for (auto it = c.settings.cbegin(); it != c.settings.cend(); ++it)
            env->services.clientApp.insert(it.key(), it.value());
        choices.clear();
        make(c.press);
        auto order = refused(c.code, c.sub, c.side);
        alerter->receiveMessage(order.get(), TAlerter::ServerAlertKind);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(choices, c.choice < 0 ? QList<int>{} : QList<int>{c.choice});
        // The typed reason is checked only where a choice is expected, and must reach the order
        // with its bar turned into a character entity.
        if (c.choice >= 0) {
            EXPECT_EQ(order->appReason(), "desk&#124;ok");
        }
    }
}

TEST_F(OrderWarnings, OddLotChoiceMovesTheOrderToTheOddLotExchange) {
    // The odd lot button is tested with both the permission granted and a target exchange
    // configured.
    env->session->grant({"OEOddLot"});
    env->services.clientApp.insert("SetOddLot", "SEHKODD");
    make("Submit as Odd lot Order");
    auto order = refused(1, 0);
    alerter->receiveMessage(order.get(), TAlerter::ServerAlertKind);
    EXPECT_EQ(buttons, (QStringList{"Submit as Odd lot Order", "Cancel"}));
    EXPECT_EQ(choices, QList<int>{1});
    EXPECT_EQ(order->exchange, "SEHKODD");
}

TEST_F(OrderWarnings, OnlyThisTerminalsRefusalsAskAndRiskLevelsGoToBasketApproval) {
    env->session->setShortSession("KEY1");
    make("Submit for approval");
    TzubOrder* basket = nullptr;
    alerter->OnNeedApproveOrder = [&basket](TzubOrder* o) { basket = o; };
    auto otherSession = refused(-6, 0);
    otherSession->setShortSessionId("KEY2");
    auto otherSource = refused(-6, 0);
    otherSource->orderSource = "I";
    auto manual = refused(-6, 0, 0, "MANU");
    for (TzubOrder* o : {otherSession.get(), otherSource.get(), manual.get()})
        alerter->receiveMessage(o, TAlerter::ServerAlertKind);
    // A dialog would have filled this list, so an empty list shows that none of the three orders
    // opened one: a foreign session key, another order source, and the MANU exchange.
    EXPECT_TRUE(buttons.isEmpty());
    auto risk = refused(-6, 0);
    risk->setShortSessionId("KEY1");
    risk->setRiskCtrlLevel("R1;R2");
    alerter->receiveMessage(risk.get(), TAlerter::ServerAlertKind);
    // With a matching key and risk levels set, the same order object goes to the basket callback,
    // again without a dialog.
    EXPECT_EQ(basket, risk.get());
    EXPECT_TRUE(buttons.isEmpty());
}

TEST_F(OrderWarnings, ParametersOfTheServersErrorItems) {
    kx2test::TempDir dir;
    dir.write("KX2Messages.xml",
              "<Root><Messages><ErrorCode>"
              "<Item id=\"E101\"><ENG>Amount %1s over limit %2s</ENG></Item>"
              "<Item id=\"E102\"><ENG>Lots %1s</ENG></Item>"
              "</ErrorCode></Messages></Root>");
    TResourceMan::SetInstance(std::make_unique<TResourceMan>(dir.filePath("KX2Messages.xml")));
    env->services.preference.insert("Language", "1");
    make("");
    // Attribute 464 lists the error codes, and each code has an attribute with its parameters,
    // both separated by a colon and line break. In E101, d1234567.5 becomes 1,234,567.5 and n20000
    // becomes 20,000, each losing its type letter; x7 for E102 is inserted unchanged.
    auto order = refused(-99, 0);
    order->extraAttrs << "464=E101:\r\nE102"
                      << "E101=d1234567.5:\r\nn20000"
                      << "E102=x7";
    EXPECT_EQ(alerter->GetOrderErrorMessage(*order),
              "Amount 1,234,567.5 over limit 20,000\r\nLots x7");
    // A line break alone also separates items, surrounding blanks are removed, and the trailing
    // break adds no empty entry.
    EXPECT_EQ(TAlerter::GetSplitList("E1: E2\r\nE3\r\n"), (QStringList{"E1", "E2", "E3"}));
}

TEST_F(OrderWarnings, RefusedChangeOnlyInformsUnlessPendingAndKeepsTheCancelFirstChoice) {
    make("OK");
    int resent = 0;
    alerter->OnOrderChangeErrorReply = [&resent](TAlerter*, TzubOrder*) { ++resent; };
    auto order = refused(-6, 0);
    order->zubOrderNo = "O5";
    order->status = 1;
    alerter->receiveMessage(order.get(), TAlerter::ServerAlertKind);
    EXPECT_EQ(buttons, QStringList{"OK"});
    EXPECT_TRUE(label.startsWith("Order O5:Cannot change order: \r\n"));
    EXPECT_EQ(resent, 0);

    env->services.clientApp.insert("CancelOutStanding", "Y");
    make("Submit for approval");
    // The second make discarded the earlier handler, so it is assigned again.
    alerter->OnOrderChangeErrorReply = [&resent](TAlerter*, TzubOrder*) { ++resent; };
    order->status = 8;
    order->instruction = 0x80;
    alerter->receiveMessage(order.get(), TAlerter::ServerAlertKind);
    EXPECT_EQ(resent, 1);
    // Choosing approval triggers one resend and changes the instruction from 0x80 to 32, which is
    // 0x20.
    EXPECT_EQ(order->instruction, 32);
}

TEST_F(OrderWarnings, CancellingARefusedCrossLegFailsItsSide) {
    env->services.clientApp.insert("AutoCrossTrade", "Y");
    TZUBOrderList orders;
    struct Case {
        const char* press;
        int buyState;
    };
    int n = 0;
    for (const Case& c : {Case{"Cancel", -1}, Case{"Submit for approval", 0}}) {
        SCOPED_TRACE(c.press);
        // Each pass uses its own reference, X1 then X2, so the state left by the cancelled leg
        // can't affect the second result.
        const QString reference = QString("X%1").arg(++n);
        TCrossRefItem* item = orders.UpdateCrossRef(reference, QString(), QString());
        make(c.press);
        alerter->OrderList = &orders;
        auto order = refused(-6, 0);
        // CrossRef links the order to the item created above, and the owner matches the logged-in
        // user.
        order->extraAttrs << "CrossOwner=U1"
                          << "CrossRef=" + reference;
        alerter->receiveMessage(order.get(), TAlerter::ServerAlertKind);
        // The order has side 0, so the buy state is the one to watch: cancelling sets it to -1,
        // while sending for approval leaves it at 0.
        EXPECT_EQ(item->buyState, c.buyState);
    }
}
