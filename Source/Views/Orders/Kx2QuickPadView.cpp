/*
 * Wraps the quick pad in a frame that the function registry can create, and handles its menu
 * place, caption, saved layout and shortcuts. The constructor loads settings, binds the order list
 * if one is given, adds default views where needed and applies colours and entitlements last. List
 * actions leave the pad through the callback set in BindPad and reach TOrderActionControl.
 * Shortcuts come in through GetActionList, whose action tags ProcessExecuteShortcut turns into
 * calls on the pad or the view. m_restoredShowHide carries the state of the button rows between
 * the layout and the show/hide button.
 */
#include "Kx2QuickPadView.h"

#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2QuickPad.h"
#include "Kx2Utils.h"
#include "OrderActionControl.h"
#include "OrderBookControl.h"
#include "OrderBookFlyTreeView.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "ZubButton.h"
#include "zubOrderBaseModel.h"

#include "rtAction.h"
#include "rtStringList.h"
#include "zubLog.h"

namespace {

// CLIENT APP NewCategoryStyle, read when first asked: units register before the
// preferences are loaded.
bool quickPadNewCategoryStyle() {
    // The local static is set on the first call and then keeps its value, so a changed preference
    // takes effect after a restart.
    static const bool on =
        TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "NewCategoryStyle");
    return on;
}

bool quickPadSupervisorOnDemand() {
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    return profile.SupervisorMode && profile.LoadOnDemand;
}

bool quickPadHolds(const char* code) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QString::fromLatin1(code));
}

// The object below runs this constructor during static initialisation. Only the factory is
// registered then; a frame is built when the registry calls the lambda.
struct RegisterQuickPad {
    RegisterQuickPad() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2QuickPadFrm); });
    }
} registerQuickPad;

}  // namespace

// Without an order list the pad stays unbound and its list actions return false. The rights go
// last: LoadPadSettings has set the reload mode by then, and ApplyEntitlements reads it.
TKx2QuickPadFrm::TKx2QuickPadFrm(QWidget* owner, TZUBOrderBaseList* orderList)
    : TKx2QuickPadFrm(owner, new TQuickPad) {
    if (orderList)
        BindPad(orderList);
    // While a layout is restored the views come from the saved data, so default ones would be
    // extra. A pad that already has views gets none either.
    if (!TKx2ApplicationProfile::GetInstance().LayoutRestoring && m_container->GetViewCount() == 0)
        m_container->CreateDefaultViews();
    OnColorUpdate();
    m_pad->ApplyQuickPadColors();
    m_pad->ApplyEntitlements(true);
}

// Hands the pad to the book frame and keeps the same object in m_pad under its own type, which
// gives access to the members that TQuickPad adds.
TKx2QuickPadFrm::TKx2QuickPadFrm(QWidget* owner, TQuickPad* pad)
    : TKx2OrderBookFrm(owner, pad), m_pad(pad) {
    setObjectName(QStringLiteral("Kx2QuickPadFrm"));
    LoadPadSettings();
}

TKx2QuickPadFrm::~TKx2QuickPadFrm() = default;

void TKx2QuickPadFrm::BindPad(TZUBOrderBaseList* orderList) {
    // The pad's lists go to the service, which keeps the orders that allow the action and
    // asks once for them all.
    m_pad->OnOrderListAction = [](QObject* sender, const QStringList& orderNos, int code) {
        // The service is looked up at each call and not captured. While there is none the action
        // counts as refused, and tickedAction keeps the ticks.
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->ExecuteOrderAction(sender, orderNos, code);
    };
    BindOrderList(orderList);
    // The pad does not follow the account, symbol or order picked elsewhere.
    StopAutoFilterListening();
    StopOrderNoListening();
}

void TKx2QuickPadFrm::LoadPadSettings() {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    // A zero or negative value leaves the pad's default precision of 6.
    const int precision = config.GetIntValue("Preference", "defaultprecision");
    if (precision > 0)
        m_pad->Precision = precision;
    m_pad->SetReloadMode(false);
}

