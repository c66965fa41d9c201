/*
 * Holds product records in two tables, one by symbol for the group "***" and one by group and
 * symbol for the other groups, and applies incoming loan caps to them. The record getters create
 * what is missing, while OnProductData also removes records. Loan cap updates go out through the
 * event hub, and product updates through this object's own channel. GetInstance prefers an
 * installed master over the one it makes itself.
 */
#include "ProductMaster.h"

#include "Kx2EventMgr.h"
#include "rtSysUtils.h"
#include "subItem.h"

#include <memory>

namespace {
// g_made is owned here, while g_installed is only borrowed: replacing or resetting it does not
// free the object.
std::unique_ptr<TProductMaster> g_made;
TProductMaster* g_installed = nullptr;
}  // namespace

TProductMaster::TProductMaster() = default;

TProductMaster::~TProductMaster() {
    // An installed master that is destroyed takes itself out, so GetInstance cannot return a
    // dangling pointer.
    if (g_installed == this)
        g_installed = nullptr;
}

TProductMaster& TProductMaster::GetInstance() {
    if (g_installed)
        return *g_installed;
    if (!g_made)
        g_made = std::make_unique<TProductMaster>();
    return *g_made;
}

// Asks about an installed master only; one made by GetInstance does not count.
bool TProductMaster::HasInstance() {
    return g_installed != nullptr;
}

void TProductMaster::SetInstance(TProductMaster* master) {
    g_installed = master;
}

void TProductMaster::ResetInstance() {
    g_installed = nullptr;
    g_made.reset();
}

void TProductMaster::ClearAll() {
    Products.Clear();
    GroupProducts.Clear();
    AccountGroups.Clear();
    GroupTables.Clear();
    // Runs last, when all four tables are already empty.
    AfterClear();
}

TProductRecord* TProductMaster::GetProductRecord(const QString& symbol) {
    if (TProductRecord* record = Products.Get(symbol))
        return record;
    auto record = std::make_unique<TProductRecord>(false);
    record->Symbol = symbol;
    return Products.Add(symbol, std::move(record));
}

TAccountGroup* TProductMaster::GetAccountGroup(const QString& key) const {
    // Unlike the record getters, this creates nothing, so callers must expect null.
    return AccountGroups.IsEmpty() ? nullptr : AccountGroups.Get(key);
}

TProductRecord* TProductMaster::GetGroupProductRecord(const QString& symbol, const QString& group) {
    const QString key = GroupKey(group, symbol);
    if (TProductRecord* record = GroupProducts.Get(key))
        return record;
    auto record = std::make_unique<TProductRecord>(true);
    record->Symbol = symbol;
    record->Group = group;
    return GroupProducts.Add(key, std::move(record));
}

void TProductMaster::OnProductData(const TAttrObject* item) {
    // Also turns away null, since a dynamic_cast of a null pointer gives null.
    if (!dynamic_cast<const TsubItem*>(item))
        return;
    const QString group = item->getValue(10);
    const QString symbol = item->getValue(0);
    const QString value = item->getValue(3);
    // Group "***" with symbol "A" and value "500" sets LoanCap 500 on the record "A" in Products;
    // any other group goes to GroupProducts under its combined key.
    const bool all = group == QLatin1String("***");
    TKeyedList<TProductRecord>& table = all ? Products : GroupProducts;
    const QString key = all ? symbol : GroupKey(group, symbol);
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    if (!value.isEmpty()) {
        TProductRecord* record = table.Get(key);
        if (!record) {
            record = table.Add(key, std::make_unique<TProductRecord>(false));
            record->Symbol = symbol;
            record->Group = group;
        }
        // Text that is not a number sets the cap to 0 and keeps the record; only an empty value
        // removes it.
        record->LoanCap = rt::StrToFloatDef(value, 0);
        if (hub)
            hub->DispatchProductLoanCapUpdate(record);
        return;
    }
    // The record leaves the table before listeners hear of it and is freed after, so
    // nobody can find it again or keep it.
    std::unique_ptr<TProductRecord> gone = table.Take(key);
    if (!gone)
        return;
    // Listeners recognise a removal by -1, as the update call is the same one used for a new cap.
    gone->LoanCap = -1;
    if (hub)
        hub->DispatchProductLoanCapUpdate(gone.get());
}

void TProductMaster::FireProductUpdate(TProductRecord* record) {
    m_notifier.FireChannelizedEvent(QStringLiteral(CID_PRODUCTUPDATE), record);
}

TNotifyHandle TProductMaster::RegisterProductCallback(TObjectRef owner, TProductCallback callback) {
    return m_notifier.ListenChannel(
        QStringLiteral(CID_PRODUCTUPDATE),
        [callback = std::move(callback)](TObjectRef event, TObjectRef) {
            callback(event.as<TProductRecord>());
        },
        owner);
}

