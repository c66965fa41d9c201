#include "StoreBookView.h"

#include "Formatter.h"
#include "StoredOrderList.h"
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

void TStoreBookGridView::Fill(TStoredOrderList* list) {
    List = list;
    if (!list || list->getStoreCount() == 0)
        return;
    FOrderGrid->BeginUpdate();
    for (int i = 0; i < list->getStoreCount(); ++i)
        ShowItem(list->getStoreByIndex(i));
    FOrderGrid->EndUpdate();
    SelectRow(RowAt(0));
}

void TStoreBookGridView::ShowItem(const std::shared_ptr<TStoredData>& item) {
    if (!item || item->Deleted)
        return;
    std::unique_ptr<TzubOrder> order = TzubOrder::CreateFromCommand(item->Data);
    if (!order)
        return;
    TOrdGridNode* row = FindRow(item->Key);
    if (!row)
        row = AddRow(item->Key);
    row->Data = item;
    SetCell(row, 0, item->DisplayTime);
    SetCell(row, 1, order->account);
    SetCell(row, 2, order->GetBuySellText());
    SetCell(row, 3, order->symbol);
    SetCell(row, 4,
            Formatter->FormatSymbolValue(order->symbol, TFormatter::kPrice, 2, 0, order->price));
    SetCell(row, 5, TFormatter::FormatFloatAligned(order->qty));
    SetCell(row, 7, order->orderSource);
    SetCell(row, 9, order->exchange);
    FOrderGrid->TextsChanged();
}

void TStoreBookGridView::StoreChanged(TStoredData* item) {
    if (!item)
        return;
    if (!item->Deleted) {
        // The notice carries the list's own item: find the shared one to keep.
        std::shared_ptr<TStoredData> shared;
        if (TOrdGridNode* row = FindRow(item->Key))
            shared = std::static_pointer_cast<TStoredData>(row->Data);
        for (int i = 0; List && !shared && i < List->getStoreCount(); ++i)
            if (List->getStoreByIndex(i).get() == item)
                shared = List->getStoreByIndex(i);
        if (!shared) {
            shared = std::make_shared<TStoredData>(*item);
        }
        ShowItem(shared);
        return;
    }
    const bool wasSelected = SelectedRow() && SelectedRow()->Key == item->Key;
    TOrdGridNode* selected = wasSelected ? nullptr : SelectedRow();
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

std::shared_ptr<TStoredData> TStoreBookGridView::ItemAt(int row) const {
    TOrdGridNode* node = RowAt(row);
    return node ? std::static_pointer_cast<TStoredData>(node->Data) : nullptr;
}

std::shared_ptr<TStoredData> TStoreBookGridView::SelectedItem() const {
    TOrdGridNode* node = SelectedRow();
    return node ? std::static_pointer_cast<TStoredData>(node->Data) : nullptr;
}

void TStoreBookGridView::runAction(int action) {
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
    if (!RestoreWidths || widths.size() != FOrderGrid->ColCount())
        return;
    for (int i = 0; i < widths.size(); ++i) {
        bool ok = false;
        const int width = widths[i].trimmed().toInt(&ok);
        if (ok && width > 0)
            FOrderGrid->SetColWidths(i, width);
    }
}
