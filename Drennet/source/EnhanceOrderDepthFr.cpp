/*
 * Turns the two order lists of a depth item into a grid of prices, with bids left of a zero-width
 * separator and asks to its right. An update enters at processMessage, which splits the lists,
 * gives each order a size bucket, brings the two side models to the new book and asks
 * displayOrderDepth for the changes. That method decides whether the last picture still stands,
 * and paintSide then writes the cells it has to. setColList must have built the columns first,
 * because painting finds its cells through columnOf. The models, the column list and the m_shown
 * records have to stay in step with the grid.
 */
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

#include <algorithm>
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
    // Ids 8 to 13 are the order-size buckets, 8 to 10 for bids and 11 to 13 for asks. They have no
    // names here because kBidLevels and kAskLevels hold them as texts, which serve both as bucket
    // level and as column key.
    kSeparator = 14,
};

// The separator's colour value as the designed frame gives it.
constexpr rt::TColor kEnhancedSeparator = 0x08421504;

QString enhancedRes(const char* name) {
    return zubResourceString(QLatin1String(name));
}

// The two sides share their headings except for the price. The separator falls to the default and
// gets an empty text.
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
    // This must come before ResizeInit, which records width() as the last width seen.
    resize(383, 220);
    m_alternateInterval = 5;
    LoadColWidth = false;
    m_comboTextColor = 0x00C0C0C0;
    ResizeInit();
    // The sides must exist before setColList(0): it draws the empty book only when both are there.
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

// Leaves both side pointers null. displayOrderDepth and setColList test for that, and
// processMessage creates the sides again before it uses them.
void TEnhanceOrderDepthFr::clearOrderDepthInfo() {
    m_bid.reset();
    m_ask.reset();
    m_ownBidPrices.clear();
    m_ownAskPrices.clear();
}

