#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"
#include "PositionDataClass.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <new>

#include <unordered_map>
#include <vector>

class TPortfolioClass;
class TPriceClass;
class TPortfolioList;
class TPositionDataClass;
struct TPLKeptFigures;
class TDayTradePLFilterRule;

#define CID_PNLPORTFOLIOUPDATE "CID_PNLPORTFOLIOUPDATE"

// What a pass writes on every P&L row that only moves with the prices, apart from the row: the
// slots lie end to end in the order the rows are made, two rows a cache line, so a pass that
// re-prices the rows writes half as many lines and leaves the rows themselves untouched.
struct TPLRowFigures {
    double InitPL = 0, UnRealPL = 0, LongInitPL = 0, ShortInitPL = 0;
};

// The P&L row of one symbol, in the base currency. The rows come from a pool of slots laid
// end to end in the order they are made, so that a pass, which visits them in that order,
// reads them as one stream instead of waiting for each one on its own.
class alignas(64) TPLPositionData {
    // Taken from its own pool when the row is made, given back when it goes.
    TPLRowFigures* const m_figures;

public:
    TPLPositionData();
    ~TPLPositionData();
    // A copy would share the figures of its original.
    TPLPositionData(const TPLPositionData&) = delete;
    TPLPositionData& operator=(const TPLPositionData&) = delete;
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t) { return operator new(size); }
    static void operator delete(void* p, std::size_t size) noexcept;
    static void operator delete(void* p, std::size_t size, std::align_val_t) noexcept {
        operator delete(p, size);
    }
    TPLRowFigures& Figures() const { return *m_figures; }
    // The figures that move with the prices are the row's figures slot, read and written by
    // their names as the row's own.
    double& InitPL = m_figures->InitPL;
    double& UnRealPL = m_figures->UnRealPL;
    double& LongInitPL = m_figures->LongInitPL;
    double& ShortInitPL = m_figures->ShortInitPL;
    double ExecPL = 0, RealPL = 0;
    bool MarginSplit = false;
    QString Symbol;
    double LongExecPL = 0, LongUnRealPL = 0, LongRealPL = 0;
    double ShortExecPL = 0, ShortUnRealPL = 0, ShortRealPL = 0;
    // The engine's own bookkeeping: the index of the row's key among the portfolio's replay
    // keys when last looked up (checked before use), and the calculation that last found
    // the row's position in the BOD or today's list.
    int KeyHint = -1;
    quint64 Seen = 0;
    // The calculation in which an accepted position of the symbol took the row: a refused
    // position of the same symbol under another key (a cash row "<code>=") leaves it alone.
    quint64 Claimed = 0;
};

// Where an engine found a position's P&L row and combined row the last time (indices,
// checked against the key before use), by the position's index in its list.
struct TPLRowHints {
    int row = -1, combined = -1;
};

// What the BOD value of a row takes: the P&L price, what is read of the price item, and the
// row's own figures. `prevClose` is the item's previous close where it is known and set (0:
// read from the row when needed); the row itself is read for nothing else, and may be left
// out where prevClose is set and the short price is not needed (no split ledgers).
struct TInitInputs {
    TPositionDataClass* position = nullptr;
    double plPrice = 0, contractSize = 1, rate = 1;
    int productType = 0;
    double qty = 0, shortQty = 0, avgPrice = 0, sPrice = 0;
    double prevClose = 0;
    // Whether the row holds the long and short sides apart (the row's MarginSplit).
    bool marginSplit = false;
    // The previous close, and a price or the previous close where the price is unset.
    double Close() const { return IsUnsetPrice(prevClose) ? position->GetPrevClose() : prevClose; }
    double OrClose(double price) const { return IsUnsetPrice(price) ? Close() : price; }
};

// One BOD row of an account as the last full calculation left it, for the passes that only
// re-price it: where its P&L row's figures go, what it read of the price item (checked
// against the item's figures each pass through `figures`, which the engines share; the
// product type, contract size and rate are read there, as they are those of the kept version)
// and of the row. Four rows take three cache lines; the rest a pass reads only now and then
// lies apart.
struct TPLKeptRow {
    TPLRowFigures* out = nullptr;
    TPLKeptFigures* figures = nullptr;
    double qty = 0, shortQty = 0, avgPrice = 0;
    quint32 version = 0;
    bool hasCombined = false;
    // The row's MarginSplit: only a full calculation sets it, and it keeps the rows again.
    bool marginSplit = false;
    // What AcceptPLPosition said of the row: it reads the row's symbol and the rule's
    // settings, which the kept figures are checked against.
    bool accepted = false;
};
// What a kept row reads only where its item's prices or its split ledgers ask for the rows.
struct TPLKeptSource {
    TPositionDataClass* bod = nullptr;
    TPositionDataClass* combined = nullptr;
    TPLPositionData* row = nullptr;
    double sPrice = 0;
};

