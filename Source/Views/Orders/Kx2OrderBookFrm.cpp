/*
 * Hosts an order book container in a frame and connects it to the rest of the client. The
 * callbacks set in init carry the container's requests to the order action service, the event hub
 * and the function registry, while BindOrderList creates the control that serves the views from an
 * order list and subscribes to outside events. Layouts travel as comma text of name=value pairs
 * through GetLayoutData and SetLayoutData, and SetupParam sends an opener's parameters down the
 * same path. Shortcuts go from the actions of GetActionList through ProcessExecuteShortcut to the
 * container or its current view.
 */
#include "Kx2OrderBookFrm.h"

#include "zubCharge.h"

#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "OrderActionControl.h"
#include "FilterControl.h"
#include "GlobalSelection.h"
#include "OrderBookContainer.h"
#include "OrderBookControl.h"
#include "OrderBookFlyTreeView.h"
#include "OrderHistory.h"
#include "ResourceMan.h"
#include "ZubBtnFactory.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include "AttrObject.h"

#include "rtAction.h"
#include "rtCodePage.h"
#include "rtStringList.h"
#include "zubLog.h"

#include <QVBoxLayout>

namespace {

// CLIENT APP NewCategoryStyle, read once and only when first asked: units register long
// before the preferences are loaded.
bool newCategoryStyle() {
    // The static keeps the first answer for the life of the process, so a later change of the
    // setting does not move the menu entry.
    static const bool on =
        TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "NewCategoryStyle");
    return on;
}

// A supervisor whose orders load on demand works with another book of the desk.
bool supervisorOnDemand() {
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    return profile.SupervisorMode && profile.LoadOnDemand;
}

struct RegisterOrderBook {
    RegisterOrderBook() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2OrderBookFrm); });
        // Lets the registry select an order in a frame without knowing this class. A frame of
        // another type, or null, fails the cast and gives false.
        TKx2FunctionRegistry::OrderBookHandleAutoFocus = [](TFrameKx2Base* frame, TzubOrder* order) {
            auto* book = qobject_cast<TKx2OrderBookFrm*>(frame);
            return book && book->SelectOrderInView(order);
        };
    }
} registerOrderBook;

}  // namespace

// The order of steps matters: init needs the container, and the list is bound before the default
// views are created so that the view callbacks are already in place for them. Colours come last to
// cover the new views too.
TKx2OrderBookFrm::TKx2OrderBookFrm(QWidget* owner, TZUBOrderBaseList* orderList)
    : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2OrderBookFrm"));
    m_container = new TOrderBookContainerPro(this);
    init();
    if (orderList)
        BindOrderList(orderList);
    // A restored desktop brings its own views.
    if (!TKx2ApplicationProfile::GetInstance().LayoutRestoring)
        m_container->CreateDefaultViews();
    OnColorUpdate();
}

// Takes over a container made by the caller, which becomes a child of this frame. No order list is
// bound and no view is created here; both are left to the caller.
TKx2OrderBookFrm::TKx2OrderBookFrm(QWidget* owner, TOrderBookContainerPro* container)
    : TFrameKx2Base(owner) {
    m_container = container;
    m_container->setParent(this);
    init();
}

