/*
 * Runs a report query over a span of days and shows the matching orders as rows of a grid that can
 * be saved as CSV. CreateView builds the controls and the five column sets, and InitView fills the
 * type list and shows the first set. The chosen type then picks both the columns and the row
 * rules. A search goes from btnSearchClick, which checks the span and picks the database, to
 * FillGrid, which decides per order whether it makes a row and writes its cells. Export reads the
 * grid back, not the query. The column ids, the cases of cellText and the override keys in
 * FillGrid are one numbering and must change together.
 */
#include "Kx2OrderReportFrame.h"

#include "FlyNodes.h"
#include "Formatter.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderUtils.h"
#include "ManagerialReportRules.h"
#include "OrderHistoryModel.h"
#include "ReportFileSupport.h"
#include "UserConfigMgr.h"
#include "zubOrder.h"

#include "rtClock.h"
#include "rtDialogs.h"
#include "rtFileDialog.h"
#include "rtLanguageModule.h"
#include "rtTreeGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The constructor of the static object registers the view while the program's globals are set up.
// The factory uses the plain constructor, so the registered object has no controls, no query and
// no columns; a usable view comes from CreateView, which Clone calls.
struct RegisterManagerialReport {
    RegisterManagerialReport() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            10, [] { return static_cast<TFrameKx2Base*>(new TKx2OrderReport); });
    }
} registerManagerialReport;

QString mrText(const char* id) {
    return rt::moduleText(QString::fromLatin1(id));
}

// Counts both end days. daysTo leaves out the first day, so btnSearchClick refuses a difference of
// 30 or more: 1 June to 30 June gives 29 and passes, 1 June to 1 July gives 30 and is refused.
constexpr int kMaxRangeDays = 30;
// Bits of an order's flags1 that FillGrid tests. The first marks the rows of an instruction, the
// second those of an order placed directly for one; ParentRefDirect is looked up for the second
// kind.
constexpr int kI1 = 0x10000000;
constexpr int kI2 = 0x20000000;
// The position in this list is the report kind: it indexes m_sets, is passed to the query and
// selects the case in FillGrid. Moving an entry means changing those places too.
const char* const kReportTypes[] = {"Instruction Report", "Order Report", "Instruction/Order Report",
                                    "Deposit/Withdraw Report", "Completed Order Report"};

int mrPreference(const char* key, int fallback) {
    return TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), QLatin1String(key), fallback);
}

// A template order stands for the instruction itself. It has no fills of its own to show, so
// FillGrid gives it the sums of its children's fills.
bool mrTemplate(const TzubOrder& o) {
    return o.waveId() == QLatin1String(TManagerialReportIndex::TemplateWave);
}

}  // namespace

TKx2OrderReport::TKx2OrderReport(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2OrderReport"));
}

TKx2OrderReport::~TKx2OrderReport() = default;

QString TKx2OrderReport::GetMenuCaption() const {
    return mrText("Managerial Report");
}

bool TKx2OrderReport::GetIsVisible() const {
    return ReportFiles::OfferedOnDesk(GetRequireEntitlement());
}