// One combined row that counts for the account's market value, with its quantity (its factor
// into the base currency is the kept version's, read from the item's figures).
struct TPLKeptAmount {
    TPositionDataClass* position = nullptr;
    TPLKeptFigures* figures = nullptr;
    quint32 version = 0;
    double qty = 0;
};

// What a full calculation of an account without a trade today kept, so that a pass in which
// only prices moved re-prices the kept rows instead of finding and accepting every row again.
// It holds while the portfolio's records (its record stamp and its three lists; a row edited
// in place is announced with SetDirty), the P&L rows, the rule's settings and the figures of
// every kept row's price item (trading status, contract size, product type, rate, price
// readiness) are those of that calculation.
struct TPLKept {
    bool valid = false;
    const TPortfolioClass* portfolio = nullptr;
    quint64 records = 0, bodList = 0, todayList = 0, combinedList = 0, rowList = 0;
    bool checkStatus = true;
    QSet<QString> excluded;
    bool rateMissing = false;
    // The kept rows are the P&L rows, in their order.
    bool inRowOrder = false;
    // The account's kept rows (with their sources, by the same index) and amounts: slices of
    // its engine's kept arrays, with the room each slice has there.
    quint32 rowAt = 0, rowCount = 0, rowRoom = 0;
    quint32 amountAt = 0, amountCount = 0, amountRoom = 0;
    // The buy and sell amounts do not move with the prices.
    double buyAmount = 0, sellAmount = 0;
    // Which keeping this is (every keeping of every engine its own number), so that what is
    // made of it elsewhere knows whether it still stands on it.
    quint64 generation = 0;
};

// One BOD row that both engines keep for an account, as both engines value it in one loop:
// each engine's figures slot side by side, the inputs of the common row and the quantity its
// combined row counts for in the account's market value. Four rows take three cache lines;
// the rest, read only for the rows that are not common or not yet checked in a pass, lies
// apart in the row's source.
struct TPLJointRow {
    TPLRowFigures* mainOut = nullptr;
    TPLRowFigures* dayOut = nullptr;
    double qty = 0, avgPrice = 0, amountQty = 0;
    // The row's price item among the kept figures' pass table.
    quint32 item = 0;
    // The version of the item's figures the row was kept under where it is the common row,
    // valued by plain arithmetic while its item's last price and previous close are known:
    // accepted, priced at its item's last price by both engines, no split ledger and no short
    // start, its average set. 0 for any other row (a version is never 0).
    quint32 plainVersion = 0;
};
struct TPLJointSource {
    TPositionDataClass* bod = nullptr;
    TPositionDataClass* combined = nullptr;
    TPLPositionData* mainRow = nullptr;
    TPLPositionData* dayRow = nullptr;
    TPLKeptFigures* figures = nullptr;
    double shortQty = 0, sPrice = 0;
    quint32 version = 0;
    bool hasCombined = false;
    bool mainSplit = false, daySplit = false;
    bool accepted = false;
};

// The account's rows both engines keep, made of the two engines' kept rows of the keepings
// named; it holds while both of those keepings hold. `usable` false: the two keepings differ
// (other rules, other rows), and each engine re-prices its own.
struct TPLJointKept {
    quint64 mainGeneration = 0, dayGeneration = 0;
    bool usable = false;
    // The engines' choice of P&L prices the rows were classed under.
    int pricing = 0;
    // The account's amounts are its rows' combined rows, in the rows' order: the market
    // value is summed in the rows' loop.
    bool amountsInRows = false;
    quint32 at = 0, count = 0, room = 0;
};

// The kept rows, sources and amounts of every account of an engine, each account's one after
// the other in the order they were kept, which is the order the passes visit them: a pass
// reads them as one stream instead of as one block on the heap per account. A slice that
// grows moves to the end; once the left-over room is most of the arrays they are laid out
// again in the order of the engine's accounts.
struct TPLKeptStore {
    std::vector<TPLKeptRow> rows;
    std::vector<TPLKeptSource> sources;
    std::vector<TPLKeptAmount> amounts;
    size_t spareRows = 0, spareAmounts = 0;
};

