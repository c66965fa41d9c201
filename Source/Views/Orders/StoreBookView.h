#pragma once

#include "OrderGridBaseView.h"
#include "zubOrder.h"

#include <functional>
#include <memory>

class TStoredData;
class TStoredOrderList;

// The grid of the stored-order book: one row per stored order of the login user, kept by
// the item's key. The rows refer to the list's items and free none of them.
class TStoreBookGridView : public TOrdGridBaseView {
    Q_OBJECT
public:
    explicit TStoreBookGridView(QWidget* owner = nullptr);
    ~TStoreBookGridView() override;

    void DefineColumns() override;
    void Fill(TStoredOrderList* list);
    // The item's row, its texts made when the grid first reads them.
    void ShowItem(const std::shared_ptr<TStoredData>& item);
    void MakeRowTexts(TOrdGridNode& row) const override;
    // The list's ALLSTORE notice: a stored item is added or updated, a deleted one removed.
    void StoreChanged(TStoredData* item);
    void SubmitSelected();
    void DeleteSelected();
    QString GetColumnWidths() const;
    void SetColumnWidths(const QString& text);

    std::shared_ptr<TStoredData> SelectedItem() const;

    // Bound by the view to the store-book control (0 submit, 1 delete).
    std::function<bool(const std::shared_ptr<TStoredData>& item, int action)> OnStoreBookAction;
    bool RestoreWidths = true;
    // Where the list's items are looked up for a notice that carries only the item.
    TStoredOrderList* List = nullptr;

private:
    void runAction(int action);

    mutable TzubOrder m_sideProbe;
};
