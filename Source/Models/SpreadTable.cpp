/*
 * Parses a tick ladder and answers questions about prices on it. Nearly everything starts from
 * SearchPriceIndex, which picks the band a price falls in. GetNextPrice first tries CalcNextPrice,
 * which crosses whole bands at a time, falls back to StepNextPrice when that gives no result, and
 * finally holds downward moves at the lowest price. Examples below use the ladder
 * "0.25,0.001,0.5,0.005,1,0.01".
 */
#include "SpreadTable.h"

#include "Formatter.h"
#include "rtGroupedFixed.h"

#include "rtException.h"
#include "rtSysUtils.h"

#include <cmath>

namespace {

// An absolute slack, applied both to prices and to counts of ticks.
constexpr double kTiny = 1e-7;

double wholeTicks(double a, double b, double tick) {
    // The slack saves a tick lost to rounding: 0.3 - 0.1 over 0.1 comes out just under 2 and would
    // be cut to 1.
    return std::trunc(std::fabs(a - b) / tick + kTiny);
}

double gridTicks(double price, double tick) {
    // Counts ticks from zero, cutting towards zero, so the slack takes the sign of the price:
    // 0.258 at 0.005 gives 51, -0.012 gives -2.
    return std::trunc(price < -kTiny ? price / tick - kTiny : price / tick + kTiny);
}

bool offGrid(double price, double tick) {
    if (std::fabs(price) <= kTiny)
        return false;
    return std::fabs(gridTicks(price, tick) * tick - price) > kTiny;
}

bool usable(double tick) {
    // Checked before dividing by a tick: zero, negative, infinite and NaN values all fail.
    return std::isfinite(tick) && tick > 0;
}

}  // namespace

TSpreadTable::TSpreadTable(const QString& tableId) : TableId(tableId) {}

TSpreadTable TSpreadTable::CreateWithTable(const QString& tableId, const QString& bandText) {
    TSpreadTable table(tableId);
    table.LoadTable(bandText);
    return table;
}

void TSpreadTable::LoadTable(const QString& bandText) {
    IsInvalid = false;
    // A new ladder may start with another tick: the old precision would be wrong.
    m_cachedPrecision = -1;
    const QStringList fields = bandText.split(u',');
    // A field without a partner is dropped: "0.25,0.001,0.5" has three fields and makes one band.
    BandCount = bandText.isEmpty() ? 0 : int(fields.size() / 2);
    Bands.assign(size_t(BandCount), TSpreadBand{});
    for (int k = 0; k < BandCount; ++k) {
        double bound = 0, tick = 0;
        // One unreadable field marks the whole ladder invalid, but the remaining bands are still
        // filled in.
        if (!rt::TryStrToFloat(fields[2 * k], bound) || !rt::TryStrToFloat(fields[2 * k + 1], tick))
            IsInvalid = true;
        Bands[size_t(k)] = {bound, tick};
    }
    if (BandCount > 0)
        Bands.back().Bound = kLastBound;
}

double TSpreadTable::CorrectError(double price) {
    // Rounds to six decimals, which turns 0.30000000000000004 back into 0.3.
    return rt::RoundHalfEven(price * 1000000.0) / 1000000.0;
}

int TSpreadTable::SearchPriceIndex(double price) const {
    if (BandCount == 0)
        return -1;
    for (int i = 0; i < BandCount; ++i)
        if (price - Bands[size_t(i)].Bound <= kTiny)
            return i;
    return BandCount - 1;
}

double TSpreadTable::GetDownSpread(double price) const {
    const int i = SearchPriceIndex(price);
    return i < 0 ? 1 : Bands[size_t(i)].Tick;
}

