#include "zubOrderModel.h"

#include "OrderReconcile.h"

#include "AttrObject.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2ConnectionManager.h"
#include "Kx2OrderUtils.h"
#include "Kx2Utils.h"
#include "MsgSenderControl.h"
#include "RecordServices.h"
#include "UserProfile.h"
#include "exchOrder.h"
#include "orderDB.h"
#include "rtCodePage.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubContainers.h"
#include "zubLog.h"
#include "zubLogMask.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <QDateTime>
#include <QTime>

namespace {

TZUBOrderList* g_orderList = nullptr;

QString normalisedAccount(const QString& account) {
    QString out;
    GetCNYMainAccountID(account, out);
    return out;
}

// The record line of a feed item, logged as it came through the traffic mask.
QString feedLine(const TsubItem& item) {
    const QString values = item.getAttrValueList();
    zubLogMsg(QStringLiteral("DDS>|") + zubMaskLine(values), zubLogInfo);
    return values;
}

int connectionMode() {
    return TKx2ApplicationProfile::GetInstance().Mode;
}

bool isAutoCrossCandidate(const TexchOrder* e) {
    return e->side == 0 && !e->account.isEmpty() && e->account == e->user &&
           e->account.startsWith(u'B');
}

// A date-time column of the query replies: "yyyy-mm-dd hh:nn" with optional seconds.
bool parseQueryDateTime(const QString& text, QDateTime& out) {
    const QString t = text.trimmed();
    for (const char* format : {"yyyy-MM-dd H:m:s", "yyyy-MM-dd H:m", "yyyy-MM-dd"}) {
        out = QDateTime::fromString(t, QString::fromLatin1(format));
        if (out.isValid())
            return true;
    }
    return false;
}

// A column of a query row into the record field of a tag; an empty column leaves the
// field's default (0 for numbers).
template <class R>
void setQueryField(R& record, int tag, const QString& value) {
    const QString v = value.trimmed();
    if (!v.isEmpty())
        record.updateField(QString::number(tag), v);
}

QString hms(const QDateTime& dt) {
    return dt.time().toString(QStringLiteral("HH:mm:ss"));
}

// Order-list item callbacks registered under these procedure names, so each can be removed.
const QByteArray kOrderProc("TZUBOrderList.OnZUBOrderReceived");
const QByteArray kExchProc("TZUBOrderList.OnEXCHOrderReceived");
const QByteArray kZubTradeProc("TZUBOrderList.OnZUBTradeReceived");
const QByteArray kApproveProc("TZUBOrderList.OnApproveOrderReceived");
const QByteArray kExchangeListProc("TZUBOrderList.OnExchangeListReceived");

}  // namespace

TZUBOrderList::TZUBOrderList() = default;

TZUBOrderList::~TZUBOrderList() {
    if (g_orderList == this)
        g_orderList = nullptr;
}

TZUBOrderList* TZUBOrderList::getInstance() {
    return g_orderList;
}

void TZUBOrderList::setInstance(TZUBOrderList* list) {
    g_orderList = list;
    TZUBOrderBaseList::SetInstance(list);
}

QString TZUBOrderList::LoginID() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

void TZUBOrderList::LoadUserTable(const QString& userId, const QString& memberText) {
    TCustomRecordList users;
    TUserProfile::MemberListToHashList(users, memberText, userId);
    for (const QString& id : users.Keys())
        AddUser(id);
}

// --- lookups and simple operations ---

TzubOrder* TZUBOrderList::getOrderByIndex(int index) const {
    return index >= 0 && index < getOrderCount() ? TZUBOrderBaseList::getOrderByIndex(index)
                                                 : nullptr;
}

TexchOrder* TZUBOrderList::getExchOrderByIndex(int index) const {
    return index >= 0 && index < getExchOrderCount() ? TZUBOrderBaseList::getExchOrderByIndex(index)
                                                     : nullptr;
}

TzubTrade* TZUBOrderList::getTradeByIndex(int index) const {
    return index >= 0 && index < getTradeCount() ? TZUBOrderBaseList::getTradeByIndex(index)
                                                 : nullptr;
}

TzubTrade* TZUBOrderList::getCMPTradeByIndex(int index) const {
    return index >= 0 && index < getCMPTradeCount() ? TZUBOrderBaseList::getCMPTradeByIndex(index)
                                                    : nullptr;
}

void TZUBOrderList::orderUpdate(TzubOrder* order) {
    if (order && getOrderByOrderNum(order->zubOrderNo))
        FireEvent(getOrderByOrderNum(order->zubOrderNo));
}

QString TZUBOrderList::GetRunnerByExchOrderNum(const QString& orderNo) const {
    const TzubOrder* order = orderNo.isEmpty() ? nullptr : getOrderByOrderNum(orderNo);
    if (!order)
        return {};
    return order->runner().isEmpty() ? order->ExtraAttr(QStringLiteral("PASS")) : order->runner();
}

QString TZUBOrderList::GetRunnerByTradeExchNum(const QString& exchOrderNo) const {
    const TexchOrder* e = exchOrderNo.isEmpty() ? nullptr : getExchOrder(exchOrderNo);
    return e ? GetRunnerByExchOrderNum(e->zubOrderNo) : QString();
}

TzubTrade* TZUBOrderList::getForwardedTrade(const QString& tradeNo) const {
    const auto found = m_forwarded.find(tradeNo);
    return found == m_forwarded.end() ? nullptr : found->second.get();
}

std::unique_ptr<TzubOrder> TZUBOrderList::copyOfOrder(const TzubOrder* order) const {
    if (!order)
        return nullptr;
    auto copy = std::make_unique<TzubOrder>();
    copy->assignNoMarket(*order);
    return copy;
}

// --- ownership ---

bool TZUBOrderList::isMyUser(const QString& userId) const {
    return !userId.isEmpty() && HasUser(userId);
}

bool TZUBOrderList::isMyAccount(const QString& accountId) const {
    if (accountId.isEmpty() || !AccountUserOf)
        return false;
    const QString user = AccountUserOf(accountId);
    return !user.isEmpty() && isMyUser(user);
}

