/*
 * Fills and refreshes the row sets of a P&L monitor: account summary, one chosen account's detail,
 * position summary and position detail. A batch timer walks the account model a slice at a time
 * for whichever batched set is active, while callbacks from the portfolio list and the P&L engine
 * update rows between batches. Both routes end in the same merge and fill methods, then sort,
 * redraw and total. P&L figures are read from the engine's own records, so an account has to be
 * calculated before its row is filled. The summary's first batch step sets Ready, which opens the
 * three batched sets to live updates. The list, engine and account model are borrowed pointers,
 * compared with the current instances through live() before use.
 */
#include "PLMonitorData.h"

#include "ContractSize.h"
#include "MarginFigures.h"

#include "Account.h"
#include "AccountModel.h"
#include "Kx2ApplicationProfile.h"
#include "PLFilterRule.h"
#include "PortfolioList.h"
#include "PositionSummaryModel.h"
#include "PriceClass.h"
#include "UserConfigMgr.h"
#include "subItem.h"
#include "subMgr.h"

#include "rtClock.h"

#include <algorithm>
#include <utility>
#include <cmath>

// An id outside 12 to 19, the account id column among them, gives 0, so a caller has to treat that
// column as text.
double TAccountSummaryRecord::Number(int id) const {
    switch (id) {
    case 12: return BuyValue;
    case 13: return SellValue;
    case 14: return NetValue;
    case 15: return MarketValue;
    case 16: return InitPL;
    case 17: return ExecPL;
    case 18: return RealPL;
    case 19: return UnRealPL;
    default: return 0;
    }
}

// Used by batchStep to decide whether an account is all zero under HideZero. It is a signed sum of
// eight figures and not a figure to show.
double TAccountSummaryRecord::Sum() const {
    return BuyValue + SellValue + NetValue + MarketValue + InitPL + ExecPL + RealPL + UnRealPL;
}

// The array's order is the column order: id 403 is its first entry and 424 its last, so 411 reads
// index 8, PositionPL. A column added or moved here has to keep ids, array and the range check in
// step, as the index is not checked again.
double TAccountDetailRecord::Number(int id) const {
    const double values[] = {InitialQty,   CurrentQty,    PrevClose,     MarketPrice,  BuyAmount,
                             SellAmount,   NetAmount,     MarketValue,   PositionPL,   ExecPL,
                             RealPL,       UnRealPL,      AvgBuy,        AvgSell,      AvgNet,
                             TotalBuyQty,  TotalSellQty,  TotalNetQty,   PendingBuyQty,
                             PendingSellQty, DepositQty,  WithdrawQty};
    if (id < 403 || id > 424)
        return 0;
    // A row without an engine row compares and counts as 0 in its P&L columns.
    if (NoPL && id >= 411 && id <= 414)
        return 0;
    return values[id - 403];
}

// ---- settings ---------------------------------------------------------------------------

TPLMonitorSettings TPLMonitorSettings::Read(const std::function<QString(const QString&)>& value) {
    // The reader is passed in, so the same parsing serves the profile and any other source of key
    // and value.
    TPLMonitorSettings s;
    // An empty value and an unreadable one may fall back differently. For PLUpdateInterval an
    // empty text gives 5000, while "abc" gives 0, which selects the update-by-update path in
    // OnStartTimer.
    auto integer = [&](const QString& key, int emptyValue, int badValue) {
        const QString text = value(key).trimmed();
        if (text.isEmpty())
            return emptyValue;
        bool ok = false;
        const int n = text.toInt(&ok);
        return ok ? n : badValue;
    };
    s.UpdateInterval = integer(QStringLiteral("PLUpdateInterval"), 5000, 0);
    s.NetBuyMinusSell = value(QStringLiteral("PLMonNetValueFormula")) == QLatin1String("1");
    // On unless the value starts with N or n, so an empty value leaves the rule on. Realtime below
    // works the other way round: it is off unless the value starts with Y or y.
    s.StatusRule = !value(QStringLiteral("DisableMktValBySymStatus")).startsWith(u'N', Qt::CaseInsensitive);
    s.Realtime = value(QStringLiteral("PLMonitorRealtimeUpdate")).startsWith(u'Y', Qt::CaseInsensitive);
    s.BatchSize = integer(QStringLiteral("BatchSize"), 1000, 1000);
    // batchStep multiplies its counter by this size. With 0 the end of a slice would stay at 0,
    // the set would never complete and the timer would never be stopped.
    if (s.BatchSize < 1)
        s.BatchSize = 1000;
    s.BatchInterval = integer(QStringLiteral("BatchInterval"), 1000, 1000);
    return s;
}

