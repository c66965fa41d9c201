/*
 * Keeps a position method and a margin method for each account and series, and answers whether an
 * account's holdings are margined by position. The loaders all store through AddRecord: one reads
 * a stored procedure's result inside Load, the others send a request and store rows as the order
 * server's callback delivers them. The first record for an account and series wins, so the order
 * in which rows arrive matters. The free functions at the end combine preferences and symbol data
 * with the installed master.
 */
#include "PosMarginMethodMaster.h"

#include "AttrObject.h"
#include "DatabaseAccess.h"
#include "RecordServices.h"
#include "UserProfile.h"
#include "orderITS.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include "rtDatabase.h"
#include "rtSysUtils.h"

#include <QRegularExpression>

namespace {

// Returns a reference to the pointer itself, so the getter, the setter and the destructor share
// one slot. The slot holds a plain pointer and never deletes what it points to.
TPosMarginMethodMaster*& masterSlot() {
    static TPosMarginMethodMaster* master = nullptr;
    return master;
}

// Text that does not parse gives the fallback: " 1 " gives 1, "abc" with fallback -1 gives -1.
int integerOr(const QString& text, int fallback) {
    int value = 0;
    return rt::TryStrToInt(text.trimmed(), value) ? value : fallback;
}

// Blank entries are dropped, so "A, ,B" gives A and B, and a preference of commas alone gives an
// empty list, which switches the mode off.
QStringList nonNetOffMarkets() {
    QStringList markets;
    for (const QString& part :
         TRecordServices::Instance().Preference(QStringLiteral("NonNetOffMarket")).split(u','))
        if (!part.trimmed().isEmpty())
            markets << part.trimmed();
    return markets;
}

}  // namespace

QString TPosMarginMethodRecord::PositionMethodText() const {
    return PositionMethod == 0   ? QStringLiteral("No")
           : PositionMethod == 1 ? QStringLiteral("Yes")
                                 : QString();
}

QString TPosMarginMethodRecord::MarginMethodText() const {
    return MarginMethod == 0   ? QStringLiteral("Net")
           : MarginMethod == 1 ? QStringLiteral("Gross")
                               : QString();
}

// The slot is cleared when it still points here; destroying a master that was already replaced
// leaves its successor installed.
TPosMarginMethodMaster::~TPosMarginMethodMaster() {
    if (masterSlot() == this)
        masterSlot() = nullptr;
}

TPosMarginMethodMaster* TPosMarginMethodMaster::GetInstance() {
    return masterSlot();
}

void TPosMarginMethodMaster::SetInstance(TPosMarginMethodMaster* master) {
    masterSlot() = master;
}

bool TPosMarginMethodMaster::AddRecord(const QString& account, const QString& series,
                                       int positionMethod, int marginMethod) {
    TKeyedList<TPosMarginMethodRecord>* records = m_accounts.Get(account);
    if (!records)
        records = m_accounts.Add(account, std::make_unique<TKeyedList<TPosMarginMethodRecord>>());
    // The loaders ignore this result, so a later duplicate is dropped silently: method 1 followed
    // by 0 for the same account and series stays 1.
    if (records->Contains(series))
        return false;
    auto record = std::make_unique<TPosMarginMethodRecord>();
    record->Account = account;
    record->Series = series;
    record->PositionMethod = positionMethod;
    record->MarginMethod = marginMethod;
    records->Add(series, std::move(record));
    return true;
}

const TPosMarginMethodRecord* TPosMarginMethodMaster::GetRecord(const QString& account,
                                                                const QString& series) const {
    const TKeyedList<TPosMarginMethodRecord>* records = m_accounts.Get(account);
    if (!records)
        return nullptr;
    // An exact match hides the "***" record even when its methods are not given: with "***" at 1
    // and series X at -1, X yields -1 and counts as not applied.
    if (const TPosMarginMethodRecord* record = records->Get(series))
        return record;
    return records->Get(QStringLiteral("***"));
}

int TPosMarginMethodMaster::RecordCount() const {
    int count = 0;
    for (int i = 0; i < m_accounts.Count(); ++i)
        count += m_accounts.At(i)->Count();
    return count;
}

bool TPosMarginMethodMaster::IsPositionMarginMethodApplied(const QString& account,
                                                           const QString& series) const {
    const TPosMarginMethodRecord* record = GetRecord(account, series);
    return record && record->PositionMethod == 1;
}

bool TPosMarginMethodMaster::IsPosGross(const QString& account, const QString& series) const {
    // Answered before the lookup, so a record stored under an empty account has no effect here.
    if (account.isEmpty())
        return false;
    const TPosMarginMethodRecord* record = GetRecord(account, series);
    return record && record->PositionMethod == 1;
}

QString TPosMarginMethodMaster::methodText(const QString& account, bool margin) const {
    const TKeyedList<TPosMarginMethodRecord>* records = m_accounts.Get(account);
    const QString none = QStringLiteral("N/A");
    if (!records || records->Count() == 0)
        return none;
    // The count alone decides; two records with equal methods still read "By Product".
    if (records->Count() > 1)
        return QStringLiteral("By Product");
    const TPosMarginMethodRecord* record = records->At(0);
    if (record->Series != QLatin1String("***"))
        return QStringLiteral("By Product");
    const QString text = margin ? record->MarginMethodText() : record->PositionMethodText();
    // A method of -1, or any value other than 0 and 1, has no text and shows as "N/A".
    return text.isEmpty() ? none : text;
}

QString TPosMarginMethodMaster::GetMarginMethoedTypByAcct(const QString& account) const {
    return methodText(account, true);
}

