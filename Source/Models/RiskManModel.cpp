/*
 * Caches risk settings as records keyed by target system, receiver type, receiver and attribute,
 * and answers account, user and symbol lookups from that cache. A record whose status is
 * rmRecStatusNull is loaded on its next read: the database model fills it from a query, while the
 * server model sends a request and completes the record when the reply arrives. Pushed updates
 * change cached records and are announced to listeners. Closing dates are derived, and need the
 * symbol's static data and its ClosePosDate record first. The lookup classes go through the global
 * instance, so they return defaults until SetInstance has been called.
 */
#include "RiskManModel.h"

#include "DatabaseAccess.h"
#include "EmbeddedProcedures.h"
#include "Kx2ConnectionManager.h"
#include "MsgSenderControl.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "AttrObject.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "orderITS.h"
#include "rtException.h"

#include <QDate>

namespace {

TRiskManModel* g_riskMan = nullptr;

// Reads an account setting (receiver type 10) as a number. No model, an unset record and text that
// is not a number all give 0, and so does a record still waiting for the server's reply.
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

// Identifies the handler on the item, so that listenAttributeItem can remove an earlier
// registration before adding a new one.
const QByteArray kAttributeProcedure = QByteArrayLiteral("TRiskManModel.OnAttributeItemData");
const QString kClosingDate = QStringLiteral("ClosingDate");

// Narrows a lookup to settings that are set: a missing model and a status of false, null or
// waiting all come back as null. The lookup can itself start the loading of the record.
const TRiskManRecord* setRecordOf(const QString& targetSystem, const QString& receiverType,
                                  const QString& receiver, const QString& attribute) {
    TRiskManModel* model = TRiskManModel::GetInstance();
    if (!model)
        return nullptr;
    const TRiskManRecord* record =
        model->GetRiskmanRecord(targetSystem, receiverType, receiver, attribute);
    return record->Status == rmRecStatusTrue ? record : nullptr;
}

// Text settings of a user live under target ORD and receiver type 13. An unset setting and one set
// to empty text both read as an empty string.
QString userText(const QString& user, const char* attribute) {
    const TRiskManRecord* record =
        setRecordOf(QStringLiteral("ORD"), QStringLiteral("13"), user, QLatin1String(attribute));
    return record ? record->Value : QString();
}

// The approval limits are asked for every order an order book looks at: the attribute comes
// as a literal QString, not converted at each call.
double userLimit(const QString& user, const QString& attribute) {
    double value = 0;
    const TRiskManRecord* record =
        setRecordOf(QStringLiteral("ORD"), QStringLiteral("13"), user, attribute);
    // -1 means that there is no usable limit, which keeps a stored limit of 0 distinct: the text
    // "0" gives 0, while an unset record or the text "abc" gives -1.
    return record && rt::TryStrToFloat(rt::Trim(record->Value), value) ? value : -1;
}

// The key has the composed form that AddAttributeValue builds, attribute#type#category. A key
// without an entry gives an empty string.
QString valueList(const char* key) {
    TRiskManModel* model = TRiskManModel::GetInstance();
    const TAttributeValue* value = model ? model->GetAttributeValue(QLatin1String(key)) : nullptr;
    return value ? value->ValueList : QString();
}

}  // namespace

QString TRiskManRecord::MakeKey(const QString& targetSystem, const QString& receiverType,
                                const QString& receiverId, const QString& attribute) {
    // A control character separates the parts so that neighbours cannot run together: AB followed
    // by C and A followed by BC give different keys.
    const QChar sep(1);
    return targetSystem + sep + receiverType + sep + receiverId + sep + attribute;
}

TRiskManModel::TRiskManModel() = default;

TRiskManModel::~TRiskManModel() {
    // Only the current model clears the global pointer; destroying a replaced one leaves its
    // successor in place.
    if (g_riskMan == this)
        g_riskMan = nullptr;
}

TRiskManModel* TRiskManModel::GetInstance() {
    return g_riskMan;
}

