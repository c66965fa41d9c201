// The option calculator in the running program of each mode against the demo day's servers:
// Market > "Options Calculator" opens it, a typed January HHI call takes its strike, expiry
// and underlying (the January future) from market data, "Last" follows it live, "Calculate" values it and
// "Imp Vol" on that value gives the volatility back. The futures underlying is priced at rate
// 0 without the rate table; a TCH option takes 00700's rate and lists its dividends.

#include "DemoStartUpTest.h"
#include "DialogAnswerer.h"
#include "FormChild.h"
#include "Kx2CabrosyulatorView.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainForm.h"
#include "Kx2StartUp.h"
#include "OrderActionControl.h"
#include "WaitUntil.h"
#include "optionFr.h"
#include "orderITS.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

// Runs the real program once per mode and drives the calculator from inside it. A callback set up
// before start-up polls until the main form, the order connection and, outside the desk, the
// client session are ready, then does all its steps in one pass and closes the form. Kx2StartUp()
// holds the test body meanwhile, so the callback records what went wrong as text and the body
// asserts on it afterwards. The steps build on each other: the price must be in before Calculate,
// and the value before Imp Vol.
class OptionCalculatorDemoTest : public kx2startup::DemoStartUpTest,
                                 public ::testing::WithParamInterface<const char*> {};

double number(QLineEdit* box) {
    QString text = box->text();
    return text.remove(u',').toDouble();
}

