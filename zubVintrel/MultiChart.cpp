#include "MultiChart.h"

#include "StockFunction.h"
#include "rtSysUtils.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kAxisWidth = 60;
constexpr int kTitleHeight = 16;
constexpr int kTimeAxisHeight = 16;
const QColor kAverageColors[3] = {QColor(255, 255, 0), QColor(0, 255, 255), QColor(255, 0, 255)};
const QColor kCurveColors[3] = {QColor(255, 255, 0), QColor(0, 255, 255), QColor(255, 128, 0)};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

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

double AxisTickStep(double range, int pixels) {
    if (range <= 0 || pixels <= 0)
        return 1;
    const double raw = range / std::max(1, pixels / 30);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * power * (1 + 1e-9))
            return m * power;
    return 10 * power;
}

QString FormatAxisNumber(double value, double step) {
    const double a = std::fabs(value);
    if (a >= 1e6 && step >= 1e5)
        return QString::number(value / 1e6, 'f', step >= 1e6 ? 0 : 1) + u'M';
    if (a >= 1e4 && step >= 1e3)
        return QString::number(value / 1e3, 'f', step >= 1e3 ? 0 : 1) + u'K';
    int decimals = 0;
    while (decimals < 4 && step * std::pow(10.0, decimals) < 1 - 1e-9)
        ++decimals;
    return QString::number(value, 'f', decimals);
}

void TMultiChart::layout(int width, int height) {
    m_panels.clear();
    m_area = QRect(0, kTitleHeight, std::max(1, width - kAxisWidth),
                   std::max(1, height - kTitleHeight - kTimeAxisHeight));
    const int functions = std::min<int>(MaxFunctionPanels, int(functionPanels.size()));
    // The price takes what the lower panels leave: each of them a sixth of the height.
    const int lower = (showVolume ? 1 : 0) + functions;
    const int share = m_area.height() / std::max(6, lower + 3);
    int top = m_area.top();
    const int mainHeight = m_area.height() - share * lower;
    m_panels.push_back({QStringLiteral("MAIN"), QRect(0, top, m_area.width(), mainHeight)});
    top += mainHeight;
    if (showVolume) {
        m_panels.push_back({QStringLiteral("VOLUME"), QRect(0, top, m_area.width(), share)});
        top += share;
    }
    for (int k = 0; k < functions; ++k) {
        m_panels.push_back({functionPanels[size_t(k)].functionClass,
                            QRect(0, top, m_area.width(), share)});
        top += share;
    }
}

void TMultiChart::collect(TStockData* data, rt::TDateTime from, rt::TDateTime to) {
    m_records.clear();
    m_times.clear();
    m_intraday = data && data->GetIsIntraday();
    m_tick = data && data->tickMode;
    if (!data)
        return;
    m_format = data->priceFormat;
    data->EnumRecord(
        from, to,
        [this](rt::TDateTime d, double h, double l, double o, double c, qint64 v, int, void*) {
            m_records.push_back({d, h, l, o, c, v});
            m_times.push_back(d);
        },
        this, 0);
}

