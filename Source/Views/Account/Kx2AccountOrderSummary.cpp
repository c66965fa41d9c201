/*
 * Shows order statistics in a tree grid, for one account or for all of them, with charges worked
 * out from rates the user can unlock, edit and lock again. Rows come from a single model shared by
 * these views: LoadRows rebuilds the whole tree, while UpdateRow patches one row and leaves totals
 * and repainting to finishUpdates, which runs once per batch from the event loop. m_root owns the
 * nodes and m_nodes finds them by key, so both must change together. The constructor makes a bare
 * frame; build() creates the widgets, settings and listeners and has to run before the view is
 * used.
 */
#include "Kx2AccountOrderSummary.h"

#include "AcctEdit.h"
#include "CurrencyProcessor.h"
#include "DigitEdit.h"
#include "Formatter.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "OrderStatModel.h"
#include "OrderbookPrint.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtClock.h"
#include "rtFileDialog.h"
#include "rtStringList.h"
#include "rtTreeGrid.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrderModel.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace aosview {

// The global object below runs this constructor during static initialisation, so the frame is
// registered before main starts. The factory returns a frame on which build() has not run, which
// is why several methods test OrderStatGrid for null.
struct RegisterAccountOrderSummary {
    RegisterAccountOrderSummary() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2AccountOrderSummaryFrm); });
    }
} registerAccountOrderSummary;

TUserConfigMgr& config() {
    return TUserConfigMgr::GetInstance();
}

// Read once, on the first call, and kept for the life of the process. The group index and the menu
// item index both depend on it, so they cannot disagree when the setting changes at run time.
bool newCategoryStyle() {
    static const bool ncs =
        config().GetBooleanValue(QStringLiteral("CLIENT APP"), QStringLiteral("NewCategoryStyle"));
    return ncs;
}

// Only the first letter counts: "Yes", "y" and "YES" are true; "1", "true" and an empty setting
// are false.
bool startsWithYes(const QString& value) {
    return value.startsWith(u'Y') || value.startsWith(u'y');
}

QString clientApp(const char* key) {
    return config().GetStrValue(QStringLiteral("CLIENT APP"), QString::fromLatin1(key));
}

// The language is read on each call, but a caption already set on a widget keeps the text it was
// built with.
QString res(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key), config().GetIntValue("Preference", "Language"));
}

// The total row lives in m_nodes and in the tree beside the statistics rows, under this fixed key.
// Code that walks the nodes tells it apart by this key or by IsRow being false.
const char kTotalKey[] = "RTotalKey";
// Used when the AOSColumn setting is blank. It names each entry of kColumns except CancelledOrder,
// which therefore appears only when the setting asks for it.
const char kDefaultColumns[] =
    "Account,Symbol,Side,FillSize,VWapOfFills,OrderSize,LeaveOfOrder,NoOfOrder,OrderValue,"
    "BrokerageAmt,TransCost,DR,CR,Currency,Source";

// Ties the three names of a column together: name is matched against the AOSColumn setting,
// caption goes through the resource lookup, and field is the key that setCell and CellText use. A
// field changed here must change in showRow and showTotals too, or the cell stays blank.
struct ColumnDef {
    const char* name;
    const char* caption;
    const char* field;
    bool right;
};
const ColumnDef kColumns[] = {
    {"Account", "Account", "RAccount", false},
    {"Symbol", "Symbol", "RSymbol", false},
    {"Side", "B/S", "RSide", false},
    {"FillSize", "Total Filled Size", "RTFillSize", true},
    {"VWapOfFills", "VWAP of Fills", "RVWapOfFills", true},
    {"OrderSize", "Total Order Sizes", "RTOrdSize", true},
    {"LeaveOfOrder", "Leave of Orders", "RLeaveOfOrd", true},
    {"CancelledOrder", "Cancelled of Orders", "RCancelledOrd", true},
    {"NoOfOrder", "No. of Orders", "RNoOfOrd", true},
    {"OrderValue", "Trade Value", "ROrdVal", true},
    {"BrokerageAmt", "Brokerage Amount", "RBrokerageAmt", true},
    {"TransCost", "Transaction Cost", "RTransCost", true},
    {"DR", "Dr", "RDr", true},
    {"CR", "Cr", "RCr", true},
    {"Currency", "Currency", "RCurrency", false},
    {"Source", "Source", "RSource", false},
};

// AddOnData and DeleteOnData are paired by this name together with the view's pointer, so both
// calls must use the same constant.
const QByteArray kAosSymbolProc = QByteArrayLiteral("TKx2AccountOrderSummaryFrm.SymbolDataArrived");

}  // namespace aosview


// A node of the grid: a statistics row, one of its price levels, or the total row.
class TKx2AccountOrderSummaryFrm::TStatNode : public rt::TTreeGridNode {
public:
    // The parent is a plain pointer back to the owner and is null for the root. Ownership runs
    // downwards through Children, so destroying a node destroys the levels below it.
    TStatNode(QString key, TStatNode* parent) : Key(std::move(key)), m_parent(parent) {}
    rt::TTreeGridNode* NodeParent() const override { return m_parent; }
    int NodeCount() const override { return int(Children.size()); }
    rt::TTreeGridNode* NodeChild(int index) const override { return Children[size_t(index)].get(); }
    // Column 0 is the hidden key column and is answered from Key, not from Texts. A column that
    // was never set gives an empty string.
    QString NodeText(int col) const override { return col == 0 ? Key : Texts.value(col); }
    bool NodeExpanded() const override { return true; }

    // Inserts before index at; a negative index or one past the end appends. The returned pointer
    // stays valid when later inserts move the vector's contents, because only the unique_ptrs
    // move, not the nodes.
    TStatNode* add(const QString& key, int at = -1) {
        auto node = std::make_unique<TStatNode>(key, this);
        TStatNode* raw = node.get();
        if (at < 0 || at >= int(Children.size()))
            Children.push_back(std::move(node));
        else
            Children.insert(Children.begin() + at, std::move(node));
        return raw;
    }
    // Destroys the child and its levels at once. The caller must first take the key out of m_nodes
    // and drop the grid's selection, and afterwards tell the grid that its nodes changed.
    void remove(TStatNode* child) {
        Children.erase(std::remove_if(Children.begin(), Children.end(),
                                      [child](const auto& c) { return c.get() == child; }),
                       Children.end());
    }

    QString Key;
    // Cell texts by grid column index, the same indexes that m_columns holds.
    QHash<int, QString> Texts;
    // True for statistics rows only, set by showRow. It stays false for price levels and the total
    // row, which have no row in the model behind them.
    bool IsRow = false;
    std::vector<std::unique_ptr<TStatNode>> Children;

private:
    TStatNode* m_parent;
};

TKx2AccountOrderSummaryFrm::TKx2AccountOrderSummaryFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2AccountOrderSummaryFrm"));
}

