/*
 * Lays out and paints a stock chart of stacked panels, then answers questions that map pixels to
 * records and values. The full Plot collects the records of a time window, rebuilds panels and
 * series and chooses the time axis density; the shorter Plot lays out, scales, labels and paints
 * what was built, so it can be repeated for another image size. The chart owns the series while
 * panels hold plain pointers to them, which is why panels are cleared before series are destroyed.
 * On the x axis record i stands at value i + 1, and the lookups by pixel, time and index all rely
 * on that offset. Pixel queries use the geometry of the latest layout.
 */
#include "MultiChart.h"

#include "StockFunction.h"
#include "StockSeries.h"
#include "VintrelPropertySetting.h"
#include "rtSysUtils.h"
#include "zubFormat.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Height of one legend row; a panel's plot starts this far below its outer top, and wrapped rows
// advance by it.
constexpr int kLegendHeight = 18;
// Used in turn for curves whose configured colour is missing or invalid.
const QColor kCurveColors[3] = {QColor(255, 255, 0), QColor(0, 255, 255), QColor(255, 128, 0)};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The legend name of a panel, in the language shown where it has a word of its own.
QString legendName(TFuncPanelType type) {
    switch (type) {
        case ftVolume:
            return VintrelRes("_RESTR_VOLUME", "Volume");
        case ftStochastic:
            return VintrelRes("_RESTR_STOCHASTIC", "Stochastic");
        case ftHistoricalVolatility:
            return VintrelRes("_RESTR_VOLATILITY", "Volatility");
        default:
            return FuncPanelName(type);
    }
}

// Sized in pixels, so the text matches the pixel offsets used in the layout whatever the image's
// resolution.
QFont chartFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    return font;
}

// Both right-hand modes use the secondary scale. Note that drawScale puts the secondary labels at
// the left of the plot and the primary ones at the right.
bool onSecondary(TScaleMode m) {
    return m == smRightMajor || m == smRightMinor;
}

}  // namespace

// ---- series ---------------------------------------------------------------------------

void TMultiChartSeries::EnumLegendLabels(int x, QPainter* canvas,
                                         const TLegendLabelHandler& handler) {
    // One label with a single-colour box, showing the value under pixel x.
    handler(this, Name, canvas, true, {Color}, GetValueStringAtX(x));
}

// ---- panel ----------------------------------------------------------------------------

TMultiChartPanel::TMultiChartPanel(TMultiChart* owner, const QString& n, int w, bool v)
    : name(n), caption(n), weight(w), visible(v), chart(owner) {
    // The axis measures go through the chart. These closures capture this panel, so it has to stay
    // at its address: a copy would still pass the old panel on.
    valueWidth = [this](TMultiChartAxis axis, double a, double b) {
        return chart->GetValueWidth(this, axis, a, b);
    };
    valueLength = [this](TMultiChartAxis axis, double length, double start) {
        return chart->GetValueLength(this, axis, length, start);
    };
}

// Gives the series conversions bound to this panel and to its own scale. The panel does not own
// the series; the pointer must remain valid until Clear.
void TMultiChartPanel::AddSeries(TMultiChartSeries* s) {
    s->GetXByValue = [this, s](double v) { return GetXByValue(s, v); };
    s->GetYByValue = [this, s](double v) { return GetYByValue(s, v); };
    s->GetValueByX = [this, s](int x) { return GetValueByX(s, x); };
    s->GetValueByY = [this, s](int y) { return GetValueByY(s, y); };
    series.push_back(s);
}

void TMultiChartPanel::AddVerticalTick(double Value, const QString& Label, const QString& Label2) {
    if (timeTicks.size() == timeTicks.capacity())
        timeTicks.reserve(timeTicks.size() + 10);
    // Keeps the ticks sorted by value, equal ones in order of arrival; the overlap test in
    // DrawVerticalTicks needs them from left to right.
    const auto at =
        std::upper_bound(timeTicks.begin(), timeTicks.end(), Value,
                         [](double v, const TVerticalTickRecord& t) { return v < t.value; });
    timeTicks.insert(at, {Value, Label, Label2});
}

// Forgets every series pointer, the references and overrides included, so this must run before the
// series are destroyed.
void TMultiChartPanel::Clear() {
    series.clear();
    primary = secondary = TPanelScale();
    primaryHasSeries = secondaryHasSeries = false;
    primaryTickOverride = secondaryTickOverride = nullptr;
    primaryReference = secondaryReference = nullptr;
    timeTicks.clear();
}

void TMultiChartPanel::SetTop(int v) {
    outer.setTop(v);
    plot.setTop(v + kLegendHeight);
}

void TMultiChartPanel::SetLeft(int v) {
    outer.setLeft(v);
    plot.setLeft(v);
}

// The right edge is given as the first pixel outside the panel, hence the - 1; SetBottom works the
// same way.
void TMultiChartPanel::SetRight(int v) {
    outer.setRight(v - 1);
    plot.setRight(v - 1);
}

void TMultiChartPanel::SetBottom(int v) {
    outer.setBottom(v - 1);
    plot.setBottom(v - 1);
}

// Limited to the main panel, since the others do not show prices in fractions. Denominators 0 and
// -1 mean no fractions.
bool TMultiChartPanel::IsBondFormat() const {
    return name == QLatin1String("MAIN") && bondDenominator != 0 && bondDenominator != -1;
}

// Without a series the primary scale applies; the time axis and the chart's own lookups pass null
// for that reason.
const TPanelScale& TMultiChartPanel::scaleOf(const TMultiChartSeries* s) const {
    return s && onSecondary(s->ScaleMode) ? secondary : primary;
}

