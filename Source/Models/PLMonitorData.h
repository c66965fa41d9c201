#pragma once

#include "ChangeNotifier.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace rt {
class ClockTimer;
}

class TAccountModel;
class TPLFilterRule;
class TPortfolioClass;
class TPortfolioList;
class TPositionDataClass;
class TsubItem;

// The rows of the P&L monitor. Each field carries the column id it is shown under.
struct TAccountSummaryRecord {
    QString AccountID;                                  // 11
    double BuyValue = 0, SellValue = 0, NetValue = 0;   // 12 13 14
    double MarketValue = 0;                             // 15
    double InitPL = 0, ExecPL = 0, RealPL = 0, UnRealPL = 0;  // 16 17 18 19
    // The market value cannot be told (an option of an unknown contract size is held).
    bool NoMarketValue = false;
    QString Key() const { return AccountID; }
    double Number(int id) const;
    double Sum() const;
};

struct TAccountDetailRecord {
    QString Symbol, Name;                                   // 401 402
    double InitialQty = 0, CurrentQty = 0;                  // 403 404
    double PrevClose = 0, MarketPrice = 0;                  // 405 406
    double BuyAmount = 0, SellAmount = 0, NetAmount = 0;    // 407 408 409
    double MarketValue = 0;                                 // 410
    double PositionPL = 0, ExecPL = 0, RealPL = 0, UnRealPL = 0;  // 411-414
    double AvgBuy = 0, AvgSell = 0, AvgNet = 0;             // 415 416 417
    double TotalBuyQty = 0, TotalSellQty = 0, TotalNetQty = 0;  // 418 419 420
    double PendingBuyQty = 0, PendingSellQty = 0;           // 421 422
    double DepositQty = 0, WithdrawQty = 0;                 // 423 424
    bool NoPL = false;
    // A contract whose size is not known yet: its amounts cannot be told and are shown empty.
    bool NoAmount = false;
    // An option whose size is not known: nor is its market value (a future has none to know).
    bool NoMarketValue = false;
    QString Currency;                                       // 425
    QString Key() const { return Symbol; }
    double Number(int id) const;
};

struct TPositionSummaryRecord {
    QString Symbol, Name;  // 21 22
    double Quantity = 0;   // 23
    QString Key() const { return Symbol; }
    double Number(int id) const { return id == 23 ? Quantity : 0; }
};

struct TPositionDetailRecord {
    QString Reference, Symbol, AccountID, AccountName;  // 31 32 33 34
    double Quantity = 0;                                // 35
    QString Key() const { return Reference; }
    double Number(int id) const { return id == 35 ? Quantity : 0; }
};

// One set of rows in display order, found by key.
template <class R>
class TPLRowSet {
public:
    int Count() const { return int(m_rows.size()); }
    R* At(int i) const { return i >= 0 && i < Count() ? m_rows[size_t(i)].get() : nullptr; }
    R* Find(const QString& key) const {
        const int i = m_index.value(key, -1);
        return At(i);
    }
    int IndexOf(const QString& key) const { return m_index.value(key, -1); }
    R* Append(const QString& key) {
        m_rows.push_back(std::make_unique<R>());
        m_index.insert(key, Count() - 1);
        return m_rows.back().get();
    }
    R* InsertTop(const QString& key) {
        m_rows.insert(m_rows.begin(), std::make_unique<R>());
        reindex();
        m_index.insert(key, 0);
        return m_rows.front().get();
    }
    void Remove(const QString& key) {
        const int i = IndexOf(key);
        if (i < 0)
            return;
        m_rows.erase(m_rows.begin() + i);
        reindex();
    }
    void Clear() {
        m_rows.clear();
        m_index.clear();
    }
    // Orders the rows by `less`, then reversed when asked.
    template <class Less>
    void Sort(Less less, bool reverse) {
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [&](const std::unique_ptr<R>& a, const std::unique_ptr<R>& b) {
                             return less(*a, *b);
                         });
        if (reverse)
            std::reverse(m_rows.begin(), m_rows.end());
        reindex();
    }
    void Reverse() {
        std::reverse(m_rows.begin(), m_rows.end());
        reindex();
    }
    void reindex() {
        m_index.clear();
        for (int i = 0; i < Count(); ++i)
            m_index.insert(m_rows[size_t(i)]->Key(), i);
    }

private:
    std::vector<std::unique_ptr<R>> m_rows;
    QHash<QString, int> m_index;
};

// The settings of the monitor, read once when it is built.
struct TPLMonitorSettings {
    int UpdateInterval = 5000;        // PLUpdateInterval: above 0, the batch mode
    bool NetBuyMinusSell = false;     // PLMonNetValueFormula "1"
    bool StatusRule = true;           // DisableMktValBySymStatus not N
    bool Realtime = false;            // PLMonitorRealtimeUpdate Y
    int BatchSize = 1000;
    int BatchInterval = 1000;
    // From the CLIENT APP texts of the keys (a reader that gives "" for an unset key).
    static TPLMonitorSettings Read(const std::function<QString(const QString& key)>& value);
    static TPLMonitorSettings FromProfile();
};

// The four sets of the P&L monitor and how they are kept: batch steps of at most BatchSize
// accounts every BatchInterval ms on the visible tab only, updates per portfolio from the
// P&L engine or the portfolio model's refresh pass, and the totals. Figures come from the
// portfolio rows and the engine; the monitor adds them up, it does not value anything itself.
class TPLMonitorData {
public:
    enum Set { AccountSummary = 0, AccountDetail = 1, PositionSummary = 2, PositionDetail = 3 };
    enum SortState { SortNone = 0, SortAscending = 1, SortDescending = 2 };