// The P&L of one account. RateMissing: some amount of the totals had no rate to the base
// currency and is counted as it stands, which the views show.
class TPLPortfolio {
public:
    // From a pool of their own, laid end to end in the order they are made: a pass visits the
    // accounts in that order, both engines' of one account together.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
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
    TPLKept Kept;
    // The main engine's: the rows it values together with the day-trade engine's.
    TPLJointKept Joint;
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
    virtual double CalcInitPL(TPortfolioClass*, TPositionDataClass*, TPLPositionData*) { return 0; }
    // The BOD value of the position (and of its sides on the row's figures) from the given
    // inputs.
    virtual double InitPLOf(TPLRowFigures*, const TInitInputs&) { return 0; }
    virtual double CalcRealPL(TPortfolioClass*, TPositionDataClass*) { return 0; }
    virtual void CalcTradeRows(TPortfolioClass*, TPLPortfolio*) {}
    virtual double CalcUnRealPL(TPLPositionData*) { return 0; }
    virtual double SumBuyAmount(TPortfolioClass*) { return 0; }
    virtual TPLTotals SumListTotals(TPLPortfolioList*) { return {}; }
    virtual TPLTotals CalcAllTotalValues(TPLPortfolio*, TPortfolioClass*) { return {}; }

    void OnPortfolioListChange(TObjectRef event);
    void FirePortfolioUpdate(TPortfolioClass* portfolio) { FirePortfolioUpdateOf(portfolio); }
    // The same, with the portfolio as the event the list fired (a reference to a
    // TPortfolioClass), made once for both engines.
    void FirePortfolioUpdateOf(const TObjectRef& portfolio);
    TNotifyHandle RegisterPortfolioUpdateCallback(TChangeNotifyEvent callback, TObjectRef key);

    QSet<QString> ExcludedSymbols;
    TPLPortfolioList PLPortfolioList;
    bool CheckSymbolStatus = true;

    // What a calculation reads of a price item.
    struct TItemFigures {
        bool active = false, live = false;
        int productType = 0;
        bool sizeRead = false, rateRead = false, missingRead = false;
        double contractSize = 1, rate = 1;
        bool converted = true, priceMissing = false;
        bool operator==(const TItemFigures&) const = default;
    };
    // Every figure of the position's price item, read now.
    static TItemFigures ReadItemFigures(TPositionDataClass* position);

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
    int productTypeOf(TPositionDataClass* position);
    static void readPresence(TItemFigures& f, TPositionDataClass* position);
    static void readSize(TItemFigures& f, TPositionDataClass* position);
    static void readRate(TItemFigures& f, TPositionDataClass* position);
    static void readMissing(TItemFigures& f, TPositionDataClass* position);
    struct TFigureScope {
        quint64 pass = 0;
        std::unordered_map<const TPriceClass*, TItemFigures> items;
        const TPriceClass* lastPrice = nullptr;
        TItemFigures* last = nullptr;
        int marginMode = -1;
        void reset(quint64 number);
        // Read once a scope.
        bool marginMethodMode() { return marginMode < 0 ? readMarginMode() : marginMode == 1; }
        bool readMarginMode();
    };
    TItemFigures* figuresOf(TPositionDataClass* position);
    // The account's P&L, looked for first after the one found last. The passes visit the
    // accounts in the order they came, which is this list's order, and the account's text is
    // the one its entry was added under: the next one is known by the shared text alone.
    TPLPortfolio* plPortfolioOf(const QString& account) {
        const auto& list = PLPortfolioList.Portfolios;
        const int next = m_plHint + 1;
        if (next >= 0 && next < list.Count()) {
            const QString& key = list.KeyAt(next);
            if (key.data_ptr().data() == account.data_ptr().data() &&
                key.size() == account.size()) {
                m_plHint = next;
                return list.At(next);
            }
        }
        return plPortfolioSought(account);
    }
    TPLPortfolio* plPortfolioSought(const QString& account);
    int m_plHint = -1;
    // The channel of the accounts' updates, found at its first firing.
    Channel* m_updateChannel = nullptr;
    // The scope of figures for a calculation in the given pass (0: outside a pass).
    // Every engine's during a pass (the pass's own number), else this engine's, made anew.
    TFigureScope& scopeFor(quint64 pass) {
        if (!pass || s_passFigures.pass != pass)
            (pass ? s_passFigures : m_ownFigures).reset(pass);
        return pass ? s_passFigures : m_ownFigures;
    }
    static TFigureScope s_passFigures;
    TFigureScope m_ownFigures;
    TFigureScope* m_figures = nullptr;
    // Sets the figures of a calculation while it runs.
    struct TUseFigures {
        TfilterRule* rule;
        TUseFigures(TfilterRule* r, TFigureScope* f) : rule(r) { rule->m_figures = f; }
        ~TUseFigures() {
            rule->m_figures = nullptr;
            rule->m_current = {};
        }
    };
    // What a full calculation in a pass may keep for the passes after it (nothing here).
    virtual void keepForRepricing(TPortfolioClass*, TPLPortfolio* pl, quint64) { pl->Kept = {}; }
    // The account's buy, sell and market amounts (shared with the other engine of the pass
    // where the rules agree).
    void accountAmounts(TPortfolioClass* portfolio, TPLTotals& totals);
    // Stores the account's totals and lists it for the pass log.
    void storeTotals(TPLPortfolio* pl, const TPLTotals& totals);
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
    // they came (an account's P&L stays in the list once made); an account's P&L notes the
    // round of totals it was listed in.
    std::vector<const TPLPortfolio*> m_passAccounts;
    quint64 m_totalsRound = 1;
};

