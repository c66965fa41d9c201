/*
 * Draws the bid and ask levels of one instrument in a grid, with a one-row ticker above it.
 * setSymbol moves the listener, and each delivery runs processMessage, which settles the reference
 * price and the precision before fillTicker and fillDepth use them. buildLayout prepares the grid
 * for the orientation and number of levels; after it the cells, font and colours have to be
 * applied again. Size changes pass through setTextFont to the row heights and column widths, and
 * columns that outgrow the frame lead to a request for more width or to a smaller font.
 */
#include "priceDepthFr.h"

#include "AttrObject.h"
#include "ColorScheme.h"
#include "DepthAttributes.h"
#include "KX2Dialogs.h"
#include "PriceFrameFont.h"
#include "PriceSource.h"
#include "SelectAttr.h"
#include "multiPriceFormat.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontInfo>
#include <QMenu>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr rt::TColor kSeparatorColour = 0x00808080;

QString res(const char* name) {
    return zubResourceString(QLatin1String(name));
}

// Takes thousands separators out first, so "1,234.5" reads as 1234.5. On false, v holds nothing to
// use.
bool numberOf(const QString& text, double& v) {
    QString t = text.trimmed();
    t.remove(u',');
    return !t.isEmpty() && rt::TryStrToFloat(t, v);
}

// Runs blanks together: a blank is kept only when the next character is not one.
QString RemoveSpace(const QString& text) {
    const QString t = text.trimmed();
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        // The last blank of a run is the one kept: "a   b" gives "a b". The length test keeps at(i
        // + 1) inside the text.
        if (t.at(i) == u' ' && i + 1 < t.size() && t.at(i + 1) == u' ')
            continue;
        out += t.at(i);
    }
    return out;
}

}  // namespace

TpriceDepthFr::TpriceDepthFr(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("priceDepthFr"));
    resize(672, 80);
    // Set before the grids are made, since both copy font() below.
    setFont(FixedPitchFont(QStringLiteral("Fixedsys"), 16));

    panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("panel1"));
    panel1->setFixedHeight(22);
    gridTicker = new rt::TStringGrid(panel1);
    gridTicker->setObjectName(QStringLiteral("gridTicker"));
    gridTicker->setFont(font());
    gridTicker->setColCount(6);
    gridTicker->setRowCount(1);
    gridTicker->setFixedRows(0);
    gridTicker->setDefaultColWidth(145);
    gridTicker->setDefaultRowHeight(16);
    const int tickerWidths[] = {70, 145, 144, 3, 145, 145};
    for (int c = 0; c < 6; ++c)
        gridTicker->setColWidths(c, tickerWidths[c]);
    gridTicker->setCells(0, 0, res("priceDepthTicker"));
    auto* tickerLayout = new QVBoxLayout(panel1);
    tickerLayout->setContentsMargins(0, 0, 0, 0);
    tickerLayout->addWidget(gridTicker);

    panel2 = new QWidget(this);
    panel2->setObjectName(QStringLiteral("panel2"));
    grid = new rt::TStringGrid(panel2);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setFont(font());
    grid->setDefaultColWidth(58);
    grid->setDefaultRowHeight(16);
    grid->setAlignment(rt::alRight);
    grid->setColSizing(true);
    auto* gridLayout = new QVBoxLayout(panel2);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(grid);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel1);
    layout->addWidget(panel2, 1);

    fontAction = new QAction(res("priceDepthFont"), this);
    fontAction->setObjectName(QStringLiteral("fontAction"));
    connect(fontAction, &QAction::triggered, this, [this] { ChooseFont(); });
    columnwidthAction = new QAction(res("priceDepthColumnWidth"), this);
    columnwidthAction->setObjectName(QStringLiteral("columnwidthAction"));
    connect(columnwidthAction, &QAction::triggered, this, [this] { columnwidthActionExecute(); });
    AutoAdjustFontAction = new QAction(res("priceDepthAutoFont"), this);
    AutoAdjustFontAction->setObjectName(QStringLiteral("AutoAdjustFontAction"));
    AutoAdjustFontAction->setCheckable(true);
    connect(AutoAdjustFontAction, &QAction::triggered, this, [this] { AdjustFontSizeExecute(); });
    priceDepthMenu = new QMenu(this);
    priceDepthMenu->setObjectName(QStringLiteral("priceDepthMenu"));
    priceDepthMenu->addAction(fontAction);
    priceDepthMenu->addAction(columnwidthAction);
    priceDepthMenu->addAction(AutoAdjustFontAction);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { priceDepthMenu->popup(grid->mapToGlobal(pos)); });

    buildLayout();
    // FrameResize and ResetFontSize divide by m_divisor and use m_minSize, so these are set before
    // the first resize event can arrive.
    ResizeInit();
    // Column widths follow the frame; the manual adjustment is offered only where a host
    // turns it on.
    columnwidthAction->setVisible(false);
    columnwidthAction->setEnabled(false);
    grid->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos,
                               bool doubleClick) { OnMouseDown(button, pos, doubleClick); };
    // A price wider than its column widens the column rather than losing digits.
    grid->OnTextOverflow = [this] { fitTextToColumns(); };
    gridTicker->OnTextOverflow = [this] {
        // Column 0, the caption, is not widened here; the others grow to their content and do not
        // shrink.
        for (int c = 1; c < gridTicker->ColCount(); ++c)
            if (gridTicker->ContentWidth(c) > gridTicker->ColWidths(c))
                gridTicker->setColWidths(c, gridTicker->ContentWidth(c));
        requestWidth();
    };
    ShowOrderSwitch = sosOff;
    IniPrecision = -1;
    m_precision = -1;
    SetAutoAdjustFontSize(true);
    // Widths and row heights come from the grid's own size, which its layout gives it after
    // the frame has been resized.
    grid->installEventFilter(this);
}

