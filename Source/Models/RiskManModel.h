#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"

#include <QString>

#include <functional>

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
    virtual void ClearRiskmanRecord(const QString& targetSystem, const QString& receiverType,
                                    const QString& receiverId, const QString& attribute);
    virtual void ClearAllRiskmanRecord() { m_records.Clear(); }

    using TAttributeCallback = std::function<void(const TRiskManRecord* record)>;
    [[nodiscard]] TNotifyHandle RegisterAttributeCallback(TObjectRef owner,
                                                          TAttributeCallback callback);
    void RemoveAttributeCallback(TObjectRef owner);
    // Applies a changed record to the cache and tells the listeners.
    void ApplyRecordUpdate(const TRiskManRecord& record);

    TChangeNotifier& Notifier() { return m_notifier; }

protected:
    // Fills a record whose status is rmRecStatusNull; the base knows no source.
    virtual void LoadRecord(TRiskManRecord& record) { record.Status = rmRecStatusFalse; }

private:
    TKeyedList<TRiskManRecord> m_records;
    TChangeNotifier m_notifier;
};

// DB-Mode: records are read from RiskMan_File of the order database, one statement per
// record with its key parts bound.
class TDBRiskManModel : public TRiskManModel {
protected:
    void LoadRecord(TRiskManRecord& record) override;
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
