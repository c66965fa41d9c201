/*
 * Shows the unexpired repo trades of the shared history list in a tree grid, with a total row for
 * each currency and a filter row beneath. ReloadRows is the main path: it takes the trades that
 * pass IsRowShown, turns them into nodes with ready-made cell texts, sums them by currency, sorts,
 * and lifts the totals to the top. Amount, interest and expiry need the symbol's static data, so a
 * trade whose data is not in yet is shown provisionally and judged again in OnStaticData. The
 * constructor builds the controls and columns, CreateView must follow to connect events, and
 * OnFormShown starts the loading of trades. FRows and FTotals hold plain pointers to nodes owned
 * by m_root, so nodes and indexes have to be changed together.
 */
#include "Kx2RepoView.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "AccountModel.h"
#include "CustomColumnForm.h"
#include "Formatter.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "OrderHistoryModel.h"
#include "RepoFigures.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "colList.h"
#include "rtClock.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "rtTreeGrid.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubContainers.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace repoview {

// The language is read at each call, so captions built later follow a changed preference. Code
// that compares captions has to translate both sides in the same way.
QString text(const char* english) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(english),
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

// The value is read as text so that a missing or malformed entry can be told from a stored number:
// "0" gives 0, while an empty text or "abc" gives def.
int preference(const char* key, int def) {
    bool ok = false;
    const int value =
        TUserConfigMgr::GetInstance().GetStrValue("Preference", QString::fromLatin1(key)).toInt(&ok);
    return ok ? value : def;
}

// The fields are id, English caption, default width and left alignment. Saved layouts name columns
// by id, and GetCellText, CompareRows and BuildColumns switch on it, so an id cannot be changed in
// this table alone.
const QList<TKx2RepoFrm::TRepoColumn>& catalogue() {
    static const QList<TKx2RepoFrm::TRepoColumn> columns{
        {10, "Account", 80, true},      {21, "Account Name", 100, true}, {11, "Side", 80, true},
        {0, "Symbol", 80, true},        {36, "Symbol Name", 150, true},  {4, "Quantity", 80, false},
        {3, "Price", 80, false},        {1000, "Amount", 80, false},     {1001, "Interest", 80, false},
        {33, "Exe Time", 130, true},     {6, "Order No", 80, true},       {8, "Trade No", 80, true},
        {495, "Expiry Date", 90, true}, {20, "Exchange", 80, true},      {23, "Currency", 80, true},
    };
    return columns;
}

// Null counts as not ready, so the result of ItemOf can be passed in unchecked.
bool itemReady(const TsubItem* item) {
    return item && (item->state == 1 || item->state == 3);
}

// The figures of a trade whose symbol's static data is in; false while it is not.
bool figuresOf(const TsubItem* item, const TzubTrade& trade, double& interest, double& amount,
               QDate& expiry) {
    // Returning here leaves the three output arguments as they were, so a caller may use them only
    // after a true result.
    if (!repoview::itemReady(item))
        return false;
    // The terms come from the instrument, the quantity, price and trade date from the trade. Two
    // trades of one symbol can therefore expire on different days.
    const TRepoTerms terms = TRepoTerms::Of(*item);
    interest = terms.Interest(trade.fillQty, trade.fillPrice);
    amount = terms.AmountAtExpiry(trade.fillQty, trade.fillPrice);
    expiry = terms.ExpiryDate(trade.tradeDate());
    return true;
}

// The texts made here are also what CompareRows sorts by, after numberOf has turned them back into
// numbers.
QString trimmedNumber(int precision, double value) {
    return TFormatter::FormatNumber(precision, true, value).trimmed();
}

// Undoes the display format for sorting: "1,234.50" becomes 1234.5. A blank cell, such as the
// amount of a trade still waiting for static data, counts as 0.
double numberOf(QString text) {
    bool ok = false;
    const double v = text.remove(u',').trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// Empty before non-empty; two texts by their date (and time); a text that does not parse
// compares equal.
int compareDates(const QString& a, const QString& b, bool withTime) {
    // Two empty texts are equal. Because the caller negates the result for a descending sort,
    // empty cells come first when ascending and last when descending.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    // The format has to match the whole text, so the caller's withTime must agree with what the
    // column shows.
    const QString format = withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                    : QStringLiteral("yyyy-MM-dd");
    const QDateTime x = QDateTime::fromString(a.trimmed(), format);
    const QDateTime y = QDateTime::fromString(b.trimmed(), format);
    if (!x.isValid() || !y.isValid())
        return 0;
    return x < y ? -1 : (y < x ? 1 : 0);
}

// The constructor of the object registerRepo registers the view during static initialisation, so
// it cannot rely on anything that main sets up. The factory only constructs the frame; connecting
// it to events and trades is left to CreateView.
struct RegisterRepo {
    RegisterRepo() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2RepoFrm); });
    }
} registerRepo;

}  // namespace repoview

// A total poses as a trade so that rows of both kinds can go through the same sort. The default
// order reads the date and time of a row, hence a total is given the present moment in the formats
// compareDates can parse.
TTotalNodeData::TTotalNodeData(const QString& currency) : Currency(currency) {
    const QDateTime now = rt::Clock::now();
    setTradeDate(now.date().toString(QStringLiteral("yyyy-MM-dd")));
    exeTime = now.time().toString(QStringLiteral("HH:mm:ss"));
}

// A row of the grid: a repo trade of the history list, or a currency's total.
class TKx2RepoFrm::TRepoNode : public rt::TTreeGridNode {
public:
    // Points back without owning; the parent holds this node in its Children.
    TRepoNode* Parent = nullptr;
    // Nodes are held by pointer so that sorting or inserting moves the pointers and not the nodes.
    // The addresses kept in FRows and FTotals stay valid until the node itself is erased.
    std::vector<std::unique_ptr<TRepoNode>> Children;
    // Cell texts in the order of FColumns, computed beforehand. They go stale when the columns or
    // the precision change, so both cases rebuild the rows.
    QStringList Texts;
    TzubTrade* Trade = nullptr;  // the list's, or Total's
    // Set only in total rows, and used throughout to tell them from trade rows.
    std::unique_ptr<TTotalNodeData> Total;
    // The trade's key in FRows; total rows leave it empty.
    QString Key;

    TTreeGridNode* NodeParent() const override { return Parent; }
    int NodeCount() const override { return int(Children.size()); }
    TTreeGridNode* NodeChild(int index) const override { return Children.at(index).get(); }
    // An index beyond the stored texts gives an empty cell, which also covers a node whose texts
    // have not been filled.
    QString NodeText(int col) const override { return Texts.value(col); }
};

