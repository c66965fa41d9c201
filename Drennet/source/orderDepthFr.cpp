/*
 * Shows the order book of one instrument in a grid, bids on the left and asks on the right of a
 * thin separator. The base class holds the subscriptions, price formatting, colours and mouse
 * handling; the derived frame fills the rows. setSymbol first takes precision and reference price
 * from the static image if it is there, then follows the depth item, whose updates run
 * processMessage inside guarded. processMessage writes the book anew, one row per order or one per
 * price level, and changes of marks, style or summary go through that same path by way of repaint.
 * Formatting and inks rest on the shared m_precision, m_denominator and m_reference.
 */
#include "orderDepthFr.h"

#include "AttrObject.h"
#include "ColorScheme.h"
#include "KX2Dialogs.h"
#include "PriceFrameFont.h"
#include "PriceSource.h"
#include "SelectAttr.h"
#include "multiPriceFormat.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubContainers.h"
#include "zubLog.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

#include <cmath>

TPriceSource* TorderDepthFr::subMgr = nullptr;

namespace {

constexpr rt::TColor kSeparatorGrey = 0x00808080;

QString depthRes(const char* name) {
    return zubResourceString(QLatin1String(name));
}

}  // namespace

// Returns false for blank or non-numeric text. "1,234.5" reads as 1234.5.
bool depthNumber(QStringView text, double& v) {
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Prices come without separators; a text that has them is read from a copy without.
    if (!t.contains(u',')) {
        // fromRawData wraps the characters without copying them, which holds here because the
        // string lives no longer than the call.
        return rt::TryStrToFloat(QString::fromRawData(t.data(), t.size()), v);
    }
    QString plain = t.toString();
    plain.remove(u',');
    return rt::TryStrToFloat(plain, v);
}

// Reads "id:quantity:price[:type[:...]]" pieces parted by commas. "7:5:20100:1:x,8:3:20150" gives
// order 7 with type 1, its "x" ignored, and order 8 with orderType left at its initial value. A
// piece with fewer than two colons is dropped. The records are views into the given text and must
// not outlive it.
void splitOrderDepthViews(QStringView all, std::vector<TOrderDepthRecordView>& records) {
    // A book holds hundreds of records and arrives whole on every update: one pass over the
    // text, no lists of pieces in between.
    records.clear();
    if (all.isEmpty())
        return;
    qsizetype start = 0;
    // With <= the empty piece behind a trailing comma is still visited and then dropped for lack
    // of colons; after the last piece start is size + 1, which ends the loop.
    while (start <= all.size()) {
        qsizetype end = all.indexOf(u',', start);
        if (end < 0)
            end = all.size();
        const QStringView part = all.mid(start, end - start);
        qsizetype cuts[3];
        int found = 0;
        for (qsizetype i = 0; i < part.size() && found < 3; ++i)
            if (part.at(i) == u':')
                cuts[found++] = i;
        // The first three fields must be there (a fourth colon or the end closes the price).
        if (found >= 2) {
            TOrderDepthRecordView r;
            r.orderID = part.left(cuts[0]);
            r.qty = part.mid(cuts[0] + 1, cuts[1] - cuts[0] - 1);
            const qsizetype priceEnd = found == 3 ? cuts[2] : part.size();
            r.price = part.mid(cuts[1] + 1, priceEnd - cuts[1] - 1);
            if (found == 3) {
                QStringView type = part.mid(cuts[2] + 1);
                const qsizetype colon = type.indexOf(u':');
                if (colon >= 0)
                    type = type.left(colon);
                r.orderType = rt::StrToIntDef(QString::fromRawData(type.data(), type.size()), 0);
            }
            records.push_back(r);
        }
        start = end + 1;
    }
}

// Copies the views into strings of their own, so the result may outlive the text, as it must when
// the text is a temporary from getValue.
QList<TOrderDepthRecord> splitOrderDepthList(const QString& text) {
    std::vector<TOrderDepthRecordView> views;
    splitOrderDepthViews(text, views);
    QList<TOrderDepthRecord> records;
    records.reserve(qsizetype(views.size()));
    for (const TOrderDepthRecordView& v : views)
        records.append(TOrderDepthRecord{v.orderID.toString(), v.qty.toString(), v.price.toString(),
                                         v.orderType});
    return records;
}