void TRiskManModel::SetInstance(TRiskManModel* model) {
    g_riskMan = model;
}

// Finds the record or creates it, so callers use the result without a null check and must look at
// Status to learn whether the setting exists. The record belongs to the cache and is shared by
// everyone who asks for the same four parts.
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
    // Null is the one status that triggers a load. False means answered and waiting means asked,
    // so a missing setting does not cost a query on each read. Setting the status back to null is
    // how other methods here force a reload.
    if (record->Status == rmRecStatusNull)
        LoadRecord(*record);
    return record;
}

// The record handed to a callback can be a local of the method that announces it, so a callback
// has to copy what it wants to keep.
TNotifyHandle TRiskManModel::RegisterAttributeCallback(TObjectRef owner,
                                                       TAttributeCallback callback) {
    return m_notifier.ListenChannel(
        QStringLiteral(CID_RISKMANATTRIBUTEUPDATE),
        [callback = std::move(callback)](TObjectRef event, TObjectRef) {
            // announce fires a pointer to const, so that type is tried first; the second cast
            // covers an event fired with a non-const pointer.
            if (const TRiskManRecord* record = event.as<const TRiskManRecord>())
                callback(record);
            else if (const TRiskManRecord* plain = event.as<TRiskManRecord>())
                callback(plain);
        },
        owner);
}

// Applies a change by its Action: 2 removes the setting, any other number sets it. A record that
// is not cached is announced but not added, since its first read will load it.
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
    // Listeners get a copy that carries the key built from the four parts, whatever Key the caller
    // left in the update.
    TRiskManRecord event = update;
    event.Key = key;
    announce(event);
}

// The single OnAttributeUpdate hook runs before the registered listeners. Change the cache before
// calling this, so that a listener reading the setting back sees the new value.
void TRiskManModel::announce(const TRiskManRecord& record) {
    if (OnAttributeUpdate)
        OnAttributeUpdate(&record);
    m_notifier.FireChannelizedEvent(QStringLiteral(CID_RISKMANATTRIBUTEUPDATE), &record);
}

void TRiskManModel::listenAttributeItem(TsubItem* item) {
    if (!item)
        return;
    // Removing the handler first keeps a repeated call from attaching it twice and processing each
    // update twice.
    item->DeleteOnData(kAttributeProcedure, this);
    item->AddOnData(
        kAttributeProcedure, this, [this](void* sender) { OnAttributeItemData(sender); },
        QStringLiteral("TRiskManModel"));
    // An item that already has data is processed at once, instead of waiting for its next change.
    if (item->state != 0)
        OnAttributeItemData(item);
}

