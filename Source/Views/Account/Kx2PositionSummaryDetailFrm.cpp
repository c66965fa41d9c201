/*
 * Shows one symbol's position broken down by account, with a total row, filters by account or
 * user, sorting and CSV export. CreateView builds the widgets and the root node, so it has to run
 * before a symbol is set; SetSymbol then fills the header and calls Rebuild. Rows travel from the
 * summary model through UpdateRow, which stores figures in m_values and cell texts in the tree
 * node, both under the account id. UpdateTotals, sorting and painting work from those stored
 * results. Live changes take the same path but are gathered in an open grid update, which
 * RefreshGrid closes about once a second at most.
 */
#include "Kx2PositionSummaryDetailFrm.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "FennickSet.h"
#include "Formatter.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "PortfolioClass.h"
#include "PosMarginMethodMaster.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "eButton.h"
#include "subItem.h"
#include "subMgr.h"

#include "rtLanguageModule.h"
#include "rtClock.h"
#include "rtFileDialog.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace posdetail {

TUserConfigMgr& config() {
    return TUserConfigMgr::GetInstance();
}

// Registers the frame's factory while static objects are constructed. The factory gives a bare
// frame without widgets; only CreateView adds them, which is why the colour and font methods test
// Grid first.
struct RegisterPositionDetail {
    RegisterPositionDetail() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2PositionSummaryDetailFrm); });
    }
} registerPositionDetail;

// Key of the total row in m_nodes and m_values, where it sits beside the account ids.
const QString kTotal = QStringLiteral("TOTALNODE");

// One grid column. The id travels as the grid's Key and as attr in m_current, and it selects the
// value in CellText.
struct Column {
    int id;
    const char* caption;
    bool left;
    int width;
};
// The order here is also the order of the strings in a node's Texts, so it must stay fixed at run
// time. Columns the user drags are tracked in m_current instead.
constexpr Column kColumns[] = {{10, "Account", true, 80},           {21, "Account Name", true, 100},
                               {1000, "Prev Long", false, 90},      {1001, "Prev Short", false, 90},
                               {1002, "Day Long", false, 90},       {1, "Avg Price(Long)", false, 120},
                               {1003, "Day Short", false, 90},      {2, "Avg Price(Short)", false, 130},
                               {1004, "Net Long", false, 90},       {1005, "Net Short", false, 90},
                               {3, "Avg Price", false, 90},         {607, "P/L", false, 80}};

// Turns a column id into its index in Texts: id 1000 is the third entry, so it gives 2. An unknown
// id gives -1, for which QStringList::value returns an empty string.
int fieldOf(int id) {
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        if (kColumns[i].id == id)
            return i;
    return -1;
}

// Quantities and prices are doubles, so a remainder of up to 0.000001 counts as zero.
bool near0(double v) {
    return std::fabs(v) <= 1e-6;
}

// Gives nullptr while there is no subscription manager, so callers test the result before use.
TsubItem* itemOf(const QString& key) {
    TsubMgr* manager = TsubMgr::last();
    return manager ? manager->SymbolOfStatic(key, true) : nullptr;
}

// Columns sorted by value; the account and its name, ids 10 and 21, are sorted as text.
bool numeric(int id) {
    return id == 1 || id == 2 || id == 3 || id == 607 || (id >= 1000 && id <= 1005);
}

}  // namespace posdetail

TKx2PositionSummaryDetailFrm::TKx2PositionSummaryDetailFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2PositionSummaryDetailFrm"));
}

// Takes back only what was registered: m_built is set by CreateView alone, and m_listening only
// while the symbol's callback is attached.
TKx2PositionSummaryDetailFrm::~TKx2PositionSummaryDetailFrm() {
    if (m_timer)
        m_timer->stop();
    if (m_built)
        if (TPositionSummaryModel* model = TPositionSummaryModel::GetInstance())
            model->RemoveListener(this);
    m_hub.clear();
    if (m_listening)
        if (TsubItem* item = posdetail::itemOf(m_symbol))
            item->DeleteOnData(this, &TKx2PositionSummaryDetailFrm::onSymbolData);
    // The nodes belong to m_root, a member destroyed before the QWidget base deletes its child
    // widgets. The grid must let go of them here or it would outlive the tree it points to.
    if (Grid)
        Grid->SetRootNode(nullptr);
}

