#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

#include "ChangeNotifier.h"

class TCTFDataModel;
class TDayTradePLFilterRule;
class TForwardPositionModel;
class TPosCallPortfolio;
class TRiskManModel;
class TZUBPTAModel;
class TExternalPortfolioList;
class TMarginActionControl;
class TPLFilterRule;
class TPortfolioList;
class TPosMarginMethodMaster;
class TZUBOrderList;

// The model set of a connection mode: every model, list and controller of the mode, made
// once at start-up in a fixed order and installed with its class's SetInstance, so that
// views find them through their accessors. The table of each mode names its rows in that
// order; a row is made by a maker bound to its role. The model rows are bound here; rows
// made of the layers above the models (the order action service, the alerter, the main
// window's own steps) are bound by the main window before Build. A row without a maker is
// not part of the program yet: Build logs it and lists it in Pending().
//
// Nothing of the set is freed before the program ends, except what holds on to the main
// window's subscription managers (see the destructor).
class TKx2ModelSet {
public:
    enum Mode { DBMode = 0, IMode = 1, AEMode = 2 };

    // The roles, one per step of the set-up.
    enum Role {
        ConnectPriceSockets = 1,  // AE-Mode: the price and depth sockets connect now
        TradeWarnTable,
        AccountModel,
        RiskAttributeModel,
        ProductMaster,
        PositionMarginMethod,
        OrderList,
        PostTradeAllocation,
        Fees,
        PortfolioList,
        PortfolioReplay,
        AEPositionCallAndTurnover,
        OrderActionService,
        MarginSimulation,
        ExternalPortfolios,
        ForwardPositions,
        Alerts,
        Approvals,
        StoredOrders,
        DBPositionCallAndTurnover,
        AEOthersAndLayout,  // AE-Mode: the window's remaining wiring and the layout timer
        AccountInfoMode,
        MarketStatus,  // market status of every market, from the order server's status item
        Currencies,    // currency rates and the server's currency list
        TickTables,    // tick ladders, with the mode's ladders asked for at once
        PriceAlerts,   // the price alerts and their file
    };

    explicit TKx2ModelSet(int mode);
    // The set goes with the main window, before the subscription managers: the portfolios,
    // engines and price items it made let go of the managers' items first.
    ~TKx2ModelSet();

    // The rows of a mode, in the order they are made.
    static QList<Role> Table(int mode);
    static QString RoleName(Role role);

    int GetMode() const { return m_mode; }
    // Binds (or replaces) the maker of a row.
    void Bind(Role role, std::function<void()> maker);

    // Makes every row of the mode's table in order. Runs once; a second call does nothing.
    void Build();
    bool Built() const { return m_built; }
    // The rows made, and those of the table that had no maker, by name, in table order.
    QStringList Made() const { return m_made; }
    QStringList Pending() const { return m_pending; }

    // --- what the set holds ---
    TZUBOrderList* OrderListObject = nullptr;
    TPortfolioList* PortfolioListObject = nullptr;
    TPLFilterRule* PLEngine = nullptr;
    TDayTradePLFilterRule* DayTradeEngine = nullptr;
    TPosMarginMethodMaster* PosMarginMaster = nullptr;
    TMarginActionControl* MarginControl = nullptr;
    TExternalPortfolioList* ExternalPortfolioListObject = nullptr;
    TRiskManModel* RiskModel = nullptr;  // the internet and AE clients' (the desk's: main window)
    TPosCallPortfolio* PosCallObject = nullptr;
    TCTFDataModel* TurnoverObject = nullptr;
    TForwardPositionModel* ForwardObject = nullptr;
    TZUBPTAModel* AllocationObject = nullptr;
    // The session's entitlements (the session model's by default).
    std::function<bool(const QString& code)> HasEntitlement;

private:
    void bindModels();
    void makeOrderList();
    void bindServerProductMaster();
    void bindExternalPortfolioModel();
    void makeOrderServerOrderList();
    void makeMarketStatus();
    void makeCurrencies();
    void makeTickTables();
    void makePortfolioList();
    TPortfolioList* newPortfolioList() const;
    void startInternetPortfolios(TPortfolioList* list);
    void makeFees();
    void makeSimAccounts();
    void replayIntoPortfolios();
    void makePLEngines();
    void makePositionMarginMaster();
    void makeMarginSimulation();
    void makeServerRiskModel();
    void makePositionCallAndTurnover();
    void makeForwardPositions();
    void makePostTradeAllocation();
    // The portfolio model's listeners on the order list and the engines' on the model.
    std::vector<TNotifyHandle> m_handles;

    int m_mode;
    bool m_built = false;
    std::map<Role, std::function<void()>> m_makers;
    QStringList m_made, m_pending;
};