// Sets the callbacks that do not depend on the order control; those that do are set in
// BindOrderList. Services are looked up when a callback runs, not here, so a request made while
// the service is absent is dropped without effect.
void TKx2OrderBookFrm::init() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_container);
    // The main window moves the book to a full-screen window and back, then tells it.
    m_container->OnFullScreenChanged = [this](TOrderBookContainer* c) {
        TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
        if (!hub)
            return;
        if (c->IsFullScreen())
            hub->DispatchFullScreen(this);
        else
            hub->DispatchRestoreScreen(this);
    };
    m_container->OnOrderAction = [](QObject* sender, const QString& orderNo, int code) {
        if (TOrderActionControl* service = TOrderActionControl::GetInstance())
            service->ExecuteOrderActionByNumber(sender, orderNo, code);
    };
    m_container->OnBulkOrderAction = [](QObject* sender, const QStringList& orderNos, int code) {
        if (TOrderActionControl* service = TOrderActionControl::GetInstance())
            service->ExecuteOrderAction(sender, orderNos, code);
    };
    // The selection's commands keyed by one of its orders; the service checks each right.
    m_container->OnListOrderAction = [](QObject* sender, const QStringList& orderNos,
                                        const QString& key, int code) {
        if (TOrderActionControl* service = TOrderActionControl::GetInstance())
            service->ExecuteOrderActionByNumber(sender, key, code, orderNos);
    };
    // The book's own lines (user message, order attributes) pass the service's guard of raw
    // commands; a trade move is the service's, which names the user and checks the target.
    m_container->OnSendCommand = [](const QByteArray& line) {
        if (TOrderActionControl* service = TOrderActionControl::GetInstance())
            service->SendRawCommand(nullptr, rt::ansiToString(line));
    };
    m_container->OnTradeMove = [](const QString& source, const QString& target) {
        if (TOrderActionControl* service = TOrderActionControl::GetInstance())
            service->MoveTrade(source, target);
    };
    m_container->OnOrderEventHistory = [](TOrderBookFlyTreeView* view, const QString& address) {
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchOnOrderEventHistory(view, address);
    };
    m_container->OnCopyOrder = [](QObject* sender, TzubOrder* order) {
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchCopyOrder(sender, order);
    };
    m_container->OnReloadOrders = [this](QObject*) {
        if (!m_list)
            return;
        // The list is reloaded before the views are redisplayed, since the control shows what the
        // list holds.
        m_list->reloadZubOrder(0);
        if (m_control)
            m_control->DisplayAllReload();
    };
    m_container->OnPositionView = [this](QObject* sender, const QString& account) {
        OpenPositionView(sender, account);
    };
    m_container->OnShowNonFinalOrders = [this](QObject* sender, const QString& account) {
        OpenAccountOrderBook(sender, account);
    };
    m_container->OnApprovalHistory = [this](QObject* sender, const QString& orderNo) {
        OpenApproveHistory(sender, orderNo);
    };
    // Done inside init so that the container's flags are set before the public constructor goes on
    // to create the default views.
    LoadClientAppSettings();
}

TOrderBookControl* TKx2OrderBookFrm::MakeControl(TZUBOrderBaseList* orderList) {
    return new TOrderBookControl(m_container, orderList);
}

TKx2OrderBookFrm::~TKx2OrderBookFrm() {
    // Only a book that was active has anything to take back (the registry's prototype,
    // freed at exit, never was).
    if (m_activated) {
        TGlobalSelection& selection = TGlobalSelection::GetInstance();
        // Another book activated later has put itself in this slot, and its entry must survive the
        // closing of this one. Only an entry that still points here is removed.
        if (selection.GetPointerValue(10001) == TObjectRef(this))
            selection.RemovePointerValue(10001);
    }
    // Undoes the registration made in BindOrderList: the same call with true instead of false.
    if (m_alertRegistered)
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchAlertFormHandle(this, true);
    // The caption buttons belong to whoever asked for them (the host's title bar).
}

// Copies configuration and entitlements into the container once, at construction. Later changes to
// these settings are not picked up here.
void TKx2OrderBookFrm::LoadClientAppSettings() {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    auto clientApp = [&](const char* key) { return config.GetStrValue("CLIENT APP", QString::fromLatin1(key)); };
    // Only the first letter counts, in either case: "Y", "yes" and "Yes" switch an option on,
    // while "1", "true" or an unset value leave it off.
    auto yes = [](const QString& v) { return v.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive); };
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    // Without a session nothing is entitled, so the features tied to a right stay off.
    auto entitled = [session](const char* code) {
        return session && session->CheckEntitlement(QString::fromLatin1(code));
    };
    m_container->FActionBtnByStatus = yes(clientApp("ShowOrdActionBtnByStatus"));
    m_container->FCompletedWhenFilled = yes(clientApp("OpenEndShowComp"));
    m_container->FParentOrderButton = yes(clientApp("NewWorkOrderMode"));
    // The test is reversed compared with the options around it: the approval box is on unless the
    // value starts with N, so an unset ApprFilter leaves it on.
    m_container->FApprovalBox = !clientApp("ApprFilter").startsWith(QLatin1Char('N'), Qt::CaseInsensitive);
    m_container->FHeaderFontChange = yes(clientApp("ChangeHeaderFont"));
    m_container->FCustomerGroupMode = clientApp("CustomerType").startsWith(QLatin1Char('G'), Qt::CaseInsensitive);
    m_container->SetApprovalHistoryVisible(entitled("ORDAppr") || entitled("ORDApprBal") ||
                                           entitled("ORDApprPos"));
    // BOOK/UNBOOK needs both the setting and the right. GetActionList later reads the resulting
    // mode to hide the confirm key.
    m_container->SetBookUnBookMode(yes(clientApp("BookUnBookBtn")) && entitled("ORDBook"));
    m_container->FSortByClick = config.GetBooleanValue("Preference", "SortByClick");
    m_container->FShowOthersOrder = config.GetBooleanValue("Preference", "ShowOthersOrder");
    m_container->FReverseColumns = entitled("QuickPadREV");
    m_container->ShowEntitledButtons(true);
}

