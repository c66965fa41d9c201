#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <unordered_map>
#include <vector>

class TPortfolioClass;
class TPriceClass;
class TPortfolioList;
class TPositionDataClass;

#define CID_PNLPORTFOLIOUPDATE "CID_PNLPORTFOLIOUPDATE"
#define CID_PNLRELOADALL "CID_PNLRELOADALL"

// The P&L row of one symbol, in the base currency.
class TPLPositionData {
public:
    QString Symbol;
    double InitPL = 0, ExecPL = 0, UnRealPL = 0, RealPL = 0;
    bool MarginSplit = false;
    double LongInitPL = 0, LongExecPL = 0, LongUnRealPL = 0, LongRealPL = 0;
    double ShortInitPL = 0, ShortExecPL = 0, ShortUnRealPL = 0, ShortRealPL = 0;
    // The engine's own bookkeeping: the index of the row's key among the portfolio's replay
    // keys when last looked up (checked before use), and the calculation that last found
    // the row's position in the BOD or today's list.
    int KeyHint = -1;
    quint64 Seen = 0;
};

// Where an engine found a position's P&L row and combined row the last time (indices,
// checked against the key before use), by the position's index in its list.
struct TPLRowHints {
    int row = -1, combined = -1;
};

// The P&L of one account. RateMissing: some amount of the totals had no rate to the base
// currency and is counted as it stands, which the views show.
class TPLPortfolio {
public:
    QString Account;
    double TotalInitPL = 0, TotalExecPL = 0, TotalUnRealPL = 0, TotalRealPL = 0;
    TKeyedList<TPLPositionData> Rows;
    double BuyAmount = 0, SellAmount = 0, MarketValue = 0;
    double MarginInitPL = 0, MarginExecPL = 0, MarginUnRealPL = 0, MarginRealPL = 0;
    bool RateMissing = false;
    // By index in the portfolio's BOD and today's lists.
    std::vector<TPLRowHints> BODHints, TradeHints;
    // The engine's round of list totals that last listed the account for its pass log.
    quint64 ListedIn = 0;
};

// The P&L over all accounts.
class TPLPortfolioList {
public:
    double TotalInitPL = 0, TotalExecPL = 0, TotalUnRealPL = 0, TotalRealPL = 0;
    TKeyedList<TPLPortfolio> Portfolios;
    double BuyAmount = 0, SellAmount = 0, MarketValue = 0;
    bool RateMissing = false;
};

// The seven totals of an account or of the list.
struct TPLTotals {
    double initPL = 0, execPL = 0, realPL = 0, unRealPL = 0;
    double buyAmount = 0, sellAmount = 0, marketValue = 0;
    bool rateMissing = false;
};

// A P&L rule: which positions and rows take part, the records it keeps, and the channels
// it follows and fires. The figures come from the calculation slots, zero here.
class TfilterRule : public TChangeNotifier {
public:
    TfilterRule();
    ~TfilterRule() override;

    virtual bool AcceptPortfolio(TPortfolioClass* portfolio);
    virtual bool AcceptPosition(TPositionDataClass* position);
    virtual bool AcceptPLPortfolio(TPLPortfolio* plPortfolio);
    virtual bool AcceptPLPosition(TPLPositionData* row);
    virtual bool IsPriceMissing(TPositionDataClass* position);
    virtual void OnPortfolioChange(TObjectRef event);
    virtual void CalcPortfolio(TPortfolioClass* portfolio);
    virtual void CalcListTotals(TPortfolioList* list);
    virtual void RecalcSelected(TPortfolioList* list);
    virtual void RecalcAll(TPortfolioList* list, bool selectedOnly);
    virtual double CalcInitPL(TPortfolioClass*, TPositionDataClass*, TPLPositionData*) { return 0; }
    virtual double CalcExecPL(TPortfolioClass*, TPositionDataClass*) { return 0; }
    virtual double CalcRealPL(TPortfolioClass*, TPositionDataClass*) { return 0; }
    virtual void CalcTradeRows(TPortfolioClass*, TPLPortfolio*) {}
    virtual double CalcUnRealPL(TPLPositionData*) { return 0; }
    virtual double SumInitPL(TPLPortfolio*) { return 0; }
    virtual double SumExecPL(TPLPortfolio*) { return 0; }
    virtual double SumRealPL(TPLPortfolio*) { return 0; }
    virtual double SumUnRealPL(TPLPortfolio*) { return 0; }
    virtual double SumBuyAmount(TPortfolioClass*) { return 0; }
    virtual double SumSellAmount(TPortfolioClass*) { return 0; }
    virtual double SumMarketValue(TPortfolioClass*) { return 0; }
    virtual double SumListInitPL(TPLPortfolioList*) { return 0; }
    virtual double SumListExecPL(TPLPortfolioList*) { return 0; }
    virtual double SumListRealPL(TPLPortfolioList*) { return 0; }
    virtual double SumListUnRealPL(TPLPortfolioList*) { return 0; }
    virtual double SumListBuyAmount(TPLPortfolioList*) { return 0; }
    virtual double SumListSellAmount(TPLPortfolioList*) { return 0; }
    virtual double SumListMarketValue(TPLPortfolioList*) { return 0; }
    virtual TPLTotals SumListTotals(TPLPortfolioList*) { return {}; }
    virtual TPLTotals CalcAllTotalValues(TPLPortfolio*, TPortfolioClass*) { return {}; }