// ---------------------------------------------------------------------------------------
// The shared part.

TOrderDepthFrameBase::TOrderDepthFrameBase(QWidget* owner) : QWidget(owner) {
    grid = new rt::TStringGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setFont(FixedPitchFont(QStringLiteral("Lucida Console"), 16));
    // Header plus one data row is the smallest grid the frame uses; an empty book is shown as a
    // blank row 1.
    grid->setRowCount(2);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    grid->setDefaultRowHeight(16);
    grid->setAlignment(rt::alRight);
    grid->setColSizing(true);
    grid->setScrollBars(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);

    fontAction = new QAction(depthRes("priceDepthFont"), this);
    fontAction->setObjectName(QStringLiteral("fontAction"));
    connect(fontAction, &QAction::triggered, this, [this] { ChooseFont(); });
    SummaryCheck = new QAction(depthRes("orderDepthSummary"), this);
    SummaryCheck->setObjectName(QStringLiteral("SummaryCheck"));
    SummaryCheck->setCheckable(true);
    connect(SummaryCheck, &QAction::triggered, this, [this] { SummaryClick(); });
    orderDepthMenu = new QMenu(this);
    orderDepthMenu->setObjectName(QStringLiteral("orderDepthMenu"));
    orderDepthMenu->addAction(fontAction);
    orderDepthMenu->addAction(SummaryCheck);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { orderDepthMenu->popup(grid->mapToGlobal(pos)); });

    grid->OnSelectCell = [this](int col, int row, bool&) { SelectedCell(col, row); };
    // A text wider than its column widens the column rather than losing digits.
    grid->OnTextOverflow = [this] {
        for (int c = 0; c < grid->ColCount(); ++c) {
            if (grid->ColWidths(c) <= 2)
                continue;  // the separator
            const int need = grid->ContentWidth(c);
            if (need > grid->ColWidths(c))
                grid->setColWidths(c, need);
        }
    };
    attachMouse();
}

TOrderDepthFrameBase::~TOrderDepthFrameBase() {
    detach();
}

// Unsubscribes at the source the listeners were registered with, kept in m_listeningSource, since
// source() may return another one by now.
void TOrderDepthFrameBase::detach() {
    if (!m_listeningSource)
        return;
    if (m_depthItem)
        m_listeningSource->DeleteOnData(m_depthItem, this);
    if (m_staticItem)
        m_listeningSource->DeleteOnData(m_staticItem, this);
}

// Keeps a std::exception from one bad update from passing up into the code that delivered it; it
// is logged with the symbol and the step, and later updates still come through. Other exception
// types are not caught.
void TOrderDepthFrameBase::guarded(const char* what, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        zubLogMsg(m_symbol + QLatin1Char(' ') + QLatin1String(what) + QStringLiteral(": ") +
                      QString::fromUtf8(e.what()),
                  zubLogWarning);
    }
}

void TOrderDepthFrameBase::setOwnCaption(const QString& suffix) {
    m_caption = m_symbol + depthRes("orderDepthCaption") + suffix;
    setWindowTitle(m_caption);
}

// detach needs the old source and items, so it runs before they are replaced. Until the static
// image is read, the precision is the one ResetPricePrecision gives without a spread.
void TOrderDepthFrameBase::setSymbol(const QString& text) {
    symbolChanging();
    m_symbol = Convertsymbol(text);
    m_reference = 0;
    detach();
    m_precision = ResetPricePrecision(QString());
    setOwnCaption(QString());
    TPriceSource* src = source();
    m_listeningSource = src;
    m_staticItem = nullptr;
    m_depthItem = nullptr;
    if (m_symbol.isEmpty() || !src)
        return;
    // The static image comes before the depth item so that, when it is already held, the first
    // rows are written with the right reference, denominator and precision.
    m_staticItem = src->symbolOfStatic(m_symbol);
    if (m_staticItem) {
        // State 0 means waiting for the image: only then is a listener added, and processSymbolMsg
        // removes it again.
        if (src->stateOf(m_staticItem) != 0)
            guarded("static image", [this] { processSymbolMsg(); });
        else
            src->AddOnData(m_staticItem, this, [this](TAttrObject*) {
                guarded("static image", [this] { processSymbolMsg(); });
            });
    }
    m_depthItem = src->symbolOf(QStringLiteral("ORDERDEPTH_HKFE_") + m_symbol);
    if (!m_depthItem)
        return;
    src->AddOnData(m_depthItem, this, [this](TAttrObject*) {
        guarded("order depth update", [this] { processMessage(); });
    });
    // Takes the previous instrument's rows away before the first book of the new one; row 1
    // survives the shrink and has to be emptied by itself.
    grid->setRowCount(2);
    grid->clearRow(1);
    if (src->stateOf(m_depthItem) != 0)
        guarded("order depth update", [this] { processMessage(); });
}

