/*
 * Keeps two tables of option slots, calls and puts, and paints both onto one grid around a strike
 * column. Grid row 0 is the heading, row 1 the underlying instrument, and slot position p sits in
 * row p + 2. setOptionsSymbol fills a slot and listens to its item; RefreshUI then finds the slot
 * again by symbol and rewrites only that side's cells. Nearly every range and side test rests on
 * strikeCol, so setColList must have run with a strike column before symbols are set. Column edits
 * change the column set first and then apply it again through setColList, which recomputes the
 * cached indexes and repaints.
 */
#include "OptionsPriceFr.h"

#include "AlertForm.h"
#include "ColumnDlg.h"
#include "KX2Dialogs.h"
#include "PriceSource.h"
#include "SelectAttr.h"
#include "multiPriceFormat.h"
#include "zubFormat.h"

#include <QAction>
#include <QtMath>

namespace {

// Price differences within this tolerance count as no change, so rounding in the doubles never
// gives a direction or a colour.
constexpr double kEpsilon = 0.000001;

// Tells which attributes sideColouring compares with the reference price. The ranges include both
// ends: 82 lies in 81 to 84 and is coloured, 50 lies in none and keeps its colour.
bool isSidePrice(int a) {
    static const std::initializer_list<std::pair<int, int>> ranges = {
        {1, 3},   {27, 27},   {31, 32},     {37, 37},    {81, 84},
        {91, 94}, {133, 133}, {3180, 3184}, {3190, 3194}};
    for (auto [lo, hi] : ranges)
        if (a >= lo && a <= hi)
            return true;
    return false;
}

// Takes the tick that stepTick stores. Any text but "1" and "2", an empty one included, becomes a
// single blank.
QString arrowOf(const QString& tick) {
    return tick == QLatin1String("1")   ? QString(QChar(233))
           : tick == QLatin1String("2") ? QString(QChar(234))
                                        : QStringLiteral(" ");
}

}  // namespace

TOptionsPriceFr::TOptionsPriceFr(QWidget* owner) : TmultiPriceFr(owner) {
    setObjectName(QStringLiteral("OptionsPriceFr"));
    // Selection follows the press on either side; the release does nothing here.
    MultiPricing->OnMouseUp = nullptr;
    if (MultiPricing->ColCount() > 3)
        MultiPricing->setLeftCol(3);
}

// The price source holds callbacks into this object, so they are removed before it goes. The
// source itself may already be gone, in which case nothing is left to remove.
TOptionsPriceFr::~TOptionsPriceFr() {
    if (TPriceSource* source = TPriceSource::last()) {
        for (const Slot& s : callItems)
            source->DeleteOnData(s.item, this);
        for (const Slot& s : putItems)
            source->DeleteOnData(s.item, this);
        for (TAttrObject* ladder : std::as_const(m_ladders))
            source->DeleteOnData(ladder, this);
    }
}

// Stops listening before the slots are dropped, since the slots are the only record here of the
// items followed. The two top rows stay, and qMin keeps a smaller grid from growing. The strike
// labels and the ladder list are not touched.
void TOptionsPriceFr::clear() {
    for (bool isCall : {true, false}) {
        for (const Slot& s : side(isCall))
            if (s.item)
                stopListening(s.item);
        side(isCall).clear();
    }
    for (int r = 2; r < MultiPricing->RowCount(); ++r)
        MultiPricing->clearRow(r);
    MultiPricing->setRowCount(qMin(MultiPricing->RowCount(), 2));
}

// The argument is the total row count, the two top rows included. Only the added rows get the
// alternating colour, so colours set on existing rows survive.
void TOptionsPriceFr::growRows(int rows) {
    const int before = MultiPricing->RowCount();
    MultiPricing->setRowCount(rows);
    MultiPricing->setFixedRows(2);
    MultiPricing->setRowFont(1, MultiPricing->font());
    for (int r = before; r < rows; ++r)
        setRowParityColor(r);
}

