/*
 * Ties each position row to the market data of its symbol and derives prices, values and position
 * keys from it. SetSymbol attaches the row to a price item and a static item; OnStaticData then
 * fills IsCurrency and StaticKey, at once if the static data is there, else when it arrives. Live
 * figures are read through readable(), and callers pick their own fallback when it gives null.
 * IsCurrencySymbol serves both the rows and the order keys, so both judge a currency code by the
 * same test.
 */
#include "PositionDataClass.h"

#include "ContractSize.h"
#include "CurrencyProcessor.h"
#include "PriceClass.h"
#include "RecordCodec.h"
#include "exchOrder.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include "rtCodePage.h"
#include "rtSysUtils.h"

#include <cmath>

namespace {

// Together with the row's address this identifies the subscription, so AddOnData and DeleteOnData
// must be given the same text.
const QByteArray kStaticProcedure = QByteArrayLiteral("TPositionDataClass.OnStaticData");

}  // namespace

TPositionDataClass::TPositionDataClass() = default;

TPositionDataClass::~TPositionDataClass() {
    // The callback captures this; a subscription left behind would call into a destroyed row.
    if (m_static && m_listening)
        m_static->DeleteOnData(kStaticProcedure, this);
}

quint64 TPositionDataClass::s_priceItemStamp = 0;

void TPositionDataClass::NotePriceItemChange() {
    ++s_priceItemStamp;
}

void TPositionDataClass::SetSymbol(const QString& symbol) {
    // The same symbol is a no-op only once its price item is held; a row whose lookup gave none
    // goes through again and retries.
    if (symbol == Symbol && (PriceItem || symbol.isEmpty()))
        return;
    NotePriceItemChange();
    // Has to happen before m_static is overwritten: afterwards the old item could no longer be
    // reached to remove its callback.
    if (m_static && m_listening) {
        m_static->DeleteOnData(kStaticProcedure, this);
        m_listening = false;
    }
    Symbol = symbol;
    PriceItem = symbol.isEmpty() ? nullptr : TPriceClass::GetPrice(symbol);
    TsubMgr* manager = TsubMgr::last();
    m_static = manager && !symbol.isEmpty() ? manager->SymbolOfStatic(symbol, true) : nullptr;
    if (!m_static)
        return;
    // State 1 or 3 means the data is already there, so it is used directly and no subscription is
    // made.
    if (m_static->state == 1 || m_static->state == 3) {
        OnStaticData(m_static);
        return;
    }
    m_static->AddOnData(
        kStaticProcedure, this, [this](void* sender) { OnStaticData(sender); },
        QStringLiteral("TPositionDataClass"));
    m_listening = true;
}

void TPositionDataClass::OnStaticData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    // A call before the data is ready changes nothing and leaves the subscription in place for the
    // next one.
    if (!item || (item->state != 1 && item->state != 3))
        return;
    // A cash row is keyed "<code>=" even when its code is a stock's (a withdrawal booked
    // against one): the code's static data does not make it a stock row.
    IsCurrency = IsCurrencyPosition(item->getValue(0)) || Key.endsWith(u'=');
    StaticKey = item->getValue(14);
    // The first usable image ends the subscription. When SetSymbol calls directly, m_listening is
    // false and there is nothing to remove.
    if (m_listening && item == m_static) {
        m_listening = false;
        item->DeleteOnData(kStaticProcedure, this);
    }
}

TPriceClass* TPositionDataClass::GetPriceItem() {
    // A row with a symbol but no item asks the registry again on every read, dropping its entry
    // first. The result can still be null, so callers have to check it.
    if (!PriceItem && !Symbol.isEmpty()) {
        TPriceClass::RemovePrice(Symbol);
        PriceItem = TPriceClass::GetPrice(Symbol);
        NotePriceItemChange();
        zubLogMsg(QStringLiteral("Position get ticker failed: %1").arg(Symbol), zubLogInfo);
    }
    return PriceItem;
}

// A non-null result also guarantees that PriceItem is set, which is why the readers below use
// PriceItem without a check of their own. Null covers a missing item, an error code below 0 and
// any other state.
TsubItem* TPositionDataClass::readable() {
    TPriceClass* price = GetPriceItem();
    if (!price || !price->Item)
        return nullptr;
    TsubItem* item = price->Item;
    // An item holding its static image (state 3) has the figures too: until the live image
    // follows, the position reads its price from there.
    return item->errorCode >= 0 && (item->state == 1 || item->state == 3) ? item : nullptr;
}

