/*
 * Shows the price alerts in two grids: the waiting ones above, running or stopped, and those that
 * have gone off below. CreateView loads the model, builds the one shared view, attaches the
 * listeners and fills both grids. From then on the model's events drive the rows: an added alert
 * is appended above, an updated one is rewritten in place or moved below once alerted. Menu
 * commands take the id from the grid's current row and pass their work to the price-alert control.
 * The grids hold text alone, so that id is the link back to the record.
 */
#include "KX2PriceAlertFrm.h"

#include "Formatter.h"
#include "KX2Dialogs.h"
#include "KX2PriceAlertControl.h"
#include "KX2PriceAlertModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "MarketLinks.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "colList.h"
#include "rtDateUtils.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The registered object is a bare prototype: setUp is not called on it, so its grids stay null.
// The working view is made by CreateView.
struct RegisterPriceAlert {
    RegisterPriceAlert() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            9,  // the menu place is the prototype's, read once the settings are loaded
            [] { return static_cast<TFrameKx2Base*>(new TKX2PriceAlertFrm); });
    }
} registerPriceAlert;

// Becomes null when the view is destroyed, which lets CreateView build a fresh one.
QPointer<TKX2PriceAlertFrm>& listView() {
    static QPointer<TKX2PriceAlertFrm> frame;
    return frame;
}

// attr selects the text in CellText and does not depend on the column's position. An alignment of
// 0 becomes right-aligned in setUp, another value left-aligned.
struct Column {
    int attr;
    const char* title;
    int alignment;
};

// Array order is display order. The id, attr 0, has to stay first, because append looks at column
// 0 to see whether the first row is blank.
const Column kMonitorColumns[] = {
    {0, "No.", 1},          {1, "Symbol", 1},      {2, "Above or Equal", 0},
    {3, "Below or Equal", 0}, {4, "Side", 1},      {5, "Last Price", 0},
    {6, "Action", 1},       {7, "Orders", 1},      {8, "Status", 1},
    {11, "Remark", 1},
};
// Differs from the upper grid in two places: attr 9, the trigger price, stands in for the last
// price, and attr 10, the alert time, for the status.
const Column kAlertColumns[] = {
    {0, "No.", 1},          {1, "Symbol", 1},      {2, "Above or Equal", 0},
    {3, "Below or Equal", 0}, {4, "Side", 1},      {9, "Trigger Price", 0},
    {6, "Action", 1},       {7, "Orders", 1},      {10, "Alerted", 1},
    {11, "Remark", 1},
};

// N is deduced from the array, so a column can be added to a table without a count to keep in
// step.
template <size_t N>
std::unique_ptr<TcolList> columnsOf(const Column (&table)[N]) {
    auto list = std::make_unique<TcolList>();
    for (const Column& c : table)
        list->AddColumn(c.attr, QString::fromLatin1(c.title), c.alignment, 0, -1, csNormal);
    return list;
}

// Finds the id column by its attr and not by position; 0 is the fallback when there is none.
int idColumn(const TcolList& columns) {
    for (int i = 0; i < columns.getCount(); ++i)
        if (columns.getColInfo(i)->attr == 0)
            return i;
    return 0;
}

}  // namespace

TKX2PriceAlertFrm::TKX2PriceAlertFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("KX2PriceAlertFrm"));
}

TKX2PriceAlertFrm::~TKX2PriceAlertFrm() = default;

int TKX2PriceAlertFrm::GetFrameCategory() const {
    return MarketViewSupport::styled(13, 9);
}

int TKX2PriceAlertFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::styled(3, 0);
}

int TKX2PriceAlertFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::styled(4, 2);
}

bool TKX2PriceAlertFrm::GetIsVisible() const {
    return MarketLinks::clientAppStartsWith("NewPriceAlertModel", u'Y');
}

TKX2PriceAlertFrm* TKX2PriceAlertFrm::Existing() {
    return listView();
}

