/*
 * Builds the quick pad: button rows around the order book's pages and a statistics grid, with
 * widgets, handlers and colours set up in the constructor. Buttons are filed in m_actions by
 * action name, and the entitlements, reload mode and book mode look them up there to show or hide
 * them. A list button asks CurrentView() for orders, turns them into order numbers and passes
 * these with an action code to a callback; other buttons call the view or the book directly. The
 * statistics are computed from the listed orders when actRefreshExecute runs, not as orders
 * change.
 */
#include "Kx2QuickPad.h"

#include "FennickSet.h"
#include "eButton.h"
#include "Formatter.h"
#include "KX2Dialogs.h"
#include "Kx2BaseSessionModel.h"
#include "OrderBookFlyTreeView.h"
#include "QuickPadStatistics.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "WorkCal.h"
#include "zubOrder.h"

#include "rtColor.h"
#include "rtDialogs.h"
#include "zubLog.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

using Fennick::TeButton;

using Fennick::TColorEdit;

namespace {

// Without a session the answer is false, so buttons that depend on a right are hidden and the
// cancel-all and inactivate-all checks refuse.
bool quickPadEntitled(const char* code) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QString::fromLatin1(code));
}

// The language is read on each call, so a message follows a changed preference, while a tooltip
// set in the constructor keeps the language it was built with.
QString quickPadText(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        key, TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

// The light yellow of the read-only statistics under a classic scheme.
constexpr rt::TColor kStatisticsBack = 0x80FFFF;
// TColor holds red in its lowest byte: 0x0080FF is red 255, green 128, blue 0. Read as RGB it
// would be a blue.
constexpr rt::TColor kPassOrange = 0x0080FF;

// Keeps the sequence and any duplicates of the input and reads through each pointer, so no entry
// may be null. Lists leave the pad as numbers, so nothing here holds on to a TzubOrder after the
// call.
QStringList orderNumbers(const QList<TzubOrder*>& orders) {
    QStringList numbers;
    numbers.reserve(orders.size());
    for (TzubOrder* o : orders)
        numbers.append(o->zubOrderNo);
    return numbers;
}

// A plain child widget does not fill its background from its own palette unless autoFillBackground
// is on; without that the new Window colour would not show.
void paintQuickPadPanel(QWidget* w, rt::TColor back) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, rt::toQColor(back));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}  // namespace