TPLMonitorSettings TPLMonitorSettings::FromProfile() {
    return Read([](const QString& key) {
        return TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"), key);
    });
}

// ---- life ---------------------------------------------------------------------------------

TPLMonitorData::TPLMonitorData(TPortfolioList* portfolios, TPLFilterRule* engine,
                               TAccountModel* accounts, const TPLMonitorSettings& settings)
    : Settings(settings),
      m_portfolios(portfolios),
      m_engine(engine),
      m_accounts(accounts),
      m_batchTimer(std::make_unique<rt::ClockTimer>()),
      m_startTimer(std::make_unique<rt::ClockTimer>()) {
    // Only the set-up is done here; neither timer runs until Start. Both timer handlers capture
    // this object, which is why the destructor stops them first.
    m_batchTimer->setInterval(Settings.BatchInterval);
    m_batchTimer->OnTimer = [this] { OnBatchTimer(); };
    m_startTimer->setInterval(1000);
    m_startTimer->setSingleShot(true);
    m_startTimer->OnTimer = [this] { OnStartTimer(); };
}

// Timers and callbacks are let go before anything else, as each of them calls back into this
// object. The calculate-all request is ended only on a list that is still the current instance,
// since one that has been replaced may no longer exist.
TPLMonitorData::~TPLMonitorData() {
    m_batchTimer->stop();
    m_startTimer->stop();
    m_changeEnd.reset();
    m_reset.reset();
    m_plUpdate.reset();
    if (m_calcAll && m_portfolios && TPortfolioList::GetInstance() == m_portfolios)
        m_portfolios->EndCalcAllAccounts();
}

// m_calcAll keeps a second Start from asking for the calculation of all accounts again, so the
// single End in the destructor matches the single Begin. The rest of the start waits a second for
// OnStartTimer.
void TPLMonitorData::Start() {
    if (m_portfolios && !m_calcAll) {
        m_portfolios->BeginCalcAllAccounts(false);
        m_calcAll = true;
    }
    m_startTimer->start();
}

// Runs its body once, guarded by m_started. Realtime mode follows the list's change-end and reset
// events, plus each engine update when the interval is 0 or less. Otherwise only engine updates
// are followed, and they change rows without redrawing them.
void TPLMonitorData::OnStartTimer() {
    if (!live())
        return;
    if (m_started)
        return;
    m_started = true;
    m_startTimer->stop();
    m_batchTimer->start();
    if (Settings.Realtime) {
        if (m_portfolios)
            m_portfolios->RefreshNow();
        if (!HideZero)
            EnsurePortfolios();
        if (m_portfolios) {
            // Registered after the refresh and after the missing portfolios are added, so whatever
            // those calls fire at once does not reach this object while it is still starting.
            m_changeEnd = m_portfolios->RegisterPortfolioChangeEndCallback(
                [this](TObjectRef, TObjectRef) { OnPortfolioChangeEnd(); }, this);
            m_reset = m_portfolios->RegisterPortfolioResetCallback(
                [this](TObjectRef, TObjectRef) { OnPortfolioReset(); }, this);
        }
        if (OnUpdateButtons)
            OnUpdateButtons(false);
        // With an interval of 0 or less batchStep builds no summary rows, so this callback brings
        // them in one account at a time as the engine reports them.
        if (Settings.UpdateInterval <= 0 && m_engine)
            m_plUpdate = m_engine->RegisterPortfolioUpdateCallback(
                [this](TObjectRef event, TObjectRef) { OnPLUpdate(event, true); }, this);
    } else {
        if (OnUpdateButtons)
            OnUpdateButtons(true);
        if (!HideZero)
            EnsurePortfolios();
        if (m_engine)
            m_plUpdate = m_engine->RegisterPortfolioUpdateCallback(
                [this](TObjectRef event, TObjectRef) { OnPLUpdate(event, false); }, this);
    }
}

// Compares the borrowed pointers with the current instances without following them, so it can be
// asked even after one of them has been destroyed. On a mismatch it also stops both timers. Null
// equals null here, so a live object may still have no list, engine or account model, and the
// methods check for that separately.
bool TPLMonitorData::live() {
    const bool same = TPortfolioList::GetInstance() == m_portfolios &&
                      TPLFilterRule::GetInstance() == m_engine &&
                      TAccountModel::GetInstance() == m_accounts;
    if (!same) {
        m_batchTimer->stop();
        m_startTimer->stop();
    }
    return same;
}

int TPLMonitorData::accountCount() const {
    return m_accounts ? m_accounts->Accounts.Count() : 0;
}

