#include "ChartControl.h"

#include "VintrelPropertySetting.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubFormat.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

}  // namespace

TChartControl::TChartControl(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("ChartControl"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_loader.SetOnStartDataLoading([this](void*) {
        if (OnStartDataLoading)
            OnStartDataLoading();
        DrawMessageBox(VintrelRes("_RESTR_DATALOADING_MSG", "Data Loading in Progress ..."));
        m_loading = true;
    });
    m_loader.SetOnDataLoadCompleted([this](void*) {
        if (OnDataLoadCompleted)
            OnDataLoadCompleted();
        DrawMessageBox(VintrelRes("_RESTR_COMPUTING_MSG", "Computing Chart Data ..."));
        m_loading = false;
        // A plot asked for while the reply was under way runs now, once, from what arrived:
        // asking again would repeat a failed query for as long as it fails.
        if (m_loader.TakePendingPlot() || m_loader.Manager.historyClient())
            QMetaObject::invokeMethod(this, [this] { Plot(false); }, Qt::QueuedConnection);
    });
    m_loader.SetOnForcePlot([this](void*) { Plot(); });
    m_loader.Manager.OnRecordNotFound = [this](void*) { m_notFound = true; };
    m_loader.Manager.OnChartDataUpdate = [this](void*, const QString&, TChartType, int) {
        LiveUpdate();
    };
    m_trailing.setSingleShot(true);
    connect(&m_trailing, &QTimer::timeout, this, [this] { LiveUpdate(); });
}

TChartControl::~TChartControl() = default;

QCursor ChartCursor(const QString& name) {
    const QPixmap image(QStringLiteral(":/zubVintrel/") + name);
    if (image.isNull())
        return QCursor(Qt::CrossCursor);
    // The eraser points with its lower left tip, the others with their cross.
    return name == QLatin1String("Eraser") ? QCursor(image, 1, 14) : QCursor(image, 7, 7);
}

void TChartControl::SetInteractionMode(TInteractionMode mode) {
    const bool leavingCross = m_mode == imCross && mode != imCross;
    m_mode = mode;
    if (leavingCross)
        RestoreChartFromBuffer();
    switch (mode) {
    case imLineDrawing: setCursor(Qt::CrossCursor); break;
    case imFibonacci: setCursor(ChartCursor(QStringLiteral("Fibonacci"))); break;
    case imGannAngles: setCursor(ChartCursor(QStringLiteral("GannAngles"))); break;
    case imFibTimeZone: setCursor(ChartCursor(QStringLiteral("FibTimeZone"))); break;
    case imLineErasing: setCursor(ChartCursor(QStringLiteral("Eraser"))); break;
    case imZoom: setCursor(Qt::SizeHorCursor); break;
    default: unsetCursor(); break;
    }
}

void TChartControl::Plot() {
    m_baseFrom = m_loader.DateFrom;
    m_baseTo = m_loader.DateTo;
    if (m_zoomed) {
        m_loader.DateFrom = m_zoomFrom;
        m_loader.DateTo = m_zoomTo;
    }
    Plot(true);
}

void TChartControl::Plot(bool reload) {
    m_notFound = false;
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    m_loader.Plot(image, reload);
    if (m_loader.Loading())
        return;
    m_buffer = std::move(image);
    SaveChartToBuffer();
    RestoreChartFromBuffer();
    if (m_notFound)
        DrawMessageBox(VintrelRes("_RESTR_RECORDNOTFOUND_MSG", "Record not found."));
}

void TChartControl::SaveChartToBuffer() {
    QPainter p(&m_buffer);
    DrawUserLines(p);
}

void TChartControl::RestoreChartFromBuffer() {
    m_screen = m_buffer;
    update();
}

void TChartControl::DrawMessageBox(const QString& text) {
    if (m_buffer.isNull())
        m_buffer = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32),
        m_buffer.fill(m_loader.Plotter.backColor);
    m_screen = m_buffer;
    QPainter p(&m_screen);
    const QColor back = m_loader.Plotter.backColor;
    const QColor pen(back.rgb() ^ 0xFFFFFF);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    font.setBold(true);
    p.setFont(font);
    const QSize t = p.fontMetrics().size(0, text);
    const int w = t.width() + 40, h = t.height() + 20;
    const QRect box((m_screen.width() - w) / 2, (m_screen.height() - h) / 2, w, h);
    p.fillRect(box, back);
    p.setPen(pen);
    p.drawRect(box.adjusted(2, 2, -3, -3));
    p.drawRect(box.adjusted(4, 4, -5, -5));
    p.drawText(box, Qt::AlignCenter, text);
    update();
}

