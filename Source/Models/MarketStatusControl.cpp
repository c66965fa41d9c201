/*
 * Keeps the latest trading status per market and per sub-market, taken from one subscribed status
 * item, and announces it on two notifier channels. Construction picks the item's name and source
 * from the application profile, subscribes, and takes over an image that is already there. From
 * then on OnStatusData parses a delivery, updates the Markets and SubMarkets lists and fires the
 * touched records, while the getters just read those lists. The control in use is either an
 * installed raw pointer or one made on demand, and a shared token tells the subscription callback
 * whether its control still exists.
 */
#include "MarketStatusControl.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2ConnectionManager.h"
#include "MsgSenderControl.h"
#include "orderITS.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include "rtSysUtils.h"

#include <memory>

namespace {

std::unique_ptr<TMarketStatusControl> g_made;
TMarketStatusControl* g_statusControl = nullptr;

const QByteArray kStatusProcedure = QByteArrayLiteral("TMarketStatusControl.OnStatusData");

// The constructor fills this token and the destructor empties it. The subscription holds a
// weak_ptr to it, so a delivery after destruction locks nothing and returns. There is one slot for
// the process: constructing another control expires the token of the one before it.
std::shared_ptr<TMarketStatusControl*>& aliveToken() {
    // Never destroyed: the instance a static holds is destroyed at exit after a local static
    // token would be, and its destructor still reads the token.
    static auto* token = new std::shared_ptr<TMarketStatusControl*>;
    return *token;
}

// "HKEX_MAIN" gives "HKEX", text without an underscore comes back whole, and "_MAIN" gives an
// empty market.
QString marketOf(const QString& text) {
    const qsizetype cut = text.indexOf(u'_');
    return cut < 0 ? text : text.left(cut);
}

TNotifyHandle listen(TChangeNotifier& notifier, const char* channel, TObjectRef owner,
                     TMarketStatusControl::TStatusCallback callback) {
    return notifier.ListenChannel(
        QLatin1String(channel),
        [callback = std::move(callback)](TObjectRef event, TObjectRef) {
            callback(event.as<TMarketStatusObj>());
        },
        owner);
}

}  // namespace

TMarketStatusControl::TMarketStatusControl() {
    aliveToken() = std::make_shared<TMarketStatusControl*>(this);
    const QString mode = TKx2ApplicationProfile::GetInstance()
                             .getValue(QStringLiteral("CLIENT APP"), QStringLiteral("SubscribeExchMode"))
                             .trimmed()
                             .toUpper();
    // The text was trimmed and upper-cased, so " market " also selects MARKET_STATUS; any other
    // text, an empty one included, selects EXCH_STATUS.
    m_itemName = mode == QLatin1String("MARKET") ? QStringLiteral("MARKET_STATUS")
                                                  : QStringLiteral("EXCH_STATUS");
    if (TKx2ApplicationProfile::GetInstance().Mode != 0) {
        OrderServer = orderITS::GetInstance();
        if (OrderServer)
            m_item = OrderServer->SubscribeSymbol(m_itemName);
    } else if (TKx2ConnectionManager::GetInstance() && TMsgSenderControl::GetInstance()) {
        if (TsubMgr* manager = TZUBOrderList::UserOrderFeedManager())
            m_item = manager->symbolOf(m_itemName);
    }
    // Without an item the control still works as an object: callbacks can be registered, and the
    // getters give -1 until a record exists.
    if (!m_item)
        return;
    std::weak_ptr<TMarketStatusControl*> alive = aliveToken();
    // The destructor does not take this handler off the item; the expired token is what turns a
    // later call into a no-op.
    m_item->AddOnData(
        kStatusProcedure, this,
        [alive](void* sender) {
            if (const auto self = alive.lock())
                (*self)->OnStatusData(sender);
        },
        QStringLiteral("TMarketStatusControl"));
    // Opened before us by someone else: its image is already there.
    if (m_item->state == 1)
        OnStatusData(m_item);
}

TMarketStatusControl::~TMarketStatusControl() {
    // The comparison matters when a newer control has stored its own token: clearing that one here
    // would silence the newer control's subscription.
    if (aliveToken() && *aliveToken() == this)
        aliveToken().reset();
    if (g_statusControl == this)
        g_statusControl = nullptr;
}

