/*
 * Builds the start-up models of one client mode, in a fixed order, and takes down the ones it
 * owns. The constructor pairs roles with maker functions in m_makers. Build then walks the mode's
 * role table, runs each maker found and records the rest as pending. Makers usually create a model
 * variant for m_mode, install it as the class-wide instance and load or subscribe it, so later
 * makers reach earlier models through GetInstance or through this set's members. Callback
 * registrations are kept in m_handles, which the destructor drops before it deletes the models
 * those callbacks point to.
 */
#include "Kx2ModelSet.h"
#include "PositionSummaryModel.h"
#include "MktOptionList.h"

#include "AEPortfolioList.h"
#include "CTFDataModel.h"
#include "DatabaseAccess.h"
#include "ForwardPositionModel.h"
#include "PosCallPortfolio.h"
#include "QuxProductMaster.h"
#include "RiskManModel.h"
#include "ZUBPTAModel.h"
#include "AEZubCharge.h"
#include "AccountModel.h"
#include "dbPortfolioList.h"
#include "CurrencyProcessor.h"
#include "ExternalPortfolioList.h"
#include "ExternalPortfolioModel.h"
#include "Kx2ConnectionManager.h"
#include "MarginActionControl.h"
#include "orderITS.h"
#include "comfeeCalculator.h"
#include "dbZubCharge.h"
#include "iPortfolioList.h"
#include "iSimAccountModel.h"
#include "iZUBOrderList.h"
#include "sZUBOrderList.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "PLFilterRule.h"
#include "PortfolioList.h"
#include "PriceClass.h"
#include "PosMarginMethodMaster.h"
#include "RecordServices.h"
#include "UserProfile.h"
#include "MarketStatusControl.h"
#include "TradeWarnTable.h"
#include "MarketInfo.h"
#include "SpreadCollection.h"
#include "exchOrder.h"
#include "iProductMaster.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "orderITS.h"
#include "zubTrade.h"

#include <QRegularExpression>

// Only binds makers; no model is created until Build runs. Two things do take effect here already:
// the process-wide MarketInfoMaker hook is set, and the profile's positionView is read to choose
// the product master, so the application profile has to be loaded before a set is constructed.
TKx2ModelSet::TKx2ModelSet(int mode) : m_mode(mode) {
    // Looks the session up at each call instead of capturing it, so a session that appears after
    // construction still counts. With no session every code is refused, and the makers that ask
    // for an entitlement then return without making their model.
    HasEntitlement = [](const QString& code) {
        TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
        return session && session->CheckEntitlement(code);
    };
    // The makers capture this, so the set must stay at the same address from here until Build has
    // run.
    bindModels();
}

// Runs in three steps: drop the callbacks, withdraw the class-wide instances, delete the objects.
// OrderListObject is not among the deletes, because order lists, like fee and product masters,
// live until the program ends.
TKx2ModelSet::~TKx2ModelSet() {
    // The stored callbacks hold raw pointers to the portfolio list, the main P&L engine and the
    // turnover model, all deleted below. Dropping the registrations first keeps an event from
    // reaching a model that is gone.
    m_handles.clear();
    // The position summary index listens on the portfolio model: it goes first.
    TPositionSummaryModel::ResetInstance();
    // Each instance is withdrawn only if it is still the one this set installed, so an instance
    // put there later by someone else is left alone. All are withdrawn before the first delete, so
    // code running in a destructor below cannot fetch a deleted model through GetInstance.
    if (TPortfolioList::GetInstance() == PortfolioListObject)
        TPortfolioList::SetInstance(nullptr);
    if (TPLFilterRule::GetInstance() == PLEngine)
        TPLFilterRule::SetInstance(nullptr);
    if (TDayTradePLFilterRule::GetInstance() == DayTradeEngine)
        TDayTradePLFilterRule::SetInstance(nullptr);
    if (TExternalPortfolioList::GetInstance() == ExternalPortfolioListObject)
        TExternalPortfolioList::SetInstance(nullptr);
    if (TMarginActionControl::GetInstance() == MarginControl)
        TMarginActionControl::SetInstance(nullptr);
    if (TPosMarginMethodMaster::GetInstance() == PosMarginMaster)
        TPosMarginMethodMaster::SetInstance(nullptr);
    if (TRiskManModel::GetInstance() == RiskModel)
        TRiskManModel::SetInstance(nullptr);
    if (TPosCallPortfolio::GetInstance() == PosCallObject)
        TPosCallPortfolio::SetInstance(nullptr);
    if (TZUBPTAModel::GetInstance() == AllocationObject)
        TZUBPTAModel::SetInstance(nullptr);
    // This accessor returns a reference, which cannot be tested for null, so the member is tested
    // first. When no turnover model was made, the short circuit means the accessor is not called
    // at all. The forward position test below works the same way.
    if (TurnoverObject && &TCTFDataModel::GetInstance() == TurnoverObject)
        TCTFDataModel::SetInstance(nullptr);
    if (ForwardObject && &TForwardPositionModel::GetInstance() == ForwardObject)
        TForwardPositionModel::SetInstance(nullptr);
    // The row and turnover models listen on the managers' items; they go first.
    delete PosCallObject;
    delete TurnoverObject;
    delete ForwardObject;
    delete AllocationObject;
    delete RiskModel;
    // Both engines go before the portfolio list they follow. Members whose maker did not run or
    // returned early are null, and deleting null does nothing.
    delete DayTradeEngine;
    delete PLEngine;
    delete PortfolioListObject;
    delete ExternalPortfolioListObject;
    delete MarginControl;
    delete PosMarginMaster;
    // The price items listen on the managers' items, which go next.
    if (PortfolioListObject)
        TPriceClass::ClearRegistry();
}