// One timer serves all three batched sets, and a tick advances only the active one. A set whose
// tab is not shown stays where its counter stands until TabShown starts the timer for it again.
void TPLMonitorData::OnBatchTimer() {
    if (!live())
        return;
    switch (ActiveSet()) {
    case AccountSummary: RefreshAccountSummary(nullptr, false, true); break;
    case PositionSummary: RefreshPositionSummary(false, nullptr, true); break;
    case PositionDetail: RefreshPositionDetail(false, nullptr, true); break;
    default: break;
    }
}

// The counter holds the steps already taken. With a batch size of 1000 and 2500 accounts, 2 steps
// cover 2000 and are not enough, while 3 cover 3000 and are. The product is 64-bit so that large
// settings do not overflow an int.
bool TPLMonitorData::BatchComplete(int set) const {
    return qint64(BatchCounter[set]) * Settings.BatchSize >= accountCount();
}

void TPLMonitorData::TabShown(int set) {
    if (!live())
        return;
    if (set != AccountDetail && !BatchComplete(set))
        m_batchTimer->start();
}

// Only the counter goes back to the start. Rows already there stay and are updated as the batches
// pass over them again.
void TPLMonitorData::RestartBatch(int set) {
    if (!live())
        return;
    BatchCounter[set] = 0;
    m_batchTimer->start();
}

// The quantity memory has to go together with the position summary. If A holds 100 and B 50 and
// only the rows were cleared, the new row would start at A's 100 and B would add 50 - 50 = 0,
// leaving 100 instead of 150. Ready is left as it is, so live updates go on during the rebuild.
void TPLMonitorData::ResetRows() {
    if (!live())
        return;
    m_batchTimer->stop();
    Summary.Clear();
    Detail.Clear();
    PosSummary.Clear();
    PosDetail.Clear();
    QuantityMemory.clear();
    BatchCounter[AccountSummary] = BatchCounter[PositionSummary] = BatchCounter[PositionDetail] = 0;
    m_batchTimer->start();
}

// Gives accounts of the model a portfolio where they have none. batchStep passes over an account
// without one, so with zero rows shown such an account would otherwise be missing from the sets.
void TPLMonitorData::EnsurePortfolios() {
    if (!live())
        return;
    if (!m_accounts || !m_portfolios)
        return;
    m_accounts->LoadAllAccounts();
    if (m_accounts->Accounts.Count() == m_portfolios->GetCount())
        return;
    for (int i = 0; i < m_accounts->Accounts.Count(); ++i) {
        const QString id = m_accounts->Accounts.At(i)->AccountID;
        if (!m_portfolios->GetPortfolio(id))
            m_portfolios->AddPortfolio(id);
    }
}

// The detail is worked out at once and does not wait for Ready, as it belongs to no batch.
void TPLMonitorData::SetDetailAccount(const QString& account) {
    DetailAccount = account;
    if (!account.isEmpty())
        RefreshAccountDetail(true);
}

// ---- figures ------------------------------------------------------------------------------

double TPLMonitorData::PositionMarketValue(TPositionDataClass* position, bool whole) const {
    // The value is worked out in the instrument's own currency first and converted last. Without a
    // price item there is no rate to convert with, and the result is 0.
    TPriceClass* price = position->GetPriceItem();
    const double value = MarginFigures::PositionMarketValue(position, Settings.StatusRule, whole);
    return price ? price->ToBaseCurrency(value) : 0;
}

// Gives an empty name when there is no symbol manager or it does not know the symbol. E, T and S
// in NameLanguage fix the language; any other value follows Language().
QString TPLMonitorData::DisplaySymbolName(const QString& symbol) const {
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager ? manager->SymbolOfStatic(symbol, true) : nullptr;
    if (!item)
        return {};
    int language = 1;
    if (NameLanguage == QLatin1String("E"))
        language = 1;
    else if (NameLanguage == QLatin1String("T"))
        language = 2;
    else if (NameLanguage == QLatin1String("S"))
        language = 3;
    else
        language = Language();
    return ItemNameByLanguage(item, language, 10);
}

// Copies what the engine last calculated and starts no calculation itself. Without an engine
// record the row is left exactly as it was. The market value does not come from the engine's
// record but from MarginFigures, under the status rule of these settings.
void TPLMonitorData::fillSummary(TAccountSummaryRecord& row, TPortfolioClass* portfolio,
                                 bool withMarket) {
    TPLPortfolio* pl = m_engine ? m_engine->PLPortfolioList.Portfolios.Get(row.AccountID) : nullptr;
    if (!pl)
        return;
    row.BuyValue = pl->BuyAmount;
    row.SellValue = pl->SellAmount;
    row.NetValue = net(row.BuyValue, row.SellValue);
    if (withMarket && portfolio) {
        const std::optional<double> market =
            MarginFigures::PortfolioMarketValue(portfolio, Settings.StatusRule);
        // No value and a value of zero are kept apart: the flag marks the first, while the number
        // is 0 in both cases so that sums still work.
        row.NoMarketValue = !market;
        row.MarketValue = market.value_or(0);
    }
    row.InitPL = pl->TotalInitPL;
    row.ExecPL = pl->TotalExecPL;
    row.RealPL = pl->TotalRealPL;
    row.UnRealPL = pl->TotalUnRealPL;
}