// Builds the widgets and finishes with InitView. Events and trades are not touched here, so a
// constructed view stays empty until CreateView or OnFormShown runs.
TKx2RepoFrm::TKx2RepoFrm(QWidget* owner)
    : TFrameKx2Base(owner), m_root(std::make_unique<TRepoNode>()) {
    setObjectName(QStringLiteral("Kx2RepoFrm"));
    resize(782, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pGrid = new QWidget(this);
    pGrid->setObjectName(QStringLiteral("pGrid"));
    auto* gridLayout = new QVBoxLayout(pGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    OrderGrid = new rt::TTreeGrid(pGrid);
    OrderGrid->setObjectName(QStringLiteral("OrderGrid"));
    gridLayout->addWidget(OrderGrid);
    layout->addWidget(pGrid, 1);

    pFilter = new QWidget(this);
    pFilter->setObjectName(QStringLiteral("pFilter"));
    pFilter->setFixedHeight(30);
    // The controls in a row at their own widths: labels and date pickers as wide as their
    // texts in the font in force, the edits at the widths an id or a code needs.
    auto* filterRow = new QHBoxLayout(pFilter);
    filterRow->setContentsMargins(6, 3, 6, 3);
    filterRow->setSpacing(4);
    // The width has an effect for edits and buttons alone, as a minimum. Labels, check boxes and
    // date pickers keep the size their text asks for.
    const auto place = [filterRow](QWidget* w, int, int width) {
        if (width > 0 && (qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w)))
            w->setMinimumWidth(width);
        filterRow->addWidget(w);
    };
    // Created without a parent: adding the widget to the row's layout makes it a child of pFilter,
    // which then destroys it.
    lAccount = new QLabel(repoview::text("Account"));
    lAccount->setObjectName(QStringLiteral("lAccount"));
    place(lAccount, 10, 44);
    eAccount = new QLineEdit;
    eAccount->setObjectName(QStringLiteral("eAccount"));
    place(eAccount, 55, 100);
    lSymbol = new QLabel(repoview::text("Symbol"));
    lSymbol->setObjectName(QStringLiteral("lSymbol"));
    place(lSymbol, 164, 40);
    eSymbol = new QLineEdit;
    eSymbol->setObjectName(QStringLiteral("eSymbol"));
    place(eSymbol, 205, 50);
    lExch = new QLabel(repoview::text("Exchange"));
    lExch->setObjectName(QStringLiteral("lExch"));
    place(lExch, 262, 50);
    eExchange = new QLineEdit;
    eExchange->setObjectName(QStringLiteral("eExchange"));
    place(eExchange, 314, 50);
    cbExpire = new QCheckBox(repoview::text("Expiry Date"));
    cbExpire->setObjectName(QStringLiteral("cbExpire"));
    place(cbExpire, 368, 80);
    dtExpiry = new QDateEdit;
    dtExpiry->setObjectName(QStringLiteral("dtExpiry"));
    dtExpiry->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    place(dtExpiry, 450, 82);
    cbOrderTime = new QCheckBox(repoview::text("Exe Time"));
    cbOrderTime->setObjectName(QStringLiteral("cbOrderTime"));
    place(cbOrderTime, 536, 78);
    dtOrderTime = new QDateEdit;
    dtOrderTime->setObjectName(QStringLiteral("dtOrderTime"));
    dtOrderTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    place(dtOrderTime, 617, 82);
    btnFilter = new QPushButton(repoview::text("Filter"));
    btnFilter->setObjectName(QStringLiteral("btnFilter"));
    place(btnFilter, 703, 70);
    filterRow->addStretch(1);
    layout->addWidget(pFilter);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* font = PopupMenu1->addAction(repoview::text("Font"));
    font->setObjectName(QStringLiteral("Font1"));
    QAction* columns = PopupMenu1->addAction(repoview::text("Customize Column"));
    columns->setObjectName(QStringLiteral("CustomizeColumn"));
    connect(font, &QAction::triggered, this, [this] { Font1Click(); });
    connect(columns, &QAction::triggered, this, [this] { CustomizeColumnClick(); });
    // Has to come last, because it connects the grid, the menu, the check boxes, the date pickers
    // and the button made above.
    InitView();
}

// The listeners go first so that no event reaches a view that is half taken down. Then the static
// data subscriptions are withdrawn, the nodes freed, and last the share of the history list is
// given back, since the nodes point to trades owned by that list.
TKx2RepoFrm::~TKx2RepoFrm() {
    m_handles.clear();
    m_repoHandle.reset();
    ClearPending();
    FreeTotals();
    m_root->Children.clear();
    FRows.clear();
    // Releases only a share this view took, so that the count of holders stays balanced when no
    // list was ever acquired.
    if (m_holdsList)
        TZUBHistoryList::ReleaseShared();
}

QString TKx2RepoFrm::GetMenuCaption() const {
    return repoview::text("REPO - Unexpired");
}

bool TKx2RepoFrm::GetIsVisible() const {
    // The history database is the desk's: the view is offered in DB-Mode only.
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    // Without a session there is no entitlement to ask for, and the view is not offered.
    return TKx2ApplicationProfile::GetInstance().Mode == 0 && session &&
           session->CheckEntitlement(GetRequireEntitlement());
}

// The new view starts with default columns and empty filters; nothing is copied from this one. It
// has no owner widget, so the caller has to take charge of it.
TFrameKx2Base* TKx2RepoFrm::Clone() {
    auto* view = new TKx2RepoFrm;
    view->CreateView();
    return view;
}

// The one source of the current day for both the date pickers and the test for open repos, so the
// two agree when the clock is replaced.
QDate TKx2RepoFrm::Today() {
    return rt::Clock::now().date();
}

// The grid's select callback does not carry the modifier keys, so they are noted here for
// OrderGridChange. Releases are recorded as well, otherwise a Shift already let go could still
// count at the next selection. The event is passed on and not consumed.
bool TKx2RepoFrm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            FInputModifiers = static_cast<QKeyEvent*>(event)->modifiers();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            FInputModifiers = static_cast<QMouseEvent*>(event)->modifiers();
            break;
        default:
            break;
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

// Makes a plain click or arrow key select a single row in a grid that allows several. With Shift
// or Ctrl held, the grid's own multiple selection is left alone.
void TKx2RepoFrm::OrderGridChange(int row) {
    if (FInputModifiers & (Qt::ShiftModifier | Qt::ControlModifier))
        return;
    // A row without a node, such as an empty area, returns before the old selection is cleared.
    rt::TTreeGridNode* node = OrderGrid->GetNodeAtRow(row);
    if (!node)
        return;
    OrderGrid->ClearSelection();
    OrderGrid->SetNodeSelected(node, true);
}

void TKx2RepoFrm::InitView() {
    OrderGrid->SetRowSelect(true);
    OrderGrid->SetColSizing(true);
    OrderGrid->SetColMoving(true);
    OrderGrid->SetMultiSelect(true);
    OrderGrid->SetGridLines(true, true);
    OrderGrid->SetFixedGridLines(true, true);
    OrderGrid->SetIndent(1);
    OrderGrid->SetShowButtons(false);
    OrderGrid->SetShowLines(false);
    // The grid keeps a plain pointer to the root. The root object therefore stays the same for the
    // life of the view; reloads replace its children and then call NodesChanged.
    OrderGrid->SetRootNode(m_root.get());
    OrderGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(OrderGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(OrderGrid->mapToGlobal(pos)); });
    OrderGrid->OnTitleClick = [this](int col) { OrderGridClickSort(col); };
    OrderGrid->OnColumnMoved = [this](int from, int to) { OrderGridColumnMoved(from, to); };
    // Moving sideways within the current row leaves the selection as it is, so a group of selected
    // rows is not lost by choosing another cell.
    OrderGrid->OnSelectCell = [this](int, int row, bool& canSelect) {
        if (canSelect && row != OrderGrid->Row())
            OrderGridChange(row);
    };
    // Key events arrive at the grid and mouse events at its viewport, so both need the filter for
    // FInputModifiers to be right.
    OrderGrid->installEventFilter(this);
    OrderGrid->viewport()->installEventFilter(this);
    OrderGrid->OnGetNodeAttributes = [this](rt::TTreeGridNode* node, int, rt::TColor& back,
                                       rt::TColor&) {
        // The cast holds because the tree under m_root is built from TRepoNode alone. A selected
        // total keeps the selection colour instead of the total colour.
        auto* row = static_cast<TRepoNode*>(node);
        if (row->Total && !OrderGrid->IsNodeSelected(node))
            back = FTotalRowColor;
    };
    connect(cbExpire, &QCheckBox::toggled, this, [this](bool on) { dtExpiry->setEnabled(on); });
    connect(cbOrderTime, &QCheckBox::toggled, this,
            [this](bool on) { dtOrderTime->setEnabled(on); });
    // The filter fields are read during a reload, so text typed into them has no effect on the
    // rows until the button is pressed or something else reloads.
    connect(btnFilter, &QPushButton::clicked, this, [this] { ReloadRows(); });
    dtExpiry->setEnabled(false);
    dtOrderTime->setEnabled(false);
    dtExpiry->setDate(Today());
    dtOrderTime->setDate(Today());
    FLanguage = repoview::preference("Language", 1);
    FPricePrecision = repoview::preference("defaultprecision", 3);
    FAmountPrecision = repoview::preference("AmountPrecision", 2);
    // FAllColumns is the complete catalogue, FColumns the chosen columns in the order the cell
    // texts use, and FLayoutColumns the same columns in the order now on screen.
    FAllColumns = repoview::catalogue();
    FColumns = FAllColumns;
    FLayoutColumns = FColumns;
    BuildColumns();
}