// The rows are created first, then placed in the book's outer layout, and the colours come last
// because ApplyQuickPadColors walks the buttons, labels and edits collected on the way.
TQuickPad::TQuickPad(QWidget* owner) : TOrderBookContainerPro(owner) {
    setObjectName(QStringLiteral("QuickPad"));
    // The pad's rows replace the book's bar of buttons and the views' own buttons.
    buttonPanel->hide();
    FQuickPadMode = true;
    FViewOnly = true;

    // Makes a row with a horizontal layout, which the button helper relies on when it casts
    // parent->layout(). A height of 0 sets no fixed height: the left and right halves use it and
    // fit into the 25 pixel row around them.
    auto panel = [this](const char* name, QWidget* parent, int height) {
        auto* w = new QWidget(parent);
        w->setObjectName(QString::fromLatin1(name));
        if (height > 0)
            w->setFixedHeight(height);
        auto* row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(1);
        return w;
    };
    using Handler = void (TQuickPad::*)(QObject*);
    // Creates a button and files it twice: by action name for the code that shows, hides or
    // relabels it, and by pointer with its classic caption colour for ApplyQuickPadColors. Action
    // names must be unique, since a second insert under one name would put the first button out of
    // reach of ApplyEntitlements. Returning the button lets a call chain hide().
    auto button = [this](QWidget* parent, const char* name, const char* caption, const char* action,
                         int width, rt::TColor classic, std::function<void(QObject*)> run) {
        auto* b = new TeButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(caption));
        // The width below is measured with this bold font, so the font is prepared first. A
        // caption 60 pixels wide with a minimum of 65 gives max(65, 60 + 14) = 74.
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        // Wide enough for its caption in the font the desk uses.
        b->setFixedSize(std::max(width, QFontMetrics(f).horizontalAdvance(b->text()) + 14), 22);
        // With NoFocus a click leaves the keyboard focus where it was, for instance in the order
        // list.
        b->setFocusPolicy(Qt::NoFocus);
        // The handler is copied into the connection and so outlives this helper. Passing the pad
        // as context drops the connection when the pad is destroyed.
        connect(b, &QPushButton::clicked, this, [b, run] { run(b); });
        static_cast<QHBoxLayout*>(parent->layout())->addWidget(b);
        m_actions.insert(QString::fromLatin1(action), b);
        m_classicFont.insert(b, classic);
        return b;
    };
    // Turns a member function into a handler that receives the clicked button as sender. bindPro
    // does the same for handlers of the book's class, whose member pointers have another type.
    auto bind = [this](Handler h) { return [this, h](QObject* s) { (this->*h)(s); }; };
    auto bindPro = [this](void (TOrderBookContainerPro::*h)(QObject*)) {
        return [this, h](QObject* s) { (this->*h)(s); };
    };

    panelButton = panel("panelButton", this, 25);
    panelLeftButton = panel("panelLeftButton", panelButton, 0);
    panelRightButton = panel("panelRightButton", panelButton, 0);
    static_cast<QHBoxLayout*>(panelButton->layout())->addWidget(panelLeftButton);
    // The stretch between the halves keeps one group at the left edge and the other at the right
    // when the pad is widened.
    static_cast<QHBoxLayout*>(panelButton->layout())->addStretch();
    static_cast<QHBoxLayout*>(panelButton->layout())->addWidget(panelRightButton);
    button(panelLeftButton, "bCancel", "CXL", "actCancel", 65, rt::clRed,
           bindPro(&TOrderBookContainerPro::actCancelExecute));
    button(panelLeftButton, "bInactivate", "INAC", "actInactive", 65, rt::clGreen,
           bindPro(&TOrderBookContainerPro::actInactiveExecute));
    button(panelLeftButton, "bActivate", "ACT", "actActivate", 65, rt::clNavy,
           bindPro(&TOrderBookContainerPro::actActivateExecute));
    button(panelLeftButton, "bChange", "CHANGE", "actChange", 65, rt::clWindowText,
           bindPro(&TOrderBookContainerPro::actChangeExecute));
    // RELOAD starts hidden and takes the place of CHANGE in SetReloadMode, given the DBReload
    // right.
    button(panelLeftButton, "bReload", "RELOAD", "actreload", 65, rt::clWindowText,
           bindPro(&TOrderBookContainerPro::actreloadExecute))
        ->hide();
    button(panelLeftButton, "bCancelReplace", "C/R", "actCR", 65, rt::clWindowText,
           bind(&TQuickPad::actCRExecute));
    button(panelLeftButton, "bReverse", "REV", "actReverse", 65, rt::clTeal,
           bind(&TQuickPad::actReverseExecute));
    button(panelLeftButton, "bWork", "WORK", "actWork", 65, rt::clNavy,
           bindPro(&TOrderBookContainerPro::actWorkExecute));
    button(panelLeftButton, "bAllocation", "PTA", "actAllocate", 65, rt::clWindowText,
           bind(&TQuickPad::actPTAExecute));
    button(panelLeftButton, "bVoid", "TRANSFER", "actTransfer", 73, rt::clWindowText,
           bind(&TQuickPad::actTransferExecute));
    button(panelRightButton, "bConfirm", "CONFIRM", "actConfirm", 65, rt::clOlive,
           bindPro(&TOrderBookContainerPro::actConfirmExecute));
    // BOOK starts hidden; SetBookUnBookMode shows it in place of CONFIRM.
    button(panelRightButton, "BookUnBookBtn", "BOOK", "oatBookUnBook", 65, rt::clOlive,
           bindPro(&TOrderBookContainerPro::actBookUnBookExecute))
        ->hide();
    button(panelRightButton, "bReject", "REJECT", "actReject", 65, rt::clMaroon,
           bindPro(&TOrderBookContainerPro::actRejectExecute));
    button(panelRightButton, "bApprove", "APPROVE", "actApprove", 65, rt::clPurple,
           bindPro(&TOrderBookContainerPro::actApproveExecute));
    button(panelRightButton, "bReset", "RESET", "actReset", 65, rt::clGray,
           bindPro(&TOrderBookContainerPro::actResetExecute));

    panelButton2 = panel("panelButton2", this, 25);
    panelleftButton2 = panel("panelleftButton2", panelButton2, 0);
    panelRightButton2 = panel("panelRightButton2", panelButton2, 0);
    static_cast<QHBoxLayout*>(panelButton2->layout())->addWidget(panelleftButton2);
    static_cast<QHBoxLayout*>(panelButton2->layout())->addStretch();
    static_cast<QHBoxLayout*>(panelButton2->layout())->addWidget(panelRightButton2);
    button(panelleftButton2, "bClearSelected", "CLEAR SELECTED", "actClearSel", 129, rt::clPurple,
           bind(&TQuickPad::actClearSelExecute));
    button(panelleftButton2, "ePost", "POST", "actPost", 64, rt::clWindowText,
           bind(&TQuickPad::actPostExecute));
    button(panelleftButton2, "CHAALL", "+1S ALL", "actCHAALL", 65, rt::clMaroon,
           bind(&TQuickPad::actCHAALLExecute));
    button(panelleftButton2, "CHBALL", "-1S ALL", "actCHBALL", 65, rt::clBlue,
           bind(&TQuickPad::actCHBALLExecute));
    button(panelleftButton2, "bPass", "PASS", "actPass", 65, kPassOrange,
           bind(&TQuickPad::actPassExecute));
    button(panelRightButton2, "bCancelAll", "CXL ALL", "actCancelAll", 65, rt::clRed,
           bind(&TQuickPad::actCancelAllExecute));
    button(panelRightButton2, "bInactivateAll", "INAC ALL", "actInactivateAll", 65, rt::clGreen,
           bind(&TQuickPad::actInactivateAllExecute));
    button(panelRightButton2, "bActivateAll", "ACT ALL", "actActivateAll", 65, rt::clNavy,
           bind(&TQuickPad::actActivateAllExecute));
    button(panelRightButton2, "bReverseAll", "REV ALL", "actReverseAll", 65, rt::clTeal,
           bind(&TQuickPad::actReverseAllExecute));

    panelButton3 = panel("panelButton3", this, 25);
    // The ticked-order handlers return bool, so their member pointers do not fit Handler. This
    // wrapper drops the result, which a click has no use for.
    auto sel = [this](bool (TQuickPad::*h)(QObject*)) {
        return [this, h](QObject* s) { (this->*h)(s); };
    };
    button(panelButton3, "bCancelSel", "CXL SEL", "actCancelSel", 66, rt::clRed,
           sel(&TQuickPad::actCancelSelExecute));
    button(panelButton3, "bInativateSel", "INAC SEL", "actInactivateSel", 63, rt::clGreen,
           sel(&TQuickPad::actInactivateSelExecute));
    button(panelButton3, "bActivateSel", "ACT SEL", "actActivateSel", 63, rt::clNavy,
           sel(&TQuickPad::actActivateSelExecute));
    button(panelButton3, "bReverseSel", "REV SEL", "actReverseSel", 63, rt::clTeal,
           sel(&TQuickPad::actReverseSelExecute));
    button(panelButton3, "CHASEL", "+1S SEL", "actCHASel", 63, rt::clMaroon,
           sel(&TQuickPad::actCHASelExecute));
    button(panelButton3, "CHBSEL", "-1S SEL", "actCHBSEL", 63, rt::clBlue,
           sel(&TQuickPad::actCHBSELExecute));
    static_cast<QHBoxLayout*>(panelButton3->layout())->addStretch();
    button(panelButton3, "bReleaseSelected", "RELEASE SELECTED", "actReleaseSel", 130, rt::clPurple,
           bind(&TQuickPad::actReleaseSelExecute));

    // The height adds up from the grid: 22 for the row with the button, 1 of spacing, 21 for the
    // second row and 1 of margin above and below make 46.
    PanelReflesh = new QWidget(this);
    PanelReflesh->setObjectName(QStringLiteral("PanelReflesh"));
    PanelReflesh->setFixedHeight(46);
    auto* grid = new QGridLayout(PanelReflesh);
    grid->setContentsMargins(2, 1, 2, 1);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(1);
    {
        // Made by hand because the button helper casts the parent's layout to QHBoxLayout, and
        // this panel has a QGridLayout.
        auto* b = new TeButton(PanelReflesh);
        b->setObjectName(QStringLiteral("bReflesh"));
        b->setText(QStringLiteral("REFRESH"));
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->setFixedSize(66, 22);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, b] { actRefreshExecute(b); });
        m_actions.insert(QStringLiteral("actRefresh"), b);
        m_classicFont.insert(b, rt::clWindowText);
        grid->addWidget(b, 0, 0);
    }
    // Adds a caption and its field. The edit parameter is a reference to the member pointer, so
    // the call itself fills EditBuyQty and the like; m_labels and m_edits collect the widgets for
    // colouring.
    auto stat = [&](int row, int col, const char* caption, const char* hint, const char* name,
                    TColorEdit*& edit, bool input, const char* initial) {
        auto* label = new QLabel(QString::fromLatin1(caption), PanelReflesh);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (hint)
            label->setToolTip(quickPadText(hint));
        m_labels << label;
        edit = new TColorEdit(PanelReflesh);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setFixedSize(90, 21);
        edit->setReadOnly(!input);
        edit->setAlignment(Qt::AlignRight);
        if (initial)
            edit->setText(QString::fromLatin1(initial));
        m_edits << edit;
        // Column 0 holds the REFRESH button, so pair n takes columns 2n + 1 and 2n + 2: pair 0
        // sits in 1 and 2, pair 6 in 13 and 14.
        grid->addWidget(label, row, col * 2 + 1);
        grid->addWidget(edit, row, col * 2 + 2);
    };
    stat(0, 0, "Ls", "Total long shares", "EditBuyQty", EditBuyQty, false, nullptr);
    stat(0, 1, "Ss", "Total short shares", "EditSellQty", EditSellQty, false, nullptr);
    stat(0, 2, "net s", "Net shares (Ls - Ss)", "EditNetShare", EditNetShare, false, nullptr);
    stat(0, 3, "L$", "Total long value", "EditBuyValue", EditBuyValue, false, nullptr);
    stat(0, 4, "S$", "Total short value", "EditSellValue", EditSellValue, false, nullptr);
    stat(0, 5, "net $", "Net value (S$ - L$)", "EditNetValue", EditNetValue, false, nullptr);
    stat(0, 6, "$/s", "Average price per shares (net $ / net s)", "EditNetbit", EditNetbit, false,
         nullptr);
    // Cost(bp) and AP are the two inputs. Both start at 0, so a first refresh passes the number
    // checks without any typing.
    stat(1, 0, "Cost(bp)", nullptr, "ratioedit", ratioedit, true, "0");
    stat(1, 1, "BE Price", "Break even price", "TP", TP, false, nullptr);
    stat(1, 2, "AP", "Achieve price", "AP", AP, true, "0");
    stat(1, 3, "Cost", nullptr, "Commission", Commission, false, nullptr);
    stat(1, 4, "P&L", nullptr, "PL", PL, false, nullptr);
    // Column 15 is the first after the last pair and takes the spare width, which keeps the fields
    // packed to the left.
    grid->setColumnStretch(15, 1);

    // Button rows above the book's bar, ticked-order row and statistics below its pages.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    // An insert at 0 pushes the earlier one down, so the second row goes in first: the result is
    // panelButton, panelButton2, then the book.
    outer->insertWidget(0, panelButton2);
    outer->insertWidget(0, panelButton);
    outer->addWidget(panelButton3);
    outer->addWidget(PanelReflesh);

    // A caption from a view other than the current one is ignored, so a view in the background
    // cannot relabel the pad's single BOOK button.
    OnBookCaption = [this](TOrderBookFlyTreeView* view, const QString& caption) {
        if (view == CurrentView())
            SetBookUnBookCaption(view, caption);
    };
    // Called from the constructor, so an override of LoadColors in a derived class would not run
    // here.
    LoadColors();
    ApplyQuickPadColors();
}