// Each call returns a new, fully built view, unlike the registry's factory, which leaves
// CreateView to its user.
TFrameKx2Base* TKx2PositionSummaryDetailFrm::Clone() {
    auto* view = new TKx2PositionSummaryDetailFrm;
    view->CreateView();
    return view;
}

// Settings are read first, then widgets and root node are made, and listeners come after them
// because their callbacks use Grid and m_root. Colours and fonts are last, since they need the
// finished widgets.
void TKx2PositionSummaryDetailFrm::CreateView() {
    m_built = true;
    TFrameKx2Base::InitializeColor();
    m_language = posdetail::config().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language"), 1);
    m_realtimeSort = posdetail::config().GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("PositionDetailRealtimeSort"));
    m_precision = posdetail::config().GetIntValue(QStringLiteral("Preference"), QStringLiteral("defaultprecision"), 3);
    m_avgMode = TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"), QStringLiteral("PVAvgPriceMode")).toInt();
    m_customFont = TKx2ApplicationProfile::GetInstance()
                       .getValue(QStringLiteral("CLIENT APP"), QStringLiteral("CustomFont"))
                       .startsWith(u'Y', Qt::CaseInsensitive);
    // m_current holds the columns in the order shown on screen. Title clicks and the export go
    // through it to find which id stands at a position.
    for (const auto& c : posdetail::kColumns)
        m_current.AddColumn(c.id, QString::fromLatin1(c.caption), c.left ? 1 : 0, c.width, -1, csNormal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("FilterPanel"));
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(5, 4, 5, 4);
    auto label = [&](QLabel*& l, const char* text, int row, int col) {
        l = new QLabel(QString::fromLatin1(text));
        g->addWidget(l, row, col);
    };
    auto field = [&](Fennick::TColorEdit*& e, const char* name, int row, int col) {
        e = new Fennick::TColorEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        g->addWidget(e, row, col);
    };
    label(lblExchange, "Exchange", 0, 0);
    field(eExchange, "eExchange", 0, 1);
    label(lblSymbol, "Symbol", 0, 2);
    field(eSymbol, "eSymbol", 0, 3);
    label(lblExpire, "Expire Date", 0, 4);
    field(eExpireDate, "eExpireDate", 0, 5);
    label(lblAccount, "Account", 1, 0);
    eAccount = new TAccountEdit;
    eAccount->setObjectName(QStringLiteral("eAccount"));
    eAccount->setFixedWidth(110);
    eAccount->ExitOnEnter = true;
    eAccount->OnExit = [this](QObject*) { AccountExit(); };
    g->addWidget(eAccount, 1, 1);
    label(lblUser, "User", 1, 2);
    cmbUser = new Fennick::TColorCombobox;
    cmbUser->setObjectName(QStringLiteral("cmbUser"));
    g->addWidget(cmbUser, 1, 3);
    bExport = new Fennick::TeButton;
    bExport->setObjectName(QStringLiteral("bExport"));
    bExport->setText(QStringLiteral("Export"));
    g->addWidget(bExport, 1, 4);
    g->setColumnStretch(6, 1);
    layout->addWidget(panel);

    Grid = new rt::TTreeGrid;
    Grid->setObjectName(QStringLiteral("Grid"));
    ConfigureSummaryGrid(Grid);
    QVector<rt::TTreeGridColumn> columns;
    for (const auto& c : posdetail::kColumns) {
        rt::TTreeGridColumn col;
        col.Caption = QString::fromLatin1(c.caption);
        col.Key = QString::number(c.id);
        col.Width = c.width;
        col.Alignment = c.left ? rt::taLeftJustify : rt::taRightJustify;
        // Ties the column to its string in Texts, so moving a column does not require the rows to
        // be written again.
        col.Field = posdetail::fieldOf(c.id);
        columns << col;
    }
    Grid->SetColumns(columns);
    Grid->SetStructureCol(0);
    m_root = std::make_unique<TSummaryNode>();
    // The grid gets a plain pointer; the frame keeps ownership and changes the children itself,
    // then tells the grid through NodesChanged.
    Grid->SetRootNode(m_root.get());
    // The grid reports a screen position, which m_current turns into the column id that SortBy
    // expects.
    Grid->OnTitleClick = [this](int col) {
        if (col >= 0 && col < m_current.getCount())
            SortBy(m_current.getColInfo(col)->attr);
    };
    // Repeats the grid's move in m_current. Key and info are read before the delete because it
    // shifts the later positions. The target index counts in the shortened list: moving 0 to 2 in
    // A, B, C, D gives B, C, A, D.
    Grid->OnColumnMoved = [this](int from, int to) {
        const QString key = m_current.keyAt(from);
        const PColinfo info = m_current.getColInfo(from);
        m_current.deleteColInfo(from);
        m_current.insertColInfo(to, key, info);
    };
    Grid->OnGetNodeAttributes = [this](rt::TTreeGridNode* node, int, rt::TColor& back, rt::TColor& fore) {
        // The cast holds because the nodes put into this tree are all TSummaryNode objects.
        if (static_cast<TSummaryNode*>(node)->Total) {
            back = m_totalColor;
            // The total's light ground under a dark scheme's light data colour: black reads.
            fore = rt::ReadableInk(fore, m_totalColor, rt::clBlack);
        }
    };
    layout->addWidget(Grid, 1);
    PopupMenu = new QMenu(this);
    connect(PopupMenu->addAction(QStringLiteral("Font")), &QAction::triggered, this, [this] {
        QFont f = Grid->font();
        if (KX2FontDialog(f, this)) {
            DataFont = f;
            InitializeFont();
        }
    });
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu->popup(Grid->mapToGlobal(p)); });

    // The first entry stands for no user filter; UserChange relies on it being at index 0.
    cmbUser->addItem(rt::moduleText(QStringLiteral("<Show All>")));
    cmbUser->addItems(SummaryUserChoices());
    cmbUser->setCurrentIndex(0);
    // Qt sends activated only for a choice made by the user, so setting the index in code does not
    // start a filter run.
    connect(cmbUser, &QComboBox::activated, this, [this] { UserChange(); });
    const bool internet = TKx2ApplicationProfile::GetInstance().Mode == 1;
    cmbUser->setEnabled(!internet);
    eAccount->setEnabled(!internet);
    connect(bExport, &QPushButton::clicked, this, [this] { bExportClick(); });

    m_timer = std::make_unique<rt::ClockTimer>();
    m_timer->setInterval(1000);
    // Draws the changes that came too soon after the last refresh. RefreshGrid closes the open
    // update, so the count is then 0 and the timer stops itself until OnSummaryChanged starts it
    // again.
    m_timer->OnTimer = [this] {
        if (m_pending)
            RefreshGrid();
        if (Grid->UpdateCount() == 0) {
            m_pending = false;
            m_timer->stop();
        }
    };
    if (TPositionSummaryModel* model = TPositionSummaryModel::GetInstance())
        model->RegisterListener(this, [this](TObjectRef event, TObjectRef) {
            OnSummaryChanged(event.as<TPositionSummaryData>());
        });
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_hub.push_back(hub->ListenChannel(kx2cid::DATAPRECISION, [this](TObjectRef, TObjectRef) {
            const int p = posdetail::config().GetIntValue(QStringLiteral("Preference"), QStringLiteral("defaultprecision"), 3);
            // Cell texts are stored already formatted, so a new precision shows only after the
            // rows are built again.
            if (p != m_precision) {
                m_precision = p;
                Rebuild();
            }
        }, this));
        m_hub.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) {
            TFrameKx2Base::InitializeColor();
            InitializeColor();
        }, this));
        m_hub.push_back(hub->ListenChannel(kx2cid::FONTUPDATE, [this](TObjectRef, TObjectRef) {
            TFrameKx2Base::InitializeFont();
            InitializeFont();
        }, this));
    }
    InitializeColor();
    InitializeFont();
}

