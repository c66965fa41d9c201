#pragma once

#include <functional>

#include "AmendmentModel.h"
#include "ChangeNotifier.h"
#include "OrderBookBaseView.h"
#include "OrderBookCellTexts.h"
#include "OrderCompare.h"
#include "rtTreeGrid.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QAction;
class QBoxLayout;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QTimer;
class QWidget;
namespace rt {
class ClockTimer;
class TTreeGrid;
}  // namespace rt
class TMultiFilterFrm;
class TTFilledShare;
struct TCustomColumnFormInfo;
class TOrderCompare;

// The row rules of the order book that its commands share with its rows.
namespace obk {
bool isChildOrder(const TzubOrder* o);
bool isParentWorkOrder(const TzubOrder* o);
bool hasPriceSortedChildren(const TzubOrder* o);
QList<TzubOrder*> childWorkOrders(const TzubOrder* o);
}  // namespace obk

// One row of the order book: a group, an order, an exchange order or a trade. The view
// owns its rows; there is no QObject per row, so a book of many thousand orders stays light.
class TOrderBookNode : public rt::TTreeGridNode {
public:
    enum Kind { nkGroup1, nkGroup2, nkOrder, nkExch, nkTrade };
    TOrderBookNode(Kind kind, const QString& caption, TOrderBookNode* parent)
        : NodeKind(kind), Caption(caption), Parent(parent) {}

    rt::TTreeGridNode* NodeParent() const override { return Parent; }
    int NodeCount() const override { return int(Children.size()); }
    rt::TTreeGridNode* NodeChild(int i) const override { return Children[size_t(i)].get(); }
    QString NodeText(int col) const override;
    void SetNodeText(int col, const QString& text) override;
    bool NodeExpanded() const override { return Expanded; }
    void SetNodeExpanded(bool e) override { Expanded = e; }
    bool NodeHidden() const override { return Hidden; }

    TOrderBookNode* AddChild(std::unique_ptr<TOrderBookNode> node, bool last);
    std::unique_ptr<TOrderBookNode> Take(TOrderBookNode* child);
    bool HasVisibleChild() const;
    TzubOrder* Order() const;

    // The kind and the record first, side by side: a sort reads them from every row.
    Kind NodeKind;
    bool Hidden = false;
    bool Expanded = true;
    TexchOrder* Record = nullptr;  // an order or an exchange order
    TzubTrade* Trade = nullptr;
    QString Caption;
    TOrderBookNode* Parent;
    std::vector<std::unique_ptr<TOrderBookNode>> Children;
    QStringList Cells;
};

// The grid and tree view of the order book: the session's orders as rows, grouped by user
// and account in a tree view, with their exchange orders and trades as child rows, coloured
// by status; the status boxes and the quick filter at the bottom; live changes folded into
// the rows and repainted at most once a second.
class TOrderBookFlyTreeView : public TOrderBookBaseView {
    Q_OBJECT
public:
    explicit TOrderBookFlyTreeView(QWidget* owner = nullptr, const QStringList& groupBy = {});
    ~TOrderBookFlyTreeView() override;

    void DisplayAll(TZUBOrderBaseList* orderList) override;
    void DisplayInactive(TZUBOrderBaseList* orderList);
    void RefreshAll() override;
    void UpdateOrder(TzubOrder* order) override;
    void UpdateExchangeOrder(TexchOrder* exchOrder) override;
    void UpdateTrade(TzubTrade* trade) override;
    void Refilter() override { RefreshView(); }
    virtual void RefreshView();
    void RefreshTick(int value = 0) override;
    void OrderChanged(TexchOrder* item) override;
    void OrderChanged(TzubTrade* trade) override;
    void ShowOrder(const QString& orderNo);
    void ShowMarkedStatus(TzubOrder* order, double qty, double avgPrice, int status);
    void EnsureLoaded();
    // Saves the rows as HTML (a name ending in ".HTM") or as CSV text, in UTF-8.
    bool PrintScreens(const QString& fileName);
    void ClearRows();

