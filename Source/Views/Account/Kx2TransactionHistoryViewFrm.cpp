/*
 * Queries the back office for one account's transactions and shows them in a sortable grid. Clone
 * builds the widgets and registers the listeners; btnRefreshClick then checks the input, records
 * the request and sends one line per kind of transaction. Replies come back through listeners:
 * RecordArrived collects rows that match the request, and ReplyEnded counts finished replies until
 * ShowRecords may draw. The request, the loading flag and the collected rows form one shared
 * state, which SetAccount, LinkLost and a failed send clear in their own ways. The request must be
 * filled before anything is sent, because arriving records are matched against it.
 */
#include "Kx2TransactionHistoryViewFrm.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "Formatter.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "RecordCodec.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "zubLog.h"

#include "rtClock.h"
#include "rtDialogs.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The constructor of this namespace-scope object does the registration during static
// initialisation. The factory returns a bare frame whose widget pointers are still null; Clone is
// what produces a usable view.
struct RegisterTransactionHistory {
    RegisterTransactionHistory() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2TransactionHistoryViewFrm); });
    }
} registerTransactionHistory;

QString thvText(const char* id) {
    return rt::moduleText(QString::fromLatin1(id));
}

// The setting is read once, on the first call, and kept for the rest of the run. Category, group
// and menu index therefore agree with each other even if the configuration changes later.
bool thvNewCategoryStyle() {
    static const bool ncs = TUserConfigMgr::GetInstance().GetBooleanValue(QStringLiteral("CLIENT APP"),
                                                                          QStringLiteral("NewCategoryStyle"));
    return ncs;
}

// The number flag decides two things in ShowRecords: right alignment of the cells and comparison
// by value instead of by text.
struct ThvColumn {
    const char* caption;
    int width;
    bool number;
};
// The position in this table is the column index used by the switch in cellText and by the value
// lookup in ShowRecords. Inserting or moving an entry means renumbering both.
constexpr ThvColumn kThvColumns[] = {
    {"Transaction Date", 130, false}, {"Settlement Date", 125, false}, {"Action", 120, false},
    {"Exchange", 75, false},          {"Currency", 75, false},         {"Symbol", 60, false},
    {"Quantity", 120, true},          {"Price", 120, true},            {"Principal", 130, true},
    {"Charges", 125, true},           {"Credit/Debit", 130, true},     {"Description", 200, false}};

// Nothing is cached here, so the precision listener sees new values when it reads the settings
// again.
int thvSetting(const char* key, int fallback) {
    return TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), QLatin1String(key), fallback);
}

}  // namespace

// Only the object name is set. Methods such as SetAccount and SetLoading use the widgets without a
// null check, so they need a view that came from Clone.
TKx2TransactionHistoryViewFrm::TKx2TransactionHistoryViewFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2TransactionHistoryViewFrm"));
}

TKx2TransactionHistoryViewFrm::~TKx2TransactionHistoryViewFrm() = default;

int TKx2TransactionHistoryViewFrm::GetFrameCategory() const {
    return thvNewCategoryStyle() ? 10 : 7;
}

int TKx2TransactionHistoryViewFrm::GetFrameGroupIndex() const {
    return thvNewCategoryStyle() ? 0 : 1;
}

int TKx2TransactionHistoryViewFrm::GetFrameMenuItemIndex() const {
    return thvNewCategoryStyle() ? 18 : 27;
}

QString TKx2TransactionHistoryViewFrm::GetMenuCaption() const {
    return thvText("Transaction History");
}

// Without a session there is nothing to check the entitlement against, so the view stays hidden.
bool TKx2TransactionHistoryViewFrm::GetIsVisible() const {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return TKx2ApplicationProfile::GetInstance().Mode == 0 && session &&
           session->CheckEntitlement(QStringLiteral("TRANSHISTORY"));
}

