/*
 * Calculates the values that a chart's technical indicators draw from one store of price records.
 * CreateStockFunction builds an indicator by class name, and SetParam then sets its periods from a
 * text. An enumeration clears the ring, lets the class prepare its own state, and has the store
 * feed warm-up records followed by the records of the range to a handler, which hands out finished
 * values through deliver. The correlation function instead enumerates two stores itself and
 * calculates afterwards. The running state lives in the indicator object, so a new enumeration,
 * including the one GetFunctionRange starts, discards the state of the last.
 */
#include "StockFunction.h"

#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QHash>

#include <algorithm>
#include <cmath>

// ---- base -----------------------------------------------------------------------------

bool TStockFunction::GetFunctionRange(rt::TDateTime Start, rt::TDateTime End, double& maximum,
                                      double& minimum) {
    // A function with a fixed scale, such as RSI with 0 to 100, answers here without walking any
    // records; the result true tells the caller that the range is fixed.
    if (GetFixedRange(maximum, minimum))
        return true;
    // Cleared first, so that a range which yields no values reports 0 for both ends and not the
    // result of an earlier call.
    Maximum = Minimum = 0;
    // A complete enumeration runs just to find the range; it relies on the values reaching
    // FunctionRangeHandler, which keeps the extremes in Maximum and Minimum.
    EnumFunctionValue(Start, End, nullptr);
    maximum = Maximum;
    minimum = Minimum;
    return false;
}

// Index 1 starts the range from the value itself. If it were only widened from the initial 0,
// prices around 100 would get a minimum of 0. Indexes below 1 are ignored.
void TStockFunction::FunctionRangeHandler(rt::TDateTime, double Value, int Index, void*) {
    if (Index == 1) {
        Maximum = Minimum = Value;
    } else if (Index >= 2) {
        Maximum = std::max(Maximum, Value);
        Minimum = std::min(Minimum, Value);
    }
}

// Uses the price format of the store, so that labels show the decimals of its prices; without a
// store two decimals are used.
QString TStockFunction::storeFormat(double value) const {
    return rt::FormatFloat(Store ? Store->priceFormat : QStringLiteral("0.00"), value);
}

// Position is the slot written next, which in a full ring holds the oldest value. With a capacity
// of 3, a fourth push overwrites slot 0 and Count stays at 3. The buffer is therefore not in time
// order once it has wrapped.
void THistoricalRelatedFunction::PushValue(double v) {
    if (Capacity <= 0)
        return;
    Buffer[size_t(Position)] = v;
    if (Count < Capacity)
        ++Count;
    if (++Position >= Capacity)
        Position = 0;
}

// Value pushed k pushes before the latest one; k of 0 is the latest. With a capacity of 5 and
// Position 2, k = 0 reads slot 1 and k = 3 gives -2, which wraps to slot 3. After a reset, slots
// not yet written read 0, and callers use that 0 to tell that history is missing. k must stay
// below the capacity, or it wraps round to newer values.
double THistoricalRelatedFunction::GetFormerValue(int k) const {
    if (Capacity <= 0)
        return 0;
    int slot = Position - k - 1;
    while (slot < 0)
        slot += Capacity;
    return Buffer[size_t(slot % Capacity)];
}

// Growing does not move the stored values, so it belongs right after ResetArray, while Position is
// 0; growing a ring that has wrapped would put the new slots in the middle of its order.
void THistoricalRelatedFunction::SetBufferSize(int n) {
    if (n >= Capacity) {
        Buffer.resize(size_t(n), 0.0);
        Capacity = n;
    }
}

// Keeps the memory and the capacity. The zeros matter as well as the counters, because
// GetFormerValue can read slots that have not been written since the reset.
void THistoricalRelatedFunction::ResetArray() {
    std::fill(Buffer.begin(), Buffer.end(), 0.0);
    Count = 0;
    Position = 0;
}


