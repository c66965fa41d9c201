/*
 * Draws the stock chart's series (price, comparison, volume, ticks and indicators) and answers
 * their value read-outs and legend rows. A series works out its scale once, when one of the value
 * getters is first asked, and keeps it while Computed stays true. Draw then walks the store over
 * WindowStart to WindowEnd, turns values into pixels through GetXByValue and GetYByValue, and
 * records what it drew in Points. Read-outs are answered from Points and from the last value
 * remembered by that draw, so they reflect the latest Draw and not the store itself. Indicators
 * take the same path, except that their values come from a TStockFunction calling back into the
 * series.
 */
#include "StockSeries.h"

#include "StockFunction.h"
#include "VintrelPropertySetting.h"
#include "rtSysUtils.h"
#include "zubFormat.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QString kDashes = QStringLiteral("-------");

// Keeps the canvas's pen and brush across one drawing step.
struct TPenKeeper {
    // The pen and brush are copied on entry and put back on scope exit, so an early return
    // restores them too. The canvas is held by reference and must outlive the keeper.
    explicit TPenKeeper(QPainter& c) : canvas(c), pen(c.pen()), brush(c.brush()) {}
    ~TPenKeeper() {
        canvas.setPen(pen);
        canvas.setBrush(brush);
    }
    QPainter& canvas;
    QPen pen;
    QBrush brush;
};

}  // namespace

// Must run before usePen and useBrush in each drawing pass, because those skip the canvas call
// when their remembered colour matches. A colour remembered from an earlier pass would no longer
// describe the canvas once TPenKeeper has restored it.
void TStockSeries::beginDraw(QPainter& canvas) {
    m_penSet = false;
    canvas.setBrush(Qt::NoBrush);
    m_brushColour = QColor();
}

// The separate m_penSet flag makes the first call of a pass reach the canvas even when the colour
// equals the one left over from the last pass. Setting the pen directly on the canvas in mid-pass
// would leave this memory out of step.
void TStockSeries::usePen(QPainter& canvas, const QColor& colour) {
    if (m_penSet && m_penColour == colour)
        return;
    canvas.setPen(colour);
    m_penColour = colour;
    m_penSet = true;
}

// An invalid colour stands for no brush. That is the state beginDraw sets on both the canvas and
// m_brushColour, so no extra flag is needed here.
void TStockSeries::useBrush(QPainter& canvas, const QColor& colour) {
    if (m_brushColour == colour)
        return;
    if (colour.isValid())
        canvas.setBrush(colour);
    else
        canvas.setBrush(Qt::NoBrush);
    m_brushColour = colour;
}

// ---- stock series ---------------------------------------------------------------------

double TStockSeries::GetTopValue() {
    if (!Computed)
        CalculateValues();
    return TopValue;
}

double TStockSeries::GetLeftValue() {
    if (!Computed)
        CalculateValues();
    return LeftValue;
}

double TStockSeries::GetBottomValue() {
    if (!Computed)
        CalculateValues();
    return BottomValue;
}

double TStockSeries::GetRightValue() {
    if (!Computed)
        CalculateValues();
    return RightValue;
}

// Setting a bound also marks the scale as computed, otherwise the next getter would run
// CalculateValues and overwrite the value just given.
void TStockSeries::SetTopValue(double v) {
    TopValue = v;
    Computed = true;
}

void TStockSeries::SetBottomValue(double v) {
    BottomValue = v;
    Computed = true;
}

// The horizontal scale counts records, not time, and leaves one unit beyond the count: 20 records
// give 0 to 21. Computed is set before the caller has filled in the vertical range, so a getter
// called in between returns the fields as they stand instead of starting the calculation again.
void TStockSeries::setWindowValues() {
    LeftValue = 0;
    RightValue = Store ? Store->ItemCountInRange(WindowStart, WindowEnd) + 1 : 1;
    Computed = true;
}

void TStockSeries::addMargins() {
    // The height is taken before either bound moves, so both margins are shares of the same span.
    // With 100 to 110 and margins of 0.1, the range becomes 99 to 111.
    const double d = TopValue - BottomValue;
    TopValue += TopMargin * d;
    BottomValue -= BottomMargin * d;
}

