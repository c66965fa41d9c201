/*
 * Keeps one account's orders, exchange orders and trades and turns them into position rows. A
 * record comes in through AddOrder, AddExchOrder or AddTrade and changes the day's row in
 * TradePositions; RecalcPosition then joins that row with the BOD row into Positions. An exchange
 * order or trade that comes before its order is parked and replayed once the order is known. A
 * contribution is taken back by applying it again with the opposite sign. Totals, averages and the
 * master list are computed from the rows, while m_replayValid and m_records mark caches stale when
 * records move.
 */
#include "PortfolioClass.h"

#include "Account.h"
#include "AccountModel.h"
#include "CurrencyProcessor.h"
#include "PortfolioList.h"
#include "PriceClass.h"
#include "exchOrder.h"
#include "zubContainers.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include "rtClock.h"
#include "rtPrefetch.h"
#include "rtSlotPool.h"

#include <QDate>

#include <mutex>

#include <algorithm>
#include <cmath>

namespace {

// Set in flags1 of a Snapshots copy while that copy's figures are counted in a row.
constexpr int kAppliedMark = 0x20;

// The entries sort as text, by time first and trade number second; ReplayIndex reads the number
// back from behind the first equals sign.
QString timeIndexEntry(const TzubTrade* trade) {
    return trade->exeTime.trimmed() + u'=' + trade->tradeNo.trimmed();
}

bool isZero(double value, double tolerance = 1e-6) {
    return std::fabs(value) <= tolerance;
}

}  // namespace

std::function<QString()>& TPortfolioClass::LoginUser() {
    static std::function<QString()> user = [] { return TZUBOrderList::LoginID(); };
    return user;
}

quint64 TPortfolioClass::s_refreshPass = 0;

TPortfolioClass::TPortfolioClass(bool) {
    // The callback holds a bare pointer to this portfolio, so the registration must not outlast
    // it.
    m_ratioHandle = TCurrencyProcessor::GetInstance().RegisterRatioCallback(
        this, [this](TCurrencyData*) { OnCurrencyRatio(); });
}

TPortfolioClass::~TPortfolioClass() = default;

TPositionDataClass* TPortfolioClass::GetBODPosition(const QString& key) const {
    return BODPositions.Get(key);
}

TPositionDataClass* TPortfolioClass::GetTradePosition(const QString& key) const {
    return TradePositions.Get(key);
}

void TPortfolioClass::SetAccount(const QString& accountId) {
    AccountID = accountId;
    TAccountModel* model = TAccountModel::GetInstance();
    Account = model ? model->GetAccountInfo(accountId) : nullptr;
}

namespace {

// The row of the key in a list, made (with its symbol) when missing, takes the loaded row.
TPositionDataClass* mergeRow(TPositionListClass& list, const TPositionDataClass& row) {
    TPositionDataClass* target = list.Get(row.Key);
    if (!target) {
        target = list.Add(row.Key, std::make_unique<TPositionDataClass>());
        target->Key = row.Key;
        target->SetSymbol(row.Symbol);
    }
    target->Assign(row);
    return target;
}

}  // namespace

void TPortfolioClass::SetBODPosition(const TPositionDataClass& row) {
    // The loaders own the average prices of the BOD rows.
    mergeRow(BODPositions, row)->AvgPrice = row.AvgPrice;
    RecalcPosition(row.Key);
}

void TPortfolioClass::SetTradePosition(const TPositionDataClass& row) {
    mergeRow(TradePositions, row);
    RecalcPosition(row.Key);
}

void TPortfolioClass::changed(TPositionDataClass* row) {
    SetDirty(true);
    if (OnChange)
        OnChange(this, row);
}

// The symbol and cash mark are used only when the row is made; a row already there keeps its own.
// TradePositions owns the row.
TPositionDataClass* TPortfolioClass::todayRow(const QString& key, bool isCurrency,
                                              const QString& symbol) {
    TPositionDataClass* row = TradePositions.Get(key);
    if (!row) {
        row = TradePositions.Add(key, std::make_unique<TPositionDataClass>());
        row->Key = key;
        row->SetSymbol(symbol);
        row->IsCurrency = isCurrency;
    }
    return row;
}

// ---------------------------------------------------------------------------------------
// Records

TzubOrder* TPortfolioClass::FindOrder(const QString& orderNo, const QString& exchOrderNo) const {
    // A given order number decides alone; only an empty one goes the long way, from exchange order
    // to order. Parked exchange orders are not searched, so their order counts as unknown.
    if (!orderNo.isEmpty())
        return Orders.Get(orderNo);
    const TexchOrder* exchOrder = ExchOrders.Get(exchOrderNo);
    return exchOrder ? Orders.Get(exchOrder->zubOrderNo) : nullptr;
}

// Builds a table of the trades in time order and caches it until a record changes. It holds bare
// pointers to trades and orders, so its contents must not be used after a call that changes
// records. Each trade carries an index into the parallel lists of keys, symbols, accounts and row
// hints: trades with keys A, B, A get 0, 1, 0.
const TReplayIndex& TPortfolioClass::ReplayIndex() {
    if (m_replayValid)
        return m_replay;
    m_replay.trades.clear();
    m_replay.keys.clear();
    m_replay.keySymbols.clear();
    m_replay.keyAccounts.clear();
    m_replay.keyIndex.clear();
    m_replay.rowHints.clear();
    m_replay.trades.reserve(TradeTimeIndex.size());
    for (const QString& entry : TradeTimeIndex) {
        const qsizetype at = entry.indexOf(u'=');
        const QString number = at < 0 ? QString() : entry.mid(at + 1);
        TzubTrade* trade = Trades.Get(number);
        if (!trade && m_waitingTrades.contains(number))
            trade = ParkedTrades.Get(number);
        if (!trade)
            continue;
        const QString key = GetPositionKey(trade);
        auto it = m_replay.keyIndex.find(key);
        if (it == m_replay.keyIndex.end()) {
            it = m_replay.keyIndex.insert(key, int(m_replay.keys.size()));
            m_replay.keys << key;
            m_replay.keySymbols << trade->symbol;
            m_replay.keyAccounts << trade->account;
        }
        const TzubOrder* order = FindOrder(QString(), trade->exchNo);
        m_replay.trades.push_back(
            {trade, order, it.value(), trade->side, order ? order->openClose : 0,
             order && IsTransferSource(order->orderSource), trade->fillQty, trade->fillPrice});
    }
    m_replay.rowHints.assign(size_t(m_replay.keys.size()), TKeyRowHints());
    m_replayValid = true;
    return m_replay;
}

