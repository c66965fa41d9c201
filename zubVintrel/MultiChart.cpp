#include "MultiChart.h"

#include "StockFunction.h"
#include "VintrelPropertySetting.h"
#include "rtSysUtils.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kAxisWidth = 60;
constexpr int kTitleHeight = 16;
// Two lines of time labels: the unit, and the larger unit where it changes.
constexpr int kTimeAxisHeight = 28;
constexpr int kLegendHeight = 18;
const QColor kCurveColors[3] = {QColor(255, 255, 0), QColor(0, 255, 255), QColor(255, 128, 0)};
const QColor kSilver(192, 192, 192);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The legend name of a panel, in the language shown where it has a word of its own.
QString legendName(TFuncPanelType type) {
    switch (type) {
    case ftVolume: return VintrelRes("_RESTR_VOLUME", "Volume");
    case ftStochastic: return VintrelRes("_RESTR_STOCHASTIC", "Stochastic");
    case ftHistoricalVolatility: return VintrelRes("_RESTR_VOLATILITY", "Volatility");
    default: return FuncPanelName(type);
    }
}

QFont chartFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    return font;
}

}  // namespace

double TChartPanel::ValueAt(int y) const {
    if (plot.height() <= 0)
        return minimum;
    return maximum - (y - plot.top()) * (maximum - minimum) / plot.height();
}

int TChartPanel::YOf(double value) const {
    if (maximum <= minimum)
        return plot.center().y();
    return plot.top() + ChartRound((maximum - value) * plot.height() / (maximum - minimum));
}

