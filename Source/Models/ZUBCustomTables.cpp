#include "ZUBCustomTables.h"

#include "AttrObject.h"
#include "DatabaseAccess.h"
#include "UserProfile.h"
#include "dbAccountModel.h"
#include "rtDatabase.h"
#include "rtSysUtils.h"
#include "zubLog.h"

namespace {

QString foldKey(const QString& key) {
    return key.toUpper();
}

// The users whose accounts the tables hold: those of the broker-database account model when
// it is installed, else the logged-in user and his member users.
QStringList tableUsers() {
    if (auto* model = dynamic_cast<TDBAccountModel*>(TAccountModel::GetInstance()))
        if (!model->MemberUserIds().isEmpty())
            return model->MemberUserIds();
    QStringList users;
    if (const TUserProfile* profile = TUserProfile::GetInstance()) {
        users << profile->UserID;
        for (const QString& member : profile->GetAccessableUser().Keys())
            if (!users.contains(member))
                users << member;
    }
    users.removeAll(QString());
    return users;
}

// A column's number; a null column gives 0, and a column that cannot be read gives 0 and is
// logged, so one bad column does not end the load.
double tableDouble(const rt::TQuery& query, const QString& field) {
    try {
        const rt::TField value = query.FieldByName(field);
        return value.IsNull() ? 0 : value.AsFloat();
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error in GetTableDblValue for field [") + field +
                      QStringLiteral("]: ") + QString::fromLocal8Bit(error.what()),
                  zubLogError);
        return 0;
    }
}

std::unique_ptr<TZUBCustomTableMgr>& managerSlot() {
    static std::unique_ptr<TZUBCustomTableMgr> manager;
    return manager;
}

}  // namespace

TZUBCustomTable::TZUBCustomTable() : m_query(std::make_unique<rt::TQuery>()) {}

TZUBCustomTable::~TZUBCustomTable() {
    try {
        if (m_query)
            m_query->Close();
    } catch (const std::exception&) {
        // The connection may already be gone at exit; the rows are freed all the same.
    }
}

TZUBCustomTableItem* TZUBCustomTable::GetItem(const QString& key) const {
    if (key.isEmpty())
        return nullptr;
    auto found = m_items.constFind(foldKey(key));
    return found == m_items.constEnd() ? nullptr : found->get();
}

TZUBCustomTableItem* TZUBCustomTable::add(std::unique_ptr<TZUBCustomTableItem> item) {
    const QString key = foldKey(item->GetKey());
    std::shared_ptr<TZUBCustomTableItem>& slot = m_items[key];
    slot = std::move(item);
    return slot.get();
}

TZUBCustomAccountBalance::TZUBCustomAccountBalance(const QStringList& userIds) {
    TableName = QStringLiteral("zub_CustomAccountBalance");
    Loaded = false;
    // One bound parameter per user: no user id is pasted into the text.
    QStringList marks;
    for (int i = 0; i < userIds.size(); ++i)
        marks << QStringLiteral(":u%1").arg(i);
    SelectParams = userIds;
    SelectText = QStringLiteral(
                     "select b.* from zub_CustomAccountBalance b left join Customer_File c"
                     " on b.AccountID = c.Account where c.User_No in (%1)")
                     .arg(marks.isEmpty() ? QStringLiteral("null") : marks.join(u','));
}

TZUBCustomAccountBalanceItem* TZUBCustomAccountBalance::GetItem(const QString& key) const {
    return static_cast<TZUBCustomAccountBalanceItem*>(TZUBCustomTable::GetItem(key));
}

TZUBCustomAccountBalanceItem* TZUBCustomAccountBalance::findOrAdd(const QString& accountId,
                                                                  const QString& currency) {
    if (TZUBCustomAccountBalanceItem* held = GetItem(accountId, currency))
        return held;
    auto item = std::make_unique<TZUBCustomAccountBalanceItem>();
    item->AccountID = accountId;
    item->Currency = currency;
    return static_cast<TZUBCustomAccountBalanceItem*>(add(std::move(item)));
}

void TZUBCustomAccountBalance::Load() {
    if (Loaded)
        return;
    Loaded = true;  // a failed load is not repeated until a caller clears the flag
    try {
        rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(QStringLiteral("ZUBDATA"));
        if (!database)
            throw rt::Exception(QStringLiteral("no database for alias ZUBDATA"));
        m_query = std::make_unique<rt::TQuery>(database);
        m_query->Close();
        m_query->setSQL(SelectText);
        for (int i = 0; i < SelectParams.size(); ++i)
            m_query->ParamByName(QStringLiteral("u%1").arg(i)).setAsString(SelectParams.at(i));
        m_query->Open();
        int rows = 0;
        while (!m_query->Eof()) {
            TZUBCustomAccountBalanceItem* item =
                findOrAdd(m_query->FieldByName(QStringLiteral("AccountID")).AsString(),
                          m_query->FieldByName(QStringLiteral("Currency")).AsString());
            for (int n = 1; n <= TZUBCustomAccountBalanceItem::kLimitCount; ++n)
                item->Limits[n - 1] = tableDouble(
                    *m_query, QStringLiteral("Limit%1").arg(n, 2, 10, QLatin1Char('0')));
            ++rows;
            m_query->Next();
        }
        m_query->Close();
        zubLogMsg(QStringLiteral("zub_CustomAccountBalance loaded: %1 rows").arg(rows), zubLogInfo);
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error found while loading zub_CustomAccountBalance: ") +
                      QString::fromLocal8Bit(error.what()),
                  zubLogError);
    }
}

TZUBCustomAccountBalanceItem* TZUBCustomAccountBalance::UpdateFromAttributes(
    const TAttrObject* message) {
    if (!message)
        return nullptr;
    const QString account = message->getValue(10);
    const QString currency = message->getValue(23);
    if (account.isEmpty() || currency.isEmpty())
        return nullptr;
    TZUBCustomAccountBalanceItem* item = findOrAdd(account, currency);
    for (int n = 0; n < TZUBCustomAccountBalanceItem::kLimitCount; ++n)
        item->Limits[n] = rt::StrToFloatDef(message->getValue(200 + n).trimmed(), 0);
    return item;
}

TZUBCustomTableMgr::TZUBCustomTableMgr()
    : AccountBalance(std::make_unique<TZUBCustomAccountBalance>(tableUsers())) {}

TZUBCustomTableMgr& TZUBCustomTableMgr::GetInstance() {
    std::unique_ptr<TZUBCustomTableMgr>& slot = managerSlot();
    if (!slot)
        slot.reset(new TZUBCustomTableMgr());
    return *slot;
}

void TZUBCustomTableMgr::ResetInstance() {
    managerSlot().reset();
}
