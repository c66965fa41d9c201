/*
 * Shows cash figures per account as a tree grid with an optional total over the shown accounts,
 * and keeps it current while accounts and exchange rates change. CreateView reads the preferences,
 * builds the inputs, subscribes to events and lists the accounts that pass the filter, from which
 * RebuildRows makes the rows. Later events reach AccountUpdated, which refills the rows of the
 * account concerned and moves the total by that account's part. Row changes are made inside an
 * open grid update, which repaint closes at a limited pace. RowNodes, ShownAccounts and the
 * counted parts behind the total describe the same rows, so a change to one has to be carried to
 * the others.
 */
#include "KX2CashSummary.h"

#include "Account.h"
#include "AccountModel.h"
#include "CurrencyProcessor.h"
#include "GlobalSelection.h"
#include "KX2CashView.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"

#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace cashsummary {

// Constructing the static object below registers the frame under 7 during static initialization,
// with no call from elsewhere. The factory just constructs the frame; no rows or subscriptions
// exist until CreateView is called.
struct RegisterCashSummary {
    RegisterCashSummary() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKX2CashSummaryFrm); });
    }
} registerCashSummary;

TUserConfigMgr& config() {
    return TUserConfigMgr::GetInstance();
}

QString clientApp(const char* key) {
    return config().GetStrValue(QStringLiteral("CLIENT APP"), QString::fromLatin1(key)).trimmed();
}

// A missing or empty setting counts as on: "" and "1" give true, while "N" and "no" give false.
bool offUnlessN(const char* key) {
    const QString value = clientApp(key);
    return !(value.startsWith(u'N') || value.startsWith(u'n'));
}

QString text(const char* id) {
    return rt::moduleText(QString::fromLatin1(id));
}

// The setting is read at the first call and kept for the life of the process, so the menu group
// and item index cannot disagree after a later change to the configuration.
bool newCategoryStyle() {
    static const bool ncs =
        config().GetBooleanValue(QStringLiteral("CLIENT APP"), QStringLiteral("NewCategoryStyle"));
    return ncs;
}

bool hasId(const TCashColumnSet& columns, int id) {
    return columns.contains(id);
}

// These two codes sit in an account's CurrencyList beside the real currencies but hold sums, so
// the loop that makes currency rows must pass over them.
bool isGroupOrTotal(const QString& code) {
    return code == QLatin1String("GROUP") || code == QLatin1String("TOTAL");
}

// Both keys share the prefix "ALLTOTAL", by which FillRow recognises the total row and its
// equal-currency child.
const QString kAllTotal = QStringLiteral("ALLTOTAL");
const QString kAllTotalEqual = QStringLiteral("ALLTOTAL_EqualNode");

// The order of the account rows: ids compare as ordinal strings, the other way round when the
// summary sorts descending. The sort, the placing of a new account and the search of the shown
// accounts must agree on it, or a binary search misses a row the sort put elsewhere.
struct AccountOrder {
    bool descending = false;
    bool operator()(const QString& a, const QString& b) const {
        const int c = QString::compare(a, b, Qt::CaseSensitive);
        // Descending uses c > 0 rather than the negation of ascending, so equal ids compare false
        // in both directions. std::stable_sort and std::lower_bound need such a strict order.
        return descending ? c > 0 : c < 0;
    }
};

}  // namespace cashsummary

TKX2CashSummaryFrm::TKX2CashSummaryFrm(QWidget* owner) : TKX2CashInfoBaseFrame(owner) {
    setObjectName(QStringLiteral("KX2CashSummaryFrm"));
    // The pacing of repaints reads time through this replaceable function and not from the system
    // directly.
    Clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    lbUser = new QLabel(QStringLiteral("User"), pInput);
    lbUser->setObjectName(QStringLiteral("lbUser"));
    cbUser = new QComboBox(pInput);
    cbUser->setObjectName(QStringLiteral("cbUser"));
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // InitView and SetLayoutData can set the box without starting a reload.
    connect(cbUser, qOverload<int>(&QComboBox::activated), this, [this] { cbUserChange(); });
    connect(&m_timer, &QTimer::timeout, this, [this] { RefreshTick(); });
    CashInfoGrid->OnTitleClick = [this](int col) { TitleClick(col); };
    CashInfoGrid->OnGetNodeAttributes = [this](rt::TTreeGridNode* node, int row, rt::TColor& back,
                                               rt::TColor&) {
        // The total row is looked up again at each call because it can be removed and made anew.
        // When it is the current row it keeps the colour it was given, so the selection stays
        // visible.
        if (node == RowOf(cashsummary::kAllTotal) && row != CashInfoGrid->Row())
            back = TotalRowColor;
    };
    m_caption = QStringLiteral("Cash Summary");
}

// The timer and the subscriptions go first, so no tick or event arrives while rows are being torn
// down. The rows go in the body, while the record that the total row points to still exists.
TKX2CashSummaryFrm::~TKX2CashSummaryFrm() {
    m_timer.stop();
    m_handles.clear();
    m_inUse.ReleaseAll();
    ClearRows();
}

int TKX2CashSummaryFrm::GetFrameGroupIndex() const {
    return cashsummary::newCategoryStyle() ? 3 : 0;
}

int TKX2CashSummaryFrm::GetFrameMenuItemIndex() const {
    return cashsummary::newCategoryStyle() ? 10 : 16;
}