// ---- the sets -----------------------------------------------------------------------------

void TPLMonitorData::RefreshAccountSummary(TPortfolioClass* portfolio, bool clear, bool redisplay) {
    if (!live())
        return;
    if (clear)
        Summary.Clear();
    // Without a portfolio the redraw and the totals are done by batchStep.
    if (!portfolio) {
        batchStep(AccountSummary);
        if (!redisplay)
            return;
        return;
    }
    TPLPortfolio* pl = m_engine ? m_engine->PLPortfolioList.Portfolios.Get(portfolio->AccountID) : nullptr;
    if (!pl)
        return;
    // An existing row keeps its place even if its sort column changed, so only its own index is
    // passed on for the redraw.
    if (TAccountSummaryRecord* row = Summary.Find(portfolio->AccountID)) {
        fillSummary(*row, portfolio, true);
        if (redisplay) {
            refill(AccountSummary, Summary.IndexOf(portfolio->AccountID));
            totals(AccountSummary);
        }
        return;
    }
    // A new account goes to the top without a sort. This shifts the other rows, so the whole set
    // is redrawn below.
    TAccountSummaryRecord* row = Summary.InsertTop(portfolio->AccountID);
    row->AccountID = portfolio->AccountID;
    fillSummary(*row, portfolio, true);
    if (redisplay) {
        refill(AccountSummary);
        totals(AccountSummary);
    }
}

// Takes the next slice of accounts for a set, from counter times size up to the next multiple.
// With 2500 accounts and a size of 1000 the steps cover 0 to 999, 1000 to 1999 and 2000 to 2499,
// and the third stops the timer.
void TPLMonitorData::batchStep(int set) {
    const int n = accountCount();
    int& c = BatchCounter[set];
    bool added = false;
    // In update-by-update mode the summary takes no slice: its step only sets Ready and redraws,
    // and the rows arrive through OnPLUpdate.
    if (!(set == AccountSummary && Settings.UpdateInterval <= 0)) {
        const qint64 start = qint64(c) * Settings.BatchSize;
        // Nothing is left to take, so the step ends before Ready, the sort and the redraw. The
        // timer is not stopped here: while it runs, accounts that join the model later are taken
        // on a following tick.
        if (start >= n)
            return;
        ++c;
        qint64 end = qint64(c) * Settings.BatchSize;
        if (end >= n) {
            end = n;
            m_batchTimer->stop();
        }
        for (qint64 i = start; i < end; ++i) {
            const QString id = m_accounts->Accounts.At(int(i))->AccountID;
            TPortfolioClass* portfolio = m_portfolios ? m_portfolios->GetPortfolio(id) : nullptr;
            if (!portfolio)
                continue;
            if (set == AccountSummary) {
                // fillSummary reads the engine's record, so the account is calculated first. The
                // calculation may leave no record for it, and the account is then passed over.
                if (m_engine)
                    m_engine->CalcPortfolio(portfolio);
                if (!m_engine || !m_engine->PLPortfolioList.Portfolios.Get(id))
                    continue;
                if (TAccountSummaryRecord* row = Summary.Find(id)) {
                    fillSummary(*row, portfolio, true);
                    continue;
                }
                // The row is filled aside and appended only if it is to be shown, so an all-zero
                // account leaves no trace under HideZero. A row already in the set is refilled
                // above without this test and stays when its figures fall to zero.
                TAccountSummaryRecord fresh;
                fresh.AccountID = id;
                fillSummary(fresh, portfolio, true);
                if (HideZero && fresh.Sum() == 0)
                    continue;
                *Summary.Append(id) = fresh;
                added = true;
            } else if (set == PositionSummary) {
                const int before = PosSummary.Count();
                mergePositionSummary(portfolio);
                added |= PosSummary.Count() != before;
            } else {
                const int before = PosDetail.Count();
                mergePositionDetail(portfolio);
                added |= PosDetail.Count() != before;
            }
        }
    }
    // From here on allFour lets live updates into the three batched sets.
    if (set == AccountSummary)
        Ready = true;
    // Sorting follows only new rows; a step that merely changed figures keeps the order as it is.
    if (added)
        Resort(set);
    refill(set);
    if (set == AccountSummary)
        totals(AccountSummary);
}