// Pixel width of a step of d on the horizontal axis. Pixels are whole numbers, so on a crowded
// axis neighbouring steps can share one; the loop moves right until two steps differ. If values 0,
// 1 and 2 fall on pixels 40, 40 and 41, the answer is 1, not 0. It can still be 0 when no step
// differs up to the right edge.
int TStockSeries::GetTickWidth(double d) {
    // A step of zero would never advance the loop below; the negated test also turns away NaN.
    if (!GetXByValue || !(d > 0))
        return 0;
    const double left = GetLeftValue(), right = GetRightValue();
    int diff = 0;
    for (double a = 0;; a += d) {
        diff = GetXByValue(left + a + d) - GetXByValue(left + a);
        if (diff != 0 || left + a > right)
            return diff;
    }
}

// Position in Points of the first entry with this record index, or -1. Points must be in ascending
// index order for the binary search. With OrNext a gap is answered by the next entry: among
// indexes 1, 3 and 5, asking for 4 gives position 2, and without OrNext gives -1. An index outside
// the recorded span gives -1 in both cases.
int TStockSeries::SearchValueIndex(int index, bool OrNext) const {
    if (Points.empty() || index < Points.front().index || index > Points.back().index)
        return -1;
    const auto it = std::lower_bound(Points.begin(), Points.end(), index,
                                     [](const TValuePoint& p, int i) { return p.index < i; });
    if (it == Points.end() || (!OrNext && it->index != index))
        return -1;
    return int(it - Points.begin());
}

bool TStockSeries::IsBondFormat() const {
    return Store && Store->denominator != 0 && Store->denominator != -1;
}

// The bond notation takes precedence over the store's own format, and two decimals are the
// fallback when there is neither, including when there is no store.
QString TStockSeries::formatPrice(double v) const {
    if (IsBondFormat())
        return BondFormatPrice(v, Store->denominator, true);
    if (Store && !Store->priceFormat.isEmpty())
        return rt::FormatFloat(Store->priceFormat, v);
    return rt::FormatFloat(QStringLiteral("0.00"), v);
}

// An x of 0 asks for the last value drawn; another x is converted to a record index and must hit a
// recorded one exactly, or dashes are returned. With whole set the value is rounded to an integer,
// as for volumes, instead of being formatted as a price.
QString TStockSeries::readOut(int x, bool hasLast, double last, bool whole) const {
    const auto text = [&](double v) {
        return whole ? QString::number(qint64(std::llround(v))) : formatPrice(v);
    };
    if (x == 0)
        return hasLast ? text(last) : kDashes;
    if (!GetValueByX)
        return kDashes;
    const int at = SearchValueIndex(ChartRound(GetValueByX(x)), false);
    return at < 0 ? kDashes : text(Points[size_t(at)].value);
}

// Shared by the series that draw a line through closes. The value function maps a close to the
// vertical scale, while Points and line.last keep the close itself, so a comparison is drawn in
// percent but read out as a price. Callers clear Points beforehand: an empty list is how the first
// record is known to have no predecessor.
void TStockSeries::drawCloseLine(QPainter& canvas, const std::function<double(double)>& value,
                                 TCloseLine& line) {
    // Each step changes only what it must; the canvas gets its own pen and brush back.
    TPenKeeper keep(canvas);
    beginDraw(canvas);
    line.hasLast = false;
    QVector<QLine> segments;
    segments.reserve(256);
    Store->EnumClose(
        WindowStart, WindowEnd,
        [&](rt::TDateTime, double c, int index, void*) {
            if (index < 1)
                return;
            const QPoint at(GetXByValue(index), GetYByValue(value(c)));
            // Tested before PushValue below, so the first record only sets line.previous and the
            // segments start with the second.
            if (!Points.empty())
                segments.append(QLine(line.previous, at));
            line.previous = at;
            line.hasLast = true;
            line.last = c;
            PushValue(index, c);
        },
        nullptr, 0);
    usePen(canvas, Color);
    canvas.drawLines(segments);
}

// ---- price ----------------------------------------------------------------------------