double AxisTickStep(double top, double bottom, bool primary) {
    double range;
    if (top == 0 && bottom == 0)
        range = 2;
    else if (std::fabs(top - bottom) < 0.000001)
        range = std::fabs(0.2 * top);
    else
        range = top - bottom;
    if (primary)
        range = std::max(range, 0.0000001);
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

QString FormatAxisNumber(double value) {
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
    return value < 0 ? u'-' + text : text;
}

QString AxisLabel(double value, double step, bool ownTick, bool primary,
                  const QString& priceFormat) {
    const double judged = ownTick ? value : step;
    if (judged >= 100 && std::fabs(judged - std::round(judged)) < 1e-9)
        return FormatAxisNumber(value);
    if (!priceFormat.isEmpty())
        return rt::FormatFloat(priceFormat, value);
    return rt::FormatFloat(primary ? QStringLiteral("#0.0#") : QStringLiteral("#0.#"), value);
}

void TMultiChart::layout(int width, int height) {
    m_panels.clear();
    m_shownPanels.clear();
    // A comparison's percent scale stands left of the plot, as wide as the price's.
    const int left = mainType == mtCompare && compareData ? kAxisWidth : 0;
    m_area = QRect(left, kTitleHeight, std::max(1, width - kAxisWidth - left),
                   std::max(1, height - kTitleHeight - kTimeAxisHeight));
    if (showVolume) {
        TFunctionPanelConfig volume;
        volume.type = ftVolume;
        m_shownPanels.push_back(volume);
    }
    int functions = 0;
    for (const TFunctionPanelConfig& f : functionPanels) {
        if (functions >= MaxFunctionPanels)
            break;
        if (f.panelType() == ftNone)
            continue;
        m_shownPanels.push_back(f);
        ++functions;
    }
    // Heights by weight: 100 for the price, 40 for each panel below it.
    const int lower = int(m_shownPanels.size());
    const double total = 100.0 + 40.0 * lower;
    const int share = ChartRound(40.0 / total * m_area.height());
    int top = m_area.top();
    const int mainHeight = m_area.height() - share * lower;
    const auto add = [&](const QString& name, int type, int h) {
        TChartPanel panel;
        panel.name = name;
        panel.type = type;
        panel.outer = QRect(m_area.left(), top, m_area.width(), h);
        panel.plot = panel.outer.adjusted(0, std::min(kLegendHeight, h / 2), 0, 0);
        m_panels.push_back(panel);
        top += h;
    };
    add(QStringLiteral("MAIN"), ftNone, mainHeight);
    for (const TFunctionPanelConfig& f : m_shownPanels)
        add(f.panelType() == ftVolume ? QStringLiteral("VOLUME") : f.functionClass, f.panelType(),
            share);
}

void TMultiChart::collect(TStockData* data, rt::TDateTime from, rt::TDateTime to) {
    m_records.clear();
    m_times.clear();
    m_beforeWindow = 0;
    m_intraday = data && data->GetIsIntraday();
    m_tick = data && data->tickMode;
    if (!data)
        return;
    m_format = data->priceFormat;
    data->EnumRecord(
        from, to,
        [this](rt::TDateTime d, double h, double l, double o, double c, qint64 v, int index, void*) {
            if (index <= 0) {
                m_beforeWindow = d;
                return;
            }
            m_records.push_back({d, h, l, o, c, v});
            m_times.push_back(d);
        },
        this, m_tick ? 0 : 1);
}

void TMultiChart::collectCompare(rt::TDateTime from, rt::TDateTime to) {
    m_compareCloses.assign(m_records.size(), kNaN);
    m_compareBase = 0;
    if (mainType != mtCompare || !compareData || m_records.empty())
        return;
    compareData->EnumClose(
        from, to,
        [this](rt::TDateTime d, double close, int index, void*) {
            if (index <= 0)
                return;
            if (m_compareBase == 0)
                m_compareBase = close;
            const int i = indexOfTime(d);
            if (i >= 0)
                m_compareCloses[size_t(i)] = close;
        },
        this, 0);
}

void TMultiChart::runFunction(TStockData* data, const QString& functionClass,
                              const QString& param, TChartCurveSet& set, rt::TDateTime from,
                              rt::TDateTime to) {
    auto f = CreateStockFunction(functionClass, data);
    if (!f)
        return;
    if (dataRequire)
        f->OnDataRequire = [this](TStockFunction*, const QString& key) { return dataRequire(key); };
    if (!param.isEmpty())
        f->SetParam(param);
    set.param = param;
    set.fixedRange = f->GetFixedRange(set.fixedTop, set.fixedBottom);
    set.tickOverride.clear();
    if (f->GetIsTickOverride())
        for (int i = 0; i < f->GetTickCount(); ++i)
            set.tickOverride.push_back(f->GetTicks(i));
    const int n = std::max(1, f->GetValueSetCount());
    set.values.assign(size_t(n), std::vector<double>(m_records.size(), kNaN));
    set.conventions.clear();
    set.curveNames.clear();
    for (int c = 0; c < n; ++c) {
        set.conventions.push_back(f->GetDrawingConvention(c));
        set.curveNames << f->GetCurveName(c);
        if (int(set.colors.size()) <= c || !set.colors[size_t(c)].isValid()) {
            set.colors.resize(size_t(n));
            set.colors[size_t(c)] = kCurveColors[c % 3];
        }
    }
    struct Sink {
        TMultiChart* chart;
        std::vector<std::vector<double>>* curves;
        int lastIndex = -1;
        int curve = 0;
    } sink{this, &set.values};
    f->OnValue = [](int, void* ctx, double value, rt::TDateTime time) {
        auto* s = static_cast<Sink*>(ctx);
        const int i = s->chart->indexOfTime(time);
        if (i != s->lastIndex) {
            s->lastIndex = i;
            s->curve = 0;
        }
        if (i >= 0 && s->curve < int(s->curves->size()))
            (*s->curves)[size_t(s->curve)][size_t(i)] = value;
        ++s->curve;
    };
    f->EnumFunctionValue(from, to, &sink);
}

void TMultiChart::runFunctions(TStockData* data, rt::TDateTime from, rt::TDateTime to) {
    m_averageValues.assign(3, std::vector<double>(m_records.size(), kNaN));
    m_mainSets.clear();
    m_functionSets.assign(m_shownPanels.size(), TChartCurveSet());
    if (!data || m_records.empty())
        return;
    const auto mainSet = [&](const QString& name, const QString& cls, const QString& param,
                             std::vector<QColor> colors) {
        TChartCurveSet set;
        set.name = name;
        set.colors = std::move(colors);
        runFunction(data, cls, param, set, from, to);
        m_mainSets.push_back(std::move(set));
        return &m_mainSets.back();
    };
    const QString ma = QStringLiteral("TMovingAverageFunction");
    const QString band = VintrelRes("_RESTR_BOLLINGERSBAND", "Bollinger's Band");
    if (!m_tick)
        switch (mainType) {
        case mtMovingAverage:
            for (int k = 0; k < 3; ++k)
                if (averages[k] > 0)
                    m_averageValues[size_t(k)] =
                        mainSet(QStringLiteral("MA"), ma, QString::number(averages[k]),
                                {functionColors[k]})
                            ->values[0];
            break;
        case mtBollingersBand:
            mainSet(band, QStringLiteral("TBollingersBandFunction"),
                    QStringLiteral("%1,%2").arg(bollingerLen).arg(bollingerSD),
                    {functionColors[0], functionColors[0]});
            mainSet(QStringLiteral("MA"), ma, QString::number(bollingerLen), {QColor(255, 255, 0)});
            break;
        case mtParabolicSAR:
            mainSet(QStringLiteral("SAR"), QStringLiteral("TParabolicSARFunction"),
                    QStringLiteral("%1,%2").arg(sarAF).arg(sarMAF),
                    {functionColors[0], functionColors[0]});
            break;
        default:
            break;
        }
    for (size_t k = 0; k < m_shownPanels.size(); ++k) {
        const TFunctionPanelConfig& config = m_shownPanels[k];
        TChartCurveSet& set = m_functionSets[k];
        set.name = legendName(config.panelType());
        set.colors.assign(std::begin(config.colors), std::end(config.colors));
        if (config.panelType() == ftVolume)
            continue;
        runFunction(data, config.functionClass, config.param, set, from, to);
    }
}

int TMultiChart::indexOfTime(rt::TDateTime t) const {
    const auto it = std::lower_bound(m_times.begin(), m_times.end(), t - 1e-9);
    if (it == m_times.end() || std::fabs(*it - t) > 1e-7)
        return -1;
    return int(it - m_times.begin());
}

void TMultiChart::Plot(QImage& image, TStockData* data, rt::TDateTime from, rt::TDateTime to) {
    layout(image.width(), image.height());
    collect(data, from, to);
    runFunctions(data, from, to);
    collectCompare(from, to);
    m_tickWidth = m_records.empty() ? 0 : double(m_area.width()) / double(m_records.size());
    if (to - from > 800)
        m_density = ttdYear;
    else if (to - from > 30)
        m_density = ttdMonth;
    else
        m_density = m_intraday ? ttdHour : ttdDay;

    QPainter p(&image);
    p.fillRect(image.rect(), backColor);
    p.setFont(chartFont());
    // A legend too long for its row wraps onto more rows; the plot starts below them.
    for (TChartPanel& panel : m_panels) {
        const int rows = legendRows(p.fontMetrics(), panel);
        panel.plot.setTop(std::min(panel.outer.top() + kLegendHeight * rows,
                                   panel.outer.top() + panel.outer.height() / 2));
    }
    {
        // The title band in the border colour, its texts in black bold.
        p.save();
        p.fillRect(QRect(0, 0, image.width(), kTitleHeight - 1), borderColor);
        QFont bold(QStringLiteral("Arial"));
        bold.setPixelSize(11);
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(Qt::black);
        const QRect band(m_area.left() + 3, 0, m_area.width() - 6 + kAxisWidth, kTitleHeight - 1);
        p.drawText(band, Qt::AlignVCenter | Qt::AlignLeft, title);
        p.drawText(band, Qt::AlignVCenter | Qt::AlignRight, dateText);
        p.restore();
    }
    p.setPen(borderColor);
    for (const TChartPanel& panel : m_panels) {
        p.drawRect(panel.outer.adjusted(0, 0, -1, -1));
        if (panel.plot.top() > panel.outer.top())
            p.drawLine(panel.plot.left(), panel.plot.top(), panel.plot.right(), panel.plot.top());
    }
    drawTimeAxis(p);
    drawPrice(p);
    for (size_t k = 0; k + 1 < m_panels.size(); ++k) {
        TChartPanel& panel = m_panels[k + 1];
        if (panel.type == ftVolume)
            drawVolume(p, panel, m_shownPanels[k].colors[0]);
        else
            drawFunction(p, panel, int(k));
    }
    for (TChartPanel& panel : m_panels)
        drawValueAxis(p, panel);
    DrawLegends(p, 0);
}

int TMultiChart::XOfIndex(int i) const {
    return m_area.left() + int(std::floor((i + 0.5) * m_tickWidth));
}

int TMultiChart::IndexAtX(int x) const {
    if (m_records.empty() || m_tickWidth <= 0)
        return -1;
    const int i = int(std::floor((x - m_area.left()) / m_tickWidth));
    return std::clamp(i, 0, int(m_records.size()) - 1);
}

rt::TDateTime TMultiChart::TimeAt(int x) const {
    const int i = IndexAtX(x);
    return i < 0 ? 0 : m_times[size_t(i)];
}

int TMultiChart::XOfTime(rt::TDateTime t) const {
    const auto it = std::lower_bound(m_times.begin(), m_times.end(), t - 1e-9);
    return XOfIndex(int(it - m_times.begin()));
}

rt::TDateTime TMultiChart::TimeOfIndex(int i) const {
    return i >= 0 && i < int(m_times.size()) ? m_times[size_t(i)] : 0;
}

const TStockDataRecord* TMultiChart::RecordAtX(int x) const {
    const int i = IndexAtX(x);
    return i < 0 ? nullptr : &m_records[size_t(i)];
}

double TMultiChart::CurveValue(int panel, int curve, int i) const {
    // Function panels are counted without the volume's.
    int k = -1;
    for (size_t j = 0; j < m_shownPanels.size(); ++j)
        if (m_shownPanels[j].panelType() != ftVolume && ++k == panel) {
            const auto& curves = m_functionSets[j].values;
            if (curve < 0 || curve >= int(curves.size()) || i < 0 ||
                i >= int(curves[size_t(curve)].size()))
                return kNaN;
            return curves[size_t(curve)][size_t(i)];
        }
    return kNaN;
}

const TChartPanel* TMultiChart::PanelAt(int x, int y) const {
    for (const TChartPanel& panel : m_panels)
        if (panel.plot.contains(x, y))
            return &panel;
    return nullptr;
}

const TChartPanel* TMultiChart::Panel(const QString& name) const {
    for (const TChartPanel& panel : m_panels)
        if (panel.name == name)
            return &panel;
    return nullptr;
}

void TMultiChart::drawPrice(QPainter& p) {
    TChartPanel& main = m_panels.front();
    m_priceBase = 0;
    if (m_records.empty())
        return;
    const bool compare = mainType == mtCompare && m_compareBase != 0;
    const THLCStyle style = compare || m_tick ? smCloseLine : hlcStyle;
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (const TStockDataRecord& r : m_records) {
        lo = std::min(lo, style == smCloseLine ? r.close : r.low);
        hi = std::max(hi, style == smCloseLine ? r.close : r.high);
    }
    for (const TChartCurveSet& set : m_mainSets)
        for (const auto& curve : set.values)
            for (double v : curve)
                if (!std::isnan(v)) {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
    // A comparison shares the price's vertical positions: both scales widen to the larger
    // percentage move from their first closes.
    const double base = m_records.front().close;
    m_priceBase = compare ? base : 0;
    if (compare && base != 0) {
        double pt = hi / base - 1, pb = lo / base - 1;
        for (double c : m_compareCloses)
            if (!std::isnan(c)) {
                pt = std::max(pt, c / m_compareBase - 1);
                pb = std::min(pb, c / m_compareBase - 1);
            }
        hi = base * (pt + 1);
        lo = base * (pb + 1);
    }
    // A tenth of the range above and below the prices.
    const double pad = (hi - lo) * 0.1;
    main.minimum = lo - pad;
    main.maximum = hi + pad;
    drawGrid(p, main);
    p.save();
    p.setClipRect(main.plot.adjusted(1, 1, -1, -1));
    drawPriceSeries(p, main);
    for (const TChartCurveSet& set : m_mainSets)
        drawCurveSet(p, main, set);
    if (compare && base != 0) {
        std::vector<double> scaled(m_compareCloses.size(), kNaN);
        for (size_t i = 0; i < scaled.size(); ++i)
            if (!std::isnan(m_compareCloses[i]))
                scaled[i] = base * (m_compareCloses[i] / m_compareBase);
        drawCurve(p, main, scaled, functionColors[0]);
    }
    p.restore();
}

void TMultiChart::drawPriceSeries(QPainter& p, const TChartPanel& main) {
    const bool compare = mainType == mtCompare && m_compareBase != 0;
    const THLCStyle style = compare || m_tick ? smCloseLine : hlcStyle;
    if (style == smCloseLine) {
        std::vector<double> closes;
        closes.reserve(m_records.size());
        for (const TStockDataRecord& r : m_records)
            closes.push_back(r.close);
        drawCurve(p, main, closes, closeLineColor);
        return;
    }
    const int tw = std::max(0, int(std::floor(m_tickWidth)));
    if (style == smStick) {
        // High-low sticks as wide as half a step, the close marked to their right.
        const int w = std::max(tw / 2, 1);
        p.setPen(closeLineColor);
        for (size_t i = 0; i < m_records.size(); ++i) {
            const TStockDataRecord& r = m_records[i];
            const int x0 = XOfIndex(int(i)) - w / 2;
            const int yH = main.YOf(r.high), yL = main.YOf(r.low), yC = main.YOf(r.close);
            for (int k = 0; k < w; ++k)
                p.drawLine(x0 + k, yH, x0 + k, yL);
            p.drawLine(x0 + w, yC, x0 + 2 * w, yC);
        }
        return;
    }
    const int w = ChartRound(0.8 * m_tickWidth);
    for (size_t i = 0; i < m_records.size(); ++i) {
        const TStockDataRecord& r = m_records[i];
        const QColor c = r.close >= r.open ? upColor : downColor;
        const int x = XOfIndex(int(i)), x0 = x - w / 2;
        const int yH = main.YOf(r.high), yL = main.YOf(r.low);
        const int yO = main.YOf(r.open), yC = main.YOf(r.close);
        const int top = std::min(yO, yC), bottom = std::max(yO, yC);
        if (w > 5 && !hollowCandles) {
            // Wide candles: a silver wick and frame around the body's colour.
            p.setPen(kSilver);
            p.drawLine(x, yH, x, yL);
            if (yO == yC)
                p.drawLine(x0, yO, x0 + w, yO);
            else {
                p.fillRect(QRect(QPoint(x0, top), QPoint(x0 + w, bottom)), c);
                p.drawRect(QRect(QPoint(x0, top), QPoint(x0 + w - 1, bottom - 1)));
            }
            continue;
        }
        p.setPen(c);
        if (yH < top)
            p.drawLine(x, yH, x, top);
        if (yL > bottom)
            p.drawLine(x, yL, x, bottom);
        if (yO == yC) {
            p.drawLine(x0, yO, x0 + w, yO);
            continue;
        }
        // One side of the candles is filled, the other only outlined.
        const bool rising = r.open < r.close, falling = r.open > r.close;
        const bool filled = fillRising ? !falling : !rising;
        if (filled)
            p.fillRect(QRect(QPoint(x0, top), QPoint(x0 + w, bottom)), c);
        else
            p.drawRect(QRect(QPoint(x0, top), QPoint(x0 + w - 1, bottom - 1)));
    }
}

void TMultiChart::drawCurve(QPainter& p, const TChartPanel& panel,
                            const std::vector<double>& values, const QColor& color) {
    QPolygonF line;
    line.reserve(int(values.size()));
    p.setPen(color);
    for (size_t i = 0; i < values.size(); ++i) {
        if (std::isnan(values[i])) {
            if (line.size() > 1)
                p.drawPolyline(line);
            line.clear();
            continue;
        }
        line << QPointF(XOfIndex(int(i)), panel.YOf(values[i]));
    }
    if (line.size() > 1)
        p.drawPolyline(line);
}

void TMultiChart::drawCurveSet(QPainter& p, const TChartPanel& panel, const TChartCurveSet& set) {
    for (size_t c = 0; c < set.values.size(); ++c) {
        const QColor color = c < set.colors.size() ? set.colors[c] : kCurveColors[c % 3];
        const int convention = c < set.conventions.size() ? set.conventions[c] : 0;
        const auto& values = set.values[c];
        if (convention == 0) {
            drawCurve(p, panel, values, color);
            continue;
        }
        const int zero = panel.YOf(0);
        const int bar = std::max(1, ChartRound(0.7 * m_tickWidth));
        const int dot = std::min(10, std::max(2, ChartRound(0.7 * m_tickWidth)));
        for (size_t i = 0; i < values.size(); ++i) {
            if (std::isnan(values[i]))
                continue;
            const int x = XOfIndex(int(i)), y = panel.YOf(values[i]);
            if (convention == 2) {
                // Bars stand on the zero line, up or down.
                p.fillRect(QRect(QPoint(x - bar / 2, std::min(y, zero)),
                                 QPoint(x - bar / 2 + bar - 1, std::max(y, zero))),
                           color);
            } else if (convention == 3) {
                p.setPen(color);
                p.setBrush(color);
                p.drawEllipse(QRect(x - dot / 2, y - (dot - 1) / 2, dot, dot - 1));
                p.setBrush(Qt::NoBrush);
            }
        }
    }
}

void TMultiChart::drawVolume(QPainter& p, const TChartPanel& panel, const QColor& colour) {
    qint64 top = 0;
    for (const TStockDataRecord& r : m_records)
        top = std::max(top, r.volume);
    TChartPanel& v = const_cast<TChartPanel&>(panel);
    v.minimum = 0;
    v.maximum = double(top) * 1.1;
    drawGrid(p, v);
    const int width = std::max(1, ChartRound(m_tickWidth * 0.7));
    for (size_t i = 0; i < m_records.size(); ++i) {
        const TStockDataRecord& r = m_records[i];
        if (r.volume <= 0)
            continue;
        const int y = v.YOf(double(r.volume));
        const QColor c =
            colour.isValid() ? colour : r.close >= r.open ? upColor : downColor;
        p.fillRect(XOfIndex(int(i)) - width / 2, y, width, std::max(0, v.plot.bottom() - y), c);
    }
}

void TMultiChart::drawFunction(QPainter& p, const TChartPanel& panel, int k) {
    if (k < 0 || k >= int(m_functionSets.size()))
        return;
    const TChartCurveSet& set = m_functionSets[size_t(k)];
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (size_t c = 0; c < set.values.size(); ++c)
        for (double v : set.values[c])
            if (!std::isnan(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
                // Bars reach down (or up) to the zero line.
                if (c < set.conventions.size() && set.conventions[c] == 2) {
                    lo = std::min(lo, 0.0);
                    hi = std::max(hi, 0.0);
                }
            }
    TChartPanel& f = const_cast<TChartPanel&>(panel);
    if (set.fixedRange) {
        f.minimum = set.fixedBottom;
        f.maximum = set.fixedTop;
    } else {
        if (lo > hi)
            lo = hi = 0;
        // A tenth of the range above and below the values.
        const double pad = (hi - lo) * 0.1;
        f.minimum = lo - pad;
        f.maximum = hi + pad;
    }
    drawGrid(p, f, set.tickOverride.empty() ? nullptr : &set.tickOverride);
    p.save();
    p.setClipRect(f.plot.adjusted(1, 1, -1, -1));
    drawCurveSet(p, f, set);
    p.restore();
}

void TMultiChart::drawGrid(QPainter& p, TChartPanel& panel, const std::vector<double>* overrides) {
    panel.labels.clear();
    if (overrides) {
        panel.step = 0;
        panel.ticks = *overrides;
    } else {
        panel.step = AxisTickStep(panel.maximum, panel.minimum);
        panel.ticks = AxisTicks(panel.maximum, panel.minimum, panel.step);
    }
    if (!tickLineColor.isValid())
        return;
    QPen pen(tickLineColor);
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    for (double v : panel.ticks) {
        const int y = panel.YOf(v);
        const bool inside = overrides ? y > panel.plot.top() && y < panel.plot.bottom()
                                      : y >= panel.plot.top() && y <= panel.plot.bottom();
        if (inside)
            p.drawLine(panel.plot.left() + 1, y, panel.plot.right() - 1, y);
    }
}

void TMultiChart::drawValueAxis(QPainter& p, TChartPanel& panel) {
    const QFontMetrics metrics(p.font());
    const int textHeight = metrics.height();
    const QString format = m_records.empty() ? QString() : m_format;
    if (panel.type == ftNone && m_priceBase != 0) {
        // The comparison's scale: percent from the first closes, at the same heights.
        const double lo = (panel.minimum / m_priceBase - 1) * 100;
        const double hi = (panel.maximum / m_priceBase - 1) * 100;
        const double step = AxisTickStep(hi, lo, false);
        int lastTop = panel.plot.bottom() + 100;
        for (double v : AxisTicks(hi, lo, step)) {
            const int y = panel.YOf(m_priceBase * (1 + v / 100));
            if (textHeight + y - 6 >= lastTop)
                continue;
            lastTop = y - 2;
            p.setPen(borderColor);
            p.drawLine(panel.plot.left() - 5, y, panel.plot.left(), y);
            p.setPen(fontColor);
            p.drawText(QRect(panel.plot.left() - kAxisWidth, y - 6, kAxisWidth - 7, textHeight),
                       Qt::AlignRight | Qt::AlignTop,
                       AxisLabel(v, step, false, false, format) + u'%');
        }
    }
    // Labels from the bottom up; one that would run into the label below is left out.
    int lastTop = panel.plot.bottom() + 100;
    for (double v : panel.ticks) {
        const int y = panel.YOf(v);
        if (textHeight + y - 6 >= lastTop)
            continue;
        lastTop = y - 2;
        const QString text = AxisLabel(v, panel.step, panel.step == 0, true, format);
        panel.labels.emplace_back(v, text);
        p.setPen(borderColor);
        p.drawLine(panel.plot.right(), y, panel.plot.right() + 5, y);
        p.setPen(fontColor);
        p.drawText(QRect(panel.plot.right() + 6, y - 6, kAxisWidth - 6, textHeight),
                   Qt::AlignLeft | Qt::AlignTop, text);
    }
}

void TMultiChart::drawTimeAxis(QPainter& p) {
    m_timeLabels.clear();
    const auto shown = [this](rt::TDateTime t) { return displayTime ? displayTime(t) : t; };
    // The unit of a time at the axis's density: labels go where it changes.
    const auto unit = [this](rt::TDateTime t) -> qint64 {
        int y, m, d, h, n, s, ms;
        rt::DecodeDate(t, y, m, d);
        rt::DecodeTime(t, h, n, s, ms);
        switch (m_density) {
        case ttdYear: return y;
        case ttdMonth: return y * 100 + m;
        case ttdDay: return qint64(std::floor(t));
        default: return qint64(std::floor(t)) * 100 + h;
        }
    };
    rt::TDateTime previous = m_beforeWindow;
    for (size_t i = 0; i < m_times.size(); ++i) {
        const rt::TDateTime t = shown(m_times[i]);
        const bool changed = previous == 0 || unit(t) != unit(previous);
        const rt::TDateTime before = previous;
        previous = t;
        if (!changed && i != 0)
            continue;
        int y, m, d, by = 0, bm = 0, bd = 0;
        rt::DecodeDate(t, y, m, d);
        if (before != 0)
            rt::DecodeDate(before, by, bm, bd);
        TTimeLabel label;
        // The first record's label stands at the left edge when its unit began before.
        label.x = changed ? XOfIndex(int(i)) : m_area.left();
        switch (m_density) {
        case ttdYear: label.label = QString::number(y); break;
        case ttdMonth:
            label.label = QString::fromLatin1(kMonths[m - 1]);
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
        m_timeLabels.push_back(label);
    }
    const int bottom = m_area.bottom();
    if (tickLineColor.isValid()) {
        QPen pen(tickLineColor);
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        for (const TTimeLabel& l : m_timeLabels)
            if (l.x > m_area.left() + 1 && l.x < m_area.right() - 1)
                for (const TChartPanel& panel : m_panels)
                    p.drawLine(l.x, panel.plot.top() + 1, l.x, panel.plot.bottom() - 1);
    }
    const QFontMetrics fm = p.fontMetrics();
    int lastRight = -1000;
    QString lastSecond;
    for (const TTimeLabel& l : m_timeLabels) {
        const int w = fm.horizontalAdvance(l.label);
        const int left = std::max(0, l.x - w / 2);
        if (left <= lastRight + 2)
            continue;
        p.setPen(borderColor);
        p.drawLine(l.x, bottom + 1, l.x, bottom + 3);
        p.setPen(fontColor);
        p.drawText(left, bottom + 2 + fm.ascent(), l.label);
        lastRight = left + w;
        if (!l.label2.isEmpty() && l.label2 != lastSecond) {
            const int w2 = fm.horizontalAdvance(l.label2);
            p.drawText(std::max(0, l.x - w2 / 2), bottom + 2 + fm.height() + fm.ascent(), l.label2);
            lastSecond = l.label2;
        }
    }
}

int TMultiChart::shownIndex(int x) const {
    if (m_records.empty())
        return -1;
    return x == 0 ? int(m_records.size()) - 1 : IndexAtX(x);
}

std::vector<TLegendLabel> TMultiChart::LegendLabels(const TChartPanel& panel, int x) const {
    std::vector<TLegendLabel> labels;
    const int i = shownIndex(x);
    const auto price = [this](double v) {
        return std::isnan(v) ? QString() : rt::FormatFloat(m_format, v);
    };
    const auto curveLabels = [&](const TChartCurveSet& set) {
        const auto at = [&](size_t c) {
            return i < 0 || c >= set.values.size() ? kNaN : set.values[c][size_t(i)];
        };
        const auto colour = [&](size_t c) {
            return c < set.colors.size() ? set.colors[c] : kCurveColors[c % 3];
        };
        const QString title =
            set.param.isEmpty() ? set.name : QStringLiteral("%1 (%2)").arg(set.name, set.param);
        if (set.values.size() > 1 && !set.curveNames.value(0).isEmpty()) {
            labels.push_back({title, {}, QString()});
            for (size_t c = 0; c < set.values.size(); ++c)
                labels.push_back({set.curveNames.value(int(c)), {colour(c)}, price(at(c))});
        } else
            labels.push_back({title, {colour(0)}, price(at(0))});
    };
    if (panel.type == ftNone) {
        const double close = i < 0 ? kNaN : m_records[size_t(i)].close;
        const bool compare = mainType == mtCompare && m_compareBase != 0;
        if (!m_tick && !compare && hlcStyle == smCandle)
            labels.push_back({priceName, {upColor, downColor}, price(close)});
        else
            labels.push_back({priceName, {closeLineColor}, price(close)});
        for (const TChartCurveSet& set : m_mainSets)
            curveLabels(set);
        if (compare)
            labels.push_back({compareName, {functionColors[0]},
                              price(i < 0 ? kNaN : m_compareCloses[size_t(i)])});
        return labels;
    }
    for (size_t k = 0; k < m_shownPanels.size(); ++k) {
        if (k + 1 >= m_panels.size() || &m_panels[k + 1] != &panel)
            continue;
        if (panel.type == ftVolume)
            labels.push_back({legendName(ftVolume),
                              {m_shownPanels[k].colors[0].isValid() ? m_shownPanels[k].colors[0]
                                                                    : upColor},
                              i < 0 ? QString() : QString::number(m_records[size_t(i)].volume)});
        else
            curveLabels(m_functionSets[k]);
    }
    return labels;
}

namespace {

// The width a legend label takes in its row.
int legendWidth(const QFontMetrics& fm, const TLegendLabel& l) {
    const QString text = l.value.isEmpty() ? l.name : l.name + QStringLiteral(" = ") + l.value;
    return l.colors.empty() ? fm.horizontalAdvance(l.name + u':') + 20
                            : fm.horizontalAdvance(text) + 32;
}

}  // namespace

int TMultiChart::legendRows(const QFontMetrics& fm, const TChartPanel& panel) const {
    int rows = 1, cx = panel.outer.left();
    for (const TLegendLabel& l : LegendLabels(panel, 0)) {
        if (l.name.isEmpty())
            continue;
        const int w = legendWidth(fm, l);
        if (cx + w > panel.outer.right() && cx > panel.outer.left()) {
            ++rows;
            cx = panel.outer.left();
        }
        cx += w;
    }
    return rows;
}

void TMultiChart::DrawLegends(QPainter& p, int x) const {
    p.save();
    p.setFont(chartFont());
    const QFontMetrics fm = p.fontMetrics();
    for (const TChartPanel& panel : m_panels) {
        const QRect row(panel.outer.left() + 1, panel.outer.top() + 1, panel.outer.width() - 2,
                        panel.plot.top() - panel.outer.top() - 1);
        if (row.height() <= 0)
            continue;
        p.fillRect(row, backColor);
        p.setClipRect(row);
        int cx = panel.outer.left();
        int cy = panel.outer.top();
        for (const TLegendLabel& l : LegendLabels(panel, x)) {
            if (l.name.isEmpty())
                continue;
            const QString text = l.value.isEmpty() ? l.name : l.name + QStringLiteral(" = ") + l.value;
            const bool box = !l.colors.empty();
            const int w = legendWidth(fm, l);
            if (cx + w > panel.outer.right() && cx > panel.outer.left()) {
                cx = panel.outer.left();
                cy += kLegendHeight;
            }
            if (box) {
                const int n = int(l.colors.size());
                const int part = ChartRound(12.0 / n);
                for (int c = 0; c < n; ++c)
                    p.fillRect(QRect(cx + 10 + c * part, cy + 3, c == n - 1 ? 12 - c * part : part, 12),
                               l.colors[size_t(c)]);
                p.setPen(Qt::white);
                p.drawRect(QRect(cx + 10, cy + 3, 11, 11));
                p.setPen(fontColor);
                p.drawText(cx + 27, cy + 3 + fm.ascent(), text);
            } else {
                p.setPen(fontColor);
                p.drawText(cx + 15, cy + 3 + fm.ascent(), l.name + u':');
            }
            cx += w;
        }
        p.setClipping(false);
        // A legend of more rows than one stands in a frame of the border colour down to the
        // plot, whatever was drawn across its edges.
        if (row.height() > kLegendHeight) {
            p.setPen(borderColor);
            p.drawRect(QRect(panel.outer.topLeft(), QPoint(panel.outer.right(), panel.plot.top()))
                           .adjusted(0, 0, -1, -1));
        }
    }
    p.restore();
}
