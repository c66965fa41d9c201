#include "Kx2MargniSimFrame.h"

#include "AttrObject.h"
#include "Formatter.h"
#include "GlobalSelection.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "MarginActionControl.h"
#include "eButton.h"
#include "zubOrder.h"

#include "rtStringGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace marginpad {

constexpr double kPadMaxQty = 2100000000.0;

const char* const kPadCaptions[] = {"Symbol", "B/S", "Qty", "Price", "O/C", "Status"};
const int kPadWidths[] = {90, 40, 80, 70, 40, 55};

QString padOpenCloseText(int code) {
    switch (code) {
    case 1:
        return QStringLiteral("O");
    case 2:
        return QStringLiteral("C");
    case 4:
        return QStringLiteral("CT");
    default:
        return {};
    }
}

int padOpenCloseCode(const QString& text) {
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("O") || t == QLatin1String("1"))
        return 1;
    if (t == QLatin1String("C") || t == QLatin1String("2"))
        return 2;
    if (t == QLatin1String("CT") || t == QLatin1String("4"))
        return 4;
    return 0;
}

}  // namespace marginpad

using namespace marginpad;

TKx2MargniSimFrame::TKx2MargniSimFrame(QWidget* owner) : QFrame(owner) {
    setObjectName(QStringLiteral("Kx2MargniSimFrame"));
    panelAccount = new QFrame(this);
    panelAccount->setObjectName(QStringLiteral("panelAccount"));
    auto* accountRow = new QHBoxLayout(panelAccount);
    accountRow->setContentsMargins(2, 2, 2, 2);
    lblAccount = new QLabel(panelAccount);
    accountRow->addWidget(new QLabel(QStringLiteral("Account:"), panelAccount));
    accountRow->addWidget(lblAccount, 1);

    OrderGrid = new rt::TStringGrid(this);
    OrderGrid->setObjectName(QStringLiteral("OrderGrid"));
    OrderGrid->setColCount(colCount);
    OrderGrid->setRowCount(2);
    OrderGrid->setFixedRows(1);
    OrderGrid->setFixedCols(0);
    OrderGrid->setEditing(true);
    OrderGrid->setAlwaysShowEditor(false);
    for (int c = 0; c < colCount; ++c) {
        OrderGrid->setCells(c, 0, QString::fromLatin1(kPadCaptions[c]));
        OrderGrid->setColWidths(c, kPadWidths[c]);
        OrderGrid->setColAlignment(c, c == colQty || c == colPrice ? rt::alRight : rt::alLeft);
    }
    OrderGrid->setCells(colStatus, 1, QStringLiteral("Comp"));

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new Fennick::TeButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        return b;
    };
    btnAddRow = button("btnAddRow", QStringLiteral("Add Row"));
    btnSimulate = button("btnSimulate", QStringLiteral("Simulate"));
    btnSubmit = button("btnSubmit", QStringLiteral("Submit"));
    btnClear = button("btnClear", QStringLiteral("Clear"));
    connect(btnAddRow, &QAbstractButton::clicked, this, [this] { addRow(); });
    connect(btnSimulate, &QAbstractButton::clicked, this, [this] { btnSimulateClick(); });
    connect(btnSubmit, &QAbstractButton::clicked, this, [this] { btnSubmitClick(); });
    connect(btnClear, &QAbstractButton::clicked, this, [this] { btnClearClick(); });
    auto* buttons = new QHBoxLayout;
    for (QWidget* b : {static_cast<QWidget*>(btnAddRow), static_cast<QWidget*>(btnSimulate),
                       static_cast<QWidget*>(btnSubmit), static_cast<QWidget*>(btnClear)})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(panelAccount);
    layout->addWidget(OrderGrid, 1);
    layout->addLayout(buttons);
}

TKx2MargniSimFrame::~TKx2MargniSimFrame() = default;

void TKx2MargniSimFrame::InitFrame(QWidget*) {
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_handles.push_back(hub->ListenChannel(
            kx2cid::COPYORDER, [this](TObjectRef event, TObjectRef) {
                if (const TzubOrder* order = event.as<TzubOrder>(); order && isVisible())
                    AddOrder(order);
            },
            this));
    (void)TMarginActionControl::GetInstance();
    SetAccount(TGlobalSelection::GetInstance().getValue(10));
}

void TKx2MargniSimFrame::SetAccount(const QString& account) {
    m_account = account;
    lblAccount->setText(account);
}

