/*
 * Shows trades in a grid, raises and clears alerts for unbooked buys, and passes the dealer's
 * reject and modify requests to its owner through callbacks. Three shared structures must agree:
 * m_rowTrades holds the trades in display order, m_rowIndex maps a trade number to its grid row,
 * and m_selected is the chosen grid row. Grid rows start at 1 because row 0 is the header, so grid
 * row r shows m_rowTrades[r - 1]. Loads, insertions and sorts each restore that agreement before
 * they return. m_pending separately remembers which trades have an alert up, whatever the grid
 * shows.
 */
#include "ManuTradeMon.h"

#include "Formatter.h"
#include "FrameKx2Base.h"
#include "KX2Dialogs.h"
#include "Kx2EventMgr.h"
#include "OrderCompare.h"
#include "SEHKManualTradeEntry.h"
#include "SEHKManuList.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct DefaultColumn {
    const char* field;
    const char* caption;
    int width;
};

// The order here gives the default column positions, and leftAligned goes by position: RSide at 5
// reads left, RFill_Price at 6 reads right. A column inserted in the middle therefore shifts the
// alignment of those after it.
const DefaultColumn kColumns[] = {
    {"ROrder_No", "TRADE_NUM", 130},   {"RSymbol", "SYMBOL", 61},
    {"RSymbolEng", "ENG_NAME", 78},    {"RSymbolChi", "CHN_NAME", 76},
    {"RAccount", "ACCOUNT", 68},       {"RSide", "B/S", 42},
    {"RFill_Price", "PRICE", 62},      {"RFill_Qty", "QTY", 55},
    {"RBrokerID", "CORR", 56},         {"RExe_Time", "TIME", 70},
    {"RTradeType", "TRADE_TYPE", 78},  {"RStatus", "STATUS", 50},
    {"RShortsell", "SHORTSELL", 76},   {"RPrincipal", "PRINCIPAL", 67},
    {"RBCANReportStatus", "BCAN_REPORT_STATUS", 150},
};

const QString kBcanField = QStringLiteral("RBCANReportStatus");
// Separates field, caption and width within one column of the saved layout, so none of the three
// may contain it.
const QChar kGrave = QChar(96);

// Positions 0-5 and 10-14 read left, 6-9 and 15 on right: the grid's alignment follows
// the position, whatever column the user moved there.
bool leftAligned(int position) { return (31807 >> position) & 1 && position < 15; }

// Decides whether a trade deserves an alert: all four conditions must hold. TradeChanged calls it
// on each update, so a trade that gets booked or leaves status 3 loses its alert there.
bool isUnbookedBuy(TzubSEHKManuTrade* t) {
    return t->status == 3 && t->tradeType != 0 && t->side == 0 && !t->isBookedTrade();
}

// Finds a name=value item in a comma-separated list, ignoring case and spaces around the name:
// "X=1, bcanreport = -1" gives "-1" for BCANReport. The first match wins. A missing name and an
// empty value both give an empty string, so callers can't tell them apart.
QString manualAttrValue(const QString& list, const QString& name) {
    for (const QString& item : list.split(u',', Qt::SkipEmptyParts)) {
        const int eq = item.indexOf(u'=');
        if (eq > 0 && item.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return item.mid(eq + 1).trimmed();
    }
    return {};
}

// Built on first use and then shared by the monitors; ColumnClick passes the sort field with each
// comparison.
TOrderCompare& comparer() {
    static TOrderCompare compare;
    return compare;
}

}  // namespace

// --- modification dialog ---

