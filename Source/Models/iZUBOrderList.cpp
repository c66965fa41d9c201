/*
 * Turns order-server orders, exchange orders and trades into stored records and events. Live
 * records and reloaded rows take separate paths: both check the record's number, but the live
 * handlers differ by mode, while rows share one set of rules. i-Mode files what belongs to its
 * accounts and drops other exchange orders and trades; AE-Mode files by user, runner and its other
 * ownership tests and still announces the rest. Records announced without being filed are kept
 * until ClearAll, since listeners get plain pointers. Exchange subscriptions follow from the rows
 * of the exchange list.
 */
#include "iZUBOrderList.h"

#include "Account.h"
#include "AccountModel.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "OrderConfirmations.h"
#include "QuotedIdList.h"
#include "UserProfile.h"
#include "exchOrder.h"
#include "orderITS.h"
#include "subItem.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubTrade.h"

namespace {

// The exchange-list handler is added and removed under this name and the list's pointer, so both
// calls must use it.
const QByteArray kExchangeProcedure = QByteArrayLiteral("TOrderServerOrderList.OnExchangeList");
const QString kExchangeList = QStringLiteral("EXCHANGE");

// The profile's id comes first; the session login stands in only while there is no profile.
QString loginUser() {
    const TUserProfile* profile = TUserProfile::GetInstance();
    return profile ? profile->UserID : TZUBOrderList::LoginID();
}

// The accounts of the account model whose details the order server has sent.
QStringList detailedAccounts() {
    QStringList ids;
    if (TAccountModel* model = TAccountModel::GetInstance())
        for (int i = 0; i < model->Accounts.Count(); ++i)
            if (model->Accounts.At(i)->LoadFlags & lfDetailsLoaded)
                ids << model->Accounts.At(i)->AccountID;
    return ids;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Shared

TOrderServerOrderList::TOrderServerOrderList() : m_its(orderITS::GetInstance()) {
    if (const TUserProfile* profile = TUserProfile::GetInstance())
        LoadUserTable(profile->UserID, profile->MemberText);
    if (!m_its)
        return;
    // The handlers take ownership of each record, so whatever is not filed or kept by announce is
    // freed when its handler returns.
    m_its->OnOrder = [this](std::unique_ptr<TzubOrder> order) { OnOrderData(std::move(order)); };
    m_its->OnAcctOrder = [this](std::unique_ptr<TzubOrder> order) {
        OnOrderData(std::move(order));
    };
    m_its->OnExchOrder = [this](std::unique_ptr<TexchOrder> exchOrder) {
        OnSubOrderData(std::move(exchOrder));
    };
    m_its->OnTrade = [this](std::unique_ptr<TzubTrade> trade) { OnTradeData(std::move(trade)); };
    m_its->OnCMPTrade = [this](std::unique_ptr<TzubTrade> trade) {
        ProcessCompanyTrade(std::move(trade));
    };
}

// Without a session the right counts as missing, so other users' rows are dropped silently.
bool TOrderServerOrderList::manualTradeRight() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QStringLiteral("ORDManuTr"));
}

// Takes ownership of a record that is not filed in the list, so the pointer given to listeners
// outlives the event.
TexchOrder* TOrderServerOrderList::announce(std::unique_ptr<TexchOrder> exchOrder) {
    m_announcedExch.push_back(std::move(exchOrder));
    return m_announcedExch.back().get();
}

TzubTrade* TOrderServerOrderList::announce(std::unique_ptr<TzubTrade> trade) {
    m_announcedTrades.push_back(std::move(trade));
    return m_announcedTrades.back().get();
}

// Frees the announced records as well as the orders, so pointers received from earlier events must
// not be used after this call.
void TOrderServerOrderList::ClearAll() {
    clearOrders();
    m_announcedExch.clear();
    m_announcedTrades.clear();
}

