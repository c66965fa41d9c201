/*
 * Builds the supervisor order book on the common order book frame, giving it its own container and
 * controller and letting the account in global selection tag 10 decide what the views show. A
 * static object registers a factory at program start; frames from that factory carry no order
 * list, while Clone makes one bound to the shared list.
 */
#include "Kx2OrderBookView4SA.h"

#include "AttrObject.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "OrderBookContainerPro4SA.h"
#include "OrderBookControl4SA.h"
#include "OrderBookFlyTreeView4SA.h"
#include "zubOrderBaseModel.h"

namespace {

struct RegisterOrderBook4SA {
    RegisterOrderBook4SA() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2OrderBookFrm4SA); });
    }
} registerOrderBook4SA;

}  // namespace

bool SupervisorViewsOffered() {
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    return profile.Mode == 0 && profile.SupervisorMode && profile.LoadOnDemand;
}

TKx2OrderBookFrm4SA::TKx2OrderBookFrm4SA(QWidget* owner, TZUBOrderBaseList* orderList)
    : TKx2OrderBookFrm(owner, new TOrderBookContainerPro4SA) {
    setObjectName(QStringLiteral("Kx2OrderBookFrm4SA"));
    if (orderList) {
        // The cast below needs the controller from this class's MakeControl. A virtual call
        // reaches that override from this constructor body, but not from the base constructor.
        BindOrderList(orderList);
        static_cast<TOrderBookControl4SA*>(Control())->ListenToSuperMode(this);
        // The account selected anywhere decides; the book's own auto filter would fight it.
        StopAutoFilterListening();
        m_account = FollowSelectedAccount(m_container, this);
    }
    if (!TKx2ApplicationProfile::GetInstance().LayoutRestoring)
        m_container->CreateDefaultViews();
    OnColorUpdate();
}

TOrderBookControl* TKx2OrderBookFrm4SA::MakeControl(TZUBOrderBaseList* orderList) {
    return new TOrderBookControl4SA(m_container, orderList);
}

bool TKx2OrderBookFrm4SA::GetIsVisible() const {
    return SupervisorViewsOffered();
}

TFrameKx2Base* TKx2OrderBookFrm4SA::Clone() {
    auto* frame = new TKx2OrderBookFrm4SA(nullptr, TZUBOrderBaseList::GetInstance());
    // Cancelling the caption box yields null, so callers must test the result.
    if (!frame->AskCaption()) {
        delete frame;
        return nullptr;
    }
    return frame;
}

void TKx2OrderBookFrm4SA::SetLayoutData(const QByteArray& data) {
    TKx2OrderBookFrm::SetLayoutData(data);
    // Applied last, so that the current selection wins over whatever account the saved views were
    // showing.
    SetSelectedAccount(m_container, TGlobalSelection::GetInstance().getValue(10));
}