// detach finds the depth listener through m_depthItem, so the pointer is dropped only afterwards.
void TOrderDepthFrameBase::clearContent() {
    detach();
    m_depthItem = nullptr;
    m_symbol.clear();
}

// Reads the static image once. In state 2 it returns with the listener still in place; otherwise
// the listener goes first and the values are taken.
void TOrderDepthFrameBase::processSymbolMsg() {
    TPriceSource* src = m_listeningSource;
    if (!m_staticItem || !src || src->stateOf(m_staticItem) == 2)
        return;
    src->DeleteOnData(m_staticItem, this);
    // The test is on the text, not the number: a 0 in attribute 31 counts as a reference, and only
    // an empty text falls back to 133.
    m_reference = m_staticItem->getValue(31).isEmpty() ? m_staticItem->getDoubleValue(133)
                                                       : m_staticItem->getDoubleValue(31);
    m_denominator = 0;
    int own = 0;
    // The denominator stays 0 unless attribute 1500 holds a whole number. With "32" there, a
    // DefPriceDenominator of -1 gives 32 and one of 8 gives 8; with 1500 empty,
    // DefPriceDenominator is not looked at.
    if (rt::TryStrToInt(m_staticItem->getValue(1500), own))
        m_denominator = DefPriceDenominator != -1 ? DefPriceDenominator : own;
    m_precision = ResetPricePrecision(m_staticItem->getValue(73));
}

// A negative answer, an unset hook or an empty spread all lead to IniPrecision; 0 is a valid
// precision.
int TOrderDepthFrameBase::ResetPricePrecision(const QString& spreadID) const {
    int p = -1;
    if (OnGetPrecisionBySpread && !spreadID.isEmpty())
        p = OnGetPrecisionBySpread(spreadID);
    return p < 0 ? IniPrecision : p;
}

// The key holds price, precision and denominator, as in "20100|2|0", but not the symbol. The cache
// is right only because checkPriceTexts empties it when the instrument changes, so that has to run
// before a book is formatted.
QString TOrderDepthFrameBase::formatPrice(const QString& price) const {
    // The same few hundred prices come with every update; their texts are kept while the
    // precision, the denominator and the instrument's image stay as they were.
    const QString key =
        price + u'|' + QString::number(m_precision) + u'|' + QString::number(m_denominator);
    const auto known = m_priceTexts.constFind(key);
    if (known != m_priceTexts.constEnd())
        return known.value();
    // Bounds the memory: at 4096 texts the whole cache is dropped and fills again from the
    // following prices.
    if (m_priceTexts.size() >= 4096)
        m_priceTexts.clear();
    const QString text =
        DisplayFormat(m_symbol, price, m_precision, true, false, true, m_denominator);
    m_priceTexts.insert(key, text);
    return text;
}

void TOrderDepthFrameBase::checkPriceTexts() {
    // The price formatting reads the denominator and multiplier of the instrument's image.
    TsubMgr* prices = TsubMgr::last();
    const TsubItem* image =
        prices && !m_symbol.isEmpty() ? prices->SymbolOfStatic(m_symbol) : nullptr;
    // Without an image the signature is the symbol and a bar, so the image's later arrival changes
    // it and drops texts formatted before.
    const QString signature =
        m_symbol + u'|' +
        (image ? image->getValue(1500) + u'|' + image->getValue(1504) : QString());
    if (signature != m_priceSignature) {
        m_priceSignature = signature;
        m_priceTexts.clear();
    }
}

QString TOrderDepthFrameBase::formatPrice(double price) const {
    return DisplayFormat(m_symbol, price, m_precision, true, false, true, m_denominator);
}

