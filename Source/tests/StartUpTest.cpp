// The program's own start-up against the simulated servers of a demo day: the login answered
// through the dialog, the main window in DB-Mode with its connections, model set, bars,
// menus and the default desktop, then the exit with its logout; in i-Mode and AE-Mode the
// same over the order server's secure ITS link.
#include "Kx2StartUp.h"

#include "AccountModel.h"
#include "PortfolioList.h"
#include "PriceClass.h"
#include "SimAccountModel.h"
#include "comfeeCalculator.h"
#include "zubCharge.h"
#include "CurrencyProcessor.h"
#include "DatabaseAccess.h"
#include "EnhanceOrderDepthFr.h"
#include "ProgramRecordServices.h"
#include "RiskManModel.h"
#include "EnvVar.h"
#include "FormChild.h"
#include "HttpServer.h"
#include "Kx2AMSPriceView.h"
#include "Kx2AnnouncementFrm.h"
#include "Kx2AppContext.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2ConnectionManager.h"
#include "Kx2MainForm.h"
#include "Kx2ModelSet.h"
#include "LineServer.h"
#include "LoginDialog.h"
#include "MdsSimulator.h"
#include "MsgSenderControl.h"
#include "OrderActionControl.h"
#include "OrderServerSimulator.h"
#include "PriceSource.h"
#include "SecureChannel.h"
#include "SoundAlert.h"
#include "SsmSimulator.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "WaitUntil.h"
#include "orderDepthFr.h"
#include "ZubCustom.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubIni.h"
#include "exchOrder.h"
#include "orderITS.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QString demoFile(const char* name) {
    return QStringLiteral(KX2_TEST_DATA_DIR "/../../demo/") + QLatin1String(name);
}

QByteArray section(const char* name, quint16 port) {
    return QByteArray("\n[") + name + "]\nhost=127.0.0.1\nport=" + QByteArray::number(port) + "\n";
}

// The servers of the demo day on free ports, and a run folder with the demo configuration
// pointing at them.
class DemoDay {
public:
    DemoDay() {
        ssm = std::make_unique<testpeer::SsmSimulator>(demoFile("users.ini"));
        prices = std::make_unique<testpeer::MdsSimulator>(demoFile("instruments.txt"));
        depth = std::make_unique<testpeer::MdsSimulator>(demoFile("depth.txt"));
        accounts = std::make_unique<testpeer::MdsSimulator>(demoFile("acctdds.txt"));
        orders = std::make_unique<testpeer::OrderServerSimulator>(demoFile("orders.txt"));
        orders->loadFixture(demoFile("orddds.txt"));
        database = std::make_unique<testpeer::TestDatabase>(dir.filePath("orders.db"));
        orders->writeDatabase(*database);
        // As the real order server: secure for a client that asks, clear text otherwise.
        orders->its().setSecure(true);
        ok = ssm->listen() && prices->listen() && depth->listen() && accounts->listen() &&
             orders->listen() && central.listen() && http.listen();
        central.OnLine = [this](int client, const QByteArray& line) {
            const QList<QByteArray> f = line.split('|');
            if (f.value(0) == "session")
                central.sendLine(client, "verified|");
            else if (f.value(0) == "open")
                central.sendLine(client, "image|" + f.value(1) + "|" + instances());
        };
        http.setRouteFile("/messagebar_en.txt", demoFile("messagebar_en.txt"), "text/plain");
        for (const char* name : {"DockLayout_Default.dmlt"})
            QFile::copy(demoFile(name), dir.filePath(name));
        dir.write("dbalias.ini", "[ZUBDEMO]\nDRIVER=QSQLITE\nDATABASE NAME=orders.db\n");
        writeConfig(QByteArray());
    }
    // The demo configuration on the test's ports; a mode ("i", "ae") puts its own
    // [CLIENT APP] section in place of the dealing desk's, as run.sh does.
    void writeConfig(const QByteArray& mode) {
        QFile base(demoFile("zub.ini"));
        base.open(QIODevice::ReadOnly);
        QByteArray ini = base.readAll();
        if (!mode.isEmpty()) {
            QFile own(demoFile(("zub_" + mode + ".ini").constData()));
            own.open(QIODevice::ReadOnly);
            const qsizetype start = ini.indexOf("[CLIENT APP]");
            const qsizetype end = ini.indexOf("\n[", start);
            ini = own.readAll() + "\n" + ini.left(start) + ini.mid(end + 1);
        }
        // Same sections, the test's ports: later sections of the same name lose, so the
        // demo's own are renamed out of the way first.
        ini.replace("\n[ZUB_", "\n[DEMO_ZUB_");
        ini.replace("MessageBarUrl_EN=http://127.0.0.1:18109/",
                    "MessageBarUrl_EN=http://127.0.0.1:" + QByteArray::number(http.port()) + "/");
        ini += section("ZUB_SSM", ssm->port()) + section("ZUB_SVR", central.port()) +
               section("ZUB_SVRPRC", prices->port()) + section("ZUB_SVROD2", depth->port()) +
               section("ZUB_SVRACCT", accounts->port()) + section("ZUB_ITS", orders->its().port()) +
               section("ZUB_ORD", orders->ord().port()) +
               section("ZUB_ORDDDS", orders->orddds().port()) + "\n[ZUB_DATABASE]\nDSN_Source=ZUBDEMO\n";
        dir.write("zub.ini", ini);
    }
    QByteArray instances() const {
        const auto entry = [](int id, const char* name, quint16 port) {
            return QByteArray::number(id) + "|" + name + "=127.0.0.1:" + QByteArray::number(port) + "|";
        };
        return entry(200, "PRCDDS", prices->port()) + entry(201, "ORDDEPDDS", depth->port()) +
               entry(202, "ORDDDS", orders->orddds().port()) +
               entry(203, "ACCTDDS", accounts->port()) + entry(204, "ORD", orders->ord().port()) +
               entry(205, "ITS", orders->its().port());
    }

