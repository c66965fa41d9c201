#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TAttrObject;
class TFrRapidTrade;
class TSpreadTable;
class TzubOrder;

// One price level of the ladder model.
struct TPriceObject {
    QString PriceText;
    double Price = 0;
    double Qty = 0;
    double OwnBuyQueued = 0;
    double OwnSellQueued = 0;
    double OwnBuyUnqueued = 0;
    double OwnSellUnqueued = 0;
    quint8 Kind = 0;
    bool Crossed = false;
    double OrderBidQty = 0;
    double OrderAskQty = 0;
    double DepthBidQty = 0;
    double DepthAskQty = 0;
    bool InDepth = false;
};

// The levels of one symbol's ladder, kept in rising price order: the five best bids and asks
// of the price item, the whole queue of the order-depth item, and a run of tick prices from
// the tick table round the market so there is a row to click where nobody quotes. Each level
// knows the user's own working quantity at its price. Updates change the model only; the
// owner hands it to the grid on its refresh timer.
class TLadderDepthModel {
public:
    TLadderDepthModel();
    ~TLadderDepthModel();

    // --- settings and sources ---
    int InitDepthCounter = 200;
    bool ShowAllTicks = true;
    // The loaded tick table of the symbol, or nullptr (no tick levels then).
    const TSpreadTable* Spread = nullptr;
    // Every order of the order list, for the recount of own orders.
    std::function<void(const std::function<void(TzubOrder*)>&)> ForEachOrder;
    // Whether an order is one of the view's own (account, order symbol, not ignored).
    std::function<bool(const TzubOrder&)> IsOwnOrder;
    // Lines of inconsistent data (level 2 of the log); tests catch them.
    std::function<void(const QString&)> OnLog;
    QString Symbol;

    // --- updates ---
    void ResetRanges();
    // A new symbol: ranges forgotten, every level freed, the flags cleared.
    void Reset();
    void InitSampleOneListData(double reference);
    void OnPriceDepthData(const TAttrObject& item);
    // False when an entry's quantity was no whole number: that entry was skipped.
    bool OnOrderDepthData(const TAttrObject& item);
    void HandleAddNewSpread(int direction, double edgePrice);
    void OnShowAllTicksChange(bool value);
    void SetObjectPendQueueQtyForOneList();
    void UpdateObjectPendQueueQtyForOneList(TzubOrder* order);
    void DropOwnOrders();
    void UIRefreshForOneList(TFrRapidTrade& grid);

    // --- state ---
    int Count() const { return int(m_levels.size()); }
    const TPriceObject* Level(int index) const;
    const TPriceObject* Find(double price) const;
    int IndexOf(double price) const;

    double BestBid = -1, BestAsk = -1, LowBid = -1, HighAsk = -1;
    double OrderLowBid = -1, OrderHighAsk = -1, OrderBestBid = -1, OrderBestAsk = -1;
    double BidEdge = -1, AskEdge = -1;
    double High = 0, Low = 0, PrevClose = 0;
    bool LevelsBuilt = false, PriceDepthSeen = false, OrderDepthSeen = false;
    bool OwnOrdersDirty = true, RefreshPending = false;

    static QString myFormatFloat(double price);
    // 1 when b is above a by more than the tolerance, -1 when below, else 0. Inline: the
    // reconcile of every update compares each level's price several times.
    static int myCompareFloat(double a, double b) {
        constexpr double kTolerance = 1e-6;
        return b - a > kTolerance ? 1 : (b - a < -kTolerance ? -1 : 0);
    }

private:
    TPriceObject* levelAt(double price, bool create);
    void reconcile();
    void addOwn(const TzubOrder& order);
    void recountOwn();

    std::vector<std::unique_ptr<TPriceObject>> m_levels;
    QHash<QString, TzubOrder*> m_ownOrders;
    size_t m_hint = 0;
};
