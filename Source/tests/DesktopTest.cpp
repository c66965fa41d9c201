// The desktop: views opened through the main window base in their host windows, docked,
// tabbed, floating or as MDI children, with their shortcuts, open limits and Next/Prev.
#include "FakeSessionModel.h"
#include "FormChild.h"
#include "FrameKx2Base.h"
#include "GlobalSelection.h"
#include "Kx2BaseMain.h"
#include "Kx2FunctionBase.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainControl.h"
#include "UserConfigMgr.h"
#include "rtDocking.h"
#include "rtJoystick.h"
#include "zubOrder.h"

#include "DialogAnswerer.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// A view with one keyboard action, configurable in the ways the framework asks about.
class TTestView : public TFrameKx2Base {
    Q_OBJECT
public:
    // The name serves as both frame name and menu caption, and it also decides which group the
    // main control puts the view in. The two flags are fixed at construction, so a test picks the
    // behaviour by how it builds its prototype.
    explicit TTestView(QString name = "TestView", bool single = false, bool limited = false)
        : m_name(std::move(name)), m_single(single), m_limited(limited) {
        action = new rt::TAction(this, "keyTestAction");
        // Tests find this action's entry in the main window through the same number, as in
        // TagEntry(2001), and the joystick map names it as "BUTTON2=2001".
        action->Tag = 2001;
        action->Category = "Test";
        // The lambda captures this view, so every clone counts its own executions and the
        // prototype's count does not move when a clone's action runs.
        action->OnExecute = [this](rt::TAction*) { ++executed; };
    }
    QString GetFrameName() const override { return m_name; }
    QString GetMenuCaption() const override { return m_name; }
    bool GetIsSingleInstance() const override { return m_single; }
    bool GetIsLimitCount() const override { return m_limited; }
    bool GetIsLoop() const override { return true; }
    bool GetIsGlobalShortCut() const override { return globalShortcuts; }
    // A single-instance view hands out itself, so the window hosts the test's own prototype.
    // Otherwise a new view is made that takes the name, the limit flag, the shortcut flag and the
    // dock position, but none of the counters or parameters recorded so far.
    TFrameKx2Base* Clone() override {
        if (m_single)
            return this;
        auto* view = new TTestView(m_name, false, m_limited);
        view->globalShortcuts = globalShortcuts;
        view->DockPosition = DockPosition;
        return view;
    }
    QList<rt::TAction*> GetActionList() override { return {action}; }
    // Keeps just the latest parameters, which lets a test tell whether a second open reached the
    // view already on screen.
    void SetupParam(const QStringList& params) override { lastParams = params; }
    void UnloadFrame() override { ++unloads; }

    rt::TAction* action;
    // Clone copies this value when a window is opened, so a test must set it on the prototype
    // before calling open.
    bool globalShortcuts = true;
    int executed = 0, unloads = 0;
    QStringList lastParams;

private:
    QString m_name;
    bool m_single, m_limited;
};

class TTestMain : public TKx2BaseMain {
    Q_OBJECT
public:
    using TKx2BaseMain::TKx2BaseMain;
};

// A joystick the test moves by hand.
class TFakeStick : public rt::TJoystickSource {
public:
    using rt::TJoystickSource::TJoystickSource;
};

