#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"

#include <QString>
#include <QStringList>

#include <functional>

class TsubMgr;
class TsubList;
class orderITS;

#define CID_CURRENCYRATIOUPDATE "CID_CURRENCYRATIOUPDATE"

// One currency and the rate that converts an amount of it into the base currency. Status is
// 1 while its rate item is live, 0 before anything arrived, else the item's last state.
class TCurrencyData {
public:
    QString Code;
    double Rate = 1;
    int Status = 0;
};

// The currency model: one rate record per currency code, the codes in the order currency
// pickers show them, and the rate channel. Rates come from the items "<code>=" (attribute 3):
// through the order server in i-Mode and AE-Mode, through the user's order-feed manager in
// DB-Mode. A currency asked for before its rate arrived answers rate 1, so totals stay
// usable while rates load; a rate of zero or one that is no number never replaces a rate.
class TCurrencyProcessor {
public:
    explicit TCurrencyProcessor(const QStringList& initialCodes = {});
    ~TCurrencyProcessor();
    TCurrencyProcessor(const TCurrencyProcessor&) = delete;
    TCurrencyProcessor& operator=(const TCurrencyProcessor&) = delete;

    // Created on first use.
    static TCurrencyProcessor& GetInstance();
    static bool HasInstance();
    // Forgets every currency (tests).
    static void ResetInstance();
    // The user's base currency.
    static QString BaseCurrency();
    // The rate in force that converts an amount of the currency into the base currency: the
    // one rate every conversion of every view reads, so two views never show one amount at two
    // rates. A view that converts follows RegisterRatioCallback to draw again when it moves.
    static double RateOf(const QString& code);
    // Whether the currency's rate has come: RateOf converts at 1 until it does, which a view
    // that shows a converted total must not pass off as the total (it shows N/A).
    static bool HasRate(const QString& code);

    // Adds an unknown, non-empty trimmed code and subscribes its rate.
    void AddCurrency(const QString& code);
    void AddCurrencies(const QStringList& codes);
    bool HasCurrency(const QString& code) const;
    // The record of the trimmed code, added first when unknown; the default record (empty
    // code, rate 1, status 0) for an empty code. Never null.
    TCurrencyData& GetCurrencyData(const QString& code);
    const TCurrencyData& GetCurrencys(const QString& code) { return GetCurrencyData(code); }
    // A rate that arrived outside the rate items (the database, a test): stored as received.
    void SetRate(const QString& code, double rate);

    // Called once after login: the server's currency list, then every known code's rate.
    void SubscribeCurrencyList();
    void SubscribeRate(const QString& code);
    void SortCurrencyList();

    using TRatioCallback = std::function<void(TCurrencyData* record)>;
    [[nodiscard]] TNotifyHandle RegisterRatioCallback(TObjectRef owner, TRatioCallback callback);
    void RemoveRatioCallback(TObjectRef owner);
    void FireRatioUpdate(TCurrencyData* record);

    void OnCurrencyListItem(void* row);
    void OnCurrencyListComplete(void* list);
    void OnRateData(void* item);

    int CurrencyCount() const { return m_currencies.Count(); }
    TCurrencyData* CurrencyAt(int index) const { return m_currencies.At(index); }

    // The margin-simulation account model's share of the account models' currency calls;
    // it binds them when it is installed.
    std::function<void(const QString& code)> OnSimCurrencyAdded;
    std::function<void()> OnSimCurrencyListComplete;
    // Told of each code added (after its rate was subscribed); tests count with it.
    std::function<void(const QString& code)> OnSubscribe;

    TsubMgr* OrderFeedManager = nullptr;  // DB-Mode
    orderITS* OrderServer = nullptr;      // i-Mode and AE-Mode
    QStringList CurrencyList;
    bool SubscribeCurrencySymbols = false;
    QStringList SortOrder;

private:
    void subscribeRateItem(TCurrencyData& record);
    void appendToList(const QString& code);

    TKeyedList<TCurrencyData> m_currencies;
    TCurrencyData m_default;
    TChangeNotifier m_notifier;
    TsubList* m_currencyGroup = nullptr;
    bool m_useOrderServer = false;
};