// An installed control wins over one made earlier, which stays in g_made and is returned again
// after SetInstance(nullptr).
TMarketStatusControl& TMarketStatusControl::GetInstance() {
    if (g_statusControl)
        return *g_statusControl;
    if (!g_made)
        g_made = std::make_unique<TMarketStatusControl>();
    return *g_made;
}

// Answers without creating a control, which GetInstance would do along with a subscription.
bool TMarketStatusControl::HasInstance() {
    return g_statusControl || g_made;
}

void TMarketStatusControl::SetInstance(TMarketStatusControl* control) {
    g_statusControl = control;
}

// An installed control is only forgotten, while the one made on demand is destroyed, so references
// GetInstance gave to it end here.
void TMarketStatusControl::ResetInstance() {
    g_statusControl = nullptr;
    g_made.reset();
}

// Also gives -1 for a known market whose status text has not parsed yet, since a record starts at
// -1.
int TMarketStatusControl::GetMarketStatus(const QString& market) const {
    const TMarketStatusObj* record = Markets.Get(marketOf(market));
    return record ? record->Status : -1;
}

int TMarketStatusControl::GetSubMarketStatus(const QString& market,
                                             const QString& subMarket) const {
    const QString sub = subMarket.trimmed();
    if (sub.isEmpty())
        return GetMarketStatus(market.trimmed());
    // The key must have the form OnStatusData stores: market "HKEX_X" with sub-market " MAIN " is
    // looked up as "HKEX_MAIN".
    const TMarketStatusObj* record = SubMarkets.Get(marketOf(market.trimmed()) + u'_' + sub);
    return record ? record->Status : -1;
}

// Handles one image of the status item; any state but 1 or a blank market is dropped. A delivery
// that names a sub-market writes its status to the market's record as well as to the sub-market's.
void TMarketStatusControl::OnStatusData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || item->state != 1)
        return;
    const QString statusText = rt::Trim(item->getValue(5));
    const QString market = marketOf(rt::Trim(item->getValue(20)));
    if (market.isEmpty())
        return;
    int status = 0;
    // When the text is no integer the records are still created, but an existing status is kept
    // and no event is fired.
    const bool parsed = rt::TryStrToInt(statusText, status);
    TMarketStatusObj* record = Markets.Get(market);
    if (!record) {
        auto fresh = std::make_unique<TMarketStatusObj>();
        fresh->Market = market;
        record = Markets.Add(market, std::move(fresh));
    }
    if (parsed) {
        // Only a change is logged, yet the event below fires for each parsed status, so listeners
        // must expect repeats of the same value.
        const bool changed = record->Status != status;
        record->Status = status;
        if (changed)
            zubLogMsg(QStringLiteral("Market status of %1: %2 (%3 markets)")
                          .arg(market)
                          .arg(status)
                          .arg(Markets.Count()),
                      zubLogInfo);
        m_notifier.FireChannelizedEvent(QStringLiteral(CID_MARKETSTATUS), record);
    }
    const QString subMarket = rt::Trim(item->getValue(75));
    if (subMarket.isEmpty())
        return;
    const QString key = market + u'_' + subMarket;
    TMarketStatusObj* sub = SubMarkets.Get(key);
    if (!sub) {
        auto fresh = std::make_unique<TMarketStatusObj>();
        fresh->Market = market;
        fresh->SubMarket = subMarket;
        sub = SubMarkets.Add(key, std::move(fresh));
    }
    if (parsed) {
        sub->Status = status;
        m_notifier.FireChannelizedEvent(QStringLiteral(CID_SUBMARKETSTATUS), sub);
    }
}

TNotifyHandle TMarketStatusControl::RegisterMarketStatusCallback(TObjectRef owner,
                                                                 TStatusCallback callback) {
    return listen(m_notifier, CID_MARKETSTATUS, owner, std::move(callback));
}

TNotifyHandle TMarketStatusControl::RegisterSubMarketStatusCallback(TObjectRef owner,
                                                                    TStatusCallback callback) {
    return listen(m_notifier, CID_SUBMARKETSTATUS, owner, std::move(callback));
}

