// The Account menu's "Account Info" without positions on a demo day, for a login whose
// positions are not netted off: A1's figures from the order server with its margin call in the
// margin-call colour, and the futures account F1, short of margin, in the insufficient colour.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "DialogAnswerer.h"
#include "FormChild.h"
#include "GlobalSelection.h"
#include "Kx2AccountInfoBaseView.h"
#include "Kx2AccountInfoNoPositionView.h"
#include "Kx2MainForm.h"
#include "Kx2ModelSet.h"
#include "WaitUntil.h"

#include "rtStringGrid.h"

#include <QAction>
#include <QMenu>

namespace {

struct OverviewCase {
    const char* name;
    const char* mode;
    const char* login;
};

class AccountOverviewDemoTest : public kx2startup::DemoStartUpTest,
                                public ::testing::WithParamInterface<OverviewCase> {};

class AccountOverviewDemoTestI : public kx2startup::DemoStartUpTest {};

// The value of a summary row, found by its token: the caption is in the user's language.
QString valueOf(TKx2AccountInfoBaseFrame* frame, const QString& token) {
    const int r = frame->SummaryRowOf(token);
    return r < 0 ? QString() : frame->FMyGridView->Cells(1, r);
}

TEST_P(AccountOverviewDemoTest, MarginCallAndShortMarginShowInTheirColours) {
    const OverviewCase c = GetParam();
    prepare(c.mode);
    if (!*c.mode)
        ASSERT_TRUE(addDeskDatabase());
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    kx2startup::answerLogin({}, QString::fromLatin1(c.login));
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    bool opened = false;
    QString a1Call, a1Cash, f1Cash, state;
    bool a1Coloured = false, f1Coloured = false;
    kx2startup::every(20, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        if (QDateTime::currentMSecsSinceEpoch() - started > 60000) {
            if (form)
                form->close();
            return true;
        }
        if (!form || !form->DesktopLoaded() || (form->ModelSet() && !form->ModelSet()->Built()))
            return false;
        TKx2AccountInfoNoPositionFrm* view = nullptr;
        for (TFormChild* host : form->HostWindows())
            if (auto* v = qobject_cast<TKx2AccountInfoNoPositionFrm*>(host->Frame()))
                view = v;
        if (!view) {
            if (opened)
                return false;
            for (QAction* item : form->TopMenu(QStringLiteral("MenuAccount"))->actions())
                if (item->isVisible() && item->text().remove(u'&') == QLatin1String("Account Info")) {
                    opened = true;
                    item->trigger();
                    return false;
                }
            form->close();
            return true;
        }
        TKx2AccountInfoBaseFrame* frame = view->Frame;
        const QString account = a1Call.isEmpty() ? QStringLiteral("A1") : QStringLiteral("F1");
        if (frame->AccountId() != account) {
            TGlobalSelection::GetInstance().setValue(10, account);
            return false;
        }
        state = QStringLiteral("%1: call %2 cash %3").arg(account, valueOf(frame, "ZUB_MARGINCALL"), valueOf(frame, "ZUB_CASH_BALANCE"));
        if (account == QLatin1String("A1")) {
            if (!valueOf(frame, "ZUB_MARGINCALL").startsWith(u'-'))
                return false;
            a1Call = valueOf(frame, "ZUB_MARGINCALL");
            a1Cash = valueOf(frame, "ZUB_CASH_BALANCE");
            a1Coloured = frame->FMyGridView->Color() == frame->coAcctInfoMCBgColor && frame->FWarnings.marginCall;
            kx2startup::renderIfAsked(view, QStringLiteral("AccountOverview-A1-") + QLatin1String(c.name));
            return false;
        }
        if (valueOf(frame, "ZUB_REQUIREDMARGIN").isEmpty() || valueOf(frame, "ZUB_REQUIREDMARGIN") == QLatin1String("0.00"))
            return false;
        f1Cash = valueOf(frame, "ZUB_CASH_BALANCE");
        f1Coloured = frame->FMyGridView->Color() == TKx2AccountInfoBaseFrame::kInsufficientMarginColor &&
                     frame->FWarnings.insufficient;
        kx2startup::renderIfAsked(view, QStringLiteral("AccountOverview-F1-") + QLatin1String(c.name));
        *done = true;
        form->close();
        return true;
    });
    Kx2StartUp();
    EXPECT_TRUE(opened);
    // The demo's order server: A1 on a margin call of 12,500 (its cash moves with the living
    // market's fills of its resting orders in every mode); F1's 500,000 of cash short of a
    // fifth of its 3,000,000 of initial margin.
    EXPECT_EQ(a1Call, QStringLiteral("-12,500.00")) << state.toStdString();
    EXPECT_FALSE(a1Cash.isEmpty()) << state.toStdString();
    EXPECT_TRUE(a1Coloured);
    EXPECT_EQ(f1Cash, QStringLiteral("500,000.00")) << state.toStdString();
    EXPECT_TRUE(f1Coloured) << state.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, AccountOverviewDemoTest,
                         ::testing::Values(OverviewCase{"desk", "", "futures"}, OverviewCase{"ae", "ae", "futures"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The internet client's master user: the overview opens on the user's own account with its
// figures from the order server, on a margin call of 5,000 in the margin-call colour.
TEST_F(AccountOverviewDemoTestI, TheInternetMasterReadsItsOwnAccount) {
    prepare("i");
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    kx2startup::answerLogin({}, QStringLiteral("master"));
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    bool opened = false;
    QString shown, cash, state;
    bool coloured = false;
    kx2startup::every(20, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        if (QDateTime::currentMSecsSinceEpoch() - started > 60000) {
            if (form)
                form->close();
            return true;
        }
        if (!form || !form->DesktopLoaded() || (form->ModelSet() && !form->ModelSet()->Built()))
            return false;
        TKx2AccountInfoNoPositionFrm* view = nullptr;
        for (TFormChild* host : form->HostWindows())
            if (auto* v = qobject_cast<TKx2AccountInfoNoPositionFrm*>(host->Frame()))
                view = v;
        if (!view) {
            if (opened)
                return false;
            for (QAction* item : form->TopMenu(QStringLiteral("MenuAccount"))->actions())
                if (item->isVisible() && item->text().remove(u'&') == QLatin1String("Account Info")) {
                    opened = true;
                    item->trigger();
                    return false;
                }
            form->close();
            return true;
        }
        TKx2AccountInfoBaseFrame* frame = view->Frame;
        state = frame->AccountId() + QStringLiteral(" cash ") + valueOf(frame, "ZUB_CASH_BALANCE") +
                QStringLiteral(" call ") + valueOf(frame, "ZUB_MARGINCALL");
        if (frame->AccountId().isEmpty() || !valueOf(frame, "ZUB_MARGINCALL").startsWith(u'-'))
            return false;
        shown = frame->AccountId();
        cash = valueOf(frame, "ZUB_CASH_BALANCE");
        coloured = frame->FMyGridView->Color() == frame->coAcctInfoMCBgColor;
        kx2startup::renderIfAsked(view, QStringLiteral("AccountOverview-i"));
        *done = true;
        form->close();
        return true;
    });
    Kx2StartUp();
    EXPECT_TRUE(opened);
    EXPECT_EQ(shown, QStringLiteral("MASTER")) << state.toStdString();
    EXPECT_EQ(cash, QStringLiteral("300,000.00")) << state.toStdString();
    EXPECT_TRUE(coloured);
}

}  // namespace