// The timer and the symbol callbacks are stopped first because both lead back into this object.
// The grid is a child widget, deleted by the QWidget destructor after the members are gone, so it
// has to let go of m_root here or it would outlive the tree it points to.
TKx2AccountOrderSummaryFrm::~TKx2AccountOrderSummaryFrm() {
    if (m_refreshTimer)
        m_refreshTimer->stop();
    for (TsubItem* item : std::as_const(m_watched))
        item->DeleteOnData(aosview::kAosSymbolProc, this);
    if (OrderStatGrid)
        OrderStatGrid->SetRootNode(nullptr);
}

int TKx2AccountOrderSummaryFrm::GetFrameGroupIndex() const {
    return aosview::newCategoryStyle() ? 1 : 0;
}

int TKx2AccountOrderSummaryFrm::GetFrameMenuItemIndex() const {
    return aosview::newCategoryStyle() ? 5 : 8;
}

QString TKx2AccountOrderSummaryFrm::GetMenuCaption() const {
    return aosview::res("Account Order Statistic");
}

// Without a session the view is hidden, the same as when the session lacks the entitlement.
bool TKx2AccountOrderSummaryFrm::GetIsVisible() const {
    if (TKx2ApplicationProfile::GetInstance().Mode == 1)
        return false;
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(GetRequireEntitlement());
}

// Gives a fresh, fully built view without an owner. Nothing of this view's account, rates or
// layout is carried over.
TFrameKx2Base* TKx2AccountOrderSummaryFrm::Clone() {
    auto* view = new TKx2AccountOrderSummaryFrm();
    view->build();
    return view;
}

// The order is a contract: SetDefaultRates and ReadRates pair these edits with their arrays by
// index. Moving an edit here without moving its entry in both would silently swap two rates.
QList<TDigitEdit*> TKx2AccountOrderSummaryFrm::rateEdits() const {
    return {edMinBroker, edBroker, edMinBrokerX, edBrokerX, edStamp, edTFee, edTransLevy, edICL};
}