QString TKX2CashSummaryFrm::GetMenuCaption() const {
    return cashsummary::text("Cash Summary");
}

// With no session there is nothing to check the entitlement against, and the frame stays hidden.
bool TKX2CashSummaryFrm::GetIsVisible() const {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return TKx2ApplicationProfile::GetInstance().Mode != 1 && session &&
           session->CheckEntitlement(GetRequireEntitlement());
}

// The new frame starts from the preferences: the filter, sort direction and columns chosen in this
// one are not carried over. It gets no parent widget, so the caller must see to its lifetime.
TFrameKx2Base* TKX2CashSummaryFrm::Clone() {
    auto* frame = new TKX2CashSummaryFrm;
    frame->CreateView();
    return frame;
}

// Works out two column sets: those offered to the user and those shown at first. A configured list
// serves as both; without one, a wide set is offered and a short default is shown.
void TKX2CashSummaryFrm::LoadPreferences() {
    TKX2CashInfoBaseFrame::LoadPreferences();
    int interval = 0;
    // The interval is in milliseconds, as it goes straight to the timer. Missing, non-numeric,
    // zero or negative values all fall back to 1000.
    m_refreshMs =
        rt::TryStrToInt(cashsummary::clientApp("CashSummaryRefreshTime"), interval) && interval > 0
            ? interval
            : 1000;
    RealtimeSort = cashsummary::offUnlessN("CashSummaryRealtimeSort");
    ShowAllTotal = cashsummary::offUnlessN("CashSummaryDisplayTotalRecord");
    TCashColumnSet offered, shown;
    const QStringList keys = rt::splitCommaText(cashsummary::clientApp("CashSummaryColumn"));
    // Configured keys keep their order, while unknown and repeated ones add nothing:
    // "Account,Account" gives one account column.
    for (const QString& key : keys) {
        if (key == QLatin1String("Account") && !cashsummary::hasId(offered, 10))
            offered << CashColumnOf(10);
        // The search does not stop at the first match, so a key that stands in the table with
        // several ids adds a column for each of them.
        for (const auto& entry : CashViewColumnKeys())
            if (entry.first == key && entry.second != 5008 && entry.second != 5009 &&
                !cashsummary::hasId(offered, entry.second))
                offered << CashColumnOf(entry.second);
    }
    // Column 10 names the account and column 23 carries the currency caption, without which the
    // rows could not be told apart. If the configured list lacks them they are appended at the
    // end.
    if (!offered.isEmpty()) {
        if (!cashsummary::hasId(offered, 10))
            offered << CashColumnOf(10);
        if (MultiCurrency && !cashsummary::hasId(offered, 23))
            offered << CashColumnOf(23);
        shown = offered;
    } else {
        offered << CashColumnOf(10);
        // The order of the key table matters here: the entry "Pelmark_MarginLimit" ends the
        // offered set, and entries from there on are left out.
        for (const auto& entry : CashViewColumnKeys()) {
            if (entry.first == QLatin1String("Pelmark_MarginLimit"))
                break;
            if (entry.first != QLatin1String("ZUB_N_MARGINCALL"))
                offered << CashColumnOf(entry.second);
        }
        // The default columns appear in the order of this list, not of the table. An id that was
        // not offered has no position and is skipped.
        for (int id : {10, 23, 104, 185, 155, 186, 156, 607, 991, 990, 5001})
            if (const int at = offered.positionOf(id); at >= 0)
                shown.setColInfo(shown.size(), offered.getColInfo(at));
    }
    AllColumns = offered;
    CurrentColumns = shown;
    VisibleColumns = shown;
}

// Index 0 of the user box means no user filter, and PassesFilter relies on that by testing for an
// index above 0. The member list is read only when a login id is known.
void TKX2CashSummaryFrm::InitView() {
    TKX2CashInfoBaseFrame::InitView();
    cbUser->clear();
    cbUser->addItem(cashsummary::text("ALL"));
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const QString own = session ? session->GetLoginID() : QString();
    if (!own.isEmpty())
        cbUser->addItem(own);
    if (const TUserProfile* profile = own.isEmpty() ? nullptr : TUserProfile::GetInstance())
        for (const QString& line : profile->MemberText.split(u'\n')) {
            const QString user = line.trimmed();
            // MatchFixedString ignores case, as the comparison in PassesFilter does. A login "bob"
            // and a member line "BOB" therefore give a single entry instead of two with the same
            // effect.
            if (!user.isEmpty() && cbUser->findText(user, Qt::MatchFixedString) < 0)
                cbUser->addItem(user);
        }
    cbUser->setCurrentIndex(0);
    UserIndex = 0;
    placeUserInputs();
}

// The shared placement runs first, so that the positions set here are the ones that remain.
void TKX2CashSummaryFrm::placeUserInputs() {
    placeInputs();
    const int h = 21;
    if (MultiCurrency) {
        lbUser->setGeometry(326, 3, 30, h);
        cbUser->setGeometry(358, 3, 120, h);
        btnExport->setGeometry(504, 3, 90, h);
    } else {
        lbEqual->setGeometry(10, 3, 55, h);
        cbEqual->setGeometry(67, 3, 95, h);
        lbUser->setGeometry(168, 3, 30, h);
        cbUser->setGeometry(200, 3, 115, h);
        btnExport->setGeometry(321, 3, 90, h);
    }
}

