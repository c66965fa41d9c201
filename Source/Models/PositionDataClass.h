#pragma once

#include "KeyedList.h"

#include <QObject>
#include <QString>

#include <cmath>
#include <optional>

class TPriceClass;
class TsubItem;
class TzubOrder;
class TzubTrade;

// One account's holding of one instrument, or of one currency (key "<ccy>="), with what the
// day has done to it. Prices, names and product data are read on demand from the symbol's
// price item and static image; only the position figures live in the row.
// A price this close to zero is none: the readers fall back to another one.
inline bool IsUnsetPrice(double price) {
    return std::fabs(price) < 1e-8;
}

class TPositionDataClass {
public:
    TPositionDataClass();
    virtual ~TPositionDataClass();
    TPositionDataClass(const TPositionDataClass&) = delete;
    TPositionDataClass& operator=(const TPositionDataClass&) = delete;

    // The readers of the pending quantities go through these two.
    virtual double GetPendingBuyQty() const { return PendingBuyQty; }
    virtual double GetPendingSellQty() const { return PendingSellQty; }
    // Copies the row but its average price, summary fields, caches and external figures.
    virtual void Assign(const TPositionDataClass& source);
    // The same, leaving the figures of the BOD row (custom price, BOD and opening quantity,
    // the carried 476 and 478) as they were.
    virtual void AssignTodayFields(const TPositionDataClass& source);

    void SetSymbol(const QString& symbol);
    void OnStaticData(void* item);

    // --- market data ---
    TPriceClass* GetPriceItem();
    int GetProductType();
    double GetLastPrice();
    double GetPrevClose();
    // The previous close as GetPrevClose reads it, without noting or logging anything.
    double ReadPrevClose();
    // The last price, else the previous close, else the mid of bid and ask; without a live
    // image, the static image's last or previous close.
    double GetNominalPrice();
    double StaticPrice() const;
    // The instrument's contract size; 0 for a future or an option whose data gives none.
    double GetContractSize();
    // (nominal price - avg) x qty x contract size; none without a price or a size.
    std::optional<double> GetUnrealisedPL(double avg, double qty);
    QString GetExchange();
    QString GetCurrency();
    QString GetUnderlying();
    QString GetSymbolName();
    QString GetTradChineseName();
    QString GetSimpChineseName();
    bool IsCurrencyPosition(const QString& symbol);

    // --- derived figures ---
    // The holding in two legs, as the start-of-day data give them: Qty the long leg (ordinary
    // fills move it), ShortQty the short leg (short-sell sales add to it, covering purchases
    // take from it). The position a trader holds is the long leg less the short one.
    double GetNetQty() const { return Qty - ShortQty; }
    double GetSumNetQty() const { return SumQty - SumShortQty; }
    double GetBuyQty() const { return IsCurrency ? 0 : BuyQty; }
    double GetSellQty() const { return IsCurrency ? 0 : SellQty; }
    double GetMarketValue();
    // The market value of qty held at price: a share's price x qty, an option's premium
    // price x qty x contract size; a future has none (its margin counts). Every view's
    // market value of a holding is this one figure.
    static double MarketValueAt(int productType, double price, double qty, double contractSize) {
        if (productType == 2)
            return 0;
        return productType == 3 ? price * qty * contractSize : price * qty;
    }
    double MarketValueAt(double price, double qty);
    // Changes whenever any row takes another price item (or the registry drops one), so a
    // reader that kept the items of some rows knows whether they still hold.
    static quint64 PriceItemStamp() { return s_priceItemStamp; }
    static void NotePriceItemChange();
    double GetOptionMarketValue();
    double GetAvgPriceOrClose();
    double GetSPriceOrClose();

