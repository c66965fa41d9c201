#include "Kx2MainForm.h"
#include "DemoSchemes.h"
#include "DrawnText.h"

#include "ChangeFutureOrderForm.h"
#include "ClickWhenShown.h"
#include "DesktopLayout.h"
#include "FireChangeOrderForm.h"
#include "Kx2OrderEntryControl.h"
#include "zubOrder.h"
#include "FormChild.h"
#include "FrameKx2Base.h"
#include "KX2WarningBox.h"
#include "FakeSessionModel.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2ScreenLock.h"
#include "ZUBDlgbox.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainControl.h"
#include "Kx2ShortcutShares.h"
#include "Kx2Utils.h"
#include "LogCapture.h"
#include "OrderReconcile.h"
#include "PopupMsgForm.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "UserConfigMgr.h"
#include "ZUBCustomStatusBar.h"
#include "rtAction.h"
#include "rtClock.h"
#include "rtCodePage.h"
#include "subItem.h"

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QMenu>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

TEST(MainFormRouting, HostAndPortOfARiskValueEntry) {
    const struct {
        const char* text;
        const char* name;
        const char* host;
        int port;
    } cases[] = {
        {"B#10.0.0.2:9100", "B", "10.0.0.2", 9100},
        {" PriceDDS # h1 : 80 ", "PriceDDS", "h1", 80},
        {"10.0.0.1:9000", "", "10.0.0.1", 9000},  // no "#": no name
        {"A#h2:x", "A", "h2", 0},                 // a port that is not a number
        {"A#h3", "A", "", 0},                     // no ":"
        {"", "", "", 0},
    };
    for (const auto& c : cases) {
        QString name = "x", host = "x";
        int port = -1;
        TFormMain::getHostNPort(c.text, name, port, host);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

// A main window without a session: no connections, only its own machinery.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        form = std::make_unique<TFormMain>();
        form->DrawRefreshDelay = [](int) { return 1; };
    }
    void TearDown() override {
        form.reset();
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
    }
    static std::unique_ptr<TsubItem> bodItem(const QDateTime& at, const QString& exchanges) {
        auto item = std::make_unique<TsubItem>();
        item->key = "refreshBOD";
        item->state = 1;
        item->setValue(33, at.toString("yyyy/MM/dd HH:mm:ss"));
        item->setValue(20, exchanges);
        return item;
    }

    kx2test::TempDir dir;
    std::unique_ptr<TFormMain> form;
};

// The message bar's text steps one pixel left per tick while the bar is seen, starts again
// at the right edge once it reached the left, and stays put while the window is hidden.
TEST_F(MainFormTest, MessageBarTextStepsOnlyWhileSeen) {
    form->resize(800, 600);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->PanelBar->show();
    form->updateMessage(QStringLiteral("Markets open 09:30."));
    const int start = form->lbBarMsg->x();
    ASSERT_GT(start, 1);
    form->TimerBarTimer();
    form->TimerBarTimer();
    EXPECT_EQ(form->lbBarMsg->x(), start - 2);
    EXPECT_TRUE(form->lbBarMsg->text().startsWith("Markets"));
    form->lbBarMsg->move(0, 3);
    form->TimerBarTimer();
    EXPECT_EQ(form->lbBarMsg->x(), form->PanelBar->width());
    form->hide();
    const int hidden = form->lbBarMsg->x();
    form->TimerBarTimer();
    EXPECT_EQ(form->lbBarMsg->x(), hidden);
}

