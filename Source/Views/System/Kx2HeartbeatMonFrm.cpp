/*
 * Shows each configured summary with its connection state in a two-column grid and keeps it
 * current from heartbeat events. Clone builds the one open view, fills it from the summary manager
 * through InitGrid, then subscribes to heartbeat and colour events. Both InitGrid and OnHeartbeat
 * end in ShowState, which finds or adds the row and colours the state cell. A frame made by the
 * constructor alone has no grid, so the methods that can run on it check for one first.
 */
#include "Kx2HeartbeatMonFrm.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2SummaryManager.h"
#include "UserConfigMgr.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "subItem.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The static object below runs this constructor during static initialisation, so the view is
// registered without anyone calling it. The lambda builds a frame only when the registry invokes
// it.
struct RegisterHeartbeatMonitor {
    RegisterHeartbeatMonitor() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            9, [] { return static_cast<TFrameKx2Base*>(new TKx2HeartbeatMonFrm); });
    }
} registerHeartbeatMonitor;

// The red part sits in the lowest byte: 255 is pure red, while 0x8000 is 128 in the green byte.
constexpr rt::TColor kRed = 255;
constexpr rt::TColor kGreen = 0x8000;

// Looks up in two steps: Preference/Color names the scheme, and the key is then read within that
// scheme. Nothing is cached, so a changed scheme counts from the next call.
rt::TColor schemeColour(const QString& key) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    return config.GetColorValue(config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color")), key);
}

}  // namespace

TKx2HeartbeatMonFrm::TKx2HeartbeatMonFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2HeartbeatMonFrm"));
}

TKx2HeartbeatMonFrm::~TKx2HeartbeatMonFrm() = default;

QString TKx2HeartbeatMonFrm::GetMenuCaption() const {
    return rt::moduleText(QStringLiteral("Heartbeat Monitor"));
}

// Configured order is kept and the first spelling wins: " A", "a" and "B" give "A" and "B". Blank
// entries are dropped.
QStringList TKx2HeartbeatMonFrm::SummaryIds() {
    QStringList ids;
    for (const QString& raw : TKx2ApplicationProfile::GetInstance().SummaryIDList) {
        const QString id = raw.trimmed();
        if (!id.isEmpty() && !ids.contains(id, Qt::CaseInsensitive))
            ids << id;
    }
    return ids;
}

bool TKx2HeartbeatMonFrm::GetIsVisible() const {
    return !SummaryIds().isEmpty();
}

// Without a grid the height is estimated at 24 pixels a row: three summaries plus the title row
// give 4 * 24 + 35 = 131. It is capped at half the primary screen.
QRect TKx2HeartbeatMonFrm::GetDefaultSize() const {
    const int rowHeight = grid ? grid->RowHeights(0) : 24;
    const int rows = grid ? grid->RowCount() : qMax(2, int(SummaryIds().size()) + 1);
    int height = rowHeight * rows + 35;
    if (const QScreen* screen = QApplication::primaryScreen())
        height = qMin(height, screen->geometry().height() / 2);
    return QRect(0, 0, 415, height);
}

TFrameKx2Base* TKx2HeartbeatMonFrm::Clone() {
    // One window at a time: a second open brings the open one forward.
    static QPointer<TKx2HeartbeatMonFrm> open;
    // The QPointer turns null by itself when the view is destroyed, so the next call builds a new
    // one.
    if (open)
        return open;
    auto* view = new TKx2HeartbeatMonFrm();
    open = view;
    view->grid = new rt::TStringGrid(view);
    view->grid->setObjectName(QStringLiteral("grid"));
    view->grid->setColCount(2);
    view->grid->setRowCount(2);
    view->grid->setFixedRows(1);
    view->grid->setFixedCols(0);
    view->grid->setColWidths(0, 200);
    view->grid->setColWidths(1, 200);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    view->grid->setFont(font);
    view->grid->setCells(0, 0, rt::moduleText(QStringLiteral("Heartbeat")));
    view->grid->setCells(1, 0, rt::moduleText(QStringLiteral("State")));
    view->grid->setRowAlignment(0, rt::alCenter);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view->grid);
    view->grid->OnSelectCell = [view](int col, int row, bool&) { view->followSelection(col, row); };
    view->InitGrid();
    TKx2EventMgr& hub = *TKx2EventMgr::GetInstance();
    view->m_heartbeatHandle = hub.ListenChannel(
        kx2cid::HEARTBEATMON, [view](TObjectRef item, TObjectRef) { view->OnHeartbeat(item); }, view);
    view->m_colorHandle = hub.ListenChannel(
        kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->ApplyViewColors(); }, view);
    view->ApplyViewColors();
    return view;
}