bool TPortfolioClass::IsOwnUserOrder(const TzubOrder* order) const {
    // The session spells the login in capitals; records keep the user id as entered.
    return order && IsOwnAccount(order->account) && !order->user.isEmpty() &&
           order->user.compare(LoginUser()(), Qt::CaseInsensitive) == 0;
}

bool TPortfolioClass::IsCCOGSell(const TzubOrder* order) {
    return order && order->side == 1 && !order->GetCCOGInvestorID().isEmpty();
}

bool TPortfolioClass::IsTransferTrade(const TzubTrade* trade) const {
    const TzubOrder* order = trade ? FindOrder(QString(), trade->exchNo) : nullptr;
    return order && IsTransferSource(order->orderSource);
}

// Orders outside a basket count. Inside one, bit 0x10000 drops the TEMPLATE wave and bit 0x20000
// drops every other wave, so an order with both bits is dropped either way and one with neither
// counts.
bool TPortfolioClass::CountsForPending(const TzubOrder* order) {
    if (order->basketId().isEmpty())
        return true;
    const bool templateWave = order->waveId() == QLatin1String("TEMPLATE");
    if ((order->flags1 & 0x10000) && templateWave)
        return false;
    if ((order->flags1 & 0x20000) && !templateWave)
        return false;
    return true;
}

// ProcessOrder runs first and compares with its own snapshot, not with the held record. That is
// why an update works even when the held object was changed in place and the same pointer is
// passed again.
void TPortfolioClass::AddOrder(TzubOrder* order) {
    if (!order || !IsOwnAccount(order->account))
        return;
    m_replayValid = false;
    ++m_records;
    ProcessOrder(order);
    if (TzubOrder* held = Orders.Get(order->zubOrderNo)) {
        if (held != order) {
            held->qty = order->qty;
            held->price = order->price;
            held->status = order->status;
            held->fillQty = order->fillQty;
            held->tag35 = order->tag35;
            held->setCounterParty(order->counterParty());
            held->message = order->message;
            held->statusFlags = order->statusFlags;
            held->extraAttrs = order->extraAttrs;
        }
        changed(nullptr);
        return;
    }
    // A first sighting at status -1 without a fill is not stored; one with a fill is, as its
    // trades must be able to find it.
    if (order->status == -1 && isZero(order->fillQty))
        return;
    // From here the order can be found, which AddExchOrder and AddTrade rely on for the records
    // replayed below.
    Orders.Add(order->zubOrderNo, order);
    QList<TexchOrder*> waiting;
    // Gathered before anything is replayed, since the replay takes entries out of the list walked
    // here.
    for (int i = 0; i < ParkedExchOrders.Count(); ++i)
        if (ParkedExchOrders.At(i)->zubOrderNo == order->zubOrderNo)
            waiting << ParkedExchOrders.At(i);
    for (TexchOrder* exchOrder : waiting) {
        ParkedExchOrders.Take(exchOrder->orderNo);
        AddExchOrder(exchOrder);
    }
    replayParkedTrades([&](TzubTrade* trade) {
        const TexchOrder* exchOrder = ExchOrders.Get(trade->exchNo);
        return exchOrder && exchOrder->zubOrderNo == order->zubOrderNo;
    });
    changed(nullptr);
}

void TPortfolioClass::AddExchOrder(TexchOrder* exchOrder) {
    if (!exchOrder || !IsOwnAccount(exchOrder->account))
        return;
    m_replayValid = false;
    ++m_records;
    // The number now belongs to another order, so the old entry goes and the new one is filed
    // below.
    if (const TexchOrder* held = ExchOrders.Get(exchOrder->orderNo);
        held && held->zubOrderNo != exchOrder->zubOrderNo)
        ExchOrders.Take(exchOrder->orderNo);
    if (ExchOrders.Contains(exchOrder->orderNo))
        return;
    if (TzubOrder* order = Orders.Get(exchOrder->zubOrderNo)) {
        ExchOrders.Add(exchOrder->orderNo, exchOrder);
        const TElHashList* listed = order->exchOrderList();
        if (!listed || listed->GetItem(exchOrder->orderNo) != exchOrder)
            order->addExchOrder(exchOrder);
    } else if (!ParkedExchOrders.Contains(exchOrder->orderNo)) {
        ParkedExchOrders.Add(exchOrder->orderNo, exchOrder);
    }
    replayParkedTrades([&](TzubTrade* trade) {
        // Needs the order to be known too, so an exchange order parked just now releases no trade.
        return trade->exchNo == exchOrder->orderNo && FindOrder(QString(), trade->exchNo);
    });
    SetDirty(true);
    if (!SuppressExchOrderCallback && OnChange)
        OnChange(this, nullptr);
}

// Turns provisional trades into full ones. What countWaitingTrade added is taken back first, or
// the trade would count twice. AddTrade then looks the order up itself, so a null order is enough,
// and counts the trade with the order's own data.
void TPortfolioClass::replayParkedTrades(const std::function<bool(TzubTrade*)>& ready) {
    QList<TzubTrade*> due;
    for (int i = 0; i < ParkedTrades.Count(); ++i)
        if (ready(ParkedTrades.At(i)))
            due << ParkedTrades.At(i);
    for (TzubTrade* trade : due) {
        takeBackWaitingTrade(trade->tradeNo);
        ParkedTrades.Take(trade->tradeNo);
        AddTrade(trade, nullptr);
        // AddTrade may refuse the trade, for example when its number is stored already; an adopted
        // copy is then in no list and is freed here.
        ReleaseIfUnused(trade);
    }
}

