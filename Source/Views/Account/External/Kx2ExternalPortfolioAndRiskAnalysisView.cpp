/*
 * Lists the holdings of the shared external portfolio model in a grid, lets the user edit them in
 * place and posts them for risk analysis. Clone creates a view and runs Build, which makes the
 * widgets, opens the model and subscribes to its changes. After that the model's callbacks lead to
 * Fill or RowUpdate, which sort the rows and recompute the totals. While editing, the grid cells
 * are the working copy and the callbacks leave them alone. When editing ends, CollectRows turns
 * the cells into records, which are merged into the model before Fill shows the result.
 */
#include "Kx2ExternalPortfolioAndRiskAnalysisView.h"

#include "Formatter.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "PositionViewTools.h"
#include "UserConfigMgr.h"
#include "zubFormat.h"
#include "zubOrder.h"

#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtSysUtils.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace positionview;

namespace {

// Runs during static initialisation, before there is a QApplication, so it hands over a factory
// and creates no widget itself. The factory's view is not built; Clone returns one that is.
struct RegisterExternalPortfolioView {
    RegisterExternalPortfolioView() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TExternalPortfolioView); });
    }
} registerExternalPortfolioView;

struct RiskColumn {
    const char* caption;
    int width;
    rt::TMyAlign align;
    bool edited;  // shown while editing
};

// The position in this table is the grid column number. FillRow, the comparison in SortRows and
// CollectRows use the same numbers 0 to 6 directly, so a column moved here must be moved there
// too.
constexpr RiskColumn kRiskColumns[] = {
    {"Symbol", 80, rt::alLeft, true},          {"Symbol Name", 125, rt::alLeft, false},
    {"External Qty", 120, rt::alRight, true},  {"External Price", 120, rt::alRight, true},
    {"Prev Closing", 120, rt::alRight, false}, {"Market Value", 120, rt::alRight, false},
    {"Currency", 70, rt::alLeft, true},
};

// The sort of every instance: one column and one direction.
int& riskSortColumn() {
    static int col = 0;
    return col;
}
bool& riskSortAscending() {
    static bool ascending = false;
    return ascending;
}

// A preference that is missing or not a whole number gives the fallback: "4" is read as 4, while
// an empty text or "abc" leaves the default.
int riskReadPrecision(const char* key, int fallback) {
    bool ok = false;
    const int value = Preference(QString::fromLatin1(key)).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

}  // namespace

TExternalPortfolioView::TExternalPortfolioView(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("ExternalPortfolioView"));
}

// The subscriptions go first: a QPointer turns null only in the base class destructor, too late to
// keep a callback away from the members cleared here. FRowRecords holds pointers taken from the
// model, so it is emptied before the model is closed.
TExternalPortfolioView::~TExternalPortfolioView() {
    m_handles.clear();
    FRowRecords.clear();
    FTotals.clear();
    TExternalPortfolioModel::GetInstance().Close();
}

bool TExternalPortfolioView::GetIsVisible() const {
    return TKx2ApplicationProfile::GetInstance().Mode == 1 && Entitled(QStringLiteral("ExternalPortfolio"));
}

TFrameKx2Base* TExternalPortfolioView::Clone() {
    auto* view = new TExternalPortfolioView;
    view->Build();
    return view;
}

