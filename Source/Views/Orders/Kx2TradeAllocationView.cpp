/*
 * Lets a dealer split the fills of a combined order among its client orders. CreateView builds two
 * grids: the upper one holds combined orders with their trades, and selecting a row there runs
 * SelectCombinedOrder, which loads the clients into the lower grid and, if CanAllocate agrees,
 * adds proposed shares per price level. The proposed quantities can be edited in the cells, and
 * the Allocation button reads them back, checks them and sends one work order per row. Order and
 * trade events update the same rows through OnOrderListChange. Both grids share the maps from row
 * to order and from row to trade, so each refresh takes out just its own grid's rows before the
 * nodes are deleted.
 */
#include "Kx2TradeAllocationView.h"
#include "DealerOrderViews.h"
#include "MarketViewSupport.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "EntrySettings.h"
#include "FlyNodes.h"
#include "FmsOrderModel.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderUtils.h"
#include "OrderActionControl.h"
#include "RecordServices.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "exchOrder.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "rtTreeGrid.h"
#include "zubContainers.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Registers a factory during static initialisation, before any code here is called. The factory
// runs the constructor alone, so a frame made this way has no grids; those come from CreateView.
struct RegisterTradeAllocation {
    RegisterTradeAllocation() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2TradeAllocationFrm); });
    }
} registerTradeAllocation;

// Ids for columns tied to no plain field number. The same values serve as column attributes in
// BuildColumns and as case labels in the cell text functions, so both places must agree.
constexpr int kCxl = 6002, kAcknowledge = 6004, kAllocateQty = 6001;
// Besides being the row's caption, this text is the mark by which ClearProposals finds proposal
// rows. Received trades start with "TRADE - ", so the two kinds cannot be mixed up.
const QString kProposalCaption = QStringLiteral("Allocation Trade");

QString taText(const char* text) {
    return DealerOrderViews::Text(text);
}

// Tests one bit of flags3; the cast to unsigned keeps the mask free of sign effects.
bool isCombined(const TzubOrder* o) {
    return quint32(o->flags3) & 0x10u;
}

// Zero and negative quantities read "N/A", while 12500 reads "12,500". The result is more than
// display: the allocation check and the send step parse quantities back out of these cells.
QString qtyText(double qty) {
    return qty > 0 ? rt::FormatFloat(QStringLiteral("#,##0"), qty) : QStringLiteral("N/A");
}

// Calls fn for every trade of the exchange orders of an order.
template <typename F>
void forEachTrade(const TzubOrder* order, F fn) {
    // Either list may be null, for an order without exchange orders or an exchange order without
    // trades. The loop conditions test the pointer first, so such an order simply yields nothing.
    const TElHashList* exchs = order->exchOrderList();
    for (int e = 0; exchs && e < exchs->Count(); ++e) {
        const auto* exch = static_cast<TexchOrder*>(exchs->GetByIndex(e));
        const TElHashList* trades = exch ? exch->tradeList() : nullptr;
        for (int t = 0; trades && t < trades->Count(); ++t)
            if (auto* trade = static_cast<TzubTrade*>(trades->GetByIndex(t)))
                fn(trade);
    }
}

// Statuses in which a client order takes no further part in an allocation; CanAllocate refuses
// when each client has one of them.
bool isFinished(int status) {
    return status == 3 || status == 4 || status == 7 || status == -1;
}

}  // namespace

// Only names the frame. Columns, widgets, grids and listeners are added by CreateView, so code
// reaching a bare frame must not expect them.
TKx2TradeAllocationFrm::TKx2TradeAllocationFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2TradeAllocationFrm"));
}

TKx2TradeAllocationFrm::~TKx2TradeAllocationFrm() {
    // OrderGrid is set only when the form was built, and only then was the frame put on the alert
    // channel. A bare frame therefore has nothing to take back, and the hub is tested because it
    // may not exist.
    if (OrderGrid)
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->FireChannelizedEvent(kx2cid::REMOVEALLOCATEALERTHANDLE, this);
}

int TKx2TradeAllocationFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 14 : 24;
}

QString TKx2TradeAllocationFrm::GetMenuCaption() const {
    return taText("Trade Allocation");
}

// Hidden without a session as well as without the entitlement, so the frame is not offered before
// the session model exists.
bool TKx2TradeAllocationFrm::GetIsVisible() const {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QStringLiteral("AllocateOrder"));
}

// One catalogue feeds both grids, which keeps captions and widths equal. Its order matters:
// CreateView picks columns by index, so ORDER_NO must stay first, and in the allocation list, once
// CXL and ACKNOWLEDGE are left out, Allocate_Qty must stay at index 3 (ORDER_NO 0, Account 1,
// Symbol 2).
void TKx2TradeAllocationFrm::BuildColumns() {
    struct Column {
        int id;
        const char* caption;
        int width;
        TColStyle style;
        int alignment;
    };
    const Column catalogue[] = {
        {6, "ORDER_NO", 130, csNormal, 1},     {10, "Account", 100, csNormal, 1},
        {0, "Symbol", 60, csNormal, 1},        {kCxl, "CXL", 50, csButton, 2},
        {kAcknowledge, "ACKNOWLEDGE", 110, csCheckBox, 2},
        {kAllocateQty, "Allocate_Qty", 100, csNormal, 0},
        {4, "Qty", 75, csNormal, 0},           {3, "Price", 75, csNormal, 0},
        {11, "Side", 40, csNormal, 1},         {8, "TRADE_NO", 100, csNormal, 1},
        {5, "Status", 50, csNormal, 1},        {13, "USER", 70, csNormal, 1},
        {74, "USER_REF", 90, csNormal, 1},     {33, "Time", 50, csNormal, 1},
        {7, "EXCH_NO", 100, csNormal, 1},
    };
    const auto fill = [&](TcolList& all, TcolList& shown, bool orderGrid) {
        all.clear();
        for (const Column& c : catalogue) {
            // The order grid drops Allocate_Qty, as quantities are only handed out below; the
            // allocation grid drops the cancel button and the acknowledge box, which act on
            // combined orders.
            if (orderGrid ? c.id == kAllocateQty : (c.id == kCxl || c.id == kAcknowledge))
                continue;
            PColinfo info = all.AddColumn(c.id, taText(c.caption), c.alignment, c.width, -1,
                                          c.style);
            (void)info;
        }
        // BrokerID can be chosen but is not shown at first.
        shown.Assign(all);
        all.AddColumn(45, taText("BrokerID"), 1, 75, -1, csNormal);
    };
    fill(m_orderColumns, m_orderShown, true);
    fill(m_allocColumns, m_allocShown, false);
}

