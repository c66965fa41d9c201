#include "StockChart.h"

TStockData* TCustomStockChart::GetStockData(const QString& Key) {
    std::unique_ptr<TStockData>& store = m_stores[Key];
    if (!store)
        store = std::make_unique<TStockData>();
    return store.get();
}

TStockData* TCustomStockChart::DataRequireHandler(TStockFunction*, const QString& Key) const {
    const auto it = m_stores.find(Key);
    return it == m_stores.end() ? nullptr : it->second.get();
}

void TCustomStockChart::AddData(const QString& Key, rt::TDateTime Time, double High, double Low,
                                double Open, double Close, qint64 Volume, int Denominator) {
    TStockData* store = GetStockData(Key);
    store->denominator = Denominator;
    store->Add(Time, High, Low, Open, Close, Volume);
}

void TCustomStockChart::UpdateData(const QString& Key, rt::TDateTime Time, double High,
                                   double Low, double Open, double Close, qint64 Volume,
                                   int Denominator) {
    TStockData* store = GetStockData(Key);
    store->denominator = Denominator;
    store->UpdateData(Time, High, Low, Open, Close, Volume);
}

void TCustomStockChart::AddTickerData(const QString& Key, rt::TDateTime Time, double, double,
                                      double, double Close, qint64 Volume, int Denominator) {
    TStockData* store = GetStockData(Key);
    store->denominator = Denominator;
    store->tickMode = true;
    store->AddTicker(Time, Close, Volume);
}

QString MakeDataSymbol(const QString& Symbol, TChartType ChartType, int Interval) {
    static const char* SymbolHeaderMap[] = {"WEEKLY", "DAILY", "5MIN", "3MIN",
                                            "1MIN",   "TICK",  "CUSTOMIZE"};
    if (ChartType < ctWeekly || ChartType >= ctNone)
        return QString();
    QString key = QStringLiteral("%1-%2").arg(Symbol, QLatin1String(SymbolHeaderMap[ChartType]));
    if (ChartType == ctCustomize)
        key = QStringLiteral("%1-%2").arg(key).arg(Interval);
    return key;
}
