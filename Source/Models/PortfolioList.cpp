/*
 * Routes orders, exchange orders and trades to the portfolio of their account and tells listeners
 * when a portfolio changes. Incoming records either go straight into a portfolio, made on demand,
 * or are parked by account when only the current account is calculated; selecting an account, or
 * calculating all accounts, replays what was parked. Portfolios mark themselves dirty, and a timer
 * pass announces the dirty ones between a begin and an end event, unless immediate mode announces
 * every change as it comes. CurrentAccountOnly, CurrentAccount, SubAccountCalc and the calc-all
 * nesting count together decide what is parked, so they have to be set before a replay starts.
 */
#include "PortfolioList.h"

#include "Account.h"
#include "AccountModel.h"
#include "ClientPortfolioClass.h"
#include "GlobalSelection.h"
#include "PriceClass.h"
#include "exchOrder.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include "rtClock.h"

#include <QSet>

namespace {

// Returns a reference to the one static pointer, so the getter, the setter and the destructor
// share it. It is a plain pointer: registering a list does not hand over its ownership.
TPortfolioList*& instance() {
    static TPortfolioList* list = nullptr;
    return list;
}

constexpr int kPortfolioAccountTag = 10;
constexpr int kHiddenOrder = 0x40000;

// A null order counts as not hidden, so an exchange order or trade whose order cannot be found is
// still let through.
bool hiddenOrder(const TzubOrder* order) {
    return order && (order->flags2 & kHiddenOrder);
}

TzubOrder* globalOrderOf(const TexchOrder* exchOrder) {
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    return list && exchOrder ? list->getOrderByOrderNum(exchOrder->zubOrderNo) : nullptr;
}

// Null when there is no account model, no sub-account table or no entry for the master, so callers
// test the result before they walk it.
const TRefList<TAccount>* subAccountsOf(const QString& master) {
    TAccountModel* model = TAccountModel::GetInstance();
    return model && model->MasterSubAccounts ? model->MasterSubAccounts->Get(master) : nullptr;
}

// The ids are compared exactly, case included, unlike the comparisons with CurrentAccount in this
// code.
bool listHolds(const TRefList<TAccount>* subs, const QString& account) {
    if (!subs)
        return false;
    for (int i = 0; i < subs->Count(); ++i)
        if (subs->At(i) && subs->At(i)->AccountID == account)
            return true;
    return false;
}

// The accounts views hold on to under the account tag.
QStringList accountsInUse() {
    // A value can stay in the selection's list with a count of 0; it is left out here, as no view
    // holds it any more.
    QStringList accounts;
    if (const TGlobalSelection::TDataList* list =
            TGlobalSelection::GetInstance().GetAttrDataList(kPortfolioAccountTag))
        for (const auto& [value, record] : *list)
            if (record && record->count > 0)
                accounts << value;
    return accounts;
}

}  // namespace

// Passes run every 5000 ms from construction on, until SetRefreshInterval or StopRefreshTimer
// changes that.
TPortfolioList::TPortfolioList() : m_timer(std::make_unique<rt::ClockTimer>()) {
    m_timer->OnTimer = [this] { OnRefreshTimer(); };
    m_timer->setInterval(5000);
    m_timer->start();
}

TPortfolioList::~TPortfolioList() {
    // The shared pointer is cleared only when it points at this list, so destroying a second list
    // leaves the registered one in place.
    if (instance() == this)
        instance() = nullptr;
    m_timer->stop();
}

TPortfolioList* TPortfolioList::GetInstance() {
    return instance();
}

void TPortfolioList::SetInstance(TPortfolioList* list) {
    instance() = list;
}

std::unique_ptr<TPortfolioClass> TPortfolioList::createPortfolio() {
    return std::make_unique<TPortfolioClass>(true);
}

// ---------------------------------------------------------------------------------------
// Portfolios

TPortfolioClass* TPortfolioList::GetPortfolio(const QString& account) const {
    return Portfolios.Get(account);
}

int TPortfolioList::GetCount() const {
    return Portfolios.Count();
}

TPortfolioClass* TPortfolioList::GetPortfolioAt(int index) const {
    return Portfolios.At(index);
}

// The result is null when AddPortfolio gives none, as for a record with an empty account, so every
// caller tests it.
TPortfolioClass* TPortfolioList::portfolioFor(const QString& account) {
    // Records only add a missing portfolio: adding a held one may reload its BOD rows.
    if (TPortfolioClass* held = Portfolios.Get(account))
        return held;
    return AddPortfolio(account);
}

