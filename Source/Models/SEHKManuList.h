#pragma once

#include "ChangeNotifier.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

class TexchOrder;
class TzubTrade;
class TzubSEHKManuTrade;

// The SEHK manual trades of the day (trade type 43 not 0) and the exchange orders that
// belong to them, by number. The dealing desk books or rejects each; the record code asks
// the process-wide list whether a trade's exchange order has been booked.
class TZUBSEHKManuBaseList : public TChangeNotifier {
public:
    TZUBSEHKManuBaseList();
    ~TZUBSEHKManuBaseList() override;

    virtual int getTradeCount() const = 0;
    virtual TzubSEHKManuTrade* getTradeByIndex(int index) const = 0;
    virtual TzubSEHKManuTrade* getTradeByTradeNum(const QString& tradeNo) const = 0;
    // Keyed by exchange-order number: callers pass a trade's exchange-order number.
    virtual TexchOrder* getExchByTradeNum(const QString& exchOrderNo) const = 0;

    static TZUBSEHKManuBaseList* GetInstance();
    static void SetInstance(TZUBSEHKManuBaseList* list);
};

class TZUBSEHKManuList : public TZUBSEHKManuBaseList {
public:
    TZUBSEHKManuList();
    ~TZUBSEHKManuList() override;

    int getTradeCount() const override;
    TzubSEHKManuTrade* getTradeByIndex(int index) const override;
    TzubSEHKManuTrade* getTradeByTradeNum(const QString& tradeNo) const override;
    TexchOrder* getExchByTradeNum(const QString& exchOrderNo) const override;
    int getExchCount() const { return int(m_exches.size()); }

    // The day's manual trades and their exchange orders from the order database.
    virtual void recoverFromDB();

    // Keeps a manual trade (the list then owns it) or merges it into the kept one of its
    // number and returns that. Anything else gives nullptr.
    TzubTrade* AddTrade(std::unique_ptr<TzubTrade> trade);
    // Keeps a copy, or merges into the kept one and returns that.
    TexchOrder* AddExch(TexchOrder* exch);
    void loadTrade(std::unique_ptr<TzubSEHKManuTrade> trade);
    void loadExch(std::unique_ptr<TexchOrder> exch);

    // Listener of the order list's ALLTRADE and ALLEXCH channels: passes every trade and
    // exchange order on to the list's listeners, keeping only the manual ones.
    void ReceiveManuTrade(TObjectRef event, TObjectRef key);
    void clearTrades();
    void clearExches();

    // Change notifications of kept trades.
    std::function<void(TObjectRef event, TObjectRef key)> OnTradeUpdate;

private:
    struct NoCase {
        bool operator()(const QString& a, const QString& b) const {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        }
    };
    std::map<QString, std::unique_ptr<TzubSEHKManuTrade>, NoCase> m_trades;
    std::map<QString, std::unique_ptr<TexchOrder>, NoCase> m_exches;
};

// AE-Mode: the trades and exchange orders come as rows of two order-server queries; the
// list is not emptied first, so late rows only add or merge.
class TAEZUBSEHKManuList : public TZUBSEHKManuList {
public:
    void recoverFromDB() override;
    void OnManualSubOrder(std::unique_ptr<TexchOrder> exch);
    void OnManualTrade(std::unique_ptr<TzubSEHKManuTrade> trade);
    // Called after the last row of either reply (the view reloads its monitor).
    std::function<void()> OnRowsLoaded;
};

// A trade seen as a manual trade when it is one, whichever static type it travelled as.
TzubSEHKManuTrade* AsManualTrade(TObjectRef object);
TzubTrade* AsAnyTrade(TObjectRef object);
// An exchange order that is not an order.
TexchOrder* AsExchOnly(TObjectRef object);