// The bar is only ever moved, never drawn whole again: what the window holds after many
// steps, a restart at the right edge and the text coming back in from beyond it must be
// the bar as drawn fresh at that offset, and the label's own background must not show.
TEST_F(MainFormTest, MessageBarAfterStepsLooksAsDrawnFresh) {
    form->resize(800, 600);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    if (auto* bar = form->findChild<QWidget*>(QStringLiteral("MessageBar")))
        bar->show();
    form->PanelBar->show();
    form->updateMessage(QStringLiteral("Markets open 09:30. Orders rest in the books."));
    QApplication::processEvents();
    const auto freshBar = [&] { return form->PanelBar->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const auto heldBar = [&] {
        QApplication::processEvents();
        auto* held = dynamic_cast<QImage*>(form->backingStore()->paintDevice());
        if (!held)
            return QImage();
        const QRect at(form->PanelBar->mapTo(form.get(), QPoint()), form->PanelBar->size());
        return held->copy(at).convertToFormat(QImage::Format_RGB32);
    };
    ASSERT_FALSE(heldBar().isNull());
    const auto step = [&](int times) {
        for (int i = 0; i < times; ++i) {
            form->TimerBarTimer();
            QApplication::processEvents();
        }
    };
    // (steps before the check, where the text stands before those steps)
    const struct { int steps; int from; } cases[] = {
        {1, -1}, {40, -1}, {3, 2}, {1, -1}, {25, -1}, {200, -1}};
    for (const auto& c : cases) {
        if (c.from >= 0)
            form->lbBarMsg->move(c.from, 3);
        step(c.steps);
        const int at = form->lbBarMsg->x();
        EXPECT_EQ(heldBar(), freshBar()) << "text at " << at;
    }
    // The text that came back in from beyond the right edge is partly still outside.
    form->lbBarMsg->move(form->PanelBar->width() - 10, 3);
    QApplication::processEvents();
    step(5);
    EXPECT_EQ(heldBar(), freshBar()) << "text entering at the right edge";

    // A widget over the bar (a page over the desktop): the steps must not draw over it.
    {
        QWidget cover(form.get());
        cover.setAutoFillBackground(true);
        cover.setPalette(QPalette(Qt::red));
        cover.setGeometry(
            QRect(form->PanelBar->mapTo(form.get(), QPoint()), form->PanelBar->size()));
        cover.show();
        cover.raise();
        QImage covered(form->PanelBar->size(), QImage::Format_RGB32);
        covered.fill(Qt::red);
        ASSERT_TRUE(kx2test::waitUntil([&] { return heldBar() == covered; }));
        step(20);
        EXPECT_EQ(heldBar(), covered) << "a widget over the bar";
    }
    QApplication::processEvents();
    step(3);
    EXPECT_EQ(heldBar(), freshBar()) << "the cover gone";

    // The label fills its background; drawn, it must be the bar's own.
    const QImage opaque = freshBar();
    form->lbBarMsg->setAutoFillBackground(false);
    EXPECT_EQ(freshBar(), opaque);
}

// The bar shows its text from a picture of the label: what the bar draws at the label's place
// must look as a label drawing its text directly, and follow a new text and a new font.
TEST_F(MainFormTest, MessageBarTextLooksAsAPlainLabelDrawsIt) {
    form->resize(800, 600);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->PanelBar->show();
    // The part of the label inside the bar (a larger font is cut at the bar's lower edge).
    const auto seen = [&] { return form->lbBarMsg->geometry() & form->PanelBar->rect(); };
    const auto plainDrawing = [&] {
        QLabel plain;
        plain.setText(form->lbBarMsg->text());
        plain.setFont(form->lbBarMsg->font());
        plain.setPalette(form->lbBarMsg->palette());
        plain.setAutoFillBackground(true);
        plain.resize(form->lbBarMsg->size());
        return plain.grab()
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .copy(seen().translated(-form->lbBarMsg->pos()));
    };
    const auto shown = [&] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const QImage bar = form->PanelBar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return bar.copy(seen());
    };
    form->updateMessage(QStringLiteral("Markets open 09:30. Orders rest in the books."));
    EXPECT_EQ(shown(), plainDrawing());
    form->updateMessage(QStringLiteral("Short"));
    EXPECT_EQ(shown(), plainDrawing());
    QFont larger = form->lbBarMsg->font();
    larger.setPointSize(larger.pointSize() + 4);
    form->lbBarMsg->setFont(larger);
    form->lbBarMsg->adjustSize();
    EXPECT_EQ(shown(), plainDrawing());
}