// Only the first parameter is read, as comma text of name and value pairs such as Symbol=ABC. An
// empty list or a missing symbol leaves the view as it is.
void TKx2PositionSummaryDetailFrm::SetupParam(const QStringList& params) {
    if (params.isEmpty())
        return;
    rt::TStringList list;
    list.SetCommaText(params.first());
    const QString symbol = list.Values(QStringLiteral("Symbol")).trimmed();
    if (!symbol.isEmpty())
        SetSymbol(symbol);
}

void TKx2PositionSummaryDetailFrm::SetSymbol(const QString& symbol) {
    // The old callback has to be removed before m_symbol changes, because the old item is found by
    // that name.
    if (m_listening)
        if (TsubItem* old = posdetail::itemOf(m_symbol))
            old->DeleteOnData(this, &TKx2PositionSummaryDetailFrm::onSymbolData);
    m_listening = false;
    m_headerDone = false;
    m_symbol = symbol;
    TsubItem* item = posdetail::itemOf(symbol);
    // An item that already has data fills the header at once. Otherwise the callback is attached
    // and the header waits for the first data, while the rows are still built below.
    if (item && item->state != 0) {
        fillHeader();
    } else if (item) {
        item->AddOnData(this, &TKx2PositionSummaryDetailFrm::onSymbolData, QStringLiteral("TKx2PositionSummaryDetailFrm"));
        m_listening = true;
    }
    Rebuild();
}

