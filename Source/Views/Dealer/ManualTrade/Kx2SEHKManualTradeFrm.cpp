/*
 * Pairs the manual trade entry with the trade monitor and connects both to the session's trade
 * list. Clone hands out one shared view, g_working, and replaces it when the session's order list
 * has changed; build creates the two widgets and wire then joins them. Order-list events reach
 * m_list and its changes go to m_control, while a row chosen in the monitor goes to the control,
 * whose OnBookTrade loads the entry. Placed orders, rejections and modifications go to
 * TOrderActionControl. The destructor undoes the registrations that use raw pointers to the list.
 */
#include "Kx2SEHKManualTradeFrm.h"

#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "ManuTradeMon.h"
#include "MarketViewSupport.h"
#include "OrderActionControl.h"
#include "RecordServices.h"
#include "SEHKManualTradeEntry.h"
#include "SEHKManuControl.h"
#include "SEHKManuList.h"
#include "UserConfigMgr.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <QHBoxLayout>

namespace {

TKx2SEHKManualTradeFrm* g_working = nullptr;

struct RegisterManualTrade {
    RegisterManualTrade() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            8, [] { return static_cast<TFrameKx2Base*>(new TKx2SEHKManualTradeFrm); });
    }
} registerManualTrade;

bool entitledNow() { return MarketViewSupport::entitled(QStringLiteral("ORDManuTr")); }

}  // namespace

TKx2SEHKManualTradeFrm::TKx2SEHKManualTradeFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2SEHKManualTradeFrm"));
}

// A stale view is deleted after Clone may already have installed a new one, so g_working and the
// process-wide list are cleared only while they still point to this view. A bare instance has no
// control, list or monitor and skips those steps.
TKx2SEHKManualTradeFrm::~TKx2SEHKManualTradeFrm() {
    if (g_working == this)
        g_working = nullptr;
    if (m_control) {
        m_control->OnBookTrade = nullptr;
        m_control->SetMonitor(nullptr);
    }
    if (m_list) {
        if (TZUBOrderList* orders = TZUBOrderList::getInstance()) {
            // These callbacks hold a raw pointer to m_list and must go before the list is freed.
            orders->RemoveAllTradeCallback(m_list.get());
            orders->RemoveAllExchCallback(m_list.get());
        }
        if (TZUBSEHKManuBaseList::GetInstance() == m_list.get())
            TZUBSEHKManuBaseList::SetInstance(nullptr);
    }
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance(); hub && aSEHKManuMon)
        hub->DispatchManualTradeAlertFormHandle(static_cast<QWidget*>(this), true);
}

TKx2SEHKManualTradeFrm* TKx2SEHKManualTradeFrm::Working() { return g_working; }

// Deleting the view runs its destructor, which also takes down the process-wide list; with no
// working view the delete does nothing.
void TKx2SEHKManualTradeFrm::ResetWorking() {
    delete g_working;
    g_working = nullptr;
}

// Mode 1 hides the frame whatever the entitlement.
bool TKx2SEHKManualTradeFrm::GetIsVisible() const {
    if (TKx2ApplicationProfile::GetInstance().Mode == 1)
        return false;
    return entitledNow();
}

TFrameKx2Base* TKx2SEHKManualTradeFrm::Clone() {
    // One working view a session: the one an earlier session left (its trades, its list
    // kind, its order list) is not this session's.
    if (g_working && g_working->m_orders != TZUBOrderList::getInstance()) {
        // g_working is released before the stale view goes, so its destructor leaves the new one
        // alone. A view with a parent is left to that parent; one without is deleted on a later
        // event-loop pass.
        TKx2SEHKManualTradeFrm* stale = g_working;
        g_working = nullptr;
        if (!stale->parent())
            stale->deleteLater();
    }
    if (g_working)
        return g_working;
    auto* view = new TKx2SEHKManualTradeFrm();
    g_working = view;
    view->build();
    view->wire();
    return view;
}

void TKx2SEHKManualTradeFrm::build() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    aSEHKManuTrdView = new TKx2SEHKManualTradeEntryFrm(this);
    aSEHKManuTrdView->setFixedWidth(265);
    aSEHKManuMon = new TManuTradeMon(this);
    row->addWidget(aSEHKManuTrdView);
    row->addWidget(aSEHKManuMon, 1);
}

