/*
 * Shows one order and, below it, the trades of its exchange orders, looked up by order number in
 * the shared order list. CreateView makes a usable view by building the form, columns, number list
 * and grids in that order, then applying colours and fonts; a frame that was merely constructed
 * has no widgets to work on. A choice in the combo box and a call of SetParams both end in
 * cmbOrderNOChange, which finds the order and passes it to ShowOrder. Numeric column ids tie the
 * column lists to the functions that produce the cell texts.
 */
#include "Kx2OrderReport.h"

#include "FennickSet.h"
#include "EntrySettings.h"
#include "FlyNodes.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "rtStringList.h"
#include "rtTreeGrid.h"
#include "zubContainers.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct RegisterOrderReport {
    RegisterOrderReport() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2OrderReportView); });
    }
} registerOrderReport;

}  // namespace

// The registered prototype stays bare: it lives until the registry goes, after the colour
// manager its combo box would listen to.
TKx2OrderReportView::TKx2OrderReportView(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2OrderReportView"));
}

// Creates the widgets but not the grids: pOrderGrid and pTradeGrid stay empty until CreateGrids
// gives them a layout and a grid.
void TKx2OrderReportView::BuildForm() {
    resize(650, 368);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pInput = new QWidget(this);
    pInput->setObjectName(QStringLiteral("pInput"));
    pInput->setFixedHeight(40);
    pInput->setAutoFillBackground(true);
    auto* input = new QHBoxLayout(pInput);
    input->setContentsMargins(8, 0, 8, 0);
    lOrderNo = new QLabel(QStringLiteral("Order No"), pInput);
    lOrderNo->setObjectName(QStringLiteral("lOrderNo"));
    cmbOrderNO = new Fennick::TColorCombobox(pInput);
    cmbOrderNO->setObjectName(QStringLiteral("cmbOrderNO"));
    cmbOrderNO->setEditable(true);
    // Without this Qt would add a typed number to the list when Enter is pressed.
    cmbOrderNO->setInsertPolicy(QComboBox::NoInsert);
    cmbOrderNO->setFixedWidth(154);
    input->addWidget(lOrderNo);
    input->addWidget(cmbOrderNO);
    input->addStretch();
    layout->addWidget(pInput);

    pGrid = new QWidget(this);
    pGrid->setObjectName(QStringLiteral("pGrid"));
    pGrid->setAutoFillBackground(true);
    auto* grids = new QVBoxLayout(pGrid);
    grids->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, pGrid);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    pOrderGrid = new QWidget(Splitter1);
    pOrderGrid->setObjectName(QStringLiteral("pOrderGrid"));
    pOrderGrid->setAutoFillBackground(true);
    pTradeGrid = new QWidget(Splitter1);
    pTradeGrid->setObjectName(QStringLiteral("pTradeGrid"));
    pTradeGrid->setAutoFillBackground(true);
    Splitter1->addWidget(pOrderGrid);
    Splitter1->addWidget(pTradeGrid);
    // The two heights add up to 328, the form's 368 less the 40 of the input strip. The splitter
    // keeps their proportion when the space differs, so the order gets about a third.
    Splitter1->setSizes({112, 216});
    grids->addWidget(Splitter1);
    layout->addWidget(pGrid, 1);

    // The combo's text is the choice, whether picked from the list or typed.
    connect(cmbOrderNO, &QComboBox::activated, this, [this](int) { cmbOrderNOChange(); });
    // A typed number that is not in the list does not raise activated, so Enter needs its own
    // handler. If both signals arrive for one choice the result is the same, as ShowOrder clears
    // the grids before filling them.
    connect(cmbOrderNO->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { cmbOrderNOChange(); });
}

TKx2OrderReportView::~TKx2OrderReportView() = default;

// The order of the steps matters: the grids need the panels from BuildForm and the lists from
// BuildColumns, and the colour and font updates touch the combo box and both grids, so they come
// last.
TKx2OrderReportView* TKx2OrderReportView::CreateView() {
    auto* view = new TKx2OrderReportView;
    view->BuildForm();
    view->FFormatter.AvgPricePrecision = EntrySettings::preferenceInt("defaultprecision", 6);
    view->FFormatter.AvgPriceMode = EntrySettings::preferenceInt("AvgPriceMode", 0);
    view->BuildColumns();
    view->LoadOrderNumbers();
    view->CreateGrids();
    view->OnColorUpdate();
    view->OnFontUpdate();
    // Without an event manager the view still works but keeps the colours it was built with. Only
    // colour changes are subscribed to here, not font changes.
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        view->m_colorHandle = hub->ListenChannel(
            QStringLiteral("CID_COLORUPDATE"),
            [view](TObjectRef, TObjectRef) { view->OnColorUpdate(); }, view);
    return view;
}