int TKx2OrderBookFrm::GetFrameGroupIndex() const {
    return newCategoryStyle() ? 3 : 2;
}

int TKx2OrderBookFrm::GetFrameMenuItemIndex() const {
    return newCategoryStyle() ? 17 : 7;
}

QString TKx2OrderBookFrm::GetMenuCaption() const {
    return TResourceMan::GetInstance().GetResourceString(
        "Order Book", TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

QString TKx2OrderBookFrm::GetTitleCaption() const {
    return UserCaption.isEmpty() ? GetMenuCaption() : UserCaption;
}

// Returns null when the user cancels the caption question, so a caller has to expect no frame.
// Deleting the rejected frame also runs the destructor, which takes back the alert registration
// made while binding the list.
TFrameKx2Base* TKx2OrderBookFrm::Clone() {
    auto* frame = new TKx2OrderBookFrm(nullptr, TZUBOrderBaseList::GetInstance());
    if (!frame->AskCaption()) {
        delete frame;
        return nullptr;
    }
    return frame;
}

// False means only that the user cancelled. Suppressed prompts and a confirmed empty caption both
// return true.
bool TKx2OrderBookFrm::AskCaption() {
    // A restored desktop and the order ticket's saved book bring their own captions.
    if (TKx2ApplicationProfile::GetInstance().LayoutRestoring ||
        TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt)
        return true;
    QString value;
    // The question is the box's label as well as its title: a desk without window frames
    // shows no title.
    const QString question = TResourceMan::GetInstance().GetResourceString(
        "Please input the caption", TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
    if (!KX2InputQuery(question, question, value))
        return false;
    // Confirmed with no caption, the book keeps its menu's.
    if (!value.isEmpty()) {
        UserCaption = value;
        // Marks the caption as typed by the user, which stops SetLayoutData from replacing it with
        // a saved one.
        UserCaptionSet = true;
        setWindowTitle(value);
    }
    return true;
}

// May be null when the container has no current view, so callers test it first.
TOrderBookFlyTreeView* TKx2OrderBookFrm::View() const { return m_container->CurrentView(); }

bool TKx2OrderBookFrm::SelectOrderInView(TzubOrder* order) {
    return m_container->SelectOrderInCurrentView(order);
}

// The walk starts at the parent, so the book does not count itself. Any enclosing frame is enough,
// however many plain widgets lie between.
bool TKx2OrderBookFrm::IsEmbedded() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<TFrameKx2Base*>(w))
            return true;
    return false;
}

// Builds the pairs that SetLayoutData reads back. The views text is stored as one value inside the
// comma text, so joinCommaText has to quote it as a unit.
QByteArray TKx2OrderBookFrm::GetLayoutData() {
    QStringList pairs;
    // A book inside another view takes its caption from that view.
    if (!IsEmbedded())
        pairs << QStringLiteral("Caption=") + GetTitleCaption();
    // Caption is written even when it is just the menu's text, and this flag tells the two apart.
    // A book nobody named saves isClientInput=0, and on restore its caption is ignored in favour
    // of the current menu caption.
    pairs << QStringLiteral("isClientInput=") + (UserCaptionSet ? QStringLiteral("1") : QStringLiteral("0"));
    // The button exists only after GetZubButton has been called; before that the key is left out.
    if (m_showHide)
        pairs << QStringLiteral("ShowHideBtn=") + QString::number(m_showHide->Status);
    pairs << ViewsKey() + QLatin1Char('=') + m_container->GetViewsText()
          << QStringLiteral("Colors=") +
                 rt::joinCommaText({QStringLiteral("ColorScheme=") +
                                    TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color")});
    LayoutData = GetBytes(rt::joinCommaText(pairs));
    return LayoutData;
}

void TKx2OrderBookFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    // A missing key leaves the close button as it is; a key that is present switches it on for "1"
    // and off for any other value.
    if (values.IndexOfName(QStringLiteral("EnableCloseBtn")) >= 0)
        SetEnableCloseBtn(values.Values(QStringLiteral("EnableCloseBtn")) == QLatin1String("1"));
    // A caption the user has already typed wins over the saved one. Otherwise the flag is read
    // first, because the saved caption is used only when it was typed too.
    if (!UserCaptionSet) {
        const int at = values.IndexOfName(QStringLiteral("isClientInput"));
        if (at >= 0)
            UserCaptionSet = values.Values(QStringLiteral("isClientInput")) == QLatin1String("1");
        const QString caption = values.Values(QStringLiteral("Caption"));
        if (UserCaptionSet && !caption.isEmpty() && !IsEmbedded()) {
            UserCaption = caption;
            setWindowTitle(caption);
            // The window around the book titles itself from the book: a restored desktop
            // shows the caption the user typed, not the menu's.
            NotifyCaptionChanged();
        }
    }
    // Parameters from an opener usually carry no views key, and then the existing views are kept.
    const QString views = values.Values(ViewsKey());
    if (!views.isEmpty()) {
        try {
            m_container->SetViewsText(views);
        } catch (const std::exception& e) {
            // The desktop restore goes on; this book falls back to its default views.
            zubLogMsg(QStringLiteral("Order Book views not restored: ") + QString::fromLocal8Bit(e.what()),
                      zubLogError);
        }
    }
    // A restored book without saved views still needs something to show.
    if (m_container->GetViewCount() == 0)
        m_container->CreateDefaultViews();
    // Applies only once GetZubButton has created the button. Text that is not a number converts to
    // 0, and since ApplyActionPanelVisibility shows the panel for 1 alone, a value such as 2 hides
    // it as well.
    if (m_showHide && values.IndexOfName(QStringLiteral("ShowHideBtn")) >= 0) {
        // Anything but a number counts as hidden.
        m_showHide->Status = values.Values(QStringLiteral("ShowHideBtn")).trimmed().toInt();
        ApplyActionPanelVisibility();
    }
    // Repeated here because the views may have been created or replaced above and have not been
    // coloured yet.
    OnColorUpdate();
}

void TKx2OrderBookFrm::ProcessFullScreenEvent(bool fullScreen) {
    TFrameKx2Base::ProcessFullScreenEvent(fullScreen);
    m_container->SetFullScreen(fullScreen);
}

// Builds the actions on the first call and returns the same list afterwards, so entitlements are
// judged once, at that first call. The supervisor test comes before the cached list and therefore
// applies on every call.
QList<rt::TAction*> TKx2OrderBookFrm::GetActionList() {
    if (supervisorOnDemand() && !KeysForSupervisor())
        return {};
    if (!m_keyActions.isEmpty())
        return m_keyActions;
    struct Key {
        const char* name;
        int tag;
        const char* hint;
        QStringList rights;  // any of them shows the action; none: always shown
    };
    // The tags 501 to 529 are the case labels of ProcessExecuteShortcut, so a new key needs an
    // entry in both places. 812 and 813 have no case there and fall through to its default.
    const Key keys[] = {
        {"KeyCancel", 501, "Order Book Cancel order", {"ORDCancel"}},
        {"KeyCancelAll", 502, "Order Book Cancel All Orders", {"ORDCancelAll"}},
        {"KeyChange", 503, "Order Book Change order", {"ORDChange"}},
        {"KeyActive", 504, "Order Book Active Order", {"ORDActive"}},
        {"KeyInactive", 505, "Order Book Inactive Order", {"ORDInac"}},
        {"KeyApprove", 506, "Order Book Approve Order", {"ORDAppr", "ORDApprBal", "ORDApprPos"}},
        {"KeyReject", 507, "Order Book Reject Order", {"ORDReject"}},
        {"KeyConfirm", 508, "Order Book Confirm Order", {"ORDConfirm"}},
        {"KeyWork", 509, "Order Book Work Order", {"ORDWorking"}},
        {"KeyActivateAll", 510, "Order Book Activate All Orders ", {"ORDActive"}},
        {"KeyInactivateAll", 511, "Order Book Inactivate All Orders", {"ORDInacAll"}},
        {"KeyCancelLastNewOrder", 512, "Order Book Cancel Last New Order", {}},
        {"KeyCancelNReplace", 513, "Order Book Cancel And Replace Order", {}},
        {"KeyCancelNReverse", 514, "Order Book Cancel And Reverse Order", {}},
        {"KeyFocusOrderBook", 515, "Set Focus On Order Book", {}},
        {"KeyOrdbkPage", 516, "Order Book Focuse On Change View Combo Box", {}},
        {"KeyOrderEnq", 517, "Order Book Filter Queue Order", {}},
        {"KeyOrderAllEnq", 518, "Order Book Show All Orders", {}},
        {"KeyOrderRejEnq", 519, "Order Book Filter Reject Order", {}},
        {"KeyPrint", 520, "Order Book Print Button Shortcut", {}},
        {"KeySearchOrder", 521, "Order Book Show Search Form", {}},
        {"KeySetFilterFocus", 522, "Order Book Focuse On Filter Value Editor", {}},
        {"KeyTranEnq", 523, "Order Book Filter Comp Order", {}},
        {"KeyChangeQty", 524, "Order Book Change order qty", {}},
        {"KeyZoom", 525, "Expand the orderbook", {}},
        {"KeyPlus1S", 526, "Order Book Change Order Price +1Spread", {}},
        {"KeyMinus1S", 527, "Order Book Change Order Price -1Spread", {}},
        {"KeyCancelAllBuy", 528, "Cancel All Buy Orders", {"ORDCancelAll"}},
        {"KeyCancelAllSell", 529, "Cancel All Sell Orders", {"ORDCancelAll"}},
        // Run by the main window, which steps to the next or previous open book.
        {"KeyNext", 812, "", {}},
        {"KeyPrev", 813, "", {}},
    };
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    for (const Key& k : keys) {
        auto* action = new rt::TAction(this, QString::fromLatin1(k.name));
        action->Tag = k.tag;
        action->Category = QStringLiteral("Order Book");
        // These two show a sign in the caption while the action's name stays spelled out:
        // KeyPlus1S appears as Key+1S.
        action->SetCaption(k.tag == 526   ? QStringLiteral("Key+1S")
                           : k.tag == 527 ? QStringLiteral("Key-1S")
                                          : QString::fromLatin1(k.name));
        action->setToolTip(QString::fromLatin1(k.hint));
        // One right out of the list is enough: KeyApprove shows for a user holding just
        // ORDApprPos. Without a session only the keys with an empty list are shown.
        bool shown = k.rights.isEmpty();
        for (const QString& right : k.rights)
            shown = shown || (session && session->CheckEntitlement(right));
        // With BOOK/UNBOOK the confirm key goes with the confirm button.
        if (k.tag == 508 && m_container->FBookUnBookMode)
            shown = false;
        // They stay in the returned list so that the main window can find them, but are not
        // displayed.
        if (k.tag == 812 || k.tag == 813)
            shown = false;
        action->Visible = shown;
        // One handler serves all the actions; the tag of the sender picks the command.
        action->OnExecute = [this](rt::TAction* sender) { ProcessExecuteShortcut(sender->Tag); };
        m_keyActions.append(action);
    }
    return m_keyActions;
}

// Most commands go to the container, which works out the orders concerned. The three filter
// commands 517, 519 and 523 belong to a single view and do nothing when there is none.
void TKx2OrderBookFrm::ProcessExecuteShortcut(int actionId) {
    TOrderBookContainerPro* c = m_container;
    switch (actionId) {
    case 501: c->actCancelExecute(); break;
    case 502: c->actCancelAllExecute(); break;
    case 503: c->actChangeExecute(); break;
    case 504: c->actActivateExecute(); break;
    case 505: c->actInactiveExecute(); break;
    case 506: c->actApproveExecute(); break;
    case 507: c->actRejectExecute(); break;
    case 508: c->actConfirmExecute(); break;
    case 509: c->actWorkExecute(); break;
    case 510: c->actActivateAllExecute(); break;
    case 511: c->actInactivateAllExecute(); break;
    case 512: c->CancelLastNewOrder(); break;
    case 513: c->CancelNReplaceOrder(); break;
    case 514: c->CancelNReverseOrder(); break;
    case 515: c->FocusOrderBook(); break;
    case 516: c->FocusViewList(); break;
    case 517: if (View()) View()->FilterQueu(); break;
    case 518: c->FilterAll(); break;
    case 519: if (View()) View()->FilterReje(); break;
    case 520: c->PrintScreens(); break;
    case 521: c->QuickSearch(); break;
    case 522: c->FocusFilterField(); break;
    case 523: if (View()) View()->FilterComp(); break;
    case 524: c->actChangeQtyExecute(); break;
    case 525: c->ResizeViewBtnClick(); break;
    case 526: c->actPlus1SExecute(); break;
    case 527: c->actMinus1SExecute(); break;
    case 528: c->actCancelBuyExecute(); break;
    case 529: c->actCancelSellExecute(); break;
    default: break;
    }
}

void TKx2OrderBookFrm::SetupParam(const QStringList& params) {
    // An opener may hand over a filter text (the account of an order ticket, for one),
    // and layout keys with it.
    rt::TStringList pairs;
    // The first parameter is read twice: whole, as a filter for all views, and then as comma text
    // for the layout keys it may contain. An empty one leaves the book unchanged.
    if (!params.isEmpty() && !params.first().isEmpty()) {
        m_container->ApplyFilterToAll(params.first());
        pairs.SetCommaText(params.first());
        // The field filter stays; a combined filter from before does not.
        for (int i = 0; i < m_container->GetViewCount(); ++i)
            if (TOrderBookFlyTreeView* view = m_container->GetView(i))
                view->ClearFilter();
        if (pairs.Values(QStringLiteral("HideRunTimeBtn")) == QLatin1String("1")) {
            // Remembered in a flag because the template button may not exist yet; GetZubButton
            // checks the flag when it creates the button.
            m_hideTemplate = true;
            if (m_saveTemplate)
                m_saveTemplate->Visible = false;
        }
        // Goes through the normal layout path, which picks out the keys it knows and passes over
        // the filter's own.
        SetLayoutData(GetBytes(pairs.CommaText()));
    }
}

// Can be called again with another list. The old control is deleted before the new one is made,
// and the subscriptions are renewed further down.
void TKx2OrderBookFrm::BindOrderList(TZUBOrderBaseList* orderList) {
    delete m_control;
    m_control = nullptr;
    m_list = orderList;
    if (!orderList)
        return;
    m_control = MakeControl(orderList);
    // The container's callbacks below capture this pointer, not the member, so they belong to this
    // one control and have to be set anew whenever a list is bound.
    TOrderBookControl* control = m_control;
    m_control->OnGetOrderActions = [this](TzubOrder* order) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service ? service->GetOrderActions(this, order) : TOrderActionSet();
    };
    m_container->OnViewAdded = [control](TOrderBookFlyTreeView* view) { control->ViewAdded(view); };
    m_container->OnViewShown = [control](TOrderBookFlyTreeView* view) { control->ViewShown(view); };
    m_container->OnReloadView = [control](TOrderBookFlyTreeView* view) { control->ReloadView(view); };
    m_container->OnOrderSelected = [control](TOrderBookFlyTreeView* view, TzubOrder* order) {
        return control->OrderSelected(view, order);
    };
    m_container->OnCheckOrderAction = [control](TzubOrder* order, int code) {
        return control->IsActionAllowed(nullptr, order, code);
    };
    // Handles keyed by the frame: a closed book is never called again.
    m_control->ListenToList(this);
    listenToHub();
    // The flag keeps a second bind from registering the same frame again.
    if (!m_alertRegistered)
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
            // The main window flashes while order alerts wait in this book.
            hub->DispatchAlertFormHandle(this, false);
            m_alertRegistered = true;
        }
    // For views that were there before the list was bound. In the public constructor there are
    // none yet at this point, so nothing is redrawn.
    if (m_container->GetViewCount() > 0 && m_control->Loaded())
        m_control->DisplayAllReload();
}