void TKx2HeartbeatMonFrm::InitGrid() {
    const TKx2SummaryManager& summaries = TKx2SummaryManager::GetInstance();
    for (const QString& id : SummaryIds())
        if (summaries.GetSummaryItem(id))
            ShowState(id, summaries.StateOf(id));
}

// The id is what follows the first underscore, so "HB_SRV_1" gives "SRV_1". Events of another type
// or without an underscore are ignored.
void TKx2HeartbeatMonFrm::OnHeartbeat(TObjectRef event) {
    const TsubItem* item = event.as<TsubItem>();
    if (!item)
        return;
    const int underscore = int(item->key.indexOf(u'_'));
    if (underscore < 0)
        return;
    const QString id = item->key.mid(underscore + 1);
    // Only the configured summaries have rows; the configured spelling names the row.
    for (const QString& configured : SummaryIds())
        if (configured.compare(id, Qt::CaseInsensitive) == 0) {
            if (TKx2SummaryManager::GetInstance().GetSummaryItem(id))
                ShowState(configured, TKx2SummaryManager::GetInstance().StateOf(id));
            return;
        }
}

bool TKx2HeartbeatMonFrm::IsAlarmState(const QString& state) {
    return TKx2SummaryManager::IsAlarmState(state);
}

void TKx2HeartbeatMonFrm::ShowState(const QString& id, const QString& state) {
    if (!grid)
        return;
    int row = RowOf(id);
    // With the title and two summaries shown, RowCount is 3, so the next id gets row 3 and the
    // grid grows to 4.
    if (row < 0) {
        // The first summary takes the empty row under the titles; each later one adds a row.
        row = m_rows.isEmpty() ? 1 : grid->RowCount();
        if (row >= grid->RowCount())
            grid->setRowCount(row + 1);
        // The key must be lower case because RowOf lowers the id before looking it up.
        m_rows.insert(id.toLower(), row);
    }
    const rt::TColor colour = IsAlarmState(state) ? kRed : kGreen;
    grid->setCells(0, row, id);
    grid->setCells(1, row, state);
    QFont bold = grid->font();
    bold.setBold(true);
    const rt::TColor text = schemeColour(QStringLiteral("TitleFontColor"));
    for (int col = 0; col < 2; ++col) {
        grid->setCellFont(col, row, bold);
        grid->setCellFontColor(col, row, text);
    }
    grid->setCellColor(1, row, colour);
    // The selection holds its own copy of the cell's colours, so a state change on the selected
    // row has to renew it.
    if (grid->Row() == row)
        followSelection(grid->Col(), row);
    grid->WidenColsToTexts(0, grid->RowCount() - 1);
}

void TKx2HeartbeatMonFrm::followSelection(int col, int row) {
    // A selected state keeps its colour: the selection must not hide a broken link.
    const rt::TColor text = schemeColour(QStringLiteral("TitleFontColor"));
    // Only a filled state cell lends its colour to the selection; names, titles and the still
    // empty first row use the grid background.
    if (col == 1 && row > 0 && !grid->Cells(1, row).isEmpty())
        grid->setSelectedCellColors(grid->CellColor(1, row), text);
    else
        grid->setSelectedCellColors(schemeColour(QStringLiteral("GridBackColor")), text);
}

void TKx2HeartbeatMonFrm::ApplyViewColors() {
    InitializeColor();
    if (!grid)
        return;
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, rt::toQColor(schemeColour(QStringLiteral("BackColor"))));
    setPalette(palette);
    grid->setColor(schemeColour(QStringLiteral("GridBackColor")));
    grid->setFontColor(schemeColour(QStringLiteral("DataColor")));
    grid->setFixedColor(schemeColour(QStringLiteral("TitleBackColor")));
    const rt::TColor title = schemeColour(QStringLiteral("TitleFontColor"));
    grid->setRowFontColor(0, title);
    // The grid-wide font colour is the data colour, but filled cells carry their own title colour
    // and must be given the new scheme's one by one.
    for (int row = 1; row < grid->RowCount(); ++row)
        for (int col = 0; col < 2; ++col)
            if (!grid->Cells(col, row).isEmpty())
                grid->setCellFontColor(col, row, title);
}