// The order of the steps matters: the total record must exist before rows point to it, the
// interval must be read before the timer starts, and the user box must be filled before
// PassesFilter reads it.
void TKX2CashSummaryFrm::CreateView() {
    m_allTotal = std::make_unique<TMultiCurrencyData>(QStringLiteral("TOTAL"));
    LoadPreferences();
    InitView();
    m_lastRepaint = Clock();
    m_repaintPending = false;
    m_timer.start(m_refreshMs);
    // The callbacks hold a QPointer, which turns null when the frame is destroyed, and test it
    // before touching the frame.
    QPointer<TKX2CashSummaryFrm> self(this);
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_handles.push_back(hub->ListenChannel(
            kx2cid::ACCTPREFERENCE,
            [self](TObjectRef, TObjectRef) {
                if (!self || !self->MultiCurrency)
                    return;
                const QString shown =
                    cashsummary::config()
                        .GetStrValue(QStringLiteral("Preference"), QStringLiteral("AccountDispCur"))
                        .trimmed();
                // A preference event may concern another setting, so the view is changed only when
                // the display currency really differs from the present one.
                if (shown != self->EqualCurrency) {
                    self->SetEqualCurrency(shown);
                    self->cbEqualChange();
                }
            },
            this));
    m_handles.push_back(TCurrencyProcessor::GetInstance().RegisterRatioCallback(
        this, [self](TCurrencyData* record) {
            if (self && record)
                self->RateChanged(record->Code);
        }));
    if (TAccountModel* model = TAccountModel::GetInstance()) {
        // Accounts are gathered in model order here. Under the real-time sort, rebuildOrder later
        // puts the list into the order of the rows.
        for (int i = 0; i < model->Accounts.Count(); ++i)
            if (PassesFilter(model->Accounts.At(i)))
                ShownAccounts << model->Accounts.At(i)->AccountID;
        // Updates and newly loaded accounts share one handler: updateOne finds out by itself
        // whether the account must be added, refilled or removed.
        const auto onAccount = [self](TObjectRef event, TObjectRef) {
            if (self)
                self->AccountUpdated(event.as<TAccount>());
        };
        m_handles.push_back(model->Listen(onAccount, this));
        m_handles.push_back(
            model->ListenChannel(QStringLiteral(CID_NEWACCOUNTLOADED), onAccount, this));
    }
    renewCaption();
    // While a desktop layout is loading, the rows are left to SetLayoutData, which ends in a full
    // reload; building them here as well would be wasted work.
    if (!TKx2ApplicationProfile::GetInstance().LoadingDesktopLayout)
        RebuildRows();
}

TAccount* TKX2CashSummaryFrm::accountOf(const QString& id) const {
    TAccountModel* model = TAccountModel::GetInstance();
    return model ? model->Accounts.Get(id) : nullptr;
}

// Decides whether an account gets a top row. Ids starting with "Master_" never do. With a user
// chosen, the account must belong to that user, and with a currency filter it must hold a record
// in that currency.
bool TKX2CashSummaryFrm::PassesFilter(const TAccount* account) const {
    if (!account || account->AccountID.isEmpty() ||
        account->AccountID.startsWith(QLatin1String("Master_")))
        return false;
    if (cbUser->currentIndex() > 0 &&
        cbUser->currentText().compare(account->UserID, Qt::CaseInsensitive) != 0)
        return false;
    const QString filter = FilterCode();
    return filter.isEmpty() || const_cast<TAccount*>(account)->CurrencyList.Get(filter);
}

// Keeps at most one update open however many rows change. repaint calls EndUpdate once, so a
// second nested BeginUpdate would leave the grid frozen.
void TKX2CashSummaryFrm::beginRowUpdate() {
    if (CashInfoGrid->UpdateCount() == 0)
        CashInfoGrid->BeginUpdate();
}

// The nodes and the key index are cleared together, since RowNodes would otherwise keep pointers
// to destroyed rows. The filter is then applied afresh to all accounts in the model.
void TKX2CashSummaryFrm::FullReload() {
    beginRowUpdate();
    Root()->Children.clear();
    RowNodes.clear();
    ShownAccounts.clear();
    CashInfoGrid->NodesChanged();
    if (TAccountModel* model = TAccountModel::GetInstance())
        for (int i = 0; i < model->Accounts.Count(); ++i)
            if (PassesFilter(model->Accounts.At(i)))
                ShownAccounts << model->Accounts.At(i)->AccountID;
    RebuildRows();
}

// Sorting comes before rebuildOrder, which takes the account order from the rows. Summing the
// total then resets the count of moves, so the repaint that follows does not sum a second time.
void TKX2CashSummaryFrm::RebuildRows() {
    beginRowUpdate();
    m_widenAll = true;
    for (const QString& id : QStringList(ShownAccounts))
        if (TAccount* account = accountOf(id))
            ShowAccount(account);
    sortTopRows();
    rebuildOrder();
    UpdateAllTotal();
    repaint();
    if (!Root()->Children.empty())
        CashInfoGrid->SetRow(CashInfoGrid->FixedRows());
}

