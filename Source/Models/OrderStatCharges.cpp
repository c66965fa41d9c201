#include "OrderStatCharges.h"

#include "OrderStatModel.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

bool TOrderStatRates::ReadRate(const QString& text, double& value) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        value = 0;
        return true;
    }
    static const QRegularExpression plain(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!plain.match(t).hasMatch())
        return false;
    value = t.toDouble();
    return true;
}

bool StampDutyApplies(const QString& flag403, const QString& productType22) {
    const QString flag = flag403.trimmed().toUpper();
    if (flag == QLatin1String("Y"))
        return true;
    if (flag == QLatin1String("N"))
        return false;
    bool ok = false;
    int type = productType22.trimmed().toInt(&ok);
    if (!ok)
        type = 1;
    return type == 1 || type == 7;
}

bool TypedRatesCharge(const QString& productType22) {
    bool ok = false;
    const int type = productType22.trimmed().toInt(&ok);
    return !ok || (type != 2 && type != 3);
}

void CalcOrderStatCharges(orderstatmodel::TOrderStatData& row, const TOrderStatRates& rates,
                          bool stampDuty, bool internetChannel, double currencyRate) {
    double minimum = 0, rate = 0, cost = 0;
    // The typed rates are shares of the price paid per unit traded (a share's price, a
    // contract's price in points) times the quantity: a future's or an option's charges and
    // its average are worked on that, not on the contract's value, which is the contract size
    // times it. For shares the two are one.
    const double size = row.ContractSize > 0 ? row.ContractSize : 1;
    const auto paidPerUnit = [size](double value) { return value / size; };
    row.BrokerageAmt = row.TransCost = row.NetAmt = row.DR = row.CR = 0;
    if (row.FillQty > 0 && row.PerOrderCharges) {
        // A derivative's charges are what the server charged each order; they do not split
        // by price, so its levels carry none.
        row.BrokerageAmt = row.ServerCommission;
        row.TransCost = row.ServerTransCost;
        const double fees = row.BrokerageAmt + row.TransCost;
        row.NetAmt = row.Side == 0   ? -row.TradeValue - fees
                     : row.Side == 1 ? row.TradeValue - fees
                                     : 0;
        row.DR = row.Side == 0 ? -row.NetAmt : 0;
        row.CR = row.Side == 1 ? std::fabs(row.NetAmt) : 0;
    } else if (row.FillQty > 0 && row.ChargesKnown) {
        minimum = internetChannel ? rates.MinBrokerageI : rates.MinBrokerage;
        rate = internetChannel ? rates.BrokerageRateI : rates.BrokerageRate;
        cost = stampDuty ? rates.StampRate + rates.TradingFeeRate + rates.LevyRate + rates.IclRate
                         : rates.TradingFeeRate + rates.LevyRate + rates.IclRate;
        row.BrokerageAmt = std::max(paidPerUnit(row.TradeValue) * rate, minimum);
        row.TransCost = paidPerUnit(row.TradeValue) * cost;
        if (row.Side == 0) {
            row.NetAmt = 0 - row.TradeValue - row.BrokerageAmt - row.TransCost;
            row.DR = -row.NetAmt;
        } else if (row.Side == 1) {
            row.NetAmt = row.TradeValue - row.BrokerageAmt - row.TransCost;
            row.CR = std::fabs(row.NetAmt);
        }
    }
    if (row.FillQty > 0)
        row.VWAP =
            paidPerUnit(row.TradeValue) / row.FillQty / (currencyRate == 0 ? 1 : currencyRate);
    for (int i = 0; i < row.GetLevelCount() && !row.PerOrderCharges; ++i) {
        orderstatmodel::TTradeStatData* level = row.GetLevel(i);
        level->BrokerageAmt = std::max(paidPerUnit(level->Value) * rate, minimum);
        level->TransCost = paidPerUnit(level->Value) * cost;
        level->NetAmt = level->Side == 0 ? 0 - level->Value - level->BrokerageAmt - level->TransCost
                                         : level->Value - level->BrokerageAmt - level->TransCost;
    }
}
