/*
 * Keeps the login's own share of an account's fills in separate client rows. Each trade is booked
 * by the base class first, then traced to its order through the exchange order number: a client
 * order's trade goes into the rows, a trade with no known order is parked as a copy. When the
 * order or the exchange order arrives later, the parked copies are replayed. The last applied
 * version of each trade number is remembered, so repeats change nothing and amendments undo the
 * earlier booking first.
 */
#include "ClientPortfolioClass.h"

#include "Account.h"
#include "AccountModel.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <cmath>

namespace {

bool cancelled(const TzubTrade& trade) {
    return trade.status == -1 || trade.status == 4;
}

}  // namespace

// Ordinary orders match on the user named in the order. Orders from source "I" and zero-price
// transfers match on the UserID of this portfolio's account instead, whoever the order names. Both
// comparisons ignore case, and an empty login owns nothing.
bool TClientPortfolioClass::IsClientOrder(const TzubOrder* order) const {
    if (!order || !IsOwnAccount(order->account))
        return false;
    const QString login = LoginUser()();
    const bool transfer = std::fabs(order->price) <= 1e-6 && IsTransferSource(order->orderSource);
    if (order->orderSource == QLatin1String("I") || transfer) {
        TAccountModel* model = TAccountModel::GetInstance();
        const TAccount* account = model ? model->GetAccountInfo(AccountID) : nullptr;
        return account && !login.isEmpty() &&
               account->UserID.compare(login, Qt::CaseInsensitive) == 0;
    }
    return !login.isEmpty() && order->user.compare(login, Qt::CaseInsensitive) == 0;
}

// Identifying fields are filled only on creation; a row that already exists keeps its symbol and
// currency flag whatever is passed.
TPositionDataClass* TClientPortfolioClass::clientRow(const QString& key, bool isCurrency,
                                                     const QString& symbol) {
    TPositionDataClass* row = ClientPositions.Get(key);
    if (!row) {
        row = ClientPositions.Add(key, std::make_unique<TPositionDataClass>());
        row->Key = key;
        row->SetSymbol(symbol);
        row->IsCurrency = isCurrency;
    }
    return row;
}

void TClientPortfolioClass::AddOrder(TzubOrder* order) {
    // The replay creates the client row even when no trade is parked, so an order without fills
    // already has an empty row.
    if (order && IsOwnAccount(order->account) && IsClientOrder(order))
        ReplayClientTrades(order);
    TPortfolioClass::AddOrder(order);
}

void TClientPortfolioClass::AddExchOrder(TexchOrder* exchOrder) {
    // Handles an order that was known before its exchange order: parked trades carry the exchange
    // number, so this arrival is what makes them traceable.
    if (exchOrder && IsOwnAccount(exchOrder->account))
        if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance())
            if (const TzubOrder* order = list->getOrderByOrderNum(exchOrder->zubOrderNo);
                order && IsClientOrder(order))
                ReplayClientTrades(order);
    TPortfolioClass::AddExchOrder(exchOrder);
}

void TClientPortfolioClass::AddTrade(TzubTrade* trade, TzubOrder* order) {
    TPortfolioClass::AddTrade(trade, order);
    if (!trade || !IsOwnAccount(trade->account))
        return;
    // Ownership is decided from the order list; the order argument goes to the base class alone.
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    const TexchOrder* exchOrder = list ? list->getExchOrder(trade->exchNo) : nullptr;
    const TzubOrder* owner = exchOrder ? list->getOrderByOrderNum(exchOrder->zubOrderNo) : nullptr;
    if (owner) {
        if (IsClientOrder(owner))
            ApplyClientTrade(owner, trade);
        return;
    }
    // One copy per trade number: a later version overwrites the parked one, so the replay applies
    // just the newest state.
    TzubTrade* parked = ParkedClientTrades.Get(trade->tradeNo);
    if (!parked)
        parked = ParkedClientTrades.Add(trade->tradeNo, std::make_unique<TzubTrade>());
    parked->assign(*trade);
}