    void FillRow(TexchOrder* record, TOrderBookNode* node);
    // The record property behind each column, in the columns' order.
    const QStringList& CellProperties();
    // What this view's order rows' texts depend on besides the order.
    TOrderBookCellSettings CellSettings();
    // The REF_ID cell: with a reference marker (CLIENT APP Show_USER_REF) a basket order
    // shows what follows the marker in its reference.
    QString RefIdText(TzubOrder* order, const QString& text) const;
    QString FUserRefColumn;
    // The DR, CR and BOARD_LOT cells wait for their symbol's static data.
    void SymbolDataArrived(TsubItem* item, const QString& symbol) override;
    void StatDataChanged(TOrderStatData* record) override;
    void StatDataChanged(TAttrObject* accountItem) override;
    // Orders whose completed trades exceed their filled quantity ("** " cells).
    void ShowAllMarkedStatus() override;
    void OrderMarked(TexchOrder* order) override;
    void ExpandGroups() override;
    // A child order's change that its parent's row shows (its state, its free quantity).
    void ParentOrderChanged(TzubOrder* subOrder) override;
    void RefreshAccountNames(const QString& value = QString()) override;
    // A new order the user wants to see (Preference OBSelectionMode: "NEWORDER" every one,
    // "SELFORDER" his own) is selected and centred by the next refresh.
    QString FFocusOnNewOrder;
    bool ShouldFocusNewOrder(TzubOrder* order) const;
    TOrderBookNode* FocusNode() const { return FFocusNode; }
    // AE-Mode: the accounts whose names the rows asked for have loaded.
    void AccountInfoLoaded();
    // Orders priced by their symbol's own format (CLIENT APP SupportMultiPriceFormat)
    // redraw their prices when that format arrives.
    bool FMultiPriceFormat = true;
    void SymbolItemArrived(TsubItem* item, const QString& symbol) override;
    void RefreshSymbolRows(TsubItem* item, const QString& symbol);
    void RefreshQueueCells(TsubItem* item, const QString& symbol);
    void RefreshPriceCells(TOrderBookNode* node);
    // The row of an order or of a trade (the other one null) shows its prices anew.
    std::function<void(TzubOrder* order, TzubTrade* trade)> OnPriceCellsRefreshed;
    // The custom information the exchange remarks carry behind a bracketed tag
    // (CLIENT APP UpdateExchRemark: the tags, "0" any tag, "-1" none).
    void SetCustomInfoTags(const QString& text);
    QString GetCustomInfoText(TzubOrder* order);
    bool StripCustomInfoTag(const QString& remark, QString& text) const;
    int FCustomInfoMode = -1;
    QStringList FCustomInfoTags;
    // The ACKNOWLEDGE cell and the order's alert.
    void UpdateAcknowledgeCell(TzubOrder* order, TOrderBookNode* node);
    // Child rows: with ShowChildByParent a child follows its parent, unless its display
    // status is one of ShowChildByStatus or the filter is on an order number.
    bool FShowChildByParent = false;
    QStringList FShowChildByStatus;
    bool IsChildShownByStatus(TzubOrder* order);
    void FillRow(TzubTrade* trade, TOrderBookNode* node);
    QString GetStatusColorTag(TzubOrder* order) const;
    bool IsExchangeInView(TzubOrder* order) const;
    bool IsOrderVisible(TzubOrder* order);
    // The fill price of an order as its cells show it: empty without a fill.
    QString FillPriceText(TzubOrder* order);

    // Columns.
    void SetColNames(const QStringList& names);
    QStringList GetColNames() const { return FColumnOrder; }
    // The rows' cells stay in FColumnIds' order; FColumnOrder is the order shown, which the
    // user changes by dragging a title and a saved view restores.
    int IndexOfColumn(const QString& key) const { return FColumnIds.indexOf(key); }
    // The cell index of the rows that a shown column holds; -1 outside the columns.
    int CellIndexOfColumn(int column) const;
    virtual void ArrangeColumns(const QStringList& names);
    void OrderGridColumnMoved(int from, int to);
    // A plain click on the grid, told to whoever binds it (the container).
    void OrderGridClick(QObject* sender);
    std::function<void(QObject* sender)> OnGridClick;

    // Selection (the least of it: the interaction commands build on these).
    void SelectNode(TOrderBookNode* node);
    void MoveSelectionOff(TOrderBookNode* node);
    void ShowParentOrderLevel();
    QList<TzubOrder*> CollectSelection() const;

