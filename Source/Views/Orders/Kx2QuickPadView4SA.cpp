/*
 * Builds the supervisor's quick pad on top of the ordinary one. A static object registers a
 * factory that makes the frame without an order list, so that frame stays unbound; Clone passes
 * the program's list, and the constructor then binds the pad and starts following the selected
 * account through the handle in m_account. Colours and entitlements are applied last, once the pad
 * and its views exist.
 */
#include "Kx2QuickPadView4SA.h"

#include "AttrObject.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderBookView4SA.h"
#include "Kx2QuickPad4SA.h"
#include "OrderBookControl4SA.h"
#include "OrderBookFlyTreeView4SA.h"
#include "UserConfigMgr.h"
#include "zubOrderBaseModel.h"

namespace {

// The static keeps the first answer, so a changed setting counts only from the next start of the
// program.
bool quickPad4SANewCategoryStyle() {
    static const bool on =
        TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "NewCategoryStyle");
    return on;
}

struct RegisterQuickPad4SA {
    RegisterQuickPad4SA() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2QuickPadFrm4SA); });
    }
} registerQuickPad4SA;

}  // namespace

TKx2QuickPadFrm4SA::TKx2QuickPadFrm4SA(QWidget* owner, TZUBOrderBaseList* orderList)
    : TKx2QuickPadFrm(owner, new TQuickPad4SA) {
    setObjectName(QStringLiteral("Kx2QuickPadFrm4SA"));
    if (orderList) {
        BindPad(orderList);
        // The unchecked cast relies on Control() being the type MakeControl returns here.
        static_cast<TOrderBookControl4SA*>(Control())->ListenToSuperMode(this);
        m_account = FollowSelectedAccount(m_container, this);
    }
    // Default views are left out while a layout is restoring or when the container already has
    // one, so none is doubled.
    if (!TKx2ApplicationProfile::GetInstance().LayoutRestoring && m_container->GetViewCount() == 0)
        m_container->CreateDefaultViews();
    OnColorUpdate();
    m_pad->ApplyQuickPadColors();
    m_pad->ApplyEntitlements(true);
}

TOrderBookControl* TKx2QuickPadFrm4SA::MakeControl(TZUBOrderBaseList* orderList) {
    return new TOrderBookControl4SA(m_container, orderList);
}

int TKx2QuickPadFrm4SA::GetFrameMenuItemIndex() const {
    return quickPad4SANewCategoryStyle() ? 20 : 11;
}

bool TKx2QuickPadFrm4SA::GetIsVisible() const {
    return SupervisorViewsOffered();
}

TFrameKx2Base* TKx2QuickPadFrm4SA::Clone() {
    // No caption asked: the pad of the selected account is named by it.
    return new TKx2QuickPadFrm4SA(nullptr, TZUBOrderBaseList::GetInstance());
}

void TKx2QuickPadFrm4SA::SetLayoutData(const QByteArray& data) {
    TKx2QuickPadFrm::SetLayoutData(data);
    // Applied after the base has read the layout, so the account selected now has the last word.
    SetSelectedAccount(m_container, TGlobalSelection::GetInstance().getValue(10));
}
