#include "RapidTradeFrame.h"

#include "ColorMgr.h"
#include "UserConfigMgr.h"
#include "rtClock.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtSysUtils.h"
#include "zubFormat.h"
#include "zubLog.h"

#include <QApplication>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr double kEpsilon = 1e-6;

bool greater(double a, double b) { return a - b > kEpsilon; }
bool smaller(double a, double b) { return a - b < -kEpsilon; }
bool same(double a, double b) { return !greater(a, b) && !smaller(a, b); }

QFont ladderFont() {
    QFont font(QStringLiteral("Lucida Console"));
    font.setPointSize(8);
    return font;
}

QString ladderText(const char* text) {
    return rt::moduleText(QString::fromLatin1(text));
}

}  // namespace

TFrRapidTrade::TFrRapidTrade(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("FrRapidTrade"));
    FBids.resize(kMaxLevels);
    FAsks.resize(kMaxLevels);
    FSpread.resize(kMaxLevels);
    FMerged.reserve(3 * kMaxLevels + 1);
    FAnchor.price = -1;
    FBidLight = GetLighterColor(FBidColor, 10);
    FAskLight = GetLighterColor(FAskColor, 10);
    FBidFontFaded = GetLighterColor(FBidFont, 30);
    FAskFontFaded = GetLighterColor(FAskFont, 30);
    FBidSizeFaded = GetLighterColor(FBidSize, 30);
    FAskSizeFaded = GetLighterColor(FAskSize, 30);

    GridPriceDepth = new rt::TStringGrid(this);
    GridPriceDepth->setObjectName(QStringLiteral("GridPriceDepth"));
    GridPriceDepth->setFixedRows(0);
    GridPriceDepth->setFixedCols(0);
    GridPriceDepth->setScrollBars(false);
    GridPriceDepth->setDefaultRowHeight(16);
    GridPriceDepth->setAlignment(rt::alCenter);
    GridPriceDepth->setMouseTracking(true);
    GridPriceDepth->installEventFilter(this);
    GridPriceDepth->OnSelectCell = [this](int c, int r, bool& can) {
        GridPriceDepthSelectCell(c, r, can);
    };
    GridPriceDepth->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint p,
                                         bool dbl) { GridPriceDepthMouseDown(b, p, dbl); };
    GridPriceDepth->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint p) {
        GridPriceDepthMouseUp(b, p);
    };
    GridPriceDepth->OnDblClick = [this](QPoint) { FDblClickSeen = true; };

    SrbSlider = new QScrollBar(Qt::Horizontal, this);
    SrbSlider->setObjectName(QStringLiteral("SrbSlider"));
    connect(SrbSlider, &QScrollBar::sliderMoved, this, [this](int v) { SrbSliderScroll(v); });
    connect(SrbSlider, &QScrollBar::actionTriggered, this, [this](int) {
        SrbSliderScroll(SrbSlider->sliderPosition());
    });

    MenuPopUp = new QMenu(this);
    MenuPopUp->setObjectName(QStringLiteral("MenuPopUp"));
    FontItem = MenuPopUp->addAction(ladderText("Font"));
    FontItem->setObjectName(QStringLiteral("FontItem"));
    HistoryDataItem = MenuPopUp->addAction(ladderText("Unshow All Ticks"));
    HistoryDataItem->setObjectName(QStringLiteral("HistoryDataItem"));
    BestPriceItem = MenuPopUp->addAction(ladderText("Go To Last Price"));
    BestPriceItem->setObjectName(QStringLiteral("BestPriceItem"));
    AccumulationItem = MenuPopUp->addAction(ladderText("Unshow Accumulation Of Queuing Qty"));
    AccumulationItem->setObjectName(QStringLiteral("AccumulationItem"));
    connect(FontItem, &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, getTextFont(), this);
        if (ok)
            setTextFont(&chosen);
    });
    connect(HistoryDataItem, &QAction::triggered, this, [this] { HistoryDataItemClick(); });
    connect(BestPriceItem, &QAction::triggered, this, [this] { BestPriceItemClick(); });
    connect(AccumulationItem, &QAction::triggered, this, [this] { AccumulationItemClick(); });

    RightClickOrdersAllowed =
        TUserConfigMgr::GetInstance().GetBooleanValue("Preference", "AIO_LoadQty");

    FTimer = std::make_unique<rt::ClockTimer>();
    FTimer->OnTimer = [this] { TimerTick(); };
    FTimer->setInterval(400);
    FTimer->start();

    FFont = ladderFont();
    setFont(FFont);
    setGridTextFont(FFont);
    FrameResize();
}