// Setting the font the grid already has serves to recompute rows and columns for its new size. The
// event is passed on, so the grid still handles its own resize.
bool TpriceDepthFr::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid && event->type() == QEvent::Resize)
        setTextFont(grid->font());
    return QWidget::eventFilter(watched, event);
}

TpriceDepthFr::~TpriceDepthFr() {
    detach();
}

// Removes the listener on the instrument and those on spread items that have not delivered yet.
// Each of them captures this, so none may outlive the frame.
void TpriceDepthFr::detach() {
    TPriceSource* source = TPriceSource::last();
    if (!source)
        return;
    if (m_item)
        source->DeleteOnData(m_item, this);
    for (TAttrObject* spread : m_spreadFollowed)
        source->DeleteOnData(spread, this);
    m_spreadFollowed.clear();
}

void TpriceDepthFr::setSymbol(const QString& text) {
    m_symbol = Convertsymbol(text);
    // Zero means not taken yet; processMessage fetches the reference of the new instrument when
    // the colour style needs it.
    m_reference = 0;
    TPriceSource* source = TPriceSource::last();
    if (m_item && source)
        source->DeleteOnData(m_item, this);
    m_caption = m_symbol + res("priceDepthCaption");
    setWindowTitle(m_caption);
    if (m_symbol.isEmpty() || !source)
        return;
    if (grid->Cells(0, 0) != m_symbol)
        resetColumns();
    m_item = source->symbolOf(m_symbol);
    if (!m_item)
        return;
    // The listener ignores which item it is given: processMessage reads m_item.
    source->AddOnData(m_item, this, [this](TAttrObject* sender) { processMessage(sender); });
    // The previous instrument's values stay until the new one delivers.
    if (source->stateOf(m_item) != 0)
        processMessage(m_item);
}

// Empties the values but keeps the captions: column 0 and the level names when horizontal, the
// header row when vertical. It also drops the instrument, so a later layout change has no item to
// fill the grid from.
void TpriceDepthFr::clearContent() {
    for (int c = 1; c <= 5; ++c)
        gridTicker->setCells(c, 0, QString());
    if (horizontal()) {
        grid->setCells(0, 0, QString());
        for (int c = 1; c < grid->ColCount(); ++c) {
            grid->setCells(c, 1, QString());
            grid->setCells(c, 2, QString());
        }
    } else {
        for (int r = 1; r < grid->RowCount(); ++r)
            grid->clearRow(r);
    }
    if (m_item && TPriceSource::last())
        TPriceSource::last()->DeleteOnData(m_item, this);
    m_item = nullptr;
    m_symbol.clear();
}

// The host's answer for the spread table wins if it is 0 or more; 0 is a valid precision. A
// negative answer, an empty id or no callback gives IniPrecision.
int TpriceDepthFr::ResetPricePrecision(const QString& spreadID) const {
    int p = -1;
    if (OnGetPrecisionBySpread && !spreadID.isEmpty())
        p = OnGetPrecisionBySpread(spreadID);
    return p < 0 ? IniPrecision : p;
}