// The order of steps matters. LoadSettings comes before InitColumns and before the model is
// created, since both use m_noSourceFilter; the grid must exist before columns, rates and colours
// are applied; and the listeners come last, when everything their callbacks touch is in place.
void TKx2AccountOrderSummaryFrm::build() {
    m_formatter = std::make_unique<TFormatter>();
    m_root = std::make_unique<TStatNode>(QString(), nullptr);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    const auto label = [&](const char* name, const char* caption) {
        auto* l = new QLabel(aosview::res(caption), top);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    eAccount = new TAccountEdit(top);
    eAccount->setObjectName(QStringLiteral("eAccount"));
    eAccount->setFixedWidth(90);
    eAccount->installEventFilter(this);
    eAccount->OnExit = [this](QObject*) { eAccountExit(); };
    cbFixAcct = new QCheckBox(top);
    cbFixAcct->setObjectName(QStringLiteral("cbFixAcct"));
    ePTAAccount = new TAccountEdit(top);
    ePTAAccount->setObjectName(QStringLiteral("ePTAAccount"));
    ePTAAccount->setFixedWidth(90);
    cbFixPTA = new QCheckBox(top);
    cbFixPTA->setObjectName(QStringLiteral("cbFixPTA"));
    bRefresh = new QPushButton(aosview::res("Refresh"), top);
    bRefresh->setObjectName(QStringLiteral("bRefresh"));
    cbShowAll = new QCheckBox(top);
    cbShowAll->setObjectName(QStringLiteral("cbShowAll"));
    lbShowAll = label("lbShowAll", "Show All");
    // The caption is a separate label, so a click on it reaches the check box only through
    // eventFilter.
    lbShowAll->installEventFilter(this);
    grid->addWidget(label("Label1", "Account"), 0, 0);
    grid->addWidget(eAccount, 0, 1);
    grid->addWidget(cbFixAcct, 0, 2);
    grid->addWidget(label("Label2", "PTA"), 1, 0);
    grid->addWidget(ePTAAccount, 1, 1);
    grid->addWidget(cbFixPTA, 1, 2);
    grid->addWidget(bRefresh, 0, 3);
    auto* showAll = new QHBoxLayout;
    showAll->addWidget(cbShowAll);
    showAll->addWidget(lbShowAll);
    grid->addLayout(showAll, 2, 0, 1, 3);

    // Takes the member pointer by reference so that the new edit is stored in the view itself. The
    // object name is also the name under which GetLayoutData saves the rate.
    const auto rate = [&](TDigitEdit*& edit, const char* name) {
        edit = new TDigitEdit(top);
        edit->setObjectName(QLatin1String(name));
        edit->setFixedWidth(52);
    };
    rate(edMinBroker, "edMinBroker");
    rate(edBroker, "edBroker");
    rate(edMinBrokerX, "edMinBrokerX");
    rate(edBrokerX, "edBrokerX");
    rate(edStamp, "edStamp");
    rate(edTFee, "edTFee");
    rate(edTransLevy, "edTransLevy");
    rate(edICL, "edICL");
    // Each rate under its caption; the internet channel's pair under "I" beside the others.
    const struct {
        const char* name;
        const char* caption;
        TDigitEdit* edit;
        // Null for a rate that has no separate value for the internet channel.
        TDigitEdit* second;
    } rates[] = {
        {"lbMinBrokerage", "Min Brokerage", edMinBroker, edMinBrokerX},
        {"lbBrokerage", "Brokerage", edBroker, edBrokerX},
        {"lbStamp", "Stamp", edStamp, nullptr},
        {"lbTFee", "Trading Fee", edTFee, nullptr},
        {"lbTransLevy", "Transaction Levy", edTransLevy, nullptr},
        {"lbICL", "Investor Compensation Levy", edICL, nullptr},
    };
    // Captions above their rates; the internet channel's pair in a third row under "I".
    int col = 4;
    // Columns 0 to 3 hold the account controls, so "I" takes column 4, the six rates take 5 to 10,
    // and the two buttons end up in column 11 with the stretch in 12.
    grid->addWidget(label("lbIChannel", "I"), 2, col++, Qt::AlignRight);
    for (const auto& r : rates) {
        grid->addWidget(label(r.name, r.caption), 0, col);
        const auto withPercent = [&](TDigitEdit* edit, int row) {
            auto* box = new QHBoxLayout;
            box->setSpacing(1);
            box->addWidget(edit);
            // The two minimum brokerages are amounts and carry no percent sign. The others are
            // typed as percentages, which matches the division by 100 in ReadRates.
            if (edit != edMinBroker && edit != edMinBrokerX)
                box->addWidget(new QLabel(QStringLiteral("%"), top));
            box->addStretch();
            grid->addLayout(box, row, col);
        };
        withPercent(r.edit, 1);
        if (r.second)
            withPercent(r.second, 2);
        ++col;
    }
    btnSave = new QPushButton(aosview::res("Lock"), top);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnExport = new QPushButton(aosview::res("Export"), top);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    grid->addWidget(btnSave, 1, col);
    grid->addWidget(btnExport, 2, col);
    grid->setColumnStretch(col + 1, 1);

    OrderStatGrid = new rt::TTreeGrid(this);
    OrderStatGrid->setObjectName(QStringLiteral("OrderStatGrid"));
    OrderStatGrid->SetFixedRows(1);
    OrderStatGrid->SetStructureCol(0);
    OrderStatGrid->SetIndent(10);
    OrderStatGrid->SetColSizing(true);
    OrderStatGrid->SetRowSelect(true);
    OrderStatGrid->SetGridLines(true, true);
    OrderStatGrid->SetFixedGridLines(true, true);
    OrderStatGrid->SetTitleRowHeight(20);
    OrderStatGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(OrderStatGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* font = menu.addAction(aosview::res("Font"));
        // A menu that is dismissed returns null, which also differs from font, so both cases leave
        // here.
        if (menu.exec(OrderStatGrid->mapToGlobal(at)) != font)
            return;
        QFont chosen = OrderStatGrid->font();
        if (KX2FontDialog(chosen, this)) {
            OrderStatGrid->setFont(chosen);
            // Row height follows the point size: 8 points give 15.6, rounded up to 16.
            // SetLayoutData uses the same factor for a restored font.
            OrderStatGrid->SetDefaultRowHeight(int(std::ceil(chosen.pointSizeF() * 1.95)));
        }
    });
    // Called by the grid for its nodes, so it reads m_totalRowColor and the scheme afresh and a
    // colour change needs no new handler.
    OrderStatGrid->OnGetNodeAttributes = [this](rt::TTreeGridNode* n, int, rt::TColor& back, rt::TColor&) {
        auto* node = static_cast<TStatNode*>(n);
        const QString scheme = aosview::config().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
        // The total is tested first, by its exact key. Price levels are recognised by the "Trade"
        // that showRow puts at the front of their keys, and what remains is a statistics row.
        if (node->Key == QLatin1String(aosview::kTotalKey))
            back = m_totalRowColor;
        else if (node->Key.contains(QLatin1String("Trade")))
            back = aosview::config().GetColorValueDef(scheme, QStringLiteral("coAccountOrderStatRow2"), back);
        else
            back = aosview::config().GetColorValueDef(scheme, QStringLiteral("coAccountOrderStatRow1"), back);
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(top);
    layout->addWidget(OrderStatGrid, 1);

    // SetRootNode follows InitColumns so that the columns are in place when the grid gets its
    // tree. The tree is still empty here; rows come with the first account, Show All or model
    // event.
    LoadSettings();
    InitColumns();
    SetDefaultRates();
    OrderStatGrid->SetRootNode(m_root.get());

    // The check boxes use clicked, which Qt emits for the user's action and not for setChecked.
    // Code that sets a box itself therefore has to call the handler as well, as eventFilter and
    // SetLayoutData do.
    connect(bRefresh, &QPushButton::clicked, this, [this] { bRefreshClick(); });
    connect(cbFixAcct, &QCheckBox::clicked, this, [this] { cbFixAcctClick(); });
    connect(cbShowAll, &QCheckBox::clicked, this, [this] { cbShowAllClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });

    // The one model of the program, made by the first of these views.
    m_model = orderstatmodel::TOrderStatModel::GetInstance();
    TZUBOrderList* list = TZUBOrderList::getInstance();
    if (!m_model) {
        auto model = std::make_unique<orderstatmodel::TOrderStatModel>();
        // The order list and the split by source are given to the model before the orders are
        // loaded. Only the view that creates the model does this; later views take it as they find
        // it.
        model->SetOrderList(list, true);
        model->SetBySource(m_noSourceFilter);
        model->LoadAllOrders();
        // The plain pointer is taken before the move, since the unique_ptr is empty afterwards.
        // SetInstance receives the ownership and the view keeps only a borrowed pointer.
        m_model = model.get();
        orderstatmodel::TOrderStatModel::SetInstance(std::move(model));
    } else {
        m_model->FollowOrderList(list);
    }

    // Gathers arrivals of symbol data into at most one reload per tick. If thirty symbols report
    // within one second, each sets m_refreshDue and the grid is loaded once.
    m_refreshTimer = std::make_unique<rt::ClockTimer>();
    m_refreshTimer->setInterval(1000);
    m_refreshTimer->OnTimer = [this] {
        if (!m_refreshDue)
            return;
        // Cleared before the reload, so that a mark set while the reload runs is kept for the next
        // tick.
        m_refreshDue = false;
        currentReload();
    };
    m_refreshTimer->start();

    InitializeColor();
    // The callbacks hold a guarded pointer instead of this, so one that runs after the view is
    // gone finds null and does nothing.
    QPointer<TKx2AccountOrderSummaryFrm> self(this);
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [self](TObjectRef, TObjectRef) {
            if (self)
                self->InitializeColor();
        }, this));
    }
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"), [self](TObjectRef event, TObjectRef) {
            if (self)
                self->StatDataChanged(event);
        },
        this));
    // This listener and the global selection above both end in StatDataChanged, which tells a
    // changed row from a chosen account by the type of the event object.
    m_handles.push_back(m_model->RegisterStatListener(this, [self](TObjectRef event, TObjectRef) {
        if (self)
            self->StatDataChanged(event);
    }));
    if (list)
        m_handles.push_back(list->ListenChannel(QStringLiteral("CID_CLEARORDER"),
                                                [self](TObjectRef, TObjectRef) {
                                                    if (self)
                                                        self->ClearGrid();
                                                },
                                                this));
}

// Read once per view, from build(). A changed setting reaches views built afterwards, not this
// one.
void TKx2AccountOrderSummaryFrm::LoadSettings() {
    m_showAllAvailable = aosview::startsWithYes(aosview::clientApp("AOS_ShowAll"));
    cbShowAll->setVisible(m_showAllAvailable);
    lbShowAll->setVisible(m_showAllAvailable);
    m_symbolCompare = aosview::startsWithYes(aosview::clientApp("PositionSymbolCompare"));
    // Upper case, because calcCharges compares it with "I". An empty value means no filter, and
    // only then are the sources shown in a column of their own.
    m_sourceFilter = aosview::clientApp("AOS_OF_GP").toUpper();
    m_noSourceFilter = m_sourceFilter.isEmpty();
    m_pricePrecision = aosview::config().GetIntValue("Preference", "defaultprecision", 0);
    m_avgPriceMode = aosview::config().GetIntValue("Preference", "AvgPriceMode", 0);
    m_qtyPrecision = aosview::config().GetIntValue("Preference", "QtyPrecision", 0);
    m_amountPrecision = aosview::config().GetIntValue("Preference", "AmountPrecision", 0);
    // Stored the other way round from the setting: ShowZeroDecimal on means that zeros are not
    // trimmed.
    m_trimZeros = !aosview::config().GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("ShowZeroDecimal"));
}

