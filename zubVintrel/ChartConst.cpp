#include "ChartConst.h"

const char* const ChartTypeConst[7] = {"Weekly",      "Daily",      "5MinInterval", "3MinInterval",
                                       "1MinInterval", "TickbyTick", "Customize"};
const char* const DateRangeConst[11] = {"5Year", "3Year", "1Year", "6Month", "3Month", "1Month",
                                        "2Week", "1Week", "5Day",  "3Day",   "1Day"};
const TRangeRestriction RestrictionMap[7] = {
    {dr5Year, dr6Month}, {dr3Year, dr2Week}, {dr5Day, dr1Day}, {dr5Day, dr1Day},
    {dr5Day, dr1Day},    {dr3Day, dr1Day},   {dr5Day, dr1Day}};
const TDateRange DefaultDateRange[7] = {dr3Year, dr6Month, dr1Day, dr1Day,
                                        dr1Day,  dr1Day,   dr1Day};

#include "rtColor.h"

#include <QColor>

namespace {

const struct {
    TFuncPanelType type;
    const char* functionClass;
    const char* name;
} kFuncPanels[] = {
    {ftVolume, "", "Volume"},
    {ftRelativeStrengthIndex, "TRelativeStrengthFunction", "RSI"},
    {ftMomentum, "TMomentumFunction", "MTM"},
    {ftDMI, "TDirectionalMovementIndexFunction", "DMI"},
    {ftStochastic, "TStochasticFunction", "Stochastic"},
    {ftMACD, "TMACDFunction", "MACD"},
    {ftHistoricalVolatility, "THistoricalVolatilityFunction", "Volatility"},
    {ftHistoricalCorrelation, "THistoricalCorrelationFunction", "COR"},
    {ftROC, "TPriceRateOfChangeFunction", "ROC"},
    {ftOBV, "TOnBalanceVolumeFunction", "OBV"},
    {ftWM, "TWalliamsPercentRFunction", "Walliams %R"},
    {ftKDJ, "TKDJFunction", "KDJ"},
    {ftDPO, "TDetrendedPriceOscillatorFunction", "DPO"},
    {ftCCI, "TCommodityChannelIndexFunction", "CCI"},
    {ftRI, "TRangeIndicatorFunction", "RI"},
    {ftDMS, "TDirectionalMovementSystemFunction", "DX"},
};

}  // namespace

QString FuncPanelClass(TFuncPanelType type) {
    for (const auto& f : kFuncPanels)
        if (f.type == type)
            return QString::fromLatin1(f.functionClass);
    return QString();
}

QString FuncPanelName(TFuncPanelType type) {
    for (const auto& f : kFuncPanels)
        if (f.type == type)
            return QString::fromLatin1(f.name);
    return QString();
}

TFuncPanelType FuncPanelTypeOf(const QString& functionClass) {
    if (functionClass.isEmpty())
        return ftNone;
    for (const auto& f : kFuncPanels)
        if (functionClass == QLatin1String(f.functionClass))
            return f.type;
    return ftNone;
}

QColor ChartColor(qint64 value) {
    // A system colour is stored with the high byte 0xFF; the runtime marks it with the top bit.
    if (value < 0)
        return rt::toQColor(rt::TColor(rt::clSystemColor | (value & 0xFF)));
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