// Connects the view to the program's events and shows what is already loaded. The guard makes a
// second call harmless, which would otherwise register the listeners twice.
void TKx2RepoFrm::CreateView() {
    if (m_started)
        return;
    m_started = true;
    // A lifetime token is kept because the symbol manager may be destroyed before this view.
    // ItemOf and ClearPending check it before they touch the manager or its items.
    if (TsubMgr* manager = TsubMgr::last())
        m_manager = manager->lifetime();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        QPointer<TKx2RepoFrm> self(this);
        // Registers one member function for a channel. The QPointer makes a late event do nothing
        // once the view is gone, and the handle in m_handles keeps the registration until the
        // destructor clears it.
        const auto on = [&](const QString& channel, void (TKx2RepoFrm::*method)()) {
            m_handles.push_back(hub->ListenChannel(
                channel,
                [self, method](TObjectRef, TObjectRef) {
                    if (self)
                        (self.data()->*method)();
                },
                this));
        };
        on(kx2cid::COLORUPDATE, &TKx2RepoFrm::OnColorUpdate);
        on(kx2cid::FONTUPDATE, &TKx2RepoFrm::OnFontUpdate);
        on(kx2cid::FORMSHOWN, &TKx2RepoFrm::OnFormShown);
        on(kx2cid::DATAPRECISION, &TKx2RepoFrm::OnDataPrecision);
    }
    // Applied once by hand, since a colour or font event sent before this view listened will not
    // be repeated for it.
    OnColorUpdate();
    OnFontUpdate();
    // When another view has already made the list, its trades are shown at once. Otherwise the
    // list is created in OnFormShown.
    if (TZUBHistoryList::GetInstance()) {
        ListenToHistory();
        ReloadRows();
    }
}

// Joins an existing list and does not create one; false means there is none yet. Calling it again
// is harmless, because both the share and the listener are taken once.
bool TKx2RepoFrm::ListenToHistory() {
    TZUBHistoryList* list = TZUBHistoryList::GetInstance();
    if (!list)
        return false;
    // The flag matches the single ReleaseShared in the destructor. A second acquire here would
    // keep the list alive after the last view has closed.
    if (!m_holdsList) {
        TZUBHistoryList::AcquireShared([] { return std::make_unique<TZUBHistoryList>(); });
        m_holdsList = true;
    }
    // Every open view follows the repo trades, a second one opened before they came too.
    if (!m_repoHandle.isActive()) {
        QPointer<TKx2RepoFrm> self(this);
        m_repoHandle = list->ListenChannel(
            QStringLiteral(CID_REPOTRADEUPDATE),
            [self](TObjectRef, TObjectRef) {
                if (self)
                    self->ReloadRows();
            },
            this);
    }
    return true;
}

void TKx2RepoFrm::OnFormShown() {
    // The first form shown after the view was made starts the repo trades; later ones find
    // the list held.
    if (m_holdsList)
        return;
    // Has to be asked before AcquireShared, which creates the list when there is none.
    const bool existed = TZUBHistoryList::GetInstance() != nullptr;
    TZUBHistoryList* list =
        TZUBHistoryList::AcquireShared([] { return std::make_unique<TZUBHistoryList>(); });
    // Set before ListenToHistory, which would otherwise take a second share. Listening also comes
    // before the load below, so that an update the load raises is heard.
    m_holdsList = true;
    ListenToHistory();
    // A list the order history view made has loaded no repo trades yet.
    if (!existed || list->RepoTradeList()->Count() == 0)
        list->LoadRepoTrades();
    else
        ReloadRows();
}