namespace {

// The parameter items; empty when the text has not `count` items (or at least `count` when
// atLeast is set).
QStringList paramItems(const QString& text, int count, bool atLeast = false) {
    // An empty result stands for a wrong number of items, and the SetParam methods then keep their
    // present values. With atLeast, items beyond the count are accepted and left to the caller to
    // ignore.
    const QStringList items = rt::splitCommaText(text);
    if (atLeast ? items.size() < count : items.size() != count)
        return {};
    return items;
}

// Periods (and the other whole numbers of a parameter text) above this are taken as it: no
// history the chart holds is longer, and each period is a ring of that many values.
constexpr int kMaxPeriod = 100000;

// Text that is not a whole number becomes 0 and negative numbers pass unchanged; only the upper
// end is limited here. Periods below 1 are turned away later, when an enumeration starts.
int toInt(const QString& s) {
    return std::min(s.trimmed().toInt(), kMaxPeriod);
}

// The caption of curve i of three; empty for any other.
QString curveName(std::initializer_list<const char*> names, int i) {
    return i >= 0 && i < int(names.size()) ? QString::fromLatin1(names.begin()[i]) : QString();
}

// A ring of `size` slots for a period; false (no values) for a period below 1.
bool ringFor(THistoricalRelatedFunction& f, int period, int size) {
    if (period < 1)
        return false;
    // The size may exceed the period: a function that compares with the value N records back needs
    // N + 1 slots, because the latest value takes one.
    f.SetBufferSize(size);
    return true;
}

// Indicators over closes and over whole records: the enumeration calls RecordHandler.
class TCloseFunction : public THistoricalRelatedFunction {
public:
    using THistoricalRelatedFunction::THistoricalRelatedFunction;
    // Fixed order: clear the ring, let Reset size it and set the running state, then enumerate.
    // When Reset returns false nothing is delivered, which also keeps a period below 1 away from
    // the divisions in the handlers.
    void EnumFunctionValue(rt::TDateTime Start, rt::TDateTime End, void* Context) override {
        ResetArray();
        if (!Store || !Reset())
            return;
        Store->EnumClose(
            Start, End,
            [this](rt::TDateTime d, double c, int index, void* ctx) { RecordHandler(d, c, index, ctx); },
            Context, WarmUp());
    }

protected:
    // Prepares the state of a new enumeration; false when the parameters give nothing.
    virtual bool Reset() = 0;
    // How many records before the range are asked for. They reach RecordHandler with an index
    // below 1, and fewer may arrive when the history is short.
    virtual int WarmUp() const = 0;
    // Called for warm-up records too. An implementation updates its running state on those and
    // delivers nothing before index 1, the first record of the range.
    virtual void RecordHandler(rt::TDateTime d, double close, int index, void* ctx) = 0;
};

// The counterpart of TCloseFunction for indicators that need high, low or volume as well; the
// order of reset, preparation and enumeration is the same.
class TRecordFunction : public THistoricalRelatedFunction {
public:
    using THistoricalRelatedFunction::THistoricalRelatedFunction;
    void EnumFunctionValue(rt::TDateTime Start, rt::TDateTime End, void* Context) override {
        ResetArray();
        if (!Store || !Reset())
            return;
        Store->EnumRecord(
            Start, End,
            [this](rt::TDateTime d, double h, double l, double o, double c, qint64 v, int index,
                   void* ctx) { RecordHandler(d, h, l, o, c, v, index, ctx); },
            Context, WarmUp());
    }

protected:
    // As in TCloseFunction, returns false when the parameters allow no values, and must restore
    // all state that the handler carries from record to record.
    virtual bool Reset() = 0;
    virtual int WarmUp() const = 0;
    virtual void RecordHandler(rt::TDateTime d, double h, double l, double o, double c, qint64 v,
                               int index, void* ctx) = 0;
};

// A function of one period N.
template <class Base>
class TPeriodFunction : public Base {
public:
    TPeriodFunction(TStockData* store, int n) : Base(store), N(n) {}
    // The text must hold exactly one item, otherwise N stays as it was. A changed N takes effect
    // with the next enumeration, as Reset sizes the ring from it.
    void SetParam(const QString& text) override {
        Base::SetParam(text);
        const QStringList items = paramItems(text, 1);
        if (!items.isEmpty())
            N = toInt(items[0]);
    }
    int N;
};

// ---- moving average, momentum, rate of change, Bollinger ------------------------------

class TMovingAverageFunction : public TPeriodFunction<TCloseFunction> {
public:
    explicit TMovingAverageFunction(TStockData* s) : TPeriodFunction(s, 10) {}

protected:
    bool Reset() override { return ringFor(*this, N, N); }
    // With N closes ahead of the range, the average at the first record of the range already rests
    // on a filled ring.
    int WarmUp() const override { return N; }
    void RecordHandler(rt::TDateTime d, double c, int index, void* ctx) override {
        PushValue(c);
        // While history is short, the sum is divided by the number of closes held, so the curve
        // begins with a shorter average and not with one pulled towards 0.
        if (index >= 1)
            deliver(index, ctx, ringSum() / Count, d);
    }
};

class TMomentumFunction : public TPeriodFunction<TCloseFunction> {
public:
    explicit TMomentumFunction(TStockData* s) : TPeriodFunction(s, 20) {}

protected:
    // One slot more than the period: the current close is pushed before the close N records back
    // is read, and a ring of N slots would already have overwritten that one.
    bool Reset() override { return ringFor(*this, N, N + 1); }
    int WarmUp() const override { return N; }
    // The close as a percentage of the close N records earlier: 110 against 100 gives 110, and 100
    // means no change. An earlier close of 0, which is also what an unwritten slot reads, gives 0
    // and avoids the division.
    virtual double valueOf(double c, double cn) const { return cn != 0 ? c / cn * 100 : 0; }
    void RecordHandler(rt::TDateTime d, double c, int index, void* ctx) override {
        PushValue(c);
        const double v = valueOf(c, GetFormerValue(N));
        if (index >= 1)
            deliver(index, ctx, v, d);
    }
};

class TPriceRateOfChangeFunction : public TMomentumFunction {
public:
    explicit TPriceRateOfChangeFunction(TStockData* s) : TMomentumFunction(s) { N = 12; }

protected:
    // The change in percent, so 110 against 100 gives 10 where the base class gives 110. Only this
    // formula differs; ring, warm-up and delivery are inherited.
    double valueOf(double c, double cn) const override { return cn > 0 ? (c / cn - 1) * 100 : 0; }
};

class TBollingersBandFunction : public TCloseFunction {
public:
    explicit TBollingersBandFunction(TStockData* s) : TCloseFunction(s) {}
    // Takes the period and the band width in deviations; further items are ignored, and with fewer
    // than two both values stay as they are.
    void SetParam(const QString& text) override {
        TCloseFunction::SetParam(text);
        const QStringList items = paramItems(text, 2, true);
        if (!items.isEmpty()) {
            N = toInt(items[0]);
            K = toInt(items[1]);
        }
    }
    int GetValueSetCount() const override { return 2; }
    int N = 12, K = 2;

protected:
    bool Reset() override { return ringFor(*this, N, N); }
    int WarmUp() const override { return N; }
    void RecordHandler(rt::TDateTime d, double c, int index, void* ctx) override {
        PushValue(c);
        // With N = 2, K = 2 and closes 8 and 12, the mean is 10, the squared deviations add up to
        // 8, the width is 2 * sqrt(8 / 2) = 4, and the bands are 14 and 6.
        const double mean = ringSum() / Count;
        double q = 0;
        for (int i = 0; i < Count; ++i)
            q += (Buffer[size_t(i)] - mean) * (Buffer[size_t(i)] - mean);
        // Divided by the period, also while fewer closes are held.
        const double w = K * std::sqrt(q / N);
        // Two values with the same index make up one record, the upper band first; this matches
        // GetValueSetCount, so both must be delivered.
        if (index >= 1) {
            deliver(index, ctx, mean + w, d);
            deliver(index, ctx, mean - w, d);
        }
    }
};

// ---- RSI ------------------------------------------------------------------------------

class TRelativeStrengthFunction : public TPeriodFunction<TCloseFunction> {
public:
    explicit TRelativeStrengthFunction(TStockData* s) : TPeriodFunction(s, 14) {}
    bool GetIsTickOverride() const override { return true; }
    int GetTickCount() const override { return 2; }
    // Gives the two ticks 30 and 70.
    double GetTicks(int i) const override { return 40.0 * i + 30; }
    bool GetFixedRange(double& maximum, double& minimum) const override {
        maximum = 100;
        minimum = 0;
        return true;
    }

protected:
    bool Reset() override {
        if (!ringFor(*this, N, N))
            return false;
        // A previous close of 0 marks that no close has been seen, so the first record only sets
        // it and yields no change.
        prevClose = ag = al = 0;
        seeded = false;
        return true;
    }
    // The first warm-up record supplies the previous close and the other N supply the changes that
    // fill the ring, so the averages can be seeded at the first record of the range.
    int WarmUp() const override { return N + 1; }
    void RecordHandler(rt::TDateTime t, double c, int index, void* ctx) override {
        if (prevClose > 0) {
            const double d = c - prevClose;
            double value = 0;
            if (Count < N) {
                // Until the ring holds N changes there is no index yet, and records of the range
                // get the value 0 in the meantime.
                PushValue(d);
            } else {
                // The first averages are plain means of the changes in the ring. Falls are
                // subtracted from down, so both sums are 0 or above. From then on the ring is no
                // longer needed, as ag and al carry the history.
                if (!seeded) {
                    double up = 0, down = 0;
                    for (int i = 0; i < Count; ++i) {
                        const double x = Buffer[size_t(i)];
                        if (x >= 0)
                            up += x;
                        else
                            down -= x;
                    }
                    ag = up / N;
                    al = down / N;
                    seeded = true;
                } else {
                    // Each change goes to one side and the other side gets 0, so both averages
                    // decay at every record. With N = 14, an average gain of 1 and a new gain of
                    // 2.4, the result is (13 * 1 + 2.4) / 14 = 1.1.
                    const double gain = d > 0 ? d : 0, loss = d <= 0 ? -d : 0;
                    ag = ((N - 1) * ag + gain) / N;
                    al = ((N - 1) * al + loss) / N;
                }
                // An average gain of 3 and an average loss of 1 give 75. When neither side has
                // moved, the value is 0, which avoids dividing 0 by 0.
                value = ag + al == 0 ? 0 : 100 * ag / (ag + al);
            }
            if (index >= 1)
                deliver(index, ctx, value, t);
        }
        prevClose = c;
    }

private:
    double prevClose = 0, ag = 0, al = 0;
    bool seeded = false;
};

// ---- stochastic, KDJ, Williams %R ------------------------------------------------------

class TStochasticFunction : public TRecordFunction {
public:
    explicit TStochasticFunction(TStockData* s) : TRecordFunction(s) {}
    void SetParam(const QString& text) override {
        TRecordFunction::SetParam(text);
        const QStringList items = paramItems(text, 2);
        if (!items.isEmpty()) {
            N = toInt(items[0]);
            M = toInt(items[1]);
        }
    }
    int GetValueSetCount() const override { return 2; }
    QString GetCurveName(int i) const override {
        return i == 0 ? QStringLiteral("%K") : i == 1 ? QStringLiteral("%D") : QString();
    }
    int N = 9, M = 3;

protected:
    bool Reset() override {
        // N and M serve as vector sizes and as divisors of the ring positions, so values below 1
        // must stop here.
        if (N < 1 || M < 1)
            return false;
        highs.assign(size_t(N), 0.0);
        lows.assign(size_t(N), 0.0);
        ks.assign(size_t(M), 0.0);
        pos = kpos = 0;
        return true;
    }
    int WarmUp() const override { return N; }
    void RecordHandler(rt::TDateTime t, double h, double l, double, double c, qint64, int index,
                       void* ctx) override {
        highs[size_t(pos)] = h;
        lows[size_t(pos)] = l;
        pos = (pos + 1) % N;
        // Slots not written yet read 0, so the lowest low is 0 until N records were seen.
        const double hh = *std::max_element(highs.begin(), highs.end());
        const double ll = *std::min_element(lows.begin(), lows.end());
        // The place of the close between the lowest low and the highest high: 18 in a span of 10
        // to 20 gives 80. A flat span has no width to divide by and gives the middle, 50.
        const double k = hh == ll ? 50 : (c - ll) / (hh - ll) * 100;
        ks[size_t(kpos)] = k;
        kpos = (kpos + 1) % M;
        double sum = 0;
        // The divisor is M from the start, so slots not filled yet pull the mean down: with M = 3
        // and a single %K of 60, %D is 20.
        for (double x : ks)
            sum += x;
        if (index >= 1) {
            deliver(index, ctx, k, t);
            deliver(index, ctx, sum / M, t);
        }
    }

private:
    std::vector<double> highs, lows, ks;
    int pos = 0, kpos = 0;
};

// The latest N (low, high, close) entries, for KDJ and %R.
struct TLowHighWindow {
    struct Entry {
        double l, h, c;
    };
    // Also forgets the records of an earlier enumeration. put needs at least one entry, so users
    // of the window reject periods below 1 before they get here.
    void reset(int n) {
        entries.assign(size_t(std::max(n, 0)), Entry{0, 0, 0});
        pos = fill = 0;
    }
    void put(double l, double h, double c) {
        entries[size_t(pos)] = Entry{l, h, c};
        pos = (pos + 1) % int(entries.size());
        // fill stops at the window size and limits the search in extremes, so the zero entries
        // laid down by reset are not taken for records.
        fill = std::min(fill + 1, int(entries.size()));
    }
    // LL and HH start at the current record; a low counts only above 0.
    void extremes(double l, double h, double& ll, double& hh) const {
        // The handlers put the current record first and then ask for the extremes. Starting from
        // its own low and high gives both results a value even when no other entry qualifies.
        ll = l;
        hh = h;
        for (int i = 0; i < fill; ++i) {
            const Entry& e = entries[size_t(i)];
            if (e.l > 0 && e.l < ll)
                ll = e.l;
            if (e.h > hh)
                hh = e.h;
        }
    }
    std::vector<Entry> entries;
    int pos = 0, fill = 0;
};

class TKDJFunction : public TRecordFunction {
public:
    explicit TKDJFunction(TStockData* s) : TRecordFunction(s) {}
    void SetParam(const QString& text) override {
        TRecordFunction::SetParam(text);
        QStringList items = paramItems(text, 3);
        if (!items.isEmpty()) {
            N = toInt(items[0]);
            M1 = toInt(items[1]);
            // A text with a single item is accepted too: it sets the window and returns both
            // smoothing periods to 3. Any other number of items changes nothing.
            M2 = toInt(items[2]);
        } else if (!(items = paramItems(text, 1)).isEmpty()) {
            N = toInt(items[0]);
            M1 = M2 = 3;
        }
    }
    int GetValueSetCount() const override { return 3; }
    QString GetCurveName(int i) const override { return curveName({"K", "D", "J"}, i); }
    int N = 9, M1 = 3, M2 = 3;

protected:
    bool Reset() override {
        if (N < 1 || M1 < 1 || M2 < 1)
            return false;
        window.reset(N);
        // Both smoothed lines start in the middle of the scale; the warm-up records then move them
        // towards the real values before anything is delivered.
        k = d = 50;
        return true;
    }
    int WarmUp() const override { return N; }
    void RecordHandler(rt::TDateTime t, double h, double l, double, double c, qint64, int index,
                       void* ctx) override {
        window.put(l, h, c);
        double ll, hh;
        window.extremes(l, h, ll, hh);
        const double rsv = hh == ll ? 50 : (c - ll) / (hh - ll) * 100;
        // Each line keeps (M - 1) / M of its old value. With M1 = 3, k = 50 and a raw value of 80,
        // k becomes 60; d is updated after it because it smooths the new k, and with M2 = 3 goes
        // from 50 to about 53.33.
        k = (M1 - 1.0) / M1 * k + rsv / M1;
        d = (M2 - 1.0) / M2 * d + k / M2;
        if (index >= 1) {
            deliver(index, ctx, k, t);
            deliver(index, ctx, d, t);
            deliver(index, ctx, 3 * d - 2 * k, t);
        }
    }

private:
    TLowHighWindow window;
    double k = 50, d = 50;
};

class TWalliamsPercentRFunction : public TPeriodFunction<TRecordFunction> {
public:
    explicit TWalliamsPercentRFunction(TStockData* s) : TPeriodFunction(s, 14) {}

protected:
    bool Reset() override {
        if (N < 1)
            return false;
        window.reset(N);
        return true;
    }
    // Without warm-up the window begins with the range itself, so the first values compare with
    // fewer than N records.
    int WarmUp() const override { return 0; }
    void RecordHandler(rt::TDateTime t, double h, double l, double, double c, qint64, int index,
                       void* ctx) override {
        window.put(l, h, c);
        double ll, hh;
        window.extremes(l, h, ll, hh);
        // Measured down from the top: a close at the highest high gives 0 and one at the lowest
        // low gives 100. A record whose window has no height gets no value at all.
        if (hh != ll && index >= 1)
            deliver(index, ctx, (hh - c) / (hh - ll) * 100, t);
    }

private:
    TLowHighWindow window;
};

// ---- MACD -----------------------------------------------------------------------------

class TMACDFunction : public TCloseFunction {
public:
    explicit TMACDFunction(TStockData* s) : TCloseFunction(s) {}
    void SetParam(const QString& text) override {
        TCloseFunction::SetParam(text);
        const QStringList items = paramItems(text, 3);
        if (!items.isEmpty()) {
            S = toInt(items[0]);
            L = toInt(items[1]);
            G = toInt(items[2]);
        }
    }
    int GetValueSetCount() const override { return 3; }
    int GetDrawingConvention(int curve) const override { return curve == 2 ? 2 : 0; }
    QString GetCurveName(int i) const override { return curveName({"MACD1", "MACD2", "DIFF"}, i); }
    int S = 12, L = 26, G = 9;

protected:
    bool Reset() override {
        if (S < 1 || L < 1 || G < 1)
            return false;
        SetBufferSize(G);
        seed.clear();
        // The seed collects as many closes as the longer period needs, whichever of S and L that
        // is, so that both means can be taken from it.
        seed.reserve(size_t(std::max(S, L)));
        ema1 = ema2 = 0;
        // Weight of a new close in each exponential average; periods of 12 and 26 give 2/13 and
        // 2/27.
        a1 = 2.0 / (S + 1);
        a2 = 2.0 / (L + 1);
        return true;
    }
    // The first half fills the seed and the second half lets the averages settle: for 12 and 26
    // that is 52 records, 26 of each.
    int WarmUp() const override { return 2 * std::max(S, L); }
    void RecordHandler(rt::TDateTime t, double c, int index, void* ctx) override {
        const size_t full = size_t(std::max(S, L));
        if (seed.size() < full) {
            seed.push_back(c);
            if (seed.size() == full) {
                ema1 = mean(S);
                ema2 = mean(L);
            }
            // Records used for the seed deliver nothing, also inside the range, so a short history
            // makes the curves start later.
            return;
        }
        ema1 = c * a1 + (1 - a1) * ema1;
        ema2 = c * a2 + (1 - a2) * ema2;
        const double diff = ema1 - ema2;
        PushValue(diff);
        // The signal is the plain mean of the differences in the ring, not an exponential one; it
        // divides by those held, so it is defined from the first difference on.
        const double signal = ringSum() / Count;
        if (index >= 1) {
            deliver(index, ctx, diff, t);
            deliver(index, ctx, signal, t);
            // The third value is the gap between the first two: a difference of 1.5 with a signal
            // of 1.2 gives 0.3. The order of the three calls has to match the curve names and the
            // drawing convention of curve 2.
            deliver(index, ctx, diff - signal, t);
        }
    }

private:
    double mean(int n) const {
        double s = 0;
        for (int i = 0; i < n; ++i)
            s += seed[size_t(i)];
        return s / n;
    }
    std::vector<double> seed;
    double ema1 = 0, ema2 = 0, a1 = 0, a2 = 0;
};

// ---- volatility and correlation -------------------------------------------------------

class THistoricalVolatilityFunction : public TPeriodFunction<TCloseFunction> {
public:
    explicit THistoricalVolatilityFunction(TStockData* s) : TPeriodFunction(s, 20) {}
    bool GetIsLabelFormatOverride() const override { return true; }
    QString FormatValue(double v) const override { return storeFormat(v); }

protected:
    bool Reset() override {
        if (!ringFor(*this, N, N))
            return false;
        prevTime = prevClose = smallest = 0;
        return true;
    }
    int WarmUp() const override { return N + 1; }
    void RecordHandler(rt::TDateTime t, double c, int index, void* ctx) override {
        // The logarithm needs a positive ratio. The first record has no previous close and pushes
        // 0, as does a pair with a zero close or with opposite signs.
        if (c != 0 && prevClose != 0 && c / prevClose > 0)
            PushValue(std::log(c / prevClose));
        else
            PushValue(0);
        const double step = t - prevTime;
        // Finds the bar length as the shortest gap between records, so nights and weekends do not
        // count as the step. For the first record the gap runs from time 0 and is huge, but any
        // ordinary gap after it replaces it.
        if (step > 0 && (smallest == 0 || step < smallest))
            smallest = step;
        prevTime = t;
        prevClose = c;
        if (index < 1)
            return;
        const int n = Count;
        // The divisors below contain n - 1 and n - 2, so at least three returns are needed; a step
        // of 0 would break the scaling to a year.
        if (n <= 2 || smallest <= 0)
            return;
        double s = 0, q = 0;
        for (int i = 0; i < n; ++i) {
            s += Buffer[size_t(i)];
            q += Buffer[size_t(i)] * Buffer[size_t(i)];
        }
        const double variance = q / (n - 2) - s * s / ((n - 1.0) * (n - 2.0));
        // Rounding can push the variance of nearly equal returns just below 0, where the square
        // root has no real result.
        if (variance < 0)
            return;
        // Scales the deviation of one step to 252 days, in percent. Times count in days, so daily
        // bars have a step of 1 and the factor sqrt(252), about 15.87; a step of half a day gives
        // sqrt(504).
        deliver(index, ctx, std::sqrt(variance) * std::sqrt(252 / smallest) * 100, t);
    }

private:
    double prevTime = 0, prevClose = 0, smallest = 0;
};

class THistoricalCorrelationFunction : public THistoricalRelatedFunction {
public:
    explicit THistoricalCorrelationFunction(TStockData* s) : THistoricalRelatedFunction(s) {}
    // The first item names the second symbol and the second is the period; both stay unchanged
    // when fewer than two items are given.
    void SetParam(const QString& text) override {
        THistoricalRelatedFunction::SetParam(text);
        const QStringList items = paramItems(text, 2, true);
        if (!items.isEmpty()) {
            other = items[0].trimmed();
            N = toInt(items[1]);
        }
    }
    bool GetIsLabelFormatOverride() const override { return true; }
    QString FormatValue(double v) const override { return storeFormat(v); }