// Gives back the held portfolio when there is one and null for an empty account. A new one is
// wired, given its account, stored and announced, in that order.
TPortfolioClass* TPortfolioList::AddPortfolio(const QString& account) {
    if (account.isEmpty())
        return nullptr;
    if (TPortfolioClass* held = Portfolios.Get(account))
        return held;
    std::unique_ptr<TPortfolioClass> made = createPortfolio();
    // Hooked up before SetAccount, so a change reported while the account is being set already
    // reaches the list. At that moment the portfolio is not yet in Portfolios and a lookup by
    // account would not find it.
    made->OnChange = [this](TPortfolioClass* portfolio, TPositionDataClass* row) {
        priceNewSymbol(portfolio, row);
        OnPortfolioChanged(portfolio);
    };
    made->SetAccount(account);
    // Stored before it is announced, so a listener that looks the account up finds the new
    // portfolio.
    TPortfolioClass* portfolio = Portfolios.Add(account, std::move(made));
    FirePortfolioChange(portfolio);
    return portfolio;
}

void TPortfolioList::AddPortfolios(const QStringList& accounts) {
    for (const QString& account : accounts)
        if (!Portfolios.Contains(account))
            AddPortfolio(account);
}

// ---------------------------------------------------------------------------------------
// Records

bool TPortfolioList::inUse(const QString& account) const {
    return TGlobalSelection::GetInstance().IsInDataList(kPortfolioAccountTag, account);
}

// Tells whether a record has to wait instead of going into a portfolio. With CurrentAccountOnly on
// and A1 current, a record of B2 waits unless a view holds B2, or SubAccountCalc is on and B2 is a
// sub-account of A1 or of an account in use. With CurrentAccountOnly off nothing waits.
bool TPortfolioList::mustPark(const QString& account) const {
    if (!CurrentAccountOnly || account.compare(CurrentAccount, Qt::CaseInsensitive) == 0)
        return false;
    if (inUse(account))
        return false;
    if (SubAccountCalc && IsSubAccountOf(account, CurrentAccount, true))
        return false;
    return true;
}

// Files the record under its number in the account's list, which is made on first use. The list
// holds plain pointers, so a parked record has to stay alive until it is replayed or the lists are
// cleared.
template <class T>
void TPortfolioList::park(TParkedLists<T>& lists, const QString& account, const QString& number,
                          T* record) {
    TKeyedList<T, T*>* list = lists.Get(account);
    if (!list)
        list = lists.Add(account, std::make_unique<TKeyedList<T, T*>>());
    list->Add(number, record);
}

// Counts what the list itself holds back; trades and exchange orders that wait inside a portfolio
// for their order are not included.
int TPortfolioList::ParkedCount() const {
    int count = 0;
    for (int i = 0; i < m_parkedOrders.Count(); ++i)
        count += m_parkedOrders.At(i)->Count();
    for (int i = 0; i < m_parkedExchOrders.Count(); ++i)
        count += m_parkedExchOrders.At(i)->Count();
    for (int i = 0; i < m_parkedTrades.Count(); ++i)
        count += m_parkedTrades.At(i)->Count();
    return count;
}

// An event that carries some other type gives null here and is ignored.
void TPortfolioList::OnOrder(TObjectRef event) {
    TzubOrder* order = event.as<TzubOrder>();
    if (order && !hiddenOrder(order))
        AddOrder(order);
}

void TPortfolioList::OnExchOrder(TObjectRef event) {
    TexchOrder* exchOrder = event.as<TexchOrder>();
    // An exchange order is hidden through its order, which is looked up in the global order list
    // by number.
    if (exchOrder && !hiddenOrder(globalOrderOf(exchOrder)))
        AddExchOrder(exchOrder);
}