// Every re-pricing of an account ends here, both engines' totals of it.
inline void TfilterRule::storeTotals(TPLPortfolio* pl, const TPLTotals& totals) {
    pl->TotalInitPL = totals.initPL;
    pl->TotalExecPL = totals.execPL;
    pl->TotalRealPL = totals.realPL;
    pl->TotalUnRealPL = totals.unRealPL;
    pl->BuyAmount = totals.buyAmount;
    pl->SellAmount = totals.sellAmount;
    pl->MarketValue = totals.marketValue;
    pl->RateMissing = totals.rateMissing;
    if (pl->ListedIn != m_totalsRound) {
        pl->ListedIn = m_totalsRound;
        m_passAccounts.push_back(pl);
    }
}

// The P&L engine: BOD positions valued at the P&L price, today's trades replayed in time
// order against a running average cost, with a long and a short ledger beside the net one
// where the position-margin method holds the two sides apart.
class TPLFilterRule : public TfilterRule {
public:
    TPLFilterRule() = default;

    static TPLFilterRule* GetInstance();
    static void SetInstance(TPLFilterRule* engine);

    double GetPLPrice(TPortfolioClass* portfolio, const QString& symbol);
    // The market price the views show a holding at: its P&L price, or nothing for a symbol
    // the status rule values at nothing (trading status 10 or 12 while
    // DisableMktValBySymStatus is not N). One figure for P & L Cost and Trade Statistics.
    double MarketPriceOf(TPortfolioClass* portfolio, const QString& symbol);
    // The P&L price of a symbol from its combined row (0 without one).
    double PLPriceOf(TPositionDataClass* combined, const QString& symbol);
    // Whether the P&L price of a product type is its nominal price (no side or median price).
    bool PricesAtNominal(int productType) const {
        if (UseOptionSidePrice)
            return productType != 3;
        return !(UseMedianPrice && (productType == 2 || productType == 3));
    }
    static double MedianOfThree(double a, double b, double c);
    static bool IsMarketOpen(const QString& exchange, const QString& symbol);

    void CalcPortfolio(TPortfolioClass* portfolio) override;
    double CalcInitPL(TPortfolioClass* portfolio, TPositionDataClass* position,
                      TPLPositionData* row) override;
    double InitPLOf(TPLRowFigures* sides, const TInitInputs& in) override;
    double CalcRealPL(TPortfolioClass* portfolio, TPositionDataClass* position) override;
    void CalcTradeRows(TPortfolioClass* portfolio, TPLPortfolio* plPortfolio) override;
    // Final: the re-pricing of kept rows works the same sums out without reading the row back.
    double CalcUnRealPL(TPLPositionData* row) final;
    double SumBuyAmount(TPortfolioClass* portfolio) override;
    TPLTotals SumListTotals(TPLPortfolioList* list) override;
    TPLTotals CalcAllTotalValues(TPLPortfolio* pl, TPortfolioClass* portfolio) override;

    // Follows the list's portfolios together with the day-trade engine (none: alone): one call
    // an account values both, and where both keep the account's rows they are valued in one
    // loop; then each engine sends its update.
    TNotifyHandle FollowPortfolios(TPortfolioList* list, TDayTradePLFilterRule* day);
    void OnPortfolioChangeWith(const TObjectRef& event, TDayTradePLFilterRule* day, bool joint);

