/*
 * Keeps two sets of tick ladders fed by the same subscription items. GetSpreadTable returns a
 * table only once its ladder is there, while RequestSpreadTable hands out a table that may still
 * be empty and is refilled later. Both look the item up through itemOf and, when it has no image
 * yet, leave a listener that leads to OnSpreadItemData. That method refreshes the requested table,
 * adds the loaded one if it is new, and then tells the callbacks.
 */
#include "SpreadCollection.h"

#include "subItem.h"
#include "subMgr.h"
#include "zubFormat.h"
#include "zubLog.h"

namespace {

std::unique_ptr<TSpreadCollection> g_collection;

// The two names register separately for the same owner, so dropping the data listener of a loaded
// table leaves the keep entry on its item.
const QByteArray kKeepProcedure = QByteArrayLiteral("TSpreadCollection.keep");
const QByteArray kDataProcedure = QByteArrayLiteral("TSpreadCollection.OnSpreadItemData");

// Items outlive the collection in tests that reset it; its listeners then do nothing.
std::shared_ptr<TSpreadCollection*>& aliveToken() {
    // Never destroyed: the instance a static holds is destroyed at exit after a local static
    // token would be, and its destructor still reads the token.
    static auto* token = new std::shared_ptr<TSpreadCollection*>;
    return *token;
}

}  // namespace

TSpreadCollection::TSpreadCollection() {
    // Listeners hold weak references to this token; it is the only lasting strong one, so
    // resetting it silences them all.
    aliveToken() = std::make_shared<TSpreadCollection*>(this);
    // The counter moves here, in the destructor and on each addition to m_loaded, so a value
    // remembered from before any of these no longer matches.
    ++SpreadTablesGeneration;
    // The hook looks at g_collection at call time instead of capturing this, and answers -1 while
    // there is no collection.
    FOnGetPrecisionBySpread = [](const QString& tableId, double price) {
        return g_collection ? g_collection->GetPrecisionBySpread(tableId, price) : -1;
    };
}

TSpreadCollection::~TSpreadCollection() {
    // A newer collection may have put its own token here; clearing that one would cut off its
    // listeners.
    if (aliveToken() && *aliveToken() == this)
        aliveToken().reset();
    FOnGetPrecisionBySpread = nullptr;
    ++SpreadTablesGeneration;
}

TSpreadCollection& TSpreadCollection::GetInstance() {
    if (!g_collection)
        g_collection = std::make_unique<TSpreadCollection>();
    return *g_collection;
}

bool TSpreadCollection::HasInstance() {
    return g_collection != nullptr;
}

void TSpreadCollection::ResetInstance() {
    // The collection owns its tables, so pointers handed out earlier dangle after this.
    g_collection.reset();
}

TsubItem* TSpreadCollection::itemOf(const QString& tableId) {
    TsubMgr* manager = TsubMgr::last();
    if (!manager)
        return nullptr;
    TsubItem* item = manager->symbolOf(tableId);
    // Set even when the lookup finds nothing, so CurrentItem can become null here.
    CurrentItem = item;
    if (item) {
        // Removing before adding keeps a single entry per item however often the same id is looked
        // up.
        item->DeleteOnData(kKeepProcedure, this);
        item->AddOnData(kKeepProcedure, this, [](void*) {}, QStringLiteral("TSpreadCollection"));
    }
    return item;
}

// Repeated calls leave one data listener, because the old one is removed first. The callback
// reaches the collection through the weak token, not through this, which may be gone when the item
// delivers.
void TSpreadCollection::listenOnce(TsubItem* item) {
    item->DeleteOnData(kDataProcedure, this);
    std::weak_ptr<TSpreadCollection*> alive = aliveToken();
    item->AddOnData(
        kDataProcedure, this,
        [alive](void* sender) {
            if (const auto self = alive.lock())
                (*self)->OnSpreadItemData(sender);
        },
        QStringLiteral("TSpreadCollection"));
}

TSpreadTable* TSpreadCollection::GetSpreadTable(const QString& tableId) {
    if (tableId.isEmpty())
        return nullptr;
    if (TSpreadTable* table = m_loaded.Get(tableId))
        return table;
    TsubItem* item = itemOf(tableId);
    if (!item)
        return nullptr;
    // With the image already present the table is built on the spot, and no data listener is
    // needed.
    if (item->state == 1) {
        auto table = std::make_unique<TSpreadTable>(
            TSpreadTable::CreateWithTable(tableId, item->getValue(73)));
        table->ItemState = 1;
        ++SpreadTablesGeneration;
        return m_loaded.Add(tableId, std::move(table));
    }
    // The caller gets null now; the delivery adds the table to m_loaded, so a later call with the
    // same id finds it.
    listenOnce(item);
    return nullptr;
}