// The order of the rows is the order of construction, and several rows depend on earlier ones.
// AccountModel comes before RiskAttributeModel, which registers the account model as a listener.
// OrderList and PortfolioList both come before PortfolioReplay, which returns without doing
// anything if either is absent. Keep these relations when moving a row.
QList<TKx2ModelSet::Role> TKx2ModelSet::Table(int mode) {
    switch (mode) {
        case IMode:
            return {TradeWarnTable, AccountModel,       MarketStatus,     Currencies,
                    TickTables,     RiskAttributeModel, ProductMaster,    PositionMarginMethod,
                    OrderList,      PortfolioList,      PortfolioReplay,  ExternalPortfolios,
                    Fees,           OrderActionService, ForwardPositions, MarginSimulation,
                    Alerts,         PriceAlerts};
        case AEMode:
            // The AE client's position call and turnover row follows Currencies, whose rates it
            // listens to, and AccountModel, which can supply the start account.
            return {ConnectPriceSockets,
                    TradeWarnTable,
                    MarketStatus,
                    Currencies,
                    TickTables,
                    AccountModel,
                    RiskAttributeModel,
                    ProductMaster,
                    PositionMarginMethod,
                    OrderList,
                    PortfolioList,
                    PortfolioReplay,
                    AEPositionCallAndTurnover,
                    Fees,
                    OrderActionService,
                    MarginSimulation,
                    ExternalPortfolios,
                    Alerts,
                    PriceAlerts,
                    ForwardPositions,
                    AEOthersAndLayout};
        // The desk's table is also the fallback for a mode value that is neither IMode nor AEMode.
        default:
            return {AccountModel,
                    RiskAttributeModel,
                    MarketStatus,
                    Currencies,
                    TickTables,
                    ProductMaster,
                    PositionMarginMethod,
                    OrderList,
                    PostTradeAllocation,
                    Fees,
                    PortfolioList,
                    PortfolioReplay,
                    OrderActionService,
                    MarginSimulation,
                    Alerts,
                    PriceAlerts,
                    Approvals,
                    StoredOrders,
                    DBPositionCallAndTurnover,
                    ForwardPositions,
                    AccountInfoMode};
    }
}

// Gives the text used in the log and in the made and pending lists. A role added to the enum but
// not to this map shows as its number, so the omission is visible but harmless.
QString TKx2ModelSet::RoleName(Role role) {
    static const std::map<Role, const char*> names = {
        {ConnectPriceSockets, "price and depth sockets"},
        {TradeWarnTable, "trade warning table"},
        {AccountModel, "account model"},
        {RiskAttributeModel, "risk attribute model"},
        {ProductMaster, "product master"},
        {PositionMarginMethod, "position margin method master"},
        {OrderList, "order list"},
        {PostTradeAllocation, "post-trade allocation"},
        {Fees, "fee model and calculator"},
        {PortfolioList, "portfolio list"},
        {PortfolioReplay, "replay into the portfolios"},
        {AEPositionCallAndTurnover, "position call and turnover models"},
        {OrderActionService, "order action service"},
        {MarginSimulation, "margin simulation"},
        {ExternalPortfolios, "external portfolios"},
        {ForwardPositions, "forward positions"},
        {Alerts, "order alerter and alert hub"},
        {Approvals, "bulk and instance approval"},
        {StoredOrders, "stored orders"},
        {DBPositionCallAndTurnover, "position call and turnover models"},
        {AEOthersAndLayout, "main window wiring and layout timer"},
        {AccountInfoMode, "account-info mode"},
        {MarketStatus, "market status"},
        {Currencies, "currency rates"},
        {TickTables, "tick tables"},
        {PriceAlerts, "price alerts"},
    };
    const auto it = names.find(role);
    return it == names.end() ? QString::number(int(role)) : QString::fromLatin1(it->second);
}

// Binding a role again replaces its earlier maker, so the last Bind before Build wins. Binding
// after Build has no effect, since Build runs its table once.
void TKx2ModelSet::Bind(Role role, std::function<void()> maker) {
    m_makers[role] = std::move(maker);
}

