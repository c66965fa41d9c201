// Title bars (caption painter and its buttons) and the dock guides of a guided drag.
#include "DockDrag.h"
#include "DockManipulator.h"
#include "FormChild.h"
#include "FrameKx2Base.h"
#include "Kx2BaseMain.h"
#include "Kx2FunctionBase.h"
#include "UserConfigMgr.h"
#include "ZubBtnFactory.h"
#include "ZubCustom.h"
#include "rtDocking.h"
#include "rtJoystick.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// A view that makes new buttons on each call: the first of factory kind 0 and the others of kind
// 1. The number decides how crowded the title bar gets.
class TButtonView : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TButtonView(int buttons = 2) : m_buttons(buttons) {}
    bool GetIsSingleInstance() const override { return false; }
    QList<TZubButton*> GetZubButton() override {
        CaptionButtons.clear();
        for (int i = 0; i < m_buttons; ++i)
            CaptionButtons.append(TZubBtnFactory::GetInstanse().GetButton(i == 0 ? 0 : 1));
        return CaptionButtons;
    }

private:
    int m_buttons;
};

// A view of one window at a time that makes its title-bar button once and hands the same one
// to every window that shows it, as the server status does.
class TKeptButtonView : public TFrameKx2Base {
    Q_OBJECT
public:
    bool GetIsSingleInstance() const override { return true; }
    // Makes the button on the first call and returns that same object from then on. The click
    // handler is set anew on each call, so it counts for this view whichever window asked.
    QList<TZubButton*> GetZubButton() override {
        CaptionButtons.clear();
        if (!Kept)
            Kept = TZubBtnFactory::GetInstanse().GetButton(20);
        Kept->OnClick = [this](TZubButton*) { ++Clicks; };
        CaptionButtons << Kept;
        return CaptionButtons;
    }
    TZubButton* Kept = nullptr;
    int Clicks = 0;
};

class TGuideMain : public TKx2BaseMain {
    Q_OBJECT
public:
    using TKx2BaseMain::TKx2BaseMain;
};

class GuidedDesktop : public ::testing::Test {
protected:
    // The joystick factory is taken out so that the main window made later finds no source to
    // create; the saved one is put back in TearDown().
    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        m_factory = TKx2BaseMain::JoystickFactory;
        TKx2BaseMain::JoystickFactory = nullptr;
    }
    // The child windows go before the main window they may be docked in. Objects released with
    // deleteLater() are then freed by hand, because no event loop is running to do it, and the
    // preferences go last, after their users.
    void TearDown() override {
        for (TFormChild* host : TFormChild::Hosts())
            delete host;
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TKx2BaseMain::JoystickFactory = m_factory;
        TUserConfigMgr::SetInstance(nullptr);
    }
    // The dock mode is stored before the main window is made, so that it is in force from the
    // start. The events are processed because the guide positions are computed from real geometry.
    void makeMain(bool dock) {
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "DockMode", dock ? "Y" : "N");
        main = std::make_unique<TGuideMain>();
        main->setGeometry(100, 100, 1000, 700);
        main->show();
        QCoreApplication::processEvents();  // laid out, as a shown window is
    }
    // The window has no parent and is not kept by the test; TearDown() finds it through the list
    // of hosts.
    TFormChild* open(int buttons = 2) {
        auto* host = new TFormChild(nullptr, new TButtonView(buttons));
        host->ShowDefault();
        return host;
    }
    // Drags a window by its title bar to the centre of a guide and drops it there.
    void dragToGuide(TFormChild* host, int guide, QPoint via = {}) {
        // Runs a drag through the drag object, without mouse events. A via point leads it over a
        // docked window first, which brings up the inner guides 5 to 9 around that window; a null
        // point means straight to the guide.
        TDockDrag* drag = main->DockDrag();
        const QPoint start = host->OuterWindow()->mapToGlobal(QPoint(10, 5));
        drag->BeginDrag(host, start, QPoint(10, 5));
        QCoreApplication::processEvents();
        if (!via.isNull())
            drag->MoveDrag(via, Qt::NoModifier);
        // The target is read after the detour, since inner guides have no usable place until a
        // window has been passed over.
        const QPoint target = drag->Manipulator()->GetDockRect(guide).center();
        drag->MoveDrag(target, Qt::NoModifier);
        // The guide under the point and the highlighted guide are checked before the drop, so a
        // failure tells a missed guide from a drop that went wrong.
        ASSERT_EQ(drag->Manipulator()->FindDockStyle(target), guide);
        EXPECT_EQ(drag->Manipulator()->ActiveStyle(), guide);
        drag->EndDrag(target, Qt::NoModifier);
    }

    kx2test::TempDir dir;
    std::unique_ptr<TGuideMain> main;
    std::function<std::unique_ptr<rt::TJoystickSource>()> m_factory;
};

