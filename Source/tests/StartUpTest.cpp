// The program's own start-up against the simulated servers of a demo day: the login answered
// through the dialog, the main window in DB-Mode with its connections, model set, bars,
// menus and the default desktop, then the exit with its logout; in i-Mode and AE-Mode the
// same over the order server's secure ITS link.
#include "Kx2StartUp.h"

#include "AlertServices.h"
#include "Alerter.h"
#include "Kx2EventMgr.h"

#include "DemoStartUpTest.h"
#include "EnhanceOrderDepthFr.h"
#include "FormChild.h"
#include "FrmLoading.h"
#include "AMSPriceFr.h"
#include "Kx2AMSPriceView.h"
#include "Kx2AnnouncementFrm.h"
#include "Kx2ModelSet.h"
#include "MsgSenderControl.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "PriceSource.h"
#include "ProgramRecordServices.h"
#include "RiskManModel.h"
#include "SecureChannel.h"
#include "SimAccountModel.h"
#include "TradeInfoManager.h"
#include "SoundAlert.h"
#include "orderDepthFr.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubBroker.h"
#include "ZubCustom.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace {

using StartUpTest = kx2startup::DemoStartUpTest;

// Whether a request starting with the text reaches the day's session manager: the program
// hands its last lines to the socket as it ends, and the server, in this process, reads
// them once its events run.
bool reachesTheSessionManager(kx2startup::DemoDay& day, const QByteArray& start) {
    return kx2test::waitUntil([&] {
        for (const QByteArray& line : day.ssm->requests())
            if (line.startsWith(start))
                return true;
        return false;
    });
}

