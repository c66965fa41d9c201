#include "EnhanceOrderDepthFr.h"

#include "AttrObject.h"
#include "PriceFrameFont.h"
#include "PriceSource.h"
#include "multiPriceFormat.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <QMenu>
#include <QAction>
#include <QEvent>

#include <cmath>

TPriceSource* EnhanceSubMgr = nullptr;

namespace {

// Column ids: what a column of the book shows.
enum : int {
    kBidQty = 0,
    kBidPrice = 1,
    kAskQty = 2,
    kAskPrice = 3,
    kBidSum = 4,
    kBidAvg = 5,
    kAskSum = 6,
    kAskAvg = 7,
    kSeparator = 14,
};

// The separator's colour value as the designed frame gives it.
constexpr rt::TColor kEnhancedSeparator = 0x08421504;

QString enhancedRes(const char* name) {
    return zubResourceString(QLatin1String(name));
}

QString headerOf(int id) {
    switch (id) {
        case kBidQty:
        case kAskQty:
            return enhancedRes("priceDepthQty");
        case kBidPrice:
            return enhancedRes("zubLabelBid");
        case kAskPrice:
            return enhancedRes("zubLabelAsk");
        case 8:
        case 11:
            return enhancedRes("orderDepthBucketSmall");
        case 9:
        case 12:
            return enhancedRes("orderDepthBucketMiddle");
        case 10:
        case 13:
            return enhancedRes("orderDepthBucketLarge");
        case kBidSum:
        case kAskSum:
            return enhancedRes("orderDepthSum");
        case kBidAvg:
        case kAskAvg:
            return enhancedRes("orderDepthAvg");
        default:
            return QString();
    }
}

}  // namespace

TEnhanceOrderDepthFr::TEnhanceOrderDepthFr(QWidget* owner) : TOrderDepthFrameBase(owner) {
    setObjectName(QStringLiteral("EnhanceOrderDepthFr"));
    // Both sides' running sums move with each update: their cells paint together once a frame.
    grid->SetFramePaintInterval(rt::kLiveFrameMs);
    resize(383, 220);
    m_alternateInterval = 5;
    LoadColWidth = false;
    m_comboTextColor = 0x00C0C0C0;
    ResizeInit();
    m_bid = std::make_unique<TOrderDepthInfo>();
    m_ask = std::make_unique<TOrderDepthInfo>();
    setColList(0);
    setBuyTextColor(m_buyTextColor);
    setSellTextColor(m_sellTextColor);
    // The summary switch changes nothing in this frame.
    SummaryCheck->setVisible(false);
    grid->installEventFilter(this);
    m_precision = -1;
    IniPrecision = -1;
}

TEnhanceOrderDepthFr::~TEnhanceOrderDepthFr() = default;

TPriceSource* TEnhanceOrderDepthFr::source() const {
    return EnhanceSubMgr ? EnhanceSubMgr : TPriceSource::last();
}

void TEnhanceOrderDepthFr::clearContent() {
    clearGrid();
    clearOrderDepthInfo();
    TOrderDepthFrameBase::clearContent();
    setSymbol(QString());
}

void TEnhanceOrderDepthFr::clearGrid() {
    for (int r = 1; r < grid->RowCount(); ++r)
        grid->clearRow(r);
    grid->setRowCount(2);
}

void TEnhanceOrderDepthFr::clearOrderDepthInfo() {
    m_bid.reset();
    m_ask.reset();
    m_ownBidPrices.clear();
    m_ownAskPrices.clear();
}

QString TEnhanceOrderDepthFr::getOrderLevel(const QString& qty, bool bid) {
    const int q = rt::StrToInt(qty);
    if (q < 0)
        return QString();
    if (q <= 5)
        return bid ? QStringLiteral("8") : QStringLiteral("11");
    if (q <= 50)
        return bid ? QStringLiteral("9") : QStringLiteral("12");
    return bid ? QStringLiteral("10") : QStringLiteral("13");
}

