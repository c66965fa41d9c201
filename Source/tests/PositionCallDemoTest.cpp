// Finding the holders of a symbol and the day's trades of an account in the running
// program of each mode, against the demo day's database and order server.

#include "Kx2StartUp.h"
#include "DemoStartUpTest.h"
#include "DialogAnswerer.h"
#include "Kx2AcctGroupList.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2PositionCallViewFrm.h"
#include "Kx2TradeSummaryFrm.h"
#include "WaitUntil.h"
#include "TestDatabase.h"
#include "AccountModel.h"

#include <QFile>
#include "orderITS.h"
#include "rtStringGrid.h"
#include "SymbolHistoryEdit.h"

#include "AcctEdit.h"

#include <QLineEdit>

#include <memory>

namespace {

class PositionCallDemoTest : public kx2startup::DemoStartUpTest,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(PositionCallDemoTest, TheHoldersOf00005AndTheDaysTradesOfA1) {
    prepare(GetParam());
    if (GetParam()[0] == 0)
        ASSERT_TRUE(addDeskDatabase());
    // The demo user's seed groups, in the user folder of the run.
    QDir().mkpath(day.dir.filePath("user"));
    QFile::copy(QStringLiteral(KX2_REPO_DIR "/demo/home/Documents/kx2/AccoutGroupConf_DEMO.csv"),
                day.dir.filePath("user/AccoutGroupConf_DEMO.csv"));
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    kx2startup::answerLogin();
    // The internet client agrees to its disclosure and consent pages first.
    auto agreed = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(agreed);
    QStringList holders, traded;
    bool groupsLoaded = false, offered = false;
    const bool iMode = QByteArray(GetParam()) == "i";
    QString shownAccount;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    bool running = false;
    kx2startup::every(20, [&] {
        if (running)
            return false;
        TFormMain* form = kx2startup::visibleMainForm();
        const bool timedOut = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        orderITS* its = orderITS::GetInstance();
        const bool session = GetParam()[0] == 0 || (its && its->Verified && its->DataReady);
        if (!(form && form->DesktopLoaded() && session)) {
            if (timedOut && form)
                form->close();
            return timedOut;
        }
        running = true;
        TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
        TKx2FunctionBase* call = registry.GetFunctionByFrameName("PositionCallView");
        auto* prototype = call ? dynamic_cast<TKx2PositionCallViewFrm*>(call->GetFunctionFrame()) : nullptr;
        if (prototype && prototype->GetIsVisible()) {
            // As a person would: the view opened once the user's accounts have come.
            kx2test::waitUntil([] { return TAccountModel::GetInstance()->Accounts.Get(QStringLiteral("A2")) != nullptr; }, 10000);
            std::unique_ptr<TKx2PositionCallViewFrm> view(static_cast<TKx2PositionCallViewFrm*>(prototype->Clone()));
            groupsLoaded = TKx2AcctGroupList::HasInstance() && TAccountModel::GetInstance()->GetAccountGroupCount() == 2;
            view->FSymbolEdit->setEditText(QStringLiteral("00005"));
            view->FFindBtnClick();
            kx2test::waitUntil([&] { return view->FPosCallGrid->RowCount() > 2; }, 10000);
            for (int r = 1; r < view->FPosCallGrid->RowCount() - 1; ++r)
                holders << view->Cell(TKx2PositionCallViewFrm::colAccount, r);
        }
        offered = prototype && prototype->GetIsVisible();
        TKx2FunctionBase* summaryFunction = registry.GetFunctionByFrameName("Trade Summary");
        auto* summary = summaryFunction ? dynamic_cast<TKx2TradeSummaryFrm*>(summaryFunction->GetFunctionFrame()) : nullptr;
        if (summary && summary->GetIsVisible()) {
            std::unique_ptr<TKx2TradeSummaryFrm> view(static_cast<TKx2TradeSummaryFrm*>(summary->Clone()));
            // The internet client shows its own account, which it opens on; the others pick A1.
            if (!iMode)
                view->SetAccount(QStringLiteral("A1"));
            shownAccount = view->editAccount->text();
            kx2test::waitUntil([&] { return !view->TradeSumGrid->Cells(0, 1).isEmpty(); }, 10000);
            for (int r = 1; r < view->TradeSumGrid->RowCount(); ++r)
                traded << view->TradeSumGrid->Cells(0, r) + u' ' + view->TradeSumGrid->Cells(1, r);
        }
        form->close();
        return true;
    });
    EXPECT_EQ(Kx2StartUp(), 0);
    *agreed = true;
    EXPECT_TRUE(traded.contains(QStringLiteral("00005 Buy"))) << traded.join(u',').toStdString();
    if (iMode) {
        // The internet client has no position call, only its own day's trades.
        EXPECT_FALSE(offered);
        EXPECT_FALSE(shownAccount.isEmpty());
        return;
    }
    EXPECT_TRUE(groupsLoaded);
    // Accounts of the user and of its member users, and only accounts a user looks after.
    EXPECT_TRUE(holders.contains(QStringLiteral("A1"))) << holders.join(u',').toStdString();
    EXPECT_GE(holders.size(), 3) << holders.join(u',').toStdString();
    EXPECT_FALSE(holders.contains(QStringLiteral("demo"), Qt::CaseInsensitive)) << holders.join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, PositionCallDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             const std::string mode(info.param);
                             return mode.empty() ? std::string("Desk") : mode == "i" ? std::string("IMode") : std::string("AEMode");
                         });

}  // namespace
