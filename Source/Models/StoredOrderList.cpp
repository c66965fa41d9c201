/*
 * Keeps a user's stored orders in memory in step with the rows of store_file and tells the
 * listeners of one channel about inserts and deletes. Both operations write the database first,
 * then change the list through AddStore, then fire the event, so a failed statement leaves the
 * list and its listeners as they were. recoverFromDB fills the list through the same AddStore but
 * fires nothing. The database is looked up by alias at the start of an operation, and a
 * std::exception thrown there ends in the log.
 */
#include "StoredOrderList.h"

#include "DatabaseAccess.h"
#include "Kx2BaseSessionModel.h"
#include "UserProfile.h"
#include "rtClock.h"
#include "zubLog.h"

#include <algorithm>

namespace {

// Not owned: SetInstance only stores the pointer, so whoever created the list also destroys it.
TStoredOrderList* g_list = nullptr;
const QString kChannel = QStringLiteral("ALLSTORE");

// Accepts a real date-time value or its text. The first pattern that fits wins, with a blank or a
// T between date and time and with or without milliseconds; text that fits none gives an invalid
// QDateTime.
QDateTime readTime(const QVariant& value) {
    if (value.userType() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString().trimmed();
    for (const char* pattern : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                                "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime t = QDateTime::fromString(text, QLatin1String(pattern));
        if (t.isValid())
            return t;
    }
    return QDateTime();
}

}  // namespace

QString TStoredOrderList::LoginUser() {
    if (const TUserProfile* profile = TUserProfile::GetInstance())
        if (!profile->UserID.isEmpty())
            return profile->UserID;
    TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
    return s ? s->GetLoginID() : QString();
}

TStoredOrderList::TStoredOrderList(const QString& alias) : m_alias(alias) {}

TStoredOrderList::~TStoredOrderList() {
    // Only the registered list clears the pointer; otherwise destroying a second list would
    // unregister the one in use.
    if (g_list == this)
        g_list = nullptr;
}

TStoredOrderList* TStoredOrderList::GetInstance() {
    return g_list;
}

void TStoredOrderList::SetInstance(TStoredOrderList* list) {
    g_list = list;
}

rt::TDatabase* TStoredOrderList::database() const {
    return TZubDM::GetInstance().GetDatabase(m_alias);
}

QString TStoredOrderList::StoredTimeText(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Sets all fields that come from the row except Data, which the callers set themselves. User U1
// and row 7 give the key "U1#7", the key by which AddStore recognises the row again. An unreadable
// creation time leaves DisplayTime empty.
void TStoredOrderList::fill(TStoredData& item, const QString& user, qint64 rowId,
                            const QVariant& created) const {
    item.User = user;
    item.RowID = rowId;
    item.CreateTime = readTime(created);
    item.DisplayTime = item.CreateTime.toString(QStringLiteral("MM-dd HH:mm:ss"));
    item.Key = user + u'#' + QString::number(rowId);
    item.Deleted = false;
}

// Serves as add, replace and remove: an entry with the same key goes first, then the item is
// appended unless it is marked Deleted. A replaced item therefore moves to the end of the list.
void TStoredOrderList::AddStore(std::shared_ptr<TStoredData> item) {
    if (!item)
        return;
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [&item](const std::shared_ptr<TStoredData>& i) {
                                     return i->Key == item->Key;
                                 }),
                  m_items.end());
    if (!item->Deleted)
        m_items.push_back(std::move(item));
}

void TStoredOrderList::loadStore(std::shared_ptr<TStoredData> item) {
    AddStore(std::move(item));
}

std::shared_ptr<TStoredData> TStoredOrderList::getStoreByIndex(int index) const {
    if (index < 0 || index >= int(m_items.size()))
        return nullptr;
    return m_items[size_t(index)];
}

// The list is emptied before the query, so after a failed load it holds just the rows read up to
// the failure.
void TStoredOrderList::recoverFromDB() {
    m_items.clear();
    LoadStoreDataByUser(LoginUser(), nullptr,
                        [this](std::shared_ptr<TStoredData> item) { loadStore(std::move(item)); });
}