// Each id must have a case in OrderCellText or TradeCellText, or its column stays blank. The same
// id may differ between the two lists: 3 is the order's price in one and the trade's fill price in
// the other.
void TKx2OrderReportView::BuildColumns() {
    struct Column {
        int id;
        const char* caption;
        int width;
        int alignment;
    };
    const auto fill = [](TcolList& list, std::initializer_list<Column> columns) {
        list.clear();
        for (const Column& c : columns)
            list.AddColumn(c.id, QString::fromLatin1(c.caption), c.alignment, c.width, -1,
                           csNormal);
    };
    // The order number must stay first, because ShowOrder passes it as the node's caption and
    // FillCells skips column 0.
    fill(FOrderColumns, {{6, "ORDER_NO", 100, rt::alLeft},
                         {0, "Symbol", 80, rt::alLeft},
                         {11, "Side", 40, rt::alLeft},
                         {35, "Remain_Qty", 90, rt::alRight},
                         {3, "Price", 75, rt::alRight},
                         {34, "FILL_QTY", 90, rt::alRight},
                         {42, "Fill_Price", 90, rt::alRight}});
    // Time comes first for the same reason: the trade node's caption is exeTime.
    fill(FTradeColumns, {{33, "Time", 90, rt::alLeft},
                         {5, "Status", 50, rt::alLeft},
                         {4, "Qty", 90, rt::alRight},
                         {3, "Price", 75, rt::alRight}});
}

// Takes a snapshot: orders that arrive later are not added to the combo box, but can still be
// found by typing their number.
void TKx2OrderReportView::LoadOrderNumbers() {
    QStringList numbers;
    if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance())
        for (int i = 0; i < list->getOrderCount(); ++i)
            if (TzubOrder* order = list->getOrderByIndex(i))
                numbers << order->zubOrderNo;
    // Sorted as text, so "10" comes before "9".
    numbers.sort();
    cmbOrderNO->clear();
    cmbOrderNO->addItems(numbers);
    // Qt selects the first item when an empty combo box is filled. Clearing the index and the text
    // makes the view open with no order chosen.
    cmbOrderNO->setCurrentIndex(-1);
    cmbOrderNO->setEditText(QString());
}

void TKx2OrderReportView::CreateGrids() {
    const auto make = [](QWidget* panel, const TcolList& columns, const char* name) {
        auto* grid = new TKx2BaseFlyGridView(panel);
        grid->setObjectName(QString::fromLatin1(name));
        grid->AllowCustomColumn = false;
        auto* box = new QVBoxLayout(panel);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(grid);
        // The grid takes the same list for both arguments, and with AllowCustomColumn off the
        // columns remain those of BuildColumns.
        grid->SetColumnLists(&columns, &columns);
        return grid;
    };
    OrderGrid = make(pOrderGrid, FOrderColumns, "OrderGrid");
    TradeGrid = make(pTradeGrid, FTradeColumns, "TradeGrid");
}

// Reads name and value pairs from the first parameter: "ORDER_NO=123" selects order 123. Without
// parameters, or without that name, the view is left as it is. The combo box must exist by then,
// so call this on a view from CreateView.
void TKx2OrderReportView::SetParams(const QStringList& params) {
    if (params.isEmpty())
        return;
    rt::TStringList pairs;
    pairs.SetCommaText(params.first());
    const QString orderNo = pairs.Values(QStringLiteral("ORDER_NO"));
    if (orderNo.isEmpty())
        return;
    const int listed = cmbOrderNO->findText(orderNo);
    if (listed >= 0)
        cmbOrderNO->setCurrentIndex(listed);
    // A number the combo does not list (an order after the view opened) is still shown
    // when the order list knows it.
    cmbOrderNO->setEditText(orderNo);
    // Setting the index or the text from code does not raise activated, so the order has to be
    // shown explicitly.
    cmbOrderNOChange();
}

// An empty or unknown number changes nothing in the grids, which go on showing the previous order.
// Spaces around a typed number are ignored.
void TKx2OrderReportView::cmbOrderNOChange() {
    const QString orderNo = cmbOrderNO->currentText().trimmed();
    if (orderNo.isEmpty())
        return;
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (TzubOrder* order = list ? list->getOrderByOrderNum(orderNo) : nullptr)
        ShowOrder(order);
}

// Asks the callback for the text of each column by its id and stores the results by position. With
// the trade columns 33, 5, 4, 3 the caption stands for 33 and the cells are the texts of 5, 4 and
// 3.
void TKx2OrderReportView::FillCells(TFlyNodes* node, const TcolList& columns,
                                    const std::function<QString(int id)>& text) {
    // Column 0 is the node's caption, the others its cells.
    QStringList cells;
    for (int c = 1; c < columns.getCount(); ++c)
        cells << text(columns.getColInfo(c)->attr);
    node->SetCells(cells);
}