// Builds the grid's columns from the comma-separated setting, in the order given there, and fills
// m_columns with the index of each field. Everything that writes or reads a cell goes through that
// map, so it must match what SetColumns receives.
void TKx2AccountOrderSummaryFrm::InitColumns() {
    QString list = aosview::clientApp("AOSColumn");
    if (list.trimmed().isEmpty())
        list = QLatin1String(aosview::kDefaultColumns);
    QVector<rt::TTreeGridColumn> columns;
    // Column 0 is hidden and carries the node key. Visible columns therefore start at 1, and loops
    // over them elsewhere begin there too.
    rt::TTreeGridColumn key;
    key.Caption = QStringLiteral("Node Key");
    key.Key = QStringLiteral("RNodeKey");
    key.Visible = false;
    key.Width = 0;
    columns << key;
    m_columns.clear();
    QFont data(QStringLiteral("Lucida Console"), 8);
    // Set before the metrics are made, since they take their missing font properties from the
    // grid.
    OrderStatGrid->setFont(data);
    QFont titleFont(QStringLiteral("Lucida Console"), 8);
    // Measured as the grid paints it: the title font takes what it leaves unset (spacing,
    // hinting, fallbacks) from the grid's own font, on the grid's screen.
    const QFontMetrics metrics(titleFont.resolve(OrderStatGrid->font()), OrderStatGrid);
    QString base = aosview::config().BaseCurrency;
    if (base.isEmpty())
        base = QStringLiteral("HKD");
    for (const QString& entry : list.split(u',')) {
        const QString name = entry.trimmed();
        const auto def = std::find_if(std::begin(aosview::kColumns), std::end(aosview::kColumns), [&](const aosview::ColumnDef& d) {
            return name.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0;
        });
        // Skips blank entries, unknown names and repeats: "Account,,Foo,account" gives one column.
        // The test against the end of the table must stay before the use of def->field, which
        // would otherwise read past the table.
        if (name.isEmpty() || def == std::end(aosview::kColumns) ||
            m_columns.contains(QString::fromLatin1(def->field).toLower()))
            continue;
        rt::TTreeGridColumn column;
        column.Caption = aosview::res(def->caption);
        if (QLatin1String(def->name) == QLatin1String("OrderValue"))
            column.Caption += u'(' + base + u')';
        column.Key = QLatin1String(def->field);
        column.Alignment = def->right ? rt::taRightJustify : rt::taLeftJustify;
        column.TitleFont = titleFont;
        // A fallback font's glyphs may reach past their advance: the wider of the two counts.
        column.Width = std::max(metrics.horizontalAdvance(column.Caption),
                                metrics.boundingRect(column.Caption).width()) +
                       10;
        // The index is taken before the column is appended, so the size is the position it is
        // about to get. The first visible column finds the key column already there and gets 1.
        m_columns.insert(column.Key.toLower(), int(columns.size()));
        columns << column;
    }
    OrderStatGrid->SetColumns(columns);
    // Rows split by source only without a filter; with one the column has nothing to show.
    if (!m_noSourceFilter)
        if (const int source = m_columns.value(QStringLiteral("rsource"), -1); source >= 0) {
            // The column is only hidden; it stays in m_columns and keeps its index, so the columns
            // after it do not shift. A change made directly in a column takes ColumnsChanged to
            // reach the grid.
            OrderStatGrid->Column(source).Visible = false;
            OrderStatGrid->ColumnsChanged();
        }
    OrderStatGrid->SetDefaultRowHeight(int(std::ceil(8 * 1.95)));
}

// Values are in the order of rateEdits and in the units the user types: an amount for the two
// minimums, percentages for the rest. The view starts locked, so the defaults are in use at once.
void TKx2AccountOrderSummaryFrm::SetDefaultRates() {
    const double defaults[] = {100, 0.25, 100, 0.125, 0.1, 0.005, 0.005, 0.002};
    const QList<TDigitEdit*> edits = rateEdits();
    for (int i = 0; i < edits.size(); ++i)
        edits[i]->setText(QString::number(defaults[i], 'g', 15));
    // 1 means locked, with the edits disabled; 0 means open for editing.
    m_lockMode = 1;
    ApplyLockMode();
    // With the box off, the PTA account just follows the account edit in eAccountExit. Only a
    // restored layout can tick it.
    cbFixPTA->setEnabled(false);
    ePTAAccount->setEnabled(false);
}

// Brings the button and the edits in line with m_lockMode, then takes over the typed rates in
// either mode. The button names the next action, so a locked view shows "Unlock". If an edit
// cannot be read, the user gets a message and m_rates keeps its earlier values.
void TKx2AccountOrderSummaryFrm::ApplyLockMode() {
    btnSave->setText(aosview::res(m_lockMode == 0 ? "Lock" : "Unlock"));
    for (TDigitEdit* edit : rateEdits())
        edit->setEnabled(m_lockMode == 0);
    ReadRates();
}

// All or nothing: every edit is parsed into v first, and m_rates is touched only when the last one
// has succeeded. One bad text therefore cannot leave a mix of old and new rates.
bool TKx2AccountOrderSummaryFrm::ReadRates() {
    double v[8] = {};
    const QList<TDigitEdit*> edits = rateEdits();
    for (int i = 0; i < edits.size(); ++i)
        if (!TOrderStatRates::ReadRate(edits[i]->text(), v[i])) {
            KX2ShowMessage(aosview::res("A rate is not a number: ") + edits[i]->text());
            return false;
        }
    m_rates.MinBrokerage = v[0];
    // Percentages become fractions: the default 0.25 is stored as 0.0025. The minimums at v[0] and
    // v[2] are amounts and are taken as they are.
    m_rates.BrokerageRate = v[1] / 100;
    m_rates.MinBrokerageI = v[2];
    m_rates.BrokerageRateI = v[3] / 100;
    m_rates.StampRate = v[4] / 100;
    m_rates.TradingFeeRate = v[5] / 100;
    m_rates.LevyRate = v[6] / 100;
    m_rates.IclRate = v[7] / 100;
    return true;
}

void TKx2AccountOrderSummaryFrm::btnSaveClick() {
    if (m_lockMode == 0) {
        // Rates that do not read as numbers keep the edits open and the locked rates in use.
        if (!ReadRates())
            return;
        m_lockMode = 1;
        ApplyLockMode();
        currentReload();
    } else {
        // Unlocking opens the edits without calling ApplyLockMode, which would read them. Figures
        // shown while the user types still use the rates that were last locked.
        m_lockMode = 0;
        btnSave->setText(aosview::res("Lock"));
        for (TDigitEdit* edit : rateEdits())
            edit->setEnabled(true);
    }
}

bool TKx2AccountOrderSummaryFrm::ShowAllChecked() const {
    return cbShowAll->isVisible() && cbShowAll->isChecked();
}

// Loads again whatever the view is showing, all accounts or the current one. Used when rates were
// locked or symbol data arrived.
void TKx2AccountOrderSummaryFrm::currentReload() {
    if (ShowAllChecked())
        LoadRows(QString());
    else
        bRefreshClick();
}

// Reached when the edit is left, on Enter, and from code that sets the account itself. The rows
// are loaded only if the trimmed text differs from the current account, so merely passing through
// the field costs nothing.
void TKx2AccountOrderSummaryFrm::eAccountExit() {
    if (!cbFixPTA->isChecked())
        ePTAAccount->setText(eAccount->text());
    const QString account = eAccount->text().trimmed();
    if (account != m_currentAccount) {
        m_currentAccount = account;
        bRefreshClick();
    }
}