    void EnumFunctionValue(rt::TDateTime Start, rt::TDateTime End, void* Context) override {
        ResetArray();
        // The second store comes from the OnDataRequire callback, so without one, or when it
        // returns null, no values are delivered.
        if (!Store || N < 1 || !OnDataRequire)
            return;
        TStockData* second = OnDataRequire(this, other);
        if (!second)
            return;
        struct Pair {
            rt::TDateTime time;
            int index;
            double close1, close2, return1, return2;
        };
        // One entry for each close of the own store, warm-up included. The second store only fills
        // in close2 and return2, so the dates of the own store decide which values exist.
        std::vector<Pair> list;
        Store->EnumClose(
            Start, End,
            [&list](rt::TDateTime d, double c, int index, void*) {
                Pair p{d, index, c, 0, 0, 0};
                if (!list.empty() && list.back().close1 != 0 && c != 0)
                    p.return1 = list.back().close1 / c - 1;
                list.push_back(p);
            },
            nullptr, N + 1);
        // Both enumerations run in ascending time, so a single cursor can move forward through the
        // list and never has to return.
        size_t cursor = 0;
        second->EnumClose(
            Start, End,
            [&list, &cursor](rt::TDateTime t2, double c2, int, void*) {
                while (cursor < list.size()) {
                    Pair& p = list[cursor];
                    if (p.time < t2) {
                        ++cursor;
                    } else if (p.time == t2) {
                        p.close2 = c2;
                        if (cursor > 0 && list[cursor - 1].close2 != 0)
                            p.return2 = list[cursor - 1].close2 / c2 - 1;
                        ++cursor;
                    } else {
                        // The second store has no record for this time so far, so its latest close
                        // is carried over provisionally. With own times 1, 2, 3 and second times
                        // 1, 3, the entry at 2 keeps the close of 1 and a return of 0, and the
                        // entry at 3 gets its return measured against that carried close.
                        p.close2 = c2;
                        break;
                    }
                }
            },
            nullptr, N + 1);
        double last = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].index < 1)
                continue;
            // The window is the current entry and up to N before it, warm-up entries included; a
            // lone entry is passed over because the divisor n - 1 would be 0.
            const size_t first = i >= size_t(N) ? i - size_t(N) : 0;
            const int n = int(i - first + 1);
            if (n == 1)
                continue;
            double m1 = 0, m2 = 0;
            for (size_t j = first; j <= i; ++j) {
                m1 += list[j].return1;
                m2 += list[j].return2;
            }
            m1 /= n;
            m2 /= n;
            double cov = 0, ss1 = 0, ss2 = 0;
            for (size_t j = first; j <= i; ++j) {
                const double a = list[j].return1 - m1, b = list[j].return2 - m2;
                cov += a * b;
                ss1 += a * a;
                ss2 += b * b;
            }
            const double q = 1.0 / (n - 1);
            const double sd = std::sqrt(q * ss1) * std::sqrt(q * ss2);
            // The correlation in percent, from -100 to 100. If either series did not vary in the
            // window it is undefined, and the last value is repeated, or 0 when there was none.
            const double value = sd != 0 ? q * cov / sd * 100 : last;
            deliver(list[i].index, Context, value, list[i].time);
            last = value;
        }
    }
    QString other;
    int N = 20;
};