// The bar's timer wakes the program 28 times a second: it runs only while a step can be
// seen, and a step taken then still moves the text.
TEST_F(MainFormTest, MessageBarTimerRunsOnlyWhileAStepCanBeSeen) {
    form->resize(800, 600);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto* toolBar = form->findChild<QWidget*>(QStringLiteral("MessageBar"));
    ASSERT_TRUE(toolBar);
    toolBar->show();
    form->PanelBar->show();
    form->startMessageBar();
    auto* timer = form->findChild<QTimer*>(QStringLiteral("TimerBar"));
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->interval(), 35);
    const auto running = [&] {
        QApplication::processEvents();
        return timer->isActive();
    };
    EXPECT_FALSE(running()) << "no text yet";
    form->updateMessage(QStringLiteral("Markets open 09:30."));
    EXPECT_TRUE(running());

    // (what is done, whether the timer runs after it)
    const struct {
        const char* what;
        std::function<void()> act;
        bool runs;
    } cases[] = {
        {"bar hidden", [&] { toolBar->hide(); }, false},
        {"bar shown", [&] { toolBar->show(); }, true},
        {"window minimised", [&] { form->showMinimized(); }, false},
        {"window restored", [&] { form->showNormal(); }, true},
        {"window hidden", [&] { form->hide(); }, false},
        {"window shown", [&] { form->show(); }, true},
        {"empty text", [&] { form->updateMessage(QString()); }, false},
        {"a text again", [&] { form->updateMessage(QStringLiteral("Lunch break 12:00.")); }, true},
    };
    for (const auto& c : cases) {
        c.act();
        EXPECT_EQ(running(), c.runs) << c.what;
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const int at = form->lbBarMsg->x();
    ASSERT_TRUE(kx2test::waitUntil([&] { return form->lbBarMsg->x() < at; }));
}

// The main window gives the order dialog controller the tickets' own change dialogs.
TEST_F(MainFormTest, TheControllerOpensTheTicketsOwnChangeDialogs) {
    TKx2OrderEntryControl& dialogs = TKx2OrderEntryControl::GetInstance();
    ASSERT_TRUE(dialogs.OnOpenStockChangeForm && dialogs.OnOpenFutureChangeForm &&
                dialogs.OnOpenClosePositionForm);
    TzubOrder order;
    order.zubOrderNo = "O1";
    order.symbol = "00005";
    order.account = "A1";
    order.price = 61.5;
    order.qty = 2000;
    std::unique_ptr<QDialog> stock(dialogs.OnOpenStockChangeForm(&order, 0, true, nullptr));
    EXPECT_NE(qobject_cast<TFireChangeOrderForm*>(stock.get()), nullptr);
    order.symbol = "HSIZ4";
    std::unique_ptr<QDialog> future(dialogs.OnOpenFutureChangeForm(&order, 1, true, nullptr));
    EXPECT_NE(qobject_cast<TChangeFutureOrderForm*>(future.get()), nullptr);
    form.reset();  // a closed main window leaves nothing bound
    EXPECT_FALSE(dialogs.OnOpenStockChangeForm);
}

// A view whose title is that of the session's language.
class TTitledView : public TFrameKx2Base {
public:
    QString GetFrameName() const override { return QStringLiteral("TitledView"); }
    QString GetMenuCaption() const override { return QStringLiteral("Titled View"); }
    QString GetTitleCaption() const override { return QStringLiteral("標題視窗"); }
    TFrameKx2Base* Clone() override { return new TTitledView; }
};

// A desktop saved in English and loaded in Chinese shows the views' own titles: the saved
// caption is not put back.
TEST_F(MainFormTest, ARestoredViewTitlesItselfInTheSessionLanguage) {
    TKx2FunctionRegistry::GetInstance().RegisterFrame(4, new TTitledView);
    TDesktopLayout layout;
    layout.Items << TConstructMeta{QStringLiteral("TitledView"), QStringLiteral("TitledView1"),
                                   QStringLiteral("Titled View (saved in English)"), {}};
    const QString file = dir.filePath("layout.dmlt");
    ASSERT_TRUE(layout.Save(file));
    form->resize(800, 600);
    form->show();
    form->LoadLayout(file, false, false);
    TFormChild* restored = nullptr;
    for (TFormChild* host : form->HostWindows())
        if (host->Frame()->GetFrameName() == "TitledView")
            restored = host;
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetCustomCaption(), QStringLiteral("標題視窗"));
    delete restored;
}