// Turns one pushed row into a record: attribute 0 names the setting, 9 the receiver, 11 the
// receiver type, 20 the target system, 25 holds the value and 187 the status.
void TRiskManModel::OnAttributeItemData(void* sender) {
    const auto* item = static_cast<const TsubItem*>(sender);
    if (!item || item->errorCode < 0)
        return;
    zubLogMsg(QStringLiteral("DDS>|") + item->getAttrValueList(), zubLogInfo);
    // ClosePosDate takes its own path because cached closing dates are computed from it and have
    // to be worked out again.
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
    // A status text other than 1 or 0 makes a cached record null, so the next GetRiskmanRecord
    // loads it afresh.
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

// Handles a changed ClosePosDate, either for an underlying (receiver type 141), which reaches the
// cached closing dates of its symbols, or for a single symbol (type 0). Other receiver types
// change nothing. Listeners hear of the recomputed closing dates, not of the ClosePosDate row
// itself.
void TRiskManModel::ApplyAttributeUpdate(const TsubItem* item) {
    const QString receiver = item->getValue(9);
    const QString attribute = item->getValue(0);
    const QString value = item->getValue(25);
    const QString status = item->getValue(187);
    const QString receiverType = item->getValue(11);
    const QString target = item->getValue(20);
    // The closing dates are collected before any reload, because recomputing one can add a
    // ClosePosDate record to m_records while the loop is still walking it.
    QList<TRiskManRecord*> closing;
    for (int i = 0; i < m_records.Count(); ++i)
        if (m_records.At(i)->Attribute == kClosingDate)
            closing << m_records.At(i);
    // GetClosingDateRecord recomputes only a null record, so the status is reset first. The record
    // is then announced with whatever status that left. With the server model this can still be
    // unanswered, and complete announces it again when the date arrives.
    const auto reload = [this](TRiskManRecord* record) {
        record->Status = rmRecStatusNull;
        GetClosingDateRecord(record->ReceiverID);
        announce(*record);
    };
    if (receiverType == QLatin1String("141")) {
        TsubMgr* manager = TsubMgr::last();
        for (TRiskManRecord* record : closing) {
            const QString symbol = record->ReceiverID;
            // A closing date is filed under receiver type 141, yet its receiver is the symbol
            // itself. The underlying to compare with therefore has to come from the symbol's
            // static attribute 141.
            const QString underlying =
                manager ? rt::Trim(manager->SymbolOfStatic(symbol, true)->getValue(141)) : QString();
            if (underlying != receiver)
                continue;
            TRiskManRecord* symbolLevel = m_records.Get(
                TRiskManRecord::MakeKey(target, QStringLiteral("0"), symbol, attribute));
            if (!symbolLevel)
                continue;
            // The symbol's ClosePosDate is resolved from symbol and underlying together, so a
            // change at the underlying makes it stale. It has to be reset before the reload, or
            // the closing date would be computed from the old days.
            symbolLevel->Status = rmRecStatusNull;
            reload(record);
        }
    } else if (receiverType == QLatin1String("0")) {
        if (TRiskManRecord* cached =
                m_records.Get(TRiskManRecord::MakeKey(target, receiverType, receiver, attribute))) {
            cached->Value = value;
            // A removal sets null rather than false: the lookup also takes the underlying, so
            // another value may apply once the symbol's own is gone, and the next read has to ask.
            cached->Status = status == QLatin1String("0") ? rmRecStatusNull : rmRecStatusTrue;
        }
        // Runs after the ClosePosDate record was updated, because the reload reads it.
        for (TRiskManRecord* record : closing)
            if (record->ReceiverID == receiver)
                reload(record);
    }
}

// Registers an entry under attribute#type#category, such as CLEARBRK#ORD#BROKERADMINMKTP. An empty
// part or a known key leaves the entries as they are. ValueList is not filled here; the database
// model does that in its override.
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

// Finds or creates the cache slot for the symbol's closing date, without computing the date. The
// derived models call this first and work the date out if the status is still null. An empty
// symbol gives null.
TRiskManRecord* TRiskManModel::GetClosingDateRecord(const QString& symbol) {
    if (symbol.isEmpty())
        return nullptr;
    return GetRiskmanRecord(QStringLiteral("ORD"), QStringLiteral("141"), symbol, kClosingDate);
}

void TDBRiskManModel::Initialize() {
    // Without a connection manager and a message sender there is no subscription: records are
    // still read from the database, but no pushed changes arrive.
    if (!TKx2ConnectionManager::GetInstance() || !TMsgSenderControl::GetInstance())
        return;
    if (TsubMgr* manager = TZUBOrderList::UserOrderFeedManager())
        listenAttributeItem(manager->symbolOf(QStringLiteral("attribute")));
}

void TDBRiskManModel::LoadRecord(TRiskManRecord& record) {
    // A closing date is derived, never read: GetClosingDateRecord fills it.
    if (record.Attribute == kClosingDate)
        return;
    try {
        LoadRecordValue(record);
    } catch (const std::exception& error) {
        // A failed read counts as not set, so the failing query is not repeated on each read until
        // something resets the record to null.
        record.Status = rmRecStatusFalse;
        zubLogMsg(QStringLiteral("Error while loading RiskMan_File due to [%1]")
                      .arg(QString::fromLocal8Bit(error.what())),
                  zubLogError);
    }
}

namespace {

// Throws instead of returning null, so a missing database ends in the callers' catch blocks and in
// the log like a failed query.
rt::TDatabase* databaseOf(const QString& alias) {
    rt::TDatabase* database = EmbeddedDatabase(alias);
    if (!database)
        throw rt::Exception(QStringLiteral("database ") + alias + " is not available");
    return database;
}

// Null for an empty symbol or while there is no manager. An item that is returned may still be
// without data, so its state has to be checked before its values are relied on.
TsubItem* staticItemOf(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    return manager && !symbol.isEmpty() ? manager->SymbolOfStatic(symbol, true) : nullptr;
}

}  // namespace

void TDBRiskManModel::LoadRecordValue(TRiskManRecord& record) {
    if (record.Attribute == QLatin1String("ClosePosDate")) {
        LoadClosePosDateValue(record);
        return;
    }
    // False is the answer when no row comes back. A row turns it to true, and with several rows
    // the last one decides the value.
    record.Status = rmRecStatusFalse;
    rt::TQuery query(databaseOf(DatabaseAlias));
    query.setSQL(QStringLiteral(
        "select * from Riskman_File where TargetSystem = :TargetSystem and ReceiverID = "
        ":ReceiverID and ReceiverType = :ReceiverType and Attribute = :Attribute"));
    query.ParamByName(QStringLiteral("TargetSystem")).setValue(record.TargetSystem);
    query.ParamByName(QStringLiteral("ReceiverID")).setValue(record.ReceiverID);
    query.ParamByName(QStringLiteral("ReceiverType")).setValue(record.ReceiverType);
    query.ParamByName(QStringLiteral("Attribute")).setValue(record.Attribute);
    for (query.Open(); !query.Eof(); query.Next()) {
        record.Status = rmRecStatusTrue;
        record.Value = query.FieldByName(QStringLiteral("Value")).AsString();
    }
}

void TDBRiskManModel::LoadClosePosDateValue(TRiskManRecord& record) {
    const TsubItem* item = staticItemOf(record.ReceiverID);
    if (!item || item->state == 0)
        return;  // asked again on the next read, once the static data is there
    // From here on the record counts as answered: it stays false unless the procedure returns a
    // row. Setting this before the static data is there would stop the later retry.
    record.Status = rmRecStatusFalse;
    rt::TQuery query(databaseOf(DatabaseAlias));
    query.setSQL(QStringLiteral(
        "exec sp_GetClosePosDateAttributeValue :@Symbol, :@Underlyer, :@TargetSystem, "
        ":@SymbolReceiverType, :@UndReceiverType, :@Attribute"));
    query.ParamByName(QStringLiteral("@Symbol")).setValue(record.ReceiverID);
    // The symbol and its underlying are both passed, each with its own receiver type (0 and 141),
    // so one call covers both levels.
    query.ParamByName(QStringLiteral("@Underlyer")).setValue(rt::Trim(item->getValue(141)));
    query.ParamByName(QStringLiteral("@TargetSystem")).setValue(record.TargetSystem);
    query.ParamByName(QStringLiteral("@SymbolReceiverType")).setValue(QStringLiteral("0"));
    query.ParamByName(QStringLiteral("@UndReceiverType")).setValue(QStringLiteral("141"));
    query.ParamByName(QStringLiteral("@Attribute")).setValue(record.Attribute);
    for (query.Open(); !query.Eof(); query.Next()) {
        record.Value = query.FieldByName(QStringLiteral("Value")).AsString();
        record.Status = rmRecStatusTrue;
    }
}

// Takes the date in static attribute 29, has sp_GetTradeDate move it back by the given days and
// stores the result as yyyy-MM-dd text. The record stays false if the date is empty or unreadable,
// or if no row comes back.
void TDBRiskManModel::LoadClosingDateValue(const QString& symbol, int days,
                                           TRiskManRecord& record) {
    const TsubItem* item = staticItemOf(symbol);
    const QString exchange = item ? item->getValue(20) : QString();
    const QString dateText = item ? item->getValue(29).trimmed() : QString();
    record.Status = rmRecStatusFalse;
    if (dateText.isEmpty())
        return;
    try {
        const QDate date = QDate::fromString(dateText, QStringLiteral("yyyy/M/d"));
        if (!date.isValid())
            throw rt::Exception(QStringLiteral("'%1' is not a valid date").arg(dateText));
        rt::TQuery query(databaseOf(DatabaseAlias));
        query.setSQL(QStringLiteral(
            "exec sp_GetTradeDate :@Str_Exchange_Code, :@Str_Market_Code, :@dt_StartDate, "
            ":@Int_Day, :@dt_EndDate, :@Str_Handle"));
        query.ParamByName(QStringLiteral("@Str_Exchange_Code")).setValue(exchange);
        query.ParamByName(QStringLiteral("@Str_Market_Code")).setValue(QString());
        query.ParamByName(QStringLiteral("@dt_StartDate")).setValue(date);
        // Negated so that the count runs backwards from the start date: 2 days go out as -2.
        query.ParamByName(QStringLiteral("@Int_Day")).setValue(-days);
        query.ParamByName(QStringLiteral("@dt_EndDate")).setValue(date);
        query.ParamByName(QStringLiteral("@Str_Handle")).setValue(symbol);
        for (query.Open(); !query.Eof(); query.Next()) {
            const QVariant end = query.FieldByName(QStringLiteral("EndDate")).Value();
            QDate endDate = end.toDate();
            // If the value does not convert to a date directly, the first ten characters of its
            // text are parsed, so 2024-03-05 00:00:00 would be read as 2024-03-05.
            if (!endDate.isValid())
                endDate = QDate::fromString(end.toString().left(10), QStringLiteral("yyyy-MM-dd"));
            record.Value = endDate.toString(QStringLiteral("yyyy-MM-dd"));
            record.Status = rmRecStatusTrue;
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error while loading the closing date of %1: %2")
                      .arg(symbol, QString::fromLocal8Bit(error.what())),
                  zubLogError);
    }
}

QString TRiskManModel::SessionOperatorFlag() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    if (session && !session->OperatorText.isEmpty())
        return session->OperatorText;
    return TKx2ApplicationProfile::GetInstance().Mode == 0 ? QStringLiteral("D")
                                                           : QStringLiteral("I");
}