// ---- directional movement -------------------------------------------------------------

class TDirectionalMovementIndexFunction : public TPeriodFunction<TRecordFunction> {
public:
    explicit TDirectionalMovementIndexFunction(TStockData* s) : TPeriodFunction(s, 14) {}
    int GetValueSetCount() const override { return 3; }
    QString GetCurveName(int i) const override { return curveName({"+DI", "-DI", "ADX"}, i); }

protected:
    bool Reset() override {
        if (N < 1)
            return false;
        first = true;
        pdm = mdm = tr = adx = 0;
        return true;
    }
    int WarmUp() const override { return 2 * N + 1; }
    // The values of a record: +DI, -DI and DX; false when the record yields none.
    bool step(double h, double l, double c, double& pdi, double& mdi, double& dx) {
        // Copied before the members take the new record, because every movement below is measured
        // against the previous one.
        const double ph = prevH, pl = prevL, pc = prevC;
        prevH = h;
        prevL = l;
        prevC = c;
        // The first record has nothing to compare with; it only becomes the previous record. A
        // false result leaves pdi, mdi and dx unset, so callers must test it before reading them.
        if (first) {
            first = false;
            return false;
        }
        const double up = h - ph, down = pl - l;
        // Only the larger of the two outward moves counts: a high raised by 3 with a low dropped
        // by 1 gives plus 3 and minus 0. Equal moves, or moves inward on both sides, give 0 for
        // both.
        const double plus = up > down && up > 0 ? up : 0;
        const double minus = down > up && down > 0 ? down : 0;
        // Includes the gap to the previous close: a record from 11 to 12 after a close of 9 has a
        // range of 3, not 1.
        const double range = std::max({std::fabs(h - l), std::fabs(h - pc), std::fabs(l - pc)});
        // The share of the old average that is kept, 13/14 for a period of 14; the same factor
        // smooths the movements, the range and adx.
        const double e = (N - 1.0) / N;
        pdm = e * pdm + (1 - e) * plus;
        mdm = e * mdm + (1 - e) * minus;
        tr = e * tr + (1 - e) * range;
        if (tr == 0) {
            // Without any range or direction the ratios below would divide by 0, so the record
            // yields nothing and the smoothing of adx starts again from 0.
            adx = 0;
            return false;
        }
        pdi = pdm / tr;
        mdi = mdm / tr;
        if (pdi + mdi == 0) {
            adx = 0;
            return false;
        }
        dx = std::fabs((pdi - mdi) / (pdi + mdi));
        adx = e * adx + (1 - e) * dx;
        return true;
    }
    void RecordHandler(rt::TDateTime t, double h, double l, double, double c, qint64, int index,
                       void* ctx) override {
        double pdi, mdi, dx;
        // step must come first in this test, since warm-up records have to update the averages
        // even though nothing is delivered for them.
        if (!step(h, l, c, pdi, mdi, dx) || index < 1)
            return;
        deliver(index, ctx, pdi * 100, t);
        deliver(index, ctx, mdi * 100, t);
        deliver(index, ctx, adx * 100, t);
    }
    bool first = true;
    double prevH = 0, prevL = 0, prevC = 0, pdm = 0, mdm = 0, tr = 0, adx = 0;
};