// Returns the existing view untouched, without rereading the file. Otherwise the order matters:
// the model is loaded before its lists are read, and setUp creates the grids and column lists that
// the listeners and fill use.
TKX2PriceAlertFrm* TKX2PriceAlertFrm::CreateView() {
    if (TKX2PriceAlertFrm* view = listView())
        return view;
    TKX2PriceAlertModel* model = TKX2PriceAlertModel::GetInstance();
    model->LoadFromFile();
    auto* view = new TKX2PriceAlertFrm;
    listView() = view;
    view->setUp();
    // A new alert goes to the upper grid; an event that carries no alert object is ignored.
    view->m_added = model->AddAlertListener(view, [view](TObjectRef event, TObjectRef) {
        if (TPriceAlertObj* r = event.as<TPriceAlertObj>())
            view->append(view->strnglgngrdPriceMonitor, *view->m_monitorCols, *r);
    });
    view->m_updated = model->AddUpdateListener(
        view, [view](TObjectRef event, TObjectRef) { view->onUpdate(event); });
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        view->m_colours = hub->ListenChannel(
            kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->InitializeColor(); },
            view);
    // Alerts loaded from the file are put in here, in one pass per grid.
    view->fill(view->strnglgngrdPriceMonitor, *view->m_monitorCols, model->ActiveAlerts());
    view->fill(view->strnglgngrdPriceAlert, *view->m_alertCols, model->AlertedAlerts());
    return view;
}

// Builds both grids, their menus and their handlers. The column lists come first, since makeGrid
// takes the column count and titles from them.
void TKX2PriceAlertFrm::setUp() {
    m_monitorCols = columnsOf(kMonitorColumns);
    m_alertCols = columnsOf(kAlertColumns);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("splPriceAlert"));
    layout->addWidget(split);
    // Makes one grid inside a frame of its own in the splitter. InitializeColor later colours that
    // frame through parentWidget, so the grid must stay its direct child.
    const auto makeGrid = [&](const char* panel, const char* name, const TcolList& columns) {
        auto* holder = new QFrame(split);
        holder->setObjectName(QLatin1String(panel));
        auto* inner = new QVBoxLayout(holder);
        inner->setContentsMargins(0, 0, 0, 0);
        auto* grid = new rt::TStringGrid(holder);
        grid->setObjectName(QLatin1String(name));
        grid->setColCount(columns.getCount());
        // A header and one blank body row. This is the form of an empty grid throughout: fill goes
        // no lower than two rows, removeRow keeps the last one, and append looks for it.
        grid->setRowCount(2);
        grid->setFixedRows(1);
        grid->setFixedCols(0);
        grid->setColSizing(true);
        // More columns than the window's default width shows: the grid scrolls to them.
        grid->setScrollBars(true);
        for (int c = 0; c < columns.getCount(); ++c) {
            const PColinfo info = columns.getColInfo(c);
            grid->setCells(c, 0, info->showLabel);
            grid->setCellHint(c, 0, info->showLabel);
            grid->setColAlignment(c, info->alignment == 0 ? rt::alRight : rt::alLeft);
            grid->setCellAlignment(c, 0, rt::alLeft);
            // The title's width plus 12, but at least 64: a title 40 wide gives 64, one 90 wide
            // gives 102. Longer cell texts widen the column later.
            grid->setColWidths(c, std::max(64, grid->TextWidth(info->showLabel, &TitleFont) + 12));
        }
        inner->addWidget(grid);
        split->addWidget(holder);
        return grid;
    };
    strnglgngrdPriceMonitor = makeGrid("pnlPriceMonitor", "strnglgngrdPriceMonitor", *m_monitorCols);
    strnglgngrdPriceMonitor->setMinimumHeight(30);
    strnglgngrdPriceAlert = makeGrid("pnlPriceAlertInfo", "strnglgngrdPriceAlert", *m_alertCols);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    // Creates an action, stores it in the given member and adds it to the menu. Handlers are
    // passed as member pointers, so a single lambda shape serves them all.
    const auto action = [this](QMenu* menu, QAction*& slot, const char* name, const char* text,
                               const char* item, void (TKX2PriceAlertFrm::*handler)()) {
        slot = new QAction(QString::fromLatin1(text), this);
        slot->setObjectName(QLatin1String(name));
        connect(slot, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        menu->addAction(slot);
        slot->setProperty("menuItem", QString::fromLatin1(item));
    };
    pmPriceMonitor = new QMenu(this);
    pmPriceMonitor->setObjectName(QStringLiteral("pmPriceMonitor"));
    action(pmPriceMonitor, actAddSymbol, "actAddSymbol", "Add", "Add1",
           &TKX2PriceAlertFrm::actAddSymbolExecute);
    action(pmPriceMonitor, actDeleteSymbol, "actDeleteSymbol", "Delete", "Delete1",
           &TKX2PriceAlertFrm::actDeleteSymbolExecute);
    action(pmPriceMonitor, actRunSymbol, "actRunSymbol", "Run", "Run1",
           &TKX2PriceAlertFrm::actRunSymbolExecute);
    action(pmPriceMonitor, actStopSymbol, "actStopSymbol", "Stop", "Sto1",
           &TKX2PriceAlertFrm::actStopSymbolExecute);
    action(pmPriceMonitor, actRunAll, "actRunAll", "Run All", "RunAll1",
           &TKX2PriceAlertFrm::actRunAllExecute);
    action(pmPriceMonitor, actStopAll, "actStopAll", "Stop All", "StopAll1",
           &TKX2PriceAlertFrm::actStopAllExecute);
    pmPriceAlertInfo = new QMenu(this);
    pmPriceAlertInfo->setObjectName(QStringLiteral("pmPriceAlertInfo"));
    action(pmPriceAlertInfo, actDeleteAlertInfo, "actDeleteAlertInfo", "Delete", "Delete2",
           &TKX2PriceAlertFrm::actDeleteAlertInfoExecute);
    action(pmPriceAlertInfo, actBulkDelAlertInfo, "actBulkDelAlertInfo", "Bulk Delete",
           "actBulkDelAlertInfo1", &TKX2PriceAlertFrm::actBulkDelAlertInfoExecute);
    for (auto [grid, menu] : {std::pair{strnglgngrdPriceMonitor, pmPriceMonitor},
                              std::pair{strnglgngrdPriceAlert, pmPriceAlertInfo}}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // The init captures copy the two pointers into the lambda; in C++17 a structured binding
        // cannot be captured by its plain name.
        connect(grid, &QWidget::customContextMenuRequested, this,
                [grid = grid, menu = menu](const QPoint& at) {
                    // Selects the clicked row before the menu opens, because the commands act on
                    // the grid's current row. A click on the header or outside the rows opens the
                    // menu but leaves the selection as it was.
                    const QPoint cell = grid->MouseToCell(at);
                    if (cell.y() >= grid->FixedRows())
                        grid->SelectCell(std::max(cell.x(), 0), cell.y());
                    menu->popup(grid->mapToGlobal(at));
                });
    }
    // The point is not used: the handler works on the grid's current row.
    strnglgngrdPriceMonitor->OnDblClick = [this](QPoint) { strnglgngrdPriceMonitorDblClick(); };
    strnglgngrdPriceMonitor->setFont(DataFont);
    strnglgngrdPriceAlert->setFont(DataFont);
    strnglgngrdPriceMonitor->setRowFont(0, TitleFont);
    strnglgngrdPriceAlert->setRowFont(0, TitleFont);
    // Called last, since it does its colouring only once the grids exist.
    InitializeColor();
}