TManuModFrm::TManuModFrm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ManuModFrm"));
    setWindowTitle(QStringLiteral("SEHK Manual Trade Modification"));
    resize(611, 100);
    auto* grid = new QGridLayout(this);
    PrinCB = new TManualPrincipalSelect(this);
    SSCB = new TShortSellTypeSelect(this);
    HEDCB = new THedgeTypeSelect(this);
    PrinCB->setObjectName(QStringLiteral("PrinCB"));
    SSCB->setObjectName(QStringLiteral("SSCB"));
    HEDCB->setObjectName(QStringLiteral("HEDCB"));
    grid->addWidget(new QLabel(QStringLiteral("Principal"), this), 0, 0);
    grid->addWidget(PrinCB, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Short Sell"), this), 0, 2);
    grid->addWidget(SSCB, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Hedge"), this), 0, 4);
    grid->addWidget(HEDCB, 0, 5);
    BOK = new QPushButton(QStringLiteral("OK"), this);
    BCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BOK->setObjectName(QStringLiteral("BOK"));
    BCancel->setObjectName(QStringLiteral("BCancel"));
    grid->addWidget(BOK, 1, 4);
    grid->addWidget(BCancel, 1, 5);
    // The buttons only end exec(); FModifyClick reads the chosen values afterwards, and only when
    // the result is Accepted.
    connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The monitor keeps one dialog and reuses it, so this has to run before each exec(), or the values
// chosen for the previous trade would still be showing. A null trade leaves the selectors
// unchanged.
void TManuModFrm::SetTrade(const TzubTrade* trade) {
    if (!trade)
        return;
    HEDCB->SetValue(trade->hedge);
    SSCB->SetValue(trade->shortSell);
    PrinCB->SetValue(trade->principal);
}

int TManuModFrm::GetHedge() const { return HEDCB->Value(); }
int TManuModFrm::GetShortSell() const { return SSCB->Value(); }
int TManuModFrm::GetPrincipal() const { return PrinCB->Value(); }

// --- monitor ---

TManuTradeMon::TManuTradeMon(QWidget* owner)
    : QFrame(owner), m_formatter(std::make_unique<TFormatter>()),
      m_alertCarrier(std::make_unique<TzubOrder>()) {
    setObjectName(QStringLiteral("aSEHKManuMon"));
    m_modify = new TManuModFrm(this);
    // The grid and the radio buttons must exist before BuildColumns and the first load touch them.
    build();
    BuildColumns();
    // setChecked does not emit clicked, so the radio's handler won't run and the list has to be
    // loaded explicitly.
    rbManual->setChecked(true);
    ShowManualTrades();
    // Only the All view takes its rows from the order list. When that list is cleared, the view is
    // loaded again so that m_rowTrades does not go on holding trades from before the clearing.
    if (TZUBOrderList* list = TZUBOrderList::getInstance())
        list->RegisterClearOrder(this, [this](TObjectRef, TObjectRef) {
            if (rbAll->isChecked())
                ShowAllTrades();
        });
}

// Removed under the same key, this, that the constructor registered; otherwise the list would call
// into a destroyed monitor.
TManuTradeMon::~TManuTradeMon() {
    if (TZUBOrderList* list = TZUBOrderList::getInstance())
        list->RemoveClearOrderCallback(this);
}

void TManuTradeMon::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TradeView = new rt::TStringGrid(this);
    TradeView->setObjectName(QStringLiteral("TradeView"));
    TradeView->setFixedRows(1);
    TradeView->setFixedCols(0);
    TradeView->setRowCount(1);
    TradeView->setColSizing(true);
    TradeView->setColor(rt::clWindow);
    TradeView->setFixedColor(16225932);
    layout->addWidget(TradeView, 1);

    auto* legend = new QGroupBox(QStringLiteral("Legend"), this);
    legend->setObjectName(QStringLiteral("GroupBox2"));
    auto* legendRow = new QHBoxLayout(legend);
    // Makes one legend box with a label for each line of text. It captures legend and legendRow by
    // reference, so it is for use inside build only.
    auto box = [&](const char* name, const QString& title, const QStringList& lines) {
        auto* g = new QGroupBox(title, legend);
        g->setObjectName(QString::fromLatin1(name));
        auto* v = new QVBoxLayout(g);
        v->setContentsMargins(4, 2, 4, 2);
        v->setSpacing(0);
        for (const QString& l : lines)
            v->addWidget(new QLabel(l, g));
        legendRow->addWidget(g);
    };
    box("GroupBox3", QStringLiteral("Short Sell"),
        {QStringLiteral("N - Non Short Sell"), QStringLiteral("C.S.S. - Cover Short Sell"),
         QStringLiteral("M.S.S - MM Short Sell")});
    box("GroupBox4", QStringLiteral("Principal"),
        {QStringLiteral("C - Client"), QStringLiteral("H - House"), QStringLiteral("U - Unclassified")});
    box("GroupBox6", QStringLiteral("Trade Type"),
        {QStringLiteral("O.Lot - Odd Lot"), QStringLiteral("PO - Preopen"), QStringLiteral("OS - Oversea"),
         QStringLiteral("Manu - Manual"), QStringLiteral("LT - Late Trade")});
    gbTradeType = new QGroupBox(legend);
    gbTradeType->setObjectName(QStringLiteral("gbTradeType"));
    auto* radios = new QVBoxLayout(gbTradeType);
    rbAll = new QRadioButton(QStringLiteral("All"), gbTradeType);
    rbManual = new QRadioButton(QStringLiteral("Manual"), gbTradeType);
    rbOddLot = new QRadioButton(QStringLiteral("Odd Lot"), gbTradeType);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbManual->setObjectName(QStringLiteral("rbManual"));
    rbOddLot->setObjectName(QStringLiteral("rbOddLot"));
    radios->addWidget(rbAll);
    radios->addWidget(rbManual);
    radios->addWidget(rbOddLot);
    legendRow->addWidget(gbTradeType);
    legendRow->addStretch();
    layout->addWidget(legend);

    auto* bottom = new QHBoxLayout;
    FReject = new QPushButton(QStringLiteral("Reject"), this);
    FReject->setObjectName(QStringLiteral("FReject"));
    FModify = new QPushButton(QStringLiteral("Modify"), this);
    FModify->setObjectName(QStringLiteral("FModify"));
    FModify->setVisible(false);
    ManuTrStatusBar = new QLabel(this);
    ManuTrStatusBar->setObjectName(QStringLiteral("ManuTrStatusBar"));
    ManuTrStatusBar->setMinimumWidth(50);
    bottom->addWidget(FReject);
    bottom->addWidget(FModify);
    bottom->addWidget(ManuTrStatusBar, 1);
    layout->addLayout(bottom);

    connect(FReject, &QPushButton::clicked, this, [this] { FRejectClick(); });
    connect(FModify, &QPushButton::clicked, this, [this] { FModifyClick(); });
    // The radios use clicked, which reports the user's choice but not setChecked. SetLayout can
    // therefore check a button without starting a load before its columns are ready.
    connect(rbAll, &QRadioButton::clicked, this, [this] { ShowAllTrades(); });
    connect(rbManual, &QRadioButton::clicked, this, [this] { ShowManualTrades(); });
    connect(rbOddLot, &QRadioButton::clicked, this, [this] { ShowOddLotTrades(); });
    // m_moving is set while insertTop shifts the highlight. Without the test, a trade arriving on
    // top would count as a new choice and call OnTradeSelected again.
    TradeView->OnSelectCell = [this](int, int row, bool&) {
        if (!m_moving)
            NodeSelected(row);
    };
    // Only a left click on the header row sorts; a cell position with a negative column is
    // ignored.
    TradeView->OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        const QPoint cell = TradeView->MouseToCell(pos);
        if (button == Qt::LeftButton && cell.y() == 0 && cell.x() >= 0)
            ColumnClick(cell.x());
    };
}