// Gives each test its own user folder and a main window built on demand. The main control, the
// function registry and TFormChild's statics are shared by the whole process, so tests that
// install callbacks or joystick maps in them reset these themselves at their end.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        // Runs once the new configuration is in place, so open counts left by an earlier test do
        // not eat into this test's limits.
        TKx2MainControl::GetInstance().RefreshFrameListCount();
        // The factory is a static, so the earlier one is kept for TearDown. The replacement must
        // be in place before a test builds its main window.
        m_factory = TKx2BaseMain::JoystickFactory;
        TKx2BaseMain::JoystickFactory = [] { return std::make_unique<TFakeStick>(); };
    }
    // Windows go first, then the main window, then whatever they queued for deletion, and only
    // then the session and configuration, so that no destructor above runs after the instances
    // have been taken away.
    void TearDown() override {
        for (TFormChild* host : TFormChild::Hosts()) {
            host->SetSkipSingletonFlag(false);
            delete host;
        }
        main.reset();
        // No event loop runs between tests, so objects released with deleteLater would otherwise
        // stay alive into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TKx2BaseMain::JoystickFactory = m_factory;
        TKx2BaseSessionModel::SetInstance(static_cast<TKx2BaseSessionModel*>(nullptr));
        TUserConfigMgr::SetInstance(nullptr);
    }
    // Writes to the current user configuration. DockMode is the exception to setting values
    // freely: makeMain stores it again and so overrides an earlier choice.
    void pref(const QString& key, const QString& value) {
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", key, value);
    }
    // Stores the dock mode before the window is constructed, then shows it. The fixture keeps
    // ownership, and the returned pointer is valid until main is reset or replaced.
    TTestMain* makeMain(bool dock) {
        pref("DockMode", dock ? "Y" : "N");
        main = std::make_unique<TTestMain>();
        main->resize(1000, 700);
        main->show();
        QCoreApplication::processEvents();  // laid out, as a shown window is
        return main.get();
    }
    // Runs the prototype through the main window as a menu function would and finds the new window
    // by comparing the host list before and after. Null therefore has two meanings: the open was
    // refused, or an existing window was used again. Tests that expect null check something
    // further to tell which.
    TFormChild* open(TTestView* prototype, const QStringList& params = {}) {
        TKx2FrameWrapperFunction function(prototype);
        const QList<TFormChild*> before = TFormChild::Hosts();
        main->ExecuteFunction(nullptr, &function, params);
        for (TFormChild* host : TFormChild::Hosts()) {
            if (!before.contains(host))
                return host;
        }
        return nullptr;
    }

    kx2test::TempDir dir;
    std::unique_ptr<TTestMain> main;
    std::function<std::unique_ptr<rt::TJoystickSource>()> m_factory;
};

}  // namespace

TEST_F(DesktopTest, AViewOpensFloatingInADockWidgetNamedAfterItsHostAndDocksEverywhere) {
    makeMain(true);
    TTestView prototype;
    TFormChild* host = open(&prototype);
    ASSERT_NE(host, nullptr);
    QDockWidget* dock = host->DockClient()->DockWidget();
    EXPECT_EQ(dock->objectName(), host->objectName());
    EXPECT_TRUE(host->objectName().startsWith("Frm_TestView"));
    EXPECT_TRUE(dock->isFloating());
    EXPECT_TRUE(dock->isVisible());

    rt::TDockServer* server = main->DockServer();
    for (int panel : {0, 1, 2, 3, 4}) {
        host->DockClient()->DockIntoPanel(panel, false);
        EXPECT_TRUE(host->IsDocked()) << panel;
        EXPECT_EQ(server->PanelOf(dock), panel) << panel;
        // Undocks the window again, so each panel is tried from the floating state and not from
        // the panel before it.
        host->DockClient()->RestoreChild();
        EXPECT_FALSE(host->IsDocked()) << panel;
    }
    // The centre panel is a main window of its own, so views tab there too.
    TFormChild* second = open(&prototype);
    host->InternalShow(4, true);
    second->InternalShow(4, true);
    EXPECT_EQ(server->PanelOf(second->DockClient()->DockWidget()), 4);
    EXPECT_GE(second->TabIndex(), 0);
    EXPECT_GE(host->TabIndex(), 0);
}

// Each position is tried with two hosts that differ in their owner alone, so a difference in
// docking can come from nothing else.
TEST_F(DesktopTest, DockPositionPlacesOnlyWindowsOwnedByTheMainWindow) {
    makeMain(true);
    // Indexed by DockPosition, with -1 for a window that stays undocked. Position 1 gives panel 2
    // and position 3 gives panel 0, so the two numberings must not be mixed; 0 and 6 dock nowhere.
    const int expected[] = {-1, 2, 3, 0, 1, 4, -1};  // panel per position 0 to 6
    for (int position = 0; position <= 6; ++position) {
        auto* view = new TTestView;
        view->DockPosition = position;
        auto* owned = new TFormChild(main.get(), view);
        owned->Show();
        EXPECT_EQ(main->DockServer()->PanelOf(owned->DockClient()->DockWidget()),
                  expected[position])
            << position;
        auto* other = new TTestView;
        other->DockPosition = position;
        auto* unowned = new TFormChild(nullptr, other);
        unowned->Show();
        EXPECT_FALSE(unowned->IsDocked()) << position;
        delete owned;
        delete unowned;
    }
}