void TKx2TradeAllocationFrm::BuildForm() {
    resize(940, 450);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    DealerOrderViews::AccountBar bar;
    // The bar gets a callback and not a copy of the account, so it sees the value m_account has
    // when it asks.
    layout->addWidget(DealerOrderViews::BuildAccountBar(this, bar, [this] { return m_account; }));
    lblAcct = bar.label;
    edtAccount = bar.edit;
    cbShowAll = bar.showAll;

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    OrderGrid = DealerOrderViews::AddGridPanel(Splitter1, "Panel2", lblOrderInfo,
                                             taText("Order Information"));
    OrderGrid->setObjectName(QStringLiteral("OrderGrid"));
    AllocateGrid = DealerOrderViews::AddGridPanel(Splitter1, "Panel3", Label1,
                                                taText("Allocation Information"),
                                                &lblAllocatedQtyInfo);
    AllocateGrid->setObjectName(QStringLiteral("AllocateGrid"));
    layout->addWidget(Splitter1, 1);

    auto* panel8 = new QWidget(this);
    panel8->setObjectName(QStringLiteral("Panel8"));
    auto* bottom = new QHBoxLayout(panel8);
    bottom->setContentsMargins(8, 4, 8, 4);
    btnAdjustQty = new QPushButton(taText("Adjust Qty"), panel8);
    btnAdjustQty->setObjectName(QStringLiteral("btnAdjustQty"));
    // The pressed state itself is the adjust mode: the cell editor opens only while the button is
    // down, and btnAllocationClick refuses to send until it is up again.
    btnAdjustQty->setCheckable(true);
    btnAllocation = new QPushButton(taText("Allocation"), panel8);
    btnAllocation->setObjectName(QStringLiteral("btnAllocation"));
    bottom->addStretch();
    bottom->addWidget(btnAdjustQty);
    bottom->addWidget(btnAllocation);
    layout->addWidget(panel8);

    connect(btnAdjustQty, &QPushButton::clicked, this, [this] { btnAdjustQtyClick(); });
    connect(btnAllocation, &QPushButton::clicked, this, [this] { btnAllocationClick(); });
    // These handlers hang on clicked, which Qt emits for user clicks but not for setChecked. Code
    // that changes a check state must call the handler itself, as SetParams and SetButtons do.
    connect(cbShowAll, &QCheckBox::clicked, this, [this] { cbShowAllClick(); });
}

namespace {

// The Allocate_Qty cell of the allocation grid: a line editor while "Adjust Qty" is down.
class TAllocateQtyCell : public rt::TTreeGridCellHandler {
public:
    explicit TAllocateQtyCell(TKx2TradeAllocationFrm* view) : m_view(view) {}
    bool PaintCell(QPainter&, const rt::TTreeGridCell&) override { return false; }
    bool EditOnClick(const rt::TTreeGridCell&) const override { return true; }
    // Returning null leaves the cell read-only. An editor needs the adjust mode and a node with
    // both a parent and a grandparent, so client rows, which sit directly under the root, are
    // refused and their child rows accepted.
    QWidget* CreateEditor(rt::TTreeGrid* grid, const rt::TTreeGridCell& cell) override {
        if (!m_view->btnAdjustQty->isChecked() || !cell.node || !cell.node->NodeParent() ||
            !cell.node->NodeParent()->NodeParent())
            return nullptr;
        auto* edit = new QLineEdit(grid->viewport());
        edit->setObjectName(QStringLiteral("AllocateQtyEdit"));
        edit->setFrame(false);
        // "N/A" stands for no quantity, so the editor opens blank; leaving the text in would fail
        // the digits check on commit.
        edit->setText(cell.text == QLatin1String("N/A") ? QString() : cell.text);
        edit->selectAll();
        return edit;
    }
    // A cancelled edit is dropped here. An accepted one goes to the view, which validates the text
    // and writes the cell.
    void EditorDone(rt::TTreeGrid*, QWidget* editor, const rt::TTreeGridCell& cell,
                    bool accept) override {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (accept && edit && cell.node)
            m_view->OnAllocateQtyEdited(static_cast<TFlyNodes*>(cell.node), kAllocateQty,
                                        edit->text());
    }

private:
    TKx2TradeAllocationFrm* m_view;
};

}  // namespace

