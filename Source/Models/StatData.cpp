#include "StatData.h"

#include "ContractSize.h"
#include "CurrencyProcessor.h"
#include "PriceClass.h"
#include "comfeeCalculator.h"
#include "subItem.h"
#include "subMgr.h"

#include <cmath>

namespace {

const QByteArray kStaticProcedure = QByteArrayLiteral("TOrderStatData.OnStaticData");

double signedNet(int side, double value, double fees) {
    if (side == 1)
        return value - fees;
    if (side == 0)
        return -value - fees;
    return 0;
}

}  // namespace

TOrderStatData::TOrderStatData() : m_calculator(TcomfeeCalculator::GetInstance()) {}

TOrderStatData::~TOrderStatData() {
    OnUpdateEvent = nullptr;
    if (m_static)
        m_static->DeleteOnData(kStaticProcedure, this);
}

double TOrderStatData::feePrice() const {
    // An at-auction order without a fill price is charged at its limit.
    if ((instruction & 0x200) && avgPrice < 0.0000001)
        return price1;
    return avgPrice;
}

void TOrderStatData::calcFee(double value) {
    m_fee = zubFee();
    if (m_calculator)
        m_calculator->CalcOrderFee(*this, m_fee, value, -1, -1, true);
}

void TOrderStatData::LoadFromOrder(const TzubOrder& order) {
    assignNoMarket(order);
    // An order that names no currency (a future's, as some servers send it) is in its
    // contract's, the one its price item trades in.
    if (currency.isEmpty())
        if (TPriceClass* item = TPriceClass::GetPrice(symbol))
            currency = item->Currency;
    // The order server sends the average fill price in attribute 42.
    avgPrice = double(order.price2) != 0 ? double(order.price2) : order.getAveragePrice();
    ExchangeRate = TCurrencyProcessor::RateOf(currency);
    if (!m_rateHandle.isActive())
        m_rateHandle = TCurrencyProcessor::GetInstance().RegisterRatioCallback(
            this, [this](TCurrencyData* record) { onRate(record); });
    // A future's or an option's value is its price times contracts times the size; while the
    // size is not known the value is not either (0 shown as nothing by the views).
    ContractSize = ::ContractSize::OfSymbol(symbol);
    TradeValue = ::ContractSize::Amount(avgPrice, fillQty, ContractSize).value_or(0);
    Quantity = fillQty;
    price = avgPrice;
    calcFee(Quantity * feePrice());
    TotalCommission = SingleCommission = m_fee.Commission;
    TotalTransCost = TransCost = m_fee.NetFee;
    listen();
}

void TOrderStatData::RecalcTotals() {
    if (TotalQuantity != 0)
        price = TotalValue / TotalQuantity;
    FeeQuantity = Quantity = TotalQuantity;
    listen();
    // A row that groups several orders is charged on its own value: its quantity at the last
    // order's average would charge 100 @ 300 and 100 @ 400 on 80,000 or 60,000 by which came last.
    calcFee(std::fabs(TotalValue) > 1e-9 ? TotalValue : FeeQuantity * feePrice());
    TotalCommission = m_fee.PerOrder ? OrdersCommission : m_fee.Commission;
    TotalTransCost = m_fee.PerOrder ? OrdersTransCost : m_fee.NetFee;
}

void TOrderStatData::listen() {
    if (m_listening)
        return;
    if (TsubMgr* manager = TsubMgr::last()) {
        TsubItem* item = manager->SymbolOfStatic(symbol, true);
        if (item && item->state == 0) {
            m_static = item;
            item->AddOnData(
                kStaticProcedure, this, [this](void* sender) { onStaticData(sender); },
                QStringLiteral("TOrderStatData"));
        }
    }
    if (TPriceClass* item = TPriceClass::GetPrice(symbol))
        m_stampHandle = item->ListenChannel(
            QStringLiteral(CID_STAMPDUTYUPDATE),
            [this](TObjectRef event, TObjectRef) {
                if (event && OnUpdateEvent)
                    OnUpdateEvent(this);
            },
            this);
    m_listening = true;
}

void TOrderStatData::onStaticData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    item->DeleteOnData(kStaticProcedure, this);
    m_static = nullptr;
    if ((item->state == 1 || item->state == 3) && OnUpdateEvent)
        OnUpdateEvent(this);
}

void TOrderStatData::onRate(TCurrencyData* record) {
    if (!record || record->Code != currency)
        return;
    if (std::fabs(record->Rate - ExchangeRate) < 0.0000001)
        return;
    ExchangeRate = record->Rate;
    RecalcTotals();
    if (OnUpdateEvent)
        OnUpdateEvent(this);
}

double TOrderStatData::NetAmount() const {
    // The fees come in the base currency; the trade value is in the order's.
    const double rate = ExchangeRate > 0 ? ExchangeRate : 1;
    return signedNet(side, TradeValue, (SingleCommission + TransCost) / rate);
}

double TOrderStatData::Debit() const {
    return std::fabs(std::min(0.0, NetAmount()));
}

double TOrderStatData::Credit() const {
    return std::fabs(std::max(0.0, NetAmount()));
}

double TOrderStatData::HKDNetAmount() const {
    return signedNet(side, HKDTradeValue(), SingleCommission + TransCost);
}

double TOrderStatData::HKDDebit() const {
    return std::fabs(std::min(0.0, HKDNetAmount()));
}

double TOrderStatData::HKDCredit() const {
    return std::fabs(std::max(0.0, HKDNetAmount()));
}

double TOrderStatData::totalNetAmt() const {
    return signedNet(side, totalHKDTradeValue(), TotalCommission + TotalTransCost);
}

double TOrderStatData::totalDebit() const {
    return std::fabs(std::min(0.0, totalNetAmt()));
}

double TOrderStatData::totalCredit() const {
    return std::fabs(std::max(0.0, totalNetAmt()));
}