// Differences up to 0.000001 count as equal, so rounding in the doubles does not colour an
// unchanged price. Against a reference of 100, 100.5 takes UpColor and 100.0000001 EqualColor.
bool TOrderDepthFrameBase::upDownColour(double v, rt::TColor& out) const {
    const double d = v - m_reference;
    out = d > 1e-6 ? UpColor : d < -1e-6 ? DownColor : EqualColor;
    return true;
}

// For a text that is no number it returns false and leaves out untouched; inkPriceCell then picks
// the colour itself.
bool TOrderDepthFrameBase::upDownColour(const QString& price, rt::TColor& out) const {
    double v = 0;
    return depthNumber(price, v) && upDownColour(v, out);
}

bool TOrderDepthFrameBase::isOwnOrder(const QString& orderID) const {
    return OrderIDList && OrderIDList->GetIndex(orderID) >= 0;
}

// The reset matters because rows are reused: a row coloured earlier would otherwise keep its
// colour when it no longer is an alternate one.
void TOrderDepthFrameBase::paintRowBackground(int row) {
    if (alternateRow(row))
        grid->setRowColor(row, m_alternateColor);
    else
        grid->resetRowColor(row);
}

QFont TOrderDepthFrameBase::getTextFont() const {
    return grid->font();
}

// The size column has no setter of its own further down: setBuyTextColor writes both bid columns,
// so it is run again with its present colour.
void TOrderDepthFrameBase::SetBidSizeTextColor(rt::TColor c) {
    m_bidSizeColor = c;
    setBuyTextColor(m_buyTextColor);
}

void TOrderDepthFrameBase::SetAskSizeTextColor(rt::TColor c) {
    m_askSizeColor = c;
    setSellTextColor(m_sellTextColor);
}

// Order marks are set cell by cell while the rows are written, so a new colour shows only after
// the book has been written again.
void TOrderDepthFrameBase::setOrderTextColor(rt::TColor c) {
    m_orderTextColor = c;
    if (m_depthItem)
        repaint();
}

void TOrderDepthFrameBase::setComboTextColor(rt::TColor c) {
    m_comboTextColor = c;
    if (m_depthItem)
        repaint();
}

void TOrderDepthFrameBase::setAlternateColor(rt::TColor c) {
    m_alternateColor = c;
    applyAlternateColor();
}

// A value below 1 is logged and leaves both the interval and the colours as they were.
void TOrderDepthFrameBase::setAlternateInterval(int n) {
    if (n < 1) {
        zubLogMsg(QStringLiteral("Order depth: alternate interval %1 refused, %2 kept")
                      .arg(n)
                      .arg(m_alternateInterval),
                  zubLogWarning);
        return;
    }
    m_alternateInterval = n;
    setBuyColor(m_buyColor);
    setSellColor(m_sellColor);
    setAlternateColor(m_alternateColor);
}

// A scheme that cannot be read changes nothing. An empty name is recorded as DefaultColor.
void TOrderDepthFrameBase::setColorScheme(const QString& name) {
    const auto section = TColorSchemeSection::read(name);
    if (!section)
        return;
    m_colorScheme = name.isEmpty() ? QStringLiteral("DefaultColor") : name;
    applyBuySellColours(*section, *this);
    rt::TColor c = 0;
    // The rows between the alternate ones take the scheme's grid ground and the header the
    // label ground, as the other price frames' grids do: left white and button grey, the
    // scheme's light bid and ask colours could not be read on them.
    if (section->colour("coBground", c))
        grid->setColor(c);
    if (section->colour("coLabelBground", c))
        grid->setFixedColor(c);
    grid->update();
    // Here a missing entry falls back to a fixed colour, while the two grounds above keep what
    // they had. c is scratch and is read only when colour() returned true.
    setAlternateColor(section->colour("coLabelBground", c) ? c : rt::TColor(rt::clWindow));
    setOrderTextColor(section->colour("coOrderFground", c) ? c : rt::TColor(rt::clWindowText));
    setComboTextColor(section->colour("coComboFground", c) ? c : rt::TColor(0x00C0C0C0));
}

