/*
 * Shows one account's cash as a tree of rows and keeps it in step with account updates, rate moves
 * and the global selection. CreateView loads the preferences, builds the view and then subscribes
 * to those events. ShowAccount finds or adds rows by string keys made from the account id and the
 * currency, so it can run again and again over the same tree. AccountUpdated refills the rows at
 * once but leaves the grid locked until repaint, which runs straight away or on a later timer
 * tick. Another account, currency mode or aggregation setting goes through Reload, which drops the
 * rows and builds them anew.
 */
#include "KX2CashView.h"

#include "Account.h"
#include "AccountModel.h"
#include "CurrencyProcessor.h"
#include "CustomColumnForm.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "UserConfigMgr.h"
#include "iAccountModel.h"

#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QComboBox>
#include <QDateTime>
#include <QPointer>

namespace cashview {

// The static object below runs this constructor during static initialization, which puts the frame
// in the registry. The factory hands out a frame on which CreateView has not run yet, unlike
// Clone.
struct RegisterCashView {
    RegisterCashView() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKX2CashViewFrm); });
    }
} registerCashView;

TUserConfigMgr& config() {
    return TUserConfigMgr::GetInstance();
}

QString clientApp(const char* key) {
    return config().GetStrValue(QStringLiteral("CLIENT APP"), QString::fromLatin1(key)).trimmed();
}

// A fixed word of a caption in the session's language: the window translates whole
// titles only, and these titles also name the account.
QString text(const char* id) {
    return rt::moduleText(QString::fromLatin1(id));
}

// The setting is read once, on the first call, and kept for the life of the process. The group
// index and the menu index therefore agree with each other even if the configuration changes
// later.
bool newCategoryStyle() {
    static const bool ncs =
        config().GetBooleanValue(QStringLiteral("CLIENT APP"), QStringLiteral("NewCategoryStyle"));
    return ncs;
}

// The keys of CashViewColumn and the column ids they give.
const QVector<QPair<QString, int>>& columnKeys() {
    // Order matters here: when no column is configured, LoadPreferences offers these in sequence
    // and stops at Pelmark_MarginLimit. A key placed after that one is offered only when
    // CashViewColumn names it.
    static const QVector<QPair<QString, int>> keys = {
        {QStringLiteral("Currency"), 23},
        {QStringLiteral("Ratio"), 104},
        {QStringLiteral("Initial_Trading_Limit"), 185},
        {QStringLiteral("Unrealized_Trading_Limit"), 155},
        {QStringLiteral("Internet_ITL"), 467},
        {QStringLiteral("Internet_UTL"), 468},
        {QStringLiteral("Initial_Cash_Balance"), 186},
        {QStringLiteral("Unrealized_Cash_Balance"), 156},
        {QStringLiteral("P/L"), 607},
        {QStringLiteral("Total_Buy"), 991},
        {QStringLiteral("Total_Sell"), 990},
        {QStringLiteral("Net_Buy/Sell"), 5001},
        {QStringLiteral("Total_Transaction"), 5002},
        {QStringLiteral("Market_Value"), 998},
        {QStringLiteral("Margin_Value"), 997},
        {QStringLiteral("Total_Asset"), 5003},
        {QStringLiteral("Charge"), 5004},
        {QStringLiteral("Margin_Limit"), 5005},
        {QStringLiteral("Credit_Limit"), 1205},
        {QStringLiteral("Initial_Margin"), 604},
        {QStringLiteral("Maintenance_Margin"), 606},
        {QStringLiteral("MARGINCALL"), 996},
        {QStringLiteral("ZUB_N_MARGINCALL"), 5007},
        {QStringLiteral("Today_In/Out"), 6001},
        {QStringLiteral("Interest"), 1120},
        {QStringLiteral("Pelmark_MarginLimit"), 5008},
        {QStringLiteral("Pelmark_CreditLimit"), 5009},
    };
    return keys;
}

bool hasId(const TCashColumnSet& columns, int id) {
    return columns.contains(id);
}

// GROUP and TOTAL sit in an account's CurrencyList beside the real currencies. The loops over that
// list skip them because ShowAccount gives them rows of their own.
bool isGroupOrTotal(const QString& code) {
    return code == QLatin1String("GROUP") || code == QLatin1String("TOTAL");
}

}  // namespace cashview

const QVector<QPair<QString, int>>& CashViewColumnKeys() {
    return cashview::columnKeys();
}