TQuickPad::~TQuickPad() = default;

// Sets visibility, not the enabled state, from the rights held at the time of the call; a later
// change of rights needs another call. With apply false the flag is recorded and the buttons stay
// as they are.
void TQuickPad::ApplyEntitlements(bool apply) {
    EntitlementsApplied = apply;
    if (!apply)
        return;
    // A name not found in m_actions yields null and is skipped, so a misspelt action leaves its
    // button untouched without any error.
    auto show = [this](const char* action, bool on) {
        if (TeButton* b = m_actions.value(QString::fromLatin1(action)))
            b->setVisible(on);
    };
    const bool active = quickPadEntitled("ORDActive");
    show("actActivate", active);
    show("actActivateAll", active);
    show("actActivateSel", active);
    // Inactivating and cancelling have a separate right for the whole list, ORDInacAll and
    // ORDCancelAll, while the three activate buttons share ORDActive.
    show("actInactive", quickPadEntitled("ORDInac"));
    show("actInactivateSel", quickPadEntitled("ORDInac"));
    show("actInactivateAll", quickPadEntitled("ORDInacAll"));
    show("actWork", quickPadEntitled("ORDWorking"));
    show("actReject", quickPadEntitled("ORDReject"));
    show("actChange",
         quickPadEntitled("ORDChange") && !(FReloadMode && quickPadEntitled("DBReload")));
    show("actCancel", quickPadEntitled("ORDCancel"));
    show("actCancelSel", quickPadEntitled("ORDCancel"));
    show("actCancelAll", quickPadEntitled("ORDCancelAll"));
    show("actConfirm", quickPadEntitled("ORDConfirm") && !FBookUnBookMode);
    // One of the seven approval rights is enough: a user with ORDApprPrc alone gets the button.
    bool approve = false;
    for (const char* code : {"ORDAppr", "ORDApprBal", "ORDApprPos", "ORDApprInsCash",
                             "ORDApprInsMargin", "ORDApprPrc", "ORDApprExch"})
        approve = approve || quickPadEntitled(code);
    show("actApprove", approve);
    const bool spread = quickPadEntitled("ORDChangeSP");
    for (const char* a : {"actCHASel", "actCHBSEL", "actCHAALL", "actCHBALL"})
        show(a, spread);
    show("actAllocate", quickPadEntitled("ORDPreAdjAcc"));
    show("actReset", quickPadEntitled("ORDReset"));
    show("actPass", quickPadEntitled("ORDPass"));
    show("actTransfer", quickPadEntitled("ORDVoid"));
    const bool reverse = quickPadEntitled("QuickPadREV");
    for (const char* a : {"actReverse", "actReverseSel", "actReverseAll"})
        show(a, reverse);
    // The calculator is hooked up under ORDWorking, the same right that shows the WORK button.
    if (quickPadEntitled("ORDWorking"))
        SetOnCalculateWork([this](QObject*, TzubOrder* order) { ShowWorkCalculator(order); });
}