namespace {

// The buckets of a side, smallest orders first.
const QString kBidLevels[3] = {QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10")};
const QString kAskLevels[3] = {QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")};
const QString kNoLevel;

// Picks the bucket by the size of a single order, not by the total at its price: 5 lands in the
// first bucket, 6 and 50 in the second, 51 in the third, and 0 counts as small. The result refers
// to one of the constants above, so no text is built per order.
const QString& orderLevel(int q, bool bid) {
    if (q < 0)
        return kNoLevel;
    const QString* levels = bid ? kBidLevels : kAskLevels;
    return levels[q <= 5 ? 0 : q <= 50 ? 1 : 2];
}

// The text of a value from `kept`, made by `make` the first time.
template <class Make>
const QString& keptText(QHash<qint64, QString>& kept, qint64 value, Make make) {
    // The returned reference points into the hash, so it must be used before the next call that
    // may insert or clear. Reaching 4096 entries empties the whole hash, which bounds its size and
    // costs only the remaking of texts still in use.
    auto at = kept.find(value);
    if (at == kept.end()) {
        if (kept.size() >= 4096)
            kept.clear();
        at = kept.insert(value, make());
    }
    return at.value();
}

// Wraps the characters without copying them, so the result may be used only while the text behind
// the view is alive. It lets a record's quantity be parsed without an allocation.
QString viewText(QStringView v) {
    return QString::fromRawData(v.data(), v.size());
}

}  // namespace

// Converts with StrToInt, which throws on bad text. processMessage therefore parses with
// TryStrToInt and calls orderLevel itself, so that a bad record is skipped instead of ending the
// update.
QString TEnhanceOrderDepthFr::getOrderLevel(const QString& qty, bool bid) {
    return orderLevel(rt::StrToInt(qty), bid);
}

// Runs one update from the item's texts to the grid. It does nothing without an item or a source.
// A book that is not live resets the models but writes nothing to the grid.
void TEnhanceOrderDepthFr::processMessage() {
    TPriceSource* src = m_listeningSource;
    if (!m_depthItem || !src)
        return;
    if (src->stateOf(m_depthItem) != 1) {
        // A book that is not live is not drawn; the sides start again from its next one.
        clearOrderDepthInfo();
        m_bid = std::make_unique<TOrderDepthInfo>();
        m_ask = std::make_unique<TOrderDepthInfo>();
        return;
    }
    if (!m_bid)
        m_bid = std::make_unique<TOrderDepthInfo>();
    if (!m_ask)
        m_ask = std::make_unique<TOrderDepthInfo>();
    // The records are views into these texts, which stay alive until the sides are brought
    // to them.
    const QString lists[2] = {m_depthItem->getValue(416), m_depthItem->getValue(417)};
    for (int s = 0; s < 2; ++s) {
        splitOrderDepthViews(lists[s], m_records[s]);
        m_book[s].clear();
    }
    auto accept = [this](const TOrderDepthRecordView& r, bool bid) {
        int q = 0;
        double p = 0;
        const bool badQty = !rt::TryStrToInt(viewText(r.qty), q);
        // The price has to be a number only in mode 3, the one mode that shows averages. In the
        // other modes it serves as a text key, so a record with an unreadable price is still
        // accepted there.
        const bool badPrice = m_mode == 3 && !depthNumber(r.price, p);
        if (badQty || badPrice) {
            // One bad record must not cost the whole book: it is left out and named.
            zubLogMsg(m_symbol + QStringLiteral(" order depth: record ") + r.orderID.toString() +
                          u':' + r.qty.toString() + u':' + r.price.toString() +
                          (badQty ? QStringLiteral(" skipped, quantity is not a whole number")
                                  : QStringLiteral(" skipped, price is not a number")),
                      zubLogWarning);
            return;
        }
        // Index 0 is the bid side and 1 the ask side, the same order as in m_records and m_shown.
        m_book[bid ? 0 : 1].push_back(
            TDepthOrder{r.orderID, r.qty, r.price, orderLevel(q, bid), q, r.orderType});
    };
    // The lists may differ in length, so each index is checked against its own side. With 3 bids
    // and 5 asks, i runs from 0 to 4 and the last two turns take asks only.
    const size_t n = qMax(m_records[0].size(), m_records[1].size());
    for (size_t i = 0; i < n; ++i) {
        if (i < m_records[0].size())
            accept(m_records[0][i], true);
        if (i < m_records[1].size())
            accept(m_records[1][i], false);
    }
    m_bid->applyBook(m_book[0]);
    m_ask->applyBook(m_book[1]);
    // The own-price sets are built anew from the updated models, so a price whose last own order
    // has gone drops out. paintSide compares membership with row.own and repaints the price cell
    // when it flips, even if no quantity moved.
    m_ownBidPrices.clear();
    m_ownAskPrices.clear();
    if (OrderIDList) {
        for (int s = 0; s < 2; ++s) {
            const TOrderDepthInfo& side = s == 0 ? *m_bid : *m_ask;
            QSet<QString>& own = s == 0 ? m_ownBidPrices : m_ownAskPrices;
            // An order sits three levels down: price, size bucket, order. One own order anywhere
            // under a price is enough to put that price in the set.
            for (int i = 0; i < side.PriceEntry().Count(); ++i) {
                const TPriceEntry* e = side.PriceEntry().GetByIndex(i);
                for (int l = 0; l < e->QtyLevelHashList().Count(); ++l) {
                    const auto& orders = e->QtyLevelHashList().GetByIndex(l)->SpreadInfoHashList();
                    for (int o = 0; o < orders.Count(); ++o)
                        if (isOwnOrder(orders.GetByIndex(o)->OrderID()))
                            own.insert(e->Price());
                }
            }
        }
    }
    displayOrderDepth(true);
}

void TEnhanceOrderDepthFr::generateColList() {
    // Columns from left to right for each mode. The sides mirror each other around id 14, with the
    // prices next to it. Modes 0 and 1 have the same columns and differ in the quantity text that
    // paintSide writes. m_mode indexes this table directly, so it must stay within 0 to 3, which
    // setColList checks.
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
    // The order matters from here on: generateColList reads m_mode, the grid takes its column
    // count from the new list, and the widths and text colours are then set by looking up the
    // separator in that list.
    m_mode = mode;
    generateColList();
    grid->setColCount(m_columns.getCount());
    for (int c = 0; c < m_columns.getCount(); ++c) {
        const PColinfo info = m_columns.getColInfo(c);
        grid->setColAlignment(c, rt::TMyAlign(info->alignment));
        grid->setCells(c, 0, info->showLabel);
        // The grid's own ground, white until a scheme gives one.
        grid->resetColColor(c);
    }
    if (separatorIndex() > 0)
        grid->setColColor(separatorIndex(), kEnhancedSeparator);
    resizeColumns();
    setBuyTextColor(m_buyTextColor);
    setSellTextColor(m_sellTextColor);
    // After clearContent there are no sides, and the new columns simply stay without figures.
    // Otherwise the changed mode alters the picture key, so every cell is written again.
    if (m_bid && m_ask)
        displayOrderDepth();
}

int TEnhanceOrderDepthFr::columnOf(int id) const {
    return m_columns.indexOf(QString::number(id));
}

int TEnhanceOrderDepthFr::separatorIndex() const {
    return columnOf(kSeparator);
}

// The test for col >= 0 is needed because columnOf gives -1 for an id without a column, which
// would otherwise match a col of -1.
bool TEnhanceOrderDepthFr::isPriceColumn(int col) const {
    return col >= 0 && (col == columnOf(kBidPrice) || col == columnOf(kAskPrice));
}

// Pads v with blanks to the digit count of m, the largest value in its group, so that the numbers
// line up: v = 7 with m = 120 gives two blanks and "7". Zero becomes blanks of the same width. A
// zero maximum, or a value above the maximum, gives an empty text.
QString TEnhanceOrderDepthFr::IntegerFormatEx(int v, int m) {
    if (m == 0 || v > m)
        return QString();
    const int w = int(QString::number(m).size());
    // Every cell of a busy book is written again on each update: the texts are kept.
    static QHash<quint64, QString> known;
    // The text depends only on v and the width, so the key holds these two and not m: 7 at width 3
    // gives 7 * 256 + 3 = 1795. An int has at most ten digits and a sign, so the width fits the
    // low eight bits.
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

// Each of the three parts is aligned to its own maximum. For q = 12, o = 3, k = 0 with maxima 150,
// 10 and 5 the text is " 12( 3) ", the last blank standing for the zero k.
QString TEnhanceOrderDepthFr::getQtyFormatEx(int q, int o, int k, int mq, int mo, int mk) {
    return IntegerFormatEx(q, mq) + u'(' + IntegerFormatEx(o, mo) + u')' + IntegerFormatEx(k, mk);
}

// Pads to a fixed two characters instead of a maximum: 0 gives two blanks, 7 gives " 7", and 123
// stays as it is.
QString TEnhanceOrderDepthFr::IntegerFormat(int v) {
    if (v == 0)
        return QStringLiteral("  ");
    const QString t = QString::number(v);
    return t.size() == 1 ? u' ' + t : t;
}

QString TEnhanceOrderDepthFr::getQtyFormat(int q, int o, int k) {
    return IntegerFormat(q) + u'(' + IntegerFormat(o) + u')' + IntegerFormat(k);
}

// The maxima start at 0, so an empty side, or one with only negative sums, reports 0, and
// IntegerFormatEx then gives empty texts.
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
        // A price without orders of this level has no such bucket and is passed over.
        if (const TQtyEntry* b = side.PriceEntry().GetByIndex(i)->QtyLevelHashList().find(level)) {
            m.qty = qMax(m.qty, b->QtySum());
            m.orders = qMax(m.orders, b->OrderSum());
            m.combo = qMax(m.combo, b->ComboSum());
        }
    }
    return m;
}

// One pass finds the lowest and highest quantity, a second collects every bucket at the lowest, so
// ties are all returned: 4, 9 and 4 give both fours. The pointers refer to buckets inside the
// entry and hold only while it is unchanged.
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

void TEnhanceOrderDepthFr::forgetPicture() {
    m_pictureKnown = false;
}

void TEnhanceOrderDepthFr::displayOrderDepth(bool changes) {
    checkPriceTexts();
    if (!m_bid || !m_ask) {
        // The cells are blanked here without touching m_shown, whose rows may still be recorded as
        // Shown. Forgetting the picture makes the next drawing discard those records; otherwise
        // equal figures would be taken as already written and the cells would stay blank.
        for (int r = 1; r < grid->RowCount(); ++r)
            for (int c = 0; c < grid->ColCount(); ++c)
                grid->setCells(c, r, QString());
        forgetPicture();
        return;
    }
    // Holds the inputs that can change a cell's look while its figures stay the same. A new
    // setting that affects the look of cells has to be added here, or an update would leave
    // unchanged rows in the old style.
    const TPictureKey key{m_mode,  m_precision, m_denominator, m_colorStyle,     m_reference,
                          UpColor, DownColor,   EqualColor,    m_orderTextColor, m_priceSignature};
    if (!changes || !m_pictureKnown || !(key == m_pictureKey) ||
        grid->TextGeneration() != m_shownGeneration) {
        // Every cell is worked out again; only the cells the last picture marked carry a
        // background of their own.
        for (TSideShown& side : m_shown) {
            for (size_t i = 0; i < side.rows.size(); ++i) {
                const TRowShown& row = side.rows[i];
                for (int c = 0; c < 32; ++c)
                    if (row.marked & (1u << c))
                        grid->resetCell(c, int(i) + 1);
            }
            // With the records gone, the resize further down creates rows in the Unknown state,
            // which makes paintSide write all of their cells.
            side.rows.clear();
        }
        // The price texts of the averages follow the precision and the instrument's image.
        m_askAvgTexts.clear();
        m_pictureKey = key;
        m_pictureKnown = true;
    }
    const int n = qMax(m_bid->PriceEntry().Count(), m_ask->PriceEntry().Count());
    // Row 0 holds the headings, and at least one row stays below them even when the book is empty.
    const int rows = qMax(n + 1, 2);
    // The rows whose cells stand as the last picture wrote them; rows about to go lose their
    // marks, so none comes back marked, and rows new or brought back are unknown.
    const size_t kept = size_t(qMax(0, qMin(rows, grid->RowCount()) - 1));
    for (TSideShown& side : m_shown) {
        for (size_t i = kept; i < side.rows.size(); ++i)
            for (int c = 0; c < 32; ++c)
                if (side.rows[i].marked & (1u << c))
                    grid->resetCell(c, int(i) + 1);
        // Two steps on purpose: cutting to the kept rows first drops stale records, so whatever
        // the second step adds starts as Unknown. Both sides end with rows - 1 records, whatever
        // their own number of prices.
        side.rows.resize(qMin(kept, side.rows.size()));
        side.rows.resize(size_t(rows - 1));
    }
    grid->setRowCount(rows);
    // paintSide does not mark unchanged cells again, so the row background must leave the
    // backgrounds set by markCell standing.
    for (int r = 1; r <= n; ++r)
        paintRowBackground(r);
    paintSide(*m_bid, m_ownBidPrices, true);
    paintSide(*m_ask, m_ownAskPrices, false);
    // Read after both sides are written, so that this picture's own writes are not taken for a
    // foreign change at the next update.
    m_shownGeneration = grid->TextGeneration();
}

// Walks one side from its first price outward and compares each figure with the row's record,
// writing a cell only when the row is not known or the figure or its alignment moved. Each record
// is updated together with its cell; a write without that update would make the next comparison
// wrong.
void TEnhanceOrderDepthFr::paintSide(const TOrderDepthInfo& side, const QSet<QString>& ownPrices,
                                     bool bid) {
    TSideShown& shown = m_shown[bid ? 0 : 1];
    const int priceCol = columnOf(bid ? kBidPrice : kAskPrice);
    const int qtyCol = columnOf(bid ? kBidQty : kAskQty);
    // The sum and average columns are set to -1 outside mode 3, and the bucket columns below mode
    // 2. The code that fills them is guarded by the same mode tests.
    const int sumCol = m_mode == 3 ? columnOf(bid ? kBidSum : kAskSum) : -1;
    const int avgCol = m_mode == 3 ? columnOf(bid ? kBidAvg : kAskAvg) : -1;
    const QString* levels = bid ? kBidLevels : kAskLevels;
    int levelCols[3] = {-1, -1, -1};
    if (m_mode >= 2)
        for (int k = 0; k < 3; ++k)
            levelCols[k] = columnOf(levels[k].toInt());
    // A bucket's column by its level; a level of no bucket column (a negative quantity's)
    // reads as column id 0.
    const auto levelColumn = [&](const QString& level) {
        for (int k = 0; k < 3; ++k)
            if (level == levels[k])
                return levelCols[k];
        return columnOf(level.toInt());
    };
    // The quantity texts align to the side's maxima: when their widths change, every row's
    // texts do.
    const auto widthOf = [](int m) { return m == 0 ? 0 : int(QString::number(m).size()); };
    const TMaxSums max = GetMaxSumValue(side);
    TMaxSums levelMax[3];
    if (m_mode >= 2)
        for (int k = 0; k < 3; ++k)
            levelMax[k] = GetMaxSumValueEx(side, levels[k]);
    // Entry 0 stands for the price totals, 1 to 3 for the buckets. Comparing widths is enough,
    // since no row exceeds its own maximum: going from 99 to 100 widens every text of the group,
    // while going from 100 to 250 changes none of the others.
    bool widthsMoved[4] = {};
    for (int g = 0; g < 4; ++g) {
        const TMaxSums& m = g == 0 ? max : levelMax[g - 1];
        const int w[3] = {widthOf(m.qty), widthOf(m.orders), widthOf(m.combo)};
        for (int j = 0; j < 3; ++j)
            if (shown.widths[g][j] != w[j]) {
                widthsMoved[g] = true;
                shown.widths[g][j] = w[j];
            }
    }
    const rt::TColor selected = rt::clHighlight;
    qint64 running = 0;
    double amount = 0;
    rt::TColor colour = 0;
    const int count = side.PriceEntry().Count();
    for (int i = 0; i < int(shown.rows.size()); ++i) {
        TRowShown& row = shown.rows[size_t(i)];
        const int r = i + 1;
        if (i >= count) {
            // The other side reaches further: this side's cells of the row are empty.
            if (row.state == TRowShown::Empty)
                continue;
            for (int c :
                 {priceCol, qtyCol, levelCols[0], levelCols[1], levelCols[2], sumCol, avgCol})
                if (c >= 0)
                    grid->setCells(c, r, QString());
            for (int c = 0; c < 32; ++c)
                if (row.marked & (1u << c))
                    grid->resetCell(c, r);
            // Resetting the whole record also clears the marks and old figures. The Empty state
            // lets later updates skip the row until a price returns, which is then written in
            // full.
            row = TRowShown();
            row.state = TRowShown::Empty;
            continue;
        }
        const TPriceEntry& e = *side.PriceEntry().GetByIndex(i);
        const bool known = row.state == TRowShown::Shown;
        const bool own = !ownPrices.isEmpty() && ownPrices.contains(e.Price());
        const quint32 priceBit = priceCol >= 0 ? 1u << priceCol : 0;
        if (!known || row.own != own || row.price != e.Price()) {
            // The old own-order background goes first, because the price now on this row may not
            // be an own one. markCell below sets the bit again if it is.
            if (row.marked & priceBit) {
                grid->resetCell(priceCol, r);
                row.marked &= ~priceBit;
            }
            grid->setCells(priceCol, r, formatPrice(e.Price()));
            if (m_colorStyle == 1 && upDownColour(e.Price(), colour))
                grid->setCellFontColor(priceCol, r, colour);
            if (own)
                markCell(priceCol, r, m_orderTextColor, row.marked);
            if (!known || row.price != e.Price()) {
                row.price = e.Price();
                double v = 0;
                // The number is parsed only when the price text changes and is kept for the amount
                // below. A price that cannot be read counts as 0 there.
                row.priceValue = depthNumber(e.Price(), v) ? v : 0;
            }
            row.own = own;
        }
        // Mode 0 shows the bare quantity, so a change of width matters only in the other modes.
        if (!known || (m_mode != 0 && widthsMoved[0]) || row.qty != e.QtySum() ||
            row.orders != e.OrderSum() || row.combo != e.ComboSum()) {
            grid->setCells(qtyCol, r,
                           m_mode == 0 ? QString::number(e.QtySum())
                                       : getQtyFormatEx(e.QtySum(), e.OrderSum(), e.ComboSum(),
                                                        max.qty, max.orders, max.combo));
            row.qty = e.QtySum();
            row.orders = e.OrderSum();
            row.combo = e.ComboSum();
        }
        if (m_mode >= 2) {
            bool bucketsMoved = !known;
            for (int k = 0; k < 3; ++k) {
                const TQtyEntry* b = e.QtyLevelHashList().find(levels[k]);
                // A missing bucket reads as three zeros, the same as a bucket whose sums are zero.
                // row.bucket keeps the two apart, because a missing one gives an empty cell and a
                // present one still shows its brackets.
                const int sums[3] = {b ? b->QtySum() : 0, b ? b->OrderSum() : 0,
                                     b ? b->ComboSum() : 0};
                if (known && !widthsMoved[k + 1] && row.bucket[k] == (b != nullptr) &&
                    std::equal(sums, sums + 3, row.bucketSums[k]))
                    continue;
                bucketsMoved = true;
                grid->setCells(levelCols[k], r,
                               b ? getQtyFormatEx(sums[0], sums[1], sums[2], levelMax[k].qty,
                                                  levelMax[k].orders, levelMax[k].combo)
                                 : QString());
                row.bucket[k] = b != nullptr;
                std::copy(sums, sums + 3, row.bucketSums[k]);
            }
            // A negative quantity's bucket has no column of its own but takes part in which
            // buckets are the smallest.
            const TQtyEntry* other = e.QtyLevelHashList().find(kNoLevel);
            const int otherQty = other ? other->QtySum() : 0;
            if (bucketsMoved || row.otherBucket != (other != nullptr) || row.otherQty != otherQty) {
                row.otherBucket = other != nullptr;
                row.otherQty = otherQty;
                quint32 marks = 0;
                for (const TQtyEntry* b : GetSmallerQtyList(e))
                    if (const int c = levelColumn(b->Level()); c >= 0)
                        marks |= 1u << c;
                // Takes the marks no longer wanted but spares the price cell, whose mark means an
                // own order. In mode 2 a bid row marked in columns 4 (price) and 2 has 0x14; if
                // only column 1 is now smallest, marks is 0x02 and gone is 0x04, so column 2 alone
                // is reset.
                const quint32 gone = row.marked & ~priceBit & ~marks;
                for (int c = 0; c < 32; ++c)
                    if (gone & (1u << c))
                        grid->resetCell(c, r);
                row.marked &= ~gone;
                for (int c = 0; c < 32; ++c)
                    if (marks & (1u << c))
                        markCell(c, r, selected, row.marked, true);
            }
        }
        // Both totals add up over the rows so far, so they must advance for every price, even when
        // no cell of the row is written. For 5 at 100 and then 15 at 99, running goes 5, 20 and
        // amount 500, 1985.
        running += e.QtySum();
        amount += row.priceValue * e.QtySum();
        if (m_mode == 3 && (!known || row.running != running || row.amount != amount)) {
            // A fill at the best price moves every running total of its side, each a
            // different figure from the last: it is written from the number, without the
            // text and the lookup the price texts go through.
            grid->setCells(sumCol, r, myFormatfloat(double(running), -1, true, false, true));
            // No average until some quantity stands behind it.
            if (running == 0) {
                grid->setCells(avgCol, r, QString());
            } else {
                // The conversion drops the fraction: 1985 / 20 is 99.25 and shows as 99. The whole
                // number is also the key under which the text is kept.
                const qint64 v = qint64(amount / double(running));
                grid->setCells(avgCol, r,
                               bid ? keptText(m_bidAvgTexts, v, [v] { return QString::number(v); })
                                   : keptText(m_askAvgTexts, v, [this, v] {
                                         return formatPrice(QString::number(v));
                                     }));
                if (m_colorStyle == 1 && upDownColour(double(v), colour))
                    grid->setCellFontColor(avgCol, r, colour);
            }
        }
        row.running = running;
        row.amount = amount;
        row.state = TRowShown::Shown;
    }
}

void TEnhanceOrderDepthFr::markCell(int col, int row, rt::TColor colour, quint32& marked,
                                    bool selectedText) {
    grid->setCellColor(col, row, colour);
    // A cell drawn as selected takes the selected text colour too, so it stays readable.
    if (selectedText)
        grid->setCellFontColor(col, row, rt::clHighlightText);
    // The bit is what allows the background to be taken off later, so cells coloured here must
    // belong to a column below 32. The widest mode has 15.
    marked |= 1u << col;
}

void TEnhanceOrderDepthFr::applyAlternateColor() {
    for (int r = 1; r < grid->RowCount(); ++r)
        if (alternateRow(r))
            grid->setRowColor(r, m_alternateColor);
}

// Stores the colour before looking for the separator, so it is not lost while there are no
// columns: setColList applies it once they exist. Only the price and average columns take it; the
// other columns up to the separator use the bid size colour.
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

// Covers the columns from the separator to the end, in the same way as setBuyTextColor does for
// the left part.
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
    // The heading row is sized apart from the data rows. It takes the larger of two heights, so it
    // is never lower than the font height plus 2.
    grid->setRowHeights(0, qMax(PriceFrameRowHeight(font), QFontMetrics(font).height() + 2));
    setBuyTextColor(m_buyTextColor);
    setSellTextColor(m_sellTextColor);
}

// Shares the grid's width equally, leaving the separator out of the division. With 5 columns and a
// width of 383 that is 365 / 4 = 91.25, rounded to 91, less 2 = 89. A very narrow grid still gets
// columns of 1 before the content widens them. With LoadColWidth set, the present widths are left
// alone.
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
    // A change of height alone ends here, so the columns are not measured again for it.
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