bool TZUBOrderList::isMySuborder(const TexchOrder* e) const {
    if (!e || ReceiveOrderMode != 1 || !isMyAccount(e->account))
        return false;
    zubLogMsg(QStringLiteral("Received extra suborder: ") + e->orderNo, zubLogInfo);
    return true;
}

bool TZUBOrderList::isMyTrade(const TzubTrade* t) const {
    if (!t || ReceiveOrderMode != 1 || !isMyAccount(t->account))
        return false;
    zubLogMsg(QStringLiteral("Received extra trade: ") + t->tradeNo, zubLogInfo);
    return true;
}

bool TZUBOrderList::isBookTrade(const TzubTrade* t) const {
    if (!t)
        return false;
    if (!t->exchange.isEmpty() && t->exchange != QLatin1String("ORVO"))
        return false;
    if (t->GetSystemRefBy(QStringLiteral("BookStatus")) == QLatin1String("0"))
        return true;
    return getTradeByTradeNum(t->tradeNo) != nullptr;
}

// --- subscriptions ---

TsubMgr* TZUBOrderList::ordddsManager(const QString& instanceId) {
    return TMsgSenderControl::GetInstance()->GetSubMgr(instanceId + QStringLiteral("_ORDDDS"));
}

TsubMgr* TZUBOrderList::userManager() {
    TServerInstance* instance =
        TKx2ConnectionManager::GetInstance()->GetServerInstanceByID(LoginID(), false);
    return instance ? ordddsManager(instance->instanceId) : nullptr;
}

void TZUBOrderList::subscribeUpdate(const QString& instanceId) {
    SubscribeZUBOrder(instanceId);
    SubscribeExchangeOrderTrade();
}

void TZUBOrderList::SubscribeZUBOrder(const QString& instanceId) {
    TsubMgr* manager = ordddsManager(instanceId);
    // A supervisor sees the orders of every user through other lists.
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    if (!manager || (session && session->CheckEntitlement(QStringLiteral("SupervisorMode"))))
        return;
    subscribeUserLists(manager, QStringLiteral("ORD_"), kOrderProc,
                       [this](void* row) { OnZUBOrderReceived(row); });
}

void TZUBOrderList::subscribeUserLists(TsubMgr* manager, const QString& prefix,
                                       const QByteArray& procedure,
                                       const std::function<void(void*)>& onRow) {
    for (const QString& user : Users()) {
        TsubListData* list = manager->listDataOf(prefix + user, true);
        if (!list)
            continue;
        list->DeleteOnData(procedure, this);
        list->AddOnData(procedure, this, onRow);
        // Rows that came before this list asked are taken at once.
        for (int i = 0; i < list->getDataCount(); ++i)
            onRow(list->rowAt(i));
    }
}

void TZUBOrderList::SubscribeMultipleApproveUpdate() {
    TsubMgr* manager = userManager();
    if (!manager)
        return;
    subscribeUserLists(manager, QStringLiteral("APPR_"), kApproveProc,
                       [this](void* row) { OnApproveOrderReceived(row); });
}

void TZUBOrderList::SubscribeExchangeOrderTrade() {
    TsubMgr* manager = userManager();
    if (!manager)
        return;
    TsubList* list = manager->listOf(QStringLiteral("EXCHANGE"), true);
    if (!list)
        return;
    if (list->state == 1 || list->Count() > 0) {
        OnExchangeListReceived(list);
        return;
    }
    list->DeleteOnComplete(kExchangeListProc, this);
    list->AddOnComplete(kExchangeListProc, this, [this](void* l) { OnExchangeListReceived(l); });
}

void TZUBOrderList::OnExchangeListReceived(void* groupList) {
    auto* list = static_cast<TsubList*>(groupList);
    if (!list)
        return;
    for (int i = 0; i < list->Count(); ++i) {
        const QString exchange = list->Strings(i);
        if (exchange.isEmpty() || m_subscribedExchanges.contains(exchange))
            continue;
        m_subscribedExchanges.insert(exchange);
        SubscribeEXCHOrderByExchange(exchange);
        SubscribeZUBTradeByExchange(exchange);
        if (SubscribeCMPTrade)
            SubscribeCompanyTradeByExchange(exchange);
    }
}

void TZUBOrderList::SubscribeEXCHOrderByExchange(const QString& exchange) {
    if (TsubMgr* manager = userManager()) {
        TsubItem* item = manager->symbolOf(QStringLiteral("SUBORDER_") + exchange);
        item->DeleteOnData(kExchProc, this);
        item->AddOnData(kExchProc, this, [this](void* i) { OnEXCHOrderReceived(i); });
    }
}

void TZUBOrderList::SubscribeZUBTradeByExchange(const QString& exchange) {
    if (TsubMgr* manager = userManager()) {
        TsubItem* item = manager->symbolOf(QStringLiteral("TRADE_") + exchange);
        item->DeleteOnData(kZubTradeProc, this);
        item->AddOnData(kZubTradeProc, this, [this](void* i) { OnZUBTradeReceived(i); });
    }
}

void TZUBOrderList::SubscribeCompanyTradeByExchange(const QString& exchange) {
    TsubMgr* manager = userManager();
    if (!manager)
        return;
    for (const QString& user : Users()) {
        TsubItem* item = manager->symbolOf(QStringLiteral("CMPTRD_%1_%2").arg(exchange, user));
        item->DeleteOnData(kZubTradeProc, this);
        item->AddOnData(kZubTradeProc, this, [this](void* i) { OnZUBTradeReceived(i); });
    }
}

// --- live records ---

void TZUBOrderList::OnZUBOrderReceived(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || item->errorCode < 0)
        return;
    const QString values = feedLine(*item);
    auto order = TzubOrder::CreateFromCommand(values);
    order->account = normalisedAccount(order->account);
    ProcessZUBOrderReceived(std::move(order));
}