// Maps the scale onto the plot less one pixel at either side. With plot.left() 0, plotRight() 102
// and a scale of 0 to 100, k is 1 and value 30 lands at x = 31. A scale of no width uses half a
// pixel per unit instead of dividing by zero.
int TMultiChartPanel::GetXByValue(const TMultiChartSeries* s, double v) const {
    const TPanelScale& sc = scaleOf(s);
    const double w = valueWidth(mcaX, sc.right, sc.left), d = valueWidth(mcaX, v, sc.left);
    const double k = w == 0 ? 0.5 : (plotRight() - plot.left() - 2) / w;
    return ChartRound(d * k) + plot.left() + 1;
}

int TMultiChartPanel::GetYByValue(const TMultiChartSeries* s, double v) const {
    const TPanelScale& sc = scaleOf(s);
    const double h = valueWidth(mcaY, sc.top, sc.bottom), d = valueWidth(mcaY, v, sc.bottom);
    // k is negative because y grows downwards. With plot.top() 0, plotBottom() 102 and a scale of
    // 0 to 100, k is -1 and value 30 lands at y = 71.
    const double k = h == 0 ? 0.5 : (plot.top() - plotBottom() + 2) / h;
    return ChartRound(d * k) + plotBottom() - 1;
}

double TMultiChartPanel::GetValueByX(const TMultiChartSeries* s, int x) const {
    const TPanelScale& sc = scaleOf(s);
    const double w = valueWidth(mcaX, sc.right, sc.left);
    const double k = w == 0 ? 0.5 : (plotRight() - plot.left() - 2) / w;
    // The inverse of GetXByValue: in the same example x = 31 gives (31 - 0 - 1) / 1 = 30.
    // valueLength then undoes whatever valueWidth did to the distance, so the two hooks must stay
    // inverse to each other.
    const double v = sc.left + (x - plot.left() - 1) / k;
    return sc.left + valueLength(mcaX, v - sc.left, sc.left);
}

double TMultiChartPanel::GetValueByY(const TMultiChartSeries* s, int y) const {
    const TPanelScale& sc = scaleOf(s);
    const double h = valueWidth(mcaY, sc.top, sc.bottom);
    const double k = h == 0 ? 0.5 : (plot.top() - plotBottom() + 2) / h;
    // The inverse of GetYByValue: y = 71 gives (71 - 102 + 1) / -1 = 30.
    return sc.bottom + (y - plotBottom() + 1) / k;
}

// Recomputes both scales from the current series. It may run repeatedly: the ranges start afresh,
// while the reference and override pointers keep the first choice until Clear.
void TMultiChartPanel::RescalePanel() {
    primaryHasSeries = secondaryHasSeries = false;
    const auto widen = [](TPanelScale& sc, bool& has, TMultiChartSeries* s) {
        const TPanelScale r{s->GetTopValue(), s->GetLeftValue(), s->GetBottomValue(),
                            s->GetRightValue()};
        // The first series replaces the range instead of widening it; otherwise the old limits, or
        // the zeros of a new scale, would stay in it.
        if (!has) {
            sc = r;
            has = true;
            return;
        }
        sc.top = std::max(sc.top, r.top);
        sc.right = std::max(sc.right, r.right);
        sc.left = std::min(sc.left, r.left);
        sc.bottom = std::min(sc.bottom, r.bottom);
    };
    for (TMultiChartSeries* s : series) {
        const bool second = onSecondary(s->ScaleMode);
        // Series in other modes are drawn against a scale without widening it, so their peaks may
        // fall outside the plot.
        if (s->ScaleMode == smSuperior || s->ScaleMode == smLeftMajor)
            widen(primary, primaryHasSeries, s);
        else if (s->ScaleMode == smRightMajor)
            widen(secondary, secondaryHasSeries, s);
        TMultiChartSeries*& reference = second ? secondaryReference : primaryReference;
        TMultiChartSeries*& override = second ? secondaryTickOverride : primaryTickOverride;
        // The first series on a side represents its scale: it selects the scale in conversions,
        // may format the labels, and is the one asked for ticks of its own.
        if (!reference) {
            reference = s;
            if (s->GetIsTickOverride() && !override)
                override = s;
        }
    }
    legendX = outer.left();
    legendY = outer.top();
}

void TMultiChartPanel::DrawBorder(QPainter& canvas) {
    canvas.setPen(borderColor);
    canvas.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen paints one pixel past the width and height, so the rectangle
    // is shrunk to keep the frame inside.
    canvas.drawRect(outer.adjusted(0, 0, -1, -1));
    canvas.drawRect(plot.adjusted(0, 0, -1, -1));
}

void TMultiChartPanel::Draw(QPainter& canvas) {
    canvas.setFont(font);
    RescalePanel();
    DrawBorder(canvas);
    // The legend comes first because wrapping may lower the plot's top, and the ticks and curves
    // have to be mapped with the final plot.
    DrawLegend(canvas, 0);
    DrawHorizontalTicks(canvas);
    DrawVerticalTicks(canvas);
    canvas.save();
    // Curves are kept one pixel inside the frame. The clip is removed before the closing legend
    // pass, which paints outside the plot and over whatever reached its strip.
    canvas.setClipRect(plot.adjusted(1, 1, -1, -1));
    for (TMultiChartSeries* s : series)
        s->Draw(canvas);
    canvas.restore();
    DrawLegend(canvas, 0);
}

QString TMultiChartPanel::tickLabel(double value, double stepValue, bool own,
                                    bool primaryScale) const {
    TMultiChartSeries* reference = primaryScale ? primaryReference : secondaryReference;
    // Order of precedence: the series' own format, then short whole numbers, then bond fractions,
    // then the stock's price format.
    if (reference && reference->GetIsLabelFormatOverride())
        return reference->FormatValue(value);
    // Computed ticks are judged by their step, so all labels of a scale take the same form; ticks
    // supplied by a series are judged one by one. A step of 200 gives whole numbers, a step of 0.5
    // goes on to the price formats.
    const double judged = own ? value : stepValue;
    if (judged >= 100 && std::fabs(judged - std::round(judged)) < 1e-9)
        return FormatAxisNumber(value);
    if (IsBondFormat())
        return BondFormatPrice(value, bondDenominator, true);
    TStockData* data = chart ? chart->GetStockData() : nullptr;
    return AxisLabel(value, stepValue, own, primaryScale, data ? data->priceFormat : QString());
}