// A field without a caption shows its own name.
QString TManuTradeMon::captionOf(const QString& field) const {
    return m_captions.value(field, field);
}

// Fills whichever of the three column tables is empty from kColumns, then applies them to the
// grid. The constructor thus gets the defaults, while SetLayout fills the tables first and gets
// the saved columns.
void TManuTradeMon::BuildColumns() {
    if (m_fields.isEmpty())
        for (const DefaultColumn& c : kColumns)
            m_fields << QString::fromLatin1(c.field);
    if (m_captions.isEmpty())
        for (const DefaultColumn& c : kColumns)
            m_captions.insert(QString::fromLatin1(c.field), QString::fromLatin1(c.caption));
    if (m_widths.isEmpty())
        for (const DefaultColumn& c : kColumns)
            m_widths.insert(QString::fromLatin1(c.field), c.width);
    TradeView->setColCount(int(m_fields.size()));
    QFont title(QStringLiteral("Arial"), 9);
    title.setBold(true);
    TradeView->setFixedFont(title);
    for (int i = 0; i < m_fields.size(); ++i) {
        TradeView->setCells(i, 0, captionOf(m_fields[i]));
        TradeView->setColAlignment(i, leftAligned(i) ? rt::alLeft : rt::alRight);
        TradeView->setColWidths(i, m_widths.value(m_fields[i], 80));
    }
    TradeView->WidenColsToTexts(1, 0);
    // Cells are written by column position, so rows already shown must be written again once the
    // columns have changed.
    for (int r = 0; r < m_rowTrades.size(); ++r)
        FillRow(m_rowTrades[r], r + 1);
}