// Shares the calculation of step but delivers one curve, the unsmoothed DX in percent; the
// smoothed adx goes on being updated and is not used here.
class TDirectionalMovementSystemFunction : public TDirectionalMovementIndexFunction {
public:
    using TDirectionalMovementIndexFunction::TDirectionalMovementIndexFunction;
    int GetValueSetCount() const override { return 1; }
    QString GetCurveName(int) const override { return QString(); }

protected:
    void RecordHandler(rt::TDateTime t, double h, double l, double, double c, qint64, int index,
                       void* ctx) override {
        double pdi, mdi, dx;
        if (step(h, l, c, pdi, mdi, dx) && index >= 1)
            deliver(index, ctx, dx * 100, t);
    }
};

// ---- parabolic SAR, OBV, DPO, CCI, range indicator ------------------------------------

class TParabolicSARFunction : public TRecordFunction {
public:
    explicit TParabolicSARFunction(TStockData* s) : TRecordFunction(s) {}
    void SetParam(const QString& text) override {
        TRecordFunction::SetParam(text);
        const QStringList items = paramItems(text, 2, true);
        if (!items.isEmpty()) {
            // The items are percentages: 2 and 20 give 0.02 and 0.20. The fallback is the present
            // value times 100, so an unreadable item leaves its setting as it was.
            stepSize = rt::StrToFloatDef(items[0].trimmed(), stepSize * 100) / 100;
            maximum = rt::StrToFloatDef(items[1].trimmed(), maximum * 100) / 100;
        }
    }
    int GetDrawingConvention(int) const override { return 3; }
    double stepSize = 0.02, maximum = 0.20;

protected:
    bool Reset() override {
        rising = true;
        af = stepSize;
        ep = 0;
        sar = 0;
        return true;
    }
    int WarmUp() const override { return 0; }
    void RecordHandler(rt::TDateTime t, double h, double l, double, double, qint64, int index,
                       void* ctx) override {
        // The stop depends on the record it starts from, and that is the first record of the
        // range; the same day can therefore get another value when the range begins elsewhere.
        if (index < 1)
            return;
        bool reversal = false;
        // The walk starts as rising with the stop at the first low. Marking it as a reversal keeps
        // af at its first step although the high is above the initial ep of 0.
        if (index == 1) {
            sar = l;
            reversal = true;
        } else {
            // Moves the stop by the share af towards the extreme price: a stop of 100, an extreme
            // of 110 and af 0.02 give 100.2.
            sar = sar + af * (ep - sar);
            // When the price crosses the stop, the direction turns, the stop jumps to the extreme
            // of the ended trend, and ep restarts from this record. A low of 99 against that 100.2
            // gives a stop of 110 and an extreme of 99.
            if ((rising && sar > l) || (!rising && sar < h)) {
                rising = !rising;
                af = stepSize;
                sar = ep;
                ep = rising ? h : l;
                reversal = true;
            }
        }
        deliver(index, ctx, sar, t);
        if (rising) {
            // Each new extreme speeds the stop up by one step, up to maximum; af must be decided
            // before ep takes the new extreme, otherwise the comparison would never hold.
            if (h > ep && !reversal)
                af = std::min(af + stepSize, maximum);
            ep = std::max(ep, h);
        } else {
            if (l < ep && !reversal)
                af = std::min(af + stepSize, maximum);
            ep = std::min(ep, l);
        }
    }

private:
    bool rising = true;
    double af = 0.02, ep = 0, sar = 0;
};

