#pragma once

#include "PortfolioList.h"

#include <QHash>

class TAttrObject;
class TRiskManRecord;
class TsubItem;

// What the portfolio lists of the internet and AE clients share: BOD rows, unavailable stock
// and loan contracts come from the order server's custom queries, one reply row at a time
// with a last-row flag. Making a list takes over the three reply events of the order-server
// client, so the last list made receives them.
class TOrderServerPortfolioList : public TPortfolioList {
public:
    TOrderServerPortfolioList();

    void LoadUnavailableStock(const QString& account) override;
    void LoadLoanContracts(const QString& account) override;
    // Only a list of exactly one id adds a portfolio; longer lists change nothing.
    void AddPortfolios(const QStringList& accounts) override;
    // An account that has a portfolio keeps it; its BOD rows are asked for again.
    TPortfolioClass* AddPortfolio(const QString& account) override;

    virtual void ReloadAccountBOD(const QString& account) = 0;
    virtual void OnBODPositionRow(const TAttrObject* row, bool last) = 0;
    void OnUnavailableStockRow(const TAttrObject* row, bool last);
    void OnLoanContractRow(const TAttrObject* row, bool last);

protected:
    std::unique_ptr<TPortfolioClass> createPortfolio() override;
    TPortfolioClass* newPortfolio(const QString& account);
    // Files one BOD row in the portfolio; true when the symbol had no BOD row before.
    bool applyBODRow(TPortfolioClass* portfolio, const TAttrObject* row, bool ownEntry);
    static QString loginUser();
};

// The internet client's portfolio list: its own account, or a master user's sub-accounts,
// and the closing-date notice for held symbols that reach their closing date.
class TiPortfolioList : public TOrderServerPortfolioList {
public:
    TiPortfolioList();
    ~TiPortfolioList() override;

    void LoadUserBODPositions(const QString&) override {}
    void Refresh() override;
    void OnMasterSubAccountLoaded(void* sender, void* data) override;

    void ReloadAccountBOD(const QString& account) override;
    void OnBODPositionRow(const TAttrObject* row, bool last) override;

    void OnClosingDateAttribute(const TRiskManRecord* record);
    void OnSymbolStatic(void* item);
    void CheckClosingDate(const QString& symbol);
    void ShowClosingDates();

    // Opens the view registered as "Closing Date" with its parameter; bound by the main
    // window, which owns the views.
    static inline std::function<void(const QString& parameter)> OpenClosingDateView;

    bool ClosingDateCheck = true;
    bool BODReplyComplete = false;
    QHash<QString, QString> ClosingDatePending;  // symbol -> its BOD row's symbol
    QStringList ClosingDateHits;                 // "symbol=symbol,attribute 29"

private:
    void sendBOD(const QString& account);
    TNotifyHandle m_riskHandle;
};