void THLCSeries::AddCompareSeries(TCompareSeries* series) {
    // The pointer is kept and followed each time the scale is calculated, so the comparison has to
    // stay alive as long as it is listed here. The price turns into a close line because
    // comparisons are drawn as lines too.
    Compares.push_back(series);
    Style = smCloseLine;
}

void THLCSeries::CalculateValues() {
    setWindowValues();
    TopValue = Store->GetMaxValueInRange(WindowStart, WindowEnd);
    BottomValue = Store->GetMinValueInRange(WindowStart, WindowEnd);
    addMargins();
    // A base of 0 means either that there is nothing to compare with or that no close is available
    // to measure percentages from; the plain price range then stands.
    const double base = Compares.empty() ? 0 : Store->GetFirstCloseInRange(WindowStart, WindowEnd);
    if (base == 0)
        return;
    // The price and the comparisons' percent scale stand at the same heights.
    double pt = TopValue / base - 1, pb = BottomValue / base - 1;
    // Widens the range, as fractions of the base, until it holds the price and every comparison.
    // With a base of 100, a price top of 110 and a comparison top of 20 percent, pt goes from 0.10
    // to 0.20; the price top then becomes 120 and the comparison's top 20, which are the same
    // height.
    for (TCompareSeries* c : Compares) {
        pt = std::max(pt, c->GetTopValue() / 100);
        pb = std::min(pb, c->GetBottomValue() / 100);
    }
    TopValue = base * (pt + 1);
    BottomValue = base * (pb + 1);
    // Done only after the loop above, whose GetTopValue call makes each comparison calculate its
    // own window first. Setting the bounds earlier would mark it computed with its left and right
    // values never worked out.
    for (TCompareSeries* c : Compares) {
        c->SetTopValue(100 * pt);
        c->SetBottomValue(100 * pb);
    }
}

void THLCSeries::Draw(QPainter& canvas) {
    // Each step changes only what it must; the canvas gets its own pen and brush back.
    TPenKeeper keep(canvas);
    beginDraw(canvas);
    // DrawOneRecord takes an empty Points to mean that m_previous holds no point yet, so a
    // leftover list would join the first record to the previous drawing's end.
    Points.clear();
    m_hasLast = false;
    Store->EnumRecord(
        WindowStart, WindowEnd,
        [&](rt::TDateTime, double h, double l, double o, double c, qint64, int index, void*) {
            if (index >= 1)
                DrawOneRecord(canvas, index, h, l, o, c);
        },
        nullptr, 0);
}