void TpriceDepthFr::processMessage(TAttrObject* sender) {
    Q_UNUSED(sender);
    // Nothing may leave a listener: the subscription would drop it and the depth would go
    // stale without a sign.
    try {
        // The reference is taken once per instrument, from attribute 31 or, if that is empty, from
        // 133. While it is still zero, each delivery tries again.
        if (m_colorStyle == 1 && std::fabs(m_reference) < 1e-7 && m_item) {
            m_reference = m_item->getValue(31).isEmpty() ? m_item->getDoubleValue(133)
                                                         : m_item->getDoubleValue(31);
        }
        // Has to come before the two fill calls, which format prices with m_precision.
        m_precision = m_item ? ResetPricePrecision(m_item->getValue(73)) : IniPrecision;
        fillTicker();
        fillDepth();
        TPriceSource* source = TPriceSource::last();
        // The precision may depend on a spread item that is still in state 0, so that item is
        // followed until it delivers. m_spreadItems keeps every id once followed and prevents a
        // second listener, while m_spreadFollowed holds only those still waiting, for detach to
        // remove.
        if (IsFullMarketPriceStyle && m_item && source) {
            const QString spreadID = m_item->getValue(73);
            if (!spreadID.isEmpty()) {
                TAttrObject* spread = source->symbolOf(spreadID);
                if (spread && source->stateOf(spread) == 0 && m_spreadItems.IndexOf(spreadID) < 0) {
                    m_spreadItems.Add(spreadID);
                    m_spreadFollowed.append(spread);
                    source->AddOnData(spread, this,
                                      [this](TAttrObject* s) { processSpreadUpdate(s); });
                }
            }
        }
    } catch (const std::exception& e) {
        zubLogMsg(
            m_symbol + QStringLiteral(" price depth update failed: ") + QString::fromUtf8(e.what()),
            zubLogWarning);
    }
}

// Runs once per spread item, as the listener is removed at the first delivery.
void TpriceDepthFr::processSpreadUpdate(TAttrObject* sender) {
    if (!sender)
        return;
    if (TPriceSource* source = TPriceSource::last())
        source->DeleteOnData(sender, this);
    // Taken off the list together with its listener, so detach does not try to remove it again.
    m_spreadFollowed.removeAll(sender);
    // The spread table now decides the precision; it stays listed, so it is followed once.
    if (m_item && sender->key == m_item->getValue(73))
        processMessage(m_item);
}

// Compares the raw value, not the formatted cell, with the reference. With a reference of 10, a
// value of 10.5 gets UpColor and 9.9 DownColor; a difference within 1e-7 counts as equal, which
// absorbs binary rounding. Text that is not a number leaves the cell's colour alone.
void TpriceDepthFr::paintPriceColour(int col, int row, const QString& text) {
    if (m_colorStyle != 1 || !m_item)
        return;
    double v = 0;
    if (!numberOf(text, v))
        return;
    const double d = v - m_reference;
    grid->setCellFontColor(col, row, d > 1e-7 ? UpColor : d < -1e-7 ? DownColor : EqualColor);
}

void TpriceDepthFr::fillDepth() {
    const int n = levels();
    auto fmt = [this](int id) {
        return multiPriceAttrMap(m_item, id, m_precision, true, PriceDenominator);
    };
    // A quantity of 500 with 3 orders reads "500(3)" when ShowQueueInfo is set; without an order
    // count the brackets are left out.
    auto size = [this](int qtyId, int ordersId) {
        QString text = multiPriceAttrMap(m_item, qtyId, 0, true, PriceDenominator);
        if (ShowQueueInfo) {
            const QString orders = multiPriceAttrMap(m_item, ordersId, 0, true, PriceDenominator);
            if (!orders.isEmpty())
                text += u'(' + orders + u')';
        }
        return text;
    };
    const bool h = horizontal();
    auto put = [&](int col, int row, QString text) {
        grid->setCells(col, row, h ? text.trimmed() : text);
    };
    for (int level = 1; level <= n; ++level) {
        // Horizontally the best level sits next to the middle: with n = 5, level 1 uses columns 5
        // and 7 and level 5 columns 1 and 11, with prices in row 1 and sizes in row 2. Vertically
        // each level is a row, with the columns bid size, bid price, ask price, ask size.
        // attrOfCell reverses this mapping, so the two must change together.
        const int bidCol = h ? n + 1 - level : 1;
        const int askCol = h ? n + 1 + level : 2;
        const int priceRow = h ? 1 : level;
        const int qtyRow = h ? 2 : level;
        const int bidQtyCol = h ? bidCol : 0;
        const int askQtyCol = h ? askCol : 3;
        put(bidCol, priceRow, fmt(DepthAttributes::bidPrice(level)));
        put(askCol, priceRow, fmt(DepthAttributes::askPrice(level)));
        put(bidQtyCol, qtyRow,
            size(DepthAttributes::bidQty(level), DepthAttributes::bidOrders(level)));
        put(askQtyCol, qtyRow,
            size(DepthAttributes::askQty(level), DepthAttributes::askOrders(level)));
        if (m_item) {
            // The raw attribute is passed on, because the text in the cell has already been
            // formatted.
            paintPriceColour(bidCol, priceRow, m_item->getValue(DepthAttributes::bidPrice(level)));
            paintPriceColour(askCol, priceRow, m_item->getValue(DepthAttributes::askPrice(level)));
        }
    }
}