// Builds a complete view, and the order counts. The price preferences are read before any row is
// written, columns exist before the grids take their lists, and the account is set before the
// first RefreshOrderGrid, which shows no order for an empty account unless all are shown.
TKx2TradeAllocationFrm* TKx2TradeAllocationFrm::CreateView() {
    auto* view = new TKx2TradeAllocationFrm;
    view->m_precision = EntrySettings::preferenceInt(QStringLiteral("defaultprecision"), 6);
    view->m_avgPriceMode = EntrySettings::preferenceInt(QStringLiteral("AvgPriceMode"), 0);
    view->BuildColumns();
    view->BuildForm();
    DealerOrderViews::SetUpGrids(view, {view->OrderGrid, view->AllocateGrid});
    view->OrderGrid->ReservedColumn = view->m_orderColumns.getColInfo(0)->showLabel;
    // Index 0 is ORDER_NO and index 3 is Allocate_Qty in the allocation list as BuildColumns
    // leaves it. Inserting a catalogue entry ahead of them changes which column is reserved.
    view->AllocateGrid->ReservedColumn = view->m_allocColumns.getColInfo(0)->showLabel +
                                         u',' + view->m_allocColumns.getColInfo(3)->showLabel;
    // The grids are handed the addresses of the view's own lists, so these lists must stay in
    // place while the grids use them.
    view->OrderGrid->SetColumnLists(&view->m_orderColumns, &view->m_orderShown);
    view->AllocateGrid->SetColumnLists(&view->m_allocColumns, &view->m_allocShown);
    view->OrderGrid->SetDataGridStructColAttr(6);
    view->AllocateGrid->SetDataGridStructColAttr(6);
    // Looks the column up by id because its position follows the current column layout. A negative
    // index means it is not in the current list, and then there is no cell to equip.
    const auto setQtyHandler = [view] {
        const int col = view->AllocateGrid->CurColList.indexOf(QString::number(kAllocateQty));
        if (col >= 0)
            view->AllocateGrid->DataGrid->Column(col).Handler =
                std::make_shared<TAllocateQtyCell>(view);
    };
    setQtyHandler();
    // A new column layout loses the match between cells and columns, as WriteRow stores cells by
    // position. The editor is attached again at the column's new place and the selected order is
    // reloaded to rewrite the lower rows.
    view->AllocateGrid->OnAfterCustomColumn = [view, setQtyHandler](QObject*) {
        setQtyHandler();
        view->SelectCombinedOrder(static_cast<TFlyNodes*>(view->OrderGrid->DataGrid->Selected()));
    };
    view->OrderGrid->OnAfterCustomColumn = [view](QObject*) { view->RefreshOrderGrid(); };
    view->OrderGrid->DataGrid->OnSelectionChange = [view] {
        view->SelectCombinedOrder(static_cast<TFlyNodes*>(view->OrderGrid->DataGrid->Selected()));
    };
    // A click or an arrow key moves the current row without changing the selection.
    view->OrderGrid->DataGrid->OnSelectCell = [view](int, int row, bool& canSelect) {
        rt::TTreeGrid* grid = view->OrderGrid->DataGrid;
        // Moving within the current row is ignored. Reloading there would rebuild the proposals
        // and throw away quantities already typed in.
        if (canSelect && row != grid->Row())
            view->SelectCombinedOrder(static_cast<TFlyNodes*>(grid->GetNodeAtRow(row)));
    };
    view->OrderGrid->OnGridButtonClick = [view](TFlyNodes* node, const Tcolinfo& column) {
        TzubOrder* order = view->m_rowOrders.value(node);
        // Trade rows have no entry in m_rowOrders, so the lookup gives null for them and a cancel
        // can only start from a combined order's row.
        if (column.attr == kCxl && order)
            if (TOrderActionControl* service = TOrderActionControl::GetInstance())
                service->ExecuteOrderAction(view, order, 7);
    };
    // Both stay off until SelectCombinedOrder finds an order that CanAllocate accepts.
    view->btnAdjustQty->setEnabled(false);
    view->btnAllocation->setEnabled(false);

    view->m_account = TGlobalSelection::GetInstance().getValue(10);
    view->edtAccount->setText(view->m_account);
    DealerOrderViews::Listen(view, kx2cid::ADDALLOCATEALERTHANDLE,
                             {[view] { view->OnAccountSelection(); },
                              [view](TObjectRef e) { view->OnOrderListChange(e); },
                              [view] { view->ColorUpdate(); }},
                             view->m_accountHandle, view->m_colourHandle);
    // The first fill comes last because it needs the columns, the account and the grid callbacks
    // set above.
    view->RefreshOrderGrid();
    view->ColorUpdate();
    return view;
}

// Opens the view at a given order. Without an order number in the parameters the view is left as
// it is.
void TKx2TradeAllocationFrm::SetParams(const QStringList& params) {
    const QString orderNo = DealerOrderViews::OrderNumParam(params);
    if (orderNo.isEmpty())
        return;
    // All accounts are shown first, since the order may belong to an account other than the chosen
    // one and would then have no row. setChecked does not emit clicked, hence the direct call to
    // the handler.
    cbShowAll->setChecked(true);
    cbShowAllClick();
    // No row is found for an order that is not combined or belongs to another user; the selection
    // then stays unchanged.
    if (TFlyNodes* row = m_orderRows.value(orderNo)) {
        OrderGrid->DataGrid->ClearSelection();
        OrderGrid->DataGrid->SetNodeSelected(row, true);
        SelectCombinedOrder(row);
    }
}

// The lower grid is emptied before the upper one is rebuilt, because its clients belong to a
// combined order that may no longer be listed.
void TKx2TradeAllocationFrm::cbShowAllClick() {
    m_showAll = cbShowAll->isChecked();
    edtAccount->setEnabled(!m_showAll);
    ClearAllocationGrid();
    RefreshOrderGrid();
}