// Draws one record in the current style and then records its close for read-outs. It relies on
// beginDraw having been called and on records arriving in ascending index order.
void THLCSeries::DrawOneRecord(QPainter& canvas, int index, double h, double l, double o,
                               double c) {
    const int x = GetXByValue(index);
    const int yC = GetYByValue(c);
    switch (Style) {
        case smCloseLine:
            if (!Points.empty()) {
                usePen(canvas, Color);
                canvas.drawLine(m_previous, QPoint(x, yC));
            }
            m_previous = QPoint(x, yC);
            break;
        case smStick: {
            // The stick is w columns wide and the close mark continues to its right for about as
            // much again. With a tick width of 8, w is 4: the stick covers x - 2 to x + 1 and the
            // mark runs from x + 2 to x + 6. The lower limit of 1 keeps the stick visible on a
            // crowded axis.
            const int w = std::max(GetTickWidth(1) / 2, 1), x0 = x - w / 2;
            const int yH = GetYByValue(h), yL = GetYByValue(l);
            usePen(canvas, Color);
            for (int k = 0; k < w; ++k)
                canvas.drawLine(x0 + k, yH, x0 + k, yL);
            canvas.drawLine(x0 + w, yC, x0 + 2 * w, yC);
            break;
        }
        case smCandle: {
            const int w = ChartRound(0.8 * GetTickWidth(1)), x0 = x - w / 2;
            const int yH = GetYByValue(h), yL = GetYByValue(l), yO = GetYByValue(o);
            // A record that closes where it opened counts as rising.
            const QColor colour = c >= o ? PositiveColor : NegativeColor;
            // Pixel rows grow downwards, so the smaller of the two is the upper edge of the body
            // whichever way the price went.
            const int top = std::min(yO, yC), bottom = std::max(yO, yC);
            const QColor silver(192, 192, 192);
            if (w > 5 && !HollowCandles) {
                // Wide candles: a silver wick and frame around the body's colour.
                usePen(canvas, silver);
                canvas.drawLine(x, yH, x, yL);
                if (yO == yC)
                    canvas.drawLine(x0, yO, x0 + w, yO);
                else {
                    // A QRect made from two corner points includes both, so the fill covers x0 to
                    // x0 + w. A one-pixel outline extends one pixel past its rectangle's right and
                    // bottom, hence the - 1 in the frame below: both end on the same edge.
                    canvas.fillRect(QRect(QPoint(x0, top), QPoint(x0 + w, bottom)), colour);
                    useBrush(canvas, QColor());
                    canvas.drawRect(QRect(QPoint(x0, top), QPoint(x0 + w - 1, bottom - 1)));
                }
                break;
            }
            usePen(canvas, colour);
            // The wick is drawn in two parts that stop at the body, since a line straight through
            // would show inside an outlined candle.
            if (yH < top)
                canvas.drawLine(x, yH, x, top);
            if (yL > bottom)
                canvas.drawLine(x, yL, x, bottom);
            // Open and close on the same pixel row leave no body to fill or outline, so a single
            // line stands for it. This can happen with differing prices when the scale is coarse.
            if (yO == yC) {
                canvas.drawLine(x0, yO, x0 + w, yO);
                break;
            }
            // One side of the candles is filled, the other only outlined.
            const bool filled = FillRising ? !(o > c) : !(o < c);
            if (filled)
                canvas.fillRect(QRect(QPoint(x0, top), QPoint(x0 + w, bottom)), colour);
            else {
                useBrush(canvas, QColor());
                canvas.drawRect(QRect(QPoint(x0, top), QPoint(x0 + w - 1, bottom - 1)));
            }
            break;
        }
    }
    m_hasLast = true;
    m_lastClose = c;
    PushValue(index, c);
}

QString THLCSeries::GetValueStringAtX(int x) {
    return readOut(x, m_hasLast, m_lastClose, false);
}

void THLCSeries::EnumLegendLabels(int x, QPainter* canvas, const TLegendLabelHandler& handler) {
    // Only candles use two colours, one per direction; the other styles draw in a single colour
    // and use the common legend row.
    if (Style != smCandle) {
        TStockSeries::EnumLegendLabels(x, canvas, handler);
        return;
    }
    handler(this, Name, canvas, true, {PositiveColor, NegativeColor}, GetValueStringAtX(x));
}

// ---- comparison -----------------------------------------------------------------------

void TCompareSeries::CalculateValues() {
    setWindowValues();
    TopValue = Store->GetMaxValueInRange(WindowStart, WindowEnd);
    BottomValue = Store->GetMinValueInRange(WindowStart, WindowEnd);
    BaseClose = Store->GetFirstCloseInRange(WindowStart, WindowEnd);
    // Turns prices into percent change from the first close in the window: with a base of 50, a
    // maximum of 60 becomes 20 and a minimum of 45 becomes -10. Without a base the bounds stay
    // prices, and Draw shows no line.
    if (BaseClose != 0) {
        TopValue = (TopValue / BaseClose - 1) * 100;
        BottomValue = (BottomValue / BaseClose - 1) * 100;
    }
    addMargins();
}

void TCompareSeries::Draw(QPainter& canvas) {
    Points.clear();
    m_line.hasLast = false;
    // Read again here because a scale imposed through SetTopValue and SetBottomValue counts as
    // computed, so CalculateValues need not have run for the current window.
    BaseClose = Store->GetFirstCloseInRange(WindowStart, WindowEnd);
    if (BaseClose == 0)
        return;
    drawCloseLine(
        canvas, [this](double c) { return (c / BaseClose - 1) * 100; }, m_line);
}

QString TCompareSeries::GetValueStringAtX(int x) {
    return readOut(x, m_line.hasLast, m_line.last, false);
}

