#pragma once

#include <optional>

class TzubOrder;
class zubCharge;
class zubFee;

// Turns the traded value of one order into its commission and charges with the installed
// fee model's rows and the symbol's price item (currency, product type, stamp-duty flag).
class TcomfeeCalculator {
public:
    // Binds the installed fee model, which must exist first.
    TcomfeeCalculator();

    static TcomfeeCalculator* GetInstance();
    static void SetInstance(TcomfeeCalculator* calculator);

    // `value` is the traded amount in the order's currency; an override of -1 is none and
    // applies to this calculation only, never to the shared commission row.
    void CalcOrderFee(const TzubOrder& order, zubFee& fee, double value, double rateOverride,
                      double minimumOverride, bool applyMinimum) const;

    // What the order server charged an order for what it has filled: the commission ("402")
    // and the other charges ("netFee") it states among the order's extra attributes, in the
    // base currency. None when the order states no commission. An exchange's charges on a
    // future or an option are amounts an order and a contract that no rate of the fee tables
    // holds: the server that took them off the cash states them on the order, and every view
    // that shows a derivative's charges adds these, one order at a time.
    struct OrderCharge {
        double commission = 0, transCost = 0;
    };
    static std::optional<OrderCharge> ServerChargeOf(const TzubOrder& order);

    // To the cent, halves to the even cent (0.125 -> 0.12, 0.375 -> 0.38).
    static double RoundCent(double x);
    // Up to the next whole unit, except for a product a hair above one through rounding.
    static double RoundUpDollar(double epsilon, double x);

    bool UseServerFees = false;
    zubCharge* FeeModel = nullptr;
};