void TKx2PositionSummaryDetailFrm::onSymbolData(void*) {
    // The callback stays attached after the first data, so later calls end here. The rows are
    // rebuilt that first time because fillHeader may change m_gross, which decides how they are
    // calculated.
    if (m_headerDone)
        return;
    fillHeader();
    Rebuild();
}

void TKx2PositionSummaryDetailFrm::fillHeader() {
    TsubItem* item = posdetail::itemOf(m_symbol);
    if (!item)
        return;
    m_headerDone = true;
    // One choice for the whole view: CalcAccountPosition and CellText both read m_gross, so rows
    // must be recalculated after it changes.
    m_gross = IsSymbolPositionMarginMethodApplied(AccountFilter, m_symbol);
    const QString exchange = item->getValue(20);
    TsubItem* ex = exchange.isEmpty() ? nullptr : posdetail::itemOf(exchange);
    // The exchange's name comes from an item of its own, and only if that item already has data;
    // until then the bare code is shown.
    const QString exName = ex && ex->state != 0 ? ItemNameByLanguage(ex, m_language, 21) : QString();
    eExchange->setText(exName.isEmpty() ? exchange : QStringLiteral("%1 (%2)").arg(exchange, exName));
    const QString name = ItemNameByLanguage(item, m_language, 10);
    eSymbol->setText(name.isEmpty() ? m_symbol : QStringLiteral("%1 (%2)").arg(m_symbol, name));
    eExpireDate->setText(item->getValue(29));
    // The read-only fields show their whole text from its start: a long name widens the
    // field rather than leave it scrolled to its last letters.
    for (Fennick::TColorEdit* e : {eExchange, eSymbol, eExpireDate}) {
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(e->text()) + 16);
        e->setCursorPosition(0);
    }
}

// ---- rows -----------------------------------------------------------------------------------

TKx2PositionSummaryDetailFrm::TRowValues
TKx2PositionSummaryDetailFrm::CalcAccountPosition(const TPositionSummaryDetailData* entry) const {
    // An entry without a position gives zero figures. Otherwise the sides come from the gross or
    // the net helper, and the P/L is worked out last because it takes the finished sides, average
    // included.
    TRowValues v;
    TPositionDataClass* p = entry->Position();
    if (!p)
        return v;
    TPortfolioClass* portfolio = entry->Portfolio();
    if (m_gross) {
        v.sides = GrossPositionSides(portfolio, p, true);
    } else {
        v.sides = NetPositionSides(portfolio, p);
        const double avg = NetAveragePrice(portfolio, p, m_avgMode);
        // A net position has one average, kept on the side of its sign: net 5 sets AvgLong, net -5
        // sets AvgShort, and 0 goes to AvgShort too. The Avg Price column shows whichever is not
        // zero.
        if (p->GetNetQty() > 1e-6)
            v.sides.AvgLong = avg;
        else
            v.sides.AvgShort = avg;
        // These flags guard the divisions and also leave the cell empty when nothing was bought or
        // sold. A buy amount of 1000 over a quantity of 4 gives 250.
        v.hasBuy = !posdetail::near0(p->GetBuyQty());
        v.hasSell = !posdetail::near0(p->GetSellQty());
        v.buyAvg = v.hasBuy ? p->BuyAmount / p->GetBuyQty() : 0;
        v.sellAvg = v.hasSell ? p->SellAmount / p->GetSellQty() : 0;
    }
    v.pl = PositionSidesPL(portfolio, p, v.sides, m_gross);
    v.currency = p->GetCurrency();
    return v;
}