TEST_F(StartUpTest, LogsInShowsTheMainWindowWithTheDefaultDesktopAndLogsOutOnExit) {
    prepare(QByteArray());
    {
        // The desk reads cash balance and limit of the accounts its records name.
        QFile ini(day.dir.filePath("zub.ini"));
        ASSERT_TRUE(ini.open(QIODevice::ReadWrite));
        QByteArray text = ini.readAll();
        text.replace("[CLIENT APP]\n", "[CLIENT APP]\nPVAcctInfoMode=1\n");
        ini.resize(0);
        ini.write(text);
    }
    // The desk's trader group, whose members may take its held requests over.
    for (const char* member : {"DEMO", "DEALER1"})
        day.database->addRow("zub_GroupMembers",
                             {{"GroupID", "DESK"}, {"MemberID", member}, {"GroupType", "TGRP"}});
    kx2startup::answerLogin();
    QStringList checked, bound;
    QString tradeRows;
    bool loadingShown = false;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    kx2startup::every(20, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        const bool timedOut = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        TsubItem* quote = TsubMgr::last() ? TsubMgr::last()->findItem("00005") : nullptr;
        // The loading page stands over the window until the first desktop has loaded.
        if (form && form->LoadingPage() && form->LoadingPage()->isVisible())
            loadingShown |= !form->DesktopLoaded();
        if (!form || (!timedOut && (!form->DesktopLoaded() || form->LoadingPage() || form->lbBarMsg->text().isEmpty() ||
                                    !quote || quote->state <= 0 || !IsBrokerloaded ||
                                    (!form->PanelText(2).contains("Connected") &&
                                     !form->PanelText(2).contains("127.0.0.1"))))) {
            if (timedOut && form)
                form->close();
            return timedOut;
        }
        checked << form->windowTitle();
        // The desktop's windows sit inside the main window: it is the only visible window
        // but for the notices of orders the living market completed meanwhile.
        QStringList windows;
        QList<QWidget*> notices;
        if (TAlerter* alerter = AlerterInstance())
            for (const QPointer<TZUBDlgbox>& box : alerter->Popups)
                notices << box.data();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !notices.contains(w))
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
        // The desk's table has no warning bands: the small order asks as the large one does.
        // The simulation has its own account model of the user.
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        bound << QString::number(service && service->IsTradeWarning &&
                                 service->IsTradeWarning(1000, 61.2) &&
                                 service->IsTradeWarning(100000, 61.2));
        TSimAccountModel* sim = TSimAccountModel::GetInstance();
        bound << (sim ? sim->CurrentUserID : QStringLiteral("no simulation"));
        // The quote's broker queue names the brokers the broker file lists.
        // Its trade rows come from the trade-information manager, which holds its code once.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* frame = qobject_cast<TAMSPriceFr*>(w); frame && frame->isVisible()) {
                bound << frame->queueGrid->Cells(0, 1) + u'|' + frame->queueGrid->CellHint(0, 1);
                const TSymbolRecord* trades =
                    TTradeInfoManager::GetInstance()->GetTradeRecords("00005");
                tradeRows = QStringLiteral("%1 %2").arg(frame->ShowBSInTradeRecord).arg(
                    trades ? trades->useCount : 0);
            }
        // A schange of the desk group's held request by its member takes the order over.
        int takenOver = 0;
        TZUBOrderList* orders = TZUBOrderList::getInstance();
        TNotifyHandle takeOver = orders->ListenChannel(
            QStringLiteral("TAKEOWNER"), [&](TObjectRef, TObjectRef) { ++takenOver; }, &bound);
        {
            auto held = std::make_unique<TzubOrder>();
            held->zubOrderNo = "TK1";
            held->account = "A1";
            held->flags1 = 0x40000;
            orders->AddOrder(std::move(held));
            TzubOrder incoming;
            incoming.zubOrderNo = "TK1";
            incoming.setRequestCommand("schange");
            incoming.setLastUser("DEMO");
            incoming.extraAttrs = QStringList{"DLR=[DESK]"};
            orders->HighTouchOwnershipDetect(incoming);
        }
        bound << QString::number(takenOver);
        // The six flashers, sales sharing the order book's without a sound of its own; each
        // follows its alert channel.
        QStringList flashers;
        const std::pair<const char*, QString> channels[] = {
            {"order book", kx2cid::FIXALERTORDER},      {"sales", kx2cid::SALESALERTORDER},
            {"error order", kx2cid::ERRORALERTORDER},   {"combine", kx2cid::COMBINEALERTORDER},
            {"allocation", kx2cid::ALLOCATEALERTORDER}, {"manual trade", kx2cid::MANUALTRADEALERT}};
        for (const auto& [name, channel] : channels) {
            TAlertControlMgr* flasher = AlertFlasher(name);
            TDispatchItem alert{QStringLiteral("K1"), 0, 0, TObjectRef()};
            TKx2EventMgr::GetInstance()->FireChannelizedEvent(channel, &alert);
            flashers << QString::number(flasher ? flasher->PendingCount() : -1);
            alert.value = 1;
            TKx2EventMgr::GetInstance()->FireChannelizedEvent(channel, &alert);
        }
        flashers << QString::number(AlertFlasher("sales") == AlertFlasher("order book"));
        bound << flashers.join(u',');
        bound << QString::number(form->ModelSet()->Made().contains("account-info mode") &&
                                 !form->ModelSet()->Pending().contains("account-info mode"));
        // The user's PriceDDS risk value moves the price socket to its first entry and opens
        // its named entries as secondary servers; a later value without them closes them.
        TKx2ConnectionManager* connections = TKx2ConnectionManager::GetInstance();
        const auto priceDDS = [&](const QString& value) {
            TRiskManRecord record;
            record.TargetSystem = "KX";
            record.ReceiverType = "13";
            record.ReceiverID = "DEMO";
            record.Attribute = "PriceDDS";
            record.Key = TRiskManRecord::MakeKey("KX", "13", "DEMO", "PriceDDS");
            record.Status = rmRecStatusTrue;
            record.Value = value;
            TRiskManModel::GetInstance()->ApplyRecordUpdate(record);
            TServerInstance* own = connections->GetServerInstanceByID("DEMO", false);
            TSocketInstance* prices = own && own->GetSocketInstance("PRCDDS")
                                          ? own->GetSocketInstance("PRCDDS")
                                          : connections->PRCDDS;
            return QStringLiteral("%1 %2").arg(prices->port).arg(
                form->SecondaryPriceServers().join(u','));
        };
        const QString depthPort = QString::number(day.depth->port());
        const QString pricePort = QString::number(day.prices->port());
        bound << priceDDS("#127.0.0.1:" + depthPort + ",B#127.0.0.1:" + pricePort);
        bound << priceDDS("#127.0.0.1:" + pricePort);
        // A host that no section of the configuration names is not followed.
        bound << priceDDS("#10.9.9.9:" + depthPort);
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
    EXPECT_EQ(checked[7],
              "AMSPrice,Account Info,Cash View,CustomEntry,FutureEntry,KX2PLMonitorView,"
              "LMEPosition,Option Calculator,Order Entry,Pack Account Info,Quick Pad,svrStateWindow");
    // The restored caption is drawn on the docked title bar.
    EXPECT_EQ(checked[8], "00005|AMS Price 00005");
    EXPECT_TRUE(checked[9].contains("AMS Price"));
    EXPECT_TRUE(checked[9].contains("Order Depth"));
    EXPECT_EQ(checked[10], "1");
    ASSERT_GE(bound.size(), 3) << bound.join("|").toStdString();
    EXPECT_EQ(bound[0], "1");
    EXPECT_EQ(bound[1], "DEMO");
    EXPECT_EQ(bound[2], "1234|Harbour Securities Ltd");
    EXPECT_TRUE(loadingShown);
    EXPECT_EQ(tradeRows, "1 1");
    EXPECT_EQ(bound.value(3), "1");
    const QString depthPort = QString::number(day.depth->port());
    const QString pricePort = QString::number(day.prices->port());
    EXPECT_EQ(bound.value(4), "1,1,1,1,1,1,1");
    EXPECT_EQ(bound.value(5), "1");
    EXPECT_EQ(bound.value(6), depthPort + " *_B");
    EXPECT_EQ(bound.value(7), pricePort + " ");
    EXPECT_EQ(bound.value(8), pricePort + " ");
    // The logout reached the session manager.
    EXPECT_TRUE(reachesTheSessionManager(day, "logout|"));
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
        // The internet client's own day: its start-of-day 2,000 of 00005 and the fill of
        // 1,000 the order server reports under the account as the user typed it.
        TPortfolioList* portfolios = TPortfolioList::GetInstance();
        TPortfolioClass* own = portfolios ? portfolios->Portfolios.Get("DEMO") : nullptr;
        TPositionDataClass* position = own ? own->GetPosition("00005") : nullptr;
        const bool ownDay = QByteArray(GetParam().mode) != "i" ||
                            (position && position->BODQty == 2000 && position->BuyQty == 1000);
        const bool ready = form && its && its->Verified && form->ModelSet() &&
                           form->ModelSet()->Built() && form->DesktopLoaded() &&
                           !summary.isEmpty() && !summary.endsWith(u"N/A") && ownDay;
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
        // The internet client's own position (an AE's desktop may hold DEMO's too, through
        // the account views it opens).
        if (position && QByteArray(GetParam().mode) == "i")
            checked << QStringLiteral("%1 %2 %3")
                           .arg(position->Qty)
                           .arg(position->GetMarketValue() > 0)
                           .arg(TZUBOrderList::getInstance()->getTradeByTradeNum("T21") != nullptr);
        *done = true;
        form->close();
        return true;
    });
    const int exitCode = Kx2StartUp();
    EXPECT_EQ(exitCode, 0);
    const bool internet = QByteArray(GetParam().mode) == "i";
    ASSERT_EQ(checked.size(), internet ? 5 : 4) << checked.join("|").toStdString();
    // The position holds both, is worth its price and the fill is kept in the order list.
    if (internet) {
        EXPECT_EQ(checked[4], "3000 1 1");
    }
    EXPECT_EQ(checked[0], QStringLiteral("DEMO-") + GetParam().title);
    EXPECT_TRUE(checked[1] == "ITS - Connected" || checked[1] == "ITS - 127.0.0.1")
        << checked[1].toStdString();
    EXPECT_EQ(checked[2].left(7), "HKEX - ");
    EXPECT_EQ(checked[3], "1");
    EXPECT_TRUE(reachesTheSessionManager(day, "logout|"));
}