// Puts a symbol into one side of a strike row, or empties that place when the symbol is empty. The
// grid grows first: position 5 in a grid of 6 rows needs row 7, so it becomes 8 rows.
void TOptionsPriceFr::setOptionsSymbol(int position, bool isCall, const QString& symbol) {
    if (!columns || columns->getCount() == 0 || position < 0)
        return;
    if (position + 2 >= MultiPricing->RowCount())
        growRows(position + 3);
    if (strikeCol < 0)
        return;
    std::vector<Slot>& table = side(isCall);
    const int gridRow = position + 2;
    // A slot with a symbol but no item also counts as occupied. Only the cells of its own side are
    // blanked, so the option across the strike stays; the put side's range includes the strike
    // cell.
    if (position < int(table.size()) &&
        (table[position].item || !table[position].symbol.isEmpty())) {
        stopListening(table[position].item);
        const int from = isCall ? 0 : strikeCol;
        const int to = isCall ? strikeCol - 1 : MultiPricing->ColCount() - 1;
        for (int c = from; c <= to; ++c) {
            MultiPricing->setCells(c, gridRow, QString());
            MultiPricing->resetCell(c, gridRow);
        }
        setRowParityColor(gridRow);
        table[position] = Slot{};
    }
    if (symbol.isEmpty())
        return;
    TPriceSource* source = TPriceSource::last();
    TAttrObject* item = source ? source->symbolOf(symbol) : nullptr;
    if (int(table.size()) <= position)
        table.resize(position + 1);
    // Stored before any message is processed, because RefreshUI looks up its row through
    // positionOf, which searches this table. A symbol without an item is kept too, so
    // getOptionsSymbol still returns it.
    table[position] = Slot{symbol, item};
    if (!item)
        return;
    listenTo(item);
    if (symbolColumn >= 0)
        MultiPricing->setCells(symbolColumn, gridRow, symbol);
    // An item whose state is already nonzero is shown at once instead of waiting for its next
    // update.
    if (source->stateOf(item) != 0)
        processMessage(item);
    // Keeps one spare row below the last option: position 5 in a grid of 8 rows makes it 9.
    if (autoExpand && position + 3 >= MultiPricing->RowCount())
        growRows(position + 4);
}

QString TOptionsPriceFr::getOptionsSymbol(int position, bool isCall) const {
    const std::vector<Slot>& table = side(isCall);
    return position >= 0 && position < int(table.size()) ? table[position].symbol : QString();
}

TAttrObject* TOptionsPriceFr::sideItem(int position, bool isCall) const {
    const std::vector<Slot>& table = side(isCall);
    return position >= 0 && position < int(table.size()) ? table[position].item : nullptr;
}

// Returns the first match, or -1. An empty symbol never matches, so blank slots are not mistaken
// for a hit.
int TOptionsPriceFr::positionOf(const QString& symbol, bool isCall) const {
    const std::vector<Slot>& table = side(isCall);
    for (int i = 0; i < int(table.size()); ++i)
        if (!symbol.isEmpty() && table[i].symbol == symbol)
            return i;
    return -1;
}

// Labels share their index with the slots and are kept, because RefreshUI prefers them to the
// item's own strike text. An empty list is stored too, but leaves the cells as they are.
void TOptionsPriceFr::setStrikeLabels(const QStringList& labels) {
    m_strikeLabels = labels;
    if (labels.isEmpty())
        return;
    if (labels.size() + 2 > MultiPricing->RowCount())
        growRows(labels.size() + 2);
    if (strikeCol >= 0)
        for (int i = 0; i < labels.size(); ++i) {
            MultiPricing->setCells(strikeCol, i + 2, labels[i]);
            growToFit(strikeCol, labels[i]);
        }
}

void TOptionsPriceFr::growToFit(int col, const QString& text) {
    // Both sides share attribute ids, so each side's column grows on its own texts.
    if (!getAutoFitColumnWidth() || col < 0 || MultiPricing->ColWidths(col) < 0)
        return;
    // Columns only ever widen. A text 52 wide needs 56, so a column of 50 becomes 56 and one of 60
    // stays; a negative width is left alone above.
    const int needed = MultiPricing->TextWidth(text) + 4;
    if (needed > MultiPricing->ColWidths(col))
        MultiPricing->setColWidths(col, needed);
}

void TOptionsPriceFr::resetStrikeColIndex() {
    strikeCol = columns ? columns->indexOf(QStringLiteral("2050")) : -1;
}

// Returns 1 for a call, 2 for a put and 0 for neither; the strike column counts as put. With
// strikeCol 4, column 4 in grid row 3 is put position 1. A nonzero result only proves that the
// slot exists: its item may still be null.
int TOptionsPriceFr::SelectedItemLeftOrRight() const {
    const int col = MultiPricing->Col();
    const int pos = MultiPricing->Row() - 2;
    if (strikeCol < 0 || pos < 0)
        return 0;
    if (col < strikeCol && pos < int(callItems.size()))
        return 1;
    if (col >= strikeCol && pos < int(putItems.size()))
        return 2;
    return 0;
}