// Hiding a row does not change the shown or hidden state set on the buttons inside it, so what
// ApplyEntitlements and the modes decided still holds when the rows return.
void TQuickPad::ShowButtons(bool show) {
    m_buttonsShown = show;
    // The views' top panels go with the rows, those built later too.
    SetActionPanelVisible(show);
    if (show) {
        panelButton2->setVisible(true);
        panelButton->setVisible(true);
    } else {
        panelButton->setVisible(false);
        panelButton2->setVisible(false);
    }
    for (QWidget* w : {PanelReflesh, panelButton3, panelLeftButton, panelRightButton,
                       panelleftButton2, panelRightButton2})
        w->setVisible(show);
}

// RELOAD replaces CHANGE only for a user with DBReload. ApplyEntitlements repeats the same test
// for CHANGE, so applying the rights later does not bring CHANGE back beside RELOAD.
void TQuickPad::SetReloadMode(bool on) {
    FReloadMode = on;
    if (on && quickPadEntitled("DBReload")) {
        m_actions.value(QStringLiteral("actChange"))->hide();
        m_actions.value(QStringLiteral("actreload"))->show();
    }
}

// Swaps CONFIRM for BOOK. ApplyEntitlements reads the stored flag, so CONFIRM stays hidden when
// the rights are applied afterwards. BOOK stays disabled until SetBookUnBookCaption brings a
// caption that is not empty.
void TQuickPad::SetBookUnBookMode(bool on) {
    FBookUnBookMode = on;
    if (!on)
        return;
    TeButton* book = m_actions.value(QStringLiteral("oatBookUnBook"));
    book->show();
    // A button without a caption is a blank face: it says what it does until an order fits.
    book->setEnabled(false);
    TeButton* confirm = m_actions.value(QStringLiteral("actConfirm"));
    confirm->hide();
    confirm->setEnabled(false);
}