    // --- commands on the selection (OrderBookCommands.cpp) ---
    // Exactly one row selected; otherwise false, with a message when warn is set.
    bool CheckSingleSelection(bool warn);
    TOrderBookNode* FirstSelectedNode() const;
    TzubOrder* GetSelectedOrder();
    // The selected order rows, in row order (nothing selected: a message when warn is set).
    QList<TzubOrder*> CollectSelectedOrders(bool warn);
    // The view's shown order rows that pass its filter, children left out when asked.
    QList<TzubOrder*> CollectOrders(bool skipChildren);
    void ApproveBtnClick();
    void ConfBtnClick();
    void ActiveBtnClick();
    void InacBtnClick();
    void ChangeBtnClick();
    void ChangeQtyClick();
    void CancelBtnClick();
    void SplitBtnClick();
    void AllocateBtnClick();
    void RejeBtnClick();
    void ResetBtnClick();
    void CombineFMSOrderMenuClick();
    // The action buttons under the grid (Panel3), each running its handler above.
    QPushButton* ChangeBtn = nullptr;
    QPushButton* ApproveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* ConfBtn = nullptr;
    QPushButton* RejeBtn = nullptr;
    QPushButton* ActiveBtn = nullptr;
    QPushButton* ResetBtn = nullptr;
    QPushButton* InacBtn = nullptr;
    QPushButton* SplitBtn = nullptr;
    QPushButton* AllocateBtn = nullptr;
    QPushButton* BookUnBookBtn = nullptr;
    // The ten buttons that act on the selected order (BOOK/UNBOOK aside).
    QList<QPushButton*> ActionButtons() const;
    // A view whose book carries the action buttons hides its own (and the menu's
    // Activate and Inactivate); turned off it shows nothing again.
    void SetViewOnly(bool on);
    bool ViewOnly() const { return FViewOnly; }
    // While a template order is selected the action buttons are hidden; a clear flag
    // changes nothing.
    void HideActionButtons(bool hide);
    virtual void ApproveOrder() { ApproveBtnClick(); }
    virtual void ActivateOrder() { ActiveBtnClick(); }
    virtual void InactivateOrder() { InacBtnClick(); }
    virtual void RejectOrder() { RejeBtnClick(); }
    virtual void ResetOrder() { ResetBtnClick(); }
    virtual void CancelOrder();
    virtual void ChangePrice();
    virtual void ChangeQty();
    virtual void ConfirmOrder();
    virtual void CancelNReverseOrder();
    virtual void CancelNReplaceOrder();
    virtual void ChangePricePlus1S();
    virtual void ChangePriceMinus1S();
    // Cancel or change of an exchange order, or of a price-sorted parent: true when the
    // request was sent here and the plain command must not follow.
    bool RouteSpreadAction(bool cancel);
    // A fractional order may be changed only with the amendment dialogs and the right.
    bool CanChangeOrder(TzubOrder* order);
    void ReverseOrder();
    void VoidOrder();
    void AllocateSelected();
    void BookUnBook();
    void OrderWorkClick();
    QString GetDealer(TzubOrder* order) const;
    bool CanAcknowledge(TzubOrder* order) const;
    bool CanWorkOddLot(TzubOrder* order) const;
    double GetOddLotQty(TzubOrder* order) const;
    bool CanDoneForDay(TzubOrder* order) const;
    int GetPendingChangeKind(TzubOrder* order) const;
    static bool IsBooked(const TzubOrder* order);
    static bool IsDoneForDay(const TzubOrder* order);
    bool CanTradeMove(TzubOrder* order) const;
    bool CanTransferToTrader(TzubOrder* order) const;
    void TransferToTraderClick();
    bool IsTradeMoveSource(const QString& source) const;
    void SetTradeMoveSources(const QString& commaText);
    void SetTradeMoveTargets(const QString& commaText);
    void TradeMoveBtnClick();
    QStringList FTradeMoveSources;
    QString FTradeMoveTargetText;
    QStringList FTradeMoveTargets;
    bool FTradeMoveOtherAccount = false;
    bool FTradeMoveNonWork = false;
    bool FTradeMoveShortSellMix = false;
    // The user message and investor id; the value escaped for its field.
    void EdtMsgClick();
    bool SendUserMessage(TzubOrder* order, const QString& text);
    bool SendOrderAttribute(TzubOrder* order, const QString& name, const QString& value);
    void OrderEventHistClick();
    void ShowCommissionClick();
    void AcctSumClick();
    // The buy and sell totals of the shown orders in a window of their own ("STAT").
    TTFilledShare* ShowFilledShare();
    QPushButton* btnSTAT = nullptr;
    // "Search For What" on this view's rows.
    void OpenQuickSearch();
    void QuickSearch() { OpenQuickSearch(); }
    void SearchBtnClick() { OpenQuickSearch(); }
    QPushButton* SearchBtn = nullptr;
    // The column chooser for this view; the choice becomes the view's columns.
    void ShowCustomColumns();
    void CustomColumnsChosen(TCustomColumnFormInfo& result);
    QStringList ColumnIdsToCaptions(const QStringList& ids);
    QStringList CaptionsToColumnIds(const QStringList& captions);
    std::function<void(TOrderBookFlyTreeView* view)> OnColumnsChosen;
    // Asks for a file and saves the rows there (HTML or CSV by its name); nothing is opened.
    void itemPrintScrnClick();
    // The selected orders' trades as a CSV file the user names; true when written.
    bool PostTrades();