TAttrObject* TOptionsPriceFr::selectedSideItem() const {
    const int s = SelectedItemLeftOrRight();
    return s == 0 ? nullptr : sideItem(MultiPricing->Row() - 2, s == 1);
}

void TOptionsPriceFr::showRowMessage(const char* res, const char*) const {
    KX2ShowMessage(zubResourceString(QLatin1String(res)));
}

// ---------------------------------------------------------------------------------------
// Repaint

QString TOptionsPriceFr::stepTick(TAttrObject* item) {
    // Attribute 50 keeps the direction and 2003 the value of attribute 3 seen last time. From 10.5
    // to 10.7 the tick becomes "1", and a further pass at 10.7 keeps it, since no change leaves
    // the old direction. A previous value of zero gives no direction.
    QString tick = item->getValue(50);
    if (tick.isEmpty())
        tick = QStringLiteral("0");
    const double prev = item->getDoubleValue(2003);
    if (qAbs(prev) > kEpsilon) {
        const double d = item->getDoubleValue(3) - prev;
        if (d > kEpsilon)
            tick = QStringLiteral("1");
        else if (d < -kEpsilon)
            tick = QStringLiteral("2");
    }
    // Must follow the comparison above, or the difference would always be zero.
    item->setValue(2003, item->getValue(3));
    item->setValue(50, tick);
    return tick;
}

void TOptionsPriceFr::sideTick(TAttrObject* item, int gridRow, bool isCall) {
    // Needed even when neither column is shown, because RefreshUI reads the new direction from
    // attribute 50 afterwards.
    const QString tick = stepTick(item);
    for (int c : {isCall ? callLastCol : putLastCol, isCall ? callTickCol : putTickCol}) {
        if (c < 0)
            continue;
        MultiPricing->setCellFont(c, gridRow, MultiPricing->font());
        if (tick == QLatin1String("1"))
            MultiPricing->setCellFontColor(c, gridRow, UpColor);
        else if (tick == QLatin1String("2"))
            MultiPricing->setCellFontColor(c, gridRow, DownColor);
    }
}

void TOptionsPriceFr::sideColouring(TAttrObject* item, int gridRow, int first, int last) {
    // Attribute 133 stands in only when 31 is empty text; a "0" in 31 is still used. Against a
    // reference of 100, a price of 101.5 gets UpColor and 100 gets EqualColor.
    const double reference =
        !item->getValue(31).isEmpty() ? item->getDoubleValue(31) : item->getDoubleValue(133);
    for (int c = first; c <= last && c < columns->getCount(); ++c) {
        const int a = columns->getColInfo(c)->attr;
        if (!isSidePrice(a))
            continue;
        const double d = item->getDoubleValue(a) - reference;
        MultiPricing->setCellFontColor(c, gridRow,
                                       d > kEpsilon    ? UpColor
                                       : d < -kEpsilon ? DownColor
                                                       : EqualColor);
    }
}