// An empty caption means that no order fits: the button is disabled and falls back to the resource
// text for BOOK. Outside book mode the call does nothing.
void TQuickPad::SetBookUnBookCaption(QObject*, const QString& caption) {
    if (!FBookUnBookMode)
        return;
    TeButton* book = m_actions.value(QStringLiteral("oatBookUnBook"));
    book->setEnabled(!caption.isEmpty());
    book->setText(caption.isEmpty() ? quickPadText("BOOK") : caption);
}

// The dialog lives for this call alone: the unique_ptr destroys it on leaving, also when loading
// throws. True does not tell what the user answered, since the result of KX2ShowModal is not used;
// an exception from building, loading or showing gives false.
bool TQuickPad::ShowWorkCalculator(TzubOrder* order) {
    try {
        auto calc = std::make_unique<TCalfrm>(this);
        calc->precision = Precision;
        calc->LoadOrder(order);
        KX2ShowModal(*calc);
        return true;
    } catch (...) {
        return false;
    }
}

// ---- single orders -------------------------------------------------------------------

void TQuickPad::actReverseExecute(QObject*) {
    // Without a current view the action does nothing.
    if (CurrentView())
        CurrentView()->ReverseOrder();
}

void TQuickPad::actCRExecute(QObject*) {
    // The work is done by the book's own method, the one that shortcut 613 calls directly.
    if (CurrentView())
        CancelNReplaceOrder();
}