// Decides which orders get a top row. Whatever the account choice, an order must be an FMS order,
// combined and entered by the logged-in user; showing all lifts only the account condition.
bool TKx2TradeAllocationFrm::IsShownCombinedOrder(const TzubOrder* order) const {
    if (!order || !DealerOrderViews::IsFmsOrder(order) || !isCombined(order) || order->user != DealerOrderViews::LoggedUser())
        return false;
    if (m_showAll)
        return true;
    // Without this test an empty choice would equal an empty MasterAccount and let in orders of
    // accounts that have no master.
    if (m_account.isEmpty())
        return false;
    if (order->account.compare(m_account, Qt::CaseInsensitive) == 0)
        return true;
    // An account the model does not know is not counted as under the chosen master.
    TAccountModel* accounts = TAccountModel::GetInstance();
    const TAccount* account = accounts ? accounts->GetAccount(order->account) : nullptr;
    return account && account->MasterAccount.compare(m_account, Qt::CaseInsensitive) == 0;
}

// Picks the work orders whose trades belong under a listed combined order; basketId holds the
// number of the order they were made for. The user is not tested here, since WriteTradeRow drops a
// trade whose parent has no row.
bool TKx2TradeAllocationFrm::IsWorkOrderOfShown(const TzubOrder* order) const {
    if (!order || order->basketId().isEmpty())
        return false;
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    const TzubOrder* named = list ? list->getOrderByOrderNum(order->basketId()) : nullptr;
    return named && isCombined(named) &&
           (m_showAll || named->account.compare(m_account, Qt::CaseInsensitive) == 0);
}

// The gate for proposals and for both buttons. It needs a filled combined order, at least one
// client, no client with quantity already worked out, and at least one client not yet finished.
bool TKx2TradeAllocationFrm::CanAllocate(const TzubOrder* combined) const {
    if (!combined)
        return false;
    // Status 3 is enough alone, while 4 and -1 count only with a fill. For example, status 4 with
    // fillQty 0 is refused, and with fillQty 500 it passes, since those 500 still have to be given
    // out.
    if (!(combined->status == 3 ||
          ((combined->status == 4 || combined->status == -1) && combined->fillQty > 0)))
        return false;
    TFmsOrderModel* model = TFmsOrderModel::GetInstance();
    const TFmsChildOrders* clients = model ? model->GetChildOrders(combined) : nullptr;
    if (!clients || clients->Count() == 0)
        return false;
    // Starts true and turns false at the first open client. Clients with statuses 3 and 7 leave it
    // true and the order is refused; if one of them has status 0 instead, it turns false and
    // allocation is allowed.
    bool allFinished = true;
    for (const TzubOrder* client : clients->Orders()) {
        // A client that already filled or has quantity queued would be given twice.
        if (client->GetWorkOrderOutQty() > 0)
            return false;
        allFinished = allFinished && isFinished(client->status);
    }
    return !allFinished;
}

// Maps a column id to text for combined and client orders alike. An id without a case gives an
// empty cell, as TRADE_NO (8) does on an order row.
QString TKx2TradeAllocationFrm::OrderCellText(const TzubOrder* order, int attr) const {
    switch (attr) {
        case 0: return order->symbol;
        case 3:
            return TFormatter::FormatAvgPrice(m_avgPriceMode, m_precision, order->side == 0,
                                              order->price);
        case 4: return TFormatter::FormatFloatAligned(order->qty).trimmed();
        case 5: return order->statusMessage();
        case 6: return order->zubOrderNo;
        case 7: return order->orderNo;
        case 10: return order->account;
        case 11: return order->GetBuySellText();
        case 13: return order->user;
        case 33: return order->orderTime;
        case 45: return order->destination();
        case 74: return order->userRef;
        case kAllocateQty: return qtyText(order->tag1105(0));
        case kAcknowledge:
            // The sense is inverted: the box reads "True" when the bit is clear and "False" when
            // it is set.
            return (quint32(order->flags1) & 0x40000u) ? QStringLiteral("False")
                                                        : QStringLiteral("True");
        default: return {};
    }
}

// The trade counterpart of OrderCellText, using the same ids so that both kinds of row fit one
// column list. Order-only columns such as Side and USER stay blank.
QString TKx2TradeAllocationFrm::TradeCellText(const TzubTrade* trade, int attr) const {
    switch (attr) {
        case 0: return trade->symbol;
        case 3:
            return TFormatter::FormatAvgPrice(m_avgPriceMode, m_precision, trade->side == 0,
                                              trade->fillPrice);
        case 4: return TFormatter::FormatFloatAligned(trade->fillQty).trimmed();
        case 5: return trade->statusMessage();
        case 7: return trade->exchNo;
        case 8: return trade->tradeNo;
        case 10: return trade->account;
        // A received trade puts its fill in Allocate_Qty as well as in Qty, so code that sums the
        // Allocate_Qty column of a client counts it together with the proposals.
        case kAllocateQty: return qtyText(trade->fillQty);
        default: return {};
    }
}

void TKx2TradeAllocationFrm::WriteRow(TKx2BaseFlyGridView* grid, TFlyNodes* row,
                                      const std::function<QString(int attr)>& text) {
    // The structure column (ORDER_NO) is the row's caption; every other column a cell.
    QStringList cells;
    // Starts at 1 because column 0 is the caption, so column n lands in cell n-1. The whole row is
    // replaced, and text typed into a cell is lost when its row is written again.
    for (int c = 1; c < grid->CurColList.getCount(); ++c)
        cells << text(grid->CurColList.getColInfo(c)->attr);
    row->SetCells(cells);
}

// The reverse of WriteRow: column 0 gives the caption and column n gives cell n-1. With
// Allocate_Qty at column 3 it reads cell 2. A missing row, an unlisted column or a short cell list
// gives an empty string.
QString TKx2TradeAllocationFrm::CellText(TKx2BaseFlyGridView* grid, const TFlyNodes* row,
                                         int attr) const {
    const int col = grid->CurColList.indexOf(QString::number(attr));
    if (!row || col < 0)
        return {};
    return col == 0 ? row->GetText() : row->Cells().value(col - 1);
}