// Counts a trade whose order is not known, so the position moves at once. What depends on the
// order (own user, CCOG, open-close) is passed as false or 0. The figures added are kept in
// m_waitingTrades, so they can be taken back exactly even if the trade object changes. A buy of
// 100 at 5 adds 100 and 500 now; on replay both go out and AddTrade brings them in again with the
// order's data.
void TPortfolioClass::countWaitingTrade(TzubTrade* trade) {
    const QString number = trade->tradeNo;
    // A newer version of a waiting trade replaces the one that waited, and what it added.
    takeBackWaitingTrade(number);
    if (TzubTrade* parked = ParkedTrades.Get(number); parked && parked != trade) {
        ParkedTrades.Take(number);
        ReleaseIfUnused(parked);
    }
    if (!ParkedTrades.Contains(number))
        ParkedTrades.Add(number, trade);
    bool currency = false;
    WaitingTrade waiting;
    waiting.key = GetPositionKey(trade, &currency);
    waiting.timeEntry = timeIndexEntry(trade);
    waiting.side = trade->side;
    waiting.shortSell = trade->shortSell;
    waiting.qty = trade->fillQty;
    waiting.amount = double(trade->fillPrice) * trade->fillQty;
    // Only what a trade moves without its order: cash and zero-price trades count through
    // their orders.
    waiting.applied = !currency && !isZero(trade->fillPrice, 1e-12);
    TPositionDataClass* row = nullptr;
    if (waiting.applied) {
        row = todayRow(waiting.key, currency, trade->symbol);
        ApplyTradeToPosition(row, waiting.side, false, waiting.shortSell, false, 0, waiting.qty,
                             waiting.amount);
        zubLogMsg(QStringLiteral("Trade %1 of %2 counted before its order %3 is known")
                      .arg(number, AccountID, trade->orderNo),
                  zubLogInfo);
    }
    m_waitingTrades.insert(number, waiting);
    TradeTimeIndex.insert(
        std::upper_bound(TradeTimeIndex.begin(), TradeTimeIndex.end(), waiting.timeEntry),
        waiting.timeEntry);
    m_replayValid = false;
    ++m_records;
    if (row) {
        RecalcPosition(waiting.key);
        changed(row);
    }
}

// Undoes countWaitingTrade except for the ParkedTrades entry, which the caller handles. A number
// that is not waiting does nothing, so no check is needed before the call. Telling listeners is
// also left to the caller.
void TPortfolioClass::takeBackWaitingTrade(const QString& tradeNo) {
    const auto it = m_waitingTrades.find(tradeNo);
    if (it == m_waitingTrades.end())
        return;
    // Copied because erasing the entry ends the life of the original.
    const WaitingTrade waiting = it.value();
    m_waitingTrades.erase(it);
    const auto at =
        std::lower_bound(TradeTimeIndex.begin(), TradeTimeIndex.end(), waiting.timeEntry);
    if (at != TradeTimeIndex.end() && *at == waiting.timeEntry)
        TradeTimeIndex.erase(at);
    m_replayValid = false;
    ++m_records;
    if (!waiting.applied)
        return;
    if (TPositionDataClass* row = TradePositions.Get(waiting.key)) {
        ApplyTradeToPosition(row, waiting.side, false, waiting.shortSell, false, 0, -waiting.qty,
                             -waiting.amount);
        RecalcPosition(waiting.key);
    }
}

void TPortfolioClass::indexTrade(const TzubTrade* trade) {
    m_replayValid = false;
    ++m_records;
    const QString entry = timeIndexEntry(trade);
    TradeTimeIndex.insert(std::upper_bound(TradeTimeIndex.begin(), TradeTimeIndex.end(), entry),
                          entry);
}

// The entry is built anew from the trade's time and number, so this must run while both are as
// they were in indexTrade and before the trade is freed.
void TPortfolioClass::unindexTrade(const TzubTrade* trade) {
    m_replayValid = false;
    ++m_records;
    const QString entry = timeIndexEntry(trade);
    const auto it = std::lower_bound(TradeTimeIndex.begin(), TradeTimeIndex.end(), entry);
    if (it != TradeTimeIndex.end() && *it == entry)
        TradeTimeIndex.erase(it);
}

// Takes ownership until ReleaseIfUnused or ClearAll frees the trade. std::move only casts, so
// trade.get() still gives the key before the assignment empties the pointer.
void TPortfolioClass::AdoptTrade(std::unique_ptr<TzubTrade> trade) {
    if (trade)
        m_owned[trade.get()] = std::move(trade);
}

// Frees an adopted trade that neither trade list holds any more; a trade that was not adopted is
// left alone. Take it out of the lists first, and do not use the pointer afterwards.
void TPortfolioClass::ReleaseIfUnused(TzubTrade* trade) {
    const auto it = m_owned.find(trade);
    if (it == m_owned.end())
        return;
    // Compared by pointer: another version stored under the same number does not keep this one
    // alive.
    if (Trades.Get(trade->tradeNo) == trade || ParkedTrades.Get(trade->tradeNo) == trade)
        return;
    m_owned.erase(it);
}

// Adds a trade's effect with sign 1 and takes it back with -1 along the same path, so the two
// cancel out as long as trade and order are unchanged between. For a buy of 200 at 10, sign -1
// passes on -200 and -2000.
void TPortfolioClass::applyTrade(const TzubTrade& trade, const TzubOrder* order,
                                 TPositionDataClass* row, double sign) {
    const bool transfer = IsTransferTrade(&trade);
    if (row->IsCurrency || isZero(trade.fillPrice, 1e-12) || transfer) {
        // Only a zero-price transfer moves the stock quantities; other zero-price and cash
        // trades are counted through their orders.
        if (transfer && order && isZero(order->price))
            ApplyZeroPriceTrade(row, trade.side, IsOwnUserOrder(order), order->openClose,
                                sign * trade.fillQty);
        return;
    }
    const int openClose = order ? order->openClose : 0;
    ApplyTradeToPosition(row, trade.side, IsOwnUserOrder(order), trade.shortSell, IsCCOGSell(order),
                         openClose, sign * trade.fillQty, sign * trade.fillPrice * trade.fillQty);
}