QPoint centreOf(const TZubButton* button) {
    return QPoint(button->Left + button->Width / 2, button->Top + button->Height / 2);
}

// Pressing and releasing are separate helpers so that a test can let go somewhere else than it
// pressed.
void press(QWidget* bar, QPoint at) {
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
}
void release(QWidget* bar, QPoint at) {
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace

TEST(ButtonFactory, KindsAndStatusImagesAndHints) {
    TZubBtnFactory& factory = TZubBtnFactory::GetInstanse();
    // Taken before the buttons are made, to show at the end that they share the image sets already
    // loaded.
    const int loaded = factory.LoadedCount();
    // Kinds without a button give null instead of a default, so callers have to check the result.
    for (int kind : {11, 12, 13, 14, 25, -1})
        EXPECT_EQ(factory.GetButton(kind), nullptr) << kind;
    struct Case {
        int kind, id, width, status;
        const char* images;
        const char* hint;
    };
    // One kind can appear with several statuses. For kind 0, status 0 shows "Unlock" and status 1
    // shows "Lock", for the image as well as the hint.
    const Case cases[] = {
        {0, 1, 13, 0, "Unlock", "Unlock"},
        {0, 1, 13, 1, "Lock", "Lock"},
        {2, 2, 15, 1, "LockScrollBar", "Lock Scroll Bar"},
        {1, 3, 13, 2, "ShowPart", "Show Part"},
        {1, 3, 13, 1, "Hide", "Hide"},
        {15, 12, 13, 0, "RestoreForm", "Restore Down"},
        {23, 22, 13, 1, "ChooseDistribution", "Switch Nominal Price"},
        {8, 9, 13, 1, "ChooseBasic", "Basic"},
    };
    for (const Case& c : cases) {
        // A button from the factory belongs to the caller, so the test holds it in a unique_ptr.
        std::unique_ptr<TZubButton> button(factory.GetButton(c.kind));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->ButtonID, c.id);
        EXPECT_EQ(button->Width, c.width);
        button->Status = c.status;
        EXPECT_EQ(button->CurrentImages(), factory.Images(c.images)) << c.kind << " " << c.status;
        EXPECT_EQ(button->Hint, c.hint) << c.kind << " " << c.status;
    }
    std::unique_ptr<TZubButton> fixed(factory.GetButton(0));
    fixed->FixedHint = "Mine";
    fixed->Status = 1;
    // Called for its effect and not its result: the hint is compared after the images were chosen
    // for the new status, and a fixed hint must survive that.
    fixed->CurrentImages();
    EXPECT_EQ(fixed->Hint, "Mine");
    EXPECT_EQ(factory.LoadedCount(), loaded);  // images are made once
}

TEST_F(GuidedDesktop, TitleBarButtonsHitClickAndKeepTheirReservedWidth) {
    makeMain(true);
    TFormChild* host = open(2);
    TZubCustom* bar = host->CaptionPainter();
    ASSERT_EQ(host->DockClient()->DockWidget()->titleBarWidget(), bar);
    // The size is set by hand and the bar invalidated, so that the hit positions below come from a
    // known width of 300.
    bar->resize(300, 20);
    bar->Invalidate();
    // Close, Learning (hidden: no address), preference (hidden), then the view's two.
    ASSERT_EQ(bar->Buttons().size(), 5);
    EXPECT_TRUE(bar->CloseButton()->Visible);
    EXPECT_FALSE(bar->LearningButton()->Visible);
    TZubButton* lock = bar->Buttons()[3];
    // The codes run with the place in the list: 41 for the button at index 0 and 44 for the one at
    // index 3. A point beside the buttons counts as the caption, by which the window is dragged.
    EXPECT_EQ(bar->HitTest(centreOf(bar->CloseButton())), 41);
    EXPECT_EQ(bar->HitTest(centreOf(lock)), 44);
    EXPECT_EQ(bar->HitTest(QPoint(20, 10)), TZubCustom::HitCaption);
    const int reserved = bar->ReservedWidth();
    // Three of the five buttons are visible, and each takes its width of 13 plus 4, which makes
    // 51.
    EXPECT_EQ(reserved, 3 * (13 + 4));

    int clicks = 0;
    // The handler flips the status between 0 and 1, as a lock button does, so the hint can be
    // checked after the click.
    lock->OnClick = [&](TZubButton* b) {
        ++clicks;
        b->Status = 1 - b->Status;
    };
    // The press alone puts the button in state 2. A click counts only when press and release hit
    // the same button, so letting go over the neighbour leaves the count at 0.
    press(bar, centreOf(lock));
    EXPECT_EQ(lock->State, 2);
    release(bar, centreOf(bar->Buttons()[4]));  // released over another button: nothing
    EXPECT_EQ(clicks, 0);
    press(bar, centreOf(lock));
    release(bar, centreOf(lock));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(bar->ShownHint(), "Lock");  // the hint of the new state

    // Hiding the close button does not shrink the reserved width by itself. Adding a button
    // recounts it: one is gone and one is new, so three remain and the sum is 51 again.
    bar->SetEnableCloseBtn(false);
    EXPECT_EQ(bar->ReservedWidth(), reserved);  // until the list itself changes
    bar->AddButton(TZubBtnFactory::GetInstanse().GetButton(3));
    EXPECT_EQ(bar->ReservedWidth(), 3 * (13 + 4));
}