// Binds what this class can make for m_mode. A role that appears in the mode's table but gets no
// maker is not an error; Build reports it as pending.
void TKx2ModelSet::bindModels() {
    // The dealing desk's order list is the only mode's list built so far; the internet
    // and AE lists come with their own classes.
    if (m_mode == DBMode)
        Bind(OrderList, [this] { makeOrderList(); });
    else
        Bind(OrderList, [this] { makeOrderServerOrderList(); });
    Bind(MarketStatus, [this] { makeMarketStatus(); });
    Bind(Currencies, [this] { makeCurrencies(); });
    Bind(TickTables, [this] { makeTickTables(); });
    Bind(PortfolioList, [this] { makePortfolioList(); });
    Bind(PortfolioReplay, [this] { replayIntoPortfolios(); });
    Bind(PositionMarginMethod, [this] { makePositionMarginMaster(); });
    Bind(Fees, [this] { makeFees(); });
    // Every mode simulates on an account model of its own beside the margin action control.
    Bind(MarginSimulation, [this] {
        // The account model is installed before the margin action control is made. Both makers
        // test the same MarginSim entitlement, so a user gets either both or neither.
        makeSimAccounts();
        makeMarginSimulation();
    });
    // The desk keeps no outside positions: its list is the plain one made on first use.
    if (m_mode != DBMode)
        Bind(ExternalPortfolios, [this] {
            auto* list = new TiExternalPortfolioList();  // freed with the set
            ExternalPortfolioListObject = list;
            TExternalPortfolioList::SetInstance(list);
            bindExternalPortfolioModel();
        });
    // The internet and AE clients confirm every order; the desk reads its bands on first use.
    // Their product masters ask the order server for each margin.
    if (m_mode != DBMode) {
        Bind(TradeWarnTable, [] { TTradeWarnTable::SetInstance(new TiTradeWarnTable()); });
        bindServerProductMaster();
    }
    if (m_mode != DBMode)
        Bind(RiskAttributeModel, [this] { makeServerRiskModel(); });
    // The AE client and the desk have separate roles for these models because their tables place
    // them differently, but both roles lead to the same maker, which picks the classes from
    // m_mode.
    if (m_mode == AEMode)
        Bind(AEPositionCallAndTurnover, [this] { makePositionCallAndTurnover(); });
    if (m_mode == DBMode) {
        Bind(DBPositionCallAndTurnover, [this] { makePositionCallAndTurnover(); });
        Bind(PostTradeAllocation, [this] { makePostTradeAllocation(); });
    }
    Bind(ForwardPositions, [this] { makeForwardPositions(); });
    // Orders built from the server's rows carry their exchange's order-entry rules.
    TzubOrder::MarketInfoMaker() = MarketInfoFactory;
}

// Called for the internet and AE clients only. The choice between the variant master and the
// ordinary one is made now, at binding time; the maker itself runs later, in Build.
void TKx2ModelSet::bindServerProductMaster() {
    // The AE client of the broker variant ("positionView" QUX) preloads its margins with a
    // master of its own; without it the row stays open rather than load the wrong ones.
    const QString view = TKx2ApplicationProfile::GetInstance()
                             .getValue(QStringLiteral("CLIENT APP"), QStringLiteral("positionView"))
                             .trimmed()
                             .toUpper();
    // The setting is trimmed and upper-cased first, so " qux " matches as well as "QUX". The
    // internet client takes the ordinary path whatever the setting says.
    if (m_mode == AEMode && view == QLatin1String("QUX")) {
        Bind(ProductMaster, [] {
            // Lives until the program ends; its tables arrive as the four replies come.
            TProductMaster::SetInstance(new TAEQuxProductMaster);
            zubLogMsg(QStringLiteral("Product master: variant tables asked of the order server"),
                      zubLogInfo);
        });
        return;
    }
    // Copying the mode lets the maker do without a pointer to this set.
    const int mode = m_mode;
    // The cast to TProductMaster* inside is needed because the two arms of the conditional create
    // unrelated pointer types; with one arm already a base pointer, the other converts to it.
    Bind(ProductMaster, [mode] {
        // Lives until the program ends; its margins are asked of the order server.
        TProductMaster* master = mode == IMode ? static_cast<TProductMaster*>(new TiProductMaster)
                                               : new TAEProductMaster;
        TProductMaster::SetInstance(master);
    });
}

// The control is installed as the instance before the markets are loaded, so code that asks for
// the market status during that load finds it.
void TKx2ModelSet::makeMarketStatus() {
    auto* status = new TMarketStatusControl();  // lives until the program ends
    TMarketStatusControl::SetInstance(status);
    zubLogMsg(QStringLiteral("Market status: following %1").arg(status->StatusItemName()),
              zubLogInfo);
    // The global ticket's markets: subscribed once, and only where the broker routes to them.
    if (TKx2ApplicationProfile::GetInstance().GlobalMarket)
        TMktOptionList::GetInstance()->LoadAvailableMarkets();
}

// Runs before the turnover maker in the AE and desk tables, which registers on this same processor
// to revalue its trades when a rate changes.
void TKx2ModelSet::makeCurrencies() {
    TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
    currencies.SubscribeCurrencyList();
    zubLogMsg(
        QStringLiteral("Currency rates: %1 currencies subscribed").arg(currencies.CurrencyCount()),
        zubLogInfo);
}

