#pragma once

#include "ChangeNotifier.h"
#include "PositionDataClass.h"
#include "zubCharge.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <functional>
#include <memory>

class TcomfeeCalculator;
class TCurrencyData;
class TsubItem;

// One row of the order statistics: an order (or a group of orders) with its trade value,
// fees and net amount in the order's currency and in the base currency. It keeps its fees
// current when the static data, the stamp-duty flag or the currency's rate change, and says
// so through OnUpdateEvent.
class TOrderStatData : public TzubOrder {
public:
    TOrderStatData();
    ~TOrderStatData() override;

    void LoadFromOrder(const TzubOrder& order);
    void RecalcTotals();

    // Sell positive, buy negative; the fees (in the base currency) are converted back to the
    // order's currency before they are taken off. Any other side: 0.
    double NetAmount() const;
    double Debit() const;
    double Credit() const;
    double HKDTradeValue() const { return TradeValue * ExchangeRate; }
    // TotalValue is price x quantity (what the average price is worked from); the traded
    // value is that times the contract size (50 for an index future, 1 for shares).
    double HKDNetAmount() const;
    double HKDDebit() const;
    double HKDCredit() const;
    double totalHKDTradeValue() const { return TotalValue * ContractSize * ExchangeRate; }
    double totalNetAmt() const;
    double totalDebit() const;
    double totalCredit() const;

    double SingleCommission = 0;
    double TransCost = 0;
    double TradeValue = 0;
    std::function<void(TOrderStatData* record)> OnUpdateEvent;
    double ExchangeRate = 1.0;
    double Quantity = 0;
    double FeeQuantity = 0;
    double TotalQuantity = 0;
    double TotalValue = 0;
    // The instrument's contract size, from its static data when the order was loaded.
    double ContractSize = 1;
    double TotalCommission = 0;
    double TotalTransCost = 0;
    // What the order server charged the row's orders, each order's own added by the row's
    // owner as it adds their values: a derivative's row shows these (zubFee::PerOrder).
    double OrdersCommission = 0;
    double OrdersTransCost = 0;
    // Whether the fee table charges the instrument: a derivative's charges are not known to
    // it, so its commission, costs and the net they take from the value are not either.
    bool ChargesKnown() const { return !m_fee.NotCharged; }

private:
    double feePrice() const;
    void listen();
    void onStaticData(void* item);
    void onRate(TCurrencyData* record);
    void calcFee(double value);

    TcomfeeCalculator* m_calculator = nullptr;
    zubFee m_fee;
    bool m_listening = false;
    TsubItem* m_static = nullptr;
    TNotifyHandle m_rateHandle, m_stampHandle;
};

// A trade with the quantity gathered at its price (the alerter's fill lines).
class TTradeStatData : public TzubTrade {
public:
    double AccumulatedQty = 0;
};

// A position row with its beginning-of-day quantity and average price.
class TPositionStatData : public TPositionDataClass {
public:
    double GetNetDepositQty() const { return DepositQty - WithdrawQty; }
    double GetNetTradeQty() const { return GetBuyQty() - GetSellQty() - GetPendingSellQty(); }
    double GetTotalQty() const { return GetNetDepositQty() + BODQuantity + GetNetTradeQty(); }

    double BODQuantity = 0;
    double Unused = 0;
    double BODAvgPrice = 0;
};