// ---- volume ---------------------------------------------------------------------------

void TVolumeSeries::CalculateValues() {
    setWindowValues();
    // A tenth of headroom above the tallest bar. The bottom stays at 0, so bar heights are
    // proportional to volume.
    TopValue = double(Store->GetMaxVolumeInRange(WindowStart, WindowEnd)) * 1.1;
    BottomValue = 0;
}

void TVolumeSeries::Draw(QPainter& canvas) {
    Points.clear();
    m_hasLast = false;
    // Bars take three quarters of a record's width, and at least one pixel so that they do not
    // vanish on a crowded axis.
    const int n = std::max(1, ChartRound(0.75 * GetTickWidth(1)));
    const int zero = GetYByValue(0);
    Store->EnumRecord(
        WindowStart, WindowEnd,
        [&](rt::TDateTime, double, double, double o, double c, qint64 v, int index, void*) {
            if (index < 1)
                return;
            const int x = GetXByValue(index), yV = GetYByValue(double(v));
            // A volume too small to rise above the zero row gets no bar, but it is still recorded
            // below and can be read out.
            if (yV < zero) {
                // A valid Color overrides the rising and falling colours for all bars.
                const QColor colour = Color.isValid() ? Color
                                      : c >= o        ? PositiveColor
                                                      : NegativeColor;
                // Exactly n columns: with n = 5 the bar covers x - 2 to x + 2. It ends one row
                // above the zero line.
                canvas.fillRect(QRect(QPoint(x - n / 2, yV), QPoint(x - n / 2 + n - 1, zero - 1)),
                                colour);
            }
            m_hasLast = true;
            m_lastVolume = v;
            PushValue(index, double(v));
        },
        nullptr, 0);
}

QString TVolumeSeries::GetValueStringAtX(int x) {
    return readOut(x, m_hasLast, double(m_lastVolume), true);
}

void TVolumeSeries::EnumLegendLabels(int x, QPainter* canvas, const TLegendLabelHandler& handler) {
    handler(this, Name, canvas, true, {Color.isValid() ? Color : PositiveColor},
            GetValueStringAtX(x));
}

// ---- ticks ----------------------------------------------------------------------------

void TTickByTickSeries::CalculateValues() {
    LeftValue = 0;
    // The width is the store's tick window and not the number of records, so the scale does not
    // stretch as ticks arrive.
    RightValue = Store->tickWindow;
    TopValue = Store->GetMaxValueInRange(WindowStart, WindowEnd);
    BottomValue = Store->GetMinValueInRange(WindowStart, WindowEnd);
    addMargins();
    Computed = true;
}

void TTickByTickSeries::Draw(QPainter& canvas) {
    Points.clear();
    drawCloseLine(
        canvas, [](double c) { return c; }, m_line);
}

QString TTickByTickSeries::GetValueStringAtX(int x) {
    if (x == 0)
        return m_line.hasLast ? formatPrice(m_line.last) : kDashes;
    if (!GetValueByX || Points.empty())
        return kDashes;
    // The tick before the first one at or after the position: the one in force there.
    const double v = GetValueByX(x);
    // Compares with the unrounded position, since a tick holds until the next one: with ticks at
    // 1, 2 and 3, position 2.4 finds 3 and steps back to 2. Positions at or before the first tick,
    // or past the last, have no answer.
    const auto it = std::lower_bound(Points.begin(), Points.end(), v,
                                     [](const TValuePoint& p, double i) { return p.index < i; });
    if (it == Points.begin() || it == Points.end())
        return kDashes;
    return formatPrice(std::prev(it)->value);
}

// ---- indicators -----------------------------------------------------------------------

TFunctionSeries::TFunctionSeries(TStockData* store, const QString& functionClass,
                                 const QString& param)
    : TFunctionSeries(store, CreateStockFunction(functionClass, store), param) {}

