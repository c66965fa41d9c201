#pragma once

#include "ChangeNotifier.h"
#include "Formatter.h"
#include "FrameKx2Base.h"
#include "PendingSymbolNames.h"
#include "colList.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <functional>

class QAction;
class QCheckBox;
class QMenu;
class QSplitter;
class QTimer;
class TFlyNodes;
class TKx2BaseFlyGridView;
class TzubOrder;
class TzubTrade;
namespace Fennick {
class TeButton;
}

// The compact order book of one account on the account workspace's "Order" tab: its
// working orders above, its trades below, an action bar and two menus that send order
// actions through the order action service, and a CSV export of the trades. Live changes
// of the order list go into one open update per grid, repainted at most once per
// OBRefreshInterval. Only the workspace makes it, and passes it the account.
class TKx2QuickOrderBookView : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2QuickOrderBookView(QWidget* owner = nullptr);
    ~TKx2QuickOrderBookView() override;

    QString GetLayoutText();
    void SetLayoutText(const QString& text);
    // The workspace's account; one that differs only in letter case reloads nothing.
    void OnAccountSelection(const QString& account);
    virtual void Reload();

    // Handlers, named as the controls' events.
    void bCancelClick();
    void bActClick();
    void bInacClick();
    void bCancelAllClick();
    void bActAllClick();
    void bInacAllClick();
    void pmChangeClick();
    void pmCancelClick();
    void pmActivateClick();
    void pmInactivateClick();
    void Report1Click();
    void OrderReport1Click();
    void PriceAlert1Click();
    void CopyAllTrade1Click();
    void ShowAllordersClick();
    void ShowAllTrades1Click();
    void FilterOrders() {}
    // Closes the open updates when a change waited for the interval (the timer's work).
    void RefreshTimerTick();
    void RepaintGrids();
    // Writes the trade grid as CSV; false when the file could not be written.
    bool WriteTradeCsv(const QString& path);

    QString Account() const { return FAccount; }
    TKx2BaseFlyGridView* OrderGrid() const { return FOrderGrid; }
    TKx2BaseFlyGridView* TradeGrid() const { return FTradeGrid; }
    TFlyNodes* OrderRow(const QString& orderNo) const { return FOrderRows.value(orderNo); }
    TFlyNodes* TradeRow(const QString& tradeNo) const { return FTradeRows.value(tradeNo); }
    bool RepaintPending() const { return FRepaintPending; }
    int RefreshInterval() const { return FRefreshInterval; }
    const TcolList& OrderVisibleColumns() const { return FOrderVisibleColumns; }
    const TcolList& TradeVisibleColumns() const { return FTradeVisibleColumns; }
    const TcolList& OrderColumns() const { return FOrderColumns; }

    // Where the actions go; bound to the order action service when the view is made.
    std::function<void(QObject* sender, const QString& orderNo, int action)> FOnOrderAction;
    std::function<void(QObject* sender, const QStringList& orderNos, int action)> FOnOrdersAction;

    QWidget* pButtons = nullptr;
    Fennick::TeButton *bCancel = nullptr, *bAct = nullptr, *bInac = nullptr,
                      *bCancelAll = nullptr, *bActAll = nullptr, *bInacAll = nullptr;
    QWidget* pFilter = nullptr;
    QCheckBox *cbComp = nullptr, *cbReje = nullptr, *cbCanc = nullptr, *cbConf = nullptr,
              *cbPend = nullptr, *cbQueu = nullptr, *cbInac = nullptr, *cbPart = nullptr;
    QWidget* pOrderInfo = nullptr;
    QWidget* pOrders = nullptr;
    QSplitter* sOrderInfo = nullptr;
    QWidget* pTrades = nullptr;
    QMenu* pmOrders = nullptr;
    QAction *pmChange = nullptr, *pmCancel = nullptr, *pmActivate = nullptr,
            *pmInactivate = nullptr, *Report1 = nullptr, *PriceAlert1 = nullptr,
            *ShowAllOrders1 = nullptr;
    QMenu* pmTrades = nullptr;
    QAction *OrderReport1 = nullptr, *CopyAllTrade1 = nullptr, *ShowAllTrades1 = nullptr;