const TMultiChartPanel* TChartControl::PanelOfType(int panelType) const {
    // A drawing belongs to the price panel or to the panel of its indicator, wherever that
    // stands now; lists written before the types were kept give 0 for the price.
    const auto& panels = m_loader.Plotter.Panels();
    if (panelType == ftStart || panelType == ftNone)
        return panels.empty() ? nullptr : &panels.front();
    for (const TMultiChartPanel& panel : panels)
        if (panel.type == panelType)
            return &panel;
    return nullptr;
}

int TChartControl::PanelTypeAt(int x, int y) const {
    const TMultiChartPanel* at = m_loader.Plotter.PanelAt(x, y);
    return at ? at->type : -1;
}

TDrawingCallbacks TChartControl::Callbacks() {
    TDrawingCallbacks cb;
    const TMultiChart* chart = &m_loader.Plotter;
    // Times through the price panel's record scale, with the fraction of a step kept.
    cb.GetValueByX = [chart](int x, double& frac) {
        const rt::TDateTime t = chart->TimeAt(x);
        frac = chart->RecordCount() > 0 ? chart->ValueAtX(x) - chart->ValueOfTime(t) : 0;
        return t;
    };
    cb.GetXByValue = [chart](rt::TDateTime t, double frac) {
        return chart->XOfValue(chart->ValueOfTime(t) + frac);
    };
    cb.GetValueByY = [this](int type, int y) {
        const TMultiChartPanel* panel = PanelOfType(type);
        return panel ? panel->GetValueByY(nullptr, y) : 0.0;
    };
    cb.GetYByValue = [this](int type, double v) {
        const TMultiChartPanel* panel = PanelOfType(type);
        return panel ? panel->GetYByValue(nullptr, v) : 0;
    };
    cb.GetTickWidth = [chart] { return chart->TickWidth(); };
    return cb;
}

void TChartControl::DrawUserLines(QPainter& p) {
    m_visible.clear();
    for (auto& d : m_drawings) {
        const TMultiChartPanel* panel = PanelOfType(d->panelType);
        if (d->symbol != m_loader.Symbol || !panel)
            continue;
        d->Invalidate();
        p.save();
        p.setClipRect(PanelBound(*panel));
        d->Draw(p, PanelBound(*panel), m_loader.Plotter.lineColor);
        p.restore();
        m_visible.push_back(d.get());
    }
}

TDrawingObject* TChartControl::GetUserObjectAt(int x, int y, bool linesOnly) const {
    const TMultiChartPanel* panel = m_loader.Plotter.PanelAt(x, y);
    if (!panel)
        return nullptr;
    for (TDrawingObject* d : m_visible)
        if ((!linesOnly || dynamic_cast<TUserLine*>(d)) && d->CheckCollision(x, y, PanelBound(*panel)))
            return d;
    return nullptr;
}

QString TChartControl::GetUserLineData(const QString& symbol) const {
    QStringList items;
    for (const auto& d : m_drawings)
        if (symbol.isEmpty() || d->symbol == symbol)
            items << d->GetAsString();
    // Quoted comma text, so a symbol with a blank or a comma keeps its drawings; a list
    // without either reads as before.
    return rt::joinCommaText(items);
}

void TChartControl::SetUserLineData(const QString&, const QString& text) {
    m_visible.clear();
    m_copySource = nullptr;
    m_drawings.clear();
    for (const QString& item : rt::splitCommaText(text))
        if (auto d = TDrawingObject::FromString(item, Callbacks())) {
            if (dynamic_cast<TFibonacci*>(d.get()))
                d->stockData = m_loader.MainData();
            m_drawings.push_back(std::move(d));
        }
}

void TChartControl::paintEvent(QPaintEvent*) {
    if (m_replot && isVisible()) {
        m_replot = false;
        Plot(false);
    }
    QPainter p(this);
    if (m_screen.isNull())
        p.fillRect(rect(), m_loader.Plotter.backColor);
    else
        p.drawImage(0, 0, m_screen);
}

void TChartControl::resizeEvent(QResizeEvent*) {
    m_replot = true;
}