// The stored version and the status choose the case: an amendment replaces the stored trade, a
// cancellation removes it, a known trade is ignored, and a new one is stored or left waiting.
// Amended and newly stored trades share the count at the end. Amending a buy of 100 at 10 to 80 at
// 10 first moves the row by -100 and -1000, then by 80 and 800.
void TPortfolioClass::AddTrade(TzubTrade* trade, TzubOrder* order) {
    if (!trade || !IsOwnAccount(trade->account))
        return;
    m_replayValid = false;
    ++m_records;
    const QString number = trade->tradeNo;
    TzubTrade* stored = Trades.Get(number);
    if (stored && stored != trade && trade->status == 3) {
        // An amended trade: the stored version's contribution goes, the new one comes in.
        Trades.Take(number);
        unindexTrade(stored);
        bool currency = false;
        // The key comes from the stored version, since the new one may map to another row.
        const QString oldKey = GetPositionKey(stored, &currency);
        if (TPositionDataClass* row = TradePositions.Get(oldKey))
            applyTrade(*stored, FindOrder(QString(), stored->exchNo), row, -1);
        ReleaseIfUnused(stored);
        Trades.Add(number, trade);
        indexTrade(trade);
        if (!ExchOrders.Contains(trade->exchNo) && !ParkedTrades.Contains(number))
            ParkedTrades.Add(number, trade);
        order = FindOrder(QString(), trade->exchNo);
    } else if (trade->status == -1 || trade->status == 4) {
        // A cancellation takes back what the stored version added, whatever its kind; one
        // of a trade still waiting for its order just stops it waiting.
        if (ParkedTrades.Contains(number) && !stored) {
            // Read before takeBackWaitingTrade erases the entry that holds it.
            const QString key = m_waitingTrades.value(number).key;
            takeBackWaitingTrade(number);
            TzubTrade* parked = ParkedTrades.Take(number);
            ReleaseIfUnused(parked);
            if (TPositionDataClass* row = TradePositions.Get(key)) {
                RecalcPosition(key);
                changed(row);
            }
            return;
        }
        if (!stored)
            return;
        Trades.Take(number);
        unindexTrade(stored);
        bool currency = false;
        const QString key = GetPositionKey(stored, &currency);
        TPositionDataClass* row = TradePositions.Get(key);
        if (row && stored != trade)
            applyTrade(*stored, FindOrder(QString(), stored->exchNo), row, -1);
        ReleaseIfUnused(stored);
        RecalcPosition(key);
        changed(row);
        return;
    } else if (stored) {
        return;
    } else {
        TexchOrder* exchOrder = ExchOrders.Get(trade->exchNo);
        if (!exchOrder) {
            countWaitingTrade(trade);
            return;
        }
        // A copy made for this portfolio is not listed on the order list's exchange order,
        // which holds the original already.
        if (!OwnsTrade(trade))
            exchOrder->addTrade(trade);
        TzubOrder* held = Orders.Get(exchOrder->zubOrderNo);
        if (!held) {
            countWaitingTrade(trade);
            return;
        }
        Trades.Add(number, trade);
        indexTrade(trade);
        order = held;
    }
    bool currency = false;
    const QString key = GetPositionKey(trade, &currency);
    TPositionDataClass* row = todayRow(key, currency, trade->symbol);
    applyTrade(*trade, order, row, 1);
    RecalcPosition(key);
    changed(row);
}

// ---------------------------------------------------------------------------------------
// Orders and their working and done state

bool TPortfolioClass::counts(const TzubOrder& order, bool instrument, bool firstSight) const {
    const int status = order.status;
    // Cash orders and zero-price transfers count at statuses 3 and 7, at 4 only with instruction
    // bit 0x80, and at 1 only while ProcessOrder has no snapshot. A cash order first seen at 1 is
    // counted; a change to 3 takes it back and counts it again, a change to 4 without the bit only
    // takes it back.
    const bool transfer = IsTransferSource(order.orderSource) && isZero(order.price);
    if (!instrument || transfer)
        return status == 3 || status == 7 || (status == 4 && (order.instruction & 0x80)) ||
               (firstSight && status == 1);
    if (status == 0 || status == 1 || status == 2 || status == 8)
        return true;
    return firstSight && status == 5 && (order.flags4 & 0x200);
}

// Applies an order to its row with sign 1 or takes it back with -1. To cancel out, the second call
// needs the same values as the first, which is why ProcessOrder then passes the snapshot.
void TPortfolioClass::contribute(const TzubOrder& order, TPositionDataClass* row, double sign) {
    const bool sale = order.side == 1;
    if (row->IsCurrency) {
        if (order.instruction & 0x100000) {
            applyGTCCash(order, row, sign);
            return;
        }
        // A cash order carries its sum in price, or in amount with instruction bit 0x80. The sign
        // of that field is dropped, and side gives the direction.
        const double amount =
            sign * std::fabs((order.instruction & 0x80) ? order.amount : double(order.price));
        // The first matching case takes the whole sum, so the order of the tests decides for an
        // order that fits several.
        if (order.flags1 & 0x10) {
            row->CurrencyNetAmount += sale ? amount : -amount;
        } else if (order.flags1 & 0x200000) {
            (sale ? row->CcyAmount201 : row->CcyAmount202) += amount;
        } else if ((order.instruction & 0x8000) &&
                   order.ExtraAttr(QStringLiteral("SIO")) == QLatin1String("CT")) {
            (sale ? row->CcySellAmountCT : row->CcyBuyAmountCT) += amount;
        } else if (sale) {
            row->SellAmount += amount;
            row->CcySellOrderAmount += amount;
            CcyOrderSellTotal += amount;
        } else if (order.side == 0) {
            row->BuyAmount += amount;
            row->CcyBuyOrderAmount += amount;
            CcyOrderBuyTotal += amount;
        }
        return;
    }
    if (IsTransferSource(order.orderSource) && isZero(order.price)) {
        // Without bit 0x100000 such a transfer adds nothing here; its stock moves through its
        // trades in ApplyZeroPriceTrade.
        if (order.instruction & 0x100000)
            applyGTCQty(order, row, sign);
        return;
    }
    if (!CountsForPending(&order))
        return;
    const double price = ((order.instruction & 0x200) && order.price < 1e-7) ? double(order.price1)
                                                                             : double(order.price);
    // Only the open remainder is pending: 1000 ordered and 400 filled at a price of 2.5 gives 600
    // and an amount of 1500.
    const double r = sign * (order.qty - order.fillQty);
    if (order.side == 0) {
        row->PendingBuyQty = row->GetPendingBuyQty() + r;
        row->PendingBuyAmount += r * price;
        if (order.openClose == 1)
            row->PendingBuyOpenQty += r;
        else if (order.openClose == 2)
            row->PendingBuyCloseQty += r;
        else if (order.openClose == 4)
            row->PendingBuyCloseTodayQty += r;
    } else if (order.side == 1) {
        row->PendingSellQty = row->GetPendingSellQty() + r;
        row->PendingSellAmount += r * price;
        if (order.openClose == 1)
            row->PendingSellOpenQty += r;
        else if (order.openClose == 2)
            row->PendingSellCloseQty += r;
        else if (order.openClose == 4)
            row->PendingSellCloseTodayQty += r;
        if (IsCCOGSell(&order))
            row->CCOGPendingSellQty += r;
    }
}