// Gives the text of one field of an alert, for both grids. The numbers are the attr values of the
// column tables, so a new column needs a case here; an unknown attr gives an empty cell.
QString TKX2PriceAlertFrm::CellText(const TPriceAlertObj& r, int attribute) {
    // Prices are formatted with the alert's own symbol and denominator, so rows of different
    // symbols can share a column.
    const auto price = [&r](double value) {
        return TFormatter::GetInstance()
            .FormatSymbolPriceAligned(r.Symbol, value, r.Denominator, true)
            .trimmed();
    };
    switch (attribute) {
        case 0:
            return r.Id;
        case 1:
            return r.Symbol;
        case 2:
            // A threshold that is not in use shows N/A, so its stored number is not mistaken for a
            // live limit.
            return r.IsCheckAbvPrc ? price(r.AbovePrice) : QStringLiteral("N/A");
        case 3:
            return r.IsCheckBlwPrc ? price(r.BelowPrice) : QStringLiteral("N/A");
        case 4:
            return TKX2PriceAlertControl::SideText(r.Side);
        case 5:
            return price(r.LastPrice);
        case 6:
            // Same numbering and wording as the action list of the settings form.
            switch (r.Action) {
                case 0:
                    return QStringLiteral("Popup Message");
                case 1:
                    return QStringLiteral("Active Order");
                case 2:
                    return QStringLiteral("Popup Msg&Active Order");
                default:
                    return {};
            }
        case 7:
            return r.OrderNumber;
        case 8:
            return r.IsMonitor ? QStringLiteral("Running") : QStringLiteral("Stop");
        case 9:
            return price(r.TriggerPrice);
        case 10:
            return rt::FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), r.AlertedTime);
        case 11:
            return r.Remark;
        default:
            return {};
    }
}