void TClientPortfolioClass::ReplayClientTrades(const TzubOrder* order) {
    bool currency = false;
    const QString key = GetPositionKey(order, &currency);
    clientRow(key, currency, order->symbol);
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    // Keys are collected first because taking entries out during the index loop would shift the
    // positions still to be visited.
    QStringList due;
    for (int i = 0; i < ParkedClientTrades.Count(); ++i) {
        const TzubTrade* trade = ParkedClientTrades.At(i);
        const TexchOrder* exchOrder = list ? list->getExchOrder(trade->exchNo) : nullptr;
        if (exchOrder && exchOrder->zubOrderNo == order->zubOrderNo)
            due << ParkedClientTrades.KeyAt(i);
    }
    for (const QString& number : due) {
        std::unique_ptr<TzubTrade> trade = ParkedClientTrades.Take(number);
        ApplyClientTrade(order, trade.get());
    }
}

void TClientPortfolioClass::move(const TzubOrder* order, const TzubTrade& trade, double sign) {
    bool currency = false;
    const QString key = GetPositionKey(&trade, &currency);
    TPositionDataClass* row = clientRow(key, currency, trade.symbol);
    // With sign -1 the same arithmetic runs backwards, which cancels out only if the trade passed
    // is the very version booked before.
    const double q = sign * trade.fillQty;
    const bool zeroPrice = std::fabs(trade.fillPrice) <= 1e-6;
    const bool transfer = order && IsTransferSource(order->orderSource);
    if (trade.side == 1) {
        // A zero-price transfer changes the quantity and the withdrawn total, then returns before
        // the holding leg and the sell figures are touched.
        if (zeroPrice && transfer) {
            row->Qty -= q;
            row->WithdrawQty += q;
            return;
        }
        MoveHoldingLeg(row, trade.side, trade.shortSell, q);
        row->SellQty = row->GetSellQty() + q;
        row->SellAmount += q * trade.fillPrice;
    } else if (trade.side == 0) {
        if (zeroPrice && transfer) {
            row->Qty += q;
            row->DepositQty += q;
            return;
        }
        MoveHoldingLeg(row, trade.side, trade.shortSell, q);
        row->BuyQty = row->GetBuyQty() + q;
        row->BuyAmount += q * trade.fillPrice;
    }
}

void TClientPortfolioClass::ApplyClientTrade(const TzubOrder* order, const TzubTrade* trade) {
    if (!trade)
        return;
    // Example: a buy of 100 at 10 amended to 80 at 10 takes out 100 and 1000, then adds 80 and
    // 800, leaving BuyQty 20 lower.
    TzubTrade* last = ClientTrades.Get(trade->tradeNo);
    if (last && last->fillQty == trade->fillQty && last->status == trade->status &&
        std::fabs(last->fillPrice - trade->fillPrice) <= 1e-6)
        return;
    // Each version replaces the one applied before it: that one's share goes first, so an
    // amendment moves the rows once and a cancellation only takes out what is there.
    if (last && !cancelled(*last))
        move(order, *last, -1);
    if (!cancelled(*trade))
        move(order, *trade, 1);
    if (!last)
        last = ClientTrades.Add(trade->tradeNo, std::make_unique<TzubTrade>());
    // Cancelled versions are remembered too, so a repeated cancellation is recognised and a later
    // version finds nothing to undo.
    last->assign(*trade);
}

void TClientPortfolioClass::BODPositionChanged(const QString& key) {
    const TPositionDataClass* bod = GetBODPosition(key);
    TAccountModel* model = TAccountModel::GetInstance();
    if (!bod || !model || !model->GetAccountInfo(AccountID))
        return;
    // The client row is only made to exist here; the BOD figures go into the separate copy, which
    // is refreshed on each call.
    if (!ClientPositions.Get(key)) {
        TPositionDataClass* row = ClientPositions.Add(key, std::make_unique<TPositionDataClass>());
        row->Key = key;
        row->SetSymbol(key);
    }
    TPositionDataClass* copy = ClientBODPositions.Get(key);
    if (!copy) {
        copy = ClientBODPositions.Add(key, std::make_unique<TPositionDataClass>());
        copy->Key = key;
    }
    copy->Assign(*bod);
}

void TClientPortfolioClass::ClearAll() {
    TPortfolioClass::ClearAll();
    ClientPositions.Clear();
    ClientBODPositions.Clear();
    // Forgetting the applied versions with the rows lets a reloaded day count afresh.
    ClientTrades.Clear();
    ParkedClientTrades.Clear();
}