TEST_F(DesktopTest, MdiChildrenOnlyAfterTheMainWindowWasShown) {
    pref("DockMode", "N");
    // Built by hand because makeMain would show the window at once, and this test needs one view
    // opened before that.
    main = std::make_unique<TTestMain>();
    TTestView prototype;
    TFormChild* early = open(&prototype);
    ASSERT_NE(early, nullptr);
    EXPECT_FALSE(early->IsMdiChild());
    EXPECT_EQ(early->DockClient(), nullptr);
    main->show();
    TFormChild* later = open(&prototype);
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(later->IsMdiChild());
    // One and not two: the view opened early stays a window of its own even after the main window
    // is shown.
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 1);
    later->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // then its sub-window
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
}

// Clone returns the prototype itself here, so the checks on parameters, unloading and parent can
// be made directly on the local object.
TEST_F(DesktopTest, ASingleInstanceViewSurvivesItsWindowAndIsReusedWhileOpen) {
    makeMain(true);
    TTestView prototype("SingleView", true);
    TFormChild* host = open(&prototype, {"A=1"});
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(prototype.lastParams, QStringList{"A=1"});
    // Open again: the same window comes forward, parameters go to the view first.
    EXPECT_EQ(open(&prototype, {"B=2"}), nullptr);
    EXPECT_EQ(prototype.lastParams, QStringList{"B=2"});
    // The second open added no window to the registry's list either.
    EXPECT_EQ(TKx2FunctionRegistry::GetInstance().GetChildFormList("SingleView").size(), 1);

    host->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(prototype.unloads, 1);
    // The closing window has to let go of the view before it is destroyed, or it would delete the
    // view as its child. The next open then hosts the same object again.
    EXPECT_EQ(prototype.parentWidget(), nullptr);
    TFormChild* again = open(&prototype);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Frame(), &prototype);
    prototype.setParent(nullptr);  // the test owns the prototype, not the window
    again->SetSkipSingletonFlag(false);
}

TEST_F(DesktopTest, TheOpenLimitCountsTheLimitedViewsOfTheWholeGroup) {
    makeMain(true);
    // The limit is stored under the group name "Entries", not the view's own name. Both views
    // below belong to that group, as MapFrameName shows.
    TUserConfigMgr::GetInstance().StoreIniValue("FormLimitCount", "Entries", QString("2"));
    TTestView global("Global Order Entry", false, true);
    TTestView ticket("OrderTicket", false, false);
    // Two answers are ready although one dialog is expected, so the count checked at the end
    // reveals an extra dialog instead of leaving it unanswered.
    kx2test::DialogAnswerer answers{1, 1};
    TFormChild* first = open(&global);
    TFormChild* second = open(&global);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(open(&global), nullptr);
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.lastText(), "Global Order Entry up to limit[uplimit:2], can not open new "
                                  "Global Order Entry");
    EXPECT_NE(open(&ticket), nullptr);  // not counted, still opens
    // The main window's close handler gives the count back.
    TKx2MainControl::GetInstance().HandleFrameLimitCount(first->Frame(), false);
    first->close();
    EXPECT_NE(open(&global), nullptr);
    EXPECT_EQ(answers.count(), 1);
}

TEST_F(DesktopTest, HiddenOrUnentitledFunctionsAreRefused) {
    makeMain(true);
    // Just the prototype carries the requirement: the inherited Clone makes a plain TTestView, so
    // the refusal cannot rest on the view that would be shown.
    class TEntitledView : public TTestView {
    public:
        QString GetRequireEntitlement() const override { return "OESecret"; }
    } prototype;
    kx2test::LogCapture log;
    // No session model is set at this point, and a view that needs an entitlement is then refused,
    // with an error in the log.
    EXPECT_EQ(open(&prototype), nullptr);
    EXPECT_TRUE(log.texts(zubLogError).join("\n").contains("ExecuteFunction refused"));
    auto* session = new FakeSessionModel;
    TKx2BaseSessionModel::SetInstance(session);
    session->grant({"OESecret"});
    EXPECT_NE(open(&prototype), nullptr);
}

