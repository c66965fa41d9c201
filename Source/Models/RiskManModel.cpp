#include "RiskManModel.h"

#include "DatabaseAccess.h"
#include "rtSysUtils.h"
#include "zubLog.h"

namespace {

TRiskManModel* g_riskMan = nullptr;

double numberOf(const QString& targetSystem, const QString& account, const QString& attribute) {
    TRiskManModel* model = TRiskManModel::GetInstance();
    if (!model)
        return 0;
    const TRiskManRecord* record =
        model->GetRiskmanRecord(targetSystem, QStringLiteral("10"), account, attribute);
    double value = 0;
    if (record->Status == rmRecStatusTrue && rt::TryStrToFloat(record->Value, value))
        return value;
    return 0;
}

}  // namespace

QString TRiskManRecord::MakeKey(const QString& targetSystem, const QString& receiverType,
                                const QString& receiverId, const QString& attribute) {
    const QChar sep(1);
    return targetSystem + sep + receiverType + sep + receiverId + sep + attribute;
}

TRiskManModel::TRiskManModel() = default;

TRiskManModel::~TRiskManModel() {
    if (g_riskMan == this)
        g_riskMan = nullptr;
}

TRiskManModel* TRiskManModel::GetInstance() {
    return g_riskMan;
}

void TRiskManModel::SetInstance(TRiskManModel* model) {
    g_riskMan = model;
}

TRiskManRecord* TRiskManModel::GetRiskmanRecord(const QString& targetSystem,
                                                const QString& receiverType,
                                                const QString& receiverId,
                                                const QString& attribute) {
    const QString key = TRiskManRecord::MakeKey(targetSystem, receiverType, receiverId, attribute);
    TRiskManRecord* record = m_records.Get(key);
    if (!record) {
        auto fresh = std::make_unique<TRiskManRecord>();
        fresh->Key = key;
        fresh->TargetSystem = targetSystem;
        fresh->ReceiverType = receiverType;
        fresh->ReceiverID = receiverId;
        fresh->Attribute = attribute;
        record = m_records.Add(key, std::move(fresh));
    }
    if (record->Status == rmRecStatusNull)
        LoadRecord(*record);
    return record;
}

void TRiskManModel::ClearRiskmanRecord(const QString& targetSystem, const QString& receiverType,
                                       const QString& receiverId, const QString& attribute) {
    m_records.Remove(TRiskManRecord::MakeKey(targetSystem, receiverType, receiverId, attribute));
}

TNotifyHandle TRiskManModel::RegisterAttributeCallback(TObjectRef owner,
                                                       TAttributeCallback callback) {
    return m_notifier.ListenChannel(
        QStringLiteral(CID_RISKMANATTRIBUTEUPDATE),
        [callback = std::move(callback)](TObjectRef event, TObjectRef) {
            if (const TRiskManRecord* record = event.as<const TRiskManRecord>())
                callback(record);
            else if (const TRiskManRecord* plain = event.as<TRiskManRecord>())
                callback(plain);
        },
        owner);
}

void TRiskManModel::RemoveAttributeCallback(TObjectRef owner) {
    m_notifier.RemoveChannelizedCallback(QStringLiteral(CID_RISKMANATTRIBUTEUPDATE), owner);
}

void TRiskManModel::ApplyRecordUpdate(const TRiskManRecord& update) {
    const QString key = TRiskManRecord::MakeKey(update.TargetSystem, update.ReceiverType,
                                                update.ReceiverID, update.Attribute);
    if (TRiskManRecord* cached = m_records.Get(key)) {
        if (update.Action == 2) {
            cached->Status = rmRecStatusFalse;
            cached->Value.clear();
        } else {
            cached->Status = rmRecStatusTrue;
            cached->Value = update.Value;
        }
    }
    TRiskManRecord event = update;
    event.Key = key;
    m_notifier.FireChannelizedEvent(QStringLiteral(CID_RISKMANATTRIBUTEUPDATE), &event);
}

void TDBRiskManModel::LoadRecord(TRiskManRecord& record) {
    record.Status = rmRecStatusFalse;
    rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(QStringLiteral("ZUBDATA"));
    if (!database)
        return;
    try {
        rt::TQuery query(database);
        query.setSQL(QStringLiteral(
            "select value from RiskMan_File where TargetSystem = :t and receiverType = :rt"
            " and receiverID = :rid and attribute = :a"));
        query.ParamByName(QStringLiteral("t")).setValue(record.TargetSystem);
        query.ParamByName(QStringLiteral("rt")).setValue(record.ReceiverType);
        query.ParamByName(QStringLiteral("rid")).setValue(record.ReceiverID);
        query.ParamByName(QStringLiteral("a")).setValue(record.Attribute);
        query.Open();
        if (!query.Eof()) {
            record.Value = query.FieldByName(QStringLiteral("value")).AsString();
            record.Status = rmRecStatusTrue;
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error while loading RiskMan_File due to [%1]")
                      .arg(QString::fromLocal8Bit(error.what())),
                  zubLogError);
    }
}

double TAccountRiskManModel::GetCreditLimit(const QString& account) {
    return numberOf(QStringLiteral("MAM"), account, QStringLiteral("CreditLimit"));
}

double TAccountRiskManModel::GetMaxMargin(const QString& account) {
    return numberOf(QStringLiteral("MAM"), account, QStringLiteral("MaxMargin"));
}

double TAccountRiskManModel::GetForthComeLimit(const QString& account) {
    return numberOf(QStringLiteral("MARGIN"), account, QStringLiteral("FORTHCOMELIMIT"));
}

double TAccountRiskManModel::GetLotLimit(const QString& account) {
    return numberOf(QStringLiteral("MARGIN"), account, QStringLiteral("LOTLIMIT"));
}

bool TAccountRiskManModel::IsAutoConvertSymbol(const QString& account) {
    TRiskManModel* model = TRiskManModel::GetInstance();
    if (!model)
        return false;
    for (const QString& receiver : {account, QStringLiteral("***")}) {
        if (model
                ->GetRiskmanRecord(QStringLiteral("ORD"), QStringLiteral("10"), receiver,
                                   QStringLiteral("AutoConvertSym"))
                ->Status == rmRecStatusTrue)
            return true;
    }
    return false;
}