void TQuickPad::actPostExecute(QObject*) {
    if (CurrentView())
        CurrentView()->PostTrades();
}

// TRANSFER runs the book's void action, which is why its visibility hangs on ORDVoid.
void TQuickPad::actTransferExecute(QObject* sender) {
    actVoidExecute(sender);
}

void TQuickPad::actPTAExecute(QObject*) {
    if (CurrentView())
        CurrentView()->AllocateSelected();
}

// ---- lists ---------------------------------------------------------------------------

bool TQuickPad::listAction(QObject* sender, const QStringList& numbers, int code) {
    // With no callback bound the result is false, which tickedAction treats as a refusal.
    return OnOrderListAction && OnOrderListAction(sender, numbers, code);
}

// An empty list is passed on as well, so the callback has to cope with it. The codes are shared
// with the ticked-order actions: 19, for example, serves both CXL ALL and CXL SEL.
void TQuickPad::allAction(QObject* sender, bool skipChildren, int code) {
    if (!CurrentView())
        return;
    listAction(sender, orderNumbers(CurrentView()->CollectOrders(skipChildren)), code);
}

// Children are skipped for activate, inactivate and cancel but kept for reverse and the two 1S
// changes. The ticked actions make the same split through dropChildren.
void TQuickPad::actActivateAllExecute(QObject* sender) {
    allAction(sender, true, 17);
}

void TQuickPad::actInactivateAllExecute(QObject* sender) {
    // The right is checked here too because shortcut 611 reaches this method without the button. A
    // refusal is logged, and no orders are collected or sent.
    if (!quickPadEntitled("ORDInacAll")) {
        zubLogMsg(
            QStringLiteral("OrderBook Do not have the entitlement of OrderInac & OrderInacAll"),
            zubLogError);
        return;
    }
    allAction(sender, true, 18);
}

void TQuickPad::actCancelAllExecute(QObject* sender) {
    // The same guard as for inactivating all: shortcut 605 lands here without the button.
    if (!quickPadEntitled("ORDCancelAll")) {
        zubLogMsg(
            QStringLiteral("OrderBook Do not have the entitlement of OrderCancel & OrderCancelAll"),
            zubLogError);
        return;
    }
    allAction(sender, true, 19);
}

void TQuickPad::actReverseAllExecute(QObject* sender) {
    allAction(sender, false, 32);
}
void TQuickPad::actCHAALLExecute(QObject* sender) {
    allAction(sender, false, 33);
}
void TQuickPad::actCHBALLExecute(QObject* sender) {
    allAction(sender, false, 34);
}

// Collects the orders ticked under one kind, sends them and returns whether they were accepted.
// The kind strings must stay the same in the callers below, in actReleaseSelExecute and in
// actClearSelExecute, since the ticks are found and cleared by them.
bool TQuickPad::tickedAction(QObject* sender, const QString& kind, bool dropChildren, int code,
                             bool clear) {
    TOrderBookFlyTreeView* view = CurrentView();
    if (!view)
        return false;
    const QStringList numbers = orderNumbers(view->CollectTickedOrders(kind, dropChildren));
    const bool done = listAction(sender, numbers, code);
    // Ticks are cleared only after the list was accepted, so a refused list can be sent again
    // without ticking anew.
    if (done && clear)
        view->ClearTicks(kind);
    return done;
}