// Reads a comma-separated list of flag=days pairs. With "D=2,I=3" and the flag "i", the first pair
// is passed over, the second matches regardless of case and days becomes 3. The first pair with
// the flag decides: if its number does not parse the result is false, even if the flag appears
// again later. Pairs without an equals sign are skipped.
bool TRiskManModel::ClosePosDays(const QString& value, const QString& flag, int& days) {
    for (const QString& pair : value.split(u',', Qt::SkipEmptyParts)) {
        const int eq = int(pair.indexOf(u'='));
        if (eq < 0 || pair.left(eq).trimmed().compare(flag, Qt::CaseInsensitive) != 0)
            continue;
        return rt::TryStrToInt(pair.mid(eq + 1).trimmed(), days);
    }
    return false;
}

// Computes the closing date on demand in two steps: the symbol's ClosePosDate record gives the
// number of days, then LoadClosingDateValue turns them into a date. While the static data is not
// there the record stays null, so a later read tries again.
TRiskManRecord* TDBRiskManModel::GetClosingDateRecord(const QString& symbol) {
    // This call passes through LoadRecord, which leaves a closing date null on purpose. A null
    // status below therefore means not computed yet.
    TRiskManRecord* record = TRiskManModel::GetClosingDateRecord(symbol);
    const TsubItem* item = staticItemOf(symbol);
    TRiskManModel* model = TRiskManModel::GetInstance();
    if (!record || record->Status != rmRecStatusNull || !item || item->state == 0 || !model)
        return record;
    // Marked as answered before the work starts. If no number of days applies to this session, the
    // record stays false and later reads return it at once.
    record->Status = rmRecStatusFalse;
    const TRiskManRecord* days =
        model->GetRiskmanRecord(QStringLiteral("ORD"), QStringLiteral("0"), symbol,
                                QStringLiteral("ClosePosDate"));
    int count = 0;
    if (days->Status == rmRecStatusTrue && ClosePosDays(days->Value, SessionOperatorFlag(), count))
        LoadClosingDateValue(symbol, count, *record);
    return record;
}