    // --- filtering by what is picked elsewhere (OrderBookOriginFilter.cpp) ---
    // Conditions RAccount=... and RSymbol=...: mode 1 takes the account, 2 the symbol, 3
    // both, 0 whichever is not empty. The view's own filter from before the first pick is
    // kept; a multi-filter of its own takes the picks among its conditions.
    void ApplyOriginFilter(const QStringList& conditions, int mode);
    // The filter from before the picks comes back; nothing before the first pick.
    void ReapplyOriginFilter();
    void SaveOriginFilter();
    void ResetOriginFilter();
    // The simple filter on one field; nothing when it holds that already.
    void SetAccountFilter(const QString& account);
    void SetSymbolFilter(const QString& symbol);

    // --- grid font (OrderBookGridInteraction.cpp) ---
    // The title font drawn as it is, whatever the grid's font.
    static QFont ownTitleFont(QFont title);
    // The grid's font, as the saved views keep it.
    QFont GetOBFont() const;
    // The grid takes the font's name, size and style; without CLIENT APP CustomFont the row
    // height and the column titles follow its size.
    void SetOBFont(const QFont& font);
    void SetFontSize(int size);
    // "Font": the font dialog on the grid font; a cancelled dialog changes nothing.
    void Font1Click();
    bool FCustomFont = false;
    bool FHeaderFontChange = false;  // CLIENT APP ChangeHeaderFont: titles in Courier
    // "Calculate Work Order" goes to whoever binds it; an empty handler keeps the one bound.
    void SetOnCalculateWork(std::function<void(QObject* sender, TzubOrder* order)> handler);
    void CalWorkClick();
    std::function<void(QObject* sender, TzubOrder* order)> OnCalculateWork;

    // --- grid interaction (OrderBookGridInteraction.cpp) ---
    void OrderGridGetNodeAttributes(TOrderBookNode* node, rt::TColor& back);
    void OrderGridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    void OrderGridCellClick(int column, int row);
    // The ticked orders of an action column's tick list; with childrenAfterParents a child
    // comes only when its parent is not listed.
    QList<TzubOrder*> CollectTickedOrders(const QString& actionColumn, bool childrenAfterParents);
    void ClearTicks(const QString& actionColumn);
    // The titles of the action columns in the scheme's button colours, of the tick and
    // ACKNOWLEDGE columns in its check colours, the ticks in its tick colour.
    void ColourActionColumns();
    void ToggleAcknowledge(TOrderBookNode* node, const QString& column);
    void SyncTickCell(QStringList& list, TOrderBookNode* node, const QString& column);
    bool IsAcknowledgeSource(const QString& source) const;
    // The completed fills of an order by symbol and price; lines counts the text's lines.
    QString BuildFillSummary(TzubOrder* order, int& lines);
    QString GetHintText(int x, int y, int& lines);
    void OrderGridMouseMove(QPoint pos);
    void HintTimerTick();
    void HideHint();
    void StopHint();
    QStringList GetColWidth() const;
    void SetColWidth(const QStringList& widths);
    void BindGridDblClick(const QString& setting);
    rt::TColor FCancelRejectBackground = 0, FBuyBackground = 0, FSellBackground = 0,
               FShortSellBackground = 0;
    bool FChildOrderBackground = false;
    // Ticked order numbers by tick column; rows are looked up when used, as a reload
    // replaces them.
    QStringList FCheckedCancel, FCheckedInactivate, FCheckedActivate, FCheckedReverse,
        FCheckedSpreadUp, FCheckedSpreadDown;
    QString FHintColumn;
    bool FViewActive = true;
    // Set by the book while the view, behind another tab of a shown window, waits for its
    // first fill: called once, when the view is first shown. Until then changes pass it by,
    // as that fill reads the list as it stands.
    std::function<void(TOrderBookFlyTreeView* view)> OnFirstShow;
    bool WaitsForFirstShow() const { return bool(OnFirstShow); }
    bool FShownOnce = false;
    int FDecimals = 3;
    QLabel* FHintWindow = nullptr;
    QTimer* FHintTimer = nullptr;
    QTimer* FHintHideTimer = nullptr;