void TOrderServerOrderList::OnOrderData(std::unique_ptr<TzubOrder> order) {
    if (!order || !Numbered("order", order->zubOrderNo))
        return;
    // Template orders are left out while CustomerType is set; the comparison ignores case.
    if (CustomerType && order->waveId().toUpper() == QLatin1String("TEMPLATE"))
        return;
    if (!filesOrderOf(order->account))
        return;
    // The account's spelling and the user are settled before the order is filed and before any
    // listener sees it.
    ownSpelling(order->account);
    ownUser(*order);
    TOrderConfirmations::GetInstance().answered(*order);
    // Must be asked before AddOrder, after which the number would be found in any case. An update
    // to a known order thus fires the order event but no new-order announcement.
    const bool known = getOrderByOrderNum(order->zubOrderNo) != nullptr;
    TzubOrder* stored = AddOrder(std::move(order));
    stored->calAveragePrice();
    FireEvent(stored);
    if (!known)
        FireUpdateNewOrder(stored);
}

void TOrderServerOrderList::ownUser(TzubOrder& order) {
    // An order placed after a calculation carries the user the server's answer gave it,
    // which may be none: it is the logged-in user's, whose list brought it.
    if (order.user.trimmed().isEmpty())
        order.user = loginUser();
}

void TOrderServerOrderList::OnOrderRowData(void* sender) {
    auto* row = static_cast<TsubItem*>(sender);
    // A row with a negative error code carries no order and is skipped; the exchange-order and
    // trade versions below do the same.
    if (row && row->errorCode >= 0)
        OnOrderRow(row);
}

void TOrderServerOrderList::OnOrderRow(const TAttrObject* row) {
    if (!row)
        return;
    std::unique_ptr<TzubOrder> order = TzubOrder::CreateFromCommand(row->getAttrValueList());
    if (!order || !Numbered("order", order->zubOrderNo))
        return;
    if (CustomerType && order->waveId().toUpper() == QLatin1String("TEMPLATE"))
        return;
    if (!filesOrderOf(order->account))
        return;
    ownSpelling(order->account);
    ownUser(*order);
    // A row only updates the list; new-order announcements come with records.
    TzubOrder* stored = AddOrder(std::move(order));
    FireEvent(stored);
}

void TOrderServerOrderList::OnSubOrderRowData(void* sender) {
    auto* row = static_cast<TsubItem*>(sender);
    if (row && row->errorCode >= 0)
        OnSubOrderRow(row);
}

void TOrderServerOrderList::OnSubOrderRow(const TAttrObject* row) {
    if (!row)
        return;
    std::unique_ptr<TexchOrder> e = TexchOrder::CreateFromCommand(row->getAttrValueList());
    if (!e || !Numbered("exchange order", e->orderNo))
        return;
    // A row of one of the list's own users is filed. Another user's row is only announced, and
    // only with the manual-trade right; otherwise it is freed here.
    if (isMyUser(e->user)) {
        FireEvent(AddExchOrder(std::move(e)));
    } else if (manualTradeRight()) {
        FireEvent(announce(std::move(e)));
    }
}

void TOrderServerOrderList::OnTradeRowData(void* sender) {
    auto* row = static_cast<TsubItem*>(sender);
    if (row && row->errorCode >= 0)
        OnTradeRow(row);
}

void TOrderServerOrderList::OnTradeRow(const TAttrObject* row) {
    if (!row)
        return;
    std::unique_ptr<TzubTrade> trade = TzubTrade::CreateFromCommand(row->getAttrValueList());
    if (!trade || !Numbered("trade", trade->tradeNo))
        return;
    if (isMyUser(trade->user)) {
        FireEvent(AddTrade(std::move(trade)));
    } else if (trade->tradeType != 0 && manualTradeRight()) {
        FireEvent(announce(std::move(trade)));
    }
}

// Has to run before the reload queries are sent, because their rows come back through these three
// events.
void TOrderServerOrderList::bindReloadRows() {
    if (!m_its)
        return;
    m_its->OnLoadOrders = [this](TAttrObject* row) { OnOrderRow(row); };
    m_its->OnLoadExchangeOrders = [this](TAttrObject* row) { OnSubOrderRow(row); };
    m_its->OnLoadZUBTrades = [this](TAttrObject* row, bool) { OnTradeRow(row); };
}