void TKx2OrderBookFrm::listenToHub() {
    // Dropping the old handles first keeps a second bind from leaving two listeners on one
    // channel.
    m_hub.clear();
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    if (!hub)
        return;
    // Shortens the common case: the handler gets the event alone, and the handle is kept in m_hub
    // for as long as the book listens.
    auto on = [&](const QString& channel, std::function<void(TObjectRef)> run) {
        m_hub.push_back(hub->ListenChannel(channel, [run](TObjectRef event, TObjectRef) { run(event); }, this));
    };
    TOrderBookContainerPro* c = m_container;
    on(kx2cid::COLORUPDATE, [this](TObjectRef) { OnColorUpdate(); });
    on(kx2cid::FONTUPDATE, [this](TObjectRef) { OnFontUpdate(); });
    on(kx2cid::OBCOMMPREF, [c](TObjectRef) { c->CommonPrefChanged(); });
    on(kx2cid::OBCHILDORDPREF, [c](TObjectRef) { c->ChildOrderPrefChanged(); });
    // These handles are kept apart from m_hub so that StopAutoFilterListening can drop them while
    // colour, font and preference events go on arriving.
    m_autoFilter.clear();
    m_autoFilter.push_back(hub->ListenChannel(
        kx2cid::OBAUTOFILTERPREF, [c](TObjectRef, TObjectRef) { c->AutoFilterPrefChanged(); }, this));
    on(kx2cid::AUTOFILTERVALUEUPDATE, [c](TObjectRef) { c->AutoFilterPrefChanged(); });
    on(kx2cid::DATAPRECISION, [c](TObjectRef) { c->PrecisionPrefChanged(); });
    // Late account names and changed fees redraw the current view's name and DR/CR cells.
    on(kx2cid::ACCTENCODINGUPDATE, [c](TObjectRef) {
        if (c->CurrentView())
            c->CurrentView()->RefreshAccountNames();
    });
    // The handle joins m_hub and so follows the same lifetime as the channel subscriptions. Only
    // the current view is told about a changed fee.
    if (zubCharge* charges = zubCharge::GetInstance())
        m_hub.push_back(charges->RegisterFeeCallback(this, [c](TAttrObject* item) {
            if (c->CurrentView())
                c->CurrentView()->StatDataChanged(item);
        }));
    on(kx2cid::RESETLAYOUT, [this](TObjectRef event) { OnResetLayout(event); });
    // The account and symbol picked elsewhere, and an order number to show.
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    // The tag serves both as the channel name and as the attribute to read: 4001 listens on
    // channel "4001" and passes on value 4001 of the event. An event that is not an attribute
    // object is ignored. The handler is captured by copy because this helper is gone by the time
    // an event arrives.
    auto select = [&](int tag, std::function<void(const QString&)> run) {
        return selection.ListenChannel(
            QString::number(tag),
            [tag, run](TObjectRef event, TObjectRef) {
                if (const TAttrObject* values = event.as<TAttrObject>())
                    run(values->getValue(tag));
            },
            this);
    };
    m_autoFilter.push_back(select(4001, [c](const QString& v) { c->SetAutoFilterValue(v, 1); }));
    m_autoFilter.push_back(select(4002, [c](const QString& v) { c->SetAutoFilterValue(v, 2); }));
    // Kept in a member of its own so that StopOrderNoListening can end it separately. An empty
    // number, as a cleared selection gives, is ignored.
    m_orderNo = select(4003, [c](const QString& v) {
        if (!v.isEmpty())
            c->OrderHistorySelected(v);
    });
}