void TOptionsPriceFr::RefreshUI(TAttrObject* item) {
    if (!item || !columns)
        return;
    const bool isCall = attrMap(item, 28, -1, -1, true, 0, false) == QLatin1String("CALL");
    // An item that no longer has a slot gives -1, which would address grid row 1, the underlying's
    // row, so the check below has to stop it.
    const int position = positionOf(item->key, isCall);
    const int gridRow = position + 2;
    if (position < 0 || gridRow >= MultiPricing->RowCount())
        return;
    if (MultiPricing->ColCount() < columns->getCount() || strikeCol < 0)
        return;
    // With strikeCol 4 and nine columns, a call writes columns 0 to 3 and a put 4 to 8, so the
    // strike cell is refreshed by puts.
    const int first = isCall ? 0 : strikeCol;
    const int last = isCall ? strikeCol - 1 : columns->getCount() - 1;
    // The tick comes first: the arrow text reads its result, and sideColouring may then replace
    // the colour it gave to attribute 3.
    sideTick(item, gridRow, isCall);
    if (ColorStyle() == 1)
        sideColouring(item, gridRow, first, last);
    const QString tick = item->getValue(50);
    for (int c = first; c <= last; ++c) {
        PColinfo info = columns->getColInfo(c);
        const int a = info->attr;
        // Not filled from the item here; setOptionsSymbol writes the symbol column.
        if (a == -1 || a == 9999)
            continue;
        QString text;
        // These two attributes carry a second value in brackets: "12.5" with "18.3" reads "12.5
        // (18.3%)". An empty second value or "-" leaves the first alone.
        if (a == 1 || a == 2) {
            text = attrMap(item, a, info->precision, PricePrecision, true, PriceDenominator,
                           IsShowImpliedPrice);
            const QString vol = attrMap(item, a == 1 ? 173 : 174, info->precision, PricePrecision,
                                        true, PriceDenominator, IsShowImpliedPrice);
            if (!vol.isEmpty() && vol != QLatin1String("-"))
                text = QStringLiteral("%1 (%2%)").arg(text, vol);
        } else if (a == 2050 && position < m_strikeLabels.size()) {
            text = m_strikeLabels[position];
        } else if (a == 50) {
            text = arrowOf(tick);
        } else {
            text = attrMap(item, a, info->precision, PricePrecision, true, PriceDenominator,
                           IsShowImpliedPrice);
        }
        // Unchanged cells are skipped, which saves the write and the width measurement. A text
        // that differs only in letter case counts as unchanged.
        if (MultiPricing->Cells(c, gridRow).compare(text, Qt::CaseInsensitive) != 0) {
            writeCell(c, gridRow, text);
            growToFit(c, text);
        }
    }
    // The colour covers the whole grid row, calls and puts alike. A result other than high or low
    // leaves the row colour as it is.
    if (Alert_Form) {
        const TAlertMatch match = Alert_Form->checkRow(item->key, item);
        if (match == alHigh)
            MultiPricing->setRowColor(gridRow, SellColor);
        else if (match == alLow)
            MultiPricing->setRowColor(gridRow, BuyColor);
    }
    // Attribute 73 names another item whose data this row depends on. Each such key is followed
    // once: the entry in m_ladders outlives the subscription, so repaints set off by
    // processSpreadUpdate do not subscribe again.
    if (IsFullMarketPriceStyle) {
        const QString ladderKey = item->getValue(73);
        TPriceSource* source = TPriceSource::last();
        if (!ladderKey.isEmpty() && source && !m_ladders.contains(ladderKey)) {
            if (TAttrObject* ladder = source->symbolOf(ladderKey)) {
                m_ladders.insert(ladderKey, ladder);
                source->AddOnData(ladder, this, [this](TAttrObject* l) { processSpreadUpdate(l); });
            }
        }
    }
}

// One update is enough, so the subscription ends here. Then every option on either side that names
// this ladder is processed again.
void TOptionsPriceFr::processSpreadUpdate(TAttrObject* ladder) {
    if (!ladder)
        return;
    if (TPriceSource* source = TPriceSource::last())
        source->DeleteOnData(ladder, this);
    for (bool isCall : {true, false})
        for (const Slot& s : side(isCall))
            if (s.item && s.item->getValue(73) == ladder->key)
                processMessage(s.item);
}

void TOptionsPriceFr::refreshAll() {
    for (bool isCall : {true, false})
        for (const Slot& s : std::as_const(side(isCall)))
            if (s.item)
                processMessage(s.item);
    if (OnRefreshFutureData)
        OnRefreshFutureData(nullptr);
}

// ---------------------------------------------------------------------------------------
// Columns

void TOptionsPriceFr::setColList(TcolList* cols) {
    // Done while strikeCol still points into the old column set; afterwards the old heading cell
    // could not be found.
    if (strikeCol >= 0 && MultiPricing->RowCount() >= 2)
        MultiPricing->resetCellAlignment(strikeCol, 1);
    TmultiPriceFr::setColList(cols);
    resetStrikeColIndex();
    if (MultiPricing->RowCount() >= 2) {
        MultiPricing->setRowAlignment(1, rt::TMyAlign(0));
        if (strikeCol >= 0)
            MultiPricing->setCellAlignment(strikeCol, 1, rt::TMyAlign(2));
    }
    symbolColumn = columns->indexOf(QStringLiteral("-1"));
    // Cleared first so that a removed column leaves -1, which sideTick skips, and not an outdated
    // index. The loop then takes the first match on each side.
    callLastCol = callTickCol = putLastCol = putTickCol = -1;
    for (int c = 0; c < columns->getCount(); ++c) {
        const int a = columns->getColInfo(c)->attr;
        const bool left = c < strikeCol;
        int& lastCol = left ? callLastCol : putLastCol;
        int& tickCol = left ? callTickCol : putTickCol;
        if (a == 3 && lastCol < 0)
            lastCol = c;
        if (a == 50 && tickCol < 0)
            tickCol = c;
    }
    // Comes after all indexes are recomputed, as the repaint uses them.
    refreshAll();
    if (OnRefreshPos)
        OnRefreshPos(nullptr);
}