// Inks set on single cells would hide the column colours, so they are cleared first. Style 1 then
// needs the rows written again, since each price gets its own ink; other styles need just the
// column colours.
void TOrderDepthFrameBase::SetColorStyle(int style) {
    if (style == m_colorStyle)
        return;
    m_colorStyle = style;
    for (int r = 0; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->resetCellFont(c, r);
    if (m_colorStyle == 1 && m_depthItem) {
        repaint();
    } else {
        setBuyTextColor(m_buyTextColor);
        setSellTextColor(m_sellTextColor);
    }
}

// UpColor, DownColor and EqualColor reach the prices only in style 1, so in other styles there is
// nothing to redo.
void TOrderDepthFrameBase::RefreshColor() {
    if (m_colorStyle == 1 && m_depthItem)
        repaint();
}

// The flag is kept even without data, and the first book to arrive is then written in the chosen
// form.
void TOrderDepthFrameBase::setSummarize(bool on) {
    m_summarize = on;
    if (m_depthItem && m_listeningSource && m_listeningSource->stateOf(m_depthItem) != 0)
        repaint();
}

void TOrderDepthFrameBase::SummaryClick() {
    setSummarize(SummaryCheck->isChecked());
}

void TOrderDepthFrameBase::ChooseFont() {
    QFont f = getTextFont();
    if (KX2FontDialog(f, this)) {
        // pointSize() is -1 for a font sized in pixels, so such a font is passed on without the
        // minimum.
        if (f.pointSize() > 0 && f.pointSize() < minimumFontSize())
            f.setPointSize(minimumFontSize());
        setTextFont(f);
    }
}

// Installs one of two handlers and empties the other; with both set, a double click would pick the
// price twice. It has to run again whenever m_doubleClickCopy changes.
void TOrderDepthFrameBase::attachMouse() {
    if (!m_doubleClickCopy) {
        grid->OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
            processMouseUp(button, pos);
        };
        grid->OnMouseDown = nullptr;
    } else {
        grid->OnMouseUp = nullptr;
        grid->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos,
                                   bool doubleClick) {
            if (button == Qt::LeftButton && doubleClick)
                processMouseUp(button, pos);
        };
    }
}

void TOrderDepthFrameBase::SetDoubleClickCopy(bool on) {
    m_doubleClickCopy = on;
    attachMouse();
}

// The position only decides whether the click fell on the data rows and not on the header or the
// empty space beyond the grid; the price comes from the selected cell. "20,100" is passed on as
// "20100".
void TOrderDepthFrameBase::processMouseUp(Qt::MouseButton, QPoint pos) {
    if (pos.x() < 0 || pos.y() < grid->RowHeights(0) || pos.x() >= grid->GridWidth() ||
        pos.y() >= grid->GridHeight())
        return;
    if (grid->Row() <= 0 || !isPriceColumn(grid->Col()))
        return;
    QString text = grid->Cells(grid->Col(), grid->Row());
    text.remove(u',');
    text = text.trimmed();
    if (text.isEmpty())
        return;
    // The picked price goes on the instrument's own live item, where order entry reads it.
    TPriceSource* prices = TPriceSource::last();
    TAttrObject* item = prices ? prices->symbolOf(m_symbol) : nullptr;
    if (!item)
        return;
    // The value is stored before the selection is announced, so that a receiver finds the new
    // price on the item.
    item->setValue(1001, text);
    defaultSelection.DispatchSelect(item, 1001, false);
}

// ---------------------------------------------------------------------------------------
// The order-depth frame.

TorderDepthFr::TorderDepthFr(QWidget* owner) : TOrderDepthFrameBase(owner) {
    setObjectName(QStringLiteral("orderDepthFr"));
    resize(227, 207);
    grid->setColCount(5);
    // Bid quantity, bid price, separator, ask price, ask quantity. The column numbers 0 to 4 are
    // used as such throughout the frame.
    const int widths[] = {36, 64, 2, 63, 35};
    for (int c = 0; c < 5; ++c)
        grid->setColWidths(c, widths[c]);
    grid->setCells(0, 0, depthRes("priceDepthQty"));
    grid->setCells(1, 0, depthRes("zubLabelBid"));
    grid->setCells(3, 0, depthRes("zubLabelAsk"));
    grid->setCells(4, 0, depthRes("priceDepthQty"));
    grid->setColColor(2, kSeparatorGrey);
    IniPrecision = -1;
    m_precision = -1;
    m_alternateInterval = 5;
    LoadColWidth = false;
    m_comboTextColor = 0x00C0C0C0;
    setBuyTextColor(m_buyTextColor);
    setSellTextColor(m_sellTextColor);
    ResizeInit();
}