void TpriceDepthFr::fillTicker() {
    const QString text = m_item ? m_item->getValue(110).trimmed() : QString();
    // Without ticker text the row is blanked, including the "x", so nothing of an earlier trade
    // stays.
    if (text.isEmpty()) {
        for (int c = 1; c <= 5; ++c)
            gridTicker->setCells(c, 0, QString());
        return;
    }
    // Blanks and commas both separate fields, and runs of blanks are joined first so they do not
    // produce empty fields. The fields are not shown in order: field 0 goes to column 1, field 2
    // to column 2 as the price, field 1 to column 4 and field 4 to column 5.
    QStringList parts = RemoveSpace(text).replace(u' ', u',').split(u',');
    // Fills up to five fields, so the at() calls below stay in range: a text with three fields
    // gets two empty ones.
    while (parts.size() < 5)
        parts.append(QString());
    int denominator = -1;
    if (!rt::TryStrToInt(m_item->getValue(1500), denominator))
        denominator = -1;
    gridTicker->setCells(1, 0, parts.at(0));
    gridTicker->setCells(
        2, 0,
        DisplayFormat(m_symbol, parts.at(2), m_precision, true, false, true, denominator)
            .trimmed());
    gridTicker->setCells(3, 0, QStringLiteral("x"));
    gridTicker->setCells(4, 0, parts.at(1));
    gridTicker->setCells(5, 0, GetTickerSource(parts.at(4)));
    double v = 0;
    // The same colour rule as paintPriceColour, applied to the ticker's price cell.
    if (m_colorStyle == 1 && numberOf(parts.at(2), v)) {
        const double d = v - m_reference;
        gridTicker->setCellFontColor(2, 0, d > 1e-7 ? UpColor : d < -1e-7 ? DownColor : EqualColor);
    }
}

QString TpriceDepthFr::GetTickerSource(const QString& code) {
    // Looked for once: a missing profile is not searched again on every trade.
    if (!m_tickerMapTried) {
        m_tickerMapTried = true;
        SetTickerSource(QStringLiteral("TickerMap"));
    }
    const QString mapped = m_tickerMap ? m_tickerMap->Values(code) : QString();
    // A code with no entry, or with an empty one, is shown as it is.
    return mapped.isEmpty() ? code : mapped;
}

void TpriceDepthFr::SetTickerSource(const QString& section) {
    const auto read =
        TColorSchemeSection::read(section.isEmpty() ? QStringLiteral("TickerMap") : section);
    // The current map stays when the section cannot be read; a new one replaces it only after all
    // its lines are in.
    if (!read)
        return;
    auto map = std::make_unique<rt::TStringList>();
    for (const QString& line : read->lines())
        map->Add(line);
    m_tickerMap = std::move(map);
}

// Finds the attribute behind a cell, the reverse of fillDepth, or gives -1 for captions, the
// separator and anything outside the levels. Horizontally with n = 5, row 1 of column 5 is the bid
// price of level 1 and column 7 the ask price of level 7 - 5 - 1 = 1, while column 6 gives -1.
// Vertically, column 2 of row 3 is the ask price of level 3.
int TpriceDepthFr::attrOfCell(int col, int row) const {
    const int n = levels();
    int level = 0;
    bool bid = false, price = false;
    if (horizontal()) {
        if (row != 1 && row != 2)
            return -1;
        price = row == 1;
        if (col >= 1 && col <= n) {
            bid = true;
            level = n + 1 - col;
        } else if (col > n + 1 && col <= 2 * n + 1) {
            level = col - n - 1;
        } else {
            return -1;
        }
    } else {
        if (row < 1 || row > n || col < 0 || col > 3)
            return -1;
        level = row;
        bid = col <= 1;
        price = col == 1 || col == 2;
    }
    if (bid)
        return price ? DepthAttributes::bidPrice(level) : DepthAttributes::bidQty(level);
    return price ? DepthAttributes::askPrice(level) : DepthAttributes::askQty(level);
}

