/*
 * Works the quick pad with mouse clicks on its buttons and tick columns, over a small order list
 * that the fixture fills and installs as the global one. The pad's two outgoing callbacks are
 * replaced, so an action ends as a line of text in sent, made of the action code and the order
 * numbers, and the accept flag plays the answer to a list action. Rights, column settings and the
 * profile must be set before a pad is made. Further tests cover saved layouts, the fill
 * statistics, the work order calculator and labels cut off at narrow widths.
 */
#include "BookOrders.h"
#include "DialogAnswerer.h"
#include "DrawnText.h"
#include "FennickSet.h"
#include "KX2Dialogs.h"
#include "Kx2Utils.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2QuickPad.h"
#include "Kx2QuickPadView.h"
#include "OrderBookFlyTreeView.h"
#include "OrderEnvironment.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "SessionLanguage.h"
#include "UserConfigMgr.h"
#include "WorkCal.h"
#include "ZubButton.h"
#include "eButton.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include "rtStringList.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The rights of a full user. The tests with fewer rights pass their own short list to the fixture.
const QStringList kPadRights = {"QuickPad",  "ORDActive",    "ORDInac",     "ORDInacAll",
                                "ORDCancel", "ORDCancelAll", "ORDChangeSP", "QuickPadREV",
                                "ORDPass",   "ORDWorking"};

// A pad on a small day: buys B1 (filled 4,000 at 99) and B2, a sell S1, a parent P1 with
// its child C1, and L1 whose fill is a late trade (490 bit 0x40000).
struct PadFixture : ::testing::Test {
    // The default argument gives TEST_F the constructor without arguments it needs, and lets a
    // derived fixture choose other rights.
    explicit PadFixture(const QStringList& rights = kPadRights) {
        env.session->grant(rights);
        // Stored before a pad is made. The tick columns stand directly after ORDER_NO, the order
        // the saved layout test looks for.
        TUserConfigMgr::GetInstance().StoreIniValue(
            "Preference", "ORDERBOOKCOLUMN",
            "ORDER_NO,XCXL,XINAC,XACT,XREVS,X+1S,X-1S,ACCOUNT,SYMBOL,SIDE,QTY");
        TZUBOrderList::setInstance(&list);
        list.firstData = false;
        TzubOrder* b1 = order("B1", 0, 2);
        b1->qty = 10000;
        b1->fillQty = 4000;
        b1->avgPrice = 99;
        order("B2", 0, 1);
        TzubOrder* s1 = order("S1", 1, 2);
        // S1 has no fill, so the sell side of the statistics stays at zero.
        s1->fillQty = 0;
        TzubOrder* p1 = order("P1", 0, 1);
        p1->flags1 = 0x10000000;
        TzubOrder* c1 = order("C1", 0, 1);
        c1->flags1 = 0x20000000;
        // The child is tied to its parent in three ways: by its flag, by the parent's number as
        // basket id, and by the call on P1 below.
        c1->setBasketId("P1");
        c1->fillQty = 1000;
        c1->avgPrice = 100;
        p1->AddChildWorkOrder(c1);
        TzubOrder* late = order("L1", 0, 2);
        late->fillQty = 500;
        late->avgPrice = 50;
        late->flags2 = 0x40000;
        // No caption asked: the tests open pads as a restored desktop would.
        TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = true;
    }
    ~PadFixture() override {
        // The registry is shared by the process, so the prompt is switched back on. The list
        // instance is cleared before the member behind it is destroyed.
        TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = false;
        TZUBOrderList::setInstance(nullptr);
    }
    TzubOrder* order(const QString& no, int side, int status) {
        return list.AddOrder(kx2test::bookOrder(no, side, status));
    }
    // The frame belongs to the caller, while its callbacks write to the fixture through this; the
    // pad must therefore not outlive the fixture.
    std::unique_ptr<TKx2QuickPadFrm> makePad() {
        auto frame = std::make_unique<TKx2QuickPadFrm>(nullptr, &list);
        frame->resize(1100, 450);
        frame->show();
        TQuickPad* pad = frame->QuickPad();
        // The list actions as the service would get them.
        pad->OnOrderListAction = [this](QObject*, const QStringList& nos, int code) {
            sent.append(QString::number(code) + ":" + nos.join(','));
            // Read at the time of the call, so a test can turn it to false after the pad is made
            // and act as a declined confirmation.
            return accept;
        };
        pad->OnListOrderAction = [this](QObject*, const QStringList& nos, const QString& key,
                                        int code) {
            // Three parts here, with the key in the middle, against two in the other callback.
            // This one reports no result to the pad.
            sent.append(QString::number(code) + ":" + key + ":" + nos.join(','));
        };
        return frame;
    }
    static void click(TQuickPad* pad, const char* action) {
        QPushButton* b = pad->ActionButton(QString::fromLatin1(action));
        ASSERT_NE(b, nullptr) << action;
        // A simulated click does not show whether a user could have reached the button, so
        // visibility is checked first.
        ASSERT_TRUE(b->isVisible()) << action;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Clicks the cell where the order's row and the named column meet. The column is looked up by
    // name, so it must be in FColumnOrder. The point moves with each call, 4 pixels left of the
    // centre, then 4 right, so two successive clicks on one cell land 8 pixels apart.
    void tick(TOrderBookFlyTreeView* view, const QString& no, const char* column) {
        const int row = view->OrderGrid->GetRow(view->FindOrderNode(no));
        QTest::mouseClick(
            view->OrderGrid->viewport(), Qt::LeftButton, {},
            view->OrderGrid->CellRect(view->FColumnOrder.indexOf(column), row).center() +
                QPoint((clicks++ % 2) * 8 - 4, 0));
    }

    ordertest::OrderEnvironment env;
    TZUBOrderList list;
    QStringList sent;
    // What the list action callback returns to the pad.
    bool accept = true;
    int clicks = 0;
};

}  // namespace