// Writes one trade into a grid row, one cell for each entry of m_fields. The formatter supplies
// the text and two fields may override it. It changes neither m_rowTrades nor m_rowIndex; callers
// keep those in step.
void TManuTradeMon::FillRow(TzubTrade* trade, int row) {
    TZUBOrderList* orders = TZUBOrderList::getInstance();
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString& field = m_fields[i];
        QString text = m_formatter->FormatTradeRecordField(trade, field);
        if (field == QLatin1String("RTradeType") && orders) {
            // Goes from the trade to its exchange order and on to the client order. If either is
            // missing, or the flag is not set, the formatter's text stays; otherwise the cell
            // shows LT, the legend's Late Trade.
            if (TexchOrder* exch = orders->getExchOrder(trade->exchNo))
                if (TzubOrder* order = orders->getOrderByOrderNum(exch->zubOrderNo))
                    if (order->flags2 & 0x40000)
                        text = QStringLiteral("LT");
        } else if (field == kBcanField) {
            // The exchange order is sought in the session's order list first, and in the manual
            // trade list when it is not found there.
            TexchOrder* exch = orders ? orders->getExchOrder(trade->exchNo) : nullptr;
            if (!exch)
                if (TZUBSEHKManuBaseList* list = TZUBSEHKManuBaseList::GetInstance())
                    exch = list->getExchByTradeNum(trade->exchNo);
            if (exch && !exch->systemRef().isEmpty()) {
                const QString report = manualAttrValue(exch->systemRef(), QStringLiteral("BCANReport"));
                // Any other value, or none, leaves the formatter's text in the cell.
                if (report == QLatin1String("0"))
                    text = QStringLiteral("Accepted");
                else if (report == QLatin1String("-1"))
                    text = QStringLiteral("Rejected");
            }
        }
        // The side and the status are words of the program; the rest are the trade's values.
        if (field == QLatin1String("RSide") || field == QLatin1String("RStatus") || field == kBcanField)
            text = rt::moduleText(text);
        TradeView->setCells(i, row, text);
    }
    // A price, quantity or caption wider than its column widens it: no digit is cut. A
    // bulk fill measures its rows once at the end.
    if (!m_bulk)
        TradeView->WidenColsToTexts(row, row);
}

// Drops the selection as well, since m_selected would otherwise point at whatever trade the next
// load puts in that row.
void TManuTradeMon::clearRows() {
    m_rowTrades.clear();
    m_rowIndex.clear();
    m_selected = -1;
    TradeView->setRowCount(1);
}

// Rebuilds the map from trade number to grid row. It must follow each change of order in
// m_rowTrades, or RowOf would send an update to the wrong row: the trade at index 0 is stored as
// row 1.
void TManuTradeMon::reindex() {
    m_rowIndex.clear();
    for (int r = 0; r < m_rowTrades.size(); ++r)
        m_rowIndex.insert(m_rowTrades[r]->tradeNo, r + 1);
}

// Adds a new trade as grid row 1, whatever column the grid was last sorted by. The rows already
// indexed each move down by one, which is cheaper than a full reindex.
void TManuTradeMon::insertTop(TzubTrade* trade) {
    m_rowTrades.prepend(trade);
    TradeView->insertRow(1);
    FillRow(trade, 1);
    for (auto it = m_rowIndex.begin(); it != m_rowIndex.end(); ++it)
        ++it.value();
    m_rowIndex.insert(trade->tradeNo, 1);
    if (m_selected >= 1) {
        // The highlight moves down with the selected trade; it is no new choice.
        ++m_selected;
        m_moving = true;
        // Col() may be negative when no cell is current, so the column is held at 0 or more.
        TradeView->SelectCell(std::max(TradeView->Col(), 0), m_selected);
        m_moving = false;
    }
}