// Takes a trade from the feed. Parking is decided here and not in AddTrade, and with CopyTrades on
// the portfolio works on a copy of its own, so later changes to the feed's trade do not alter it.
void TPortfolioList::OnTrade(TObjectRef event) {
    TzubTrade* trade = event.as<TzubTrade>();
    if (!trade || hiddenOrder(GlobalOrderOfTrade(trade)))
        return;
    if (mustPark(trade->account)) {
        // The original is parked, not a copy; the copy is made when ReplayAccount sends the trade
        // through here again.
        park(m_parkedTrades, trade->account, trade->tradeNo, trade);
        return;
    }
    if (!CopyTrades) {
        AddTrade(trade);
        return;
    }
    TPortfolioClass* portfolio = Portfolios.Get(trade->account);
    if (!portfolio)
        portfolio = AddPortfolio(trade->account);
    if (!portfolio) {
        // Without a portfolio there is nobody to own a copy. AddTrade then tries once more and
        // logs the trade if there is still none.
        AddTrade(trade);
        return;
    }
    auto copy = std::make_unique<TzubTrade>();
    copy->assign(*trade);
    TzubTrade* raw = copy.get();
    // The portfolio takes ownership before the trade is added, so it knows the copy as its own
    // while it handles it. The plain pointer is taken first because the move leaves the unique_ptr
    // empty.
    portfolio->AdoptTrade(std::move(copy));
    AddTrade(raw);
    // Frees the copy if the portfolio neither stored nor parked it, so raw must not be used after
    // this line.
    portfolio->ReleaseIfUnused(raw);
}

// Parks or delivers an order. Hidden orders are filtered in OnOrder, so a direct call passes them
// on.
void TPortfolioList::AddOrder(TzubOrder* order) {
    if (!order)
        return;
    if (mustPark(order->account)) {
        park(m_parkedOrders, order->account, order->zubOrderNo, order);
        return;
    }
    if (TPortfolioClass* portfolio = portfolioFor(order->account))
        portfolio->AddOrder(order);
}

void TPortfolioList::feedExchOrder(TPortfolioClass* portfolio, TexchOrder* exchOrder) {
    // The list's setting is copied before every exchange order, so a change of
    // SuppressExchOrderCallbacks takes effect from the next one on.
    portfolio->SuppressExchOrderCallback = SuppressExchOrderCallbacks;
    portfolio->AddExchOrder(exchOrder);
}

void TPortfolioList::AddExchOrder(TexchOrder* exchOrder) {
    if (!exchOrder)
        return;
    if (mustPark(exchOrder->account)) {
        park(m_parkedExchOrders, exchOrder->account, exchOrder->orderNo, exchOrder);
        return;
    }
    if (TPortfolioClass* portfolio = portfolioFor(exchOrder->account))
        feedExchOrder(portfolio, exchOrder);
}

// Returns false only when the account has no portfolio and none could be made; ReplayParkedRecords
// stops on that.
bool TPortfolioList::feedTrade(TzubTrade* trade) {
    TPortfolioClass* portfolio = portfolioFor(trade->account);
    if (!portfolio) {
        zubLogMsg(QStringLiteral("No portfolio, trade no: %1, account: %2")
                      .arg(trade->tradeNo, trade->account),
                  zubLogInfo);
        return false;
    }
    portfolio->AddTradeNoOrder(trade);
    return true;
}

// Does not ask mustPark, unlike AddOrder and AddExchOrder: a trade given here goes to its
// portfolio even if its account's feed trades are being parked.
void TPortfolioList::AddTrade(TzubTrade* trade) {
    if (trade)
        feedTrade(trade);
}

// ---------------------------------------------------------------------------------------
// Refresh passes

void TPortfolioList::SetRefreshInterval(int milliseconds) {
    // A positive interval means timed passes: 250 restarts the timer at 250 ms. Zero or less stops
    // the timer and turns on ImmediateMode, so OnPortfolioChanged announces each change as it
    // happens.
    ImmediateMode = false;
    if (milliseconds > 0) {
        m_timer->setInterval(milliseconds);
        m_timer->start();
    } else {
        m_timer->stop();
        ImmediateMode = true;
    }
}

void TPortfolioList::StopRefreshTimer() {
    // ImmediateMode is left as it is, so stopping the timer this way does not make changes go out
    // at once as SetRefreshInterval(0) does.
    m_timer->stop();
}

int TPortfolioList::RefreshInterval() const {
    return m_timer->interval();
}

bool TPortfolioList::RefreshTimerActive() const {
    return m_timer->isActive();
}

void TPortfolioList::OnPortfolioChanged(TPortfolioClass* portfolio) {
    // In timed mode a change is normally just left as a dirty mark for the next pass. The flag
    // raised by OnRefreshTimer lets one change through at once; it is lowered below, and the
    // changes after it wait again.
    if (!InRefreshPass && !ImmediateMode)
        return;
    FirePortfolioChange(portfolio);
    InRefreshPass = false;
}

