/*
 * Adds up the buy and sell value of completed trades per destination broker and exchange,
 * converted at the rate of each symbol's currency. A loader turns database rows or server replies
 * into trades and passes them to addTrade, which files each under its broker beside a small value
 * entry. finishLoad then looks up the rates, values the brokers, subscribes to static items still
 * without data, sums the totals and fires the channel event. Once the last awaited item arrives,
 * or when RecalculateAll is called, the sums are worked out again from the stored entries.
 * addTrade only appends, so a loader has to call clearAll before a new set.
 */
#include "CTFDataModel.h"

#include "AttrObject.h"
#include "CurrencyProcessor.h"
#include "DatabaseAccess.h"
#include "orderITS.h"
#include "rtException.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubTrade.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <exception>

namespace {

// Not owned: whoever installs a model keeps it alive, and its destructor clears this pointer.
TCTFDataModel* g_installed = nullptr;
std::unique_ptr<TCTFDataModel> g_plain;

// Handlers are added to and removed from static items under this name together with the model's
// address, so both sides have to use the same pair.
const QByteArray kStaticProcedure = QByteArrayLiteral("TCTFDataModel.OnStaticItem");

// Null for an empty symbol and while there is no manager, so callers have to test the result.
TsubItem* staticItemOf(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    return manager && !symbol.isEmpty() ? manager->SymbolOfStatic(symbol, true) : nullptr;
}

// The rate of the symbol's currency; 0 while its static data or currency is unknown, so the
// trade is valued unconverted.
double rateOf(const TsubItem* item) {
    if (!item || item->state == 0)
        return 0;
    const QString currency = item->getValue(23);
    if (currency.isEmpty())
        return 0;
    return TCurrencyProcessor::RateOf(currency);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TBrokerInfo

TzubTrade* TBrokerInfo::AddTrade(const QString& tradeNo, std::unique_ptr<TzubTrade> trade) {
    int first = 1;  // SEHK
    if (!IsSEHKTrade(*trade)) {
        int slot = Exchanges.IndexOf(trade->exchange);
        if (slot < 0) {
            Exchanges.Add(trade->exchange, std::make_unique<TTradeFeedInfo>(trade->exchange));
            slot = Exchanges.Count() - 1;
        }
        // The entry at index 1 gives 3 + 2 * 1 = 5, so its buys go to bucket 5 and its sells to 6.
        // The bucket stores the position, not the name, so entries of Exchanges must not be
        // reordered or removed while trades refer to them.
        first = 3 + 2 * slot;
    }
    TValueEntry value;
    // Kept in the trade's own currency; the rate is applied at each revaluation, so a rate change
    // needs no new amounts.
    value.Amount = trade->fillPrice * trade->fillQty;
    // Only completed buys and sells count.
    if (trade->status == 3 && (trade->side == 0 || trade->side == 1))
        value.Bucket = first + trade->side;
    // Pushed for every trade, counted or not, because Recalculate() finds the trade of Values[i]
    // at Trades[i].
    Values.push_back(value);
    // Taken before the move empties the pointer. It stays valid when Trades grows, since only the
    // owning pointers move and not the trades.
    TzubTrade* raw = trade.get();
    Trades.push_back(TTradeEntry{tradeNo, std::move(trade)});
    return raw;
}

TzubTrade* TBrokerInfo::TradeAt(int index) const {
    return index >= 0 && index < TradeCount() ? Trades[size_t(index)].Trade.get() : nullptr;
}

bool TBrokerInfo::IsSEHKTrade(const TzubTrade& trade) {
    return trade.exchange.isEmpty() || trade.exchange == QLatin1String("SEHK");
}

// Looks through the trades rather than Exchanges, so a trade without an exchange is found under
// "SEHK" and a trade that is not completed counts too. An empty name matches nothing.
bool TBrokerInfo::HasExchange(const QString& exchange) const {
    if (exchange.isEmpty())
        return false;
    const bool sehk = exchange == QLatin1String("SEHK");
    for (const TTradeEntry& entry : Trades)
        if (entry.Trade->exchange == exchange || (sehk && IsSEHKTrade(*entry.Trade)))
            return true;
    return false;
}

namespace {

// Sums a broker's completed trades, each at the rate rateOf(index) gives; summed in locals,
// as the day's feed is revalued on every rate change.
template <class RateOf>
void sumBroker(TBrokerInfo& broker, RateOf rateOf) {
    // Kept between calls to reuse its memory. Two other exchanges need 3 + 2 * 2 = 7 places, of
    // which 3 to 6 are used; the first three only keep the bucket numbers usable as indexes.
    thread_local std::vector<double> sums;
    sums.assign(size_t(3 + 2 * broker.Exchanges.Count()), 0.0);
    double* const sum = sums.data();
    double buy = 0, sell = 0;  // SEHK, the most trades, in registers
    const std::vector<TBrokerInfo::TValueEntry>& values = broker.Values;
    for (size_t i = 0; i < values.size(); ++i) {
        const TBrokerInfo::TValueEntry& entry = values[i];
        if (entry.Bucket == 0)
            continue;
        const double rate = rateOf(i, entry);
        // An unknown rate arrives as 0 and must not wipe out the trade: an amount of 500 counts as
        // 500 then, and as 1000 at a rate of 2.
        const double value = entry.Amount * (rate > 0 ? rate : 1.0);
        if (entry.Bucket == 1)
            buy += value;
        else if (entry.Bucket == 2)
            sell += value;
        else
            sum[entry.Bucket] += value;
    }
    broker.BuyValue = buy;
    broker.SellValue = sell;
    // SEHK alone; the other exchanges are found only in their own entries.
    broker.TotalValue = buy + sell;
    for (int e = 0; e < broker.Exchanges.Count(); ++e) {
        broker.Exchanges.At(e)->BuyValue = sum[3 + 2 * e];
        broker.Exchanges.At(e)->SellValue = sum[4 + 2 * e];
    }
}

// Revalues many brokers at once at the rates of the model's symbol table. Each broker's sums
// are one chain of additions that must keep the trade order (so the figures never move by a
// rounding), which leaves a single broker's walk waiting on every add; walking several
// brokers side by side, each in its own registers, keeps the adds of different brokers in
// flight together. The figures are those of TBrokerInfo::Recalculate(slotRates).
void revalueBrokers(const TKeyedList<TBrokerInfo>& brokers, const std::vector<double>& slotRates) {
    constexpr int kLanes = 4;  // the walk below is written out for four
    // One broker being summed: Next to End are its trades still to add. A null Broker marks the
    // lane as free, which the closing loop relies on.
    struct TLane {
        const TBrokerInfo::TValueEntry* Next = nullptr;
        const TBrokerInfo::TValueEntry* End = nullptr;
        double Buy = 0, Sell = 0;
        double* Sum = nullptr;
        TBrokerInfo* Broker = nullptr;
    };
    // One buffer per lane, because refilling a lane resizes its buffer while the Sum pointers of
    // the others are in use.
    thread_local std::vector<double> laneSums[kLanes];
    TLane lanes[kLanes];
    // The factor each symbol's trades are valued at: its rate, or 1 (unconverted) while the
    // rate is unknown; worked out once per symbol rather than once per trade.
    thread_local std::vector<double> factors;
    factors.resize(slotRates.size());
    for (size_t i = 0; i < slotRates.size(); ++i)
        factors[i] = slotRates[i] > 0 ? slotRates[i] : 1.0;
    const double* const rates = factors.data();
    const size_t slotCount = factors.size();
    const int brokerCount = brokers.Count();
    int nextBroker = 0;

    const auto finish = [](TLane& lane) {
        TBrokerInfo& broker = *lane.Broker;
        broker.BuyValue = lane.Buy;
        broker.SellValue = lane.Sell;
        broker.TotalValue = lane.Buy + lane.Sell;
        for (int e = 0; e < broker.Exchanges.Count(); ++e) {
            broker.Exchanges.At(e)->BuyValue = lane.Sum[3 + 2 * e];
            broker.Exchanges.At(e)->SellValue = lane.Sum[4 + 2 * e];
        }
        // Frees the lane, so the closing loop does not store its sums a second time.
        lane.Broker = nullptr;
    };
    // Gives the lane the next broker with trades; brokers without any are settled at once.
    const auto fill = [&](int l) {
        TLane& lane = lanes[l];
        // False means no broker with trades is left. The lane is free then: either it was already,
        // or the last broker without trades was just settled in it.
        while (nextBroker < brokerCount) {
            TBrokerInfo* broker = brokers.At(nextBroker++);
            std::vector<double>& sums = laneSums[l];
            sums.assign(size_t(3 + 2 * broker->Exchanges.Count()), 0.0);
            lane.Next = broker->Values.data();
            lane.End = lane.Next + broker->Values.size();
            lane.Buy = lane.Sell = 0;
            // Read after assign, which may have moved the buffer.
            lane.Sum = sums.data();
            lane.Broker = broker;
            if (lane.Next != lane.End)
                return true;
            finish(lane);
        }
        return false;
    };
    // One trade of a lane. SEHK buys and sells add a zero when they do not apply rather than
    // branch: a sum starting at +0 is never -0, so adding +0 leaves it as it is.
    const auto add = [rates, slotCount](const TBrokerInfo::TValueEntry& entry, double& buy,
                                        double& sell, double* sum) {
        // The cast turns a slot of -1 into a very large number, so one comparison catches both a
        // missing slot and one beyond the table. Such a trade is valued at 1.
        const double value =
            entry.Amount *
            (size_t(unsigned(entry.SymbolSlot)) < slotCount ? rates[entry.SymbolSlot] : 1.0);
        buy += entry.Bucket == 1 ? value : 0.0;
        sell += entry.Bucket == 2 ? value : 0.0;
        if (entry.Bucket >= 3)
            sum[entry.Bucket] += value;
    };
    const auto step = [&add](TLane& lane) { add(*lane.Next++, lane.Buy, lane.Sell, lane.Sum); };

    // With fewer than four brokers that have trades, the side by side loop is skipped and the
    // closing loop does all the work.
    int active = 0;
    while (active < kLanes && fill(active))
        ++active;
    while (active == kLanes) {
        // The steps all four lanes can take without an end test. With 10, 4, 7 and 4 trades left
        // the run is 4: the second and fourth lanes are then done, the others have 6 and 3 left.
        // It is at least 1, as fill only hands out brokers with trades.
        ptrdiff_t run = lanes[0].End - lanes[0].Next;
        for (int l = 1; l < kLanes; ++l)
            run = std::min(run, lanes[l].End - lanes[l].Next);
        // The lanes' sums in locals, so the stores to the other exchanges' sums cannot be
        // taken to touch them and they stay in registers.
        double buy0 = lanes[0].Buy, sell0 = lanes[0].Sell, buy1 = lanes[1].Buy,
               sell1 = lanes[1].Sell, buy2 = lanes[2].Buy, sell2 = lanes[2].Sell,
               buy3 = lanes[3].Buy, sell3 = lanes[3].Sell;
        const TBrokerInfo::TValueEntry *p0 = lanes[0].Next, *p1 = lanes[1].Next,
                                       *p2 = lanes[2].Next, *p3 = lanes[3].Next;
        double *sum0 = lanes[0].Sum, *sum1 = lanes[1].Sum, *sum2 = lanes[2].Sum,
               *sum3 = lanes[3].Sum;
        for (ptrdiff_t i = 0; i < run; ++i) {
            add(p0[i], buy0, sell0, sum0);
            add(p1[i], buy1, sell1, sum1);
            add(p2[i], buy2, sell2, sum2);
            add(p3[i], buy3, sell3, sum3);
        }
        lanes[0].Buy = buy0, lanes[0].Sell = sell0, lanes[1].Buy = buy1, lanes[1].Sell = sell1;
        lanes[2].Buy = buy2, lanes[2].Sell = sell2, lanes[3].Buy = buy3, lanes[3].Sell = sell3;
        for (TLane& lane : lanes)
            lane.Next += run;
        for (int l = 0; l < kLanes; ++l) {
            if (lanes[l].Next != lanes[l].End)
                continue;
            finish(lanes[l]);
            // Setting active to l, at most 3, ends the outer loop. Later lanes that ran out in the
            // same run are passed over by the break with Broker still set; the closing loop finds
            // nothing to add for them and stores their sums.
            if (!fill(l)) {
                active = l;  // fewer brokers left than lanes: end them one by one
                break;
            }
        }
    }
    for (TLane& lane : lanes) {
        if (!lane.Broker)
            continue;
        while (lane.Next != lane.End)
            step(lane);
        finish(lane);
    }
}

}  // namespace

// Looks up the static item for each trade, so it needs no symbol table and also works for a broker
// whose entries have no slot.
void TBrokerInfo::Recalculate() {
    sumBroker(*this, [this](size_t i, const TValueEntry&) {
        return rateOf(staticItemOf(Trades[i].Trade->symbol));
    });
}

// A slot of -1, as AddTrade leaves it, or one beyond the table gives 0, which sumBroker values
// unconverted.
void TBrokerInfo::Recalculate(const std::vector<double>& slotRates) {
    const size_t slotCount = slotRates.size();
    sumBroker(*this, [&slotRates, slotCount](size_t, const TValueEntry& entry) {
        return entry.SymbolSlot >= 0 && size_t(entry.SymbolSlot) < slotCount
                   ? slotRates[size_t(entry.SymbolSlot)]
                   : 0.0;
    });
}

// ---------------------------------------------------------------------------------------
// TCTFDataModel

TCTFDataModel::TCTFDataModel() = default;

TCTFDataModel::~TCTFDataModel() {
    // Takes the handlers off the items still awaited; they captured this model and must not run
    // after it is gone.
    clearAll();
    if (g_installed == this)
        g_installed = nullptr;
}

// An installed model goes before the plain one even when the plain one was made earlier. A caller
// that kept a reference to the plain model goes on using that one.
TCTFDataModel& TCTFDataModel::GetInstance() {
    if (g_installed)
        return *g_installed;
    if (!g_plain)
        g_plain = std::make_unique<TCTFDataModel>();
    return *g_plain;
}

// Takes no ownership. Null brings GetInstance back to the plain model.
void TCTFDataModel::SetInstance(TCTFDataModel* model) {
    g_installed = model;
}

// Destroys the plain model, so references to it from GetInstance end here; an installed model is
// only forgotten.
void TCTFDataModel::ResetInstance() {
    g_installed = nullptr;
    g_plain.reset();
}

// An empty name means SEHK, not the sum of all exchanges. An exchange without an entry gives 0.
double TCTFDataModel::GetBuyValue(const QString& exchange) const {
    if (exchange.isEmpty() || exchange == QLatin1String("SEHK"))
        return BuyValue;
    const TTradeFeedInfo* info = ExchangeTotals.Get(exchange);
    return info ? info->BuyValue : 0;
}

double TCTFDataModel::GetSellValue(const QString& exchange) const {
    if (exchange.isEmpty() || exchange == QLatin1String("SEHK"))
        return SellValue;
    const TTradeFeedInfo* info = ExchangeTotals.Get(exchange);
    return info ? info->SellValue : 0;
}

// TotalValue covers SEHK only, so the turnover of all exchanges has to be added up from
// ExchangeTotals as well.
double TCTFDataModel::GetTurnover(const QString& exchange) const {
    if (exchange.isEmpty() || exchange == QLatin1String("SEHK"))
        return TotalValue;
    const TTradeFeedInfo* info = ExchangeTotals.Get(exchange);
    return info ? info->GetTotal() : 0;
}

void TCTFDataModel::Refresh() {
    FireCTFUpdate();
}

// There is no source to read here, so both arguments are ignored and listeners are told of an
// empty model.
void TCTFDataModel::Load(const QString&, const QString&) {
    clearAll();
    SumTotals();
    FireCTFUpdate();
}

int TCTFDataModel::TradeCount() const {
    int count = 0;
    for (int i = 0; i < Brokers.Count(); ++i)
        count += Brokers.At(i)->TradeCount();
    return count;
}

// Gives each symbol one index, valid until clearAll because the table only grows. The item may
// still be null; refreshRates looks for it again.
int TCTFDataModel::symbolSlot(const QString& symbol) {
    const auto it = m_symbolIndex.constFind(symbol);
    if (it != m_symbolIndex.constEnd())
        return it.value();
    const int slot = int(m_symbols.size());
    m_symbols.push_back({symbol, staticItemOf(symbol)});
    m_symbolIndex.insert(symbol, slot);
    return slot;
}

void TCTFDataModel::refreshRates() {
    // One currency lookup per symbol rather than per trade: a day's feed holds many trades
    // of few symbols.
    // A symbol's currency is read once its static data is there; the rates are then read
    // once per currency.
    for (TSymbolSlot& slot : m_symbols) {
        // -2 means undecided, so symbols settled by an earlier call cost no further lookup of
        // static data.
        if (slot.Currency != -2)
            continue;
        if (!slot.Item)
            slot.Item = staticItemOf(slot.Symbol);
        // Left at -2 to be tried again on the next call; until then its rate is 0 and its trades
        // count unconverted.
        if (!slot.Item || slot.Item->state == 0)
            continue;
        const QString currency = slot.Item->getValue(23);
        if (currency.isEmpty()) {
            // The data is there but names no currency. This is not asked again until clearAll, and
            // the trades stay unconverted.
            slot.Currency = -1;
            continue;
        }
        int index = int(m_currencies.indexOf(currency));
        if (index < 0) {
            index = int(m_currencies.size());
            m_currencies << currency;
        }
        slot.Currency = index;
    }
    // Read anew on each call, even for known currencies, as this is how a rate change gets in.
    // Fifty symbols in two currencies take two reads.
    std::vector<double> currencyRates(size_t(m_currencies.size()));
    for (int i = 0; i < m_currencies.size(); ++i)
        currencyRates[size_t(i)] = TCurrencyProcessor::RateOf(m_currencies.at(i));
    // Indexed by symbol slot, so it has to be as long as m_symbols before the brokers are valued.
    m_rates.resize(m_symbols.size());
    for (size_t i = 0; i < m_symbols.size(); ++i) {
        const int currency = m_symbols[i].Currency;
        m_rates[i] = currency >= 0 ? currencyRates[size_t(currency)] : 0;
    }
}

void TCTFDataModel::addTrade(std::unique_ptr<TzubTrade> trade) {
    const QString brokerId = trade->brokerId();
    TBrokerInfo* broker = Brokers.Get(brokerId);
    if (!broker)
        broker = Brokers.Add(brokerId, std::make_unique<TBrokerInfo>(brokerId));
    const int slot = symbolSlot(trade->symbol);
    // The symbol, the number and the broker id are all read before the move, which leaves trade
    // null.
    const QString key = trade->tradeNo;
    broker->AddTrade(key, std::move(trade));
    // AddTrade has just appended this entry, so back() is the one of this trade. The broker cannot
    // set the slot itself, as the symbol table belongs to the model.
    broker->Values.back().SymbolSlot = slot;
}

// Brokers and symbol table go together, since the value entries hold indexes into the table. The
// totals keep their old figures until SumTotals runs.
void TCTFDataModel::clearAll() {
    for (auto it = PendingItems.begin(); it != PendingItems.end(); ++it)
        it.value()->DeleteOnData(kStaticProcedure, this);
    PendingItems.clear();
    Brokers.Clear();
    m_symbols.clear();
    m_symbolIndex.clear();
    m_rates.clear();
    m_currencies.clear();
}

void TCTFDataModel::finishLoad() {
    // Has to come first: it fills the rates used by the valuation and the items checked in the
    // loop below.
    refreshRates();
    revalueBrokers(Brokers, m_rates);
    // Trades in a currency not known yet are revalued once their static items arrive.
    for (const TSymbolSlot& slot : m_symbols) {
        // A symbol without an item has nothing to subscribe to. The test of PendingItems prevents
        // a second handler when this runs again without clearAll.
        if (!slot.Item || slot.Item->state != 0 || PendingItems.contains(slot.Symbol))
            continue;
        slot.Item->AddOnData(
            kStaticProcedure, this, [this](void* sender) { OnStaticItem(sender); },
            QStringLiteral("TCTFDataModel"));
        PendingItems.insert(slot.Symbol, slot.Item);
    }
    SumTotals();
    FireCTFUpdate();
}

// Each item is heard once and then let go. The revaluation waits for the last one, so three
// awaited items cause one pass and one announcement instead of three.
void TCTFDataModel::OnStaticItem(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    item->DeleteOnData(kStaticProcedure, this);
    // Searched by item, because the sender does not tell the symbol; every entry holding the item
    // is removed.
    for (auto it = PendingItems.begin(); it != PendingItems.end();)
        it = it.value() == item ? PendingItems.erase(it) : std::next(it);
    if (PendingItems.isEmpty())
        RecalculateAll();
}

void TCTFDataModel::SumTotals() {
    BuyValue = SellValue = TotalValue = 0;
    // Entries are set to zero rather than removed, so an exchange that no longer has trades
    // reports 0. The brokers must have been valued before, as only their sums are read here.
    for (int i = 0; i < ExchangeTotals.Count(); ++i)
        ExchangeTotals.At(i)->Reset();
    for (int i = 0; i < Brokers.Count(); ++i) {
        const TBrokerInfo* broker = Brokers.At(i);
        BuyValue += broker->BuyValue;
        SellValue += broker->SellValue;
        for (int e = 0; e < broker->Exchanges.Count(); ++e) {
            const TTradeFeedInfo* info = broker->Exchanges.At(e);
            TTradeFeedInfo* total = ExchangeTotals.Get(info->Exchange);
            if (!total)
                total = ExchangeTotals.Add(info->Exchange,
                                           std::make_unique<TTradeFeedInfo>(info->Exchange));
            total->BuyValue += info->BuyValue;
            total->SellValue += info->SellValue;
        }
    }
    TotalValue = BuyValue + SellValue;
}

// The steps of finishLoad without subscribing to items, so symbols still without data stay
// unconverted.
void TCTFDataModel::RecalculateAll() {
    refreshRates();
    revalueBrokers(Brokers, m_rates);
    SumTotals();
    FireCTFUpdate();
}

void TCTFDataModel::FireCTFUpdate() {
    FireChannelizedEvent(QStringLiteral(CID_ALLCTFDATA), this);
}

TNotifyHandle TCTFDataModel::RegisterCTFCallback(TChangeNotifyEvent callback, TObjectRef key) {
    return ListenChannel(QStringLiteral(CID_ALLCTFDATA), std::move(callback), key);
}

void TCTFDataModel::RemoveCTFCallback(TObjectRef key) {
    RemoveChannelizedCallback(QStringLiteral(CID_ALLCTFDATA), key);
}

// ---------------------------------------------------------------------------------------
// TDBCTFDataModel

void TDBCTFDataModel::Load(const QString& exchanges, const QString& excludedAccounts) {
    // Every exchange and account is bound as a value of its own, so an id holding a quote is
    // matched as it is and never changes the statement.
    const auto marks = [](const QString& list, const char* prefix, QVariantList& values) {
        QStringList out;
        for (const QString& raw : list.split(u',', Qt::SkipEmptyParts)) {
            const QString value = raw.trimmed();
            if (value.isEmpty())
                continue;
            // Numbered by the place in values, which both lists share: accounts "X, Y" and
            // exchange "Z" give ":a0,:a1" and ":e2".
            out << QStringLiteral(":%1%2").arg(QLatin1String(prefix)).arg(values.size());
            values << value;
        }
        return out.join(u',');
    };
    QVariantList values;
    // Accounts before exchanges, in the order of the clauses below, because the values are bound
    // by position and not by name.
    const QString accounts = marks(excludedAccounts, "a", values);
    const QString exchangeMarks = marks(exchanges, "e", values);
    QString sql = QStringLiteral("select * from tradefeed_file where status = 3");
    // An empty list adds no condition at all, so it excludes no account, or below admits every
    // exchange.
    if (!accounts.isEmpty())
        sql += QStringLiteral(" and account not in (") + accounts + u')';
    if (!exchangeMarks.isEmpty())
        sql += QStringLiteral(" and exch_dest in (") + exchangeMarks + u')';
    sql += QStringLiteral(" ORDER BY exch_dest asc, datetime_created desc");
    // Rows are gathered here first. The model is cleared only after the last one was read, so an
    // error halfway leaves it untouched and nothing is announced.
    std::vector<std::unique_ptr<TzubTrade>> trades;
    try {
        rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(m_alias);
        if (!database)
            throw rt::Exception(QStringLiteral("database ") + m_alias + " is not available");
        rt::TQuery query(database);
        query.setSQL(sql);
        for (int i = 0; i < query.ParamCount(); ++i)
            query.Params(i).setValue(values.at(i));
        query.Open();
        // The column is optional, so it is looked for once before the loop and read only when
        // present.
        const bool hasExchange = !query.FieldIndexes(QStringLiteral("Exchange")).isEmpty();
        for (; !query.Eof(); query.Next()) {
            auto trade = std::make_unique<TzubTrade>();
            trade->tradeNo = query.FieldByName(QStringLiteral("Tran_No")).AsString().trimmed();
            trade->symbol = query.FieldByName(QStringLiteral("Symbol")).AsString().trimmed();
            trade->fillQty = query.FieldByName(QStringLiteral("Quantity")).AsInteger();
            trade->fillPrice = query.FieldByName(QStringLiteral("Trans_Price")).AsFloat();
            trade->status = rt::StrToIntDef(
                query.FieldByName(QStringLiteral("Status")).AsString().trimmed(), 0);
            // The default is -1 because 0 means buy: a side that cannot be read leaves the trade
            // listed but in no sum.
            trade->side = rt::StrToIntDef(
                query.FieldByName(QStringLiteral("Order_Type")).AsString().trimmed(), -1);
            const QVariant created = query.FieldByName(QStringLiteral("Datetime_created")).Value();
            const QDateTime when = created.toDateTime();
            // When the value is no valid date and time, the text is cut instead: after "yyyy-mm-dd
            // " the time starts at position 11, so five characters give "09:41".
            trade->exeTime = when.isValid() ? when.toString(QStringLiteral("HH:mm"))
                                            : created.toString().mid(11, 5);
            trade->setBrokerId(query.FieldByName(QStringLiteral("Exch_Dest")).AsString().trimmed());
            if (hasExchange && !query.FieldByName(QStringLiteral("Exchange")).IsNull())
                trade->exchange =
                    query.FieldByName(QStringLiteral("Exchange")).AsString().trimmed();
            trades.push_back(std::move(trade));
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error while loading tradefeed_file: ") +
                      QString::fromLocal8Bit(error.what()),
                  zubLogError);
        return;
    }
    clearAll();
    for (auto& trade : trades)
        addTrade(std::move(trade));
    finishLoad();
}

// ---------------------------------------------------------------------------------------
// TAECTFDataModel

TAECTFDataModel::TAECTFDataModel(orderITS* server)
    : m_server(server ? server : orderITS::GetInstance()) {
    // Without a server the model can still be used, but Load then only empties it.
    if (!m_server)
        return;
    // The server's handler may outlive this model. m_alive goes with the model, so the expired
    // pointer keeps the handler from touching it.
    std::weak_ptr<bool> alive = m_alive;
    m_server->OnLoadCTFAllData = [this, alive](TAttrObject* row, bool last) {
        if (!alive.expired())
            OnCTFRow(row, last);
    };
}

TAECTFDataModel::~TAECTFDataModel() = default;

void TAECTFDataModel::Load(const QString& exchanges, const QString& excludedAccounts) {
    // The model stays empty until the reply is complete; listeners hear of it only from
    // finishLoad.
    clearAll();
    // A counter, so a late reply of an earlier load can never pass for the current one.
    static int counter = 0;
    // Set before the query is sent, so that rows delivered during the call already match.
    RequestId = QString::number(++counter);
    if (m_server)
        m_server->QueryCTFAllData(QStringLiteral("3"), exchanges, excludedAccounts, RequestId);
}

void TAECTFDataModel::OnCTFRow(TAttrObject* row, bool last) {
    // Also drops the end mark of an earlier load, which would otherwise finish the current one too
    // soon.
    if (!row || row->getValue(74) != RequestId)
        return;
    // A row with both attributes empty holds no trade but can still be the last one, so it is
    // passed over here and not returned on.
    if (!row->getValue(8).isEmpty() || !row->getValue(0).isEmpty()) {
        std::unique_ptr<TzubTrade> trade = TzubTrade::CreateFromCommand(row->getAttrValueList());
        const QString time = trade->exeTime.trimmed();
        if (time.isEmpty()) {
            trade->exeTime = QStringLiteral("00:00");
        } else {
            // Brings times to hours and minutes: "9:05:30" and "9:05" both become "09:05". A text
            // that fits neither form stays as it came.
            QTime parsed = QTime::fromString(time, QStringLiteral("H:mm:ss"));
            if (!parsed.isValid())
                parsed = QTime::fromString(time, QStringLiteral("H:mm"));
            if (parsed.isValid())
                trade->exeTime = parsed.toString(QStringLiteral("HH:mm"));
        }
        addTrade(std::move(trade));
    }
    // Checked after the trade is added, as the last row may carry one.
    if (last)
        finishLoad();
}