void TKx2ModelSet::makeTickTables() {
    // Making the collection installs the formatter's precision hook; the ladders load as the
    // main window's preload and the symbols name them.
    TSpreadCollection& tables = TSpreadCollection::GetInstance();
    // The count is what has been loaded by this moment; tables named later by symbols are not in
    // it.
    zubLogMsg(QStringLiteral("Tick tables: %1 loaded").arg(tables.LoadedCount()), zubLogInfo);
}

// Makes the desk's list in one of three forms. An ordinary user gets TZUBOrderList whatever
// LoadOnDemand says. A supervisor gets TsZUBOrderList, or TEZUBOrderList when LoadOnDemand is off.
// The list is installed first, then given its user table, and loaded last.
void TKx2ModelSet::makeOrderList() {
    // A supervisor sees too many accounts to load at once: his list follows the accounts he
    // selects, or whole exchanges when LoadOnDemand is off.
    const auto setting = [](const char* key) {
        return TRecordServices::Instance().ClientApp(QLatin1String(key)).trimmed();
    };
    const bool supervisor = HasEntitlement(QStringLiteral("SupervisorMode"));
    const bool onDemand = IsSwitchNotOff(setting("LoadOnDemand"));
    TZUBOrderList* list = nullptr;  // lives until the program ends
    // Set only in the on-demand case, where it points to the same object as list. The code below
    // uses it both to reach that class's own members and as the test for which case was chosen.
    TsZUBOrderList* recent = nullptr;
    if (!supervisor)
        list = new TZUBOrderList();
    else if (onDemand)
        list = recent = new TsZUBOrderList();
    else
        list = new TEZUBOrderList();
    // The flag decides between the ORDN_ and ORD_ lists, so it has to be set before LoadAll.
    if (recent)
        recent->ORDN = IsSwitchNotOff(setting("UseORDN"));
    TZUBOrderList::setInstance(list);
    OrderListObject = list;
    // The order lists the list subscribes are those of the session's user and its members.
    if (TKx2BaseSessionModel::GetInstance())
        if (TUserProfile* profile = TUserProfile::GetInstance())
            list->LoadUserTable(profile->UserID, profile->MemberText);
    // The on-demand list starts with LoadAll; the other two forms recover their orders from the
    // database.
    if (recent)
        recent->LoadAll();
    else
        list->recoverFromDB();
    if (supervisor)
        zubLogMsg(QStringLiteral("Order list: supervisor, %1")
                      .arg(recent ? QStringLiteral("accounts on demand (recent %1, %2 lists)")
                                        .arg(recent->RecentLimit())
                                        .arg(recent->ORDN ? "ORDN_" : "ORD_")
                                  : QStringLiteral("whole exchanges")),
                  zubLogInfo);
}

// Installs two cooperating objects, the fee tables and the calculator. Both are configured and
// installed before LoadAll starts, so replies that arrive during the load meet finished objects.
void TKx2ModelSet::makeFees() {
    zubCharge* fees = nullptr;  // lives until the program ends
    if (m_mode == DBMode)
        fees = new dbZubCharge(QStringLiteral("zubdata"));
    else
        fees = new AEZubCharge();
    // Every mode keys commission rows by the order's operator flag.
    fees->UseOperatorFlag = true;
    // UseOperatorFlag is set before this and before loading because it is part of how commission
    // rows are keyed; rows loaded under the other setting would be filed under different keys.
    zubCharge::SetInstance(fees);
    auto* calculator = new TcomfeeCalculator();
    // Only a value beginning with Y or y turns this on: " yes" is trimmed and gives true, while
    // "1", "on" or an unset value gives false. That differs from the settings read through
    // IsSwitchOn.
    calculator->UseServerFees =
        TKx2ApplicationProfile::GetInstance()
            .getValue(QStringLiteral("CLIENT APP"), QStringLiteral("ComFeeCalculate"))
            .trimmed()
            .startsWith(u'Y', Qt::CaseInsensitive);
    TcomfeeCalculator::SetInstance(calculator);
    // The log line below reports only the commission rows present when this call returns; the
    // other fee tables may still be arriving.
    fees->LoadAll();
    zubLogMsg(QStringLiteral("Fees: %1 commission rows loaded, the rest on their way")
                  .arg(fees->CommissionCount()),
              zubLogInfo);
}

// First half of the MarginSimulation role. Without the entitlement it returns before touching the
// class-wide instance.
void TKx2ModelSet::makeSimAccounts() {
    if (!HasEntitlement(QStringLiteral("MarginSim")))
        return;
    // Lives until the program ends. The desk's simulated figures come from the risk server's
    // items of each account's instance, the clients' through the order server.
    TSimAccountModel* model =
        m_mode == DBMode ? new TSimAccountModel() : new TiSimAccountModel();
    const TAccountModel* live = TAccountModel::GetInstance();
    // Simulates for the account model's current user, and falls back to the login ID if there is
    // no account model or its user is still empty. The user is set before the model is installed,
    // so nobody can fetch it without one.
    model->setCurrentUserID(live && !live->CurrentUserID.isEmpty() ? live->CurrentUserID
                                                                   : TZUBOrderList::LoginID());
    TSimAccountModel::SetInstance(model);
    zubLogMsg(m_mode == DBMode
                  ? QStringLiteral("Margin simulation: accounts follow the risk server")
                  : QStringLiteral("Margin simulation: accounts follow the order server"),
              zubLogInfo);
}