// Each window that shows the view is freed in turn (the default layout loaded again and again,
// the desk locked and unlocked): the button stays the view's, alive, in the next window's bar,
// and dies with the view. A freed window never frees it.
TEST_F(GuidedDesktop, ACaptionButtonLivesWithItsViewAcrossTheWindowsThatShowIt) {
    makeMain(true);
    auto* view = new TKeptButtonView;
    // A QPointer turns null when its object is deleted, so the test can ask whether the button is
    // alive without touching freed memory.
    QPointer<TZubButton> button;
    for (int round = 0; round < 3; ++round) {
        auto* host = new TFormChild(nullptr, view);
        host->ShowDefault();
        button = view->Kept;
        ASSERT_TRUE(button);
        TZubCustom* bar = host->CaptionPainter();
        ASSERT_TRUE(bar->Buttons().contains(button.data())) << "round " << round;
        // Calls the handler directly. The count goes up by one per round, which shows that it is
        // still tied to this view after the earlier windows are gone.
        button->OnClick(button);
        EXPECT_EQ(view->Clicks, round + 1);
        host->close();
        // Closing only posts the deletion of the window, so it is carried out here; without this
        // the button would be checked while its old window still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(button) << "freed with the window of round " << round;
        // The view must be the parent again after the window has gone, since that parent decides
        // who frees the button.
        EXPECT_EQ(button->parent(), view);
    }
    delete view;
    EXPECT_FALSE(button);
}

TEST_F(GuidedDesktop, GuidesAreOfferedByPermissionAndPanelState) {
    makeMain(true);
    TFormChild* first = open();
    // The guides are built without a drag, so permission and place can be tested by calling them
    // directly.
    TDockManipulator guides(first->DockClient(), main->DockServer());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(guides.StyleEnabled(i)) << i;
    EXPECT_TRUE(guides.OuterOnly());
    // A guide that is not offered has its rectangle just outside the top left corner of the screen
    // coordinates, where a drop point of 0 or more cannot hit it.
    EXPECT_EQ(guides.GetDockRect(5), QRect(QPoint(-41, -41), QSize(41, 41)));
    const QPoint o = main->mapToGlobal(QPoint(0, 0));
    const QRect centre = main->DockServer()->Centre()->geometry();
    // The left outer guide sits at the main window's left edge, 20 above the middle of the centre
    // area's height.
    EXPECT_EQ(guides.GetDockRect(0).topLeft(),
              QPoint(o.x(), centre.height() / 2 + o.y() + centre.top() - 20));
    EXPECT_EQ(guides.GetDockRect(0).size(), QSize(32, 29));
    EXPECT_EQ(guides.GetDockRect(4).size(), QSize(31, 31));

    first->DockClient()->LeftDock = false;
    TFormChild* second = open();
    second->InternalShow(2, false);  // the top panel now holds a window
    QCoreApplication::processEvents();
    // Guide 0 is off because the window may not dock left, and guide 1 because the top panel is
    // taken. Guide 2 has neither reason and stays on.
    EXPECT_FALSE(guides.StyleEnabled(0));
    EXPECT_FALSE(guides.StyleEnabled(1));
    EXPECT_TRUE(guides.StyleEnabled(2));

    // Over a window docked in a panel: the five inner guides around it, no centre guide.
    guides.SetTargetControl(second->DockClient()->DockWidget(), 2);
    EXPECT_FALSE(guides.OuterOnly());
    EXPECT_EQ(guides.GetDockRect(4), QRect(QPoint(-41, -41), QSize(41, 41)));
    const QDockWidget* dock = second->DockClient()->DockWidget();
    const QPoint c =
        dock->mapTo(main.get(), QPoint(0, 0)) + o + QPoint(dock->width() / 2, dock->height() / 2);
    // The inner guides are placed from the middle of the docked window. With the middle at (500,
    // 300), guide 9 starts at (474, 274) and guide 5 at (451, 280).
    EXPECT_EQ(guides.GetDockRect(9), QRect(c.x() - 26, c.y() - 26, 35, 35));
    EXPECT_EQ(guides.GetDockRect(5), QRect(c.x() - 49, c.y() - 20, 30, 29));
}