void TMultiChartPanel::drawScale(QPainter& canvas, bool primaryScale) {
    const TPanelScale& sc = primaryScale ? primary : secondary;
    TMultiChartSeries* reference = primaryScale ? primaryReference : secondaryReference;
    TMultiChartSeries* override = primaryScale ? primaryTickOverride : secondaryTickOverride;
    std::vector<double> values;
    double s = 0;
    // A series can supply its own tick values; otherwise round multiples are computed from the
    // range, and s remains 0 in the first case.
    if (override) {
        for (int i = 0; i < override->GetTickCount(); ++i)
            values.push_back(override->GetTicks(i));
    } else {
        s = AxisTickStep(sc.top, sc.bottom, primaryScale);
        values = AxisTicks(sc.top, sc.bottom, s);
    }
    // The panel publishes the primary scale's step, ticks and labels; the secondary scale is
    // merely drawn.
    if (primaryScale) {
        step = s;
        ticks = values;
        labels.clear();
    }
    const QFontMetrics metrics(canvas.font());
    const int textHeight = metrics.height();
    // Starts below the plot so that the first label always has room. Computed ticks ascend, so
    // labels are placed from the bottom upwards.
    int lastTop = plot.bottom() + 100;
    for (double v : values) {
        const int y = GetYByValue(reference, v);
        if (primaryScale) {
            // A dotted line on the frame itself would spoil it. Computed ticks must lie strictly
            // inside; for supplied ones just the two frame rows are excluded, as the clip-free
            // line could be drawn elsewhere.
            const bool inside = override ? y != plot.top() && y != plotBottom()
                                         : y > plot.top() && y < plotBottom();
            if (inside && tickLineColor.isValid()) {
                QPen pen(tickLineColor);
                pen.setStyle(Qt::DotLine);
                canvas.setPen(pen);
                canvas.drawLine(plot.left() + 1, y, plotRight() - 1, y);
            }
            canvas.setPen(borderColor);
            canvas.drawLine(plotRight(), y, plotRight() + 5, y);
        } else {
            canvas.setPen(borderColor);
            canvas.drawLine(plot.left() - 5, y, plot.left(), y);
        }
        // Drops the text, not the tick mark, when it would run into the label below. At a text
        // height of 14, a label at y = 200 sets lastTop to 198; one at 191 reaches 199 and is
        // skipped, one at 189 reaches 197 and is drawn.
        if (textHeight + y - 6 >= lastTop)
            continue;
        lastTop = y - 2;
        const QString text = tickLabel(v, s, override != nullptr, primaryScale);
        canvas.setPen(fontColor);
        if (primaryScale) {
            labels.emplace_back(v, text);
            canvas.drawText(plotRight() + 6, y - 6 + metrics.ascent(), text);
        } else
            canvas.drawText(plot.left() - metrics.horizontalAdvance(text) - 7,
                            y - 6 + metrics.ascent(), text);
    }
}

void TMultiChartPanel::DrawHorizontalTicks(QPainter& canvas) {
    step = 0;
    ticks.clear();
    labels.clear();
    // A scale is drawn if a series has given it a range; series that merely follow a scale do not
    // bring up its labels.
    if (primaryHasSeries)
        drawScale(canvas, true);
    if (secondaryHasSeries)
        drawScale(canvas, false);
}

void TMultiChartPanel::DrawVerticalTicks(QPainter& canvas) {
    const QFontMetrics fm(canvas.font());
    // A start far to the left lets the first label through without overflow in the comparison
    // below.
    int lastRight = std::numeric_limits<int>::min() / 2;
    QString lastSecond;
    for (const TVerticalTickRecord& t : timeTicks) {
        const int x = GetXByValue(nullptr, t.value);
        if (tickLineColor.isValid() && x > plot.left() + 1 && x < plotRight() - 1) {
            QPen pen(tickLineColor);
            pen.setStyle(Qt::DotLine);
            canvas.setPen(pen);
            canvas.drawLine(x, plot.top() + 1, x, plotBottom() - 1);
        }
        // All panels draw the grid lines, but the texts belong to the lowest visible panel, which
        // RelocatePanels marks.
        if (!showsTimeLabels)
            continue;
        const int w = fm.horizontalAdvance(t.label);
        const int left = x - w / 2;
        // Labels need more than two pixels between them; a skipped label also loses its second
        // row.
        if (left <= lastRight + 2)
            continue;
        canvas.setPen(fontColor);
        canvas.drawText(left, plotBottom() + 2 + fm.ascent(), t.label);
        lastRight = left + w;
        // The second row, such as the year under the months, is written when it differs from the
        // one last placed there.
        if (t.label2 != lastSecond) {
            const int w2 = fm.horizontalAdvance(t.label2);
            canvas.drawText(x - w2 / 2, plotBottom() + 2 + fm.height() + fm.ascent(), t.label2);
            lastSecond = t.label2;
        }
    }
}

// Restarts the legend at the upper left, clears its strip and lets each series report its labels;
// the handler advances legendX and legendY from label to label.
void TMultiChartPanel::DrawLegend(QPainter& canvas, int x) {
    legendX = outer.left();
    legendY = outer.top();
    canvas.fillRect(
        QRect(QPoint(outer.left() + 1, outer.top() + 1), QPoint(outer.right() - 1, plot.top() - 1)),
        backColor);
    for (TMultiChartSeries* s : series)
        s->EnumLegendLabels(x, &canvas,
                            [this](TMultiChartSeries* sr, const QString& n, QPainter* c, bool box,
                                   const std::vector<QColor>& colors, const QString& value) {
                                LegendLabelHandler(sr, n, c, box, colors, value);
                            });
}