void TpriceDepthFr::OnMouseDown(Qt::MouseButton button, QPoint pos, bool doubleClick) {
    // The position only rules out clicks beside the cells or on the header; the cell itself is the
    // grid's current one.
    if (pos.x() >= grid->GridWidth() || pos.y() >= grid->GridHeight())
        return;
    if (pos.y() < grid->RowHeights(0) || grid->Row() <= 0 || button != Qt::LeftButton)
        return;
    if (doubleClick) {
        // Switched on before the dispatch, so whoever receives the selection already finds it set.
        ShowOrderSwitch = sosOn;
        SelectedCell(grid->Col(), grid->Row(), true);
    }
    // A double click therefore sends two selections, first with isDouble true and then false. A
    // single click sends one, or none while m_doubleClickCopy is set.
    if (!m_doubleClickCopy || doubleClick)
        SelectedCell(grid->Col(), grid->Row(), false);
}

void TpriceDepthFr::SelectedCell(int col, int row, bool isDouble) {
    const int id = attrOfCell(col, row);
    if (id >= 0)
        defaultSelection.DispatchSelect(m_item, id, isDouble);
}

void TpriceDepthFr::buildLayout() {
    const int n = levels();
    // The old contents and colours go before the counts change. When the number of levels grows,
    // the former separator column becomes a bid column and would otherwise keep its grey until the
    // buy colour is set again.
    grid->resetAllCells();
    for (int c = 0; c < grid->ColCount(); ++c) {
        grid->setColColor(c, rt::clWindow);
        grid->resetColFont(c);
    }
    for (int r = 0; r < grid->RowCount(); ++r)
        grid->clearRow(r);
    grid->setFixedRows(1);
    if (horizontal()) {
        // One caption column, n bids, the separator and n asks: n = 5 gives 12 columns, with bids
        // 5 to 1 in columns 1 to 5, the separator in 6 and asks 1 to 5 in columns 7 to 11.
        grid->setColCount(2 * n + 2);
        grid->setRowCount(3);
        grid->setCells(0, 1, res("priceDepthPrice"));
        grid->setCells(0, 2, res("priceDepthQty"));
        for (int level = 1; level <= n; ++level) {
            grid->setCells(n + 1 - level, 0,
                           zubResourceString(QStringLiteral("zubFireLabelB%1Price").arg(level)));
            grid->setCells(n + 1 + level, 0,
                           zubResourceString(QStringLiteral("zubFireLabelA%1Price").arg(level)));
        }
        grid->setColWidths(separatorCol(), 2);
        grid->setColColor(separatorCol(), kSeparatorColour);
    } else {
        grid->setColCount(4);
        grid->setRowCount(n + 1);
        grid->setCells(0, 0, res("priceDepthBidSize"));
        grid->setCells(1, 0, res("zubLabelBid"));
        grid->setCells(2, 0, res("zubLabelAsk"));
        grid->setCells(3, 0, res("priceDepthAskSize"));
    }
}

void TpriceDepthFr::SetFrameDimension(TFrameDimension d) {
    if (d == m_dimension)
        return;
    m_dimension = d;
    // The order matters: the cells must exist before they are filled, and the font size depends on
    // the new row count. buildLayout has reset the column colours, so the backgrounds are set
    // again last; the text colours come back through setTextFont.
    buildLayout();
    fillDepth();
    ResetFontSize();
    setBuyColor(m_buyColor);
    setSellColor(m_sellColor);
}

void TpriceDepthFr::SetPriceDepthMode(TMarketPriceDepthMode m) {
    if (m == m_depthMode)
        return;
    m_depthMode = m;
    // Follows the same order as SetFrameDimension, as the grid is rebuilt here too.
    buildLayout();
    fillDepth();
    ResetFontSize();
    setBuyColor(m_buyColor);
    setSellColor(m_sellColor);
}

void TpriceDepthFr::SetTickerVisible(bool on) {
    panel1->setVisible(on);
}

bool TpriceDepthFr::GetTickerVisible() const {
    // isVisible would also be false while the frame itself is not shown; isHidden tells only
    // whether the panel was switched off.
    return !panel1->isHidden();
}

