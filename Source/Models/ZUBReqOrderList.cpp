/*
 * Keeps the requests of the session user and its members in one keyed list, filled from the local
 * order store and from the live feed. Both sources end in AddRequest, which creates or merges the
 * entry; a request that arrives live may then be answered through UpdateRequest, announced to
 * listeners and sounded. SetMemberUsers has to run before LoadRequests and SubscribeRequests,
 * since both walk MemberUsers. Database failures are logged and not passed on to the caller. The
 * approval class at the end works apart from the list: it pairs an id stamped into an order with
 * the later event that brings it back.
 */
#include "ZUBReqOrderList.h"

#include "Kx2BaseSessionModel.h"
#include "Kx2Utils.h"
#include "RecordCodec.h"
#include "RiskManModel.h"
#include "UserProfile.h"
#include "orderDB.h"
#include "rtDatabase.h"
#include "rtException.h"
#include "rtDateUtils.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <exception>

namespace {

// Together with the list's address this names the feed handler, so adding and deleting must use
// the same text or the old handler stays attached.
const QByteArray kRequestProcedure = QByteArrayLiteral("TZUBReqOrderList.OnRequestData");

// Sets a name=value item of the extra attributes (487): the first of that name is replaced,
// else the item is added.
void setExtraAttr(TzubOrder& order, const QString& name, const QString& value) {
    const QString item = name + u'=' + value;
    // Only the part before the first '=' is compared, ignoring case, so a value may itself contain
    // '='. With REQF=2 stored, setting REQF to 3 overwrites that item in place and keeps its
    // position.
    for (QString& existing : order.extraAttrs)
        if (existing.section(u'=', 0, 0).compare(name, Qt::CaseInsensitive) == 0) {
            existing = item;
            return;
        }
    order.extraAttrs << item;
}

bool isRequestAction(const QString& action) {
    for (const char* known : {"add", "change", "cancel"})
        if (action.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

TZUBReqOrderList::TZUBReqOrderList() = default;

TZUBReqOrderList::~TZUBReqOrderList() {
    // The handlers capture this list, so each item in m_items has to let go of its handler before
    // the list is gone.
    for (TsubItem* item : m_items)
        item->DeleteOnData(kRequestProcedure, this);
}

QString TZUBReqOrderList::loggedInUser() const {
    if (TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance())
        return session->GetLoginID();
    return QString();
}

void TZUBReqOrderList::SetMemberUsers(const QString& user, const QStringList& members) {
    MemberUsers.Clear();
    if (!user.trimmed().isEmpty())
        MemberUsers.Add(user.trimmed(), std::make_unique<QString>(user.trimmed()));
    for (const QString& member : members)
        if (!member.trimmed().isEmpty())
            MemberUsers.Add(member.trimmed(), std::make_unique<QString>(member.trimmed()));
}

TzubOrder* TZUBReqOrderList::GetRequestAt(int index) const {
    const TRequestItem* item = Requests.At(index);
    return item ? item->Order.get() : nullptr;
}

TzubOrder* TZUBReqOrderList::FindRequest(const QString& requestId) const {
    const TRequestItem* item = Requests.Get(requestId);
    return item ? item->Order.get() : nullptr;
}

void TZUBReqOrderList::LoadTraders() {
    try {
        rt::TDatabase* database = orderDatabase();
        // Thrown inside the try block so that a missing store takes the same logged path as a
        // failed query; traders already in the list stay.
        if (!database)
            throw rt::Exception(QStringLiteral("the local order store is not available"));
        rt::TQuery query(database);
        query.setSQL(QStringLiteral(
            "select distinct(Account) as Trader from AccountEntitle where UserType = 0 and "
            "EntitlementID='Trader' and [Enabled] = 1"));
        for (query.Open(); !query.Eof(); query.Next()) {
            const QString trader = query.FieldByName(QStringLiteral("Trader")).AsString().trimmed();
            if (!trader.isEmpty())
                Traders.Add(trader, std::make_unique<QString>(trader));
        }
    } catch (const std::exception& error) {
        zubLogMsg(
            QStringLiteral("LoadTraders failed: %1").arg(QString::fromLocal8Bit(error.what())),
            zubLogError);
    }
}

void TZUBReqOrderList::LoadRequests() {
    // While this is set AddRequest does not forward, so requests read back from the store are not
    // answered a second time.
    m_loading = true;
    Requests.Clear();
    QStringList users;
    for (int i = 0; i < MemberUsers.Count(); ++i)
        users << *MemberUsers.At(i);
    try {
        orderLoadUserRequests(
            false, users, [] { return std::make_unique<TzubOrder>(); },
            [this](std::unique_ptr<TzubOrder> order) { AddRequest(std::move(order)); });
    } catch (const std::exception& error) {
        zubLogMsg(
            QStringLiteral("LoadRequests failed: %1").arg(QString::fromLocal8Bit(error.what())),
            zubLogError);
    }
    // Reached after a caught failure too; if the flag stayed set, live requests would no longer be
    // forwarded.
    m_loading = false;
    zubLogMsg(
        QStringLiteral("Requests: %1 loaded for %2").arg(Requests.Count()).arg(users.join(u',')),
        zubLogInfo);
}

void TZUBReqOrderList::SubscribeRequests() {
    // The user order feed is preferred, then the last manager created. With neither, nothing is
    // attached and a later Resubscribe can try again.
    TsubMgr* manager = TZUBOrderList::UserOrderFeedManager();
    if (!manager)
        manager = TsubMgr::last();
    if (!manager)
        return;
    for (int i = 0; i < MemberUsers.Count(); ++i) {
        TsubItem* item = manager->symbolOf(QStringLiteral("REQ_") + *MemberUsers.At(i), true);
        if (!item)
            continue;
        // Removing the handler first makes the method repeatable: after any number of calls an
        // item has one handler of this list and a request is processed once per update.
        item->DeleteOnData(kRequestProcedure, this);
        // An item that already has a state is processed right here, so the request it holds need
        // not wait for the next update. This can forward and sound it like any live request.
        if (item->state != 0)
            OnRequestData(item);
        item->AddOnData(
            kRequestProcedure, this, [this](void* sender) { OnRequestData(sender); },
            QStringLiteral("TZUBReqOrderList"));
        if (!m_items.contains(item))
            m_items << item;
    }
}

void TZUBReqOrderList::OnRequestData(void* sender) {
    const auto* item = static_cast<const TsubItem*>(sender);
    if (!item || item->errorCode < 0)
        return;
    const QString text = item->getAttrValueList();
    std::unique_ptr<TzubOrder> order = TzubOrder::CreateFromCommand(text);
    // The request number is the list's key, so data without one cannot be stored and is dropped.
    if (order->reqNum().isEmpty())
        return;
    zubLogMsg(QStringLiteral("DDS>|") + text, zubLogInfo);
    // From here on the stored order must be used: the parsed one has been moved away, and for a
    // known request its content was merged into the older object.
    TzubOrder* stored = AddRequest(std::move(order));
    FireRequestChange(stored);
    if (NewRequestFilter && NewRequestFilter(stored))
        NotifyNewRequest(stored);
}

// Requests of member users arrive through the same list, so the user and order source are compared
// to keep the session from answering a colleague's request. Without a session the answer is false.
bool TZUBReqOrderList::isOwnForwardedRequest(const TzubOrder& order) const {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return RequestSwitch && session && session->CheckEntitlement(QStringLiteral("Sales")) &&
           (order.flags1 & 0x400) != 0 &&
           order.user.compare(loggedInUser(), Qt::CaseInsensitive) == 0 &&
           order.orderSource == TRiskManModel::SessionOperatorFlag();
}

// Sets REQF before calling UpdateRequest, because the handler receives this same order. A request
// other than "add" refers to an existing order, so without an order number it gets no answer.
void TZUBReqOrderList::forward(TzubOrder& order) {
    if (order.requestCommand().compare(QLatin1String("add"), Qt::CaseInsensitive) == 0) {
        // Only a trader may approve an order by answering its own request; a sales user's
        // request waits for a trader.
        if (IsTrader(loggedInUser())) {
            setExtraAttr(order, QStringLiteral("REQF"), QStringLiteral("3"));
            if (UpdateRequest)
                UpdateRequest(&order, 27);
            return;
        }
        setExtraAttr(order, QStringLiteral("REQF"), QStringLiteral("2"));
        if (UpdateRequest)
            UpdateRequest(&order, 29);
        return;
    }
    if (!order.zubOrderNo.isEmpty()) {
        setExtraAttr(order, QStringLiteral("REQF"), QStringLiteral("2"));
        if (UpdateRequest)
            UpdateRequest(&order, 29);
    }
}

TzubOrder* TZUBReqOrderList::AddRequest(std::unique_ptr<TzubOrder> order) {
    const QString key = order->reqNum();
    TRequestItem* item = Requests.Get(key);
    if (!item) {
        auto fresh = std::make_unique<TRequestItem>();
        fresh->RequestId = key;
        fresh->Order = std::move(order);
        item = Requests.Add(key, std::move(fresh));
        // Forwarding happens on the first arrival only, and after the entry is in the list: an
        // UpdateRequest handler can look the request up, and later data with the same number does
        // not trigger another answer.
        if (!m_loading && isOwnForwardedRequest(*item->Order))
            forward(*item->Order);
    } else {
        // Assigning into the stored order keeps pointers from FindRequest and GetRequestAt valid
        // across updates.
        item->Order->assign(*order);
    }
    // Each arrival starts the count over, so an updated request may sound again; NotifyNewRequest
    // holds back only repeated calls between two arrivals.
    item->NotificationCount = 0;
    return item->Order.get();
}

void TZUBReqOrderList::NotifyNewRequest(TzubOrder* order) {
    if (!order)
        return;
    TRequestItem* item = Requests.Get(order->reqNum());
    if (!item || item->NotificationCount > 0)
        return;
    QString file;
    if (const TUserProfile* profile = TUserProfile::GetInstance())
        profile->getCustomSound(QStringLiteral("NewRequestSound"), file);
    if (PlaySound)
        PlaySound(file);
    ++item->NotificationCount;
}

void TZUBReqOrderList::OnOrderEvent(TzubOrder* order) {
    if (!order)
        return;
    const QString id = order->ExtraAttr(QStringLiteral("REQID"));
    if (id.isEmpty())
        return;
    // The order itself is not stored. It names its request in REQID, and listeners are told that
    // this request changed so they can show the order's new state.
    if (TzubOrder* request = FindRequest(id))
        FireRequestChange(request);
}

void TZUBReqOrderList::OnRequestAlert(TzubOrder* order) {
    if (!order || !isRequestAction(order->requestCommand()))
        return;
    TzubOrder* request = FindRequest(order->ExtraAttr(QStringLiteral("REQID")));
    if (!request)
        return;
    // The message is copied before the answer goes out, so the request that UpdateRequest receives
    // already carries the alert's text.
    request->message = order->message;
    setExtraAttr(*request, QStringLiteral("REQF"), QStringLiteral("8"));
    if (UpdateRequest)
        UpdateRequest(request, 29);
}

QString TZUBReqOrderList::GetGroupMembers(const QString& groupName) {
    QString name = groupName;
    // Brackets are stripped so that "[DESK]" and "DESK" share one cache entry and one database
    // key.
    if (name.startsWith(u'['))
        name.remove(0, 1);
    if (name.endsWith(u']'))
        name.chop(1);
    const auto cached = m_groupCache.constFind(name);
    if (cached != m_groupCache.constEnd())
        return cached.value();
    try {
        rt::TDatabase* database = orderDatabase();
        if (!database)
            throw rt::Exception(QStringLiteral("the local order store is not available"));
        rt::TQuery query(database);
        query.setSQL(
            QStringLiteral("select * from ZUB_Groupmembers where groupID = :GruopID and "
                           "GroupType = :GroupType "));
        // The parameter name has to match the spelling in the SQL text above; change both
        // together.
        query.ParamByName(QStringLiteral("GruopID")).setValue(name);
        query.ParamByName(QStringLiteral("GroupType")).setValue(QStringLiteral("TGRP"));
        QStringList members;
        for (query.Open(); !query.Eof(); query.Next())
            members << query.FieldByName(QStringLiteral("memberID")).AsString().trimmed();
        // An empty result is not cached, so the next call queries again. A cached group stays for
        // the lifetime of the list, and later membership changes are not seen.
        if (!members.isEmpty())
            m_groupCache.insert(name, members.join(u','));
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Query zub_groupmembers failed: %1")
                      .arg(QString::fromLocal8Bit(error.what())),
                  zubLogError);
    }
    return m_groupCache.value(name);
}

bool TZUBReqOrderList::IsUserInGroup(const QString& groupName) const {
    if (groupName.isEmpty() || !IsBracketed(groupName))
        return false;
    const QString user = loggedInUser();
    // The cast is needed because the lookup may fill the cache, although the question itself is
    // const.
    const QStringList members =
        const_cast<TZUBReqOrderList*>(this)->GetGroupMembers(groupName).split(u',');
    // Splitting an empty member list gives one empty entry, which would equal the empty login id
    // of a missing session; hence the check for empty members.
    for (const QString& member : members)
        if (!member.isEmpty() && member.compare(user, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------

QString TInstanceApprovalControl::NewApprovalId(const QString& user) {
    // Zero means not yet seeded. Seeded at 45000.5, the first id carries 45001.5 and the next
    // 45002.5.
    if (m_counter == 0)
        m_counter = rt::Now();
    m_counter += 1;
    return QStringLiteral("IA:") + user + u':' + QString::number(m_counter, 'g', 15) + u':' +
           GetNextGUID();
}

bool TInstanceApprovalControl::MarkOrder(TzubOrder* order) {
    // The approval id travels in the user reference, so a reference already there is left alone
    // and the order is not marked.
    if (!order || !order->userRef.isEmpty())
        return false;
    const QString id = NewApprovalId(order->user);
    order->userRef = id;
    m_pending.insert(id, Pending{order->zubOrderNo});
    return true;
}

void TInstanceApprovalControl::OnOrderEvent(void* sender, TzubOrder* order) {
    Q_UNUSED(sender);
    if (!order || order->userRef.isEmpty())
        return;
    const auto it = m_pending.constFind(order->userRef);
    if (it == m_pending.constEnd())
        return;
    // The id alone is not enough: it must come back on the very order that was marked.
    if (it->OrderKey.isEmpty() || it->OrderKey != order->zubOrderNo)
        return;
    // The entry is removed before the action runs, so a further event for the same order, even one
    // raised by the action itself, cannot approve it twice.
    m_pending.erase(it);
    if (OnAction)
        OnAction(this, order, 10);
}