void TZUBOrderList::ProcessZUBOrderReceived(std::unique_ptr<TzubOrder> order) {
    if (!order || !Numbered("order", order->zubOrderNo))
        return;
    if (!isMyUser(order->user) && !isMyUser(order->runner()) &&
        !isMyUser(order->ExtraAttr(QStringLiteral("PASS"))))
        return;
    if (CustomerType && order->waveId().toUpper() == QLatin1String("TEMPLATE"))
        return;
    TzubOrder* held = getOrderByOrderNum(order->zubOrderNo);
    TzubOrder* result = nullptr;
    bool dealerChange = false;
    bool parentUpdate = false;
    if (held) {
        dealerChange = HighTouchTraderChangedDetect(*order);
        parentUpdate = NeedUpdateParentDetect(*order);
        HighTouchOwnershipDetect(*order);
        if ((order->flags1 & 0x1) && order->workingQty != held->workingQty)
            dealerChange = true;
        if (held->tag1109 < 3)
            held->previousStatus = held->status;
        std::unique_ptr<TzubOrder> copy = copyOfOrder(held);
        result = addOrder(std::move(order), held);
        result->calAveragePrice();
        FireWithOriginal(result, copy.get());
    } else {
        result = addOrder(std::move(order), nullptr);
        result->calAveragePrice();
        FireWithOriginal(result, TObjectRef());
    }
    if (!result->extraAttrs.isEmpty()) {
        const QString crossRef = result->ExtraAttr(QStringLiteral("CrossRef"));
        if (!crossRef.isEmpty()) {
            if (result->side == 0)
                UpdateCrossRef(crossRef, result->zubOrderNo, QString());
            else
                UpdateCrossRef(crossRef, QString(), result->zubOrderNo);
        }
        if (!approvalSequence && !result->ExtraAttr(QStringLiteral("APPRSEQ")).isEmpty()) {
            approvalSequence = true;
            SubscribeMultipleApproveUpdate();
        }
    }
    if (autoCross)
        HandleAutoCrossTrade(result);
    FireEvent(result);
    if (held) {
        if (dealerChange)
            FireTransferTrader(result);
        if (parentUpdate)
            FireUpdateParentOrder(result);
    } else {
        FireUpdateNewOrder(result);
    }
}

TzubOrder* TZUBOrderList::AddOrder(std::unique_ptr<TzubOrder> order) {
    TzubOrder* held = getOrderByOrderNum(order->zubOrderNo);
    return addOrder(std::move(order), held);
}

TzubOrder* TZUBOrderList::addOrder(std::unique_ptr<TzubOrder> order, TzubOrder* held) {
    if (held) {
        TOrderReconcile::GetInstance().keepAdvancedState(*held, *order, order->symbol);
        if (held->qty != order->qty || held->price != order->price ||
            held->status != order->status || held->message != order->message)
            held->changed = true;
    }
    const bool isNew = held == nullptr;
    // A figure the line could not read keeps what the held order had; one the order never had
    // a value for stays without one. The record is marked until a line reads again.
    const QList<QPair<int, QString>> unreadable = order->unreadableFigures();
    QList<int> noValue = order->noValueTags();
    if (held && !unreadable.isEmpty()) {
        noValue.clear();
        for (const auto& figure : unreadable) {
            switch (figure.first) {
                case 3:
                    order->price = held->price;
                    break;
                case 4:
                    order->qty = held->qty;
                    break;
                case 34:
                    order->fillQty = held->fillQty;
                    break;
                case 41:
                    order->price1 = held->price1;
                    break;
                case 42:
                    order->price2 = held->price2;
                    order->avgPrice = held->avgPrice;
                    break;
            }
            if (held->ShowsNoValue(figure.first))
                noValue.append(figure.first);
        }
        held->changed = true;
    }
    TzubOrder* result = AddOrderListed(std::move(order), held);
    result->setUnreadableFigures(unreadable, noValue);
    if (isNew) {
        result->changed = true;
        // Exchange orders that were waiting for this order have just been attached.
        if (TElHashList* exchOrders = result->exchOrderList()) {
            for (int i = 0; i < exchOrders->Count(); ++i) {
                auto* e = static_cast<TexchOrder*>(exchOrders->GetByIndex(i));
                e->side = result->side;
                if (TElHashList* trades = e->tradeList()) {
                    for (int j = 0; j < trades->Count(); ++j)
                        ExecTimeUpdate(static_cast<TzubTrade*>(trades->GetByIndex(j)));
                }
            }
        }
    }
    if ((result->flags1 & 0x20000000) && !result->basketId().isEmpty()) {
        if (TzubOrder* parent = getOrderByOrderNum(result->basketId()))
            parent->AddChildWorkOrder(result);
    }
    return result;
}

void TZUBOrderList::OnEXCHOrderReceived(void* sender) {
    if (firstData) {
        firstData = false;
        reloadExchTradeFromDB();
    }
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || item->errorCode < 0)
        return;
    const QString values = feedLine(*item);
    std::unique_ptr<TexchOrder> e = TexchOrder::CreateFromCommand(values);
    if (!Numbered("exchange order", e->orderNo))
        return;
    e->account = normalisedAccount(e->account);
    FireAllExch(e.get());
    e->setRunner(GetRunnerByExchOrderNum(e->zubOrderNo));
    if (isMyUser(e->user) || isMyUser(e->runner()) || isMySuborder(e.get())) {
        std::unique_ptr<TexchOrder> copy;
        if (const TexchOrder* held = getExchOrder(e->orderNo)) {
            copy = std::make_unique<TexchOrder>();
            copy->assign(*held);
        }
        TexchOrder* result = AddExchOrder(std::move(e));
        FireAllExchWithOriginal(result, copy.get());
        FireEvent(result);
        return;
    }
    if (!e->ExtraAttr(QStringLiteral("fOrd")).isEmpty()) {
        if (TexchOrder* held = getExchOrder(e->orderNo)) {
            held->assign(*e);
            DeleteExchOrder(held);
        }
        return;
    }
    if (autoCross && isAutoCrossCandidate(e.get()))
        AddExchOrder(std::move(e));
}