void TOrderServerOrderList::SubscribeExchanges() {
    if (!m_its)
        return;
    TsubListData* list = m_its->SubscribeList(kExchangeList);
    if (!list)
        return;
    // A list that already has data is walked at once and gets no handler. Otherwise the handler
    // below receives the rows as they arrive.
    if (list->state == 1 || list->getDataCount() > 0) {
        for (int i = 0; i < list->getDataCount(); ++i)
            OnExchangeList(list->rowAt(i));
        return;
    }
    // Removing any earlier registration first keeps repeated calls from handling each exchange row
    // twice.
    list->DeleteOnData(kExchangeProcedure, this);
    list->AddOnData(
        kExchangeProcedure, this, [this](void* row) { OnExchangeList(row); },
        QStringLiteral("TOrderServerOrderList"));
}

void TOrderServerOrderList::SubscribeExchange(const QString& exchange) {
    if (m_its && !exchange.isEmpty())
        m_its->subscribeExchange(exchange);
}

// ---------------------------------------------------------------------------------------
// i-Mode

TiZUBOrderList::TiZUBOrderList() = default;

// A master login opens no orders by user here; its sub-accounts' orders are opened in
// OnSubAccountsLoaded, once their details are known.
void TiZUBOrderList::SubscribeAll() {
    // The client's own orders, then the exchanges' sub-orders and trades.
    if (m_its && !TKx2ApplicationProfile::GetInstance().GetIsMasterLogin() &&
        !loginUser().isEmpty())
        m_its->subscribeOrderByUser(loginUser());
    SubscribeExchanges();
}

// Sends no query: it only empties the list, which the subscriptions and the sub-account recovery
// then fill.
void TiZUBOrderList::InitialLoad() {
    Loading = true;
    ClearAll();
    Loaded = true;
    Loading = false;
}

bool TiZUBOrderList::isMyAccount(const QString& accountId) const {
    // A master login owns the accounts whose details are loaded, looked up by the id as given. Any
    // other login owns just the account named like its user id.
    if (TKx2ApplicationProfile::GetInstance().GetIsMasterLogin()) {
        TAccountModel* model = TAccountModel::GetInstance();
        const TAccount* account = model ? model->Accounts.Get(accountId) : nullptr;
        return account && (account->LoadFlags & lfDetailsLoaded);
    }
    // The login's account id is the user id, which the user may type in any case.
    return !accountId.isEmpty() && accountId.compare(loginUser(), Qt::CaseInsensitive) == 0;
}

// Wider than isMyAccount, which judges exchange orders and trades: an order also passes without an
// account, or with one the session names. If the session value is "A1,B2", an order of account b2
// is filed.
bool TiZUBOrderList::filesOrderOf(const QString& accountId) const {
    if (accountId.trimmed().isEmpty() || isMyAccount(accountId))
        return true;
    // The accounts the server named for the session when it verified it.
    return m_its && m_its->SessionValue.split(u',', Qt::SkipEmptyParts)
                        .contains(accountId.trimmed(), Qt::CaseInsensitive);
}

void TiZUBOrderList::foreignRecord(const QString& kind, const QString& accountId) {
    // One warning per account: the first dropped record is logged and later ones of either kind
    // stay silent, which keeps a busy foreign account from flooding the log.
    if (m_foreignAccounts.contains(accountId))
        return;
    m_foreignAccounts.insert(accountId);
    zubLogMsg(QStringLiteral("Orders: %1 of account %2, not of this session, dropped")
                  .arg(kind, accountId),
              zubLogWarning);
}