void TKx2OrderReportView::ShowOrder(TzubOrder* order) {
    if (!order)
        return;
    TFlyNodes* orders = OrderGrid->Nodes();
    TFlyNodes* trades = TradeGrid->Nodes();
    // Both grids are emptied and refilled inside one update. Each BeginUpdate needs its EndUpdate
    // below, so do not add an early return in between.
    orders->BeginUpdate();
    trades->BeginUpdate();
    orders->Clear();
    trades->Clear();
    // The grid's own CurColList is used, so the cells follow the columns the grid is showing.
    FillCells(orders->AddNode(order->zubOrderNo), OrderGrid->CurColList,
              [&](int id) { return OrderCellText(order, id); });
    // An order without exchange orders leaves the trade grid empty.
    if (const TElHashList* exchs = order->exchOrderList())
        for (int e = 0; e < exchs->Count(); ++e) {
            const auto* exch = static_cast<TexchOrder*>(exchs->GetByIndex(e));
            const TElHashList* list = exch ? exch->tradeList() : nullptr;
            // The null check in the condition covers both a missing exchange order and one without
            // a trade list.
            for (int t = 0; list && t < list->Count(); ++t) {
                auto* trade = static_cast<TzubTrade*>(list->GetByIndex(t));
                if (!trade)
                    continue;
                // Each trade goes on top, so the last one visited is first.
                TFlyNodes* node = trades->AddNode(trade->exeTime);
                // Trades visited as A, B, C are shown as C, B, A, and those of a later exchange
                // order stand above those of an earlier one.
                node->SetIndex(0);
                FillCells(node, TradeGrid->CurColList,
                          [&](int id) { return TradeCellText(trade, id); });
            }
        }
    orders->EndUpdate();
    trades->EndUpdate();
    // The captions and figures are read whole: columns widen to what they show.
    OrderGrid->AutoFitColumns();
    TradeGrid->AutoFitColumns();
    OrderGrid->DataGrid->NodesChanged();
    TradeGrid->DataGrid->NodesChanged();
}

QString TKx2OrderReportView::OrderCellText(TzubOrder* order, int id) const {
    switch (id) {
        case 0:
            return order->symbol;
        case 3:
            // Prices go through FFormatter, which CreateView has set up. The quantities use a
            // static function, so those settings do not reach them.
            return FFormatter.FormatOrderField(order, QStringLiteral("RPrice"));
        case 4:
            return TFormatter::FormatFloatAligned(order->qty);
        case 6:
            return order->zubOrderNo;
        case 11:
            return order->GetBuySellText();
        case 34:
            return TFormatter::FormatFloatAligned(order->fillQty);
        case 35:
            return TFormatter::FormatFloatAligned(order->RRemain());
        case 42:
            return FFormatter.FormatOrderField(order, QStringLiteral("RFill_Price"));
        default:
            return {};
    }
}

QString TKx2OrderReportView::TradeCellText(TzubTrade* trade, int id) const {
    switch (id) {
        case 3:
            return FFormatter.FormatTradeRecordField(trade, QStringLiteral("RFill_Price"));
        // The trade's fill price, although id 3 means the order's own price in OrderCellText.
        case 4:
            return TFormatter::FormatFloatAligned(trade->fillQty);
        case 5:
            return trade->statusMessage();
        case 33:
            return trade->exeTime;
        default:
            return {};
    }
}

void TKx2OrderReportView::OnColorUpdate() {
    // Must come before the rest, which applies the colours this frame holds. The widgets and both
    // grids must exist too.
    InitializeColor();
    // The cast gives the list a single element type; with a bare this the loop would not compile.
    for (QWidget* panel : {static_cast<QWidget*>(this), pInput, pGrid, pOrderGrid, pTradeGrid})
        applyWindowColor(panel, BackColor);
    applyFontColor(lOrderNo, LabelFontColor);
    cmbOrderNO->SetFontColor(DataColor);
    cmbOrderNO->SetColor(NormalInputBackColor);
    cmbOrderNO->SetBorderColor(coBorderColor);
    cmbOrderNO->SetArrowColor(coArrowColor);
    OrderGrid->UpdateColor();
    TradeGrid->UpdateColor();
}

void TKx2OrderReportView::OnFontUpdate() {
    InitializeFont();
    lOrderNo->setFont(LabelFont);
    cmbOrderNO->setFont(DataFont);
    // Both grids take the same fonts, and their rows share DataFont with the combo box.
    for (TKx2BaseFlyGridView* grid : {OrderGrid, TradeGrid}) {
        grid->SetTitleFont(TitleFont);
        grid->SetTextFont(DataFont);
    }
}