TKX2CashViewFrm::TKX2CashViewFrm(QWidget* owner) : TKX2CashInfoBaseFrame(owner) {
    setObjectName(QStringLiteral("KX2CashViewFrm"));
    Clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    connect(&m_timer, &QTimer::timeout, this, [this] { RefreshTick(); });
}

// A QPointer turns null only in the QObject destructor, after this class's own members are gone.
// The check inside the callbacks does not cover that gap, so the timer and the handles are let go
// here first.
TKX2CashViewFrm::~TKX2CashViewFrm() {
    m_timer.stop();
    m_handles.clear();
    m_inUse.ReleaseAll();
}

int TKX2CashViewFrm::GetFrameGroupIndex() const {
    return cashview::newCategoryStyle() ? 3 : 0;
}

int TKX2CashViewFrm::GetFrameMenuItemIndex() const {
    return cashview::newCategoryStyle() ? 11 : 17;
}

QString TKX2CashViewFrm::GetMenuCaption() const {
    return cashview::text("Cash View");
}

bool TKX2CashViewFrm::GetIsVisible() const {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(GetRequireEntitlement());
}

// Nothing is copied from this frame: the new one reads the preferences and takes its account from
// the global selection, as any fresh view does.
TFrameKx2Base* TKX2CashViewFrm::Clone() {
    auto* frame = new TKX2CashViewFrm;
    frame->CreateView();
    return frame;
}

void TKX2CashViewFrm::LoadPreferences() {
    TKX2CashInfoBaseFrame::LoadPreferences();
    int interval = 0;
    // Text that is no number, zero and negative values all fall back to 1000 milliseconds, so the
    // timer and the throttle get a positive interval. "250" gives 250, while "0" gives 1000.
    m_refreshMs =
        rt::TryStrToInt(cashview::clientApp("CashViewRefreshTime"), interval) && interval > 0
            ? interval
            : 1000;
    const QStringList keys = rt::splitCommaText(cashview::clientApp("CashViewColumn"));
    TCashColumnSet offered, shown;
    // Columns keep the order of the configured list; unknown keys are ignored and a repeated key
    // counts once. "Ratio,Ratio,Foo" yields column 104, and then 23 is added at the end because
    // the currency column must be on offer.
    for (const QString& key : keys)
        for (const auto& entry : cashview::columnKeys())
            if (entry.first == key && !cashview::hasId(offered, entry.second))
                offered << CashColumnOf(entry.second);
    if (!offered.isEmpty()) {
        if (!cashview::hasId(offered, 23))
            offered << CashColumnOf(23);
        shown = offered;
    } else {
        // With no usable key configured, 24 of the 27 columns are offered: the two Pelmark ones
        // and ZUB_N_MARGINCALL are left out. The ten ids listed below are shown at first and the
        // rest can still be chosen.
        for (const auto& entry : cashview::columnKeys()) {
            if (entry.first == QLatin1String("Pelmark_MarginLimit"))
                break;
            if (entry.first != QLatin1String("ZUB_N_MARGINCALL"))
                offered << CashColumnOf(entry.second);
        }
        for (int id : {23, 104, 185, 155, 186, 156, 607, 991, 990, 5001})
            if (const int at = offered.positionOf(id); at >= 0)
                shown.setColInfo(shown.size(), offered.getColInfo(at));
    }
    AllColumns = offered;
    CurrentColumns = shown;
    VisibleColumns = shown;
}