TFunctionSeries::TFunctionSeries(TStockData* store, std::unique_ptr<TStockFunction> function,
                                 const QString& param)
    : TStockSeries(store), Param(param), m_function(std::move(function)) {
    // An unknown class name yields no function. The series then stays usable but empty, which is
    // why the methods below test m_function.
    if (!m_function)
        return;
    // The parameter is handed over before GetValueSetCount is asked, so the per-curve arrays are
    // sized for the function as configured.
    if (!param.isEmpty())
        m_function->SetParam(param);
    bind();
    const int n = std::max(1, m_function->GetValueSetCount());
    m_colors.assign(size_t(n), QColor());
    m_latest.assign(size_t(n), 0);
    m_hasLatest.assign(size_t(n), false);
}

TFunctionSeries::~TFunctionSeries() = default;

// Connects the function's callbacks to this series. The handlers capture this, so they are tied to
// this very object. Whether values are drawn as lines or as an area is asked once, here.
void TFunctionSeries::bind() {
    m_function->OnDataRequire = [this](TStockFunction* sender, const QString& name) {
        return OnDataRequire ? OnDataRequire(sender, name) : nullptr;
    };
    const bool area = m_function->GetIsAreaFunction();
    m_function->OnValue = [this, area](int index, void* context, double value, rt::TDateTime time) {
        // The context is the canvas that Draw passed to EnumFunctionValue. Values without a
        // context go to the function's own range accumulator and do not reach this handler.
        QPainter& canvas = *static_cast<QPainter*>(context);
        if (area)
            DrawRecordArea(time, value, index, canvas);
        else
            DrawRecordLine(time, value, index, canvas);
    };
}

QColor TFunctionSeries::GetColor(int i) const {
    return i >= 0 && i < int(m_colors.size()) ? m_colors[size_t(i)] : QColor(0, 0, 0);
}

void TFunctionSeries::SetColor(int i, const QColor& c) {
    if (i >= 0 && i < int(m_colors.size()))
        m_colors[size_t(i)] = c;
}

bool TFunctionSeries::GetIsTickOverride() const {
    return m_function && m_function->GetIsTickOverride();
}

int TFunctionSeries::GetTickCount() const {
    return m_function ? m_function->GetTickCount() : 0;
}

double TFunctionSeries::GetTicks(int i) const {
    return m_function ? m_function->GetTicks(i) : 0;
}

bool TFunctionSeries::GetIsLabelFormatOverride() const {
    return m_function && m_function->GetIsLabelFormatOverride();
}

QString TFunctionSeries::FormatValue(double v) const {
    return m_function ? m_function->FormatValue(v) : QString();
}

void TFunctionSeries::CalculateValues() {
    setWindowValues();
    if (!m_function)
        return;
    double top = 0, bottom = 0;
    // A fixed scale is used exactly as given; only a range computed from the values gets margins.
    const bool fixed = m_function->GetFunctionRange(WindowStart, WindowEnd, top, bottom);
    TopValue = top;
    BottomValue = bottom;
    if (!fixed)
        addMargins();
}

// Chooses by name the indicators whose values are prices and so can be read out in bond notation.
// The MACD test is needed because that name also contains "MA".
bool TFunctionSeries::NeedSupportBondFormat() const {
    return (Name.contains(QLatin1String("MA")) || Name.contains(QLatin1String("SAR")) ||
            Name.contains(VintrelRes("_RESTR_BOLLINGERSBAND", "Bollinger's Band"))) &&
           !Name.contains(QLatin1String("MACD"));
}

void TFunctionSeries::ClearPointsBuffer() {
    m_ringPosition = m_ringCount = 0;
}

// Stores pixel positions in a ring of ten slots, the newest overwriting the oldest once it is
// full.
void TFunctionSeries::PushToBuffer(int x, int y) {
    m_ring[m_ringPosition] = QPoint(x, y);
    m_ringPosition = (m_ringPosition + 1) % 10;
    m_ringCount = std::min(m_ringCount + 1, 10);
}

// The point pushed k steps before the newest, with k = 0 for the newest itself; (0, 0) means it is
// not held. Adding 10 before the second modulo keeps the slot valid after a wrap: with
// m_ringPosition 0 and k = 0, -1 becomes slot 9.
QPoint TFunctionSeries::GetLastPoint(int k) const {
    if (k < 0 || m_ringCount <= k)
        return QPoint(0, 0);
    return m_ring[((m_ringPosition - 1 - k) % 10 + 10) % 10];
}