void TKx2AccountOrderSummaryFrm::bRefreshClick() {
    // LoadRows takes an empty account to mean all accounts, so an empty current account must clear
    // the grid instead of being passed on.
    if (!m_currentAccount.isEmpty()) {
        LoadRows(m_currentAccount);
        return;
    }
    ClearGrid();
}

void TKx2AccountOrderSummaryFrm::cbFixAcctClick() {
    eAccount->setEnabled(!cbFixAcct->isChecked() && !ShowAllChecked());
}

// Show All overrides the account, so the controls that choose one are disabled. When it is
// switched off, the account edit comes back only if it is not fixed, and the rows return to the
// current account.
void TKx2AccountOrderSummaryFrm::cbShowAllClick() {
    const bool all = cbShowAll->isChecked();
    bRefresh->setEnabled(!all);
    cbFixAcct->setEnabled(!all);
    eAccount->setEnabled(!all && !cbFixAcct->isChecked());
    if (all)
        LoadRows(QString());
    else
        bRefreshClick();
}

bool TKx2AccountOrderSummaryFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbShowAll && event->type() == QEvent::MouseButtonRelease && cbShowAll->isEnabled()) {
        // setChecked does not emit clicked, so the handler is called by hand.
        cbShowAll->setChecked(!cbShowAll->isChecked());
        cbShowAllClick();
        return true;
    }
    if (watched == eAccount && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Both the main and the keypad Enter load the account. The key is consumed here and does
        // not reach the edit.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            eAccountExit();
            return true;
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

// ---- rows -----------------------------------------------------------------------------

void TKx2AccountOrderSummaryFrm::calcCharges(orderstatmodel::TOrderStatData& row) const {
    QString flag, type;
    // Without a manager or an instrument, flag and type stay empty and the charges are still
    // worked out with them.
    if (TsubMgr* manager = TsubMgr::last())
        if (TsubItem* item = manager->SymbolOfStatic(row.Symbol, true)) {
            flag = item->getValue(403);
            type = item->getValue(22);
        }
    // The typed rates come first; charges from the server count only where those do not apply. If
    // neither holds, ChargesKnown is false and showRow leaves the charge cells blank instead of
    // showing zeros.
    const bool typed = TypedRatesCharge(type);
    row.PerOrderCharges = !typed && row.ServerCharged;
    row.ChargesKnown = typed || row.PerOrderCharges;
    double rate = TCurrencyProcessor::RateOf(row.Currency);
    // The results are written into the model's own row, which other views share. For that reason
    // each showRow is preceded by calcCharges with this view's rates.
    CalcOrderStatCharges(row, m_rates, StampDutyApplies(flag, type), m_sourceFilter == QLatin1String("I"),
                         rate);
}

// Zeros are trimmed only when there are decimals to trim.
QString TKx2AccountOrderSummaryFrm::qtyText(double value) const {
    return TFormatter::FormatNumber(m_qtyPrecision, m_qtyPrecision >= 1 && m_trimZeros, value);
}

QString TKx2AccountOrderSummaryFrm::amountText(double value) const {
    return TFormatter::FormatNumber(m_amountPrecision, m_trimZeros, value);
}

// Chooses between the symbol's own price format and a plain number. With a precision above 2,
// prices of up to three decimals are printed plainly with zeros trimmed, and finer ones go to the
// symbol format.
QString TKx2AccountOrderSummaryFrm::statPrice(const QString& symbol, double value, bool average,
                                              bool buy) const {
    const double fraction = std::fabs(value) - std::floor(std::fabs(value));
    // The text keeps its point, so its length is one more than the number of decimals: 12.3456
    // gives ".3456", five characters and over the limit of 4, while 12.345 gives ".345", which is
    // not. Rounding to six places first removes the noise of the subtraction.
    const QString f = fraction == 0 ? QString() : QString::number(fraction, 'f', 6).remove(QRegularExpression(QStringLiteral("0+$"))).mid(1);
    if (m_pricePrecision <= 2 || (f.size() > 4 && m_pricePrecision > 2))
        return average ? m_formatter->FormatSymbolAvgPrice(symbol, m_avgPriceMode, m_pricePrecision, buy, value, 0, false)
                       : m_formatter->FormatSymbolPrice(symbol, m_pricePrecision, value, true, 0, false);
    return TFormatter::FormatNumber(m_pricePrecision, true, value);
}

void TKx2AccountOrderSummaryFrm::setCell(TStatNode& node, const QString& field, const QString& text) {
    // A field whose column is not configured is ignored, so callers can set each figure without
    // asking which columns are shown.
    const int col = m_columns.value(field.toLower(), -1);
    if (col >= 0)
        node.Texts.insert(col, text);
}

// Fills the node from scratch, including its price levels, so no figure from an earlier state can
// remain. The old level nodes are destroyed on the way: the grid must not have one selected, and
// must be told afterwards that its nodes changed.
void TKx2AccountOrderSummaryFrm::showRow(orderstatmodel::TOrderStatData& row, TStatNode& node) {
    node.Texts.clear();
    node.IsRow = true;
    setCell(node, QStringLiteral("RAccount"), row.Account);
    setCell(node, QStringLiteral("RSymbol"), row.Symbol);
    setCell(node, QStringLiteral("RSide"), row.GetSideText());
    setCell(node, QStringLiteral("RTOrdSize"), qtyText(row.OrderQty));
    setCell(node, QStringLiteral("RLeaveOfOrd"), qtyText(row.LeaveQty));
    setCell(node, QStringLiteral("RCancelledOrd"), qtyText(row.CancelledQty));
    // A count of zero is shown as an empty cell.
    setCell(node, QStringLiteral("RNoOfOrd"), row.OrderCount == 0 ? QString() : TFormatter::FormatQuantity(row.OrderCount));
    // A future or option whose contract size is not known yet has no value to show: empty,
    // not a zero, until its instrument's data comes in.
    const bool valued = row.ContractSize > 0;
    setCell(node, QStringLiteral("ROrdVal"), valued ? amountText(row.TradeValue) : QString());
    // Filled size, average price and charges need both a fill and a known contract size. An order
    // that is still waiting shows its sizes and leaves these cells empty.
    if (row.FillQty > 0 && valued) {
        setCell(node, QStringLiteral("RTFillSize"), qtyText(row.FillQty));
        setCell(node, QStringLiteral("RVWapOfFills"), statPrice(row.Symbol, row.VWAP, true, row.Side == 0));
        if (row.ChargesKnown) {
            setCell(node, QStringLiteral("RBrokerageAmt"), amountText(row.BrokerageAmt));
            setCell(node, QStringLiteral("RTransCost"), amountText(row.TransCost));
            setCell(node, QStringLiteral("RDr"), amountText(row.DR));
            setCell(node, QStringLiteral("RCr"), amountText(row.CR));
        }
    }
    setCell(node, QStringLiteral("RCurrency"), row.Currency);
    if (m_noSourceFilter)
        setCell(node, QStringLiteral("RSource"), row.Source);
    node.Children.clear();
    for (int i = 0; i < row.GetLevelCount(); ++i) {
        const orderstatmodel::TTradeStatData* level = row.GetLevel(i);
        // For example, a row with key K and a level at 12.5 gives "Trade:K:12.50". The prefix is
        // what the colour handler looks for, so the two must be changed together.
        TStatNode* child = node.add(QStringLiteral("Trade:%1:%2").arg(row.Key).arg(level->Price, 0, 'f', 2));
        setCell(*child, QStringLiteral("RTFillSize"), qtyText(level->FillQty));
        setCell(*child, QStringLiteral("RVWapOfFills"), statPrice(row.Symbol, level->Price, false, row.Side == 0));
        if (!valued)
            continue;
        setCell(*child, QStringLiteral("ROrdVal"), amountText(level->Value));
        // Charges counted per order belong to the row as a whole and cannot be divided among price
        // levels, so the levels leave them blank.
        if (!row.ChargesKnown || row.PerOrderCharges)
            continue;
        setCell(*child, QStringLiteral("RBrokerageAmt"), amountText(level->BrokerageAmt));
        setCell(*child, QStringLiteral("RTransCost"), amountText(level->TransCost));
    }
}

// Taken out of the map before it is destroyed, so m_nodes never holds a dead pointer. Does nothing
// when there is no total.
void TKx2AccountOrderSummaryFrm::removeTotals() {
    if (TStatNode* total = m_nodes.take(QLatin1String(aosview::kTotalKey)))
        m_root->remove(total);
}

// Sums the model's rows, not the cell texts, so rounding for display does not enter the total. The
// old total is removed first, and the new one is appended at the end; it therefore has to run
// after the rows are in place and their charges calculated.
void TKx2AccountOrderSummaryFrm::showTotals() {
    removeTotals();
    double value = 0, brokerage = 0, cost = 0, dr = 0, cr = 0;
    bool valued = true, charged = true;
    const bool all = ShowAllChecked() || m_currentAccount.isEmpty();
    for (int i = 0; i < m_model->GetRowCount(); ++i) {
        const orderstatmodel::TOrderStatData* row = m_model->GetRow(i);
        if (!all && row->Account != m_currentAccount)
            continue;
        valued = valued && row->ContractSize > 0;
        // A row without fills cannot spoil the charges of the total, since it has none to add. One
        // filled row with unknown charges is enough to leave the four charge cells blank.
        charged = charged && (row->ChargesKnown || row->FillQty <= 0);
        value += row->TradeValue;
        brokerage += row->BrokerageAmt;
        cost += row->TransCost;
        dr += row->DR;
        cr += row->CR;
    }
    // With no trade value there is no total row at all, not a row of zeros.
    if (value == 0)
        return;
    TStatNode* total = m_root->add(QLatin1String(aosview::kTotalKey));
    m_nodes.insert(QLatin1String(aosview::kTotalKey), total);
    setCell(*total, QStringLiteral("RSymbol"), aosview::res("Total"));
    // A total lacking a row whose contract size is not known yet is not known either.
    if (!valued)
        return;
    setCell(*total, QStringLiteral("ROrdVal"), amountText(value));
    // Nor are the charges of a total that lacks a future's or an option's.
    if (!charged)
        return;
    setCell(*total, QStringLiteral("RBrokerageAmt"), amountText(brokerage));
    setCell(*total, QStringLiteral("RTransCost"), amountText(cost));
    setCell(*total, QStringLiteral("RDr"), amountText(dr));
    setCell(*total, QStringLiteral("RCr"), amountText(cr));
}

// Waits for a symbol's data so that rows depending on it can be worked out again. There is one
// watch per symbol, however many rows use it, and m_watched lets the destructor take back those
// still open.
void TKx2AccountOrderSummaryFrm::watchSymbol(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    if (!manager || symbol.isEmpty() || m_watched.contains(symbol))
        return;
    TsubItem* item = manager->symbolOf(symbol);
    if (!item || item->state == 1 || item->state == 3)
        return;
    // Entered in the map before the callback is registered, so that the callback finds its entry
    // to remove whenever it runs.
    m_watched.insert(symbol, item);
    QPointer<TKx2AccountOrderSummaryFrm> self(this);
    // Works once: it withdraws itself and marks a refresh. The rows are not touched here but on
    // the next timer tick, where LoadRows may watch the symbol again.
    item->AddOnData(aosview::kAosSymbolProc, this, [self, symbol](void* sender) {
        if (!self)
            return;
        if (auto* arrived = static_cast<TsubItem*>(sender))
            arrived->DeleteOnData(aosview::kAosSymbolProc, self.data());
        self->m_watched.remove(symbol);
        self->m_refreshDue = true;
    });
}

// The order of rows, used both to sort in LoadRows and to place a new row in UpdateRow, so both
// put a row in the same place. Show All orders by symbol, then side, then account, which brings
// the accounts trading one symbol together. Equal rows give false both ways, as the standard sort
// requires.
bool TKx2AccountOrderSummaryFrm::rowBefore(const orderstatmodel::TOrderStatData& a, const orderstatmodel::TOrderStatData& b) const {
    if (ShowAllChecked()) {
        const int symbols = m_symbolCompare ? orderstatmodel::CompareSymbol(a.Symbol, b.Symbol)
                                            : a.Symbol.localeAwareCompare(b.Symbol);
        if (symbols != 0)
            return symbols < 0;
        if (a.Side != b.Side)
            return a.Side < b.Side;
        return a.Account < b.Account;
    }
    if (m_symbolCompare)
        return orderstatmodel::CompareStatRows(a, b) < 0;
    return a.Key.localeAwareCompare(b.Key) < 0;
}

// Selection is remembered by key and not by pointer, because nodes are destroyed and made again
// between saving and restoring it.
QString TKx2AccountOrderSummaryFrm::selectedKey() const {
    auto* node = static_cast<TStatNode*>(OrderStatGrid->Selected());
    return node ? node->Key : QString();
}

// Falls back to the first row when the key is gone. Price levels are not in m_nodes, so a
// remembered level leads to the first row as well. An empty tree selects nothing.
void TKx2AccountOrderSummaryFrm::selectKey(const QString& key) {
    TStatNode* node = m_nodes.value(key);
    if (!node && !m_root->Children.empty())
        node = m_root->Children.front().get();
    if (node)
        OrderStatGrid->SetSelection(node);
}

// The flag keeps BeginUpdate and EndUpdate in pairs: any number of calls holds the grid once, and
// one releaseGrid frees it.
void TKx2AccountOrderSummaryFrm::holdGrid() {
    if (m_gridHeld)
        return;
    m_gridHeld = true;
    OrderStatGrid->BeginUpdate();
}

void TKx2AccountOrderSummaryFrm::releaseGrid() {
    if (!m_gridHeld)
        return;
    m_gridHeld = false;
    OrderStatGrid->EndUpdate();
}

void TKx2AccountOrderSummaryFrm::rebuildTree() {
    // The only place where the grid is released. Every path that ends or cancels a batch must pass
    // through here, or the grid would stay held.
    releaseGrid();
    OrderStatGrid->NodesChanged();
    // A figure longer than its caption widens the column; none is cut.
    OrderStatGrid->WidenColsToTexts();
}

// Rebuilds the tree from the model; an empty account means all accounts. Rows without an order
// quantity are left out.
void TKx2AccountOrderSummaryFrm::LoadRows(const QString& account) {
    // While a batch of updates is pending the grid's selection has already been dropped, so the
    // key the batch remembered is used instead.
    const QString remembered = m_finishPending ? m_rememberedKey : selectedKey();
    // Cancels the pending finish: the queued call finds the flag down and returns, and this method
    // does the totals and the release itself.
    m_finishPending = false;
    // The grid keeps a pointer to the selected node, so it is cleared before the nodes are
    // destroyed.
    OrderStatGrid->SetSelection(nullptr);
    removeTotals();
    m_nodes.clear();
    m_root->Children.clear();
    std::vector<orderstatmodel::TOrderStatData*> rows;
    for (int i = 0; i < m_model->GetRowCount(); ++i) {
        orderstatmodel::TOrderStatData* row = m_model->GetRow(i);
        if ((!account.isEmpty() && row->Account != account) || row->OrderQty == 0)
            continue;
        calcCharges(*row);
        rows.push_back(row);
        watchSymbol(row->Symbol);
    }
    // Otherwise the rows keep the order in which the model holds them.
    if (ShowAllChecked() || m_symbolCompare)
        std::stable_sort(rows.begin(), rows.end(),
                         [this](const orderstatmodel::TOrderStatData* a, const orderstatmodel::TOrderStatData* b) { return rowBefore(*a, *b); });
    for (orderstatmodel::TOrderStatData* row : rows) {
        TStatNode* node = m_root->add(row->Key);
        m_nodes.insert(row->Key, node);
        showRow(*row, *node);
    }
    // Needs the charges calculated in the first loop, since the totals read them from the model's
    // rows.
    if (!m_root->Children.empty())
        showTotals();
    rebuildTree();
    if (!m_root->Children.empty())
        selectKey(remembered);
}

// Applies one changed row without loading the rest. Several changes arriving together form a
// batch: five rows changed in one pass of the event loop cost one total, one rebuild and one
// restored selection.
void TKx2AccountOrderSummaryFrm::UpdateRow(orderstatmodel::TOrderStatData* row) {
    if (!row)
        return;
    // Only the first change of a batch comes in here. Saving the selection again later would store
    // an empty key, as it has been dropped by then.
    if (!m_finishPending) {
        m_rememberedKey = selectedKey();
        OrderStatGrid->SetSelection(nullptr);
        holdGrid();
        removeTotals();
    }
    if (TStatNode* node = m_nodes.value(row->Key)) {
        if (row->OrderQty != 0) {
            calcCharges(*row);
            showRow(*row, *node);
        } else {
            // A row that lost its whole order quantity disappears, as LoadRows would leave it out.
            // The key goes before the node, while the node still exists.
            m_nodes.remove(row->Key);
            m_root->remove(node);
        }
    } else if (row->OrderQty != 0) {
        watchSymbol(row->Symbol);
        int at = -1;
        for (int i = 0; i < int(m_root->Children.size()); ++i) {
            TStatNode* other = m_root->Children[size_t(i)].get();
            const orderstatmodel::TOrderStatData* otherRow = other->IsRow ? m_model->RowOf(other->Key) : nullptr;
            // Finds the first row the new one belongs before. Between rows A and C a new B gets
            // index 1; if no such row is found, at stays -1 and the row is appended.
            if (otherRow && rowBefore(*row, *otherRow)) {
                at = i;
                break;
            }
        }
        TStatNode* node = m_root->add(row->Key, at);
        m_nodes.insert(row->Key, node);
        calcCharges(*row);
        showRow(*row, *node);
    }
    // Nodes went (the total, a row, the levels a row is shown with): the grid reads the
    // tree again when it is next asked, not the rows it kept.
    OrderStatGrid->NodesChanged();
    scheduleFinish();
}

void TKx2AccountOrderSummaryFrm::scheduleFinish() {
    if (m_finishPending)
        return;
    m_finishPending = true;
    QPointer<TKx2AccountOrderSummaryFrm> self(this);
    // A zero timeout runs when control returns to the event loop, after the changes now being
    // delivered.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->finishUpdates();
    });
}