// Rebuilds the whole set on every call, so no row outlives its position. With no account chosen,
// or none found, the set ends up empty and is redrawn that way.
void TPLMonitorData::RefreshAccountDetail(bool redisplay) {
    if (!live())
        return;
    Detail.Clear();
    TPortfolioClass* portfolio = m_portfolios && !DetailAccount.isEmpty()
                                     ? m_portfolios->GetPortfolio(DetailAccount)
                                     : nullptr;
    if (!portfolio) {
        if (redisplay) {
            refill(AccountDetail);
            totals(AccountDetail);
        }
        return;
    }
    TPLPortfolio* pl = nullptr;
    if (m_engine) {
        // Calculated just before the rows are read, so that the P&L columns belong to the same
        // positions as the quantities beside them.
        m_engine->CalcPortfolio(portfolio);
        pl = m_engine->PLPortfolioList.Portfolios.Get(portfolio->AccountID);
    }
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* p = portfolio->Positions.At(i);
        // A position is left out only when holding, short side, day's trades and BOD quantity are
        // all zero. One bought and sold out today has a zero holding but still shows, as it
        // carries realized P&L.
        if (DetailHideZero && p->Qty == 0 && p->ShortQty == 0 && p->GetBuyQty() == 0 &&
            p->GetSellQty() == 0 && p->BODQty == 0)
            continue;
        // The engine's rule decides which positions belong to the account. Without an engine only
        // the currency rows are left out.
        if (m_engine && !m_engine->AcceptPosition(p))
            continue;
        if (!m_engine && p->IsCurrency)
            continue;
        TAccountDetailRecord* r = Detail.Append(p->Key);
        TPriceClass* price = p->GetPriceItem();
        // Without a price item the amount is shown unconverted, unlike the market value, which
        // PositionMarketValue gives as 0 in that case.
        auto toBase = [price](double v) { return price ? price->ToBaseCurrency(v) : v; };
        r->Symbol = p->Key;
        r->Name = DisplaySymbolName(p->Symbol.isEmpty() ? p->Key : p->Symbol);
        // The holding is long less short: the start's short leg and the day's short sales count.
        r->InitialQty = portfolio->GetBODNetQty(p);
        r->CurrentQty = p->GetNetQty();
        r->TotalBuyQty = p->GetBuyQty();
        r->TotalSellQty = p->GetSellQty();
        r->PrevClose = p->GetPrevClose();
        r->MarketPrice = p->GetLastPrice();
        // The row holds price x quantity: the amounts are money, times the contract size;
        // the averages stay prices.
        const double size = p->GetContractSize();
        // A contract product whose size is still zero would turn every amount into 0. The flag
        // tells that apart from a true zero; the amounts themselves are still filled in.
        r->NoAmount = ContractSize::IsContractProduct(p->GetProductType()) && std::fabs(size) < 1e-8;
        r->NoMarketValue = r->NoAmount && p->GetProductType() == 3;
        // If 200 were bought for a stored 1000 and the contract size is 50, this is 50000 before
        // conversion, while AvgBuy below stays 1000 / 200 = 5.
        r->BuyAmount = toBase(p->BuyAmount * size);
        r->SellAmount = toBase(p->SellAmount * size);
        r->NetAmount = net(r->BuyAmount, r->SellAmount);
        r->MarketValue = PositionMarketValue(p, false);
        if (TPLPositionData* e = pl ? pl->Rows.Get(p->Key) : nullptr) {
            r->PositionPL = e->InitPL;
            r->ExecPL = e->ExecPL;
            r->RealPL = e->RealPL;
            r->UnRealPL = e->UnRealPL;
            r->NoPL = false;
        } else {
            r->NoPL = true;
        }
        r->TotalNetQty = r->TotalBuyQty - r->TotalSellQty;
        // Prices in the instrument's own currency, as its market price beside them and the
        // position views' averages: only the amounts are the base currency's money.
        r->AvgBuy = r->TotalBuyQty == 0 ? 0 : p->BuyAmount / r->TotalBuyQty;
        // A side without trades has no average: 0 stands for it and avoids a division by zero.
        r->AvgSell = r->TotalSellQty == 0 ? 0 : p->SellAmount / r->TotalSellQty;
        r->AvgNet = net(r->AvgBuy, r->AvgSell);
        r->PendingBuyQty = p->GetPendingBuyQty();
        r->PendingSellQty = p->GetPendingSellQty();
        r->DepositQty = p->DepositQty;
        r->WithdrawQty = p->WithdrawQty;
        r->Currency = price ? price->Currency : QString();
    }
    if (Detail.Count() > 0)
        Resort(AccountDetail);
    if (redisplay) {
        refill(AccountDetail);
        totals(AccountDetail);
    }
}

