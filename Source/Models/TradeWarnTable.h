#pragma once

#include <vector>

// One band of order values that need a confirmation.
struct TTradeWarnBand {
    double PriceFrom = 0, PriceTo = 0, AmountFrom = 0, AmountTo = 0;
};

// The price and amount bands that decide whether an order asks for a confirmation before
// it goes out. The dealing desk reads the table TradeWarn; without bands every order asks.
class TTradeWarnTable {
public:
    // Reads the table TradeWarn of the order database (DB-Mode).
    TTradeWarnTable();
    virtual ~TTradeWarnTable() = default;

    // The installed table; a database-read one is made on first use when none was.
    static TTradeWarnTable& GetInstance();
    // Installs a table the caller keeps alive (nullptr: back to the one made on first use).
    static void SetInstance(TTradeWarnTable* table);
    static void ResetInstance();

    // True when the order needs a confirmation: no bands at all, or a band whose price
    // range holds the price and whose amount-to the order's amount reaches.
    bool IsWarning(double price, double quantity) const;

    std::vector<TTradeWarnBand> Bands;
    int BandCount() const { return int(Bands.size()); }

protected:
    struct NoLoad {};
    explicit TTradeWarnTable(NoLoad) {}
};

// i-Mode and AE-Mode: no bands, so every order asks.
class TiTradeWarnTable : public TTradeWarnTable {
public:
    TiTradeWarnTable() : TTradeWarnTable(NoLoad{}) {}
};
