#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"
#include "SpreadTable.h"

#include <QString>

#include <functional>
#include <memory>

class TsubItem;

#define CID_SpreadCollectionTableUpdate "CID_SpreadCollectionTableUpdate"
#define CID_SpreadCollectionTableUpdate2 "CID_SpreadCollectionTableUpdate2"

// The process-wide cache of tick ladders by id (the item named in attribute 73 of a
// symbol's static image carries the ladder in its own attribute 73). Loaded tables appear
// once their item's image arrives and never change; requested tables are handed out at
// once and reloaded in place on every delivery of their item. It answers the formatter's
// precision question through the subscription library's hook.
class TSpreadCollection {
public:
    TSpreadCollection();
    ~TSpreadCollection();
    TSpreadCollection(const TSpreadCollection&) = delete;
    TSpreadCollection& operator=(const TSpreadCollection&) = delete;

    // Made on first use; making it installs the precision hook.
    static TSpreadCollection& GetInstance();
    static bool HasInstance();
    // Forgets the collection and its hook (tests).
    static void ResetInstance();

    // The loaded table, or nothing for an empty id or while its item has no image.
    TSpreadTable* GetSpreadTable(const QString& tableId);
    // A table at once for a non-empty id (empty until its item delivers), kept here.
    TSpreadTable* RequestSpreadTable(const QString& tableId);
    int GetPrecisionBySpread(const QString& tableId, double price);
    int GetTablePrecision(const QString& tableId);
    // The price `ticks` steps away; false while the table is not loaded.
    bool GetNextPrice(const QString& tableId, int ticks, double price, double& out);

    using TTableCallback = std::function<void(TSpreadTable* table)>;
    [[nodiscard]] TNotifyHandle RegisterTableCallback(TObjectRef owner, TTableCallback callback);
    [[nodiscard]] TNotifyHandle RegisterTableReloadCallback(TObjectRef owner,
                                                            TTableCallback callback);
    void RemoveTableReloadCallback(TObjectRef owner);
    void FireTableUpdate(TSpreadTable* table);
    void FireTableReload(TSpreadTable* table);

    void OnSpreadItemData(void* sender);

    // Called with the item whenever a table is added to the loaded ones.
    std::function<void(TsubItem* item)> OnTableLoaded;
    TsubItem* CurrentItem = nullptr;

    int LoadedCount() const { return m_loaded.Count(); }
    TChangeNotifier& Notifier() { return m_notifier; }

private:
    TsubItem* itemOf(const QString& tableId);
    void listenOnce(TsubItem* item);

    TKeyedList<TSpreadTable> m_loaded;
    TKeyedList<TSpreadTable> m_requested;
    TChangeNotifier m_notifier;
};