// Makes or refills the rows of one account. Rows are found by key, so a repeated update keeps its
// nodes. The shape depends on the mode: with a currency filter, a top row and one equal-currency
// child; with a single currency, a top row and, if aggregated, the accounts behind it; otherwise a
// top row over the group and currency rows.
void TKX2CashSummaryFrm::ShowAccount(TAccount* account) {
    TAccountModel* model = TAccountModel::GetInstance();
    if (!account || !model)
        return;
    const QString id = account->AccountID;
    const QString equal = EqualCode();
    const QString filter = FilterCode();
    auto fill = [this](TCashRow* row, TAccount* owner, TMultiCurrencyData* record, int kind,
                       const QString& caption) {
        // The record is attached before FillRow so that the row is complete when its texts are
        // made. The caption is written afterwards because it replaces what FillRow put into column
        // 23.
        row->Record = record;
        FillRow(owner, row, kind);
        for (int i = 0; i < CurrentColumns.size() && i < row->Texts.size(); ++i)
            if (CurrentColumns[i].Id == 23)
                row->Texts[i] = caption;
    };
    auto row = [this](TCashRow* parent, const QString& key, bool first) {
        TCashRow* found = RowOf(key);
        return found ? found : AddRow(parent, key, first);
    };

    if (!filter.isEmpty()) {
        TMultiCurrencyData* record = account->CurrencyList.Get(filter);
        TCashRow* top = RowOf(id);
        // An account without a record in the filter currency gets no new row, but a row that
        // already exists is refilled with a null record. With filter USD, A1 gives the row "A1"
        // and below it "A1_EqualNode".
        if (!top && !record)
            return;
        if (!top)
            top = AddRow(nullptr, id, true);
        fill(top, account, record, ckCurrency, filter);
        fill(row(top, id + QStringLiteral("_EqualNode"), false), account, record, ckEqual,
             QStringLiteral("Equal(%1)").arg(equal));
        return;
    }

    // From here on, account may stand for the aggregate while own stays the account that was
    // passed in. Keys are still built from id, so rows keep the visible account's name and not the
    // aggregate's.
    TAccount* own = account;
    const bool aggregated = ShowsAggregated(account);
    if (aggregated)
        if (TAccount* aggregate = model->GetMasterAcctInfo(id, true))
            account = aggregate;
    // This must come before the lookup of the top row, which would otherwise find another
    // account's currency row under the same key and fill it as this account.
    claimAccountKey(id);
    TCashRow* top = row(nullptr, id, true);
    TMultiCurrencyData* total =
        MultiCurrency ? account->CurrencyList.Get(QStringLiteral("TOTAL")) : nullptr;
    fill(top, account, total, MultiCurrency ? ckTotal : ckAccount, MultiCurrency ? equal : id);

    QList<TAccount*> subs;
    if (aggregated && model->MasterSubAccounts)
        if (TRefList<TAccount>* list = model->MasterSubAccounts->Get(id))
            for (int i = 0; i < list->Count(); ++i)
                subs << list->At(i);
    // In single-currency mode the aggregate's children are plain accounts, the account itself
    // first: M1 with sub-account S1 gives "M1_SubAcct_M1" and then "M1_SubAcct_S1".
    if (aggregated && !MultiCurrency) {
        fill(row(top, id + QStringLiteral("_SubAcct_") + own->AccountID, true), own, nullptr,
             ckAccount, own->AccountID);
        for (TAccount* sub : subs)
            fill(row(top, id + QStringLiteral("_SubAcct_") + sub->AccountID, false), sub, nullptr,
                 ckAccount, sub->AccountID);
        return;
    }
    if (!MultiCurrency)
        return;
    TMultiCurrencyData* group = account->CurrencyList.Get(QStringLiteral("GROUP"));
    TCashRow* groupRow = nullptr;
    if (group) {
        groupRow = row(top, id + QStringLiteral("_GROUP"), true);
        fill(groupRow, account, group, ckGroup, cashsummary::text("Group") + QStringLiteral("(%1)").arg(equal));
    }
    // Lists what the account and its sub-accounts hold in one currency, leaving out those without
    // a record. The parent's key is part of the child's, so S1 can stand below the group row and
    // below several currency rows without a clash.
    auto shares = [&](TCashRow* parent, const QString& code, int kind) {
        const QString prefix = parent->Key + QStringLiteral("_SubAcct_");
        if (TMultiCurrencyData* mine = own->CurrencyList.Get(code))
            fill(row(parent, prefix + own->AccountID, true), own, mine, kind, own->AccountID);
        for (TAccount* sub : subs)
            if (TMultiCurrencyData* theirs = sub->CurrencyList.Get(code))
                fill(row(parent, prefix + sub->AccountID, false), sub, theirs, kind,
                     sub->AccountID);
    };
    if (aggregated && groupRow)
        shares(groupRow, QStringLiteral("GROUP"), ckGroup);
    // A plain account with no GROUP record ends here with its top row alone.
    if (!aggregated && !group)
        return;
    for (int i = 0; i < account->CurrencyList.Count(); ++i) {
        TMultiCurrencyData* record = account->CurrencyList.At(i);
        if (cashsummary::isGroupOrTotal(record->Currency))
            continue;
        // In an aggregate, converted currencies get no row of their own; the shares below the
        // group row stand for them.
        if (aggregated && !record->Unconverted)
            continue;
        // Unconverted currencies are not part of the group and hang directly below the account.
        // The others go below the group row, or below the account if there is none.
        TCashRow* parent = record->Unconverted || !groupRow ? top : groupRow;
        TCashRow* currencyRow = row(parent, CurrencyRowKey(id, id, record->Currency), false);
        fill(currencyRow, account, record, ckCurrency, record->Currency);
        if (aggregated)
            shares(currencyRow, record->Currency, ckCurrency);
    }
}

