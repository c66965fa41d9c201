#pragma once

// A scripted trading day in the running program of one mode: the demo day's servers, the
// program's own start-up and login, and the helpers a script uses to work the desk as a
// person does (menus, typed keys, the texts the grids draw). When the day fails, the main
// window's picture and the last lines of the log are left in the build folder.

#include "DemoMarket.h"
#include "DemoStartUpTest.h"
#include "DialogAnswerer.h"
#include "FormChild.h"
#include "Kx2MainForm.h"
#include "LanguageControl.h"
#include "PropertySetting.h"
#include "Kx2OrderEntryControl.h"
#include "Kx2ModelSet.h"
#include "Kx2StartUp.h"
#include "LogCapture.h"
#include "OrderActionControl.h"
#include "WaitUntil.h"
#include "orderITS.h"
#include "rtDocking.h"
#include "rtLanguageModule.h"
#include "zubBroker.h"

#include <QScreen>
#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QDockWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace kx2day {

// The text a cell draws: its colour mark ("<Color=clBlue>") is painted, not written.
inline QString drawnText(const QString& cell) {
    QString text = cell;
    while (text.startsWith(u'<') && text.indexOf(u'>') > 0)
        text = text.mid(text.indexOf(u'>') + 1);
    return text.trimmed();
}

// A number as a cell draws it ("2,000", "61.500"); NaN where the cell holds none.
inline double drawnNumber(const QString& cell) {
    QString plain = drawnText(cell);
    plain.remove(u',');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? value : qQNaN();
}

// Types into a box as the keyboard does: focus, everything selected, the keys.
inline void typeKeys(QWidget* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// While it lives, the program's message boxes show as they would on a display and the day
// answers each as a person does: it reads the box on screen and clicks the button the rule
// names for its text (an empty name presses the box's default button with Enter). A box
// that carries a form of its own goes to the answer installed before.
class ShownDialogs {
public:
    explicit ShownDialogs(std::function<QString(const QString& text)> rule)
        : m_alive(std::make_shared<bool>(true)) {
        m_previous = rt::setDialogHook([this](const rt::DialogRequest& request) {
            if (request.form && m_previous)
                return m_previous(request);
            const std::unique_ptr<QMessageBox> box = rt::CreateMessageDialog(request);
            box->exec();
            return rt::messageDialogResult(*box);
        });
        kx2startup::every(20, [alive = m_alive, rule, this] {
            if (!*alive)
                return true;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible() || m_answered.contains(box))
                    continue;
                m_answered << box;
                texts << box->text();
                const QString caption = rule(box->text());
                QAbstractButton* pressed = nullptr;
                for (QAbstractButton* b : box->buttons())
                    if (!caption.isEmpty() && b->text().remove(u'&') == caption)
                        pressed = b;
                if (pressed)
                    QTest::mouseClick(pressed, Qt::LeftButton);
                else
                    QTest::keyClick(box, Qt::Key_Return);
            }
            return false;
        });
    }
    ~ShownDialogs() {
        *m_alive = false;
        rt::setDialogHook(m_previous);
    }
    ShownDialogs(const ShownDialogs&) = delete;
    ShownDialogs& operator=(const ShownDialogs&) = delete;

    QStringList texts;  // every box shown, in order

private:
    std::shared_ptr<bool> m_alive;
    rt::DialogHook m_previous;
    QList<QPointer<QMessageBox>> m_answered;
};