// The order matters: ApplyColours touches the panels, button and grid, so these exist first, and
// Fill needs the open model and the precisions. It is meant to run once per view, as it creates
// widgets and subscriptions without looking for earlier ones.
void TExternalPortfolioView::Build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(40);
    auto* top = new QHBoxLayout(Panel1);
    top->addStretch(1);
    lblcbEditGrid = new QLabel(rt::moduleText(QStringLiteral("Edit Portfolio")), Panel1);
    lblcbEditGrid->setObjectName(QStringLiteral("lblcbEditGrid"));
    QFont bold = lblcbEditGrid->font();
    bold.setBold(true);
    lblcbEditGrid->setFont(bold);
    lblcbEditGrid->installEventFilter(this);
    ckbEditGridEnable = new QCheckBox(Panel1);
    ckbEditGridEnable->setObjectName(QStringLiteral("ckbEditGridEnable"));
    btnRiskAnalysis = new QPushButton(rt::moduleText(QStringLiteral("Risk Analysis")), Panel1);
    btnRiskAnalysis->setObjectName(QStringLiteral("btnRiskAnalysis"));
    btnRiskAnalysis->setFont(bold);
    top->addWidget(ckbEditGridEnable);
    top->addWidget(lblcbEditGrid);
    top->addSpacing(12);
    top->addWidget(btnRiskAnalysis);
    layout->addWidget(Panel1);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* middle = new QVBoxLayout(Panel2);
    middle->setContentsMargins(0, 0, 0, 0);
    Grid = new rt::TStringGrid(Panel2);
    Grid->setObjectName(QStringLiteral("ExternalPortfolioGrid"));
    Grid->setColCount(7);
    Grid->setRowCount(2);
    Grid->setFixedRows(1);
    Grid->setFixedCols(0);
    for (int c = 0; c < 7; ++c) {
        Grid->setCells(c, 0, rt::moduleText(QString::fromLatin1(kRiskColumns[c].caption)));
        Grid->setColAlignment(c, kRiskColumns[c].align);
    }
    middle->addWidget(Grid);
    layout->addWidget(Panel2, 1);
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(66);
    auto* bottom = new QGridLayout(Panel3);
    lblTotalMarketValue = new QLabel(rt::moduleText(QStringLiteral("Total Market Value")), Panel3);
    lblTotalMarketValue->setObjectName(QStringLiteral("lblTotalMarketValue"));
    bottom->addWidget(lblTotalMarketValue, 0, 0, 2, 1);
    // Eight caption and value pairs in two rows of four, beside the title in column 0. Pair 5, for
    // example, lands in row 1 with its caption in column 3 and its value in column 4. Columns 1 to
    // 8 are taken, so column 9 gets the stretch.
    for (int i = 0; i < 8; ++i) {
        const QString name = i == 0 ? QStringLiteral("lblHKD") : QStringLiteral("lblCurr%1").arg(i);
        auto* caption = new QLabel(Panel3);
        caption->setObjectName(name);
        auto* value = new QLabel(Panel3);
        value->setObjectName(i == 0 ? QStringLiteral("lblHKDValue") : name + QStringLiteral("Vaule"));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(110);
        bottom->addWidget(caption, i / 4, 1 + (i % 4) * 2);
        bottom->addWidget(value, i / 4, 2 + (i % 4) * 2);
        TotalLabels << qMakePair(caption, value);
    }
    bottom->setColumnStretch(9, 1);
    layout->addWidget(Panel3);
    FRiskWindow = externalrisk::MakeRiskWindow(this, 750, 700);

    connect(ckbEditGridEnable, &QCheckBox::clicked, this, [this] { ckbEditGridEnableClick(); });
    connect(btnRiskAnalysis, &QPushButton::clicked, this, [this] { btnRiskAnalysisClick(); });
    // An edited symbol can add or drop a row, so it is handled at once. The other cells just keep
    // their text until CollectRows reads them.
    Grid->OnAfterEdit = [this](int col, int row) {
        if (col == 0)
            SymbolEdited(row);
    };
    Grid->OnDblClick = [this](QPoint pos) { GridDblClick(Grid->MouseToCell(pos).y()); };
    Grid->OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        const QPoint cell = Grid->MouseToCell(pos);
        if (button == Qt::LeftButton && cell.y() == 0 && cell.x() >= 0)
            HeaderClicked(cell.x());
    };

    TExternalPortfolioModel& model = TExternalPortfolioModel::GetInstance();
    model.Open();
    ReadPrecisions();
    // The callbacks hold a guarded pointer instead of this, so one that arrives after the view is
    // gone does nothing.
    QPointer<TExternalPortfolioView> self(this);
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [self](TObjectRef, TObjectRef) {
            if (self)
                self->ApplyColours();
        }, this));
        m_handles.push_back(hub->ListenChannel(kx2cid::DATAPRECISION, [self](TObjectRef, TObjectRef) {
            if (!self)
                return;
            // The new precisions are stored even during an edit, but the rows are not redrawn
            // then, as that would overwrite what the user has typed. The Fill at the end of the
            // edit applies them.
            self->ReadPrecisions();
            if (!self->FEditing)
                self->Fill();
        }, this));
    }
    m_handles.push_back(model.RegisterHashCallback(this, [self](TObjectRef, TObjectRef) {
        if (self && !self->FEditing)
            self->Fill();
    }));
    m_handles.push_back(model.RegisterDataCallback(this, [self](TObjectRef event, TObjectRef) {
        if (self)
            self->RowUpdate(event.as<TExternalPortfolioRecord>());
    }));
    ApplyColours();
    // The sort is shared by the instances, so building a view resets it for the others too; they
    // keep their present order until they next sort. The first list is by symbol, descending.
    riskSortColumn() = 0;
    riskSortAscending() = false;
    Fill();
}