// Adds one account's quantities into rows shared by all accounts. QuantityMemory holds, under
// account#symbol, what each account last put into its row, so that calling this again for the same
// account changes the total only by the difference.
void TPLMonitorData::mergePositionSummary(TPortfolioClass* portfolio) {
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* p = portfolio->Positions.At(i);
        if (p->IsCurrency)
            continue;
        const double q = p->GetNetQty();
        const QString key = portfolio->AccountID + u'#' + p->Key;
        // A position that fell to zero still counts, so that the symbol's total loses what
        // the account held; only one never seen with a quantity is left out.
        if (HideZero && std::fabs(q) < 1e-5 && !QuantityMemory.contains(key))
            continue;
        // An account not counted yet adds its whole quantity; a known one adds only its change. If
        // A went from 100 to 60 and B holds 50, the row goes from 150 by 60 - 100 = -40 to 110.
        if (TPositionSummaryRecord* row = PosSummary.Find(p->Key)) {
            auto m = QuantityMemory.constFind(key);
            if (m == QuantityMemory.constEnd())
                row->Quantity += q;
            else if (m.value() != q)
                row->Quantity += q - m.value();
        } else {
            row = PosSummary.Append(p->Key);
            row->Symbol = p->Key;
            row->Name = DisplaySymbolName(p->Symbol.isEmpty() ? p->Key : p->Symbol);
            // The first account to bring a symbol sets the starting quantity. This relies on the
            // memory holding nothing for the symbol from an earlier set of rows.
            row->Quantity = q;
        }
        // Stored after the sum has used the previous value. Stored earlier, the difference would
        // always come out as 0.
        QuantityMemory.insert(key, q);
    }
}

// One row per account and symbol, so quantities are replaced and not accumulated. A portfolio
// whose account the model does not know adds no rows, since the account name comes from there.
void TPLMonitorData::mergePositionDetail(TPortfolioClass* portfolio) {
    TAccount* account = m_accounts ? m_accounts->GetAccount(portfolio->AccountID) : nullptr;
    if (!account)
        return;
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* p = portfolio->Positions.At(i);
        if (p->IsCurrency)
            continue;
        const QString key = portfolio->AccountID + u'#' + p->Key;
        TPositionDetailRecord* row = PosDetail.Find(key);
        // As in the summary: a position that falls to zero leaves the set, not a stale figure.
        if (HideZero && std::fabs(p->GetNetQty()) < 1e-5) {
            if (row)
                PosDetail.Remove(key);
            continue;
        }
        // Only the quantity is refreshed; symbol and account texts are set once, when the row is
        // made.
        if (row) {
            row->Quantity = p->GetNetQty();
            continue;
        }
        row = PosDetail.Append(key);
        row->Reference = key;
        row->Symbol = p->Key;
        row->AccountID = portfolio->AccountID;
        row->AccountName = account->DisplayAcctName;
        row->Quantity = p->GetNetQty();
    }
}

void TPLMonitorData::RefreshPositionSummary(bool clear, TPortfolioClass* portfolio, bool redisplay) {
    if (!live())
        return;
    if (clear) {
        PosSummary.Clear();
        QuantityMemory.clear();
    }
    if (!portfolio) {
        batchStep(PositionSummary);
        return;
    }
    const int before = PosSummary.Count();
    mergePositionSummary(portfolio);
    // During a pass over all portfolios the sort is only noted, and OnPortfolioChangeEnd does it
    // once at the end.
    if (PosSummary.Count() != before) {
        if (m_deferSort)
            m_sortDue[PositionSummary] = true;
        else
            Resort(PositionSummary);
    }
    if (redisplay)
        refill(PositionSummary);
}

void TPLMonitorData::RefreshPositionDetail(bool clear, TPortfolioClass* portfolio, bool redisplay) {
    if (!live())
        return;
    if (clear)
        PosDetail.Clear();
    if (!portfolio) {
        batchStep(PositionDetail);
        return;
    }
    const int before = PosDetail.Count();
    mergePositionDetail(portfolio);
    if (PosDetail.Count() != before) {
        if (m_deferSort)
            m_sortDue[PositionDetail] = true;
        else
            Resort(PositionDetail);
    }
    if (redisplay)
        refill(PositionDetail);
}

// ---- live paths ---------------------------------------------------------------------------