TEST_F(GuidedDesktop, HighlightFadesInTicksOf25Ms) {
    makeMain(true);
    TFormChild* host = open();
    TDockManipulator guides(host->DockClient(), main->DockServer());
    guides.Show(255);
    guides.SetActiveStyle(0);
    TDockIndicator* left = guides.Indicator(0);
    EXPECT_TRUE(left->Highlighted);
    guides.SetActiveStyle(1);
    EXPECT_FALSE(left->Highlighted);
    // A fade of 250 ms at 25 ms a tick is ten ticks. The counter holds those still to come after
    // the next one, so it starts at 9, and the loop below needs ten calls to stop the timer.
    EXPECT_EQ(left->RemainingTicks(), 9);  // 250 ms: ten ticks
    int ticks = 0;
    // The ticks are called by hand and no events are processed in between, so the count does not
    // depend on how fast the machine is.
    while (left->FadeTimer()->isActive()) {
        left->FadeTick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(left->Alpha(), 128);
    // 10 ms is shorter than a tick and would divide down to none; it is raised to one, so a single
    // call ends the fade. At alpha 0 the guide is hidden as well.
    left->Fade(0, 10);  // below one tick: one tick of 25 ms
    left->FadeTick();
    EXPECT_FALSE(left->FadeTimer()->isActive());
    EXPECT_EQ(left->Alpha(), 0);
    EXPECT_FALSE(left->isVisible());
}

TEST_F(GuidedDesktop, AViewDocksByGuideToEverySideTheCentreAndAsATabAndFloatsBack) {
    makeMain(true);
    rt::TDockServer* server = main->DockServer();
    TFormChild* view = open();
    struct Case {
        int guide, panel;
    };
    // Guide and panel numbers differ for two sides: guide 1 docks into panel 2 and guide 2 into
    // panel 1. The others share their number.
    for (const Case c : {Case{0, 0}, Case{1, 2}, Case{2, 1}, Case{3, 3}, Case{4, 4}}) {
        dragToGuide(view, c.guide);
        EXPECT_EQ(server->PanelOf(view->DockClient()->DockWidget()), c.panel) << c.guide;
        // Dragging a docked window by its title floats it again; no guide: it stays afloat.
        main->DockDrag()->BeginDrag(view, view->OuterWindow()->mapToGlobal(QPoint(5, 5)), {5, 5});
        // Dropped at a point that hits no guide, the window stays floating, which also readies it
        // for the next case.
        main->DockDrag()->EndDrag(QPoint(5, 5), Qt::NoModifier);
        EXPECT_FALSE(view->IsDocked()) << c.guide;
    }
    // Onto a docked window: as a tab (inner fill guide) and beside it (inner left).
    TFormChild* anchor = open();
    anchor->InternalShow(4, false);
    QCoreApplication::processEvents();
    // The point is taken while the anchor is docked alone, and it is used for both drops that
    // follow.
    const QPoint overAnchor = anchor->DockClient()->DockWidget()->mapToGlobal(QPoint(30, 30));
    dragToGuide(view, 9, overAnchor);
    EXPECT_GE(view->TabIndex(), 0);
    EXPECT_EQ(server->PanelOf(view->DockClient()->DockWidget()), 4);
    main->DockDrag()->BeginDrag(view, QPoint(5, 5), {5, 5});
    main->DockDrag()->EndDrag(QPoint(5, 5), Qt::NoModifier);
    dragToGuide(view, 5, overAnchor);
    EXPECT_EQ(server->PanelOf(view->DockClient()->DockWidget()), 4);
    QCoreApplication::processEvents();
    // Both windows share the centre panel now, so the panel number cannot tell a tab from a window
    // set beside the anchor. The smaller x shows that it stands to the left.
    EXPECT_LT(view->DockClient()->DockWidget()->mapToGlobal(QPoint(0, 0)).x(),
              anchor->DockClient()->DockWidget()->mapToGlobal(QPoint(0, 0)).x());
}

TEST_F(GuidedDesktop, CtrlShowsNoGuidesAndDocksNowhere) {
    makeMain(true);
    TFormChild* view = open();
    TDockDrag* drag = main->DockDrag();
    drag->BeginDrag(view, QPoint(200, 200), QPoint(5, 5));
    // The target is the middle of a guide that would dock the window without Ctrl, so staying
    // afloat is due to the key and not to a missed guide.
    const QPoint target = drag->Manipulator()->GetDockRect(0).center();
    drag->MoveDrag(target, Qt::ControlModifier);
    for (int i = 0; i < 10; ++i) {
        // Not every number has an indicator window, so a null one is passed over.
        if (TDockIndicator* guide = drag->Manipulator()->Indicator(i)) {
            EXPECT_FALSE(guide->isVisible()) << i;
        }
    }
    drag->EndDrag(target, Qt::ControlModifier);
    EXPECT_FALSE(view->IsDocked());
}

#include "CaptionAndGuidesTest.moc"