void TKx2AccountOrderSummaryFrm::finishUpdates() {
    // False when LoadRows or ClearGrid has replaced the tree in the meantime; they have already
    // done this work.
    if (!m_finishPending)
        return;
    m_finishPending = false;
    showTotals();
    rebuildTree();
    selectKey(m_rememberedKey);
}

void TKx2AccountOrderSummaryFrm::ClearGrid() {
    // Drops a pending batch, so that it cannot add a total to the emptied grid. The release of the
    // grid still happens, through rebuildTree.
    m_finishPending = false;
    OrderStatGrid->SetSelection(nullptr);
    removeTotals();
    m_nodes.clear();
    m_root->Children.clear();
    rebuildTree();
}

void TKx2AccountOrderSummaryFrm::StatDataChanged(TObjectRef event) {
    if (auto* row = event.as<orderstatmodel::TOrderStatData>()) {
        // Rows of other accounts are ignored unless Show All is on.
        if (ShowAllChecked() || (!m_currentAccount.isEmpty() && row->Account == m_currentAccount))
            UpdateRow(row);
        return;
    }
    const TAttrObject* values = event.as<TAttrObject>();
    // A choice made elsewhere does not move a view that shows all accounts or whose account is
    // fixed.
    if (!values || ShowAllChecked() || cbFixAcct->isChecked())
        return;
    const QString account = values->getValue(10);
    if (account.isEmpty())
        return;
    const bool independent = aosview::config().GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("AcctIndependent"));
    // With AcctIndependent on, the view accepts only the account already in its edit; with it off,
    // it follows any account chosen.
    if (account.compare(eAccount->text().trimmed(), Qt::CaseInsensitive) == 0 || !independent) {
        eAccount->setText(account);
        eAccountExit();
    }
}

