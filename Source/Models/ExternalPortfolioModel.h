#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TAttrObject;
class TsubItem;
class TsubMgr;

#define CID_EXTERNALPORTFOLIODATA "CID_EXTERNALPORTFOLIODATA"
#define CID_EXTERNALPORTFOLIOHASH "CID_EXTERNALPORTFOLIOHASH"

// The valuation price of a holding kept outside the broker: the last price, else the
// previous close, else the middle of a two-sided quote; 0 without a live item.
double ExternalValuationPrice(const TsubItem* item);

// One holding of the logged-in user kept outside the broker, valued from the symbol's
// market data while the record lives.
class TExternalPortfolioRecord {
public:
    // Subscribes the symbol at once through `manager` (none: nothing is subscribed).
    TExternalPortfolioRecord(const QString& symbol, TsubMgr* manager);
    ~TExternalPortfolioRecord();
    TExternalPortfolioRecord(const TExternalPortfolioRecord&) = delete;
    TExternalPortfolioRecord& operator=(const TExternalPortfolioRecord&) = delete;

    double GetMarketValue() const { return Quantity != 0 ? Quantity * MarketPrice : 0; }
    void OnPriceData(void* sender);

    const QString Symbol;
    QString Name;
    double Quantity = 0, Price = 0, PrevClose = 0;
    QString Currency;
    double MarketPrice = 0;
    std::function<void(TExternalPortfolioRecord*)> OnChange;

private:
    void Subscribe(TsubMgr* manager);

    TsubItem* m_item = nullptr;
    std::weak_ptr<TsubMgr*> m_itemLifetime;
    bool m_managed = false;
};

using TExternalPortfolioRecords = TKeyedList<TExternalPortfolioRecord>;

// The logged-in user's own holdings kept outside the broker, one record per symbol, loaded
// from and saved to the order server; the views that show them open and close it.
class TExternalPortfolioModel {
public:
    static TExternalPortfolioModel& GetInstance();
    TExternalPortfolioModel();
    ~TExternalPortfolioModel();

    void Open();
    void Close();
    void Load();
    void Save();
    // Makes the records those of `records` (taken over); fires nothing.
    void Merge(TExternalPortfolioRecords& records);
    void FinishEdit(bool apply);
    void Clear();

    TNotifyHandle RegisterDataCallback(TObjectRef key, TChangeNotifyEvent handler);
    TNotifyHandle RegisterHashCallback(TObjectRef key, TChangeNotifyEvent handler);

    void OnLoadReply(TAttrObject* row, const QByteArray& raw);
    void OnSaveReply(TAttrObject* row, const QByteArray& raw);

    // A new record of the symbol, subscribed through the model's manager.
    std::unique_ptr<TExternalPortfolioRecord> MakeRecord(const QString& symbol) const;

    const TExternalPortfolioRecords& Records() const { return m_records; }
    bool Loaded() const { return m_loaded; }
    QString UserID() const { return m_userId; }

    // Seams the program binds: the session's user and the market-data manager.
    std::function<QString()> UserIdSource;
    std::function<TsubMgr*()> Subscriptions;

private:
    void RecordChanged(TExternalPortfolioRecord* record);
    TExternalPortfolioRecord* Adopt(std::unique_ptr<TExternalPortfolioRecord> record);

    TExternalPortfolioRecords m_records;
    TChangeNotifier m_notifier;
    int m_openCount = 0;
    bool m_loaded = false;
    QString m_userId;
};
