/*
 * Builds an order book frame on the shared book base that shows inactive orders, and registers a
 * factory for it when the program loads. The registered instance gets no order list and so binds
 * none. Clone passes the global list to the constructor, which then binds it and cuts the frame
 * off from selections made in other views.
 */
#include "Kx2InacOrderBookView.h"

#include "InacOrderBookControl.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "OrderBookContainer.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "zubOrderBaseModel.h"

namespace {

// Read once, on the first call, and kept for the life of the process, so a later change to the
// setting does not move the menu item.
bool inacBookNewCategoryStyle() {
    static const bool on =
        TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "NewCategoryStyle");
    return on;
}

struct RegisterInacOrderBook {
    RegisterInacOrderBook() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2InacOrderBookFrm); });
    }
} registerInacOrderBook;

}  // namespace

TKx2InacOrderBookFrm::TKx2InacOrderBookFrm(QWidget* owner, TZUBOrderBaseList* orderList)
    : TKx2OrderBookFrm(owner, new TOrderBookContainerPro) {
    setObjectName(QStringLiteral("Kx2InacOrderBookFrm"));
    m_container->SetSortByClick(true);
    m_container->SetInactiveOnly(true);
    if (orderList) {
        BindOrderList(orderList);
        // The book lists what waits for release, whatever is picked elsewhere.
        StopAutoFilterListening();
        StopOrderNoListening();
    }
    if (!TKx2ApplicationProfile::GetInstance().LayoutRestoring)
        m_container->CreateDefaultViews();
    OnColorUpdate();
}

TOrderBookControl* TKx2InacOrderBookFrm::MakeControl(TZUBOrderBaseList* orderList) {
    return new TInacOrderBookControl(m_container, orderList);
}

int TKx2InacOrderBookFrm::GetFrameMenuItemIndex() const {
    return inacBookNewCategoryStyle() ? 18 : 9;
}

QString TKx2InacOrderBookFrm::GetMenuCaption() const {
    return TResourceMan::GetInstance().GetResourceString(
        "Order Book - Supervisor",
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

bool TKx2InacOrderBookFrm::GetIsVisible() const {
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    return profile.Mode == 0 && profile.SupervisorMode && profile.LoadOnDemand;
}

TFrameKx2Base* TKx2InacOrderBookFrm::Clone() {
    auto* frame = new TKx2InacOrderBookFrm(nullptr, TZUBOrderBaseList::GetInstance());
    // A false answer ends the clone: the new frame has no owner, so it is deleted here and the
    // caller gets null.
    if (!frame->AskCaption()) {
        delete frame;
        return nullptr;
    }
    return frame;
}