    void OnPortfolioListChange(TObjectRef event);
    void FirePortfolioUpdate(TPortfolioClass* portfolio);
    void FireReloadAll();
    TNotifyHandle RegisterPortfolioUpdateCallback(TChangeNotifyEvent callback, TObjectRef key);
    void RemovePortfolioUpdateCallback(TObjectRef key);

    QSet<QString> ExcludedSymbols;
    TPLPortfolioList PLPortfolioList;
    bool CheckSymbolStatus = true;

protected:
    // What a calculation reads of a price item (trading status, contract size, the factor
    // into the base currency, whether the price is missing), read at its first use and kept
    // while CalcPortfolio runs: nothing moves the feeds in between. During a refresh pass
    // the figures are kept for the whole pass and shared by every engine; outside one, for
    // one account. Outside CalcPortfolio they are read every time.
    bool IsStatusActive(TPositionDataClass* position);
    double ContractSizeOf(TPositionDataClass* position);
    double toBase(TPositionDataClass* position, double amount, bool* rateMissing = nullptr);
    bool marginMethodMode();
    struct TItemFigures {
        bool active = false, live = false;
        int productType = 0;
        bool sizeRead = false, rateRead = false, missingRead = false;
        double contractSize = 1, rate = 1;
        bool converted = true, priceMissing = false;
    };
    struct TFigureScope {
        quint64 pass = 0;
        std::unordered_map<const TPriceClass*, TItemFigures> items;
        const TPriceClass* lastPrice = nullptr;
        TItemFigures* last = nullptr;
        int marginMode = -1;
        void reset(quint64 number);
    };
    TItemFigures* figuresOf(TPositionDataClass* position);
    TFigureScope m_ownFigures;
    TFigureScope* m_figures = nullptr;
    quint64 m_calcs = 0;

    // The combined row of the position CalcPortfolio values now, found through its hint,
    // for the P&L price of that symbol.
    struct TCurrentCombined {
        const TPortfolioClass* portfolio = nullptr;
        const QString* symbol = nullptr;
        TPositionDataClass* row = nullptr;
    } m_current;
    TPositionDataClass* combinedOf(TPortfolioClass* portfolio, const QString& symbol) const;

    // The accounts calculated since the last list totals, for the pass log, in the order
    // they came; an account's P&L notes the round of totals it was listed in.
    QStringList m_passAccounts;
    quint64 m_totalsRound = 1;
};

// The P&L engine: BOD positions valued at the P&L price, today's trades replayed in time
// order against a running average cost, with a long and a short ledger beside the net one
// where the position-margin method holds the two sides apart.
class TPLFilterRule : public TfilterRule {
public:
    TPLFilterRule() = default;

    static TPLFilterRule* GetInstance();
    static void SetInstance(TPLFilterRule* engine);

    double GetPLPrice(TPortfolioClass* portfolio, const QString& symbol);
    // The P&L price of a symbol from its combined row (0 without one).
    double PLPriceOf(TPositionDataClass* combined, const QString& symbol);
    static double MedianOfThree(double a, double b, double c);
    static bool IsMarketOpen(const QString& exchange, const QString& symbol);

    double CalcInitPL(TPortfolioClass* portfolio, TPositionDataClass* position,
                      TPLPositionData* row) override;
    double CalcExecPL(TPortfolioClass* portfolio, TPositionDataClass* position) override;
    double CalcRealPL(TPortfolioClass* portfolio, TPositionDataClass* position) override;
    void CalcTradeRows(TPortfolioClass* portfolio, TPLPortfolio* plPortfolio) override;
    double CalcUnRealPL(TPLPositionData* row) override;
    double SumInitPL(TPLPortfolio* pl) override;
    double SumExecPL(TPLPortfolio* pl) override;
    double SumRealPL(TPLPortfolio* pl) override;
    double SumUnRealPL(TPLPortfolio* pl) override;
    double SumBuyAmount(TPortfolioClass* portfolio) override;
    double SumSellAmount(TPortfolioClass* portfolio) override;
    double SumMarketValue(TPortfolioClass* portfolio) override;
    double SumListInitPL(TPLPortfolioList* list) override;
    double SumListExecPL(TPLPortfolioList* list) override;
    double SumListRealPL(TPLPortfolioList* list) override;
    double SumListUnRealPL(TPLPortfolioList* list) override;
    double SumListBuyAmount(TPLPortfolioList* list) override;
    double SumListSellAmount(TPLPortfolioList* list) override;
    double SumListMarketValue(TPLPortfolioList* list) override;
    TPLTotals SumListTotals(TPLPortfolioList* list) override;
    TPLTotals CalcAllTotalValues(TPLPortfolio* pl, TPortfolioClass* portfolio) override;

    bool UseOptionSidePrice = false;
    bool UseMedianPrice = false;
    double LastAvgCost = 0;
    // Whether the list totals log each pass (the main engine's pass log).
    bool LogPasses = false;
    int PassCount() const { return m_passes; }

protected:
    friend class TfilterRule;
    void logPass();
    int m_passes = 0;
};

// The day-trade engine: BOD positions valued against the previous close, so the figures
// describe today alone ("DayInitPLUsePClose" N: against the average price or close).
class TDayTradePLFilterRule : public TPLFilterRule {
public:
    TDayTradePLFilterRule();

    static TDayTradePLFilterRule* GetInstance();
    static void SetInstance(TDayTradePLFilterRule* engine);

    double CalcInitPL(TPortfolioClass* portfolio, TPositionDataClass* position,
                      TPLPositionData* row) override;

    bool UsePrevCloseBase = true;
};

// False for an empty trading status and for the halted states "10" and "12".
bool IsActiveTradingStatus(const QString& status);
