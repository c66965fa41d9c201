#include "Kx2OrderBookFrm.h"

#include "Kx2FunctionRegistry.h"
#include "OrderBookFlyTreeView.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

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
    }
} registerOrderBook;

}  // namespace

TKx2OrderBookFrm::TKx2OrderBookFrm(QWidget* owner, TZUBOrderBaseList* orderList)
    : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2OrderBookFrm"));
    m_view = new TOrderBookFlyTreeView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    if (orderList)
        BindOrderList(orderList);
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
    return new TKx2OrderBookFrm(nullptr, TZUBOrderBaseList::GetInstance());
}

void TKx2OrderBookFrm::SetupParam(const QStringList& params) {
    // An opener may hand over a filter text (the account of an order ticket, for one).
    if (!params.isEmpty() && !params.first().isEmpty())
        m_view->SetFilterText(params.first());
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
        QStringLiteral("CID_Reload"), [this](TObjectRef, TObjectRef) { m_view->DisplayAll(m_list); },
        this);
    m_view->DisplayAll(orderList);
}

void TKx2OrderBookFrm::OrderListChanged(TObjectRef event) {
    if (TzubOrder* order = event.as<TzubOrder>())
        m_view->OrderChanged(order);
    else if (TexchOrder* exch = event.as<TexchOrder>())
        m_view->OrderChanged(exch);
    else if (TzubTrade* trade = event.as<TzubTrade>())
        m_view->OrderChanged(trade);
}
