/*
 * Keeps one shared price object per symbol in a registry and fills it from the symbol's
 * market-data item. Subscribe attaches the object to an item, and each delivery runs through
 * OnPriceData, which compares the new figures with the stored ones, raises Changed, stores them
 * and then notifies. Changed accumulates over deliveries until ClearChangeFlags resets it. Market
 * status also arrives by a separate callback, which matters for options only. Items belong to
 * their manager, so listeners are removed only after a check that the manager still exists.
 */
#include "PriceClass.h"

#include "CurrencyProcessor.h"
#include "KeyedList.h"
#include "MarketStatusControl.h"
#include "PositionDataClass.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"

#include "rtClock.h"
#include "rtSysUtils.h"

#include <QHash>

#include <memory>

bool TPriceClass::SubscribeEnabled = true;
bool TPriceClass::WatchBidAsk = false;

namespace {

// Two names keep an object's live listener and its static-image listener apart, so either can be
// taken off without the other.
const QByteArray kDataProcedure = QByteArrayLiteral("TPriceClass.OnPriceData");
const QByteArray kPriceStaticProcedure = QByteArrayLiteral("TPriceClass.OnStaticImage");
constexpr qint64 kRateLogGapMs = 60000;

// Made on first use. It owns the prices, so a pointer from GetPrice is valid only until
// RemovePrice or ClearRegistry.
TKeyedList<TPriceClass>& registry() {
    static TKeyedList<TPriceClass> prices;
    return prices;
}

// Missing or non-numeric text reads as 0, so a 0 in the price fields can also mean that no figure
// was given.
double numberOf(const TsubItem* item, int id) {
    double value = 0;
    return rt::TryStrToFloat(rt::Trim(item->getValue(id)), value) ? value : 0;
}

int stampDutyOf(const QString& text) {
    const QString flag = text.trimmed().toUpper();
    if (flag == QLatin1String("Y"))
        return 1;
    if (flag == QLatin1String("N"))
        return 2;
    return 0;
}

// One line a minute per currency: a missing rate is asked for on every recalculation.
void logMissingRate(const QString& currency) {
    static QHash<QString, qint64> lastLogged;
    const qint64 now = rt::Clock::now().toMSecsSinceEpoch();
    const auto it = lastLogged.constFind(currency);
    // A suppressed call leaves the stored time alone. Otherwise a rate asked for every few seconds
    // would keep pushing the time forward and never be logged again.
    if (it != lastLogged.constEnd() && now - it.value() < kRateLogGapMs)
        return;
    lastLogged.insert(currency, now);
    zubLogMsg(QStringLiteral("FX Rate of %1 not found").arg(currency), zubLogError);
}

}  // namespace

TPriceClass::TPriceClass(const QString& symbol, bool staticImage) : Symbol(symbol) {
    listenMarketStatus();
    Subscribe(staticImage);
}

TPriceClass::~TPriceClass() {
    // Either listener may still be attached, and both capture this, so both names are taken off.
    if (itemAlive()) {
        Item->DeleteOnData(kDataProcedure, this);
        Item->DeleteOnData(kPriceStaticProcedure, this);
    }
}

void TPriceClass::listenMarketStatus() {
    m_statusHandle = TMarketStatusControl::GetInstance().RegisterMarketStatusCallback(
        this, [this](TMarketStatusObj* status) { OnMarketStatus(status); });
    m_listensStatus = true;
}

TPriceClass* TPriceClass::GetPrice(const QString& symbol, bool staticImage) {
    TKeyedList<TPriceClass>& prices = registry();
    TPriceClass* price = prices.Get(symbol);
    if (!price)
        return prices.Add(symbol, std::make_unique<TPriceClass>(symbol, staticImage));
    // A static-image subscription does not set Subscribed, so the next call subscribes again with
    // its own staticImage; passing false then makes the price live. A price that is already live
    // stays live even when a static image is asked for.
    if (!price->Subscribed)
        price->Subscribe(staticImage);
    return price;
}

void TPriceClass::RemovePrice(const QString& symbol) {
    registry().Remove(symbol);
    TPositionDataClass::NotePriceItemChange();
}

