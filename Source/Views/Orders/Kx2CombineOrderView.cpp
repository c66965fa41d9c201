/*
 * Lets a dealer tick several orders of one symbol, side and price in the upper grid, previews
 * their sum as a single order in the lower grid and places it. RefreshOrderGrid and
 * OnOrderListChange fill the upper grid with the orders that IsCandidateOrder accepts. TogglePick
 * asks CanAddToCombine before it adds to the pick, and ShowCombinedOrder rebuilds the preview from
 * it. btnCombineClick places the sum, then LinkChildOrders ties the picked orders to it. The pick
 * lives in m_pick, which keeps the sequence, and m_picked, which finds the order; both must change
 * together, as must the row maps m_orderRows and m_rowOrders.
 */
#include "Kx2CombineOrderView.h"
#include "EntryRefusal.h"
#include "DealerOrderViews.h"
#include "MarketViewSupport.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "Alerter.h"
#include "EntrySettings.h"
#include "FlyNodes.h"
#include "FmsOrderModel.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderUtils.h"
#include "Kx2Utils.h"
#include "OrderActionControl.h"
#include "RecordServices.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "rtTreeGrid.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

namespace {

struct RegisterCombineOrder {
    // The factory runs the bare constructor, which builds neither form nor grids; those come from
    // CreateView.
    RegisterCombineOrder() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2CombineOrderFrm); });
    }
} registerCombineOrder;

// Column ids for cells that are no plain order field. They share one id space with the order
// fields in kCatalogue, so they must not collide with those.
constexpr int kPick = 6000, kCxl = 6001, kAcknowledge = 6002;
// The check box cells hold these texts, and TogglePick and OnGridMouseDown read them back as
// state, so writing and comparing must use the same constants.
const QString kTrue = QStringLiteral("True"), kFalse = QStringLiteral("False");

QString coText(const char* text) {
    return DealerOrderViews::Text(text);
}

// Finished, rejected, queued or otherwise past the point where it can be placed again.
bool isUncombinable(const TzubOrder* o) {
    // Status 1 is refused only while some quantity is queued; with a CalculateQueuQty() of 0 the
    // order can still be picked. A status not listed here, such as 6, passes.
    switch (o->status) {
        case 3: case 4: case -1: case 7: case 14: case 9: case 2: return true;
        case 1: return o->CalculateQueuQty() > 0;
        default: return false;
    }
}

const TAccount* accountOf(const QString& id) {
    TAccountModel* accounts = TAccountModel::GetInstance();
    return accounts ? accounts->GetAccount(id) : nullptr;
}

// The master of an account: itself for a master (role 10), its master for a sub-account
// (role 1), none otherwise.
QString masterOf(const QString& id) {
    // An unknown account gives an empty text as well, which makes SameMasterAccount compare the
    // account ids themselves.
    const TAccount* account = accountOf(id);
    if (!account)
        return {};
    if (account->RoleType == 10)
        return account->AccountID;
    if (account->RoleType == 1)
        return account->MasterAccount;
    return {};
}

// One entry of the column catalogue: caption is the heading and goes through coText when the
// column is added, while keyword is the word by which a preference names the column.
struct Column {
    int id;
    const char* caption;
    const char* keyword;
    int width;
    TColStyle style;
    int alignment;
};
// The sequence here is also the default column sequence of the order grid. The pick column stands
// first, and WriteRow relies on that when it starts at column 1.
const Column kCatalogue[] = {
    {kPick, "#", "#", 30, csCheckBox, 2},
    {6, "ORDER_NO", "ORDER_NO", 130, csNormal, 1},
    {10, "Account", "ACCOUNT", 100, csNormal, 1},
    {0, "Symbol", "SYMBOL", 60, csNormal, 1},
    {kCxl, "CXL", "CXL", 50, csButton, 2},
    {kAcknowledge, "ACKNOWLEDGE", "ACKNOWLEDGE", 110, csCheckBox, 2},
    {16, "BQTY", "BQty", 75, csNormal, 0},
    {19, "SQTY", "SQty", 75, csNormal, 0},
    {11, "Side", "SIDE", 40, csNormal, 1},
    {3, "Price", "PRICE", 75, csNormal, 0},
    {5, "Status", "STATUS", 50, csNormal, 1},
    {13, "USER", "USER", 70, csNormal, 1},
    {74, "USER_REF", "REF_ID", 90, csNormal, 1},
    {33, "Time", "Time", 50, csNormal, 1},
    {45, "BrokerID", "BROKERID", 75, csNormal, 1},
};

// The callers that pass a fixed id dereference the result at once, so each such id must stay in
// kCatalogue.
const Column* columnOf(int id) {
    for (const Column& c : kCatalogue)
        if (c.id == id)
            return &c;
    return nullptr;
}

void addColumn(TcolList& list, const Column& c) {
    list.AddColumn(c.id, coText(c.caption), c.alignment, c.width, -1, c.style);
}