bool TQuickPad::actCancelSelExecute(QObject* s) {
    return tickedAction(s, QStringLiteral("CXL"), true, 19, true);
}
bool TQuickPad::actInactivateSelExecute(QObject* s) {
    return tickedAction(s, QStringLiteral("INAC"), true, 18, true);
}
bool TQuickPad::actActivateSelExecute(QObject* s) {
    return tickedAction(s, QStringLiteral("ACT"), true, 17, true);
}
bool TQuickPad::actReverseSelExecute(QObject* s) {
    return tickedAction(s, QStringLiteral("REVS"), false, 32, true);
}
bool TQuickPad::actCHASelExecute(QObject* s) {
    // The last argument is false, so the ticks stay after a success and a second press sends the
    // same orders again. The -1S action works the same way.
    return tickedAction(s, QStringLiteral("+1S"), false, 33, false);
}
bool TQuickPad::actCHBSELExecute(QObject* s) {
    return tickedAction(s, QStringLiteral("-1S"), false, 34, false);
}

void TQuickPad::actReleaseSelExecute(QObject* sender) {
    TOrderBookFlyTreeView* view = CurrentView();
    if (!view)
        return;
    // Only the kinds the dealer ticked: an empty kind would have the service say, for each,
    // that it found no order to act on.
    const auto ticked = [view](const char* kind) {
        return !view->CollectTickedOrders(QString::fromLatin1(kind), false).isEmpty();
    };
    // Reverse goes first and cancel last. Each kind is a request of its own, and a refused one
    // does not stop those after it, because the results are not looked at.
    if (ticked("REVS"))
        actReverseSelExecute(sender);
    if (ticked("ACT"))
        actActivateSelExecute(sender);
    if (ticked("+1S"))
        actCHASelExecute(sender);
    if (ticked("-1S"))
        actCHBSELExecute(sender);
    if (ticked("INAC"))
        actInactivateSelExecute(sender);
    if (ticked("CXL"))
        actCancelSelExecute(sender);
    // The two 1S actions leave their ticks in place, so they are cleared here, accepted or not.
    // The other four kinds keep theirs when refused.
    view->ClearTicks(QStringLiteral("+1S"));
    view->ClearTicks(QStringLiteral("-1S"));
}

void TQuickPad::actClearSelExecute(QObject*) {
    TOrderBookFlyTreeView* view = CurrentView();
    if (!view)
        return;
    // These are the six kinds the ticked actions use. A kind added there has to be added here as
    // well, or its ticks would survive CLEAR SELECTED.
    for (const char* kind : {"CXL", "INAC", "-1S", "+1S", "ACT", "REVS"})
        view->ClearTicks(QString::fromLatin1(kind));
}

void TQuickPad::actPassExecute(QObject*) {
    TOrderBookFlyTreeView* view = CurrentView();
    if (!view)
        return;
    // Works on the selected rows, not the ticked ones, and goes out through OnListOrderAction,
    // which takes a starting order besides the list.
    const QStringList numbers = orderNumbers(view->CollectSelectedOrders(true));
    if (numbers.isEmpty() || !OnListOrderAction)
        return;
    // The service passes the first order of the list that allows it, with the others. It
    // needs an order to start from: with several selected, the list's first.
    TzubOrder* single = numbers.size() == 1 ? view->GetSelectedOrder() : nullptr;
    // For a single number the view's selected order gives the start if there is one; otherwise
    // numbers.first() does, which exists because an empty list returned above.
    OnListOrderAction(this, numbers, single ? single->zubOrderNo : numbers.first(), 68);
}

// ---- statistics ----------------------------------------------------------------------