// A source set in the static subMgr serves all frames of this class; without one the program's
// latest source is used.
TPriceSource* TorderDepthFr::source() const {
    return subMgr ? subMgr : TPriceSource::last();
}

// Shrinking the grid keeps row 1, so the cells are emptied as well.
void TorderDepthFr::clearContent() {
    for (int r = 1; r < grid->RowCount(); ++r)
        grid->clearRow(r);
    grid->setRowCount(2);
    TOrderDepthFrameBase::clearContent();
}

// Needs a depth item: repaint checks for it, and the callbacks in setSymbol are set only once
// there is one. checkPriceTexts comes first because both ways of writing use the cached price
// texts.
void TorderDepthFr::processMessage() {
    checkPriceTexts();
    if (m_summarize)
        processMessageSummarize();
    else
        processMessagePerOrder();
}

// Unlike QWidget's repaint, this reads the book from the item again and rewrites the cells, under
// the same guard as an update.
void TorderDepthFr::repaint() {
    if (m_depthItem)
        guarded("order depth update", [this] { processMessage(); });
}

// Order i of each side goes to row i + 1, and the shorter side is blanked beside the longer one.
// The loop ends at the first row with neither side, which is written blank and then cut off: 3
// bids and 1 ask visit rows 1 to 4 and leave a row count of 4, header included.
void TorderDepthFr::processMessagePerOrder() {
    // Every row visited writes all its cells, so nothing is emptied first: a cell that keeps
    // its text is not laid out again.
    const QList<TOrderDepthRecord> bids = splitOrderDepthList(m_depthItem->getValue(416));
    const QList<TOrderDepthRecord> asks = splitOrderDepthList(m_depthItem->getValue(417));
    qint64 bidTotal = 0, askTotal = 0;
    bool anyRecord = false;
    int row = 1;
    // Writes one side of the current row and returns whether it held an order. The quantity cell's
    // hint carries the running total: quantities 5 and 3 give hints 5 and 8, which SelectedCell
    // shows in the caption. A quantity that is no whole number is still shown but adds nothing to
    // the total.
    auto side = [&](const QList<TOrderDepthRecord>& list, int priceCol, int qtyCol, qint64& total) {
        const int i = row - 1;
        if (i >= list.size()) {
            grid->setCells(priceCol, row, QString());
            grid->setCells(qtyCol, row, QString());
            grid->resetCellColor(priceCol, row);
            grid->setCellHint(qtyCol, row, QString());
            return false;
        }
        const TOrderDepthRecord& r = list.at(i);
        grid->setCells(priceCol, row, formatPrice(r.price));
        grid->setCells(qtyCol, row, cachedFormatfloat(r.qty, 0, true, false, false));
        // The combination colour wins over the own-order colour when both apply.
        std::optional<rt::TColor> mark;
        if (r.orderType != 0)
            mark = m_comboTextColor;
        else if (isOwnOrder(r.orderID))
            mark = m_orderTextColor;
        if (mark)
            grid->setCellColor(priceCol, row, *mark);
        else
            grid->resetCellColor(priceCol, row);
        inkPriceCell(priceCol, row, r.price, mark);
        int q = 0;
        if (rt::TryStrToInt(r.qty, q)) {
            total += q;
            grid->setCellHint(qtyCol, row, QString::number(total));
        } else {
            grid->setCellHint(qtyCol, row, QString());
            zubLogMsg(m_symbol + QStringLiteral(" order depth: quantity \"") + r.qty +
                          QStringLiteral("\" of order ") + r.orderID +
                          QStringLiteral(" is not a whole number"),
                      zubLogWarning);
        }
        return true;
    };
    for (;; ++row) {
        if (row >= grid->RowCount())
            grid->setRowCount(row + 1);
        paintRowBackground(row);
        // Both sides are called before their results are combined; inside the || a present bid
        // would skip the ask and leave old text in its cells.
        const bool bid = side(bids, 1, 0, bidTotal);
        const bool ask = side(asks, 3, 4, askTotal);
        anyRecord = anyRecord || bid || ask;
        if (!bid && !ask)
            break;
    }
    grid->setRowCount(anyRecord ? row : 2);
}

