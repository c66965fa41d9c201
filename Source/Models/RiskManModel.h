#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"

#include <QString>

#include <functional>
#include <memory>

#define CID_RISKMANATTRIBUTEUPDATE "CID_RISKMANATTRIBUTEUPDATE"

// 0 not loaded yet, 1 set (the value is valid), 2 the source has no such attribute, 3 asked
// and waiting for the answer.
enum TRiskManRecordStatus : quint8 {
    rmRecStatusNull = 0,
    rmRecStatusTrue = 1,
    rmRecStatusFalse = 2,
    rmRecStatusWaiting = 3
};

// One risk attribute of one receiver. Action is 1 (set) or 2 (remove) on records that
// travel as updates; cached records leave it 0.
class TRiskManRecord {
public:
    QString Key;
    TRiskManRecordStatus Status = rmRecStatusNull;
    QString Attribute, Value, TargetSystem, ReceiverType, ReceiverID;
    int Action = 0;

    static QString MakeKey(const QString& targetSystem, const QString& receiverType,
                           const QString& receiverId, const QString& attribute);
};

// The cache of risk attributes, one record per target system, receiver type, receiver and
// attribute, loaded the first time someone asks. Listeners of CID_RISKMANATTRIBUTEUPDATE get
// each changed record. The connection mode's subclass does the loading.
// A named list value that the risk system defines per attribute, attribute type and category.
class TAttributeValue {
public:
    QString Key;  // attribute "#" type "#" category
    QString Attribute, AttributeType, Category;
    QString ValueList;
};

class TsubItem;

class TRiskManModel {
public:
    TRiskManModel();
    virtual ~TRiskManModel();

    static TRiskManModel* GetInstance();
    static void SetInstance(TRiskManModel* model);

    // The record of the key, added (status rmRecStatusNull, then loaded) when missing.
    virtual TRiskManRecord* GetRiskmanRecord(const QString& targetSystem,
                                             const QString& receiverType, const QString& receiverId,
                                             const QString& attribute);
    virtual void ClearAllRiskmanRecord() { m_records.Clear(); }
    // The subclasses subscribe the live "attribute" item here.
    virtual void Initialize() {}
    // The data handler of the "attribute" item: the cached record of the update's key takes
    // its status and value, and the listeners hear of it even for a record nobody read.
    virtual void OnAttributeItemData(void* sender);
    // "ClosePosDate" updates: the closing-date records of the symbol, or of every cached
    // symbol of the underlying, are read again.
    virtual void ApplyAttributeUpdate(const TsubItem* item);
    // Adds an attribute value when all three texts are given and the key is new.
    virtual void AddAttributeValue(const QString& attribute, const QString& attributeType,
                                   const QString& category);
    TAttributeValue* GetAttributeValue(const QString& key) const { return m_values.Get(key); }
    // The ("ORD", "141", symbol, "ClosingDate") record, added when missing; null for "".
    virtual TRiskManRecord* GetClosingDateRecord(const QString& symbol);
    int RecordCount() const { return m_records.Count(); }
    TRiskManRecord* FindRecord(const QString& key) const { return m_records.Get(key); }
    TRiskManRecord* RecordAt(int index) const { return m_records.At(index); }
    // The operator flag the session stamps into its orders (attribute 400).
    static QString SessionOperatorFlag();
    // The day count of the flag in a "ClosePosDate" value ("D=3,I=5"); false when the flag has
    // no whole number there.
    static bool ClosePosDays(const QString& value, const QString& flag, int& days);

    // Told of each changed record before the channel fires (the user information view).
    std::function<void(const TRiskManRecord* record)> OnAttributeUpdate;

    using TAttributeCallback = std::function<void(const TRiskManRecord* record)>;
    [[nodiscard]] TNotifyHandle RegisterAttributeCallback(TObjectRef owner,
                                                          TAttributeCallback callback);
    // Applies a changed record to the cache and tells the listeners.
    void ApplyRecordUpdate(const TRiskManRecord& record);