// The price item keeps the figures of its item as numbers (0 for a text that is none), so
// the readers take them from there rather than parse the item's text on every pass.
int TPositionDataClass::GetProductType() {
    return readable() ? PriceItem->ProductType : 0;
}

double TPositionDataClass::GetLastPrice() {
    return readable() ? PriceItem->Last : 0;
}

double TPositionDataClass::ReadPrevClose() {
    return readable() ? PriceItem->PrevClose : 0;
}

double TPositionDataClass::GetPrevClose() {
    // Unlike ReadPrevClose this writes PrevCloseCache, and it logs each time the close is unset.
    PrevCloseCache = ReadPrevClose();
    if (IsUnsetPrice(PrevCloseCache))
        zubLogMsg(
            QStringLiteral("Can not get the pClose price for symbol [%1]. pClose price is: %2")
                .arg(Symbol)
                .arg(PrevCloseCache, 0, 'f', 6),
            zubLogInfo);
    return PrevCloseCache;
}

double TPositionDataClass::GetNominalPrice() {
    if (!readable())
        return StaticPrice();
    const double last = PriceItem->Last;
    if (!IsUnsetPrice(last))
        return last;
    const double bid = PriceItem->Bid;
    const double close = GetPrevClose();
    const double ask = PriceItem->Ask;
    if (std::fabs(bid) < 1e-8 && std::fabs(close) < 1e-8 && std::fabs(ask) < 1e-8)
        return 0;
    // Reached with no last price. With close 9.5 the result is 9.5 whatever bid and ask are; with
    // no close, bid 9.8 and ask 10.2 give 10.0, while a bid without an ask gives 0, as half a
    // quote has no mid.
    if (std::fabs(close) <= 1e-8) {
        if (std::fabs(bid) <= 1e-8 || std::fabs(ask) <= 1e-8)
            return 0;
        return (bid + ask) / 2;
    }
    return close;
}

double TPositionDataClass::StaticPrice() const {
    // Without a live image the symbol's static image is the last price known of it (a
    // suspended stock the price server does not quote): its last, else its previous close.
    if (!m_static || m_static->errorCode < 0 || (m_static->state != 1 && m_static->state != 3))
        return 0;
    // A text that does not parse counts like an unset price: "N/A" in 3 and "12.5" in 31 give
    // 12.5.
    for (const int id : {3, 31}) {
        double price = 0;
        if (rt::TryStrToFloat(rt::Trim(m_static->getValue(id)), price) && !IsUnsetPrice(price))
            return price;
    }
    return 0;
}

double TPositionDataClass::GetContractSize() {
    TsubItem* item = readable();
    // An unreadable item gives 1, which leaves a product of price and quantity unchanged.
    return item ? ContractSize::Of(PriceItem->ProductType, item->getValue(504)) : 1;
}

std::optional<double> TPositionDataClass::GetUnrealisedPL(double avg, double qty) {
    return ContractSize::UnrealisedPL(GetNominalPrice(), avg, qty, GetContractSize());
}

QString TPositionDataClass::GetExchange() {
    TsubItem* item = readable();
    return item ? item->getValue(20) : QString();
}

QString TPositionDataClass::GetCurrency() {
    TsubItem* item = readable();
    return item ? item->getValue(23) : QString();
}

QString TPositionDataClass::GetUnderlying() {
    TPriceClass* price = GetPriceItem();
    TsubItem* item = price ? price->Item : nullptr;
    // Any state but 0 will do here, a looser test than readable(). Without a value the first three
    // characters of the symbol stand in, so "ABC2401" gives "ABC".
    const QString underlying = item && item->state != 0 ? item->getValue(141) : QString();
    return underlying.isEmpty() ? Symbol.left(3) : underlying;
}

QString TPositionDataClass::GetSymbolName() {
    // Read once and then kept; while the item is unreadable the name stays empty and the next call
    // tries again. The two Chinese names work the same way.
    if (SymbolName.isEmpty())
        if (TsubItem* item = readable())
            SymbolName = item->getValue(21);
    return SymbolName;
}

QString TPositionDataClass::GetTradChineseName() {
    if (TradChineseName.isEmpty())
        if (TsubItem* item = readable())
            TradChineseName = item->chineseName(36);
    return TradChineseName;
}

