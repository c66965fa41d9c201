#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TPortfolioClass;
class TPortfolioList;
class TPositionDataClass;
class TAttrObject;

// One account that holds a symbol. It keeps the account id and the position key, never the
// row itself: the portfolio model may free and remake its rows (a reset, a reload), so the
// row is looked up each time it is read and a row that is gone reads as none.
class TPositionSummaryDetailData {
public:
    TPositionSummaryDetailData(const QString& account, const QString& key)
        : AccountID(account), Key(key) {}
    QString AccountID;
    QString Key;
    // The account's combined row of the key now; nullptr when the portfolio or row is gone.
    TPositionDataClass* Position() const;
    TPortfolioClass* Portfolio() const;
};

// The accounts that hold one position key, in the order they were first seen.
class TPositionSummaryData {
public:
    explicit TPositionSummaryData(const QString& symbol) : Symbol(symbol) {}
    QString Symbol;
    TKeyedList<TPositionSummaryDetailData> Accounts;
};

// The positions of every account regrouped by symbol, for the position summary views. It
// computes nothing: the views read the figures from the portfolio model's rows. Entries are
// only added; a reset of the portfolio model drops them all and is announced with nil. The
// portfolio model calculates every account's portfolio exactly while a view listens.
class TPositionSummaryModel : public TChangeNotifier {
public:
    static TPositionSummaryModel* GetInstance();
    // Drops the model (tests, and the program's end before the portfolio model goes).
    static void ResetInstance();

    explicit TPositionSummaryModel(TPortfolioList* portfolios);
    ~TPositionSummaryModel() override;

    TPositionSummaryData* AddPosition(TPortfolioClass* portfolio, TPositionDataClass* position);
    void RebuildAll();
    // The callback gets the changed TPositionSummaryData, or nil after a reset.
    void RegisterListener(TObjectRef key, TChangeNotifyEvent callback);
    void RemoveListener(TObjectRef key);

    void OnPortfolioChange(TObjectRef event);
    void OnPortfolioReset();

    TKeyedList<TPositionSummaryData> Symbols;

private:
    TPortfolioList* m_portfolios;
    int m_listeners = 0;
    TNotifyHandle m_change, m_reset;
};

// The name of a market-data item in the user's language: 3 Simplified Chinese (505, code
// page 936), 2 Traditional Chinese (36, code page 950), otherwise attribute `latinId`; an
// empty result falls back to attribute 21.
QString ItemNameByLanguage(const TAttrObject* item, int language, int latinId);

// The long and short sides of one account's position in one symbol, or their sum over
// accounts, as the position summary views show them.
struct TPositionSides {
    double PrevLong = 0, PrevShort = 0, DayLong = 0, DayShort = 0, NetLong = 0, NetShort = 0;
    double Net = 0;
    // The averages of the detail view (one account), 0 where none applies.
    double AvgLong = 0, AvgShort = 0;
    void Add(const TPositionSides& other);
    // The six quantities (and the net) all within 1e-6 of zero.
    bool AllZero() const;
};

// Gross (the position-margin method holds the sides apart): the previous day's sides from the
// account's BOD row, today's from the open and close quantities of the combined row. The
// averages weigh the previous close of the carried side with today's opening trades.
TPositionSides GrossPositionSides(TPortfolioClass* portfolio, TPositionDataClass* combined,
                                  bool fromBODQty);
// Net: the previous quantity, today's bought and sold quantities and the position, each on
// the side its sign gives; the previous quantity and the position are long less short, the
// start's short leg and the day's short sales among them.
TPositionSides NetPositionSides(TPortfolioClass* portfolio, TPositionDataClass* combined);
// The average cost of a net position of one account by the average-price mode (CLIENT APP
// "PVAvgPriceMode"): 2 the P&L engine's running cost, 1 the previous close of the BOD
// holding weighed with today's buys, otherwise the portfolio's average cost.
double NetAveragePrice(TPortfolioClass* portfolio, TPositionDataClass* combined, int mode);
// The unrealised P&L of one account's position at the P&L price (the nominal price without a
// portfolio), with the symbol's contract size (attribute 504, 1 when missing).
double PositionSidesPL(TPortfolioClass* portfolio, TPositionDataClass* combined,
                       const TPositionSides& sides, bool gross);
// Attribute 504 of the symbol's market data read as a number; 1 when missing or not a number.
double ContractSizeOrOne(const QString& symbol);
// Whether Preference "NonNetOffMarket" lists the exchange: its positions are kept gross.
bool IsNonNetOffMarket(const QString& exchange);