void TKx2OrderBookFrm::StopAutoFilterListening() { m_autoFilter.clear(); }

void TKx2OrderBookFrm::StopOrderNoListening() { m_orderNo.reset(); }

void TKx2OrderBookFrm::SetAccountFilterOn(bool on) { m_container->FFixedAccountOn = on; }

void TKx2OrderBookFrm::SetAccountFilter(const QString& account) { m_container->SetFixedAccount(account); }

void TKx2OrderBookFrm::NotifyCaptionChanged() {
    if (OnCaptionChange)
        OnCaptionChange(this, GetTitleCaption());
}

void TKx2OrderBookFrm::OnColorUpdate() {
    InitializeColor();
    // With no colour scheme configured the window keeps its own background; the container is
    // recoloured in either case.
    if (!TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color").isEmpty())
        applyWindowColor(this, BackColor);
    m_container->ApplyColors();
}

void TKx2OrderBookFrm::OnFontUpdate() {
    InitializeFont();
    // The views set the fonts of their own controls; what they leave takes the data font.
    if (!TUserConfigMgr::GetInstance().GetStrValue("Preference", "FontStyle").isEmpty())
        setFont(DataFont);
    m_container->ApplyFonts();
}

QString TKx2OrderBookFrm::GetRequireEntitlement() const {
    return TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "SubEntitlement") ? QStringLiteral("OrderBook")
                                                                                        : QString();
}