void TMultiChartPanel::LegendLabelHandler(TMultiChartSeries*, const QString& label,
                                          QPainter* canvas, bool colorBox,
                                          const std::vector<QColor>& colors, const QString& value) {
    if (label.isEmpty() || !canvas)
        return;
    const QFontMetrics fm(canvas->font());
    const QString text = value.isEmpty() ? label : label + QStringLiteral(" = ") + value;
    // Includes the space before the text, 27 pixels with a colour box and 15 without, plus 5 after
    // it.
    const int width = fm.horizontalAdvance(text) + (colorBox ? 32 : 20);
    // Wraps a label that does not fit, unless it is the first in its row: one too wide for the
    // panel would not fit in the next row either and is clipped instead.
    if (legendX + width > outer.right() + 1 && legendX > outer.left()) {
        legendX = outer.left();
        // In a panel 200 pixels high with its top at 0, the second row starts at 18 and pushes the
        // plot's top from 18 to 36. The plot never yields more than half the panel to the legend.
        legendY += kLegendHeight;
        // The plot gives way to the next row; the grown legend stands in a frame.
        plot.setTop(std::max(plot.top(),
                             std::min(legendY + kLegendHeight, outer.top() + outer.height() / 2)));
        canvas->fillRect(
            QRect(QPoint(outer.left() + 1, legendY + 1), QPoint(outer.right() - 1, plot.top() - 1)),
            backColor);
        canvas->setPen(borderColor);
        canvas->drawRect(
            QRect(outer.topLeft(), QPoint(outer.right(), plot.top())).adjusted(0, 0, -1, -1));
    }
    const QRect row(QPoint(outer.left() + 1, legendY + 1),
                    QPoint(outer.right() - 1, plot.top() - 1));
    canvas->save();
    canvas->setClipRect(row);
    if (colorBox) {
        // The 12-pixel box is shared by the curve colours and the last one takes the remainder:
        // five colours get 2 pixels each and the last 4. The minimum of 1 avoids dividing by zero
        // for an empty list.
        const int n = std::max(1, int(colors.size()));
        const int part = ChartRound(12.0 / n);
        for (int c = 0; c < int(colors.size()); ++c)
            canvas->fillRect(
                QRect(legendX + 10 + c * part, legendY + 3, c == n - 1 ? 12 - c * part : part, 12),
                colors[size_t(c)]);
        canvas->setPen(Qt::white);
        canvas->drawRect(QRect(legendX + 10, legendY + 3, 11, 11));
        canvas->setPen(fontColor);
        canvas->drawText(legendX + 27, legendY + 3 + fm.ascent(), text);
    } else {
        canvas->setPen(fontColor);
        canvas->drawText(legendX + 15, legendY + 3 + fm.ascent(), label + u':');
    }
    canvas->restore();
    legendX += width;
}
// Takes a fifth of the range and rounds it up to 2, 2.5, 5 or 10 times a power of ten. A range of
// 130 gives 26, that is 2.6 times 10, so the step is 50; a range of 110 gives 22 and a step of 25.
double AxisTickStep(double top, double bottom, bool primary) {
    double range;
    // A flat range still needs a step: all zero counts as 2, and any other flat value as a fifth
    // of itself, so 60 counts as 12.
    if (top == 0 && bottom == 0)
        range = 2;
    else if (std::fabs(top - bottom) < 0.000001)
        range = std::fabs(0.2 * top);
    else
        range = top - bottom;
    if (primary)
        range = std::max(range, 0.0000001);
    // Written as a negation so that NaN is caught along with zero and negative ranges, before the
    // logarithm is taken.
    if (!(range > 0))
        return 1;
    const double rough = range / 5;
    const double e = std::floor(std::log10(rough));
    const double f = std::log10(rough) - e;
    const double power = std::pow(10.0, e);
    if (f < std::log10(2.0))
        return 2 * power;
    if (f < std::log10(2.5))
        return 2.5 * power;
    if (f < std::log10(5.0))
        return 5 * power;
    return 10 * power;
}

// Returns the multiples of step strictly between bottom and top, in ascending order: 12 to 48 with
// step 10 gives 20, 30, 40. An empty or inverted range gives none.
std::vector<double> AxisTicks(double top, double bottom, double step) {
    std::vector<double> ticks;
    if (!(step > 0) || !(top > bottom))
        return ticks;
    // Bounded by the range: a step of a fifth gives about five ticks.
    for (double i = std::floor(bottom / step); i * step < top && ticks.size() < 1000; ++i)
        if (i * step > bottom)
            ticks.push_back(i * step);
    return ticks;
}

// Shortens whole numbers by magnitude: 95000 stays as it is, 250000 becomes 250K, 1234567 becomes
// 1.2M, 15400000 becomes 15M. One decimal is kept just for single-digit millions and billions;
// from 10^12 the number is written out again.
QString FormatAxisNumber(double value) {
    // Zero has no logarithm and must be handled first.
    if (value == 0)
        return QStringLiteral("0");
    const double a = std::fabs(value);
    const int e = int(std::floor(std::log10(a)));
    const auto hasFraction = [](double v) { return std::fabs(v - std::round(v)) > 1e-9; };
    QString text;
    if (e == 5)
        text = QString::number(qint64(std::llround(a / 1000))) + u'K';
    else if (e == 6 && hasFraction(a / 1000000))
        text = QString::number(a / 1000000, 'f', 1) + u'M';
    else if (e >= 6 && e <= 8)
        text = QString::number(qint64(std::llround(a / 1000000))) + u'M';
    else if (e == 9 && hasFraction(a / 1000000000))
        text = QString::number(a / 1000000000, 'f', 1) + u'B';
    else if (e >= 9 && e <= 11)
        text = QString::number(qint64(std::llround(a / 1000000000))) + u'B';
    else
        text = QString::number(std::round(a), 'f', 0);
    // The magnitude was formatted without its sign, so restore it here.
    return value < 0 ? u'-' + text : text;
}