// A catalogue from the keywords of a preference; the whole catalogue is then shown.
bool columnsFromPreference(const QString& key, bool orderGrid, TcolList& all, TcolList& shown) {
    // An empty preference returns false with both lists untouched, and BuildColumns then sets up
    // the defaults. For the order grid, "symbol, PRICE,symbol" gives #, Symbol, Price and
    // ORDER_NO: case and blanks are ignored, the repeated word is dropped and the order number is
    // appended.
    const QString text = EntrySettings::clientApp(key).trimmed();
    if (text.isEmpty())
        return false;
    all.clear();
    if (orderGrid)
        addColumn(all, *columnOf(kPick));
    for (const QString& word : text.split(u',', Qt::SkipEmptyParts)) {
        for (const Column& c : kCatalogue) {
            // The pick column cannot be named by a preference; the order grid already has it in
            // front and the combine grid has none.
            if (c.id == kPick || word.trimmed().compare(QLatin1String(c.keyword),
                                                        Qt::CaseInsensitive) != 0)
                continue;
            // Cancelling and acknowledging act on a real order, so the preview grid never takes
            // these two columns, even when its preference names them.
            if (!orderGrid && (c.id == kCxl || c.id == kAcknowledge))
                continue;
            if (all.indexOf(QString::number(c.id)) < 0)
                addColumn(all, c);
        }
    }
    // The order number is present whatever the preference says, because CreateView makes attribute
    // 6 the structure column of both grids and reserves ORDER_NO.
    if (all.indexOf(QStringLiteral("6")) < 0)
        addColumn(all, *columnOf(6));
    shown.Assign(all);
    return true;
}

}  // namespace

TKx2CombineOrderFrm::TKx2CombineOrderFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2CombineOrderFrm"));
}

TKx2CombineOrderFrm::~TKx2CombineOrderFrm() {
    // BuildForm sets OrderGrid, so it marks a frame that went through CreateView and was
    // registered with the hub by Listen. A frame straight from the factory has no handle to
    // remove.
    if (OrderGrid)
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->FireChannelizedEvent(kx2cid::REMOVECOMBINEALERTHANDLE, this);
}

int TKx2CombineOrderFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 3 : 2;
}

int TKx2CombineOrderFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 19 : 23;
}

QString TKx2CombineOrderFrm::GetMenuCaption() const {
    return coText("Combine Order Book");
}

bool TKx2CombineOrderFrm::GetIsVisible() const {
    // Without a session the view stays hidden, just as without the entitlement.
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QStringLiteral("CombineOrder"));
}

void TKx2CombineOrderFrm::BuildColumns() {
    if (!columnsFromPreference(QStringLiteral("CombineOrderColumn1"), true, m_orderColumns,
                               m_orderShown)) {
        m_orderColumns.clear();
        for (const Column& c : kCatalogue)
            if (c.id != 45)
                addColumn(m_orderColumns, c);
        // BrokerID can be chosen but is not shown at first.
        m_orderShown.Assign(m_orderColumns);
        addColumn(m_orderColumns, *columnOf(45));
    }
    if (!columnsFromPreference(QStringLiteral("CombineOrderColumn2"), false, m_combineColumns,
                               m_combineShown)) {
        m_combineColumns.clear();
        for (int id : {6, 10, 0, 16, 19, 3, 5, 13, 74, 33})
            addColumn(m_combineColumns, *columnOf(id));
        // Side and BrokerID can be chosen but are not shown at first.
        m_combineShown.Assign(m_combineColumns);
        addColumn(m_combineColumns, *columnOf(11));
        addColumn(m_combineColumns, *columnOf(45));
    }
}

void TKx2CombineOrderFrm::BuildForm() {
    resize(940, 450);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    DealerOrderViews::AccountBar bar;
    layout->addWidget(DealerOrderViews::BuildAccountBar(this, bar, [this] { return m_account; }));
    lblAcct = bar.label;
    edtAccount = bar.edit;
    cbShowAll = bar.showAll;

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // GetLayoutData finds the two panels again by the names "Panel2" and "Panel3" to save their
    // heights, so a rename here must be made there too.
    OrderGrid = DealerOrderViews::AddGridPanel(Splitter1, "Panel2", lblOrderInfo,
                                             coText("Order Information"));
    OrderGrid->setObjectName(QStringLiteral("OrderGrid"));
    CombineGrid = DealerOrderViews::AddGridPanel(Splitter1, "Panel3", lblCombineInfo,
                                               coText("Combine Information"));
    CombineGrid->setObjectName(QStringLiteral("CombineGrid"));
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 1);
    layout->addWidget(Splitter1, 1);

    auto* panel8 = new QWidget(this);
    panel8->setObjectName(QStringLiteral("Panel8"));
    auto* bottom = new QHBoxLayout(panel8);
    bottom->setContentsMargins(8, 4, 8, 4);
    btnCombine = new QPushButton(coText("Combine"), panel8);
    btnCombine->setObjectName(QStringLiteral("btnCombine"));
    bottom->addStretch();
    bottom->addWidget(btnCombine);
    layout->addWidget(panel8);

    connect(btnCombine, &QPushButton::clicked, this, [this] { btnCombineClick(); });
    // QCheckBox emits clicked for a user's click but not for setChecked. Code that sets the box
    // must therefore update m_showAll itself, as SetLayoutData does, or call cbShowAllClick, as
    // SetParams does.
    connect(cbShowAll, &QCheckBox::clicked, this, [this] { cbShowAllClick(); });
}