// Picks the class only. The caller takes ownership, and makePortfolioList stores the result in
// PortfolioListObject for the destructor to free.
TPortfolioList* TKx2ModelSet::newPortfolioList() const {
    if (m_mode == IMode)
        return new TiPortfolioList();
    if (m_mode == AEMode)
        return new TAEPortfolioList();
    // The desk's list reads its start-of-day rows from the database.
    return new TDBPortfolioList(QStringLiteral("ZUBDATA"));
}

// Used by the internet and AE clients. The internet client loads, starts listening for the
// sub-account notice and only then subscribes; the AE client's list is merely installed here.
void TKx2ModelSet::makeOrderServerOrderList() {
    TOrderServerOrderList* list = nullptr;  // lives until the program ends
    if (m_mode == IMode)
        list = new TiZUBOrderList();
    else
        list = new TAEZUBOrderList();
    TZUBOrderList::setInstance(list);
    OrderListObject = list;
    if (m_mode == IMode) {
        list->InitialLoad();
        // Without an order-server client nothing is registered, and the list simply gets no
        // sub-account notice from here.
        if (orderITS* server = orderITS::GetInstance())
            m_handles.push_back(server->ListenChannel(
                QStringLiteral("CID_MASTERSUBACCOUNTLOADED"),
                [list](TObjectRef, TObjectRef) {
                    // The downcast holds because this lambda is created only inside the IMode
                    // branch, where list was made as a TiZUBOrderList.
                    static_cast<TiZUBOrderList*>(list)->OnSubAccountsLoaded();
                },
                list));
    }
    // The AE list subscribes when the order-server client's data is ready (the member list
    // has come); the internet client's exchanges are held by the client until then.
    if (m_mode == IMode)
        list->SubscribeAll();
    zubLogMsg(QStringLiteral("Order list: %1 orders, %2 trades, following the order server")
                  .arg(list->getOrderCount())
                  .arg(list->getTradeCount()),
              zubLogInfo);
}

// Creates the list, then its engines, then its accounts. The order matters: makePLEngines takes
// the list from PortfolioListObject, and the engines are listening before startInternetPortfolios
// or LoadAtStart brings accounts in.
void TKx2ModelSet::makePortfolioList() {
    TPortfolioList* list = newPortfolioList();  // freed with the set
    // Only the database-backed list has LoadAtStart, so the cast result later decides whether that
    // step runs.
    auto* dbList = dynamic_cast<TDBPortfolioList*>(list);
    TPortfolioList::SetInstance(list);
    PortfolioListObject = list;
    list->CopyTrades = true;
    list->SuppressExchOrderCallbacks = true;
    const auto setting = [](const char* key) {
        return TRecordServices::Instance().ClientApp(QLatin1String(key)).trimmed();
    };
    // The internet client skips this block: it neither limits calculation to the current account
    // nor follows the global account selection.
    if (m_mode != IMode) {
        list->CurrentAccountOnly = IsSwitchNotOff(setting("justCalcCurrentAcct_portfolios"));
        m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
            QStringLiteral("10"),
            [list](TObjectRef event, TObjectRef) { list->OnAccountSelection(event); }, list));
    }
    makePLEngines();
    if (m_mode == IMode)
        startInternetPortfolios(list);
    if (dbList) {
        int initial = 0;
        // InitialAcctModel is optional. A value of 2 is passed on as 2; text that is not a number
        // is reset to 0 explicitly, so nothing depends on what the failed conversion left in the
        // variable.
        if (!rt::TryStrToInt(setting("InitialAcctModel"), initial))
            initial = 0;
        const TAccountModel* accounts = TAccountModel::GetInstance();
        dbList->LoadAtStart(initial, accounts ? accounts->CurrentUserID : QString());
    }
}

// Gathers the accounts in order, login first, and adds each to the portfolio list once. With login
// A1 and the profile text "A1, A2", a line break and "A3", the result is A1, A2, A3.
void TKx2ModelSet::startInternetPortfolios(TPortfolioList* list) {
    // The user's own account and the profile's account lines; a master user's sub-accounts
    // follow when the order server has sent them.
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    QStringList accounts;
    if (session && !session->GetLoginID().isEmpty())
        accounts << session->GetLoginID();
    // Commas, carriage returns and line feeds all separate accounts, and the empty piece between
    // the two characters of a Windows line end is skipped. Each piece is trimmed before
    // comparison, so " A2" and "A2" count as one; the comparison is case-sensitive.
    if (const TUserProfile* profile = TUserProfile::GetInstance())
        for (const QString& line : profile->DummyAccount.split(
                 QRegularExpression(QStringLiteral("[\\r\\n,]")), Qt::SkipEmptyParts))
            if (!accounts.contains(line.trimmed()))
                accounts << line.trimmed();
    for (const QString& account : accounts)
        list->AddPortfolio(account);
    if (orderITS* server = orderITS::GetInstance())
        m_handles.push_back(server->ListenChannel(
            QStringLiteral("CID_MASTERSUBACCOUNTLOADED"),
            [list](TObjectRef, TObjectRef) { list->OnMasterSubAccountLoaded(nullptr, nullptr); },
            list));
    zubLogMsg(QStringLiteral("Portfolios: BOD positions asked for %1").arg(accounts.join(u',')),
              zubLogInfo);
}

