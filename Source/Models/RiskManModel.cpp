#include "RiskManModel.h"

#include "DatabaseAccess.h"
#include "Kx2ConnectionManager.h"
#include "MsgSenderControl.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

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

const QByteArray kAttributeProcedure = QByteArrayLiteral("TRiskManModel.OnAttributeItemData");
const QString kClosingDate = QStringLiteral("ClosingDate");

const TRiskManRecord* setRecordOf(const QString& targetSystem, const QString& receiverType,
                                  const QString& receiver, const QString& attribute) {
    TRiskManModel* model = TRiskManModel::GetInstance();
    if (!model)
        return nullptr;
    const TRiskManRecord* record =
        model->GetRiskmanRecord(targetSystem, receiverType, receiver, attribute);
    return record->Status == rmRecStatusTrue ? record : nullptr;
}

QString userText(const QString& user, const char* attribute) {
    const TRiskManRecord* record =
        setRecordOf(QStringLiteral("ORD"), QStringLiteral("13"), user, QLatin1String(attribute));
    return record ? record->Value : QString();
}

double userLimit(const QString& user, const char* attribute) {
    double value = 0;
    const TRiskManRecord* record =
        setRecordOf(QStringLiteral("ORD"), QStringLiteral("13"), user, QLatin1String(attribute));
    return record && rt::TryStrToFloat(rt::Trim(record->Value), value) ? value : -1;
}

QString valueList(const char* key) {
    TRiskManModel* model = TRiskManModel::GetInstance();
    const TAttributeValue* value = model ? model->GetAttributeValue(QLatin1String(key)) : nullptr;
    return value ? value->ValueList : QString();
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
    announce(event);
}

void TRiskManModel::announce(const TRiskManRecord& record) {
    if (OnAttributeUpdate)
        OnAttributeUpdate(&record);
    m_notifier.FireChannelizedEvent(QStringLiteral(CID_RISKMANATTRIBUTEUPDATE), &record);
}

void TRiskManModel::listenAttributeItem(TsubItem* item) {
    if (!item)
        return;
    item->DeleteOnData(kAttributeProcedure, this);
    item->AddOnData(
        kAttributeProcedure, this, [this](void* sender) { OnAttributeItemData(sender); },
        QStringLiteral("TRiskManModel"));
    if (item->state != 0)
        OnAttributeItemData(item);
}

void TRiskManModel::OnAttributeItemData(void* sender) {
    const auto* item = static_cast<const TsubItem*>(sender);
    if (!item || item->errorCode < 0)
        return;
    zubLogMsg(QStringLiteral("DDS>|") + item->getAttrValueList(), zubLogInfo);
    if (item->getValue(0) == QLatin1String("ClosePosDate")) {
        ApplyAttributeUpdate(item);
        return;
    }
    TRiskManRecord update;
    update.ReceiverID = item->getValue(9);
    update.Attribute = item->getValue(0);
    update.Value = item->getValue(25);
    update.ReceiverType = item->getValue(11);
    update.TargetSystem = item->getValue(20);
    const QString status = item->getValue(187);
    update.Status = status == QLatin1String("1")   ? rmRecStatusTrue
                    : status == QLatin1String("0") ? rmRecStatusFalse
                                                   : rmRecStatusNull;
    // The account model reads the action: 1 sets, 2 removes.
    update.Action = update.Status == rmRecStatusTrue ? 1 : update.Status == rmRecStatusFalse ? 2 : 0;
    update.Key = TRiskManRecord::MakeKey(update.TargetSystem, update.ReceiverType,
                                         update.ReceiverID, update.Attribute);
    if (TRiskManRecord* cached = m_records.Get(update.Key)) {
        cached->Status = update.Status;
        cached->Value = update.Value;
    }
    announce(update);
}