// The steps build on each other: the column lists must be filled before the grids receive them,
// the form must exist before the grids are set up, and the account must be known before the first
// RefreshOrderGrid.
TKx2CombineOrderFrm* TKx2CombineOrderFrm::CreateView() {
    auto* view = new TKx2CombineOrderFrm;
    view->m_combined = std::make_unique<TzubOrder>();
    view->m_precision = EntrySettings::preferenceInt(QStringLiteral("defaultprecision"), 6);
    view->m_avgPriceMode = EntrySettings::preferenceInt(QStringLiteral("AvgPriceMode"), 0);
    view->BuildColumns();
    view->BuildForm();
    DealerOrderViews::SetUpGrids(view, {view->OrderGrid, view->CombineGrid});
    view->OrderGrid->ReservedColumn = coText("#") + u',' + coText("ORDER_NO");
    view->CombineGrid->ReservedColumn = coText("ORDER_NO");
    // The grids get the addresses of the view's own lists, so these lists must stay in place while
    // the grids use them.
    view->OrderGrid->SetColumnLists(&view->m_orderColumns, &view->m_orderShown);
    view->CombineGrid->SetColumnLists(&view->m_combineColumns, &view->m_combineShown);
    view->OrderGrid->SetDataGridStructColAttr(6);
    view->CombineGrid->SetDataGridStructColAttr(6);
    // Cell texts are stored by column position, so a changed column set means the rows have to be
    // written anew.
    view->OrderGrid->OnAfterCustomColumn = [view](QObject*) { view->RefreshOrderGrid(); };
    view->CombineGrid->OnAfterCustomColumn = [view](QObject*) { view->ShowCombinedOrder(); };
    // The button click arrives with a node; m_rowOrders turns it back into its order. A node
    // without an entry there does nothing.
    view->OrderGrid->OnGridButtonClick = [view](TFlyNodes* node, const Tcolinfo& column) {
        TzubOrder* order = view->m_rowOrders.value(node);
        if (column.attr == kCxl && order)
            if (TOrderActionControl* service = TOrderActionControl::GetInstance())
                service->ExecuteOrderAction(view, order, 7);
    };
    view->OrderGrid->OnGridMouseDown = [view](QObject*, Qt::MouseButton button,
                                              Qt::KeyboardModifiers, int x, int y) {
        if (button == Qt::LeftButton)
            view->OnGridMouseDown(x, y);
    };
    // Routes the key presses of the account box through eventFilter, which commits the text on Tab
    // and Enter.
    view->edtAccount->installEventFilter(view);

    // In i-Mode only a master user may look at other accounts.
    if (TKx2ApplicationProfile::GetInstance().Mode == 1) {
        const bool master = TKx2ApplicationProfile::GetInstance().GetIsMasterLogin();
        view->edtAccount->setEnabled(master);
        view->cbShowAll->setEnabled(master);
    }

    view->m_account = TGlobalSelection::GetInstance().getValue(10).trimmed();
    view->edtAccount->setText(view->m_account);
    // The add event named here has its counterpart in the destructor, which fires
    // REMOVECOMBINEALERTHANDLE for the same view.
    DealerOrderViews::Listen(view, kx2cid::ADDCOMBINEALERTHANDLE,
                             {[view] { view->OnAccountSelection(); },
                              [view](TObjectRef e) { view->OnOrderListChange(e); },
                              [view] { view->ColorUpdate(); }},
                             view->m_accountHandle, view->m_colourHandle);
    view->RefreshOrderGrid();
    view->ColorUpdate();
    return view;
}

void TKx2CombineOrderFrm::SetParams(const QStringList& params) {
    const QString orderNo = DealerOrderViews::OrderNumParam(params);
    if (orderNo.isEmpty())
        return;
    // Showing all accounts first gives the wanted order a row whichever account it belongs to. The
    // order must still pass the other tests of IsCandidateOrder; if it has no row, nothing is
    // selected. The rebuild also empties the pick.
    cbShowAll->setChecked(true);
    cbShowAllClick();
    OrderGrid->DataGrid->ClearSelection();
    if (TFlyNodes* row = m_orderRows.value(orderNo)) {
        OrderGrid->DataGrid->SetRow(OrderGrid->DataGrid->GetRow(row));
        OrderGrid->DataGrid->SetNodeSelected(row, true);
    }
}

