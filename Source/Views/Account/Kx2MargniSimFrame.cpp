/*
 * Keeps hypothetical orders of one account as text in a grid and turns the rows into TzubOrder
 * objects when they are simulated or submitted. Rows are typed, or copied in by AddOrder when a
 * COPYORDER event comes while the pad is visible; BuildOrderList reads the cells back, so the grid
 * is the only store of the orders. Simulate and Submit share that build, and its submit flag adds
 * the checks a real order needs. InitFrame has to run before rows are looked up, since it loads
 * the markets that decide a row's principal choices. OnSimulate and OnClear tell the owner what
 * happened.
 */
#include "Kx2MargniSimFrame.h"

#include "AccountModel.h"
#include "Account.h"
#include "AttrObject.h"
#include "KX2Dialogs.h"
#include "UserConfigMgr.h"
#include "subItem.h"
#include "subMgr.h"
#include "Formatter.h"
#include "GlobalSelection.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "MarginActionControl.h"
#include "eButton.h"
#include "zubOrder.h"

#include "rtStringGrid.h"

#include "rtLanguageModule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace marginpad {

// A larger quantity is cut to this value, not refused: 3,000,000,000 typed in a row becomes
// 2,100,000,000 in its order. AddOrder and BuildOrderList apply the same limit.
constexpr double kPadMaxQty = 2100000000.0;

// Captions and widths are both indexed by the column enum. A new column needs an entry at the same
// place in each, because the constructor's loop runs to colCount.
const char* const kPadCaptions[] = {"Symbol", "B/S", "Qty", "Price", "O/C", "Status", "Principal"};
const int kPadWidths[] = {90, 40, 80, 70, 40, 55, 90};

// A pad row is completed unless its status reads pending, typed in English or shown in the
// user's language.
QString padCompletedText() {
    return rt::moduleText(QStringLiteral("Comp"));
}
bool padPending(const QString& status) {
    const QString s = status.trimmed();
    // The English word matches in any letter case, the translated one only as it is written.
    return s.compare(QLatin1String("Pend"), Qt::CaseInsensitive) == 0 ||
           s == rt::moduleText(QStringLiteral("Pend"));
}

// The inverse of padOpenCloseCode for 1, 2 and 4. Another code, 3 included, gives an empty text.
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

// Takes the letters in either case or the code's digit, so " ct " and "4" both give 4. Unknown
// text gives 0, which BuildOrderList accepts as an order with no open/close instruction.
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

// Builds and wires the widgets only. The event listener, the market list and the account come with
// InitFrame.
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
    // Row 0 holds the captions, so two rows mean one order row. The same offset explains the
    // RowCount() - 1 in the limit checks.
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
    // A fresh row reads completed, so an order whose status is left alone is simulated as done.
    OrderGrid->setCells(colStatus, 1, marginpad::padCompletedText());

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
                // An order copied while the pad is hidden is dropped, not kept for later.
                if (const TzubOrder* order = event.as<TzubOrder>(); order && isVisible())
                    AddOrder(order);
            },
            this));
    (void)TMarginActionControl::GetInstance();
    // With an empty list even CFFE would count as a non-principal market, and its rows would be
    // offered Client, House and RT.
    LoadPrincipalMarkets();
    SetAccount(TGlobalSelection::GetInstance().getValue(10));
}

// Leaves the rows alone, unlike AccountChanged. Principal cells filled for the previous account
// keep their text until LookupRow or BuildOrderList compares them with the new account's choices.
void TKx2MargniSimFrame::SetAccount(const QString& account) {
    m_account = account;
    lblAccount->setText(account);
}

// Null data stands for no account: the pad then holds an empty one, and BuildOrderList refuses its
// rows. The rows are emptied even when the same account comes again, but OnClear is called only
// for a real change, which is why the comparison runs before SetAccount overwrites m_account.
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
    OrderGrid->setCells(colStatus, row, marginpad::padCompletedText());
}