QString TPosMarginMethodMaster::GetPosMethodTypeByAcct(const QString& account) const {
    return methodText(account, false);
}

QString PositionMarginUserList() {
    QStringList users;
    TUserProfile* profile = TUserProfile::GetInstance();
    if (!profile)
        return QString();
    // Members may be separated by line breaks or commas: "A\r\nB, A" with user C gives "A,B,C".
    // Without a profile the result is empty.
    for (const QString& line : profile->MemberText.split(
             QRegularExpression(QStringLiteral("[\r\n,]")), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty() && !users.contains(line.trimmed()))
            users << line.trimmed();
    users << profile->UserID;
    return users.join(u',');
}

void TDBPosMarginMtdMaster::Load() {
    TPosMarginMethodMaster::Load();
    const QString users = PositionMarginUserList();
    try {
        rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(m_alias);
        // Thrown into the handler below, so a missing connection is logged like a failed query and
        // does not stop the caller.
        if (!database)
            throw rt::Exception(QStringLiteral("database %1 is not connected").arg(m_alias));
        rt::TStoredProc proc(database);
        proc.StoredProcName = QStringLiteral("sp_getPositionMarginMethod");
        proc.CreateParam(rt::ftString, QStringLiteral("@users"), rt::ptInput).setValue(users);
        proc.Open();
        // A column the procedure does not return reads as null.
        const auto text = [&](const char* name, bool& present) {
            // Lets the caller tell a null or absent column from one that holds empty text.
            present = false;
            for (int i = 0; i < proc.FieldCount(); ++i) {
                const rt::TField field = proc.Fields(i);
                if (field.FieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                    present = !field.IsNull();
                    return present ? field.AsString() : QString();
                }
            }
            return QString();
        };
        while (!proc.Eof()) {
            bool hasAccount = false, hasSeries = false, hasPos = false, hasMargin = false;
            const QString account = text("Account", hasAccount);
            const QString series = text("Series", hasSeries);
            const QString pos = text("positionMethod", hasPos);
            const QString margin = text("MarginMethod", hasMargin);
            // Account and series form the key, so a row lacking either is skipped. A null or
            // non-numeric method is stored as -1.
            if (hasAccount && hasSeries)
                AddRecord(account, series, hasPos ? integerOr(pos, -1) : -1,
                          hasMargin ? integerOr(margin, -1) : -1);
            // Must run for skipped rows too, otherwise the loop would never reach the end.
            proc.Next();
        }
    } catch (const std::exception& e) {
        // Records added before the failure stay in the master.
        zubLogMsg(QStringLiteral("Error on exec sp_getPositionMarginMethod: ") +
                      QString::fromLocal8Bit(e.what()),
                  zubLogError);
    }
}

TiPosMarginMtdMaster::TiPosMarginMtdMaster() {
    // The handler captures this object, so it must be set before Load sends its query and removed
    // before the object goes away.
    if (orderITS* its = orderITS::GetInstance())
        its->OnLoadPositionMarginMethod = [this](TAttrObject* row) {
            OnPositionMarginMethodRow(row);
        };
}

TiPosMarginMtdMaster::~TiPosMarginMtdMaster() {
    if (orderITS* its = orderITS::GetInstance())
        its->OnLoadPositionMarginMethod = nullptr;
}

// Adds nothing itself; the records arrive later through OnPositionMarginMethodRow.
void TiPosMarginMtdMaster::Load() {
    if (orderITS* its = orderITS::GetInstance())
        its->QueryPosMarginMethod(QString(), TZUBOrderList::LoginID());
}

// Sends two requests, first by login ID and then by user list. Where both return the same account
// and series, the row that arrives first is kept.
void TAEPosMarginMtdMaster::Load() {
    TiPosMarginMtdMaster::Load();
    if (orderITS* its = orderITS::GetInstance())
        its->QueryPosMarginMethod(PositionMarginUserList(), QString());
}

void TiPosMarginMtdMaster::OnPositionMarginMethodRow(const TAttrObject* row) {
    if (!row)
        return;
    // Field 10 is the account, 200 the series, 201 the position method and 202 the margin method.
    AddRecord(row->getValue(10), row->getValue(200), integerOr(row->getValue(201), -1),
              integerOr(row->getValue(202), -1));
}

bool IsPositionMarginMethodMode() {
    return TRecordServices::Instance()
                   .Preference(QStringLiteral("PositionMarginMethod"))
                   .trimmed() == QLatin1String("1") &&
           !nonNetOffMarkets().isEmpty();
}

bool IsPositionMarginMethodApplied(const QString& account, const QString& exchange,
                                   const QString& market, int productType) {
    if (productType != 2 && productType != 3)
        return false;
    // An installed master has the final word: an account without a record gives false, and the
    // preference is not consulted.
    if (const TPosMarginMethodMaster* master = TPosMarginMethodMaster::GetInstance())
        return master->IsPositionMarginMethodApplied(account, market);
    return nonNetOffMarkets().contains(exchange, Qt::CaseInsensitive);
}

bool IsSymbolPositionMarginMethodApplied(const QString& account, const QString& symbol) {
    if (!IsPositionMarginMethodMode())
        return false;
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager ? manager->SymbolOfStatic(symbol, true) : nullptr;
    // An item in state 0 gives false before any of its fields are read.
    if (!item || item->state == 0)
        return false;
    const QString exchange = item->getValue(20).trimmed();
    // The exchange also serves as the market, so the master looks it up as the series. An
    // unreadable product type becomes 0, which fails the check for 2 or 3 and gives false.
    return IsPositionMarginMethodApplied(account, exchange, exchange,
                                         integerOr(item->getValue(22), 0));
}