void TPriceClass::SubscribeSymbols(const QStringList& symbols) {
    TKeyedList<TPriceClass>& prices = registry();
    // Marks first, then compares each price with its mark. With A and B live and a list of B and
    // C, A is unsubscribed, B is untouched and C is subscribed. A symbol without a registry entry
    // is passed over, not created.
    for (const QString& symbol : symbols)
        if (TPriceClass* price = prices.Get(symbol))
            price->KeepSubscribed = true;
    for (int i = 0; i < prices.Count(); ++i) {
        TPriceClass* price = prices.At(i);
        if (price->Symbol.endsWith(u'='))
            continue;
        if (price->Subscribed && !price->KeepSubscribed)
            Unsubscribe(price);
        else if (!price->Subscribed && price->KeepSubscribed)
            price->Subscribe(false);
        // The mark serves one call only; left set, it would keep the symbol live after it drops
        // out of the next list.
        price->KeepSubscribed = false;
    }
}

void TPriceClass::SubscribeAlso(const QStringList& symbols) {
    TKeyedList<TPriceClass>& prices = registry();
    for (const QString& symbol : symbols)
        if (TPriceClass* price = prices.Get(symbol); price && !price->Symbol.endsWith(u'=') && !price->Subscribed)
            price->Subscribe(false);
}

void TPriceClass::Unsubscribe(TPriceClass* price) {
    if (!price)
        return;
    // Only the live listener goes. Item and the last figures stay readable, and clearing
    // Subscribed lets a later GetPrice subscribe again.
    if (price->itemAlive())
        price->Item->DeleteOnData(kDataProcedure, price);
    price->Subscribed = false;
}

void TPriceClass::ClearChangeFlags() {
    TKeyedList<TPriceClass>& prices = registry();
    for (int i = 0; i < prices.Count(); ++i)
        prices.At(i)->Changed = false;
}

QString TPriceClass::GetBaseCurrency() {
    return TCurrencyProcessor::BaseCurrency();
}

int TPriceClass::Count() {
    return registry().Count();
}

void TPriceClass::ClearRegistry() {
    registry().Clear();
    TPositionDataClass::NotePriceItemChange();
}

void TPriceClass::Subscribe(bool staticImage) {
    TsubMgr* manager = TsubMgr::last();
    // Leaves Subscribed false, which is what makes a later GetPrice try again.
    if (!SubscribeEnabled || !manager)
        return;
    if (staticImage) {
        // An earlier listener of the same name is removed first, so subscribing twice does not
        // deliver each update twice.
        if (itemAlive())
            Item->DeleteOnData(kPriceStaticProcedure, this);
        setItem(manager->SymbolOfStatic(Symbol, true));
        if (Item->state == 0) {
            // Filled once from the image: the listener goes with its first delivery.
            Item->AddOnData(
                kPriceStaticProcedure, this,
                [this](void* sender) {
                    static_cast<TsubItem*>(sender)->DeleteOnData(kPriceStaticProcedure, this);
                    OnPriceData(sender);
                },
                QStringLiteral("TPriceClass"));
        } else if (Item->state == 1 || Item->state == 3) {
            OnPriceData(Item);
        }
        return;
    }
    if (itemAlive())
        Item->DeleteOnData(kDataProcedure, this);
    setItem(manager->symbolOf(Symbol));
    // A static image already held gives the figures until the live image comes.
    if (Item->state == 1 || Item->state == 3)
        OnPriceData(Item);
    Item->AddOnData(
        kDataProcedure, this, [this](void* sender) { OnPriceData(sender); },
        QStringLiteral("TPriceClass"));
    Subscribed = true;
}

// Item can dangle once its manager is gone; the weak lifetime reveals that without touching the
// item.
bool TPriceClass::itemAlive() const {
    return Item && TsubMgr::alive(m_itemLifetime);
}

void TPriceClass::setItem(TsubItem* item) {
    Item = item;
    // Always set together with Item. Without a manager the lifetime is empty, and itemAlive then
    // answers false.
    m_itemLifetime = item && item->manager ? item->manager->lifetime() : std::weak_ptr<TsubMgr*>();
}

// The looser test: any image will do, a static one too, and any rate whose status is not 0. An
// empty currency means no data, because the amounts could not be placed in a currency.
bool TPriceClass::HasData() const {
    if (!Item || Item->state == 0)
        return false;
    if (!Currency.isEmpty() && Currency == GetBaseCurrency())
        return true;
    if (Currency.isEmpty())
        return false;
    return TCurrencyProcessor::GetInstance().GetCurrencyData(Currency).Status != 0;
}

// The strict test: the item must be free of errors and in state 1, and a foreign currency needs a
// rate of status 1, the same condition under which ToBaseCurrency converts.
bool TPriceClass::IsPriceReady() const {
    if (!Item || Item->errorCode < 0 || Item->state != 1)
        return false;
    if (!Currency.isEmpty() && Currency == GetBaseCurrency())
        return true;
    if (Currency.isEmpty())
        return false;
    return TCurrencyProcessor::GetInstance().GetCurrencyData(Currency).Status == 1;
}

