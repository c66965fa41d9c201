/*
 * Builds the window that sends one existing order on as a manual trade. CreateView assembles the
 * view around FEntry, SetParams then finds the order by its number and loads it into that entry,
 * and PlaceRoutedOrder sends the order as a change when the dealer submits. A successful change
 * and the entry's OnClear both end in CloseHost. The bare constructor leaves FEntry null, so
 * CreateView has to run before SetParams or PlaceRoutedOrder.
 */
#include "Kx2ManualTradeRouteFrm.h"

#include "KX2Dialogs.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "MarketViewSupport.h"
#include "OrderActionControl.h"
#include "SEHKManualTradeEntry.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <QVBoxLayout>

namespace {
// The namespace-scope object registers the frame during static initialization. The lambda makes a
// bare instance; Clone gives a usable view through CreateView.
struct RegisterManualTradeRoute {
    RegisterManualTradeRoute() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2ManualTradeRouteFrm); });
    }
} registerManualTradeRoute;

// Reads only the first parameter string and ignores case in the key: "A=1,ordernum=1001" gives
// "1001". An empty list or a missing key gives an empty string, which SetParams treats as nothing
// to load.
QString orderNumberOf(const QStringList& params) {
    if (params.isEmpty())
        return {};
    for (const QString& item : rt::splitCommaText(params.first())) {
        const int eq = item.indexOf(u'=');
        if (eq > 0 && item.left(eq).trimmed().compare(QLatin1String("OrderNum"), Qt::CaseInsensitive) == 0)
            return item.mid(eq + 1).trimmed();
    }
    return {};
}
}  // namespace

TKx2ManualTradeRouteFrm::TKx2ManualTradeRouteFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2ManualTradeRouteFrm"));
}

TKx2ManualTradeRouteFrm::~TKx2ManualTradeRouteFrm() = default;

TKx2ManualTradeRouteFrm* TKx2ManualTradeRouteFrm::CreateView() {
    auto* view = new TKx2ManualTradeRouteFrm();
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    view->FEntry = new TKx2SEHKManualTradeEntryFrm(view);
    layout->addWidget(view->FEntry);
    view->FEntry->OnPlaceOrder = [view](void* sender, TzubOrder* order) {
        return view->PlaceRoutedOrder(sender, order);
    };
    view->FEntry->OnClear = [view] { view->CloseHost(); };
    view->InitializeColor();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        view->m_colours = hub->ListenChannel(
            kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->InitializeColor(); }, view);
    return view;
}

void TKx2ManualTradeRouteFrm::SetParams(const QStringList& params) {
    const QString number = orderNumberOf(params);
    if (number.isEmpty())
        return;
    TZUBOrderList* orders = TZUBOrderList::getInstance();
    TzubOrder* order = orders ? orders->getOrderByOrderNum(number) : nullptr;
    if (!order) {
        KX2ShowMessage(rt::moduleText(QStringLiteral("Order %1 not found")).arg(number));
        return;
    }
    FEntry->LoadRouteOrder(this, order);
}

bool TKx2ManualTradeRouteFrm::PlaceRoutedOrder(void* sender, TzubOrder* order) {
    // A route is a change of an order already at the server: without one loaded there is
    // nothing to change.
    if (!FEntry->RoutedOrder() || order != FEntry->RoutedOrder()) {
        KX2ShowMessage(QStringLiteral("No order to route"));
        return false;
    }
    if (!MarketViewSupport::entitled(QStringLiteral("ORDManuTr"))) {
        KX2ShowMessage(QStringLiteral("You are not entitled to route manual trades"));
        return false;
    }
    bool done = false;
    // A set OnChangeOrder replaces the service entirely. With neither present, done stays false
    // and the window stays open.
    if (OnChangeOrder) {
        done = OnChangeOrder(sender, order);
    } else if (TOrderActionControl* service = TOrderActionControl::GetInstance()) {
        done = service->ChangeOrder(sender, order);
    }
    // A refused or declined change leaves the window open, so the dealer can correct it.
    if (done)
        CloseHost();
    return done;
}

void TKx2ManualTradeRouteFrm::CloseHost() {
    // Queued: the entry that asked is still on the stack, and the host frees the view.
    ClosePending = true;
    // With this as the context object, Qt drops the queued call if the view is destroyed first.
    QMetaObject::invokeMethod(this, [this] { Close(); }, Qt::QueuedConnection);
}

void TKx2ManualTradeRouteFrm::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    // A bare instance has no entry to paint, so it stops after the base colours.
    if (!FEntry)
        return;
    applyWindowColor(this, BackColor);
    FEntry->ApplyColors(*this);
}
