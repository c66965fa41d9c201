#include "OrderDepthInfo.h"

#include "rtSysUtils.h"

TSpreadInfo::TSpreadInfo(const QString& orderID, const QString& qty, const QString& price,
                         int orderType)
    : m_orderID(orderID), m_qty(qty), m_price(price), m_orderType(orderType) {}

void TQtyEntry::addSpreadInfo(const QString& orderID, const QString& qty, const QString& price,
                              int orderType) {
    if (!m_orders.find(orderID))
        addCounted(orderID, qty, price, orderType, rt::StrToInt(qty));
}

void TQtyEntry::addCounted(const QString& orderID, const QString& qty, const QString& price,
                           int orderType, int q) {
    if (m_orders.find(orderID))
        return;
    m_orders.add(orderID, orderID, qty, price, orderType);
    m_orderSum += 1;
    m_qtySum += q;
    if (orderType != 0)
        m_comboSum += q;
}

void TPriceEntry::addQtyLevel(const QString& orderID, const QString& qty, const QString& price,
                              const QString& level, int orderType) {
    // Converted before anything is stored, so a bad record leaves the entry as it was.
    addCounted(orderID, qty, price, level, orderType, rt::StrToInt(qty));
}

void TPriceEntry::addCounted(const QString& orderID, const QString& qty, const QString& price,
                             const QString& level, int orderType, int q) {
    TQtyEntry* bucket = m_levels.find(level);
    if (!bucket)
        bucket = m_levels.add(level, level);
    bucket->addCounted(orderID, qty, price, orderType, q);
    // The price level counts every record, a repeated order id included.
    m_orderSum += 1;
    m_qtySum += q;
    if (orderType != 0)
        m_comboSum += q;
}

void TOrderDepthInfo::addPriceEnty(const QString& orderID, const QString& qty, const QString& price,
                                   const QString& level, int orderType) {
    const int q = rt::StrToInt(qty);
    TPriceEntry* entry = m_prices.find(price);
    if (!entry)
        entry = m_prices.add(price, price);
    entry->addCounted(orderID, qty, price, level, orderType, q);
}