// Preferences come first because the timer below starts with the interval they set. The clock is
// read before any event can arrive, so the first update is measured from the creation of the view.
void TKX2CashViewFrm::CreateView() {
    LoadPreferences();
    InitView();
    m_lastRepaint = Clock();
    m_repaintPending = false;
    m_timer.start(m_refreshMs);
    QPointer<TKX2CashViewFrm> self(this);
    if (TAccountModel* model = TAccountModel::GetInstance()) {
        m_handles.push_back(model->Listen(
            [self](TObjectRef event, TObjectRef) {
                if (self)
                    self->AccountUpdated(event.as<TAccount>());
            },
            this));
        m_handles.push_back(model->ListenChannel(
            QStringLiteral(CID_MULTICURRENCYINFORECEIVED),
            [self](TObjectRef, TObjectRef) {
                if (self)
                    self->CurrenciesChanged();
            },
            this));
        m_handles.push_back(model->ListenChannel(
            QStringLiteral(CID_CUSTOMQUERYEND),
            [self](TObjectRef event, TObjectRef) {
                if (self)
                    self->AccountNameChanged(event.as<TAccount>());
            },
            this));
    }
    m_handles.push_back(TCurrencyProcessor::GetInstance().RegisterRatioCallback(
        this, [self](TCurrencyData* record) {
            if (self && record)
                self->RateChanged(record->Code);
        }));
    // The follow flag is tested when the event arrives, not when the listener is added, so
    // switching it on or off needs no new subscription.
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"),
        [self](TObjectRef event, TObjectRef) {
            const TAttrObject* values = event.as<TAttrObject>();
            if (self && values && self->m_followSelection)
                self->GlobalAccountChanged(values->getValue(10));
        },
        this));
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(
            kx2cid::ACCTENCODINGUPDATE,
            [self](TObjectRef event, TObjectRef) {
                if (self)
                    self->AccountNameChanged(event.as<TAccount>());
            },
            this));
        m_handles.push_back(hub->ListenChannel(
            kx2cid::ACCTPREFERENCE,
            [self](TObjectRef, TObjectRef) {
                if (!self || !self->MultiCurrency)
                    return;
                // Acts only when the preferred currency differs from the one in use; a notice
                // about some other preference costs no change of the equal currency.
                const QString shown =
                    cashview::config()
                        .GetStrValue(QStringLiteral("Preference"), QStringLiteral("AccountDispCur"))
                        .trimmed();
                if (shown != self->EqualCurrency) {
                    self->SetEqualCurrency(shown);
                    self->cbEqualChange();
                }
            },
            this));
    }
    // The account may not be loaded yet, in which case the name stays empty and AccountUpdated
    // fills it in later.
    m_accountId = TGlobalSelection::GetInstance().getValue(10);
    if (TAccount* account = shownAccount())
        m_displayName = account->DisplayAcctName;
    m_inUse.Hold(10, m_accountId);
    renewCaption();
    // While a desktop layout is loading, the rows are left to SetLayoutData, which reloads once
    // the stored account, columns and currencies are in place.
    if (!TKx2ApplicationProfile::GetInstance().LoadingDesktopLayout)
        Reload();
    updateAggregatedMenu();
}

// Null is an ordinary answer, given when there is no model or no account id, so callers test the
// result before using it.
TAccount* TKX2CashViewFrm::shownAccount() const {
    TAccountModel* model = TAccountModel::GetInstance();
    return model && !m_accountId.isEmpty() ? model->Accounts.Get(m_accountId) : nullptr;
}

// Keeps the lock at one level however many updates arrive before a repaint. A second BeginUpdate
// would need a second EndUpdate, and repaint and Reload each call just one.
void TKX2CashViewFrm::beginRowUpdate() {
    if (CashInfoGrid->UpdateCount() == 0)
        CashInfoGrid->BeginUpdate();
}

void TKX2CashViewFrm::Reload() {
    beginRowUpdate();
    // The tree and the key lookup are emptied together. A key left in RowNodes would still lead to
    // a row that no longer exists, and ShowAccount would try to refill it.
    Root()->Children.clear();
    RowNodes.clear();
    CashInfoGrid->NodesChanged();
    // A desktop restored before any account is selected keeps the account it stored.
    const QString selected =
        m_followSelection ? TGlobalSelection::GetInstance().getValue(10) : QString();
    if (!selected.isEmpty() && selected != m_accountId) {
        m_inUse.Release(10, m_accountId);
        m_accountId = selected;
    }
    m_inUse.Hold(10, m_accountId);
    if (TAccount* account = shownAccount())
        ShowAccount(account);
    // Widened to the texts, never narrowed: no amount is cut when the figures grow.
    CashInfoGrid->EndUpdate();
    CashInfoGrid->WidenColsToTexts();
    // A reload counts as a repaint: the interval starts again and a waiting repaint is dropped,
    // since the new rows are already on screen.
    m_lastRepaint = Clock();
    m_repaintPending = false;
    ++RepaintCount;
    if (!Root()->Children.empty())
        CashInfoGrid->SetRow(CashInfoGrid->FixedRows());
}