    TChangeNotifier& Notifier() { return m_notifier; }

protected:
    // Fills a record whose status is rmRecStatusNull; the base knows no source.
    virtual void LoadRecord(TRiskManRecord& record) { record.Status = rmRecStatusFalse; }

    // Registers the handler on the live "attribute" item and runs it when data is there.
    void listenAttributeItem(TsubItem* item);
    void announce(const TRiskManRecord& record);

private:
    TKeyedList<TRiskManRecord> m_records;
    TKeyedList<TAttributeValue> m_values;
    TChangeNotifier m_notifier;
};

// DB-Mode: records are read from RiskMan_File of the order database, one statement per
// record with its key parts bound.
class TDBRiskManModel : public TRiskManModel {
public:
    // Subscribes "attribute" on the user's order-feed manager.
    void Initialize() override;
    // The value list of a new attribute entry from zub_Attributes.
    void AddAttributeValue(const QString& attribute, const QString& attributeType,
                           const QString& category) override;
    // The trade date the calendar gives counting the session's days of "ClosePosDate" back
    // from the symbol's attribute 29.
    TRiskManRecord* GetClosingDateRecord(const QString& symbol) override;

    QString DatabaseAlias = QStringLiteral("zubdata");

    void LoadRecordValue(TRiskManRecord& record);
    // The symbol's and its underlying's rows through sp_GetClosePosDateAttributeValue; stays
    // not loaded while the symbol's static data is missing.
    void LoadClosePosDateValue(TRiskManRecord& record);
    void LoadClosingDateValue(const QString& symbol, int days, TRiskManRecord& record);

protected:
    void LoadRecord(TRiskManRecord& record) override;
};

class TAttrObject;
class orderITS;

// AE-Mode and i-Mode: records are asked of the order server and completed by its replies,
// which are announced on the attribute channel.
class TAERiskManModel : public TRiskManModel {
public:
    explicit TAERiskManModel(orderITS* server = nullptr);
    ~TAERiskManModel() override;

    // Opens "attribute" on the order server.
    void Initialize() override;
    TRiskManRecord* GetClosingDateRecord(const QString& symbol) override;

    void RequestRecordValue(TRiskManRecord& record);
    void RequestClosePosDate(TRiskManRecord& record);
    void RequestClosingDate(const QString& symbol, int days, TRiskManRecord& record);
    void OnAttributeValueReply(TAttrObject* row);
    void OnClosingDateReply(TAttrObject* row);
    void OnClosePosDateReply(TAttrObject* row);
    // The closing dates of the record's symbol are asked again now its day count is known.
    void RefreshClosingDates(const TRiskManRecord& record);

protected:
    void LoadRecord(TRiskManRecord& record) override { RequestRecordValue(record); }

private:
    void complete(const QString& key, const QString& value);
    orderITS* m_server;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Class functions over the installed model: account receivers (type "10").
class TAccountRiskManModel {
public:
    static double GetCreditLimit(const QString& account);
    static double GetMaxMargin(const QString& account);
    static double GetForthComeLimit(const QString& account);
    static double GetLotLimit(const QString& account);
    static bool IsAutoConvertSymbol(const QString& account);
};

// Class functions over the installed model: user receivers (type "13") and attribute values.
class TUserRiskManModel {
public:
    static QString GetBrokerID(const QString& user);
    static QString GetDestinationList(const QString& user);
    static QString GetAccountID(const QString& user);
    static double GetAggregateApprovalLimit(const QString& user);
    static double GetApprovalLimitLowerBound(const QString& user);
    static double GetApprovalLimitUpperBound(const QString& user);
    static QString GetClearingBroker();
    static QString GetOrderRouting();
};

// Class functions over the installed model: symbol receivers (type "0").
class TSymbolRiskManModel {
public:
    static bool GetRestrictStatus(const QString& symbol);
    static TRiskManRecord* GetClosingDate(const QString& symbol);
};