void TPLMonitorData::allFour(TPortfolioClass* portfolio, bool redisplay) {
    // The portfolio list also holds what other views asked of the server (the login's own id,
    // accounts of other users): the monitor lists the accounts its batches list, those of the
    // account model that the user may trade, and no other.
    if (m_accounts && (!m_accounts->CanAccessAccount(portfolio->AccountID) ||
                       !m_accounts->Accounts.Get(portfolio->AccountID)))
        return;
    // The three sets the batches build take updates once the account summary's first batch
    // has run. The chosen account's detail has no batch: it follows its portfolio from the
    // moment it is chosen, so a row worked out before its price or its trades came fills in
    // as they come, whichever tab the user went to first.
    if (Ready)
        RefreshAccountSummary(portfolio, false, redisplay);
    // Runs after the summary so that both show the account in the same update, and without asking
    // Ready.
    if (!DetailAccount.isEmpty() && portfolio->AccountID == DetailAccount)
        RefreshAccountDetail(redisplay);
    if (!Ready)
        return;
    RefreshPositionSummary(false, portfolio, redisplay);
    RefreshPositionDetail(false, portfolio, redisplay);
}

void TPLMonitorData::OnPLUpdate(TObjectRef event, bool redisplay) {
    if (!live())
        return;
    // An event that carries no portfolio gives null and is dropped, as is one whose portfolio is
    // not marked dirty.
    TPortfolioClass* portfolio = event.as<TPortfolioClass>();
    if (!portfolio || !portfolio->IsDirty())
        return;
    allFour(portfolio, redisplay);
}

void TPLMonitorData::OnPortfolioChangeEnd() {
    if (!live() || !m_portfolios)
        return;
    if (!Ready) {
        // Only the chosen account's detail is kept before the first batch (see allFour).
        if (TPortfolioClass* chosen = DetailAccount.isEmpty() ? nullptr : m_portfolios->GetPortfolio(DetailAccount))
            allFour(chosen, true);
        return;
    }
    // Every portfolio's rows first, then each set shown once: a pass over thousands of
    // accounts redraws a grid once, not once per account.
    m_deferSort = true;
    for (int i = 0; i < m_portfolios->GetCount(); ++i)
        if (TPortfolioClass* portfolio = m_portfolios->GetPortfolioAt(i))
            allFour(portfolio, false);
    m_deferSort = false;
    // Each mark is cleared as it is read, so the next pass starts clean. Only the two position
    // sets defer: the detail sorts itself whenever it is rebuilt, and the summary puts new
    // accounts on top. The sorts come before the redraws, which would otherwise show the old
    // order.
    for (int set : {PositionSummary, PositionDetail})
        if (std::exchange(m_sortDue[set], false))
            Resort(set);
    for (int set : {AccountSummary, AccountDetail, PositionSummary, PositionDetail})
        refill(set);
    totals(AccountSummary);
    totals(AccountDetail);
}

void TPLMonitorData::OnPortfolioReset() {
    if (!live())
        return;
    if (!Ready) {
        // The detail shows no figure of the portfolios the reset let go.
        RefreshAccountDetail(true);
        return;
    }
    RefreshAccountSummary(nullptr, true, true);
    RefreshAccountDetail(true);
    RefreshPositionSummary(true, nullptr, true);
    RefreshPositionDetail(true, nullptr, true);
}

void TPLMonitorData::OnPreferenceChanged(bool displayZero) {
    if (displayZero)
        EnsurePortfolios();
    // Both flags are set before the rows are dropped, as they act mainly when rows are built: a
    // summary row already there would not be removed by a later batch. The detail belongs to no
    // batch and is therefore rebuilt separately.
    HideZero = DetailHideZero = !displayZero;
    ResetRows();
    RefreshAccountDetail(true);
}

// ---- sorting and totals -------------------------------------------------------------------

namespace {

// The tolerance grows with the smaller of the two values but is never below 1e-12. At 1000000 it
// is 0.000001, so a difference of 0.0000005 left by rounding counts as equal and the key decides
// the order.
bool numbersEqual(double a, double b) {
    const double tolerance = std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
    return std::fabs(a - b) <= tolerance;
}

// Builds the comparison for one column, numeric or by text. Equal values fall through to the row's
// key, which gives ties a fixed order instead of letting rows swap places between refreshes.
// Sorting on the key column goes straight to that last step.
template <class R, class Text>
auto lessBy(int column, int keyColumn, bool numeric, Text text) {
    return [=](const R& a, const R& b) {
        if (column != keyColumn) {
            if (numeric) {
                const double x = a.Number(column), y = b.Number(column);
                if (!numbersEqual(x, y))
                    return x < y;
            } else {
                const int c = QString::compare(text(a), text(b), Qt::CaseSensitive);
                if (c != 0)
                    return c < 0;
            }
        }
        return QString::compare(a.Key(), b.Key(), Qt::CaseSensitive) < 0;
    };
}

}  // namespace