void TFunctionSeries::Draw(QPainter& canvas) {
    // Each step changes only what it must; the canvas gets its own pen and brush back.
    TPenKeeper keep(canvas);
    beginDraw(canvas);
    Points.clear();
    ClearPointsBuffer();
    // The per-draw state must be reset before the values start coming. Above all m_curve: a draw
    // that began in mid-cycle would assign each value to the wrong curve.
    m_curve = 0;
    m_areaIndex = -1;
    m_hasAreaPrevious = false;
    std::fill(m_hasLatest.begin(), m_hasLatest.end(), false);
    m_segments.assign(m_colors.size(), QVector<QLine>());
    if (m_function)
        m_function->EnumFunctionValue(WindowStart, WindowEnd, &canvas);
    // The curves' lines go out in one call each, after the bars and dots.
    for (size_t c = 0; c < m_segments.size(); ++c)
        if (!m_segments[c].isEmpty()) {
            usePen(canvas, GetColor(int(c)));
            canvas.drawLines(m_segments[c]);
        }
    // An empty list is what makes DrawRecordLine paint directly when it is called outside a draw.
    m_segments.clear();
}

// Receives the values of all curves one after another; no curve number comes with them, so m_curve
// counts round from 0 to n - 1. The function therefore has to deliver one value per curve for each
// record, in curve order.
void TFunctionSeries::DrawRecordLine(rt::TDateTime, double value, int index, QPainter& canvas) {
    if (index <= 0)
        return;
    const int n = ValueCount();
    const int x = GetXByValue(index), y = GetYByValue(value);
    PushToBuffer(x, y);
    const int c = m_curve;
    const QColor colour = GetColor(c);
    switch (m_function->GetDrawingConvention(c)) {
        case 0: {
            // The current point is already in the ring, so n steps back is the same curve's point
            // at the previous record. With three curves, steps 1 and 2 are the neighbouring curves
            // and step 3 is this one. The ring's ten slots allow up to nine curves to be joined
            // this way.
            const QPoint previous = GetLastPoint(n);
            // Catches the (0, 0) answer for a missing point, and also a point on or beyond the
            // left or top edge. Only the line is left out; the value is still recorded after the
            // switch.
            if (previous.x() <= 0 || previous.y() <= 0)
                break;
            // Within a draw the pieces are gathered per curve; a step on its own draws.
            if (size_t(c) < m_segments.size())
                m_segments[size_t(c)].append(QLine(previous, QPoint(x, y)));
            else {
                usePen(canvas, colour);
                canvas.drawLine(previous, QPoint(x, y));
            }
            break;
        }
        case 2: {
            const int w = std::max(1, ChartRound(0.7 * (GetXByValue(1) - GetXByValue(0))));
            const int zero = GetYByValue(0);
            // The corners are ordered by min and max because a bar may hang below the zero line as
            // well as stand on it.
            canvas.fillRect(QRect(QPoint(x - w / 2, std::min(y, zero)),
                                  QPoint(x - w / 2 + w - 1, std::max(y, zero))),
                            colour);
            break;
        }
        case 3: {
            // The dot follows the record spacing within 2 to 10 pixels: a spacing of 10 gives 7,
            // and a spacing of 20 would give 14 and is held at 10.
            const int d =
                std::min(10, std::max(2, ChartRound(0.7 * (GetXByValue(1) - GetXByValue(0)))));
            usePen(canvas, colour);
            useBrush(canvas, colour);
            // The outline is drawn inside the box: d pixels wide, d - 1 high.
            canvas.drawEllipse(QRect(x - d / 2, y - (d - 1) / 2, d - 1, d - 2));
            break;
        }
        default:
            break;
    }
    m_latest[size_t(c)] = value;
    m_hasLatest[size_t(c)] = true;
    PushValue(index, value);
    m_curve = (m_curve + 1) % n;
}

