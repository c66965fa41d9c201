#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"

#include <QHash>
#include <QStringList>
#include <QString>

#include <memory>
#include <vector>

class TsubItem;
class TzubTrade;
class TAttrObject;
class orderITS;

#define CID_ALLCTFDATA "ALLCTFData"

// The turnover of one exchange.
class TTradeFeedInfo {
public:
    explicit TTradeFeedInfo(const QString& exchange = QString()) : Exchange(exchange) {}
    QString Exchange;
    double BuyValue = 0, SellValue = 0;
    double GetTotal() const { return BuyValue + SellValue; }
    void Reset() { BuyValue = SellValue = 0; }
};

// One destination broker: its trades of the day, its SEHK turnover and the turnover of every
// other exchange its trades are on.
class TBrokerInfo {
public:
    explicit TBrokerInfo(const QString& brokerId) : BrokerId(brokerId) {}

    struct TTradeEntry {
        QString Key;  // the trade number; a number may come twice
        std::unique_ptr<TzubTrade> Trade;
    };
    // What a revaluation reads of each trade, beside Trades in the same order: taken from
    // the trade when it is added (a feed's trades do not change), kept small so the walk
    // over a day's feed stays in the cache.
    struct TValueEntry {
        double Amount = 0;    // fill price x fill quantity
        int SymbolSlot = -1;  // the model's symbol table
        // Where the value adds up: 0 nowhere (not completed, or neither buy nor sell), 1 SEHK
        // buy, 2 SEHK sell, 3 + 2e and 4 + 2e buy and sell of the entry e of Exchanges.
        int Bucket = 0;
    };

    // Appends the trade under its trade number; the broker owns it.
    TzubTrade* AddTrade(const QString& tradeNo, std::unique_ptr<TzubTrade> trade);
    int TradeCount() const { return int(Trades.size()); }
    TzubTrade* TradeAt(int index) const;

    static bool IsSEHKTrade(const TzubTrade& trade);
    bool HasExchange(const QString& exchange) const;
    // Values every trade at its currency's rate (read from the symbol's static item now).
    void Recalculate();
    // The same with the rates of the model's symbol table, one per symbol slot.
    void Recalculate(const std::vector<double>& slotRates);

    TKeyedList<TTradeFeedInfo> Exchanges{true};
    std::vector<TTradeEntry> Trades;
    std::vector<TValueEntry> Values;
    double BuyValue = 0, SellValue = 0, TotalValue = 0;
    QString BrokerId;

private:
};

// The broker turnover of the day's completed trades, per destination broker and exchange,
// in the base currency, announced on "ALLCTFData". The mode's subclass loads the trades;
// the plain model has none.
class TCTFDataModel : public TChangeNotifier {
public:
    TCTFDataModel();
    ~TCTFDataModel() override;

    // The installed model; a plain one is made on first use when none was installed.
    static TCTFDataModel& GetInstance();
    static void SetInstance(TCTFDataModel* model);
    static void ResetInstance();

    virtual double GetBuyValue(const QString& exchange) const;
    virtual double GetSellValue(const QString& exchange) const;
    virtual double GetTurnover(const QString& exchange) const;
    // Announces again without reloading.
    virtual void Refresh();
    // Replaces the brokers with the feed's completed trades of the exchanges (a comma list;
    // all when empty), leaving out the excluded accounts, and announces.
    virtual void Load(const QString& exchanges, const QString& excludedAccounts);

    // Revalues every broker (after a rate change), sums and announces.
    void RecalculateAll();
    void SumTotals();
    void FireCTFUpdate();
    [[nodiscard]] TNotifyHandle RegisterCTFCallback(TChangeNotifyEvent callback, TObjectRef key);
    void RemoveCTFCallback(TObjectRef key);

    TBrokerInfo* FindBroker(const QString& brokerId) const { return Brokers.Get(brokerId); }
    int TradeCount() const;
    int PendingCount() const { return int(PendingItems.size()); }

    TKeyedList<TBrokerInfo> Brokers;
    TKeyedList<TTradeFeedInfo> ExchangeTotals{true};
    QHash<QString, TsubItem*> PendingItems;
    QString RequestId;
    double BuyValue = 0, SellValue = 0, TotalValue = 0;

protected:
    // Appends a trade to its broker (made when missing).
    void addTrade(std::unique_ptr<TzubTrade> trade);
    // Discards the brokers, their trades and the items still awaited.
    void clearAll();
    // Values the brokers, waits for the static items still missing, sums and announces.
    void finishLoad();

private:
    void OnStaticItem(void* sender);
    int symbolSlot(const QString& symbol);
    void refreshRates();

    struct TSymbolSlot {
        QString Symbol;
        TsubItem* Item = nullptr;
        int Currency = -2;  // index into m_currencies once the static data told it; -1 none
    };
    std::vector<TSymbolSlot> m_symbols;
    QStringList m_currencies;
    QHash<QString, int> m_symbolIndex;
    std::vector<double> m_rates;
};

// DB-Mode: the completed trades of table tradefeed_file of "zubdata".
class TDBCTFDataModel : public TCTFDataModel {
public:
    explicit TDBCTFDataModel(const QString& alias = QStringLiteral("zubdata")) : m_alias(alias) {}
    void Refresh() override { TCTFDataModel::Refresh(); }
    // A failing query is logged and the brokers loaded before stay.
    void Load(const QString& exchanges, const QString& excludedAccounts) override;

private:
    QString m_alias;
};

// AE-Mode: the order server's "LoadCTFAllData" rows; only rows that carry the current
// request's id in attribute 74 are taken.
class TAECTFDataModel : public TCTFDataModel {
public:
    explicit TAECTFDataModel(orderITS* server = nullptr);
    ~TAECTFDataModel() override;
    void Refresh() override { TCTFDataModel::Refresh(); }
    void Load(const QString& exchanges, const QString& excludedAccounts) override;
    void OnCTFRow(TAttrObject* row, bool last);

private:
    orderITS* m_server;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