void TOptionsPriceFr::MultiPricingColMove(int from, int to) {
    if (!columns || strikeCol < 0)
        return;
    const int s = strikeCol;
    // With MoveFirstCol, a drop on the strike column means the first put place: with the strike at
    // 4, a move from 6 to 4 becomes 6 to 5. Dragging the strike column itself matches neither side
    // below, so the set stays unchanged.
    if (MoveFirstCol) {
        if (to == s) {
            MultiPricing->resetColFont(s);
            MultiPricing->resetColFont(s + 1);
            to = s + 1;
        } else if (from == s) {
            MultiPricing->resetColFont(s);
            MultiPricing->resetColFont(s + 1);
            to = s;
        }
        MultiPricing->resetColFont(to);
    }
    const bool sameCallSide = from < s && to < s;
    const bool samePutSide = from > s && to > s;
    if (sameCallSide || samePutSide) {
        TcolList& set = editableColumns();
        // The target is the final index, since the entry is removed before it is inserted: moving
        // 0 to 2 turns A, B, C into B, C, A. Places outside the set are ignored, which covers a
        // mirrored place that does not exist.
        auto move = [&set](int a, int b) {
            if (a == b || a < 0 || b < 0 || a >= set.getCount() || b >= set.getCount())
                return;
            PColinfo info = set.getColInfo(a);
            const QString key = set.keyAt(a);
            set.deleteColInfo(a);
            set.insertColInfo(b, key, info);
        };
        move(from, to);
        // Both sides keep the same order, so call column c pairs with c + s + 1. With the strike
        // at 4, moving 1 to 3 also moves 6 to 8.
        if (SequenceCol) {
            if (sameCallSide)
                move(from + s + 1, to + s + 1);
            else
                move(from - s - 1, to - s - 1);
        }
    }
    // A move across the strike column is undone by applying the set again.
    setColList(columns);
    if (OnColumnsChanged)
        OnColumnsChanged(this);
}

void TOptionsPriceFr::EditActionExecute() {
    TmultiPriceFr::EditActionExecute();
    // Restores the fixed rows on leaving header editing. With fewer than three rows, fixing two
    // would leave none to scroll, so only one is fixed.
    if (!inHeaderEditMode())
        MultiPricing->setFixedRows(MultiPricing->RowCount() < 3 ? 1 : 2);
}

// Finds the leftmost other column with the same attribute and showLabel, or -1. Two call columns
// never pair. If columns 1 and 6 match around a strike at 4, each is the other's twin.
int TOptionsPriceFr::twinColumn(int n) const {
    if (!columns || n < 0 || n >= columns->getCount())
        return -1;
    const PColinfo a = columns->getColInfo(n);
    for (int i = 0; i < columns->getCount(); ++i) {
        if (i == n)
            continue;
        const PColinfo b = columns->getColInfo(i);
        if (b->attr == a->attr && b->showLabel == a->showLabel && !(i < strikeCol && n < strikeCol))
            return i;
    }
    return -1;
}

void TOptionsPriceFr::RemoveColExecute() {
    const int n = MultiPricing->Col();
    if (!columns || n < 0 || n >= columns->getCount())
        return;
    // The strike and symbol columns cannot go. With the strike at 1, column 0 is the only call
    // column, so it and its neighbour across the strike are kept as well.
    if (n == strikeCol || (strikeCol == 1 && (n == 0 || n == 2)) ||
        columns->getColInfo(n)->attr == -1) {
        KX2ShowMessage(zubResourceString(QStringLiteral("RES_CanNotDelCol")));
        return;
    }
    const int twin = twinColumn(n);
    TcolList& set = editableColumns();
    // The higher index goes first so that the lower one stays valid: with 2 and 7, deleting 2
    // first would shift the other to 6. Without a twin, qMax yields n.
    set.deleteColInfo(qMax(n, twin));
    if (twin >= 0)
        set.deleteColInfo(qMin(n, twin));
    setColList(columns);
    if (OnColumnsChanged)
        OnColumnsChanged(this);
}