// The base class fills the texts first, then cells whose figure does not belong on this kind of
// row are cleared. The row's Record and its place in the tree must be set before the call, because
// both decide what is cleared.
void TKX2CashViewFrm::FillRow(TAccount* account, TCashRow* row, int kind) {
    TKX2CashInfoBaseFrame::FillRow(account, row, kind);
    const int level = row->Level();
    const TMultiCurrencyData* record = row->Record;
    const bool aggregated = ShowsAggregated(shownAccount());
    for (int i = 0; i < CurrentColumns.size(); ++i) {
        const int id = CurrentColumns[i].Id;
        bool blank = false;
        switch (id) {
            case 10:
            case 604:
            case 606:
            case 996:
            case 5007:
                blank = level > 0;
                break;
            case 1205:
            // On a top row these limits stay for the TOTAL record, or when there is no record,
            // unless the account is shown aggregated. Below a top row they stay on GROUP records
            // in aggregated mode. So an aggregated group row is blank while the member accounts
            // beneath it carry their own limits.
            case 5008:
                if (level == 0)
                    blank = record && (record->Currency != QLatin1String("TOTAL") || aggregated);
                else
                    blank = !(level == 1 && record && record->Currency == QLatin1String("GROUP") &&
                              Aggregated);
                break;
            case 5009:
                // The counterpart of the case above: the figure belongs to single currencies and
                // the total, not to the group. In aggregated multi-currency mode it is cleared on
                // top rows and sub-rows alike.
                if (level == 0)
                    blank = record && (record->Currency == QLatin1String("GROUP") || aggregated);
                else
                    blank = !(level == 1 && record && record->Currency != QLatin1String("GROUP") &&
                              !Aggregated);
                break;
            default:
                break;
        }
        if (blank)
            row->Texts[i].clear();
    }
}