// Cell texts are formatted when a row is made, so a new precision calls for a reload. An event
// that changes neither value is ignored, which spares the user's scroll position and selection.
void TKx2RepoFrm::OnDataPrecision() {
    const int price = repoview::preference("defaultprecision", 3);
    const int amount = repoview::preference("AmountPrecision", 2);
    if (price == FPricePrecision && amount == FAmountPrecision)
        return;
    FPricePrecision = price;
    FAmountPrecision = amount;
    ReloadRows();
}

// Null for an empty symbol, for a manager that has gone, or for one that does not know the symbol.
// Callers pass the result through itemReady or test it.
TsubItem* TKx2RepoFrm::ItemOf(const QString& symbol) const {
    if (symbol.isEmpty() || !TsubMgr::alive(m_manager))
        return nullptr;
    TsubMgr* manager = TsubMgr::last();
    return manager ? manager->symbolOf(symbol, true) : nullptr;
}

// The pointer refers to an element of FAllColumns and not of FColumns, so it outlives a change of
// the chosen columns; FSortColumn relies on this. Null means an unknown id, for example from a
// saved layout.
const TKx2RepoFrm::TRepoColumn* TKx2RepoFrm::CatalogueColumn(int id) const {
    for (const TRepoColumn& c : FAllColumns)
        if (c.Id == id)
            return &c;
    return nullptr;
}

// Replaces the grid's columns with FColumns. The existing rows hold texts in the old column order,
// so they are dropped here, and the caller has to call ReloadRows to get them back.
void TKx2RepoFrm::BuildColumns() {
    QVector<rt::TTreeGridColumn> columns;
    QFont title = TitleFont;
    // With no title font set, the fallback is five sixths of the grid's font size, rounded up: a 9
    // point grid gets 8 point titles.
    if (title.family().isEmpty()) {
        title = QFont(QStringLiteral("Courier"));
        title.setPointSize(int(std::ceil(OrderGrid->font().pointSizeF() * 0.8333333333)));
    }
    // The structure column is Trade No, wherever it stands; without it the first column serves.
    int structure = 0;
    for (int i = 0; i < FColumns.size(); ++i) {
        const TRepoColumn& c = FColumns.at(i);
        rt::TTreeGridColumn column;
        column.Key = QString::number(c.Id);
        column.Caption = repoview::text(c.Caption);
        column.Alignment = c.Left ? rt::taLeftJustify : rt::taRightJustify;
        column.TitleFont = title;
        column.TitleColor = TitleBackColor;
        column.TitleFontColor = TitleFontColor;
        // A translated caption can be wider than the catalogue's width. With 8 pixels to spare, a
        // caption of 95 pixels widens an 80 pixel column to 103.
        column.Width = std::max(c.Width, QFontMetrics(title).horizontalAdvance(column.Caption) + 8);
        // Ties the column to its place in a node's Texts, which stays the same when the user drags
        // the column elsewhere.
        column.Field = i;
        columns << column;
        if (c.Id == 8)
            structure = i;
    }
    OrderGrid->BeginUpdate();
    // FRows and FTotals point into the children, so the three are emptied together, inside the
    // update block, and NodesChanged tells the grid before it ends.
    FreeTotals();
    m_root->Children.clear();
    FRows.clear();
    OrderGrid->SetColumns(columns);
    OrderGrid->SetStructureCol(structure);
    OrderGrid->NodesChanged();
    OrderGrid->EndUpdate();
    // A new set of columns discards earlier drags: the screen order starts again from FColumns.
    FLayoutColumns = FColumns;
}

// The order's currency, as the history list keeps it; a row that came without one is in its
// instrument's currency, so that its total row is captioned.
QString TKx2RepoFrm::CurrencyOf(TzubTrade* trade) const {
    // The history list keeps the currency in the trade's remark field. The instrument is asked
    // only when that is blank, and the result can still be empty.
    const QString kept = trade->remark.trimmed();
    if (!kept.isEmpty())
        return kept;
    const TsubItem* item = ItemOf(trade->symbol);
    return item ? item->getValue(23).trimmed() : QString();
}

// The single source of cell content, for display and for sorting by a column. It gives an empty
// text where a figure is not known yet and for an unknown column id.
QString TKx2RepoFrm::GetCellText(TzubTrade* trade, int columnId) const {
    // Must be tested first, because a total is also a trade. Totals fill four columns, and the
    // currency goes into Trade No, which is why ColumnsChosen insists on that column.
    if (auto* total = dynamic_cast<TTotalNodeData*>(trade)) {
        switch (columnId) {
        case 4: return rt::FormatFloat(QStringLiteral("#,##0"), total->TotalQuantity);
        case 1000: return repoview::trimmedNumber(FAmountPrecision, total->TotalAmount);
        case 1001: return repoview::trimmedNumber(FAmountPrecision, total->TotalInterest);
        case 8: return total->Currency;
        default: return QString();
        }
    }
    TsubItem* item = ItemOf(trade->symbol);
    double interest = 0, amount = 0;
    QDate expiry;
    // The item may be null here. The flag guards amount, interest and expiry, so these cells stay
    // blank instead of showing 0 while the static data is on its way.
    const bool ready = repoview::figuresOf(item, *trade, interest, amount, expiry);
    switch (columnId) {
    case 10: return trade->account;
    case 21: {
        TAccountModel* accounts = TAccountModel::GetInstance();
        return accounts ? accounts->GetAccountFullName(trade->account) : QString();
    }
    // A side other than 0 or 1 is left blank.
    case 11: return trade->side == 0 ? repoview::text("Buy")
                  : trade->side == 1 ? repoview::text("Sell")
                                     : QString();
    case 0: return trade->symbol;
    case 36: {
        if (!repoview::itemReady(item))
            return QString();
        // Language 3 and 2 choose one of two Chinese names, other settings field 10. A blank name
        // falls back to field 21.
        QString name = FLanguage == 3   ? item->chineseName(505)
                       : FLanguage == 2 ? item->chineseName(36)
                                        : item->getValue(10);
        if (name.trimmed().isEmpty())
            name = item->getValue(21);
        return name;
    }
    case 4: return rt::FormatFloat(QStringLiteral("#,##0"), trade->fillQty);
    case 3: return repoview::trimmedNumber(FPricePrecision, trade->fillPrice);
    case 1000: return ready ? repoview::trimmedNumber(FAmountPrecision, amount) : QString();
    case 1001: return ready ? repoview::trimmedNumber(FAmountPrecision, interest) : QString();
    // Trimming turns a row with neither date nor time into an empty text, which compareDates can
    // place before the dated ones.
    case 33: return (trade->tradeDate() + u' ' + trade->exeTime).trimmed();
    case 6: return trade->orderNo;
    case 8: return trade->tradeNo;
    case 495:
        return ready && expiry.isValid() ? expiry.toString(QStringLiteral("yyyy-MM-dd"))
                                         : QString();
    case 20: return trade->exchange;
    case 23: return CurrencyOf(trade);
    default: return QString();
    }
}