// Returns 1 for a later day, 0 for today and -1 for a day gone by; callers take 0 or less as
// reached. The text is year/month/day, and only two characters after the second slash are read, so
// a time behind a two-digit day is ignored.
int TPortfolioClass::CompareDateToToday(const QString& text) {
    const QStringList parts = text.trimmed().split(u'/');
    bool okYear = false, okMonth = false, okDay = false;
    const QDate date = parts.size() == 3 ? QDate(parts[0].toInt(&okYear), parts[1].toInt(&okMonth),
                                                 parts[2].left(2).toInt(&okDay))
                                         : QDate();
    if (!okYear || !okMonth || !okDay || !date.isValid()) {
        // Counting an unreadable date as reached would move cash or stock early.
        zubLogMsg(QStringLiteral("==========CompareDateToToday == %1 is not a date").arg(text),
                  zubLogInfo);
        return 1;
    }
    const QDate today = rt::Clock::now().date();
    return date > today ? 1 : date == today ? 0 : -1;
}

// Needs both dates; without them the order is logged and adds nothing. On side 1 each date feeds
// its own sum, so an order past both adds to both: 300 with only the value date reached goes to
// GTCCashSellByValue alone. On side 0 the sum is added once when either date is reached.
void TPortfolioClass::applyGTCCash(const TzubOrder& order, TPositionDataClass* row, double sign) {
    if (order.expiryDate().isEmpty() || order.valueDate().isEmpty()) {
        zubLogMsg(
            QStringLiteral("==========GTC Deposit/WithDraw,but miss ExpireDate Or ValueDate==: ") +
                order.zubOrderNo,
            zubLogError);
        return;
    }
    const double amount =
        sign * ((order.instruction & 0x80) ? std::fabs(order.amount) : double(order.price));
    const bool valued = CompareDateToToday(order.valueDate()) <= 0;
    const bool expired = CompareDateToToday(order.expiryDate()) <= 0;
    if (order.side == 1) {
        if (valued)
            row->GTCCashSellByValue += amount;
        if (expired)
            row->GTCCashSellByExpiry += amount;
    } else if (order.side == 0 && (valued || expired)) {
        row->GTCCashBuy += amount;
        row->GTCCashBuy2 += amount;
    }
}

// The stock counterpart of applyGTCCash, which also moves Qty. On side 1 the quantity leaves once,
// whether one date or both are reached. On side 0 only the value date adds to Qty; the expiry date
// just fills GTCDepositExpiredQty.
void TPortfolioClass::applyGTCQty(const TzubOrder& order, TPositionDataClass* row, double sign) {
    if (order.expiryDate().isEmpty() || order.valueDate().isEmpty()) {
        zubLogMsg(
            QStringLiteral("==========GTC Deposit/WithDraw,but miss ExpireDate Or ValueDate==: ") +
                order.zubOrderNo,
            zubLogError);
        return;
    }
    const double q =
        sign * ((order.instruction & 0x80) ? std::fabs(order.amount) : double(order.qty));
    const bool valued = CompareDateToToday(order.valueDate()) <= 0;
    const bool expired = CompareDateToToday(order.expiryDate()) <= 0;
    if (order.side == 1) {
        if (valued || expired) {
            row->GTCWithdrawQty2 += q;
            row->GTCWithdrawQty += q;
            row->Qty -= q;
        }
    } else if (order.side == 0) {
        if (valued) {
            row->GTCDepositValuedQty += q;
            row->Qty += q;
        }
        if (expired)
            row->GTCDepositExpiredQty += q;
    }
}

// Keeps an order's contribution in step with its latest state. Snapshots holds a private copy of
// what was last counted; on a change that copy is taken back and the new state counted. A buy of
// 1000 that gets 400 filled so moves the pending quantity by -1000 and then by 600.
void TPortfolioClass::ProcessOrder(TzubOrder* order) {
    if (order->flags1 & 0x20000000)
        return;
    bool currency = false;
    const QString key = GetPositionKey(order, &currency);
    TPositionDataClass* row = todayRow(key, currency, order->symbol);
    const bool instrument = !row->IsCurrency;
    TzubOrder* snapshot = Snapshots.Get(order->zubOrderNo);
    // Runs after the contribution, so the copy and its mark say what the row holds.
    const auto keep = [&](bool applied) {
        if (!snapshot)
            snapshot = Snapshots.Add(order->zubOrderNo, std::make_unique<TzubOrder>());
        snapshot->assignNoMarket(*order);
        // The applied mark lives on the private copy only; the order list's record is
        // shared with every view.
        snapshot->flags1 =
            applied ? (order->flags1 | kAppliedMark) : (order->flags1 & ~kAppliedMark);
    };
    if (!snapshot) {
        // The copy is made only once the order counts, so an order that does not count yet is
        // treated as first seen again next time.
        if (counts(*order, instrument, true)) {
            contribute(*order, row, 1);
            keep(true);
        }
    } else {
        // Error codes 0 and 2 are taken as equal: going from 0 to 2 is no change, from 0 to 5 it
        // is.
        const bool errorMoved = snapshot->errorCode != order->errorCode &&
                                !((snapshot->errorCode == 0 || snapshot->errorCode == 2) &&
                                  (order->errorCode == 0 || order->errorCode == 2));
        // Only these fields start a recount; a new value in another one alone leaves the figures
        // and the copy as they are.
        const bool changedOrder = snapshot->qty != order->qty || snapshot->price != order->price ||
                                  snapshot->fillQty != order->fillQty ||
                                  snapshot->status != order->status ||
                                  snapshot->amount != order->amount || errorMoved;
        if (changedOrder) {
            if (snapshot->flags1 & kAppliedMark) {
                bool oldCurrency = false;
                // The key comes from the copy, so the figures leave the row they went into even if
                // the order now maps to another.
                const QString oldKey = GetPositionKey(snapshot, &oldCurrency);
                contribute(*snapshot, todayRow(oldKey, oldCurrency, snapshot->symbol), -1);
                snapshot->flags1 &= ~kAppliedMark;
            }
            const bool applied = counts(*order, instrument, false);
            if (applied)
                contribute(*order, row, 1);
            keep(applied);
        }
    }
    RecalcPosition(key);
}

// ---------------------------------------------------------------------------------------
// Rows