    // The approval and custom-information items follow what the selected order allows
    // (only with ShowOrdActionBtnByStatus); a missing or hidden row allows nothing.
    void ApplyActionMask(const QString& orderNo, const QSet<int>& allowed);
    bool FActionBtnByStatus = false;

    // --- popup menu ---
    QMenu* PopupMenu1 = nullptr;
    QAction* MenuItem(const QString& name) const { return m_menuItems.value(name); }
    virtual void UpdatePopupMenu();
    void UpdateBulkCancelItem();
    void OrderGridSelectionChanged();
    // One selected row offers its approval history where it has one and the manual trade
    // routing where the order asks for it and the user may.
    void UpdateSelectedRowItems();
    void FocusAfterAction();
    int FBookUnBookMode = 0;  // 1 the book button offers BOOK, 2 UNBOOK
    bool FTradeMoveEnabled = false;
    bool FCompleteOpenEndEnabled = false;
    bool FEditMessageEnabled = false;
    bool FOrderEventHistoryEnabled = false;
    bool FBookUnBookEnabled = false;
    bool FShowCommission = false;
    bool FAmendmentHistoryEnabled = false;
    // Made when the history is enabled; freed with the view.
    std::unique_ptr<TAmendmentHistory> FAmendmentHistory;
    void EnableAmendmentHistory(bool on);
    void AmendmentHistoryClick();
    bool FBulkCustomInfo = false;
    bool FViewOnly = false;
    bool FCustomerGroupMode = false;
    bool FOrderRequestMode = false;
    bool FChangeNCancel = true;  // CLIENT APP ChangeNCancel not N: exchange rows take them
    bool FAmendmentDialogs = true;
    bool FRightClickSelect = false;
    QString FOrderHistoryURL;
    QString FFocusAfterAction;
    QStringList FOrvoExchanges;
    QStringList FAckSources;

    // --- sorting and tree levels ---
    void OrderGridTitleClick(int column);
    void SortByColumn(int column);
    // Orders in the clicked direction: "Ascend" puts the smaller values first.
    void SetMultiSortColumns(const QStringList& ids);
    // The Sort dialog over the view's columns; an OK with multiple sort on sorts at once.
    void ShowMultiSort();
    // The dialog's choice (captions as comma texts) taken as the view's multi-sort state.
    void MultiSortChosen(bool multiSort, bool ascending, const QString& sortCaptions,
                         const QString& shownCaptions);
    QStringList GetSortOrder() const;
    void SetSortOrder(const QStringList& lines);
    void ApplySort();
    // Moves a newly added order row among its siblings to where the book's current sort
    // puts it, after the rows that sort equal to it; the other rows keep their places.
    void InsertSorted(TOrderBookNode* node);
    // The fixed orders below an order row: its child work orders, its exchange orders (by
    // price or by time) and their trades (by time). Negative: the first row goes first.
    int CompareChildOrders(TOrderBookNode* a, TOrderBookNode* b);
    int CompareExchangeOrdersByTime(TOrderBookNode* a, TOrderBookNode* b) const;
    int CompareExchangeOrdersByPrice(TOrderBookNode* a, TOrderBookNode* b) const;
    int CompareTradesByTime(TOrderBookNode* a, TOrderBookNode* b) const;
    // Every order row's child rows in those orders.
    void SortChildRows();
    bool FChildrenByPrice = false;        // CLIENT APP ChildOrderSortByPrice
    bool FBuyChildrenDescending = false;  // CLIENT APP SortChildOrderByBS
    void ShowOrderLevel(const QString& orderNo = QString());
    void ShowExchangeLevel();
    void ShowTradeLevel();
    void ExpandToTrade(const QString& tradeNo);
    void ToggleSelectedNode();
    // The completed trades of the order (of its child work orders for a parent), by time;
    // equal times keep their order.
    QList<TzubTrade*> GetCompletedTrades(TzubOrder* order);
    // "Trade Details" of the selected order; false when it has no completed trade.
    bool ShowTradeDetails();
    void GotoRow(const QString& key, int kind);
    QPushButton* ShowParentOrderBtn = nullptr;
    QPushButton* ShowOrderBtn = nullptr;
    QPushButton* ShowExchBtn = nullptr;
    QPushButton* ShowTradeBtn = nullptr;
    QString FSortColumn = QStringLiteral("ORDER_NO");
    bool FSortAscending = false;
    int FSortColumnIndex = -1;
    int FSortKind = 1;
    bool FMultiSort = false;
    bool FMultiSortAscending = false;
    bool FColumnSortedByClick = false;
    bool FSortEnabled = true;
    bool FUseSavedSort = false;
    QStringList FMultiSortNames, FMultiShowNames, FMultiSortList;
    int FShowLevel = 0;

