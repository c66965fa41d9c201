// The risk desk on a demo day, at the desk and for an account executive: suspending A2 from
// the margin monitor reaches the administration service, the order server pushes the
// attribute back and the account turns suspended; A2's margin call turning negative brings
// it into the margin call window.
#include "Kx2StartUp.h"

#include "Account.h"
#include "AccountModel.h"
#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "DialogAnswerer.h"
#include "Kx2MarginCallFrame.h"
#include "Kx2MarginMonFrm.h"
#include "MenuViewStep.h"
#include "WaitUntil.h"
#include "rtStringGrid.h"

#include <QAction>
#include <QPointer>

namespace {

// The name labels the test and its picture. The mode goes to prepare(), and an empty one means the
// desk.
struct RiskCase {
    const char* name;
    const char* mode;
};

class RiskDeskDemoTest : public kx2startup::DemoStartUpTest,
                         public ::testing::WithParamInterface<RiskCase> {};

TEST_P(RiskDeskDemoTest, SuspendA2AndSeeItsMarginCallArrive) {
    const RiskCase c = GetParam();
    prepare(c.mode);
    if (!*c.mode) {
        ASSERT_TRUE(addDeskDatabase());
    }
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    kx2startup::answerLogin({}, QStringLiteral("demo"));
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    // The step below captures these by reference and is called again and again, so they carry its
    // progress between calls and must outlive Kx2StartUp().
    bool opened = false;
    int stage = 0;
    QString caption, callRow, lists;
    QStringList sent;
    QPointer<TKx2MarginCallInfoFrm> window;
    kx2startup::every(
        20, kx2startup::menuViewStep<TKx2MarginMonFrm>(
                QStringLiteral("MenuAccount"), QStringLiteral("Margin Call/Margin Mon"), opened,
                [&](TFormMain* form, TKx2MarginMonFrm* view) {
                    TMMNode* a2 = view->Node(QStringLiteral("A2"));
                    // This guard stands before every stage, so the later ones also wait until the
                    // monitor is ready and lists A2. The node is looked up afresh on each call,
                    // not kept from an earlier one.
                    if (view->StatusText() != QLatin1String("Ready") || !a2)
                        return false;
                    TAccount* account = view->GetRowAccount(a2);
                    if (stage == 0) {
                        view->MarginCallGrid->SetSelection(a2);
                        view->UpdateAccountMenu(a2);
                        view->mSuspendClick();
                        // Read in the same call as the click, so the request must have reached the
                        // service by the time mSuspendClick() returns. The whole list is compared
                        // at the end, so one extra call would fail the test.
                        for (const auto& call : day.sysAdmin.calls)
                            sent << call.operation + u':' + call.fields.value("attributeID");
                        stage = 1;
                        return false;
                    }
                    if (stage == 1) {
                        // Only the lowest status bit counts, whatever else is set: a status of 5
                        // passes, 4 keeps waiting.
                        if (!account || !(account->GetAcctStatus() & 1))
                            return false;
                        // The menu is brought up to date a second time because its caption depends
                        // on the account's state, and "Activate" is expected now that A2 is
                        // suspended.
                        view->UpdateAccountMenu(a2);
                        caption = view->mSuspend->text();
                        // The Account menu offers the margin call window.
                        for (QAction* item : form->TopMenu(QStringLiteral("MenuAccount"))->actions())
                            if (item->isVisible() &&
                                item->text().remove(u'&') == QLatin1String("Margin Call Info")) {
                                item->trigger();
                                stage = 2;
                            }
                        if (stage == 2)
                            return false;
                        // Reached only when no visible item had the wanted text. Closing ends the
                        // run at once, with callRow still empty and stage 1 in the failure
                        // message.
                        form->close();
                        return true;
                    }
                    if (stage == 2) {
                        for (TFormChild* host : form->HostWindows())
                            if (auto* w = qobject_cast<TKx2MarginCallInfoFrm*>(host->Frame()))
                                window = w;
                        if (!window)
                            return false;
                        // The call is changed only after the window has been found, so the row
                        // must arrive in a window that is already open.
                        day.marginActions->setMarginCall(QStringLiteral("DEMO"), QStringLiteral("A2"),
                                                         QStringLiteral("-8000.00"),
                                                         QStringLiteral("0005,0011"));
                        stage = 3;
                        return false;
                    }
                    // Noted before the check for A2, so that if the row never comes, the failure
                    // message tells what the window last subscribed to and showed.
                    lists = window->SubscribedLists().join(u',') + QStringLiteral(" list mode ") +
                            QString::number(window->FListMode) + QStringLiteral(" shown ") + window->ShownAccounts().join(u',');
                    if (!window->IsShown(QStringLiteral("A2")))
                        return false;
                    // Grid row 0 is not an account row, so the first account shown, index 0,
                    // stands in row 1.
                    const int r = int(window->ShownAccounts().indexOf(QStringLiteral("A2"))) + 1;
                    // The amount is read as the grid formats it: -8000.00 sent by the server
                    // becomes -8,000.00 here.
                    callRow = window->MarginCallDetail->Cells(1, r) + u'|' +
                              window->MarginCallDetail->Cells(6, r);
                    kx2startup::renderIfAsked(window.data(),
                                              QStringLiteral("MarginCallInfo-") + QLatin1String(c.name));
                    *done = true;
                    form->close();
                    return true;
                }));
    // The steps above run while this call lasts, so their results are checked only after it
    // returns.
    Kx2StartUp();
    EXPECT_TRUE(opened);
    EXPECT_EQ(sent, QStringList({"SetGroupAttribute:SUSPEND"}));
    EXPECT_EQ(caption, "Activate");
    EXPECT_EQ(callRow, "A2|-8,000.00") << lists.toStdString() << " stage " << stage;
}

INSTANTIATE_TEST_SUITE_P(Modes, RiskDeskDemoTest,
                         ::testing::Values(RiskCase{"desk", ""}, RiskCase{"ae", "ae"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