TEST_P(OptionCalculatorDemoTest, TypedOptionFollowsTheFuturesAndSolvesItsVolatility) {
    prepare(GetParam());
    const bool desk = GetParam()[0] == 0;
    QStringList messages;
    // Answers Yes where it is offered and OK otherwise, and keeps every text so that a complaint
    // from the calculator can be told apart later.
    kx2test::DialogAnswerer dialogs([&](const rt::DialogRequest& request) {
        messages << request.text;
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    kx2startup::answerLogin();
    auto agreed = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(agreed);
    bool running = false;
    // Starts out as a failure, so a run that never reaches the steps cannot pass; it is cleared
    // once they begin.
    QString failure = QStringLiteral("the program never came up");
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    kx2startup::every(20, [&] {
        // Turns away a call that arrives while the steps are still under way, for instance during
        // one of their waits.
        if (running)
            return false;
        TFormMain* form = kx2startup::visibleMainForm();
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        const bool timedOut = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        orderITS* its = orderITS::GetInstance();
        // The desk has no client session to wait for; the other modes need theirs verified and its
        // data ready.
        const bool session = desk || (its && its->Verified && its->DataReady);
        if (!(form && form->DesktopLoaded() && service && service->Connected && session)) {
            // After 60 seconds the form is closed so that Kx2StartUp() can return and the failure
            // be reported.
            if (timedOut && form)
                form->close();
            return timedOut;
        }
        running = true;
        failure.clear();
        // Keeps the first reason only, since later checks often fail as a consequence of it. The
        // steps carry on regardless.
        const auto fail = [&](const QString& why) {
            if (failure.isEmpty())
                failure = why;
        };
        // Market > "Options Calculator", as the menu opens it.
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(
            form, QStringLiteral("Option Calculator"), QString());
        TKx2CabrosyulatorFrm* view = nullptr;
        kx2test::waitUntil([&] {
            for (TFormChild* host : form->HostWindows())
                if (auto* v = qobject_cast<TKx2CabrosyulatorFrm*>(host->Frame()))
                    view = v;
            return view != nullptr;
        });
        Ostwel::ToptionFr* frame = view ? view->FOptionFrame : nullptr;
        if (!frame) {
            fail(QStringLiteral("Market > Options Calculator opened no calculator"));
            form->close();
            return true;
        }
        // The source chosen first, then the option typed, as a trader does it.
        frame->priceCombo->setCurrentIndex(3);
        // Setting the index from code does not emit the combo's activated signal as a user's
        // choice does, so the handler is called directly.
        frame->howPricedChange(frame->priceCombo);
        frame->optionEdit->setFocus();
        QTest::keyClicks(frame->optionEdit, QStringLiteral("HHI6820A7"));
        QTest::keyClick(frame->optionEdit, Qt::Key_Return);
        // The price is waited for first because strike, type and expiry below are read once,
        // without a wait of their own.
        if (!kx2test::waitUntil([&] { return !frame->priceEdit->text().isEmpty(); }, 15000))
            fail(QStringLiteral("no underlying price reached the calculator (underlying '%1', "
                                "source '%2')")
                     .arg(frame->symbolEdit->text(), frame->priceCombo->currentText()));
        if (frame->symbolEdit->text() != QLatin1String("HHIF7"))
            fail(QStringLiteral("underlying '%1', not HHIF7").arg(frame->symbolEdit->text()));
        if (number(frame->strikeEdit) != 6820)
            fail(QStringLiteral("strike '%1'").arg(frame->strikeEdit->text()));
        if (!frame->rbCall->isChecked())
            fail(QStringLiteral("not a call"));
        // Only the month is checked; the day and year are left open.
        if (frame->expDatePicker->date().month() != 1)
            fail(QStringLiteral("expiry %1").arg(frame->expDatePicker->date().toString()));
        if (!kx2test::waitUntil([&] { return frame->rateEdit->text() == QLatin1String("0"); },
                                5000))
            fail(QStringLiteral("rate '%1' for a futures underlying")
                     .arg(frame->rateEdit->text()));

        frame->volEdit->setFocus();
        QTest::keyClicks(frame->volEdit, QStringLiteral("20"));
        // Forgets the dialogs seen since start-up, so that only those raised by this click count.
        messages.clear();
        QTest::mouseClick(frame->Button1, Qt::LeftButton);
        if (!messages.isEmpty())
            fail(QStringLiteral("Calculate said: ") + messages.join(u'|'));
        const double value = number(frame->valueEdit);
        // Written as a negation so that a value that is not a number fails too.
        if (!(value > 0) || frame->deltaEdit->text().isEmpty())
            fail(QStringLiteral("value '%1', delta '%2'")
                     .arg(frame->valueEdit->text(), frame->deltaEdit->text()));

        // The value solved back to its volatility. The live price is held still meanwhile.
        frame->priceCombo->setCurrentIndex(0);
        frame->howPricedChange(frame->priceCombo);
        frame->rbImpVol->setChecked(true);
        QTest::mouseClick(frame->Button1, Qt::LeftButton);
        // Passes from 19.95 to 20.05, which allows for rounding in the displayed value and
        // volatility.
        if (std::abs(number(frame->volEdit) - 20) > 0.05)
            fail(QStringLiteral("implied volatility '%1' of value %2")
                     .arg(frame->volEdit->text())
                     .arg(value));

        // A TCH option: American on 00700, at the rate table's 3 % with 00700's dividends.
        frame->optionEdit->clear();
        QTest::keyClicks(frame->optionEdit, QStringLiteral("TCH300L6"));
        QTest::keyClick(frame->optionEdit, Qt::Key_Return);
        // The box still holds HHIF7 from the first option, so the wait is for the new name and not
        // merely for some text.
        if (!kx2test::waitUntil(
                [&] { return frame->symbolEdit->text() == QLatin1String("00700"); }, 10000))
            fail(QStringLiteral("TCH300L6 underlies '%1'").arg(frame->symbolEdit->text()));
        if (!frame->rbAmerican->isChecked())
            fail(QStringLiteral("TCH300L6 is not American"));
        // Here too the old "0" may still stand, and the text must match exactly: "3" would not do.
        if (!kx2test::waitUntil([&] { return frame->rateEdit->text() == QLatin1String("3.00"); },
                                5000))
            fail(QStringLiteral("rate '%1' for 00700").arg(frame->rateEdit->text()));
        if (!kx2test::waitUntil([&] { return frame->ChkBoxDiv->count() == 2; }, 5000))
            fail(QStringLiteral("%1 dividends of 00700 listed").arg(frame->ChkBoxDiv->count()));
        form->close();
        return true;
    });
    // Returns once the form has closed; the locals the callback holds by reference stay alive
    // until then.
    EXPECT_EQ(Kx2StartUp(), 0);
    *agreed = true;
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, OptionCalculatorDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             // A test name suffix may not be empty, so the desk's empty parameter
                             // needs a name of its own.
                             const std::string m = info.param;
                             return m.empty() ? std::string("Desk") : m == "i" ? "iMode" : "AEMode";
                         });

}  // namespace
