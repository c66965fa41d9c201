#include "OrderDepthInfo.h"

#include "rtSysUtils.h"

TSpreadInfo::TSpreadInfo(const QString& orderID, const QString& qty, const QString& price,
                         int orderType)
    : m_orderID(orderID), m_qty(qty), m_price(price), m_orderType(orderType) {}

void TQtyEntry::addSpreadInfo(const QString& orderID, const QString& qty, const QString& price,
                              int orderType) {
    if (m_orders.find(orderID))
        return;
    // Converted before anything is stored, so a bad record leaves the bucket as it was.
    const int q = rt::StrToInt(qty);
    m_orders.add(orderID, std::make_unique<TSpreadInfo>(orderID, qty, price, orderType));
    m_orderSum += 1;
    m_qtySum += q;
    if (orderType != 0)
        m_comboSum += q;
}

void TPriceEntry::addQtyLevel(const QString& orderID, const QString& qty, const QString& price,
                              const QString& level, int orderType) {
    if (TQtyEntry* bucket = m_levels.find(level)) {
        bucket->addSpreadInfo(orderID, qty, price, orderType);
    } else {
        auto fresh = std::make_unique<TQtyEntry>(level);
        fresh->addSpreadInfo(orderID, qty, price, orderType);
        m_levels.add(level, std::move(fresh));
    }
    // The price level counts every record, a repeated order id included.
    const int q = rt::StrToInt(qty);
    m_orderSum += 1;
    m_qtySum += q;
    if (orderType != 0)
        m_comboSum += q;
}

void TOrderDepthInfo::addPriceEnty(const QString& orderID, const QString& qty, const QString& price,
                                   const QString& level, int orderType) {
    if (TPriceEntry* entry = m_prices.find(price)) {
        entry->addQtyLevel(orderID, qty, price, level, orderType);
    } else {
        auto fresh = std::make_unique<TPriceEntry>(price);
        fresh->addQtyLevel(orderID, qty, price, level, orderType);
        m_prices.add(price, std::move(fresh));
    }
}