double TPriceClass::ToBaseCurrency(double amount, bool* converted) const {
    if (converted)
        *converted = true;
    if (Currency.isEmpty() || Currency == GetBaseCurrency())
        return amount;
    const TCurrencyData& rate = TCurrencyProcessor::GetInstance().GetCurrencyData(Currency);
    // 100 at a rate of 7.8 becomes 780. Without a rate the same 100 comes back unconverted, so a
    // caller that adds up several currencies has to look at the flag.
    if (rate.Status == 1)
        return amount * rate.Rate;
    if (converted)
        *converted = false;
    logMissingRate(Currency);
    return amount;
}

TsubItem* TPriceClass::GetSubItem() const {
    if (Item)
        return Item;
    // One object shared by all prices without an item, so callers must treat it as read-only.
    static TsubItem empty;
    zubLogMsg(QStringLiteral("Get price class sub item failed: %1").arg(Symbol), zubLogInfo);
    return &empty;
}

void TPriceClass::OnPriceData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (item && item->errorCode >= 0 && item->state != 0) {
        const int productType = int(numberOf(item, 22));
        const double prevClose = numberOf(item, 31);
        const double last = numberOf(item, 3);
        const double bid = numberOf(item, 1);
        const double ask = numberOf(item, 2);
        const QString exchange = item->getValue(20);
        const QString currency = item->getValue(23).left(3);
        const QString tradingStatus = item->getValue(5);
        // Kept because the fields are overwritten before the event is decided. The event goes out
        // after the new values are stored, so its listeners read the new state.
        const int oldStampDuty = StampDuty;
        const int oldProductType = ProductType;

        // Compared before anything is stored; after the assignments below, old and new would
        // always be equal.
        if (productType != ProductType || prevClose != PrevClose || last != Last ||
            currency != Currency || tradingStatus != TradingStatus)
            Changed = true;
        // Bid and Ask are stored either way, but they count as a change only while someone watches
        // them.
        if (WatchBidAsk && (bid != Bid || ask != Ask))
            Changed = true;
        // Tests the newly read type, as the member is still the old one. The status is asked for
        // here because OnMarketStatus drops events whose market differs from Exchange, which is
        // empty until the first data arrives.
        if (productType == 3) {
            const int status = TMarketStatusControl::GetInstance().GetMarketStatus(exchange);
            if (status != MarketStatus)
                Changed = true;
            MarketStatus = status;
        }
        StampDuty = stampDutyOf(item->getValue(403));
        Exchange = exchange;
        ProductType = productType;
        PrevClose = prevClose;
        Last = last;
        Currency = currency;
        Bid = bid;
        Ask = ask;
        TradingStatus = tradingStatus;
        if (!Currency.isEmpty() && Currency != GetBaseCurrency())
            TCurrencyProcessor::GetInstance().GetCurrencyData(Currency);
        if (OnPriceUpdate)
            OnPriceUpdate(this);
        if (StampDuty != oldStampDuty || ProductType != oldProductType)
            FireChannelizedEvent(QStringLiteral(CID_STAMPDUTYUPDATE), this);
    }
    // The rows value a symbol only while its item holds the live image: the image that makes
    // it so changes the price though it may carry the static image's own figures. (A rate that
    // comes later reaches the accounts on its own.)
    const int readiness =
        Item ? (Item->errorCode >= 0 && Item->state == 1 ? 1 : 0) | (Item->state != 0 ? 2 : 0)
             : 0;
    // Example: a static image in state 3 gives 2, and the live image in state 1 gives 1 | 2 = 3,
    // so Changed is raised even with identical prices. An error on the live item takes it back to
    // 2.
    if (readiness != m_readiness)
        Changed = true;
    m_readiness = readiness;
    // Sent on every delivery, even one that carried an error or no data, so listeners use Changed
    // to tell whether anything moved.
    FireEvent(this);
}

void TPriceClass::OnMarketStatus(TObjectRef event) {
    // Type 0 means the product type is not known yet, so the listener is kept until data shows
    // whether this is an option.
    if (ProductType > 0 && ProductType != 3) {
        // Only options follow their market's status; the listener goes once that is known.
        if (m_listensStatus) {
            m_listensStatus = false;
            m_statusHandle.reset();
        }
        return;
    }
    const TMarketStatusObj* status = event.as<TMarketStatusObj>();
    if (!status || status->Market != Exchange || status->Status == MarketStatus)
        return;
    MarketStatus = status->Status;
    // A status that arrives while the type is still unknown is stored without raising Changed.
    if (ProductType == 3)
        Changed = true;
}