// Runs one pass: finds the dirty portfolios, announces them and clears their marks. The pass calls
// FirePortfolioChange itself and does not go through OnPortfolioChanged.
void TPortfolioList::OnRefreshTimer() {
    static quint64 passes = 0;
    // Every pass its own number, also one started from inside another.
    struct Numbered {
        // The initialiser runs before the constructor body, so the outer number is saved before it
        // is replaced. A pass numbered 6 started inside pass 5 puts 5 back when it ends. The first
        // number is 1, as 0 stands for no pass.
        quint64 saved = TPortfolioClass::CurrentRefreshPass();
        Numbered() { TPortfolioClass::CurrentRefreshPass() = ++passes; }
        ~Numbered() { TPortfolioClass::CurrentRefreshPass() = saved; }
    };
    InRefreshPass = true;
    const Numbered numbered;
    FirePortfolioChangeBegin();
    bool fired = false;
    // The count is read again on every round, because listeners called from the loop may add
    // portfolios.
    for (int i = 0; i < Portfolios.Count(); ++i) {
        TPortfolioClass* portfolio = Portfolios.At(i);
        // The portfolios lie apart on the heap and each is reached cold: the one after next is
        // asked for now, and the next one's price items, whose address is then at hand.
        if (TPortfolioClass* next = Portfolios.At(i + 1))
            next->PrefetchDirtyCheck(true);
        if (TPortfolioClass* after = Portfolios.At(i + 2))
            after->PrefetchDirtyCheck(false);
        // A portfolio that nobody looks at is skipped with its dirty mark left on, so it is
        // announced by the first pass after its account is selected or shown.
        if (CurrentAccountOnly &&
            portfolio->AccountID.compare(CurrentAccount, Qt::CaseInsensitive) != 0 &&
            !inUse(portfolio->AccountID))
            continue;
        if (portfolio->IsDirty()) {
            FirePortfolioChange(portfolio);
            // Cleared after the listeners have run, so a mark that a listener sets on this
            // portfolio while being told does not by itself announce it again in the next pass.
            portfolio->SetDirty(false);
            fired = true;
        }
        // Sub-accounts get their turn only if nothing has been announced so far in this pass. If
        // S1 and S2 of a master are both dirty, this pass announces S1 and a later quiet one S2,
        // provided S1 is not dirty again by then.
        if (!fired && SubAccountCalc && CurrentAccountOnly &&
            IsMasterAccount(portfolio->AccountID)) {
            // One sub-account a pass, so a master with many keeps the pass short.
            if (const TRefList<TAccount>* subs = subAccountsOf(portfolio->AccountID))
                for (int s = 0; s < subs->Count(); ++s) {
                    // A sub-account may be known to the account model without having a portfolio
                    // here, hence the null test.
                    TPortfolioClass* sub = Portfolios.Get(subs->At(s)->AccountID);
                    if (sub && sub->IsDirty()) {
                        FirePortfolioChange(sub);
                        sub->SetDirty(false);
                        fired = true;
                        break;
                    }
                }
        }
    }
    // The flags are cleared after the loop because IsDirty checks for price changes: clearing them
    // earlier would hide a price move from the portfolios still to be visited.
    TPriceClass::ClearChangeFlags();
    FirePortfolioChangeEnd();
}

// ---------------------------------------------------------------------------------------
// Loaded lists

TKeyedList<TLoanContractData>* TPortfolioList::GetLoanContractList(const QString& account) {
    // A held portfolio is not added again: the mode lists reload its BOD rows when they are.
    TPortfolioClass* portfolio = GetPortfolio(account);
    if (!portfolio)
        portfolio = AddPortfolio(account);
    if (!portfolio)
        return nullptr;
    if (!portfolio->LoanContracts) {
        // A null pointer means the contracts were not asked for yet, an empty list that they were.
        // The list is set before loading, so a request made during the load finds it and does not
        // start a second one.
        portfolio->LoanContracts = std::make_unique<TKeyedList<TLoanContractData>>();
        LoadLoanContracts(account);
    }
    return portfolio->LoanContracts.get();
}

TPositionListClass* TPortfolioList::GetUnavailableStockList(const QString& account) {
    TPortfolioClass* portfolio = GetPortfolio(account);
    if (!portfolio)
        portfolio = AddPortfolio(account);
    if (!portfolio)
        return nullptr;
    // Loaded once on first request, in the same way as the loan contracts; an empty result is kept
    // and not asked for again.
    if (!portfolio->UnavailableStocks) {
        portfolio->UnavailableStocks = std::make_unique<TPositionListClass>();
        LoadUnavailableStock(account);
    }
    return portfolio->UnavailableStocks.get();
}

// ---------------------------------------------------------------------------------------
// Accounts and sub-accounts

