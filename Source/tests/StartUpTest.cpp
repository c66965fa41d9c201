// The program's own start-up against the simulated servers of a demo day: the login answered
// through the dialog, the main window in DB-Mode with its connections, model set, bars,
// menus and the default desktop, then the exit with its logout; in i-Mode and AE-Mode the
// same over the order server's secure ITS link.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "EnhanceOrderDepthFr.h"
#include "FormChild.h"
#include "Kx2AMSPriceView.h"
#include "Kx2AnnouncementFrm.h"
#include "Kx2ModelSet.h"
#include "MsgSenderControl.h"
#include "PriceSource.h"
#include "ProgramRecordServices.h"
#include "SecureChannel.h"
#include "SoundAlert.h"
#include "orderDepthFr.h"
#include "subItem.h"
#include "subMgr.h"
#include "ZubCustom.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace {

using StartUpTest = kx2startup::DemoStartUpTest;

TEST_F(StartUpTest, LogsInShowsTheMainWindowWithTheDefaultDesktopAndLogsOutOnExit) {
    prepare(QByteArray());
    kx2startup::answerLogin();
    QStringList checked;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    kx2startup::every(20, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        const bool timedOut = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        TsubItem* quote = TsubMgr::last() ? TsubMgr::last()->findItem("00005") : nullptr;
        if (!form || (!timedOut && (!form->DesktopLoaded() || form->lbBarMsg->text().isEmpty() ||
                                    !quote || quote->state <= 0 ||
                                    (!form->PanelText(2).contains("Connected") &&
                                     !form->PanelText(2).contains("127.0.0.1"))))) {
            if (timedOut && form)
                form->close();
            return timedOut;
        }
        checked << form->windowTitle();
        // The desktop's windows sit inside the main window: it is the only visible window.
        QStringList windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                windows << w->objectName();
        checked << windows.join(u',');
        checked << QString::number(TsubMgr::last() == form->PriceManager());
        checked << QString::number(TSoundAlert::GetInstance() != nullptr);
        checked << QString::number(TZUBOrderList::getInstance() != nullptr);
        checked << form->lbBarMsg->text();
        // The models of the set and the record services the records see.
        checked << QString::number(
            TAccountModel::GetInstance() != nullptr &&
            TOrderActionControl::GetInstance() != nullptr &&
            TRiskManModel::GetInstance() != nullptr &&
            dynamic_cast<TProgramRecordServices*>(&TRecordServices::Instance()) != nullptr);
        QStringList views;
        for (TFormChild* host : form->HostWindows())
            views << host->Frame()->GetFrameName();
        views.sort();
        checked << views.join(",");
        for (TFormChild* host : form->HostWindows())
            if (auto* quote = qobject_cast<TKx2AMSPriceFrm*>(host->Frame()))
                checked << quote->symbol() + u'|' + host->CaptionPainter()->CustomCaption();
        QStringList market;
        for (QAction* a : form->TopMenu("MenuMarket")->actions())
            market << a->text();
        checked << market.join(",");
        // Both order-depth frame classes subscribe through the order-depth server's manager.
        TPriceSource* depthSource = TorderDepthFr::subMgr;
        TAttrObject* book = depthSource ? depthSource->symbolOf("ORDERDEPTH_HKFE_HSIZ4") : nullptr;
        checked << QString::number(book && EnhanceSubMgr == depthSource && form->DepthManager() &&
                                   form->DepthManager()->findItem("ORDERDEPTH_HKFE_HSIZ4") == book);
        form->close();
        return true;
    });
    const int exitCode = Kx2StartUp();
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(checked.size(), 11) << checked.join("|").toStdString();
    // The login dialog keeps the user id in upper case as it is typed.
    EXPECT_EQ(checked[0], "DEMO-ValdrinSys Tessaline");
    EXPECT_EQ(checked[1], "FormMain");
    EXPECT_EQ(checked[2], "1");
    EXPECT_EQ(checked[3], "1");
    EXPECT_EQ(checked[4], "1");
    EXPECT_TRUE(checked[5].startsWith("Welcome to the ValdrinSys Tessaline demo"));
    EXPECT_EQ(checked[6], "1");
    EXPECT_EQ(checked[7], "AMSPrice,svrStateWindow");
    // The restored caption is drawn on the docked title bar.
    EXPECT_EQ(checked[8], "00005|AMS Price 00005");
    EXPECT_TRUE(checked[9].contains("AMS Price"));
    EXPECT_TRUE(checked[9].contains("Order Depth"));
    EXPECT_EQ(checked[10], "1");
    // The logout reached the session manager.
    bool loggedOut = false;
    for (const QByteArray& line : day.ssm->requests())
        loggedOut |= line.startsWith("logout|");
    EXPECT_TRUE(loggedOut);
}

// i-Mode and AE-Mode: the order server's ITS link is secured and verified, the status bar
// shows it and the summaries' states, the model set is built (in AE-Mode only after the
// member reply) and the default desktop loads; the exit logs out.
struct NetworkModeCase {
    const char* mode;
    const char* title;
};

class NetworkStartUpTest : public StartUpTest,
                           public ::testing::WithParamInterface<NetworkModeCase> {};

TEST_P(NetworkStartUpTest, SecuresAndVerifiesTheItsLinkBuildsTheModelsAndLogsOutOnExit) {
    prepare(GetParam().mode);
    kx2startup::answerLogin();
    // The risk disclosure of an internet client comes before the desk, the consent form
    // (while the demo user has not agreed yet) after it: each is agreed to as it shows.
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    QStringList checked;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    kx2startup::every(20, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        const bool timedOut = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        QString summary;
        for (int i = 0; form && i < form->PanelCount(); ++i)
            if (form->PanelText(i).startsWith(u"HKEX - "))
                summary = form->PanelText(i);
        orderITS* its = orderITS::GetInstance();
        const bool ready = form && its && its->Verified && form->ModelSet() &&
                           form->ModelSet()->Built() && form->DesktopLoaded() &&
                           !summary.isEmpty() && !summary.endsWith(u"N/A");
        if (!ready) {
            if (timedOut && form) {
                checked << form->PanelText(4) << summary << QString::number(its && its->Verified)
                        << QString::number(form->ModelSet() && form->ModelSet()->Built())
                        << QString::number(form->DesktopLoaded());
                *done = true;
                form->close();
            }
            return timedOut;
        }
        checked << form->windowTitle() << form->PanelText(4) << summary;
        bool secured = false;
        for (int id : day.orders->its().clientIds())
            secured |= day.orders->its().channel(id)->isSecured();
        checked << QString::number(secured);
        *done = true;
        form->close();
        return true;
    });
    const int exitCode = Kx2StartUp();
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(checked.size(), 4) << checked.join("|").toStdString();
    EXPECT_EQ(checked[0], QStringLiteral("DEMO-") + GetParam().title);
    EXPECT_TRUE(checked[1] == "ITS - Connected" || checked[1] == "ITS - 127.0.0.1")
        << checked[1].toStdString();
    EXPECT_EQ(checked[2].left(7), "HKEX - ");
    EXPECT_EQ(checked[3], "1");
    bool loggedOut = false;
    for (const QByteArray& line : day.ssm->requests())
        loggedOut |= line.startsWith("logout|");
    EXPECT_TRUE(loggedOut);
}

INSTANTIATE_TEST_SUITE_P(Modes, NetworkStartUpTest,
                         ::testing::Values(NetworkModeCase{"i", "iTessaline"},
                                           NetworkModeCase{"ae", "Tessaline AE"}),
                         [](const auto& info) { return std::string(info.param.mode); });

}  // namespace