class TOnBalanceVolumeFunction : public TRecordFunction {
public:
    explicit TOnBalanceVolumeFunction(TStockData* s) : TRecordFunction(s) {}

protected:
    bool Reset() override {
        // A previous close of 0 makes the first record count as a rise when its close is positive,
        // so the curve starts with that record's volume. The total has its origin at the start of
        // the range; its changes carry the meaning, not its level.
        obv = prev = 0;
        return true;
    }
    int WarmUp() const override { return 0; }
    void RecordHandler(rt::TDateTime t, double, double, double, double c, qint64 v, int index,
                       void* ctx) override {
        // Closes within a millionth of each other count as equal and leave the total unchanged, so
        // rounding noise does not add or remove a whole volume.
        if (c > prev + 0.000001)
            obv += double(v);
        else if (c < prev - 0.000001)
            obv -= double(v);
        if (index >= 1)
            deliver(index, ctx, obv, t);
        prev = c;
    }

private:
    double obv = 0, prev = 0;
};

class TDetrendedPriceOscillatorFunction : public TPeriodFunction<TCloseFunction> {
public:
    explicit TDetrendedPriceOscillatorFunction(TStockData* s) : TPeriodFunction(s, 20) {}

protected:
    // The ring keeps the close M records back as well: for N of 1 or 2, M reaches N.
    bool Reset() override { return ringFor(*this, N, std::max(N, N / 2 + 2)); }
    int WarmUp() const override { return N; }
    void RecordHandler(rt::TDateTime t, double c, int index, void* ctx) override {
        // Half the period plus one: 11 for a period of 20.
        const int m = N / 2 + 1;
        PushValue(c);
        if (Count < m)
            return;
        // The ring can be larger than N, so the mean counts back over the latest N values instead
        // of using the sum of the whole ring.
        const int held = std::min(Count, N);
        double sum = 0;
        for (int k = 0; k < held; ++k)
            sum += GetFormerValue(k);
        const double value = GetFormerValue(m) - sum / held;
        // Drawn m records to the left of the record that completed it.
        if (index - m >= 1)
            deliver(index - m, ctx, value, t);
    }
};