INSTANTIATE_TEST_SUITE_P(Modes, NetworkStartUpTest,
                         ::testing::Values(NetworkModeCase{"i", "iTessaline"},
                                           NetworkModeCase{"ae", "Tessaline AE"}),
                         [](const auto& info) { return std::string(info.param.mode); });

// The program's real exit in each mode: the program runs in a process of its own against
// the servers of this one and ends as the program does, through the destruction of its
// static objects; the parent reads its status. Whatever is freed there in the wrong order
// shows as a crash.
class ProgramExitTest : public StartUpTest, public ::testing::WithParamInterface<const char*> {};

// The child: the program's start-up in the run folder its parent prepared, the main window
// closed once its desktop is up, then the process's end.
TEST(ProgramExitChild, RunsTheProgramAndEnds) {
    const QString folder = qEnvironmentVariable("KX2_EXIT_CHILD");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by ProgramExitTest";
    QDir::setCurrent(folder);
    TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(folder + "/user"));
    TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
    kx2startup::answerLogin();
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    kx2startup::every(20, [started] {
        kx2startup::agreeToShownAnnouncement();
        TFormMain* form = kx2startup::visibleMainForm();
        const bool timedOut = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        if (!form || (!form->DesktopLoaded() && !timedOut))
            return false;
        form->close();
        return true;
    });
    const int exitCode = Kx2StartUp();
    std::fflush(nullptr);
    std::exit(exitCode);
}

TEST_P(ProgramExitTest, EndsWithStatusZero) {
    prepare(QByteArray(GetParam()) == "db" ? QByteArray() : QByteArray(GetParam()));
    bool ended = false;
    const QByteArray output = kx2startup::runChildProgram(
        QStringLiteral("ProgramExitChild.RunsTheProgramAndEnds"), QStringLiteral("KX2_EXIT_CHILD"),
        day.dir.path(), &ended);
    EXPECT_TRUE(ended) << output.right(3000).toStdString();
    EXPECT_TRUE(reachesTheSessionManager(day, "logout|"));
}

INSTANTIATE_TEST_SUITE_P(Modes, ProgramExitTest, ::testing::Values("db", "i", "ae"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
