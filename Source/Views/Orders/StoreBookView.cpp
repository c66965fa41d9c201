/*
 * Shows stored orders as grid rows, one per key, and passes submit and delete requests for the
 * selected row to a callback. Fill loads a whole list, and StoreChanged then applies single
 * additions, changes and removals; both draw through ShowItem, which ties the stored item to its
 * row. MakeRowTexts later reads the cell texts out of the item's command text. The view does not
 * delete or submit anything itself: a row goes when StoreChanged reports its item as deleted.
 */
#include "StoreBookView.h"

#include "Formatter.h"
#include "StoredOrderList.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "zubOrder.h"

TStoreBookGridView::TStoreBookGridView(QWidget* owner) : TOrdGridBaseView(owner) {
    setObjectName(QStringLiteral("StoreBookGridView"));
    FOrderGrid->SetMultiSelect(false);
    FOrderGrid->SetRowSelect(true);
    FOrderGrid->SetColSizing(true);
    FOrderGrid->SetGridLines(true, true);
    FOrderGrid->SetFixedGridLines(true, true);
    FOrderGrid->SetShowRoot(false);
    FOrderGrid->SetShowButtons(false);
    FOrderGrid->SetShowLines(false);
}

TStoreBookGridView::~TStoreBookGridView() = default;

// The first number of an entry is the id that MakeRowTexts passes to SetCell, not the position on
// screen. Ids 6 and 8 are left out, so EXCHANGE has id 9 but is the eighth column. A new column
// needs an entry here and a SetCell with the same id.
void TStoreBookGridView::DefineColumns() {
    Columns.clear();
    const struct {
        int attr;
        const char* label;
        int alignment;
        int width;
    } columns[] = {
        {0, "STORE_DATETIME", 1, 20}, {1, "ACCOUNT", 1, 20},  {2, "SIDE", 1, 6},
        {3, "SYMBOL", 1, 10},         {4, "PRICE", 0, 10},    {5, "QTY", 0, 12},
        {7, "SOURCE", 1, 8},          {9, "EXCHANGE", 1, 10},
    };
    for (const auto& c : columns)
        Columns.AddColumn(c.attr, QString::fromLatin1(c.label), c.alignment, c.width, -1, csNormal);
}

// The list is remembered even when it is empty, because StoreChanged searches it later. It is a
// plain pointer, so the list must outlive its use here.
void TStoreBookGridView::Fill(TStoredOrderList* list) {
    List = list;
    if (!list || list->getStoreCount() == 0)
        return;
    FOrderGrid->BeginUpdate();
    for (int i = 0; i < list->getStoreCount(); ++i)
        ShowItem(list->getStoreByIndex(i));
    FOrderGrid->EndUpdate();
    FOrderGrid->TextsChanged();
    SelectRow(RowAt(0));
}

namespace {

// What a row shows of a stored "add|" command: its pairs read where they stand, without
// building the whole order (a book of thousands of stored orders opens at once).
struct TStoredRow {
    QString symbol, account, source, exchange;
    // Side starts at -1 so that a command without a side does not pass for side 0.
    int side = -1, instruction = 0, flags2 = 0;
    double qty = 0, price = 0;
    bool ok = false;
};

// Walks the text as tag and value pairs, each closed by a bar. For "add|0|ABC|4|100|" the body is
// "0|ABC|4|100|": the first pass finds bars at 1 and 5, takes ABC as the symbol and moves to 6;
// the second takes 100 as the quantity. A last value without its closing bar is dropped, and a
// repeated tag keeps its last value.
TStoredRow readStoredRow(const QString& text) {
    TStoredRow row;
    if (!text.startsWith(QLatin1String("add|")))
        return row;
    // A view into the caller's string, past the four characters of the prefix. Only the text
    // fields of the row are copied out.
    const QStringView body = QStringView(text).mid(4);
    qsizetype at = 0;
    while (at < body.size()) {
        const qsizetype tagEnd = body.indexOf(u'|', at);
        if (tagEnd < 0)
            break;
        const qsizetype valueEnd = body.indexOf(u'|', tagEnd + 1);
        if (valueEnd < 0)
            break;
        bool isTag = false;
        const int tag = body.mid(at, tagEnd - at).toInt(&isTag);
        const QStringView value = body.mid(tagEnd + 1, valueEnd - tagEnd - 1);
        at = valueEnd + 1;
        // A failed toInt gives 0, which is the symbol's tag, so without this test a garbled tag
        // would overwrite the symbol. The position has already moved on, so skipping the pair
        // cannot loop forever.
        if (!isTag)
            continue;
        switch (tag) {
            case 0:
                row.symbol = value.toString();
                break;
            case 10:
                row.account = value.toString();
                break;
            case 11:
                row.side = value.toInt();
                break;
            case 3:
                row.price = value.toDouble();
                break;
            case 4:
                row.qty = value.toDouble();
                break;
            case 20:
                row.exchange = value.toString();
                break;
            case 40:
                row.instruction = value.toInt();
                break;
            case 400:
                row.source = value.toString();
                break;
            case 490:
                row.flags2 = value.toInt();
                break;
            default:
                break;
        }
    }
    row.ok = true;
    return row;
}

}  // namespace