TFrRapidTrade::~TFrRapidTrade() {
    FTimer->stop();
    GridPriceDepth->removeEventFilter(this);
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// ---- formats ----------------------------------------------------------------------------

QString TFrRapidTrade::myFormatInteger(double value) {
    if (value < 1000)
        return rt::FormatFloat(QStringLiteral("#,##0"), value);
    if (value < 10000)
        return rt::FormatFloat(QStringLiteral("#,##0.#"), value / 1000) + QLatin1Char('K');
    if (value < 1000000)
        return rt::FormatFloat(QStringLiteral("#,##0"), value / 1000) + QLatin1Char('K');
    if (value < 10000000)
        return rt::FormatFloat(QStringLiteral("#,##0.#"), value / 1000000) + QLatin1Char('M');
    return rt::FormatFloat(QStringLiteral("#,##0"), value / 1000000) + QLatin1Char('M');
}

QString TFrRapidTrade::FormatMoney(double value) {
    const double a = std::fabs(value);
    if (a < 999999)
        return rt::FormatFloat(QStringLiteral("#,##0"), value);
    if (a < 999999999)
        return rt::FormatFloat(QStringLiteral("#,##0"), value / 1000) + QLatin1Char('K');
    return rt::FormatFloat(QStringLiteral("#,##0"), value / 1000000) + QLatin1Char('M');
}

rt::TColor TFrRapidTrade::GetLighterColor(rt::TColor colour, int amount) {
    const TColorMgr& mgr = TColorMgr::GetInstance();
    int r = 0, g = 0, b = 0, h = 0, s = 0, l = 0;
    mgr.ColorToRGB(colour, r, g, b);
    mgr.RGBtoHSL(r, g, b, h, s, l);
    l = std::min(100, l + amount);
    mgr.HSLtoRGB(h, s, l, r, g, b);
    return mgr.RGBToColor(r, g, b);
}

QString TFrRapidTrade::priceText(double price) const {
    QString text = DisplayFormat(FSymbol, price, -1, false, DenominatorFlag, false,
                                 DenominatorFlag ? Denominator : -1);
    // The later marker wins where a price is several of them.
    QString marker;
    if (same(price, High))
        marker = QStringLiteral(" H");
    if (same(price, Low))
        marker = QStringLiteral(" L");
    if (same(price, PrevClose))
        marker = QStringLiteral(" P");
    return text + marker;
}

// ---- cells ------------------------------------------------------------------------------

QPoint TFrRapidTrade::BuyCell(int slot) const {
    return FOrientation == 0 ? QPoint(slot + 1, 2) : QPoint(0, slot + 1);
}
QPoint TFrRapidTrade::PriceCell(int slot) const {
    return FOrientation == 0 ? QPoint(slot + 1, 1) : QPoint(1, slot + 1);
}
QPoint TFrRapidTrade::SellCell(int slot) const {
    return FOrientation == 0 ? QPoint(slot + 1, 0) : QPoint(2, slot + 1);
}
QPoint TFrRapidTrade::CancelAllBuyCell() const {
    return FOrientation == 0 ? QPoint(0, 2) : QPoint(0, 0);
}
QPoint TFrRapidTrade::CancelAllSellCell() const {
    return FOrientation == 0 ? QPoint(0, 0) : QPoint(2, 0);
}
QPoint TFrRapidTrade::PositionCell() const {
    return FOrientation == 0 ? QPoint(0, 1) : QPoint(1, 0);
}
QPoint TFrRapidTrade::TradingLimitCell() const {
    return FOrientation == 0 ? QPoint(FVisibleCount + 1, 0) : QPoint(0, FVisibleCount + 1);
}
QPoint TFrRapidTrade::ProfitCell() const {
    return FOrientation == 0 ? QPoint(FVisibleCount + 1, 1) : QPoint(1, FVisibleCount + 1);
}

bool TFrRapidTrade::laneOf(const QPoint& cell, int& lane, int& slot) const {
    if (cell.x() < 0 || cell.y() < 0)
        return false;
    int along = 0, across = 0;
    if (FOrientation == 0) {
        along = cell.x();
        across = cell.y();
        // The horizontal lanes run sell (row 0), price, buy (row 2).
        lane = across == 0 ? 2 : across == 2 ? 0 : 1;
    } else {
        along = cell.y();
        lane = cell.x();
    }
    if (lane < 0 || lane > 2 || along > FVisibleCount + 1)
        return false;
    slot = along - 1;
    return true;
}

int TFrRapidTrade::levelSlotCount() const {
    return std::max(0, FVisibleCount);
}

// ---- layout -----------------------------------------------------------------------------

void TFrRapidTrade::SetFrameDimension(int orientation) {
    if (orientation != 0 && orientation != 1)
        return;
    if (orientation == FOrientation && SrbSlider->orientation() ==
                                           (orientation == 0 ? Qt::Horizontal : Qt::Vertical))
        return;
    FOrientation = orientation;
    SrbSlider->setOrientation(orientation == 0 ? Qt::Horizontal : Qt::Vertical);
    FrameResize();
}

void TFrRapidTrade::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FrameResize();
}

void TFrRapidTrade::FrameResize() {
    const int bar = 17;
    if (FOrientation == 0) {
        GridPriceDepth->setGeometry(0, 0, width(), std::max(0, height() - bar));
        SrbSlider->setGeometry(0, std::max(0, height() - bar), width(), bar);
        const int colWidth = std::max(1, GridPriceDepth->DefaultColWidth());
        FVisibleCount = std::max(0, (width() - 2 * FSideWidth - 10) / colWidth);
        GridPriceDepth->setRowCount(3);
        GridPriceDepth->setColCount(FVisibleCount + 2);
        GridPriceDepth->setColWidths(0, FSideWidth);
        GridPriceDepth->setColWidths(FVisibleCount + 1, FSideWidth);
    } else {
        GridPriceDepth->setGeometry(0, 0, std::max(0, width() - bar), height());
        SrbSlider->setGeometry(std::max(0, width() - bar), 0, bar, height());
        const int line = GridPriceDepth->GridLineWidth();
        FVisibleCount = std::max(
            0, (GridPriceDepth->height() - line) / (GridPriceDepth->DefaultRowHeight() + line) - 2);
        GridPriceDepth->setColCount(3);
        GridPriceDepth->setRowCount(FVisibleCount + 2);
        FSideWidth = std::max(10, GridPriceDepth->width() / 3 - 3);
        for (int c = 0; c < 3; ++c)
            GridPriceDepth->setColWidths(c, FSideWidth);
    }
    const int maxRow = std::max(0, FVisibleCount - 1);
    FAnchorRow[FOrientation] = std::clamp(FAnchorRow[FOrientation], 0, maxRow);
    SrbSlider->setSingleStep(std::max(1, FVisibleCount - 1));
    SrbSlider->setPageStep(std::max(1, FVisibleCount - 1));
    Refresh();
}