// An account's key may be held by another account's currency row made before the account was
// known (A1's yuan row "A1_CNY" before the twin A1_CNY came): that row goes, and its account's
// rows are made again, the currency row under its suffixed key.
void TKX2CashSummaryFrm::claimAccountKey(const QString& id) {
    TCashRow* held = RowOf(id);
    // A row at the top level is the account's own, so there is nothing to claim.
    if (!held || held->Parent == Root())
        return;
    // The owner's id is copied out before removeRow, which destroys the row it is read through.
    const QString owner = held->Record ? held->Record->AccountID : QString();
    removeRow(held);
    if (TAccount* account = owner.isEmpty() || owner == id ? nullptr : accountOf(owner))
        ShowAccount(account);
}

// Corrects the texts made by the base class. The account column is filled in top rows alone, with
// the key or the word for the total, so that child rows do not repeat it. Four further columns are
// emptied from the second level below the top row on.
void TKX2CashSummaryFrm::FillRow(TAccount* account, TCashRow* row, int kind) {
    TKX2CashInfoBaseFrame::FillRow(account, row, kind);
    const int level = row->Level();
    const bool allTotal = kind == ckAllTotal || kind == ckAllFiltered ||
                          row->Key.startsWith(cashsummary::kAllTotal);
    for (int i = 0; i < CurrentColumns.size() && i < row->Texts.size(); ++i) {
        const int id = CurrentColumns[i].Id;
        if (id == 10)
            row->Texts[i] = level > 0 ? QString()
                            : allTotal ? rt::moduleText(QStringLiteral("Total"))
                                       : row->Key;
        else if ((id == 604 || id == 606 || id == 996 || id == 5007) && level > 1)
            row->Texts[i].clear();
    }
}

// Finds what a shown account adds to the total. In single-currency mode this is the account
// itself, with record left null. In multi-currency mode it is the TOTAL record, or the one in the
// filter currency, taken from the aggregate where one is shown; without such a record the result
// is false and the account adds nothing.
bool TKX2CashSummaryFrm::totalPartOf(const QString& id, TAccount*& account,
                                     const TMultiCurrencyData*& record) const {
    account = accountOf(id);
    record = nullptr;
    if (!account)
        return false;
    if (!MultiCurrency)
        return true;
    if (ShowsAggregated(account))
        if (TAccountModel* model = TAccountModel::GetInstance())
            if (TAccount* aggregate = model->GetMasterAcctInfo(id, false))
                account = aggregate;
    const QString filter = FilterCode();
    record = account->CurrencyList.Get(filter.isEmpty() ? QStringLiteral("TOTAL") : filter);
    return record != nullptr;
}

// Sums the total from scratch and renews the stored parts from which CountAccount continues. With
// the total switched off or no account shown, the row goes and no parts stay behind.
void TKX2CashSummaryFrm::UpdateAllTotal() {
    m_counted.clear();
    if (!ShowAllTotal || ShownAccounts.isEmpty()) {
        if (TCashRow* row = RowOf(cashsummary::kAllTotal))
            removeRow(row);
        return;
    }
    // Each account's part worked out once: kept for its later moves and summed, in the
    // order the accounts are shown.
    QList<TCashTotalsPart> parts;
    for (const QString& id : ShownAccounts) {
        TAccount* account = nullptr;
        const TMultiCurrencyData* record = nullptr;
        if (!totalPartOf(id, account, record))
            continue;
        parts.append(CashTotalsPartOf(account, record));
        m_counted.insert(id, parts.back());
    }
    const QString filter = FilterCode();
    m_allTotal->Currency = filter.isEmpty() ? QStringLiteral("TOTAL") : filter;
    SumCashTotals(*m_allTotal, parts);
    m_totalMoves = 0;
    fillTotalRows();
}

// Moves the total by one account instead of summing all. If A1 was counted with 100 in a total of
// 300 and now stands at 130, the result is 300 - 100 + 130 = 330; if A1 is no longer shown, it is
// 200. ShownAccounts must be up to date first, so the call follows updateOne.
void TKX2CashSummaryFrm::CountAccount(const QString& id) {
    TCashRow* totalRow = RowOf(cashsummary::kAllTotal);
    // With no total row to move, or fewer than two accounts, a full sum is taken instead; this
    // also creates or removes the row as needed.
    if (!ShowAllTotal || !totalRow || ShownAccounts.size() < 2) {
        UpdateAllTotal();
        return;
    }
    // The account's part as last counted comes out, its part as it stands goes in.
    if (auto it = m_counted.find(id); it != m_counted.end()) {
        // The stored part is subtracted because the account already holds its new figures, and the
        // old ones could not be worked out from it.
        AddCashTotalsPart(*m_allTotal, it.value(), -1);
        m_counted.erase(it);
    }
    TAccount* account = nullptr;
    const TMultiCurrencyData* record = nullptr;
    if (isShown(id) && totalPartOf(id, account, record)) {
        const TCashTotalsPart part = CashTotalsPartOf(account, record);
        AddCashTotalsPart(*m_allTotal, part, 1);
        m_counted.insert(id, part);
    }
    // Tells repaint that the total was moved in steps and has to be summed again.
    ++m_totalMoves;
    fillTotalRows();
}

