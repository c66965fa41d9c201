/*
 * Keeps a day's fills as three nested levels of rows and recomputes a row's sums from the fills it
 * holds. Apply finds or makes the total, BCAN and price row of a fill, adds or removes the fill in
 * each, then drops rows left empty. The three maps are tied together by the key strings, so a key
 * must be built the same way for storing and for lookup. The tree owns its rows: pointers from the
 * read methods end when Apply empties that row or Clear runs.
 */
#include "TradeSummaryData.h"

#include "zubOrder.h"

#include <cmath>

// Taking the last fill's price as the average works because a price row holds fills of one price
// only.
void TTradeDetailData::Recalc() {
    ResetTotals();
    for (const TTradeSummaryFill& fill : std::as_const(Trades)) {
        AvgPrice = fill.Price;
        Quantity += fill.Qty;
        Amount += fill.Price * fill.Qty * fill.ContractSize;
    }
}

void TTradeSummaryData::Recalc() {
    ResetTotals();
    double points = 0;
    for (const TTradeSummaryFill& fill : std::as_const(Trades)) {
        Quantity += fill.Qty;
        points += fill.Price * fill.Qty;
        Amount += fill.Price * fill.Qty * fill.ContractSize;
    }
    // The average is a price: the contract size stays out of it.
    AvgPrice = Quantity != 0 ? points / Quantity : 0;
}

QString TTradeSummaryTree::TotalKey(int side, const QString& symbol) {
    return QString::number(side) + QLatin1Char('#') + symbol;
}

QString TTradeSummaryTree::BCANKey(const QString& symbol, int side, const QString& bcan) {
    return symbol + QLatin1Char('#') + QString::number(side) + QLatin1Char('#') + bcan;
}

QString TTradeSummaryTree::PriceKey(const QString& symbol, int side, const QString& bcan,
                                    double price) {
    return BCANKey(symbol, side, bcan) + QLatin1Char('#') + QString::number(price, 'g', 15);
}

QString TTradeSummaryTree::Apply(const TTradeSummaryFill& fill) {
    const QString totalKey = TotalKey(fill.Side, fill.Symbol);
    const QString bcanKey = BCANKey(fill.Symbol, fill.Side, fill.BCAN);
    auto total = m_totals.find(totalKey);
    // A take-back for a trade not counted here stops before any row is made, so the code below can
    // rely on the trade's rows being there.
    if (!fill.Completed) {
        if (total == m_totals.end() || !total->second->Trades.contains(fill.TradeNo))
            return {};
    } else if (total == m_totals.end()) {
        auto made = std::make_unique<TTradeSummaryTotalData>();
        made->Account = fill.Account;
        made->Symbol = fill.Symbol;
        made->Side = fill.Side;
        // The total takes the BCAN of the fill that made it, though fills of other BCANs may join
        // the row later.
        made->BCAN = fill.BCAN;
        made->Level = 1;
        made->Key = totalKey;
        total = m_totals.emplace(totalKey, std::move(made)).first;
    }
    // A trade that moved to another price or BCAN leaves its old rows first.
    const auto update = [&](TTradeDetailData& row) {
        // Inserting by trade number replaces an earlier copy, so a repeated trade is not summed
        // twice.
        if (fill.Completed)
            row.Trades.insert(fill.TradeNo, fill);
        else
            row.Trades.remove(fill.TradeNo);
        row.Recalc();
    };
    // The stored fill, not the new one, knows which old rows to leave. If a trade goes from price
    // 10 to 10.5, the first inner call removes it at 10 and the second enters it at 10.5. A
    // take-back that arrives with another price needs the first step only.
    if (total->second->Trades.contains(fill.TradeNo)) {
        const TTradeSummaryFill old = total->second->Trades.value(fill.TradeNo);
        if (old.BCAN != fill.BCAN || old.Price != fill.Price) {
            TTradeSummaryFill gone = old;
            gone.Completed = false;
            Apply(gone);
            if (!fill.Completed)
                return totalKey;
            // The removal may have erased the total, which leaves the iterator invalid; a new call
            // looks everything up again.
            return Apply(fill);
        }
    }
    update(*total->second);

    auto& bcans = m_bcans[totalKey];
    auto bcan = bcans.find(fill.BCAN);
    if (bcan == bcans.end()) {
        auto made = std::make_unique<TTradeSummaryData>();
        made->Account = fill.Account;
        made->Symbol = fill.Symbol;
        made->Side = fill.Side;
        made->BCAN = fill.BCAN;
        made->Level = 2;
        made->Key = bcanKey;
        bcan = bcans.emplace(fill.BCAN, std::move(made)).first;
    }
    update(*bcan->second);

    auto& prices = m_prices[bcanKey];
    auto price = prices.find(fill.Price);
    if (price == prices.end()) {
        auto made = std::make_unique<TTradeDetailData>();
        made->Symbol = fill.Symbol;
        made->Side = fill.Side;
        made->BCAN = fill.BCAN;
        made->Level = 3;
        made->Key = PriceKey(fill.Symbol, fill.Side, fill.BCAN, fill.Price);
        price = prices.emplace(fill.Price, std::move(made)).first;
    }
    update(*price->second);

    // Empty rows go from the bottom up. The price row must be erased before its whole map, because
    // prices refers into m_prices.
    if (price->second->Trades.isEmpty())
        prices.erase(price);
    if (bcan->second->Trades.isEmpty()) {
        m_prices.erase(bcanKey);
        bcans.erase(bcan);
    }
    if (total->second->Trades.isEmpty()) {
        m_bcans.erase(totalKey);
        m_totals.erase(total);
    }
    return totalKey;
}

void TTradeSummaryTree::Clear() {
    m_prices.clear();
    m_bcans.clear();
    m_totals.clear();
}

QList<TTradeSummaryTotalData*> TTradeSummaryTree::Totals() const {
    QList<TTradeSummaryTotalData*> rows;
    for (const auto& [key, row] : m_totals)
        rows << row.get();
    return rows;
}

TTradeSummaryTotalData* TTradeSummaryTree::Total(const QString& key) const {
    const auto it = m_totals.find(key);
    return it == m_totals.end() ? nullptr : it->second.get();
}

QList<TTradeSummaryData*> TTradeSummaryTree::BCANsOf(const QString& totalKey) const {
    QList<TTradeSummaryData*> rows;
    const auto it = m_bcans.find(totalKey);
    if (it != m_bcans.end())
        for (const auto& [bcan, row] : it->second)
            rows << row.get();
    return rows;
}

QList<TTradeDetailData*> TTradeSummaryTree::PricesOf(const QString& bcanKey) const {
    QList<TTradeDetailData*> rows;
    const auto it = m_prices.find(bcanKey);
    if (it != m_prices.end())
        for (const auto& [price, row] : it->second)
            rows << row.get();
    return rows;
}

bool IsTradeSummaryExcludedOrder(const TzubOrder& order, bool currencySymbol) {
    if (order.flags2 & 0x3)
        return true;
    if (order.orderSource == QLatin1String("S") && currencySymbol)
        return true;
    // Quantity 1 at price 5 is left out, and so is quantity 10 at price 0; quantity 1 at price 0
    // and quantity 10 at price 5 both stay in.
    if ((order.instruction & 0x8000) && (order.side == 0 || order.side == 1)) {
        const bool unitQty = std::fabs(order.qty - 1) < 1e-8;
        const bool zeroPrice = std::fabs(order.price) < 1e-8;
        return unitQty != zeroPrice;
    }
    return false;
}