QByteArray TKx2CombineOrderFrm::GetLayoutData() {
    rt::TStringList list;
    // An unticked box writes no entry at all, and SetLayoutData then leaves the box as it finds
    // it.
    if (cbShowAll->isChecked())
        list.Add(QStringLiteral("ShowAllCheckBox=1"));
    if (QWidget* panel = findChild<QWidget*>(QStringLiteral("Panel2")))
        list.Add(QStringLiteral("OrdPanelHeight=") + QString::number(panel->height()));
    if (QWidget* panel = findChild<QWidget*>(QStringLiteral("Panel3")))
        list.Add(QStringLiteral("CombPanelHeight=") + QString::number(panel->height()));
    // A grid layout is itself a longer text. It is stored as one name=value entry, and CommaText
    // quotes what would otherwise break the list apart when it is read back.
    list.Add(QStringLiteral("OrderInfoGridData=") + OrderGrid->GetGridLayout());
    list.Add(QStringLiteral("CombineInfoGridData=") + CombineGrid->GetGridLayout());
    LayoutData = GetBytes(list.CommaText());
    return LayoutData;
}

void TKx2CombineOrderFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (data.isEmpty())
        return;
    rt::TStringList list;
    list.SetCommaText(GetString(data));
    const QString showAll = list.Values(QStringLiteral("ShowAllCheckBox"));
    if (!showAll.isEmpty()) {
        // "1", "true" in any case and whatever begins with Y or y tick the box; any other text
        // that is not empty, such as "0", clears it.
        cbShowAll->setChecked(showAll == QLatin1String("1") ||
                              showAll.startsWith(u'Y', Qt::CaseInsensitive) ||
                              showAll.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        // setChecked raises no clicked signal, so the flag and the account box are brought into
        // line by hand.
        m_showAll = cbShowAll->isChecked();
        edtAccount->setEnabled(!m_showAll);
    }
    int ordHeight = 0, combHeight = 0;
    // The heights are applied only as a pair: if one is missing, is no number or is negative, the
    // splitter keeps its sizes.
    if (rt::TryStrToInt(list.Values(QStringLiteral("OrdPanelHeight")), ordHeight) &&
        rt::TryStrToInt(list.Values(QStringLiteral("CombPanelHeight")), combHeight) &&
        ordHeight >= 0 && combHeight >= 0)
        Splitter1->setSizes({ordHeight, combHeight});
    const QString orderGrid = list.Values(QStringLiteral("OrderInfoGridData"));
    if (!orderGrid.isEmpty())
        OrderGrid->SetGridLayout(orderGrid);
    const QString combineGrid = list.Values(QStringLiteral("CombineInfoGridData"));
    if (!combineGrid.isEmpty())
        CombineGrid->SetGridLayout(combineGrid);
    // Show-all state and columns may both have changed, so the rows are read again. This empties
    // the pick, and the preview is redrawn to match.
    RefreshOrderGrid();
    ShowCombinedOrder();
}

void TKx2CombineOrderFrm::cbShowAllClick() {
    m_showAll = cbShowAll->isChecked();
    edtAccount->setEnabled(!m_showAll);
    RefreshOrderGrid();
    // RefreshOrderGrid has just emptied the pick, so this call clears the preview that was built
    // from it.
    ShowCombinedOrder();
}

// --- which orders ---

bool TKx2CombineOrderFrm::IsCandidateOrder(const TzubOrder* order) const {
    if (!order || !DealerOrderViews::IsFmsOrder(order) || order->user != DealerOrderViews::LoggedUser())
        return false;
    // BuildCombinedOrder sets bit 0x10 in the order it makes, so a combined order that comes back
    // in the order list is not offered for combining again.
    if (quint32(order->flags3) & 0x30u)
        return false;
    if (!(quint32(order->flags1) & 0x1u))
        return false;
    if (m_showAll)
        return true;
    // With no account chosen and show-all off, no order qualifies and the grid stays empty.
    if (m_account.isEmpty())
        return false;
    if (order->account.compare(m_account, Qt::CaseInsensitive) == 0)
        return true;
    // A chosen master account also brings in the orders of its sub-accounts. With M chosen, an
    // order of S1 whose MasterAccount is M is listed; with S1 chosen, the orders of M are not.
    const TAccount* account = accountOf(order->account);
    return account && !account->MasterAccount.isEmpty() &&
           account->MasterAccount.compare(m_account, Qt::CaseInsensitive) == 0;
}

bool TKx2CombineOrderFrm::SameMasterAccount(const QString& a, const QString& b) {
    // Two sub-accounts of one master match, and so do a sub-account and its own master, since
    // masterOf returns the master's id for each. If either side has no master, only identical ids
    // match.
    const QString ma = masterOf(a), mb = masterOf(b);
    if (!ma.isEmpty() && !mb.isEmpty())
        return ma == mb;
    return a == b;
}