void TKx2MargniSimFrame::AccountChanged(const TAttrObject* data, TPortfolioClass*) {
    const QString account = data ? data->getValue(10) : QString();
    const bool changed = account.compare(m_account, Qt::CaseInsensitive) != 0;
    SetAccount(account);
    ResetRows();
    if (changed && OnClear)
        OnClear(this);
}

void TKx2MargniSimFrame::addRow() {
    if (OrderGrid->RowCount() - 1 >= kMaxRows)
        return;
    const int row = OrderGrid->RowCount();
    OrderGrid->setRowCount(row + 1);
    OrderGrid->setCells(colStatus, row, QStringLiteral("Comp"));
}

void TKx2MargniSimFrame::ResetRows() {
    OrderGrid->setRowCount(2);
    for (int c = 0; c < colCount; ++c)
        OrderGrid->setCells(c, 1, QString());
    OrderGrid->setCells(colStatus, 1, QStringLiteral("Comp"));
}

void TKx2MargniSimFrame::AddOrder(const TzubOrder* order) {
    if (!order)
        return;
    int row = -1;
    for (int r = 1; r < OrderGrid->RowCount(); ++r)
        if (OrderGrid->Cells(colSymbol, r).trimmed().isEmpty()) {
            row = r;
            break;
        }
    if (row < 0) {
        if (OrderGrid->RowCount() - 1 >= kMaxRows)
            return;
        addRow();
        row = OrderGrid->RowCount() - 1;
    }
    OrderGrid->setCells(colSymbol, row, order->symbol);
    OrderGrid->setCells(colQty, row, QString::number(qMin(order->qty, kPadMaxQty), 'f', 0));
    OrderGrid->setCells(colPrice, row, QString::number(order->price, 'g', 12));
    OrderGrid->setCells(colSide, row, order->side == 1 ? QStringLiteral("S") : QStringLiteral("B"));
    if (order->openClose > 0)
        OrderGrid->setCells(colOpenClose, row, padOpenCloseText(order->openClose));
}

std::vector<std::unique_ptr<TzubOrder>> TKx2MargniSimFrame::BuildOrders() const {
    std::vector<std::unique_ptr<TzubOrder>> orders;
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    for (int r = 1; r < OrderGrid->RowCount(); ++r) {
        const QString symbol = OrderGrid->Cells(colSymbol, r).trimmed().toUpper();
        if (symbol.isEmpty())
            continue;
        auto order = std::make_unique<TzubOrder>();
        order->symbol = symbol;
        order->account = m_account;
        order->user = session ? session->GetLoginID() : QString();
        order->side = OrderGrid->Cells(colSide, r).trimmed().toUpper().startsWith(u'S') ? 1 : 0;
        order->qty = qMin(double(TFormatter::ParseQuantity(OrderGrid->Cells(colQty, r))), kPadMaxQty);
        bool ok = false;
        order->price = OrderGrid->Cells(colPrice, r).trimmed().toDouble(&ok);
        if (!ok)
            order->price = 0;
        order->openClose = padOpenCloseCode(OrderGrid->Cells(colOpenClose, r));
        const QString status = OrderGrid->Cells(colStatus, r).trimmed();
        order->status = status.compare(QLatin1String("Pend"), Qt::CaseInsensitive) == 0 ? 1 : 3;
        orders.push_back(std::move(order));
    }
    return orders;
}

void TKx2MargniSimFrame::btnSimulateClick() {
    std::vector<std::unique_ptr<TzubOrder>> orders = BuildOrders();
    if (orders.empty())
        return;
    auto list = std::make_unique<TMarginSimList>();
    QList<TzubOrder*> kept;
    int n = 0;
    for (auto& order : orders)
        kept << list->AddOrder(std::move(order), QString::number(n++));
    if (OnSimulate)
        OnSimulate(this);
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        hub->FireChannelizedEvent(kx2cid::SIMULATIONORDER, list.get());
    if (TMarginActionControl* control = TMarginActionControl::GetInstance())
        control->Simulate(this, kept);
    // The listeners copied what they keep: the list goes now.
}

void TKx2MargniSimFrame::btnSubmitClick() {
    std::vector<std::unique_ptr<TzubOrder>> orders = BuildOrders();
    if (orders.empty())
        return;
    QList<TzubOrder*> list;
    for (auto& order : orders)
        list << order.get();
    TMarginActionControl* control = TMarginActionControl::GetInstance();
    if (control && control->PlaceOrders(this, list))
        clearAndTell();
}

void TKx2MargniSimFrame::btnClearClick() {
    clearAndTell();
}

void TKx2MargniSimFrame::clearAndTell() {
    ResetRows();
    if (OnClear)
        OnClear(this);
}
