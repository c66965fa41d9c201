// The stock ticket of the demo day in each mode: opened from the Order menu, typed into and
// bought, it asks for the charges first, then sends the order, which fills against the
// demo's prices, comes back in the order list and is told of in the completion pop-up.

#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DialogAnswerer.h"
#include "FormChild.h"
#include "Kx2MainForm.h"
#include "Kx2ModelSet.h"
#include "Kx2OrderEntryView.h"
#include "LogCapture.h"
#include "OrderActionControl.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "WaitUntil.h"
#include "AcctEdit.h"
#include "Account.h"
#include "AccountModel.h"
#include "UserProfile.h"
#include "eButton.h"
#include "orderITS.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "DemoTickets.h"
#include "ZUBDlgbox.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

// Kx2StartUp() drives this test from inside the running program. Before that call the test
// installs a dialog answerer, a login answer and a repeating poll, and the poll does the ticket
// work once the main form, order service and session are ready. The poll writes its findings into
// locals captured by reference and then closes the main form. The assertions run after
// Kx2StartUp() returns, so they read those locals and the captured log rather than live widgets or
// orders.
class OrderEntryDemoTest : public kx2startup::DemoStartUpTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(OrderEntryDemoTest, ATypedBuyIsCalculatedPlacedAndFilled) {
    prepare(GetParam());
    // Typing adds to what a field already holds, so a line edit is emptied first: a preset 400
    // would otherwise turn a typed 2000 into 4002000 or the like. The cast lets the helper accept
    // other widgets, which are typed into without clearing.
    const auto typeInto = [](QWidget* edit, const QString& text) {
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->clear();
        edit->setFocus();
        QTest::keyClicks(edit, text);
    };
    const bool internet = QByteArray(GetParam()) == "i";
    const bool desk = *GetParam() == 0;
    kx2test::LogCapture log;
    QStringList asked;
    // Each question's text is kept for the failure report. A box that offers Yes gets Yes and any
    // other gets OK, so a confirmation cannot hold up the order.
    kx2test::DialogAnswerer dialogs([&asked](const rt::DialogRequest& request) {
        asked << request.text;
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    kx2startup::answerLogin();
    // The flag is shared with agreeToAnnouncements, so both ways out of the poll set it before
    // closing the form.
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    TKx2OrderEntryFrm* ticket = nullptr;
    QString account;
    QString failure = QStringLiteral("the program never came up");
    int status = 0;
    double filled = 0;
    QString orderNo, popupText;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    // This must be registered before Kx2StartUp(), which returns only when the program ends.
    // Returning false keeps the poll going and true finishes it.
    kx2startup::every(20, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        orderITS* its = orderITS::GetInstance();
        const bool late = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        // Outside desk mode the order session must be both verified and loaded; the desk does not
        // wait for orderITS.
        const bool session = desk || (its && its->Verified && its->DataReady);
        if (!late && !(form && form->DesktopLoaded() && form->ModelSet() &&
                       form->ModelSet()->Built() && service && service->Connected &&
                       service->OrderList && session))
            return false;
        // After 60 seconds the poll gives up with the initial failure text still in place, which
        // the first assertion then reports.
        if (late) {
            *done = true;
            if (form)
                form->close();
            return true;
        }
        // From here an empty text means success, and the later branches fill it again if a step
        // fails.
        failure.clear();
        // The menu text may carry a mnemonic mark, so "&Enter Order" has to match too. The mark is
        // removed from a copy and the action keeps its own text.
        for (QAction* a : form->TopMenu(QStringLiteral("MenuOrder"))->actions())
            if (a->text().remove(u'&') == QLatin1String("Enter Order"))
                a->trigger();
        for (TFormChild* host : form->HostWindows())
            if (auto* frame = qobject_cast<TKx2OrderEntryFrm*>(host->Frame()))
                ticket = frame;
        if (!ticket) {
            failure = QStringLiteral("Order > Enter Order opened no ticket");
        } else {
            // The desk's accounts arrive on their own feed after the model set is made.
            kx2test::waitUntil(
                [&] {
                    // The instances are fetched again on each pass because they may still be null
                    // when the wait begins.
                    TAccountModel* accounts = TAccountModel::GetInstance();
                    TAccount* a1 = accounts ? accounts->GetAccountInfo("A1") : nullptr;
                    const TUserProfile* profile = TUserProfile::GetInstance();
                    return internet || (a1 && profile && profile->isAccessableUser(a1->UserID));
                },
                10000);
            if (!internet)
                typeInto(ticket->eAccount, QStringLiteral("A1"));
            // The account is read back from the ticket because the internet client types none; the
            // order and the pop-up are then looked up by what the ticket really holds.
            account = ticket->eAccount->text();
            typeInto(ticket->eSymbol->lineEdit(), QStringLiteral("00005"));
            typeInto(ticket->ePrice, QStringLiteral("61.5"));
            typeInto(ticket->eQty, QStringLiteral("2000"));
            TZUBOrderBaseList* list = service->OrderList;
            // The demo's fixtures hold filled orders of the same kind: only a new one counts.
            const QSet<QString> before = kx2startup::orderNumbers(list);
            QTest::mouseClick(ticket->bBuy, Qt::LeftButton);
            TzubOrder* placed = kx2startup::newFilledOrder(list, before, QStringLiteral("00005"),
                                                           2000, account, 15000);
            if (!placed) {
                failure = QStringLiteral("the order never filled:");
                // The words lack their first letter so that either case matches: "alculat" finds
                // both "Calculate" and "calculating".
                for (const QString& line : log.texts())
                    if (line.contains(QLatin1String("alculat")) ||
                        line.contains(QLatin1String("add|")) ||
                        line.contains(QLatin1String("nstance")))
                        failure += u'\n' + line;
                failure += u'\n' + asked.join(QLatin1String(" / "));
            } else {
                // The order's values are copied now because the checks run after the program has
                // closed.
                status = placed->status;
                filled = placed->fillQty;
                orderNo = placed->zubOrderNo;
                // The alerter tells of the session's own order that completed.
                if (TZUBDlgbox* popup = kx2startup::completionPopupOf(orderNo, account, 5000)) {
                    popupText = popup->DisplayMemo->toPlainText();
                    kx2startup::renderIfAsked(popup,
                                              QStringLiteral("completion-popup-") + GetParam());
                    // The text is read and the box drawn before this click dismisses it.
                    QTest::mouseClick(popup->But_OK, Qt::LeftButton);
                }
            }
        }
        *done = true;
        form->close();
        return true;
    });
    Kx2StartUp();
    // This stops the test at once, since after a failure the values below would still be their
    // defaults.
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(account, internet ? "DEMO" : "A1");
    EXPECT_EQ(status, 3);
    EXPECT_EQ(filled, 2000);
    // The pop-up groups thousands, so the typed 2000 is looked for as "2,000".
    for (const QString& line :
         {QStringLiteral("Order Number : ") + orderNo, QStringLiteral("Account ID : ") + account,
          QStringLiteral("Side : BUY"), QStringLiteral("Symbol : 00005"),
          QStringLiteral("Filled Qty : 2,000")})
        EXPECT_TRUE(popupText.contains(line)) << line.toStdString() << " in\n"
                                              << popupText.toStdString();
    // The charges were asked for first, and the order left after their answer.
    int calculate = -1, add = -1;
    const QStringList lines = log.texts();
    for (int i = 0; i < lines.size(); ++i) {
        if (calculate < 0 && lines.at(i).contains(QLatin1String("calculate|")))
            calculate = i;
        // The symbol is part of the match so that an add line for another symbol is not counted.
        if (add < 0 && lines.at(i).contains(QLatin1String("add|")) &&
            lines.at(i).contains(QLatin1String("|0|00005|")))
            add = i;
    }
    EXPECT_GE(calculate, 0) << lines.filter(QStringLiteral("00005")).join(QLatin1String("\n")).toStdString();
    // A missing add line leaves -1, which is never greater than calculate, so it fails here as
    // well; calculate at 40 and add at 57 would pass.
    EXPECT_GT(add, calculate);
}

// The internet and AE clients; the desk's ticket is the same over its order socket, but the
// demo day of the tests starts with no accounts of its database to type.
INSTANTIATE_TEST_SUITE_P(Modes, OrderEntryDemoTest, ::testing::Values("i", "ae"),
                         [](const auto& info) {
                             return std::string(*info.param ? info.param : "desk");
                         });

}  // namespace