// Builds a fresh view and copies nothing from this one: account, records and sort order start at
// their defaults. The widgets must exist before the calls at the end, since SetLoading and
// SetAccount use them directly.
TFrameKx2Base* TKx2TransactionHistoryViewFrm::Clone() {
    auto* view = new TKx2TransactionHistoryViewFrm();
    view->m_precision[0] = thvSetting("defaultprecision", 3);
    view->m_precision[1] = thvSetting("QtyPrecision", 0);
    view->m_precision[2] = thvSetting("AmountPrecision", 2);
    auto* layout = new QVBoxLayout(view);
    auto* input = new QWidget(view);
    input->setObjectName(QStringLiteral("inputPanel"));
    auto* form = new QGridLayout(input);
    view->AccountEdit = new TAccountEdit(input);
    view->AccountEdit->setObjectName(QStringLiteral("AccountEdit"));
    QFont bold = view->AccountEdit->font();
    bold.setBold(true);
    view->AccountEdit->setFont(bold);
    view->AccountEdit->setFixedWidth(125);
    view->LbAcctName = new QLabel(input);
    view->LbAcctName->setObjectName(QStringLiteral("LbAcctName"));
    view->cbbAction = new QComboBox(input);
    view->cbbAction->setObjectName(QStringLiteral("cbbAction"));
    // The order of these entries is tied to the kinds table in btnRefreshClick, which translates
    // the index of the chosen entry.
    view->cbbAction->addItems({thvText("ALL"), thvText("Trade"), thvText("Money Voucher"), thvText("Stock Voucher")});
    view->dtpStartDate = new QDateEdit(input);
    view->dtpStartDate->setObjectName(QStringLiteral("dtpStartDate"));
    view->dtpEndDate = new QDateEdit(input);
    view->dtpEndDate->setObjectName(QStringLiteral("dtpEndDate"));
    for (QDateEdit* d : {view->dtpStartDate, view->dtpEndDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        d->setCalendarPopup(true);
    }
    // The range initially ends today and starts seven days earlier: on the 15th it runs from the
    // 8th to the 15th.
    const QDate today = rt::Clock::now().date();
    view->dtpEndDate->setDate(today);
    view->dtpStartDate->setDate(today.addDays(-7));
    view->btnRefresh = new QPushButton(thvText("Refresh"), input);
    view->btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    form->addWidget(new QLabel(thvText("Account"), input), 0, 0);
    form->addWidget(view->AccountEdit, 0, 1);
    form->addWidget(view->LbAcctName, 0, 2, 1, 3);
    form->addWidget(new QLabel(thvText("Action"), input), 1, 0);
    form->addWidget(view->cbbAction, 1, 1);
    form->addWidget(new QLabel(thvText("Start Date"), input), 1, 2);
    form->addWidget(view->dtpStartDate, 1, 3);
    form->addWidget(new QLabel(thvText("End Date"), input), 1, 4);
    form->addWidget(view->dtpEndDate, 1, 5);
    form->addWidget(view->btnRefresh, 1, 6);
    layout->addWidget(input);
    view->grid = new rt::TStringGrid(view);
    view->grid->setObjectName(QStringLiteral("grid"));
    view->grid->setColCount(int(std::size(kThvColumns)));
    // One header row plus one blank row, the same minimum that emptyGrid restores.
    view->grid->setRowCount(2);
    view->grid->setFixedRows(1);
    view->grid->setFixedCols(0);
    // More columns than the window's default width shows: the grid scrolls to them.
    view->grid->setScrollBars(true);
    for (int col = 0; col < int(std::size(kThvColumns)); ++col) {
        view->grid->setColWidths(col, kThvColumns[col].width);
        view->grid->setCells(col, 0, thvText(kThvColumns[col].caption));
    }
    // Only a left click in the header row sorts. A position left of the first column gives no
    // valid cell and is ignored.
    view->grid->OnMouseUp = [view](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        const QPoint cell = view->grid->MouseToCell(pos);
        if (button == Qt::LeftButton && cell.y() == 0 && cell.x() >= 0)
            view->HeaderClick(cell.x());
    };
    layout->addWidget(view->grid, 1);
    connect(view->btnRefresh, &QPushButton::clicked, view, [view] { view->btnRefreshClick(); });
    // The name is cleared first because an emptied field never reaches SetAccount. For a non-empty
    // field SetAccount fills the name in again, even if the account is unchanged.
    connect(view->AccountEdit, &QLineEdit::editingFinished, view, [view] {
        view->LbAcctName->clear();
        if (!view->AccountEdit->text().trimmed().isEmpty())
            view->SetAccount(view->AccountEdit->text().trimmed());
    });
    if (const TUserProfile* profile = TUserProfile::GetInstance())
        view->m_user = profile->UserID;
    if (TransactionHistoryControl* model = TransactionHistoryControl::GetInstance()) {
        // The listener may be handed other objects; the cast yields null for those and they are
        // dropped. Whether a record belongs to this view's query is decided in RecordArrived.
        view->m_dataHandle = model->RegisterDataListener(view, [view](TObjectRef event, TObjectRef) {
            if (const auto* record = event.as<TTransHistoryRecord>())
                view->RecordArrived(*record);
        });
        view->m_lastHandle = model->RegisterLastDataListener(view, [view](TObjectRef, TObjectRef) { view->ReplyEnded(); });
        view->m_lostHandle = model->RegisterLinkLostListener(view, [view](TObjectRef, TObjectRef) { view->LinkLost(); });
    }
    TKx2EventMgr& hub = *TKx2EventMgr::GetInstance();
    view->m_colorHandle = hub.ListenChannel(kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->InitializeColor(); }, view);
    // Redraws only if one of the three precisions really changed. For example, going from 3, 0, 2
    // to 3, 2, 2 reformats the rows, while a notice that leaves all three alone returns early.
    view->m_precisionHandle = hub.ListenChannel(
        kx2cid::DATAPRECISION,
        [view](TObjectRef, TObjectRef) {
            // The order must match m_precision: price, quantity, amount.
            const int now[3] = {thvSetting("defaultprecision", 3), thvSetting("QtyPrecision", 0),
                                thvSetting("AmountPrecision", 2)};
            if (std::equal(std::begin(now), std::end(now), std::begin(view->m_precision)))
                return;
            std::copy(std::begin(now), std::end(now), std::begin(view->m_precision));
            view->ShowRecords();
        },
        view);
    // Puts the button caption and the enabled state of the inputs into their idle form.
    view->SetLoading(false);
    view->InitializeColor();
    const QString selected = TGlobalSelection::GetInstance().getValue(10);
    if (!selected.isEmpty())
        view->SetAccount(selected);
    return view;
}