// Picks one of three layouts: a single filtered currency, an aggregated master with its members,
// or a plain account. Rows are added or refilled here but not removed, so a change of layout needs
// Reload, which clears the tree first.
void TKX2CashViewFrm::ShowAccount(TAccount* account) {
    TAccountModel* model = TAccountModel::GetInstance();
    if (!account || !model)
        return;
    const QString id = account->AccountID;
    const QString equal = EqualCode();
    const QString filter = FilterCode();
    int captionCol = -1;
    for (int i = 0; i < CurrentColumns.size(); ++i)
        if (CurrentColumns[i].Id == 23)
            captionCol = i;
    auto fill = [&](TCashRow* row, TAccount* owner, TMultiCurrencyData* record, int kind,
                    const QString& caption) {
        // The record goes in before FillRow, which reads it to decide on blank cells. The caption
        // goes in afterwards so that it replaces whatever the fill left in the currency column;
        // without that column, captionCol stays -1 and the caption is skipped.
        row->Record = record;
        FillRow(owner, row, kind);
        if (captionCol >= 0 && captionCol < row->Texts.size())
            row->Texts[captionCol] = caption;
    };
    // The parent and the first flag count only when the row is created; a row found by its key
    // stays where it is.
    auto row = [&](TCashRow* parent, const QString& key, bool first) {
        TCashRow* found = RowOf(key);
        return found ? found : AddRow(parent, key, first);
    };

    if (!filter.isEmpty()) {
        TMultiCurrencyData* record = account->CurrencyList.Get(filter);
        TCashRow* top = RowOf(id);
        // An account that does not hold the filtered currency gets no row. If its row is already
        // there, it is refilled with a null record instead.
        if (!top && !record)
            return;
        if (!top)
            top = AddRow(nullptr, id, true);
        fill(top, account, record, ckCurrency, filter);
        fill(row(top, id + QStringLiteral("_EqualNode"), false), account, record, ckEqual,
             QStringLiteral("Equal(%1)").arg(equal));
        return;
    }

    if (ShowsAggregated(account)) {
        // From here "account" may become the aggregate while "own" stays the master's own account,
        // which is listed as the first member. The keys go on using the id taken before the swap,
        // so they match whether or not the model has an aggregate.
        TAccount* own = account;
        if (TAccount* aggregate = model->GetMasterAcctInfo(id, true))
            account = aggregate;
        QList<TAccount*> subs;
        if (model->MasterSubAccounts)
            if (TRefList<TAccount>* list = model->MasterSubAccounts->Get(id))
                for (int i = 0; i < list->Count(); ++i)
                    subs << list->At(i);
        if (MultiCurrency) {
            if (TMultiCurrencyData* group = account->CurrencyList.Get(QStringLiteral("GROUP"))) {
                // Keys for a master A1 with a sub-account B2: A1_GROUP and A1_GROUP_SubAcct_B2 for
                // the group, A1_USD and A1_USD_B2 for a currency, and plain A1 for the total.
                TCashRow* top = row(nullptr, id + QStringLiteral("_GROUP"), true);
                fill(top, account, group, ckGroup, rt::moduleText(QStringLiteral("Group")) + QStringLiteral("(%1)").arg(equal));
                if (TMultiCurrencyData* mine = own->CurrencyList.Get(QStringLiteral("GROUP")))
                    fill(row(top, id + QStringLiteral("_GROUP_SubAcct_") + own->AccountID, true),
                         own, mine, ckGroup, own->AccountID);
                for (TAccount* sub : subs)
                    if (TMultiCurrencyData* theirs = sub->CurrencyList.Get(QStringLiteral("GROUP")))
                        fill(row(top, id + QStringLiteral("_GROUP_SubAcct_") + sub->AccountID,
                                 false),
                             sub, theirs, ckGroup, sub->AccountID);
            }
            for (int i = 0; i < account->CurrencyList.Count(); ++i) {
                TMultiCurrencyData* record = account->CurrencyList.At(i);
                // Records that are not Unconverted get no row in this layout, while the plain
                // layout lists them below the group row.
                if (cashview::isGroupOrTotal(record->Currency) || !record->Unconverted)
                    continue;
                const QString code = record->Currency;
                TCashRow* top = row(nullptr, id + QLatin1Char('_') + code, false);
                fill(top, account, record, ckCurrency, code);
                if (TMultiCurrencyData* mine = own->CurrencyList.Get(code))
                    fill(row(top, id + QLatin1Char('_') + code + QLatin1Char('_') + own->AccountID,
                             true),
                         own, mine, ckCurrency, own->AccountID);
                for (TAccount* sub : subs)
                    if (TMultiCurrencyData* theirs = sub->CurrencyList.Get(code))
                        fill(row(top,
                                 id + QLatin1Char('_') + code + QLatin1Char('_') + sub->AccountID,
                                 false),
                             sub, theirs, ckCurrency, sub->AccountID);
            }
            TCashRow* total = row(nullptr, id, false);
            fill(total, account, account->CurrencyList.Get(QStringLiteral("TOTAL")), ckTotal,
                 rt::moduleText(QStringLiteral("Total")) + QStringLiteral("(%1)").arg(equal));
            // A currency that turns up on a later update adds its top row after the total, so the
            // total is moved back to the end.
            MoveToEnd(total);
        } else {
            TCashRow* top = row(nullptr, id, true);
            fill(top, account, nullptr, ckAccount, equal);
            fill(row(top, id + QStringLiteral("_SubAcct_") + own->AccountID, true), own, nullptr,
                 ckAccount, own->AccountID);
            for (TAccount* sub : subs)
                fill(row(top, id + QStringLiteral("_SubAcct_") + sub->AccountID, false), sub,
                     nullptr, ckAccount, sub->AccountID);
        }
        return;
    }

    if (MultiCurrency) {
        if (TMultiCurrencyData* group = account->CurrencyList.Get(QStringLiteral("GROUP"))) {
            TCashRow* top = row(nullptr, id + QStringLiteral("_GROUP"), true);
            fill(top, account, group, ckGroup, rt::moduleText(QStringLiteral("Group")) + QStringLiteral("(%1)").arg(equal));
            for (int i = 0; i < account->CurrencyList.Count(); ++i) {
                TMultiCurrencyData* record = account->CurrencyList.At(i);
                if (cashview::isGroupOrTotal(record->Currency))
                    continue;
                // An unconverted currency stands as a top row of its own; the others go below the
                // group row.
                const bool alone = record->Unconverted;
                fill(row(alone ? nullptr : top, id + QLatin1Char('_') + record->Currency, false),
                     account, record, ckCurrency, record->Currency);
            }
        }
        TCashRow* total = row(nullptr, id, false);
        fill(total, account, account->CurrencyList.Get(QStringLiteral("TOTAL")), ckTotal,
             rt::moduleText(QStringLiteral("Total")) + QStringLiteral("(%1)").arg(equal));
        if (Root()->Children.back().get() != total)
            MoveToEnd(total);
    } else {
        fill(row(nullptr, id, false), account, nullptr, ckAccount, equal);
    }
}