QString TPositionDataClass::GetSimpChineseName() {
    if (SimpChineseName.isEmpty())
        if (TsubItem* item = readable())
            SimpChineseName = item->chineseName(505);
    return SimpChineseName;
}

bool TPositionDataClass::IsCurrencyPosition(const QString& symbol) {
    bool seen = false;
    const bool result = IsCurrencySymbol(symbol, &seen);
    // Only ever raised here: a later answer that comes from the currency table alone does not
    // reset it.
    if (seen)
        StaticSeen = true;
    return result;
}

double TPositionDataClass::MarketValueAt(double price, double qty) {
    const int type = GetProductType();
    // The contract size is looked up for type 3 only, as the other types do not use it. Price 2.5
    // and quantity 4 with size 100 give 1000 for type 3, 10 for a share and 0 for type 2.
    return MarketValueAt(type, price, qty, type == 3 ? GetContractSize() : 1);
}

double TPositionDataClass::GetMarketValue() {
    return MarketValueAt(GetNominalPrice(), Qty);
}

double TPositionDataClass::GetOptionMarketValue() {
    return GetProductType() == 3 ? GetMarketValue() : 0;
}

double TPositionDataClass::GetAvgPriceOrClose() {
    return IsUnsetPrice(AvgPrice) ? GetPrevClose() : AvgPrice;
}

double TPositionDataClass::GetSPriceOrClose() {
    return IsUnsetPrice(SPrice) ? GetPrevClose() : SPrice;
}

void TPositionDataClass::copyFigures(const TPositionDataClass& s, bool withBODFields) {
    // Key goes first: SetSymbol may call OnStaticData at once, and that tests Key for a trailing
    // "=".
    Key = s.Key;
    SetSymbol(s.Symbol);
    // Set after SetSymbol, which may just have worked out its own value; the source's takes its
    // place.
    IsCurrency = s.IsCurrency;
    Qty = s.Qty;
    ShortQty = s.ShortQty;
    SPrice = s.SPrice;
    // These four go through the getters, not the fields: a currency source copies 0 for bought and
    // sold, and a derived row's override of the pending quantities is stored as a plain figure.
    BuyQty = s.GetBuyQty();
    SellQty = s.GetSellQty();
    PendingBuyQty = s.GetPendingBuyQty();
    PendingSellQty = s.GetPendingSellQty();
    DepositQty = s.DepositQty;
    WithdrawQty = s.WithdrawQty;
    BuyAmount = s.BuyAmount;
    SellAmount = s.SellAmount;
    ShortSellAmount = s.ShortSellAmount;
    PendingBuyAmount = s.PendingBuyAmount;
    PendingSellAmount = s.PendingSellAmount;
    if (withBODFields) {
        CustomPrice = s.CustomPrice;
        BODQty = s.BODQty;
        OpeningQty = s.OpeningQty;
        Value476 = s.Value476;
        Value478 = s.Value478;
    }
    CoveredQty = s.CoveredQty;
    CurrencyNetAmount = s.CurrencyNetAmount;
    BuyOpenQty = s.BuyOpenQty;
    SellCloseQty = s.SellCloseQty;
    PendingBuyOpenQty = s.PendingBuyOpenQty;
    PendingSellCloseQty = s.PendingSellCloseQty;
    SellCloseTodayQty = s.SellCloseTodayQty;
    PendingSellCloseTodayQty = s.PendingSellCloseTodayQty;
    BuyOpenAmount = s.BuyOpenAmount;
    SellCloseAmount = s.SellCloseAmount;
    SellCloseTodayAmount = s.SellCloseTodayAmount;
    SellOpenQty = s.SellOpenQty;
    BuyCloseQty = s.BuyCloseQty;
    PendingSellOpenQty = s.PendingSellOpenQty;
    PendingBuyCloseQty = s.PendingBuyCloseQty;
    BuyCloseTodayQty = s.BuyCloseTodayQty;
    PendingBuyCloseTodayQty = s.PendingBuyCloseTodayQty;
    SellOpenAmount = s.SellOpenAmount;
    BuyCloseAmount = s.BuyCloseAmount;
    BuyCloseTodayAmount = s.BuyCloseTodayAmount;
    CcySellOrderAmount = s.CcySellOrderAmount;
    CcyBuyOrderAmount = s.CcyBuyOrderAmount;
    GTCCashSellByExpiry = s.GTCCashSellByExpiry;
    GTCCashBuy = s.GTCCashBuy;
    GTCCashSellByValue = s.GTCCashSellByValue;
    GTCCashBuy2 = s.GTCCashBuy2;
    GTCWithdrawQty = s.GTCWithdrawQty;
    GTCDepositValuedQty = s.GTCDepositValuedQty;
    GTCWithdrawQty2 = s.GTCWithdrawQty2;
    GTCDepositExpiredQty = s.GTCDepositExpiredQty;
    CcyAmount201 = s.CcyAmount201;
    CcyAmount202 = s.CcyAmount202;
    CcySellAmountCT = s.CcySellAmountCT;
    CcyBuyAmountCT = s.CcyBuyAmountCT;
    CCOGSellQty = s.CCOGSellQty;
    CCOGPendingSellQty = s.CCOGPendingSellQty;
    OwnEntryQty = s.OwnEntryQty;
}