bool TPortfolioList::RequestSubAccountCalc(bool on) {
    // Requests are counted, so several users can ask independently: after two requests and one
    // release the calculation stays on. A release without a request is ignored and the count does
    // not go below 0.
    if (on)
        ++SubAccountCalcRequests;
    else if (SubAccountCalcRequests > 0)
        --SubAccountCalcRequests;
    SubAccountCalc = SubAccountCalcRequests > 0;
    return SubAccountCalc;
}

// An account the model does not know counts as no master.
bool TPortfolioList::IsMasterAccount(const QString& account) const {
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* record = model ? model->GetAccountInfo(account) : nullptr;
    return record && record->GetIsMasterAcct();
}

// With includeSelected the answer is also yes for a sub-account of any account in use, whatever
// master was given. mustPark asks that way, while ReplayParkedRecords wants the given master
// alone.
bool TPortfolioList::IsSubAccountOf(const QString& account, const QString& master,
                                    bool includeSelected) const {
    if (listHolds(subAccountsOf(master), account))
        return true;
    if (!includeSelected)
        return false;
    for (const QString& selected : accountsInUse())
        if (listHolds(subAccountsOf(selected), account))
            return true;
    return false;
}

// Rebuilds the whole symbol list from the combined rows of the accounts shown; neither argument is
// read. Each symbol is passed once, in the order it is first met.
void TPortfolioList::SubscribeAccountPrices(const QString&, bool) {
    // While all accounts are calculated with prices, their symbols are already subscribed, and a
    // narrower list is not sent.
    if (CalcAllPrices)
        return;
    QStringList symbols;
    QSet<QString> seen;
    const auto collect = [&](const QString& account) {
        if (const TPortfolioClass* portfolio = Portfolios.Get(account))
            for (int i = 0; i < portfolio->Positions.Count(); ++i) {
                const QString symbol = portfolio->Positions.At(i)->Symbol;
                if (!symbol.isEmpty() && !seen.contains(symbol)) {
                    seen.insert(symbol);
                    symbols << symbol;
                }
            }
    };
    bool others = false;
    for (const QString& account : accountsInUse()) {
        collect(account);
        others = true;
        if (SubAccountCalc)
            if (const TRefList<TAccount>* subs = subAccountsOf(account))
                for (int i = 0; i < subs->Count(); ++i)
                    collect(subs->At(i)->AccountID);
    }
    // The current account is added on its own only when no account is in use.
    if (!CurrentAccount.isEmpty() && !others)
        collect(CurrentAccount);
    TPriceClass::SubscribeSymbols(symbols);
}

// Handles two kinds of event: an attribute object changes the current account, a list object
// reports an account that a view takes up or lets go and leaves CurrentAccount alone. Both are
// ignored when they name the account that is already current.
void TPortfolioList::OnAccountSelection(TObjectRef event) {
    QString account;
    bool replay = false;
    if (const TAttrObject* values = event.as<TAttrObject>()) {
        account = values->getValue(kPortfolioAccountTag);
        if (account == CurrentAccount)
            return;
        if (!inUse(CurrentAccount))
            SubscribeAccountPrices(CurrentAccount, true);
        // Has to be set before the replay below, because mustPark compares with it: with the old
        // value the replayed records could be parked again.
        CurrentAccount = account;
        replay = true;
    } else if (const TListObject* record = event.as<TListObject>()) {
        account = record->value;
        if (account == CurrentAccount)
            return;
        // CurrentAccount does not change on this path, so the replay gets past mustPark through
        // the other tests, such as inUse finding the account.
        if (record->state == 0)
            replay = true;
        else if (record->state == 1)
            SubscribeAccountPrices(account, true);
    } else {
        return;
    }
    if (!account.isEmpty() && !Portfolios.Contains(account))
        AddPortfolio(account);
    // An empty account, as when the selection is cleared, becomes current but adds no portfolio
    // and replays nothing.
    if (replay && !account.isEmpty()) {
        SubscribeAccountPrices(account, false);
        ReplayAccount(account);
    }
    // Nothing of the account was parked while every account is calculated: its symbols are
    // priced now that a view shows it.
    if (CalcAllNesting > 0 && !CalcAllPrices && !account.isEmpty())
        if (TPortfolioClass* portfolio = Portfolios.Get(account)) {
            QStringList symbols;
            for (int i = 0; i < portfolio->Positions.Count(); ++i) {
                const QString symbol = portfolio->Positions.At(i)->Symbol;
                if (!symbol.isEmpty() && !m_pricedInCalcAll.contains(symbol)) {
                    // The set is shared with priceNewSymbol, so a symbol subscribed by either is
                    // not subscribed again until EndCalcAllAccounts clears it.
                    m_pricedInCalcAll.insert(symbol);
                    symbols << symbol;
                }
            }
            // Priced on top of what is priced already: the symbols priced before stay.
            if (!symbols.isEmpty())
                TPriceClass::SubscribeAlso(symbols);
        }
}