// Expects PortfolioListObject to be set. The main engine is always made and installed, but follows
// the portfolios only if a setting or entitlement asks for it; the day-trade engine is made only
// for users with one of the statistics entitlements.
void TKx2ModelSet::makePLEngines() {
    TPortfolioList* list = PortfolioListObject;
    const auto setting = [](const char* key) {
        return TRecordServices::Instance().ClientApp(QLatin1String(key)).trimmed();
    };
    auto* engine = new TPLFilterRule();  // freed with the set
    PLEngine = engine;
    engine->UseMedianPrice = IsSwitchOn(setting("MiddlePLPrice"));
    TPLFilterRule::SetInstance(engine);
    const auto has = [this](const char* code) { return HasEntitlement(QLatin1String(code)); };
    // One of the three codes is enough. This flag both creates the day-trade engine and, further
    // down, forces the main engine to follow.
    const bool statistics = has("TradeStatistics") || has("PackAcctInfo") || has("PnLvsCost");
    TDayTradePLFilterRule* day = nullptr;
    if (statistics) {
        day = new TDayTradePLFilterRule();  // freed with the set
        DayTradeEngine = day;
        day->ExcludedSymbols.insert(QStringLiteral("HKD"));
        day->UseMedianPrice = IsSwitchOn(setting("MiddlePLPrice"));
        day->UseOptionSidePrice = IsSwitchOn(setting("OptionsPLPrice"));
        TDayTradePLFilterRule::SetInstance(day);
    }
    // The day-trade engine exists only where the main engine follows the portfolios; the two
    // follow them together, one call an account for both.
    if ((IsSwitchOn(setting("PNL_MON")) && has("PLMon")) || has("AIOEntry") || statistics) {
        engine->ExcludedSymbols.insert(QStringLiteral("HKD"));
        engine->UseOptionSidePrice = IsSwitchOn(setting("OptionsPLPrice"));
        engine->LogPasses = true;
        // The day-trade engine is handed over here and has no registration of its own; day is null
        // for users without statistics. The exclusions and price options are set first, so the
        // first pass already uses them.
        m_handles.push_back(engine->FollowPortfolios(list, day));
        m_handles.push_back(list->RegisterPortfolioChangeEndCallback(
            [engine](TObjectRef event, TObjectRef) { engine->OnPortfolioListChange(event); },
            engine));
    }
    // The message takes LogPasses as the sign that the main engine follows the portfolios. Setting
    // that flag for another purpose would change what is logged here.
    zubLogMsg(QStringLiteral("P&L engines: main %1, day-trade %2")
                  .arg(engine->LogPasses ? QStringLiteral("following the portfolios")
                                         : QStringLiteral("on demand"),
                       DayTradeEngine ? QStringLiteral("following the portfolios")
                                      : QStringLiteral("none")),
              zubLogInfo);
}

// Brings the portfolios up to date with records the order list already holds, then listens for new
// ones. It passes orders first, then exchange orders, then trades.
void TKx2ModelSet::replayIntoPortfolios() {
    TPortfolioList* list = PortfolioListObject;
    TZUBOrderBaseList* orders = TZUBOrderBaseList::GetInstance();
    if (!list || !orders)
        return;
    for (int i = 0; i < orders->getOrderCount(); ++i)
        list->OnOrder(orders->getOrderByIndex(i));
    for (int i = 0; i < orders->getExchOrderCount(); ++i)
        list->OnExchOrder(orders->getExchOrderByIndex(i));
    for (int i = 0; i < orders->getTradeCount(); ++i)
        if (TzubTrade* trade = orders->getTradeByIndex(i))
            list->OnTrade(trade);
    // Each listener takes only its own kind of record.
    m_handles.push_back(orders->Listen(
        [list](TObjectRef event, TObjectRef) {
            list->OnOrder(event);
            list->OnExchOrder(event);
            list->OnTrade(event);
        },
        list));
    const QString interval =
        TRecordServices::Instance().ClientApp(QStringLiteral("PLUpdateInterval")).trimmed();
    // An unset PLUpdateInterval gives 5000 ms, and "2000" gives 2000. Text that is not a whole
    // number, such as "5s", gives 0 and not the default.
    int ms = 5000;
    if (!interval.isEmpty()) {
        bool ok = false;
        ms = interval.toInt(&ok);
        if (!ok)
            ms = 0;
    }
    list->SetRefreshInterval(ms);
    zubLogMsg(QStringLiteral(
                  "Portfolios: %1 accounts from %2 orders and %3 trades, refreshed every %4 ms")
                  .arg(list->GetCount())
                  .arg(orders->getOrderCount())
                  .arg(orders->getTradeCount())
                  .arg(ms),
              zubLogInfo);
}

