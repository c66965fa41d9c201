#pragma once

#include "ChangeNotifier.h"
#include "Formatter.h"
#include "FrameKx2Base.h"
#include "TradeAllocation.h"
#include "colList.h"

#include <QHash>
#include <QStringList>

#include <vector>

class QLabel;
class QPushButton;
class QCheckBox;
class QSplitter;
class TAccountEdit;
class TFlyNodes;
class TKx2BaseFlyGridView;
class TFmsChildOrders;
class TzubOrder;
class TzubTrade;

// "Trade Allocation": hands the fills of the dealer's combined orders back to the client
// orders combined into them. The upper grid lists the combined orders with the trades of their
// work orders; choosing one proposes each client's share of every fill price in the lower grid,
// which the dealer may adjust and then send: one ORVO work command per price and client, a
// cancel for a client given nothing, and the allocated total for a client given less than its
// quantity.
class TKx2TradeAllocationFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2TradeAllocationFrm(QWidget* owner = nullptr);
    ~TKx2TradeAllocationFrm() override;

    QString GetFrameName() const override { return QStringLiteral("TradeAllocation"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override { return 2; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 940, 450}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("AllocateOrder"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override { return CreateView(); }
    void SetupParam(const QStringList& params) override { SetParams(params); }

    static TKx2TradeAllocationFrm* CreateView();
    void SetParams(const QStringList& params);

    bool IsShownCombinedOrder(const TzubOrder* order) const;
    bool IsWorkOrderOfShown(const TzubOrder* order) const;
    bool CanAllocate(const TzubOrder* combined) const;
    void RefreshOrderGrid();
    void SelectCombinedOrder(TFlyNodes* row);
    void LoadClientOrders(const TFmsChildOrders& clients);
    void ShowProposals();
    void ClearProposals();
    void OnAllocateQtyEdited(TFlyNodes* row, int attr, const QString& text);
    void btnAdjustQtyClick();
    void btnAllocationClick();
    void cbShowAllClick();
    void OnAccountSelection();
    void OnOrderListChange(TObjectRef record);
    QString CheckAllocation() const;
    void ColorUpdate();

    // The rows, for the program's callers and the tests.
    TFlyNodes* OrderRow(const QString& orderNo) const { return m_orderRows.value(orderNo); }
    TFlyNodes* ClientRow(const QString& orderNo) const { return m_clientRows.value(orderNo); }
    // The record of a proposal row, or nullptr for another row.
    const TradeAllocation::TShare* ShareOf(const TFlyNodes* row) const;
    // A row's text in the column of an attribute, or "" when not shown.
    QString CellText(TKx2BaseFlyGridView* grid, const TFlyNodes* row, int attr) const;
    QString Account() const { return m_account; }

    TKx2BaseFlyGridView* OrderGrid = nullptr;
    TKx2BaseFlyGridView* AllocateGrid = nullptr;
    TAccountEdit* edtAccount = nullptr;
    QCheckBox* cbShowAll = nullptr;
    QLabel* lblAcct = nullptr;
    QLabel* lblOrderInfo = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblAllocatedQtyInfo = nullptr;
    QPushButton* btnAdjustQty = nullptr;
    QPushButton* btnAllocation = nullptr;
    QSplitter* Splitter1 = nullptr;

private:
    void BuildForm();
    void BuildColumns();
    QString OrderCellText(const TzubOrder* order, int attr) const;
    QString TradeCellText(const TzubTrade* trade, int attr) const;
    void WriteRow(TKx2BaseFlyGridView* grid, TFlyNodes* row,
                  const std::function<QString(int attr)>& text);
    TFlyNodes* WriteOrderRow(TzubOrder* order);
    void WriteTradeRow(TKx2BaseFlyGridView* grid, QHash<QString, TFlyNodes*>& parents,
                       QHash<QString, TFlyNodes*>& trades, TzubTrade* trade);
    TFlyNodes* FindRowOfParent(const QHash<QString, TFlyNodes*>& parents,
                               const TzubTrade* trade) const;
    TzubOrder* CombinedOrderOfRow(TFlyNodes* row) const;
    void ClearAllocationGrid();
    void SetButtons(bool allowed);
    int LotSizeOf(const QString& symbol) const;

    QString m_account;
    bool m_showAll = false;
    TcolList m_orderColumns, m_orderShown, m_allocColumns, m_allocShown;
    QHash<QString, TFlyNodes*> m_orderRows, m_tradeRows, m_clientRows, m_allocTradeRows;
    QHash<const TFlyNodes*, TzubOrder*> m_rowOrders;
    QHash<const TFlyNodes*, TzubTrade*> m_rowTrades;
    QHash<const TFlyNodes*, TradeAllocation::TShare> m_rowShares;
    QStringList m_clientOrder;
    std::vector<TradeAllocation::TPriceLevel> m_levels;
    std::vector<TradeAllocation::TAutoAllocationData> m_proposals;
    TzubOrder* m_selected = nullptr;
    TFormatter m_formatter;
    int m_precision = 6;
    int m_avgPriceMode = 0;
    TNotifyHandle m_accountHandle, m_colourHandle;
};
