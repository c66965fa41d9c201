/*
 * Computes an order's commission and charges along one of three paths: figures stated by the
 * server, a derivative's own charges, or rates from the fee model. CalcOrderFee picks the path and
 * writes the result into the caller's zubFee, using flags there to tell a charge of zero from one
 * that is unknown or unconverted. On the rate path the value is first converted to the base
 * currency, and each charge is rounded before it enters the net fee.
 */
#include "comfeeCalculator.h"

#include "PriceClass.h"
#include "zubCharge.h"
#include "zubOrder.h"

#include "rtSysUtils.h"

#include <cmath>

namespace {

TcomfeeCalculator* g_calculator = nullptr;
// A CCASS minimum or maximum not above this counts as not set.
constexpr double kNoLimit = 0.0000001;

double numberOrZero(const QString& text) {
    double value = 0;
    return rt::TryStrToFloat(rt::Trim(text), value) ? value : 0;
}

}  // namespace

TcomfeeCalculator::TcomfeeCalculator() : FeeModel(zubCharge::GetInstance()) {}

TcomfeeCalculator* TcomfeeCalculator::GetInstance() {
    return g_calculator;
}

void TcomfeeCalculator::SetInstance(TcomfeeCalculator* calculator) {
    g_calculator = calculator;
}

double TcomfeeCalculator::RoundCent(double x) {
    // nearbyint follows the current floating-point rounding mode; halves go to even only under the
    // default one.
    return std::nearbyint(x * 100) / 100;
}

double TcomfeeCalculator::RoundUpDollar(double epsilon, double x) {
    // With an epsilon of 0.00000001, 12.3 becomes 13, while 12 and 12.000000001 both give 12, and
    // zero stays zero.
    const double d = x - epsilon;
    const double whole = std::trunc(d);
    return d - whole > 0 ? whole + 1 : whole;
}

std::optional<TcomfeeCalculator::OrderCharge> TcomfeeCalculator::ServerChargeOf(
    const TzubOrder& order) {
    double commission = 0, cost = 0;
    if (!rt::TryStrToFloat(rt::Trim(order.ExtraAttr(QStringLiteral("402"))), commission))
        return std::nullopt;
    if (!rt::TryStrToFloat(rt::Trim(order.ExtraAttr(QStringLiteral("netFee"))), cost))
        cost = 0;
    return OrderCharge{commission, cost};
}

void TcomfeeCalculator::CalcOrderFee(const TzubOrder& order, zubFee& fee, double value,
                                     double rateOverride, double minimumOverride,
                                     bool applyMinimum) const {
    if (UseServerFees) {
        fee.Commission = numberOrZero(order.ExtraAttr(QStringLiteral("402")));
        fee.NetFee = numberOrZero(order.ExtraAttr(QStringLiteral("netFee")));
        return;
    }
    fee.Commission = fee.StampDuty = fee.Levy = fee.CCASS = fee.NetFee = fee.TradingFee =
        fee.Tax = fee.InvestorLevy = fee.SixthCharge = 0;
    fee.Unconverted = false;
    fee.NotCharged = fee.PerOrder = false;
    if (order.exchange == QLatin1String("MEHK") || order.orderSource == QLatin1String("S"))
        return;
    // Without this exit, an order in one of these states with nothing traded would still be
    // charged the minimum commission.
    if ((order.status == 4 || order.status == -1 || order.status == 5) && !(value > 0))
        return;
    TPriceClass* price = TPriceClass::GetPrice(order.symbol, true);
    if (price->ProductType == 2 || price->ProductType == 3) {
        // The fee tables hold no exchange charges of a derivative: the order's own, as its
        // server charged them, or none known.
        if (const std::optional<OrderCharge> charged = ServerChargeOf(order)) {
            fee.Commission = charged->commission;
            fee.NetFee = charged->transCost;
            fee.PerOrder = true;
        } else {
            fee.NotCharged = true;
        }
        return;
    }
    if (!FeeModel)
        return;

    // The row is shared by every order of the account: an override is this order's only.
    const zubCommission* row = FeeModel->GetOrderCommission(order.account, order.orderSource);
    // Any override above -1 wins, including 0, which waives the rate or the minimum.
    const double rate = rateOverride > -1 ? rateOverride : row->Rate;
    const double minimum = minimumOverride > -1 ? minimumOverride : row->Minimum;
    bool converted = true;
    const double baseValue = price->ToBaseCurrency(value, &converted);
    fee.Unconverted = !converted;
    fee.Commission = baseValue * rate;
    // The minimum is compared with the base-currency amount: 10000 at 0.0025 gives 25, which a
    // minimum of 100 raises to 100.
    if (applyMinimum && fee.Commission < minimum)
        fee.Commission = minimum;

    const zubAcctFee* rates = FeeModel->GetAcctFee(order.account);
    fee.Value = baseValue;
    fee.StampDuty = RoundUpDollar(0.00000001, baseValue * rates->StampDuty.Rate);
    fee.Levy = RoundCent(baseValue * rates->Levy.Rate);
    double ccass = baseValue * rates->CCASS.Rate;
    fee.TradingFee = RoundCent(baseValue * rates->TradingFee.Rate);
    fee.Tax = RoundCent(baseValue * rates->Tax.Rate);
    fee.InvestorLevy = RoundCent(baseValue * rates->InvestorLevy.Rate);
    fee.SixthCharge = RoundCent(baseValue * rates->SixthCharge.Rate);
    // The limits apply before rounding, and a fee raised to the minimum is not tested against the
    // maximum.
    if (rates->CCASS.Minimum > kNoLimit && ccass < rates->CCASS.Minimum)
        ccass = rates->CCASS.Minimum;
    else if (rates->CCASS.Maximum > kNoLimit && ccass > rates->CCASS.Maximum)
        ccass = rates->CCASS.Maximum;
    fee.CCASS = RoundCent(ccass);

    // A flag of 1 counts the duty for any product type reaching this point, 0 leaves it to the
    // type, and other values exclude it. fee.StampDuty keeps its amount even when the net fee
    // leaves it out.
    const bool stampCounts =
        price->StampDuty == 1 ||
        (price->StampDuty == 0 && (price->ProductType == 1 || price->ProductType == 7));
    fee.NetFee = (stampCounts ? fee.StampDuty : 0) + fee.Levy + fee.CCASS + fee.InvestorLevy +
                 fee.TradingFee + fee.SixthCharge + fee.Tax;
}