QString AxisLabel(double value, double step, bool ownTick, bool primary,
                  const QString& priceFormat) {
    // The same rule as in tickLabel: the step speaks for computed ticks, the value for supplied
    // ones. A price format then wins over the general formats, where the primary scale shows up to
    // two decimals and the secondary one.
    const double judged = ownTick ? value : step;
    if (judged >= 100 && std::fabs(judged - std::round(judged)) < 1e-9)
        return FormatAxisNumber(value);
    if (!priceFormat.isEmpty())
        return rt::FormatFloat(priceFormat, value);
    return rt::FormatFloat(primary ? QStringLiteral("#0.0#") : QStringLiteral("#0.#"), value);
}

// ---- chart ----------------------------------------------------------------------------

TMultiChartPanel* TMultiChart::AddPanel(const QString& Name, int Weight, bool Visible) {
    m_panels.emplace_back(this, Name, Weight, Visible);
    TMultiChartPanel& panel = m_panels.back();
    // The index is the panel's place in the stack; 0 is the main panel, which buildPanels adds
    // first.
    panel.index = int(m_panels.size()) - 1;
    panel.bondDenominator = bondDenominator;
    return &panel;
}

// Takes ownership only if a panel of that name exists; otherwise the result is false and the
// caller still holds the series.
bool TMultiChart::AddSeries(const QString& PanelName, std::unique_ptr<TMultiChartSeries>& Series) {
    for (TMultiChartPanel& panel : m_panels)
        if (panel.name == PanelName) {
            panel.AddSeries(Series.get());
            m_series.push_back(std::move(Series));
            return true;
        }
    return false;
}

// The mode has to be set before the panel is next scaled. Stock series also receive the window, so
// m_windowStart and m_windowEnd must be set before the series are built.
void TMultiChart::addSeries(TMultiChartPanel& panel, std::unique_ptr<TMultiChartSeries> series,
                            TScaleMode mode) {
    series->ScaleMode = mode;
    if (auto* s = dynamic_cast<TStockSeries*>(series.get())) {
        s->WindowStart = m_windowStart;
        s->WindowEnd = m_windowEnd;
        // The first series in superior mode becomes the main one, whose tick width TickWidth
        // reports.
        if (!m_main && mode == smSuperior)
            m_main = s;
    }
    panel.AddSeries(series.get());
    m_series.push_back(std::move(series));
}

void TMultiChart::AddVerticalTick(double Value, const QString& Label, const QString& Label2) {
    for (TMultiChartPanel& panel : m_panels)
        panel.AddVerticalTick(Value, Label, Label2);
}

// Panels let go of their pointers first; only then are the series destroyed.
void TMultiChart::ClearSeries() {
    for (TMultiChartPanel& panel : m_panels)
        panel.Clear();
    m_series.clear();
    m_main = nullptr;
}

void TMultiChart::ClearPanels() {
    // The series hold closures that point into the panels, so they go before the panels do.
    ClearSeries();
    m_panels.clear();
}

TMultiChartPanel* TMultiChart::GetPanel(int i) {
    return i >= 0 && i < int(m_panels.size()) ? &m_panels[size_t(i)] : nullptr;
}

// Tests the plot area alone; a point over the legend or the axis labels belongs to no panel.
TMultiChartPanel* TMultiChart::GetPanelAt(int x, int y) {
    for (TMultiChartPanel& panel : m_panels)
        if (panel.visible && panel.plot.contains(x, y))
            return &panel;
    return nullptr;
}

const TMultiChartPanel* TMultiChart::PanelAt(int x, int y) const {
    return const_cast<TMultiChart*>(this)->GetPanelAt(x, y);
}

const TMultiChartPanel* TMultiChart::Panel(const QString& name) const {
    for (const TMultiChartPanel& panel : m_panels)
        if (panel.name == name)
            return &panel;
    return nullptr;
}

// The axes are linear here: a width is a plain difference, and GetValueLength below returns the
// length as it is. Changing one requires the matching inverse in the other.
double TMultiChart::GetValueWidth(TMultiChartPanel*, TMultiChartAxis, double A, double B) const {
    return A - B;
}

double TMultiChart::GetValueLength(TMultiChartPanel*, TMultiChartAxis, double Length,
                                   double) const {
    return Length;
}

// Sets the margins and stacks the visible panels by weight. An image of 800 by 600 gets left 24,
// right 720, top 24 and bottom 552; the fixed minimums take over on small images to leave room for
// labels.
void TMultiChart::RelocatePanels(int width, int height) {
    int left = std::max(20, ChartRound(width * 0.03));
    const int right = std::min(width - 80, ChartRound(width * (1 - 0.05)));
    const int top = std::max(24, ChartRound(height * 0.03));
    const int bottom = std::min(height - 30, ChartRound(height * (1 - 0.08)));
    for (const auto& s : m_series)
        if (onSecondary(s->ScaleMode))
            left = width - right;  // room for the secondary scale's labels
    m_area = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    int sum = 0;
    TMultiChartPanel* last = nullptr;
    for (TMultiChartPanel& panel : m_panels) {
        // Visibility follows from having series, whatever was passed to AddPanel, so empty panels
        // take no space and their weight does not count.
        panel.visible = panel.GetSeriesCount() > 0;
        panel.showsTimeLabels = false;
        if (panel.visible) {
            sum += panel.weight;
            last = &panel;
        }
    }
    int y = top;
    for (TMultiChartPanel& panel : m_panels) {
        if (!panel.visible)
            continue;
        // With weights 100 and 40 and 528 pixels of height, the first panel gets 377. The last one
        // runs to the bottom edge, which absorbs the rounding.
        const int h = sum > 0 ? ChartRound(double(panel.weight) / sum * (bottom - top)) : 0;
        panel.SetLeft(left);
        panel.SetRight(right);
        panel.SetTop(y);
        panel.SetBottom(&panel == last ? bottom : y + h - 1);
        y = panel.plot.bottom();  // the next panel shares this one's bottom line
    }
    if (last)
        last->showsTimeLabels = true;
}