namespace {
// Each trade taken goes on top, so the last one taken ends up first.
template <class Fill>
void fillTopDown(QList<TzubTrade*>& rows, rt::TStringGrid* grid, const QList<TzubTrade*>& taken,
                 Fill fill) {
    // Reverses the taken trades into rows and writes them to the grid: taken A, B, C become grid
    // rows 1 to 3 as C, B, A. That matches what insertTop would give for the same arrivals. The
    // caller has to call reindex afterwards, since m_rowIndex is not touched here.
    rows.clear();
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
        rows << *it;
    grid->setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r)
        fill(rows[r], r + 1);
    // The one measurement for the whole fill; with no rows there is nothing to measure.
    if (!rows.isEmpty())
        grid->WidenColsToTexts(1, int(rows.size()));
}
}  // namespace

// Replaces the grid's content with the trades of the given list. The old rows and the selection go
// first, so a null list leaves just the header.
void TManuTradeMon::LoadList(TZUBSEHKManuBaseList* list) {
    clearRows();
    if (!list)
        return;
    QList<TzubTrade*> taken;
    for (int i = 0; i < list->getTradeCount(); ++i)
        taken << list->getTradeByIndex(i);
    // Set around the fill so that FillRow does not measure the columns once for each row.
    m_bulk = true;
    fillTopDown(m_rowTrades, TradeView, taken, [this](TzubTrade* t, int r) { FillRow(t, r); });
    m_bulk = false;
    reindex();
}

void TManuTradeMon::ShowManualTrades() { LoadList(TZUBSEHKManuBaseList::GetInstance()); }

// Loads from the same list as ShowManualTrades but keeps only trades whose tradeType is 1.
void TManuTradeMon::ShowOddLotTrades() {
    clearRows();
    TZUBSEHKManuBaseList* list = TZUBSEHKManuBaseList::GetInstance();
    if (!list)
        return;
    QList<TzubTrade*> taken;
    for (int i = 0; i < list->getTradeCount(); ++i)
        if (TzubSEHKManuTrade* t = list->getTradeByIndex(i); t->tradeType == 1)
            taken << t;
    m_bulk = true;
    fillTopDown(m_rowTrades, TradeView, taken, [this](TzubTrade* t, int r) { FillRow(t, r); });
    m_bulk = false;
    reindex();
}

// Takes its trades from the session's order list instead of the manual trade list. Without an
// order list the grid stays empty.
void TManuTradeMon::ShowAllTrades() {
    clearRows();
    TZUBOrderList* orders = TZUBOrderList::getInstance();
    if (!orders)
        return;
    QList<TzubTrade*> taken;
    for (int i = 0; i < orders->getTradeCount(); ++i)
        taken << orders->getTradeByIndex(i);
    m_bulk = true;
    fillTopDown(m_rowTrades, TradeView, taken, [this](TzubTrade* t, int r) { FillRow(t, r); });
    m_bulk = false;
    reindex();
}

// Gives the grid row, from 1 up, or -1 for a trade that is not shown.
int TManuTradeMon::RowOf(const QString& tradeNo) const { return m_rowIndex.value(tradeNo, -1); }

// Turns a grid row into its trade. Row 0, the -1 of an empty selection and rows past the end give
// nullptr, so callers need only that one check.
TzubTrade* TManuTradeMon::TradeAt(int row) const {
    return row >= 1 && row <= m_rowTrades.size() ? m_rowTrades[row - 1] : nullptr;
}

// One order object is reused to carry each alert, with the trade number in its zubOrderNo. The
// next alert overwrites it, so a receiver has to take the number during the dispatch. Without a
// hub nothing is sent.
void TManuTradeMon::raiseAlert(const QString& tradeNo, bool clear) {
    m_alertCarrier->zubOrderNo = tradeNo;
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        hub->DispatchAlertOrder(m_alertCarrier.get(), QStringLiteral("ManualTradeAlert"), clear ? 1 : 0);
}

