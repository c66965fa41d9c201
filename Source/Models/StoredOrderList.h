#pragma once

#include "ChangeNotifier.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace rt {
class TDatabase;
}

// One stored order: the "add|" command of the order, and its row.
class TStoredData {
public:
    virtual ~TStoredData() = default;
    QDateTime CreateTime;
    qint64 RowID = 0;
    // Unique per row (user and row id), so two orders stored within one second stay apart.
    QString Key;
    bool Deleted = false;
    QString User;
    QString DisplayTime;  // "MM-dd HH:mm:ss"
    QString Data;
};

// The dealers' stored orders of the login user: rows of the table store_file on the
// database of alias zubdata, the list in load order and the channel "ALLSTORE" that tells
// the store book of every store and delete.
class TStoredOrderList : public TChangeNotifier {
public:
    explicit TStoredOrderList(const QString& alias = QStringLiteral("ZUBDATA"));
    ~TStoredOrderList() override;

    static TStoredOrderList* GetInstance();
    static void SetInstance(TStoredOrderList* list);

    virtual void AddStore(std::shared_ptr<TStoredData> item);
    virtual void loadStore(std::shared_ptr<TStoredData> item);

    // Empties the list and loads the rows of the login user.
    void recoverFromDB();
    bool insertStoreData(const QString& user, const QString& data);
    bool insertStoreData(const TStoredData& item) { return insertStoreData(item.User, item.Data); }
    bool deleteStoreData(const std::shared_ptr<TStoredData>& item);
    int getStoreCount() const { return int(m_items.size()); }
    std::shared_ptr<TStoredData> getStoreByIndex(int index) const;
    std::shared_ptr<TStoredData> createStore() const { return std::make_shared<TStoredData>(); }

    void RegisterAllSTORE(TChangeNotifyEvent callback, TObjectRef key);
    void RemoveSTORECallBack(TObjectRef key);
    void FireAllSTORE(TStoredData* item);

    void LoadStoreDataByUser(const QString& user,
                             const std::function<std::shared_ptr<TStoredData>()>& factory,
                             const std::function<void(std::shared_ptr<TStoredData>)>& sink);

    // The database's "now" text appended to a stored command: a fixed pattern, so the
    // reloaded text reads the same whatever the machine's locale.
    static QString StoredTimeText(const QDateTime& when);
    // The user whose orders are stored: the profile's name, else the session's login.
    static QString LoginUser();

private:
    rt::TDatabase* database() const;
    void fill(TStoredData& item, const QString& user, qint64 rowId, const QVariant& created) const;

    QString m_alias;
    std::vector<std::shared_ptr<TStoredData>> m_items;
};