// Decides whether the account may be queried. It must pass the text check, be known to the account
// model, and belong either to the logged-in user or to a user the profile can access.
// ValidateAccountId takes no argument and works on the edit itself, so the parameter has to be the
// edit's current text, as it is in btnRefreshClick.
bool TKx2TransactionHistoryViewFrm::accountAllowed(const QString& account) const {
    if (!RecordTextError(account).isEmpty() || !AccountEdit->ValidateAccountId())
        return false;
    TAccountModel* model = TAccountModel::GetInstance();
    const TAccount* known = model ? model->GetAccount(account) : nullptr;
    if (!known)
        return false;
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const QString login = session ? session->GetLoginID() : QString();
    const TUserProfile* profile = login.isEmpty() ? nullptr : TUserProfile::GetInstance();
    // User IDs are compared without regard to case, so an owner "Desk1" matches the login "desk1".
    return known->UserID.compare(login, Qt::CaseInsensitive) == 0 ||
           (profile && profile->isAccessableUser(known->UserID));
}

// Switches the view to another account and drops what was loaded for the previous one; it does not
// start a query. An account unknown to the model is still accepted here, with an empty name, and
// is refused only on refresh.
void TKx2TransactionHistoryViewFrm::SetAccount(const QString& account) {
    const TAccountModel* model = TAccountModel::GetInstance();
    const TAccount* known = model ? model->GetAccount(account) : nullptr;
    LbAcctName->setText(known ? known->DisplayAcctName : QString());
    LbAcctName->setToolTip(LbAcctName->text());
    // The same account again keeps its rows. The name was already refreshed above, which the edit
    // handler relies on after clearing the label.
    if (account == m_account)
        return;
    // Setting the text from code does not emit editingFinished, so this does not call back into
    // SetAccount.
    AccountEdit->setText(account);
    m_account = account;
    // The reset returns Kind to 4, so late records and reply ends of the earlier query are
    // ignored.
    m_request.Reset();
    freeRecords();
    emptyGrid();
}

// Locks the inputs and the button while a query runs, so a second one cannot be started from them.
// The flag is also what ReplyEnded and LinkLost test to know whether someone is still waiting.
void TKx2TransactionHistoryViewFrm::SetLoading(bool loading) {
    m_loading = loading;
    btnRefresh->setEnabled(!loading);
    btnRefresh->setText(loading ? thvText("loading...") : thvText("Refresh"));
    for (QWidget* w : std::initializer_list<QWidget*>{AccountEdit, cbbAction, dtpStartDate, dtpEndDate})
        w->setEnabled(!loading);
}

// Both containers must be cleared together. If the keys stayed, the next query would take the same
// records for duplicates and drop them.
void TKx2TransactionHistoryViewFrm::freeRecords() {
    m_records.clear();
    m_keys.clear();
}

// The header row is kept, and the first data row is blanked because shrinking the grid does not
// remove it.
void TKx2TransactionHistoryViewFrm::emptyGrid() {
    grid->setRowCount(2);
    grid->clearRow(1);
}