void TFrRapidTrade::setGridTextFont(const QFont& font) {
    GridPriceDepth->resetAllCells();
    GridPriceDepth->setFont(font);
    const QFontMetrics metrics(font);
    GridPriceDepth->setDefaultRowHeight(metrics.height() + 3);
    int widest = metrics.horizontalAdvance(QStringLiteral("MMMMMMM"));
    for (int c = 0; c < GridPriceDepth->ColCount(); ++c)
        for (int r = 0; r < GridPriceDepth->RowCount(); ++r)
            widest = std::max(widest,
                              metrics.horizontalAdvance(GridPriceDepth->Cells(c, r).left(15)));
    FSideWidth = metrics.horizontalAdvance(QStringLiteral("MMMMMMMMM")) + 2;
    GridPriceDepth->setDefaultColWidth(widest + 2 + 2);
    for (int c = 1; c + 1 < GridPriceDepth->ColCount(); ++c)
        GridPriceDepth->setColWidths(c, widest + 2 + 2);
}

QFont TFrRapidTrade::getTextFont() const {
    return GridPriceDepth->font();
}

void TFrRapidTrade::setTextFont(const QFont* font) {
    FFont = font ? *font : ladderFont();
    setFont(FFont);
    setGridTextFont(FFont);
    FrameResize();
}

// ---- the lists --------------------------------------------------------------------------

void TFrRapidTrade::store(std::vector<TLadderLevel>& list, int& count, int side, int index,
                          quint8 kind, double price, double qty, double obq, double osq,
                          double obu, double osu) {
    if (index < 0 || index >= kMaxLevels)
        return;
    TLadderLevel& level = list[size_t(index)];
    level.price = price;
    level.quantity = qty;
    level.ownBuyQueued = obq;
    level.ownSellQueued = osq;
    level.ownBuyUnqueued = obu;
    level.ownSellUnqueued = osu;
    level.side = side;
    level.kind = kind;
    count = std::max(count, index + 1);
}

void TFrRapidTrade::SetBidPrice(int index, quint8 kind, double price, double qty, double obq,
                                double osq, double obu, double osu) {
    store(FBids, FBidCount, 0, index, kind, price, qty, obq, osq, obu, osu);
}
void TFrRapidTrade::SetAskPrice(int index, quint8 kind, double price, double qty, double obq,
                                double osq, double obu, double osu) {
    store(FAsks, FAskCount, 1, index, kind, price, qty, obq, osq, obu, osu);
}
void TFrRapidTrade::SetMiddlePrice(int index, quint8 kind, double price, double qty, double obq,
                                   double osq, double obu, double osu) {
    store(FSpread, FSpreadCount, -1, index, kind, price, qty, obq, osq, obu, osu);
}

void TFrRapidTrade::Clear() {
    FAnchor.quantity = 0;
    FAnchor.accumulated = 0;
    for (int i = 0; i < FBidCount; ++i)
        FBids[size_t(i)].price = 0;
    for (int i = 0; i < FAskCount; ++i)
        FAsks[size_t(i)].price = 0;
    for (int i = 0; i < FSpreadCount; ++i)
        FSpread[size_t(i)].price = 0;
    FBidCount = FAskCount = FSpreadCount = 0;
    FMerged.clear();
}

void TFrRapidTrade::UpdateSymbol() {
    FAnchor = TLadderLevel();
    FAnchor.price = -1;
    FAnchorRow[FOrientation] = std::max(0, FVisibleCount / 2 - 1);
    FAnchorIndex = 0;
    Clear();
    clearSlots();
}

void TFrRapidTrade::SetSymbol(const QString& symbol) {
    if (!symbol.isEmpty())
        FSymbol = symbol;
}

// ---- the merge --------------------------------------------------------------------------