void TChartControl::LiveUpdate() {
    // An update inside the interval waits for its end instead of being dropped, so the
    // newest bar is always drawn.
    if (liveRedrawInterval > 0 && m_sinceLive.isValid() &&
        m_sinceLive.elapsed() < liveRedrawInterval) {
        if (!m_trailing.isActive())
            m_trailing.start(int(liveRedrawInterval - m_sinceLive.elapsed()) + 1);
        return;
    }
    m_trailing.stop();
    Plot(true);
    if (m_mode == imCross && rect().contains(m_lastMouse))
        CrossHair(m_lastMouse.x(), m_lastMouse.y());
    m_sinceLive.start();
}

void TChartControl::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
        if (m_mode == imZoom && m_zoomed) {
            m_loader.DateFrom = m_baseFrom;
            m_loader.DateTo = m_baseTo;
            Plot(true);
            m_zoomed = false;
        }
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    m_leftDown = true;
    m_press = pos;
    const int type = PanelTypeAt(pos.x(), pos.y());
    const QColor colour = m_loader.Plotter.lineColor;
    m_pending.reset();
    switch (m_mode) {
    case imLineDrawing:
    case imFibonacci:
    case imGannAngles:
    case imFibTimeZone:
        if (type < 0)
            break;
        if (m_mode == imLineDrawing) {
            auto line = std::make_unique<TUserLine>(m_loader.Symbol, type, colour, Callbacks(),
                                                    extendedLength);
            line->straight = straightLine;
            m_pending = std::move(line);
        } else if (m_mode == imFibonacci) {
            m_pending = std::make_unique<TFibonacci>(m_loader.Symbol, type, colour, Callbacks());
            m_pending->stockData = m_loader.MainData();
        } else if (m_mode == imGannAngles)
            m_pending = std::make_unique<TGannAngles>(m_loader.Symbol, type, colour, Callbacks());
        else
            m_pending =
                std::make_unique<TFibonacciTimeZones>(m_loader.Symbol, type, colour, Callbacks());
        break;
    case imLineCopying:
        m_copySource = dynamic_cast<TUserLine*>(GetUserObjectAt(pos.x(), pos.y(), true));
        if (m_copySource) {
            auto copy = std::make_unique<TUserLine>(m_copySource->symbol, m_copySource->panelType,
                                                    m_copySource->colour, Callbacks(),
                                                    m_copySource->extended);
            copy->straight = m_copySource->straight;
            m_pending = std::move(copy);
        }
        break;
    default: break;
    }
    if (m_pending)
        m_pending->denominator = m_loader.PriceDenominator;
}

void TChartControl::mouseMoveEvent(QMouseEvent* e) {
    if (m_loading)
        return;
    const QPoint pos = e->position().toPoint();
    m_lastMouse = pos;
    const bool left = e->buttons() & Qt::LeftButton;
    const QColor line = m_loader.Plotter.lineColor;
    switch (m_mode) {
    case imCross: {
        const TMultiChartPanel* main = PanelOfType(0);
        const QRect area = main ? QRect(main->plot.left(), main->plot.top(), main->plot.width(),
                                        m_loader.Plotter.Panels().back().plot.bottom() -
                                            main->plot.top())
                                : QRect();
        if (area.adjusted(1, 1, -1, -1).contains(pos))
            CrossHair(pos.x(), pos.y());
        else
            RestoreChartFromBuffer();
        break;
    }
    case imLineCopying: {
        m_screen = m_buffer;
        QPainter p(&m_screen);
        const TMultiChartPanel* panel = m_loader.Plotter.PanelAt(m_press.x(), m_press.y());
        if (!left && !m_copySource) {
            if (TDrawingObject* d = GetUserObjectAt(pos.x(), pos.y(), true))
                if (const TMultiChartPanel* at = m_loader.Plotter.PanelAt(pos.x(), pos.y()))
                    d->Draw(p, PanelBound(*at), Qt::yellow);
        } else if (left && m_copySource && m_pending && panel) {
            m_pending->SetPosition(m_copySource->DrawnPosition().translated(pos - m_press));
            m_pending->Draw(p, PanelBound(*panel), Qt::yellow);
        }
        update();
        break;
    }
    case imLineErasing: {
        m_screen = m_buffer;
        QPainter p(&m_screen);
        if (TDrawingObject* d = GetUserObjectAt(pos.x(), pos.y(), false))
            d->Draw(p, PanelBound(*m_loader.Plotter.PanelAt(pos.x(), pos.y())), Qt::yellow);
        update();
        break;
    }
    case imZoom: {
        m_screen = m_buffer;
        if (left) {
            QPainter p(&m_screen);
            p.setPen(QPen(line, 1, Qt::DotLine));
            for (const TMultiChartPanel& panel : m_loader.Plotter.Panels()) {
                const int l = std::max(std::min(m_press.x(), pos.x()), panel.plot.left() + 2);
                const int r = std::min(std::max(m_press.x(), pos.x()), panel.plot.right() - 2);
                p.drawRect(QRect(QPoint(l, panel.plot.top() + 2),
                                 QPoint(r, panel.plot.bottom() - 2)));
            }
        }
        update();
        break;
    }
    case imLineDrawing:
    case imFibonacci:
    case imGannAngles:
    case imFibTimeZone: {
        const TMultiChartPanel* panel = m_loader.Plotter.PanelAt(m_press.x(), m_press.y());
        if (!left || !m_pending || !panel)
            break;
        m_screen = m_buffer;
        QPainter p(&m_screen);
        p.setPen(line);
        if (m_mode == imLineDrawing)
            DrawCrossMark(p, m_press.x(), m_press.y(), 5);
        p.setClipRect(PanelBound(*panel));
        m_pending->SetPosition(QRect(m_press, pos));
        m_pending->Draw(p, PanelBound(*panel), line);
        update();
        break;
    }
    default: break;
    }
}