TEST_F(PadFixture, RegisteredAndOfferedByModeAndSupervisor) {
    TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByName("Quick Pad");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 5);
    TKx2QuickPadFrm frame;
    EXPECT_EQ(frame.GetFrameGroupIndex(), 2);
    EXPECT_EQ(frame.GetFrameMenuItemIndex(), 10);
    EXPECT_EQ(frame.GetDefaultSize().size(), QSize(1100, 450));
    EXPECT_EQ(frame.GetRequireEntitlement(), "QuickPad");
    EXPECT_TRUE(frame.GetIsLoop());
    EXPECT_FALSE(frame.GetIsSingleInstance());
    TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    struct Case {
        int mode;
        // In mode 0 a supervisor loading on demand is not offered the pad, but is once on-demand
        // loading is off. Modes 1 and 2 offer it to a supervisor, yet without the action list, so
        // being offered and having keys are separate answers.
        bool supervisor, onDemand, offered, keys;
    } cases[] = {
        {0, false, true, true, true}, {0, true, true, false, false}, {0, true, false, true, true},
        {1, true, true, true, false}, {2, true, true, true, false},
    };
    for (const Case& c : cases) {
        profile.Mode = c.mode;
        profile.SupervisorMode = c.supervisor;
        profile.LoadOnDemand = c.onDemand;
        // A new pad for each row, made after the profile has been set.
        TKx2QuickPadFrm pad;
        EXPECT_EQ(pad.GetIsVisible(), c.offered) << c.mode << c.supervisor << c.onDemand;
        EXPECT_EQ(!pad.GetActionList().isEmpty(), c.keys) << c.mode << c.supervisor << c.onDemand;
    }
}

TEST_F(PadFixture, AllListedOrdersGoToTheServiceChildrenAndLateTradesLeftOut) {
    auto frame = makePad();
    TQuickPad* pad = frame->QuickPad();
    ASSERT_NE(pad->CurrentView(), nullptr);
    // Makes sure the child is really listed: its absence from the cancel below is then a choice of
    // the action and not an effect of a missing row.
    ASSERT_NE(pad->CurrentView()->FindOrderNode("C1"), nullptr);
    click(pad, "actCancelAll");
    click(pad, "actActivateAll");
    click(pad, "actReverseAll");
    click(pad, "actCHAALL");
    ASSERT_EQ(sent.size(), 4);
    auto orders = [](const QString& line) {
        // Cuts off the code before the first colon and sorts the rest, because the order of the
        // numbers is not what is tested here.
        QStringList nos = line.section(':', 1).split(',');
        nos.sort();
        return nos.join(',');
    };
    EXPECT_TRUE(sent[0].startsWith("19:"));
    EXPECT_EQ(orders(sent[0]), "B1,B2,P1,S1");
    EXPECT_TRUE(sent[1].startsWith("17:"));
    // Reversing takes the child C1 along, unlike Cancel All above. L1, the late trade, is left out
    // of both.
    EXPECT_EQ(orders(sent[2]), "B1,B2,C1,P1,S1");
    EXPECT_TRUE(sent[3].startsWith("33:"));
}