// Changes no font by itself; the flag takes effect at the next change of height.
void TpriceDepthFr::SetAutoAdjustFontSize(bool on) {
    m_autoFont = on;
    AutoAdjustFontAction->setChecked(on);
}

void TpriceDepthFr::AdjustFontSizeExecute() {
    // Qt has already flipped the action's mark when this runs; setting it from m_autoFont keeps
    // flag and mark equal. setChecked does not emit triggered, so this does not call itself.
    SetAutoAdjustFontSize(!m_autoFont);
}

void TpriceDepthFr::ChooseFont() {
    QFont f = getTextFont();
    if (KX2FontDialog(f, this))
        setTextFont(f);
}

QFont TpriceDepthFr::getTextFont() const {
    return grid->font();
}

// Every change of font or size comes through here, because row heights, column widths and text
// colours all have to be worked out again. Calling it with an unchanged font is therefore useful.
void TpriceDepthFr::setTextFont(const QFont& font) {
    setFont(font);
    grid->setFont(font);
    gridTicker->setFont(font);
    grid->setRowFont(0, font);
    resizeColumns();
    setBuyTextColor(m_buyTextColor);
    setSellTextColor(m_sellTextColor);
    // Rows share the depth panel; a panel not laid out yet gets rows the font needs.
    const int rows = grid->RowCount();
    const int total = panel2->height() - (horizontal() ? 10 : 13);
    const int need = QFontMetrics(font).height() + 2;
    // The division drops the remainder, which the header row receives below. In a panel 200 high
    // with six vertical rows, total is 187, each row gets 31 and the header 187 - 5 * 31 = 32.
    const int each = rows > 0 ? total / rows : 0;
    // If an equal share is less than the font needs, each row gets the needed height and the grid
    // may become taller than its panel.
    if (each >= need) {
        for (int r = 1; r < rows; ++r)
            grid->setRowHeights(r, each);
        grid->setRowHeights(0, total - (rows - 1) * each);
    } else {
        for (int r = 0; r < rows; ++r)
            grid->setRowHeights(r, need);
    }
    gridTicker->setDefaultRowHeight(qMax(18, need));
    gridTicker->setRowHeights(0, qMax(18, need));
}

// With LoadColWidth set, the existing widths stay and nothing is fitted unless the caller forces
// it.
void TpriceDepthFr::columnWidths(bool force) {
    if (LoadColWidth && !force)
        return;
    const int cols = grid->ColCount();
    const int client = grid->width();
    if (horizontal()) {
        // At a grid width of 672 with 12 columns, 652 / 12 - 1 gives 53. Column 0 then gets 79 +
        // 20 = 99 and the ticker columns 132. A very narrow grid would give zero or less, so the
        // columns are held at 1 or more.
        const int b = int(std::floor(double(client - 20) / cols - 1));
        grid->setDefaultColWidth(qMax(b, 1));
        for (int c = 0; c < cols; ++c)
            grid->setColWidths(c, qMax(b, 1));
        // The separator and the caption column are set after the loop, which has just given them
        // the common width.
        grid->setColWidths(separatorCol(), 2);
        grid->setColWidths(0, int(std::floor(6.0 * b / 4)) + 20);
        gridTicker->setDefaultColWidth(int(std::floor(5.0 * grid->ColWidths(1) / 2)));
        for (int c = 1; c < gridTicker->ColCount(); ++c)
            gridTicker->setColWidths(c, gridTicker->DefaultColWidth());
        gridTicker->setColWidths(0, int(std::floor(6.0 * b / 4)) + 20);
    } else {
        // Four columns share the whole width: 672 gives 167 each, and the ticker columns 167 * 4 /
        // 5, rounded down to 133.
        const int w = int(std::floor(double(client) / cols - 1));
        grid->setDefaultColWidth(qMax(w, 1));
        for (int c = 0; c < cols; ++c)
            grid->setColWidths(c, qMax(w, 1));
        gridTicker->setDefaultColWidth(int(std::floor(double(grid->ColWidths(1)) * cols / 5)));
        for (int c = 0; c < gridTicker->ColCount(); ++c)
            gridTicker->setColWidths(c, gridTicker->DefaultColWidth());
    }
    // Column 3 holds only the "x", so it is narrowed after either branch has set the common width.
    gridTicker->setColWidths(3, 10);
    // Comes last, as it widens whatever the even split made too narrow for its text.
    fitTextToColumns();
}