// Decides whether a trade belongs in the view: first the tests that need the trade alone, then
// those that need the instrument's terms. ReloadRows asks it for each trade, and OnStaticData asks
// again once the terms are known.
bool TKx2RepoFrm::IsRowShown(TzubTrade* trade) const {
    const auto matches = [](const QLineEdit* edit, const QString& value) {
        // An empty field lets everything through. Otherwise the whole value has to match apart
        // from case: "abc" finds "ABC" but not "ABC1".
        const QString wanted = edit->text().trimmed();
        return wanted.isEmpty() || wanted.compare(value, Qt::CaseInsensitive) == 0;
    };
    if (!matches(eAccount, trade->account) || !matches(eSymbol, trade->symbol) ||
        !matches(eExchange, trade->exchange))
        return false;
    if (cbOrderTime->isChecked()) {
        const QDate traded = QDate::fromString(trade->tradeDate(), QStringLiteral("yyyy-MM-dd"));
        // The picked day itself is included: with 2024-03-05 chosen, a trade of the 4th is hidden
        // and one of the 5th stays. A trade date that cannot be read does not hide the row.
        if (traded.isValid() && traded < dtOrderTime->date())
            return false;
    }
    TsubItem* item = ItemOf(trade->symbol);
    // Without its static data a repo cannot be judged yet: shown, judged when it comes.
    if (!repoview::itemReady(item))
        return true;
    const TRepoTerms terms = TRepoTerms::Of(*item);
    // Applies whatever the filter fields say, since the view is about repos still open today.
    if (!terms.OpenOn(trade->tradeDate(), Today()))
        return false;
    const QDate expiry = terms.ExpiryDate(trade->tradeDate());
    // The picked date is a lower bound too: repos that expire on that day or later stay.
    if (cbExpire->isChecked() && expiry < dtExpiry->date())
        return false;
    return true;
}

// Adds a trade or refreshes its row. When OnStaticData calls it for a row already present, the key
// finds the node and only the texts are rewritten.
void TKx2RepoFrm::AddRow(TzubTrade* trade) {
    const QString key = TZUBHistoryList::RepoTradeKey(*trade);
    TRepoNode* node = FRows.value(key);
    if (!node) {
        auto row = std::make_unique<TRepoNode>();
        row->Parent = m_root.get();
        row->Trade = trade;
        row->Key = key;
        node = row.get();
        // Inserting at the front reverses the list: trades 1, 2, 3 stand as 3, 2, 1. The sort is
        // stable, so rows that compare equal keep this order, with the later trade above.
        m_root->Children.insert(m_root->Children.begin(), std::move(row));
        FRows.insert(key, node);
    }
    node->Texts.clear();
    for (const TRepoColumn& c : FColumns)
        node->Texts << GetCellText(trade, c.Id);
}

// Takes the totals out of both the tree and FTotals. The two must agree, because MoveTotalsToTop
// uses the size of FTotals as the number of total rows.
void TKx2RepoFrm::FreeTotals() {
    auto& rows = m_root->Children;
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto& r) { return bool(r->Total); }),
               rows.end());
    FTotals.clear();
}

void TKx2RepoFrm::UpdateTotalCells(TRepoNode* node) {
    node->Texts.clear();
    for (const TRepoColumn& c : FColumns)
        node->Texts << GetCellText(node->Total.get(), c.Id);
}

// Sums the trades in FRows, that is, those which passed the filter. It adds to whatever totals
// exist, so FreeTotals has to run first or the sums would count twice.
void TKx2RepoFrm::BuildTotals() {
    for (TRepoNode* row : FRows) {
        TzubTrade* trade = row->Trade;
        const QString currency = CurrencyOf(trade);
        TRepoNode* total = FTotals.value(currency);
        if (!total) {
            auto node = std::make_unique<TRepoNode>();
            node->Parent = m_root.get();
            node->Total = std::make_unique<TTotalNodeData>(currency);
            // Lets the sort read a total through Trade like any other row; the object itself is
            // owned by Total.
            node->Trade = node->Total.get();
            total = node.get();
            m_root->Children.insert(m_root->Children.begin(), std::move(node));
            FTotals.insert(currency, total);
        }
        // The quantity counts at once, interest and amount only when the terms are known. With
        // trades of 1000 and 500 of which the first alone is ready, the total shows 1,500 but the
        // amount of the first. OnStaticData rebuilds it when the other is ready.
        total->Total->TotalQuantity += trade->fillQty;
        double interest = 0, amount = 0;
        QDate expiry;
        if (repoview::figuresOf(ItemOf(trade->symbol), *trade, interest, amount, expiry)) {
            total->Total->TotalInterest += interest;
            total->Total->TotalAmount += amount;
        }
    }
    // Texts are made after the loop, when the sums are complete.
    for (TRepoNode* total : FTotals)
        UpdateTotalCells(total);
}

// Totals are sorted along with the trades and end up anywhere among them, so MoveTotalsToTop has
// to follow. Being stable, the sort leaves equal rows in their previous order.
void TKx2RepoFrm::SortRows() {
    auto& rows = m_root->Children;
    std::stable_sort(rows.begin(), rows.end(), [this](const auto& a, const auto& b) {
        return CompareRows(a->Trade, b->Trade) < 0;
    });
}

void TKx2RepoFrm::MoveTotalsToTop() {
    auto& rows = m_root->Children;
    // In currency order, each before the first row.
    std::stable_partition(rows.begin(), rows.end(), [](const auto& r) { return bool(r->Total); });
    // After the partition the first FTotals.size() rows are the totals, so Total may be read here
    // without a test. Their order by currency does not depend on the sort column or its direction.
    std::stable_sort(rows.begin(), rows.begin() + FTotals.size(), [](const auto& a, const auto& b) {
        return a->Total->Currency < b->Total->Currency;
    });
}