    bool UseOptionSidePrice = false;
    bool UseMedianPrice = false;
    double LastAvgCost = 0;
    // Whether the list totals log each pass (the main engine's pass log).
    bool LogPasses = false;

protected:
    friend class TfilterRule;
    void logPass();
    void keepForRepricing(TPortfolioClass* portfolio, TPLPortfolio* pl, quint64 calc) override;
    // The row's figures come as arguments (what was just written, or the row's own), in
    // registers: a row just written is not read back, as a load of it would wait for the
    // stores before it to reach memory. Only the side figures of a split row are read.
    void addRowTotals(TPLTotals& totals, TPLPortfolio* pl, TPLPositionData* row, double init,
                      double exec, double real, double unreal, bool split, bool marginMode);
    // Puts the rows and amounts just kept for the account into the kept arrays.
    void storeKept(TPLKept& kept);
    void compactKept();
    TPLKeptStore m_kept;
    // What keepForRepricing gathers before it is stored.
    std::vector<TPLKeptRow> m_newRows;
    std::vector<TPLKeptSource> m_newSources;
    std::vector<TPLKeptAmount> m_newAmounts;
    // Values the account's kept rows with the valuation of Engine (TfilterRule: the virtual
    // one) and adds them to the totals; false when a row's item figures no longer hold.
    template <class Engine>
    bool repriceRows(const TPLKept& kept, TPLPortfolio* pl, quint64 pass, bool marginMode,
                     TPLTotals& totals);
    // Re-prices the kept rows of an account in a pass; false when they no longer hold.
    bool repriceKept(TPortfolioClass* portfolio, quint64 pass);
    // The account's market value from its kept amounts, with its buy and sell amounts; false
    // when an amount's item figures no longer hold.
    bool keptAmounts(const TPLKept& kept, quint64 pass, TPLTotals& totals);
    // Whether every kept amount's item figures still hold (the amounts themselves taken from
    // the engine before this one in the pass).
    bool keptAmountsHold(const TPLKept& kept, quint64 pass);
    // Whether the kept figures of the account hold against the portfolio and the rules
    // (asked of every account a pass: defined where the passes are).
    inline bool keptStands(const TPLKept& kept, const TPLPortfolio* pl,
                           const TPortfolioClass* portfolio) const;
    // Re-prices the account's rows both engines keep, for both; false when they no longer
    // hold or the two engines keep them apart (each engine then calculates its own).
    bool repriceBoth(TPortfolioClass* portfolio, TDayTradePLFilterRule* day, quint64 pass);
    bool makeJoint(TPLPortfolio* pl, TPLPortfolio* dayPl, TDayTradePLFilterRule* day);
    // What one joint row gives its account: both engines' figures (written on the rows),
    // the split rows whose side figures count, and its market value.
    struct TJointValue {
        bool held = false;
        double init = 0, unreal = 0, dayInit = 0, dayUnreal = 0, marketValue = 0;
        const TPLPositionData* split = nullptr;
        const TPLPositionData* daySplit = nullptr;
    };
    // Values one joint row as each engine's own re-pricing values it, for the rows the plain
    // arithmetic leaves; not held when its item's figures no longer hold. Out of the loop's
    // way, so that the loop keeps its sums in registers.
    [[gnu::noinline, gnu::cold]] TJointValue valueJointRow(const TPLJointRow& r,
                                                           const TPLJointSource& s,
                                                           TDayTradePLFilterRule* day,
                                                           quint64 pass, bool amounts);
    void compactJoint();
    std::vector<TPLJointRow> m_jointRows;
    std::vector<TPLJointSource> m_jointSources;
    size_t m_jointSpare = 0;
    int m_passes = 0;
};

// The day-trade engine: BOD positions valued against the previous close, so the figures
// describe today alone ("DayInitPLUsePClose" N: against the average price or close).
class TDayTradePLFilterRule : public TPLFilterRule {
public:
    TDayTradePLFilterRule();

    static TDayTradePLFilterRule* GetInstance();
    static void SetInstance(TDayTradePLFilterRule* engine);

    double InitPLOf(TPLRowFigures* sides, const TInitInputs& in) override;

    bool UsePrevCloseBase = true;
};

// False for an empty trading status and for the halted states "10" and "12".
bool IsActiveTradingStatus(const QString& status);