TexchOrder* TZUBOrderList::AddExchOrder(std::unique_ptr<TexchOrder> exchOrder) {
    bool isNew = false;
    TexchOrder* result = TZUBOrderBaseList::AddExchOrder(std::move(exchOrder), &isNew);
    if (TElHashList* trades = result->tradeList(); trades && trades->Count() > 0) {
        if (TzubOrder* order = ParentOrderOf(result)) {
            order->calAveragePrice();
            order->changed = true;
        }
    }
    DeleteExchOrder(result);
    return result;
}

void TZUBOrderList::DeleteExchOrder(TexchOrder* e) {
    if (!e)
        return;
    const QString former = e->ExtraAttr(QStringLiteral("fOrd"));
    if (former.isEmpty() || former == e->zubOrderNo)
        return;
    TzubOrder* formerOrder = getOrderByOrderNum(former);
    TElHashList* formerList = formerOrder ? formerOrder->exchOrderList() : nullptr;
    if (formerList && formerList->GetItem(e->orderNo) == e) {
        if (TElHashList* trades = e->tradeList()) {
            for (int i = 0; i < trades->Count(); ++i) {
                auto* trade = static_cast<TzubTrade*>(trades->GetByIndex(i));
                std::unique_ptr<TzubTrade>& copy = m_forwarded[trade->tradeNo];
                if (!copy)
                    copy = std::make_unique<TzubTrade>();
                copy->assign(*trade);
                copy->fillQty = 0;
                FireEvent(copy.get());
            }
        }
        unlistExchOrder(e, formerOrder);
        formerOrder->calAveragePrice();
    }
    // The base list has already filed the exchange order under its own order number.
    if (TzubOrder* order = ParentOrderOf(e)) {
        if (!order->exchOrderList() || order->exchOrderList()->GetItem(e->orderNo) != e)
            listExchOrderIn(e, order, false);
        order->calAveragePrice();
    }
}

void TZUBOrderList::OnZUBTradeReceived(void* sender) {
    if (firstData) {
        firstData = false;
        reloadExchTradeFromDB();
    }
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || item->errorCode < 0)
        return;
    const QString values = feedLine(*item);
    std::unique_ptr<TzubTrade> trade = TzubTrade::CreateFromCommand(values);
    trade->account = normalisedAccount(trade->account);
    if (!Numbered(item->key.startsWith(QLatin1String("CMPTRD")) ? "company trade" : "trade",
                  trade->tradeNo))
        return;
    if (item->key.startsWith(QLatin1String("CMPTRD"))) {
        ProcessCompanyTrade(std::move(trade));
        return;
    }
    FireAllTrade(trade.get());
    trade->setRunner(GetRunnerByTradeExchNum(trade->exchNo));
    if (!isMyUser(trade->user) && !isMyUser(trade->runner()) && !isBookTrade(trade.get()) &&
        !isMyTrade(trade.get())) {
        if (trade->tradeType != 0) {
            FireManualTrade(trade.get());
            HandleAutoBookTrade(trade.get());
        }
        return;
    }
    std::unique_ptr<TzubTrade> copy;
    if (const TzubTrade* held = getTradeByTradeNum(trade->tradeNo)) {
        copy = std::make_unique<TzubTrade>();
        copy->assign(*held);
    }
    const bool wasHeld = copy != nullptr;
    TzubTrade* result = AddTrade(std::move(trade));
    FireAllTradeWithOriginal(result, copy.get());
    HandleAutoBookTrade(result);
    FireEvent(result);
    if (!wasHeld)
        ExecTimeUpdate4lv(result);
}

TzubTrade* TZUBOrderList::AddTrade(std::unique_ptr<TzubTrade> trade) {
    bool isNew = false;
    TzubOrder* order = nullptr;
    // The base list recomputes the order's traded value and average from its trades and
    // names the order, so nothing here looks it up again.
    TzubTrade* result = TZUBOrderBaseList::AddTrade(std::move(trade), &isNew, &order);
    if (order) {
        order->changed = true;
        if (order->flags1 & 0x20000000) {
            if (TzubOrder* parent = getOrderByOrderNum(order->basketId()))
                parent->calAveragePrice();
        }
        announceExecTime(result, order);
    }
    return result;
}

void TZUBOrderList::ExecTimeUpdate(TzubTrade* trade) {
    TexchOrder* e = trade ? getExchOrder(trade->exchNo) : nullptr;
    TzubOrder* order = ParentOrderOf(e);
    if (!order)
        return;
    order->calAveragePrice();
    announceExecTime(trade, order);
}

void TZUBOrderList::announceExecTime(TzubTrade* trade, TzubOrder* order) {
    if (trade->status == -1)
        order->extraAttrs << QStringLiteral("LastTradeStatus=-1");
    order->exeTime = trade->exeTime;
    FireEvent(order);
    basketExecTime(trade, order);
}

void TZUBOrderList::ExecTimeUpdate4lv(TzubTrade* trade) {
    TexchOrder* e = trade ? getExchOrder(trade->exchNo) : nullptr;
    basketExecTime(trade, ParentOrderOf(e));
}

void TZUBOrderList::basketExecTime(TzubTrade* trade, TzubOrder* order) {
    if (!order || !(order->flags1 & 0x20000000))
        return;
    TzubOrder* parent = getOrderByOrderNum(order->basketId());
    if (!parent)
        return;
    if (trade->status == -1 && parent->ExtraAttr(QStringLiteral("LastTradeStatus")).isEmpty())
        parent->extraAttrs << QStringLiteral("LastTradeStatus=-1");
    const QTime current = QTime::fromString(parent->exeTime, QStringLiteral("H:m:s"));
    const QTime incoming = QTime::fromString(trade->exeTime, QStringLiteral("H:m:s"));
    if (!incoming.isValid())
        return;
    if (parent->exeTime.isEmpty() || (current.isValid() && current < incoming)) {
        parent->exeTime = trade->exeTime;
        FireEvent(parent);
    }
}