// Negative when a goes above b in the current direction, 0 when they tie. With no column chosen
// the order is account, side, symbol, then time.
int TKx2RepoFrm::CompareRows(TzubTrade* a, TzubTrade* b) const {
    int result = 0;
    // Compares by character code, so case matters and numbers held as text are not ordered by
    // value: order "10" comes before "9".
    const auto ordinal = [](const QString& x, const QString& y) {
        return x < y ? -1 : (y < x ? 1 : 0);
    };
    if (FSortColumn) {
        const int id = FSortColumn->Id;
        // Sorting works on the displayed texts. Amounts of 100.001 and 100.004 both show as 100.00
        // at two decimals and so count as equal.
        const QString x = GetCellText(a, id), y = GetCellText(b, id);
        switch (id) {
        case 0: case 6: case 8: case 10: case 11: case 20: case 21: case 23: case 36:
            result = ordinal(x, y);
            break;
        case 3: case 1000: case 1001: case 4: {
            double p = repoview::numberOf(x), q = repoview::numberOf(y);
            if (id == 4)
                p = std::trunc(p), q = std::trunc(q);
            result = p < q ? -1 : (q < p ? 1 : 0);
            break;
        }
        case 33: result = repoview::compareDates(x, y, true); break;
        case 495: result = repoview::compareDates(x, y, false); break;
        default: break;
        }
    } else {
        result = ordinal(a->account, b->account);
        if (!result)
            result = a->side < b->side ? -1 : (b->side < a->side ? 1 : 0);
        if (!result)
            result = ordinal(a->symbol, b->symbol);
        if (!result)
            result = repoview::compareDates((a->tradeDate() + u' ' + a->exeTime).trimmed(),
                                            (b->tradeDate() + u' ' + b->exeTime).trimmed(), true);
    }
    // Negating leaves a tie at 0, so equal rows keep their order in both directions.
    return FSortDescending == 1 ? -result : result;
}

// Withdraws the subscriptions before the pointers are forgotten, so that no callback comes for
// rows already dropped. If the manager has gone, its items are not touched and the entries are
// simply cleared.
void TKx2RepoFrm::ClearPending() {
    if (TsubMgr::alive(m_manager))
        for (TsubItem* item : FPendingSymbols)
            item->DeleteOnData(this, &TKx2RepoFrm::OnStaticData);
    FPendingSymbols.clear();
}

// Rebuilds the view from the shared list. It is the answer to new trades, the filter button, a
// changed precision, chosen columns and a restored layout. The indexes go before the nodes they
// point to, and the current row returns to the top.
void TKx2RepoFrm::ReloadRows() {
    FRows.clear();
    FreeTotals();
    OrderGrid->BeginUpdate();
    m_root->Children.clear();
    ClearPending();
    // Without a list the view ends up empty, and the steps below run on no rows.
    if (TZUBHistoryList* list = TZUBHistoryList::GetInstance()) {
        TElHashList* repos = list->RepoTradeList();
        for (int i = 0; i < repos->Count(); ++i) {
            auto* trade = static_cast<TzubTrade*>(repos->GetByIndex(i));
            if (!trade || !IsRowShown(trade))
                continue;
            TsubItem* item = ItemOf(trade->symbol);
            // Subscribes once for each symbol, however many trades share it. A trade hidden by the
            // filters does not get this far and waits for nothing.
            if (item && !repoview::itemReady(item) && !FPendingSymbols.contains(trade->symbol)) {
                FPendingSymbols.insert(trade->symbol, item);
                item->AddOnData(this, &TKx2RepoFrm::OnStaticData);
            }
            AddRow(trade);
        }
        BuildTotals();
    }
    SortRows();
    MoveTotalsToTop();
    OrderGrid->NodesChanged();
    // Row 1 is the first below the titles; an empty grid has no such row to go to.
    if (!m_root->Children.empty()) {
        OrderGrid->SetRow(1);
        OrderGrid->SetTopRow(1);
    }
    OrderGrid->EndUpdate();
}

// Called by an item this view waits for. A call before the item is ready is ignored and the
// subscription stays, so a later one can finish the work.
void TKx2RepoFrm::OnStaticData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!repoview::itemReady(item))
        return;
    item->DeleteOnData(this, &TKx2RepoFrm::OnStaticData);
    QString symbol;
    // The entries are keyed by symbol while the callback brings the item, so the symbol is found
    // by searching the values. An item no longer waited for leaves it empty, and nothing is
    // redrawn.
    for (auto it = FPendingSymbols.begin(); it != FPendingSymbols.end(); ++it)
        if (it.value() == item) {
            symbol = it.key();
            FPendingSymbols.erase(it);
            break;
        }
    if (symbol.isEmpty())
        return;
    OrderGrid->BeginUpdate();
    bool changed = false;
    // More than one row can belong to the symbol, so the whole index is walked. The iterator
    // advances in the body because a row may be erased on the way.
    for (auto it = FRows.begin(); it != FRows.end();) {
        TzubTrade* trade = it.value()->Trade;
        if (trade->symbol != symbol) {
            ++it;
            continue;
        }
        changed = true;
        if (IsRowShown(trade)) {
            // The trade's key is already in FRows, so nothing is inserted and the iterator stays
            // valid.
            AddRow(trade);
            ++it;
        } else {
            // Expired now that its term is known: out of the view.
            TRepoNode* gone = it.value();
            // The entry leaves the index first, then the node is destroyed; the pointer taken
            // above is used only to find it among the children.
            it = FRows.erase(it);
            auto& rows = m_root->Children;
            rows.erase(std::remove_if(rows.begin(), rows.end(),
                                      [gone](const auto& r) { return r.get() == gone; }),
                       rows.end());
        }
    }
    if (changed) {
        // Interest and amount are known now, or a trade has dropped out, so the totals are made
        // afresh and the rows sorted again.
        FreeTotals();
        BuildTotals();
        SortRows();
        MoveTotalsToTop();
        OrderGrid->NodesChanged();
    }
    OrderGrid->EndUpdate();
}

// The column is a position on screen, so it is looked up in FLayoutColumns, which follows the
// user's drags.
void TKx2RepoFrm::OrderGridClickSort(int column) {
    if (column < 0 || column >= FLayoutColumns.size())
        return;
    const TRepoColumn* chosen = CatalogueColumn(FLayoutColumns.at(column).Id);
    // A new column starts ascending. Clicking the same one again changes 0 to 1, and once more
    // back to 0.
    FSortDescending = FSortColumn == chosen && FSortDescending == 0 ? 1 : 0;
    FSortColumn = chosen;
    OrderGrid->BeginUpdate();
    SortRows();
    MoveTotalsToTop();
    OrderGrid->NodesChanged();
    OrderGrid->EndUpdate();
}