namespace {
struct PlainPadFixture : PadFixture {
    // Holds the right for a single cancel but none of the rights for the All actions.
    PlainPadFixture() : PadFixture({"QuickPad", "ORDCancel"}) {}
};
}  // namespace

TEST_F(PlainPadFixture, WithoutTheRightsTheAllActionsOnlyLogAndTheirButtonsHide) {
    auto frame = makePad();
    TQuickPad* pad = frame->QuickPad();
    EXPECT_FALSE(pad->ActionButton("actCancelAll")->isVisible());
    EXPECT_FALSE(pad->ActionButton("actInactivateAll")->isVisible());
    EXPECT_TRUE(pad->ActionButton("actCancel")->isVisible());
    // Called directly, since the hidden button cannot be clicked. The action has to check the
    // right itself, as a hidden button does not stop a call from elsewhere.
    pad->actCancelAllExecute();
    pad->actInactivateAllExecute();
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(PadFixture, ReleaseSelectedSendsEachTickedKindInOrderAndClearsTheTicks) {
    auto frame = makePad();
    TQuickPad* pad = frame->QuickPad();
    TOrderBookFlyTreeView* view = pad->CurrentView();
    ASSERT_NE(view, nullptr);
    ASSERT_GE(view->FColumnOrder.indexOf("XREVS"), 0);
    // The ticks cover six columns, and orders may carry several: B1 is ticked for two kinds and so
    // is B2, and each kind is later sent as its own action.
    tick(view, "B1", "XREVS");
    tick(view, "B2", "XACT");
    tick(view, "S1", "X+1S");
    tick(view, "B1", "X-1S");
    tick(view, "B2", "XINAC");
    tick(view, "S1", "XCXL");
    tick(view, "P1", "XCXL");
    // The child is ticked for cancel too, to see that it is held back.
    tick(view, "C1", "XCXL");
    click(pad, "actReleaseSel");
    // One entry per kind in a fixed sequence: REVS 32, ACT 17, +1S 33, -1S 34, INAC 18, CXL 19.
    // The cancel carries S1 and P1 but not C1.
    EXPECT_EQ(sent, (QStringList{"32:B1", "17:B2", "33:S1", "34:B1", "18:B2", "19:S1,P1"}));
    // The kinds are the column names without their leading X.
    for (const char* kind : {"+1S", "-1S", "CXL", "ACT", "REVS", "INAC"})
        EXPECT_TRUE(view->CollectTickedOrders(kind, false).isEmpty()) << kind;
    // Only the ticked kinds are sent.
    sent.clear();
    tick(view, "B2", "XACT");
    click(pad, "actReleaseSel");
    EXPECT_EQ(sent, QStringList{"17:B2"});
    // A declined confirmation keeps the ticks of the kinds that clear on success.
    accept = false;
    tick(view, "B2", "XCXL");
    sent.clear();
    click(pad, "actCancelSel");
    EXPECT_EQ(sent, QStringList{"19:B2"});
    // The action was sent and answered with false, so the tick on B2 is still there for another
    // try.
    EXPECT_EQ(view->CollectTickedOrders("CXL", false).size(), 1);
    click(pad, "actClearSel");
    EXPECT_TRUE(view->CollectTickedOrders("CXL", false).isEmpty());
}

TEST_F(PadFixture, PassTakesTheSelectionOrTellsThatNoRowIsSelected) {
    auto frame = makePad();
    TQuickPad* pad = frame->QuickPad();
    TOrderBookFlyTreeView* view = pad->CurrentView();
    kx2test::DialogAnswerer answers([](const rt::DialogRequest&) { return 1; });
    click(pad, "actPass");
    EXPECT_TRUE(sent.isEmpty());
    // Exactly one message, and nothing sent, when no row is selected.
    ASSERT_EQ(answers.count(), 1);
    EXPECT_TRUE(answers.lastText().contains("row is not selected"))
        << answers.lastText().toStdString();
    view->SelectNode(view->FindOrderNode("B1"));
    // Adds a second row to the selection made by SelectNode.
    view->OrderGrid->SetNodeSelected(view->FindOrderNode("B2"), true);
    click(pad, "actPass");
    ASSERT_EQ(sent.size(), 1);
    const QStringList parts = sent[0].split(':');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0], "68");
    QStringList passed = parts[2].split(',');
    // The key is the first number in the order the pad sent them, so this is compared before the
    // sort on the next line.
    EXPECT_EQ(parts[1], passed.first());
    passed.sort();
    EXPECT_EQ(passed, (QStringList{"B1", "B2"}));
}

