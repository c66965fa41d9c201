#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <map>
#include <memory>

class TzubOrder;

// One fill as the trade summary counts it: the trade's number, quantity and price, with the
// account, symbol, side and BCAN of its order.
struct TTradeSummaryFill {
    QString TradeNo, Account, Symbol, BCAN;
    int Side = 0;
    double Qty = 0, Price = 0;
    // What one unit of the symbol is worth per point of its price (ContractSize): the fill's
    // amount in money is price x quantity x this; 0 while a contract's size is not known.
    double ContractSize = 1;
    // Only completed trades count; any other status takes the trade out again.
    bool Completed = true;
};

// One price row of the trade summary (level 3): the fills of one symbol, side, BCAN and price.
class TTradeDetailData {
public:
    virtual ~TTradeDetailData() = default;
    QString Account, Symbol;
    int Side = 0;
    double Quantity = 0, AvgPrice = 0, Amount = 0;
    QString BCAN;
    int Level = 3;
    QString Key;
    // The fills counted here by trade number: a repeated trade replaces its first arrival.
    QMap<QString, TTradeSummaryFill> Trades;

    void ResetTotals() { Quantity = AvgPrice = Amount = 0; }
    // Price row: its price, the summed quantity, price x quantity x contract size.
    virtual void Recalc();
};

// One BCAN row (level 2): quantity summed, amount summed over price x quantity x contract
// size, and the quantity-weighted average price; no average without quantity.
class TTradeSummaryData : public TTradeDetailData {
public:
    void Recalc() override;
};

// One symbol-and-side row (level 1), recalculated as a BCAN row.
class TTradeSummaryTotalData : public TTradeSummaryData {};

// The day's completed trades of one account as the summary's three levels: symbol and side,
// BCAN, price. A fill changes only the rows of its own symbol and side, so a live trade costs
// its own rows and not a rebuild.
class TTradeSummaryTree {
public:
    static QString TotalKey(int side, const QString& symbol);
    static QString BCANKey(const QString& symbol, int side, const QString& bcan);
    static QString PriceKey(const QString& symbol, int side, const QString& bcan, double price);

    // Adds a completed fill or takes back any other; returns the key of the symbol-and-side
    // row it changed (the row may be gone afterwards), empty when nothing changed.
    QString Apply(const TTradeSummaryFill& fill);
    void Clear();

    // Symbol-and-side rows by key (side before symbol), BCAN rows by BCAN, prices ascending.
    QList<TTradeSummaryTotalData*> Totals() const;
    TTradeSummaryTotalData* Total(const QString& key) const;
    QList<TTradeSummaryData*> BCANsOf(const QString& totalKey) const;
    QList<TTradeDetailData*> PricesOf(const QString& bcanKey) const;
    int Count() const { return int(m_totals.size()); }

private:
    std::map<QString, std::unique_ptr<TTradeSummaryTotalData>> m_totals;
    // BCAN rows under their total's key, price rows under their BCAN row's key.
    std::map<QString, std::map<QString, std::unique_ptr<TTradeSummaryData>>> m_bcans;
    std::map<QString, std::map<double, std::unique_ptr<TTradeDetailData>>> m_prices;
};

// Orders the trade summary leaves out: deposits and withdrawals (tag 490 bits 0 and 1), a
// settlement ("S") on a currency, and a placeholder buy or sell of the 0x8000 kind whose
// quantity is 1 or price 0 (exactly one of the two).
bool IsTradeSummaryExcludedOrder(const TzubOrder& order, bool currencySymbol);