TEST_F(DesktopTest, NextAndPrevFollowWindowOrderAndTabOrderInsideATabGroup) {
    makeMain(true);
    TTestView prototype("OrderTicket");
    TFormChild* a = open(&prototype);
    TFormChild* b = open(&prototype);
    TFormChild* c = open(&prototype);
    TKx2MainControl& registry = TKx2MainControl::GetInstance();
    // A group of one returns the view itself.
    b->close();
    c->close();
    // Deletes the two closed windows for real, so the group is down to one view when its
    // neighbours are asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(registry.GetNextFrame(a->Frame()), a->Frame());
    EXPECT_EQ(registry.GetPrevFrame(a->Frame()), a->Frame());

    b = open(&prototype);
    c = open(&prototype);
    // Tabs of one group share their place: their tab order decides.
    a->InternalShow(4, true);
    b->InternalShow(4, true);
    c->InternalShow(4, true);
    ASSERT_EQ(a->TabIndex(), 0);
    ASSERT_EQ(b->TabIndex(), 1);
    EXPECT_EQ(registry.GetNextFrame(a->Frame()), b->Frame());
    // The walk wraps round: c is the last of the three tabs, so its next is a, and a's previous is
    // c.
    EXPECT_EQ(registry.GetNextFrame(c->Frame()), a->Frame());
    EXPECT_EQ(registry.GetPrevFrame(a->Frame()), c->Frame());

    // KeyNext goes from the view that holds the actions to the next one.
    a->ActivateForm();
    main->Action("KeyNext")->Execute();  // no view action bound to 812: nothing happens
    EXPECT_EQ(TFormChild::LastActiveChild, a);
}

TEST_F(DesktopTest, ShortcutsBindToTheActiveViewAndTurnOffAndOnAgain) {
    makeMain(true);
    TTestView prototype("OrderTicket");
    prototype.globalShortcuts = false;
    TFormChild* first = open(&prototype);
    TFormChild* second = open(&prototype);
    first->ActivateForm();
    // There is one entry per tag for the whole main window, not one per view. Its Frame field says
    // which view the key currently acts on, so the same pointer is checked throughout.
    TShortcutAction* entry = main->TagEntry(2001);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Frame, first->Frame());
    second->ActivateForm();
    EXPECT_EQ(entry->Frame, second->Frame());
    // Deactivating leaves the actions bound; closing releases and disables them.
    first->ActivateForm();
    EXPECT_EQ(entry->Frame, first->Frame());
    entry->Execute();
    // Read from the hosted clone, since the prototype's own action never ran.
    EXPECT_EQ(static_cast<TTestView*>(first->Frame())->executed, 1);
    first->close();
    EXPECT_EQ(entry->Frame, nullptr);
    EXPECT_FALSE(entry->isEnabled());

    rt::TAction* turnOff = main->Action("keyTurnoffShortcut");
    rt::TAction* qty1 = main->Action("keyQty1");
    // No open view supplies this action, so it starts out disabled. Turning shortcuts off and on
    // again is still expected to leave everything in the shortcut list enabled.
    EXPECT_FALSE(qty1->isEnabled());
    turnOff->Execute();
    EXPECT_FALSE(main->Action("KeyNext")->isEnabled());
    turnOff->Execute();
    for (rt::TAction* action : main->ShortcutActionList())
        EXPECT_TRUE(action->isEnabled()) << action->Name().toStdString();
}

TEST_F(DesktopTest, SingleKeyShortcutsWorkOnlyForTheActiveView) {
    pref("KeyBoard", "single_key_shortcut");
    makeMain(true);
    TTestView prototype("OrderTicket");
    prototype.globalShortcuts = false;
    prototype.action->SetShortCut(107);  // numeric-pad +
    TFormChild* ticket = open(&prototype);
    ticket->ActivateForm();
    TShortcutAction* entry = main->TagEntry(2001);
    ASSERT_NE(entry, nullptr);
    // Gives the entry the single key as its shortcut. The checks that follow look at whether a
    // handler is attached, not at the enabled state, because that is what comes and goes with
    // activation.
    TKx2MainControl::GetInstance().UpdateShortCut(nullptr, "2001", true, 107);
    EXPECT_TRUE(bool(entry->OnExecute));
    // Calls the view's activation hooks directly, so the result does not depend on the window
    // system really moving the focus.
    ticket->Frame()->ProcessDeactivateEvent(ticket);
    EXPECT_FALSE(bool(entry->OnExecute));
    ticket->Frame()->ProcessActivateEvent(ticket);
    EXPECT_TRUE(bool(entry->OnExecute));
}