// Writes a whole row from the record. The caller makes sure the row exists and sets its colour.
void TKX2PriceAlertFrm::writeRow(rt::TStringGrid* grid, const TcolList& columns, int row,
                                 const TPriceAlertObj& record) {
    for (int c = 0; c < columns.getCount(); ++c)
        grid->setCells(c, row, CellText(record, columns.getColInfo(c)->attr));
    // A figure or a time is never drawn cut: its column grows to it.
    grid->WidenColsToTexts(row, row);
}

// Replaces the grid's content with the list, starting at row 1 under the header. Three alerts give
// four rows; an empty list gives two, the second one blank.
void TKX2PriceAlertFrm::fill(rt::TStringGrid* grid, const TcolList& columns,
                             const QList<TPriceAlertObj*>& list) {
    // The old texts are wiped first, because an empty list writes no rows and the remaining body
    // row would otherwise keep its former alert.
    for (int row = 1; row < grid->RowCount(); ++row)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->setCells(c, row, QString());
    grid->setRowCount(std::max<int>(2, int(list.size()) + 1));
    for (int i = 0; i < list.size(); ++i)
        writeRow(grid, columns, i + 1, *list[i]);
    grid->WidenColsToTexts(0, grid->RowCount() - 1);
    colourRows(grid);
}

// Adds one alert at the bottom. In an empty grid, two rows with a blank id, it uses the blank row
// 1. With one alert present the count is also 2 but the id is filled, so the grid grows to 3 and
// row 2 is written.
void TKX2PriceAlertFrm::append(rt::TStringGrid* grid, const TcolList& columns,
                               const TPriceAlertObj& record) {
    int row = grid->RowCount();
    if (row == 2 && grid->Cells(0, 1).isEmpty())
        row = 1;
    else
        grid->setRowCount(row + 1);
    writeRow(grid, columns, row, record);
    grid->setRowColor(row, row % 2 ? OddRowColor : EvenRowColor);
}

// Takes out one body row; the header and rows out of range are refused. The last body row is
// blanked and not deleted, so the grid keeps the shape append expects.
void TKX2PriceAlertFrm::removeRow(rt::TStringGrid* grid, int row) {
    if (row < 1 || row >= grid->RowCount())
        return;
    for (int c = 0; c < grid->ColCount(); ++c)
        grid->setCells(c, row, QString());
    if (grid->RowCount() < 3)
        return;
    grid->deleteRow(row);
    // The rows below have moved up by one, which swaps odd and even, so the stripes are set again.
    colourRows(grid);
}

void TKX2PriceAlertFrm::colourRows(rt::TStringGrid* grid) {
    for (int row = 1; row < grid->RowCount(); ++row)
        grid->setRowColor(row, row % 2 ? OddRowColor : EvenRowColor);
}

// Returns the row holding the id, or -1. An empty id would match the blank row of an empty grid,
// so callers have to rule it out. A grid other than the upper one is read with the lower grid's
// columns.
int TKX2PriceAlertFrm::rowOf(rt::TStringGrid* grid, const QString& id) const {
    const int col = idColumn(grid == strnglgngrdPriceMonitor ? *m_monitorCols : *m_alertCols);
    for (int row = 1; row < grid->RowCount(); ++row)
        if (grid->Cells(col, row).trimmed() == id)
            return row;
    return -1;
}

// Returns the id in the current row, or an empty text when the header, no row or the blank row is
// current. The commands treat empty as nothing selected.
QString TKX2PriceAlertFrm::currentId(rt::TStringGrid* grid) const {
    const int row = grid->Row();
    if (row < 1 || row >= grid->RowCount())
        return {};
    const int col = idColumn(grid == strnglgngrdPriceMonitor ? *m_monitorCols : *m_alertCols);
    return grid->Cells(col, row).trimmed();
}

// Brings the grids in line with a changed alert. One that has gone off leaves the upper grid and
// is appended to the lower; otherwise its row is rewritten.
void TKX2PriceAlertFrm::onUpdate(TObjectRef event) {
    QList<TPriceAlertObj*> records;
    if (TPriceAlertObj* r = event.as<TPriceAlertObj>())
        records << r;
    for (TPriceAlertObj* r : records) {
        // The search covers the upper grid alone. An alert already moved down is not found there,
        // so a further update does not add it below a second time.
        const int row = rowOf(strnglgngrdPriceMonitor, r->Id);
        if (row < 0 || r->Id.isEmpty())
            continue;
        if (r->IsAlerted) {
            removeRow(strnglgngrdPriceMonitor, row);
            append(strnglgngrdPriceAlert, *m_alertCols, *r);
        } else {
            writeRow(strnglgngrdPriceMonitor, *m_monitorCols, row, *r);
        }
    }
}