void TKx2OrderBookFrm::ProcessActivateEvent(QObject* sender) {
    TFrameKx2Base::ProcessActivateEvent(sender);
    m_container->SetActive(true);
    // Publishes this book as the one last activated. Deactivation leaves the entry alone, so it
    // stays valid while another kind of window has the focus, until another book replaces it or
    // the destructor removes it.
    TGlobalSelection::GetInstance().SetPointerValue(10001, this);
    m_activated = true;
}

void TKx2OrderBookFrm::ProcessDeactivateEvent(QObject* sender) {
    TFrameKx2Base::ProcessDeactivateEvent(sender);
    m_container->SetActive(false);
}

void TKx2OrderBookFrm::ProcessFocusComponent(int value) {
    TFrameKx2Base::ProcessFocusComponent(value);
    m_container->FocusOrderBook();
}

void TKx2OrderBookFrm::OnResetLayout(TObjectRef event) {
    // The event reaches every listening book, but only one marked as waiting reacts. The mark is
    // cleared before the layout is applied, so each request is answered once, even when the event
    // carries no lines.
    if (!ResetLayoutPending)
        return;
    ResetLayoutPending = false;
    QStringList lines;
    // The layout may come as either of two list types; any other payload leaves the lines empty
    // and the layout untouched.
    if (const rt::TStringList* list = event.as<rt::TStringList>())
        lines = list->toStringList();
    else if (const QStringList* plain = event.as<QStringList>())
        lines = *plain;
    if (!lines.isEmpty())
        SetLayoutData(GetBytes(rt::joinCommaText(lines)));
}