void TQuickPad::actRefreshExecute(QObject*) {
    bool ok = false;
    const double ap = AP->text().trimmed().toDouble(&ok);
    if (!ok) {
        rt::ShowMessage(quickPadText("Please input numerical for AP!"));
        return;
    }
    TOrderBookFlyTreeView* view = CurrentView();
    if (!view)
        return;
    // Children are included here. With no orders the method returns and the old figures stay on
    // the panel.
    const QList<TzubOrder*> orders = view->CollectOrders(false);
    if (orders.isEmpty())
        return;
    // Side 0 makes a fill long. Quantity, average price and the state of the 0x40000 bit go along
    // as plain values, so the computation does not touch the orders.
    QList<TQuickPadFill> fills;
    fills.reserve(orders.size());
    for (TzubOrder* o : orders)
        fills.append(
            {o->side == 0, double(o->fillQty), o->getAveragePrice(), (o->flags2 & 0x40000) != 0});
    const QString bpText = ratioedit->text().trimmed();
    // Cost(bp) must be a whole number: empty counts as 0, 5 is taken as 5, and 2.5 fails. On
    // failure the computation still runs with 0, and the seven figures of the top row are filled
    // in before the message appears.
    bool bpOk = true;
    const int bp = bpText.isEmpty() ? 0 : bpText.toInt(&bpOk);
    const TQuickPadStatistics s = ComputeQuickPadStatistics(fills, bpOk ? bp : 0, ap);
    // "#,##0": a nil quantity shows as 0.
    auto qty = [](double v) { return QLocale(QLocale::English).toString(qint64(std::llround(v))); };
    // The aligned format is trimmed because the edits align their text to the right themselves.
    auto amount = [](double v) { return TFormatter::FormatFloatAligned(v).trimmed(); };
    EditBuyQty->setText(qty(s.LongQty));
    EditBuyValue->setText(amount(s.ShownLongValue()));
    EditSellQty->setText(qty(s.ShownShortQty()));
    EditSellValue->setText(amount(s.ShortValue));
    EditNetShare->setText(qty(s.NetShares));
    EditNetValue->setText(amount(s.NetValue));
    EditNetbit->setText(amount(s.PerShare));
    // Commission, PL and TP are written only after a valid Cost(bp); after a bad one they still
    // show the previous refresh.
    if (!bpOk) {
        rt::ShowMessage(quickPadText("please input numerical in Cost(bp)"));
        return;
    }
    Commission->setText(amount(s.Cost));
    PL->setText(amount(s.PL));
    // The side of the last listed order goes into the break-even text. orders.last() is valid
    // because an empty list returned earlier.
    TP->setText(QuickPadBreakEvenText(s.BreakEven, Precision, orders.last()->side == 0).trimmed());
}

// ---- colours -------------------------------------------------------------------------

void TQuickPad::LoadColors() {
    // Adds nothing to the book's loading. The pad's own rows take new colours when
    // ApplyQuickPadColors is called afterwards.
    TOrderBookContainerPro::LoadColors();
}

// Three cases. Without a scheme name, panels, button faces and borders are not set and the text
// uses system colours. A named classic scheme paints them from the inherited colour fields. The
// two modern names, matched without regard to case, also drop the classic caption colours and the
// yellow statistics.
void TQuickPad::ApplyQuickPadColors() {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue("Preference", "Color");
    const bool named = !scheme.isEmpty();
    // The cast gives the braced list a single element type, QWidget*; without it the loop would
    // not compile.
    for (QWidget* w :
         {static_cast<QWidget*>(this), panelButton, panelLeftButton, panelRightButton, panelButton2,
          panelleftButton2, panelRightButton2, panelButton3, PanelReflesh})
        if (named)
            paintQuickPadPanel(w, FBackColor);
    const bool modern =
        scheme.compare(QLatin1String("BlackStyleColor"), Qt::CaseInsensitive) == 0 ||
        scheme.compare(QLatin1String("DayStyleColor"), Qt::CaseInsensitive) == 0;
    // PASS, for example, asks ReadableInk for kPassOrange on FButtonBackColor under a classic
    // scheme, with FButtonFontColor as the alternative; under BlackStyleColor it simply gets
    // FButtonFontColor.
    for (auto it = m_classicFont.cbegin(); it != m_classicFont.cend(); ++it) {
        if (named)
            it.key()->SetColor(FButtonBackColor);
        // A classic caption colour (the orange PASS) gives way to the scheme's button text where
        // it would not read on the face.
        it.key()->SetFontColor(modern ? FButtonFontColor
                                      : rt::ReadableInk(it.value(), named ? FButtonBackColor : rt::clBtnFace,
                                                        named ? FButtonFontColor : rt::clBtnText));
    }
    for (QLabel* l : std::as_const(m_labels)) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, rt::toQColor(named ? FLabelFontColor : rt::clWindowText));
        l->setPalette(p);
    }
    for (TColorEdit* e : std::as_const(m_edits)) {
        // Outside the modern schemes the background tells the fields apart: clWindow for the two
        // inputs, kStatisticsBack for the read-only ones.
        const bool input = e == ratioedit || e == AP;
        e->SetFontColor(named ? FDataColor : rt::clWindowText);
        if (named)
            e->SetBorderColor(FBorderColor);
        e->SetColor(modern ? FNormalInputBackColor : input ? rt::clWindow : kStatisticsBack);
    }
}