// Panel 0 is the main one and panel k + 1 shows m_shownPanels[k]; buildSeries pairs them by that
// offset, so both lists must be filled in the same order.
void TMultiChart::buildPanels() {
    ClearPanels();
    m_shownPanels.clear();
    AddPanel(QStringLiteral("MAIN"), 100, true)->type = ftNone;
    if (showVolume) {
        TFunctionPanelConfig volume;
        volume.type = ftVolume;
        m_shownPanels.push_back(volume);
    }
    int functions = 0;
    for (const TFunctionPanelConfig& f : functionPanels) {
        // The limit applies to function panels; volume was added before and does not count.
        if (functions >= MaxFunctionPanels)
            break;
        if (f.panelType() == ftNone)
            continue;
        m_shownPanels.push_back(f);
        ++functions;
    }
    for (const TFunctionPanelConfig& f : m_shownPanels)
        AddPanel(f.panelType() == ftVolume ? QStringLiteral("VOLUME") : f.functionClass, 40, true)
            ->type = f.panelType();
}

void TMultiChart::buildSeries(TStockData* data) {
    // Without data the panels remain empty, and RelocatePanels then hides them.
    if (!data || m_panels.empty())
        return;
    TMultiChartPanel& main = m_panels.front();
    // Adds a function's curves to a panel, with fallback colours where none is valid. A class name
    // that yields no function adds nothing, so its panel stays hidden unless something else is in
    // it.
    const auto function = [&](TMultiChartPanel& panel, const QString& name, const QString& cls,
                              const QString& param, const std::vector<QColor>& colours) {
        auto s = std::make_unique<TFunctionSeries>(data, cls, param);
        if (!s->Function())
            return;
        s->Name = name;
        s->Color = colours.empty() || !colours[0].isValid() ? kCurveColors[0] : colours[0];
        for (int i = 0; i < s->ValueCount(); ++i)
            s->SetColor(i, i < int(colours.size()) && colours[size_t(i)].isValid()
                               ? colours[size_t(i)]
                               : kCurveColors[i % 3]);
        if (dataRequire)
            s->OnDataRequire = [this](TStockFunction*, const QString& key) {
                return dataRequire(key);
            };
        addSeries(panel, std::move(s), smLeftMajor);
    };
    // Tick data is drawn tick by tick whatever mainType says, and without the overlays of the
    // other branch.
    if (m_tick || mainType == mtTickByTick) {
        auto s = std::make_unique<TTickByTickSeries>(data);
        s->Name = priceName;
        s->Color = closeLineColor;
        addSeries(main, std::move(s), smSuperior);
    } else {
        auto s = std::make_unique<THLCSeries>(data);
        // Kept because s gives up its pointer in addSeries, while the comparison below still needs
        // the price series.
        THLCSeries* price = s.get();
        s->Name = priceName;
        s->Style = mainType == mtCompare ? smCloseLine : hlcStyle;
        s->Color = closeLineColor;
        s->PositiveColor = upColor;
        s->NegativeColor = downColor;
        s->HollowCandles = hollowCandles;
        s->FillRising = fillRising;
        addSeries(main, std::move(s), smSuperior);
        const QString ma = QStringLiteral("TMovingAverageFunction");
        switch (mainType) {
            case mtMovingAverage:
                // A length of zero or less switches that average off.
                for (int k = 0; k < 3; ++k)
                    if (averages[k] > 0)
                        function(main, QStringLiteral("MA"), ma, QString::number(averages[k]),
                                 {functionColors[k]});
                break;
            case mtBollingersBand:
                function(main, VintrelRes("_RESTR_BOLLINGERSBAND", "Bollinger's Band"),
                         QStringLiteral("TBollingersBandFunction"),
                         QStringLiteral("%1,%2").arg(bollingerLen).arg(bollingerSD),
                         {functionColors[0], functionColors[0]});
                // The band's middle line is a moving average of the same length.
                function(main, QStringLiteral("MA"), ma, QString::number(bollingerLen),
                         {QColor(255, 255, 0)});
                break;
            case mtParabolicSAR:
                function(main, QStringLiteral("SAR"), QStringLiteral("TParabolicSARFunction"),
                         QStringLiteral("%1,%2").arg(sarAF).arg(sarMAF),
                         {functionColors[0], functionColors[0]});
                break;
            case mtCompare:
                if (compareData) {
                    auto c = std::make_unique<TCompareSeries>(compareData);
                    c->Name = compareName;
                    c->Color = functionColors[0];
                    // The price series keeps a plain pointer to the compared one; both end up in
                    // m_series and are destroyed together in ClearSeries.
                    price->AddCompareSeries(c.get());
                    // On the secondary scale the compared stock keeps its own range, and
                    // RelocatePanels widens the left margin for its labels.
                    addSeries(main, std::move(c), smRightMajor);
                }
                break;
            default:
                break;
        }
    }
    // The second test guards the pairing of shown panel k with panel k + 1.
    for (size_t k = 0; k < m_shownPanels.size() && k + 1 < m_panels.size(); ++k) {
        const TFunctionPanelConfig& f = m_shownPanels[k];
        TMultiChartPanel& panel = m_panels[k + 1];
        if (f.panelType() == ftVolume) {
            auto v = std::make_unique<TVolumeSeries>(data);
            v->Name = legendName(ftVolume);
            v->Color = f.colors[0];
            v->PositiveColor = upColor;
            v->NegativeColor = downColor;
            addSeries(panel, std::move(v), smLeftMajor);
        } else
            function(panel, legendName(f.panelType()), f.functionClass, f.param,
                     {f.colors[0], f.colors[1], f.colors[2]});
    }
}