// Starts a query from the current input. The old rows go first, so an input that is refused leaves
// an empty grid rather than rows that no longer match the fields.
void TKx2TransactionHistoryViewFrm::btnRefreshClick() {
    freeRecords();
    emptyGrid();
    const QString account = AccountEdit->text().trimmed();
    if (account.isEmpty()) {
        rt::MessageDlg(thvText("Account not specified"), rt::mtWarning, rt::mbOK);
        return;
    }
    // Equal dates pass, which allows a query for a single day.
    if (dtpEndDate->date() < dtpStartDate->date()) {
        rt::MessageDlg(thvText("Start Date must be before or equal to End Date.Please specify again."), rt::mtWarning,
                       rt::mbOK);
        return;
    }
    // Only an account of the user or a member user is asked for, and only one that cannot
    // add a field to the line.
    if (!accountAllowed(account)) {
        rt::MessageDlg(thvText("Account Invalid."), rt::mtWarning, rt::mbOK);
        return;
    }
    // The loading flag and the request are set before the first send. RecordArrived and ReplyEnded
    // depend on them, so a reply that comes early is still matched and counted.
    SetLoading(true);
    m_request.Reset();
    m_request.Account = account;
    m_request.StartDate = dtpStartDate->date().toString(QStringLiteral("yyyy/MM/dd"));
    m_request.EndDate = dtpEndDate->date().toString(QStringLiteral("yyyy/MM/dd"));
    // Maps the combo index to the request kind; the last two are swapped. Index 2, Money Voucher,
    // gives kind 3, and index 3, Stock Voucher, gives kind 2. With no selection the index is -1
    // and the kind becomes 4.
    static const int kinds[] = {0, 1, 3, 2};
    const int entry = cbbAction->currentIndex();
    m_request.Kind = entry >= 0 && entry < 4 ? kinds[entry] : 4;
    QStringList commands;
    // Kind 0 asks for all three lists in separate commands, which is why ReplyEnded waits for
    // three ends in that case. Kind 4 leaves the list empty, so nothing is sent.
    switch (m_request.Kind) {
    case 0: commands = {"gettrade", "getmoneyvoucher", "getstockvoucher"}; break;
    case 1: commands = {"gettrade"}; break;
    case 3: commands = {"getmoneyvoucher"}; break;
    case 2: commands = {"getstockvoucher"}; break;
    default: zubLogMsg(QStringLiteral("BOAPI>Invalid Action"), zubLogError); break;
    }
    TransactionHistoryControl* model = TransactionHistoryControl::GetInstance();
    bool sent = false;
    for (const QString& command : commands) {
        const QString line = TransactionHistoryControl::RequestLine(command, m_request.Account, m_request.StartDate,
                                                                    m_request.EndDate, m_user);
        if (model && !line.isEmpty() && model->SendRequest(line))
            sent = true;
    }
    // If nothing went out, no reply end will arrive to finish the wait, so the controls are
    // released and the request is cleared here.
    if (!sent) {
        SetLoading(false);
        m_request.Reset();
        freeRecords();
        rt::MessageDlg(thvText("BOAPI Disconnected!"), rt::mtWarning, rt::mbOK);
    }
}

// Collects one record without drawing it; the grid is filled when the query completes. Records are
// dropped when no query is set or when they carry another account.
void TKx2TransactionHistoryViewFrm::RecordArrived(const TTransHistoryRecord& record) {
    if (m_request.Kind == 4 || record.Account != m_request.Account)
        return;
    // Action and sequence together identify a record. Sequence 17 of one action and 17 of another
    // are both kept, while a repeat of the same pair is skipped.
    const QString key = record.Action + record.Sequence;
    if (m_keys.contains(key))
        return;
    m_keys.insert(key);
    m_records << record;
}

// Counts the replies that have ended and shows the result after the last expected one. For kind 0
// the first two ends only raise the counter and the third draws the grid; the other kinds draw
// after one.
void TKx2TransactionHistoryViewFrm::ReplyEnded() {
    if (m_request.Kind == 4)
        return;
    ++m_request.Completed;
    const bool complete = m_request.Completed >= (m_request.Kind == 0 ? 3 : 1);
    // Testing the loading flag makes the drawing happen once per query, even if further ends are
    // reported.
    if (complete && m_loading) {
        SetLoading(false);
        ShowRecords();
    }
}