// Adds up consecutive orders of the same price into one row, shown as sum and number of orders.
// Bids 20100 x 5, 20100 x 3 and 20099 x 2 give "8(2)" and "2(1)", with running totals 8 and 10 in
// the hints. Only the side's latest row is compared, so equal prices must follow each other in the
// list, and the comparison is on formatted text: prices that display alike are merged.
void TorderDepthFr::processMessageSummarize() {
    for (int r = 1; r < grid->RowCount(); ++r) {
        grid->resetCellColor(1, r);
        grid->resetCellColor(3, r);
    }
    // Texts are gathered here and written to the grid by the flush at the end, because a level's
    // quantity changes with each order added to it.
    TDepthTexts& texts = m_texts;
    texts.reset(grid->ColCount());
    const QList<TOrderDepthRecord> bids = splitOrderDepthList(m_depthItem->getValue(416));
    const QList<TOrderDepthRecord> asks = splitOrderDepthList(m_depthItem->getValue(417));
    struct Side {
        const QList<TOrderDepthRecord>* list;
        int priceCol, qtyCol;
        // Decides what an order that is not the user's own does to a level already marked: on the
        // bid side it takes the mark off, on the ask side the mark stays.
        bool resetsMark;
        int row = 0, count = 0;
        bool marked = false;
        qint64 sum = 0, total = 0;
        qsizetype next = 0;
    };
    Side sides[2] = {{&bids, 1, 0, true}, {&asks, 3, 4, false}};
    auto take = [&](Side& s) {
        // The position moves on before the quantity is checked, so a skipped record is still used
        // up and the outer loop comes to its end.
        const TOrderDepthRecord& r = s.list->at(s.next++);
        int q = 0;
        if (!rt::TryStrToInt(r.qty, q)) {
            // One bad record must not cost the whole book: it is left out and named.
            zubLogMsg(m_symbol + QStringLiteral(" order depth: record ") + r.orderID + u':' +
                          r.qty + u':' + r.price +
                          QStringLiteral(" skipped, quantity is not a whole number"),
                      zubLogWarning);
            return;
        }
        const QString text = formatPrice(r.price);
        // Row 0 means the side has no level yet. A new level restarts sum, count and mark, while
        // total runs on over the whole side.
        if (s.row == 0 || text != texts.get(s.priceCol, s.row)) {
            ++s.row;
            if (s.row >= grid->RowCount())
                grid->setRowCount(s.row + 1);
            paintRowBackground(s.row);
            grid->resetCellColor(s.priceCol, s.row);
            s.count = 1;
            s.sum = q;
            texts.at(s.priceCol, s.row) = text;
            s.marked = false;
        } else {
            s.count += 1;
            s.sum += q;
        }
        texts.at(s.qtyCol, s.row) =
            cachedFormatfloat(QString::number(s.sum), 0, true, false, false) + u'(' +
            QString::number(s.count) + u')';
        if (isOwnOrder(r.orderID))
            s.marked = true;
        else if (s.resetsMark)
            s.marked = false;
        if (s.marked)
            grid->setCellColor(s.priceCol, s.row, m_orderTextColor);
        else
            grid->resetCellColor(s.priceCol, s.row);
        inkPriceCell(s.priceCol, s.row, r.price,
                     s.marked ? std::optional<rt::TColor>(m_orderTextColor) : std::nullopt);
        s.total += q;
        grid->setCellHint(s.qtyCol, s.row, QString::number(s.total));
    };
    // Takes one order from each side in turn until both lists are used up; the sides share nothing
    // but the grid's row count.
    while (sides[0].next < bids.size() || sides[1].next < asks.size()) {
        for (Side& s : sides)
            if (s.next < s.list->size())
                take(s);
    }
    // The deeper side sets the height, with at least one data row: 3 bid and 5 ask levels give 6
    // rows. The flush follows because it takes the final count.
    grid->setRowCount(qMax(qMax(sides[0].row, sides[1].row), 1) + 1);
    texts.flush(grid, grid->RowCount());
}

