#pragma once

#include <QString>

#include <optional>
#include <vector>

// One band of a tick ladder: prices up to Bound move in steps of Tick.
struct TSpreadBand {
    double Bound = 0;
    double Tick = 0;
};

// One tick ladder ("0.25,0.001,0.5,0.005,...": bound and tick pairs): which tick applies at
// a price, whether a price lies on the grid, the nearest valid prices, the price a number
// of ticks away and the decimals a price needs. The last band always reaches ten million.
// A ladder with a field that is no number is invalid: it validates no price and moves none,
// so a ticket never offers a price from a ladder it could not read.
class TSpreadTable {
public:
    static constexpr double kLastBound = 10000000.0;

    explicit TSpreadTable(const QString& tableId = QString());
    static TSpreadTable CreateWithTable(const QString& tableId, const QString& bandText);

    // Parses the text in place; clears IsInvalid and the cached precision first.
    void LoadTable(const QString& bandText);

    static double CorrectError(double price);
    int SearchPriceIndex(double price) const;
    double GetDownSpread(double price) const;
    double GetUpSpread(double price) const;
    bool ValidatePrice(double price) const;
    double GetNearestDownPrice(double price) const;
    double GetNearestUpPrice(double price) const;
    // Moved by a signed number of ticks; a move down stops at the lowest price above zero.
    // Raises rt::Exception when the ladder has a tick of zero on the way.
    double GetNextPrice(int ticks, double price) const;
    // The one-pass move; nothing when its arithmetic fails (a tick of zero, an overflow).
    std::optional<double> CalcNextPrice(int ticks, double price) const;
    // One tick at a time, the fallback of GetNextPrice.
    double StepNextPrice(int ticks, double price) const;
    int GetPrecision() const;
    int GetPrecisionAt(double price) const;

    // Decimals of a tick: 0.005 -> 3, 0.25 -> 2, 1 -> 0, 2.5 -> 1.
    static int TickDecimals(double tick);

    std::vector<TSpreadBand> Bands;
    int BandCount = 0;
    bool IsInvalid = false;
    int ItemState = 0;
    QString TableId;

private:
    // The lowest grid price above zero.
    double lowestPrice() const;
    mutable int m_cachedPrecision = -1;
};