void TExternalPortfolioView::ReadPrecisions() {
    FDefaultPrecision = riskReadPrecision("defaultprecision", 3);
    FQtyPrecision = riskReadPrecision("QtyPrecision", 0);
    FAmountPrecision = riskReadPrecision("AmountPrecision", 2);
}

// A negative precision is passed on unchanged, but the padding then falls back to 3 decimals.
QString TExternalPortfolioView::Number(int precision, double value) const {
    return TFormatter::FormatNumberPadded(precision, true, value, precision < 0 ? 3 : precision).trimmed();
}

void TExternalPortfolioView::ApplyColours() {
    InitializeColor();
    for (QWidget* w : {static_cast<QWidget*>(this), Panel1, Panel2, Panel3})
        applyBackColor(w, BackColor);
    applyBackColor(btnRiskAnalysis, ButtonBackColor);
    applyFontColor(btnRiskAnalysis, ButtonFontColor);
    applyFontColor(ckbEditGridEnable, LabelFontColor);
    for (QLabel* label : findChildren<QLabel*>())
        applyFontColor(label, LabelFontColor);
    Grid->setColor(GridBackColor);
    Grid->setFontColor(DataColor);
    Grid->setFixedColor(TitleBackColor);
}

// Columns are hidden by a width of 0 rather than removed, so the column numbers stay the same in
// both modes. While editing, Symbol Name, Prev Closing and Market Value disappear and the
// remaining four become editable.
void TExternalPortfolioView::ShowColumns() {
    for (int c = 0; c < 7; ++c) {
        const bool shown = !FEditing || kRiskColumns[c].edited;
        Grid->setColWidths(c, shown ? kRiskColumns[c].width : 0);
        Grid->setColEditable(c, FEditing && kRiskColumns[c].edited);
    }
}

void TExternalPortfolioView::FillRow(int row, TExternalPortfolioRecord* r) {
    if (!r) {
        for (int c = 0; c < 7; ++c)
            Grid->setCells(c, row, QString());
        return;
    }
    // This writes to the model's record, not just to the cell. RebuildTotals skips records without
    // a currency, so such a holding is counted under HKD once its row has been drawn.
    if (r->Currency.isEmpty())
        r->Currency = QStringLiteral("HKD");
    Grid->setCells(0, row, r->Symbol);
    Grid->setCells(1, row, r->Name);
    Grid->setCells(2, row, Number(FQtyPrecision, r->Quantity));
    Grid->setCells(3, row, Number(FDefaultPrecision, r->Price));
    Grid->setCells(4, row, Number(FDefaultPrecision, r->PrevClose));
    Grid->setCells(5, row, Number(FAmountPrecision, r->GetMarketValue()));
    Grid->setCells(6, row, r->Currency);
}

// Rebuilds the rows from the model, so cell text not yet merged is lost. Holdings with a quantity
// of 0 are left out. SortRows must come before RebuildTotals, because drawing the rows fills in
// missing currencies.
void TExternalPortfolioView::Fill() {
    FRowRecords.clear();
    ShowColumns();
    const TExternalPortfolioRecords& records = TExternalPortfolioModel::GetInstance().Records();
    for (int i = 0; i < records.Count(); ++i)
        if (records.At(i)->Quantity > 0)
            FRowRecords << records.At(i);
    FRowRecords << nullptr;  // the entry row
    SortRows();
    RebuildTotals();
}

// Sorts the record pointers and then redraws the grid from them, which keeps FRowRecords[i] and
// grid row i + 1 in step. Rows that compare as equal keep their previous order.
void TExternalPortfolioView::SortRows() {
    const int col = riskSortColumn();
    const bool ascending = riskSortAscending();
    auto compare = [col](const TExternalPortfolioRecord* a, const TExternalPortfolioRecord* b) {
        auto number = [](double x, double y) { return std::fabs(x - y) < 1e-7 ? 0 : x < y ? -1 : 1; };
        switch (col) {
        case 1: return a->Name.compare(b->Name);
        case 2: return number(a->Quantity, b->Quantity);
        case 3: return number(a->Price, b->Price);
        case 4: return number(a->PrevClose, b->PrevClose);
        case 5: return number(a->GetMarketValue(), b->GetMarketValue());
        case 6: return a->Currency.compare(b->Currency);
        default: return a->Symbol.compare(b->Symbol);
        }
    };
    std::stable_sort(FRowRecords.begin(), FRowRecords.end(),
                     [&](const TExternalPortfolioRecord* a, const TExternalPortfolioRecord* b) {
                         // Null is handled before compare, which dereferences both records. The
                         // test ignores the direction, so the entry row stays at the bottom in a
                         // descending sort as well; two nulls count as equal.
                         if (!a || !b)
                             return a && !b;  // the entry row last
                         const int c = compare(a, b);
                         return ascending ? c < 0 : c > 0;
                     });
    // One row more than the list, for the header: three holdings and the entry row make 5 grid
    // rows.
    Grid->setRowCount(int(FRowRecords.size()) + 1);
    for (int i = 0; i < FRowRecords.size(); ++i)
        FillRow(i + 1, FRowRecords[i]);
}

