// The desk on a demo day whose session manager offers two SEHK price servers: Tools offers
// the price server switch, whose list has both with their echo times; choosing the second
// moves the stock feed there without a disconnection message, stores the choice, and the
// living market's prices keep coming through the second server.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "DialogAnswerer.h"
#include "Kx2ConnectionManager.h"
#include "NetworkTest.h"
#include "PriceServerRelay.h"
#include "SwitchVendorDDSFrm.h"
#include "UserConfigMgr.h"
#include "VendorDDSNetworkModel.h"
#include "WaitUntil.h"
#include "subItem.h"
#include "subMgr.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

namespace {

// The name labels the test and its rendered picture; the mode goes to prepare(), and an empty one
// stands for the desk.
struct ModeCase {
    const char* name;
    const char* mode;
};

class FeedSwitchDemoTest : public kx2startup::DemoStartUpTest,
                           public ::testing::WithParamInterface<ModeCase> {};

// The visible item of the menu or one of its sub-menus with that caption.
QAction* menuItem(QMenu* menu, const QString& caption) {
    // Depth first: a sub-menu's items are tried before its own caption. The ampersand marking a
    // shortcut key is dropped from a copy of the text, so "&Switch Price Server" matches and the
    // action keeps its caption.
    for (QAction* item : menu->actions()) {
        if (item->menu())
            if (QAction* inner = menuItem(item->menu(), caption))
                return inner;
        if (item->isVisible() && item->text().remove(u'&') == caption)
            return item;
    }
    return nullptr;
}

// The view is looked for as a child of a visible window; null means it is not open yet, and the
// steps below then try again on their next tick.
TSwitchVendorDDSFrm* shownSwitch() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            if (auto* view = w->findChild<TSwitchVendorDDSFrm*>())
                return view;
    return nullptr;
}