// Adds the row on first sight of the order number and afterwards only rewrites its cells, so trade
// rows below it and the selection survive an update. Both maps must be filled together: one finds
// the row by number, the other the order by row.
TFlyNodes* TKx2TradeAllocationFrm::WriteOrderRow(TzubOrder* order) {
    TFlyNodes* row = m_orderRows.value(order->zubOrderNo);
    if (!row) {
        row = OrderGrid->Nodes()->AddNode(order->zubOrderNo);
        row->SetIndex(0);
        m_orderRows.insert(order->zubOrderNo, row);
        m_rowOrders.insert(row, order);
        OrderGrid->SetNodeRecord(row, order);
    }
    WriteRow(OrderGrid, row, [&](int attr) { return UnescapeFieldText(OrderCellText(order, attr)); });
    // Fired on each write, for a new row and for an update alike.
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        hub->FireChannelizedEvent(kx2cid::ALLOCATEALERTORDER, order);
    return row;
}

// Follows a trade to its row in steps: its exchNo finds the exchange order, that one's zubOrderNo
// finds the work order, and the work order's basketId names the combined or client order. The map
// passed in decides which grid is searched; a break at any step gives null.
TFlyNodes* TKx2TradeAllocationFrm::FindRowOfParent(const QHash<QString, TFlyNodes*>& parents,
                                                   const TzubTrade* trade) const {
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    const TexchOrder* exch = list ? list->getExchOrder(trade->exchNo) : nullptr;
    const TzubOrder* work = exch ? list->getOrderByOrderNum(exch->zubOrderNo) : nullptr;
    return work && !work->basketId().isEmpty() ? parents.value(work->basketId()) : nullptr;
}

// Serves both grids, the caller passing the maps that belong to the grid. The parent's row must
// already exist, otherwise the trade is skipped.
void TKx2TradeAllocationFrm::WriteTradeRow(TKx2BaseFlyGridView* grid,
                                           QHash<QString, TFlyNodes*>& parents,
                                           QHash<QString, TFlyNodes*>& trades, TzubTrade* trade) {
    TFlyNodes* parent = FindRowOfParent(parents, trade);
    if (!parent)
        return;
    // Keyed by trade number, so a trade reported twice updates its row and does not add a second
    // one.
    TFlyNodes* row = trades.value(trade->tradeNo);
    if (!row) {
        row = parent->AddNode(QStringLiteral("TRADE - ") + trade->tradeNo);
        trades.insert(trade->tradeNo, row);
        m_rowTrades.insert(row, trade);
        grid->SetNodeRecord(row, trade);
    }
    WriteRow(grid, row, [&](int attr) { return TradeCellText(trade, attr); });
}

// Rebuilds the upper grid from the order list. Callers that change what is listed empty the lower
// grid first.
void TKx2TradeAllocationFrm::RefreshOrderGrid() {
    TFlyNodes* nodes = OrderGrid->Nodes();
    nodes->BeginUpdate();
    // m_rowOrders also holds the client rows of the other grid, so it cannot just be cleared. The
    // entries go before the nodes do, because a node created later could reuse an old address and
    // be taken for the wrong order.
    for (auto it = m_orderRows.cbegin(); it != m_orderRows.cend(); ++it)
        m_rowOrders.remove(it.value());
    for (auto it = m_tradeRows.cbegin(); it != m_tradeRows.cend(); ++it)
        m_rowTrades.remove(it.value());
    m_orderRows.clear();
    m_tradeRows.clear();
    nodes->Clear();
    // Work orders are put aside in the first pass, as one may stand in the list ahead of the
    // combined order it names. By the second loop each listed order has its row and the trades can
    // find their parent.
    QList<TzubOrder*> works;
    if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance())
        for (int i = 0; i < list->getOrderCount(); ++i) {
            TzubOrder* order = list->getOrderByIndex(i);
            if (IsShownCombinedOrder(order))
                WriteOrderRow(order);
            else if (IsWorkOrderOfShown(order))
                works << order;
        }
    for (TzubOrder* work : std::as_const(works))
        forEachTrade(work, [&](TzubTrade* t) { WriteTradeRow(OrderGrid, m_orderRows, m_tradeRows, t); });
    nodes->EndUpdate();
    if (OrderGrid->NeedSort)
        OrderGrid->SortGrid();
    OrderGrid->AutoFitColumns();
    OrderGrid->DataGrid->NodesChanged();
}

// A trade row stands for the order above it, so selecting either loads the same clients.
TzubOrder* TKx2TradeAllocationFrm::CombinedOrderOfRow(TFlyNodes* row) const {
    if (!row)
        return nullptr;
    if (m_rowTrades.contains(row))
        row = row->GetParentNode();
    return m_rowOrders.value(row);
}

// Removes just the lower grid's rows from the shared maps, for the same reason as in
// RefreshOrderGrid, and forgets the shares, since these are keyed by rows about to be deleted.
void TKx2TradeAllocationFrm::ClearAllocationGrid() {
    AllocateGrid->Nodes()->BeginUpdate();
    for (auto it = m_clientRows.cbegin(); it != m_clientRows.cend(); ++it)
        m_rowOrders.remove(it.value());
    for (auto it = m_allocTradeRows.cbegin(); it != m_allocTradeRows.cend(); ++it)
        m_rowTrades.remove(it.value());
    m_clientRows.clear();
    m_allocTradeRows.clear();
    m_rowShares.clear();
    m_clientOrder.clear();
    AllocateGrid->Nodes()->Clear();
    AllocateGrid->Nodes()->EndUpdate();
    AllocateGrid->DataGrid->NodesChanged();
}