    // Status boxes and the quick filter.
    quint16 GetStatusMask();
    void FilterComp(QObject* sender = nullptr);
    void FilterQueu(QObject* sender = nullptr);
    void FilterAll(QObject* sender = nullptr);
    void FilterReje(QObject* sender = nullptr);
    void GoFilterBtnClick();
    void ClearAllFilterBtnClick();
    void ClearFilterExpression();
    void ClearFilter();
    void ShowFilterText();
    void ApplyFilterExpression(const QString& expression, const QString& op);
    void SetFilterText(const QString& text);
    void MoreBtnClick();
    // The editors of the filter bar: the scheme's active colours while focused, SYMBOL in
    // capitals (CLIENT APP capslock_amsprice), an A/C value's aliases resolved and a
    // SYMBOL value converted when the editor is left, which filters when the value changed.
    void FilterFieldNameChange();
    void FilterFieldValueClick();
    void FilterFieldValueExit();
    QString ResolveAccountFilter(const QString& value) const;
    void UpdateFilterValueCase();
    bool FCapsLockAmsPrice = false;
    bool FValueFocused = false;
    // ">" beside All: "Select all" and "Un-Select all".
    QPushButton* bAll = nullptr;
    QMenu* PopupMenu2 = nullptr;
    void Selectall1Click();
    void Un1Click();
    void SetApprovalBoxVisible(bool on);
    void SetDateFilter(bool on);
    bool FShowDateFilter = false;
    // Group rows follow their orders; the second-level groups of one value alone.
    void UpdateGroupVisibility();
    // For rows already in the grid: passes, and whether by itself.
    bool PassesFilter(TzubOrder* order, bool* byItself = nullptr);
    void RefilterChildren(TzubOrder* parent, bool recheck);
    // The order-source boxes of CLIENT APP SourceOptionsBox (at most four, each text once):
    // a tick adds the box's text to the sources the filter shows.
    void SourceBoxClick(QCheckBox* box);
    QList<QCheckBox*> FSourceBoxes;
    QList<QPair<QString, bool>> FSourceBoxStates;  // caption, ticked; in the boxes' order
    QStringList FSourceOptions;
    QString SourceFilter() const { return FSourceFilter; }

    TOrderBookNode* FindOrderNode(const QString& orderNo) const { return FOrderNodes.value(orderNo); }
    TOrderBookNode* FindExchangeNode(const QString& exchNo) const;
    // The keys the rows of an exchange order and of a trade are filed under: their numbers
    // in a book of one day; a book of many days adds the date.
    virtual QString ExchangeNodeKey(const TexchOrder* exchOrder) const;
    virtual QString TradeNodeKey(const TzubTrade* trade) const;
    TOrderBookNode* FindTradeNode(const QString& tradeNo) const;
    TOrderBookNode* RootNode() const { return m_root.get(); }
    rt::TTreeGrid* OrderGrid = nullptr;
    QCheckBox* StatusBox(const QString& name) const;
    QLabel* StatusLabel(const QString& name) const;
    QComboBox* FilterFieldName = nullptr;
    QComboBox* FilterFieldState = nullptr;
    QLineEdit* FilterFieldValue = nullptr;
    QPushButton* GoFilterBtn = nullptr;
    QPushButton* ClearAllFilterBtn = nullptr;
    QPushButton* MoreBtn = nullptr;
    QLabel* lbFilterText = nullptr;
    QCheckBox* cbAll = nullptr;
    rt::ClockTimer* FRefreshTimer = nullptr;
    bool RefreshPending() const { return FRefreshPending; }
    bool RefreshTimerRunning() const;
    int RefreshInterval() const;
    // Full repaints since the view was made (tests and benchmarks count them).
    int RepaintCount() const { return m_repaints; }
    // Shown by "More"; tests answer it without a modal loop.
    std::function<void(TMultiFilterFrm* dialog)> OnShowMultiFilter;