void TFrRapidTrade::merge(double& ownBuy, double& ownSell) {
    FMerged.clear();
    ownBuy = ownSell = 0;
    const bool vertical = FOrientation == 1;
    const bool haveAnchor = FAnchor.price > 0;
    bool placed = !haveAnchor;
    // The anchor's price may have gone from the depth: a copy of it keeps the user's place,
    // coloured as the level it stands beside.
    auto append = [&](const TLadderLevel& level, int phantomSide, int phantomKind) {
        if (!placed) {
            if (same(level.price, FAnchor.price)) {
                FAnchorIndex = int(FMerged.size());
                placed = true;
            } else if (vertical ? smaller(level.price, FAnchor.price)
                                : greater(level.price, FAnchor.price)) {
                TLadderLevel phantom = FAnchor;
                phantom.side = phantomSide;
                phantom.kind = quint8(phantomKind);
                FAnchorIndex = int(FMerged.size());
                FMerged.push_back(phantom);
                placed = true;
            }
        }
        FMerged.push_back(level);
        ownBuy += level.ownBuyQueued + level.ownBuyUnqueued;
        ownSell += level.ownSellQueued + level.ownSellUnqueued;
    };
    if (vertical) {
        for (int i = FAskCount - 1; i >= 0; --i) {
            const TLadderLevel& ask = FAsks[size_t(i)];
            int kind = i == FAskCount - 1 ? (ask.kind == 3 ? 4 : ask.kind == 4 ? 6 : ask.kind)
                                          : FAsks[size_t(i + 1)].kind;
            append(ask, 1, kind);
        }
        for (int i = FSpreadCount - 1; i >= 0; --i)
            append(FSpread[size_t(i)], 1, FSpread[size_t(i)].kind);
        for (int i = 0; i < FBidCount; ++i)
            append(FBids[size_t(i)], 0, i == 0 ? 2 : FBids[size_t(i)].kind);
    } else {
        for (int i = FBidCount - 1; i >= 0; --i) {
            const TLadderLevel& bid = FBids[size_t(i)];
            const int kind = i == FBidCount - 1
                                 ? (bid.kind == 0 ? 1 : bid.kind == 1 ? 5 : bid.kind)
                                 : FBids[size_t(i + 1)].kind;
            append(bid, 0, kind);
        }
        for (int i = 0; i < FSpreadCount; ++i)
            append(FSpread[size_t(i)], 1, FSpread[size_t(i)].kind);
        for (int i = 0; i < FAskCount; ++i)
            append(FAsks[size_t(i)], 1, i == 0 ? 2 : FAsks[size_t(i)].kind);
    }
    if (!placed) {
        TLadderLevel phantom = FAnchor;
        // Beyond the last level the phantom takes the side of the end it passed.
        phantom.side = vertical ? 0 : 1;
        FAnchorIndex = int(FMerged.size());
        FMerged.push_back(phantom);
    }
}

// ---- painting ---------------------------------------------------------------------------

void TFrRapidTrade::clearSlot(int slot) {
    for (const QPoint& cell : {BuyCell(slot), PriceCell(slot), SellCell(slot)}) {
        GridPriceDepth->setCells(cell.x(), cell.y(), QString());
        GridPriceDepth->resetCell(cell.x(), cell.y());
        GridPriceDepth->setCellFont(cell.x(), cell.y(), FFont);
        GridPriceDepth->setCellFontColor(cell.x(), cell.y(), DefaultFontColor);
    }
    if (FOrientation == 0)
        GridPriceDepth->setColWidths(slot + 1, GridPriceDepth->DefaultColWidth());
}

void TFrRapidTrade::clearSlots() {
    for (int s = 0; s < levelSlotCount(); ++s)
        clearSlot(s);
}

void TFrRapidTrade::writeHeaderFooter() {
    const QString scheme = TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color");
    const rt::TColor title = TUserConfigMgr::GetInstance().GetColorValueDef(
        scheme, QStringLiteral("TitleBackColor"), rt::clBtnFace);
    const int last = FVisibleCount + 1;
    QList<QPoint> cells;
    if (FOrientation == 0) {
        GridPriceDepth->setColWidths(0, FSideWidth);
        GridPriceDepth->setColWidths(last, FSideWidth);
        cells = {{0, 0}, {0, 1}, {0, 2}, {last, 0}, {last, 1}, {last, 2}};
    } else {
        cells = {{0, 0}, {1, 0}, {2, 0}, {0, last}, {1, last}, {2, last}};
    }
    for (const QPoint& c : cells) {
        GridPriceDepth->setCellColor(c.x(), c.y(), title);
        GridPriceDepth->setCellFont(c.x(), c.y(), FFont);
        GridPriceDepth->setCellFontColor(c.x(), c.y(), DefaultFontColor);
    }
    const QPoint xs = CancelAllSellCell(), xb = CancelAllBuyCell();
    GridPriceDepth->setCells(xs.x(), xs.y(), ladderText("X S"));
    GridPriceDepth->setCellHint(xs.x(), xs.y(), ladderText("Cancel All Sell Orders"));
    GridPriceDepth->setCells(xb.x(), xb.y(), ladderText("X B"));
    GridPriceDepth->setCellHint(xb.x(), xb.y(), ladderText("Cancel All Buy Orders"));
    const QPoint limit = TradingLimitCell(), profit = ProfitCell(), position = PositionCell();
    GridPriceDepth->setCells(limit.x(), limit.y(), FormatMoney(FTradingLimit));
    GridPriceDepth->setCellHint(limit.x(), limit.y(), ladderText("Trading Limit"));
    GridPriceDepth->setCells(profit.x(), profit.y(), FormatMoney(FProfit));
    GridPriceDepth->setCellHint(profit.x(), profit.y(), ladderText("P&L"));
    setPosition(FPositionText);
    const QPoint empty = FOrientation == 0 ? QPoint(last, 2) : QPoint(2, last);
    GridPriceDepth->setCells(empty.x(), empty.y(), QString());
}