void TKx2MargniSimFrame::ResetRows() {
    // Shrinking drops the rows after the first one. Row 1 survives it, so its cells are emptied
    // one by one below.
    OrderGrid->setRowCount(2);
    for (int c = 0; c < colCount; ++c)
        OrderGrid->setCells(c, 1, QString());
    OrderGrid->setCells(colStatus, 1, marginpad::padCompletedText());
}

void TKx2MargniSimFrame::AddOrder(const TzubOrder* order) {
    if (!order)
        return;
    int row = -1;
    // A row is free when its symbol is blank, whatever its other cells hold.
    for (int r = 1; r < OrderGrid->RowCount(); ++r)
        if (OrderGrid->Cells(colSymbol, r).trimmed().isEmpty()) {
            row = r;
            break;
        }
    if (row < 0) {
        // The limit is tested here as well as in addRow: addRow would return without adding, and
        // the last row, which is taken, would be overwritten.
        if (OrderGrid->RowCount() - 1 >= kMaxRows)
            return;
        addRow();
        row = OrderGrid->RowCount() - 1;
    }
    // The symbol goes in first because LookupRow reads it from the cell to find the exchange and
    // the principal choice.
    OrderGrid->setCells(colSymbol, row, PadSymbolCode(order->symbol));
    LookupRow(row);
    // The 'f' format writes plain digits. The default format would show 1000000 as 1e+06, which
    // BuildOrderList's toLongLong cannot read.
    OrderGrid->setCells(colQty, row, QString::number(qMin(order->qty, kPadMaxQty), 'f', 0));
    OrderGrid->setCells(colPrice, row, QString::number(order->price, 'g', 12));
    OrderGrid->setCells(colSide, row, order->side == 1 ? QStringLiteral("S") : QStringLiteral("B"));
    if (order->openClose > 0)
        OrderGrid->setCells(colOpenClose, row, padOpenCloseText(order->openClose));
}

// Announces and runs the simulation in a fixed order: the owner's callback, the SIMULATIONORDER
// event with the whole list, then the margin service with the same orders. An error in one row
// stops all of it, and a pad without symbols does nothing.
void TKx2MargniSimFrame::btnSimulateClick() {
    QString error;
    std::vector<std::unique_ptr<TzubOrder>> orders = BuildOrderList(false, error);
    if (!error.isEmpty()) {
        KX2MessageDlg(error, rt::mtError, rt::mbOK, 0);
        return;
    }
    if (orders.empty())
        return;
    auto list = std::make_unique<TMarginSimList>();
    QList<TzubOrder*> kept;
    int n = 0;
    // The list takes over the orders, numbered from "0", while kept holds plain pointers that are
    // valid only as long as the list lives, to the end of this method.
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
    QString error;
    std::vector<std::unique_ptr<TzubOrder>> orders = BuildOrderList(true, error);
    if (!error.isEmpty()) {
        KX2MessageDlg(error, rt::mtError, rt::mbOK, 0);
        return;
    }
    if (orders.empty())
        return;
    QList<TzubOrder*> list;
    // The vector still owns the orders, so these pointers hold good during PlaceOrders and not
    // after this method returns.
    for (auto& order : orders)
        list << order.get();
    TMarginActionControl* control = TMarginActionControl::GetInstance();
    // The rows are emptied only when PlaceOrders reports success. After a refusal they stay, so
    // the user can correct them and submit again.
    if (control && control->PlaceOrders(this, list))
        clearAndTell();
}

QString TKx2MargniSimFrame::PadSymbolCode(const QString& symbol) {
    const QString s = symbol.trimmed();
    bool ok = false;
    s.toLongLong(&ok);
    // toLongLong also reads "-5" and "+5", which padding would turn into "000-5", hence the sign
    // tests. So "700" becomes "00700" and "12345" stays. An empty text is no number and stays
    // empty, which the callers test for.
    if (!ok || s.size() >= 5 || s.startsWith(u'-') || s.startsWith(u'+'))
        return s;
    return s.rightJustified(5, u'0');
}