void TiZUBOrderList::ownSpelling(QString& accountId) const {
    // The own records carry the account as the account model and the portfolios hold it.
    if (TKx2ApplicationProfile::GetInstance().GetIsMasterLogin())
        return;
    const QString own = loginUser();
    // With login AB12, a record of account "ab12" is rewritten to "AB12"; an account that differs
    // in more than case is left alone.
    if (accountId != own && accountId.compare(own, Qt::CaseInsensitive) == 0)
        accountId = own;
}

void TiZUBOrderList::OnExchangeList(void* sender) {
    auto* row = static_cast<TsubItem*>(sender);
    if (!row)
        return;
    // The first exchange row shows that the list has arrived, so the recovery held back by
    // OnSubAccountsLoaded goes out now. Clearing the text keeps the following rows from sending it
    // again.
    if (!PendingAccounts.isEmpty() && m_its) {
        m_its->RecoverSubOrderNTradeByAccount(PendingAccounts);
        PendingAccounts.clear();
    }
    SubscribeExchange(row->getValue(0));
}

void TiZUBOrderList::OnSubOrderData(std::unique_ptr<TexchOrder> e) {
    if (!e || !Numbered("exchange order", e->orderNo))
        return;
    if (!isMyAccount(e->account)) {
        foreignRecord(QStringLiteral("exchange order"), e->account);
        return;
    }
    ownSpelling(e->account);
    // The side is taken from the parent order. When that order is not in the list, the exchange
    // order keeps its own side and is still filed, with an error in the log.
    if (const TzubOrder* order = getOrderByOrderNum(e->zubOrderNo))
        e->side = order->side;
    else
        zubLogMsg(QStringLiteral("Cannot find order of ") + e->zubOrderNo, zubLogError);
    FireEvent(AddExchOrder(std::move(e)));
}

void TiZUBOrderList::OnTradeData(std::unique_ptr<TzubTrade> trade) {
    if (!trade || !Numbered("trade", trade->tradeNo))
        return;
    // Another account's trade is none of this session's business: an internet client
    // neither files nor passes on the fills of accounts it may not see.
    if (!isMyAccount(trade->account)) {
        foreignRecord(QStringLiteral("trade"), trade->account);
        return;
    }
    ownSpelling(trade->account);
    TzubTrade* stored = AddTrade(std::move(trade));
    FireEvent(stored);
    FireAllTrade(stored);
}

void TiZUBOrderList::OnSubAccountsLoaded() {
    if (!m_its)
        return;
    const QString own = loginUser();
    QStringList subAccounts;
    for (const QString& id : detailedAccounts()) {
        // The user's own account is not opened again by account, but error messages are subscribed
        // for it as for the sub-accounts.
        if (id != own) {
            subAccounts << id;
            m_its->subscribeOrderByAccount(id);
        }
        m_its->SubscribeErrorByUser(id);
    }
    const QString text = QuotedIdList(subAccounts);
    if (text.isEmpty())
        return;
    // The recovery is sent at once if the exchange list has already answered. Otherwise the
    // accounts wait in PendingAccounts for the first row in OnExchangeList.
    TsubListData* exchanges = m_its->SubscribeList(kExchangeList);
    if (exchanges && exchanges->state != 0)
        m_its->RecoverSubOrderNTradeByAccount(text);
    else
        PendingAccounts = text;
    zubLogMsg(QStringLiteral("Orders: sub-accounts %1 followed").arg(subAccounts.join(u',')),
              zubLogInfo);
}

void TiZUBOrderList::LoadExchangeData(const QStringList& exchanges) {
    const QString accounts = detailedAccounts().join(u',');
    if (accounts.isEmpty() || !m_its)
        return;
    const QString codes = exchanges.join(u',');
    bindReloadRows();
    // The i-Mode list queries by account and leaves the user argument empty; the AE-Mode list does
    // the reverse.
    m_its->CustomQueryOrders(QString(), accounts, codes);
    m_its->CustomQuerySubOrders(QString(), accounts, codes);
    m_its->CustomQueryTrades(QString(), accounts, codes);
}

// ---------------------------------------------------------------------------------------
// AE-Mode

TAEZUBOrderList::TAEZUBOrderList() = default;

