#include "Kx2ModelSet.h"

#include "CurrencyProcessor.h"
#include "Kx2ApplicationProfile.h"
#include "MarketStatusControl.h"
#include "TradeWarnTable.h"
#include "MarketInfo.h"
#include "SpreadCollection.h"
#include "exchOrder.h"
#include "iProductMaster.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

TKx2ModelSet::TKx2ModelSet(int mode) : m_mode(mode) {
    bindModels();
}

QList<TKx2ModelSet::Role> TKx2ModelSet::Table(int mode) {
    switch (mode) {
    case IMode:
        return {TradeWarnTable,   AccountModel,     MarketStatus,       Currencies,
                TickTables,       RiskAttributeModel, ProductMaster,    PositionMarginMethod,
                OrderList,        PortfolioList,    PortfolioReplay,    ExternalPortfolios,
                Fees,             OrderActionService, ForwardPositions, MarginSimulation,
                Alerts};
    case AEMode:
        return {ConnectPriceSockets,  TradeWarnTable,
                MarketStatus,         Currencies,
                TickTables,           AccountModel,
                RiskAttributeModel,   ProductMaster,
                PositionMarginMethod, OrderList,
                PortfolioList,        PortfolioReplay,
                AEPositionCallAndTurnover, Fees,
                OrderActionService,   MarginSimulation,
                ExternalPortfolios,   Alerts,
                ForwardPositions,     AEOthersAndLayout};
    default:
        return {AccountModel,      RiskAttributeModel, MarketStatus,     Currencies,
                TickTables,        ProductMaster,      PositionMarginMethod, OrderList,
                PostTradeAllocation, Fees,             PortfolioList,    PortfolioReplay,
                OrderActionService, MarginSimulation,  Alerts,           Approvals,
                StoredOrders,      DBPositionCallAndTurnover, ForwardPositions,
                AccountInfoMode};
    }
}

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
    };
    const auto it = names.find(role);
    return it == names.end() ? QString::number(int(role)) : QString::fromLatin1(it->second);
}

void TKx2ModelSet::Bind(Role role, std::function<void()> maker) {
    m_makers[role] = std::move(maker);
}

void TKx2ModelSet::bindModels() {
    // The dealing desk's order list is the only mode's list built so far; the internet
    // and AE lists come with their own classes.
    if (m_mode == DBMode)
        Bind(OrderList, [this] { makeOrderList(); });
    Bind(MarketStatus, [this] { makeMarketStatus(); });
    Bind(Currencies, [this] { makeCurrencies(); });
    Bind(TickTables, [this] { makeTickTables(); });
    // The internet and AE clients confirm every order; the desk reads its bands on first use.
    // Their product masters ask the order server for each margin.
    if (m_mode != DBMode) {
        Bind(TradeWarnTable, [] { TTradeWarnTable::SetInstance(new TiTradeWarnTable()); });
        bindServerProductMaster();
    }
    // Orders built from the server's rows carry their exchange's order-entry rules.
    TzubOrder::MarketInfoMaker() = MarketInfoFactory;
}

void TKx2ModelSet::bindServerProductMaster() {
    // The AE client of the broker variant ("positionView" QUX) preloads its margins with a
    // master of its own; without it the row stays open rather than load the wrong ones.
    const QString view = TKx2ApplicationProfile::GetInstance()
                             .getValue(QStringLiteral("CLIENT APP"), QStringLiteral("positionView"))
                             .trimmed()
                             .toUpper();
    if (m_mode == AEMode && view == QLatin1String("QUX"))
        return;
    const int mode = m_mode;
    Bind(ProductMaster, [mode] {
        // Lives until the program ends; its margins are asked of the order server.
        TProductMaster* master = mode == IMode ? static_cast<TProductMaster*>(new TiProductMaster)
                                               : new TAEProductMaster;
        TProductMaster::SetInstance(master);
    });
}

void TKx2ModelSet::makeMarketStatus() {
    auto* status = new TMarketStatusControl();  // lives until the program ends
    TMarketStatusControl::SetInstance(status);
    zubLogMsg(QStringLiteral("Market status: following %1").arg(status->StatusItemName()),
              zubLogInfo);
}

void TKx2ModelSet::makeCurrencies() {
    TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
    currencies.SubscribeCurrencyList();
    zubLogMsg(QStringLiteral("Currency rates: %1 currencies subscribed")
                  .arg(currencies.CurrencyCount()),
              zubLogInfo);
}

void TKx2ModelSet::makeTickTables() {
    // Making the collection installs the formatter's precision hook; the ladders load as the
    // main window's preload and the symbols name them.
    TSpreadCollection& tables = TSpreadCollection::GetInstance();
    zubLogMsg(QStringLiteral("Tick tables: %1 loaded").arg(tables.LoadedCount()), zubLogInfo);
}

void TKx2ModelSet::makeOrderList() {
    auto* list = new TZUBOrderList();  // lives until the program ends
    TZUBOrderList::setInstance(list);
    OrderListObject = list;
    list->recoverFromDB();
}

void TKx2ModelSet::Build() {
    if (m_built)
        return;
    m_built = true;
    for (const Role role : Table(m_mode)) {
        const auto it = m_makers.find(role);
        if (it == m_makers.end() || !it->second) {
            m_pending << RoleName(role);
            continue;
        }
        it->second();
        m_made << RoleName(role);
    }
    if (!m_pending.isEmpty())
        zubLogMsg(QStringLiteral("Model set: not part of this build: ") +
                      m_pending.join(QStringLiteral(", ")),
                  zubLogInfo);
}