// Sorts a set by its remembered column and direction. The second number passed to lessBy is the
// set's key column and the third argument says whether the chosen column is a number. The summary
// has no text column besides its key, so its text function is never called.
void TPLMonitorData::Resort(int set) {
    const bool descending = SortStateOf[set] == SortDescending;
    const int col = SortColumn[set];
    switch (set) {
    case AccountSummary:
        Summary.Sort(lessBy<TAccountSummaryRecord>(col, 11, true,
                                                   [](const TAccountSummaryRecord&) { return QString(); }),
                     descending);
        break;
    case AccountDetail:
        if (col == 425) {
            // The currency column is not compared: the rows keep their order.
            break;
        }
        Detail.Sort(lessBy<TAccountDetailRecord>(col, 401, col != 402,
                                                 [](const TAccountDetailRecord& r) { return r.Name; }),
                    descending);
        break;
    case PositionSummary:
        PosSummary.Sort(lessBy<TPositionSummaryRecord>(col, 21, col == 23,
                                                       [](const TPositionSummaryRecord& r) { return r.Name; }),
                        descending);
        break;
    case PositionDetail:
        PosDetail.Sort(lessBy<TPositionDetailRecord>(col, 31, col == 35,
                                                     [col](const TPositionDetailRecord& r) {
                                                         return col == 32   ? r.Symbol
                                                                : col == 33 ? r.AccountID
                                                                            : r.AccountName;
                                                     }),
                       descending);
        break;
    default: break;
    }
    // A set that had no direction yet becomes ascending, since that is the order it has just been
    // given.
    if (!descending)
        SortStateOf[set] = SortAscending;
}

// A new column starts ascending and choosing the same one again switches direction. Whether it is
// the same has to be worked out before the column is stored below.
void TPLMonitorData::SortBy(int set, int column) {
    const bool same = SortColumn[set] == column;
    const bool toDescending = same && SortStateOf[set] != SortDescending;
    SortColumn[set] = column;
    if (set == AccountDetail && column == 425) {
        // Not sortable: ascending keeps the rows where they are, descending reverses them.
        if (toDescending || (same && SortStateOf[set] == SortDescending))
            Detail.Reverse();
        SortStateOf[set] = toDescending ? SortDescending : SortAscending;
        return;
    }
    SortStateOf[set] = toDescending ? SortDescending : SortAscending;
    Resort(set);
}

// Adds up the rows of the set as they stand, without calculating anything. A row without a market
// value adds its 0.
TPLMonitorData::TSummaryTotals TPLMonitorData::SummaryTotals() const {
    TSummaryTotals t;
    for (int i = 0; i < Summary.Count(); ++i) {
        const TAccountSummaryRecord* r = Summary.At(i);
        t.buy += r->BuyValue;
        t.sell += r->SellValue;
        t.net += r->NetValue;
        t.market += r->MarketValue;
        t.init += r->InitPL;
        t.exec += r->ExecPL;
        t.real += r->RealPL;
        t.unreal += r->UnRealPL;
    }
    return t;
}

TPLMonitorData::TDetailTotals TPLMonitorData::DetailTotals() const {
    TDetailTotals t;
    // The account model is followed further down, so it has to be the current instance. The full
    // live() check is not used in this const method, as it also stops the timers.
    if (TAccountModel::GetInstance() != m_accounts)
        return t;
    for (int i = 0; i < Detail.Count(); ++i) {
        const TAccountDetailRecord* r = Detail.At(i);
        t.buy += r->BuyAmount;
        t.sell += r->SellAmount;
        t.market += r->MarketValue;
        // Read through Number and not from the fields, so that a row without an engine row counts
        // as 0 here just as it does in the columns.
        t.init += r->Number(411);
        t.exec += r->Number(412);
        t.real += r->Number(413);
        t.unreal += r->Number(414);
    }
    TAccount* account = m_accounts && !DetailAccount.isEmpty() ? m_accounts->GetAccount(DetailAccount) : nullptr;
    if (!account)
        return t;
    // Deposits and withdrawals belong to the account and not to its positions. With several
    // currencies they come from the TOTAL entry, and without that entry they are not set; an
    // account with no currency list uses its own figures.
    if (TUserConfigMgr::GetInstance().IsMultiCurrency() && account->CurrencyList.Count() > 0) {
        if (TMultiCurrencyData* total = account->CurrencyList.Get(QStringLiteral("TOTAL"))) {
            t.deposit = total->Attr895;
            t.withdraw = total->Attr894;
        }
    } else {
        t.deposit = account->Attr895;
        t.withdraw = account->Attr894;
    }
    return t;
}