// Fills the band between curves 0 and 1 in the series' Color. A record's first value is only
// stored; the second completes the pair and triggers the drawing. Curves beyond these two are
// recorded for read-outs but not drawn.
void TFunctionSeries::DrawRecordArea(rt::TDateTime, double value, int index, QPainter& canvas) {
    if (index <= 0)
        return;
    const int n = ValueCount();
    const QPoint at(GetXByValue(index), GetYByValue(value));
    const int c = m_curve;
    if (c < 2)
        m_areaCurrent[c] = at;
    // m_areaIndex was set by the call for curve 0, so this confirms that both points belong to the
    // same record.
    if (index == m_areaIndex && c == 1) {
        // The band between the curves, column by column from the previous record to this one,
        // each end on the straight line between the curve's two points.
        if (index > 1 && m_hasAreaPrevious) {
            usePen(canvas, Color);
            const int x0 = m_areaPrevious[0].x(), x1 = at.x();
            const auto endAt = [&](int k, int x) {
                const QPoint a = m_areaPrevious[k], b = m_areaCurrent[k];
                // Avoids dividing by zero when both records share a pixel column; the halfway
                // height is used instead. Otherwise the height is interpolated: from y 100 at x 20
                // to y 110 at x 30, column 23 gives 103.
                if (x1 == x0)
                    return ChartRound((a.y() + b.y()) / 2.0);
                return ChartRound(a.y() + double(b.y() - a.y()) * (x - x0) / (x1 - x0));
            };
            for (int x = x0; x <= x1; ++x)
                canvas.drawLine(x, endAt(0, x), x, endAt(1, x));
        }
        // Moved on even when no band was drawn, so that the next record has a left side to start
        // from.
        m_areaPrevious[0] = m_areaCurrent[0];
        m_areaPrevious[1] = m_areaCurrent[1];
        m_hasAreaPrevious = true;
    }
    m_areaIndex = index;
    m_latest[size_t(c)] = value;
    m_hasLatest[size_t(c)] = true;
    PushValue(index, value);
    m_curve = (m_curve + 1) % n;
}

QString TFunctionSeries::GetValueStringAtX(int x, int curve) {
    const QString dashes = QStringLiteral("------");
    if (x < 0 || curve < 0 || curve >= ValueCount())
        return dashes;
    double v;
    if (x == 0) {
        if (!m_hasLatest[size_t(curve)])
            return dashes;
        v = m_latest[size_t(curve)];
    } else {
        // SearchValueIndex finds the first of the entries sharing a record index, and curves were
        // pushed in order, so the wanted value lies curve places further on. With three curves
        // recorded from index 1, record 5 starts at position 12 and its curve 2 is at 14.
        const int at = GetValueByX ? SearchValueIndex(ChartRound(GetValueByX(x)), false) : -1;
        if (at < 0 || at + curve >= int(Points.size()))
            return dashes;
        v = Points[size_t(at + curve)].value;
    }
    if (IsBondFormat() && NeedSupportBondFormat())
        return BondFormatPrice(v, Store->denominator, true);
    if (Store && !Store->priceFormat.isEmpty())
        return rt::FormatFloat(Store->priceFormat, v);
    return rt::FormatFloat(QStringLiteral("0.00"), v);
}

void TFunctionSeries::EnumLegendLabels(int x, QPainter* canvas,
                                       const TLegendLabelHandler& handler) {
    if (!m_function)
        return;
    const int n = ValueCount();
    // Several named curves get a heading without a value and then a row each. An area function, a
    // single curve or unnamed curves get one row, which shows the value of curve 0 only.
    if (n > 1 && !m_function->GetIsAreaFunction() && !m_function->GetCurveName(0).isEmpty()) {
        handler(this, QStringLiteral("%1 (%2)").arg(Name, Param), canvas, false, {}, QString());
        for (int c = 0; c < n; ++c)
            handler(this, m_function->GetCurveName(c), canvas, true, {GetColor(c)},
                    GetValueStringAtX(x, c));
        return;
    }
    const QString title = Param.isEmpty() ? Name : QStringLiteral("%1 (%2)").arg(Name, Param);
    handler(this, title, canvas, true, {GetColor(0)}, GetValueStringAtX(x, 0));
}