void TFrRapidTrade::paintLevel(int slot, const TLadderLevel& level) {
    const QString market = level.quantity > 0 ? myFormatInteger(level.quantity) : FPlaceholder;
    const QString accum = level.accumulated > 0 && FShowAccum ? myFormatInteger(level.accumulated)
                                                              : FPlaceholder;
    auto prefix = [](double unqueued, double queued) {
        QString text;
        if (unqueued > 0)
            text += myFormatInteger(unqueued) + QLatin1Char('+');
        if (queued > 0)
            text += myFormatInteger(queued) + QLatin1Char('/');
        return text;
    };
    const QString buyPrefix = prefix(level.ownBuyUnqueued, level.ownBuyQueued);
    const QString sellPrefix = prefix(level.ownSellUnqueued, level.ownSellQueued);
    const QPoint buy = BuyCell(slot), price = PriceCell(slot), sell = SellCell(slot);
    rt::TStringGrid* g = GridPriceDepth;
    for (const QPoint& c : {buy, price, sell}) {
        g->resetCellColor(c.x(), c.y());
        g->setCellFont(c.x(), c.y(), FFont);
    }
    rt::TColor sizeFont = DefaultFontColor, priceFont = DefaultFontColor;
    switch (level.kind) {
    case 0:
    case 1:
    case 5: {
        const rt::TColor back = level.kind == 0 ? FBidLight : FBidColor;
        g->setCellColor(buy.x(), buy.y(), back);
        g->setCellColor(price.x(), price.y(), back);
        sizeFont = level.kind == 5 ? FBidSizeFaded : FBidSize;
        priceFont = level.kind == 5 ? FBidFontFaded : FBidFont;
        break;
    }
    case 3:
    case 4:
    case 6: {
        const rt::TColor back = level.kind == 3 ? FAskLight : FAskColor;
        g->setCellColor(sell.x(), sell.y(), back);
        g->setCellColor(price.x(), price.y(), back);
        sizeFont = level.kind == 6 ? FAskSizeFaded : FAskSize;
        priceFont = level.kind == 6 ? FAskFontFaded : FAskFont;
        break;
    }
    default:
        break;
    }
    if (FColorStyle == 1)
        priceFont = greater(level.price, PrevClose)   ? UpColor
                    : smaller(level.price, PrevClose) ? DownColor
                                                      : EqualColor;
    g->setCellFontColor(buy.x(), buy.y(), sizeFont);
    g->setCellFontColor(sell.x(), sell.y(), sizeFont);
    g->setCellFontColor(price.x(), price.y(), priceFont);
    g->setCells(price.x(), price.y(), priceText(level.price));
    if (level.side == 0) {
        g->setCells(buy.x(), buy.y(), buyPrefix + market);
        g->setCells(sell.x(), sell.y(), sellPrefix + accum);
        g->resetCellColor(sell.x(), sell.y());
    } else if (level.side == 1) {
        g->setCells(buy.x(), buy.y(), buyPrefix + accum);
        g->setCells(sell.x(), sell.y(), sellPrefix + market);
        g->resetCellColor(buy.x(), buy.y());
    } else {
        g->setCells(buy.x(), buy.y(), buyPrefix);
        g->setCells(sell.x(), sell.y(), sellPrefix);
    }
}

void TFrRapidTrade::Refresh() {
    try {
        repaint();
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Error:") + QString::fromLocal8Bit(e.what()), zubLogInfo);
    }
}

