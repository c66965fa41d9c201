#pragma once

#include "ChangeNotifier.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class TExchangeEnquiry;
class TexchOrder;
class TsubItem;
class TzubTrade;

// The cross-trading device's side of the order server: it sends the cross-order and
// cross-trade enquiries and cancels of one broker, and names the symbols of the exchange
// orders and trades the order list announces before the view shows them.
class TCrossTradeDeviceControl {
public:
    // The enquiry sender of the connection mode ("ORD|" on the session in AE-Mode).
    TCrossTradeDeviceControl();
    explicit TCrossTradeDeviceControl(TExchangeEnquiry& sender);
    ~TCrossTradeDeviceControl();
    TCrossTradeDeviceControl(const TCrossTradeDeviceControl&) = delete;
    TCrossTradeDeviceControl& operator=(const TCrossTradeDeviceControl&) = delete;

    // Each sends its line, or nothing when a field is empty or would break the line; true
    // when a line went.
    bool QueryOrders(const QString& exchange, const QString& broker);
    bool QueryTrades(const QString& exchange, const QString& broker);
    bool CancelOrder(const QString& exchange, const QString& broker, const QString& reference,
                     const QString& symbol, const QString& side);
    bool CancelBySymbol(const QString& exchange, const QString& broker, const QString& symbol);
    bool CancelByMarket(const QString& exchange, const QString& broker, const QString& market);

    // The order list's "ALLEXCH" and "ALLTRADE" listeners.
    void ExchOrderUpdated(TObjectRef event, TObjectRef key);
    void TradeUpdated(TObjectRef event, TObjectRef key);
    void SymbolDataArrived(void* item);

    std::function<void(TsubItem* item)> OnSymbolData;
    std::function<void()> OnOrdersQueried;
    std::function<void()> OnTradesQueried;
    std::function<void(TexchOrder* record)> OnExchOrder;
    std::function<void(TzubTrade* record)> OnTrade;

private:
    // Gives the record its stored names from the symbol's item, or waits for the item.
    void nameRecord(const QString& symbol, QString& english, QString& chinese);
    // The same for an exchange order or a trade, which keep the names among their rare texts.
    template <class Record>
    void nameRecord(Record& record) {
        QString english = record.symbolEng();
        QString chinese = record.symbolChi();
        nameRecord(record.symbol, english, chinese);
        record.setSymbolEng(english);
        record.setSymbolChi(chinese);
    }

    TExchangeEnquiry& m_sender;
    QHash<QString, TsubItem*> m_pending;  // symbol -> the item listened to
};