// The type matters once at least one account has a listed one. "A" with "S" is refused, and so is
// "A" with "X", but "X" with "Y" passes because neither is listed. Two orders of the same account
// always pass.
bool TKx2CombineOrderFrm::SameAccountType(const QString& a, const QString& b) {
    const auto typeOf = [](const QString& id) {
        const TAccount* account = accountOf(id);
        return account ? account->CustomerType.trimmed() : QString();
    };
    // The contains test looks for a substring of "A,S,G". With empty text and commas ruled out,
    // only the single letters A, S and G can match, in upper case.
    const auto listed = [](const QString& type) {
        return !type.isEmpty() && !type.contains(u',') &&
               QStringLiteral("A,S,G").contains(type);
    };
    const QString ta = typeOf(a), tb = typeOf(b);
    if (!listed(ta) && !listed(tb))
        return true;
    return a == b || ta == tb;
}

// Returns the reason for a refusal, or an empty text when the order may join. A null order gives
// an empty text too, so the caller has to check for that beforehand, as TogglePick does.
QString TKx2CombineOrderFrm::CanAddToCombine(const TzubOrder* order) const {
    if (!order)
        return {};
    const TRecordServices::SymbolItem image =
        TRecordServices::Instance().SymbolOfStatic(order->symbol);
    // The kind can only be tested when static data for the symbol is at hand; without it the order
    // goes on to the remaining checks.
    if (image.has()) {
        const QString kind = image.item->getValue(22).trimmed();
        if (kind == QLatin1String("2") || kind == QLatin1String("3"))
            return coText("Not support futures or options order combine!");
    }
    // Stands before the test for an empty pick, so that it holds for the first order as well.
    if (isUncombinable(order))
        return coText("The order can't combine, bescause the order's status is %s")
            .replace(QLatin1String("%s"), order->statusMessage());
    if (m_pick.isEmpty())
        return {};
    // Comparing with the first pick is enough, because every later one had to match it on the way
    // in. It also keeps small price differences from adding up along a chain of picks.
    const TzubOrder* first = m_picked.value(m_pick.first());
    if (!first)
        return {};
    if (!SameMasterAccount(order->account, first->account))
        return coText("The order can't combine, bescause the master account isn't the same");
    if (!SameAccountType(order->account, first->account))
        return coText("The order can't combine, bescause the account type isn't the same");
    if (order->symbol != first->symbol)
        return coText("The order can't combine, bescause the symbol isn't the same");
    if (order->side != first->side)
        return coText("The order can't combine, bescause the B/S isn't the same");
    // Prices are doubles, so a difference below 1e-8 counts as equal: 10.25 and 10.26 are refused,
    // while mere rounding noise passes.
    if (std::fabs(order->price - first->price) >= 1e-8)
        return coText("The order can't combine, bescause the price isn't the same");
    return {};
}

// --- cells ---

QString TKx2CombineOrderFrm::OrderCellText(const TzubOrder* order, int attr) const {
    switch (attr) {
        case 0: return order->symbol;
        case 3:
            return TFormatter::FormatAvgPrice(m_avgPriceMode, m_precision, order->side == 0,
                                              order->price);
        case 5: return order->statusMessage();
        case 6: return order->zubOrderNo;
        case 10: return order->account;
        case 11: return order->GetBuySellText();
        case 13: return order->user;
        // The quantity appears in one of two columns by side. With side 0, a quantity of 500 fills
        // column 16 and leaves column 19 empty; with side 1 it is the other way round.
        case 16:
            return order->side == 0 ? TFormatter::FormatFloatAligned(order->qty).trimmed()
                                    : QString();
        case 19:
            return order->side == 1 ? TFormatter::FormatFloatAligned(order->qty).trimmed()
                                    : QString();
        case 33: return order->orderTime;
        case 45: return order->counterParty();
        case 74: return order->userRef;
        default: return {};
    }
}

void TKx2CombineOrderFrm::WriteRow(TKx2BaseFlyGridView* grid, TFlyNodes* row,
                                   const TzubOrder* order, bool orderGrid) {
    // The order grid leaves its first column (the pick box) to the pick.
    for (int c = orderGrid ? 1 : 0; c < grid->CurColList.getCount(); ++c) {
        // The attribute is looked up by position in the grid's current columns, so the row is
        // written correctly after columns were moved or hidden.
        const int attr = grid->CurColList.getColInfo(c)->attr;
        QString text;
        // The acknowledge cell reads False as long as bit 0x40000 is set, meaning it can still be
        // ticked; OnGridMouseDown acts on just that state.
        if (orderGrid && attr == kCxl)
            GetOrderBookDisableButton(order, 0, text);
        else if (orderGrid && attr == kAcknowledge)
            text = (quint32(order->flags1) & 0x40000u) ? kFalse : kTrue;
        else if (attr == kPick)
            text = m_picked.contains(order->zubOrderNo) ? kTrue : row->NodeText(c);
        else
            text = orderGrid ? UnescapeFieldText(OrderCellText(order, attr))
                             : OrderCellText(order, attr);
        row->SetNodeText(c, text);
    }
}