TEST_F(PadFixture, StatisticsOfTheListedFillsAndTheirInputErrors) {
    auto frame = makePad();
    TQuickPad* pad = frame->QuickPad();
    kx2test::DialogAnswerer answers([](const rt::DialogRequest&) { return 1; });
    // Buys only: B1 4,000 at 99 and the child's 1,000 at 100 (children count here); the late
    // trade counts nowhere.
    const double lv = 4000 * 99.0 + 1000 * 100.0;
    click(pad, "actRefresh");
    EXPECT_EQ(answers.count(), 0);
    EXPECT_EQ(pad->EditBuyQty->text(), "5,000");
    EXPECT_EQ(pad->EditBuyValue->text().remove(',').toDouble(), -lv);
    EXPECT_EQ(pad->EditSellQty->text(), "0");
    EXPECT_EQ(pad->EditSellValue->text().toDouble(), 0);
    // With no sells and no commission the net is the buy value itself.
    EXPECT_EQ(pad->EditNetValue->text(), pad->EditBuyValue->text());
    EXPECT_EQ(pad->Commission->text().toDouble(), 0);

    pad->ratioedit->setText("12.5");
    // Emptied so that the text found afterwards must have been written by this refresh.
    pad->EditBuyQty->clear();
    click(pad, "actRefresh");
    EXPECT_EQ(answers.lastText(), "please input numerical in Cost(bp)");
    EXPECT_EQ(pad->EditBuyQty->text(), "5,000");  // the first row is written all the same
    pad->ratioedit->clear();
    click(pad, "actRefresh");
    // Still the one message from before: an empty cost field is accepted, so this refresh asks
    // nothing.
    EXPECT_EQ(answers.count(), 1);
    pad->AP->setText("x");
    pad->EditBuyQty->clear();
    click(pad, "actRefresh");
    EXPECT_EQ(answers.lastText(), "Please input numerical for AP!");
    // A bad AP stops the refresh before the first row is written, whereas a bad cost let that row
    // through; the field emptied above therefore stays empty.
    EXPECT_TRUE(pad->EditBuyQty->text().isEmpty());
}