void TEnhanceOrderDepthFr::processMessage() {
    TPriceSource* src = m_listeningSource;
    if (!m_depthItem || !src)
        return;
    clearOrderDepthInfo();
    m_bid = std::make_unique<TOrderDepthInfo>();
    m_ask = std::make_unique<TOrderDepthInfo>();
    if (src->stateOf(m_depthItem) == 1) {
        const QList<TOrderDepthRecord> bids = splitOrderDepthList(m_depthItem->getValue(416));
        const QList<TOrderDepthRecord> asks = splitOrderDepthList(m_depthItem->getValue(417));
        auto add = [this](const TOrderDepthRecord& r, bool bid) {
            int q = 0;
            double p = 0;
            QString t = r.price.trimmed();
            t.remove(u',');
            const bool badQty = !rt::TryStrToInt(r.qty, q);
            const bool badPrice = m_mode == 3 && !rt::TryStrToFloat(t, p);
            if (badQty || badPrice) {
                // One bad record must not cost the whole book: it is left out and named.
                zubLogMsg(m_symbol + QStringLiteral(" order depth: record ") + r.orderID + u':' +
                              r.qty + u':' + r.price +
                              (badQty ? QStringLiteral(" skipped, quantity is not a whole number")
                                      : QStringLiteral(" skipped, price is not a number")),
                          zubLogWarning);
                return;
            }
            TOrderDepthInfo& model = bid ? *m_bid : *m_ask;
            model.addPriceEnty(r.orderID, r.qty, r.price, getOrderLevel(r.qty, bid), r.orderType);
            if (isOwnOrder(r.orderID))
                (bid ? m_ownBidPrices : m_ownAskPrices).insert(r.price);
        };
        for (qsizetype i = 0; i < qMax(bids.size(), asks.size()); ++i) {
            if (i < bids.size())
                add(bids.at(i), true);
            if (i < asks.size())
                add(asks.at(i), false);
        }
        displayOrderDepth();
    }
}

void TEnhanceOrderDepthFr::generateColList() {
    static const QList<int> modes[] = {
        {0, 1, 14, 3, 2},
        {0, 1, 14, 3, 2},
        {10, 9, 8, 0, 1, 14, 3, 2, 11, 12, 13},
        {4, 5, 10, 9, 8, 0, 1, 14, 3, 2, 11, 12, 13, 7, 6},
    };
    m_columns.clear();
    for (int id : modes[m_mode])
        m_columns.AddColumn(id, headerOf(id), 0, 0, -1, csNormal);
}

void TEnhanceOrderDepthFr::setColList(int mode) {
    if (mode < 0 || mode > 3) {
        zubLogMsg(
            QStringLiteral("Order depth: display mode %1 refused, %2 kept").arg(mode).arg(m_mode),
            zubLogWarning);
        return;
    }
    m_mode = mode;
    generateColList();
    grid->setColCount(m_columns.getCount());
    for (int c = 0; c < m_columns.getCount(); ++c) {
        const PColinfo info = m_columns.getColInfo(c);
        grid->setColAlignment(c, rt::TMyAlign(info->alignment));
        grid->setCells(c, 0, info->showLabel);
        grid->setColColor(c, rt::clWindow);
    }
    if (separatorIndex() > 0)
        grid->setColColor(separatorIndex(), kEnhancedSeparator);
    resizeColumns();
    setBuyTextColor(m_buyTextColor);
    setSellTextColor(m_sellTextColor);
    if (m_bid && m_ask)
        displayOrderDepth();
}

int TEnhanceOrderDepthFr::columnOf(int id) const {
    return m_columns.indexOf(QString::number(id));
}

int TEnhanceOrderDepthFr::separatorIndex() const {
    return columnOf(kSeparator);
}

bool TEnhanceOrderDepthFr::isPriceColumn(int col) const {
    return col >= 0 && (col == columnOf(kBidPrice) || col == columnOf(kAskPrice));
}