void TKx2OrderBookFrm::CustomAction(bool isDefaultLayout) {
    // Going back to the default layout clears the filters, except for a supervisor who loads
    // orders on demand, whose filters are kept.
    if (isDefaultLayout && !supervisorOnDemand())
        m_container->ClearAllFilters();
}

bool TKx2OrderBookFrm::GetIsVisible() const {
    // Hidden only when Mode is 0 and the user is a supervisor loading on demand. The same
    // supervisor in Mode 1 still sees the book.
    return !(TKx2ApplicationProfile::GetInstance().Mode == 0 && supervisorOnDemand());
}

// May be called more than once: a button is requested only if there is none yet, but each call
// sets both back to status 1 and so shows the action panel again. A saved ShowHideBtn value
// therefore takes effect only if SetLayoutData runs after this.
QList<TZubButton*> TKx2OrderBookFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    TZubBtnFactory& factory = TZubBtnFactory::GetInstanse();
    if (!m_showHide && (m_showHide = factory.GetButton(1)))
        m_showHide->OnClick = [this](TZubButton* b) {
            // Toggles between 1 and 0; any other status counts as hidden and becomes 1.
            b->Status = b->Status == 1 ? 0 : 1;
            ApplyActionPanelVisibility();
        };
    if (!m_saveTemplate && (m_saveTemplate = factory.GetButton(22)))
        m_saveTemplate->OnClick = [this](TZubButton*) { SaveTemplateClick(); };
    for (TZubButton* b : {m_showHide.data(), m_saveTemplate.data()})
        if (b) {
            b->Status = 1;
            buttons << b;
        }
    if (m_saveTemplate && m_hideTemplate)
        m_saveTemplate->Visible = false;
    ApplyActionPanelVisibility();
    CaptionButtons = buttons;
    return buttons;
}