void TKX2CashSummaryFrm::fillTotalRows() {
    const QString filter = FilterCode();
    TCashRow* totalRow = RowOf(cashsummary::kAllTotal);
    if (!totalRow) {
        totalRow = AddRow(nullptr, cashsummary::kAllTotal, false);
        totalRow->Record = m_allTotal.get();
    }
    totalRow->Record = m_allTotal.get();
    const QString caption = !MultiCurrency ? QString() : filter.isEmpty() ? EqualCode() : filter;
    FillRow(nullptr, totalRow, filter.isEmpty() ? ckAllTotal : ckAllFiltered);
    for (int i = 0; i < CurrentColumns.size() && i < totalRow->Texts.size(); ++i)
        if (CurrentColumns[i].Id == 23)
            totalRow->Texts[i] = caption;
    // Under a currency filter the total gets a child row for the equal currency. Both rows point
    // to the same summed record and differ in the kind given to FillRow.
    if (!filter.isEmpty()) {
        TCashRow* equal = RowOf(cashsummary::kAllTotalEqual);
        if (!equal)
            equal = AddRow(totalRow, cashsummary::kAllTotalEqual, false);
        equal->Record = m_allTotal.get();
        FillRow(nullptr, equal, ckEqual);
        for (int i = 0; i < CurrentColumns.size() && i < equal->Texts.size(); ++i)
            if (CurrentColumns[i].Id == 23)
                equal->Texts[i] = QStringLiteral("Equal(%1)").arg(EqualCode());
    }
}

// Removes a row with everything below it. The pointer passed in is invalid afterwards.
void TKX2CashSummaryFrm::removeRow(TCashRow* row) {
    std::function<void(TCashRow*)> forget = [&](TCashRow* r) {
        RowNodes.remove(r->Key);
        for (auto& child : r->Children)
            forget(child.get());
    };
    // The keys of the whole subtree leave the index first, since erasing the row from its parent's
    // list destroys it and its children.
    forget(row);
    auto& list = row->Parent->Children;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [row](const std::unique_ptr<TCashRow>& r) { return r.get() == row; }),
               list.end());
    CashInfoGrid->NodesChanged();
}

void TKX2CashSummaryFrm::sortTopRows() {
    auto& rows = Root()->Children;
    const cashsummary::AccountOrder before{Descending};
    // The all-accounts row stays last.
    std::stable_sort(rows.begin(), rows.end(),
                     [before](const std::unique_ptr<TCashRow>& a, const std::unique_ptr<TCashRow>& b) {
                         const bool aTotal = a->Key == cashsummary::kAllTotal;
                         const bool bTotal = b->Key == cashsummary::kAllTotal;
                         // Keeps the total behind all accounts in both directions: descending
                         // gives A2, A1, total. Comparing the total with itself yields false, as a
                         // strict order requires.
                         if (aTotal || bTotal)
                             return !aTotal && bTotal;
                         return before(a->Key, b->Key);
                     });
    CashInfoGrid->NodesChanged();
}

// Takes the order of ShownAccounts from the top rows, so it has to run after sortTopRows. Without
// the real-time sort the list keeps its own order and isShown searches it from end to end.
void TKX2CashSummaryFrm::rebuildOrder() {
    if (!RealtimeSort)
        return;
    const QSet<QString> shown(ShownAccounts.cbegin(), ShownAccounts.cend());
    QStringList order;
    QSet<QString> placed;
    for (const auto& row : Root()->Children)
        if (row->Key != cashsummary::kAllTotal && shown.contains(row->Key)) {
            order << row->Key;
            placed.insert(row->Key);
        }
    // Accounts that have no top row follow behind the others, so that none is lost from the list.
    for (const QString& id : ShownAccounts)
        if (!placed.contains(id))
            order << id;
    ShownAccounts = order;
    if (TCashRow* total = RowOf(cashsummary::kAllTotal))
        MoveToEnd(total);
}

void TKX2CashSummaryFrm::placeNewAccount(const QString& id) {
    // Binary search in the shown order; the new row goes before the row of the account that
    // now follows it, or behind the last account's row.
    const auto at = std::lower_bound(ShownAccounts.begin(), ShownAccounts.end(), id,
                                     cashsummary::AccountOrder{Descending});
    // With A1 and A3 shown, A2 gets index 1 and goes before A3's row. A4 gets index 2 with no
    // account after it, so its row goes before the total, or to the end if there is no total row.
    const int index = int(at - ShownAccounts.begin());
    ShownAccounts.insert(index, id);
    TCashRow* row = RowOf(id);
    if (!row)
        return;
    auto& rows = Root()->Children;
    auto self = std::find_if(rows.begin(), rows.end(),
                             [row](const std::unique_ptr<TCashRow>& r) { return r.get() == row; });
    // The row is moved out before its slot is erased, so the node survives and the pointer in
    // RowNodes stays valid. Erasing shifts the rows behind it, which is why the target is looked
    // for afterwards.
    std::unique_ptr<TCashRow> taken = std::move(*self);
    rows.erase(self);
    const QString next = index + 1 < ShownAccounts.size() ? ShownAccounts[index + 1] : QString();
    const auto follows = [&](const std::unique_ptr<TCashRow>& r) {
        return next.isEmpty() ? r->Key == cashsummary::kAllTotal : r->Key == next;
    };
    // The top rows stand in the shown order: the follower is at the new account's place,
    // unless some other row stands between.
    auto target = index < int(rows.size()) && follows(rows[size_t(index)])
                      ? rows.begin() + index
                      : std::find_if(rows.begin(), rows.end(), follows);
    rows.insert(target, std::move(taken));
    CashInfoGrid->NodesChanged();
}