TEST_F(DesktopTest, JoystickPicksTheHighestButtonAndHorizontalWinsThenRepeats) {
    makeMain(true);
    TTestView prototype("JoyView", true);
    TFormChild* host = open(&prototype);
    host->ActivateForm();
    QStringList seen;
    TKx2FunctionRegistry::GetInstance().OnJoyStickInput = [&](QObject*, const QString& key) {
        seen << key;
    };
    // The value is a bit mask: 1 | 4 is 5, with bits 0 and 2 set, so buttons 1 and 3 are down and
    // only BUTTON3 is reported.
    main->MMJOY1BUTTONDOWN(1 | 4);
    main->MMJOY1MOVE(0, 0);  // up and left: left wins
    EXPECT_EQ(seen, (QStringList{"BUTTON3", "MOVELEFT"}));
    EXPECT_TRUE(main->JoyStickTimer()->isActive());
    seen.clear();
    for (int tick = 0; tick < 15; ++tick)
        main->TimerJoyStickTimer();  // 30 ms each: 390, 420, 450 ms repeat
    EXPECT_EQ(seen, (QStringList{"MOVELEFT", "MOVELEFT"}));
    // The middle of the 0 to 65535 axis range means the stick is at rest, which stops the repeat
    // timer.
    main->MMJOY1MOVE(32767, 32767);
    EXPECT_FALSE(main->JoyStickTimer()->isActive());
    // The callback refers to the local list and sits in a registry that outlives the test, so it
    // has to be removed before the list goes.
    TKx2FunctionRegistry::GetInstance().OnJoyStickInput = nullptr;

    // Bound through the joystick map, a key name executes the view's action.
    TKx2MainControl::GetInstance().LoadJoyStick(nullptr, {"BUTTON2=2001"}, false);
    TKx2MainControl::GetInstance().AssignActionJoyStick(main->TagEntry(2001));
    // Mask 2 is bit 1, hence BUTTON2, which the map ties to tag 2001, the action of the view bound
    // to that entry.
    main->MMJOY1BUTTONDOWN(2);
    EXPECT_EQ(prototype.executed, 1);
    TKx2MainControl::GetInstance().LoadJoyStick(nullptr, {}, true);
    prototype.setParent(nullptr);
}

TEST_F(DesktopTest, FullScreenAndBackInBothDesktops) {
    for (bool dock : {true, false}) {
        makeMain(dock);
        TTestView prototype;
        TFormChild* host = open(&prototype);
        ASSERT_NE(host, nullptr);
        if (dock)
            host->InternalShow(0, false);
        TFrameKx2Base* view = host->Frame();
        view->setObjectName(QStringLiteral("TestViewFrm"));
        host->SetCustomCaption(QStringLiteral("Order Book"));
        main->HandleOnFullScreen(view);
        ASSERT_NE(main->FullScreenForm(), nullptr) << dock;
        // Titled as the view's window, never with the frame's class name.
        EXPECT_EQ(main->FullScreenForm()->windowTitle(), QStringLiteral("Order Book"));
        // The whole working area of the desk's screen, whether a window manager maximises a
        // frameless window or none runs.
        QWidget* form = main->FullScreenForm();
        const QRect screen = main->screen()->availableGeometry();
        // The window manager may resize the form some time after it is shown, so this waits up to
        // three seconds. A timeout is not reported here but by the comparison after it.
        kx2test::waitUntil([&] { return form->isVisible() && form->frameGeometry() == screen; },
                           3000);
        EXPECT_EQ(form->frameGeometry(), screen) << dock;
        EXPECT_TRUE(view->FullScreen);
        // The view itself is moved into the full-screen form, and its usual window is hidden
        // meanwhile. Escape must reverse both, so the checks after it mirror these.
        EXPECT_EQ(view->window(), main->FullScreenForm());
        EXPECT_FALSE(host->OuterWindow()->isVisible());
        QTest::keyClick(main->FullScreenForm(), Qt::Key_Escape);
        EXPECT_EQ(main->FullScreenForm(), nullptr);
        EXPECT_FALSE(view->FullScreen);
        EXPECT_EQ(TFormChild::HostOf(view), host);
        EXPECT_TRUE(host->OuterWindow()->isVisible());
        if (dock) {
            EXPECT_TRUE(host->IsDocked());  // back at its dock site
        }
        // The host goes before its main window, and both go before the next pass builds the other
        // kind of desktop.
        delete host;
        main.reset();
    }
}