    QString FGroupProperty1, FGroupProperty2;
    QStringList FColumnIds;
    bool FAppendNewRows = false;
    int FBuyPadLength = 0, FSellPadLength = 0;
    bool FCompletedWhenFilled = false;
    bool FBetterPriceLabel = false;
    bool FExchangeDetail = true;
    bool FChildOrderMoreInfo = false;
    QHash<QString, QString> FStatusColors;  // colour names by status field (Pend, Buy, PC, ...)
    // The scheme of Preference Color: the grid's selection colours, then LoadColorScheme.
    void ApplyColorScheme();
    // The scheme's colours on the frame, its panels, the grid and the filter bar.
    void LoadColors() override;
    // The named scheme's status colours, row backgrounds, panel, grid and editor colours and
    // the dark and day styles' own lines; a loaded view redraws its rows when their colours
    // changed. Nothing for an empty name.
    void LoadColorScheme(const QString& scheme);
    QString FColorScheme;
    // The font style's fonts on the filter bar's buttons and editors, the grid and its titles.
    void ApplyControlFonts();

signals:
    void RowsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildFilterBar(QWidget* panel4);
    void buildSourceBoxes();
    void addFilterFields();
    void loadSourceBoxes();
    void loadProfile();
    void loadStatusColors(const QString& scheme);
    // Every column title in the title colour; the action and tick columns in theirs.
    void paintColumnTitles();
    bool m_schemeApplied = false;  // a scheme has coloured the controls
    rt::TColor m_selectedBack = rt::clHighlight;
    void InitOrderGrid();
    void BuildColumns();
    void fitColumns();
    void openUpdate();
    void statusBoxClick(QCheckBox* box);
    void setBoxes(const QStringList& ticked);
    void updateAllBox();
    void applyFilter();
    TOrderBookNode* addOrderRow(TzubOrder* order, TOrderBookNode* parent);
    void moveUnder(TOrderBookNode* node, TOrderBookNode* parent);
    bool listedByStatus(TzubOrder* child);
    void paintEditor(QWidget* editor, bool active);
    void setSimpleFilter(const QString& field, const QString& value);
    bool orderNumberFilter() const;
    bool dealerAdmits(TzubOrder* order);
    bool TrackChildState(TzubOrder* child);
    bool usesSymbolPriceFormat(const TzubOrder* order) const;
    void refreshRows(const std::function<bool(const TzubOrder*)>& rows, const QStringList& properties);
    QString oneCustomInfoText(TzubOrder* order);
    QString withCustomInfo(TzubOrder* order, const QString& remark);
    QSet<QString> FInactiveChildren, FUnmanagedChildren;
    TNotifyHandle m_accountsLoaded;
    TOrderBookNode* FFocusNode = nullptr;
    void AddExchangeOrderRows(TexchOrder* exch, TOrderBookNode* orderNode);
    void EnsureGroupNodes(TzubOrder* order);
    TOrderBookNode* FindGroupNode(TzubOrder* order) const;
    void ShowNodeAndAncestors(TOrderBookNode* node);
    void HideOrderNode(TOrderBookNode* node);
    void HideEmptyGroups(TOrderBookNode* node);
    void placeOrder(TzubOrder* order);
    void ApplyOrderChange(TzubOrder* order);
    void ApplyOrderChangeAllNodes(TzubOrder* order);
    TzubOrder* parentOf(TzubOrder* child) const;
    void sortChildren(TOrderBookNode* node);
    void sortTradeRows(TOrderBookNode* exchNode);
    void throttle();
    void refreshSelectedRow(TOrderBookNode* node);
    void followSortColumn(const QStringList& before);
    void RefreshTimerTick();
    void WMNCPaint();
    QString padSide(int side, const QString& text) const;
    QString cellText(TexchOrder* record, const QString& property);
    // The cell as the record's fields give it, unreadable figures aside.
    QString plainCellText(TexchOrder* record, const QString& property);
    // One cell of an order or exchange-order row as the row fill writes it.
    QString rowCell(TexchOrder* record, TzubOrder* order, TzubOrder* sideOrder, const QString& tag,
                    const QString& column, const QString& property);
    // What each column's cell is to the row fill, by its property.
    enum : quint16 {
        ckKept = 0x01,         // this view's own state, left as it is
        ckAck = 0x02,          // the acknowledgement, empty on other rows than orders
        ckOwn = 0x04,          // formatted by each view from its own records
        ckAccountName = 0x08,  // formatting it notes the account as seen
        ckBoardLot = 0x10,     // formatting it waits for the symbol's static data
        ckAvailable = 0x20,    // a child's free quantity, shown on its parent's row
        ckQueue = 0x40,        // a spread's queue waits for its price format
        ckRemark = 0x80,       // custom information shown on the parent's row
        ckPriceFormat = 0x100, // waits for the symbol's own price format where it has one
    };
    static quint16 cellKind(const QString& property);
    QStringList m_cellPropertiesFor, m_cellColumns, m_cellProperties;
    QHash<QString, QString> m_cellColorsFor, m_cellColors;
    QVector<quint16> m_cellKinds;
    bool m_rowTakenWhole = true;  // no column keeps this view's state
    void buildPopupMenu();
    void buildLevelButtons(QWidget* panel5);
    void buildActionButtons(QWidget* panel3);
    static void fitButtonToText(QPushButton* button);
    void loadCommandSettings();
    void send(TzubOrder* order, int code);
    void sendList(const QStringList& numbers, int code);
    bool singleOrder(TzubOrder*& order);
    void forEachCompletedTrade(TzubOrder* order, const std::function<void(TzubTrade*)>& take);
    // 0 by the sort column's cell texts, 1 by the sort column, 2 by the multi-sort list.
    void sortRows(int kind);
    void sortByKeys(std::vector<std::unique_ptr<TOrderBookNode>>& children, const QVector<TOrderSortKey>& keys,
                    bool ascending,
                    std::vector<int>& order);
    void keepCurrentRow(const std::function<void()>& change);
    int compareByKey(TzubOrder* a, TzubOrder* b, const TOrderSortKey& key);
    QHash<QString, QAction*> m_menuItems;
    // The sort properties looked up once a sort run, not once a comparison.
    TOrderSortKey m_sortKey;
    QVector<TOrderSortKey> m_multiKeys;
    void initGridInteraction();
    QStringList* tickList(const QString& actionColumn, QString* tickColumn = nullptr);
    QPoint m_hintPos;
    int m_hintRow = 0;