void TPortfolioClass::RecalcPosition(const QString& key) {
    ++m_records;
    TPositionDataClass* bod = BODPositions.Get(key);
    TPositionDataClass* today = TradePositions.Get(key);
    TPositionDataClass* combined = Positions.Get(key);
    if (!combined) {
        combined = Positions.Add(key, std::make_unique<TPositionDataClass>());
        combined->Key = key;
        const TPositionDataClass* source = bod ? bod : today;
        if (source)
            combined->SetSymbol(source->Symbol);
    }
    double qty = 0, shortQty = 0, own = 0;
    if (bod) {
        // The BOD row is assigned first, the day's fields go over it, and the three holdings are
        // set last as sums. With 500 in the BOD row and -200 today, Qty becomes 300.
        combined->Assign(*bod);
        qty = bod->Qty;
        shortQty = bod->ShortQty;
        own = bod->OwnEntryQty;
    }
    if (today) {
        combined->AssignTodayFields(*today);
        combined->Qty = qty + today->Qty;
        combined->ShortQty = shortQty + today->ShortQty;
        combined->OwnEntryQty = own + today->OwnEntryQty;
    }
}

// The gathered pointers are used only while the record count and all four stamps match; after a
// change they may no longer fit the rows.
inline bool TPortfolioClass::priceItemsHold() const {
    const PriceItems& p = m_priceItems;
    return p.taken && p.records == m_records && p.bod == BODPositions.Stamp() &&
           p.today == TradePositions.Stamp() && p.combined == Positions.Stamp() &&
           p.items == TPositionDataClass::PriceItemStamp();
}

// Lists each price item once over the three position lists and passes over rows without one. The
// stamps are stored along with the pointers, so the next check compares with the state gathered
// here.
void TPortfolioClass::takePriceItems() {
    PriceItems& p = m_priceItems;
    p.at.clear();
    p.taken = true;
    p.records = m_records;
    p.bod = BODPositions.Stamp();
    p.today = TradePositions.Stamp();
    p.combined = Positions.Stamp();
    p.items = TPositionDataClass::PriceItemStamp();
    for (const TPositionListClass* list : {&Positions, &BODPositions, &TradePositions})
        for (int i = 0; i < list->Count(); ++i)
            if (const TPriceClass* price = list->At(i)->PriceItem;
                price && std::find(p.at.begin(), p.at.end(), price) == p.at.end())
                p.at.push_back(price);
}

// Gives read hints only and changes nothing. Use false first, for the portfolio's own members, and
// then true, since that form reads m_priceItems itself. The loop relies on AccountID being
// declared before m_priceItems.
void TPortfolioClass::PrefetchDirtyCheck(bool items) const {
    if (items) {
        if (!m_priceItems.at.empty())
            rt::PrefetchForRead(m_priceItems.at.data());
        return;
    }
    // From the account to the price items, the figures lie together (two lines a hint).
    const char* end = reinterpret_cast<const char*>(&m_priceItems + 1);
    for (const char* at = reinterpret_cast<const char*>(&AccountID); at < end; at += 128)
        rt::PrefetchForRead(at);
}

// Sets Dirty when a price item of the rows has changed, without calling OnChange. The Changed mark
// is only read here, not cleared.
void TPortfolioClass::CheckPriceChanges() {
    if (Dirty)
        return;
    if (!priceItemsHold())
        takePriceItems();
    for (const TPriceClass* price : m_priceItems.at)
        if (price->Changed) {
            Dirty = true;
            return;
        }
}

// Averages the BOD long holding and today's purchases; sales and a BOD short holding play no part.
// 100 held at 10 and 100 bought for 1200 give (1200 + 1000) / 200 = 11. With neither, the result
// is 0.
double TPortfolioClass::GetAvgBuyPrice(const QString& key) {
    TPositionDataClass* bod = BODPositions.Get(key);
    const TPositionDataClass* today = TradePositions.Get(key);
    const TPositionDataClass* combined = Positions.Get(key);
    const double l = bod && bod->Qty > 0 ? bod->Qty : 0;
    const double b = today ? today->GetBuyQty() : 0;
    if (isZero(l + b, 1e-12))
        return 0;
    const double amount = combined ? combined->BuyAmount : 0;
    return (amount + (l > 0 ? l * bod->GetAvgPriceOrClose() : 0)) / (l + b);
}

// The mirror of GetAvgBuyPrice: a negative BOD holding counts as sold at its own price. -50 at 20
// and 50 sold for 900 give (900 + 1000) / 100 = 19.
double TPortfolioClass::GetAvgSellPrice(const QString& key) {
    TPositionDataClass* bod = BODPositions.Get(key);
    const TPositionDataClass* today = TradePositions.Get(key);
    const TPositionDataClass* combined = Positions.Get(key);
    const double s = bod && bod->Qty < 0 ? -bod->Qty : 0;
    const double t = today ? today->GetSellQty() : 0;
    if (isZero(s + t, 1e-12))
        return 0;
    const double amount = combined ? combined->SellAmount : 0;
    return (amount + (s > 0 ? s * bod->GetAvgPriceOrClose() : 0)) / (s + t);
}

double TPortfolioClass::GetBODNetQty(const TPositionDataClass* combined) const {
    if (!combined)
        return 0;
    const TPositionDataClass* bod = GetBODPosition(combined->Key);
    return combined->BODQty - (bod ? bod->ShortQty : 0);
}

// Net cost divided by net quantity, so sales lower the cost by what they brought in. 100 held at
// 10, 100 bought for 1200 and 50 sold for 700 give (1000 + 1200 - 700) / 150 = 10. A missing
// combined row or a net quantity near zero gives 0.
double TPortfolioClass::GetAvgCostPrice(const QString& key) {
    TPositionDataClass* bod = BODPositions.Get(key);
    TPositionDataClass* combined = Positions.Get(key);
    if (!combined)
        return 0;
    double a = 0;
    if (bod)
        a = std::fabs(bod->AvgPrice) < 1e-6 ? bod->GetPrevClose() : bod->AvgPrice;
    // The start's short leg held at its own average counts against the long one.
    const double bodShort = bod ? bod->ShortQty : 0;
    const double shortCost = isZero(bodShort, 0) ? 0 : bodShort * bod->GetSPriceOrClose();
    const double q = combined->BODQty - bodShort + combined->GetBuyQty() - combined->GetSellQty() +
                     combined->DepositQty - combined->WithdrawQty;
    if (std::fabs(q) <= 1e-5)
        return 0;
    const double transfers = combined->DepositQty - combined->WithdrawQty;
    // Transfers have no traded amount, so they are valued at the previous close, which is asked
    // for only when there is a net transfer.
    const double close = isZero(transfers, 0) ? 0 : combined->GetPrevClose();
    return (combined->BODQty * a - shortCost + combined->BuyAmount - combined->SellAmount +
            close * transfers) /
           q;
}