QString TEnhanceOrderDepthFr::IntegerFormatEx(int v, int m) {
    if (m == 0 || v > m)
        return QString();
    const int w = int(QString::number(m).size());
    // Every cell of a busy book is written again on each update: the texts are kept.
    static QHash<quint64, QString> known;
    const quint64 key = (quint64(quint32(v)) << 8) | quint64(w);
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return found.value();
    if (known.size() >= 8192)
        known.clear();
    const QString text = v != 0 ? QString::number(v).rightJustified(w, u' ') : QString(w, u' ');
    known.insert(key, text);
    return text;
}

QString TEnhanceOrderDepthFr::getQtyFormatEx(int q, int o, int k, int mq, int mo, int mk) {
    return IntegerFormatEx(q, mq) + u'(' + IntegerFormatEx(o, mo) + u')' + IntegerFormatEx(k, mk);
}

QString TEnhanceOrderDepthFr::IntegerFormat(int v) {
    if (v == 0)
        return QStringLiteral("  ");
    const QString t = QString::number(v);
    return t.size() == 1 ? u' ' + t : t;
}

QString TEnhanceOrderDepthFr::getQtyFormat(int q, int o, int k) {
    return IntegerFormat(q) + u'(' + IntegerFormat(o) + u')' + IntegerFormat(k);
}

TEnhanceOrderDepthFr::TMaxSums TEnhanceOrderDepthFr::GetMaxSumValue(const TOrderDepthInfo& side) {
    TMaxSums m;
    for (int i = 0; i < side.PriceEntry().Count(); ++i) {
        const TPriceEntry* e = side.PriceEntry().GetByIndex(i);
        m.qty = qMax(m.qty, e->QtySum());
        m.orders = qMax(m.orders, e->OrderSum());
        m.combo = qMax(m.combo, e->ComboSum());
    }
    return m;
}

TEnhanceOrderDepthFr::TMaxSums TEnhanceOrderDepthFr::GetMaxSumValueEx(const TOrderDepthInfo& side,
                                                                      const QString& level) {
    TMaxSums m;
    for (int i = 0; i < side.PriceEntry().Count(); ++i) {
        if (const TQtyEntry* b = side.PriceEntry().GetByIndex(i)->QtyLevelHashList().find(level)) {
            m.qty = qMax(m.qty, b->QtySum());
            m.orders = qMax(m.orders, b->OrderSum());
            m.combo = qMax(m.combo, b->ComboSum());
        }
    }
    return m;
}

QList<const TQtyEntry*> TEnhanceOrderDepthFr::GetSmallerQtyList(const TPriceEntry& entry) {
    const auto& buckets = entry.QtyLevelHashList();
    QList<const TQtyEntry*> smallest;
    if (buckets.Count() < 2)
        return smallest;
    int low = buckets.GetByIndex(0)->QtySum(), high = low;
    for (int i = 1; i < buckets.Count(); ++i) {
        low = qMin(low, buckets.GetByIndex(i)->QtySum());
        high = qMax(high, buckets.GetByIndex(i)->QtySum());
    }
    if (low == high)
        return smallest;
    for (int i = 0; i < buckets.Count(); ++i)
        if (buckets.GetByIndex(i)->QtySum() == low)
            smallest.append(buckets.GetByIndex(i));
    return smallest;
}

bool TEnhanceOrderDepthFr::isQtyEntryContainOrder(const TQtyEntry& bucket) const {
    if (!OrderIDList)
        return false;
    for (int i = 0; i < bucket.SpreadInfoHashList().Count(); ++i)
        if (isOwnOrder(bucket.SpreadInfoHashList().GetByIndex(i)->OrderID()))
            return true;
    return false;
}

