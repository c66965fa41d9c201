// The order dialogs in the running dealing desk against the demo day's order server, with the
// desk's account database as the quick start has it: each dialog's OK sends its command, which
// the server receives.

#include "FireChangeSimpleOrderForm.h"
#include "KX2SimpleEntryView.h"
#include "PriceEntryEdit.h"
#include "eButton.h"
#include "ChangeOrderForms.h"
#include "DemoStartUpTest.h"
#include "DialogAnswerer.h"
#include "Kx2OrderEntryControl.h"
#include "Kx2StartUp.h"
#include "LogCapture.h"
#include "OrderActionControl.h"
#include "OrderDialogs.h"
#include "WorkingForm.h"
#include "WaitUntil.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Runs one start-up of the desk and, once order OD9 is listed, works through seven dialogs in a
// row inside that start-up. Each step pairs an action, which opens a dialog and fills it in by
// simulated keys and clicks, with a wait for a matching command in the server's record. Modal
// dialogs pass through a replaced RunModal, which calls whatever input routine the step has stored
// in drive. Steps share that routine and a list of failures, which is checked after start-up
// returns.
class OrderDialogsDemoTest : public kx2startup::DemoStartUpTest {};

TEST_F(OrderDialogsDemoTest, EachDialogsOkReachesTheOrderServer) {
    prepare("");
    ASSERT_TRUE(addDeskDatabase());  // the work dialog checks the account against it
    kx2test::LogCapture log;
    // Answers Yes where a request offers it and OK otherwise, so a Yes/No question gets mrYes and
    // a plain notice gets mrOk.
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    kx2startup::answerLogin();
    TKx2OrderEntryControl& control = TKx2OrderEntryControl::GetInstance();
    std::function<void(QDialog&)> drive;
    // The hook holds drive by reference, so each step can swap the input routine without setting
    // the hook again. It runs no event loop of its own: the click must have set the dialog's
    // result by the time drive returns.
    control.RunModal = [&](QDialog& d) {
        d.show();
        if (drive)
            drive(d);
        return d.result();
    };
    // Clears the prefilled text and then sends real key events, so validators and textEdited
    // handlers run, which setText would bypass for textEdited.
    const auto type = [](QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    };
    QStringList failures;
    kx2startup::onceOrderListed("OD9", failures, [&](TOrderActionControl* service,
                                                   TZUBOrderBaseList* list) {
        const auto expect = [&](const char* what, const QByteArray& verb, const QByteArray& number,
                                const std::function<void()>& act) {
            // Only commands from this index on count. With 4 already received, the search starts
            // at index 4, so an earlier step's command for the same order cannot satisfy this one.
            const int before = day.orders->commands().size();
            act();
            const bool seen = kx2test::waitUntil([&] {
                const QList<QByteArray> commands = day.orders->commands();
                // The bars around the number keep OD1 from matching OD10. The verb is a plain
                // substring, so "change|" is also found in "schange|"; the starting index keeps
                // the pass step's command out of the change step.
                for (int i = before; i < commands.size(); ++i)
                    if (commands.at(i).contains(verb) && commands.at(i).contains("|" + number + "|"))
                        return true;
                return false;
            }, 10000);
            // A miss is recorded rather than ending the run, so the remaining dialogs are still
            // tried.
            if (!seen) {
                // What the server received instead.
                for (int i = before; i < day.orders->commands().size(); ++i)
                    failures << QString::fromLatin1(day.orders->commands().at(i));
                failures << QString::fromLatin1(what) + " " + dialogs.texts().join(";") + " " +
                                log.texts(zubLogError).join(";");
            }
        };
        TzubOrder* od1 = list->getOrderByOrderNum("OD1");
        expect("pass", "schange|", "OD1", [&] {
            drive = [&](QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>("bOK"), Qt::LeftButton); };
            control.ShowPassDialog(nullptr, {"OD1"});
        });
        expect("change", "change|", "OD1", [&] {
            // This dialog is fetched from OpenChangeDialogs after the call returns and driven
            // directly, because drive still holds the pass step's click on bOK.
            control.ModalChange = false;
            control.ChangeOrderAtPrice(nullptr, od1);
            // OD1 was placed from the simple ticket: its own change dialog opens.
            auto* change =
                qobject_cast<TChangeSimpleOrderForm*>(control.OpenChangeDialogs.value("OD1").data());
            // With no such dialog open, nothing is sent, and the wait in expect reports the step
            // as failed.
            if (!change)
                return;
            type(change->FTicket->edLimit, "60.9");
            QTest::mouseClick(change->FTicket->btnBuy, Qt::LeftButton);
        });
        expect("change exchange order", "", "ODE6", [&] {
            drive = [&](QDialog& d) {
                type(d.findChild<QLineEdit*>("FReduceQty"), "2000");
                QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
            };
            if (TexchOrder* e = list->getExchOrder("ODE6"))
                control.ShowChangeExchOrderDialog(nullptr, e);
        });
        expect("reject", "reject|", "O44", [&] {
            drive = [&](QDialog& d) {
                // The cast is unchecked, so this routine may only be in place while a TRejectOrder
                // is being run.
                auto& form = static_cast<TRejectOrder&>(d);
                type(form.eReasons, "Price away from market");
                QTest::mouseClick(form.bReject, Qt::LeftButton);
            };
            control.ShowRejectDialog(nullptr, list->getOrderByOrderNum("O44"));
        });
        expect("work", "work|", "OC3", [&] {
            drive = [&](QDialog& d) {
                auto& form = static_cast<TWorkingForm&>(d);
                type(form.Frame->FQuantityEdit, "1000");
                QTest::mouseClick(form.Frame->FSubmit, Qt::LeftButton);
            };
            control.ShowWorkDialog(nullptr, list->getOrderByOrderNum("OC3"), false);
        });
        expect("trade amendment", "amendtrade|", "ODT6", [&] {
            drive = [&](QDialog& d) {
                auto& form = static_cast<TorvoTradeAmendForm&>(d);
                // click() emits clicked as a user's press does, whereas setChecked would not.
                form.TradeAmendRbtn->click();
                type(form.QtyEdt, "800");
                QTest::mouseClick(form.okbtn, Qt::LeftButton);
            };
            control.ShowOrvoTradeAmendDialog(nullptr, QStringLiteral("ODT6"));
        });
        expect("order amendment", "addtrade|", "ODE6", [&] {
            drive = [&](QDialog& d) {
                auto& form = static_cast<TORVOOrderAmendForm&>(d);
                type(form.QtyEdt, "500");
                type(form.PriceEdt, "61.2");
                QTest::mouseClick(form.okbtn, Qt::LeftButton);
            };
            if (TexchOrder* e = list->getExchOrder("ODE6"))
                control.ShowOrvoOrderAmendDialog(nullptr, e);
        });
        // Any later modal dialog is then shown without input, instead of being cast to the last
        // step's form type.
        drive = nullptr;
    });
    EXPECT_EQ(Kx2StartUp(), 0);
    // The control outlives this test, while the hook refers to the local drive, so it must be
    // removed before the function returns.
    control.RunModal = nullptr;
    EXPECT_TRUE(failures.isEmpty()) << failures.join(", ").toStdString();
}

}  // namespace