// The base method adds the entry and the query then fills its ValueList. An entry that already
// exists is queried again, so a second call refreshes it; if no row comes back the earlier list
// stays.
void TDBRiskManModel::AddAttributeValue(const QString& attribute, const QString& attributeType,
                                        const QString& category) {
    TRiskManModel::AddAttributeValue(attribute, attributeType, category);
    TAttributeValue* entry =
        GetAttributeValue(attribute + u'#' + attributeType + u'#' + category);
    if (!entry)
        return;
    try {
        rt::TQuery query(databaseOf(DatabaseAlias));
        query.setSQL(QStringLiteral("SELECT * FROM zub_Attributes where AttributeID = :AttrID AND "
                                    "AttributeType = :AttrType AND CategoryID = :Category"));
        query.ParamByName(QStringLiteral("AttrID")).setValue(attribute);
        query.ParamByName(QStringLiteral("AttrType")).setValue(attributeType);
        query.ParamByName(QStringLiteral("Category")).setValue(category);
        for (query.Open(); !query.Eof(); query.Next())
            entry->ValueList = query.FieldByName(QStringLiteral("ValueList")).AsString();
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error while loading attributes in DBRiskman for %1,%2,%3, with "
                                 "error %4")
                      .arg(attribute, attributeType, category, QString::fromLocal8Bit(error.what())),
                  zubLogError);
    }
}