QString TKx2CombineOrderFrm::CellText(TKx2BaseFlyGridView* grid, const TFlyNodes* row,
                                      int attr) const {
    // A column that is not in the grid at present, or a null row, gives an empty text, which
    // TogglePick treats as not ticked.
    const int col = grid->CurColList.indexOf(QString::number(attr));
    return row && col >= 0 ? row->NodeText(col) : QString();
}

void TKx2CombineOrderFrm::SetPickCell(TFlyNodes* row, const QString& text) {
    const int col = OrderGrid->CurColList.indexOf(QString::number(kPick));
    if (row && col >= 0)
        row->SetNodeText(col, text);
}

// UpdateOrderRow passes 0 while bit 0x40000 of the order is set and 1 once it is clear. The hub
// takes a pointer to a non-const order, hence the cast.
void TKx2CombineOrderFrm::FireAlert(const TzubOrder* order, int value) {
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        hub->DispatchAlertOrder(const_cast<TzubOrder*>(order), QStringLiteral("CombineAlertOrder"),
                                value);
}

// --- the order grid ---

void TKx2CombineOrderFrm::UpdateOrderRow(TzubOrder* order) {
    // Adds the order on its first appearance and rewrites its row afterwards, so the same order
    // can come in any number of times without a second row.
    TFlyNodes* row = m_orderRows.value(order->zubOrderNo);
    if (!row) {
        row = OrderGrid->Nodes()->AddNode(QString());
        // Moves the new row to the top. RefreshOrderGrid reads the list from the front, so the
        // last order in the list ends up first.
        row->SetIndex(0);
        m_orderRows.insert(order->zubOrderNo, row);
        m_rowOrders.insert(row, order);
        OrderGrid->SetNodeRecord(row, order);
    }
    WriteRow(OrderGrid, row, order, true);
    // An update may have finished an order that is already picked, so the pick is checked each
    // time a row is written.
    DropUncombinable(order);
    FireAlert(order, (quint32(order->flags1) & 0x40000u) ? 0 : 1);
}

// With orders of 300 and 200 picked, a status of 3 on the second takes it out and the preview
// falls from 500 to 300. The cell is cleared by hand because WriteRow passes over the first
// column.
void TKx2CombineOrderFrm::DropUncombinable(TzubOrder* order) {
    if (!m_picked.contains(order->zubOrderNo) || !isUncombinable(order))
        return;
    SetPickCell(m_orderRows.value(order->zubOrderNo), kFalse);
    m_pick.removeAll(order->zubOrderNo);
    m_picked.remove(order->zubOrderNo);
    ShowCombinedOrder();
}

void TKx2CombineOrderFrm::RemoveOrderRow(TzubOrder* order) {
    // Leaves the pick alone; OnOrderListChange cleans that up after this call. An order without a
    // row is ignored.
    TFlyNodes* row = m_orderRows.take(order->zubOrderNo);
    if (!row)
        return;
    // UpdateOrderRow reports this order with 0 while the bit is set. The row gets no further
    // updates, so the closing 1 has to be sent here.
    if (quint32(order->flags1) & 0x40000u)
        FireAlert(order, 1);
    m_rowOrders.remove(row);
    OrderGrid->Nodes()->DeleteItem(row);
}

void TKx2CombineOrderFrm::RefreshOrderGrid() {
    TFlyNodes* nodes = OrderGrid->Nodes();
    nodes->BeginUpdate();
    // The maps hold pointers to the grid's nodes and must be emptied along with them; otherwise
    // UpdateOrderRow would find an old entry and write to a node that is gone.
    m_orderRows.clear();
    m_rowOrders.clear();
    // The new rows start without a tick, so the pick starts over as well.
    m_pick.clear();
    m_picked.clear();
    nodes->Clear();
    if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance())
        for (int i = 0; i < list->getOrderCount(); ++i) {
            TzubOrder* order = list->getOrderByIndex(i);
            if (IsCandidateOrder(order))
                UpdateOrderRow(order);
        }
    nodes->EndUpdate();
    if (OrderGrid->NeedSort)
        OrderGrid->SortGrid();
    OrderGrid->AutoFitColumns();
    OrderGrid->DataGrid->NodesChanged();
}

// --- the pick and the combined order ---