QString TKx2PositionSummaryDetailFrm::priceText(double value) const {
    return TFormatter::GetInstance().FormatSymbolAvgPrice(m_symbol, 0, m_precision, true, value, -1, true);
}

QString TKx2PositionSummaryDetailFrm::CellText(const TSummaryNode* node, int id) const {
    // Figures are looked up by the node's key, so they must be in m_values before the texts are
    // made; a missing key reads as default values.
    const TRowValues v = m_values.value(node->Key);
    const TPositionSides& s = v.sides;
    switch (id) {
    case 1000: return SummaryQtyText(s.PrevLong);
    case 1001: return SummaryQtyText(s.PrevShort);
    case 1002: return SummaryQtyText(s.DayLong);
    case 1003: return SummaryQtyText(s.DayShort);
    case 1004: return SummaryQtyText(s.NetLong);
    case 1005: return SummaryQtyText(s.NetShort);
    default: break;
    }
    // The total row adds quantities only.
    if (node->Total)
        return id == 21 ? rt::moduleText(QStringLiteral("Total")) : QString();
    TAccountModel* accounts = TAccountModel::GetInstance();
    switch (id) {
    case 10: return node->Key;
    case 21: {
        const TAccount* a = accounts ? accounts->GetAccount(node->Key) : nullptr;
        return a ? a->DisplayAcctName : QString();
    }
    // Columns 1 and 2 depend on the mode: gross shows the average of the side held, net shows the
    // average of the buys or sells from CalcAccountPosition.
    case 1:
        if (m_gross)
            return posdetail::near0(s.AvgLong) ? QString() : priceText(s.AvgLong);
        return v.hasBuy ? priceText(v.buyAvg) : QString();
    case 2:
        if (m_gross)
            return posdetail::near0(s.AvgShort) ? QString() : priceText(s.AvgShort);
        return v.hasSell ? priceText(v.sellAvg) : QString();
    case 3:
        // With gross positions long and short each keep their own average, so there is no single
        // price to show.
        if (m_gross)
            return QStringLiteral("N/A");
        if (!posdetail::near0(s.AvgLong))
            return priceText(s.AvgLong);
        if (!posdetail::near0(s.AvgShort))
            return priceText(s.AvgShort);
        return {};
    // The currency is part of the text, so sorting has to take the number out through
    // SummaryCellNumber.
    case 607: return TFormatter::FormatFloatAligned(v.pl).trimmed() + u' ' + v.currency;
    default: return {};
    }
}

// Adds or updates one account's row, for both a full rebuild and a live change. An entry without a
// position leaves any existing row untouched.
void TKx2PositionSummaryDetailFrm::UpdateRow(const TPositionSummaryDetailData* entry) {
    if (!entry->Position())
        return;
    TSummaryNode* node = m_nodes.value(entry->AccountID);
    if (!node) {
        auto fresh = std::make_unique<TSummaryNode>(m_root.get());
        fresh->Key = entry->AccountID;
        node = fresh.get();
        // New rows go in at the front so that the total, appended at the back, stays last until
        // the next sort.
        m_root->Children.insert(m_root->Children.begin(), std::move(fresh));
        m_structure = true;
        m_nodes.insert(entry->AccountID, node);
    }
    // The figures must be stored first, since CellText reads them from m_values and not from the
    // entry.
    m_values.insert(node->Key, CalcAccountPosition(entry));
    node->Texts = QStringList();
    for (const auto& c : posdetail::kColumns)
        node->Texts << CellText(node, c.id);
    const bool wasHidden = node->Hidden;
    // A row with no quantities stays in the tree but hidden, so it can reappear when they return.
    // Such a switch marks the structure as changed, and the next UpdateTotals makes the grid
    // rebuild its rows.
    node->Hidden = !RowPassesFilter(node) || m_values.value(node->Key).sides.AllZero();
    m_structure |= wasHidden != node->Hidden;
}