// A null currency takes all rows, otherwise only rows of that currency count. The amounts go
// through the base conversion in both cases, so the sums are not in the currency asked for.
TPortfolioAmounts TPortfolioClass::sumAmounts(const QString* currency) {
    TPortfolioAmounts sums;
    for (int i = 0; i < Positions.Count(); ++i) {
        TPositionDataClass* row = Positions.At(i);
        if (currency && row->GetCurrency() != *currency)
            continue;
        TPriceClass* price = row->GetPriceItem();
        const auto toBase = [&](double amount) {
            bool converted = true;
            // Without a price item the amount goes in unconverted and rateMissing stays untouched.
            // A failed conversion sets it, and the value returned is still added.
            const double value = price ? price->ToBaseCurrency(amount, &converted) : amount;
            if (!converted)
                sums.rateMissing = true;
            return value;
        };
        if (row->IsCurrency) {
            sums.ccyBuy += toBase(row->BuyAmount);
            sums.ccySell += toBase(row->SellAmount);
            continue;
        }
        const int type = row->GetProductType();
        if (type == 0 || type == 2 || type == 3)
            continue;
        sums.buy += toBase(row->BuyAmount);
        sums.sell += toBase(row->SellAmount);
        sums.pendingBuy += toBase(row->PendingBuyAmount);
        sums.pendingSell += toBase(row->PendingSellAmount);
    }
    return sums;
}

void TPortfolioClass::RecalcTotals() {
    if (!CalcTotals)
        return;
    const TPortfolioAmounts sums = sumAmounts(nullptr);
    TotalBuyAmount = sums.buy;
    TotalSellAmount = sums.sell;
    TotalPendingBuyAmount = sums.pendingBuy;
    TotalPendingSellAmount = sums.pendingSell;
    TotalCcyBuyAmount = sums.ccyBuy;
    TotalCcySellAmount = sums.ccySell;
    TotalsRateMissing = sums.rateMissing;
}

TPortfolioAmounts TPortfolioClass::SumAmountsByCurrency(const QString& currency) {
    if (!CalcTotals)
        return {};
    return sumAmounts(&currency);
}

// Sums the trades whose order has flags2 bit 0x1, side 1 as money in and other sides as money out.
// fillPrice is taken as the whole sum, so the quantity is left out: 500 on side 1 at rate 2 and
// 200 on side 0 at rate 1 give 1000 - 200 = 800. An empty currency takes all.
double TPortfolioClass::SumCurrencyCashFlow(const QString& currency) {
    double sum = 0;
    if (Orders.IsEmpty())
        return 0;
    for (int i = 0; i < Trades.Count(); ++i) {
        const TzubTrade* trade = Trades.At(i);
        const TzubOrder* order = FindOrder(QString(), trade->exchNo);
        if (!order || !(order->flags2 & 0x1))
            continue;
        if ((order->flags2 & 0x80000) &&
            !((order->flags2 & 0x100000) &&
              order->ExtraAttr(QStringLiteral("TADirect")) == QLatin1String("4")))
            continue;
        if (!currency.isEmpty() && order->currency != currency)
            continue;
        const double rate = TCurrencyProcessor::RateOf(order->currency);
        sum += trade->fillPrice * rate * (trade->side == 1 ? 1 : -1);
    }
    return sum;
}

namespace {

// Adds one portfolio's row to the summary. Long and short are told apart row by row before adding,
// so one account's long does not hide another's short: BODQty of 100 and -40 gives SumBODQty 60,
// SumBODLong 100 and SumBODShort -40.
void addSummary(TPositionDataClass* sum, const TPositionDataClass* row,
                const TPositionDataClass* bod) {
    sum->SumQty += row->Qty;
    sum->SumShortQty += row->ShortQty;
    sum->SumSellQty += row->SellQty;
    sum->SumPendingSellQty += row->PendingSellQty;
    sum->SumPendingBuyQty += row->PendingBuyQty;
    sum->SumBODQty += row->BODQty;
    sum->SumBuyQty += row->BuyQty;
    sum->SumWithdrawQty += row->WithdrawQty;
    sum->SumDepositQty += row->DepositQty;
    if (bod)
        sum->SumBODShortQty += bod->ShortQty;
    sum->SumCCOGSellQty += row->CCOGSellQty;
    if (row->BODQty > 1e-6)
        sum->SumBODLong += row->BODQty;
    else if (row->BODQty < -1e-6)
        sum->SumBODShort += row->BODQty;
    const double net = row->BuyQty - row->SellQty;
    if (net > 1e-6)
        sum->SumNetBought += net;
    else if (net < -1e-6)
        sum->SumNetSold += net;
    const double held =
        row->BuyQty + row->BODQty + row->DepositQty - row->SellQty - row->WithdrawQty;
    if (held > 1e-6)
        sum->SumLongQty += held;
    else if (held < -1e-6)
        sum->SumShortPosQty += held;
    sum->SumBuyOpenQty += row->BuyOpenQty;
    sum->SumSellCloseQty += row->SellCloseQty;
    sum->SumSellOpenQty += row->SellOpenQty;
    sum->SumBuyCloseQty += row->BuyCloseQty;
    sum->SumPendingBuyOpenQty += row->PendingBuyOpenQty;
    sum->SumPendingSellCloseQty += row->PendingSellCloseQty;
    sum->SumPendingSellOpenQty += row->PendingSellOpenQty;
    sum->SumPendingBuyCloseQty += row->PendingBuyCloseQty;
    sum->SumPendingSellCloseTodayQty += row->PendingSellCloseTodayQty;
    sum->SumPendingBuyCloseTodayQty += row->PendingBuyCloseTodayQty;
}

}  // namespace

// Rebuilds the list on each call from this portfolio and, for a master account, from the
// sub-accounts' portfolios that are found. The portfolio keeps ownership, and the next call clears
// the rows, so do not hold row pointers across calls.
TPositionListClass* TPortfolioClass::GetMasterPositionList() {
    if (!MasterPositions)
        MasterPositions = std::make_unique<TPositionListClass>();
    MasterPositions->Clear();
    const auto add = [this](const TPortfolioClass* portfolio) {
        for (int i = 0; i < portfolio->Positions.Count(); ++i) {
            const TPositionDataClass* row = portfolio->Positions.At(i);
            TPositionDataClass* sum = MasterPositions->Get(row->Key);
            if (!sum) {
                sum = MasterPositions->Add(row->Key, std::make_unique<TPositionDataClass>());
                sum->Key = row->Key;
                sum->SetSymbol(row->Symbol);
            }
            addSummary(sum, row, portfolio->BODPositions.Get(row->Key));
        }
    };
    add(this);
    TAccountModel* model = TAccountModel::GetInstance();
    if (Account && Account->GetIsMasterAcct() && model && model->MasterSubAccounts) {
        if (const TRefList<TAccount>* subs = model->MasterSubAccounts->Get(AccountID))
            for (int i = 0; i < subs->Count(); ++i)
                if (TPortfolioList* list = TPortfolioList::GetInstance())
                    if (const TPortfolioClass* sub = list->GetPortfolio(subs->At(i)->AccountID))
                        add(sub);
    }
    return MasterPositions.get();
}