private:
    void BuildForm();
    void LoadSettings();
    void SetOrderColumnKeys(const QStringList& keys);
    void SetTradeColumnKeys(const QStringList& keys);
    void CreateGrids();
    void HideActionsByEntitlement();
    void OnColorUpdate();
    void OnFontUpdate();
    void OrderListChanged(TObjectRef record);
    void ReloadOrders();
    void ReloadTrades();
    bool IsAccountRecord(const TzubOrder* order) const;
    bool IsAccountRecord(const TzubTrade* trade) const;
    bool IsOrderShown(const TzubOrder* order) const;
    bool IsTradeShown(const TzubTrade* trade) const;
    void UpdateOrderRow(TzubOrder* order);
    void UpdateTradeRow(TzubTrade* trade);
    // The row of a record in one of the two grids, under its key: made on top when it has
    // none; freed, and none given, when the record is no longer shown.
    TFlyNodes* PlaceRow(TKx2BaseFlyGridView* grid, QHash<QString, TFlyNodes*>& rows,
                        QHash<const TFlyNodes*, QString>& keys, const QString& key,
                        TObjectRef record, bool shown);
    // A row's texts, one a shown column, from the column's id.
    static void FillRow(TFlyNodes* node, const TcolList& shown,
                        const std::function<QString(int id)>& cellText);
    QString OrderCellText(TzubOrder* order, int id);
    QString TradeCellText(TzubTrade* trade, int id);
    QString OrderNoOfTrade(const TzubTrade* trade) const;
    TzubOrder* OrderOfTrade(const TzubTrade* trade) const;
    QString SymbolNameOf(const QString& symbol);
    void SymbolDataArrived(const QString& symbol);
    void OpenOrderUpdate();
    void OpenTradeUpdate();
    void Throttle();
    void MoveRowToSortPosition(TKx2BaseFlyGridView* grid, TFlyNodes* row);
    void UpdateActionButtons();
    void GridNodeChange();
    // The orders of the selected rows of the order grid, in row order.
    QList<TzubOrder*> SelectedOrders() const;
    TzubOrder* SingleSelectedOrder() const;
    TzubTrade* SingleSelectedTrade() const;
    void SingleAction(int action);
    void ListAction(QObject* sender, const QList<TzubOrder*>& orders, int action);
    void MenuAction(QObject* sender, int single, int list);
    void AllAction(QObject* sender, int action);
    void OpenOrderReport(const QString& orderNo);
    void ApplyGridLayout(TKx2BaseFlyGridView* grid, const QString& text, bool orders);
    void OrderBookPrefChanged();

    TKx2BaseFlyGridView* FOrderGrid = nullptr;
    TKx2BaseFlyGridView* FTradeGrid = nullptr;
    QHash<QString, TFlyNodes*> FOrderRows, FTradeRows;
    QHash<const TFlyNodes*, QString> FOrderOfRow, FTradeOfRow;
    TPendingSymbolNames FSymbolNames{[this](const QString& s) { SymbolDataArrived(s); }};
    QTimer* FRefreshTimer = nullptr;
    bool FRepaintPending = false;
    QDateTime FLastRepaint;
    int FRefreshInterval = 200;
    bool FOpenEndShowComp = false, FSortRealTime = false, FShowAllOrders = false,
         FShowAllTrades = false;
    TcolList FOrderColumns, FTradeColumns, FOrderVisibleColumns, FTradeVisibleColumns;
    QString FAccount;
    int FPrecision = 6, FAvgPriceMode = 0;
    TFormatter FFormatter;
    bool FActionBtnByStatus = false, FAutoAdjustCol = false, FChangeUIA = false;
    bool FCalAvgPriceByUI = true;
    bool FOrderUpdateOpen = false, FTradeUpdateOpen = false;
    TNotifyHandle m_changes, m_clearOrder, m_reload, m_colors, m_fonts, m_obPref;
};