// An empty filter lets everything through, and an account the model does not know passes the user
// filter. The total passes as well; UpdateTotals decides whether it is shown.
bool TKx2PositionSummaryDetailFrm::RowPassesFilter(const TSummaryNode* node) const {
    if (node->Total)
        return true;
    if (!AccountFilter.isEmpty() && node->Key != AccountFilter)
        return false;
    if (!UserFilter.isEmpty())
        if (TAccountModel* accounts = TAccountModel::GetInstance())
            if (const TAccount* a = accounts->GetAccount(node->Key); a && a->UserID != UserFilter)
                return false;
    return true;
}

void TKx2PositionSummaryDetailFrm::UpdateTotals(bool hideZero) {
    TSummaryNode* total = TotalNode();
    // Made on demand: the first call after Rebuild has emptied the tree adds the total row again.
    if (!total) {
        auto fresh = std::make_unique<TSummaryNode>(m_root.get());
        fresh->Key = posdetail::kTotal;
        fresh->Total = true;
        total = fresh.get();
        m_root->Children.push_back(std::move(fresh));
        m_nodes.insert(posdetail::kTotal, total);
    }
    TRowValues sum;
    int counted = 0;
    for (const auto& child : m_root->Children) {
        // A row's Hidden already says whether it passes the filter and holds anything.
        if (child->Total || child->Hidden)
            continue;
        const TPositionSides& s = m_values.value(child->Key).sides;
        if (s.AllZero()) {
            if (hideZero)
                child->Hidden = true;
            continue;
        }
        sum.sides.Add(s);
        ++counted;
    }
    // Stored under the total's key before the texts are made, because CellText finds the sum there
    // as it does for an account.
    m_values.insert(posdetail::kTotal, sum);
    const bool wasHidden = total->Hidden;
    // With no account row left to add up, the total disappears too.
    total->Hidden = counted == 0;
    m_structure |= wasHidden != total->Hidden;
    total->Texts = QStringList();
    for (const auto& c : posdetail::kColumns)
        total->Texts << CellText(total, c.id);
    // Only a row shown, hidden or added rebuilds the rows; changed figures repaint.
    if (m_structure)
        Grid->NodesChanged();
    else
        Grid->TextsChanged();
    m_structure = false;
}

// Orders the children in place by their stored texts, so these must be current. With a negative
// SortColumn only the account key counts.
void TKx2PositionSummaryDetailFrm::sortNodes() {
    const int col = SortColumn;
    const int f = posdetail::fieldOf(col);
    auto compare = [&](const TSummaryNode* a, const TSummaryNode* b) {
        int r = 0;
        if (col >= 0 && posdetail::numeric(col)) {
            const double x = SummaryCellNumber(a->Texts.value(f)), y = SummaryCellNumber(b->Texts.value(f));
            r = std::fabs(x - y) <= 1e-6 ? 0 : x < y ? -1 : 1;
        } else if (col >= 0) {
            r = QString::compare(a->Texts.value(f), b->Texts.value(f), Qt::CaseSensitive);
        }
        // Equal cells fall back to the account key, and descending order reverses that as well.
        if (r == 0)
            r = QString::compare(a->Key, b->Key, Qt::CaseSensitive);
        return SortDescending ? r > 0 : r < 0;
    };
    // Sorting moves the owning pointers, not the nodes, so the pointers kept in m_nodes stay
    // valid.
    auto& c = m_root->Children;
    std::stable_sort(c.begin(), c.end(), [&](const auto& a, const auto& b) {
        // Checked before the direction is applied, so the total stays at the bottom in descending
        // order as well.
        if (a->Total != b->Total)
            return b->Total;
        return compare(a.get(), b.get());
    });
}