void TFrRapidTrade::repaint() {
    GridPriceDepth->setUpdatesEnabled(false);
    const int slotCount = levelSlotCount();
    if (FBidCount == 0 && FAskCount == 0) {
        clearSlots();
        writeHeaderFooter();
        GridPriceDepth->setUpdatesEnabled(true);
        GridPriceDepth->update();
        return;
    }
    writeHeaderFooter();
    int& anchorRow = FAnchorRow[FOrientation];
    if (FAnchor.price < 0 && FBidCount > 0) {
        FAnchor = FBids[0];
        FSelected = FAnchor;
        anchorRow = std::min(std::max(0, slotCount / 2 - 1), FBidCount - 1);
    }
    if (ComputeAccumulation) {
        double sum = 0;
        for (int i = 0; i < FBidCount; ++i)
            FBids[size_t(i)].accumulated = (sum += FBids[size_t(i)].quantity);
        sum = 0;
        for (int i = 0; i < FAskCount; ++i)
            FAsks[size_t(i)].accumulated = (sum += FAsks[size_t(i)].quantity);
    }
    double ownBuy = 0, ownSell = 0;
    merge(ownBuy, ownSell);
    const int count = int(FMerged.size());
    if (anchorRow > FAnchorIndex)
        anchorRow = FAnchorIndex;
    int first = 0;
    if (count > slotCount)
        first = FAnchorIndex - anchorRow;
    else
        FAnchorIndex = anchorRow;
    int selectedSlot = -1;
    for (int s = 0; s < slotCount; ++s) {
        const int i = first + s;
        if (i >= 0 && i < count) {
            paintLevel(s, FMerged[size_t(i)]);
            if (FSelected.price > 0 && same(FSelected.price, FMerged[size_t(i)].price))
                selectedSlot = s;
        } else {
            clearSlot(s);
        }
    }
    if (ownSell > 0) {
        const QPoint c = CancelAllSellCell();
        GridPriceDepth->setCells(c.x(), c.y(), QStringLiteral("X S(%1)").arg(myFormatInteger(ownSell)));
    }
    if (ownBuy > 0) {
        const QPoint c = CancelAllBuyCell();
        GridPriceDepth->setCells(c.x(), c.y(), QStringLiteral("X B(%1)").arg(myFormatInteger(ownBuy)));
    }
    if (selectedSlot >= 0) {
        const QPoint c = PriceCell(selectedSlot);
        auto keep = GridPriceDepth->OnSelectCell;
        GridPriceDepth->OnSelectCell = nullptr;
        GridPriceDepth->SelectCell(c.x(), c.y());
        GridPriceDepth->OnSelectCell = keep;
        if (!FReCentering && !same(FAnchor.price, FSelected.price)) {
            FAnchor = FSelected;
            FAnchorIndex = first + selectedSlot;
            anchorRow = selectedSlot;
        }
    } else if (FAnchor.price > 0) {
        auto keep = GridPriceDepth->OnSelectCell;
        GridPriceDepth->OnSelectCell = nullptr;
        GridPriceDepth->SelectCell(-1, -1);
        GridPriceDepth->OnSelectCell = keep;
    }
    SrbSlider->blockSignals(true);
    if (count > slotCount) {
        SrbSlider->setEnabled(true);
        SrbSlider->setPageStep(std::min(slotCount, count - 1));
        SrbSlider->setMaximum(std::max(0, count - 1 - slotCount + 1));
        SrbSlider->setValue(first);
    } else {
        SrbSlider->setEnabled(false);
    }
    SrbSlider->blockSignals(false);
    // Whether the market is in the window decides the walk back to it.
    if (slotCount > 0 && first >= 0 && first + slotCount - 1 < count) {
        const double B = FBidCount > 0 ? FBids[0].price : 0;
        const double A = FAskCount > 0 ? FAsks[0].price : 0;
        const double T = FMerged[size_t(first)].price;
        const double U = FMerged[size_t(first + slotCount - 1)].price;
        if (FOrientation == 1) {
            if ((greater(T, B) && !smaller(B, U)) || (!smaller(T, A) && greater(A, U)))
                FTouchInView = true;
            if (!FLocked && !FReCenterNeeded && (smaller(T, A) || greater(U, B)))
                FReCenterNeeded = true;
        } else {
            if ((!greater(T, B) && smaller(B, U)) || (smaller(T, A) && !greater(A, U)))
                FTouchInView = true;
            if (!FLocked && !FReCenterNeeded && (greater(T, B) || smaller(U, A)))
                FReCenterNeeded = true;
        }
    }
    GridPriceDepth->setUpdatesEnabled(true);
    GridPriceDepth->update();
}

// ---- header and footer values ----------------------------------------------------------

void TFrRapidTrade::setPosition(const QString& text) {
    FPositionText = text;
    const QPoint c = PositionCell();
    GridPriceDepth->setCells(c.x(), c.y(), text);
    QString hint = text.contains(QLatin1Char('/')) ? ladderText("Account Long/Short Position")
                                                   : ladderText("Account Position");
    if (!FSymbol.isEmpty())
        hint += QLatin1Char('(') + FSymbol + QLatin1Char(')');
    GridPriceDepth->setCellHint(c.x(), c.y(), hint);
}

void TFrRapidTrade::setTradingLimit(double value) {
    FTradingLimit = value;
    const QPoint c = TradingLimitCell();
    GridPriceDepth->setCells(c.x(), c.y(), FormatMoney(value));
}

void TFrRapidTrade::setTradingProfit(double value) {
    FProfit = value;
    const QPoint c = ProfitCell();
    GridPriceDepth->setCells(c.x(), c.y(), FormatMoney(value));
}

// ---- flags and colours ------------------------------------------------------------------

void TFrRapidTrade::setShowAccumQueuQtyData(bool on) {
    if (on == FShowAccum)
        return;
    FShowAccum = on;
    AccumulationItem->setText(on ? ladderText("Unshow Accumulation Of Queuing Qty")
                                 : ladderText("Show Accumulation Of Queuing Qty"));
    FPlaceholder = on ? QStringLiteral("-") : QString();
    Refresh();
    if (OnAccumulationChange)
        OnAccumulationChange(this, on);
}

void TFrRapidTrade::setShowHistoryData(bool on) {
    FShowAllTicks = on;
    HistoryDataItem->setText(on ? ladderText("Unshow All Ticks") : ladderText("Show All Ticks"));
    if (OnShowAllTicksChange)
        OnShowAllTicksChange(this, on);
}

void TFrRapidTrade::SetLockFram(bool locked) {
    FLocked = locked;
    if (locked) {
        FReCenterNeeded = false;
        FTouchInView = true;
        FReCentering = false;
        GridPriceDepth->unsetCursor();
    } else {
        FReCenterNeeded = true;
    }
}

void TFrRapidTrade::SetDoubleClick(bool on) {
    FCopyPriceDblClick = on;
}

void TFrRapidTrade::SetColorStyle(int style) {
    if (style == FColorStyle)
        return;
    FColorStyle = style;
    GridPriceDepth->resetAllCells();
    GridPriceDepth->setFont(FFont);
    Refresh();
}

void TFrRapidTrade::SetBidColor(rt::TColor colour) {
    FBidColor = colour;
    FBidLight = GetLighterColor(colour, 10);
}

void TFrRapidTrade::SetAskColor(rt::TColor colour) {
    FAskColor = colour;
    FAskLight = GetLighterColor(colour, 10);
}

void TFrRapidTrade::setBuyFontColor(rt::TColor colour) {
    FBidFont = colour;
    FBidFontFaded = GetLighterColor(colour, 30);
    Refresh();
}