double TSpreadTable::GetUpSpread(double price) const {
    const int i = SearchPriceIndex(price);
    if (i < 0)
        return 1;
    // Going up from a bound already takes the next band's tick: at 0.25 the step up is 0.005 while
    // the step down is 0.001. The comparison is exact, so a price carrying rounding noise misses
    // it.
    if (price == Bands[size_t(i)].Bound && i + 1 < BandCount)
        return Bands[size_t(i) + 1].Tick;
    return Bands[size_t(i)].Tick;
}

bool TSpreadTable::ValidatePrice(double price) const {
    if (IsInvalid)
        return false;
    const int i = SearchPriceIndex(price);
    if (i < 0)
        return true;
    const TSpreadBand& band = Bands[size_t(i)];
    if (!usable(band.Tick))
        return false;
    // The grid is counted back from the band's upper bound. 0.253 lies 49.4 ticks below 0.5 and
    // fails, 0.255 lies 49 below and passes. Noise can leave q just above or just below a whole
    // number, hence both tests.
    const double q = (band.Bound - price) / band.Tick;
    return q - std::floor(q) < kTiny || std::ceil(q) - q < kTiny;
}

double TSpreadTable::GetNearestDownPrice(double price) const {
    if (IsInvalid || ValidatePrice(price))
        return price;
    return CorrectError(GetNextPrice(-1, price));
}

double TSpreadTable::GetNearestUpPrice(double price) const {
    if (IsInvalid || ValidatePrice(price))
        return price;
    return CorrectError(GetNextPrice(+1, price));
}

double TSpreadTable::lowestPrice() const {
    const TSpreadBand& first = Bands.front();
    if (!usable(first.Tick))
        return first.Tick;
    // The slack keeps a bound that is a whole number of ticks from reaching zero: 0.25 over 0.001
    // gives 249 steps and so 0.001, not 250 and 0.
    const double steps = std::floor(first.Bound / first.Tick - kTiny);
    return first.Bound - steps * first.Tick;
}