// Chooses the ink in two steps, style first and mark second, so that readability is judged on the
// colour the price would really have.
void TorderDepthFr::inkPriceCell(int col, int row, const QString& price,
                                 std::optional<rt::TColor> mark) {
    const rt::TColor column = col == 1 ? m_buyTextColor : m_sellTextColor;
    rt::TColor ink = column;
    // With the up/down style the price's own colour; a price that is no number keeps the
    // colour it had.
    if (m_colorStyle == 1 && !upDownColour(price, ink))
        ink = grid->CellFontColor(col, row);
    // A marked price stands on the mark's colour, which the scheme does not match to its bid
    // and ask inks: a dark scheme's light blue on the silver of a combination order cannot be
    // read, so such a price takes black, or white on a dark mark.
    if (mark)
        ink = readableOn(ink, *mark);
    // A cell without a font of its own follows its column, so a later setBuyTextColor or
    // setSellTextColor still reaches it.
    if (ink == column && m_colorStyle != 1)
        grid->resetCellFont(col, row);
    else
        grid->setCellFontColor(col, row, ink);
}

void TorderDepthFr::applyAlternateColor() {
    for (int r = 1; r < grid->RowCount(); ++r)
        if (alternateRow(r))
            grid->setRowColor(r, m_alternateColor);
}

// Sets column colours only; a price cell that inkPriceCell gave its own ink keeps that.
void TorderDepthFr::setBuyTextColor(rt::TColor c) {
    m_buyTextColor = c;
    grid->setColFontColor(1, c);
    grid->setColFontColor(0, m_bidSizeColor);
}

void TorderDepthFr::setSellTextColor(rt::TColor c) {
    m_sellTextColor = c;
    grid->setColFontColor(3, c);
    grid->setColFontColor(4, m_askSizeColor);
}

// The column fonts are reset so that the columns take the new face, and the two text colours are
// put back at the end for that reason. The header row gets its own font and height after the data
// rows.
void TorderDepthFr::setTextFont(const QFont& font) {
    setFont(font);
    grid->setFont(font);
    for (int c = 0; c <= 4; ++c)
        grid->resetColFont(c);
    grid->setDefaultRowHeight(QFontMetrics(font).height() + 3);
    for (int r = 1; r < grid->RowCount(); ++r)
        grid->setRowHeights(r, grid->DefaultRowHeight());
    resizeColumns();
    grid->setRowFont(0, font);
    grid->setRowHeights(0, qMax(PriceFrameRowHeight(font), QFontMetrics(font).height() + 2));
    setBuyTextColor(m_buyTextColor);
    setSellTextColor(m_sellTextColor);
}

// Gives the columns one common width: the widest of seven blanks and the first bid and ask prices,
// each with a blank in front. With LoadColWidth set, the present widths stay.
void TorderDepthFr::resizeColumns() {
    if (LoadColWidth)
        return;
    int a = grid->TextWidth(QStringLiteral("       "));
    if (grid->RowCount() > 1) {
        a = qMax(a, grid->TextWidth(u' ' + grid->Cells(1, 1).trimmed()));
        a = qMax(a, grid->TextWidth(u' ' + grid->Cells(3, 1).trimmed()));
    }
    grid->setDefaultColWidth(a);
    for (int c = 0; c < grid->ColCount(); ++c)
        grid->setColWidths(c, a);
    // Must follow the loop, which widened the separator too. The overflow handler also knows the
    // separator by its width of at most 2.
    grid->setColWidths(2, 2);
}

void TorderDepthFr::ResizeInit() {
    m_scale = 1.3;
    m_divisor = 7;
    m_minSize = 7;
    m_face = QStringLiteral("Lucida Console");
    // Remembering the present width makes the next FrameResize do nothing unless the width has
    // changed.
    m_lastWidth = width();
}

// Scales the font with the width. For five columns a width of 350 gives 350 * 1.3 / 35 = 13, and
// 100 gives 4, which is raised to the minimum of 7. A change of height alone returns early and so
// keeps a font the user chose.
void TorderDepthFr::FrameResize() {
    if (width() == m_lastWidth)
        return;
    m_lastWidth = width();
    const int size =
        qMax(int(std::lround(width() * m_scale / (grid->ColCount() * m_divisor))), m_minSize);
    setTextFont(FixedPitchFont(m_face, 0, size));
}

// Adds the running quantity down to the selected row to the caption, taken from the hint of that
// side's quantity column: column 1 reads column 0, column 3 reads column 4. The header and the
// separator restore the plain caption.
void TorderDepthFr::SelectedCell(int col, int row) {
    if (row <= 0 || col == 2) {
        setOwnCaption(QString());
        return;
    }
    const int qtyCol = col <= 1 ? 0 : 4;
    setOwnCaption(QStringLiteral(" - ") + grid->CellHint(qtyCol, row));
}