// The steps depend on their order: build must have made the widgets, the list is recovered before
// it becomes the shared instance and gets its callbacks, and the monitor is filled once the list
// is complete.
void TKx2SEHKManualTradeFrm::wire() {
    m_control = std::make_unique<TSEHKManuControl>();
    m_control->SetMonitor(aSEHKManuMon);
    const bool ae = TKx2ApplicationProfile::GetInstance().Mode == 2;
    if (ae) {
        auto list = std::make_unique<TAEZUBSEHKManuList>();
        TSEHKManuControl* control = m_control.get();
        // The monitor reloads after the last row of each reply.
        list->OnRowsLoaded = [control] { control->RefreshMonitor(); };
        m_list = std::move(list);
    } else {
        m_list = std::make_unique<TZUBSEHKManuList>();
    }
    m_list->recoverFromDB();
    TZUBSEHKManuBaseList::SetInstance(m_list.get());
    TZUBSEHKManuList* list = m_list.get();
    // Kept only to be compared in Clone, never dereferenced.
    m_orders = TZUBOrderList::getInstance();
    if (TZUBOrderList* orders = TZUBOrderList::getInstance()) {
        orders->RegisterAllTrade(list, [list](TObjectRef e, TObjectRef k) { list->ReceiveManuTrade(e, k); });
        orders->RegisterAllExch(list, [list](TObjectRef e, TObjectRef k) { list->ReceiveManuTrade(e, k); });
    }
    TSEHKManuControl* control = m_control.get();
    list->RegisterCallback([control](TObjectRef e, TObjectRef k) { control->ListChanged(e, k); }, control);
    list->OnTradeUpdate = [control](TObjectRef e, TObjectRef k) { control->ListChanged(e, k); };

    aSEHKManuMon->OnTradeSelected = [control](TzubTrade* t) { control->TradeSelected(t); };
    TKx2SEHKManualTradeEntryFrm* entry = aSEHKManuTrdView;
    m_control->OnBookTrade = [entry](const TzubOrder* o) { entry->LoadBooking(o); };
    aSEHKManuMon->IsActionAllowed = [] { return entitledNow(); };
    aSEHKManuMon->OnManualTradeAction = [](TzubTrade* t, int action) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        if (!service)
            return;
        // 1 is what the monitor's FRejectClick passes; FModifyClick passes 0.
        if (action == 1)
            service->RejectTrade(nullptr, t);
        else
            service->ModifyTrade(nullptr, t);
    };
    entry->OnPlaceOrder = [](void* sender, TzubOrder* o) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        // Without a service the placement reports false.
        return service && service->DoPlaceOrder(sender, o);
    };
    entry->OnPlaceCrossOrders = [](void* sender, TzubOrder* b, TzubOrder* s) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->PlaceCrossOrders(sender, b, s);
    };
    TManuTradeMon* monitor = aSEHKManuMon;
    // A placed booking clears the pending alert of its trade in the monitor.
    entry->OnBookingPlaced = [monitor](TzubOrder* o) { monitor->BookingPlaced(o); };
    entry->AutoCrossTrade = IsSwitchOn(
        TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("AutoCrossTrade")));
    // Alerts of trades already reported today: every unbooked buy raises one.
    for (int i = 0; i < list->getTradeCount(); ++i)
        aSEHKManuMon->TradeChanged(list->getTradeByIndex(i));
    // TradeChanged has already put rows in the grid; LoadList clears them and fills it again in
    // one pass, so no trade shows twice.
    aSEHKManuMon->LoadList(list);

    InitializeColor();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_colours = hub->ListenChannel(kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { InitializeColor(); }, this);
        m_accountNames = hub->ListenChannel(
            kx2cid::ACCTENCODINGUPDATE, [entry](TObjectRef, TObjectRef) { entry->RefreshAccountName(); }, this);
        hub->DispatchManualTradeAlertFormHandle(static_cast<QWidget*>(this), false);
    }
    m_account = TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"), [this](TObjectRef, TObjectRef) { AccountSelected(); }, this);
}

// Follows the global account selection into the entry. An empty account, the one already shown,
// the AcctIndependent switch or a loaded booking each leave the entry as it is.
void TKx2SEHKManualTradeFrm::AccountSelected() {
    if (!aSEHKManuTrdView)
        return;
    const QString account = TGlobalSelection::GetInstance().getValue(10).trimmed();
    if (account.isEmpty() || account == aSEHKManuTrdView->GetAccount())
        return;
    if (IsSwitchOn(TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), QStringLiteral("AcctIndependent"))))
        return;
    // A booking waits for the dealer's own account entry.
    if (!aSEHKManuTrdView->BookingReference().isEmpty())
        return;
    aSEHKManuTrdView->SetAccount(account);
}

void TKx2SEHKManualTradeFrm::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    if (!aSEHKManuMon)
        return;
    aSEHKManuMon->ApplyColors(*this);
    aSEHKManuTrdView->ApplyColors(*this);
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    if (scheme.isEmpty())
        return;
    // A scheme without the order-grid keys keeps the grid's own colours, not black.
    auto colour = [&](const char* key, rt::TColor fallback) {
        const QString name = QString::fromLatin1(key);
        return store.GetStrValue(scheme, name).trimmed().isEmpty() ? fallback
                                                                   : store.GetColorValue(scheme, name);
    };
    // Both fallbacks match the colours TManuTradeMon::build sets, so change them together.
    aSEHKManuMon->SetFixedColor(colour("coOrdFixedColor", 16225932));
    aSEHKManuMon->SetGridColor(colour("coOrdBKBGround", rt::clWindow));
    applyWindowColor(this, BackColor);
}

// The monitor's layout comes first, then ":#:", then the entry's. SetLayoutData splits at the
// first separator, so the monitor's text must not contain it.
QByteArray TKx2SEHKManualTradeFrm::GetLayoutData() {
    if (!aSEHKManuMon)
        return TFrameKx2Base::GetLayoutData();
    return GetBytes(aSEHKManuMon->GetLayout() + QStringLiteral(":#:") + aSEHKManuTrdView->GetLayout());
}

void TKx2SEHKManualTradeFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!aSEHKManuMon)
        return;
    const QString text = GetString(data);
    const int at = text.indexOf(QStringLiteral(":#:"));
    if (at < 0)
        return;
    // For "A:#:B" the separator is at 1, so the monitor gets "A" and the entry gets the text from
    // 4, "B".
    aSEHKManuMon->SetLayout(text.left(at));
    aSEHKManuTrdView->SetLayout(text.mid(at + 3));
}