class TCommodityChannelIndexFunction : public TPeriodFunction<TRecordFunction> {
public:
    explicit TCommodityChannelIndexFunction(TStockData* s) : TPeriodFunction(s, 20) {}

protected:
    bool Reset() override { return ringFor(*this, N, N); }
    int WarmUp() const override { return 0; }
    void RecordHandler(rt::TDateTime t, double h, double l, double, double c, qint64, int index,
                       void* ctx) override {
        // With typical prices 10, 12 and 14 in the ring, the mean is 12 and the mean deviation
        // 4/3, so the last record gives 2 / (0.015 * 4/3) = 100.
        const double tp = (h + l + c) / 3;
        PushValue(tp);
        const double sma = ringSum() / Count;
        double md = 0;
        for (int i = 0; i < Count; ++i)
            md += std::fabs(sma - Buffer[size_t(i)]);
        md /= Count;
        // Equal prices leave no deviation to divide by, so such a record has no value. This
        // includes the first record of a range, which is alone in the ring.
        if (md > 0 && index >= 1)
            deliver(index, ctx, (tp - sma) / (0.015 * md), t);
    }
};

class TRangeIndicatorFunction : public TRecordFunction {
public:
    explicit TRangeIndicatorFunction(TStockData* s) : TRecordFunction(s) {}
    void SetParam(const QString& text) override {
        TRecordFunction::SetParam(text);
        const QStringList items = paramItems(text, 2);
        if (!items.isEmpty()) {
            N = toInt(items[0]);
            M = toInt(items[1]);
        }
    }
    int N = 10, M = 10;

protected:
    bool Reset() override {
        if (N < 1 || M < 1)
            return false;
        ratios.clear();
        stochs.clear();
        ratios.reserve(50);
        stochs.reserve(50);
        prev = 0;
        seeded = false;
        ri = 0;
        return true;
    }
    int WarmUp() const override { return 2 * N + 1; }
    void RecordHandler(rt::TDateTime t, double h, double l, double, double c, qint64, int index,
                       void* ctx) override {
        // The previous close is 0 for the first record, so its range reaches down to 0; warm-up
        // records keep that start away from the values shown when history is available.
        const double tr = std::max({std::fabs(h - prev), std::fabs(prev - l), std::fabs(h - l)});
        // A rise divides the range by the gain, so a range of 4 with a gain of 2 gives 2; without
        // a rise the range itself is taken, which also avoids dividing by 0.
        const double ratio = c > prev ? tr / (c - prev) : tr;
        prev = c;
        const int e = int(ratios.size());
        ratios.push_back(ratio);
        double mn = ratio, mx = ratio;
        // Compares with up to N earlier ratios; the current one is already in mn and mx. For a
        // lowest of 1, a highest of 5 and a current ratio of 2, the result is 25.
        for (int j = std::max(0, e - N); j < e; ++j) {
            mn = std::min(mn, ratios[size_t(j)]);
            mx = std::max(mx, ratios[size_t(j)]);
        }
        const double stoch = mx > mn ? (ratio - mn) / (mx - mn) * 100 : 0;
        // Both lists grow by one for every record and share the same positions, so the push has to
        // happen before warm-up records return.
        stochs.push_back(stoch);
        if (index < 1)
            return;
        // The first value is the mean of up to M earlier results, without the current one; with no
        // earlier result there is nothing to average and the seed waits for the next record.
        if (!seeded) {
            if (e == 0)
                return;
            double sum = 0;
            for (int j = std::max(0, e - M); j < e; ++j)
                sum += stochs[size_t(j)];
            ri = sum / std::min(e, M);
            seeded = true;
        } else {
            // Exponential smoothing from the seed on; with M = 10 each new result has a weight of
            // 2/11.
            ri = ri + (stoch - ri) * (2.0 / (M + 1));
        }
        deliver(index, ctx, ri, t);
    }

private:
    std::vector<double> ratios, stochs;
    double prev = 0, ri = 0;
    bool seeded = false;
};

