/*
 * Fills product margin records on demand from the order server. A first lookup returns the record
 * at once and sends a query; the reply handler later finds the same record, reads the fields its
 * kind of reply carries and passes it to applyMargin, which announces it. Callers therefore hold a
 * record that may still be unfilled and learn of its margin through the update event.
 */
#include "iProductMaster.h"

#include "AttrObject.h"
#include "orderITS.h"
#include "rtSysUtils.h"

TOrderServerProductMaster::TOrderServerProductMaster(orderITS* server)
    : m_server(server ? server : orderITS::GetInstance()) {
    if (!m_server)
        return;
    // The client may outlive the master; a reply after the master went is dropped.
    std::weak_ptr<bool> alive = m_alive;
    m_server->OnGetMarginRatio = [this, alive](TAttrObject* row) {
        if (!alive.expired())
            OnSymbolMarginReply(row);
    };
    m_server->OnGetMarginBySymbolAcct = [this, alive](TAttrObject* row) {
        if (!alive.expired())
            OnAccountMarginReply(row);
    };
}

// Destroying m_alive expires the weak pointers held by both reply handlers, which is how they know
// to drop a late reply.
TOrderServerProductMaster::~TOrderServerProductMaster() = default;

TProductRecord* TOrderServerProductMaster::GetProductRecord(const QString& symbol) {
    TProductRecord* record = TProductMaster::GetProductRecord(symbol);
    if (!record->Loaded) {
        // Marked before the answer comes, so a second lookup meanwhile asks nothing.
        record->Loaded = true;
        if (m_server)
            m_server->QueryMarginRatio(symbol);
    }
    return record;
}

TProductRecord* TOrderServerProductMaster::GetGroupProductRecord(const QString& symbol,
                                                                 const QString& account) {
    TProductRecord* record = TProductMaster::GetGroupProductRecord(symbol, account);
    if (!record->Loaded) {
        record->Loaded = true;
        if (m_server)
            m_server->QueryMarginBySymbolAcct(symbol, account);
    }
    return record;
}

void TOrderServerProductMaster::applyMargin(TProductRecord& record, const TAttrObject& row) {
    double margin = 0;
    // Without a numeric margin the record keeps its old one and no update is announced.
    if (!rt::TryStrToFloat(row.getValue(609), margin))
        return;
    record.Margin = margin;
    record.IsPercent = true;
    record.MarginSet = true;
    if (OnProductUpdate)
        OnProductUpdate(&record);
    FireProductUpdate(&record);
}

void TOrderServerProductMaster::OnAccountMarginReply(TAttrObject* row) {
    if (!row)
        return;
    // The key must be built from account and symbol just as the lookup did, or the reply finds no
    // record.
    TProductRecord* record = GroupProducts.Get(GroupKey(row->getValue(10), row->getValue(0)));
    if (!record)
        return;  // never looked up: nothing to fill
    record->ProductType = rt::StrToIntDef(row->getValue(22), 0);
    record->IsPercent = IsTrue(row->getValue(200));
    applyMargin(*record, *row);
}

void TOrderServerProductMaster::OnSymbolMarginReply(TAttrObject* row) {
    if (!row)
        return;
    TProductRecord* record = GetProductRecord(row->getValue(0));
    ReadSymbolReply(*record, *row);
    // Applied last, so listeners see the fields read above. A numeric margin makes the record a
    // percentage whatever attribute 200 said.
    applyMargin(*record, *row);
}

void TiProductMaster::ReadSymbolReply(TProductRecord& record, const TAttrObject& row) {
    // IsTrue matches "True" exactly, so "true" or "1" leaves the flag as it was.
    if (IsTrue(row.getValue(200)))
        record.IsPercent = true;
}

void TAEProductMaster::ReadSymbolReply(TProductRecord& record, const TAttrObject& row) {
    record.IsPercent = IsTrue(row.getValue(200));
    record.ProductType = rt::StrToIntDef(row.getValue(22), 0);
}