TEST_F(MainFormTest, BODRefreshWaitsItsDelayAndTakesLaterExchangesAlong) {
    EXPECT_FALSE(form->StartUpOK());
    // Stamped at the second the window was made: the start-up's own load has it.
    form->HandleRefreshBOD(bodItem(form->CreateTime, "SEHK").get());
    EXPECT_FALSE(form->RefreshPending());
    const QDateTime now = QDateTime::currentDateTime().addSecs(1);
    form->HandleRefreshBOD(bodItem(now, "SEHK").get());
    ASSERT_TRUE(form->RefreshPending());
    EXPECT_EQ(form->BODTimer()->interval(), 1000);
    EXPECT_TRUE(form->RefreshLog.isEmpty());
    // Arriving while the refresh waits: its exchanges join the same refresh.
    form->HandleRefreshBOD(bodItem(now.addSecs(1), "HKFE,SEHK").get());
    EXPECT_EQ(form->PendingRefreshExchanges(), (QStringList{"HKFE", "SEHK"}));
    form->RefreshBODTimer();
    EXPECT_FALSE(form->RefreshPending());
    EXPECT_EQ(form->RefreshLog.size(), 4);
    EXPECT_EQ(form->RefreshLog.last(), "refreshing order data...");

    // Stamped before the window was made, or not later than the last refresh: ignored.
    form->RefreshLog.clear();
    form->HandleRefreshBOD(bodItem(form->CreateTime.addSecs(-5), "SEHK").get());
    form->HandleRefreshBOD(bodItem(rt::Clock::now().addSecs(-1), "SEHK").get());
    EXPECT_FALSE(form->RefreshPending());
    // A time that cannot be read is logged, and no refresh is left pending.
    kx2test::LogCapture log;
    auto bad = bodItem(now, "SEHK");
    bad->setValue(33, "yesterday");
    form->HandleRefreshBOD(bad.get());
    EXPECT_FALSE(form->RefreshPending());
    EXPECT_TRUE(log.contains("Error found in HandleRefreshBOD: "));

    // No delay: at once, inside the handler.
    form->SetRefreshBODDelay(0);
    form->HandleRefreshBOD(bodItem(now.addSecs(30), "SEHK").get());
    EXPECT_EQ(form->RefreshLog.size(), 4);
    EXPECT_FALSE(form->RefreshPending());
}

TEST_F(MainFormTest, ADelayOfOneSecondWaitsOneSecond) {
    form->DrawRefreshDelay = nullptr;
    form->SetRefreshBODDelay(1);
    form->HandleRefreshBOD(bodItem(QDateTime::currentDateTime().addSecs(1), "SEHK").get());
    ASSERT_TRUE(form->RefreshPending());
    EXPECT_EQ(form->BODTimer()->interval(), 1000);
}