void TKx2MargniSimFrame::LoadPrincipalMarkets() {
    FPrincipalMarkets.clear();
    const QString list = TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"),
                                                                   QStringLiteral("APrincipalMarketList"));
    for (const QString& m : list.split(u',', Qt::SkipEmptyParts))
        if (!m.trimmed().isEmpty())
            FPrincipalMarkets << m.trimmed().toUpper();
    if (!FPrincipalMarkets.contains(QLatin1String("CFFE")))
        FPrincipalMarkets << QStringLiteral("CFFE");
}

// Returns true with code 0 when the market is a principal one but the account is empty, unknown or
// of a customer type other than A, S or G; the user then chooses freely.
bool TKx2MargniSimFrame::PrincipalForMarket(const QString& exchange, int& code) const {
    code = 0;
    if (!FPrincipalMarkets.contains(exchange.trimmed().toUpper()))
        return false;
    TAccountModel* model = TAccountModel::GetInstance();
    if (const TAccount* a = model && !m_account.isEmpty() && !exchange.isEmpty()
                                ? model->GetAccount(m_account)
                                : nullptr) {
        const QString type = a->CustomerType.trimmed().toUpper();
        code = type == QLatin1String("A") ? 2 : type == QLatin1String("S") ? 1 : type == QLatin1String("G") ? 3 : 0;
    }
    return true;
}

// A known customer type leaves a single choice: an account of type G on CFFE gets code 3 and so
// only "Hedge". The lists are never empty, so callers may take first().
QStringList TKx2MargniSimFrame::PrincipalChoices(const QString& exchange) const {
    int code = 0;
    if (!PrincipalForMarket(exchange, code))
        return {QStringLiteral("Not Specify"), QStringLiteral("Client"), QStringLiteral("House"),
                QStringLiteral("RT")};
    switch (code) {
    case 1:
        return {QStringLiteral("Speculation")};
    case 2:
        return {QStringLiteral("Arbitrage")};
    case 3:
        return {QStringLiteral("Hedge")};
    default:
        return {QStringLiteral("Not Specify"), QStringLiteral("Speculation"),
                QStringLiteral("Arbitrage"), QStringLiteral("Hedge")};
    }
}

// Empty when there is no symbol manager or no such item. An empty exchange is never a principal
// market, since LoadPrincipalMarkets skips blank names.
QString TKx2MargniSimFrame::ExchangeOf(const QString& symbol) const {
    TsubMgr* manager = TsubMgr::last();
    if (!manager || symbol.isEmpty())
        return {};
    const TsubItem* item = manager->SymbolOfStatic(symbol, true);
    return item ? item->getValue(20).trimmed() : QString();
}

void TKx2MargniSimFrame::LookupRow(int row) {
    const QString symbol = PadSymbolCode(OrderGrid->Cells(colSymbol, row));
    OrderGrid->setCells(colSymbol, row, symbol);
    if (symbol.isEmpty()) {
        OrderGrid->setCells(colPrincipal, row, QString());
        return;
    }
    const QStringList choices = PrincipalChoices(ExchangeOf(symbol));
    // A principal that is still valid for the exchange is kept. "House" on a CFFE row of an
    // account of type S is not among the choices, so it becomes "Speculation".
    if (!choices.contains(OrderGrid->Cells(colPrincipal, row).trimmed()))
        OrderGrid->setCells(colPrincipal, row, choices.first());
}