TEST_F(DesktopTest, OrderBookAutoFocusActivatesTheBookThatListsThePlacedOrder) {
    pref("OrderBookAutoFocus", "Y");
    makeMain(true);
    TKx2MainControl& registry = TKx2MainControl::GetInstance();
    // Called after the preference is stored, because the control is a singleton that was not
    // created by this test.
    registry.UpdateOBAutoFocus();
    TTestView books("Order Book");
    TFormChild* first = open(&books);
    TFormChild* second = open(&books);
    TTestView pads("Quick Pad");
    open(&pads);
    TzubOrder placed, incoming;
    placed.symbol = incoming.symbol = "700";
    placed.account = incoming.account = "A1";
    placed.price = incoming.price = 350.2;
    placed.qty = incoming.qty = 1000;
    placed.user = incoming.user = "u";
    // Stores the address of a local object, so the entry must be gone before the test ends; the
    // successful match below clears it.
    TGlobalSelection::GetInstance().SetPointerValue(12001, &placed);
    QList<TFrameKx2Base*> asked;
    // Stands in for the books' own lookup: it records each view asked and claims the order for the
    // second book alone.
    TKx2FunctionRegistry::OrderBookHandleAutoFocus = [&](TFrameKx2Base* book, TzubOrder*) {
        asked << book;
        return book == second->Frame();
    };
    incoming.price = 350.3;  // another order: nothing happens
    registry.HandleOBAutoFocus(&incoming);
    EXPECT_TRUE(asked.isEmpty());
    incoming.price = 350.2;
    registry.HandleOBAutoFocus(&incoming);
    EXPECT_EQ(TFormChild::LastActiveChild, second);
    EXPECT_EQ(asked.count(second->Frame()), 2);  // asked, then told to show it
    // "Quick Pad" shares the OrderBooks group with the books, yet it must not be asked about the
    // order.
    for (TFrameKx2Base* book : asked)
        EXPECT_NE(book->GetFrameName(), "Quick Pad");
    EXPECT_TRUE(TGlobalSelection::GetInstance().GetPointerValue(12001).isNull());
    Q_UNUSED(first);
    TKx2FunctionRegistry::OrderBookHandleAutoFocus = nullptr;
}

#include "DesktopTest.moc"

// A view's runtime layout comes from the user's file: the size it names is its word only,
// so no more bytes reach the view than the file's text holds.
TEST_F(DesktopTest, ARuntimeLayoutGivesTheViewNoMoreThanItsTextHolds) {
    makeMain(true);
    pref("RunTimeLayout", "Y");
    // The path lies under the "user" folder that SetUp gave to the configuration manager, and U9
    // in the file name matches the user loaded next.
    dir.write("user/RunTimeLayout_U9.ini",
              "[TestView]\nRunTimeLayoutSize=100000000\nRunTimeLayoutData=0102\n");
    TUserConfigMgr::GetInstance().LoadRuntimeLayoutConfig("U9");
    TTestView prototype;
    TFormChild* host = open(&prototype);
    ASSERT_NE(host, nullptr);
    // The file claims 100000000 bytes, but the four hex digits 0102 make two, and two is what the
    // view receives.
    EXPECT_EQ(host->Frame()->LayoutData, QByteArray("\x01\x02", 2));
}

// Needs no main window or fixture, since the mapping is a static function of the name.
TEST(ViewFramework, SwitchingGroupsJoinTicketsAndOrderBooks) {
    // The lower-case entry shows that case does not matter for that name, and AMSPrice that a name
    // outside the joined groups is a group by itself.
    const std::pair<const char*, const char*> cases[] = {
        {"global order entry", "Entries"}, {"OrderTicket", "Entries"},
        {"Quick Pad SA", "OrderBooks"},    {"Order Book", "OrderBooks"},
        {"AMSPrice", "AMSPrice"},
    };
    for (const auto& [id, group] : cases)
        EXPECT_EQ(TKx2MainControl::MapFrameName(id), group) << id;
}