void TFrRapidTrade::setSellFontColor(rt::TColor colour) {
    FAskFont = colour;
    FAskFontFaded = GetLighterColor(colour, 30);
    Refresh();
}

void TFrRapidTrade::SetBidSizeColumnColor(rt::TColor colour) {
    FBidSize = colour;
    FBidSizeFaded = FadeBidSizeFont ? GetLighterColor(colour, 30) : colour;
    Refresh();
}

void TFrRapidTrade::SetAskSizeColumnColor(rt::TColor colour) {
    FAskSize = colour;
    FAskSizeFaded = FadeAskSizeFont ? GetLighterColor(colour, 30) : colour;
    Refresh();
}

void TFrRapidTrade::SetSelectedCellColor(rt::TColor colour) {
    FSelectedBack = colour;
    GridPriceDepth->setSelectedCellColors(FSelectedBack, FSelectedFore);
}

void TFrRapidTrade::SetSelectedFontColor(rt::TColor colour) {
    FSelectedFore = colour;
    GridPriceDepth->setSelectedCellColors(FSelectedBack, FSelectedFore);
}

// ---- the anchor -------------------------------------------------------------------------

void TFrRapidTrade::SetActiveDepth(int index) {
    if (index < 0 || index >= int(FMerged.size()))
        return;
    FAnchorIndex = index;
    FAnchor = FMerged[size_t(index)];
    FSelected = FAnchor;
    Refresh();
}

void TFrRapidTrade::SetSelectCellMove(int key) {
    const int previous = FOrientation == 0 ? Qt::Key_Left : Qt::Key_Up;
    const int next = FOrientation == 0 ? Qt::Key_Right : Qt::Key_Down;
    const int windowsPrevious = FOrientation == 0 ? 37 : 38;
    const int windowsNext = FOrientation == 0 ? 39 : 40;
    int& row = FAnchorRow[FOrientation];
    const int count = int(FMerged.size());
    if (key == previous || key == windowsPrevious) {
        if (row == 0 && FAnchorIndex > 0)
            --FAnchorIndex;
        else if (row > 0) {
            --row;
            --FAnchorIndex;
        }
    } else if (key == next || key == windowsNext) {
        if (row == FVisibleCount - 1 && FAnchorIndex < count - 1)
            ++FAnchorIndex;
        else if (row < FVisibleCount - 1) {
            ++row;
            ++FAnchorIndex;
        }
    } else {
        return;
    }
    if (FAnchorIndex >= 0 && FAnchorIndex < count) {
        FAnchor = FMerged[size_t(FAnchorIndex)];
        FSelected = FAnchor;
    }
    Refresh();
}

void TFrRapidTrade::GoToLastPrice() {
    BestPriceItemClick();
}

void TFrRapidTrade::BestPriceItemClick() {
    FAnchorRow[FOrientation] = std::max(0, FVisibleCount / 2 - 1);
    FAnchor = FBidCount > 0 ? FBids[0] : TLadderLevel();
    FSelected = FAnchor;
    Refresh();
}

void TFrRapidTrade::HistoryDataItemClick() {
    setShowHistoryData(!FShowAllTicks);
}

void TFrRapidTrade::AccumulationItemClick() {
    setShowAccumQueuQtyData(!FShowAccum);
}

void TFrRapidTrade::SetGridFocus() {
    if (GridPriceDepth->isEnabled() && GridPriceDepth->isVisible())
        GridPriceDepth->setFocus();
}

// ---- the user's hand --------------------------------------------------------------------

void TFrRapidTrade::GridPriceDepthSelectCell(int col, int row, bool& canSelect) {
    int lane = 0, slot = 0;
    canSelect = false;
    if (!laneOf({col, row}, lane, slot) || slot < 0 || slot >= FVisibleCount)
        return;
    int& anchorRow = FAnchorRow[FOrientation];
    FAnchorIndex += slot - anchorRow;
    anchorRow = slot;
    if (FAnchorIndex >= 0 && FAnchorIndex < int(FMerged.size()))
        FAnchor = FMerged[size_t(FAnchorIndex)];
    else
        FAnchor = TLadderLevel();
    FSelected = FAnchor;
    canSelect = lane == 1;
}

void TFrRapidTrade::GridPriceDepthMouseDown(Qt::MouseButton button, QPoint pos, bool doubleClick) {
    if (doubleClick)
        FDblClickSeen = true;
    if (button != Qt::LeftButton &&
        !(button == Qt::RightButton && RightClickOrdersAllowed && RightClickQty > 0))
        return;
    FClickedCell = GridPriceDepth->MouseToCell(pos);
    int lane = 0, slot = 0;
    if (!laneOf(FClickedCell, lane, slot) || slot < 0 || slot >= FVisibleCount)
        return;
    bool can = false;
    GridPriceDepthSelectCell(FClickedCell.x(), FClickedCell.y(), can);
    const QPoint price = PriceCell(slot);
    auto keep = GridPriceDepth->OnSelectCell;
    GridPriceDepth->OnSelectCell = nullptr;
    GridPriceDepth->SelectCell(price.x(), price.y());
    GridPriceDepth->OnSelectCell = keep;
}