void TZUBOrderList::ProcessCompanyTrade(std::unique_ptr<TzubTrade> trade) {
    if (!trade || !Numbered("company trade", trade->tradeNo))
        return;
    // Every company trade counts, the first one too: skipping it left the company figures
    // of the first order short by one fill for the whole day.
    if (getCMPTradeCount() > 0) {
        for (int i = 0; i < getCMPTradeCount(); ++i) {
            if (getCMPTradeByIndex(i)->tradeNo == trade->tradeNo)
                return;
        }
    }
    TzubTrade* stored = trade.get();
    AddCMPTrade(std::move(trade));
    TexchOrder* e = getExchOrder(stored->exchNo);
    if (!e)
        return;
    LinkCMPTrade(stored, e);
    TzubOrder* order = ParentOrderOf(e);
    if (!order || !order->exchOrderList() || order->exchOrderList()->Count() == 0)
        return;
    double qty = 0, value = 0;
    const TElHashList* exchOrders = order->exchOrderList();
    for (int i = 0; i < exchOrders->Count(); ++i) {
        for (const TzubTrade* t :
             static_cast<TexchOrder*>(exchOrders->GetByIndex(i))->cmpTradeList()) {
            qty += t->fillQty;
            value += t->fillPrice * t->fillQty;
        }
    }
    order->setCmpTradedQty(qty);
    if (qty != 0)
        order->setCmpTradedAvgPrice(value / qty);
    order->setCmpFillState(qty != order->qty ? 2 : 3);
    order->calAveragePrice();
    if (order->cmpTradedQty() > order->fillQty)
        FireCMPTradeForOrder(order);
}

void TZUBOrderList::OnApproveOrderReceived(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item)
        return;
    const QString values = feedLine(*item);
    if (item->getValue(6).trimmed().isEmpty())
        return;
    std::unique_ptr<TzubOrder> record = TzubOrder::CreateFromCommand(values);
    TElHashList* table = ApprovalTable(record->zubOrderNo, true);
    auto* held = static_cast<TzubOrder*>(table->GetItem(record->orderNo));
    if (held) {
        held->assign(*record);
    } else {
        held = record.release();
        table->AddItem(held->orderNo, held);
    }
    FireMultipleApproveOrderUpdate(held);
}

bool TZUBOrderList::NeedUpdateParentDetect(const TzubOrder& incoming) const {
    const TzubOrder* held = getOrderByOrderNum(incoming.zubOrderNo);
    if (!held || !(incoming.flags1 & 0x20000000))
        return false;
    if ((held->status == 5 || held->status == 1) && incoming.status == 4)
        return true;
    return held->status == 1 && incoming.status == 1 && held->qty != incoming.qty;
}

bool TZUBOrderList::HighTouchTraderChangedDetect(const TzubOrder& incoming) const {
    if (!TKx2ApplicationProfile::GetInstance().ReceiveOrdReq)
        return false;
    const TzubOrder* held = getOrderByOrderNum(incoming.zubOrderNo);
    if (!held || (incoming.flags1 & 0x40000))
        return false;
    const QString before = held->GetDealer();
    const QString after = incoming.GetDealer();
    if (!before.isEmpty() && !after.isEmpty()) {
        if (IsTraderGroup(before) && IsTraderGroup(after))
            return false;
        return before.compare(after, Qt::CaseInsensitive) != 0;
    }
    if (before.isEmpty() && !after.isEmpty())
        return after.compare(LoginID(), Qt::CaseInsensitive) == 0;
    return false;
}

void TZUBOrderList::HighTouchOwnershipDetect(TzubOrder& incoming) {
    if (!TKx2ApplicationProfile::GetInstance().ReceiveOrdReq)
        return;
    const TzubOrder* held = getOrderByOrderNum(incoming.zubOrderNo);
    if (!held || !(held->flags1 & 0x40000) || (incoming.flags1 & 0x40000))
        return;
    if (incoming.requestCommand() != QLatin1String("schange") || incoming.lastUser() != LoginID())
        return;
    const QString group = incoming.GetDealer();
    if (!IsTraderGroup(group) || !TradersOfGroup)
        return;
    if (rt::splitCommaText(TradersOfGroup(group)).contains(incoming.lastUser()))
        FireTakeOwnership(&incoming);
}

// --- order automation ---

void TZUBOrderList::HandleAutoCrossTrade(TzubOrder* order) {
    if (!order || order->extraAttrs.isEmpty() ||
        order->ExtraAttr(QStringLiteral("CrossOwner")) != LoginID() || LoginID().isEmpty())
        return;
    const QString reference = order->ExtraAttr(QStringLiteral("CrossRef"));
    TCrossRefItem* cross = getCrossRefItem(reference);
    if (!cross || !cross->ValidItem())
        return;
    const QString counterNo = order->side == 0 ? cross->sellOrderNo : cross->buyOrderNo;
    TzubOrder* counter = getOrderByOrderNum(counterNo);
    if (!counter) {
        zubLogMsg(QStringLiteral("Cannot find order %1 cross to %2 using ref %3")
                      .arg(cross->sellOrderNo, cross->buyOrderNo, reference),
                  zubLogError);
        return;
    }
    TRecordServices& actions = TRecordServices::Instance();
    const auto failed = [](int s) { return s == 4 || s == -1; };
    const auto live = [](int s) { return s == 1 || s == 2 || s == 5; };
    if (failed(order->status) && live(counter->status)) {
        counter->message = QStringLiteral("Auto reject the failed cross order");
        zubLogMsg(QStringLiteral("Auto reject of cross order ") + counter->zubOrderNo, zubLogInfo);
        actions.RejectOrder(counter, true);
        return;
    }
    if (order->status == 1 && failed(counter->status)) {
        order->message = QStringLiteral("Auto reject the failed cross order");
        zubLogMsg(QStringLiteral("Auto reject of cross order ") + order->zubOrderNo, zubLogInfo);
        actions.RejectOrder(order, true);
        return;
    }
    if (!cross->ReadyCross())
        return;
    TzubOrder* sell = nullptr;
    TzubOrder* buy = nullptr;
    if ((order->instruction & 0x80000) && order->side == 1 && (order->instruction & 0x20) &&
        (counter->instruction & 0x40000) && counter->side == 0) {
        sell = order;
        buy = counter;
    } else if ((order->instruction & 0x40000) && order->side == 0 &&
               (counter->instruction & 0x80000) && counter->side == 1 &&
               (counter->instruction & 0x20)) {
        sell = counter;
        buy = order;
    } else {
        return;
    }
    if (!sell->ExtraAttr(QStringLiteral("CrossTo")).isEmpty())
        return;
    sell->setSysRefName(QStringLiteral("CrossTo"));
    sell->setSysRefValue(buy->zubOrderNo);
    sell->extraAttrs << QStringLiteral("CrossTo=") + buy->zubOrderNo;
    zubLogMsg(QStringLiteral("Auto activation of cross order %1 to %2")
                  .arg(sell->zubOrderNo, buy->zubOrderNo),
              zubLogInfo);
    if (sell->instruction & 0x20000) {
        actions.ChangeOrdSysRef(sell);
    } else {
        sell->instruction |= 0x20000;
        sell->flags2 |= 0x400000;
        actions.ChangeOrdSysRefNInstructEx(sell);
    }
    actions.ActivateOrderNoConfirm(sell);
}

