// Price alerts in the running program of each mode against the demo day's servers: an alert
// typed into the editor fires on a price the market-data server sends, its message is
// answered, and the list view shows it fired; then an "Active Order" alert releases the
// stored 00005 buy of the mode's accounts, which the market fills.

#include "DemoStartUpTest.h"
#include "DialogAnswerer.h"
#include "FormChild.h"
#include "KX2ComboBox.h"
#include "KX2PrcAlertSettingFrm.h"
#include "KX2PriceAlertFrm.h"
#include "KX2PriceAlertModel.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainForm.h"
#include "Kx2ModelSet.h"
#include "Kx2StartUp.h"
#include "MdsSimulator.h"
#include "OrderActionControl.h"
#include "OrderServerSimulator.h"
#include "PriceEntryEditM.h"
#include "WaitUntil.h"
#include "orderITS.h"
#include "rtStringGrid.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

// The test parameter is the mode string handed to prepare(): empty for the desk, "i" or "ae" for
// the other two. The body branches on it for the session check and for the stored order it
// releases.
class PriceAlertDemoTest : public kx2startup::DemoStartUpTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(PriceAlertDemoTest, AnAlertSetByKeysFiresOnTheMarketAndShowsFired) {
    prepare(GetParam());
    const bool desk = GetParam()[0] == 0;
    QStringList messages;
    // Each dialog is answered at once, Yes when the request offers it and OK otherwise, so no
    // modal question can stall the run. The texts are kept because the fired alert is recognised
    // by its message, and failures quote them.
    kx2test::DialogAnswerer dialogs([&](const rt::DialogRequest& request) {
        messages << request.text;
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    kx2startup::answerLogin();
    auto agreed = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(agreed);
    bool running = false;
    // This text stands until the poll finds the program ready and clears it, so a start that times
    // out is reported without any further code.
    QString failure = QStringLiteral("the program never came up");
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    // The waits further down can let this poll be entered again while its first pass is still
    // working. The running flag turns such nested calls away, so the steps are carried out once.
    kx2startup::every(20, [&] {
        if (running)
            return false;
        TFormMain* form = kx2startup::visibleMainForm();
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        const bool timedOut = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        orderITS* its = orderITS::GetInstance();
        // The desk has no orderITS session to wait for. The other modes count as ready only when
        // that session is both verified and has its data, since the stored order is looked up
        // later.
        const bool session = desk || (its && its->Verified && its->DataReady);
        if (!(form && form->DesktopLoaded() && service && service->Connected &&
              service->OrderList && session)) {
            if (timedOut && form)
                form->close();
            return timedOut;
        }
        running = true;
        failure.clear();
        // Only the first reason is kept, because later failures usually follow from it. Recording
        // does not leave the lambda, so the clean-up at its end is still reached.
        const auto fail = [&](const QString& why) {
            if (failure.isEmpty())
                failure = why;
        };
        if (!form->ModelSet()->Made().contains(QStringLiteral("price alerts")))
            fail(QStringLiteral("the model set made no price alerts"));
        // Tools > Price Alert, as the menu opens it.
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("Price Alert"),
                                                            QString());
        TKX2PriceAlertFrm* list = nullptr;
        kx2test::waitUntil([&] {
            for (TFormChild* host : form->HostWindows())
                if (auto* view = qobject_cast<TKX2PriceAlertFrm*>(host->Frame()))
                    list = view;
            return list != nullptr;
        });
        if (!list)
            fail(QStringLiteral("Tools > Price Alert opened no list"));

        // The editor on 00005, as a quote view opens it; the threshold is typed.
        TKX2PrcAlertSettingFrm* editor = TKX2PrcAlertSettingFrm::CreateView();
        editor->resize(editor->GetDefaultSize().size());
        editor->show();
        editor->SetParams(QStringLiteral("Symbol=00005"));
        // The last price has to arrive from the simulated server before the alert is entered; an
        // empty label after ten seconds means the quote never reached the editor.
        if (!kx2test::waitUntil([&] { return !editor->lblLastPrc->text().isEmpty(); }, 10000))
            fail(QStringLiteral("the editor shows no last price of 00005"));
        editor->rbLast->click();
        editor->edtAbove->Edit()->setFocus();
        QTest::keyClicks(editor->edtAbove->Edit(), QStringLiteral("70"));
        editor->cbbAction->setCurrentIndex(0);
        QTest::mouseClick(editor->btnAdd, Qt::LeftButton);
        TKX2PriceAlertModel* model = TKX2PriceAlertModel::GetInstance();
        // The alert just added is taken to be the last active one. With no active alerts the
        // pointer is null, and the checks below allow for that.
        TPriceAlertObj* alert = model->ActiveAlerts().isEmpty() ? nullptr
                                                                : model->ActiveAlerts().last();
        if (!alert || !alert->IsMonitor || alert->AbovePrice != 70)
            fail(QStringLiteral("no running alert above 70: ") + messages.join(u'|'));
        // The id is copied now so that the row can be found by value after the alert has fired,
        // without touching the alert object again.
        const QString id = alert ? alert->Id : QString();
        // 70.5 is above the typed 70, so this one update is enough to meet the condition; the
        // message must then quote the same 70.5.
        day.prices->pushUpdate(QStringLiteral("00005"), "3|70.5|");
        if (!kx2test::waitUntil(
                [&] {
                    return messages.join(u'|').contains(QStringLiteral("Last Price: 70.5"));
                },
                10000))
            fail(QStringLiteral("no alert message: ") + messages.join(u'|'));
        // (The list and the alerts live as long as the process: earlier days' rows stay.)
        bool shown = false;
        // Row 0 is skipped as the heading. Every other row is compared by the id in column 0,
        // because rows of earlier runs in the same process may surround the new one. A missing
        // list leaves shown false.
        for (int row = 1; list && row < list->strnglgngrdPriceAlert->RowCount(); ++row)
            shown = shown || list->strnglgngrdPriceAlert->Cells(0, row).trimmed() == id;
        if (!shown)
            fail(QStringLiteral("the fired alert is not in the lower grid"));

        // Each mode releases a stored buy of its own accounts through the order actions:
        // A1's on the desk and for the AE, the internet client's own in i-Mode.
        const QString stored = GetParam() == std::string("i") ? QStringLiteral("O61")
                                                               : QStringLiteral("O60");
        // The second half runs only if everything before it passed, so its ten-second waits are
        // not spent on a run that has already failed.
        if (failure.isEmpty()) {
            TPriceAlertObj release;
            release.Symbol = QStringLiteral("00005");
            release.Side = 3;
            // The last price pushed was 70.5, which is not below 62, so the alert has to wait for
            // the 61.5 sent after it is added.
            release.IsCheckBlwPrc = true;
            release.BelowPrice = 62;
            release.Action = TPriceAlertObj::ActiveOrd;
            release.OrderNumber = stored;
            release.IsMonitor = true;
            // The count is taken before the alert exists, so an activation sent at any moment
            // afterwards lies at or beyond this index, and older commands cannot satisfy the
            // search.
            const qsizetype before = day.orders->commands().size();
            // The id is taken from the alert that AddAlert returns, not from the local object, and
            // later look-ups go through FindAlert, which may give null.
            const QString releaseId = model->AddAlert(&release)->Id;
            day.prices->pushUpdate(QStringLiteral("00005"), "3|61.5|");
            const auto sent = [&] {
                // On the desk this looks for a command that begins with "change|" and contains
                // "|6|O60|"; in i-Mode the number is O61. The bars on both sides keep a longer
                // order number from matching.
                for (qsizetype i = before; i < day.orders->commands().size(); ++i)
                    if (day.orders->commands().at(i).startsWith("change|") &&
                        day.orders->commands().at(i).contains("|6|" + stored.toLatin1() + "|"))
                        return true;
                return false;
            };
            if (!kx2test::waitUntil(sent, 10000))
                fail(QStringLiteral("no activation of %4 went out (fired %1, refusal %2, in book %3): ")
                         .arg(model->FindAlert(releaseId) && model->FindAlert(releaseId)->IsAlerted)
                         .arg(service->LastActionRefusal)
                         .arg(service->OrderList->getOrderByOrderNum(stored)
                                  ? QStringLiteral("status %1 flags %2")
                                        .arg(service->OrderList->getOrderByOrderNum(stored)->status)
                                        .arg(service->OrderList->getOrderByOrderNum(stored)->instruction)
                                  : QStringLiteral("no"))
                         .arg(stored) +
                     messages.join(u'|'));
            // The same order object is watched through both waits, so the order list has to update
            // it in place. If the order is not in the book, the first wait runs out and reports
            // it.
            TzubOrder* released = service->OrderList->getOrderByOrderNum(stored);
            // Bit 0x20 of instruction marks the order as inactive. The fill, status 3, is awaited
            // only once that bit is gone, so the message tells a failed release from a missing
            // fill.
            if (!kx2test::waitUntil([&] { return released && !(released->instruction & 0x20); }, 10000))
                fail(stored + QStringLiteral(" stayed inactive"));
            else if (!kx2test::waitUntil([&] { return released->status == 3; }, 10000))
                fail(stored + QStringLiteral(" was released but never filled"));
        }
        // The test made the editor with CreateView and deletes it itself, before the main form
        // closes. Closing the form is what lets the start-up call below return.
        delete editor;
        form->close();
        return true;
    });
    // The program runs inside this call, and the poll set up above does its work meanwhile. The
    // local variables it captured by reference stay alive because the call returns before they go
    // out of scope.
    EXPECT_EQ(Kx2StartUp(), 0);
    *agreed = true;
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

// Test names may not be empty, so the desk's empty parameter needs a word of its own: "" gives
// Desk, "i" gives iMode and "ae" gives AEMode.
INSTANTIATE_TEST_SUITE_P(Modes, PriceAlertDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             const std::string m = info.param;
                             return m.empty() ? std::string("Desk") : m == "i" ? "iMode" : "AEMode";
                         });

}  // namespace