// Orders go first, then exchange orders, then trades, because each kind is matched to the ones
// before it. Take removes the list before it is walked, so a record that has to be parked again
// goes into a new list and not into the one being read.
void TPortfolioList::ReplayAccount(const QString& account) {
    if (auto orders = m_parkedOrders.Take(account))
        for (int i = 0; i < orders->Count(); ++i)
            OnOrder(orders->At(i));
    if (auto exchOrders = m_parkedExchOrders.Take(account))
        for (int i = 0; i < exchOrders->Count(); ++i)
            OnExchOrder(exchOrders->At(i));
    if (auto trades = m_parkedTrades.Take(account))
        for (int i = 0; i < trades->Count(); ++i)
            OnTrade(trades->At(i));
}

// Brings in the parked records of an account that is not current. CurrentAccountOnly is switched
// off meanwhile, since mustPark would otherwise send the records straight back, and then restored.
void TPortfolioList::ReplayOtherAccount(const QString& account) {
    if (account.compare(CurrentAccount, Qt::CaseInsensitive) == 0)
        return;
    const bool saved = CurrentAccountOnly;
    CurrentAccountOnly = false;
    ReplayAccount(account);
    CurrentAccountOnly = saved;
}

// Feeds the parked lists of one account, with its sub-accounts if asked, or of every account when
// the account is empty. The symbols met are added once each to the caller's list, if one is given.
bool TPortfolioList::ReplayParkedRecords(const QString& account, bool includeSubAccounts,
                                         QStringList* symbols) {
    const auto passes = [&](const QString& owner) {
        return account.isEmpty() || owner == account ||
               (includeSubAccounts && IsSubAccountOf(owner, account, false));
    };
    const auto note = [&](const QString& symbol) {
        if (symbols && !symbols->contains(symbol))
            *symbols << symbol;
    };
    const auto run = [&](auto& lists, auto feed) {
        // The keys are copied first because Take below removes entries from the lists being
        // walked.
        QStringList owners;
        for (int i = 0; i < lists.Count(); ++i)
            owners << lists.KeyAt(i);
        for (const QString& owner : owners) {
            auto* list = lists.Get(owner);
            bool all = true;
            // A list is replayed whole or not at all: one record whose own account does not
            // qualify keeps the entire list parked.
            for (int i = 0; i < list->Count() && all; ++i)
                all = passes(list->At(i)->account);
            if (!all)
                continue;
            auto held = lists.Take(owner);
            for (int i = 0; i < held->Count(); ++i) {
                note(held->At(i)->symbol);
                if (!feed(held->At(i)))
                    return false;
            }
        }
        return true;
    };
    run(m_parkedOrders, [&](TzubOrder* order) {
        // Goes directly to the portfolio and not through AddOrder, which would park the order
        // again while CurrentAccountOnly is still on, as it can be when BeginCalcAllAccounts calls
        // this.
        if (TPortfolioClass* portfolio = portfolioFor(order->account))
            portfolio->AddOrder(order);
        return true;
    });
    run(m_parkedExchOrders, [&](TexchOrder* exchOrder) {
        if (TPortfolioClass* portfolio = portfolioFor(exchOrder->account))
            feedExchOrder(portfolio, exchOrder);
        return true;
    });
    // Trades are the one kind whose feed can fail. A trade without a portfolio ends the replay
    // with false, before the sub-account portfolios below are added.
    if (!run(m_parkedTrades, [&](TzubTrade* trade) { return feedTrade(trade); }))
        return false;
    // Sub-accounts that had nothing parked get a portfolio too, so the master's whole group is
    // present.
    if (!account.isEmpty() && includeSubAccounts && IsMasterAccount(account))
        if (const TRefList<TAccount>* subs = subAccountsOf(account))
            for (int i = 0; i < subs->Count(); ++i)
                AddPortfolio(subs->At(i)->AccountID);
    return true;
}

