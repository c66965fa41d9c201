#include "Kx2OrderBookFrm.h"

#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "OrderActionControl.h"
#include "OrderBookContainer.h"
#include "OrderBookFlyTreeView.h"
#include "OrderHistory.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include "rtAction.h"
#include "rtCodePage.h"
#include "rtStringList.h"
#include "zubLog.h"

#include <QVBoxLayout>

namespace {

// CLIENT APP NewCategoryStyle, read once and only when first asked: units register long
// before the preferences are loaded.
bool newCategoryStyle() {
    static const bool on =
        TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "NewCategoryStyle");
    return on;
}

struct RegisterOrderBook {
    RegisterOrderBook() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2OrderBookFrm); });
        TKx2FunctionRegistry::OrderBookHandleAutoFocus = [](TFrameKx2Base* frame, TzubOrder* order) {
            auto* book = qobject_cast<TKx2OrderBookFrm*>(frame);
            return book && book->SelectOrderInView(order);
        };
    }
} registerOrderBook;

}  // namespace

TKx2OrderBookFrm::TKx2OrderBookFrm(QWidget* owner, TZUBOrderBaseList* orderList)
    : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2OrderBookFrm"));
    m_container = new TOrderBookContainerPro(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_container);
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    m_container->FActionBtnByStatus = config.GetStrValue("CLIENT APP", "ShowOrdActionBtnByStatus")
                                          .startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
    m_container->FCustomerGroupMode =
        config.GetStrValue("CLIENT APP", "CustomerType").startsWith(QLatin1Char('G'), Qt::CaseInsensitive);
    m_container->OnViewAdded = [this](TOrderBookFlyTreeView* view) { ViewAdded(view); };
    m_container->OnViewShown = [](TOrderBookFlyTreeView* view) { view->RefreshAll(); };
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
    m_container->OnCheckOrderAction = [this](TzubOrder* order, int code) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && order && service->GetOrderActions(this, order).contains(code);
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
    m_container->SetBookUnBookMode(
        config.GetStrValue("CLIENT APP", "BookUnBookBtn").startsWith(QLatin1Char('Y'), Qt::CaseInsensitive) &&
        TKx2BaseSessionModel::GetInstance() &&
        TKx2BaseSessionModel::GetInstance()->CheckEntitlement(QStringLiteral("ORDBook")));
    m_container->OnOrderSelected = [this](TOrderBookFlyTreeView* view, TzubOrder* order) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        if (!service || !m_container->FActionBtnByStatus)
            return false;
        const TOrderActionSet actions = service->GetOrderActions(this, order);
        m_container->ShowOrderActions(actions, order->RZubOrder_No());
        QSet<int> allowed;
        for (int code : {57, 58, 66})
            if (actions.contains(code))
                allowed.insert(code);
        view->ApplyActionMask(order->RZubOrder_No(), allowed);
        return true;
    };
    m_container->ShowEntitledButtons(true);
    if (orderList)
        BindOrderList(orderList);
    // A restored desktop brings its own views.
    if (!TKx2ApplicationProfile::GetInstance().LayoutRestoring)
        m_container->CreateDefaultViews();
}

TKx2OrderBookFrm::~TKx2OrderBookFrm() = default;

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

TFrameKx2Base* TKx2OrderBookFrm::Clone() {
    auto* frame = new TKx2OrderBookFrm(nullptr, TZUBOrderBaseList::GetInstance());
    frame->AskCaption();
    return frame;
}

void TKx2OrderBookFrm::AskCaption() {
    if (TKx2ApplicationProfile::GetInstance().LayoutRestoring)
        return;
    QString value;
    if (KX2InputQuery(TResourceMan::GetInstance().GetResourceString(
                          "Please input the caption",
                          TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language")),
                      QString(), value) &&
        !value.isEmpty()) {
        UserCaption = value;
        UserCaptionSet = true;
        setWindowTitle(value);
    }
}

TOrderBookFlyTreeView* TKx2OrderBookFrm::View() const { return m_container->CurrentView(); }

bool TKx2OrderBookFrm::SelectOrderInView(TzubOrder* order) {
    return m_container->SelectOrderInCurrentView(order);
}

QByteArray TKx2OrderBookFrm::GetLayoutData() {
    QStringList pairs;
    pairs << QStringLiteral("Caption=") + GetTitleCaption()
          << QStringLiteral("isClientInput=") + (UserCaptionSet ? QStringLiteral("1") : QStringLiteral("0"))
          << QStringLiteral("FormDate=") + m_container->GetViewsText();
    LayoutData = GetBytes(rt::joinCommaText(pairs));
    return LayoutData;
}

void TKx2OrderBookFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    if (!UserCaptionSet) {
        const int at = values.IndexOfName(QStringLiteral("isClientInput"));
        if (at >= 0)
            UserCaptionSet = values.Values(QStringLiteral("isClientInput")) == QLatin1String("1");
        const QString caption = values.Values(QStringLiteral("Caption"));
        if (UserCaptionSet && !caption.isEmpty()) {
            UserCaption = caption;
            setWindowTitle(caption);
            // The window around the book titles itself from the book: a restored desktop
            // shows the caption the user typed, not the menu's.
            if (OnCaptionChange)
                OnCaptionChange(this, caption);
        }
    }
    const QString views = values.Values(QStringLiteral("FormDate"));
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
}