    // What every P&L pass reads of a row first, so it shares the row's first cache lines.
    QString Key;
    TPriceClass* PriceItem = nullptr;  // the price registry's
    QString Symbol;
    bool IsCurrency = false;
    double Qty = 0, ShortQty = 0, AvgPrice = 0, SPrice = 0, BuyAmount = 0, SellAmount = 0;
    double CustomPrice = 0;
    double BuyQty = 0, SellQty = 0, PendingBuyQty = 0, PendingSellQty = 0;
    double DepositQty = 0, WithdrawQty = 0;
    double ShortSellAmount = 0;
    double PendingBuyAmount = 0, PendingSellAmount = 0;
    double BODQty = 0, OpeningQty = 0, CoveredQty = 0, Value476 = 0, Value478 = 0;
    double CurrencyNetAmount = 0;
    // The long leg by open/close indicator, then the short leg.
    double BuyOpenQty = 0, SellCloseQty = 0, PendingBuyOpenQty = 0, PendingSellCloseQty = 0;
    double SellCloseTodayQty = 0, PendingSellCloseTodayQty = 0;
    double BuyOpenAmount = 0, SellCloseAmount = 0, SellCloseTodayAmount = 0;
    double SellOpenQty = 0, BuyCloseQty = 0, PendingSellOpenQty = 0, PendingBuyCloseQty = 0;
    double BuyCloseTodayQty = 0, PendingBuyCloseTodayQty = 0;
    double SellOpenAmount = 0, BuyCloseAmount = 0, BuyCloseTodayAmount = 0;
    double CcySellOrderAmount = 0, CcyBuyOrderAmount = 0;
    double GTCCashSellByExpiry = 0, GTCCashBuy = 0, GTCCashSellByValue = 0, GTCCashBuy2 = 0;
    double GTCWithdrawQty = 0, GTCDepositValuedQty = 0, GTCWithdrawQty2 = 0;
    double GTCDepositExpiredQty = 0;
    double CcyAmount201 = 0, CcyAmount202 = 0, CcySellAmountCT = 0, CcyBuyAmountCT = 0;
    double CCOGSellQty = 0, CCOGPendingSellQty = 0;
    // Master-account sums (GetMasterPositionList rows only).
    double SumQty = 0, SumShortQty = 0, SumSellQty = 0, SumPendingSellQty = 0;
    double SumPendingBuyQty = 0, SumBODQty = 0, SumBuyQty = 0, SumWithdrawQty = 0;
    double SumDepositQty = 0, SumBODShortQty = 0, SumCCOGSellQty = 0, SumBODLong = 0;
    double SumBODShort = 0, SumNetBought = 0, SumNetSold = 0, SumLongQty = 0;
    double SumShortPosQty = 0, SumBuyOpenQty = 0, SumSellCloseQty = 0, SumSellOpenQty = 0;
    double SumBuyCloseQty = 0, SumPendingBuyOpenQty = 0, SumPendingSellCloseQty = 0;
    double SumPendingSellOpenQty = 0, SumPendingBuyCloseQty = 0;
    double SumPendingSellCloseTodayQty = 0, SumPendingBuyCloseTodayQty = 0;

    QString StaticKey;
    double PrevCloseCache = 0;
    bool StaticSeen = false;
    QString Text200;
    QString TradChineseName, SymbolName, SimpChineseName;
    double ExtQty = 0, ExtPrice = 0;
    double OwnEntryQty = 0;

private:
    static quint64 s_priceItemStamp;
    // The item of the price item, when it is readable (exists, no error, live).
    TsubItem* readable();
    void copyFigures(const TPositionDataClass& s, bool withBODFields);

    TsubItem* m_static = nullptr;
    bool m_listening = false;
};

// Whether two keys are the same text. Keys copied from one another share their text: then
// the text is not read at all.
inline bool SameKey(const QString& a, const QString& b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// The entry of a key in a keyed list, looked for first at the index where it stood last
// time (hint, updated): while the list keeps its order that costs one comparison of keys
// instead of a lookup by text; nullptr (hint -1) when the key is not there.
template <class T, class Holder>
T* FindByHint(const TKeyedList<T, Holder>& list, const QString& key, int& hint) {
    if (hint >= 0 && hint < list.Count()) {
        if (SameKey(list.KeyAt(hint), key))
            return list.At(hint);
    }
    hint = list.IndexOf(key);
    return list.At(hint);
}

// Position rows by position key in arrival order; owns them.
class TPositionListClass : public TKeyedList<TPositionDataClass> {
public:
    TPositionDataClass* GetPositionAt(int index) const { return At(index); }
    TPositionDataClass* GetPositionByKey(const QString& key) const { return Get(key); }
    TPositionDataClass* FindPositionBySymbol(const QString& symbol) const;
    void ClearAndFree() { Clear(); }
};

// One loan (financing) contract of an account.
class TLoanContractData {
public:
    QString Symbol;
    int Status = 0;
    QString Account, Currency;
    double LongQuantity = 0, LPrice = 0, RefRate = 0;
    int PFlag = 0, SFlag = 0;
    double AvePrice = 0, ShortQuantity = 0, CoveredQuantity = 0, Amount = 0, ShortAmount = 0;
    double SPrice = 0, CValue = 0;
    QString Reference, StartDate, ExpireDate;
    QString Key() const;
};

// The position key of an order or a trade: its symbol, or symbol + "=" for a currency
// order (flag word 490 bit 0x1, or a transfer source "S" on a currency code). A trade takes
// the test from its order in the global order list.
QString GetPositionKey(const TzubOrder* order, bool* isCurrency = nullptr);
QString GetPositionKey(const TzubTrade* trade, bool* isCurrency = nullptr);
// True for a currency code: product type "8" once the static image has data, else whether
// the currency table knows the code.
bool IsCurrencySymbol(const QString& symbol, bool* staticSeen = nullptr);
// The order and exchange order of a trade in the global order list (nullptr when unknown).
TzubOrder* GlobalOrderOfTrade(const TzubTrade* trade);