void TKx2PositionSummaryDetailFrm::SortBy(int id) {
    // A second click on the same column reverses the order; another column starts ascending.
    SortDescending = id == SortColumn ? !SortDescending : false;
    SortColumn = id;
    sortNodes();
    Grid->NodesChanged();
}

void TKx2PositionSummaryDetailFrm::OnSummaryChanged(TPositionSummaryData* row) {
    // A notice without a row says nothing about what changed, so everything is read again from the
    // model.
    if (!row) {
        Rebuild();
        return;
    }
    if (row->Symbol != m_symbol)
        return;
    // Opens one update and leaves it open across calls; RefreshGrid closes it. The test keeps
    // later changes in the same batch from nesting further.
    if (Grid->UpdateCount() == 0)
        Grid->BeginUpdate();
    for (int i = 0; i < row->Accounts.Count(); ++i)
        UpdateRow(row->Accounts.At(i));
    // Times are in milliseconds. After a refresh at 5000, a change at 5400 waits for the timer,
    // while one at 6100 is drawn at once.
    if (rt::Clock::tickCount() - m_lastRefresh > 1000) {
        RefreshGrid();
    } else {
        if (!m_timer->isActive())
            m_timer->start();
        m_pending = true;
    }
}

void TKx2PositionSummaryDetailFrm::RefreshGrid() {
    // An open update is the sign that there is something to draw. A timer tick that comes after a
    // direct refresh ends here.
    if (Grid->UpdateCount() == 0)
        return;
    // Totals come before sorting, because this is where a missing total row is added and its texts
    // are written.
    UpdateTotals(false);
    if (m_realtimeSort) {
        sortNodes();
        Grid->NodesChanged();
    }
    while (Grid->UpdateCount() > 0)
        Grid->EndUpdate();
    // A figure that outgrew its column (the P/L with its currency) widens it.
    Grid->WidenColsToTexts();
    m_lastRefresh = rt::Clock::tickCount();
}

void TKx2PositionSummaryDetailFrm::Rebuild() {
    // Leaves early before CreateView has made the root or while no symbol is set.
    if (!m_root || m_symbol.isEmpty())
        return;
    // The update is opened before the nodes are destroyed, so the grid does not redraw halfway.
    // The tree and both maps are emptied together, since m_nodes points into the tree.
    Grid->BeginUpdate();
    m_root->Children.clear();
    m_nodes.clear();
    m_values.clear();
    m_structure = true;
    if (TPositionSummaryModel* model = TPositionSummaryModel::GetInstance())
        if (TPositionSummaryData* row = model->Symbols.Get(m_symbol))
            for (int i = 0; i < row->Accounts.Count(); ++i)
                UpdateRow(row->Accounts.At(i));
    UpdateTotals(false);
    sortNodes();
    // Closes every level, including an update that OnSummaryChanged may have left open for the
    // timer.
    while (Grid->UpdateCount() > 0)
        Grid->EndUpdate();
    Grid->NodesChanged();
    Grid->WidenColsToTexts();
    m_lastRefresh = rt::Clock::tickCount();
    if (Grid->RowCount() > 1)
        Grid->SetRow(1);
}

// Decides again which rows are hidden, using the stored figures without asking the model. Setting
// m_structure makes UpdateTotals rebuild the grid's rows rather than only repaint texts.
void TKx2PositionSummaryDetailFrm::ApplyFilter() {
    m_structure = true;
    for (const auto& child : m_root->Children)
        if (!child->Total)
            child->Hidden = !RowPassesFilter(child.get()) || m_values.value(child->Key).sides.AllZero();
    UpdateTotals(true);
}

// Includes hidden rows and the total. The pointers belong to the tree and last only until the next
// Rebuild.
QList<TSummaryNode*> TKx2PositionSummaryDetailFrm::Rows() const {
    QList<TSummaryNode*> rows;
    for (const auto& child : m_root->Children)
        rows << child.get();
    return rows;
}

// The user and account filters replace each other. Clearing AccountFilter together with its field
// means a later exit from the empty field finds no difference and keeps the user filter.
void TKx2PositionSummaryDetailFrm::UserChange() {
    UserFilter = cmbUser->currentIndex() <= 0 ? QString() : cmbUser->currentText();
    AccountFilter.clear();
    eAccount->clear();
    ApplyFilter();
}