    std::unique_ptr<TOrderBookNode> m_root;
    std::unique_ptr<TOrderCompare> m_compare;
    QHash<QString, TOrderBookNode*> FOrderNodes;
    QHash<QString, TOrderBookNode*> FExchangeNodes;  // "EXCH - " + number
    QHash<QString, TOrderBookNode*> FTradeNodes;     // "TRADE - " + number
    QHash<QString, TOrderBookNode*> FGroupNodes1, FGroupNodes2;
    QList<QPair<QString, TzubOrder*>> FPendingOrders;
    QList<QPair<QString, TexchOrder*>> FPendingExchangeOrders;
    QList<QPair<QString, TzubTrade*>> FPendingTrades;
    QHash<QString, TzubOrder*> FOrphanChildren;
    QStringList FOrphanOrder;
    TZUBOrderBaseList* m_list = nullptr;
    // A full load appends every row and puts the ones meant to go first in front once,
    // at the end: inserting each at the front of its parent's rows is quadratic.
    bool m_collectingRows = false;
    QSet<const TOrderBookNode*> m_frontRows;
    QSet<TOrderBookNode*> m_frontParents;
    void placeCollectedRows();
    bool FGridReady = false;
    bool m_updateOpen = false;
    bool FRefreshPending = false;
    qint64 FLastRefresh = 0;
    bool FFilterReady = false;
    bool FUpdatingBoxes = false;
    QStringList FFilterFieldIds;
    QString FFilterField, FFilterValue, FFilterOperator;
    quint16 FStatusMask = 0;
    QString FSourceFilter;
    QList<QPair<QString, QPair<QCheckBox*, QLabel*>>> m_boxes;  // name, box, label
    QWidget* m_panel4 = nullptr;
    // The bottom bar and its filter bar's two parts: the status boxes, then the filter fields,
    // side by side while the bar has room for them, one above the other when it has not.
    QWidget* m_panel1 = nullptr;
    QBoxLayout* m_filterRow = nullptr;
    QHBoxLayout* m_statusBoxes = nullptr;
    QHBoxLayout* m_filterFields = nullptr;
    void fitFilterBar();
    QHash<QString, quint16> m_boxBits;
    int m_repaints = 0;
    int m_refreshSetting = 20;
    bool m_holdRebuild = false;
    bool FHasOriginFilter = false;
    QString FOriginFilterText;  // the filter control's text form when saved
};
