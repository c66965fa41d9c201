#pragma once

#include "ChangeNotifier.h"
#include "Formatter.h"
#include "FrameKx2Base.h"
#include "PendingSymbolNames.h"
#include "colList.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

class QMenu;
class QTimer;
class TFlyNodes;
class TKx2BaseFlyGridView;
class TsubItem;
class TzubTrade;

// The completed trades of one account in one grid, newest on top. The account workspace
// shows it on its "Clear Trade" tab and passes account selections to it; live changes of
// the order list are gathered in one open update and repainted at most every 5 seconds.
class TKx2ClearTradeView : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2ClearTradeView(QWidget* owner = nullptr);
    ~TKx2ClearTradeView() override;

    void Init();
    QString GetLayoutText();
    void SetLayoutText(const QString& text);
    // The account of a selection; one that differs only in letter case reloads nothing.
    void OnAccountSelection(const QString& account);
    // Repaints what the open update gathered (the timer's and the throttle's work).
    void RepaintGrid();

    bool FAutoAdjustCol = false;
    // On the workspace's tab a double-click on a trade opens "Clear Trade Info" on the
    // account and the trade's symbol.
    bool OpenDetailOnDoubleClick = false;
    void GridDblClick();
    QString Account() const { return FAccount; }
    TKx2BaseFlyGridView* Grid() const { return FGrid; }
    // The row of a trade number, nullptr when it is not listed.
    TFlyNodes* RowOf(const QString& tradeNo) const { return FRows.value(tradeNo); }
    bool RepaintPending() const { return FRepaintPending; }

protected:
    virtual void InitView();
    virtual void ApplyGridFonts();
    virtual void Reload();
    virtual void ClearRows();
    virtual bool IsTradeShown(TzubTrade* trade) const;
    virtual void OnClearOrder();

    void CreateGrid();
    void UpdateRow(TzubTrade* trade);
    // The shown columns of a key list (comma text of ClearTradeColumn keys).
    void SetColumnKeys(const QStringList& keys, bool withHiddenExtras);

    TcolList FColumns, FVisibleColumns;
    TFormatter FFormatter;
    int FPrecision = 6;
    int FAvgPriceMode = 0;
    QString FAccount;
    bool FChangeUIA = false;
    TKx2BaseFlyGridView* FGrid = nullptr;
    QMenu* pmMenu = nullptr;

private:
    void TradeListChanged(TObjectRef record);
    void Throttle();
    void SymbolDataArrived(const QString& symbol);
    QString CellText(TzubTrade* trade, int id);
    QString SymbolNameOf(const QString& symbol);
    void RemoveRow(const QString& tradeNo);
    void OpenUpdate();

    TPendingSymbolNames FSymbolNames{[this](const QString& s) { SymbolDataArrived(s); }};
    QTimer* FRefreshTimer = nullptr;
    QDateTime FLastRepaint;
    bool FRepaintPending = false;
    bool FUpdateOpen = false;
    QHash<QString, TFlyNodes*> FRows;
    TNotifyHandle m_changes, m_clearOrder, m_fonts;
};