void TEnhanceOrderDepthFr::displayOrderDepth() {
    checkPriceTexts();
    m_texts.reset(grid->ColCount());
    if (!m_bid || !m_ask) {
        m_texts.flush(grid, grid->RowCount());
        return;
    }
    // Only the cells the last picture marked carry a background of their own.
    for (const QPoint& cell : std::as_const(m_marked))
        grid->resetCell(cell.x(), cell.y());
    m_marked.clear();
    const int n = qMax(m_bid->PriceEntry().Count(), m_ask->PriceEntry().Count());
    for (int i = 0; i < n; ++i) {
        const int r = i + 1;
        if (r >= grid->RowCount())
            grid->setRowCount(r + 1);
        paintRowBackground(r);
    }
    paintSide(*m_bid, m_ownBidPrices, true);
    paintSide(*m_ask, m_ownAskPrices, false);
    grid->setRowCount(qMax(n + 1, 2));
    m_texts.flush(grid, grid->RowCount());
}

void TEnhanceOrderDepthFr::paintSide(const TOrderDepthInfo& side, const QSet<QString>& ownPrices,
                                     bool bid) {
    const int priceCol = columnOf(bid ? kBidPrice : kAskPrice);
    const int qtyCol = columnOf(bid ? kBidQty : kAskQty);
    const int sumCol = columnOf(bid ? kBidSum : kAskSum);
    const int avgCol = columnOf(bid ? kBidAvg : kAskAvg);
    const TMaxSums max = GetMaxSumValue(side);
    const QString levels[3] = {bid ? QStringLiteral("8") : QStringLiteral("11"),
                               bid ? QStringLiteral("9") : QStringLiteral("12"),
                               bid ? QStringLiteral("10") : QStringLiteral("13")};
    TMaxSums levelMax[3];
    if (m_mode >= 2)
        for (int k = 0; k < 3; ++k)
            levelMax[k] = GetMaxSumValueEx(side, levels[k]);
    const rt::TColor selected = rt::clHighlight;
    qint64 running = 0;
    double amount = 0;
    rt::TColor colour = 0;
    for (int i = 0; i < side.PriceEntry().Count(); ++i) {
        const TPriceEntry& e = *side.PriceEntry().GetByIndex(i);
        const int r = i + 1;
        m_texts.at(priceCol, r) = formatPrice(e.Price());
        if (m_colorStyle == 1 && upDownColour(e.Price(), colour))
            grid->setCellFontColor(priceCol, r, colour);
        m_texts.at(qtyCol, r) = m_mode == 0 ? QString::number(e.QtySum())
                                            : getQtyFormatEx(e.QtySum(), e.OrderSum(), e.ComboSum(),
                                                             max.qty, max.orders, max.combo);
        if (ownPrices.contains(e.Price()))
            markCell(priceCol, r, m_orderTextColor);
        if (m_mode >= 2) {
            for (int k = 0; k < 3; ++k) {
                const TQtyEntry* b = e.QtyLevelHashList().find(levels[k]);
                if (!b)
                    continue;
                m_texts.at(columnOf(levels[k].toInt()), r) =
                    getQtyFormatEx(b->QtySum(), b->OrderSum(), b->ComboSum(), levelMax[k].qty,
                                   levelMax[k].orders, levelMax[k].combo);
            }
            for (const TQtyEntry* b : GetSmallerQtyList(e))
                markCell(columnOf(b->Level().toInt()), r, selected, true);
        }
        if (m_mode == 3) {
            QString t = e.Price().trimmed();
            t.remove(u',');
            running += e.QtySum();
            amount += rt::StrToFloatDef(t, 0) * e.QtySum();
            // Totals repeat from update to update: their texts are remembered.
            m_texts.at(sumCol, r) =
                cachedFormatfloat(QString::number(running), -1, true, false, true);
            // No average until some quantity stands behind it.
            if (running == 0) {
                continue;
            }
            const qint64 v = qint64(amount / double(running));
            m_texts.at(avgCol, r) = bid ? QString::number(v) : formatPrice(QString::number(v));
            if (m_colorStyle == 1 && upDownColour(double(v), colour))
                grid->setCellFontColor(avgCol, r, colour);
        }
    }
}