std::optional<double> TSpreadTable::CalcNextPrice(int ticks, double price) const {
    if (BandCount == 0)
        return price + ticks;
    const auto tickAt = [this](int i) { return Bands[size_t(i)].Tick; };
    const auto boundAt = [this](int i) { return Bands[size_t(i)].Bound; };
    const int i = SearchPriceIndex(price);
    double result = 0;
    if (ticks < 0) {
        double k = -double(ticks);
        if (!usable(tickAt(i)))
            return std::nullopt;
        // Whole ticks down to the band's lower bound; the first band has none to cross. Moving -3
        // from 0.26 uses 2 ticks to reach 0.25 and the third at 0.001, giving 0.249.
        double c = i > 0 ? wholeTicks(price, boundAt(i - 1), tickAt(i)) : 0;
        if (i > 0 && c < k) {
            k -= c;
            int cur = i - 1;
            while (cur > 0) {
                if (!usable(tickAt(cur)))
                    return std::nullopt;
                c = wholeTicks(boundAt(cur), boundAt(cur - 1), tickAt(cur));
                if (c > k)
                    break;
                k -= c;
                --cur;
            }
            if (!usable(tickAt(cur)))
                return std::nullopt;
            // The first band has no floor here, so the result can drop below zero; GetNextPrice
            // corrects that.
            result = boundAt(cur) - k * tickAt(cur);
        } else {
            const double t = tickAt(i);
            double p = price;
            // An off-grid price is first raised to the grid, so the first tick down ends just
            // below it: 0.258 becomes 0.26, then 0.255.
            if (offGrid(p, t))
                p = (gridTicks(p, t) + 1) * t;
            result = p - k * t;
        }
    } else {
        double k = ticks;
        const double t = tickAt(i);
        if (!usable(t))
            return std::nullopt;
        // The last band has nothing above it to cross, so its count is not used and the whole move
        // stays in it.
        const double c = i == BandCount - 1 ? 0 : wholeTicks(price, boundAt(i), t);
        if (i == BandCount - 1 || c >= k) {
            result = gridTicks(price, t) * t + k * t;
        } else {
            k -= c;
            int cur = i;
            bool placed = false;
            while (cur + 1 < BandCount) {
                const int nxt = cur + 1;
                if (!usable(tickAt(nxt)))
                    return std::nullopt;
                // Moving +3 from 0.249 spends 1 tick reaching 0.25; the other 2 fit in the 50
                // ticks of the next band and give 0.26.
                const double inBand = wholeTicks(boundAt(nxt), boundAt(cur), tickAt(nxt));
                if (inBand >= k) {
                    result = boundAt(cur) + k * tickAt(nxt);
                    placed = true;
                    break;
                }
                k -= inBand;
                cur = nxt;
            }
            if (!placed)
                result = boundAt(BandCount - 1) + k * tickAt(BandCount - 1);
        }
    }
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

double TSpreadTable::StepNextPrice(int ticks, double price) const {
    double p = price;
    while (ticks != 0) {
        double step = 0;
        if (ValidatePrice(p)) {
            step = ticks > 0 ? GetUpSpread(p) : GetDownSpread(p);
        } else {
            const int d = SearchPriceIndex(p);
            const TSpreadBand& band = Bands[size_t(d)];
            if (!usable(band.Tick))
                throw rt::Exception(QStringLiteral("Invalid tick size in table %1").arg(TableId));
            // From off the grid, one tick goes to the neighbouring grid price. For 0.253 e is 50,
            // so up leads to 0.5 - 49 x 0.005 = 0.255 and down to 0.25.
            const double e = std::ceil((band.Bound - p) / band.Tick);
            step = ticks > 0 ? (band.Bound - (e - 1) * band.Tick) - p
                             : p - (band.Bound - e * band.Tick);
        }
        if (!usable(step))
            throw rt::Exception(QStringLiteral("Invalid tick size in table %1").arg(TableId));
        // Each step lands on the grid: without this, rounding noise piling up over many
        // steps would miss the exact band bounds where the tick changes.
        if (ticks > 0) {
            p = CorrectError(p + step);
            --ticks;
        } else {
            p = CorrectError(p - step);
            ++ticks;
        }
    }
    return p;
}

double TSpreadTable::GetNextPrice(int ticks, double price) const {
    if (ticks == 0 || IsInvalid)
        return price;
    // Without bands a tick counts as 1, as in GetUpSpread and GetDownSpread.
    if (BandCount == 0)
        return price + ticks;
    const std::optional<double> moved = CalcNextPrice(ticks, price);
    double result = moved ? *moved : StepNextPrice(ticks, price);
    if (ticks < 0) {
        // Prices stop at the lowest one a ladder allows; a price already below it stays.
        const double lowest = lowestPrice();
        // With a first tick of 0.001, moving -5 from 0.003 works out at -0.002 and returns 0.001.
        if (result < lowest - kTiny)
            result = price >= lowest - kTiny ? lowest : price;
    }
    return result;
}

int TSpreadTable::TickDecimals(double tick) {
    double whole = 0;
    const double frac = std::fabs(std::modf(tick, &whole));
    // Every price formatted with its ladder asks this: the grouped writer rounds as the mask
    // "#.#########" does and leaves no trailing zeros, without the mask engine's cost.
    return rt::GroupedFixedDecimals(frac, 9);
}

int TSpreadTable::GetPrecision() const {
    // Only LoadTable clears this value, so changing Bands directly would leave an old precision in
    // use. The -1 of an empty ladder is not kept.
    if (m_cachedPrecision >= 0)
        return m_cachedPrecision;
    if (BandCount == 0)
        return -1;
    m_cachedPrecision = TickDecimals(Bands.front().Tick);
    return m_cachedPrecision;
}

int TSpreadTable::GetPrecisionAt(double price) const {
    // Uses the band of this price, unlike GetPrecision, which looks at the first band only.
    const int i = SearchPriceIndex(price);
    return i < 0 ? -1 : TickDecimals(Bands[size_t(i)].Tick);
}