TEST_P(FeedSwitchDemoTest, TheSecondServerTakesTheStockFeedAndPricesKeepComing) {
    const ModeCase c = GetParam();
    // The vendor feed list is the session's: an earlier start-up of this process leaves its own.
    TVendorDDSNetworkModel::SetInstance(nullptr);
    // The second server is a relay in front of the same price simulator, so both offer the same
    // market and the relay's byte count tells which way the feed runs. It has to listen before its
    // port can be offered.
    testpeer::PriceServerRelay backup(QStringLiteral("127.0.0.1"), day.prices->port());
    ASSERT_TRUE(backup.listen());
    testpeer::offerTwoPriceServers(*day.ssm, *day.prices, backup.port());
    prepare(c.mode);
    if (!*c.mode) {
        ASSERT_TRUE(addDeskDatabase());
    }
    testpeer::DemoMarket market;
    QString error;
    ASSERT_TRUE(loadDemoMarket(market, &error)) << error.toStdString();
    market.start();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    kx2startup::answerLogin({}, QStringLiteral("demo"));
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);

    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    // Each tick handles one stage, in the order Waiting, Opened, Switched, Finished. The callback
    // writes to these locals by reference, which holds because Kx2StartUp() below runs within this
    // function.
    enum Stage { Waiting, Opened, Switched, Finished } stage = Waiting;
    bool offered = false;
    QStringList listed;
    QString movedTo, lastBefore;
    QSet<QString> lastsAfter;
    // Both start at -1, so a run that never reaches the switch fails the greater-than check below
    // instead of passing by chance.
    qint64 carriedAtSwitch = -1, carriedAfter = -1;
    kx2startup::every(20, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        // After 90 seconds the windows are closed just as on success, so a stage that never
        // completes ends in failed expectations and not in a hanging test. The switch view goes
        // first, because its modal loop runs on top of the main form.
        const bool timedOut = QDateTime::currentMSecsSinceEpoch() - started > 90000;
        if (timedOut || stage == Finished) {
            if (TSwitchVendorDDSFrm* view = shownSwitch())
                view->Close();
            if (form)
                form->close();
            *done = true;
            return true;
        }
        TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
        TsubMgr* prices = TsubMgr::last();
        if (!form || !form->DesktopLoaded() || !manager || !manager->STOCKPRCDDS || !prices)
            return false;
        TsubItem* stock = prices->symbolOf(QStringLiteral("00700"));
        switch (stage) {
        case Waiting: {
            const TPingList& targets = TVendorDDSNetworkModel::GetInstance()->Targets();
            // Both servers must be listed and have answered their echo; a list with one answered
            // server is still not enough. The stock also needs a first price, so that there is a
            // feed to move.
            bool measured = targets.count() == 2;
            for (int i = 0; i < targets.count(); ++i)
                measured = measured && targets.at(i)->answered;
            QAction* item = menuItem(form->TopMenu(QStringLiteral("MenuTools")),
                                     QStringLiteral("Switch Price Server"));
            if (!measured || !item || stock->getValue(3).isEmpty())
                return false;
            offered = true;
            // The stage moves on before the timer fires, otherwise the next tick could trigger the
            // menu item a second time.
            stage = Opened;
            // Modal: opened from the event loop, the steps go on inside its own loop.
            QTimer::singleShot(0, item, &QAction::trigger);
            return false;
        }
        case Opened: {
            TSwitchVendorDDSFrm* view = shownSwitch();
            if (!view || !view->TestFrame)
                return false;
            kx2startup::renderIfAsked(view, QStringLiteral("SwitchVendorDDS-") + QLatin1String(c.name));
            const TPingList& targets = TVendorDDSNetworkModel::GetInstance()->Targets();
            QString key;
            // The servers share a host, so the port tells them apart. This stage runs its loop
            // once, after the view is complete, so each server enters the list a single time.
            for (int i = 0; i < targets.count(); ++i) {
                const TPingInfo* target = targets.at(i);
                listed << QStringLiteral("%1 %2:%3").arg(target->name, target->host).arg(target->port);
                if (target->port == backup.port())
                    key = targets.key(i);
            }
            lastBefore = stock->getValue(3);
            // The byte count is taken before the choice, as the base that later traffic is
            // measured against, and the stage is set first so that no tick during the call chooses
            // again.
            carriedAtSwitch = backup.bytesToClients();
            stage = Switched;
            view->OnServerChosen(key);
            return false;
        }
        case Switched:
            movedTo = QStringLiteral("%1:%2").arg(manager->STOCKPRCDDS->host).arg(manager->STOCKPRCDDS->port);
            carriedAfter = backup.bytesToClients();
            // A set counts different prices, not reads: 388.2, 388.4 and 388.2 again make two, and
            // the test goes on waiting for a third.
            lastsAfter << stock->getValue(3);
            // Several prices of the stock after the move, all through the second server.
            if (lastsAfter.size() >= 3 && carriedAfter > carriedAtSwitch)
                stage = Finished;
            return false;
        case Finished: break;
        }
        return false;
    });
    Kx2StartUp();

    EXPECT_TRUE(offered);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Main 127.0.0.1:%1").arg(day.prices->port()),
                                   QStringLiteral("Backup 127.0.0.1:%1").arg(backup.port())}));
    EXPECT_EQ(movedTo, QStringLiteral("127.0.0.1:%1").arg(backup.port()));
    EXPECT_GT(carriedAfter, carriedAtSwitch);
    EXPECT_GE(lastsAfter.size(), 3) << lastBefore.toStdString();
    // The stored choice has the same host:port form as the address read from the connection, so
    // the two compare directly.
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetStrValue("Preference", "VendorStockSelected"),
              movedTo);
    // Choosing a server by hand leaves the automatic choice switched off.
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetStrValue("Preference", "AutoVendorDDS"), "N");
    // Leaving out the first letter catches both "Disconnected" and "disconnected".
    for (const QString& text : dialogs.texts())
        EXPECT_FALSE(text.contains("isconnect")) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, FeedSwitchDemoTest,
                         ::testing::Values(ModeCase{"desk", ""}, ModeCase{"i", "i"},
                                           ModeCase{"ae", "ae"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

