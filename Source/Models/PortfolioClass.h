#pragma once

#include "ChangeNotifier.h"
#include "PositionDataClass.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TAccount;
class TexchOrder;

// The six amounts of RecalcTotals and SumAmountsByCurrency, in the base currency.
struct TPortfolioAmounts {
    double buy = 0, sell = 0, pendingBuy = 0, pendingSell = 0, ccyBuy = 0, ccySell = 0;
    // Some amount had no rate to the base currency and is counted unconverted.
    bool rateMissing = false;
};

// One trade of the day as the P&L replay takes it: the trade with its side, quantity and
// price, its order in this portfolio (null when gone) with the order's open/close code and
// whether it is a transfer, and the index of its position key among the replay's keys.
struct TReplayTrade {
    TzubTrade* trade = nullptr;
    const TzubOrder* order = nullptr;
    int key = 0;
    int side = 0;
    int openClose = 0;
    bool transfer = false;
    double qty = 0, price = 0;
};

// Where a key's BOD, today's and combined rows stood in their lists when last looked up
// (-1: not yet); each is checked against the key before it is used.
struct TKeyRowHints {
    int bod = -1, today = -1, combined = -1;
};

// The day's trades in time order with what the replay looks up for each, made once for
// every pass and engine until the portfolio's trades, exchange orders or orders change (a
// trade's or an order's update through AddTrade or AddOrder counts as a change). Each key
// keeps the symbol and account of its first trade, and the hints to its rows.
struct TReplayIndex {
    std::vector<TReplayTrade> trades;
    QStringList keys, keySymbols, keyAccounts;
    QHash<QString, int> keyIndex;
    mutable std::vector<TKeyRowHints> rowHints;
};

// The live portfolio of one account: its BOD rows, today's rows built from its orders,
// exchange orders and trades, and the combined rows the views and the P&L engines read.
// Exchange orders wait for their order, trades for their exchange order and order; every
// change marks the portfolio dirty and calls OnChange.
class TPortfolioClass {
public:
    explicit TPortfolioClass(bool withOrderLists = true);
    virtual ~TPortfolioClass();
    TPortfolioClass(const TPortfolioClass&) = delete;
    TPortfolioClass& operator=(const TPortfolioClass&) = delete;
    // Portfolios of one class lie end to end in the order they are made: a refresh pass
    // visits them in that order and reads the first lines of each.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // The logged-in user, whose own entries the rows count apart (the session's by default).
    static std::function<QString()>& LoginUser();
    // The number of the portfolio list's refresh pass that is running, 0 outside one. A pass
    // runs to its end without giving way to the feeds, so what it reads of the price items
    // holds for the whole pass and readers may keep it that long.
    static quint64& CurrentRefreshPass() { return s_refreshPass; }

    virtual TPositionDataClass* GetBODPosition(const QString& key) const;
    // The start-of-day holding of a combined row: its start's long leg less the start's short
    // leg (the desk keeps the two apart, the other modes hold a net long leg).
    double GetBODNetQty(const TPositionDataClass* combined) const;
    virtual TPositionDataClass* GetTradePosition(const QString& key) const;
    virtual void SetAccount(const QString& accountId);
    virtual void SetBODPosition(const TPositionDataClass& row);
    virtual void SetTradePosition(const TPositionDataClass& row);
    virtual void AddTradeNoOrder(TzubTrade* trade) { AddTrade(trade, nullptr); }
    virtual void AddTrade(TzubTrade* trade, TzubOrder* order);
    virtual void AddExchOrder(TexchOrder* exchOrder);
    virtual void AddOrder(TzubOrder* order);
    virtual void RecalcPosition(const QString& key);
    virtual void BODPositionChanged(const QString& key) { Q_UNUSED(key); }
    virtual void RecalcTotals();
    virtual void ClearAll();

    // A trade copy the portfolio list made for this portfolio: freed once it is neither
    // stored nor parked here.
    void AdoptTrade(std::unique_ptr<TzubTrade> trade);
    bool OwnsTrade(const TzubTrade* trade) const { return m_owned.count(trade) > 0; }
    void ReleaseIfUnused(TzubTrade* trade);

    TPositionDataClass* GetPosition(const QString& key) const { return Positions.Get(key); }
    TAccount* GetAccount() const { return Account; }
    TzubOrder* FindOrder(const QString& orderNo, const QString& exchOrderNo) const;
    const TReplayIndex& ReplayIndex();
    bool IsDirty() {
        CheckPriceChanges();
        return Dirty;
    }
    // Dirtying by hand counts as a change of the records: that is how a row edited in place
    // is announced.
    void SetDirty(bool dirty) {
        Dirty = dirty;
        if (dirty)
            ++m_records;
    }
    // The count of changes to the portfolio's records (rows, orders, exchange orders, trades):
    // every change through the portfolio and every SetDirty(true), but not a price move.
    quint64 RecordStamp() const { return m_records; }
    void CheckPriceChanges();
    // Asks for what the dirty check reads: the portfolio's own figures, and the block of its
    // price items once the portfolio itself is in the cache (the block's address is read).
    void PrefetchDirtyCheck(bool items) const;
    double GetAvgBuyPrice(const QString& key);
    double GetAvgSellPrice(const QString& key);
    double GetAvgCostPrice(const QString& key);
    TPortfolioAmounts SumAmountsByCurrency(const QString& currency);
    double SumCurrencyCashFlow(const QString& currency);
    TPositionListClass* GetMasterPositionList();
    void OnCurrencyRatio();