// Fills m_records and m_times in step, so one index serves both. Everything is reset first, so
// null data leaves an empty chart.
void TMultiChart::collect(TStockData* data, rt::TDateTime from, rt::TDateTime to) {
    m_records.clear();
    m_times.clear();
    m_beforeWindow = 0;
    m_intraday = data && data->GetIsIntraday();
    m_tick = data && data->tickMode;
    if (!data)
        return;
    data->EnumRecord(
        from, to,
        [this](rt::TDateTime d, double h, double l, double o, double c, qint64 v, int index,
               void*) {
            // Records with an index of 0 or less are not part of the window; the last such time is
            // kept so that the axis can tell whether a unit began before it.
            if (index <= 0) {
                m_beforeWindow = d;
                return;
            }
            m_records.push_back({d, h, l, o, c, v});
            m_times.push_back(d);
        },
        this, m_tick ? 0 : 1);
}

// Places a label where the year, month, day or hour changes. XOfValue needs the main panel's
// scale, so the panels must be laid out and rescaled first.
void TMultiChart::drawVerticalTicks() {
    m_timeLabels.clear();
    const auto shown = [this](rt::TDateTime t) { return displayTime ? displayTime(t) : t; };
    // The unit of a time at the axis's density: labels go where it changes.
    const auto unit = [this](rt::TDateTime t) -> qint64 {
        // Reduces a time to one comparable number: March 2024 is 202403 at month density, and at
        // hour density the day number is multiplied by 100 before the hour is added.
        int y, m, d, h, n, s, ms;
        rt::DecodeDate(t, y, m, d);
        rt::DecodeTime(t, h, n, s, ms);
        switch (m_density) {
            case ttdYear:
                return y;
            case ttdMonth:
                return y * 100 + m;
            case ttdDay:
                return qint64(std::floor(t));
            default:
                return qint64(std::floor(t)) * 100 + h;
        }
    };
    rt::TDateTime previous = m_beforeWindow;
    for (size_t i = 0; i < m_times.size(); ++i) {
        const rt::TDateTime t = shown(m_times[i]);
        const bool changed = previous == 0 || unit(t) != unit(previous);
        const rt::TDateTime before = previous;
        previous = t;
        // The first record gets a label even in the middle of a unit, so the axis does not begin
        // without one.
        if (!changed && i != 0)
            continue;
        int y, m, d, by = 0, bm = 0, bd = 0;
        rt::DecodeDate(t, y, m, d);
        if (before != 0)
            rt::DecodeDate(before, by, bm, bd);
        TTimeLabel label;
        // The first record's label stands at the left edge when its unit began before.
        const double value = changed ? double(i + 1) : 0.0;
        label.x = XOfValue(value);
        switch (m_density) {
            case ttdYear:
                label.label = QString::number(y);
                break;
            case ttdMonth:
                label.label = QString::fromLatin1(kMonths[m - 1]);
                // The larger unit goes to the second row where it changes, and always under the
                // first label; days and hours below follow the same rule with month and date.
                if (y != by || i == 0)
                    label.label2 = QString::number(y);
                break;
            case ttdDay:
                label.label = QString::number(d);
                if (m != bm || y != by || i == 0)
                    label.label2 = QString::fromLatin1(kMonths[m - 1]);
                break;
            default:
                label.label = rt::FormatDateTime(QStringLiteral("hh:nn"), t);
                if (std::floor(t) != std::floor(before) || i == 0)
                    label.label2 = QString::number(d) + u' ' + QString::fromLatin1(kMonths[m - 1]);
                break;
        }
        AddVerticalTick(value, label.label, label.label2);
        m_timeLabels.push_back(label);
    }
}

void TMultiChart::drawTitle(QPainter& p) {
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(11);
    bold.setBold(true);
    p.setFont(bold);
    const QFontMetrics fm(bold);
    const int h = fm.height() + 1;
    // The band lies directly above the plot area and is cut at the image's edge if the top margin
    // is too small.
    const QRect band(QPoint(m_area.left(), std::max(0, m_area.top() - h)),
                     QPoint(m_area.right(), m_area.top() - 1));
    p.fillRect(band, borderColor);
    p.setPen(Qt::black);
    const QRect text = band.adjusted(3, 0, -3, 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, title);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignRight, dateText);
}

// The window and data are stored first because building the series reads them. Then come the
// records, the panels and the series, in that order, since each step uses the one before.
void TMultiChart::Plot(QImage& image, TStockData* data, rt::TDateTime from, rt::TDateTime to) {
    m_windowStart = from;
    m_windowEnd = to;
    m_data = data;
    collect(data, from, to);
    buildPanels();
    // A window without records is passed on as null data, so no series is built.
    buildSeries(m_records.empty() ? nullptr : data);
    // Times count in days: a year's window gets month labels, ten days get hour labels for
    // intraday data and day labels otherwise.
    if (to - from > 800)
        m_density = ttdYear;
    else if (to - from > 30)
        m_density = ttdMonth;
    else
        m_density = m_intraday ? ttdHour : ttdDay;
    Plot(image);
}