void TRiskManModel::ApplyAttributeUpdate(const TsubItem* item) {
    const QString receiver = item->getValue(9);
    const QString attribute = item->getValue(0);
    const QString value = item->getValue(25);
    const QString status = item->getValue(187);
    const QString receiverType = item->getValue(11);
    const QString target = item->getValue(20);
    QList<TRiskManRecord*> closing;
    for (int i = 0; i < m_records.Count(); ++i)
        if (m_records.At(i)->Attribute == kClosingDate)
            closing << m_records.At(i);
    const auto reload = [this](TRiskManRecord* record) {
        record->Status = rmRecStatusNull;
        GetClosingDateRecord(record->ReceiverID);
        announce(*record);
    };
    if (receiverType == QLatin1String("141")) {
        TsubMgr* manager = TsubMgr::last();
        for (TRiskManRecord* record : closing) {
            const QString symbol = record->ReceiverID;
            const QString underlying =
                manager ? rt::Trim(manager->SymbolOfStatic(symbol, true)->getValue(141)) : QString();
            if (underlying != receiver)
                continue;
            TRiskManRecord* symbolLevel = m_records.Get(
                TRiskManRecord::MakeKey(target, QStringLiteral("0"), symbol, attribute));
            if (!symbolLevel)
                continue;
            symbolLevel->Status = rmRecStatusNull;
            reload(record);
        }
    } else if (receiverType == QLatin1String("0")) {
        if (TRiskManRecord* cached =
                m_records.Get(TRiskManRecord::MakeKey(target, receiverType, receiver, attribute))) {
            cached->Value = value;
            cached->Status = status == QLatin1String("0") ? rmRecStatusNull : rmRecStatusTrue;
        }
        for (TRiskManRecord* record : closing)
            if (record->ReceiverID == receiver)
                reload(record);
    }
}

void TRiskManModel::AddAttributeValue(const QString& attribute, const QString& attributeType,
                                      const QString& category) {
    try {
        if (attribute.isEmpty() || attributeType.isEmpty() || category.isEmpty())
            return;
        const QString key = attribute + u'#' + attributeType + u'#' + category;
        if (m_values.Contains(key))
            return;
        auto value = std::make_unique<TAttributeValue>();
        value->Key = key;
        value->Attribute = attribute;
        value->AttributeType = attributeType;
        value->Category = category;
        m_values.Add(key, std::move(value));
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error while loading attributes for %1,%2,%3, with error %4")
                      .arg(attribute, attributeType, category, QString::fromLocal8Bit(error.what())),
                  zubLogError);
    }
}

TRiskManRecord* TRiskManModel::GetClosingDateRecord(const QString& symbol) {
    if (symbol.isEmpty())
        return nullptr;
    return GetRiskmanRecord(QStringLiteral("ORD"), QStringLiteral("141"), symbol, kClosingDate);
}

void TDBRiskManModel::Initialize() {
    if (!TKx2ConnectionManager::GetInstance() || !TMsgSenderControl::GetInstance())
        return;
    if (TsubMgr* manager = TZUBOrderList::UserOrderFeedManager())
        listenAttributeItem(manager->symbolOf(QStringLiteral("attribute")));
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

QString TUserRiskManModel::GetBrokerID(const QString& user) {
    return userText(user, "CTF_BROKER");
}
QString TUserRiskManModel::GetDestinationList(const QString& user) {
    return userText(user, "DESTLIST");
}
QString TUserRiskManModel::GetAccountID(const QString& user) {
    return userText(user, "CTF_ACCOUNT");
}
double TUserRiskManModel::GetAggregateApprovalLimit(const QString& user) {
    return userLimit(user, "APPROVALLIMIT");
}
double TUserRiskManModel::GetApprovalLimitLowerBound(const QString& user) {
    return userLimit(user, "APPRLMTDW");
}
double TUserRiskManModel::GetApprovalLimitUpperBound(const QString& user) {
    return userLimit(user, "APPRLMTUP");
}
QString TUserRiskManModel::GetClearingBroker() {
    return valueList("CLEARBRK#ORD#BROKERADMINMKTP");
}
QString TUserRiskManModel::GetOrderRouting() {
    return valueList("ORDROUTING#ORD#BROKERADMINMKTP");
}

bool TSymbolRiskManModel::GetRestrictStatus(const QString& symbol) {
    return setRecordOf(QStringLiteral("ORD"), QStringLiteral("0"), symbol,
                       QStringLiteral("RESTRICT")) != nullptr;
}

TRiskManRecord* TSymbolRiskManModel::GetClosingDate(const QString& symbol) {
    TRiskManModel* model = TRiskManModel::GetInstance();
    return model ? model->GetClosingDateRecord(symbol) : nullptr;
}