// Sends the clearing alert only if one was up, so repeated calls for the same trade stay silent.
void TManuTradeMon::removePending(const QString& tradeNo) {
    if (m_pending.remove(tradeNo))
        raiseAlert(tradeNo, true);
}

// Entry point for a new or updated manual trade. The alert is settled first and whatever list is
// showing; m_pending ensures that repeated updates of an unbooked buy raise it once. The grid is
// then changed only in the Manual view: an unknown trade goes on top, a known one is rewritten in
// its row.
void TManuTradeMon::TradeChanged(TzubSEHKManuTrade* trade) {
    if (!trade)
        return;
    if (!isUnbookedBuy(trade)) {
        removePending(trade->tradeNo);
    } else if (!m_pending.contains(trade->tradeNo)) {
        m_pending.insert(trade->tradeNo);
        raiseAlert(trade->tradeNo, false);
    }
    if (!rbManual->isChecked())
        return;
    const int row = RowOf(trade->tradeNo);
    if (row < 0) {
        insertTop(trade);
        return;
    }
    // The update may come as a different object with the same trade number, so the stored pointer
    // is replaced before the row is drawn.
    m_rowTrades[row - 1] = trade;
    FillRow(trade, row);
    // The status text concerns the selected trade only; a booking on another row leaves it alone.
    if (trade->status == 3 && trade->side == 0 && trade->isBookedTrade() && row == m_selected)
        SetStatusText(QStringLiteral("This trade has been booked"));
}

// Redraws a trade that is already shown, in whichever view. Unlike TradeChanged it neither adds a
// row nor touches the alerts.
void TManuTradeMon::RefreshTradeRow(TzubTrade* trade) {
    if (!trade)
        return;
    const int row = RowOf(trade->tradeNo);
    if (row < 0)
        return;
    m_rowTrades[row - 1] = trade;
    FillRow(trade, row);
}

// Redraws the row of an exchange order that carries a BCANReport value; orders without one change
// nothing here. The row is found by the exchange number, because m_rowIndex is keyed by trade
// number.
void TManuTradeMon::ExchOrderChanged(TexchOrder* exch) {
    if (!exch || manualAttrValue(exch->systemRef(), QStringLiteral("BCANReport")).isEmpty())
        return;
    for (int r = 0; r < m_rowTrades.size(); ++r)
        if (m_rowTrades[r]->exchNo == exch->orderNo) {
            FillRow(m_rowTrades[r], r + 1);
            return;
        }
}

// Takes the trade number out of the order's userRef by dropping the first three characters and the
// last one. A reference of 10 characters yields the 6 from position 3 to 8; with 4 or fewer
// nothing would remain, so it is ignored.
void TManuTradeMon::BookingPlaced(const TzubOrder* order) {
    if (!order || order->userRef.size() <= 4)
        return;
    removePending(order->userRef.mid(3, order->userRef.size() - 4));
}

// Stores the row before anything else, because GetSelectedTrade works from m_selected and
// OnTradeSelected may lead back to it.
void TManuTradeMon::NodeSelected(int row) {
    m_selected = row;
    TzubTrade* trade = TradeAt(row);
    if (!trade) {
        SetActions(QString(), 0);
        return;
    }
    // A row with a trade can be acted on again, after a row without one disabled the buttons.
    SetActions(QString(), 3);
    if (OnTradeSelected)
        OnTradeSelected(trade);
}

TzubTrade* TManuTradeMon::GetSelectedTrade() const { return TradeAt(m_selected); }

// set is a bit mask: 1 enables Modify, 2 enables Reject, so 3 enables both and 0 neither.
void TManuTradeMon::SetActions(const QString&, int set) {
    FModify->setEnabled(set & 1);
    FReject->setEnabled(set & 2);
}

