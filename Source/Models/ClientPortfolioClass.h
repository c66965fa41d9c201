#pragma once

#include "PortfolioClass.h"

// An account portfolio that also keeps the logged-in user's own share of the day: the fills
// of orders this user entered and, for accounts the user owns, of internet orders and
// zero-price transfers; beside them a copy of each BOD row.
class TClientPortfolioClass : public TPortfolioClass {
public:
    TClientPortfolioClass() : TPortfolioClass(true) {}

    void AddTrade(TzubTrade* trade, TzubOrder* order) override;
    void AddExchOrder(TexchOrder* exchOrder) override;
    void AddOrder(TzubOrder* order) override;
    void BODPositionChanged(const QString& key) override;
    void ClearAll() override;

    bool IsClientOrder(const TzubOrder* order) const;
    void ReplayClientTrades(const TzubOrder* order);
    void ApplyClientTrade(const TzubOrder* order, const TzubTrade* trade);

    // Copies of trades whose order the order list does not know yet, by trade number.
    TKeyedList<TzubTrade> ParkedClientTrades;
    // The version of each trade number last applied to the client rows.
    TKeyedList<TzubTrade> ClientTrades;
    TPositionListClass ClientPositions;
    TPositionListClass ClientBODPositions;

private:
    TPositionDataClass* clientRow(const QString& key, bool isCurrency, const QString& symbol);
    void move(const TzubOrder* order, const TzubTrade& trade, double sign);
};
