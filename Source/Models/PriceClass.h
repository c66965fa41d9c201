#pragma once

#include "ChangeNotifier.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TsubItem;
class TsubMgr;

#define CID_STAMPDUTYUPDATE "CID_STAMPDUTYUPDATE"

// The market values of one symbol that positions, P&L, fees and margin need, fed by its
// market-data item, with one item per symbol for the whole program (GetPrice). It converts
// amounts of its currency into the base currency at the live rate and tells its users when
// something relevant changed: the Changed flag, the general listeners after every update
// and CID_STAMPDUTYUPDATE when the stamp-duty flag or the product type moved.
class TPriceClass : public TChangeNotifier {
public:
    TPriceClass(const QString& symbol, bool staticImage);
    ~TPriceClass() override;

    // The registry's item of the symbol, made when missing; one not yet subscribed is
    // subscribed again (a retry after the manager appeared or subscribing was switched on).
    static TPriceClass* GetPrice(const QString& symbol, bool staticImage = false);
    static void RemovePrice(const QString& symbol);
    // Keeps exactly the listed symbols live; currency-rate items ("...=") are never touched.
    static void SubscribeSymbols(const QStringList& symbols);
    // Prices these symbols as well; every other subscription stays as it is.
    static void SubscribeAlso(const QStringList& symbols);
    static void Unsubscribe(TPriceClass* price);
    static void ClearChangeFlags();
    static QString GetBaseCurrency();
    static int Count();
    // Frees every item (tests).
    static void ClearRegistry();

    static bool SubscribeEnabled;
    static bool WatchBidAsk;

    void Subscribe(bool staticImage);
    bool HasData() const;
    bool IsPriceReady() const;
    // The amount in the base currency. Unchanged when the currency is empty or the base
    // one, and when its rate has not arrived: `converted` then says false, and "FX Rate of
    // <ccy> not found" is logged once a minute per currency.
    double ToBaseCurrency(double amount, bool* converted = nullptr) const;
    // The item, or an empty shared one when there is none.
    TsubItem* GetSubItem() const;

    void OnPriceData(void* sender);
    void OnMarketStatus(TObjectRef status);

    double Last = 0, PrevClose = 0, Bid = 0, Ask = 0;
    int ProductType = 0;
    QString Currency, Exchange, TradingStatus;
    int MarketStatus = -2;
    bool Changed = false;
    int StampDuty = 0;  // 1 "Y", 2 "N", 0 otherwise
    bool KeepSubscribed = false;
    bool Subscribed = false;
    TsubItem* Item = nullptr;
    QString Symbol;
    std::function<void(TPriceClass* price)> OnPriceUpdate;

private:
    void listenMarketStatus();
    // The item's manager frees its items: a listener is taken off only while it exists.
    bool itemAlive() const;
    void setItem(TsubItem* item);
    std::weak_ptr<TsubMgr*> m_itemLifetime;
    bool m_listensStatus = false;
    // Whether the item held its live image (1) and any image (2) at its last delivery.
    int m_readiness = 0;
    TNotifyHandle m_statusHandle;
};