// ---------------------------------------------------------------------------------------
// TAERiskManModel

TAERiskManModel::TAERiskManModel(orderITS* server)
    : m_server(server ? server : orderITS::GetInstance()) {
    if (!m_server)
        return;
    // The handlers are stored in the server, which can outlive this model. They check this weak
    // pointer before touching the model and do nothing once it has expired.
    std::weak_ptr<bool> alive = m_alive;
    // Each hook holds one handler, so a model built later on the same server takes the replies
    // over from an earlier one.
    m_server->OnLoadRiskManAttributeValue = [this, alive](TAttrObject* row) {
        if (!alive.expired())
            OnAttributeValueReply(row);
    };
    m_server->OnLoadClosingDate = [this, alive](TAttrObject* row) {
        if (!alive.expired())
            OnClosingDateReply(row);
    };
    m_server->OnLoadClosePosDate = [this, alive](TAttrObject* row) {
        if (!alive.expired())
            OnClosePosDateReply(row);
    };
}

TAERiskManModel::~TAERiskManModel() = default;

void TAERiskManModel::Initialize() {
    if (m_server)
        listenAttributeItem(m_server->SubscribeSymbol(QStringLiteral("attribute")));
}

// Sends the query and returns without a value. OnAttributeValueReply completes the record later;
// until then the lookup helpers treat the setting as unset.
void TAERiskManModel::RequestRecordValue(TRiskManRecord& record) {
    if (record.Attribute == kClosingDate)
        return;  // derived by GetClosingDateRecord
    if (record.Attribute == QLatin1String("ClosePosDate")) {
        RequestClosePosDate(record);
        return;
    }
    if (m_server)
        m_server->QueryRiskManAttributeValue(record.TargetSystem, record.ReceiverType,
                                             record.ReceiverID, record.Attribute);
    // Waiting differs from null, so further reads before the reply do not send the query again.
    record.Status = rmRecStatusWaiting;
}