// Checks the entitlement, then the trade's state, and asks for confirmation last, so the dealer is
// not asked about a rejection that could not go ahead. An unset IsActionAllowed counts as allowed.
void TManuTradeMon::FRejectClick() {
    TzubTrade* trade = GetSelectedTrade();
    if (!trade)
        return;
    if (IsActionAllowed && !IsActionAllowed()) {
        KX2MessageDlg(QStringLiteral("You are not entitled to handle manual trades"), rt::mtError,
                      rt::mbOK, 0);
        return;
    }
    if (trade->status != 3 || trade->tradeType == 0) {
        KX2MessageDlg(QStringLiteral("Cannot Reject Trade because of invalid order status"),
                      rt::mtError, rt::mbOK, 0);
        return;
    }
    if (KX2MessageDlg(QStringLiteral("Confirm to reject the trade ?"), rt::mtConfirmation,
                      rt::mbYesNo, 0) != rt::mrYes)
        return;
    // Copied before the handler runs, so that clearing the alert does not depend on the trade
    // object afterwards.
    const QString tradeNo = trade->tradeNo;
    if (OnManualTradeAction)
        OnManualTradeAction(trade, 1);
    removePending(tradeNo);
}

// Asks for new principal, hedge and short-sell values and passes them on. Unlike a rejection, it
// does not look at tradeType.
void TManuTradeMon::FModifyClick() {
    TzubTrade* trade = GetSelectedTrade();
    if (!trade)
        return;
    if (IsActionAllowed && !IsActionAllowed()) {
        KX2MessageDlg(QStringLiteral("You are not entitled to handle manual trades"), rt::mtError,
                      rt::mbOK, 0);
        return;
    }
    if (trade->status != 3) {
        KX2MessageDlg(QStringLiteral("Cannot Modify Trade because of invalid order status"),
                      rt::mtError, rt::mbOK, 0);
        return;
    }
    m_modify->SetTrade(trade);
    if (m_modify->exec() != QDialog::Accepted)
        return;
    // The changes go into a copy, so the listed trade keeps its values. The copy lives only until
    // this method returns, and the handler must not keep the pointer.
    TzubSEHKManuTrade copy;
    copy.assign(*trade);
    copy.principal = m_modify->GetPrincipal();
    copy.hedge = m_modify->GetHedge();
    copy.shortSell = m_modify->GetShortSell();
    if (OnManualTradeAction)
        OnManualTradeAction(&copy, 0);
}

// Sorts the rows by the clicked column. A second click on the same column reverses the direction;
// a click on another column keeps the direction in force.
void TManuTradeMon::ColumnClick(int column) {
    if (column < 0 || column >= m_fields.size())
        return;
    const QString previous = m_sortField;
    m_sortField = m_fields[column];
    if (m_sortField == previous)
        m_descending = !m_descending;
    // Fetched before the sort, because m_selected is a position and the trade may move: one
    // selected in row 3 that sorts to the top ends with m_selected at 1.
    TzubTrade* selected = GetSelectedTrade();
    std::stable_sort(m_rowTrades.begin(), m_rowTrades.end(), [this](TzubTrade* a, TzubTrade* b) {
        const int c = comparer().CompareTrades(a, b, m_sortField);
        // Equal trades give false in both directions, which std::stable_sort requires. They keep
        // their previous order, so an earlier sort by another column survives among them.
        return m_descending ? c > 0 : c < 0;
    });
    for (int r = 0; r < m_rowTrades.size(); ++r)
        FillRow(m_rowTrades[r], r + 1);
    reindex();
    m_selected = selected ? RowOf(selected->tradeNo) : -1;
}

// Writes two lines: the checked radio's text, then the columns in display order, each as field,
// caption and width with a closing "%&%". Widths come from the grid, so columns the user resized
// are saved as they stand.
QString TManuTradeMon::GetLayout() const {
    QString checked = rbAll->isChecked() ? rbAll->text()
                      : rbOddLot->isChecked() ? rbOddLot->text()
                                              : rbManual->text();
    QString columns;
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString& field = m_fields[i];
        const QString key = m_captions.contains(field) ? m_captions.value(field) : QString();
        columns += field + kGrave + key + kGrave + QString::number(TradeView->ColWidths(i)) +
                   QStringLiteral("%&%");
    }
    return QStringLiteral("rg_tradeType=") + checked + u'\n' + QStringLiteral("TradeVw=") + columns;
}