void TPortfolioClass::OnCurrencyRatio() {
    if (OnChange)
        OnChange(this, nullptr);
}

// Drops records and position rows without telling listeners. The trade lists are emptied before
// m_owned frees the adopted trades, so they are not left with dead pointers. With Snapshots gone,
// an order sent again counts as first seen.
void TPortfolioClass::ClearAll() {
    BODPositions.Clear();
    TradePositions.Clear();
    Positions.Clear();
    Trades.Clear();
    ParkedTrades.Clear();
    m_waitingTrades.clear();
    m_owned.clear();
    Snapshots.Clear();
    TradeTimeIndex.clear();
    m_replayValid = false;
    ++m_records;
    ExchOrders.Clear();
    Orders.Clear();
    ParkedExchOrders.Clear();
}

// ---------------------------------------------------------------------------------------

void MoveHoldingLeg(TPositionDataClass* row, int side, int shortSellType, double q) {
    // A fill moves one leg only: a short-sell sale opens short, a covering purchase closes it,
    // every other fill moves the long leg; the net (GetNetQty) so moves by the fill once.
    if (side == 0) {
        // A purchase closes short only with type 3, while a sale opens short with any type but 0.
        // Selling 100 short and covering 40 leaves ShortQty 60 higher and Qty untouched.
        if (shortSellType == 3)
            row->ShortQty -= q;
        else
            row->Qty += q;
    } else if (side == 1) {
        if (shortSellType != 0)
            row->ShortQty += q;
        else
            row->Qty -= q;
    }
}

// Expects q and a both negative when a trade is taken back, so no separate undo is needed. An
// ordinary buy of 100 at 5 with open-close 1 raises Qty, BuyQty and BuyOpenQty by 100, and
// BuyAmount and BuyOpenAmount by 500. Open-close values other than 1, 2 and 4 reach only the
// overall figures.
void ApplyTradeToPosition(TPositionDataClass* row, int side, bool ownUser, int shortSellType,
                          bool ccogSell, int openClose, double q, double a) {
    MoveHoldingLeg(row, side, shortSellType, q);
    if (side == 0) {
        if (shortSellType == 3)
            row->ShortSellAmount -= a;
        if (ownUser)
            row->OwnEntryQty += q;
        row->BuyQty = row->GetBuyQty() + q;
        row->BuyAmount += a;
        if (openClose == 1) {
            row->BuyOpenQty += q;
            row->BuyOpenAmount += a;
        } else if (openClose == 2) {
            row->BuyCloseQty += q;
            row->BuyCloseAmount += a;
        } else if (openClose == 4) {
            row->BuyCloseTodayQty += q;
            row->BuyCloseTodayAmount += a;
        }
    } else if (side == 1) {
        if (ccogSell)
            row->CCOGSellQty += q;
        if (shortSellType != 0)
            row->ShortSellAmount += a;
        if (ownUser)
            row->OwnEntryQty -= q;
        row->SellQty = row->GetSellQty() + q;
        row->SellAmount += a;
        if (openClose == 1) {
            row->SellOpenQty += q;
            row->SellOpenAmount += a;
        } else if (openClose == 2) {
            row->SellCloseQty += q;
            row->SellCloseAmount += a;
        } else if (openClose == 4) {
            row->SellCloseTodayQty += q;
            row->SellCloseTodayAmount += a;
        }
    }
}

// Moves quantities only, through DepositQty and WithdrawQty instead of BuyQty and SellQty. That
// keeps a transfer out of the traded totals; GetAvgCostPrice values it at the previous close
// instead.
void ApplyZeroPriceTrade(TPositionDataClass* row, int side, bool ownUser, int openClose, double q) {
    if (side == 0) {
        row->DepositQty += q;
        row->Qty += q;
        if (ownUser)
            row->OwnEntryQty += q;
        if (openClose == 1)
            row->BuyOpenQty += q;
        else if (openClose == 2)
            row->BuyCloseQty += q;
        else if (openClose == 4)
            row->BuyCloseTodayQty += q;
    } else if (side == 1) {
        row->WithdrawQty += q;
        row->Qty -= q;
        if (ownUser)
            row->OwnEntryQty -= q;
        if (openClose == 1)
            row->SellOpenQty += q;
        else if (openClose == 2)
            row->SellCloseQty += q;
        else if (openClose == 4)
            row->SellCloseTodayQty += q;
    }
}

// ---------------------------------------------------------------------------------------
// Where portfolios live

namespace {

// Behind a lock, wherever a portfolio is made or freed.
std::mutex& portfolioSlotsLock() {
    // Left on the heap for good, so a portfolio freed while statics are being destroyed still
    // finds it; the pools below are kept the same way.
    static auto* lock = new std::mutex;
    return *lock;
}

// One pool for each class's size, each slot on a cache line's start.
rt::TSlotPool& portfolioSlots(std::size_t size) {
    static auto* pools = new std::vector<std::unique_ptr<rt::TSlotPool>>;
    // Call with portfolioSlotsLock held, since the list can grow here. The pools sit behind
    // pointers, so a reference given out earlier stays valid when it does.
    for (const auto& pool : *pools)
        if (pool->ObjectSize() == size)
            return *pool;
    pools->push_back(std::make_unique<rt::TSlotPool>(size, 64, 64));
    return *pools->back();
}

}  // namespace

void* TPortfolioClass::operator new(std::size_t size) {
    const std::lock_guard lock(portfolioSlotsLock());
    return portfolioSlots(size).Take();
}

// The size picks the pool, so it must be the one given to operator new. Deleting a derived object
// through a base pointer therefore needs a virtual destructor, which makes the language pass the
// real size.
void TPortfolioClass::operator delete(void* p, std::size_t size) noexcept {
    if (!p)
        return;
    const std::lock_guard lock(portfolioSlotsLock());
    portfolioSlots(size).Give(p);
}