void TPositionDataClass::Assign(const TPositionDataClass& source) {
    copyFigures(source, true);
}

void TPositionDataClass::AssignTodayFields(const TPositionDataClass& source) {
    copyFigures(source, false);
}

TPositionDataClass* TPositionListClass::FindPositionBySymbol(const QString& symbol) const {
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager ? manager->SymbolOfStatic(symbol, true) : nullptr;
    // Once the static item has data, its field 14 alone names the row, and an empty one means no
    // row. Only without data are the rows searched, the first whose StaticKey equals the symbol
    // being returned.
    if (item && item->state != 0) {
        const QString key = item->getValue(14);
        return key.isEmpty() ? nullptr : Get(key);
    }
    for (int i = 0; i < Count(); ++i)
        if (At(i)->StaticKey == symbol)
            return At(i);
    return nullptr;
}

QString TLoanContractData::Key() const {
    // The parts are joined without separators: account A1, symbol XYZ, PFlag 1 and SFlag 0 give
    // "A1XYZ10".
    return Account + Symbol + QString::number(PFlag) + QString::number(SFlag);
}

bool IsCurrencySymbol(const QString& symbol, bool* staticSeen) {
    if (staticSeen)
        *staticSeen = false;
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager && !symbol.isEmpty() ? manager->SymbolOfStatic(symbol, true) : nullptr;
    if (item && item->state != 0) {
        if (staticSeen)
            *staticSeen = true;
        // A type that is present decides alone, so a "1" is no currency even if the currency table
        // has the code. A blank type falls through to the table, with staticSeen already true; an
        // empty symbol goes straight there.
        const QString type = item->getValue(22).trimmed();
        if (!type.isEmpty())
            return type == QLatin1String("8");
    }
    return TCurrencyProcessor::GetInstance().HasCurrency(symbol);
}

namespace {

bool isCurrencyOrder(const TzubOrder* order) {
    // The flag bit is enough by itself, whatever the symbol. Source "S" also needs a currency
    // code, so such an order on a stock keeps the plain stock key.
    return (order->flags2 & 0x1) ||
           (order->orderSource == QLatin1String("S") && IsCurrencySymbol(order->symbol));
}

}  // namespace

QString GetPositionKey(const TzubOrder* order, bool* isCurrency) {
    // Written before any return, so the caller's flag is valid even for a null order, whose key is
    // empty.
    if (isCurrency)
        *isCurrency = false;
    if (!order)
        return QString();
    if (isCurrencyOrder(order)) {
        if (isCurrency)
            *isCurrency = true;
        // The "=" keeps a currency holding apart from an instrument with the same code: "USD"
        // becomes "USD=".
        return order->symbol + u'=';
    }
    return order->symbol;
}

TzubOrder* GlobalOrderOfTrade(const TzubTrade* trade) {
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (!trade || !list)
        return nullptr;
    // Goes from the trade's exchange number to the exchange order, then by its zubOrderNo to the
    // order; a miss at either step gives null.
    TexchOrder* exchOrder = list->getExchOrder(trade->exchNo);
    return exchOrder ? list->getOrderByOrderNum(exchOrder->zubOrderNo) : nullptr;
}

QString GetPositionKey(const TzubTrade* trade, bool* isCurrency) {
    if (isCurrency)
        *isCurrency = false;
    if (!trade)
        return QString();
    // A trade whose order is not found is not tested for currency at all and keeps its plain
    // symbol as key.
    if (const TzubOrder* order = GlobalOrderOfTrade(trade); order && isCurrencyOrder(order)) {
        if (isCurrency)
            *isCurrency = true;
        return order->symbol + u'=';
    }
    return trade->symbol;
}