void TKx2CombineOrderFrm::OnGridMouseDown(int x, int y) {
    const QPoint cell = OrderGrid->DataGrid->MouseToCell(QPoint(x, y));
    // Row 0 and places outside the columns hold no order to act on.
    if (cell.x() < 0 || cell.y() <= 0)
        return;
    const PColinfo column = OrderGrid->CurColList.getColInfo(cell.x());
    auto* row = static_cast<TFlyNodes*>(OrderGrid->DataGrid->GetNodeAtRow(cell.y()));
    TzubOrder* order = m_rowOrders.value(row);
    if (!column || !order)
        return;
    // Both conditions for the acknowledge cell are needed: the order must still carry bit 0x40000
    // and the cell must show False. A cell that already reads True does nothing when clicked.
    if (column->attr == kPick) {
        TogglePick(order->zubOrderNo);
    } else if (column->attr == kAcknowledge && (quint32(order->flags1) & 0x40000u) &&
               CellText(OrderGrid, row, kAcknowledge) == kFalse) {
        if (TOrderActionControl* service = TOrderActionControl::GetInstance())
            service->ExecuteOrderAction(this, order, 79);
    }
}

void TKx2CombineOrderFrm::TogglePick(const QString& orderNo) {
    TFlyNodes* row = m_orderRows.value(orderNo);
    // An unknown number gives a null row, which has no entry in m_rowOrders, so the one test on
    // order covers both cases.
    TzubOrder* order = m_rowOrders.value(row);
    if (!order)
        return;
    // The tick in the cell decides the direction: True takes the order out, False or empty tries
    // to add it, and any other text is left alone.
    const QString state = CellText(OrderGrid, row, kPick);
    if (state == kTrue) {
        m_pick.removeAll(orderNo);
        m_picked.remove(orderNo);
        SetPickCell(row, kFalse);
    } else if (state == kFalse || state.isEmpty()) {
        // A refusal changes neither the pick nor the cell; the dealer only sees the reason.
        const QString refusal = CanAddToCombine(order);
        if (refusal.isEmpty()) {
            m_pick << orderNo;
            m_picked.insert(orderNo, order);
            SetPickCell(row, kTrue);
        } else {
            KX2MessageDlg(refusal, rt::mtConfirmation, rt::mbOK, 0);
        }
    } else {
        return;
    }
    OrderGrid->DataGrid->NodesChanged();
    ShowCombinedOrder();
}

// Makes a new order on each call and destroys the previous one, so a pointer kept from an earlier
// call is no longer valid. Returns nullptr when nothing is picked, with m_combined left as an
// empty order.
const TzubOrder* TKx2CombineOrderFrm::BuildCombinedOrder() {
    m_combined = std::make_unique<TzubOrder>();
    if (m_pick.isEmpty())
        return nullptr;
    const TzubOrder* first = m_picked.value(m_pick.first());
    if (!first)
        return nullptr;
    TzubOrder& c = *m_combined;
    c.symbol = first->symbol;
    c.price = first->price;
    c.side = first->side;
    c.instruction = first->instruction;
    c.flags1 = first->flags1;
    // Marks the order as a combined one; IsCandidateOrder leaves out orders with this bit.
    c.flags3 = int(quint32(first->flags3) | 0x10u);
    c.user = DealerOrderViews::LoggedUser();
    c.status = 6;
    c.exchange = first->exchange;
    c.currency = first->currency;
    c.orderSource = TAlerter::SessionOrderSource();
    // The key comes from the order that was picked first: number 1001 gives "1001.comb".
    // LinkChildOrders writes the same value to the picked orders as their combineRef, which ties
    // both sides together.
    c.setSysRefName(QStringLiteral("combineKey"));
    c.setSysRefValue(first->zubOrderNo + QStringLiteral(".comb"));
    // Orders of several sub-accounts are placed on their common master. Where masterOf finds none,
    // the first order's account is used, which SameMasterAccount has made the same for all picks.
    const QString master = masterOf(first->account);
    c.account = master.isEmpty() ? first->account : master;
    // Price, side and symbol come from the first pick, while the quantity is the sum over all: 300
    // and 200 give 500.
    double qty = 0;
    for (const QString& no : std::as_const(m_pick))
        if (const TzubOrder* o = m_picked.value(no))
            qty += o->qty;
    c.qty = qty;
    return m_combined.get();
}

void TKx2CombineOrderFrm::ShowCombinedOrder() {
    TFlyNodes* nodes = CombineGrid->Nodes();
    nodes->BeginUpdate();
    // The old row holds m_combined as its record, so it is removed before BuildCombinedOrder
    // replaces that order.
    nodes->Clear();
    if (m_pick.isEmpty()) {
        m_combined = std::make_unique<TzubOrder>();
    } else if (const TzubOrder* combined = BuildCombinedOrder()) {
        TFlyNodes* row = nodes->AddNode(QString());
        CombineGrid->SetNodeRecord(row, m_combined.get());
        WriteRow(CombineGrid, row, combined, false);
    }
    nodes->EndUpdate();
    CombineGrid->AutoFitColumns();
    CombineGrid->DataGrid->NodesChanged();
}