    bool IsOwnUserOrder(const TzubOrder* order) const;
    static bool IsCCOGSell(const TzubOrder* order);
    bool IsTransferTrade(const TzubTrade* trade) const;
    bool IsTransferSource(const QString& source) const { return TransferSources.contains(source); }
    static bool CountsForPending(const TzubOrder* order);
    // 1 when the date is later than today, 0 today, -1 earlier. A date that is empty or not
    // "yyyy/mm/dd" counts as not yet reached (1), and is logged.
    static int CompareDateToToday(const QString& text);

    double TotalBuyAmount = 0, TotalSellAmount = 0, TotalPendingBuyAmount = 0;
    double TotalPendingSellAmount = 0, TotalCcyBuyAmount = 0, TotalCcySellAmount = 0;
    // The last RecalcTotals counted an amount whose currency has no rate yet.
    bool TotalsRateMissing = false;
    double CcyOrderSellTotal = 0, CcyOrderBuyTotal = 0;
    TKeyedList<TzubTrade, TzubTrade*> Trades;
    // "time=trade number", kept sorted: the trades in time order.
    QStringList TradeTimeIndex;
    TKeyedList<TexchOrder, TexchOrder*> ExchOrders;
    TKeyedList<TzubOrder, TzubOrder*> Orders;
    TKeyedList<TzubOrder> Snapshots;
    TKeyedList<TzubTrade, TzubTrade*> ParkedTrades;
    TKeyedList<TexchOrder, TexchOrder*> ParkedExchOrders;
    std::function<void(TPortfolioClass* portfolio, TPositionDataClass* row)> OnChange;
    TAccount* Account = nullptr;
    // The distinct price items the rows of the three lists read, in one block: the refresh
    // pass asks them whether a price moved instead of visiting every row (the rows lie apart
    // on the heap, the items are few and shared by every account). They hold while the
    // records, the three lists and every row's price item are as when they were taken.
    struct PriceItems {
        std::vector<const TPriceClass*> at;
        bool taken = false;
        quint64 records = 0, bod = 0, today = 0, combined = 0, items = 0;
    };
    // What a refresh pass reads of every portfolio lies together, from the account to the
    // price items: the pass reaches each portfolio cold, and these lines are asked for at once.
    QString AccountID;
    // Whether a record names this account: the servers compare account ids without regard to
    // case (an order of "demo" is DEMO's), so its holdings go where its cash went.
    bool IsOwnAccount(const QString& account) const {
        return account.compare(AccountID, Qt::CaseInsensitive) == 0;
    }
    TPositionListClass Positions, BODPositions, TradePositions;
    bool Dirty = false;

private:
    static quint64 s_refreshPass;
    quint64 m_records = 0;
    PriceItems m_priceItems;

public:
    std::unique_ptr<TPositionListClass> MasterPositions;
    QStringList TransferSources{QStringLiteral("S")};
    std::unique_ptr<TPositionListClass> UnavailableStocks;
    bool SuppressExchOrderCallback = false;
    bool BODReloadPending = false;
    std::unique_ptr<TKeyedList<TLoanContractData>> LoanContracts;
    bool CalcTotals = false;

protected:
    TPositionDataClass* todayRow(const QString& key, bool isCurrency, const QString& symbol);
    void changed(TPositionDataClass* row);

private:
    void ProcessOrder(TzubOrder* order);
    bool counts(const TzubOrder& order, bool instrument, bool firstSight) const;
    void contribute(const TzubOrder& order, TPositionDataClass* row, double sign);
    void applyGTCCash(const TzubOrder& order, TPositionDataClass* row, double sign);
    void applyGTCQty(const TzubOrder& order, TPositionDataClass* row, double sign);
    void applyTrade(const TzubTrade& trade, const TzubOrder* order, TPositionDataClass* row,
                    double sign);
    void indexTrade(const TzubTrade* trade);
    void unindexTrade(const TzubTrade* trade);
    void replayParkedTrades(const std::function<bool(TzubTrade*)>& ready);
    // A trade whose exchange order or order has not come (it may never come: an order placed
    // elsewhere for the account) still moves the position, on its own fields, so the
    // positions agree with the trade list. What it added is kept and taken back once its
    // order comes and it is counted with it, or when it is cancelled.
    struct WaitingTrade {
        QString key, timeEntry;
        int side = -1, shortSell = 0;
        double qty = 0, amount = 0;
        bool applied = false;
    };
    void countWaitingTrade(TzubTrade* trade);
    void takeBackWaitingTrade(const QString& tradeNo);
    QHash<QString, WaitingTrade> m_waitingTrades;
    TPortfolioAmounts sumAmounts(const QString* currency);

    std::unordered_map<const TzubTrade*, std::unique_ptr<TzubTrade>> m_owned;
    TReplayIndex m_replay;
    bool m_replayValid = false;
    TNotifyHandle m_ratioHandle;
    bool priceItemsHold() const;
    void takePriceItems();
};

// Moves the leg of a row's holding that one fill (q signed) moves: the long or the short one.
void MoveHoldingLeg(TPositionDataClass* row, int side, int shortSellType, double q);
// Applies one fill (q and a signed) or one zero-price fill to a row.
void ApplyTradeToPosition(TPositionDataClass* row, int side, bool ownUser, int shortSellType,
                          bool ccogSell, int openClose, double q, double a);
void ApplyZeroPriceTrade(TPositionDataClass* row, int side, bool ownUser, int openClose, double q);