void TKx2PositionSummaryDetailFrm::AccountExit() {
    const QString text = eAccount->text().trimmed();
    // Leaving the field unchanged must not touch the filters, as the lines below would drop the
    // chosen user.
    if (text == AccountFilter)
        return;
    AccountFilter = text;
    UserFilter.clear();
    ApplyFilter();
}

// ---- export, colours ------------------------------------------------------------------------

QStringList TKx2PositionSummaryDetailFrm::ExportLines() const {
    auto join = [](const QStringList& fields) { return fields.join(u','); };
    QStringList lines;
    lines << join({SummaryCsvField(lblExchange->text(), true), SummaryCsvField(eExchange->text(), true),
                   SummaryCsvField(lblSymbol->text(), true), SummaryCsvField(eSymbol->text(), true),
                   SummaryCsvField(lblExpire->text(), true), SummaryCsvField(eExpireDate->text(), true)});
    QStringList second;
    // The account pair is written only while that filter is set; the user pair is always there.
    if (!AccountFilter.isEmpty())
        second << SummaryCsvField(lblAccount->text(), true) << SummaryCsvField(AccountFilter, true);
    second << SummaryCsvField(lblUser->text(), true) << SummaryCsvField(cmbUser->currentText(), true);
    lines << join(second);
    QStringList header;
    // Header and cells both follow m_current, so the file has the columns in the order seen on
    // screen. The rows come in their sorted order, without the hidden ones.
    for (int i = 0; i < m_current.getCount(); ++i)
        header << SummaryCsvField(m_current.getColInfo(i)->showLabel, true);
    lines << join(header);
    for (const auto& child : m_root->Children) {
        if (child->Hidden)
            continue;
        QStringList fields;
        for (int i = 0; i < m_current.getCount(); ++i) {
            const int id = m_current.getColInfo(i)->attr;
            // Avg Price and P/L are not counted as numbers here, unlike in sorting, because they
            // may read N/A or carry a currency.
            const bool number = id == 1 || id == 2 || (id >= 1000 && id <= 1005);
            fields << SummaryCsvField(CellText(child.get(), id), !number);
        }
        lines << join(fields);
    }
    return lines;
}

// Returns the path of the written file, or an empty string if the dialog was cancelled or writing
// failed.
QString TKx2PositionSummaryDetailFrm::bExportClick() {
    rt::SaveDialogRequest request;
    request.parent = this;
    request.fileName = QStringLiteral("Position Detail -") +
                       rt::Clock::now().toString(QStringLiteral("yyyyMMddHHmmss-")) +
                       (TPortfolioClass::LoginUser() ? TPortfolioClass::LoginUser()() : QString()) +
                       QStringLiteral(".csv");
    request.defaultExt = QStringLiteral("csv");
    request.filter = QStringLiteral("CSV(Comma delimited)(*.csv)|*.csv");
    const QString file = rt::PromptSaveFile(request);
    if (file.isEmpty())
        return {};
    if (!WriteSummaryCsv(file, ExportLines())) {
        KX2ShowMessage(QStringLiteral("The file cannot be written: ") + file);
        return {};
    }
    return file;
}

void TKx2PositionSummaryDetailFrm::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    // The base colours are set even on a bare frame; the rest needs the widgets from CreateView.
    if (!Grid)
        return;
    applyBackColor(this, BackColor);
    // Kept because the grid's attribute callback paints the total row with it later.
    m_totalColor = ApplySummaryGridColours(Grid, *this);
    for (QLabel* l : {lblExchange, lblSymbol, lblExpire, lblAccount, lblUser})
        applyFontColor(l, LabelFontColor);
}

void TKx2PositionSummaryDetailFrm::InitializeFont() {
    if (!Grid)
        return;
    // Uses m_customFont, which CreateView reads from the profile before the first call here that
    // gets past the Grid test.
    ApplySummaryGridFonts(Grid, DataFont, TitleFont, m_customFont);
    for (QLabel* l : {lblExchange, lblSymbol, lblExpire, lblAccount, lblUser})
        l->setFont(LabelFont);
}