// The order of the steps matters. BuildColumns comes before InitView, because InitView ends up
// handing a column set to the grid. The signals are connected after InitView, so the first dates
// and the first type are set without running the handlers.
TKx2OrderReport* TKx2OrderReport::CreateView() {
    auto* view = new TKx2OrderReport();
    view->m_query = std::make_unique<TZUBHistoryList>();
    view->BuildColumns();
    auto* layout = new QVBoxLayout(view);
    view->pSearchTop = new QWidget(view);
    view->pSearchTop->setObjectName(QStringLiteral("pSearchTop"));
    auto* top = new QHBoxLayout(view->pSearchTop);
    const auto label = [&](QLabel*& target, const char* name, const char* caption) {
        target = new QLabel(mrText(caption), view->pSearchTop);
        target->setObjectName(QString::fromLatin1(name));
        top->addWidget(target);
    };
    label(view->lblReportType, "lblReportType", "Report Type");
    view->cbReportType = new QComboBox(view->pSearchTop);
    view->cbReportType->setObjectName(QStringLiteral("cbReportType"));
    top->addWidget(view->cbReportType);
    const auto picker = [&](QDateEdit*& target, const char* name) {
        target = new QDateEdit(view->pSearchTop);
        target->setObjectName(QString::fromLatin1(name));
        target->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        target->setCalendarPopup(true);
        top->addWidget(target);
    };
    label(view->lblStartDay, "lblStartDay", "Start Date");
    picker(view->dtpStartDay, "dtpStartDay");
    label(view->lblEndDay, "lblEndDay", "End Date");
    picker(view->dtpEndDay, "dtpEndDay");
    view->btnSearch = new QPushButton(mrText("Search"), view->pSearchTop);
    view->btnSearch->setObjectName(QStringLiteral("btnSearch"));
    view->btnExport = new QPushButton(mrText("Export"), view->pSearchTop);
    view->btnExport->setObjectName(QStringLiteral("btnExport"));
    top->addWidget(view->btnSearch);
    top->addWidget(view->btnExport);
    top->addStretch(1);
    layout->addWidget(view->pSearchTop);
    view->pOrderGrid = new QWidget(view);
    view->pOrderGrid->setObjectName(QStringLiteral("pOrderGrid"));
    layout->addWidget(view->pOrderGrid, 1);

    // Needed before InitView, which disables the date pickers when there is no history database.
    view->m_history = ReportFiles::HistoryAlias();
    view->InitView();
    // The activated signal comes from a choice by the user and not from setCurrentIndex. It also
    // comes when the same entry is picked again, which empties the grid as a change would.
    connect(view->cbReportType, qOverload<int>(&QComboBox::activated), view, [view] { view->cbReportTypeSelect(); });
    // On change and on leaving, as the user may pick from the calendar or type.
    connect(view->dtpStartDay, &QDateEdit::dateChanged, view, [view] { view->dtpStartDayChange(); });
    connect(view->dtpEndDay, &QDateEdit::dateChanged, view, [view] { view->dtpEndDayChange(); });
    connect(view->dtpStartDay, &QDateEdit::editingFinished, view, [view] { view->dtpStartDayChange(); });
    connect(view->dtpEndDay, &QDateEdit::editingFinished, view, [view] { view->dtpEndDayChange(); });
    connect(view->btnSearch, &QPushButton::clicked, view, [view] { view->btnSearchClick(); });
    connect(view->btnExport, &QPushButton::clicked, view, [view] { view->btnExportClick(); });
    TKx2EventMgr& hub = *TKx2EventMgr::GetInstance();
    view->m_colorHandle =
        hub.ListenChannel(kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->InitializeColor(); }, view);
    view->m_precisionHandle =
        hub.ListenChannel(kx2cid::DATAPRECISION, [view](TObjectRef, TObjectRef) { view->PrecisionChanged(); }, view);
    view->InitializeColor();
    return view;
}

// Joins two tables by column id: one holds the caption, width and alignment of a column, the other
// lists the ids of a report kind in display order. The sets are cleared first, so a second call
// would not double the columns.
void TKx2OrderReport::BuildColumns() {
    struct Column {
        int id;
        const char* caption;
        int width;
        bool number;
    };
    static const Column columns[] = {
        {0, "Create_Date", 100, false}, {1, "Create_Time", 100, false}, {19, "Basket_NO", 100, false},
        {3, "Order_NO", 100, false},    {18, "Executive_NO", 100, false}, {4, "Side", 40, false},
        {5, "Exchange", 50, false},     {6, "Symbol", 50, false},       {7, "Account", 80, false},
        {8, "Quantity", 90, true},      {9, "Price", 75, true},         {10, "Open/Close", 80, false},
        {11, "Status", 50, false},      {12, "FILL_QTY", 90, true},     {13, "Fill_Price", 80, true},
        {14, "Trader", 80, false},      {15, "FM", 80, false},          {16, "IP", 60, false},
        {17, "MAC", 60, false},         {20, "Speculate/Hedge", 120, false}};
    // Id 0, the order date, leads each set. FillGrid writes the date as the node text and fills
    // the cells from the second column on, so a set that began otherwise would show its values
    // under the wrong titles.
    static const std::vector<int> sets[5] = {
        {0, 1, 19, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 20},
        {0, 1, 19, 18, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20},
        {0, 1, 19, 3, 18, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20},
        {0, 1, 3, 4, 6, 7, 9, 11, 14},
        {0, 1, 19, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20}};
    for (int kind = 0; kind < 5; ++kind) {
        m_sets[kind].clear();
        for (int id : sets[kind])
            for (const Column& c : columns) {
                if (c.id != id)
                    continue;
                const char* caption = c.caption;
                int width = c.width;
                if (kind == 3) {
                    // The cash instructions' own names for the same columns.
                    if (id == 3)
                        caption = "ORDER_NO";
                    else if (id == 4)
                        caption = "Deposit/Withdraw", width = 80;
                    else if (id == 9)
                        caption = "Amount";
                    else if (id == 14)
                        caption = "User";
                }
                m_sets[kind].AddColumn(id, mrText(caption), c.number ? rt::alRight : rt::alLeft, width, -1, csNormal);
            }
    }
}