void TKX2PriceAlertFrm::actAddSymbolExecute() {
    MarketLinks::open(this, QStringLiteral("Price Alert Settings"), QString());
}

// Deletes the selected waiting alert. A running one is refused with a message and has to be
// stopped first.
void TKX2PriceAlertFrm::actDeleteSymbolExecute() {
    TKX2PriceAlertModel* model = TKX2PriceAlertModel::GetInstance();
    const QString id = currentId(strnglgngrdPriceMonitor);
    TPriceAlertObj* r = id.isEmpty() ? nullptr : model->FindAlert(id);
    if (!r)
        return;
    if (r->IsMonitor) {
        KX2MessageDlg(QStringLiteral("When delete the record,it should be stoped first!"),
                      rt::mtError, rt::mbOK, 0);
        return;
    }
    // The id was read before this, since the current row no longer stands for this alert once it
    // is removed.
    removeRow(strnglgngrdPriceMonitor, strnglgngrdPriceMonitor->Row());
    TKX2PriceAlertControl::GetInstance()->DeleteAlerts({id});
}

// Acts on a stopped alert that has not gone off; in other cases the command does nothing. It
// leaves the grid alone, as rows are rewritten by onUpdate.
void TKX2PriceAlertFrm::actRunSymbolExecute() {
    const QString id = currentId(strnglgngrdPriceMonitor);
    TPriceAlertObj* r = id.isEmpty() ? nullptr : TKX2PriceAlertModel::GetInstance()->FindAlert(id);
    if (r && !r->IsMonitor && !r->IsAlerted)
        TKX2PriceAlertControl::GetInstance()->RunAlert(r);
}

// The counterpart of Run: acts on a running alert that has not gone off.
void TKX2PriceAlertFrm::actStopSymbolExecute() {
    const QString id = currentId(strnglgngrdPriceMonitor);
    TPriceAlertObj* r = id.isEmpty() ? nullptr : TKX2PriceAlertModel::GetInstance()->FindAlert(id);
    if (r && r->IsMonitor && !r->IsAlerted)
        TKX2PriceAlertControl::GetInstance()->StopAlert(r);
}

void TKX2PriceAlertFrm::actRunAllExecute() {
    TKX2PriceAlertControl::GetInstance()->RunAll();
}

void TKX2PriceAlertFrm::actStopAllExecute() {
    TKX2PriceAlertControl::GetInstance()->StopAll();
}

// Deletes one alert from the lower grid, provided the model still has it and has it as alerted and
// not running.
void TKX2PriceAlertFrm::actDeleteAlertInfoExecute() {
    const QString id = currentId(strnglgngrdPriceAlert);
    TPriceAlertObj* r = id.isEmpty() ? nullptr : TKX2PriceAlertModel::GetInstance()->FindAlert(id);
    if (!r || r->IsMonitor || !r->IsAlerted)
        return;
    removeRow(strnglgngrdPriceAlert, strnglgngrdPriceAlert->Row());
    TKX2PriceAlertControl::GetInstance()->DeleteAlerts({id});
}

// Deletes what the lower grid lists. The ids are collected first, because fill with an empty list
// wipes the cells they are read from, and then go to the control in one call.
void TKX2PriceAlertFrm::actBulkDelAlertInfoExecute() {
    QStringList ids;
    const int col = idColumn(*m_alertCols);
    for (int row = 1; row < strnglgngrdPriceAlert->RowCount(); ++row) {
        const QString id = strnglgngrdPriceAlert->Cells(col, row).trimmed();
        // The blank row of an empty grid has no id and is left out.
        if (!id.isEmpty())
            ids << id;
    }
    if (ids.isEmpty())
        return;
    fill(strnglgngrdPriceAlert, *m_alertCols, {});
    TKX2PriceAlertControl::GetInstance()->DeleteAlerts(ids);
}