// Ignored while editing, since SortRows redraws the cells from the records and would discard typed
// text. The direction flips on each click, even when another column is chosen.
void TExternalPortfolioView::HeaderClicked(int col) {
    if (FEditing)
        return;
    riskSortColumn() = col;
    riskSortAscending() = !riskSortAscending();
    SortRows();
}

// Row 0 is the header, and the list index is one less than the grid row. The entry row has a null
// record and produces no order.
void TExternalPortfolioView::GridDblClick(int row) {
    if (FEditing || row < 1 || row > FRowRecords.size())
        return;
    const TExternalPortfolioRecord* r = FRowRecords.at(row - 1);
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    if (!r || r->Symbol.isEmpty() || !hub)
        return;
    TzubOrder order;
    order.symbol = r->Symbol;
    // The order takes whole units, cut toward zero: a holding of 12.75 is copied as 12.
    order.qty = std::trunc(r->Quantity);
    hub->DispatchCopyOrder(this, &order);
}

// Sums market values per currency, in the order in which the model first mentions each currency.
// Amounts are not converted: 100 and 50 in HKD and 30 in USD give the two totals 150 and 30.
void TExternalPortfolioView::RebuildTotals() {
    FTotals.clear();
    const TExternalPortfolioRecords& records = TExternalPortfolioModel::GetInstance().Records();
    for (int i = 0; i < records.Count(); ++i) {
        const TExternalPortfolioRecord* r = records.At(i);
        if (r->Quantity <= 0 || r->Currency.isEmpty())
            continue;
        auto it = std::find_if(FTotals.begin(), FTotals.end(),
                               [&](const TCurrencyRecord& t) { return t.Currency == r->Currency; });
        if (it == FTotals.end())
            FTotals << TCurrencyRecord{r->Currency, r->GetMarketValue()};
        else
            it->Value += r->GetMarketValue();
    }
    ShowTotals();
}

void TExternalPortfolioView::ShowTotals() {
    // The labels are hidden first, so a currency that is no longer held leaves no old total
    // behind. Currencies beyond the eight label pairs are not shown.
    for (auto& pair : TotalLabels) {
        pair.first->hide();
        pair.second->hide();
    }
    for (int i = 0; i < FTotals.size() && i < TotalLabels.size(); ++i) {
        TotalLabels[i].first->setText(FTotals[i].Currency + u':');
        TotalLabels[i].second->setText(Number(FAmountPrecision, FTotals[i].Value));
        TotalLabels[i].first->show();
        TotalLabels[i].second->show();
    }
}

// Handles a change to a single record. During an edit it is ignored, and the Fill at the end of
// the edit picks the change up.
void TExternalPortfolioView::RowUpdate(TExternalPortfolioRecord* record) {
    if (FEditing || !record)
        return;
    // A holding not yet listed goes in just before the entry row; the max keeps the index at 0
    // when the list is still empty. SortRows then moves it to its place.
    if (record->Quantity > 0 && !FRowRecords.contains(record))
        FRowRecords.insert(std::max<qsizetype>(0, FRowRecords.size() - 1), record);
    SortRows();
    RebuildTotals();
}

void TExternalPortfolioView::lblcbEditGridClick() {
    // toggle() does not emit clicked, the signal Build connects to, so the handler has to be
    // called here.
    ckbEditGridEnable->toggle();
    ckbEditGridEnableClick();
}