void TKx2OrderReport::InitView() {
    const QDate today = rt::Clock::now().date();
    dtpStartDay->setDate(today);
    dtpEndDay->setDate(today);
    for (const char* type : kReportTypes)
        cbReportType->addItem(mrText(type));
    cbReportType->setCurrentIndex(0);
    // Without a history database only today can be searched. Both pickers already stand on today
    // and are frozen there, so the range test in btnSearchClick picks the live database.
    if (m_history.isEmpty()) {
        dtpStartDay->setEnabled(false);
        dtpEndDay->setEnabled(false);
    }
    Grid = new TKx2BaseFlyGridView(pOrderGrid);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->AllowCustomColumn = false;
    auto* box = new QVBoxLayout(pOrderGrid);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(Grid);
    cbReportTypeSelect();
    m_pricePrecision = mrPreference("defaultprecision", 3);
    m_qtyPrecision = mrPreference("QtyPrecision", 0);
}

// Rows hold their cells by position, so rows built for one set would be misread under another;
// they are dropped when the set changes. Export stays off until a search returns something. The
// bound turns the index -1 of an empty selection into kind 0.
void TKx2OrderReport::cbReportTypeSelect() {
    const int kind = qBound(0, cbReportType->currentIndex(), 4);
    Grid->SetColumnLists(&m_sets[kind], &m_sets[kind]);
    Grid->Nodes()->Clear();
    Grid->AutoFitColumns();
    Grid->DataGrid->NodesChanged();
    btnExport->setEnabled(false);
}

// Brings the two dates back to one of the two ranges that a single database can answer. With today
// at 10 June: a start of 10 June pulls the end to 10 June; 5 June to 10 June becomes 5 June to 9
// June; 8 June to 6 June becomes 8 to 8 when the start was edited and 6 to 6 when the end was.
void TKx2OrderReport::keepRange(bool leavingStart) {
    const QDate today = rt::Clock::now().date();
    QDate start = dtpStartDay->date(), end = dtpEndDay->date();
    if (start == today) {
        end = today;
    } else {
        if (end == today)
            end = today.addDays(-1);
        if (end < start) {
            if (leavingStart)
                end = start;
            else
                start = end;
        }
    }
    // A future date falls back to yesterday and not to today, because a range that ends today is
    // valid only when it also starts today. With today at 10 June, a start of 12 June ends as 9
    // June to 9 June.
    if (end > today)
        end = today.addDays(-1);
    if (start > today)
        start = today.addDays(-1);
    // The pickers are set quietly: moving one must not run the other's rule on the way.
    const QSignalBlocker quietStart(dtpStartDay), quietEnd(dtpEndDay);
    dtpStartDay->setDate(start);
    dtpEndDay->setDate(end);
}

void TKx2OrderReport::dtpStartDayChange() {
    keepRange(true);
}

void TKx2OrderReport::dtpEndDayChange() {
    keepRange(false);
}

void TKx2OrderReport::btnSearchClick() {
    const QDate start = dtpStartDay->date(), end = dtpEndDay->date();
    if (start.daysTo(end) >= kMaxRangeDays) {
        rt::MessageDlg(mrText("Day range must <= %d day").replace(QLatin1String("%d"), QString::number(kMaxRangeDays)),
                       rt::mtWarning, rt::mbOK);
        return;
    }
    const QDate today = rt::Clock::now().date();
    // The live database is asked only when both ends are today; any other range goes to history.
    // The alias can still be empty here, if no database is configured for the range.
    const QString alias = start == today && end == today ? ReportFiles::LiveAlias() : m_history;
    if (alias.isEmpty()) {
        rt::MessageDlg(mrText("The history database is not available."), rt::mtWarning, rt::mbOK);
        return;
    }
    FillGrid(alias, start, end);
    Grid->DataGrid->SetTopRow(0);
}