// Columns only grow here; shrinking happens when columnWidths divides the width afresh. The
// separator is left out so it stays a thin line.
void TpriceDepthFr::fitTextToColumns() {
    for (int c = 0; c < grid->ColCount(); ++c) {
        if (horizontal() && c == separatorCol())
            continue;
        const int need = grid->ContentWidth(c);
        if (need > grid->ColWidths(c))
            grid->setColWidths(c, need);
    }
    requestWidth();
}

int TpriceDepthFr::NeededWidth() const {
    // The grids fill the frame's width, so what they lack is what the frame lacks.
    const int lacking = qMax(grid->GridWidth() - grid->width(),
                             panel1->isHidden() ? 0 : gridTicker->GridWidth() - gridTicker->width());
    // If the grid's columns take 640 in a grid 600 wide, the frame needs 40 more than it has.
    // Spare room does not lower the result below the current width.
    return width() + qMax(lacking, 0);
}

void TpriceDepthFr::requestWidth() {
    // Widened columns come out of a resize or a paint; the host's window is resized once
    // that is over, and only while the columns still run past the edge.
    if (m_widthRequestPending || !isVisible())
        return;
    // Several widenings during one resize or paint lead to a single queued request.
    m_widthRequestPending = true;
    // With this as context object, Qt drops the queued call if the frame is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const int need = NeededWidth();
            // Cleared before anything else happens, so that the steps below can queue a further
            // check.
            m_widthRequestPending = false;
            if (need <= width())
                return;
            // A window that took the same request and has not grown since (maximised, tiled
            // or held by its window manager) gets smaller digits, as one that refused.
            const bool granted = need != m_widthAsked || width() != m_widthAtAsk;
            // Say 700 was asked for at a width of 600. If the next check finds the same two
            // numbers, the window did not grow and the font shrinks; if the width has become 650,
            // the host is asked again.
            if (!granted || !(OnWidthRequest && OnWidthRequest(need))) {
                shrinkToFit();
                return;
            }
            // Noted only after the host accepted, for comparison in the check queued below.
            m_widthAsked = need;
            m_widthAtAsk = width();
            // Whether the window really grew is seen once its resize has come through.
            QMetaObject::invokeMethod(this, [this] { requestWidth(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void TpriceDepthFr::shrinkToFit() {
    // Smaller digits rather than cut ones, down to the smallest size the frame draws.
    QFont f = getTextFont();
    // QFontInfo gives the size really in use, also for a font set in points, whose own pixelSize
    // is -1. Each setTextFont lays the columns out again, so NeededWidth is measured anew for
    // every size. The loop ends at m_minSize even if the text is still too wide.
    for (int size = QFontInfo(f).pixelSize() - 1; size >= m_minSize && NeededWidth() > width();
         --size) {
        f.setPixelSize(size);
        setTextFont(f);
    }
}

void TpriceDepthFr::resizeColumns() {
    columnWidths(false);
}

void TpriceDepthFr::resetColumns() {
    // A saved layout keeps its widths only in the side-by-side layout.
    columnWidths(!horizontal());
}

void TpriceDepthFr::columnwidthActionExecute() {
    if (!horizontal())
        return;
    // The width of column 5 serves as the model and becomes the default. The caption, the
    // separator and the ticker columns are set afterwards from it: a width of 60 gives 90 for the
    // grid's column 0 and 110 for the ticker's.
    const int a = grid->ColWidths(5);
    grid->setDefaultColWidth(a);
    grid->setColWidths(0, int(std::floor(6.0 * a / 4)));
    grid->setColWidths(separatorCol(), 2);
    gridTicker->setDefaultColWidth(int(std::floor(5.0 * grid->ColWidths(1) / 2)));
    gridTicker->setColWidths(0, int(std::floor(6.0 * a / 4)) + 20);
    gridTicker->setColWidths(3, 10);
}

void TpriceDepthFr::ResizeInit() {
    m_scale = 3.0;
    m_divisor = 7;
    m_minSize = 7;
    m_face = QStringLiteral("Lucida Console");
    // The starting size, against which FrameResize detects a change of height.
    m_lastWidth = width();
    m_lastHeight = height();
    LoadColWidth = false;
}

void TpriceDepthFr::FrameResize() {
    QFont f = font();
    // Only a change of height picks a new font size, as the size follows from the height per row:
    // 160 high with three rows gives 160 * 3 / (3 * 7), rounded down to 22. A change of width
    // alone keeps the font.
    if (height() != m_lastHeight && m_autoFont) {
        const int size =
            qMax(int(std::floor(height() * m_scale / (grid->RowCount() * m_divisor))), m_minSize);
        f = FixedPitchFont(m_face, 0, size);
        m_lastWidth = width();
        m_lastHeight = height();
    }
    // Called even with the old font, because the column widths depend on the new size.
    setTextFont(f);
}

// Used after a rebuild, when the row count has changed but the height has not. It does not look at
// m_autoFont and goes one below the size FrameResize would choose: 80 high with three rows gives
// 11, so 10 is used.
void TpriceDepthFr::ResetFontSize() {
    const int size =
        qMax(int(std::floor(height() * m_scale / (grid->RowCount() * m_divisor))), m_minSize) - 1;
    setTextFont(FixedPitchFont(m_face, 0, size));
}

void TpriceDepthFr::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FrameResize();
}

void TpriceDepthFr::setBuyColor(rt::TColor c) {
    // Remembered because buildLayout resets the column colours and its callers pass this value in
    // again.
    m_buyColor = c;
    if (horizontal()) {
        for (int col = 1; col <= levels(); ++col)
            grid->setColColor(col, c);
    } else {
        grid->setColColor(0, c);
        grid->setColColor(1, c);
    }
}

void TpriceDepthFr::setSellColor(rt::TColor c) {
    m_sellColor = c;
    if (horizontal()) {
        // The asks begin right after the separator, which keeps its own colour.
        for (int col = separatorCol() + 1; col < grid->ColCount(); ++col)
            grid->setColColor(col, c);
    } else {
        grid->setColColor(2, c);
        grid->setColColor(3, c);
    }
}

void TpriceDepthFr::setBuyTextColor(rt::TColor c) {
    m_buyTextColor = c;
    if (horizontal()) {
        for (int col = 1; col <= levels(); ++col) {
            grid->setColFontColor(col, c);
            // The size row gets its colour per cell, after the column's colour, so that prices and
            // sizes in one column can differ.
            grid->setCellFontColor(col, 2, m_bidSizeColor);
        }
    } else {
        grid->setColFontColor(0, c);
        grid->setColFontColor(1, c);
        // Column 0 holds the bid sizes, so this second call replaces the buy colour set two lines
        // above.
        grid->setColFontColor(0, m_bidSizeColor);
    }
}

void TpriceDepthFr::setSellTextColor(rt::TColor c) {
    m_sellTextColor = c;
    if (horizontal()) {
        for (int col = separatorCol() + 1; col < grid->ColCount(); ++col) {
            grid->setColFontColor(col, c);
            grid->setCellFontColor(col, 2, m_askSizeColor);
        }
    } else {
        grid->setColFontColor(2, c);
        grid->setColFontColor(3, c);
        // As on the bid side, the later call wins: column 3 shows the ask sizes in their own
        // colour.
        grid->setColFontColor(3, m_askSizeColor);
    }
}

void TpriceDepthFr::SetBidSizeTextColor(rt::TColor c) {
    m_bidSizeColor = c;
    // Goes through setBuyTextColor, which knows where the sizes lie in either orientation.
    setBuyTextColor(m_buyTextColor);
}

void TpriceDepthFr::SetAskSizeTextColor(rt::TColor c) {
    m_askSizeColor = c;
    setSellTextColor(m_sellTextColor);
}

void TpriceDepthFr::setColorScheme(const QString& name) {
    const auto section = TColorSchemeSection::read(name);
    if (!section)
        return;
    // The name is stored only after the section was read; an empty name is recorded as
    // DefaultColor.
    m_colorScheme = name.isEmpty() ? QStringLiteral("DefaultColor") : name;
    applyBuySellColours(*section, *this);
}

void TpriceDepthFr::SetColorStyle(int style) {
    if (style == m_colorStyle)
        return;
    m_colorStyle = style;
    // Up/down colours live in the cells; a fixed style takes them away again.
    for (int r = 0; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->resetCellFont(c, r);
    gridTicker->resetCellFont(2, 0);
    // The reset above also removed the cell colours of the size row, so the side colours are
    // applied again before any up and down colours are painted over them.
    setBuyColor(m_buyColor);
    setSellColor(m_sellColor);
    setBuyTextColor(m_buyTextColor);
    setSellTextColor(m_sellTextColor);
    if (m_colorStyle == 1 && m_item)
        processMessage(m_item);
}

// UpColor, DownColor and EqualColor are read while the cells are filled, so a change to them shows
// only after another pass. Other colour styles do not use them.
void TpriceDepthFr::RefreshColor() {
    if (m_colorStyle == 1 && m_item)
        processMessage(m_item);
}