// Leaves the adjust mode each time, even when allocation stays allowed. setChecked does not emit
// clicked, so the handler is called to bring caption and row selection back in step.
void TKx2TradeAllocationFrm::SetButtons(bool allowed) {
    btnAdjustQty->setEnabled(allowed);
    btnAllocation->setEnabled(allowed);
    btnAdjustQty->setChecked(false);
    btnAdjustQtyClick();
}

// Loads the lower grid for a row of the upper one. A null row changes nothing, so the clients on
// show stay. Price levels, clients and proposals are all rebuilt, which discards any edited
// quantities.
void TKx2TradeAllocationFrm::SelectCombinedOrder(TFlyNodes* row) {
    if (!row)
        return;
    TzubOrder* combined = CombinedOrderOfRow(row);
    m_selected = combined;
    if (!combined)
        return;
    TFmsOrderModel* model = TFmsOrderModel::GetInstance();
    const TFmsChildOrders* clients = model ? model->GetChildOrders(combined) : nullptr;
    // Levels come from the trade rows under the order's row and not from the order itself, so the
    // upper grid must be filled before this runs.
    m_levels.clear();
    if (TFlyNodes* orderRow = m_orderRows.value(combined->zubOrderNo))
        for (int i = 0; i < orderRow->GetCount(); ++i)
            if (const TzubTrade* trade = m_rowTrades.value(orderRow->GetNode(i)))
                TradeAllocation::AddPriceLevel(
                    m_levels, {trade->tradeNo, trade->symbol, int(trade->side),
                               (long double)trade->fillPrice, double(trade->fillQty)});
    const bool allowed = CanAllocate(combined);
    SetButtons(allowed);
    ClearAllocationGrid();
    if (clients && clients->Count() > 0)
        LoadClientOrders(*clients);
    // Old proposals are dropped even when allocation is refused, so none remain from the order
    // selected before.
    m_proposals.clear();
    if (allowed) {
        // Follows m_clientOrder, which LoadClientOrders has just sorted, so the clients reach
        // AutoAllocate in that sequence.
        std::vector<TradeAllocation::TClientOrder> list;
        for (const QString& no : std::as_const(m_clientOrder))
            if (const TzubOrder* c = m_rowOrders.value(m_clientRows.value(no)))
                list.push_back({no, double(c->qty), c->status, true});
        m_proposals = TradeAllocation::AutoAllocate(
            m_levels, list, double(combined->qty),
            [this](const QString& symbol) { return LotSizeOf(symbol); });
        ShowProposals();
    }
}

// Returns a lot size of at least 1. Field 24 reading " 400 " gives 400; an unknown symbol, text
// that is no number, zero or a negative value all give 1.
int TKx2TradeAllocationFrm::LotSizeOf(const QString& symbol) const {
    const TRecordServices::SymbolItem item = TRecordServices::Instance().symbolOf(symbol);
    int lot = 0;
    if (item.item && rt::TryStrToInt(item.item->getValue(24).trimmed(), lot) && lot > 0)
        return lot;
    return 1;
}

// Expects an emptied grid. Rows appear in the model's sequence, while m_clientOrder keeps the
// sorted one used for proposing, checking and sending.
void TKx2TradeAllocationFrm::LoadClientOrders(const TFmsChildOrders& clients) {
    TFlyNodes* nodes = AllocateGrid->Nodes();
    nodes->BeginUpdate();
    std::vector<TradeAllocation::TClientOrder> order;
    for (TzubOrder* client : clients.Orders()) {
        TFlyNodes* row = m_clientRows.value(client->zubOrderNo);
        if (!row) {
            row = nodes->AddNode(client->zubOrderNo);
            row->SetIndex(0);
            m_clientRows.insert(client->zubOrderNo, row);
            m_rowOrders.insert(row, client);
            AllocateGrid->SetNodeRecord(row, client);
        }
        WriteRow(AllocateGrid, row, [&](int attr) { return OrderCellText(client, attr); });
        order.push_back({client->zubOrderNo, double(client->qty), client->status, true});
    }
    TradeAllocation::SortClientOrders(order);
    m_clientOrder.clear();
    for (const auto& c : order)
        m_clientOrder << c.orderNo;
    // Fills the clients already received from earlier allocations.
    if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance())
        for (int i = 0; i < list->getOrderCount(); ++i) {
            TzubOrder* work = list->getOrderByIndex(i);
            // In this grid the parent is a client: a work order counts when its basketId is the
            // number of a client row. Rows for all clients exist by now, so each trade can be
            // placed.
            if (work && !work->basketId().isEmpty() && m_clientRows.contains(work->basketId()))
                forEachTrade(work, [&](TzubTrade* t) {
                    WriteTradeRow(AllocateGrid, m_clientRows, m_allocTradeRows, t);
                });
        }
    nodes->EndUpdate();
    AllocateGrid->DataGrid->NodesChanged();
}

// Adds one row per proposed share under its client. Runs after LoadClientOrders, which supplies
// the client rows, and skips clients without one.
void TKx2TradeAllocationFrm::ShowProposals() {
    TFlyNodes* nodes = AllocateGrid->Nodes();
    nodes->BeginUpdate();
    for (const TradeAllocation::TAutoAllocationData& data : m_proposals) {
        TFlyNodes* client = m_clientRows.value(data.orderNo);
        if (!client)
            continue;
        for (const TradeAllocation::TShare& share : data.shares) {
            TFlyNodes* row = client->AddNode(kProposalCaption);
            // The share is kept by row because the cell shows only a formatted price; the check
            // and the send step take the exact price from here.
            m_rowShares.insert(row, share);
            // A level outside the list gives a blank symbol and is not used as an index: with two
            // levels, 0 and 1 are valid, while -1 and 2 give null.
            const TradeAllocation::TPriceLevel* level =
                share.level >= 0 && share.level < int(m_levels.size()) ? &m_levels[share.level]
                                                                       : nullptr;
            WriteRow(AllocateGrid, row, [&](int attr) -> QString {
                switch (attr) {
                    case 0: return level ? level->symbol : QString();
                    case 3:
                        return TFormatter::FormatAvgPrice(m_avgPriceMode, m_precision,
                                                          share.side == 0, double(share.price));
                    case 4: return TFormatter::FormatFloatAligned(share.qty).trimmed();
                    // Starts equal to Qty. Later edits touch only this cell, so Qty keeps showing
                    // what was proposed.
                    case kAllocateQty: return qtyText(share.qty);
                    default: return {};
                }
            });
        }
    }
    nodes->EndUpdate();
    AllocateGrid->AutoFitColumns();
    AllocateGrid->DataGrid->NodesChanged();
}