void TFrRapidTrade::GridPriceDepthMouseUp(Qt::MouseButton button, QPoint pos) {
    const bool inside = GridPriceDepth->MouseToCell(pos) == FClickedCell;
    int lane = 0, slot = 0;
    const bool known = laneOf(FClickedCell, lane, slot);
    if (button == Qt::LeftButton) {
        if (!FCopyPriceDblClick || FDblClickSeen) {
            if (inside && known)
                fireClick(lane, slot, false);
            FDblClickSeen = false;
        }
        return;
    }
    if (button != Qt::RightButton)
        return;
    if (RightClickOrdersAllowed && known && (lane == 0 || lane == 2) &&
        !RightClickAccount.isEmpty() && RightClickQty > 0) {
        FRightClickOrder = true;
        if (inside)
            fireClick(lane, slot, true);
        FRightClickOrder = false;
        return;
    }
    if (GridPriceDepth->rect().contains(pos))
        MenuPopUp->popup(GridPriceDepth->mapToGlobal(pos));
}

void TFrRapidTrade::fireClick(int lane, int slot, bool rightClick) {
    if (FMerged.empty() || !OnLevelAction || FAnchorIndex < 0 ||
        FAnchorIndex >= int(FMerged.size()))
        return;
    const double price = FAnchor.price;
    if (slot == -1) {
        // The cancel-all cells always send the ticket's quantity.
        if (lane == 0)
            OnLevelAction(this, acCancelAllBuy, TicketQty, price);
        else if (lane == 2)
            OnLevelAction(this, acCancelAllSell, TicketQty, price);
        return;
    }
    if (slot < 0 || slot >= FVisibleCount)
        return;
    const double qty = rightClick && FRightClickOrder ? double(RightClickQty) : TicketQty;
    if (lane == 0)
        OnLevelAction(this, acBuy, qty, price);
    else if (lane == 2)
        OnLevelAction(this, acSell, qty, price);
    else
        OnLevelAction(this, acPrice, 0, price);
}

bool TFrRapidTrade::GridPriceDepthKeyDown(int key) {
    const int previous = FOrientation == 0 ? Qt::Key_Left : Qt::Key_Up;
    const int next = FOrientation == 0 ? Qt::Key_Right : Qt::Key_Down;
    if (key != previous && key != next)
        return false;
    const int oldIndex = FAnchorIndex;
    const int count = int(FMerged.size());
    SetSelectCellMove(key);
    if (OnLadderEdge && count > 0) {
        if (key == previous && oldIndex == 0)
            OnLadderEdge(0, FOrientation == 0 ? 0 : 2, FMerged.front().price);
        else if (key == next && oldIndex + 1 == count)
            OnLadderEdge(oldIndex + 1, FOrientation == 0 ? 1 : 3, FMerged.back().price);
    }
    return true;
}

bool TFrRapidTrade::eventFilter(QObject* watched, QEvent* event) {
    if (watched == GridPriceDepth) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (GridPriceDepthKeyDown(static_cast<QKeyEvent*>(event)->key()))
                return true;
            break;
        case QEvent::Enter:
            FMouseOverGrid = true;
            break;
        case QEvent::Leave:
            FMouseOverGrid = false;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrRapidTrade::leaveEvent(QEvent* event) {
    FMouseOverGrid = false;
    QWidget::leaveEvent(event);
}

void TFrRapidTrade::SrbSliderScroll(int position) {
    const int count = int(FMerged.size());
    const int row = FAnchorRow[FOrientation];
    FAnchorIndex = position + row;
    if (FAnchorIndex >= 0 && FAnchorIndex < count)
        FAnchor = FMerged[size_t(FAnchorIndex)];
    Refresh();
    const int first = FAnchorIndex - row;
    if (first >= 0 && first + FVisibleCount - 1 < count && FBidCount > 0 && FAskCount > 0) {
        const double T = FMerged[size_t(first)].price;
        const double U = FMerged[size_t(first + FVisibleCount - 1)].price;
        const bool away = FOrientation == 1 ? greater(T, FBids[0].price) || smaller(U, FAsks[0].price)
                                            : smaller(T, FBids[0].price) || greater(U, FAsks[0].price);
        if (away)
            FTouchInView = false;
    }
}

void TFrRapidTrade::TimerTick() {
    const int count = int(FMerged.size());
    if (count <= FVisibleCount)
        return;
    if (FLocked || !FReCenterNeeded || !FTouchInView)
        return;
    int& row = FAnchorRow[FOrientation];
    const int first = FAnchorIndex - row;
    const int middle = std::max(0, FVisibleCount / 2 - 1);
    int b = 0;
    if (FBidCount > 0)
        for (int i = 0; i < count; ++i)
            if (same(FMerged[size_t(i)].price, FBids[0].price)) {
                b = i;
                break;
            }
    if (b - middle == first) {
        FReCenterNeeded = false;
        FReCentering = false;
        GridPriceDepth->unsetCursor();
        return;
    }
    FReCentering = true;
    // The sizing arrows tell a user pointing at the ladder that it moves by itself.
    if (FMouseOverGrid)
        GridPriceDepth->setCursor(FOrientation == 1 ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    row = middle;
    const int target = b - middle > first ? FAnchorIndex + 1 : FAnchorIndex - 1;
    if (target >= 0 && target < count) {
        FAnchor = FMerged[size_t(target)];
        FAnchorIndex = target;
    } else if (FBidCount > 0) {
        FAnchor = FBids[0];
    }
    // The anchor now sits in the middle slot, so the window's first level moves by one.
    FAnchorIndex = std::clamp(FAnchorIndex, 0, count - 1);
    Refresh();
}