// Only the screen order is updated. FColumns has to stay, because the texts of the existing nodes
// are stored in its order.
void TKx2RepoFrm::OrderGridColumnMoved(int from, int to) {
    if (from < 0 || to < 0 || from >= FLayoutColumns.size() || to >= FLayoutColumns.size())
        return;
    FLayoutColumns.move(from, to);
}

// Unknown ids are skipped. The sort column is reset because it may no longer be among the columns.
// The grid is left without rows, so the caller reloads.
void TKx2RepoFrm::SetColumns(const QList<int>& ids) {
    QList<TRepoColumn> columns;
    for (int id : ids)
        if (const TRepoColumn* c = CatalogueColumn(id))
            columns << *c;
    FColumns = columns;
    FSortColumn = nullptr;
    BuildColumns();
}

void TKx2RepoFrm::ColumnsChosen(const QStringList& captions) {
    QStringList chosen = captions;
    // Trade No is put back in front if the user removed it, as the currency of a total row is
    // shown there.
    const QString tradeNo = repoview::text("Trade No");
    if (!chosen.contains(tradeNo))
        chosen.prepend(tradeNo);
    QList<int> ids;
    // The dialog returns translated captions, so each is matched against the catalogue's caption
    // translated in the same language. The order of the choice becomes the order of the columns.
    for (const QString& caption : chosen)
        for (const TRepoColumn& c : FAllColumns)
            if (!caption.trimmed().isEmpty() && repoview::text(c.Caption) == caption)
                ids << c.Id;
    SetColumns(ids);
    ReloadRows();
}

void TKx2RepoFrm::CustomizeColumnClick() {
    QStringList available, chosen;
    // Taken from the screen order, so the dialog lists the columns as the user last arranged them.
    for (const TRepoColumn& c : FLayoutColumns)
        chosen << repoview::text(c.Caption);
    for (const TRepoColumn& c : FAllColumns)
        if (!chosen.contains(repoview::text(c.Caption)))
            available << repoview::text(c.Caption);
    TCustomColForm form(repoview::text("Customize Column"));
    form.onCustomColumnEvent = [this](TCustomColumnFormInfo& info) {
        ColumnsChosen(rt::splitCommaText(info.ChosenColumns));
    };
    form.Execute(rt::joinCommaText(available), rt::joinCommaText(chosen));
}

void TKx2RepoFrm::ApplyGridFont(const QFont& font) {
    OrderGrid->setFont(font);
    OrderGrid->SetFixedColor(TitleBackColor);
    // QFontInfo gives a pixel size for a font set in points as well, where QFont itself would
    // report -1. Rows are 1.8 times as high, rounded up: 12 pixels give 22.
    OrderGrid->SetDefaultRowHeight(int(std::ceil(QFontInfo(font).pixelSize() * 1.8)));
    for (int i = 0; i < OrderGrid->ColCount(); ++i)
        OrderGrid->Column(i).TitleFont = TitleFont;
    OrderGrid->ColumnsChanged();
}

// Cancelling leaves the grid as it was. A chosen font is stored with the layout, as GetLayoutData
// reads it from the grid.
void TKx2RepoFrm::Font1Click() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, OrderGrid->font(), this);
    if (ok)
        ApplyGridFont(font);
}

// Ends by giving the grid the configured data font, which replaces one chosen from the menu.
// CreateView calls this, so a saved layout has to be applied afterwards for its font to last.
void TKx2RepoFrm::OnFontUpdate() {
    InitializeFont();
    for (QWidget* w : std::initializer_list<QWidget*>{lAccount, lSymbol, lExch, cbExpire,
                                                      cbOrderTime})
        w->setFont(LabelFont);
    for (QWidget* w : std::initializer_list<QWidget*>{eAccount, eSymbol, eExchange})
        w->setFont(DataFont);
    btnFilter->setFont(ButtonFont);
    ApplyGridFont(DataFont);
}

void TKx2RepoFrm::OnColorUpdate() {
    InitializeColor();
    const QString scheme = TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color");
    // With no colour scheme named, the total row keeps the colour it had.
    if (!scheme.isEmpty()) {
        const rt::TColor total =
            TUserConfigMgr::GetInstance().GetColorValue(scheme, QStringLiteral("coFCBPTotalValueRow"));
        // A stored value of 0 is taken as not configured and gives way to the built-in colour.
        FTotalRowColor = total == 0 ? 13355928 : total;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{this, pGrid, pFilter})
        applyWindowColor(w, BackColor);
    for (QWidget* w : std::initializer_list<QWidget*>{lAccount, lSymbol, lExch})
        applyFontColor(w, LabelFontColor);
    for (QWidget* w : std::initializer_list<QWidget*>{eAccount, eSymbol, eExchange}) {
        applyBackColor(w, NormalInputBackColor);
        applyFontColor(w, DataColor);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{cbExpire, cbOrderTime})
        applyFontColor(w, DataColor);
    applyFontColor(btnFilter, ButtonFontColor);
    // Skipped when selection background and text have the same colour, since selected rows would
    // then be unreadable.
    if (coSelectedBground != DataColor)
        OrderGrid->SetSelectionColors(coSelectedBground, DataColor);
    OrderGrid->SetColor(GridBackColor);
    OrderGrid->SetFontColor(DataColor);
    OrderGrid->SetFixedColor(TitleBackColor);
    // Title colours are held by the columns themselves, so existing columns are updated here,
    // while BuildColumns gives them to new ones.
    for (int i = 0; i < OrderGrid->ColCount(); ++i) {
        OrderGrid->Column(i).TitleFontColor = TitleFontColor;
        OrderGrid->Column(i).TitleColor = TitleBackColor;
    }
    OrderGrid->ColumnsChanged();
    if (SchemeDrawsOwnGridLines(scheme))
        OrderGrid->SetLineColors(coHorzLineColor, coVertLineColor);
    OrderGrid->viewport()->update();
}