// The intraday "refresh" item goes to the model its table names, or is a list of change
// codes: 6 of one account reloads that account, 6 or 8 otherwise reload after the question.
TEST_F(MainFormTest, IntradayRefreshGoesWhereItsTableSays) {
    const struct {
        const char* table;
        const char* account;
        const char* time;
        bool popup;          // Preference BODUpdatePopup
        bool answerYes;      // the answer to the reload question, when asked
        const char* logged;  // what the window did; empty: nothing
    } cases[] = {
        {"CustomAccountInfo", "", "23:59:59", false, false, "intraday CustomAccountInfo"},
        {"accountmargin", "", "23:59:59", false, false, "intraday accountmargin"},
        {"LoanCap", "", "23:59:59", false, false, "intraday LoanCap"},
        {"6", "A1", "23:59:59", true, false, "intraday account A1"},
        {"6,8", "", "23:59:59", false, false, "intraday reload 6,8"},
        {"8", "", "23:59:59", true, true, "intraday reload 8"},
        {"8", "", "23:59:59", true, false, ""},
        {"3", "", "23:59:59", false, false, ""},
        {"6,8", "", "00:00:00", false, false, ""},  // before the window was made
        {"6,8", "", "noon", false, false, ""},      // not a time
    };
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    for (const auto& c : cases) {
        store.StoreIniValue("Preference", "BODUpdate", QString("y"));
        store.StoreIniValue("Preference", "BODUpdatePopup", QString(c.popup ? "y" : "n"));
        form->RefreshLog.clear();
        TsubItem item;
        item.key = "refresh";
        item.state = 1;
        item.setValue(25, c.table);
        item.setValue(10, c.account);
        item.setValue(33, c.time);
        QString asked;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<TKX2WarningBox*>(QApplication::activeModalWidget())) {
                asked = box->windowTitle();
                (c.answerYes ? box->btnYES : box->btnNo)->click();
            }
        });
        form->HandleIntraDayRefresh(&item);
        EXPECT_EQ(form->RefreshLog.join('|'), c.logged) << c.table << " " << c.time;
        if (c.popup && QByteArray(c.account).isEmpty()) {
            EXPECT_EQ(asked, "BOD Data Sync Warning") << c.table;
            // The answer is kept for the next time.
            EXPECT_EQ(store.GetBooleanValue("Preference", "BODUpdate"), c.answerYes) << c.table;
        }
        QApplication::processEvents();  // an unused answer timer goes
    }
}

// The password-expiry notice: nothing while no warning is due, else the days in a notice
// that leaves the desk usable, its text whole in its label.
TEST_F(MainFormTest, PasswordExpiryNoticeShowsTheDaysLeft) {
    const struct {
        int days;
        const char* text;  // empty: no notice
    } cases[] = {
        {-1, ""},
        {0, "Your password will be expired today"},
        {3, "Your password will be expired 3 day(s) later"},
        {14, "Your password will be expired 14 day(s) later"},
    };
    for (const auto& c : cases) {
        auto session = std::make_unique<FakeSessionModel>();
        session->setDaysToExpiry(c.days);
        TKx2BaseSessionModel::SetInstance(std::move(session));
        form->ShowPwdExpireWarning();
        auto* box = qobject_cast<TZUBDlgbox*>(form->PwdExpireBox());
        if (QByteArray(c.text).isEmpty()) {
            EXPECT_EQ(box, nullptr) << c.days;
        } else {
            ASSERT_NE(box, nullptr) << c.days;
            EXPECT_EQ(box->windowTitle(), "Password Expire Warning");
            EXPECT_EQ(box->lbInvisible->text(), c.text);
            EXPECT_TRUE(box->isVisible());
            EXPECT_FALSE(box->isModal());
            EXPECT_FALSE(box->TPwd_Edit->isVisible());
            EXPECT_FALSE(box->BUT_Cancel->isVisible());
            EXPECT_TRUE(box->But_OK->isVisible());
            const QFontMetrics metrics(box->lbInvisible->font());
            EXPECT_LE(metrics.horizontalAdvance(box->lbInvisible->text()),
                      box->lbInvisible->contentsRect().width())
                << c.days;
            box->But_OK->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(form->PwdExpireBox(), nullptr);
        }
        TKx2BaseSessionModel::SetInstance(nullptr);
    }
}

