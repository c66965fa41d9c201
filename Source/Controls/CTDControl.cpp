/*
 * Turns cross-order requests into message lines for the enquiry sender, and fills in symbol names
 * on incoming exchange orders and trades before passing them to the callbacks. Names come from the
 * symbol's item when its data is there. Otherwise the record goes on at once with the names it
 * has, and the control listens to the item; SymbolDataArrived then ends the listening and hands
 * the item to OnSymbolData. m_pending holds the symbols waited for and lets the destructor detach
 * from their items.
 */
#include "CTDControl.h"

#include "AEExchangeAction.h"
#include "ExchangeEnquiry.h"
#include "Kx2Utils.h"
#include "exchOrder.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubTrade.h"

namespace {

// Names this control's listener together with the this pointer, so AddOnData and both DeleteOnData
// calls must pass the same pair.
const QByteArray kCtdSymbolProc = QByteArrayLiteral("TCrossTradeDeviceControl.SymbolDataArrived");

}  // namespace

TCrossTradeDeviceControl::TCrossTradeDeviceControl()
    : m_sender(TAEExchangeEnquiry::ForConnectionMode()) {}

TCrossTradeDeviceControl::TCrossTradeDeviceControl(TExchangeEnquiry& sender) : m_sender(sender) {}

// The registered lambdas capture this, so they must be taken off their items before the object
// goes.
TCrossTradeDeviceControl::~TCrossTradeDeviceControl() {
    for (TsubItem* item : std::as_const(m_pending))
        item->DeleteOnData(kCtdSymbolProc, this);
}

bool TCrossTradeDeviceControl::QueryOrders(const QString& exchange, const QString& broker) {
    const QString line = TCrossEnquiry::GetCrossOrdersMessage(exchange, broker);
    if (line.isEmpty() || !m_sender.SendMessage(line))
        return false;
    // Reached only once the line was sent, so a failed query triggers no callback.
    if (OnOrdersQueried)
        OnOrdersQueried();
    return true;
}

bool TCrossTradeDeviceControl::QueryTrades(const QString& exchange, const QString& broker) {
    const QString line = TCrossEnquiry::GetCrossTradesMessage(exchange, broker);
    if (line.isEmpty() || !m_sender.SendMessage(line))
        return false;
    if (OnTradesQueried)
        OnTradesQueried();
    return true;
}

bool TCrossTradeDeviceControl::CancelOrder(const QString& exchange, const QString& broker,
                                           const QString& reference, const QString& symbol,
                                           const QString& side) {
    const QString line =
        TCrossEnquiry::GetCrossCancelByOrderMessage(exchange, broker, reference, symbol, side);
    return !line.isEmpty() && m_sender.SendMessage(line);
}

bool TCrossTradeDeviceControl::CancelBySymbol(const QString& exchange, const QString& broker,
                                              const QString& symbol) {
    const QString line = TCrossEnquiry::GetCrossCancelBySymbolMessage(exchange, broker, symbol);
    return !line.isEmpty() && m_sender.SendMessage(line);
}

bool TCrossTradeDeviceControl::CancelByMarket(const QString& exchange, const QString& broker,
                                              const QString& market) {
    const QString line = TCrossEnquiry::GetCrossCancelMessage(exchange, broker, market);
    return !line.isEmpty() && m_sender.SendMessage(line);
}

void TCrossTradeDeviceControl::nameRecord(const QString& symbol, QString& english,
                                          QString& chinese) {
    TsubMgr* manager = TsubMgr::last();
    if (!manager || symbol.isEmpty())
        return;
    TsubItem* item = manager->symbolOf(symbol);
    if (!item)
        return;
    if (item->errorCode < 0 || item->state != 1) {
        // One listener per symbol: a second record of a symbol already waited for adds nothing and
        // keeps its names as they are.
        if (!m_pending.contains(symbol)) {
            m_pending.insert(symbol, item);
            item->AddOnData(kCtdSymbolProc, this, [this](void* sender) { SymbolDataArrived(sender); });
        }
        return;
    }
    english = item->getValue(21);
    chinese = DeCodeChinese(item->getValue(36).toLatin1(), 950);
}

void TCrossTradeDeviceControl::ExchOrderUpdated(TObjectRef event, TObjectRef) {
    auto* record = event.as<TexchOrder>();
    // Orders of the list come on this channel too; only exchange orders are cross orders.
    if (!record || typeid(*record) != typeid(TexchOrder))
        return;
    nameRecord(*record);
    if (OnExchOrder)
        OnExchOrder(record);
}

void TCrossTradeDeviceControl::TradeUpdated(TObjectRef event, TObjectRef) {
    auto* record = event.as<TzubTrade>();
    // typeid compares the exact class, so a record of a class derived from TzubTrade is passed
    // over too.
    if (!record || typeid(*record) != typeid(TzubTrade))
        return;
    nameRecord(*record);
    if (OnTrade)
        OnTrade(record);
}

void TCrossTradeDeviceControl::SymbolDataArrived(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item)
        return;
    item->DeleteOnData(kCtdSymbolProc, this);
    // Forgotten before the callback, so a record handled from inside OnSymbolData can register the
    // symbol again if its data is still not ready.
    m_pending.remove(item->key);
    if (OnSymbolData)
        OnSymbolData(item);
}