void TZUBOrderList::HandleAutoBookTrade(TzubTrade* trade) {
    if (!autoCross || !trade || trade->tradeType == 0 || trade->tradeNo.isEmpty())
        return;
    const QString rest = trade->tradeNo.mid(1);
    TexchOrder* marker = nullptr;
    TzubOrder* crossOrder = nullptr;
    if (trade->side == 1) {
        marker = getExchOrder(QStringLiteral("B") + rest);
        crossOrder = ParentOrderOf(getExchOrder(trade->exchNo));
    } else {
        marker = getExchOrder(trade->tradeNo);
        const TzubTrade* sellTrade = getTradeByTradeNum(QStringLiteral("S") + rest);
        crossOrder = sellTrade ? ParentOrderOf(getExchOrder(sellTrade->exchNo)) : nullptr;
    }
    if (!marker || !crossOrder)
        return;
    TCrossRefItem* cross = getCrossRefItem(crossOrder->ExtraAttr(QStringLiteral("CrossRef")));
    TzubOrder* buy = cross ? getOrderByOrderNum(cross->buyOrderNo) : nullptr;
    if (!buy || buy->userRef.contains(QLatin1String("BK:")))
        return;
    if (buy->ExtraAttr(QStringLiteral("CrossOwner")) != LoginID() || LoginID().isEmpty())
        return;
    buy->userRef = QStringLiteral("BK:") + marker->orderNo + u'.';
    zubLogMsg(
        QStringLiteral("Booked cross trade %1 marks order %2").arg(trade->tradeNo, buy->zubOrderNo),
        zubLogInfo);
    TRecordServices::Instance().ChangeOrdUserRef(buy);
}

// --- loading ---

TzubOrder* TZUBOrderList::loadOrder(std::unique_ptr<TzubOrder> order) {
    TzubOrder* result = AddOrder(std::move(order));
    m_queueRecalc.insert(result->zubOrderNo, result);
    return result;
}

void TZUBOrderList::loadExchOrder(std::unique_ptr<TexchOrder> exchOrder) {
    AddExchOrder(std::move(exchOrder));
}

void TZUBOrderList::loadTrade(std::unique_ptr<TzubTrade> trade) {
    AddTrade(std::move(trade));
}

void TZUBOrderList::reloadOrder(std::unique_ptr<TzubOrder> order) {
    ProcessZUBOrderReceived(std::move(order));
}

void TZUBOrderList::reloadExchOrder(std::unique_ptr<TexchOrder> e) {
    if (!e || !Numbered("exchange order", e->orderNo))
        return;
    FireAllExch(e.get());
    e->setRunner(GetRunnerByExchOrderNum(e->zubOrderNo));
    if (!isMyUser(e->user) && !isMyUser(e->runner()))
        return;
    std::unique_ptr<TexchOrder> copy;
    if (const TexchOrder* held = getExchOrder(e->orderNo)) {
        copy = std::make_unique<TexchOrder>();
        copy->assign(*held);
    }
    TexchOrder* result = AddExchOrder(std::move(e));
    FireAllExchWithOriginal(result, copy.get());
    FireEvent(result);
    if (TzubOrder* order = ParentOrderOf(result))
        ProcessZUBOrderReceived(copyOfOrder(order));
}

void TZUBOrderList::reloadTrade(std::unique_ptr<TzubTrade> trade) {
    if (!trade || !Numbered("trade", trade->tradeNo))
        return;
    FireAllTrade(trade.get());
    trade->setRunner(GetRunnerByTradeExchNum(trade->exchNo));
    if (!isMyUser(trade->user) && !isMyUser(trade->runner()) && !isBookTrade(trade.get()) &&
        !isMyTrade(trade.get()))
        return;
    std::unique_ptr<TzubTrade> copy;
    if (const TzubTrade* held = getTradeByTradeNum(trade->tradeNo)) {
        copy = std::make_unique<TzubTrade>();
        copy->assign(*held);
    }
    TzubTrade* result = AddTrade(std::move(trade));
    FireAllTradeWithOriginal(result, copy.get());
    HandleAutoBookTrade(result);
    FireEvent(result);
    if (TexchOrder* e = getExchOrder(result->exchNo)) {
        // Replayed through the live path, so the exchange order is announced as if it came.
        TsubItem item;
        item.key = QStringLiteral("SUBORDER_") + e->exchange;
        item.processCommand(rt::stringToAnsi(QStringLiteral("image|SUBORDER_") + e->exchange +
                                             u'|' + e->DDSImageMessage()));
        item.state = 1;
        OnEXCHOrderReceived(&item);
        if (TzubOrder* order = ParentOrderOf(getExchOrder(result->exchNo)))
            ProcessZUBOrderReceived(copyOfOrder(order));
    }
}

void TZUBOrderList::recoverFromDB() {
    if (!SafeOrderMode)
        return;
    loading = true;
    clearOrders();
    const QStringList users = Users();
    orderLoadUserOrders(
        allUsers != 0, users, [this] { return createOrder(); },
        [this](std::unique_ptr<TzubOrder> o) { loadOrder(std::move(o)); });
    orderLoadUserExchOrders(
        allUsers != 0, users, [this] { return createExchOrder(); },
        [this](std::unique_ptr<TexchOrder> e) { loadExchOrder(std::move(e)); });
    orderLoadUserTrades(allUsers != 0, users,
                        [this](std::unique_ptr<TzubTrade> t) { loadTrade(std::move(t)); });
    loading = false;
}