void TOptionsPriceFr::AddColExecute() {
    TAttrObject* item = selectedSideItem();
    if (!item) {
        showRowMessage("RES_SelRowWithData", nullptr);
        return;
    }
    const std::shared_ptr<Tcolinfo> definition = newColumnFromDialog(item);
    if (!definition)
        return;
    // Each side gets its own object, so a later change to one column does not reach the other
    // through a shared pointer.
    auto copy = [&definition] {
        auto info = std::make_shared<Tcolinfo>();
        info->Assign(*definition);
        return info;
    };
    const int s = strikeCol;
    const int c = MultiPricing->Col();
    const QString key = QString::number(definition->attr);
    TcolList& set = editableColumns();
    // The column goes to both sides at mirrored places, the put side's first.
    if (AddtoFirstCol && c == s) {
        set.insertColInfo(s + 1, key, copy());
        set.insertColInfo(0, key, copy());
    } else if (c > s) {
        // Inserting on the put side first leaves the call index valid. With the strike at 4 and
        // column 6 selected, the entries go in at 6 and then at 1; the strike ends at 5 and the
        // new put column at 7, again 1 + 5 + 1.
        set.insertColInfo(c, key, copy());
        set.insertColInfo(qMax(0, c - s - 1), key, copy());
    } else {
        // With the strike at 4 and column 2 selected, the entries go in at 7 and then at 2, ending
        // at 8 and 2 around a strike at 5. On the strike itself, the call entry lands directly
        // left of it.
        set.insertColInfo(s + c + 1, key, copy());
        set.insertColInfo(c, key, copy());
    }
    setColList(columns);
    if (OnColumnsChanged)
        OnColumnsChanged(this);
}

void TOptionsPriceFr::ChangeColExecute() {
    if (SelectedItemLeftOrRight() == 0) {
        showRowMessage("RES_SelRowWithData", nullptr);
        return;
    }
    const int n = MultiPricing->Col();
    if (!columns || n < 0 || n >= columns->getCount())
        return;
    TAttrObject* item = selectedSideItem();
    if (!item) {
        showRowMessage("RES_ChangeCol", nullptr);
        return;
    }
    const std::shared_ptr<Tcolinfo> copy = editedColumnFromDialog(item, n);
    if (!copy)
        return;
    // The strike column stands alone, so only other columns pass their change on to a twin.
    // Nothing is inserted or removed, so both indexes stay valid.
    const int twin = n == strikeCol ? -1 : twinColumn(n);
    TcolList& set = editableColumns();
    set.getColInfo(n)->Assign(*copy);
    if (twin >= 0)
        set.getColInfo(twin)->Assign(*copy);
    setColList(columns);
}

// ---------------------------------------------------------------------------------------
// Menu and mouse

void TOptionsPriceFr::EditPriceAlert() {
    TAttrObject* item = selectedSideItem();
    if (!item) {
        showRowMessage("RES_SelRowWithData", nullptr);
        return;
    }
    // The two alert models exclude each other: the newer one only calls the host's callback and
    // never falls back to Alert_Form.
    if (IsNewPriceAlertModel) {
        if (OnMenuShowPriceAlert)
            OnMenuShowPriceAlert(this, item->key);
    } else if (Alert_Form) {
        Alert_Form->editSymbol(item->key);
        Alert_Form->show();
    }
}

void TOptionsPriceFr::MultiPricingContextPopup(const QPoint& pos) {
    TmultiPriceFr::MultiPricingContextPopup(pos);
    // Runs after the base class, so the visibility set here is final for these four actions. The
    // item comes from the grid's current cell, not from the click position.
    TAttrObject* item = selectedSideItem();
    QAction* depth = action(QStringLiteral("ShowPriceDepthAction"));
    QAction* order = action(QStringLiteral("ShowOrderDepthAction"));
    QAction* tick = action(QStringLiteral("ShowTickAction"));
    QAction* calc = action(QStringLiteral("CabrosyulatorAction"));
    if (!item) {
        for (QAction* a : {depth, order, tick, calc})
            if (a)
                a->setVisible(false);
        return;
    }
    const QString type = item->getValue(22);
    const bool derivative = type == QLatin1String("2") || type == QLatin1String("3");
    if (depth)
        depth->setVisible(bool(OnMenuShowPriceDepth));
    if (order)
        order->setVisible(derivative && bool(OnMenuShowOrderDepth));
    if (tick)
        tick->setVisible(derivative && bool(OnMenuShowTick));
    // The strictest case: type "3" only, with a callback set, the menu option on, and no slash in
    // attribute 0.
    if (calc)
        calc->setVisible(type == QLatin1String("3") && bool(OnMenuShowCabrosyulator) &&
                         !item->getValue(0).contains(u'/') && OptionCalculatorMenuPopup);
}