void TKX2CashViewFrm::repaint() {
    // An unlocked grid has nothing waiting. A pending flag left over after AccountUpdated has
    // repainted directly therefore ends here on the next tick, without a second repaint.
    if (CashInfoGrid->UpdateCount() == 0)
        return;
    CashInfoGrid->EndUpdate();
    CashInfoGrid->WidenColsToTexts();
    m_lastRepaint = Clock();
    ++RepaintCount;
}

void TKX2CashViewFrm::AccountUpdated(TAccount* account) {
    if (!account)
        return;
    TAccountModel* model = TAccountModel::GetInstance();
    // With aggregation on, a sub-account's update counts as one for its master. The aggregate's
    // own updates arrive under the id "Master_" plus the account id, for example Master_A1 for A1.
    // Updates of other accounts end here.
    if (Aggregated && IsAggregateSub(account) && account->MasterAccount == m_accountId) {
        account = model ? model->GetMasterAcctInfo(account->MasterAccount, true) : nullptr;
        if (!account)
            return;
    } else if (account->AccountID != m_accountId) {
        if (!(Aggregated && account->AccountID == QStringLiteral("Master_") + m_accountId))
            return;
    }
    beginRowUpdate();
    if (TAccount* shown = shownAccount()) {
        ShowAccount(shown);
        // A desktop restored before the accounts loaded names the account once it arrives.
        if (shown->DisplayAcctName != m_displayName) {
            m_displayName = shown->DisplayAcctName;
            renewCaption();
        }
    }
    // The rows already hold the new figures; only the painting waits. With an interval of 1000, an
    // update 1001 milliseconds after the last repaint shows at once, while one at 1000 is left to
    // the timer.
    if (Clock() - m_lastRepaint > m_refreshMs)
        repaint();
    else
        m_repaintPending = true;
}

void TKX2CashViewFrm::RefreshTick() {
    if (!m_repaintPending)
        return;
    m_repaintPending = false;
    repaint();
}

void TKX2CashViewFrm::RateChanged(const QString& code) {
    TAccount* account = shownAccount();
    TAccountModel* model = TAccountModel::GetInstance();
    if (!account || !model)
        return;
    // The model's totals are brought up to date before AccountUpdated reads them into the rows.
    // The role 10 sum is redone for any currency, the account's own total only if it holds the one
    // that moved.
    if (ShowsAggregated(account) && account->RoleType == 10)
        model->CalcNCOMAcctTotalInfo(m_accountId);
    if (account->CurrencyList.Get(code))
        model->UpdateAccountTotalInfo(m_accountId);
    AccountUpdated(account);
}

void TKX2CashViewFrm::GlobalAccountChanged(const QString& accountId) {
    if (accountId == m_accountId)
        return;
    // With AcctIndependent set, a view that already shows rows keeps its account; an empty one
    // still takes the new selection.
    if (m_followSelection && !m_accountId.isEmpty() && !Root()->Children.empty() &&
        cashview::config().GetBooleanValue(QStringLiteral("Preference"),
                                           QStringLiteral("AcctIndependent")))
        return;
    m_inUse.Release(10, m_accountId);
    if (Aggregated)
        m_inUse.Release(4004, m_accountId);
    // The holds above are released under the old id, so they must come before this assignment. A
    // cleared selection does not empty a view that follows it: the last account stays.
    if (!accountId.isEmpty() || !m_followSelection)
        m_accountId = accountId;
    Reload();
    m_inUse.Hold(10, m_accountId);
    if (Aggregated && IsAggregateMaster(shownAccount()))
        m_inUse.Hold(4004, m_accountId);
    TAccount* account = shownAccount();
    m_displayName = account ? account->DisplayAcctName : QString();
    renewCaption();
    updateAggregatedMenu();
}

void TKX2CashViewFrm::updateAggregatedMenu() {
    if (!AggregationAllowed)
        return;
    if (m_accountId.isEmpty()) {
        mAggregatedSubAcct->setVisible(false);
        SetAggregated(false);
        return;
    }
    mAggregatedSubAcct->setVisible(IsAggregateMaster(shownAccount()));
}

void TKX2CashViewFrm::AggregatedChanged() {
    TAccount* account = shownAccount();
    // Without an account there is nothing to aggregate, so the switch is turned back to where it
    // was.
    if (!account) {
        SetAggregated(!Aggregated);
        return;
    }
    if (IsAggregateMaster(account)) {
        if (Aggregated)
            m_inUse.Hold(4004, m_accountId);
        else
            m_inUse.Release(4004, m_accountId);
    }
    renewCaption();
    Reload();
}

