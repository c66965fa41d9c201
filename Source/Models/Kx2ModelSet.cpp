#include "Kx2ModelSet.h"

#include "exchOrder.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

TKx2ModelSet::TKx2ModelSet(int mode) : m_mode(mode) {
    bindModels();
}

QList<TKx2ModelSet::Role> TKx2ModelSet::Table(int mode) {
    switch (mode) {
    case IMode:
        return {TradeWarnTable, AccountModel,      RiskAttributeModel, ProductMaster,
                PositionMarginMethod, OrderList,   PortfolioList,      PortfolioReplay,
                ExternalPortfolios,   Fees,        OrderActionService, ForwardPositions,
                MarginSimulation,     Alerts};
    case AEMode:
        return {ConnectPriceSockets,  TradeWarnTable,
                AccountModel,         RiskAttributeModel,
                ProductMaster,        PositionMarginMethod,
                OrderList,            PortfolioList,
                PortfolioReplay,      AEPositionCallAndTurnover,
                Fees,                 OrderActionService,
                MarginSimulation,     ExternalPortfolios,
                Alerts,               ForwardPositions,
                AEOthersAndLayout};
    default:
        return {AccountModel,      RiskAttributeModel, ProductMaster, PositionMarginMethod,
                OrderList,         PostTradeAllocation, Fees,         PortfolioList,
                PortfolioReplay,   OrderActionService, MarginSimulation, Alerts,
                Approvals,         StoredOrders,       DBPositionCallAndTurnover,
                ForwardPositions,  AccountInfoMode};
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