// Gives the plain text of one column for one order. The kind matters for the side column alone,
// where cash instructions read Withdraw and Deposit in place of Buy and Sell. An unknown id, or a
// side other than 0 and 1, gives an empty cell.
QString TKx2OrderReport::cellText(const TzubOrder& o, int id, int kind) const {
    const auto qty = [this](double v) { return TFormatter::FormatNumber(m_qtyPrecision, false, v); };
    const auto price = [this](double v) { return TFormatter::FormatNumber(m_pricePrecision, false, v); };
    switch (id) {
        case 0: return o.orderDate();
        case 1: return o.createTime;
        case 19: return o.basketId();
        // Two columns show the same number so that the combined report can tell its rows apart:
        // there FillGrid blanks id 18 on instruction rows and id 3 on order rows.
        case 3:
        case 18: return o.zubOrderNo;
        case 4:
            if (o.side != 0 && o.side != 1)
                return {};
            if (kind == 3)
                return mrText(o.side == 0 ? "Withdraw" : "Deposit");
            return mrText(o.side == 0 ? "Buy" : "Sell");
        case 5: return o.exchange;
        case 6: return o.symbol;
        case 7: return o.account;
        case 8: return qty(o.qty);
        case 9: return price(o.price);
        case 10: {
            // The empty first name lets openClose index the table directly: 2 reads Close, and
            // values outside 1 to 4 leave the cell empty.
            static const char* const names[] = {"", "Open", "Close", "Force Close", "Today Close"};
            return o.openClose >= 1 && o.openClose <= 4 ? mrText(names[o.openClose]) : QString();
        }
        case 11: return o.status == 1 ? mrText("Pend") : o.statusMessage();
        // An order without fills shows blank cells for quantity and price, not zeros.
        case 12: return o.fillQty == 0 ? QString() : qty(o.fillQty);
        case 13: return o.avgPrice == 0 ? QString() : price(o.avgPrice);
        case 14: return o.user;
        case 15: return o.ExtraAttr(QStringLiteral("FM"));
        case 16: return o.ExtraAttr(QStringLiteral("IP"));
        case 17: return o.ExtraAttr(QStringLiteral("MAC"));
        case 20: {
            QString text;
            MappingSpeculateHedge(o.customerType(), text);
            return mrText(text.toLatin1().constData());
        }
        default: return {};
    }
}