void TKX2CashViewFrm::CurrenciesChanged() {
    MultiCurrency = cashview::config().IsMultiCurrency();
    // Several rows per account can be told apart only by their currency captions, so the column is
    // put in front if the current set lacks it.
    if (MultiCurrency && !cashview::hasId(CurrentColumns, 23)) {
        CurrentColumns.prepend(CashColumnOf(23));
        VisibleColumns = CurrentColumns;
    }
    TKX2CashInfoBaseFrame::CurrenciesChanged();
    placeInputs();
    Reload();
}

void TKX2CashViewFrm::CustomColumnsChanged(TCustomColumnFormInfo& info) {
    TKX2CashInfoBaseFrame::CustomColumnsChanged(info);
}

// For account A1 named Main this gives "Cash View   A1(Main)", or "Cash View - Aggregated Cross
// Out   A1(Main)" when aggregated with a role other than 9. An account that is not loaded yet
// still shows its id.
QString TKX2CashViewFrm::GetTitleCaption() const {
    QString caption = cashview::text("Cash View");
    TAccount* account = shownAccount();
    if (!m_accountId.trimmed().isEmpty() && account && ShowsAggregated(account))
        caption += QStringLiteral(" - ") + (account->RoleType == 9
                                                ? cashview::text("Aggregated Non-Cross Out")
                                                : cashview::text("Aggregated Cross Out"));
    if (!m_accountId.trimmed().isEmpty())
        caption += QStringLiteral("   ") + m_accountId + QLatin1Char('(') + m_displayName +
                   QLatin1Char(')');
    return caption;
}

void TKX2CashViewFrm::AccountNameChanged(const TAccount* account) {
    if (account && account->AccountID == m_accountId) {
        m_displayName = account->DisplayAcctName;
        renewCaption();
    }
}

void TKX2CashViewFrm::renewCaption() {
    const QString caption = GetTitleCaption();
    m_caption = caption;
    setWindowTitle(caption);
    if (OnCaptionChange)
        OnCaptionChange(this, caption);
}

// The two currencies are stored by their text rather than their position, so a layout still finds
// them when the lists are filled in another order.
QByteArray TKX2CashViewFrm::GetLayoutData() {
    rt::TStringList pairs;
    pairs.SetValue(QStringLiteral("acctId"), m_accountId);
    pairs.SetValue(QStringLiteral("sCurrency"), cbCurrency->currentText());
    pairs.SetValue(QStringLiteral("eCurrency"), cbEqual->currentText());
    WriteFonts(pairs);
    WriteColumns(pairs);
    pairs.SetValue(QStringLiteral("IsShownInput"), InputShown() ? QStringLiteral("1") : QStringLiteral("0"));
    return GetBytes(pairs.CommaText());
}

// Account, fonts, columns and currencies are restored before Reload so that the rows are built
// once from the final settings.
void TKX2CashViewFrm::SetLayoutData(const QByteArray& data) {
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    m_accountId = pairs.Values(QStringLiteral("acctId")).trimmed();
    ReadFonts(pairs);
    if (std::optional<TCashColumnSet> read = ReadColumns(pairs)) {
        TCashColumnSet& restored = *read;
        if (MultiCurrency && !cashview::hasId(restored, 23))
            restored << CashColumnOf(23);
        ShowColumns(restored);
    }
    const int filter = cbCurrency->findText(pairs.Values(QStringLiteral("sCurrency")));
    // A stored currency that is no longer in the list leaves the current filter as it is.
    if (filter >= 0) {
        cbCurrency->setCurrentIndex(filter);
        CurrencyIndex = filter;
    }
    SetEqualCurrency(pairs.Values(QStringLiteral("eCurrency")));
    EqualIndex = cbEqual->currentIndex();
    Reload();
    // Looked up after Reload, which may have put the globally selected account in place of the
    // stored one.
    TAccount* account = shownAccount();
    m_displayName = account ? account->DisplayAcctName : QString();
    renewCaption();
    // A layout that lacks this entry leaves the input area as it stands.
    if (pairs.IndexOfName(QStringLiteral("IsShownInput")) >= 0)
        SetInputShown(pairs.Values(QStringLiteral("IsShownInput")).trimmed() == QLatin1String("1"));
}