int TKx2QuickPadFrm::GetFrameGroupIndex() const {
    // Group and menu position hang on the same preference and switch together: 3 and 20 in the new
    // category style, 2 and 10 otherwise.
    return quickPadNewCategoryStyle() ? 3 : 2;
}

int TKx2QuickPadFrm::GetFrameMenuItemIndex() const {
    return quickPadNewCategoryStyle() ? 20 : 10;
}

QString TKx2QuickPadFrm::GetMenuCaption() const {
    return TResourceMan::GetInstance().GetResourceString(
        "Quick Pad", TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

bool TKx2QuickPadFrm::GetIsVisible() const {
    // Hidden when three things hold at once: Mode is 0, SupervisorMode is on and LoadOnDemand is
    // on. With Mode 1 the pad is visible even to such a supervisor.
    return !(TKx2ApplicationProfile::GetInstance().Mode == 0 && quickPadSupervisorOnDemand());
}

// Returns null when the user cancels the caption box, so callers must test the result. The frame
// is built first because AskPadCaption writes the caption into it; a cancelled one is deleted
// here.
TFrameKx2Base* TKx2QuickPadFrm::Clone() {
    auto* frame = new TKx2QuickPadFrm(nullptr, TZUBOrderBaseList::GetInstance());
    if (!frame->AskPadCaption()) {
        delete frame;
        return nullptr;
    }
    return frame;
}

bool TKx2QuickPadFrm::AskPadCaption() {
    // While a layout is restored or prompts are suppressed no box appears, and true lets Clone
    // keep the frame.
    if (TKx2ApplicationProfile::GetInstance().LayoutRestoring ||
        TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt)
        return true;
    QString value;
    // The caption is the box's label as well as its title: a desk without window frames shows
    // no title, and an unlabelled box does not say what it asks for.
    if (!KX2InputQuery(GetMenuCaption(), GetMenuCaption(), value))
        return false;
    // Confirmed with no caption, the pad keeps its menu's.
    if (!value.isEmpty()) {
        UserCaption = value;
        UserCaptionSet = true;
        setWindowTitle(value);
    }
    return true;
}

// The first parameter serves three readers: the views' filter gets it whole, the test below reads
// it as name=value pairs, and SetLayoutData takes it as a layout. HideRunTimeBtn=1,ShowHideBtn=0,
// for instance, hides the template button and stores 0 in m_restoredShowHide.
void TKx2QuickPadFrm::SetupParam(const QStringList& params) {
    if (params.isEmpty() || params.first().isEmpty())
        return;
    m_container->ApplyFilterToAll(params.first());
    rt::TStringList pairs;
    pairs.SetCommaText(params.first());
    if (pairs.Values(QStringLiteral("HideRunTimeBtn")) == QLatin1String("1")) {
        // The wish is kept in a flag as well, because the template button may not exist yet when
        // the parameters arrive.
        m_hideTemplate = true;
        if (m_saveTemplate)
            m_saveTemplate->Visible = false;
    }
    SetLayoutData(GetBytes(pairs.CommaText()));
}

void TKx2QuickPadFrm::SetLayoutData(const QByteArray& data) {
    const QString text = GetString(data);
    rt::TStringList values;
    values.SetCommaText(text);
    // A layout of an older pad is the views' text alone.
    if (values.IndexOfName(ViewsKey()) < 0 && !text.isEmpty() &&
        values.IndexOfName(QStringLiteral("Caption")) < 0 &&
        values.IndexOfName(QStringLiteral("ShowHideBtn")) < 0) {
        // A std::exception raised by the views' text is logged, and the rest of the layout is
        // still restored.
        try {
            m_container->SetViewsText(text);
        } catch (const std::exception& e) {
            zubLogMsg(
                QStringLiteral("Quick Pad views not restored: ") + QString::fromLocal8Bit(e.what()),
                zubLogError);
        }
    }
    // toInt gives 0 for text that is not a number, and only 1 shows the rows, so such a value
    // hides them. The tests for >= 0 further on treat a negative value as no saved state.
    if (values.IndexOfName(QStringLiteral("ShowHideBtn")) >= 0)
        m_restoredShowHide = values.Values(QStringLiteral("ShowHideBtn")).trimmed().toInt();
    TKx2OrderBookFrm::SetLayoutData(data);
    // With no show/hide button yet, the state goes straight to the pad; once the button exists,
    // GetZubButton copies it into Status.
    if (m_restoredShowHide >= 0 && !m_showHide)
        m_pad->ShowButtons(m_restoredShowHide == 1);
    m_pad->ApplyQuickPadColors();
}

QList<TZubButton*> TKx2QuickPadFrm::GetZubButton() {
    QList<TZubButton*> buttons = TKx2OrderBookFrm::GetZubButton();
    // A restored state outlives the buttons made after the layout was read.
    if (m_showHide && m_restoredShowHide >= 0) {
        // Status must be set before the call, which reads it to decide whether the rows are shown.
        m_showHide->Status = m_restoredShowHide;
        ApplyActionPanelVisibility();
    }
    return buttons;
}

void TKx2QuickPadFrm::ApplyActionPanelVisibility() {
    // Without the button the rows count as shown. With it, Status is also copied back to
    // m_restoredShowHide, so a later GetZubButton restores the latest state and not the one first
    // read from the layout.
    const bool shown = !m_showHide || m_showHide->Status == 1;
    if (m_showHide)
        m_restoredShowHide = m_showHide->Status;
    m_pad->ShowButtons(shown);
}

QList<rt::TAction*> TKx2QuickPadFrm::GetActionList() {
    // A supervisor who loads on demand gets no keys unless KeysForSupervisor() agrees. Otherwise
    // the list is built once and reused, so its visibility reflects the rights and the book mode
    // at that first build.
    if (quickPadSupervisorOnDemand() && !KeysForSupervisor())
        return {};
    if (!m_padKeys.isEmpty())
        return m_padKeys;
    struct Key {
        const char* name;
        int tag;
        const char* hint;
        QStringList rights;
    };
    const bool bookMode = m_pad->FBookUnBookMode;
    // The tags must match the cases in ProcessExecuteShortcut. An empty list of rights leaves the
    // key open to everyone; with several, one is enough, so ORDApprPos alone shows KeyApprove.
    const Key keys[] = {
        {"KeyChange", 601, "QuickPad Change Order", {"ORDChange"}},
        {"KeyCancel", 602, "QuickPad Cancel Order", {"ORDCancel"}},
        {"KeyActive", 603, "QuickPad Active Order", {"ORDActive"}},
        {"KeyInactive", 604, "QuickPad Inactive Order", {"ORDInac"}},
        {"KeyCancelAll", 605, "QuickPad Cancel All", {"ORDCancelAll"}},
        {"KeyApprove", 606, "QuickPad Approve Order", {"ORDAppr", "ORDApprBal", "ORDApprPos"}},
        {"KeyReject", 607, "QuickPad Reject Order", {"ORDReject"}},
        {"KeyConfirm", 608, "QuickPad Confirm Order", {"ORDConfirm"}},
        {"KeyWork", 609, "QuickPad Work Order", {"ORDWorking"}},
        {"KeyActivateAll", 610, "Order Book Activate All Orders", {"ORDActive"}},
        {"KeyInactivateAll", 611, "Order Book Inactivate All Orders", {"ORDInacAll"}},
        {"KeyCancelLastNewOrder", 612, "Order Book Cancel Last New Order", {}},
        {"KeyCancelNReplace", 613, "Order Book Cancel And Replace Order", {}},
        {"KeyCancelNReverse", 614, "Order Book Cancel And Reverse Order", {}},
        {"KeyFocusOrderBook", 615, "Set Focus On Order Book", {}},
        {"KeyOrdbkPage", 616, "Order Book Focuse On Change View Combo Box", {}},
        {"KeyOrderEnq", 617, "Order Book Filter Queue Order", {}},
        {"KeyOrderAllEnq", 618, "Order Book Show All Orders", {}},
        {"KeyOrderRejEnq", 619, "Order Book Filter Reject Order", {}},
        {"KeyPrint", 620, "Order Book Print Button Shortcut", {}},
        {"KeySearchOrder", 621, "Order Book Show Search Form", {}},
        {"KeySetFilterFocus", 622, "Order Book Focuse On Filter Value Editor", {}},
        {"KeyTranEnq", 623, "Order Book Filter Comp Order", {}},
        {"KeyChangeQty", 624, "Order Book Change order qty", {}},
        {"KeyZoom", 625, "Expand the orderbook", {}},
        {"KeyNext", 812, "", {}},
        {"KeyPrev", 813, "", {}},
    };
    for (const Key& k : keys) {
        auto* action = new rt::TAction(this, QString::fromLatin1(k.name));
        action->Tag = k.tag;
        action->Category = QStringLiteral("Quick Pad");
        action->SetCaption(QString::fromLatin1(k.name));
        action->setToolTip(QString::fromLatin1(k.hint));
        bool shown = k.rights.isEmpty();
        for (const QString& right : k.rights)
            shown = shown || quickPadHolds(right.toLatin1().constData());
        // Tag 608 is the confirm key; it goes in book mode just as the CONFIRM button does.
        if (k.tag == 608 && bookMode)
            shown = false;
        // These two stay hidden and have no case in ProcessExecuteShortcut, so running one ends in
        // the default branch.
        if (k.tag == 812 || k.tag == 813)
            shown = false;
        action->Visible = shown;
        // One handler serves the whole table; the tag alone tells which action to run.
        action->OnExecute = [this](rt::TAction* sender) { ProcessExecuteShortcut(sender->Tag); };
        m_padKeys.append(action);
    }
    return m_padKeys;
}

void TKx2QuickPadFrm::ProcessExecuteShortcut(int actionId) {
    TQuickPad* p = m_pad;
    if (!p)
        return;
    // Most cases run the same pad handlers as the buttons, but with no sender. An unknown tag is
    // ignored.
    switch (actionId) {
        case 601:
            p->actChangeExecute();
            break;
        case 602:
            p->actCancelExecute();
            break;
        case 603:
            p->actActivateExecute();
            break;
        case 604:
            p->actInactiveExecute();
            break;
        case 605:
            p->actCancelAllExecute();
            break;
        case 606:
            p->actApproveExecute();
            break;
        case 607:
            p->actRejectExecute();
            break;
        case 608:
            p->actConfirmExecute();
            break;
        case 609:
            p->actWorkExecute();
            break;
        case 610:
            p->actActivateAllExecute();
            break;
        case 611:
            p->actInactivateAllExecute();
            break;
        case 612:
            p->CancelLastNewOrder();
            break;
        case 613:
            p->CancelNReplaceOrder();
            break;
        case 614:
            p->CancelNReverseOrder();
            break;
        case 615:
            p->FocusOrderBook();
            break;
        case 616:
            p->FocusViewList();
            break;
        case 617:
            // The queue, reject and comp filters belong to the view, which may be null, so these
            // cases test it first.
            if (View())
                View()->FilterQueu();
            break;
        case 618:
            p->FilterAll();
            break;
        case 619:
            if (View())
                View()->FilterReje();
            break;
        case 620:
            p->PrintScreens();
            break;
        case 621:
            p->QuickSearch();
            break;
        case 622:
            p->FocusFilterField();
            break;
        case 623:
            if (View())
                View()->FilterComp();
            break;
        case 624:
            p->actChangeQtyExecute();
            break;
        case 625:
            p->ResizeViewBtnClick();
            break;
        default:
            break;
    }
}