void TZUBOrderList::reloadExchTradeFromDB() {
    loading = true;
    TKx2ApplicationProfile::GetInstance().OrderLoading = false;
    const QStringList users = Users();
    try {
        orderLoadUserExchOrders(
            allUsers != 0, users, [this] { return createExchOrder(); },
            [this](std::unique_ptr<TexchOrder> e) { reloadExchOrder(std::move(e)); });
        orderLoadUserTrades(allUsers != 0, users,
                            [this](std::unique_ptr<TzubTrade> t) { reloadTrade(std::move(t)); });
    } catch (const std::exception& error) {
        // The live feed goes on; the day's earlier records stay missing until a reload.
        zubLogMsg(QStringLiteral("Cannot reload sub orders and trades: ") +
                      QString::fromUtf8(error.what()),
                  zubLogError);
    }
    loading = false;
    TKx2ApplicationProfile::GetInstance().OrderLoading = true;
    loaded = true;
    FireReload();
}

void TZUBOrderList::reloadZubOrder(int) {
    const QStringList users = Users();
    orderLoadUserOrders(
        allUsers != 0, users, [this] { return createOrder(); },
        [this](std::unique_ptr<TzubOrder> o) { reloadOrder(std::move(o)); });
    orderLoadUserExchOrders(
        allUsers != 0, users, [this] { return createExchOrder(); },
        [this](std::unique_ptr<TexchOrder> e) { reloadExchOrder(std::move(e)); });
    orderLoadUserTrades(allUsers != 0, users,
                        [this](std::unique_ptr<TzubTrade> t) { reloadTrade(std::move(t)); });
}

void TZUBOrderList::clearOrders() {
    ClearRecords();
    m_forwarded.clear();
    m_queueRecalc.clear();
}

// --- refresh ---

QString TZUBOrderList::marketOf(const QString& symbol, const QString& exchange) {
    const TRecordServices::SymbolItem item = TRecordServices::Instance().symbolOf(symbol);
    const QString market = item.item ? item.item->getValue(20) : QString();
    return market.isEmpty() ? exchange : market;
}

void TZUBOrderList::RefreshData(const QStringList& markets) {
    ClearOrdersByMarket(markets);
    FireClearOrder();
    DispatchRefreshBODOrder();
    RefreshBODReload(markets);
}

void TZUBOrderList::ClearOrdersByMarket(const QStringList& markets) {
    const QSet<QString> set(markets.begin(), markets.end());
    QStringList trades, cmpTrades, exchOrders, orders;
    for (int i = 0; i < getTradeCount(); ++i) {
        const TzubTrade* t = getTradeByIndex(i);
        if (set.contains(marketOf(t->symbol, t->exchange)))
            trades << t->tradeNo;
    }
    for (int i = 0; i < getCMPTradeCount(); ++i) {
        const TzubTrade* t = getCMPTradeByIndex(i);
        if (set.contains(marketOf(t->symbol, t->exchange)))
            cmpTrades << t->tradeNo;
    }
    for (int i = 0; i < getExchOrderCount(); ++i) {
        const TexchOrder* e = getExchOrderByIndex(i);
        if (set.contains(marketOf(e->symbol, e->exchange)))
            exchOrders << e->orderNo;
    }
    for (int i = 0; i < getOrderCount(); ++i) {
        const TzubOrder* o = getOrderByIndex(i);
        if (set.contains(marketOf(o->symbol, o->exchange)))
            orders << o->zubOrderNo;
    }
    for (const QString& no : trades) {
        m_forwarded.erase(no);
        DeleteTrade(no);
    }
    for (const QString& no : cmpTrades)
        DeleteCMPTrade(no);
    for (const QString& no : exchOrders)
        DeleteExchOrder(no);
    for (const QString& no : orders) {
        m_queueRecalc.remove(no);
        DeleteOrder(no);
    }
}

void TZUBOrderList::DispatchRefreshBODOrder() {
    const auto guarded = [this](TObjectRef record) {
        try {
            FireEvent(record);
        } catch (const std::exception&) {
        }
    };
    for (int i = 0; i < getOrderCount(); ++i) {
        TzubOrder* o = getOrderByIndex(i);
        o->flags1 &= ~0x20;
        guarded(o);
    }
    for (int i = 0; i < getExchOrderCount(); ++i)
        guarded(getExchOrderByIndex(i));
    for (int i = 0; i < getTradeCount(); ++i)
        guarded(getTradeByIndex(i));
    for (int i = 0; i < getCMPTradeCount(); ++i)
        guarded(getCMPTradeByIndex(i));
}

void TZUBOrderList::RefreshBODReload(const QStringList& markets) {
    const QStringList users = Users();
    orderLoadUserAccountOrders(
        true, users, markets, [this] { return createOrder(); },
        [this](std::unique_ptr<TzubOrder> o) { HandleReloadOrder(std::move(o)); });
    orderLoadUserAccountExchOrders(
        true, users, markets, [this] { return createExchOrder(); },
        [this](std::unique_ptr<TexchOrder> e) { HandleReloadExchOrder(std::move(e)); });
    orderLoadUserAccountTrades(true, users, markets, [this](std::unique_ptr<TzubTrade> t) {
        HandleReloadTrade(std::move(t));
    });
    RecalculateQueueQty();
}

void TZUBOrderList::HandleReloadOrder(std::unique_ptr<TzubOrder> order) {
    if (!order)
        return;
    const QString number = order->zubOrderNo;
    if (connectionMode() == 0) {
        ProcessZUBOrderReceived(std::move(order));
    } else {
        TsubItem item;
        item.processCommand(
            rt::stringToAnsi(QStringLiteral("image|ORD_|") + order->DDSImageMessage()));
        item.state = 1;
        OnZUBOrderReceived(&item);
    }
    if (!TRecordServices::Instance().CalcQueueQtyByUI()) {
        if (TzubOrder* held = getOrderByOrderNum(number))
            m_queueRecalc.insert(number, held);
    }
}