// What the order book could not take as the server sent it is told on the desk in one window
// that stops nothing: no modal window, the keyboard stays where it was, and what comes later
// is added to the same window until the trader closes it.
TEST_F(MainFormTest, ReconcileNoticeCollectsLinesWithoutStoppingTheDesk) {
    QLineEdit typing(form.get());
    typing.show();
    typing.setFocus();
    form->ShowReconcileNotice({QStringLiteral("Order O7 00005: filled 1,050 of an order of 800")});
    TPopupMsgForm* notice = form->ReconcileNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(notice->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(notice->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(notice->windowTitle(), QStringLiteral("Order Book Notice"));
    form->ShowReconcileNotice({QStringLiteral("Order O9 00700: trade T9 came again")});
    EXPECT_EQ(form->ReconcileNotice(), notice);
    const QString text = notice->Text();
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("The order server sent records that do not agree with the order book:")));
    EXPECT_LT(text.indexOf(QStringLiteral("O7 00005")), text.indexOf(QStringLiteral("O9 00700")));
    EXPECT_GE(text.indexOf(QStringLiteral("O7 00005")), 0);
    notice->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->ReconcileNotice(), nullptr);

    // Told while the screen is locked: nothing shows over the lock, the notice comes after.
    auto session = std::make_unique<FakeSessionModel>();
    session->setLogin(QStringLiteral("demo"), QStringLiteral("demo1234"));
    TKx2BaseSessionModel::SetInstance(std::move(session));
    bool shownWhileLocked = true;
    kx2test::whenShown("UnlockForm", [&](QWidget* unlock) {
        form->ShowReconcileNotice({QStringLiteral("Order O8 00005: filled 900 of an order of 800")});
        shownWhileLocked = form->ReconcileNotice() && form->ReconcileNotice()->isVisible();
        QTest::keyClicks(unlock->findChild<QLineEdit*>("pwdEdit"), "demo1234");
        unlock->findChild<QPushButton*>("unlockBitBtn")->click();
    });
    form->ScreenLock()->HandleManualLockUI();
    EXPECT_FALSE(shownWhileLocked);
    ASSERT_FALSE(form->ScreenLock()->Locked());
    ASSERT_TRUE(kx2test::waitUntil([&] { return form->ReconcileNotice() != nullptr; }, 5000));
    EXPECT_TRUE(form->ReconcileNotice()->isVisible());
    EXPECT_TRUE(form->ReconcileNotice()->Text().contains(QStringLiteral("O8 00005")));
    TKx2BaseSessionModel::SetInstance(nullptr);
}

// Test views of the Analystics menu (category 13), which the program's own views leave empty.
class MenuView : public TFrameKx2Base {
public:
    MenuView(QString name, int group, int order) : m_name(name), m_group(group), m_order(order) {}
    QString GetFrameName() const override { return m_name; }
    QString GetMenuCaption() const override { return m_name; }
    int GetFrameCategory() const override { return 13; }
    int GetFrameGroupIndex() const override { return m_group; }
    int GetFrameMenuItemIndex() const override { return m_order; }

private:
    QString m_name;
    int m_group, m_order;
};

TEST_F(MainFormTest, MenusSortByGroupThenOrderWithSeparatorsBetweenGroups) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
        for (auto* view : {new MenuView("MenuTest C", 2, 1), new MenuView("MenuTest A", 1, 2),
                           new MenuView("MenuTest B", 1, 1), new MenuView("MenuTest D", 2, 1),
                           new MenuView("MenuTest Hidden", 1, -1)})
            registry.RegisterFrame(13, view);
    }
    form->RefreshMainMenu();
    QStringList captions;
    for (QAction* action : form->TopMenu("MenuAnalystics")->actions())
        captions << (action->isSeparator() ? QString("-") : action->text());
    EXPECT_EQ(captions, (QStringList{"MenuTest B", "MenuTest A", "-", "MenuTest C", "MenuTest D"}));
    // The fixed items follow the registry's.
    QStringList desktop;
    for (QAction* action : form->TopMenu("MenuDesktop")->actions())
        desktop << action->text();
    EXPECT_EQ(desktop.value(0), "Load Desktop");
    EXPECT_EQ(desktop.value(4), "Load Default Layout");
    EXPECT_FALSE(form->TopMenu("MenuView")->menuAction()->isVisible());
}

TEST_F(MainFormTest, WindowSettingsFallBackToTheirDefaults) {
    const struct {
        const char* interval;
        const char* width;
        const char* indexMenu;
        int plInterval;
        int poweredWidth;
        bool showIndex;
    } cases[] = {
        {"", "", "", 5000, 200, true},
        {"x", "x", "no", 0, 200, false},  // a refresh interval that is no number stops it
        {"250", "120", "Yes", 250, 120, true},
    };
    // A user's own value of a CLIENT APP key stands in the Preference section.
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    for (const auto& c : cases) {
        store.StoreIniValue("Preference", "PLUpdateInterval", c.interval);
        store.StoreIniValue("Preference", "DataPoweredByWidth", c.width);
        store.StoreIniValue("Preference", "ShowIndexInfoMenu", c.indexMenu);
        form->initializeMainFormSetting();
        const TMainFormSettings& s = form->Settings();
        EXPECT_EQ(s.plUpdateInterval, c.plInterval) << c.interval;
        EXPECT_EQ(s.dataPoweredByWidth, c.poweredWidth) << c.width;
        EXPECT_EQ(s.showIndexInfoMenu, c.showIndex) << c.indexMenu;
        EXPECT_EQ(s.kxOverrideOP, "D");
        EXPECT_EQ(s.ikxOverrideOP, "I");
    }
}

