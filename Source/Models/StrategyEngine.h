#pragma once

// Watching a strategy against the market: prices of its orders from numbers or formulas,
// whether each order can trade against the opposite best price and depth, the OAO and OCO
// rules over the tree, and the group marks its orders carry to the order server.

#include "StrategyModel.h"

#include <QList>

#include <functional>
#include <map>

class TAttrObject;
class TsubItem;
class TSpreadTable;

namespace strategy {

// One strategy under watch: its own copies of the tree and of the orders.
class TStrategyOrderInfo {
public:
    TStrategyOrderInfo();
    TStrategyOrderInfo(const TStrategyOrderInfo&) = delete;
    TStrategyOrderInfo& operator=(const TStrategyOrderInfo&) = delete;

    // Copies a saved tree and keys its orders.
    void TakeTree(const TStrategyInfo& info);
    TStrategyGroupInfo* group(const QString& key) const;
    TGroupOrderInfo* order(const QString& key) const;
    // Every order of the tree, in tree order (owned by the groups).
    const QList<TGroupOrderInfo*>& orders() const;

    QString key, strategyName, strategyInfoText;
    std::unique_ptr<TStrategyGroupInfo> rootGroup;
    QList<TStrategyGroupInfo*> groupList;
    QList<TGroupOrderInfo*> sendList;
    int status = -1;
    bool detailChanged = false;
    QString groupId;
    bool priceChangedWhileSent = false;

private:
    mutable QList<TGroupOrderInfo*> m_orders;
    mutable const TStrategyGroupInfo* m_ordersOf = nullptr;
    mutable qsizetype m_groupCount = -1;
};

struct TEngineSettings {
    bool bestTrigger = false;     // push the trigger order's variable past the best price
    int maxLoop = -1;             // extra ticks the search may try; -1 none set
    QStringList bySpread, byField;  // exchanges whose depth is priced by ticks / by fields
    int precision = 6;            // decimals of the distance in remarks
    bool logPerformance = false;  // measuring lines around every evaluation and send
};

// What one evaluation found.
struct TOutcome {
    bool holds = false;
    QString remark;   // why it does not hold yet ("00005: 0.05", "00005 qty can not fill!")
    QString missing;  // a variable without a value
    QString error;    // a formula that cannot be evaluated
};

class TStrategyEngine {
public:
    // The live item of a symbol (nullptr when none); ready when its state is 1 or 3.
    std::function<TsubItem*(const QString& symbol)> itemOf;
    // The tick table of an id, nullptr when not loaded.
    std::function<TSpreadTable*(const QString& id)> spreadOf;
    TEngineSettings settings;

    static bool IsReady(const TsubItem* item);
    // One price update evaluated against many strategies: the item's figures are read once
    // between these two calls (nested calls count).
    void BeginUpdate();
    void EndUpdate();

    // The condition of the strategy seen from an update of one symbol: fills sendList with
    // the orders to send at the prices they go at.
    TOutcome Evaluate(TStrategyOrderInfo& so, const QString& symbol);

    bool validatePrice(TStrategyOrderInfo& so, TStrategyGroupInfo* g, int tick, TOutcome& out);
    bool validatePriceByBestTrigger(TStrategyOrderInfo& so, TStrategyGroupInfo* g, TOutcome& out);
    bool validateChildOrderPrice(TStrategyOrderInfo& so, TStrategyGroupInfo* g, TOutcome& out);
    bool getParameterValue(TGroupOrderInfo& o, const TsubItem* item, int tick);
    bool AdjustPrice(const TGroupOrderInfo& o, double& price, bool useBest, const TsubItem* item);
    // Every variable defined by exactly one order and used below an OAO group outside the
    // branch of the order that uses it.
    static bool checkParameterIsValid(const TStrategyOrderInfo& so);
    static bool validFormula(const QString& formula, QString& errorText);

    // "00005: 0.05": the distance a price still has to move, at the engine's precision.
    QString distanceText(double d) const;

private:
    void measure(const char* what) const;
    int m_updates = 0;
    double factorOf(const TAttrObject* item) const;
    double roundToSpread(int side, double price, const TAttrObject* item) const;
};

// An order of a group about to go out, with the mark of its group.
struct TGroupMarkedOrder {
    TGroupOrderInfo* order = nullptr;
    QString mark;  // "OAO:OAOGroup=<id>,SEQ=n" and the like
};

// A new group id: 32 hexadecimal digits.
QString GetGroupId();
// The orders of a fixed-price strategy with their marks: each group draws its own id, a
// child's mark follows its parent's.
QList<TGroupMarkedOrder> DirectSendList(const TStrategyGroupInfo& top,
                                   const std::function<QString()>& nextId = GetGroupId);
// The orders a triggered evaluation chose, all in one group; the first order goes first.
QList<TGroupMarkedOrder> TriggeredSendList(const TStrategyOrderInfo& so, const QString& groupId,
                                      bool bestTrigger);
// The group id and sequence number of an order's mark; false without a group id.
bool ParseGroupMark(const QString& algoCommand, QString& groupId, int& sequence);

}  // namespace strategy