void TEnhanceOrderDepthFr::markCell(int col, int row, rt::TColor colour, bool selectedText) {
    grid->setCellColor(col, row, colour);
    // A cell drawn as selected takes the selected text colour too, so it stays readable.
    if (selectedText)
        grid->setCellFontColor(col, row, rt::clHighlightText);
    m_marked.append(QPoint(col, row));
}

void TEnhanceOrderDepthFr::applyAlternateColor() {
    for (int r = 1; r < grid->RowCount(); ++r)
        if (alternateRow(r))
            grid->setRowColor(r, m_alternateColor);
}

void TEnhanceOrderDepthFr::setBuyTextColor(rt::TColor c) {
    m_buyTextColor = c;
    const int sep = separatorIndex();
    if (sep < 0)
        return;
    for (int col = 0; col <= sep; ++col) {
        const int id = m_columns.keyAt(col).toInt();
        grid->setColFontColor(col, id == kBidPrice || id == kBidAvg ? c : m_bidSizeColor);
    }
}

void TEnhanceOrderDepthFr::setSellTextColor(rt::TColor c) {
    m_sellTextColor = c;
    const int sep = separatorIndex();
    if (sep < 0)
        return;
    for (int col = sep; col < m_columns.getCount(); ++col) {
        const int id = m_columns.keyAt(col).toInt();
        grid->setColFontColor(col, id == kAskPrice || id == kAskAvg ? c : m_askSizeColor);
    }
}

void TEnhanceOrderDepthFr::setTextFont(const QFont& font) {
    setFont(font);
    grid->setFont(font);
    for (int c = 0; c < grid->ColCount(); ++c)
        grid->resetColFont(c);
    grid->setDefaultRowHeight(QFontMetrics(font).height() + 5);
    for (int r = 1; r < grid->RowCount(); ++r)
        grid->setRowHeights(r, grid->DefaultRowHeight());
    grid->setRowFont(0, font);
    grid->setRowHeights(0, qMax(PriceFrameRowHeight(font), QFontMetrics(font).height() + 2));
    setBuyTextColor(m_buyTextColor);
    setSellTextColor(m_sellTextColor);
}

void TEnhanceOrderDepthFr::resizeColumns() {
    if (LoadColWidth)
        return;
    const int cols = grid->ColCount();
    const int w = cols > 1 ? int(std::lround(double(grid->width() - 18) / (cols - 1))) - 2 : 64;
    grid->setDefaultColWidth(qMax(w, 1));
    for (int c = 0; c < cols; ++c)
        grid->setColWidths(c, qMax(w, 1));
    if (separatorIndex() >= 0)
        grid->setColWidths(separatorIndex(), 0);
    // Columns too narrow for what they show widen, so no digit is cut.
    for (int c = 0; c < cols; ++c)
        if (c != separatorIndex() && grid->ContentWidth(c) > grid->ColWidths(c))
            grid->setColWidths(c, grid->ContentWidth(c));
}

void TEnhanceOrderDepthFr::ResizeInit() {
    m_minSize = 7;
    m_scale = 1.3;
    m_divisor = 7;
    m_lastWidth = width();
}

void TEnhanceOrderDepthFr::FrameResize() {
    if (grid->width() == m_lastWidth)
        return;
    m_lastWidth = grid->width();
    FitGridToFrame();
}

bool TEnhanceOrderDepthFr::eventFilter(QObject* watched, QEvent* event) {
    // The columns share the grid's width, which its layout gives it after the frame's resize.
    if (watched == grid && event->type() == QEvent::Resize)
        FrameResize();
    return TOrderDepthFrameBase::eventFilter(watched, event);
}

void TEnhanceOrderDepthFr::SelectedCell(int col, int row) {
    // This frame keeps no running totals in its cells.
    setOwnCaption(row <= 0 || col == 2 ? QString() : QStringLiteral(" - "));
}

void TEnhanceOrderDepthFr::processSelectAttr(TAttrObject* item, int attr) {
    Q_UNUSED(attr);
    TPriceSource* src = source();
    if (item && src && src->stateOf(item) == 1 && item->getValue(0).isEmpty())
        setSymbol(item->key);
}