void TMultiChart::Plot(QImage& image) {
    // Ticks left from an earlier call would otherwise be doubled, since drawVerticalTicks adds
    // them anew.
    for (TMultiChartPanel& panel : m_panels) {
        panel.ClearVerticalTicks();
        panel.bondDenominator = bondDenominator;
    }
    RelocatePanels(image.width(), image.height());

    QPainter p(&image);
    p.fillRect(image.rect(), backColor);
    p.setPen(borderColor);
    p.drawRect(m_area.adjusted(0, 0, -1, -1));
    // All scales must be known before the time labels are placed; Draw rescales again, with the
    // same result for unchanged series.
    for (TMultiChartPanel& panel : m_panels)
        panel.RescalePanel();
    drawVerticalTicks();
    const QFont font = chartFont();
    for (TMultiChartPanel& panel : m_panels) {
        if (!panel.visible)
            continue;
        // The chart's colours and font are copied at every plot, so values set directly on a panel
        // are overwritten.
        panel.backColor = backColor;
        panel.borderColor = borderColor;
        panel.tickLineColor = tickLineColor;
        panel.fontColor = fontColor;
        panel.font = font;
        panel.Draw(p);
    }
    drawTitle(p);
}

// Uses the main panel's primary scale; panels of one chart share their horizontal extent. Without
// a main panel the answer is 0.
double TMultiChart::ValueAtX(int x) const {
    const TMultiChartPanel* main = mainPanel();
    return main ? main->GetValueByX(nullptr, x) : 0;
}

int TMultiChart::XOfValue(double v) const {
    const TMultiChartPanel* main = mainPanel();
    return main ? main->GetXByValue(nullptr, v) : 0;
}

double TMultiChart::TickWidth() const {
    return m_main ? m_main->GetTickWidth(1) : 0;
}

int TMultiChart::XOfIndex(int i) const {
    return XOfValue(i + 1);
}

// Nearest record to a pixel: value 5.3 rounds to 5, which is index 4. Positions outside the data
// are clamped to the first or last record, and -1 means there are none.
int TMultiChart::IndexAtX(int x) const {
    if (m_times.empty())
        return -1;
    return std::clamp(ChartRound(ValueAtX(x)) - 1, 0, int(m_times.size()) - 1);
}

rt::TDateTime TMultiChart::TimeAt(int x) const {
    const int i = IndexAtX(x);
    return i < 0 ? 0 : m_times[size_t(i)];
}

// Value of the first record at or after t, so a time between two records takes the later one, and
// a time past the end gives the count plus 1. The binary search needs m_times in ascending order;
// the small tolerance absorbs rounding in times computed elsewhere.
double TMultiChart::ValueOfTime(rt::TDateTime t) const {
    const auto it = std::lower_bound(m_times.begin(), m_times.end(), t - 1e-9);
    return double(it - m_times.begin()) + 1;
}

rt::TDateTime TMultiChart::TimeOfIndex(int i) const {
    return i >= 0 && i < int(m_times.size()) ? m_times[size_t(i)] : 0;
}

// The pointer refers into m_records and becomes invalid when the next Plot with data collects
// again.
const TStockDataRecord* TMultiChart::RecordAtX(int x) const {
    const int i = IndexAtX(x);
    return i < 0 ? nullptr : &m_records[size_t(i)];
}

// Reads one curve of a function panel at record i. NaN stands for no such panel, no such curve or
// no value there, so callers must test for it rather than compare.
double TMultiChart::CurveValue(int panel, int curve, int i) const {
    // Function panels are counted without the volume's.
    int k = -1;
    for (const TMultiChartPanel& p : m_panels) {
        // The order of the tests matters: k advances just for panels that are neither main nor
        // volume.
        if (p.type == ftNone || p.type == ftVolume || ++k != panel)
            continue;
        for (TMultiChartSeries* s : p.series)
            if (auto* f = dynamic_cast<TFunctionSeries*>(s)) {
                // Points holds the curves of a record side by side, so curve is an offset from the
                // record's first entry. The index test rejects an entry that belongs to a
                // different record.
                const int at = f->SearchValueIndex(i + 1, false);
                if (at < 0 || curve < 0 || curve >= f->ValueCount() ||
                    at + curve >= int(f->Points.size()) ||
                    f->Points[size_t(at + curve)].index != i + 1)
                    return kNaN;
                return f->Points[size_t(at + curve)].value;
            }
        return kNaN;
    }
    return kNaN;
}

// Runs the same enumeration as the painted legend, but with a null canvas, and collects names,
// colours and values instead. Unnamed labels are skipped, and the colour list is empty where no
// box would be drawn.
std::vector<TLegendLabel> TMultiChart::LegendLabels(const TMultiChartPanel& panel, int x) const {
    std::vector<TLegendLabel> labels;
    for (TMultiChartSeries* s : panel.series)
        s->EnumLegendLabels(
            x, nullptr,
            [&](TMultiChartSeries*, const QString& name, QPainter*, bool box,
                const std::vector<QColor>& colors, const QString& value) {
                if (!name.isEmpty())
                    labels.push_back({name, box ? colors : std::vector<QColor>(), value});
            });
    return labels;
}

// Repaints just the legend strips with the values under x, for a read-out that follows the pointer
// without a full plot. It relies on the geometry left by Plot, so it has to come after it.
void TMultiChart::DrawLegends(QPainter& p, int x) {
    p.save();
    p.setFont(chartFont());
    // A read-out longer than the latest values may wrap further on the screen's copy; the
    // panels keep the geometry of the plot the copy was taken from.
    for (TMultiChartPanel& panel : m_panels)
        if (panel.visible) {
            // Wrapping in DrawLegend may lower this edge; without putting it back, later
            // conversions from y would no longer match the plotted curves.
            const int top = panel.plot.top();
            panel.DrawLegend(p, x);
            panel.plot.setTop(top);
        }
    p.restore();
}