void TPortfolioList::BeginCalcAllAccounts(bool subscribePrices) {
    // Only the outermost call saves the mode, loads and replays. A nested call that saved again
    // would store the false set below, and the old mode would be lost; its subscribePrices is
    // ignored as well.
    if (CalcAllNesting == 0) {
        SavedCurrentAccountOnly = CurrentAccountOnly;
        LoadForAllAccounts(nullptr);
        ReplayParkedRecords(QString(), false);
        CalcAllPrices = subscribePrices;
        if (subscribePrices) {
            QStringList symbols;
            if (TAccountModel* model = TAccountModel::GetInstance())
                for (int i = 0; i < model->Accounts.Count(); ++i)
                    if (const TPortfolioClass* p = Portfolios.Get(model->Accounts.At(i)->AccountID))
                        for (int r = 0; r < p->Positions.Count(); ++r)
                            symbols << p->Positions.At(r)->Symbol;
            // Accounts often hold the same symbols, so the rows are gathered first and the
            // duplicates dropped in one go.
            symbols.removeDuplicates();
            TPriceClass::SubscribeSymbols(symbols);
        }
    }
    CurrentAccountOnly = false;
    ++CalcAllNesting;
}

// While every account is calculated nothing is parked, so the replay on selection that
// prices a parked symbol never runs: a symbol new to the selected account, or to one a view
// shows, is priced as its row appears.
void TPortfolioList::priceNewSymbol(TPortfolioClass* portfolio, TPositionDataClass* row) {
    // Runs on every reported change of a portfolio, so the cheap reasons to stop come first. With
    // CalcAllPrices on, the symbols are handled by the calc-all subscription instead.
    if (CalcAllNesting == 0 || CalcAllPrices || !row || row->Symbol.isEmpty() ||
        m_pricedInCalcAll.contains(row->Symbol))
        return;
    if (portfolio->AccountID.compare(CurrentAccount, Qt::CaseInsensitive) != 0 &&
        !inUse(portfolio->AccountID))
        return;
    // Noted before subscribing, so a change reported during the call does not subscribe the same
    // symbol again.
    m_pricedInCalcAll.insert(row->Symbol);
    TPriceClass::SubscribeAlso({row->Symbol});
}

// Undoes one BeginCalcAllAccounts; a call without a matching begin does nothing. The saved parking
// mode returns when the last one ends.
void TPortfolioList::EndCalcAllAccounts() {
    if (CalcAllNesting == 0)
        return;
    --CalcAllNesting;
    if (CalcAllNesting == 0) {
        CurrentAccountOnly = SavedCurrentAccountOnly;
        m_pricedInCalcAll.clear();
    }
    if (CalcAllPrices) {
        // Must be cleared first, because SubscribeAccountPrices returns at once while it is set.
        CalcAllPrices = false;
        SubscribeAccountPrices(CurrentAccount, false);
    }
}

// ---------------------------------------------------------------------------------------
// Resets

void TPortfolioList::ResetBODQty() {
    // An exception ends the loop and is logged here; it does not reach the caller.
    try {
        for (int i = 0; i < Portfolios.Count(); ++i) {
            TPortfolioClass* portfolio = Portfolios.At(i);
            for (int b = 0; b < portfolio->BODPositions.Count(); ++b) {
                TPositionDataClass* bod = portfolio->BODPositions.At(b);
                // Kept before the row is zeroed, because the combined row has to give up the same
                // amount. With 100 at the start of the day and 30 bought since, the combined 130
                // becomes 30.
                const double qty = bod->Qty;
                bod->Qty = bod->ShortQty = bod->AvgPrice = bod->SPrice = 0;
                bod->BODQty = bod->OpeningQty = bod->CoveredQty = 0;
                if (TPositionDataClass* combined = portfolio->Positions.Get(bod->Symbol)) {
                    combined->Qty -= qty;
                    combined->BODQty = 0;
                }
                // Does nothing in TPortfolioClass itself; it is the hook by which a derived
                // portfolio can react to the changed row.
                portfolio->BODPositionChanged(bod->Symbol);
            }
            // The rows were edited in place, so the change has to be announced by hand; this also
            // raises the record stamp. The mark stays on after the direct announcement below, so
            // the next pass that visits the portfolio announces it again.
            portfolio->SetDirty(true);
            FirePortfolioChange(portfolio);
        }
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Error found in ResetBODQty: ") + QString::fromLocal8Bit(e.what()),
                  zubLogError);
    }
}