void TAERiskManModel::RequestClosePosDate(TRiskManRecord& record) {
    const TsubItem* item = staticItemOf(record.ReceiverID);
    // The record is left null here, so the next read asks again. The query needs the underlying
    // from the static data, which is not available yet.
    if (!item || item->state == 0)
        return;
    if (m_server)
        m_server->QueryClosePosDate(record.ReceiverID, rt::Trim(item->getValue(141)),
                                    record.TargetSystem, QStringLiteral("0"),
                                    QStringLiteral("141"), record.Attribute);
    record.Status = rmRecStatusWaiting;
}

// Sends the same backward count as LoadClosingDateValue, but passes the date on as the text of
// attribute 29 and needs an exchange as well. If either is empty, nothing is sent and the record
// ends as false.
void TAERiskManModel::RequestClosingDate(const QString& symbol, int days, TRiskManRecord& record) {
    const TsubItem* item = staticItemOf(symbol);
    const QString exchange = item ? item->getValue(20) : QString();
    const QString dateText = item ? item->getValue(29) : QString();
    record.Status = rmRecStatusFalse;
    if (exchange.isEmpty() || dateText.isEmpty())
        return;
    if (m_server)
        m_server->QueryClosingDate(symbol, exchange, dateText, -days);
    record.Status = rmRecStatusWaiting;
}

// May need more than one pass. If ClosePosDate is still waiting, the closing date stays null; when
// the days arrive, OnClosePosDateReply leads back here and only then is the date requested.
TRiskManRecord* TAERiskManModel::GetClosingDateRecord(const QString& symbol) {
    TRiskManRecord* record = TRiskManModel::GetClosingDateRecord(symbol);
    const TsubItem* item = staticItemOf(symbol);
    TRiskManModel* model = TRiskManModel::GetInstance();
    if (!record || record->Status != rmRecStatusNull || !item || item->state == 0 || !model)
        return record;
    const TRiskManRecord* days =
        model->GetRiskmanRecord(QStringLiteral("ORD"), QStringLiteral("0"), symbol,
                                QStringLiteral("ClosePosDate"));
    int count = 0;
    // The closing date is not set to false beforehand, as the database model does: the days may
    // still be on their way, and the null status is what lets the next call continue.
    if (days->Status == rmRecStatusTrue && ClosePosDays(days->Value, SessionOperatorFlag(), count))
        RequestClosingDate(symbol, count, *record);
    return record;
}

// Ends a wait by storing the reply and announcing the record. The status becomes true for any
// value, an empty one included.
void TAERiskManModel::complete(const QString& key, const QString& value) {
    TRiskManRecord* record = FindRecord(key);
    if (!record)
        return;  // nobody asked for it
    record->Status = rmRecStatusTrue;
    record->Value = value;
    announce(*record);
}

void TAERiskManModel::OnAttributeValueReply(TAttrObject* row) {
    if (!row)
        return;
    // Attributes 200 to 203 carry the key parts in MakeKey's order and 204 the value. They are
    // trimmed because a padded part would build a different key and miss the cached record.
    const auto v = [row](int id) { return rt::Trim(row->getValue(id)); };
    complete(TRiskManRecord::MakeKey(v(200), v(201), v(202), v(203)), v(204));
}

void TAERiskManModel::OnClosingDateReply(TAttrObject* row) {
    if (!row)
        return;
    // The target and receiver type are the fixed ones that GetClosingDateRecord uses, so symbol
    // (attribute 0) and date (attribute 200) are enough to find the waiting record.
    complete(TRiskManRecord::MakeKey(QStringLiteral("ORD"), QStringLiteral("141"),
                                     rt::Trim(row->getValue(0)), kClosingDate),
             rt::Trim(row->getValue(200)));
}

