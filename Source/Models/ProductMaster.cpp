#include "ProductMaster.h"

namespace {
TProductMaster* g_productMaster = nullptr;
}

TProductMaster::TProductMaster() = default;

TProductMaster::~TProductMaster() {
    if (g_productMaster == this)
        g_productMaster = nullptr;
}

TProductMaster* TProductMaster::GetInstance() {
    return g_productMaster;
}

void TProductMaster::SetInstance(TProductMaster* master) {
    g_productMaster = master;
}

void TProductMaster::RefreshData() {
    m_products.Clear();
    m_groupProducts.Clear();
    m_accountGroups.Clear();
    m_subclassRows.Clear();
    LoadAllData();
}

TProductRecord* TProductMaster::GetProductBySymbol(const QString& symbol) const {
    return m_products.Get(symbol);
}

TAccountGroup* TProductMaster::AccountGroupOf(const QString& account) const {
    return m_accountGroups.IsEmpty() ? nullptr : m_accountGroups.Get(account);
}

TProductRecord* TProductMaster::GetProductbySymbolAcct(const QString& symbol,
                                                       const QString& account) {
    if (const TAccountGroup* group = AccountGroupOf(account))
        if (TProductRecord* row = m_groupProducts.Get(group->GroupID + u'_' + symbol))
            return row;
    return GetProductBySymbol(symbol);
}