void TZUBOrderList::HandleReloadExchOrder(std::unique_ptr<TexchOrder> e) {
    if (!e)
        return;
    if (connectionMode() == 0) {
        reloadExchOrder(std::move(e));
        return;
    }
    TsubItem item;
    item.processCommand(
        rt::stringToAnsi(QStringLiteral("image|SUBORDER_|") + e->DDSImageMessage()));
    item.state = 1;
    OnEXCHOrderReceived(&item);
}

void TZUBOrderList::HandleReloadTrade(std::unique_ptr<TzubTrade> t) {
    if (!t)
        return;
    if (connectionMode() == 0) {
        reloadTrade(std::move(t));
        return;
    }
    TsubItem item;
    item.key = QStringLiteral("TRADE_");
    item.processCommand(rt::stringToAnsi(QStringLiteral("image|TRADE_|") + t->DDSImageMessage()));
    item.state = 1;
    OnZUBTradeReceived(&item);
}

void TZUBOrderList::HandleQueryOrder(const TAttrObject* row) {
    if (!row)
        return;
    const QString number = row->getValue(6).trimmed();
    if (number.isEmpty() || getOrderByOrderNum(number))
        return;
    std::unique_ptr<TzubOrder> order = createOrder();
    static const int sameTag[] = {6,   10,  0,   4,   3,   13,  47,  46,  34,  101,  40,  41,
                                  42,  400, 401, 20,  455, 456, 460, 462, 188, 489,  490, 491,
                                  492, 23,  25,  418, 488, 440, 12,  442, 503, 1116, 632};
    for (int id : sameTag)
        setQueryField(*order, id, row->getValue(id));
    setQueryField(*order, 74, row->getValue(200));
    setQueryField(*order, 457, row->getValue(486));
    setQueryField(*order, 494, row->getValue(83));
    setQueryField(*order, 487, row->getValue(266));
    order->side = rt::StrToIntDef(row->getValue(11).trimmed(), -1);
    order->account = normalisedAccount(order->account);
    order->status = order->RawStatus(row->getValue(5).trimmed());
    // One guard over the three steps: an unreadable creation time skips the others.
    QDateTime created, changed;
    if (parseQueryDateTime(row->getValue(33), created)) {
        order->setOrderDate(created.date().toString(QStringLiteral("yyyy-MM-dd")));
        order->createTime = hms(created);
        order->orderTime.clear();
        if (parseQueryDateTime(row->getValue(1119), changed))
            order->orderTime = hms(changed);
        if (order->orderTime.isEmpty())
            order->orderTime = order->createTime;
    } else {
        order->orderTime.clear();
        order->createTime.clear();
    }
    HandleReloadOrder(std::move(order));
}

void TZUBOrderList::HandleQueryExchOrder(const TAttrObject* row) {
    if (!row)
        return;
    const QString number = row->getValue(7).trimmed();
    if (number.isEmpty() || getExchOrder(number))
        return;
    std::unique_ptr<TexchOrder> e = createExchOrder();
    for (int id : {7, 6, 10, 0, 4, 3, 13, 47, 101, 20, 78, 25})
        setQueryField(*e, id, row->getValue(id));
    setQueryField(*e, 46, row->getValue(15));
    e->side = rt::StrToIntDef(row->getValue(11).trimmed(), -1);
    e->account = normalisedAccount(e->account);
    e->status = e->RawStatus(row->getValue(5).trimmed());
    QDateTime dt;
    e->orderTime = parseQueryDateTime(row->getValue(33), dt) ? hms(dt) : QString();
    e->createTime = parseQueryDateTime(row->getValue(501), dt) ? hms(dt) : QString();
    if (e->orderTime.isEmpty())
        e->orderTime = e->createTime;
    HandleReloadExchOrder(std::move(e));
}

void TZUBOrderList::HandleQueryTrade(const TAttrObject* row, bool recalculate) {
    if (!row)
        return;
    const QString number = row->getValue(8).trimmed();
    if (number.isEmpty() || getTradeByTradeNum(number))
        return;
    auto t = std::make_unique<TzubTrade>();
    for (int id : {8, 7, 10, 0, 4, 3, 13, 47, 101, 43, 45, 33})
        setQueryField(*t, id, row->getValue(id));
    setQueryField(*t, 46, row->getValue(15));
    setQueryField(*t, 457, row->getValue(200));
    t->side = rt::StrToIntDef(row->getValue(11).trimmed(), -1);
    t->account = normalisedAccount(t->account);
    t->status = t->RawStatus(row->getValue(5).trimmed());
    HandleReloadTrade(std::move(t));
    if (recalculate)
        RecalculateQueueQty();
}

void TZUBOrderList::RecalculateQueueQty() {
    if (TRecordServices::Instance().CalcQueueQtyByUI())
        return;
    for (auto it = m_queueRecalc.begin(); it != m_queueRecalc.end(); ++it) {
        TzubOrder* order = getOrderByOrderNum(it.key());
        if (!order)
            continue;
        try {
            order->serverQueueQty = order->CalculateQueuQtyFromExchOrders();
            if (order->serverQueueQty > 0)
                FireEvent(order);
        } catch (const std::exception&) {
        }
    }
    m_queueRecalc.clear();
}

void TZUBOrderList::getDisplayCMPOrders(TElHashList* table) {
    if (!table)
        return;
    table->Clear();
    for (int i = 0; i < getOrderCount(); ++i) {
        TzubOrder* order = getOrderByIndex(i);
        const TElHashList* exchOrders = order->exchOrderList();
        if (!exchOrders || exchOrders->Count() == 0)
            continue;
        bool hasCmp = false;
        for (int j = 0; j < exchOrders->Count() && !hasCmp; ++j)
            hasCmp = !static_cast<TexchOrder*>(exchOrders->GetByIndex(j))->cmpTradeList().isEmpty();
        if (!hasCmp)
            continue;
        order->calAveragePrice();
        if (order->cmpTradedQty() > order->fillQty)
            table->AddItem(order->zubOrderNo, order);
    }
}