void TMultiChart::runFunctions(TStockData* data, rt::TDateTime from, rt::TDateTime to) {
    m_averageValues.assign(3, std::vector<double>(m_records.size(), kNaN));
    m_functionValues.clear();
    if (!data || m_records.empty())
        return;
    struct Sink {
        TMultiChart* chart;
        std::vector<std::vector<double>>* curves;
        int lastIndex = -1;
        int curve = 0;
    };
    const auto run = [&](TStockFunction& f, std::vector<std::vector<double>>& curves) {
        curves.assign(size_t(std::max(1, f.GetValueSetCount())),
                      std::vector<double>(m_records.size(), kNaN));
        Sink sink{this, &curves};
        f.OnValue = [&sink](int, void* ctx, double value, rt::TDateTime time) {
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
        f.EnumFunctionValue(from, to, &sink);
    };
    for (int k = 0; k < 3; ++k) {
        if (averages[k] <= 0)
            continue;
        auto ma = CreateStockFunction(QStringLiteral("TMovingAverageFunction"), data);
        ma->SetParam(QString::number(averages[k]));
        std::vector<std::vector<double>> curves;
        run(*ma, curves);
        m_averageValues[size_t(k)] = std::move(curves[0]);
    }
    const int functions = std::min<int>(MaxFunctionPanels, int(functionPanels.size()));
    m_functionValues.resize(size_t(functions));
    for (int k = 0; k < functions; ++k) {
        auto f = CreateStockFunction(functionPanels[size_t(k)].functionClass, data);
        if (!f)
            continue;
        if (!functionPanels[size_t(k)].param.isEmpty())
            f->SetParam(functionPanels[size_t(k)].param);
        run(*f, m_functionValues[size_t(k)]);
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
    m_tickWidth = m_records.empty() ? 0 : double(m_area.width()) / double(m_records.size());

    QPainter p(&image);
    p.fillRect(image.rect(), backColor);
    p.setPen(lineColor);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    p.setFont(font);
    p.drawText(QRect(4, 0, image.width() - 8, kTitleHeight), Qt::AlignVCenter | Qt::AlignLeft,
               title);
    for (const TChartPanel& panel : m_panels)
        p.drawRect(panel.plot.adjusted(0, 0, -1, -1));
    drawPrice(p);
    int k = 0;
    for (TChartPanel& panel : m_panels) {
        if (panel.name == QLatin1String("VOLUME"))
            drawVolume(p, panel);
        else if (panel.name != QLatin1String("MAIN"))
            drawFunction(p, panel, k++);
    }
    for (const TChartPanel& panel : m_panels)
        drawValueAxis(p, panel);
    drawTimeAxis(p);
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
    if (panel < 0 || panel >= int(m_functionValues.size()))
        return kNaN;
    const auto& curves = m_functionValues[size_t(panel)];
    if (curve < 0 || curve >= int(curves.size()) || i < 0 || i >= int(curves[size_t(curve)].size()))
        return kNaN;
    return curves[size_t(curve)][size_t(i)];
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
    if (m_records.empty())
        return;
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (const TStockDataRecord& r : m_records) {
        lo = std::min(lo, candleStyle ? r.low : r.close);
        hi = std::max(hi, candleStyle ? r.high : r.close);
    }
    for (const auto& curve : m_averageValues)
        for (double v : curve)
            if (!std::isnan(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    const double pad = hi > lo ? (hi - lo) * 0.05 : std::max(0.01, std::fabs(hi) * 0.01);
    main.minimum = lo - pad;
    main.maximum = hi + pad;
    p.save();
    p.setClipRect(main.plot.adjusted(1, 1, -1, -1));
    // Ticks carry one price each: they are a line whatever the style.
    if (candleStyle && !m_tick) {
        const int w = ChartRound(0.8 * m_tickWidth);
        const QColor silver(192, 192, 192);
        for (size_t i = 0; i < m_records.size(); ++i) {
            const TStockDataRecord& r = m_records[i];
            const QColor c = r.close >= r.open ? upColor : downColor;
            const int x = XOfIndex(int(i)), x0 = x - w / 2;
            const int yH = main.YOf(r.high), yL = main.YOf(r.low);
            const int yO = main.YOf(r.open), yC = main.YOf(r.close);
            const int top = std::min(yO, yC), bottom = std::max(yO, yC);
            if (w > 5) {
                // Wide candles: a silver wick and frame around the body's colour.
                p.setPen(silver);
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
    } else {
        std::vector<double> closes;
        closes.reserve(m_records.size());
        for (const TStockDataRecord& r : m_records)
            closes.push_back(r.close);
        drawCurve(p, main, closes, lineColor);
    }
    for (int k = 0; k < 3; ++k)
        drawCurve(p, main, m_averageValues[size_t(k)], kAverageColors[k]);
    p.restore();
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

void TMultiChart::drawVolume(QPainter& p, const TChartPanel& panel) {
    qint64 top = 0;
    for (const TStockDataRecord& r : m_records)
        top = std::max(top, r.volume);
    TChartPanel& v = const_cast<TChartPanel&>(panel);
    v.minimum = 0;
    v.maximum = top > 0 ? double(top) * 1.05 : 1;
    const int width = std::max(1, ChartRound(m_tickWidth * 0.7));
    for (size_t i = 0; i < m_records.size(); ++i) {
        const TStockDataRecord& r = m_records[i];
        const int y = v.YOf(double(r.volume));
        const QColor c = r.close >= r.open ? upColor : downColor;
        p.fillRect(XOfIndex(int(i)) - width / 2, y, width, std::max(0, v.plot.bottom() - y), c);
    }
}

void TMultiChart::drawFunction(QPainter& p, const TChartPanel& panel, int k) {
    if (k >= int(m_functionValues.size()))
        return;
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (const auto& curve : m_functionValues[size_t(k)])
        for (double v : curve)
            if (!std::isnan(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    TChartPanel& f = const_cast<TChartPanel&>(panel);
    if (lo > hi) {
        lo = 0;
        hi = 1;
    }
    const double pad = hi > lo ? (hi - lo) * 0.05 : 1;
    f.minimum = lo - pad;
    f.maximum = hi + pad;
    p.save();
    p.setClipRect(f.plot.adjusted(1, 1, -1, -1));
    int c = 0;
    for (const auto& curve : m_functionValues[size_t(k)])
        drawCurve(p, f, curve, kCurveColors[c++ % 3]);
    p.restore();
}

void TMultiChart::drawValueAxis(QPainter& p, const TChartPanel& panel) {
    const double step = AxisTickStep(panel.maximum - panel.minimum, panel.plot.height());
    p.setPen(lineColor);
    for (double v = std::ceil(panel.minimum / step) * step; v <= panel.maximum; v += step) {
        const int y = panel.YOf(v);
        if (y <= panel.plot.top() + 5 || y >= panel.plot.bottom() - 5)
            continue;
        p.drawLine(panel.plot.right(), y, panel.plot.right() + 3, y);
        p.drawText(QRect(panel.plot.right() + 5, y - 7, kAxisWidth - 6, 14),
                   Qt::AlignLeft | Qt::AlignVCenter, FormatAxisNumber(v, step));
    }
}

void TMultiChart::drawTimeAxis(QPainter& p) {
    const int y = m_area.bottom() + 1;
    int lastLabelRight = -1000;
    int lastKey = -1;
    for (size_t i = 0; i < m_times.size(); ++i) {
        int yy, mm, dd, h, n, s, ms;
        rt::DecodeDate(m_times[i], yy, mm, dd);
        rt::DecodeTime(m_times[i], h, n, s, ms);
        const int key = m_intraday ? dd * 100 + h : yy * 100 + mm;
        if (key == lastKey)
            continue;
        lastKey = key;
        const int x = XOfIndex(int(i));
        if (x < lastLabelRight + 8)
            continue;
        const QString text = m_intraday
                                 ? rt::FormatDateTime(QStringLiteral("hh:nn"), m_times[i])
                                 : rt::FormatDateTime(QStringLiteral("yyyy/mm"), m_times[i]);
        p.drawLine(x, y, x, y + 3);
        p.drawText(x + 2, y + 13, text);
        lastLabelRight = x + 2 + p.fontMetrics().horizontalAdvance(text);
    }
}