    TPLMonitorData(TPortfolioList* portfolios, TPLFilterRule* engine, TAccountModel* accounts,
                   const TPLMonitorSettings& settings);
    ~TPLMonitorData();
    TPLMonitorData(const TPLMonitorData&) = delete;
    TPLMonitorData& operator=(const TPLMonitorData&) = delete;

    // Starts the start timer (the view is built).
    void Start();
    // Whether these are the models the monitor was made with.
    bool Follows(const TPortfolioList* portfolios, const TPLFilterRule* engine,
                 const TAccountModel* accounts) const {
        return portfolios == m_portfolios && engine == m_engine && accounts == m_accounts;
    }
    void OnStartTimer();
    void OnBatchTimer();

    void RefreshAccountSummary(TPortfolioClass* portfolio, bool clear, bool redisplay);
    void RefreshAccountDetail(bool redisplay);
    void RefreshPositionSummary(bool clear, TPortfolioClass* portfolio, bool redisplay);
    void RefreshPositionDetail(bool clear, TPortfolioClass* portfolio, bool redisplay);
    void ResetRows();
    void EnsurePortfolios();
    void SetDetailAccount(const QString& account);
    double PositionMarketValue(TPositionDataClass* position, bool whole) const;
    QString DisplaySymbolName(const QString& symbol) const;

    // The engine's update of one portfolio (quiet: no redisplay) and the live one.
    void OnPLUpdate(TObjectRef event, bool redisplay);
    void OnPortfolioChangeEnd();
    void OnPortfolioReset();
    // Preference DisplayZeroQty changed (the new value given).
    void OnPreferenceChanged(bool displayZero);
    // An "Update" button: the set's batch counter back to 0 and the timer on.
    void RestartBatch(int set);
    // A tab was shown: the timer goes on when that set's batches are not all done.
    void TabShown(int set);
    bool BatchComplete(int set) const;

    // Sorting of a set by a column (the view's header click) and again after data changes.
    void SortBy(int set, int column);
    void Resort(int set);

    // Totals.
    struct TSummaryTotals {
        double buy = 0, sell = 0, net = 0, market = 0, init = 0, exec = 0, real = 0, unreal = 0;
    };
    struct TDetailTotals {
        double buy = 0, sell = 0, market = 0, init = 0, exec = 0, real = 0, unreal = 0;
        double deposit = 0, withdraw = 0;
    };
    TSummaryTotals SummaryTotals() const;
    TDetailTotals DetailTotals() const;

    TPLRowSet<TAccountSummaryRecord> Summary;
    TPLRowSet<TAccountDetailRecord> Detail;
    TPLRowSet<TPositionSummaryRecord> PosSummary;
    TPLRowSet<TPositionDetailRecord> PosDetail;
    QHash<QString, double> QuantityMemory;
    int BatchCounter[4] = {0, 0, 0, 0};
    int SortColumn[4] = {11, 401, 21, 31};
    int SortStateOf[4] = {SortNone, SortNone, SortNone, SortNone};
    // The account summary's first batch has run: the sets the batches build take per-portfolio
    // updates from then on (the chosen account's detail takes them from the start).
    bool Ready = false;
    bool HideZero = false;        // the preference's (DisplayZeroQty off)
    bool DetailHideZero = false;  // the account detail's check box
    QString DetailAccount;
    TPLMonitorSettings Settings;
    // Preference "SymbolNameLanguage" and "Language".
    QString NameLanguage = QStringLiteral("D");
    std::function<int()> Language = [] { return 1; };

    // The view's part: the visible set, refilling a grid (row -1: the whole grid), the
    // totals of a set, and whether the "Update" buttons show.
    std::function<int()> ActiveSet = [] { return 0; };
    std::function<void(int set, int row)> OnRefill;
    std::function<void(int set)> OnTotals;
    std::function<void(bool visible)> OnUpdateButtons;

    rt::ClockTimer& BatchTimer() { return *m_batchTimer; }
    rt::ClockTimer& StartTimer() { return *m_startTimer; }

private:
    void batchStep(int set);
    void fillSummary(TAccountSummaryRecord& row, TPortfolioClass* portfolio, bool withMarket);
    void mergePositionSummary(TPortfolioClass* portfolio);
    void mergePositionDetail(TPortfolioClass* portfolio);
    void allFour(TPortfolioClass* portfolio, bool redisplay);
    void refill(int set, int row = -1) {
        if (OnRefill)
            OnRefill(set, row);
    }
    void totals(int set) {
        if (OnTotals)
            OnTotals(set);
    }
    double net(double buy, double sell) const {
        return Settings.NetBuyMinusSell ? buy - sell : sell - buy;
    }
    int accountCount() const;
    // Whether the models the monitor was made with are still the program's: a monitor that
    // outlives them (its models were replaced and freed) does nothing more, and its timer stops.
    bool live();

    TPortfolioList* m_portfolios;
    TPLFilterRule* m_engine;
    TAccountModel* m_accounts;
    std::unique_ptr<rt::ClockTimer> m_batchTimer, m_startTimer;
    bool m_started = false;
    TNotifyHandle m_changeEnd, m_reset, m_plUpdate;
    bool m_calcAll = false;
    // Within one refresh pass the sets are sorted once, after every account.
    bool m_deferSort = false;
    bool m_sortDue[4] = {false, false, false, false};
};