void TKx2CombineOrderFrm::btnCombineClick() {
    // A single pick does get a preview, but placing takes at least two orders.
    if (m_pick.size() < 2) {
        KX2MessageDlg(coText("You must select two or more orders to combine!"),
                      rt::mtConfirmation, rt::mbOK, 0);
        return;
    }
    TOrderActionControl* service = TOrderActionControl::GetInstance();
    // Built afresh just before placing, so that what is sent matches the pick at this moment.
    // BuildCombinedOrder comes last and is not run when an earlier test has already stopped the
    // action.
    if (!service || EntryRefusal::StopIfHeld(this) || !BuildCombinedOrder())
        return;
    // If the order is not placed, the pick stays as it is and the dealer can press the button
    // again.
    if (!service->DoPlaceOrder(this, m_combined.get()))
        return;
    // This must come before ClearSelection and ShowCombinedOrder: it walks m_pick and reads the
    // key from m_combined, and those two calls empty the one and replace the other.
    LinkChildOrders();
    ClearSelection();
    ShowCombinedOrder();
}

void TKx2CombineOrderFrm::LinkChildOrders() {
    const QString combineId = m_combined->sysRefValue();
    TFmsOrderModel* model = TFmsOrderModel::GetInstance();
    TFmsChildOrders* children = model ? model->ChildOrdersOf(combineId) : nullptr;
    // The list for this key starts empty, so children from an earlier use of the same key do not
    // mix with the present ones.
    if (children)
        children->Clear();
    TOrderActionControl* service = TOrderActionControl::GetInstance();
    for (const QString& no : std::as_const(m_pick)) {
        TzubOrder* order = m_picked.value(no);
        if (!order)
            continue;
        if (children)
            children->Add(order);
        // The reference is set on a copy, so the order shown in the grid is not altered here; the
        // change goes out through the service.
        TzubOrder change;
        change.assign(*order);
        change.setSysRefName(QStringLiteral("combineRef"));
        change.setSysRefValue(combineId);
        if (service)
            service->ChangeOrderAttr(this, &change);
    }
}

void TKx2CombineOrderFrm::ClearSelection() {
    // The cells are reset first because the loop needs m_pick to find their rows. An order without
    // a row is skipped by SetPickCell.
    for (const QString& no : std::as_const(m_pick))
        SetPickCell(m_orderRows.value(no), kFalse);
    m_pick.clear();
    m_picked.clear();
    OrderGrid->DataGrid->NodesChanged();
}

// --- events ---

void TKx2CombineOrderFrm::OnAccountSelection() {
    // While all accounts are shown, a selection is not taken over, so m_account keeps its earlier
    // value.
    if (m_showAll)
        return;
    // A false result ends the call before the rebuild, which would cost the dealer the current
    // pick.
    if (!DealerOrderViews::TakeSelectedAccount(m_account, edtAccount))
        return;
    RefreshOrderGrid();
    ShowCombinedOrder();
}

void TKx2CombineOrderFrm::OnOrderListChange(TObjectRef record) {
    TzubOrder* order = record.as<TzubOrder>();
    if (!order)
        return;
    // Three outcomes: a candidate is added or updated, a listed order that no longer qualifies is
    // removed, and an order that is neither returns without a repaint.
    if (IsCandidateOrder(order)) {
        OrderGrid->Nodes()->BeginUpdate();
        UpdateOrderRow(order);
        OrderGrid->Nodes()->EndUpdate();
    } else if (m_orderRows.contains(order->zubOrderNo)) {
        RemoveOrderRow(order);
        // An order that is no longer a candidate cannot stay in the pick either: combining it
        // would place an order for quantity the dealer can no longer see.
        if (m_picked.remove(order->zubOrderNo)) {
            m_pick.removeAll(order->zubOrderNo);
            ShowCombinedOrder();
        }
    } else {
        return;
    }
    OrderGrid->DataGrid->NodesChanged();
}

bool TKx2CombineOrderFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtAccount && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A lone "." is exempt, and its key press goes on to the edit box as usual.
        if ((key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) &&
            edtAccount->text() != QLatin1String(".")) {
            // Returning true keeps the key from the edit box, which then cannot finish the edit by
            // itself, so the signal is emitted here.
            emit edtAccount->editingFinished();
            if (OrderGrid->DataGrid->isVisible())
                OrderGrid->DataGrid->setFocus();
            return true;
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

// Runs at the end of CreateView, when all the widgets named here exist, and afterwards from the
// last of the three callbacks given to Listen.
void TKx2CombineOrderFrm::ColorUpdate() {
    DealerOrderViews::ApplyColours(this, {lblAcct, lblOrderInfo, lblCombineInfo},
                                   {lblAcct, edtAccount, cbShowAll}, {OrderGrid, CombineGrid});
}