// Optional: the master is made only when the trimmed setting is exactly "1". For any other value,
// "Y" and "01" included, no instance is installed.
void TKx2ModelSet::makePositionMarginMaster() {
    if (TRecordServices::Instance().ClientApp(QStringLiteral("PositionMarginMethod")).trimmed() !=
        QLatin1String("1"))
        return;
    TPosMarginMethodMaster* master = nullptr;
    if (m_mode == IMode)
        master = new TiPosMarginMtdMaster();  // freed with the set
    else if (m_mode == AEMode)
        master = new TAEPosMarginMtdMaster();
    else
        master = new TDBPosMarginMtdMaster();
    // Stored before Load, so the destructor can still free the object if Load throws.
    PosMarginMaster = master;
    master->Load();
    // Unlike most makers, this one installs the instance after calling Load, so others cannot
    // reach the master while that call is running.
    TPosMarginMethodMaster::SetInstance(master);
}

// Second half of the MarginSimulation role. Order sending is set up the same way for every mode;
// after that the clients talk through the order server, while the desk uses its own margin and
// order sockets.
void TKx2ModelSet::makeMarginSimulation() {
    if (!HasEntitlement(QStringLiteral("MarginSim")))
        return;
    auto* control = new TMarginActionControl();  // freed with the set
    MarginControl = control;
    control->OnSendOrder = [](void*, TzubOrder* order) {
        return TRecordServices::Instance().SendNewOrder(order);
    };
    TMarginActionControl::SetInstance(control);
    if (m_mode != DBMode) {
        // The order-server client is looked up at each send, not captured, so the control does not
        // hold on to a particular client object.
        control->ITSSender = [](const QString& message) {
            if (orderITS* its = orderITS::GetInstance())
                its->sendITSMessage(message);
        };
        return;
    }
    // A failure in this block is logged and goes no further. The control is already installed, so
    // it stays available, just without the connections that could not be found, and Build goes on
    // to the next role.
    try {
        TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
        TServerInstance* instance =
            manager ? manager->GetServerInstanceByID(TZUBOrderList::LoginID(), false) : nullptr;
        if (!instance)
            throw std::runtime_error("no server instance serves the user");
        // The two sockets are independent: if the instance has no MARGIN socket, OrderConnection
        // can still be set from ORD.
        if (TSocketInstance* margin = instance->GetSocketInstance(QStringLiteral("MARGIN")))
            control->MarginConnection = margin->client();
        if (TSocketInstance* ord = instance->GetSocketInstance(QStringLiteral("ORD")))
            control->OrderConnection = ord->client();
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Error while initializing SimControl in KX2MainForm: ") +
                      QString::fromLocal8Bit(e.what()),
                  zubLogError);
    }
}

namespace {

// The account the start-up calls show: the profile's dummy account, else the first account
// of the account model.
QString startAccount() {
    const TUserProfile* profile = TUserProfile::GetInstance();
    // Only the part before the first comma counts. "A1,A2" gives A1, while ",A2" gives an empty
    // text and so moves on to the account model.
    const QString dummy = profile ? profile->DummyAccount.section(u',', 0, 0).trimmed() : QString();
    if (!dummy.isEmpty())
        return dummy;
    const TAccountModel* accounts = TAccountModel::GetInstance();
    // The result is empty when there is no account model or it holds no accounts; callers test for
    // that before loading anything.
    return accounts && accounts->Accounts.Count() > 0 ? accounts->Accounts.KeyAt(0) : QString();
}

}  // namespace

// The account model has to exist by now, or its callback is not registered; both client tables
// list AccountModel earlier.
void TKx2ModelSet::makeServerRiskModel() {
    auto* risk = new TAERiskManModel();  // freed with the set
    RiskModel = risk;
    TRiskManModel::SetInstance(risk);
    // The account model hears of every attribute first.
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        m_handles.push_back(risk->RegisterAttributeCallback(
            accounts, [accounts](const TRiskManRecord* record) {
                accounts->HandleAttributeUpdate(record);
            }));
    // Comes after the registration, so attributes delivered during initialization reach the
    // account model too.
    risk->Initialize();
    zubLogMsg(QStringLiteral("Risk attributes: asked of the order server, %1 cached")
                  .arg(risk->RecordCount()),
              zubLogInfo);
}