bool TKX2CashSummaryFrm::isShown(const QString& id) const {
    if (!RealtimeSort)
        return ShownAccounts.contains(id);
    // Under the real-time sort the shown accounts stay in order: a binary search.
    const auto at = std::lower_bound(ShownAccounts.cbegin(), ShownAccounts.cend(), id,
                                     cashsummary::AccountOrder{Descending});
    // lower_bound gives the first id that does not come before the one sought, so equality must
    // still be tested: looking for A2 among A1 and A3 ends at A3.
    return at != ShownAccounts.cend() && *at == id;
}

void TKX2CashSummaryFrm::removeAccount(const QString& id) {
    ShownAccounts.removeAll(id);
    if (TCashRow* row = RowOf(id))
        removeRow(row);
}

// Brings the rows of one account in line with the filter and returns true if the account is shown
// now or was until now, that is, if the total has to be counted again. False means that neither
// rows nor list were touched.
bool TKX2CashSummaryFrm::updateOne(TAccount* account) {
    const QString id = account->AccountID;
    if (PassesFilter(account)) {
        beginRowUpdate();
        // The rows are made before the account is placed, because placeNewAccount moves an
        // existing top row to its sorted position.
        ShowAccount(account);
        if (!isShown(id)) {
            if (RealtimeSort)
                placeNewAccount(id);
            else
                // Counted in the all-accounts total at once; its rows stay where they came
                // until the next reload sorts them.
                ShownAccounts << id;
        }
        return true;
    }
    // The account was shown but no longer passes, for example because its user changed, so it
    // leaves both the list and the grid.
    if (isShown(id)) {
        beginRowUpdate();
        removeAccount(id);
        return true;
    }
    return false;
}

// Entry point for account events and rate changes. A change in a sub-account also alters its
// master's aggregated figures, so the master is refreshed and counted as well.
void TKX2CashSummaryFrm::AccountUpdated(TAccount* account) {
    if (!account)
        return;
    if (Aggregated && IsAggregateSub(account))
        if (TAccountModel* model = TAccountModel::GetInstance())
            if (TAccount* master = model->Accounts.Get(account->MasterAccount)) {
                // The aggregate is brought up to date before updateOne fills the master's rows
                // from it.
                model->GetMasterAcctInfo(master->AccountID, true);
                if (updateOne(master))
                    CountAccount(master->AccountID);
            }
    if (!account->AccountID.startsWith(QLatin1String("Master_")) && updateOne(account))
        CountAccount(account->AccountID);
    // Remembers whose rows may need wider columns at the next paint. Ids without a row do no harm,
    // as repaint skips them.
    m_painted.insert(account->AccountID);
    if (Aggregated && IsAggregateSub(account))
        m_painted.insert(account->MasterAccount);
    // Limits the pace of painting. With 1000 ms and the last paint at 0, an event at 1500 paints
    // at once, while one at 1800 is just 300 ms after that and waits for the timer.
    if (Clock() - m_lastRepaint > m_refreshMs)
        repaint();
    else
        m_repaintPending = true;
}

// Shows all changes gathered since the last paint. With no open update nothing has changed, and
// the call does nothing.
void TKX2CashSummaryFrm::repaint() {
    if (CashInfoGrid->UpdateCount() == 0)
        return;
    // The total moved account by account since the last paint: summed again once, so no
    // rounding of the many steps stays in it.
    if (m_totalMoves > 0)
        UpdateAllTotal();
    // Closes the single update that beginRowUpdate opened. The total is settled before this point,
    // so the grid does not draw an intermediate sum.
    CashInfoGrid->EndUpdate();
    // After a rebuild every row is measured; otherwise only the rows of the accounts that
    // moved since the last paint, and the total.
    if (m_widenAll) {
        CashInfoGrid->WidenColsToTexts();
    } else {
        QList<const rt::TTreeGridNode*> nodes;
        std::function<void(const TCashRow*)> collect = [&](const TCashRow* row) {
            nodes << row;
            for (const auto& child : row->Children)
                collect(child.get());
        };
        // The total can change with any account, so its rows are measured too.
        m_painted.insert(cashsummary::kAllTotal);
        for (const QString& key : std::as_const(m_painted))
            if (const TCashRow* row = RowOf(key))
                collect(row);
        CashInfoGrid->WidenColsToTextsOf(nodes);
    }
    m_widenAll = false;
    m_painted.clear();
    m_lastRepaint = Clock();
    ++RepaintCount;
}

// The flag may still be set after an event has painted directly; repaint then finds no open update
// and returns.
void TKX2CashSummaryFrm::RefreshTick() {
    if (!m_repaintPending)
        return;
    m_repaintPending = false;
    repaint();
}

// Recalculates the totals of accounts that hold the changed currency before AccountUpdated reads
// them. The other accounts are refreshed without recalculation, and "Master_" ids are skipped
// because they have no rows.
void TKX2CashSummaryFrm::RateChanged(const QString& code) {
    TAccountModel* model = TAccountModel::GetInstance();
    if (!model)
        return;
    for (int i = 0; i < model->Accounts.Count(); ++i) {
        TAccount* account = model->Accounts.At(i);
        if (account->AccountID.startsWith(QLatin1String("Master_")))
            continue;
        if (ShowsAggregated(account) && account->RoleType == 10)
            model->CalcNCOMAcctTotalInfo(account->AccountID);
        if (account->CurrencyList.Get(code))
            model->UpdateAccountTotalInfo(account->AccountID);
        AccountUpdated(account);
    }
}

