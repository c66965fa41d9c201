#include "AlertControl.h"

#include "Kx2ConnectionManager.h"
#include "Kx2BaseSessionModel.h"
#include "MsgSenderControl.h"
#include "orderITS.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubLogMask.h"
#include "zubOrder.h"

namespace {

TAlertControl* g_hub = nullptr;
const QString kOrvo = QStringLiteral("ORVOERROR");
enum { OrderErrorItem, ExchErrorItem, OrvoErrorItem };

QString loginId() {
    TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
    return s ? s->GetLoginID().trimmed() : QString();
}

TsubMgr* userManager() {
    TKx2ConnectionManager* connections = TKx2ConnectionManager::GetInstance();
    TServerInstance* instance =
        connections ? connections->GetServerInstanceByID(loginId(), false) : nullptr;
    return instance ? TMsgSenderControl::GetInstance()->GetSubMgr(instance->instanceId +
                                                                  QStringLiteral("_ORDDDS"))
                    : nullptr;
}

}  // namespace

TAlertControl::TAlertControl() = default;

TAlertControl::~TAlertControl() {
    for (TsubItem* item : m_subItems)
        item->DeleteOnData(QByteArray("TAlertControl"), this);
    if (g_hub == this)
        g_hub = nullptr;
}

TsubMgr* TAlertControl::UserOrderDepthManager() {
    return userManager();
}

TAlertControl* TAlertControl::GetInstance() {
    return g_hub;
}

void TAlertControl::SetInstance(TAlertControl* hub) {
    g_hub = hub;
}

void TAlertControl::RegisterOrvoError(TChangeNotifyEvent callback, TObjectRef key) {
    RegisterChannelizedCallback(kOrvo, std::move(callback), key);
}

TNotifyHandle TAlertControl::ListenOrvoError(TChangeNotifyEvent callback, TObjectRef key) {
    return ListenChannel(kOrvo, std::move(callback), key);
}

void TAlertControl::SubscribeUpdate() {
    const QString user = loginId();
    TsubMgr* manager = userManager();
    if (!manager || user.isEmpty())
        return;
    subscribeItem(QStringLiteral("ERRORD_") + user, OrderErrorItem);
    subscribeItem(kOrvo, OrvoErrorItem);
    TsubList* exchanges = manager->listOf(QStringLiteral("EXCHANGE"), true);
    if (!exchanges)
        return;
    const auto take = [this](void* sender) {
        auto* list = static_cast<TsubList*>(sender);
        for (int i = 0; list && i < list->Count(); ++i)
            if (!list->Strings(i).isEmpty())
                subscribeItem(QStringLiteral("SUBERROR_") + list->Strings(i), ExchErrorItem);
    };
    if (exchanges->state == 1 || exchanges->Count() > 0)
        take(exchanges);
    exchanges->DeleteOnComplete(QByteArray("TAlertControl"), this);
    exchanges->AddOnComplete(QByteArray("TAlertControl"), this, take);
}

void TAlertControl::subscribeItem(const QString& name, int kind) {
    if (m_items.contains(name))
        return;
    TsubMgr* manager = userManager();
    if (!manager)
        return;
    TsubItem* item = manager->symbolOf(name);
    if (!item)
        return;
    m_items << name;
    m_subItems << item;
    item->AddOnData(QByteArray("TAlertControl"), this,
                    [this, kind](void* sender) { onItem(sender, kind); });
}

void TAlertControl::onItem(void* sender, int kind) {
    auto* item = static_cast<TsubItem*>(sender);
    // The records of these items carry error codes of their own (39); only a failed
    // subscription (a negative state) has nothing to deliver.
    if (!item || item->state < 0)
        return;
    const QString values = item->getAttrValueList();
    zubLogMsg(QStringLiteral("DDS>|") + zubMaskLine(values), zubLogInfo);
    if (kind == ExchErrorItem)
        DeliverExchError(TexchOrder::CreateFromCommand(values));
    else if (kind == OrvoErrorItem)
        DeliverOrvoError(TzubOrder::CreateFromCommand(values));
    else
        DeliverOrderError(TzubOrder::CreateFromCommand(values));
}

void TAlertControl::DeliverOrderError(std::unique_ptr<TzubOrder> order) {
    if (!order || !Notifications)
        return;
    m_lastOrder = std::move(order);
    FireEvent(m_lastOrder.get());
}

void TAlertControl::DeliverExchError(std::unique_ptr<TexchOrder> exchOrder) {
    if (!exchOrder || !Notifications)
        return;
    m_lastExch = std::move(exchOrder);
    FireEvent(m_lastExch.get());
}

void TAlertControl::DeliverOrvoError(std::unique_ptr<TzubOrder> order) {
    if (!order || !Notifications)
        return;
    m_lastOrvo = std::move(order);
    FireChannelizedEvent(kOrvo, m_lastOrvo.get());
}

void TiAlertControl::SubscribeUpdate() {
    orderITS* its = orderITS::GetInstance();
    if (!its)
        return;
    its->OnOrderError = [this](std::unique_ptr<TzubOrder> order) {
        DeliverOrderError(std::move(order));
    };
    its->OnSubOrderError = [this](std::unique_ptr<TexchOrder> exch) {
        DeliverExchError(std::move(exch));
    };
    const QString user = loginId();
    if (!user.isEmpty()) {
        its->SubscribeErrorByUser(user);
        m_items << QStringLiteral("ERRORD_") + user;
    }
    its->ISErrSubOrder = true;
}