TEST_F(PadFixture, CaptionLayoutAndShowHideRestored) {
    // A cancelled caption box opens no pad; one confirmed empty keeps the menu's caption. The
    // box says what it asks for in a label of its own too: a desk without window frames shows
    // no title.
    TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = false;
    QStringList labels;
    int answer = QDialog::Rejected;
    // The hook captures answer by reference, so the same hook first cancels the box and later
    // confirms it.
    const auto previous = KX2SetInputQueryHook([&](QDialog& dialog, QLineEdit&) {
        for (QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        return answer;
    });
    EXPECT_EQ(TKx2QuickPadFrm().Clone(), nullptr);
    answer = QDialog::Accepted;
    std::unique_ptr<TFrameKx2Base> frame(TKx2QuickPadFrm().Clone());
    // Put back before the assertion that may end the test, because the hook refers to local
    // variables here.
    KX2SetInputQueryHook(previous);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(labels.contains("Quick Pad")) << labels.join(u'|').toStdString();
    auto* pad = static_cast<TKx2QuickPadFrm*>(frame.get());
    EXPECT_EQ(pad->GetTitleCaption(), "Quick Pad");
    rt::TStringList values;
    values.SetCommaText(GetString(pad->GetLayoutData()));
    // Confirming the box empty is not counted as a caption of the user's own.
    EXPECT_EQ(values.Values("isClientInput"), "0");
    EXPECT_FALSE(values.Values("FormData").isEmpty());

    auto restored = makePad();
    restored->GetZubButton();
    rt::TStringList layout;
    // The layout is put together from two entries only: the show/hide state, set to hidden, and
    // the form data of the first pad.
    layout.Add("ShowHideBtn=0");
    layout.Add("FormData=" + values.Values("FormData"));
    restored->SetLayoutData(GetBytes(layout.CommaText()));
    TQuickPad* q = restored->QuickPad();
    // One state governs four panels, so a single entry must hide them together.
    for (QWidget* w : {q->panelButton, q->panelButton2, q->panelButton3, q->PanelReflesh})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_EQ(restored->ShowHideButton()->Status, 0);
}

// A pad made afresh and the same pad made again from its saved layout hold the tick columns
// right after the order number in each view, the tree too.
TEST_F(PadFixture, EveryViewKeepsItsTickColumnsThroughASavedLayout) {
    // Counts the views whose saved columns run ORDER_NO, XCXL, XINAC. The layout must hold two
    // views to begin with, so a result of 2 means that both have the tick columns in place.
    const auto ticked = [](const QString& layout) {
        rt::TStringList values;
        values.SetCommaText(layout);
        const QString views = values.Values("FormData");
        EXPECT_EQ(views.count(QStringLiteral("object TOrderBookInfo")), 2) << views.toStdString();
        return views.count(QStringLiteral("'ORDER_NO'\r\n    'XCXL'\r\n    'XINAC'"));
    };
    auto fresh = makePad();
    const QString saved = GetString(fresh->GetLayoutData());
    EXPECT_EQ(ticked(saved), 2);
    auto restored = makePad();
    restored->SetLayoutData(GetBytes(saved));
    // Read from what the restored pad saves itself, not from the text handed to it, so columns
    // lost while loading would show up here.
    EXPECT_EQ(ticked(GetString(restored->GetLayoutData())), 2);
}

// The leave price is what the open quantity must average for the whole order to reach the target.
// For 10,000 at a target of 100 with 4,000 filled at 99, that is (1,000,000 - 396,000) / 6,000,
// about 100.6667.
TEST(WorkOrderCalculator, LeavePriceOfAPartlyFilledOrder) {
    ordertest::OrderEnvironment env;
    struct Case {
        int side;
        double filled, avg, target;
        // The displayed fill price is rounded by side: 99.1234567 at six decimals ends in 57 for
        // side 0 and in 56 for side 1.
        const char* fillText;
        double leave;
    } cases[] = {
        {0, 4000, 99, 100, "99", 604000.0 / 6000},
        {0, 4000, 99.1234567, 100, "99.123457", (1000000 - 99.1234567 * 4000) / 6000},
        {1, 4000, 99.1234567, 100, "99.123456", (1000000 - 99.1234567 * 4000) / 6000},
        {0, 10000, 99, 100, "99", 0},
    };
    for (const Case& c : cases) {
        auto o = kx2test::bookOrder("W1", c.side, 2);
        o->qty = 10000;
        o->fillQty = c.filled;
        o->avgPrice = c.avg;
        TCalfrm calc;
        // Set before LoadOrder, which fills in the price text checked below.
        calc.precision = 6;
        calc.LoadOrder(o.get());
        EXPECT_EQ(calc.fillprice->text(), c.fillText);
        EXPECT_EQ(calc.Lqty->Value(), int(10000 - c.filled));
        calc.TP->setText("100");
        QTest::mouseClick(calc.calbtn, Qt::LeftButton);
        // In the last case nothing is left to fill; the answer there is 0, not a division by zero.
        // The tolerance matches the six decimals in use.
        EXPECT_NEAR(calc.LPrice->text().toDouble(), c.leave, 1e-6) << c.fillText;
    }
}

// The status bar's labels in every language at the widths a desktop gives the pad, which a
// docked window may make narrower than the bar's one row: "全成", "取消" were cut in Chinese.
TEST_F(PadFixture, StatusLabelsFitTheirTextInEveryLanguage) {
    for (int language : {2, 3, 1}) {
        // Lives for one pass of the outer loop, so the pads of that pass are made and drawn under
        // this language.
        kx2test::SessionLanguage session(language);
        // 1100 is the pad's default width; the others test a wider dock and a narrower one.
        for (int width : {1470, 1100, 960}) {
            SCOPED_TRACE(std::to_string(language) + " at " + std::to_string(width));
            // A docked window keeps its own minimum width, below the pad's.
            QWidget dock;
            dock.setMinimumWidth(400);
            auto* holder = new QVBoxLayout(&dock);
            holder->setContentsMargins(0, 0, 0, 0);
            auto frame = makePad();
            // The layout makes the frame a child of dock, though the unique_ptr still owns it. The
            // reset at the end of the pass deletes it first, and a deleted child takes itself off
            // its parent, so dock does not delete it again.
            holder->addWidget(frame.get());
            dock.resize(width, 450);
            dock.show();
            // The bar takes its rows as the window settles.
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            // Drawing the window comes before the faults are collected, whether or not a picture
            // is saved.
            const QPixmap shot = dock.grab();
            // Pictures for a look by eye are written only when the variable names a folder; the
            // check itself does not need them.
            if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
                shot.save(QDir(dirName).filePath(QStringLiteral("quickpad-%1-%2.png").arg(language).arg(width)));
            QStringList cut;
            // Other kinds of caption fault are passed over; this test is about text that does not
            // fit.
            for (const QString& fault : kx2test::captionFaults(frame.get(), true))
                if (fault.startsWith(QLatin1String("clipped: ")))
                    cut << fault;
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1String(", ")).toStdString();
            frame.reset();
        }
    }
}
