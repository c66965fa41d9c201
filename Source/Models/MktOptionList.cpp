/*
 * Builds the list of markets offered for routing from a subscribed server list and notifies
 * listeners about each option added or updated. LoadAvailableMarkets finds the source for the
 * connection mode and hands it to AttachListData, which registers the handler and replays the rows
 * already present. Each accepted row is turned into a message by OnListData and merged by
 * ApplyMarketMessage, which is public and can also be fed directly. Options live on the heap and
 * are overwritten in place, so pointers to them stay valid as long as the list does.
 */
#include "MktOptionList.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2ConnectionManager.h"
#include "MsgSenderControl.h"
#include "orderITS.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubMessage.h"

namespace {
const QString kListName = QStringLiteral("AVAILABLE_MARKETS");
std::unique_ptr<TMktOptionList>& instanceSlot() {
    static std::unique_ptr<TMktOptionList> list;
    return list;
}
// The row's attributes, in the form of a row message's pairs.
const int kTextAttrs[] = {20, 800, 803, 801, 802};
// These values travel as text and become integers in ApplyMarketMessage; an id has to be listed in
// one of the two arrays to be copied from a row.
const int kNumberAttrs[] = {40, 489, 490, 491, 492, 101};
}  // namespace

TMktOptionList* TMktOptionList::GetInstance() {
    std::unique_ptr<TMktOptionList>& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<TMktOptionList>();
    return slot.get();
}

// Destroys the options with the list, so pointers from the finders or from events must not be used
// afterwards; the next GetInstance starts empty.
void TMktOptionList::ResetInstance() {
    instanceSlot().reset();
}

TMktOptionList::~TMktOptionList() {
    // The handler captures this and must be gone before the object is.
    if (ListData)
        ListData->DeleteOnData("TMktOptionList.OnListData", this);
}

void TMktOptionList::LoadAvailableMarkets() {
    // A list is attached once at most. A call that found no source leaves ListData null, so a
    // later call searches again.
    if (ListData)
        return;
    TsubListData* list = nullptr;
    const int mode = TKx2ApplicationProfile::GetInstance().Mode;
    if (mode == 1 || mode == 2) {
        if (orderITS* server = orderITS::GetInstance())
            list = server->SubscribeList(kListName);
    } else {
        TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
        TServerInstance* instance =
            session ? TKx2ConnectionManager::GetInstance()->GetServerInstanceByID(
                          session->GetLoginID(), false)
                    : nullptr;
        // The manager is named after the login's server instance: an id of "S1" asks for
        // "S1_ORDDDS".
        TsubMgr* manager = instance ? TMsgSenderControl::GetInstance()->GetSubMgr(
                                          instance->instanceId + QStringLiteral("_ORDDDS"))
                                    : nullptr;
        if (manager)
            list = manager->listDataOf(kListName, true);
    }
    if (!list) {
        // Without a source the global ticket offers no markets; say why once.
        zubLogMsg(QStringLiteral("Market options: no source for %1").arg(kListName),
                  zubLogWarning);
        return;
    }
    AttachListData(list);
}

void TMktOptionList::AttachListData(TsubListData* list) {
    if (!list || ListData)
        return;
    ListData = list;
    // Registered before the replay, so no row falls between the two; a row seen twice just updates
    // its option again.
    ListData->AddOnData("TMktOptionList.OnListData", this,
                        [this](void* sender) { OnListData(sender); });
    // Where getData yields null for an index, rowAt supplies the row; OnListData ignores a null
    // from either.
    for (int i = 0; i < ListData->getDataCount(); ++i)
        OnListData(ListData->getData(i) ? ListData->getData(i) : ListData->rowAt(i));
}

void TMktOptionList::OnListData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    // Only rows in state 1 are taken, which applies to the replayed rows too.
    if (!item || item->state != 1)
        return;
    zubLogMsg(QStringLiteral("DDS>|") + item->getAttrValueList(), zubLogInfo);
    TZUBMessage message;
    message.AddHeader(QStringLiteral("image"));
    message.AddHeader(item->key);
    for (int id : kTextAttrs)
        message.SetAttribute(id, item->getValue(id));
    for (int id : kNumberAttrs)
        message.SetAttribute(id, item->getValue(id));
    ApplyMarketMessage(message);
}

bool TMktOptionList::ApplyMarketMessage(const TZUBMessage& message) {
    TMktOption made;
    made.Exchange = message.GetAttribute(20);
    made.MarketName = message.GetAttribute(800);
    made.SymbolSuffix = message.GetAttribute(803);
    made.ExtraText = message.GetAttribute(801);
    made.DefaultMarket = message.GetAttribute(802);
    // The cast keeps the bit pattern, so a flag word whose top bit makes the integer negative
    // survives: -2147483648 becomes 0x80000000.
    made.Flags40 = quint32(message.GetAttributeAsInteger(40));
    made.Flags489 = quint32(message.GetAttributeAsInteger(489));
    made.Flags490 = quint32(message.GetAttributeAsInteger(490));
    made.Flags491 = quint32(message.GetAttributeAsInteger(491));
    made.Flags492 = quint32(message.GetAttributeAsInteger(492));
    made.ShortSell = message.GetAttributeAsInteger(101);
    // The exchange is the identity, compared without case: a row for "hkex" updates the option of
    // "HKEX" and does not add a second one.
    if (TMktOption* known = FindByExchange(made.Exchange)) {
        // Copies every field into the existing object, so m_byName and holders of the pointer see
        // the new values without being updated.
        known->Assign(made);
        NotifyOption(known);
        return true;
    }
    m_options.push_back(std::make_unique<TMktOption>(made));
    TMktOption* added = m_options.back().get();
    m_byName.emplace_back(added->MarketName, added);
    NotifyOption(added);
    return true;
}

// A linear scan in order of arrival; null when the exchange is unknown, which ApplyMarketMessage
// takes as the sign to add an option.
TMktOption* TMktOptionList::FindByExchange(const QString& exchange) const {
    for (const auto& option : m_options)
        if (option->Exchange.compare(exchange, Qt::CaseInsensitive) == 0)
            return option.get();
    return nullptr;
}

// Searches the names as first received: an option that came as "A" and was later renamed "B" is
// still found by "A", not by "B". If two options came with the same name, the earlier one is
// returned.
TMktOption* TMktOptionList::FindByName(const QString& name) const {
    for (const auto& [key, option] : m_byName)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return option;
    return nullptr;
}