// Of all the columns, only the account column sorts. Under the real-time sort, rebuildOrder has to
// follow at once, because the binary searches already use the new direction.
void TKX2CashSummaryFrm::TitleClick(int col) {
    if (col < 0 || col >= CurrentColumns.size() || CurrentColumns[col].Id != 10)
        return;
    Descending = !Descending;
    beginRowUpdate();
    sortTopRows();
    rebuildOrder();
    repaint();
}

void TKX2CashSummaryFrm::cbUserChange() {
    // Choosing the same user again would rebuild the same rows, so it is ignored.
    if (cbUser->currentIndex() == UserIndex)
        return;
    UserIndex = cbUser->currentIndex();
    FullReload();
}

QList<TAccount*> TKX2CashSummaryFrm::aggregateMasters() const {
    QList<TAccount*> masters;
    if (TAccountModel* model = TAccountModel::GetInstance())
        for (int i = 0; i < model->Accounts.Count(); ++i)
            if (IsAggregateMaster(model->Accounts.At(i)))
                masters << model->Accounts.At(i);
    return masters;
}

// Holds the aggregate masters while aggregation is on and releases them when it goes off; the
// destructor releases what is still held. The full reload comes last, when the filter already has
// its final state.
void TKX2CashSummaryFrm::AggregatedChanged() {
    for (TAccount* master : aggregateMasters()) {
        if (Aggregated)
            m_inUse.Hold(4004, master->AccountID);
        else
            m_inUse.Release(4004, master->AccountID);
    }
    // The aggregated rows are whole accounts: no currency filter meanwhile.
    if (Aggregated) {
        cbCurrency->setCurrentIndex(0);
        CurrencyIndex = 0;
    }
    cbCurrency->setEnabled(!Aggregated);
    renewCaption();
    FullReload();
}

// The suffix needs both the permission and the switch; the untranslated result is "Cash Summary -
// Aggregated".
QString TKX2CashSummaryFrm::GetTitleCaption() const {
    QString caption = cashsummary::text("Cash Summary");
    if (AggregationAllowed && Aggregated)
        caption += QStringLiteral(" - ") + cashsummary::text("Aggregated");
    return caption;
}

void TKX2CashSummaryFrm::renewCaption() {
    const QString caption = GetTitleCaption();
    m_caption = caption;
    setWindowTitle(caption);
    if (OnCaptionChange)
        OnCaptionChange(this, caption);
}

void TKX2CashSummaryFrm::ColorsChanged() {
    TKX2CashInfoBaseFrame::ColorsChanged();
    applyFontColor(lbUser, LabelFontColor);
}

// Saves the choices as text and not as index, since the contents of the boxes can differ when the
// layout is restored. The names must match those read in SetLayoutData.
QByteArray TKX2CashSummaryFrm::GetLayoutData() {
    rt::TStringList pairs;
    pairs.SetValue(QStringLiteral("sCurrency"), cbCurrency->currentText());
    pairs.SetValue(QStringLiteral("eCurrency"), cbEqual->currentText());
    pairs.SetValue(QStringLiteral("User"), cbUser->currentText());
    WriteFonts(pairs);
    WriteColumns(pairs);
    pairs.SetValue(QStringLiteral("IsShownInput"), InputShown() ? QStringLiteral("1") : QStringLiteral("0"));
    return GetBytes(pairs.CommaText());
}

// Restores a saved layout. Columns, filter and user are all set before the one full reload at the
// end, so the rows are built once and with the final choices.
void TKX2CashSummaryFrm::SetLayoutData(const QByteArray& data) {
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    ReadFonts(pairs);
    if (std::optional<TCashColumnSet> read = ReadColumns(pairs)) {
        TCashColumnSet& restored = *read;
        // A saved set may lack the columns that tell the rows apart, so they are added as in
        // LoadPreferences.
        if (!cashsummary::hasId(restored, 10))
            restored << CashColumnOf(10);
        if (MultiCurrency && !cashsummary::hasId(restored, 23))
            restored << CashColumnOf(23);
        ShowColumns(restored);
    }
    // A saved text that the box does not offer leaves the current choice in place. CurrencyIndex
    // is set with the box so that the two agree.
    const int filter = cbCurrency->findText(pairs.Values(QStringLiteral("sCurrency")));
    if (filter >= 0) {
        cbCurrency->setCurrentIndex(filter);
        CurrencyIndex = filter;
    }
    SetEqualCurrency(pairs.Values(QStringLiteral("eCurrency")));
    EqualIndex = cbEqual->currentIndex();
    const int user = cbUser->findText(pairs.Values(QStringLiteral("User")));
    if (user >= 0) {
        cbUser->setCurrentIndex(user);
        UserIndex = user;
    }
    FullReload();
    // A layout without this entry leaves the input area as it is; otherwise "1" shows it and other
    // values hide it.
    if (pairs.IndexOfName(QStringLiteral("IsShownInput")) >= 0)
        SetInputShown(pairs.Values(QStringLiteral("IsShownInput")).trimmed() == QLatin1String("1"));
}