TEST_F(MainFormTest, LayoutCaptionsComeFromFourFieldLinesInTheUserLanguage) {
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir().mkpath(dir.filePath("prog/DefaultLayout")));
    QFile lang(dir.filePath("prog/DefaultLayout/Lang.txt"));
    ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
    // English, Simplified, Traditional; lines of three or five fields are not captions.
    lang.write(rt::encodeCodePage(QStringLiteral("Trader,Trader E,交易员,交易員\r\n"
                                                 "Three,a,b\r\n"
                                                 "Five,a,b,c,d\r\n"),
                                  54936));
    lang.close();
    QDir::setCurrent(dir.filePath("prog"));
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "Language", "2");
    EXPECT_EQ(form->MapLayoutCaption("TRADER"), QStringLiteral("交易員"));
    EXPECT_EQ(form->MapLayoutCaption("Three"), "Three");
    EXPECT_EQ(form->MapLayoutCaption("Five"), "Five");
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "Language", "1");
    EXPECT_EQ(form->MapLayoutCaption("trader"), "Trader E");
    QDir::setCurrent(saved);
}

TEST(KeyboardMaps, FileLinesAreTagToKeyAndLoadReplacesTheBindings) {
    kx2test::TempDir dir;
    TKx2MainControl& registry = TKx2MainControl::GetInstance();
    const QString path = dir.write("map.dkbd", "[KEYBOARD_MAP]\n901=F2\n902=Ctrl+F5\n");
    LoadKeyboardMapFile(path);
    EXPECT_EQ(KeyboardMapLines, (QStringList{"F2=901", "Ctrl+F5=902"}));
    EXPECT_EQ(registry.GetShortCut("901"), TextToShortCutEx("F2"));
    // A missing file is an empty map: the earlier bindings are gone.
    LoadKeyboardMapFile(dir.filePath("none.dkbd"));
    EXPECT_TRUE(KeyboardMapLines.isEmpty());
    EXPECT_EQ(registry.GetShortCut("901"), 0);

    const QString joystick = dir.write("map.djsd", "[JOYSTICK_MAP]\n902=BUTTON1\n");
    LoadJoystickMapFile(joystick);
    EXPECT_EQ(JoystickMapLines, (QStringList{"BUTTON1=902"}));
    EXPECT_EQ(registry.GetJoyStick("902"), 49);
    // A key text holding "=" keeps it: the tag is what follows the last "=", since the tag
    // is the file's key and a key never holds one.
    // The registry keeps its actions for the process's life.
    auto* action = new rt::TAction(qApp);
    registry.AddJoyStickAction("905", action);
    LoadJoystickMapFile(dir.write("eq.djsd", "[JOYSTICK_MAP]\n905=PAD=1\n"));
    EXPECT_EQ(JoystickMapLines, (QStringList{"PAD=1=905"}));
    EXPECT_EQ(registry.GetActionByJoyStick("PAD=1"), action);
    LoadJoystickMapFile(dir.filePath("none.djsd"));
}