// A row is refused only when it has no slot. A slot whose symbol found no item passes the check
// and reports an empty key; the three handlers below work the same way.
void TOptionsPriceFr::OnShowPriceDepth() {
    TAttrObject* item = selectedSideItem();
    if (SelectedItemLeftOrRight() == 0)
        return showRowMessage("RES_SelRowWithData", nullptr);
    if (OnMenuShowPriceDepth)
        OnMenuShowPriceDepth(this, item ? item->key : QString());
}

void TOptionsPriceFr::OnShowTick() {
    TAttrObject* item = selectedSideItem();
    if (SelectedItemLeftOrRight() == 0)
        return showRowMessage("RES_SelRowWithData", nullptr);
    if (OnMenuShowTick)
        OnMenuShowTick(this, item ? item->key : QString());
}

void TOptionsPriceFr::ShowOrderDepthActionExecute() {
    TAttrObject* item = selectedSideItem();
    if (SelectedItemLeftOrRight() == 0)
        return showRowMessage("RES_SelRowWithData", nullptr);
    if (OnMenuShowOrderDepth)
        OnMenuShowOrderDepth(this, item ? item->key : QString());
}

void TOptionsPriceFr::ShowVintrelActionExecute() {
    TAttrObject* item = selectedSideItem();
    if (SelectedItemLeftOrRight() == 0)
        return showRowMessage("RES_SelRowWithData", nullptr);
    if (OnMenuShowVintrel)
        OnMenuShowVintrel(this, item ? item->key : QString());
}

void TOptionsPriceFr::announce(TAttrObject* item, int attr, bool isShowOrder) {
    if (OnSelect)
        OnSelect(item, attr, isShowOrder);
    defaultSelection.DispatchSelect(item, attr, isShowOrder);
}

// The position only tells whether the release was on a cell below the heading; what is announced
// comes from the grid's current row and column.
void TOptionsPriceFr::MultiPricingMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, QPoint pos) {
    const QPoint cell = MultiPricing->MouseToCell(pos);
    if (cell.x() < 0 || cell.y() < 1 || MultiPricing->Row() < 1)
        return;
    int attr = attrOfColumn(MultiPricing->Col());
    if (attr == -1)
        attr = 0;
    announce(selectedSideItem(), attr, false);
}

void TOptionsPriceFr::OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos,
                                  bool doubleClick) {
    // Recorded before the filter below, so presses of other buttons and presses on the heading
    // count too.
    lastMouseX = pos.x();
    lastMouseY = pos.y();
    const QPoint cell = MultiPricing->MouseToCell(pos);
    if (button != Qt::LeftButton || cell.y() < 1 || cell.x() < 0)
        return;
    int attr = attrOfColumn(cell.x());
    if (attr == -1)
        attr = 0;
    // The column comes from the pressed cell but the option from the grid's current row, so the
    // grid must have moved its selection before this runs. Row 1 has no slot and stands for the
    // underlying.
    TAttrObject* item = cell.y() == 1 ? UnderlyingItem : selectedSideItem();
    if (OnSelect)
        OnSelect(item, attr, false);
    // With doubleClickCopy on, a single click reaches only OnSelect; the shared selection waits
    // for the double click.
    if (!doubleClickCopy || doubleClick)
        defaultSelection.DispatchSelect(item, attr, false);
    // Only these four attributes open an order. The double click has then been dispatched twice,
    // first as a plain selection and now with the order flag, after OnShowOrderSwitch has run.
    if (doubleClick && (attr == 1 || attr == 2 || attr == 16 || attr == 19)) {
        if (OnShowOrderSwitch)
            OnShowOrderSwitch(MultiPricing);
        defaultSelection.DispatchSelect(item, attr, true);
    }
}