// Adds the show/hide button to those of the base frame. The button is made once and reused; if the
// factory has none, the base buttons are returned alone.
QList<TZubButton*> TKx2RepoFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    if (!FShowHideBtn && (FShowHideBtn = TZubBtnFactory::GetInstanse().GetButton(1))) {
        // The state may have been restored from a layout before the button existed, so the button
        // takes it over here.
        FShowHideBtn->Status = FShowHideState;
        FShowHideBtn->OnClick = [this](TZubButton* b) { ShowHideClick(b); };
    }
    if (FShowHideBtn)
        buttons << FShowHideBtn.data();
    CaptionButtons = buttons;
    return buttons;
}

void TKx2RepoFrm::ShowHideClick(TZubButton* button) {
    if (!button || button->ButtonID != 3)
        return;
    // State 1 means the filter row is shown; a click turns 1 into 0 and anything else into 1. The
    // frame keeps its own copy, which is what the layout stores.
    button->Status = button->Status == 1 ? 0 : 1;
    FShowHideState = button->Status;
    UpdateFilterPanel();
}

void TKx2RepoFrm::UpdateFilterPanel() {
    pFilter->setVisible(FShowHideState == 1);
}

// Writes the state as key=value entries in one comma text, which SetLayoutData reads back. A date
// filter is written only while its box is ticked, so the presence of the entry stands for the
// tick.
QByteArray TKx2RepoFrm::GetLayoutData() {
    rt::TStringList values;
    values.Add(QStringLiteral("Font=") + OrderGrid->font().toString());
    // The columns go out in screen order, which makes a dragged arrangement the starting order
    // after a restore. The widths here are the catalogue's; those in force follow in ColWidths.
    TcolList columns;
    for (const TRepoColumn& c : FLayoutColumns)
        columns.AddColumn(c.Id, QString::fromLatin1(c.Caption), c.Left ? 0 : 1, c.Width, 0,
                          csNormal);
    values.Add(QStringLiteral("ColList=") + columns.WriteObjectsToString());
    QStringList widths;
    for (int i = 0; i < OrderGrid->ColCount(); ++i)
        widths << QString::number(OrderGrid->GetColWidths(i));
    values.Add(QStringLiteral("ColWidths=") + widths.join(u';'));
    values.Add(QStringLiteral("Account=") + eAccount->text());
    values.Add(QStringLiteral("Symbol=") + eSymbol->text());
    values.Add(QStringLiteral("Exchange=") + eExchange->text());
    if (cbExpire->isChecked())
        values.Add(QStringLiteral("Expire=") + dtExpiry->date().toString(QStringLiteral("yyyy-MM-dd")));
    values.Add(QStringLiteral("ShowHideState=%1").arg(FShowHideState));
    if (cbOrderTime->isChecked())
        values.Add(QStringLiteral("OrderTime=") +
                   dtOrderTime->date().toString(QStringLiteral("yyyy-MM-dd")));
    if (FSortColumn) {
        values.Add(QStringLiteral("SortCol=%1").arg(FSortColumn->Id));
        values.Add(QStringLiteral("SortSeq=%1").arg(FSortDescending));
    }
    LayoutData = GetBytes(values.CommaText());
    return LayoutData;
}

// The order matters: the columns come first, since SetColumns rebuilds them and clears widths and
// sort column. The reload comes last, so that rows are made with the restored filters and sort.
void TKx2RepoFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    const auto value = [&](const char* key) { return values.Values(QString::fromLatin1(key)); };
    if (!value("ColList").isEmpty()) {
        TcolList saved;
        saved.ReadObjectsFromString(value("ColList"));
        QList<int> ids;
        for (int i = 0; i < saved.getCount(); ++i)
            ids << saved.keyAt(i).toInt();
        SetColumns(ids);
    }
    QFont font;
    if (!value("Font").isEmpty() && font.fromString(value("Font")))
        ApplyGridFont(font);
    const QStringList widths = value("ColWidths").split(u';', Qt::SkipEmptyParts);
    // The widths are matched by position, so they are used only when their number equals that of
    // the columns. A layout with an unknown column id falls back to the default widths.
    if (widths.size() == OrderGrid->ColCount())
        for (int i = 0; i < widths.size(); ++i)
            OrderGrid->SetColWidths(i, widths.at(i).toInt());
    // An entry missing from the data empties its field, so earlier filter texts do not survive a
    // restore.
    eAccount->setText(value("Account"));
    eSymbol->setText(value("Symbol"));
    eExchange->setText(value("Exchange"));
    // A missing entry leaves box and picker untouched. An entry that is no valid date still ticks
    // the box but keeps the picker's present date.
    const auto restoreDate = [&](const char* key, QCheckBox* box, QDateEdit* picker) {
        const QDate date = QDate::fromString(value(key), QStringLiteral("yyyy-MM-dd"));
        if (value(key).isEmpty())
            return;
        box->setChecked(true);
        picker->setEnabled(true);
        if (date.isValid())
            picker->setDate(date);
    };
    restoreDate("Expire", cbExpire, dtExpiry);
    restoreDate("OrderTime", cbOrderTime, dtOrderTime);
    if (!value("ShowHideState").isEmpty()) {
        bool ok = false;
        const int state = value("ShowHideState").toInt(&ok);
        // An unreadable state shows the filter row.
        FShowHideState = ok ? state : 1;
        if (FShowHideBtn)
            FShowHideBtn->Status = FShowHideState;
        UpdateFilterPanel();
    }
    if (!value("SortCol").isEmpty()) {
        const int id = value("SortCol").toInt();
        // The saved sort is taken up only if its column is among those displayed; otherwise the
        // default order applies. An unreadable direction means ascending.
        FSortColumn = nullptr;
        for (const TRepoColumn& c : FLayoutColumns)
            if (c.Id == id)
                FSortColumn = CatalogueColumn(id);
        bool ok = false;
        const int seq = value("SortSeq").toInt(&ok);
        FSortDescending = ok ? seq : 0;
    }
    // With no list yet there is nothing to show; the restored settings take effect at the first
    // reload.
    if (TZUBHistoryList::GetInstance())
        ReloadRows();
}

// Reads the cells through the grid instead of from the nodes, in row order with the totals first.
QList<QStringList> TKx2RepoFrm::RowTexts() const {
    QList<QStringList> rows;
    for (const auto& node : m_root->Children) {
        QStringList texts;
        for (int i = 0; i < OrderGrid->ColCount(); ++i)
            texts << OrderGrid->CellText(node.get(), i);
        rows << texts;
    }
    return rows;
}

// Follows the order on screen, dragged columns included, and not the order in which the texts are
// stored.
QList<int> TKx2RepoFrm::ColumnIds() const {
    QList<int> ids;
    for (const TRepoColumn& c : FLayoutColumns)
        ids << c.Id;
    return ids;
}