// The maps shipped beside the program bind real keys and buttons, each key once, and the
// default path names the shipped file.
TEST(KeyboardMaps, TheShippedDefaultMapsBindRealKeysOnce) {
    TKx2MainControl& registry = TKx2MainControl::GetInstance();
    ASSERT_TRUE(QFileInfo::exists(DefaultKeyboardMapPath())) << DefaultKeyboardMapPath().toStdString();
    LoadDefaultKeyboardMap();
    ASSERT_FALSE(KeyboardMapLines.isEmpty());
    QStringList keys;
    for (const QString& line : KeyboardMapLines) {
        const QString key = line.section(u'=', 0, 0);
        EXPECT_NE(TextToShortCutEx(key), 0) << line.toStdString();
        EXPECT_FALSE(keys.contains(key)) << line.toStdString();
        keys << key;
    }
    EXPECT_EQ(registry.GetShortCut("1"), TextToShortCutEx("F2"));  // Buy Submit

    ASSERT_TRUE(QFileInfo::exists(DefaultJoystickMapPath()));
    LoadDefaultJoystickMap();
    ASSERT_FALSE(JoystickMapLines.isEmpty());
    for (const QString& line : JoystickMapLines)
        EXPECT_NE(registry.GetJoyStick(line.section(u'=', -1)), 0) << line.toStdString();
    LoadKeyboardMapFile(QString());
    LoadJoystickMapFile(QString());
}

}  // namespace

namespace {

// The status bar's panels read on the bar in every scheme the demo ships, a scheme without
// bar colours among them.
TEST_F(MainFormTest, TheStatusBarReadsInEverySchemeOfTheDemo) {
    form->resize(1600, 600);
    form->show();
    auto* bar = form->findChild<TStatusBar*>("statusAppMain");
    ASSERT_NE(bar, nullptr);
    for (const QString& scheme : kx2test::loadDemoSchemes()) {
        kx2test::chooseScheme(scheme);
        form->updateColor();
        EXPECT_EQ(kx2test::unreadableControls(bar), QStringList()) << scheme.toStdString();
    }
    kx2test::chooseScheme(QString());
}

// A click on the status bar opens the data risk disclosure only from inside panel 5.
TEST_F(MainFormTest, StatusPanelFiveOpensTheDataRiskDisclosure) {
    form->resize(1600, 600);
    form->show();
    QApplication::processEvents();
    auto* bar = form->findChild<TStatusBar*>("statusAppMain");
    ASSERT_NE(bar, nullptr);
    QList<QLabel*> panels;
    for (QObject* child : bar->children())
        if (auto* label = qobject_cast<QLabel*>(child))
            panels << label;
    ASSERT_GT(panels.size(), 6);
    QStringList opened;
    TKx2FunctionRegistry::GetInstance().OnExecuteFunction = [&](QObject*, const QString& id,
                                                           const QStringList&) { opened << id; };
    const QRect five = panels[5]->geometry();
    const int y = five.center().y();
    const struct {
        int x;
        bool opens;
    } cases[] = {
        {five.left(), false},  // on its left border
        {five.left() + 1, true},
        {five.center().x(), true},
        {five.left() + five.width(), false},  // its right border
        {panels[4]->geometry().center().x(), false},
        {panels[6]->geometry().center().x(), false},
    };
    for (const auto& c : cases) {
        opened.clear();
        // Clicks on a panel reach the bar as well.
        QWidget* target = bar->childAt(c.x, y);
        const QPoint at = target ? target->mapFrom(bar, QPoint(c.x, y)) : QPoint(c.x, y);
        QTest::mouseClick(target ? target : bar, Qt::LeftButton, {}, at);
        EXPECT_EQ(opened, c.opens ? QStringList{"Data Risk Disclosure"} : QStringList{}) << c.x;
    }
    TKx2FunctionRegistry::GetInstance().OnExecuteFunction = nullptr;
}

// "Confirm Logout?" asks in the warning box; its "No Popup Next Time!" switches the question
// off at once, and No keeps the window open.
TEST_F(MainFormTest, LogoutIsConfirmedInTheWarningBox) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue("Preference", "QuitConfirm", QString("Y"));
    QString title, text;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<TKX2WarningBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->lblMsg->text();
            box->cbNoPopup->click();
            box->btnNo->click();
        }
    });
    form->show();
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(title, "Confirm");
    EXPECT_EQ(text, "Confirm Logout?");
    EXPECT_FALSE(store.GetBooleanValue("Preference", "QuitConfirm"));
}

}  // namespace