TSpreadTable* TSpreadCollection::RequestSpreadTable(const QString& tableId) {
    if (tableId.isEmpty())
        return nullptr;
    if (TSpreadTable* table = m_requested.Get(tableId))
        return table;
    // This object is separate from any table in m_loaded with the same id: this one is reloaded in
    // place, the loaded one stays as first read.
    auto table = std::make_unique<TSpreadTable>(tableId);
    if (TsubItem* item = itemOf(tableId)) {
        if (item->state == 1) {
            table->LoadTable(item->getValue(73));
            table->ItemState = 1;
        } else {
            table->ItemState = item->state;
            listenOnce(item);
        }
    }
    return m_requested.Add(tableId, std::move(table));
}

void TSpreadCollection::OnSpreadItemData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item)
        return;
    CurrentItem = item;
    const QString name = item->key;
    if (TSpreadTable* requested = m_requested.Get(name)) {
        requested->ItemState = item->state;
        // Without an image only ItemState changes and the bands read earlier stay, yet the reload
        // event still fires so that listeners see the new state.
        if (item->state == 1)
            requested->LoadTable(item->getValue(73));
        FireTableReload(requested);
    }
    // Only an image makes a loaded table: an item that has delivered nothing yet, or an
    // error, has no ladder to keep.
    if (item->state != 1 || m_loaded.Contains(name))
        return;
    auto fresh = std::make_unique<TSpreadTable>(
        TSpreadTable::CreateWithTable(name, item->getValue(73)));
    fresh->ItemState = 1;
    TSpreadTable* table = m_loaded.Add(name, std::move(fresh));
    ++SpreadTablesGeneration;
    // A requested table needs every later delivery, so its listener stays; otherwise the first
    // image was all that was wanted.
    if (!m_requested.Contains(name))
        item->DeleteOnData(kDataProcedure, this);
    zubLogMsg(QStringLiteral("Tick table %1 loaded: %2 bands%3 (%4 tables loaded)")
                  .arg(name)
                  .arg(table->BandCount)
                  .arg(table->IsInvalid ? QStringLiteral(", invalid") : QString())
                  .arg(m_loaded.Count()),
              zubLogInfo);
    if (OnTableLoaded)
        OnTableLoaded(item);
    FireTableUpdate(table);
}

int TSpreadCollection::GetPrecisionBySpread(const QString& tableId, double price) {
    const TSpreadTable* table = GetSpreadTable(tableId);
    // Asking for a table that is not loaded also starts listening for it, so -1 can turn into a
    // real precision on a later call.
    return table ? table->GetPrecisionAt(price) : -1;
}

int TSpreadCollection::GetTablePrecision(const QString& tableId) {
    const TSpreadTable* table = GetSpreadTable(tableId);
    return table ? table->GetPrecision() : -1;
}

bool TSpreadCollection::GetNextPrice(const QString& tableId, int ticks, double price,
                                     double& out) {
    const TSpreadTable* table = GetSpreadTable(tableId);
    if (!table)
        return false;
    // out is written only on success; a false return leaves the caller's value alone.
    out = table->GetNextPrice(ticks, price);
    return true;
}

TNotifyHandle TSpreadCollection::RegisterTableCallback(TObjectRef owner, TTableCallback callback) {
    return m_notifier.ListenChannel(
        QStringLiteral(CID_SpreadCollectionTableUpdate),
        [callback = std::move(callback)](TObjectRef event, TObjectRef) {
            callback(event.as<TSpreadTable>());
        },
        owner);
}

TNotifyHandle TSpreadCollection::RegisterTableReloadCallback(TObjectRef owner,
                                                             TTableCallback callback) {
    return m_notifier.ListenChannel(
        QStringLiteral(CID_SpreadCollectionTableUpdate2),
        [callback = std::move(callback)](TObjectRef event, TObjectRef) {
            callback(event.as<TSpreadTable>());
        },
        owner);
}

void TSpreadCollection::RemoveTableReloadCallback(TObjectRef owner) {
    m_notifier.RemoveChannelizedCallback(QStringLiteral(CID_SpreadCollectionTableUpdate2), owner);
}

void TSpreadCollection::FireTableUpdate(TSpreadTable* table) {
    m_notifier.FireChannelizedEvent(QStringLiteral(CID_SpreadCollectionTableUpdate), table);
}

void TSpreadCollection::FireTableReload(TSpreadTable* table) {
    m_notifier.FireChannelizedEvent(QStringLiteral(CID_SpreadCollectionTableUpdate2), table);
}
