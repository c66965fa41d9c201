// Allocating a filled order in the running dealing desk: the allocation dialog takes another
// account of the demo user, the two legs reach the demo day's order server with the order's
// trade, and come back into the book.

#include "DemoStartUpTest.h"
#include "DialogAnswerer.h"
#include "KX2OrderAllocateControl.h"
#include "Kx2OrderEntryControl.h"
#include "Kx2StartUp.h"
#include "LogCapture.h"
#include "OrderActionControl.h"
#include "TestDatabase.h"
#include "WaitUntil.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class AllocationDemoTest : public kx2startup::DemoStartUpTest {
protected:
    // The demo day with the desk's account database, as the quick start fills it.
    void prepareWithDatabase() {
        prepare("");
        ASSERT_TRUE(addDeskDatabase());
        kx2startup::answerLogin();
        // The allocation dialog takes the target account and its button is pressed.
        TKx2OrderEntryControl::GetInstance().RunModal = [this](QDialog& d) {
            d.show();
            auto* edit = d.findChild<QLineEdit*>("eNewAccount");
            edit->setFocus();
            QTest::keyClicks(edit, target);
            QTest::mouseClick(d.findChild<QPushButton*>("butAdjust"), Qt::LeftButton);
            return d.result();
        };
    }
    void TearDown() override {
        TKx2OrderEntryControl::GetInstance().RunModal = nullptr;
        DemoStartUpTest::TearDown();
    }

    kx2test::LogCapture log;
    kx2test::DialogAnswerer dialogs{[](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    }};
    QString target;
};

TEST_F(AllocationDemoTest, AFilledOrderOfA1IsAllocatedToA2) {
    prepareWithDatabase();
    if (HasFatalFailure())
        return;
    QStringList failures;
    kx2startup::onceOrderListed("AL1", failures, [&](TOrderActionControl* service,
                                                   TZUBOrderBaseList* list) {
        // The book's ALLOCATE on the filled order (its action 4) opens the controller's
        // dialog; the allocation moves the fill to A2 with a reversing leg on A1 and a
        // receiving leg on A2, both booked with the order's trade.
        TKX2OrderAllocateControl* allocation = TKX2OrderAllocateControl::GetInstance();
        TzubOrder* source = list->getOrderByOrderNum("AL1");
        if (!service->GetOrderActions(nullptr, source).contains(4))
            failures << "ALLOCATE is not offered on a filled order";
        target = QStringLiteral("A2");
        service->ExecuteOrderAction(nullptr, source, 4);
        if (!allocation->IsInProgress("AL1") && !allocation->IsDone("AL1"))
            failures << "the dialog sent nothing: " + dialogs.texts().join(";");
        const auto leg = [&](const char* mark) -> TzubOrder* {
            for (int i = 0; i < list->getOrderCount(); ++i)
                if (TzubOrder* o = list->getOrderByIndex(i);
                    o->userRef == QLatin1String(mark) && o->refNo() == QLatin1String("AL1"))
                    return o;
            return nullptr;
        };
        const bool done = kx2test::waitUntil([&] { return allocation->IsDone("AL1"); }, 15000);
        TzubOrder* reverse = leg("SPT:1");
        TzubOrder* receive = leg("SPT:2");
        if (!done || !reverse || !receive) {
            failures << "not allocated: " + dialogs.texts().join(";") + " " +
                            log.texts(zubLogError).join(";");
        } else {
            EXPECT_EQ(reverse->account, "A1");
            EXPECT_EQ(reverse->side, 1);
            EXPECT_EQ(receive->account, "A2");
            EXPECT_EQ(receive->side, 0);
            for (TzubOrder* o : {reverse, receive}) {
                EXPECT_EQ(o->exchange, "MANU");
                EXPECT_DOUBLE_EQ(o->fillQty, 1000) << o->account.toStdString();
            }
            EXPECT_EQ(list->getOrderByOrderNum("AL1")->userRef, "SPT:0");
            EXPECT_TRUE(dialogs.texts().contains("Allocate Success!")) << dialogs.texts().join(";").toStdString();
            // A second ALLOCATE on the same fill places nothing more.
            const int orders = list->getOrderCount();
            service->ExecuteOrderAction(nullptr, list->getOrderByOrderNum("AL1"), 4);
            EXPECT_EQ(dialogs.lastText(), "Order AL1 is already allocated.");
            QCoreApplication::processEvents();
            EXPECT_EQ(list->getOrderCount(), orders);
        }
    });
    EXPECT_EQ(Kx2StartUp(), 0);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(", ").toStdString();
}

// The pre-allocation of the demo user (its action 67): the service's dispatch opens the
// allocation dialog, and the order reaches the demo day's order server marked for the new
// account, which the book then shows.
TEST_F(AllocationDemoTest, APreAllocationMarksTheOrderForTheNewAccount) {
    prepareWithDatabase();
    if (HasFatalFailure())
        return;
    target = QStringLiteral("A2");
    QStringList failures;
    kx2startup::onceOrderListed(
        "OD3", failures, [&](TOrderActionControl* service, TZUBOrderBaseList* list) {
            TzubOrder* order = list->getOrderByOrderNum("OD3");
            if (!service->GetOrderActions(nullptr, order).contains(67))
                failures << "the pre-allocation is not offered";
            service->ExecuteOrderAction(nullptr, order, 67);
            const bool marked = kx2test::waitUntil(
                [&] {
                    TzubOrder* shown = list->getOrderByOrderNum("OD3");
                    return shown && shown->sysRefName() == "PTA" && shown->sysRefValue() == "A2";
                },
                10000);
            if (!marked)
                failures << "not marked: " + dialogs.texts().join(";") + " " +
                                log.texts(zubLogError).join(";");
            else
                EXPECT_TRUE(quint32(list->getOrderByOrderNum("OD3")->flags1) & 0x8);
            bool sent = false;
            for (const QByteArray& line : day.orders->commands())
                sent = sent || (line.startsWith("schange|") && line.contains("|485|PTA|486|A2|") &&
                                line.contains("|6|OD3|"));
            EXPECT_TRUE(sent);
        });
    EXPECT_EQ(Kx2StartUp(), 0);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(", ").toStdString();
}

}  // namespace