void TPortfolioList::ResetData() {
    try {
        // Parked records are dropped as well, or a later selection would replay them into the
        // emptied portfolios.
        m_parkedOrders.Clear();
        m_parkedExchOrders.Clear();
        m_parkedTrades.Clear();
        for (int i = 0; i < Portfolios.Count(); ++i) {
            TPortfolioClass* portfolio = Portfolios.At(i);
            // Portfolios are emptied but not removed, so pointers that views got from GetPortfolio
            // stay valid.
            portfolio->ClearAll();
            portfolio->SetDirty(true);
            FirePortfolioChange(portfolio);
        }
        // Sent after the loop, so a listener to the reset finds all portfolios already emptied.
        FirePortfolioReset();
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Error found in ResetData: ") + QString::fromLocal8Bit(e.what()),
                  zubLogError);
    }
}

// ---------------------------------------------------------------------------------------
// Channels

namespace {

// One text for the channel's name, listened and fired under.
const QString& portfolioChangeChannel() {
    static const QString name = QStringLiteral(CID_PORTFOLIOCHANGE);
    return name;
}

}  // namespace

TNotifyHandle TPortfolioList::RegisterPortfolioCallback(TChangeNotifyEvent callback,
                                                        TObjectRef key) {
    return ListenChannel(portfolioChangeChannel(), std::move(callback), key);
}
TNotifyHandle TPortfolioList::RegisterBODPortfolioCallback(TChangeNotifyEvent callback,
                                                           TObjectRef key) {
    return ListenChannel(QStringLiteral(CID_BODPORTFOLIOCHANGE), std::move(callback), key);
}
TNotifyHandle TPortfolioList::RegisterLoanContractCallback(TChangeNotifyEvent callback,
                                                           TObjectRef key) {
    return ListenChannel(QStringLiteral(CID_LOANCONTRACTCHANGE), std::move(callback), key);
}
TNotifyHandle TPortfolioList::RegisterPortfolioChangeEndCallback(TChangeNotifyEvent callback,
                                                                 TObjectRef key) {
    return ListenChannel(QStringLiteral(CID_PORTFOLIOCHANGEEND), std::move(callback), key);
}
TNotifyHandle TPortfolioList::RegisterPortfolioResetCallback(TChangeNotifyEvent callback,
                                                             TObjectRef key) {
    return ListenChannel(QStringLiteral(CID_PORTFOLIORESET), std::move(callback), key);
}
TNotifyHandle TPortfolioList::RegisterUnavailableStockCallback(TChangeNotifyEvent callback,
                                                               TObjectRef key) {
    return ListenChannel(QStringLiteral(CID_UNAVAILABLESTOCKCHANGE), std::move(callback), key);
}

void TPortfolioList::FireBODPortfolioChange() {
    FireChannelizedEvent(QStringLiteral(CID_BODPORTFOLIOCHANGE), this);
}
void TPortfolioList::FireLoanContractChange() {
    FireChannelizedEvent(QStringLiteral(CID_LOANCONTRACTCHANGE), this);
}
void TPortfolioList::FireUnavailableStockChange() {
    FireChannelizedEvent(QStringLiteral(CID_UNAVAILABLESTOCKCHANGE), this);
}
// Listeners receive the portfolio that changed, while the other channels pass the list itself. The
// channel is looked up by name once and its address kept, as this event is fired far more often
// than the others.
void TPortfolioList::FirePortfolioChange(TPortfolioClass* portfolio) {
    if (!m_changeChannel)
        m_changeChannel = &ChannelNamed(portfolioChangeChannel());
    FireChannel(*m_changeChannel, portfolio);
}
void TPortfolioList::FirePortfolioChangeBegin() {
    FireChannelizedEvent(QStringLiteral(CID_PORTFOLIOCHANGEBEGIN), this);
}
void TPortfolioList::FirePortfolioChangeEnd() {
    FireChannelizedEvent(QStringLiteral(CID_PORTFOLIOCHANGEEND), this);
}
void TPortfolioList::FirePortfolioReset() {
    FireChannelizedEvent(QStringLiteral(CID_PORTFOLIORESET), this);
}

// ---------------------------------------------------------------------------------------

std::unique_ptr<TPortfolioClass> TRecordPortfolioList::createPortfolio() {
    // AddPortfolio gets its objects from createPortfolio, so the rest of the list's code works
    // unchanged on these portfolios.
    return std::make_unique<TClientPortfolioClass>();
}

void TRecordPortfolioList::Refresh() {
    // All are marked before the refresh because a pass announces just the portfolios it finds
    // dirty. SetDirty(true) also counts as a change of the records, so results kept against the
    // record stamp no longer match.
    for (int i = 0; i < Portfolios.Count(); ++i)
        Portfolios.At(i)->SetDirty(true);
    RefreshNow();
}