void TChartControl::CrossHair(int x, int y) {
    TMultiChart& chart = m_loader.Plotter;
    TStockData* data = m_loader.MainData();
    const QString format = data ? data->priceFormat : QStringLiteral("0.00");
    const bool bond = m_loader.PriceDenominator != 0 && m_loader.PriceDenominator != -1;
    m_screen = m_buffer;
    QPainter p(&m_screen);
    const QColor line = chart.lineColor;
    for (const TMultiChartPanel& panel : chart.Panels()) {
        p.setPen(line);
        p.drawLine(x, panel.plot.top() + 1, x, panel.plot.bottom() - 1);
        if (y <= panel.plot.top() || y >= panel.plot.bottom())
            continue;
        const bool main = panel.name == QLatin1String("MAIN");
        // The time as the axis shows it, in the zone chosen.
        const rt::TDateTime t = m_loader.Chart.ConvertDisplayTime(chart.TimeAt(x));
        const QString xLine =
            chart.Density() == ttdHour
                ? rt::FormatDateTime(QStringLiteral("\"x = \"hh:nn"), t)
                : rt::FormatDateTime(QStringLiteral("\"x = \"yyyy-mm-dd"), t);
        const auto price = [&](double v) {
            return main && bond ? BondFormatPrice(v, m_loader.PriceDenominator, false)
                                : rt::FormatFloat(format, v);
        };
        const QString yLine = QStringLiteral("y = ") + price(panel.GetValueByY(nullptr, y));
        QStringList extra;
        if (main && data && !data->tickMode)
            if (const TStockDataRecord* r = chart.RecordAtX(x)) {
                extra << QStringLiteral("%1 = %2").arg(VintrelRes("_res_Open", "Open"), price(r->open))
                      << QStringLiteral("%1 = %2").arg(VintrelRes("_res_High", "High"), price(r->high))
                      << QStringLiteral("%1 = %2").arg(VintrelRes("_res_Low", "Low"), price(r->low));
            }
        p.drawLine(panel.plot.left() + 1, y, panel.plot.right() - 1, y);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(8);
        font.setBold(true);
        p.setFont(font);
        const QFontMetrics fm = p.fontMetrics();
        int w = std::max(fm.horizontalAdvance(xLine), fm.horizontalAdvance(yLine));
        int h = 2 * fm.height();
        for (const QString& s : extra) {
            w = std::max(w, fm.horizontalAdvance(s));
            h += fm.height() + 2;
        }
        int left = x + 15;
        const int top = y + 10;
        // Near the right edge the box turns to the pointer's left.
        if (x + 15 + w + 10 > width())
            left = x - w - 20;
        const QRect box(QPoint(left, top), QPoint(left + w + 10, top + h + 4));
        p.fillRect(box, QColor(0, 0, 128));
        p.drawRect(box);
        p.setPen(Qt::white);
        p.drawText(left + 5, top + 2 + fm.ascent(), yLine);
        p.drawText(left + 5, top + 16 + fm.ascent(), xLine);
        int ty = top + 31;
        for (const QString& s : extra) {
            p.drawText(left + 5, ty + fm.ascent(), s);
            ty += 15;
        }
    }
    chart.DrawLegends(p, x);
    update();
}