// Reads the grid without writing to it: the capped quantity, the upper-case symbol and a replaced
// principal appear in the order, not in the cells.
std::vector<std::unique_ptr<TzubOrder>> TKx2MargniSimFrame::BuildOrderList(bool submit,
                                                                           QString& error) const {
    std::vector<std::unique_ptr<TzubOrder>> orders;
    error.clear();
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    TAccountModel* model = TAccountModel::GetInstance();
    for (int r = 1; r < OrderGrid->RowCount(); ++r) {
        // The message counts grid rows, blank ones included, so the number matches what the user
        // sees.
        const QString number = QString::number(r);
        const QString symbol = PadSymbolCode(OrderGrid->Cells(colSymbol, r)).toUpper();
        if (symbol.isEmpty())
            continue;
        auto order = std::make_unique<TzubOrder>();
        order->exchange = ExchangeOf(symbol);
        // The entitlement is named after the exchange, such as CFFETrade. MANU needs none; on
        // other exchanges a missing session refuses the order.
        if (submit && order->exchange.compare(QLatin1String("MANU"), Qt::CaseInsensitive) != 0 &&
            !(session && session->CheckEntitlement(order->exchange + QStringLiteral("Trade")))) {
            error = QStringLiteral("Order %1 :You are not entitled to trade in this market").arg(number);
            return {};
        }
        order->user = session ? session->GetLoginID() : QString();
        // Tested inside the loop, so a pad without symbols gives an empty result and no complaint
        // about the account.
        if (m_account.trimmed().isEmpty()) {
            error = QStringLiteral(" Please specify account");
            return {};
        }
        // A real order goes only to an account this desk may trade for.
        if (submit && (!model || !model->GetAccount(m_account) || !model->CanAccessAccount(m_account))) {
            error = QStringLiteral("Account Invalid.");
            return {};
        }
        order->account = m_account;
        order->symbol = symbol;
        bool priceOk = false;
        order->price = OrderGrid->Cells(colPrice, r).trimmed().toDouble(&priceOk);
        if (!priceOk)
            order->price = 0;
        if (submit && order->price < 0) {
            error = QStringLiteral("Order %1 :Please specify price").arg(number);
            return {};
        }
        bool qtyOk = false;
        // Thousands commas are dropped, so "1,000" reads as 1000, but a fraction such as "1.5" is
        // refused. A negative quantity passes in a simulation only.
        const qlonglong qty = OrderGrid->Cells(colQty, r).remove(u',').trimmed().toLongLong(&qtyOk);
        if (!qtyOk || qty == 0 || (submit && qty < 0)) {
            error = QStringLiteral("Order %1 :Please specify quantity").arg(number);
            return {};
        }
        order->qty = qMin(double(qty), kPadMaxQty);
        if (!submit) {
            // 1 stands for pending and 3 for completed. A submitted order keeps the status it was
            // created with.
            order->status = marginpad::padPending(OrderGrid->Cells(colStatus, r)) ? 1 : 3;
        }
        order->openClose = padOpenCloseCode(OrderGrid->Cells(colOpenClose, r));
        const QString principal = OrderGrid->Cells(colPrincipal, r).trimmed();
        static const QHash<QString, int> origins{{"Client", 11},     {"House", 12},    {"RT", 13},
                                                 {"Speculation", 1}, {"Arbitrage", 2}, {"Hedge", 3}};
        const QStringList choices = PrincipalChoices(order->exchange);
        // A principal that the exchange or the account no longer allows gives way to the default
        // choice. "Not Specify" has no entry in the table, so the order's origin is then left as
        // created.
        const QString chosen = choices.contains(principal) ? principal : choices.first();
        if (origins.contains(chosen))
            order->origin = origins.value(chosen);
        // Text that does not start with S, a blank cell included, makes a buy.
        order->side = OrderGrid->Cells(colSide, r).trimmed().toUpper().startsWith(u'S') ? 1 : 0;
        orders.push_back(std::move(order));
    }
    return orders;
}

void TKx2MargniSimFrame::btnClearClick() {
    clearAndTell();
}

// Ends both a Clear and a successful submission. The rows go first, so OnClear finds the pad
// already empty.
void TKx2MargniSimFrame::clearAndTell() {
    ResetRows();
    if (OnClear)
        OnClear(this);
}