void TKx2TradeAllocationFrm::ClearProposals() {
    // Counts down because deleting a child shifts those after it; going up would skip the next
    // row. The share entry goes first, while the row pointer is still valid. Rows of received
    // trades stay.
    for (TFlyNodes* client : std::as_const(m_clientRows))
        for (int i = client->GetCount() - 1; i >= 0; --i) {
            TFlyNodes* row = client->GetNode(i);
            if (row->GetText() == kProposalCaption) {
                m_rowShares.remove(row);
                client->DeleteItem(row);
            }
        }
    AllocateGrid->DataGrid->NodesChanged();
}

// Null for a row that is no proposal, which is how callers tell it from a received trade. The
// pointer refers into m_rowShares and must not be kept across a change to that map.
const TradeAllocation::TShare* TKx2TradeAllocationFrm::ShareOf(const TFlyNodes* row) const {
    auto it = m_rowShares.constFind(row);
    return it == m_rowShares.cend() ? nullptr : &it.value();
}

// Row selection is switched off while adjusting so that a single cell can be reached, and switched
// on again afterwards.
void TKx2TradeAllocationFrm::btnAdjustQtyClick() {
    const bool down = btnAdjustQty->isChecked();
    btnAdjustQty->setText(taText(down ? "Comp Adjust" : "Adjust Qty"));
    AllocateGrid->DataGrid->SetRowSelect(!down);
}

// Validates an edited quantity and writes it to the cell, the only place it is kept: the stored
// share retains its proposed quantity, so sending must read the grid.
void TKx2TradeAllocationFrm::OnAllocateQtyEdited(TFlyNodes* row, int attr, const QString& text) {
    if (attr != kAllocateQty || !row)
        return;
    const int col = AllocateGrid->CurColList.indexOf(QString::number(kAllocateQty));
    // Covers both an unlisted column and column 0, which is the caption and has no cell of its
    // own.
    if (col <= 0)
        return;
    QStringList cells = row->Cells();
    // Makes sure cell col-1 exists: for column 3 the list is padded to three entries, so index 2
    // can be written.
    while (cells.size() < col)
        cells << QString();
    if (m_rowOrders.contains(row)) {
        cells[col - 1] = QStringLiteral("N/A");
    } else {
        const QString trimmed = text.trimmed();
        // Accepts digits and commas, so "1,200" passes, while "1.5" and "-3" bring the warning.
        // Empty text also matches and raises no message.
        static const QRegularExpression digits(QStringLiteral("^[0-9,]*$"));
        if (digits.match(trimmed).hasMatch()) {
            cells[col - 1] = rt::FormatFloat(QStringLiteral("#,##0.######"),
                                             TFormatter::ParseQuantity(trimmed));
        } else {
            KX2MessageDlg(taText("The trade quantity should be integer!"), rt::mtWarning,
                          rt::mbOK, 0);
            // A rejected entry becomes 0, which btnAllocationClick skips, so bad input never goes
            // out as an order.
            cells[col - 1] = QStringLiteral("0");
        }
    }
    row->SetCells(cells);
    AllocateGrid->DataGrid->NodesChanged();
}

// Collects the quantities as the grid shows them, edits included, and has them compared with the
// clients' order sizes and the price levels. An empty string means the allocation may go ahead;
// otherwise it is the translated message.
QString TKx2TradeAllocationFrm::CheckAllocation() const {
    std::vector<TradeAllocation::TClientRows> clients;
    for (const QString& no : m_clientOrder) {
        TFlyNodes* client = m_clientRows.value(no);
        const TzubOrder* order = m_rowOrders.value(client);
        if (!client || !order)
            continue;
        TradeAllocation::TClientRows rows;
        rows.orderQty = order->qty;
        for (int i = 0; i < client->GetCount(); ++i) {
            TFlyNodes* child = client->GetNode(i);
            const double qty = TFormatter::ParseQuantity(
                CellText(AllocateGrid, child, kAllocateQty));
            // The price comes from the share or the trade behind the row, since the Price cell is
            // formatted to a set precision and may not match a level exactly.
            double price = 0;
            if (const TradeAllocation::TShare* share = ShareOf(child))
                price = double(share->price);
            else if (const TzubTrade* trade = m_rowTrades.value(child))
                price = trade->fillPrice;
            rows.rows.push_back({qty, price});
        }
        clients.push_back(rows);
    }
    const QString error = TradeAllocation::CheckAllocation(clients, m_levels);
    return error.isEmpty() ? error : taText(error.toLatin1().constData());
}