void TChartControl::leaveEvent(QEvent*) {
    RestoreChartFromBuffer();
    if (OnChartMouseLeave)
        OnChartMouseLeave();
}

void TChartControl::zoomWindowTo(rt::TDateTime from, rt::TDateTime to) {
    m_loader.DateFrom = from;
    m_loader.DateTo = to;
    Plot(true);
}

void TChartControl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    m_leftDown = false;
    const QPoint pos = e->position().toPoint();
    const TMultiChartPanel* pressPanel = m_loader.Plotter.PanelAt(m_press.x(), m_press.y());
    switch (m_mode) {
    case imLineCopying:
        if (m_copySource && m_pending && pressPanel) {
            m_pending->SetPosition(m_copySource->DrawnPosition().translated(pos - m_press));
            m_pending->CommitPosition();
            m_drawings.push_back(std::move(m_pending));
        }
        m_copySource = nullptr;
        m_pending.reset();
        Plot(false);
        unsetCursor();
        break;
    case imLineErasing:
        if (TDrawingObject* d = GetUserObjectAt(pos.x(), pos.y(), false)) {
            m_visible.erase(std::remove(m_visible.begin(), m_visible.end(), d), m_visible.end());
            m_drawings.erase(std::remove_if(m_drawings.begin(), m_drawings.end(),
                                            [d](const auto& o) { return o.get() == d; }),
                             m_drawings.end());
        }
        Plot(false);
        break;
    case imZoom: {
        const TMultiChartPanel* main = PanelOfType(0);
        if (!main)
            break;
        const int x = std::clamp(pos.x(), main->plot.left(), main->plot.right());
        const rt::TDateTime t1 = m_loader.Plotter.TimeAt(x), t0 = m_loader.Plotter.TimeAt(m_press.x());
        if (t1 * t0 <= 0)
            break;
        if (!m_zoomed) {
            m_baseFrom = m_loader.DateFrom;
            m_baseTo = m_loader.DateTo;
        }
        rt::TDateTime to = std::max(t0, t1);
        TStockData* data = m_loader.MainData();
        if (data && data->GetLastStockData() && to == data->GetLastStockData()->time)
            to = m_baseTo;
        zoomWindowTo(std::min(t0, t1), to);
        m_zoomed = true;
        m_zoomFrom = m_loader.DateFrom;
        m_zoomTo = m_loader.DateTo;
        break;
    }
    case imLineDrawing:
    case imFibonacci:
    case imGannAngles:
    case imFibTimeZone:
        if (m_pending && pressPanel) {
            m_pending->SetPosition(QRect(m_press, pos));
            m_pending->CommitPosition();
            m_drawings.push_back(std::move(m_pending));
            Plot(false);
        }
        m_pending.reset();
        break;
    default: break;
    }
}

bool TChartControl::MouseWheel(int delta) {
    if (m_mode != imNone || delta == 0)
        return false;
    TStockData* data = m_loader.MainData();
    if (m_loader.ChartType == ctTickbyTick) {
        if (data) {
            if (delta > 0 && data->tickWindow - 20 > 50)
                data->tickWindow -= 20;
            else if (delta < 0 && data->tickWindow + 20 < 500)
                data->tickWindow += 20;
        }
        Plot(true);
        return true;
    }
    const TMultiChart& chart = m_loader.Plotter;
    const TMultiChartPanel* main = PanelOfType(0);
    if (delta > 0) {
        m_zoomed = true;
        const int n = chart.RecordCount();
        if (data && n > 0)
            m_loader.DateFrom = chart.TimeOfIndex(n / 2);
        else if (main)
            m_loader.DateFrom =
                (chart.TimeAt(main->plot.left()) + chart.TimeAt(main->plot.right())) / 2;
        Plot(true);
        m_zoomFrom = m_loader.DateFrom;
        m_zoomTo = m_loader.DateTo;
        return true;
    }
    if (data && main && chart.RecordCount() > 0) {
        const int iL = data->SearchIndex(chart.TimeAt(main->plot.left()));
        const int iR = data->SearchIndex(chart.TimeAt(main->plot.right()));
        int i = iL == iR && iL > 0 ? iL - 1 : 2 * iL - iR;
        i = std::max(i, 0);
        const rt::TDateTime start = data->DateByAbsIndex(i);
        m_loader.DateFrom = start > m_baseFrom ? start : m_baseFrom;
    }
    Plot(true);
    return true;
}