// Acts only while a query is waiting, so a history that has already been shown stays in the grid
// when the link drops. The message comes last, after the view is back in its idle state.
void TKx2TransactionHistoryViewFrm::LinkLost() {
    if (!m_loading)
        return;
    // Part of the replies may have come: a partial history is not shown as the whole one.
    SetLoading(false);
    m_request.Reset();
    freeRecords();
    emptyGrid();
    rt::MessageDlg(thvText("BOAPI Disconnected!"), rt::mtWarning, rt::mbOK);
}

// Gives the display text of one cell, and also the sort key for the text columns. Quantity, price
// and the amount columns each use their own entry of m_precision.
QString TKx2TransactionHistoryViewFrm::cellText(const TTransHistoryRecord& r, int col) const {
    // A negative precision is passed on as it is, with 3 as the last argument: -1 gives -1 and 3,
    // while 2 gives 2 and 2.
    const auto number = [](int precision, double value) {
        return TFormatter::FormatNumberPadded(precision, true, value, precision < 0 ? 3 : precision);
    };
    switch (col) {
    case 0: return r.TransDate;
    case 1: return r.SettleDate;
    case 2: return r.Action;
    case 3: return r.Exchange;
    case 4: return r.Currency;
    case 5: return r.Symbol;
    case 6: return number(m_precision[1], r.Quantity);
    case 7: return number(m_precision[0], r.Price);
    case 8: return number(m_precision[2], r.Principal);
    case 9: return number(m_precision[2], r.Charges());
    case 10: return number(m_precision[2], r.CreditDebit);
    default: return r.Description;
    }
}

// Sorts and redraws everything collected so far. It works on pointers, so m_records keeps its
// arrival order and each sort starts from that same order. The pointers stay valid because the
// list is not changed in here.
void TKx2TransactionHistoryViewFrm::ShowRecords() {
    QList<const TTransHistoryRecord*> rows;
    for (const TTransHistoryRecord& r : m_records)
        rows << &r;
    const int col = m_sortCol;
    // Called only for columns marked as numbers, 6 to 10, so the default branch stands for column
    // 10.
    const auto value = [col](const TTransHistoryRecord& r) {
        switch (col) {
        case 6: return r.Quantity;
        case 7: return r.Price;
        case 8: return r.Principal;
        case 9: return r.Charges();
        default: return r.CreditDebit;
        }
    };
    const auto less = [&](const TTransHistoryRecord* a, const TTransHistoryRecord* b) {
        // Numbers are compared as values because their text would put "10" before "9". Differences
        // up to 1e-7 count as equal, so 0.1 + 0.2 ties with 0.3.
        if (kThvColumns[col].number) {
            const double x = value(*a), y = value(*b);
            return std::fabs(x - y) > 1e-7 && x < y;
        }
        const QString x = cellText(*a, col), y = cellText(*b, col);
        // Rows with the same transaction date are ordered by action.
        if (col == 0 && x == y)
            return a->Action < b->Action;
        return x < y;
    };
    // Descending order swaps the arguments instead of negating the result. A negated test would be
    // true for equal rows, which the sort does not permit. Together with the stable sort, ties
    // keep their arrival order in both directions.
    std::stable_sort(rows.begin(), rows.end(), [&](const TTransHistoryRecord* a, const TTransHistoryRecord* b) {
        return m_ascending ? less(a, b) : less(b, a);
    });
    // With no records the grid still has two rows, and clearing row 1 removes what it showed
    // before, as the loop then writes nothing. Five records give six rows.
    grid->setRowCount(qMax(2, int(rows.size()) + 1));
    grid->clearRow(1);
    for (int row = 0; row < rows.size(); ++row)
        for (int c = 0; c < int(std::size(kThvColumns)); ++c) {
            grid->setCells(c, row + 1, cellText(*rows.at(row), c));
            grid->setCellAlignment(c, row + 1, kThvColumns[c].number ? rt::alRight : rt::alLeft);
        }
    // A contract's code or a large amount may need more than its column's set width: the
    // column widens to it rather than cut it.
    grid->WidenColsToTexts(1, grid->RowCount() - 1);
}

// Sorts by the clicked column. The direction flips on each valid click, whichever column is hit:
// from the initial state, a click on Symbol sorts ascending and a following click on Currency
// sorts descending.
void TKx2TransactionHistoryViewFrm::HeaderClick(int col) {
    if (col < 0 || col >= int(std::size(kThvColumns)))
        return;
    m_sortCol = col;
    m_ascending = !m_ascending;
    ShowRecords();
}