void TStoredOrderList::LoadStoreDataByUser(
    const QString& user, const std::function<std::shared_ptr<TStoredData>()>& factory,
    const std::function<void(std::shared_ptr<TStoredData>)>& sink) {
    try {
        rt::TDatabase* db = database();
        // A database without the table counts as having no stored orders and is not logged as an
        // error.
        if (!db || !db->TableExists(QStringLiteral("store_file")))
            return;
        rt::TQuery query(db);
        // RowID settles the order of rows that share one CreateTime.
        query.setSQL(
            QStringLiteral("select RowID, UserNum, Data, CreateTime from store_file "
                           "where UserNum = :user order by CreateTime, RowID"));
        query.ParamByName(QStringLiteral("user")).setValue(user);
        for (query.Open(); !query.Eof(); query.Next()) {
            // A caller can supply its own subclass of TStoredData through the factory; without one
            // a plain item is made.
            std::shared_ptr<TStoredData> item = factory ? factory() : createStore();
            const QVariant data = query.FieldByName(QStringLiteral("Data")).Value();
            if (!data.isNull())
                item->Data = data.toString();
            fill(*item, query.FieldByName(QStringLiteral("UserNum")).AsString(),
                 query.FieldByName(QStringLiteral("RowID")).Value().toLongLong(),
                 query.FieldByName(QStringLiteral("CreateTime")).Value());
            if (sink)
                sink(item);
        }
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Cannot load Store data: ") + QString::fromLocal8Bit(e.what()),
                  zubLogError);
    }
}

bool TStoredOrderList::insertStoreData(const QString& user, const QString& data) {
    try {
        rt::TDatabase* db = database();
        if (!db)
            throw std::runtime_error("no database");
        // The time makes the text more specific, because the lookup below finds the new row by
        // this text. The item in memory gets the text without it.
        const QString written = data + StoredTimeText(rt::Clock::now());
        rt::TQuery insert(db);
        insert.setSQL(
            QStringLiteral("insert into store_file (UserNum, Data) values (:user, :data)"));
        insert.ParamByName(QStringLiteral("user")).setValue(user);
        insert.ParamByName(QStringLiteral("data")).setValue(written);
        insert.ExecSQL();
        // The insert does not hand back the RowID and CreateTime of the new row, so they are read
        // again. Descending RowID puts the newest row first when equal texts exist.
        rt::TQuery lookup(db);
        lookup.setSQL(
            QStringLiteral("select RowID, CreateTime from store_file where UserNum = :user "
                           "and Data = :data order by RowID desc"));
        lookup.ParamByName(QStringLiteral("user")).setValue(user);
        lookup.ParamByName(QStringLiteral("data")).setValue(written);
        lookup.Open();
        if (lookup.Eof())
            throw std::runtime_error("the stored row was not found");
        auto item = createStore();
        item->Data = data;
        fill(*item, user, lookup.FieldByName(QStringLiteral("RowID")).Value().toLongLong(),
             lookup.FieldByName(QStringLiteral("CreateTime")).Value());
        AddStore(item);
        // The event carries a raw pointer; the local shared pointer keeps the item alive during
        // the call.
        FireAllSTORE(item.get());
        return true;
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Cannot insert Store data: ") + QString::fromLocal8Bit(e.what()),
                  zubLogError);
        return false;
    }
}

bool TStoredOrderList::deleteStoreData(const std::shared_ptr<TStoredData>& item) {
    if (!item)
        return false;
    try {
        rt::TDatabase* db = database();
        if (!db)
            throw std::runtime_error("no database");
        rt::TQuery remove(db);
        remove.setSQL(
            QStringLiteral("delete from store_file where UserNum = :user and RowID = :id"));
        remove.ParamByName(QStringLiteral("user")).setValue(item->User);
        remove.ParamByName(QStringLiteral("id")).setValue(item->RowID);
        remove.ExecSQL();
        // Must be set before AddStore, which otherwise would put the item back into the list.
        // Listeners also see by this flag that the event is a delete.
        item->Deleted = true;
        AddStore(item);
        FireAllSTORE(item.get());
        return true;
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Cannot delete Store data: ") + QString::fromLocal8Bit(e.what()),
                  zubLogError);
        return false;
    }
}

void TStoredOrderList::RegisterAllSTORE(TChangeNotifyEvent callback, TObjectRef key) {
    RegisterChannelizedCallback(kChannel, std::move(callback), key);
}

void TStoredOrderList::RemoveSTORECallBack(TObjectRef key) {
    RemoveChannelizedCallback(kChannel, key);
}

void TStoredOrderList::FireAllSTORE(TStoredData* item) {
    FireChannelizedEvent(kChannel, item);
}