using Creator = std::unique_ptr<TStockFunction> (*)(TStockData*);

// Gives every class the same function signature, so that the table below can hold plain function
// pointers.
template <class T>
std::unique_ptr<TStockFunction> make(TStockData* s) {
    return std::make_unique<T>(s);
}

// The indicator classes are local to this unit, so a class without an entry here cannot be created
// from outside. The list is built once, on first use, and its order is the order in which
// StockFunctionClassNames returns the names.
const QList<QPair<QString, Creator>>& creators() {
    static const QList<QPair<QString, Creator>> list = {
        {QStringLiteral("TMovingAverageFunction"), make<TMovingAverageFunction>},
        {QStringLiteral("TRelativeStrengthFunction"), make<TRelativeStrengthFunction>},
        {QStringLiteral("TBollingersBandFunction"), make<TBollingersBandFunction>},
        {QStringLiteral("TStochasticFunction"), make<TStochasticFunction>},
        {QStringLiteral("TMACDFunction"), make<TMACDFunction>},
        {QStringLiteral("TMomentumFunction"), make<TMomentumFunction>},
        {QStringLiteral("THistoricalVolatilityFunction"), make<THistoricalVolatilityFunction>},
        {QStringLiteral("THistoricalCorrelationFunction"), make<THistoricalCorrelationFunction>},
        {QStringLiteral("TDirectionalMovementIndexFunction"),
         make<TDirectionalMovementIndexFunction>},
        {QStringLiteral("TParabolicSARFunction"), make<TParabolicSARFunction>},
        {QStringLiteral("TOnBalanceVolumeFunction"), make<TOnBalanceVolumeFunction>},
        {QStringLiteral("TPriceRateOfChangeFunction"), make<TPriceRateOfChangeFunction>},
        {QStringLiteral("TKDJFunction"), make<TKDJFunction>},
        {QStringLiteral("TDetrendedPriceOscillatorFunction"),
         make<TDetrendedPriceOscillatorFunction>},
        {QStringLiteral("TWalliamsPercentRFunction"), make<TWalliamsPercentRFunction>},
        {QStringLiteral("TCommodityChannelIndexFunction"), make<TCommodityChannelIndexFunction>},
        {QStringLiteral("TDirectionalMovementSystemFunction"),
         make<TDirectionalMovementSystemFunction>},
        {QStringLiteral("TRangeIndicatorFunction"), make<TRangeIndicatorFunction>},
    };
    return list;
}

}  // namespace

// Letter case in the name is ignored. The caller owns the result and must be ready for null when
// the name is unknown. The function keeps a plain pointer to the store, which has to outlive its
// use.
std::unique_ptr<TStockFunction> CreateStockFunction(const QString& className, TStockData* store) {
    for (const auto& entry : creators())
        if (entry.first.compare(className, Qt::CaseInsensitive) == 0)
            return entry.second(store);
    return nullptr;
}

QStringList StockFunctionClassNames() {
    QStringList names;
    for (const auto& entry : creators())
        names << entry.first;
    return names;
}