// The user ids the profile may access. Without a profile the list is empty, so no orders are
// subscribed and LoadExchangeData returns early.
QStringList TAEZUBOrderList::MemberUsers() const {
    const TUserProfile* profile = TUserProfile::GetInstance();
    return profile ? profile->GetAccessableUser().Keys() : QStringList();
}

void TAEZUBOrderList::SubscribeAll() {
    SubscribeOrders();
    SubscribeExchanges();
}

void TAEZUBOrderList::SubscribeOrders() {
    if (!m_its)
        return;
    for (const QString& user : MemberUsers())
        m_its->subscribeOrderByUser(user);
}

// Asks for the exchange orders and trades of the member users. Unlike the i-Mode version it clears
// nothing, so a record that arrived earlier stays.
void TAEZUBOrderList::InitialLoad() {
    Loading = true;
    const QString users = QuotedIdList(MemberUsers(), QStringLiteral("''"));
    if (m_its) {
        m_its->CustomQueryUserSubOrders(users);
        m_its->CustomQueryUserTrades(users);
    }
    Loaded = true;
    Loading = false;
}

void TAEZUBOrderList::firstDataHook() {
    if (!firstData)
        return;
    // Cleared before loading, so records that arrive during InitialLoad cannot start it a second
    // time.
    firstData = false;
    InitialLoad();
}

void TAEZUBOrderList::OnExchangeList(void* sender) {
    auto* row = static_cast<TsubItem*>(sender);
    if (row && !row->getValue(0).isEmpty())
        SubscribeExchange(row->getValue(0));
}

void TAEZUBOrderList::OnSubOrderData(std::unique_ptr<TexchOrder> e) {
    // Comes before the checks, so even a first record that is then rejected starts the initial
    // load.
    firstDataHook();
    if (!e || !Numbered("exchange order", e->orderNo))
        return;
    // Fired before the ownership tests and while the record is still held here, so listeners to
    // all exchange orders get other users' records as well.
    FireAllExch(e.get());
    // A runner sent with the record is kept; only a missing one is looked up through the parent
    // order. The ownership test below depends on it.
    if (e->runner().isEmpty())
        e->setRunner(GetRunnerByExchOrderNum(e->zubOrderNo));
    if (!isMyUser(e->user) && !isMyUser(e->runner()) && !isMySuborder(e.get())) {
        // Announced on ALLEXCH above; the pointer stays valid until the list is cleared.
        announce(std::move(e));
        return;
    }
    if (const TzubOrder* order = getOrderByOrderNum(e->zubOrderNo))
        e->side = order->side;
    FireEvent(AddExchOrder(std::move(e)));
}

void TAEZUBOrderList::OnTradeData(std::unique_ptr<TzubTrade> trade) {
    firstDataHook();
    if (!trade || !Numbered("trade", trade->tradeNo))
        return;
    // Set from the exchange number before the tests, because a trade of another user is still
    // filed when its runner is one of the list's users.
    trade->setRunner(GetRunnerByTradeExchNum(trade->exchNo));
    if (!isMyUser(trade->user) && !isMyUser(trade->runner()) && !isBookTrade(trade.get()) &&
        !isMyTrade(trade.get())) {
        // Kept by announce first, so the pointer passed on stays valid. Such a trade reaches the
        // all-trades listeners only, while a filed one fires both events.
        FireAllTrade(announce(std::move(trade)));
        return;
    }
    TzubTrade* stored = AddTrade(std::move(trade));
    FireEvent(stored);
    FireAllTrade(stored);
}

void TAEZUBOrderList::LoadExchangeData(const QStringList& exchanges) {
    const QString users = MemberUsers().join(u',');
    if (users.isEmpty() || !m_its)
        return;
    const QString codes = exchanges.join(u',');
    bindReloadRows();
    m_its->CustomQueryOrders(users, QString(), codes);
    m_its->CustomQuerySubOrders(users, QString(), codes);
    m_its->CustomQueryTrades(users, QString(), codes);
}