void TKx2OrderBookFrm::ApplyActionPanelVisibility() {
    // The panel is shown when there is no button, since the user would otherwise have no way to
    // bring it back.
    const bool shown = !m_showHide || m_showHide->Status == 1;
    m_container->buttonPanel->setVisible(shown);
    m_container->SetActionPanelVisible(shown);
}

void TKx2OrderBookFrm::SaveTemplateClick() {
    SaveRuntimeTemplate(GetFrameName());
}

// Builds the filter text for one account's orders that are not final. The template supplies the
// four statuses INAC, PART, PEND and QUEU, and the account is set as a field value afterwards, so
// the filter control itself writes it into the text.
QString TKx2OrderBookFrm::AccountOrderBookParam(const QString& account) {
    TFilterControl filter;
    filter.SetFilterText(QStringLiteral("\"RAccount=\",\"FIsMultiFilter=False\",\"MultiFilter=\";INAC,PART,PEND,QUEU"));
    filter.FField = QStringLiteral("RAccount");
    filter.FValue = account;
    return filter.GetFilterText();
}

// Chooses one of three routes, in this order: the external portfolio for an entitled user in Mode
// 1, the position views already open, or a new position view. An empty account, or
// ShowPositionView not starting with Y, ends it at once.
void TKx2OrderBookFrm::OpenPositionView(QObject* sender, const QString& account) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    if (account.isEmpty() ||
        !config.GetStrValue("CLIENT APP", "ShowPositionView").startsWith(QLatin1Char('Y'), Qt::CaseInsensitive))
        return;
    // All three routes get the same pair, for example AccountID=A1 for account A1.
    rt::TStringList pairs;
    pairs.Add(QStringLiteral("AccountID=") + account);
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    if (TKx2ApplicationProfile::GetInstance().Mode == 1 && session &&
        session->CheckEntitlement(QStringLiteral("ExternalPortfolio"))) {
        registry.ExecuteFunction(sender, QStringLiteral("ExternalPortfolioFrm"), pairs.CommaText());
        return;
    }
    // The hub gets a pointer to the local list, which is valid only until this method returns.
    if (!config.GetBooleanValue("Preference", "OrderBookOpenNewPV")) {
        // The open position views take the account.
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchAcctUpdateToPV(&pairs);
        return;
    }
    // The comparison ignores case; any other value, including an unset one, opens "Position
    // ViewEx".
    const bool qux = config.GetStrValue("CLIENT APP", "PositionView").compare(QLatin1String("Qux"), Qt::CaseInsensitive) == 0;
    registry.ExecuteFunction(sender, qux ? QStringLiteral("Position View") : QStringLiteral("Position ViewEx"),
                             pairs.CommaText());
}

void TKx2OrderBookFrm::OpenAccountOrderBook(QObject* sender, const QString& account) {
    // The second argument has the form SetupParam expects as its first parameter, so the book that
    // opens can filter its views by the account.
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(sender, QStringLiteral("Order Book"),
                                                        AccountOrderBookParam(account));
}

void TKx2OrderBookFrm::OpenApproveHistory(QObject* sender, const QString& orderNo) {
    // "Approve History" is the name TKx2MultipleApproveHistory returns from GetFrameName, not its
    // menu caption, so the two strings have to change together. The order number arrives there as
    // the first parameter of SetParams.
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(sender, QStringLiteral("Approve History"), orderNo);
}