    kx2test::TempDir dir;
    std::unique_ptr<testpeer::SsmSimulator> ssm;
    std::unique_ptr<testpeer::MdsSimulator> prices, depth, accounts;
    std::unique_ptr<testpeer::OrderServerSimulator> orders;
    std::unique_ptr<testpeer::TestDatabase> database;
    testpeer::LineServer central;
    testpeer::HttpServer http;
    bool ok = false;
};

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(day.ok);
        // Chromium refuses its sandbox to root; the tests run as root in containers.
        if (geteuid() == 0) {
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        }
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(day.dir.path());
        zubIniReset();
        TAppContext::ResetTerminated();
    }
    void TearDown() override {
        // The price items hold items of the feeds that go with the connections below.
        TPriceClass::ClearRegistry();
        // What the start-up installed for the rest of the process.
        TPortfolioList::SetInstance(nullptr);
        TSimAccountModel::SetInstance(nullptr);
        TcomfeeCalculator::SetInstance(nullptr);
        zubCharge::SetInstance(nullptr);
        TZUBOrderList::setInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
        TOrderActionControl::SetInstance(nullptr);
        TRiskManModel::SetInstance(nullptr);
        TRecordServices::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
        TZubDM::ResetInstance();
        TKx2ConnectionManager::SetInstance(nullptr);
        TKx2BaseSessionModel::SetInstance(nullptr);
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
        // It follows the feed of the mode it was made in.
        TCurrencyProcessor::ResetInstance();
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
        TAppContext::ResetTerminated();
    }
    // Polls the event loop of whatever modal run is going on.
    static void every(int ms, std::function<bool()> step) {
        auto* poll = new QTimer(qApp);
        poll->setInterval(ms);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, step] {
            if (step()) {
                poll->stop();
                poll->deleteLater();
            }
        });
        poll->start();
    }

    // The demo user typed into the login dialog once it shows.
    static void answerLogin() {
        every(5, [] {
            auto* dialog = qobject_cast<TLoginSession*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return false;
            QTest::keyClicks(dialog->loginEdit, "demo");
            QTest::keyClicks(dialog->passwordEdit, "demo1234");
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
            return true;
        });
    }
    static TFormMain* visibleMainForm() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TFormMain*>(w); form && form->isVisible())
                return form;
        return nullptr;
    }

    DemoDay day;
    kx2test::EnvVar locale{"KX2_LOCALE_ID", "2057"};
    kx2test::EnvVar alias{"KX2_DB_ALIAS_FILE", ""};
    QString m_oldCurrent;
};

TEST_F(StartUpTest, LogsInShowsTheMainWindowWithTheDefaultDesktopAndLogsOutOnExit) {
    qputenv("KX2_DB_ALIAS_FILE", day.dir.filePath("dbalias.ini").toLocal8Bit());
    TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(day.dir.filePath("user")));
    TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
    answerLogin();
    QStringList checked;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    every(20, [&] {
        TFormMain* form = visibleMainForm();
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
        checked << QString::number(TAccountModel::GetInstance() != nullptr &&
                                   TOrderActionControl::GetInstance() != nullptr &&
                                   TRiskManModel::GetInstance() != nullptr &&
                                   dynamic_cast<TProgramRecordServices*>(
                                       &TRecordServices::Instance()) != nullptr);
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
                           public ::testing::WithParamInterface<NetworkModeCase> {
protected:
    void TearDown() override {
        orderITS::SetInstance(nullptr);
        StartUpTest::TearDown();
    }
};

TEST_P(NetworkStartUpTest, SecuresAndVerifiesTheItsLinkBuildsTheModelsAndLogsOutOnExit) {
    day.writeConfig(GetParam().mode);
    TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(day.dir.filePath("user")));
    TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
    answerLogin();
    // The risk disclosure of an internet client comes before the desk, the consent form
    // (while the demo user has not agreed yet) after it: each is agreed to as it shows.
    auto done = std::make_shared<bool>(false);
    every(20, [done] {
        for (QWidget* w : QApplication::allWidgets()) {
            auto* page = qobject_cast<TKx2AnnouncementFrm*>(w);
            if (page && page->isVisible() && page->btnAgree->isVisible() &&
                page->btnAgree->isEnabled()) {
                QTest::mouseClick(page->btnAgree, Qt::LeftButton);
                break;
            }
        }
        return *done;
    });
    QStringList checked;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    every(20, [&] {
        TFormMain* form = visibleMainForm();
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