// Makes the position call and turnover models as a pair, installs both, registers the turnover
// callbacks and only then loads. The desk additionally loads the position calls of one account.
void TKx2ModelSet::makePositionCallAndTurnover() {
    TCTFDataModel* turnover = nullptr;  // both freed with the set
    if (m_mode == DBMode) {
        PosCallObject = new TDBPosCallPortfolio();
        turnover = new TDBCTFDataModel();
    } else {
        PosCallObject = new TAEPosCallPortfolio();
        turnover = new TAECTFDataModel();
    }
    TPosCallPortfolio::SetInstance(PosCallObject);
    TurnoverObject = turnover;
    TCTFDataModel::SetInstance(turnover);
    // Every rate change revalues the brokers' foreign trades.
    m_handles.push_back(TCurrencyProcessor::GetInstance().RegisterRatioCallback(
        turnover, [turnover](TCurrencyData*) { turnover->RecalculateAll(); }));
    // The first figures are logged; every rate change announces them again.
    auto logged = std::make_shared<bool>(false);
    // Copies of the callback share one flag through the shared pointer, so the figures are logged
    // once even if the callback is copied. Registering before Load means that an announcement made
    // during the load is not missed.
    m_handles.push_back(turnover->RegisterCTFCallback(
        [turnover, logged](TObjectRef, TObjectRef) {
            if (*logged)
                return;
            *logged = true;
            zubLogMsg(QStringLiteral("Broker turnover: %1 brokers, %2 trades, SEHK %3")
                          .arg(turnover->Brokers.Count())
                          .arg(turnover->TradeCount())
                          .arg(turnover->GetTurnover(QString()), 0, 'f', 2),
                      zubLogInfo);
        },
        this));
    turnover->Load(QString(), QString());
    // The desk calls one account's positions at start, so the rows show in the log.
    if (m_mode == DBMode) {
        const QString account = startAccount();
        // With no start account nothing is loaded, and the line below logs the row count with an
        // empty account name.
        if (!account.isEmpty()) {
            // A failed position call is logged and swallowed. If it escaped, it would leave Build
            // as well, and the roles after this one would not be made.
            try {
                PosCallObject->LoadByAccount(account);
            } catch (const std::exception& error) {
                zubLogMsg(QStringLiteral("Position call of %1 failed: %2")
                              .arg(account, QString::fromLocal8Bit(error.what())),
                          zubLogError);
            }
        }
        zubLogMsg(QStringLiteral("Position calls: %1 rows of %2").arg(PosCallObject->ByAccount.Count()).arg(account),
                  zubLogInfo);
    }
}

// Needs the LMEForwardPosition entitlement; without it ForwardObject is not set and no instance is
// installed.
void TKx2ModelSet::makeForwardPositions() {
    if (!HasEntitlement(QStringLiteral("LMEForwardPosition")))
        return;
    TForwardPositionModel* model = nullptr;  // freed with the set
    if (m_mode == DBMode)
        model = new TDBForwardPositionModel();
    else
        model = new TiForwardPositionModel();
    ForwardObject = model;
    TForwardPositionModel::SetInstance(model);
    const QString account = startAccount();
    // The model is installed even when there is no start account, so positions can be asked for
    // later.
    if (!account.isEmpty())
        model->GetPositions(account);
    zubLogMsg(QStringLiteral("Forward positions: %1 lots of %2").arg(model->LotCount()).arg(account),
              zubLogInfo);
}

// Bound for the desk only, and made only with the PostTradeAllocation entitlement. The two data
// maps are registered before the model is created and refreshed.
void TKx2ModelSet::makePostTradeAllocation() {
    if (!HasEntitlement(QStringLiteral("PostTradeAllocation")))
        return;
    TZubDM::AddDataMap(QStringLiteral("PTA"), QStringLiteral("PTA_DATABASE"));
    TZubDM::AddDataMap(QStringLiteral("BOI"), QStringLiteral("BOI_DATABASE"));
    auto* model = new TZUBPTAModel();  // freed with the set
    AllocationObject = model;
    TZUBPTAModel::SetInstance(model);
    model->Refresh();
    zubLogMsg(QStringLiteral("Post-trade allocation: %1 source trades, %2 allocations, %3 "
                             "allocated trades")
                  .arg(model->SourceTrades.Count())
                  .arg(model->AllocationMasters.Count())
                  .arg(model->AllocationTrades.Count()),
              zubLogInfo);
}

// Runs the makers in table order, one after another, with no exception handling of its own: a
// maker that throws ends the walk, and the roles behind it are neither made nor listed as pending.
void TKx2ModelSet::Build() {
    if (m_built)
        return;
    // Set before the loop, so a maker that calls Build again gets an immediate return. It also
    // means that a walk cut short by an exception is not resumed by a second call.
    m_built = true;
    for (const Role role : Table(m_mode)) {
        const auto it = m_makers.find(role);
        // Covers both a role that was never bound and one bound to an empty function, which would
        // throw if it were called.
        if (it == m_makers.end() || !it->second) {
            m_pending << RoleName(role);
            continue;
        }
        it->second();
        // Made means that the maker returned, not that a model exists: without MarginSim, for
        // example, the margin simulation is still listed here.
        m_made << RoleName(role);
    }
    if (!m_pending.isEmpty())
        zubLogMsg(QStringLiteral("Model set: not part of this build: ") +
                      m_pending.join(QStringLiteral(", ")),
                  zubLogInfo);
}

// The user's own outside holdings are loaded and saved under the session's user.
void TKx2ModelSet::bindExternalPortfolioModel() {
    // The user is asked for at each use, so a login completed after this point is picked up; with
    // no session the ID is empty. The function captures nothing, so it stays valid after this set
    // is destroyed.
    TExternalPortfolioModel::GetInstance().UserIdSource = [] {
        const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
        return session ? session->GetLoginID() : QString();
    };
}
