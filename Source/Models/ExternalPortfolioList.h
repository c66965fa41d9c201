#pragma once

#include "PortfolioList.h"

class TAttrObject;

#define CID_EXTERNALPORTFOLIOUPDATE "CID_EXTERNALPORTFOLIOUPDATE"

// Positions an account holds outside the broker, one portfolio per account in the form of
// the broker's own, for the external-portfolio and risk views. This list keeps them and
// announces them on its own channel; it runs no refresh passes and loads nothing, so in
// DB-Mode its portfolios stay empty. The order-server variant loads, saves and removes them.
class TExternalPortfolioList : public TPortfolioList {
public:
    TExternalPortfolioList();

    // Made on first use when none was installed.
    static TExternalPortfolioList* GetInstance();
    // Installs a list (not owned; nullptr goes back to the one made on first use).
    static void SetInstance(TExternalPortfolioList* list);

    TPortfolioClass* GetPortfolio(const QString& account) const override;
    int GetCount() const override;
    TPortfolioClass* GetPortfolioAt(int index) const override;
    // (Re)creates the account's portfolio, announces it empty and starts its load.
    TPortfolioClass* AddPortfolio(const QString& account) override;
    void LoadUnavailableStock(const QString&) override {}
    void LoadLoanContracts(const QString&) override {}
    void LoadUserBODPositions(const QString&) override {}
    void LoadAllBODPositions(int) override {}
    void Refresh() override {}

    virtual void LoadExternalPositions(const QString& account) { Q_UNUSED(account); }
    virtual void SaveExternalPosition(const QString& account, const QString& symbol, double qty,
                                      double price);
    virtual void RemoveExternalPosition(const QString& account, const QString& symbol);

    TNotifyHandle RegisterExternalPortfolioCallback(TChangeNotifyEvent callback, TObjectRef key);
    void FireExternalPortfolioUpdate(TPortfolioClass* portfolio);

    TKeyedList<TPortfolioClass> ExternalPortfolios;
};

// The external portfolios of i-Mode and AE-Mode, kept by the order server.
class TiExternalPortfolioList : public TExternalPortfolioList {
public:
    TiExternalPortfolioList();
    ~TiExternalPortfolioList() override;

    void LoadExternalPositions(const QString& account) override;
    void SaveExternalPosition(const QString& account, const QString& symbol, double qty,
                              double price) override;
    void RemoveExternalPosition(const QString& account, const QString& symbol) override;
    void OnExternalPositionRow(const TAttrObject* row, bool last);
};