// Reads back what GetLayout wrote. A missing or unknown type keeps the checked radio, and a
// missing column line keeps the current columns; the rows are loaded again in either case.
void TManuTradeMon::SetLayout(const QString& text) {
    QString type, columns;
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(QLatin1String("rg_tradeType=")))
            type = line.mid(13);
        else if (line.startsWith(QLatin1String("TradeVw=")))
            columns = line.mid(8);
    }
    // The comparison is with the button's visible text, so renaming a radio would make saved
    // layouts lose their choice.
    for (QRadioButton* rb : {rbAll, rbManual, rbOddLot})
        if (!type.isEmpty() && rb->text() == type) {
            rb->setChecked(true);
            break;
        }
    if (!columns.isEmpty()) {
        // All three tables are emptied together, so no caption or width of the old columns stays
        // behind.
        m_fields.clear();
        m_captions.clear();
        m_widths.clear();
        for (const QString& item : columns.split(QStringLiteral("%&%"), Qt::SkipEmptyParts)) {
            const QStringList parts = item.split(kGrave);
            // A repeated field is skipped; it would otherwise get a second column sharing one
            // caption and width.
            if (parts.isEmpty() || parts[0].isEmpty() || m_fields.contains(parts[0]))
                continue;
            const QString& field = parts[0];
            const QString key = parts.value(1);
            m_fields << field;
            m_captions.insert(field, key.isEmpty() ? field : key);
            bool ok = false;
            const int width = parts.value(2).toInt(&ok);
            // A width that is missing, not a number, zero or negative becomes 80.
            m_widths.insert(field, ok && width > 0 ? width : 80);
        }
        // Layouts saved before the BCAN column existed get it at the end.
        if (!m_fields.contains(kBcanField)) {
            m_fields << kBcanField;
            m_captions.insert(kBcanField, QStringLiteral("BCAN_REPORT_STATUS"));
            m_widths.insert(kBcanField, 150);
        }
    }
    // The columns have to be set before the load, which writes its cells by position in m_fields.
    BuildColumns();
    if (rbAll->isChecked())
        ShowAllTrades();
    else if (rbOddLot->isChecked())
        ShowOddLotTrades();
    else
        ShowManualTrades();
}

// Paints the monitor from the frame's colours and the configured scheme. Without a scheme name
// nothing changes.
void TManuTradeMon::ApplyColors(const TFrameKx2Base& base) {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    if (scheme.isEmpty())
        return;
    TFrameKx2Base::applyWindowColor(this, base.BackColor);
    for (QLabel* l : findChildren<QLabel*>())
        TFrameKx2Base::applyFontColor(l, base.LabelFontColor);
    for (QRadioButton* r : findChildren<QRadioButton*>())
        TFrameKx2Base::applyFontColor(r, base.LabelFontColor);
    for (QGroupBox* g : findChildren<QGroupBox*>())
        TFrameKx2Base::applyFontColor(g, base.DataColor);
    // Tells whether the scheme gives a value for the key; a blank one counts as absent, and the
    // grid then keeps its present colour.
    auto has = [&](const char* key) {
        return !store.GetStrValue(scheme, QString::fromLatin1(key)).trimmed().isEmpty();
    };
    if (has("DataColor"))
        TradeView->setFontColor(base.DataColor);
    // Set only as a pair, so that a scheme with one of the two keys cannot leave text unreadable
    // on its background.
    if (has("coSelectedBground") && has("coSelectedFground"))
        TradeView->setSelectedCellColors(
            store.GetColorValue(scheme, QStringLiteral("coSelectedBground")),
            store.GetColorValue(scheme, QStringLiteral("coSelectedFground")));
    // The reset matters after a change of scheme: it removes line colours set by the previous one.
    if (TFrameKx2Base::SchemeDrawsOwnGridLines(scheme))
        TradeView->setLineColors(base.coHorzLineColor, base.coVertLineColor);
    else
        TradeView->resetLineColors();
}

void TManuTradeMon::SetGridColor(rt::TColor colour) { TradeView->setColor(colour); }
void TManuTradeMon::SetFixedColor(rt::TColor colour) { TradeView->setFixedColor(colour); }
void TManuTradeMon::SetStatusText(const QString& text) { ManuTrStatusBar->setText(text); }
QString TManuTradeMon::StatusText() const { return ManuTrStatusBar->text(); }
