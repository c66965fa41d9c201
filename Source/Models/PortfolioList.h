#pragma once

#include "ChangeNotifier.h"
#include "PortfolioClass.h"

#include <QSet>
#include <QStringList>

#include <memory>

namespace rt {
class ClockTimer;
}

#define CID_PORTFOLIOCHANGEBEGIN "CID_PORTFOLIOCHANGEBEGIN"
#define CID_PORTFOLIOCHANGE "CID_PORTFOLIOCHANGE"
#define CID_PORTFOLIOCHANGEEND "CID_PORTFOLIOCHANGEEND"
#define CID_PORTFOLIORESET "CID_PORTFOLIORESET"
#define CID_BODPORTFOLIOCHANGE "CID_BODPORTFOLIOCHANGE"
#define CID_LOANCONTRACTCHANGE "CID_LOANCONTRACTCHANGE"
#define CID_UNAVAILABLESTOCKCHANGE "CID_UNAVAILABLESTOCKCHANGE"

// The process-wide portfolio model: one account portfolio per account, fed with every
// order, exchange order and trade of the order list, reported to the views in refresh
// passes (begin, one CID_PORTFOLIOCHANGE per dirty portfolio, end). In current-account-only
// mode records of accounts nobody looks at are parked and replayed on selection. The mode
// subclasses load BOD rows, unavailable stock and loan contracts.
class TPortfolioList : public TChangeNotifier {
public:
    TPortfolioList();
    ~TPortfolioList() override;

    static TPortfolioList* GetInstance();
    // Installs the model (not owned; nullptr withdraws it).
    static void SetInstance(TPortfolioList* list);

    virtual void LoadUnavailableStock(const QString& account) = 0;
    virtual void SubscribeAccountPrices(const QString& account, bool flag);
    virtual void LoadLoanContracts(const QString& account) = 0;
    virtual void ResetBODQty();
    virtual void ResetData();
    virtual TPortfolioClass* GetPortfolio(const QString& account) const;
    virtual int GetCount() const;
    virtual TPortfolioClass* GetPortfolioAt(int index) const;
    virtual void OnTrade(TObjectRef event);
    virtual void AddTrade(TzubTrade* trade);
    virtual void OnOrder(TObjectRef event);
    virtual void AddOrder(TzubOrder* order);
    virtual void OnExchOrder(TObjectRef event);
    virtual void AddExchOrder(TexchOrder* exchOrder);
    virtual void AddPortfolios(const QStringList& accounts);
    virtual void LoadAllBODPositions(int number) { Q_UNUSED(number); }
    virtual TPortfolioClass* AddPortfolio(const QString& account);
    virtual void LoadUserBODPositions(const QString& user) = 0;
    virtual void LoadForAllAccounts(void* argument) { Q_UNUSED(argument); }
    virtual void LoadUsersBODPositions() {}
    virtual void Refresh() = 0;
    virtual void OnMasterSubAccountLoaded(void* sender, void* data) {
        Q_UNUSED(sender);
        Q_UNUSED(data);
    }

    void SetRefreshInterval(int milliseconds);
    int RefreshInterval() const;
    bool RefreshTimerActive() const;
    void RefreshNow() { OnRefreshTimer(); }
    void OnRefreshTimer();
    void OnPortfolioChanged(TPortfolioClass* portfolio);
    TKeyedList<TLoanContractData>* GetLoanContractList(const QString& account);
    TPositionListClass* GetUnavailableStockList(const QString& account);
    bool RequestSubAccountCalc(bool on);
    bool IsMasterAccount(const QString& account) const;
    bool IsSubAccountOf(const QString& account, const QString& master, bool includeSelected) const;
    void BeginCalcAllAccounts(bool subscribePrices);
    void EndCalcAllAccounts();
    void ReplayAccount(const QString& account);
    void ReplayOtherAccount(const QString& account);
    // False, and nothing more replayed, when a trade found no portfolio.
    bool ReplayParkedRecords(const QString& account, bool includeSubAccounts,
                             QStringList* symbols = nullptr);
    void OnAccountSelection(TObjectRef event);
    // Records waiting for their account to be selected, all accounts together.
    int ParkedCount() const;

    TNotifyHandle RegisterPortfolioCallback(TChangeNotifyEvent callback, TObjectRef key);
    TNotifyHandle RegisterBODPortfolioCallback(TChangeNotifyEvent callback, TObjectRef key);
    TNotifyHandle RegisterLoanContractCallback(TChangeNotifyEvent callback, TObjectRef key);
    TNotifyHandle RegisterPortfolioChangeEndCallback(TChangeNotifyEvent callback, TObjectRef key);
    TNotifyHandle RegisterPortfolioResetCallback(TChangeNotifyEvent callback, TObjectRef key);
    TNotifyHandle RegisterUnavailableStockCallback(TChangeNotifyEvent callback, TObjectRef key);

    void FireBODPortfolioChange();
    void FireLoanContractChange();
    void FireUnavailableStockChange();
    void FirePortfolioChange(TPortfolioClass* portfolio);
    void FirePortfolioChangeBegin();
    void FirePortfolioChangeEnd();
    void FirePortfolioReset();

    TKeyedList<TPortfolioClass> Portfolios;
    QStringList ExcludedSymbols;
    bool InRefreshPass = false;
    bool ImmediateMode = false;
    bool CopyTrades = false;
    bool CurrentAccountOnly = false;
    bool SavedCurrentAccountOnly = false;
    bool SubAccountCalc = false;
    int SubAccountCalcRequests = 0;
    QString CurrentAccount;
    bool SuppressExchOrderCallbacks = false;
    int CalcAllNesting = 0;
    bool CalcAllPrices = false;

protected:
    // Lists that announce only on channels of their own run no refresh passes.
    void StopRefreshTimer();
    // Whether a record of the account waits instead of reaching its portfolio now.
    bool mustPark(const QString& account) const;
    // Makes the portfolio of an account; the mode lists make their own kind.
    virtual std::unique_ptr<TPortfolioClass> createPortfolio();

private:
    template <class T>
    using TParkedLists = TKeyedList<TKeyedList<T, T*>>;
    template <class T>
    void park(TParkedLists<T>& lists, const QString& account, const QString& number, T* record);
    bool inUse(const QString& account) const;
    TPortfolioClass* portfolioFor(const QString& account);
    void feedExchOrder(TPortfolioClass* portfolio, TexchOrder* exchOrder);
    bool feedTrade(TzubTrade* trade);
    void priceNewSymbol(TPortfolioClass* portfolio, TPositionDataClass* row);

    // The channel a pass fires once an account, found at its first firing.
    Channel* m_changeChannel = nullptr;
    TParkedLists<TzubOrder> m_parkedOrders;
    TParkedLists<TexchOrder> m_parkedExchOrders;
    TParkedLists<TzubTrade> m_parkedTrades;
    std::unique_ptr<rt::ClockTimer> m_timer;
    QSet<QString> m_pricedInCalcAll;
};

// The portfolio list of the modes until their loaders exist: every hook that would load BOD
// rows, unavailable stock or loan contracts does nothing, so the day's records alone give the
// positions and P&L.
class TRecordPortfolioList : public TPortfolioList {
public:
    void LoadUnavailableStock(const QString&) override {}
    void LoadLoanContracts(const QString&) override {}
    void LoadUserBODPositions(const QString&) override {}
    // Nothing is loaded that could be reloaded: the portfolios are only reported again.
    void Refresh() override;

protected:
    std::unique_ptr<TPortfolioClass> createPortfolio() override;
};