void TStoreBookGridView::ShowItem(const std::shared_ptr<TStoredData>& item) {
    if (!item || item->Deleted || !item->Data.startsWith(QLatin1String("add|")))
        return;
    TOrdGridNode* row = FindRow(item->Key);
    if (!row)
        row = AddRow(item->Key);
    // The row shares ownership of the item, so its texts can be rebuilt even after the list has
    // let the item go.
    row->Data = item;
    row->TextsStale(this);
    // A fill repaints once at its end.
    if (FOrderGrid->UpdateCount() == 0)
        FOrderGrid->TextsChanged();
}

void TStoreBookGridView::MakeRowTexts(TOrdGridNode& row) const {
    const auto item = std::static_pointer_cast<TStoredData>(row.Data);
    if (!item)
        return;
    const TStoredRow stored = readStoredRow(item->Data);
    // The side's text follows the order's own rule (deposits and withdrawals have theirs).
    m_sideProbe.side = stored.side;
    // The probe is one object reused for each row, even from this const method. All five fields
    // must be set before GetBuySellText, or values of the row drawn before would leak into this
    // one.
    m_sideProbe.qty = stored.qty;
    m_sideProbe.price = stored.price;
    m_sideProbe.instruction = stored.instruction;
    m_sideProbe.flags2 = stored.flags2;
    SetCell(&row, 0, item->DisplayTime);
    SetCell(&row, 1, stored.account);
    SetCell(&row, 2, rt::moduleText(m_sideProbe.GetBuySellText()));
    SetCell(&row, 3, stored.symbol);
    SetCell(&row, 4,
            Formatter->FormatSymbolValue(stored.symbol, TFormatter::kPrice, 2, 0, stored.price));
    SetCell(&row, 5, TFormatter::FormatFloatAligned(stored.qty));
    SetCell(&row, 7, stored.source);
    SetCell(&row, 9, stored.exchange);
}

void TStoreBookGridView::StoreChanged(TStoredData* item) {
    if (!item)
        return;
    if (!item->Deleted) {
        // The notice carries the list's own item: find the shared one to keep.
        std::shared_ptr<TStoredData> shared;
        if (TOrdGridNode* row = FindRow(item->Key))
            shared = std::static_pointer_cast<TStoredData>(row->Data);
        // Compares addresses, not keys, to find the shared pointer that already owns this item.
        // The loop is skipped when the row supplied one or there is no list.
        for (int i = 0; List && !shared && i < List->getStoreCount(); ++i)
            if (List->getStoreByIndex(i).get() == item)
                shared = List->getStoreByIndex(i);
        if (!shared) {
            // Takes a copy, because wrapping the raw pointer in a second shared_ptr would delete
            // the item twice. Later changes to the original do not reach this copy.
            shared = std::make_shared<TStoredData>(*item);
        }
        ShowItem(shared);
        return;
    }
    // Must be read before the row is removed, since afterwards the selected node may no longer
    // exist. For the same reason the pointer below stays null when the selected row is the one
    // that goes.
    const bool wasSelected = SelectedRow() && SelectedRow()->Key == item->Key;
    TOrdGridNode* selected = wasSelected ? nullptr : SelectedRow();
    // Gives the position the row had, or a negative number when the item had no row. With three
    // rows, removing the selected one at 2 leaves two rows, so row 1 is selected; removing the one
    // at 0 selects the new row 0.
    const int at = RemoveRow(item->Key);
    if (at < 0)
        return;
    if (!wasSelected) {
        SelectRow(selected);
        return;
    }
    // The row after the removed one, or the new last row; none when the book is empty.
    SelectRow(RowAt(at < RowCount() ? at : RowCount() - 1));
}

std::shared_ptr<TStoredData> TStoreBookGridView::SelectedItem() const {
    TOrdGridNode* node = SelectedRow();
    return node ? std::static_pointer_cast<TStoredData>(node->Data) : nullptr;
}

void TStoreBookGridView::runAction(int action) {
    // Held by value so that the item stays alive if the handler causes its row to be removed
    // during the call.
    const std::shared_ptr<TStoredData> item = SelectedItem();
    if (item && OnStoreBookAction)
        OnStoreBookAction(item, action);
}

void TStoreBookGridView::SubmitSelected() {
    runAction(0);
}

void TStoreBookGridView::DeleteSelected() {
    runAction(1);
}

QString TStoreBookGridView::GetColumnWidths() const {
    QStringList widths;
    for (int i = 0; i < FOrderGrid->ColCount(); ++i)
        widths << QString::number(FOrderGrid->GetColWidths(i));
    return widths.join(u',');
}

void TStoreBookGridView::SetColumnWidths(const QString& text) {
    const QStringList widths = rt::splitCommaText(text);
    // The widths are applied by position, so a text with a different number of entries is ignored
    // as a whole. Within a matching text, an entry that is not a number above 0 leaves just its
    // own column unchanged.
    if (!RestoreWidths || widths.size() != FOrderGrid->ColCount())
        return;
    for (int i = 0; i < widths.size(); ++i) {
        bool ok = false;
        const int width = widths[i].trimmed().toInt(&ok);
        if (ok && width > 0)
            FOrderGrid->SetColWidths(i, width);
    }
}