// Rebuilds the grid from a fresh query. For each order the switch decides whether it makes a row
// and which cells differ from cellText; those go into overrides, which win over the order's own
// values. A result without a single row for the kind still leaves the grid cleared.
void TKx2OrderReport::FillGrid(const QString& databaseAlias, const QDate& start, const QDate& end) {
    const int kind = qBound(0, cbReportType->currentIndex(), 4);
    TFlyNodes* nodes = Grid->Nodes();
    nodes->BeginUpdate();
    nodes->Clear();
    try {
        // The types are read from the live database even when the orders come from history.
        m_query->LoadCustomerTypes(ReportFiles::LiveAlias());
    } catch (const std::exception& error) {
        // Without the types the column stays empty; the orders are still reported.
        m_query->CustomerTypes.clear();
    }
    m_query->QueryManagerialReport(databaseAlias, kind, m_result, start, end);
    btnExport->setEnabled(!m_result.empty());
    // Built from the full result before rows are chosen, so a row can draw on orders that get no
    // row of their own.
    const TManagerialReportIndex index(m_result);
    const TcolList& columns = m_sets[kind];
    for (const auto& owned : m_result) {
        const TzubOrder& r = *owned;
        const bool i1 = r.flags1 & kI1, i2 = r.flags1 & kI2;
        // True for an order that belongs to a wave without being the wave's template, that is, one
        // worked for an instruction.
        const bool worked = !r.waveId().isEmpty() && !mrTemplate(r);
        QHash<int, QString> overrides;
        bool row = false;
        const auto sums = [&] {
            const TManagerialReportIndex::TFill fill = index.SumChildFills(r);
            overrides[12] = fill.qty == 0 ? QString() : TFormatter::FormatNumber(m_qtyPrecision, false, fill.qty);
            overrides[13] = fill.price == 0 ? QString() : TFormatter::FormatNumber(m_pricePrecision, false, fill.price);
        };
        // Within a case the first matching test decides. In the combined report the last branch
        // needs no test for templates, since an earlier branch has taken them.
        switch (kind) {
            case 0:
                if (i1) {
                    row = true;
                    overrides[15] = r.user;
                    overrides[19] = QString();
                } else if (mrTemplate(r)) {
                    row = true;
                    sums();
                    overrides[11] = QString();
                }
                break;
            case 1:
            case 4:
                // The completed orders are the orders with fills.
                if (kind == 4 && r.fillQty == 0)
                    break;
                if (i2) {
                    row = true;
                    overrides[15] = index.ParentRefDirect(r);
                    overrides[19] = QString();
                } else if (worked) {
                    row = true;
                    overrides[15] = index.ParentRefViaTemplate(r);
                }
                break;
            case 2:
                if (i1) {
                    row = true;
                    overrides[15] = r.user;
                    overrides[14] = overrides[18] = overrides[19] = QString();
                } else if (mrTemplate(r)) {
                    row = true;
                    sums();
                    overrides[14] = overrides[18] = overrides[11] = QString();
                } else if (i2) {
                    row = true;
                    overrides[15] = index.ParentRefDirect(r);
                    overrides[3] = overrides[19] = QString();
                } else if (!r.waveId().isEmpty()) {
                    row = true;
                    overrides[15] = index.ParentRefViaTemplate(r);
                    overrides[3] = QString();
                }
                break;
            case 3:
                row = true;
                break;
        }
        if (!row)
            continue;
        TFlyNodes* node = nodes->AddNode(r.orderDate());
        QStringList cells;
        for (int c = 1; c < columns.getCount(); ++c) {
            const int id = columns.getColInfo(c)->attr;
            // Tests for the key and not for a non-empty text: an empty override is how a cell is
            // blanked on purpose.
            cells << (overrides.contains(id) ? overrides.value(id) : cellText(r, id, kind));
        }
        node->SetCells(cells);
    }
    nodes->EndUpdate();
    // Titles and figures are read whole: the columns widen to what they show.
    Grid->AutoFitColumns();
    Grid->DataGrid->NodesChanged();
}

int TKx2OrderReport::RowCount() const {
    return Grid->Nodes()->GetCount();
}

QStringList TKx2OrderReport::RowCells(int row) const {
    const TFlyNodes* node = Grid->Nodes()->GetNode(row);
    if (!node)
        return {};
    return QStringList{node->GetText()} + node->Cells();
}

// Titles come from the grid's current columns, and RowCells puts the node text first, so both run
// in the same order: the date, then the cells.
QStringList TKx2OrderReport::ExportLines() const {
    const TcolList& columns = Grid->CurColList;
    QStringList titles;
    for (int c = 0; c < columns.getCount(); ++c)
        titles << columns.getColInfo(c)->showLabel;
    QStringList lines{titles.join(u',')};
    for (int row = 0; row < RowCount(); ++row) {
        QStringList cells = RowCells(row);
        // A figure shown as 1,000 goes out as 1000: no cell may add a field.
        for (QString& cell : cells)
            cell.remove(u',');
        lines << cells.join(u',');
    }
    return lines;
}

void TKx2OrderReport::btnExportClick() {
    QString name = cbReportType->currentText();
    // A slash would be read as a folder separator: "Instruction/Order Report" becomes
    // "Instruction-Order Report" before the time stamp is added.
    name.replace(u'/', u'-');
    name += rt::Clock::now().toString(QStringLiteral("-yyyyMMddHHmmss")) + QStringLiteral(".csv");
    const QString path = rt::PromptSaveFile({this, mrText("Export"), name, QStringLiteral("csv"),
                                             QStringLiteral("csv.(*.csv)|*.csv"), true});
    if (path.isEmpty())
        return;
    QString error;
    if (!ReportFiles::SaveLines(path, ExportLines(), &error))
        rt::MessageDlg(mrText("Export failed: ") + error, rt::mtWarning, rt::mbOK);
}

// The grid holds finished texts, so a new precision needs a new search. The comparison avoids
// running the query when the event brought no change for this view. The search uses the dates and
// the type as they stand now.
void TKx2OrderReport::PrecisionChanged() {
    const int price = mrPreference("defaultprecision", 3), qty = mrPreference("QtyPrecision", 0);
    if (price == m_pricePrecision && qty == m_qtyPrecision)
        return;
    m_pricePrecision = price;
    m_qtyPrecision = qty;
    btnSearchClick();
}