// Opens the settings form on the selected alert in change mode. The record is packed as name=value
// pairs under the names SetParams reads: alert 7 on ABC, above 105, compared with the last price,
// gives Symbol=ABC, FixSymbol=1, AbovePrc=105, TargetSide=3, ActionType=PopupMsg, IsChgPrcAlert=1
// and SeqNo=7.
void TKX2PriceAlertFrm::strnglgngrdPriceMonitorDblClick() {
    TKX2PriceAlertModel* model = TKX2PriceAlertModel::GetInstance();
    const QString id = currentId(strnglgngrdPriceMonitor);
    if (id.isEmpty() || !model->IsActive(id))
        return;
    // Dereferenced without a null test, relying on IsActive having just confirmed the id.
    const TPriceAlertObj& r = *model->FindAlert(id);
    if (r.IsMonitor) {
        KX2MessageDlg(QStringLiteral("It should be stoped first before edit the record!"),
                      rt::mtWarning, rt::mbOK, 0);
        return;
    }
    QStringList items;
    // Empty values are left out; the form reads a missing name as empty, so an alert without an
    // order gets the message action alone.
    const auto add = [&items](const char* name, const QString& value) {
        if (!value.isEmpty())
            items << QLatin1String(name) + u'=' + value;
    };
    add("Symbol", r.Symbol);
    add("FixSymbol", QStringLiteral("1"));
    // An unused threshold is not sent, so its edit stays empty in the form and the record built
    // there leaves it unchecked.
    if (r.IsCheckAbvPrc)
        add("AbovePrc", rt::FloatToStr(r.AbovePrice));
    if (r.IsCheckBlwPrc)
        add("BelowPrc", rt::FloatToStr(r.BelowPrice));
    add("TargetSide", QString::number(r.Side));
    // Indexed by Action; the spellings have to match kActionCodes of the settings form.
    const char* const codes[] = {"PopupMsg", "ActiveOrder", "PopMsgNActOrder"};
    if (r.Action >= 0 && r.Action < 3)
        add("ActionType", QString::fromLatin1(codes[r.Action]));
    add("OrderNum", r.OrderNumber);
    add("IsChgPrcAlert", QStringLiteral("1"));
    // Comes back as the Id of the updated record, so the form changes this alert and does not add
    // another.
    add("SeqNo", r.Id);
    add("Remark", r.Remark);
    MarketLinks::open(this, QStringLiteral("Price Alert Settings"), rt::joinCommaText(items));
}

// Closing the view is a point at which the alerts are saved.
void TKX2PriceAlertFrm::ProcessCloseEvent(QObject* sender) {
    TFrameKx2Base::ProcessCloseEvent(sender);
    TKX2PriceAlertControl::GetInstance()->SaveAlerts();
}

// Rereads the colours of the current scheme and applies them to both grids. Before setUp the grids
// are null and just the base class part runs.
void TKX2PriceAlertFrm::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    if (!strnglgngrdPriceMonitor)
        return;
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    const rt::TColor even = store.GetColorValue(scheme, QStringLiteral("coAlerterBground"));
    const rt::TColor odd = store.GetColorValue(scheme, QStringLiteral("SBColor"));
    SelectedCellColor = store.GetColorValue(scheme, QStringLiteral("coSelectedBground"));
    SelectedFontColor = store.GetColorValue(scheme, QStringLiteral("coSelectedFground"));
    // Compared before the members are overwritten. Row colours are stored per row, so the stripes
    // are painted again when either colour has changed.
    const bool recolour = even != EvenRowColor || odd != OddRowColor;
    EvenRowColor = even;
    OddRowColor = odd;
    applyBackColor(this, BackColor);
    for (rt::TStringGrid* grid : {strnglgngrdPriceMonitor, strnglgngrdPriceAlert}) {
        applyBackColor(grid->parentWidget(), BackColor);
        grid->setColor(BackColor);
        grid->setFontColor(DataColor);
        grid->setFixedColor(TitleBackColor);
        grid->setRowColor(0, TitleBackColor);
        grid->setRowFontColor(0, TitleFontColor);
        grid->setSelectedCellColors(SelectedCellColor, SelectedFontColor);
        applyGridLines(grid, scheme);
        const int height = MarketViewSupport::rowHeightOf(DataFont);
        grid->setDefaultRowHeight(height);
        // The header row takes the taller of the two fonts, so a large title font is not cut.
        grid->setRowHeights(0, std::max(height, MarketViewSupport::rowHeightOf(TitleFont)));
        if (recolour)
            colourRows(grid);
    }
}