class TradingDayTest : public kx2startup::DemoStartUpTest,
                       public ::testing::WithParamInterface<const char*> {
public:
    QByteArray mode() const { return QByteArray(GetParam()); }
    bool desk() const { return mode().isEmpty(); }
    QString modeName() const { return desk() ? QStringLiteral("desk") : QString::fromLatin1(mode()); }

    void SetUp() override {
        kx2startup::DemoStartUpTest::SetUp();
        // The program's language modules sit beside it, named after it (kx2.ZHH, ...): this
        // process stands in for the program.
        m_programFile = TLanguageControl::GetInstance().ProgramFile;
        TLanguageControl::GetInstance().ProgramFile = QCoreApplication::applicationDirPath() + QStringLiteral("/kx2");
    }
    void TearDown() override {
        kx2startup::DemoStartUpTest::TearDown();
        TLanguageControl::GetInstance().ProgramFile = m_programFile;
        rt::resetResourceModule();
        resetDrennetResourceModule();
        CurrentLangID = 0;
        BrokerCodePage = 0;
    }

    // The mode's demo configuration; the desk's accounts come from its database, as the
    // quick start fills it.
    void prepareDay() {
        prepare(mode());
        if (desk())
            ASSERT_TRUE(addDeskDatabase());
        // The demo's living market over the day's price server, on the clock and seed the test
        // fixes: an hour into the morning, ten times as fast, so prices move while they are read.
        QString error;
        ASSERT_TRUE(kx2startup::loadDemoMarket(market, day, &error)) << error.toStdString();
        // A large day on purpose: A1 bought ten million 00005 at 1.00 this morning, hundreds of
        // millions of P&L against the market's 60s and its cash far below nothing, the
        // figures a busy day brings that a total or a cell may cut.
        if (largeDay) {
            const QByteArray fill = R"(
order     6|O9001|0|00005|10|A1|11|0|5|3|4|10000000|3|1.0|13|DEMO|20|HKEX|34|10000000|33|10:00:01|
suborder  7|E9001|6|O9001|0|00005|10|A1|11|0|5|3|4|10000000|3|1.0|13|DEMO|20|HKEX|34|10000000|
trade     8|T9001|7|E9001|6|O9001|0|00005|10|A1|11|0|5|3|4|10000000|3|1.0|13|DEMO|20|HKEX|33|10:00:02|
)";
            ASSERT_TRUE(day.orders->loadFixtureText(fill, &error)) << error.toStdString();
        }
        market.start();
        // A day that stands still reads the same figures at every check on every run: a minute
        // of the flow by hand, then no more rounds.
        if (marketStandsStill) {
            market.stop();
            for (int round = 0; round < 24; ++round)
                market.round();
        }
        market.publishCompanyTrades(*day.orders);
        ASSERT_TRUE(day.orders->loadCharges(day.demoFile(QStringLiteral("charges.txt")), &error))
            << error.toStdString();
        // As the quick start's server: the day's fills before the login move their accounts.
        day.orders->bookDayFills();
    }

    // Runs the program; once its desktop is up and its order session ready, the script runs
    // once inside the program's event loop (it waits on conditions itself), then the program
    // is closed from the File menu's Exit, which saves the desktop for the next start. A day that never came up is a failure.
    void runDay(const std::function<void(TFormMain*)>& script) {
        // The order dialogs run as on a display (the offscreen platform would refuse them):
        // the script answers them with keys as they show.
        TKx2OrderEntryControl::GetInstance().RunModal = [](QDialog& dialog) { return dialog.exec(); };
        kx2startup::answerLogin([this] {
            if (auto* dialog = qobject_cast<TLoginSession*>(QApplication::activeModalWidget()); dialog && beforeLogin)
                beforeLogin(dialog);
        }, loginUser);
        auto agreed = std::make_shared<bool>(false);
        kx2startup::agreeToAnnouncements(agreed);
        bool ran = false;
        const qint64 started = QDateTime::currentMSecsSinceEpoch();
        kx2startup::every(20, [&, agreed] {
            TFormMain* form = kx2startup::visibleMainForm();
            const bool late = QDateTime::currentMSecsSinceEpoch() - started > 60000;
            if (!late && !(form && sessionReady(form)))
                return false;
            if (!late) {
                ran = true;
                script(form);
                if (::testing::Test::HasFailure())
                    keepEvidence(form);
            }
            // The consent form comes after the desk: pages are agreed to as long as the day runs.
            *agreed = true;
            if (form) {
                if (QAction* exit = menuItem(form, "MenuFile", QStringLiteral("Exit")))
                    exit->trigger();
                else
                    form->close();
            }
            return true;
        });
        exitCode = Kx2StartUp();
        TKx2OrderEntryControl::GetInstance().RunModal = nullptr;
        EXPECT_TRUE(ran) << "the " << modeName().toStdString() << " day never came up";
    }

    // The program started again in the same process, on the same servers and user folder:
    // what the last run installed is released first, as a new process would not have it.
    void restart() {
        kx2startup::releaseStartUp();
        QDir::setCurrent(day.dir.path());
        prepare(mode());
    }

    // Each window of the desktop as the user finds it: its view, title, and where it stands
    // in the main window.
    static QStringList desktopOf(TFormMain* form) {
        QStringList rows;
        for (TFormChild* host : form->HostWindows()) {
            QWidget* outer = host->DockClient() && host->DockClient()->DockWidget()
                                 ? static_cast<QWidget*>(host->DockClient()->DockWidget())
                                 : host;
            // A floating window is a window of its own, which the platform may move to fit
            // the screen when it comes back: it is known by its width (a ticket's height
            // follows the rows its symbol and account show), a docked one by place and size,
            // a tab behind another by that alone: it shows nothing, and its size is the one
            // it last had in front.
            // One that needs more than the screen's width is made as narrow as its controls
            // allow, which follows what they show at the moment: it is known by that alone.
            const QPoint at = outer->mapTo(form, QPoint(0, 0));
            const QScreen* screen = outer->screen();
            const bool overScreen = screen && outer->width() > screen->availableGeometry().width();
            rows << (outer->isWindow() && overScreen
                         ? QStringLiteral("%1 | %2 | floating, wider than the screen")
                               .arg(host->Frame()->GetFrameName(), host->windowTitle())
                     : outer->isWindow()
                         ? QStringLiteral("%1 | %2 | floating %3 wide")
                               .arg(host->Frame()->GetFrameName(), host->windowTitle())
                               .arg(outer->width())
                     : outer->visibleRegion().isEmpty()
                         ? QStringLiteral("%1 | %2 | behind a tab")
                               .arg(host->Frame()->GetFrameName(), host->windowTitle())
                         : QStringLiteral("%1 | %2 | %3,%4 %5x%6")
                               .arg(host->Frame()->GetFrameName(), host->windowTitle())
                               .arg(at.x())
                               .arg(at.y())
                               .arg(outer->width())
                               .arg(outer->height()));
        }
        rows.sort();
        return rows;
    }

    static bool sessionReady(TFormMain* form) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        orderITS* its = orderITS::GetInstance();
        const bool session = its == nullptr || (its->Verified && its->DataReady);
        return form->DesktopLoaded() && form->ModelSet() && form->ModelSet()->Built() &&
               service && service->Connected && service->OrderList && session;
    }

    // The client of a trading socket of the user's server instance (ORD, ORDDDS).
    static zubServiceClient* tradingSocket(const QString& service) {
        TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
        for (const QString& id : manager ? manager->InstanceIDs() : QStringList())
            if (TServerInstance* instance = manager->GetServerInstance(id))
                if (TSocketInstance* socket = instance->GetSocketInstance(service))
                    return socket->client();
        return nullptr;
    }

    // An item of a top menu, or of one of its submenus.
    static QAction* menuItem(TFormMain* form, const char* menu, const QString& caption) {
        const std::function<QAction*(QMenu*)> find = [&](QMenu* m) -> QAction* {
            for (QAction* a : m ? m->actions() : QList<QAction*>()) {
                if (a->menu()) {
                    if (QAction* inner = find(a->menu()))
                        return inner;
                } else if (a->text().remove(u'&') == caption) {
                    return a;
                }
            }
            return nullptr;
        };
        return find(form->TopMenu(QLatin1String(menu)));
    }

    // Triggers a menu item and finds the view of that type it opened (the newest).
    template <class View>
    static View* open(TFormMain* form, const char* menu, const QString& caption) {
        QAction* item = menuItem(form, menu, caption);
        if (!item)
            return nullptr;
        item->trigger();
        return shown<View>(form);
    }

    // The newest open view of that type, once there is one; null after the wait.
    template <class View>
    static View* shown(TFormMain* form, int ms = 5000) {
        View* found = nullptr;
        kx2test::waitUntil(
            [&] {
                for (TFormChild* host : form->HostWindows())
                    if (auto* view = qobject_cast<View*>(host->Frame()))
                        found = view;
                return found != nullptr;
            },
            ms);
        return found;
    }

    // The main window's picture and the last lines of the log, in the build folder.
    void keepEvidence(TFormMain* form) {
        const QString base = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("TradingDay-%1").arg(modeName()));
        const bool shot = form && form->grab().save(base + QStringLiteral(".png"));
        QFile file(base + QStringLiteral(".log"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QStringList lines = log.texts();
            for (qsizetype i = qMax<qsizetype>(0, lines.size() - 300); i < lines.size(); ++i)
                file.write(lines.at(i).toUtf8() + '\n');
        }
        ADD_FAILURE() << "the day's evidence: " << (shot ? base + QStringLiteral(".png, ") : QString()).toStdString()
                      << file.fileName().toStdString();
    }

    // Set before prepareDay: the market runs no rounds once the day is prepared (a walk that
    // reads every view reads the same figures whatever the hour and the machine's speed),
    // and A1's day holds figures larger than the demo's own.
    bool marketStandsStill = false;
    bool largeDay = false;
    // What the user does in the login dialog after typing the user and password, before OK
    // (choosing the language).
    std::function<void(TLoginSession*)> beforeLogin;
    // What the program's start-up returned when the day ended (File > Exit).
    int exitCode = -1;
    // The demo user the day logs in as.
    QString loginUser = QStringLiteral("demo");
    kx2test::LogCapture log;
    testpeer::DemoMarket market;
    QString m_programFile;
};

}  // namespace kx2day