// Looks among rows and the total first, then among the price levels, which m_nodes does not hold.
// An unknown key or a column that is not shown gives an empty string.
QString TKx2AccountOrderSummaryFrm::CellText(const QString& nodeKey, const QString& field) const {
    const int col = m_columns.value(field.toLower(), -1);
    if (col < 0)
        return {};
    if (const TStatNode* node = m_nodes.value(nodeKey))
        return node->Texts.value(col);
    for (const auto& row : m_root->Children)
        for (const auto& child : row->Children)
            if (child->Key == nodeKey)
                return child->Texts.value(col);
    return {};
}

// Keys in the order of the tree: each row is followed by its levels, and the total comes last.
QStringList TKx2AccountOrderSummaryFrm::NodeKeys() const {
    QStringList keys;
    for (const auto& row : m_root->Children) {
        keys << row->Key;
        for (const auto& child : row->Children)
            keys << child->Key;
    }
    return keys;
}

// ---- export, layout, colours ----------------------------------------------------------

QString TKx2AccountOrderSummaryFrm::btnExportClick() {
    const bool all = ShowAllChecked();
    // Returns the path of the written file. An empty string stands for nothing to export, a
    // cancelled dialog or a failure.
    if (!all && m_currentAccount.isEmpty())
        return {};
    rt::SaveDialogRequest request;
    request.parent = this;
    request.defaultExt = QStringLiteral("csv");
    request.filter = QStringLiteral("CSV(Comma delimited)(*.csv)|*.csv");
    request.fileName = QStringLiteral("AccountOrderStatistic-") +
                       rt::Clock::now().toString(QStringLiteral("yyyyMMddHHmmss-")) +
                       (all ? QStringLiteral("All") : m_currentAccount);
    const QString file = rt::PromptSaveFile(request);
    if (file.isEmpty())
        return {};
    QStringList lines;
    if (!ExportFlyTreeToText(*OrderStatGrid, lines, QStringLiteral("0"), false)) {
        zubLogMsg(QStringLiteral("Export Account order summary failed"), zubLogInfo);
        return {};
    }
    // Written whole or not at all: a failed save leaves an earlier file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        KX2ShowMessage(aosview::res("The file cannot be written: ") + file);
        return {};
    }
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding, so names outside
    // ASCII are read correctly.
    out.write("\xEF\xBB\xBF");
    out.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    out.write("\r\n");
    // The writes above are not checked one by one, because QSaveFile remembers a failed write and
    // then commit returns false.
    if (!out.commit()) {
        KX2ShowMessage(aosview::res("The file cannot be written: ") + file);
        return {};
    }
    return file;
}