void TAERiskManModel::OnClosePosDateReply(TAttrObject* row) {
    if (!row || rt::Trim(row->getValue(203)) != QLatin1String("ClosePosDate"))
        return;
    const QString key = TRiskManRecord::MakeKey(rt::Trim(row->getValue(200)), QStringLiteral("0"),
                                                rt::Trim(row->getValue(0)),
                                                QStringLiteral("ClosePosDate"));
    TRiskManRecord* record = FindRecord(key);
    if (!record)
        return;
    complete(key, rt::Trim(row->getValue(204)));
    // Has to follow complete, because the closing date is computed from the days just stored.
    RefreshClosingDates(*record);
}

void TAERiskManModel::RefreshClosingDates(const TRiskManRecord& record) {
    // Symbols are collected first, since GetClosingDateRecord works on the same cache and can add
    // to it during the walk.
    QStringList symbols;
    for (int i = 0; i < RecordCount(); ++i) {
        const TRiskManRecord* cached = RecordAt(i);
        if (cached->Attribute == kClosingDate && cached->ReceiverID == record.ReceiverID)
            symbols << cached->ReceiverID;
    }
    // A closing date that is still null is requested now; one that is already answered or waiting
    // comes back unchanged.
    for (const QString& symbol : symbols)
        GetClosingDateRecord(symbol);
}

double TAccountRiskManModel::GetCreditLimit(const QString& account) {
    return numberOf(QStringLiteral("MAM"), account, QStringLiteral("CreditLimit"));
}

double TAccountRiskManModel::GetMaxMargin(const QString& account) {
    return numberOf(QStringLiteral("MAM"), account, QStringLiteral("MaxMargin"));
}

// This limit and the lot limit are filed under target MARGIN, unlike the two above under MAM. The
// target is part of the key, so the same name under the other one is a different record.
double TAccountRiskManModel::GetForthComeLimit(const QString& account) {
    return numberOf(QStringLiteral("MARGIN"), account, QStringLiteral("FORTHCOMELIMIT"));
}

double TAccountRiskManModel::GetLotLimit(const QString& account) {
    return numberOf(QStringLiteral("MARGIN"), account, QStringLiteral("LOTLIMIT"));
}

// True if AutoConvertSym is set for the account or for the receiver ***, which applies whatever
// the account. The status alone decides; the value is not looked at.
bool TAccountRiskManModel::IsAutoConvertSymbol(const QString& account) {
    TRiskManModel* model = TRiskManModel::GetInstance();
    if (!model)
        return false;
    // The account comes first, so the *** record is looked up only if the account has no setting
    // of its own.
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
// This and the two bounds below return -1 when no numeric limit is set, so callers have to test
// for that before comparing an amount.
double TUserRiskManModel::GetAggregateApprovalLimit(const QString& user) {
    return userLimit(user, QStringLiteral("APPROVALLIMIT"));
}
double TUserRiskManModel::GetApprovalLimitLowerBound(const QString& user) {
    return userLimit(user, QStringLiteral("APPRLMTDW"));
}
double TUserRiskManModel::GetApprovalLimitUpperBound(const QString& user) {
    return userLimit(user, QStringLiteral("APPRLMTUP"));
}
// Comes from the attribute value lists rather than from a user's records, so it takes no user. It
// is empty if no entry was added for this key.
QString TUserRiskManModel::GetClearingBroker() {
    return valueList("CLEARBRK#ORD#BROKERADMINMKTP");
}
QString TUserRiskManModel::GetOrderRouting() {
    return valueList("ORDROUTING#ORD#BROKERADMINMKTP");
}

// A set RESTRICT record is enough to restrict the symbol, whatever its value says.
bool TSymbolRiskManModel::GetRestrictStatus(const QString& symbol) {
    return setRecordOf(QStringLiteral("ORD"), QStringLiteral("0"), symbol,
                       QStringLiteral("RESTRICT")) != nullptr;
}

// Null without a model or for an empty symbol. A record that does come back can still be unset or
// waiting, so read its Status before its Value.
TRiskManRecord* TSymbolRiskManModel::GetClosingDate(const QString& symbol) {
    TRiskManModel* model = TRiskManModel::GetInstance();
    return model ? model->GetClosingDateRecord(symbol) : nullptr;
}