bool TExternalPortfolioView::eventFilter(QObject* watched, QEvent* event) {
    // A QLabel has no click signal, so the mouse release on it stands in for one and is consumed
    // here.
    if (watched == lblcbEditGrid && event->type() == QEvent::MouseButtonRelease) {
        lblcbEditGridClick();
        return true;
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

// Entering edit mode sets FEditing before Fill, because ShowColumns picks the visible and editable
// columns by it. Risk analysis is disabled meanwhile, as it would post the model's holdings and
// not the typed ones.
void TExternalPortfolioView::ckbEditGridEnableClick() {
    if (ckbEditGridEnable->isChecked()) {
        Grid->setEditing(true);
        FEditing = true;
        btnRiskAnalysis->setEnabled(false);
        Fill();
        return;
    }
    // An open cell editor is closed first, while the view still counts as editing, so its text is
    // in the cell when the rows are collected.
    if (Grid->EditorMode())
        Grid->HideEditor(true);
    Grid->setEditing(false);
    FEditing = false;
    TExternalPortfolioModel& model = TExternalPortfolioModel::GetInstance();
    // The cells must be read before Merge and FinishEdit. FEditing is already false, so a callback
    // they raise calls Fill, which overwrites the grid.
    TExternalPortfolioRecords collected;
    CollectRows(collected);
    model.Merge(collected);
    model.FinishEdit(true);
    // A model not loaded fires nothing: the rows are shown again here.
    Fill();
    btnRiskAnalysis->setEnabled(true);
}

// FRowRecords is changed together with the grid rows, so that a grid row still matches its list
// index afterwards.
void TExternalPortfolioView::SymbolEdited(int row) {
    if (row < 1 || row >= Grid->RowCount())
        return;
    const QString text = Convertsymbol(Grid->Cells(0, row).trimmed()).toUpper();
    Grid->setCells(0, row, text);
    // The last row is the entry row. With two holdings the grid has 4 rows and row 3 is the entry
    // row; a symbol typed there makes 5 rows, and row 4 is the new blank one. Clearing the symbol
    // in the entry row changes nothing.
    const bool lastRow = row == Grid->RowCount() - 1;
    if (!text.isEmpty() && lastRow) {
        Grid->setRowCount(Grid->RowCount() + 1);
        for (int c = 0; c < 7; ++c)
            Grid->setCells(c, Grid->RowCount() - 1, QString());
        FRowRecords << nullptr;
    } else if (text.isEmpty() && !lastRow) {
        Grid->deleteRow(row);
        if (row - 1 < FRowRecords.size())
            FRowRecords.removeAt(row - 1);
    }
}

// Works from the cell text alone, so it does not matter which record a row showed before its
// symbol was edited. Rows without a symbol or a usable quantity are left out.
void TExternalPortfolioView::CollectRows(TExternalPortfolioRecords& records) const {
    const TExternalPortfolioModel& model = TExternalPortfolioModel::GetInstance();
    for (int row = 1; row < Grid->RowCount(); ++row) {
        const QString symbol = Grid->Cells(0, row).trimmed();
        if (symbol.isEmpty())
            continue;
        QString qtyText = Grid->Cells(2, row).trimmed();
        // Digits, point and comma are accepted, so "1,500" is read as 1500 while "-5" and "1e3"
        // are refused.
        if (qtyText.isEmpty() || std::any_of(qtyText.begin(), qtyText.end(), [](QChar ch) {
                return !(ch.isDigit() || ch == u'.' || ch == u',');
            }))
            continue;
        double qty = 0;
        if (!rt::TryStrToFloat(qtyText.remove(u','), qty) || qty < 0)
            continue;
        // Thus 2.5 becomes 2 and 3.5 becomes 4. A quantity of 0 is still collected.
        qty = std::nearbyint(qty);  // halves to even
        double price = 0;
        const QString priceText = Grid->Cells(3, row).trimmed();
        if (!priceText.isEmpty() && !rt::TryStrToFloat(priceText, price))
            price = 0;
        // A symbol found in two rows gives one record, and the later row sets its quantity and
        // price. The currency cell is used just where the record has none.
        TExternalPortfolioRecord* record = records.Get(symbol);
        if (!record)
            record = records.Add(symbol, model.MakeRecord(symbol));
        record->Quantity = qty;
        record->Price = price;
        if (record->Currency.isEmpty())
            record->Currency = Grid->Cells(6, row).trimmed().toUpper();
    }
}

// Reads the model and not the grid, with the same test for a positive quantity as Fill.
externalrisk::THoldings TExternalPortfolioView::RiskHoldings() const {
    externalrisk::THoldings holdings;
    const TExternalPortfolioRecords& records = TExternalPortfolioModel::GetInstance().Records();
    for (int i = 0; i < records.Count(); ++i)
        if (records.At(i)->Quantity > 0)
            holdings << qMakePair(records.At(i)->Symbol, records.At(i)->Quantity);
    return holdings;
}

void TExternalPortfolioView::btnRiskAnalysisClick() {
    externalrisk::PostHoldings(FRiskWindow, RiskHoldings());
}