// Stores the state as name=value pairs in comma text. Rates are saved under the object names of
// their edits, so renaming an edit in build() loses its value in stored layouts. Before build()
// there is nothing to save.
QByteArray TKx2AccountOrderSummaryFrm::GetLayoutData() {
    if (!OrderStatGrid)
        return {};
    QStringList values;
    if (cbFixAcct->isChecked())
        values << QStringLiteral("cbFixAcct=1") << QStringLiteral("eAccount=") + eAccount->text();
    if (cbFixPTA->isChecked())
        values << QStringLiteral("cbFixPTA=1") << QStringLiteral("ePTAAccount=") + ePTAAccount->text();
    // Left out when off; SetLayoutData reads the missing value as unticked.
    if (ShowAllChecked())
        values << QStringLiteral("cbShowAll=1");
    for (TDigitEdit* edit : rateEdits())
        values << edit->objectName() + u'=' + edit->text();
    values << QStringLiteral("LockMode=") + QString::number(m_lockMode);
    values << QStringLiteral("Font=") + OrderStatGrid->font().toString();
    QStringList widths;
    for (int col = 1; col < OrderStatGrid->ColCount(); ++col)
        widths << QString::number(OrderStatGrid->GetColWidths(col));
    values << QStringLiteral("ColWidths=") + widths.join(u',');
    return GetBytes(rt::joinCommaText(values));
}

void TKx2AccountOrderSummaryFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!OrderStatGrid)
        return;
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    if (values.Values(QStringLiteral("cbFixAcct")) == QLatin1String("1")) {
        cbFixAcct->setChecked(true);
        eAccount->setText(values.Values(QStringLiteral("eAccount")));
    }
    if (values.Values(QStringLiteral("cbFixPTA")) == QLatin1String("1")) {
        cbFixPTA->setChecked(true);
        ePTAAccount->setText(values.Values(QStringLiteral("ePTAAccount")));
        bRefreshClick();
    } else {
        eAccountExit();
    }
    if (cbShowAll->isVisible()) {
        cbShowAll->setChecked(values.Values(QStringLiteral("cbShowAll")) == QLatin1String("1"));
        // Called by hand because setChecked emits no clicked signal; it also loads the rows that
        // go with the restored state.
        cbShowAllClick();
    }
    for (TDigitEdit* edit : rateEdits())
        edit->setText(values.Values(edit->objectName()));
    // A layout without this entry keeps the current mode; without the test, the missing value
    // would convert to 0 and unlock the rates.
    if (values.IndexOfName(QStringLiteral("LockMode")) >= 0)
        m_lockMode = values.Values(QStringLiteral("LockMode")).toInt();
    if (const QString font = values.Values(QStringLiteral("Font")); !font.isEmpty()) {
        QFont f;
        // A font text that cannot be parsed leaves the grid's font and row height as they are.
        if (f.fromString(font)) {
            OrderStatGrid->setFont(f);
            OrderStatGrid->SetDefaultRowHeight(int(std::ceil(f.pointSizeF() * 1.95)));
        }
    }
    // Comes after the edits and m_lockMode are restored, since it reads the former and applies the
    // latter.
    ApplyLockMode();
    cbFixAcctClick();
}

// Runs at the end of build() and again on each colour update. The base class goes first, because
// the colours used below, such as GridBackColor and DataColor, are taken after its call.
void TKx2AccountOrderSummaryFrm::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    if (!OrderStatGrid)
        return;
    const QString scheme = aosview::config().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    m_totalRowColor = aosview::config().GetColorValueDef(scheme, QStringLiteral("coFCBPTotalValueRow"), 0);
    // 0 doubles as "not set", so a scheme that gives 0 for this colour gets the built-in one too.
    if (m_totalRowColor == 0)
        m_totalRowColor = 13355928;
    applyBackColor(this, BackColor);
    if (QWidget* top = findChild<QWidget*>(QStringLiteral("Panel1")))
        applyBackColor(top, BackColor);
    OrderStatGrid->SetColor(GridBackColor);
    OrderStatGrid->SetFontColor(DataColor);
    OrderStatGrid->SetFixedColor(TitleBackColor);
    OrderStatGrid->SetSelectionColors(
        aosview::config().GetColorValueDef(scheme, QStringLiteral("coSelectedBground"), rt::clHighlight),
        aosview::config().GetColorValueDef(scheme, QStringLiteral("coSelectedFground"), rt::clHighlightText));
    // Title colours are kept per column, so each visible one is set; ColumnsChanged after the loop
    // makes the grid take them over.
    for (int col = 1; col < OrderStatGrid->ColCount(); ++col) {
        OrderStatGrid->Column(col).TitleFontColor = TitleFontColor;
        OrderStatGrid->Column(col).TitleColor = TitleBackColor;
    }
    OrderStatGrid->ColumnsChanged();
    for (QLabel* label : findChildren<QLabel*>())
        applyFontColor(label, LabelFontColor);
    if (SchemeDrawsOwnGridLines(scheme)) {
        OrderStatGrid->SetCtl3D(false);
        OrderStatGrid->SetLineColors(coHorzLineColor, coVertLineColor);
    } else {
        OrderStatGrid->SetGridLines(true, true);
    }
}