void TKx2OrderBookFrm::ProcessFullScreenEvent(bool fullScreen) {
    TFrameKx2Base::ProcessFullScreenEvent(fullScreen);
    m_container->SetFullScreen(fullScreen);
}

QList<rt::TAction*> TKx2OrderBookFrm::GetActionList() {
    if (!m_keyActions.isEmpty())
        return m_keyActions;
    struct Key {
        const char* name;
        int tag;
        const char* hint;
        QStringList rights;  // any of them shows the action; none: always shown
    };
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
        {"KeyFocusOrderBook", 515, "Set Focus On Order Book", {}},
        {"KeyOrdbkPage", 516, "Order Book Focuse On Change View Combo Box", {}},
        {"KeyOrderEnq", 517, "Order Book Filter Queue Order", {}},
        {"KeyOrderAllEnq", 518, "Order Book Show All Orders", {}},
        {"KeyOrderRejEnq", 519, "Order Book Filter Reject Order", {}},
        {"KeyTranEnq", 523, "Order Book Filter Comp Order", {}},
        {"KeyZoom", 525, "Expand the orderbook", {}},
        {"KeyCancelAllBuy", 528, "Cancel All Buy Orders", {"ORDCancelAll"}},
        {"KeyCancelAllSell", 529, "Cancel All Sell Orders", {"ORDCancelAll"}},
    };
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    for (const Key& k : keys) {
        auto* action = new rt::TAction(this, QString::fromLatin1(k.name));
        action->Tag = k.tag;
        action->Category = QStringLiteral("Order Book");
        action->SetCaption(QString::fromLatin1(k.name));
        action->setToolTip(QString::fromLatin1(k.hint));
        bool shown = k.rights.isEmpty();
        for (const QString& right : k.rights)
            shown = shown || (session && session->CheckEntitlement(right));
        action->Visible = shown;
        action->OnExecute = [this](rt::TAction* sender) { ProcessExecuteShortcut(sender->Tag); };
        m_keyActions.append(action);
    }
    return m_keyActions;
}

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
    case 515: c->FocusOrderBook(); break;
    case 516: c->FocusViewList(); break;
    case 517: if (View()) View()->FilterQueu(); break;
    case 518: if (View()) View()->FilterAll(); break;
    case 519: if (View()) View()->FilterReje(); break;
    case 523: if (View()) View()->FilterComp(); break;
    case 525: c->ResizeViewBtnClick(); break;
    case 528: c->actCancelBuyExecute(); break;
    case 529: c->actCancelSellExecute(); break;
    default: break;
    }
}

void TKx2OrderBookFrm::SetupParam(const QStringList& params) {
    // An opener may hand over a filter text (the account of an order ticket, for one).
    if (!params.isEmpty() && !params.first().isEmpty())
        for (int i = 0; i < m_container->GetViewCount(); ++i)
            m_container->GetView(i)->SetFilterText(params.first());
}

void TKx2OrderBookFrm::BindOrderList(TZUBOrderBaseList* orderList) {
    m_changes.reset();
    m_reload.reset();
    m_list = orderList;
    if (!orderList)
        return;
    // Handles: a closed book is never called again.
    m_changes = orderList->Listen([this](TObjectRef event, TObjectRef) { OrderListChanged(event); },
                                  this);
    m_reload = orderList->ListenChannel(
        QStringLiteral("CID_Reload"),
        [this](TObjectRef, TObjectRef) {
            for (int i = 0; i < m_container->GetViewCount(); ++i)
                m_container->GetView(i)->DisplayAll(m_list);
            m_container->OrderHistory->Load(m_list);
        },
        this);
    m_container->OrderHistory->Load(orderList);
    for (int i = 0; i < m_container->GetViewCount(); ++i)
        m_container->GetView(i)->DisplayAll(orderList);
}

void TKx2OrderBookFrm::ViewAdded(TOrderBookFlyTreeView* view) {
    if (m_list)
        view->DisplayAll(m_list);
}

void TKx2OrderBookFrm::OrderListChanged(TObjectRef event) {
    // Hidden views park what they get and apply it when shown; trades go to the current
    // view alone, the others re-read their rows when shown.
    if (TzubTrade* trade = event.as<TzubTrade>()) {
        if (TOrderBookFlyTreeView* view = View())
            view->OrderChanged(trade);
        return;
    }
    if (TzubOrder* order = event.as<TzubOrder>())
        m_container->OrderHistory->OrderChanged(order, true);
    else if (TexchOrder* exch = event.as<TexchOrder>())
        if (m_list)
            m_container->OrderHistory->OrderChanged(m_list->getOrderByOrderNum(exch->zubOrderNo), true);
    for (int i = 0; i < m_container->GetViewCount(); ++i) {
        TOrderBookFlyTreeView* view = m_container->GetView(i);
        if (TzubOrder* order = event.as<TzubOrder>())
            view->OrderChanged(order);
        else if (TexchOrder* exch = event.as<TexchOrder>())
            view->OrderChanged(exch);
    }
}