// Turns the lower grid into commands once the adjustment is finished, the check has passed and the
// user has agreed. Nothing is sent before the last of these.
void TKx2TradeAllocationFrm::btnAllocationClick() {
    if (btnAdjustQty->isChecked()) {
        KX2MessageDlg(taText("You must complete the adjustment of the order quantity first!"),
                      rt::mtConfirmation, rt::mbOK, 0);
        return;
    }
    const QString error = CheckAllocation();
    if (!error.isEmpty()) {
        KX2MessageDlg(error, rt::mtConfirmation, rt::mbOK, 0);
        return;
    }
    if (KX2MessageDlg(taText("Are you sure want to allocate trade?"), rt::mtConfirmation,
                      rt::mbYesNo, 0) != rt::mrYes)
        return;
    TOrderActionControl* service = TOrderActionControl::GetInstance();
    if (!service)
        return;
    for (const QString& no : std::as_const(m_clientOrder)) {
        TFlyNodes* client = m_clientRows.value(no);
        TzubOrder* order = m_rowOrders.value(client);
        if (!client || !order)
            continue;
        // A local copy, so that the changed exchange, price and quantity do not reach the client
        // order held by the model. It is reused for each row of the client, with price and
        // quantity set anew.
        TzubOrder work;
        work.assign(*order);
        work.exchange = QStringLiteral("ORVO");
        double total = 0;
        bool sent = false;
        for (int i = 0; i < client->GetCount(); ++i) {
            TFlyNodes* child = client->GetNode(i);
            const double qty =
                TFormatter::ParseQuantity(CellText(AllocateGrid, child, kAllocateQty));
            // A zero row sends nothing and leaves sent as it was, so a client whose rows are all
            // zero goes to the cancel branch below.
            if (qty == 0)
                continue;
            if (const TradeAllocation::TShare* share = ShareOf(child))
                work.price = double(share->price);
            else if (const TzubTrade* trade = m_rowTrades.value(child))
                work.price = trade->fillPrice;
            work.qty = qty;
            // Set before the call on purpose: it records that quantity was meant for this client,
            // so a refused command does not get the client order cancelled.
            sent = true;
            // A command the service refuses (its own message) still leaves the loop going,
            // but the quantity it did not send is not counted as given.
            if (service->WorkOrder(this, &work))
                total += qty;
        }
        // A client given nothing is cancelled; one given less than its order has the amount
        // recorded. With an order of 1000 and rows of 300 and 400 the total is 700, and
        // AllocationQty is sent as "700"; had the 400 been refused, it would be "300". A fully
        // served client needs neither.
        if (!sent) {
            service->CancelOrder(this, order);
        } else if (total < order->qty) {
            TzubOrder change;
            change.assign(*order);
            change.setSysRefName(QStringLiteral("AllocationQty"));
            change.setSysRefValue(rt::FormatFloat(QStringLiteral("##0"), total));
            service->ChangeOrderAttr(this, &change);
        }
    }
    // The proposals are used up. Trades resulting from the commands arrive through
    // OnOrderListChange and get rows of their own.
    ClearProposals();
}

// A changed account matters only while the list is filtered by account. Both grids are then
// redone, the lower one first, as in cbShowAllClick.
void TKx2TradeAllocationFrm::OnAccountSelection() {
    if (m_showAll)
        return;
    if (!DealerOrderViews::TakeSelectedAccount(m_account, edtAccount))
        return;
    ClearAllocationGrid();
    RefreshOrderGrid();
}

// Handles one changed record, which is either an order or a trade. It updates rows in place and
// does not rebuild the upper grid, so the selection is kept.
void TKx2TradeAllocationFrm::OnOrderListChange(TObjectRef record) {
    TFlyNodes* current = static_cast<TFlyNodes*>(OrderGrid->DataGrid->Selected());
    if (TzubOrder* order = record.as<TzubOrder>()) {
        if (IsShownCombinedOrder(order)) {
            WriteOrderRow(order);
            OrderGrid->DataGrid->NodesChanged();
            // Recalculates the clients and proposals only for the order now selected, and only if
            // it can be allocated; changes to other orders leave the lower grid and any edits
            // alone.
            if (current && CombinedOrderOfRow(current) == order && CanAllocate(order))
                SelectCombinedOrder(current);
            return;
        }
        // A change to a client can open or close allocation for its combined order, so the gate is
        // asked again. If closed, the proposals go; if open, the selection is reloaded and they
        // are worked out afresh.
        if (TFlyNodes* row = m_clientRows.value(order->zubOrderNo)) {
            WriteRow(AllocateGrid, row, [&](int attr) { return OrderCellText(order, attr); });
            TFmsOrderModel* model = TFmsOrderModel::GetInstance();
            const bool allowed = model && CanAllocate(model->GetParentOrder(order));
            SetButtons(allowed);
            if (!allowed)
                ClearProposals();
            else
                SelectCombinedOrder(current);
        }
        return;
    }
    if (TzubTrade* trade = record.as<TzubTrade>()) {
        // The same trade lookup is run against each grid's parents: under a combined order the
        // trade is a fill to be given out, under a client it is a fill already given.
        if (FindRowOfParent(m_orderRows, trade)) {
            WriteTradeRow(OrderGrid, m_orderRows, m_tradeRows, trade);
            OrderGrid->DataGrid->NodesChanged();
        } else if (FindRowOfParent(m_clientRows, trade)) {
            // The client now has a real fill, so proposals worked out before it no longer hold and
            // are removed before the trade's row is added.
            ClearProposals();
            WriteTradeRow(AllocateGrid, m_clientRows, m_allocTradeRows, trade);
            AllocateGrid->DataGrid->NodesChanged();
        }
    }
}

// Needs the widgets of BuildForm; CreateView calls it once, and later calls come from the colour
// listener.
void TKx2TradeAllocationFrm::ColorUpdate() {
    DealerOrderViews::ApplyColours(this, {lblAcct, lblOrderInfo, Label1, lblAllocatedQtyInfo},
                                   {lblAcct, edtAccount, cbShowAll}, {OrderGrid, AllocateGrid});
}
