#pragma once

#include "AttrObject.h"
#include "rtStringList.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TsubMgr;
class TsubItem;

// One listener registration: the callback, the identity of its procedure and the object
// that registered it.
using TsubEvent = std::function<void(void* Sender)>;

struct TEventListItem {
    TsubEvent callback;
    QByteArray procedure;
    const void* owner = nullptr;
    bool deleted = false;
    QString ownerClassName;
};

// Listener registrations; grows by doubling from 10, removal during a dispatch is a mark.
// Each registration keeps its place in memory while the array grows, so a dispatch calls a
// listener in place even when that listener registers others.
class TEventList {
public:
    TEventList() { m_items.reserve(10); }
    void add(TEventListItem item);
    // The first live registration of that procedure and owner; -1 when none.
    int find(const QByteArray& procedure, const void* owner) const;
    void removeAt(int index) { m_items.erase(m_items.begin() + index); }
    void compact();
    int count() const { return int(m_items.size()); }
    TEventListItem& at(int index) { return *m_items[size_t(index)]; }

private:
    std::vector<std::unique_ptr<TEventListItem>> m_items;
};

// The identity of a listening method, so the listener can remove itself with the same pair.
template <class T>
QByteArray subProcedureId(void (T::*method)(void*)) {
    return QByteArray(reinterpret_cast<const char*>(&method), sizeof method);
}

// The data of one symbol: its attributes plus the subscription's state and listeners.
class TsubItem : public TAttrObject {
public:
    TsubItem() = default;
    ~TsubItem() override;

    // Registers a listener (no duplicate check); Sender is the item.
    void AddOnData(const QByteArray& procedure, const void* owner, TsubEvent callback,
                   const QString& ownerClassName = QString());
    template <class T>
    void AddOnData(T* owner, void (T::*method)(void*), const QString& ownerClassName = QString()) {
        AddOnData(
            subProcedureId(method), owner, [owner, method](void* s) { (owner->*method)(s); },
            ownerClassName);
    }
    // Removes the first registration of that procedure and owner (a mark during a dispatch).
    void DeleteOnData(const QByteArray& procedure, const void* owner);
    template <class T>
    void DeleteOnData(T* owner, void (T::*method)(void*)) {
        DeleteOnData(subProcedureId(method), owner);
    }
    void DispatchData(const QByteArray& line);
    void invalidate();
    void processCommand(const QByteArray& line) override;
    void ExtSubscribe();
    // Applies a static-data default line: the given one, a message of its own; else the one
    // stored for the symbol, joined to the image just processed.
    void processBodData(const QByteArray* defaults = nullptr);
    void processError(const QByteArray& pairs);
    void CloseSubscription();

    int listenerCount() const { return m_listeners.count(); }

    // What every formatted price reads of a static image, parsed once for each change of
    // the attributes rather than on every price.
    struct TPriceFigures {
        QString ladder;          // 73: the id of the tick table
        bool hasFactor = false;  // 1504 is a number: prices are shown times it
        double factor = 1;
        bool hasDenominator = false;  // 1500 is a whole number: a bond's fractions
        int denominator = 0;
        // KeptSpreadPrecisionOf's last answer: the ladder's decimals at one price, asked
        // at one generation of the tick tables (0: none kept).
        mutable double decimalsPrice = 0;
        mutable int decimals = -1;
        mutable quint64 decimalsAt = 0;
    };
    const TPriceFigures& priceFigures() const;

    int state = 0;
    bool dispatching = false;
    bool compactPending = false;
    TsubMgr* manager = nullptr;
    bool closed = false;
    bool openPending = false;
    bool staticImage = false;
    bool routeSecondary = false;
    bool refreshedByHttp = false;
    QString errorText;
    int errorCode = 0;
    qint64 receiveCounter = 0;
    QString lastUpdateTime;

    // Where the static-data defaults of a symbol come from (the static-data loader sets it).
    static std::function<QByteArray(const QString& symbol)> bodDefaults;

private:
    TEventList m_listeners;
    mutable TPriceFigures m_figures;
    mutable quint64 m_figuresAt = 0;  // the change count they were read at
};

// The member symbols of a group, filled page by page, with listeners that run once the list
// is complete.
class TsubList : public rt::TStringList {
public:
    TsubList() = default;
    virtual ~TsubList();

    void AddOnComplete(const QByteArray& procedure, const void* owner, TsubEvent callback,
                       const QString& ownerClassName = QString());
    void DeleteOnComplete(const QByteArray& procedure, const void* owner);
    void DispatchComplete();
    void processDDSMessage(const QByteArray& line);
    virtual void CloseSubscription();

    int completeCount() const { return m_complete.count(); }

    int state = 0;
    bool dispatching = false;
    bool compactPending = false;
    TsubMgr* manager = nullptr;
    bool closed = false;
    bool openPending = false;
    QString listName;
    QString continuationKey;

protected:
    // Shared by both listener lists of a list-data subscription.
    void dispatch(TEventList& list, void* sender, const QByteArray& line);
    void removeListener(TEventList& list, const QByteArray& procedure, const void* owner);

private:
    TEventList m_complete;
};

// A list subscription whose rows each arrive as an attribute message keyed by row number.
class TsubListData : public TsubList {
public:
    TsubListData() = default;
    ~TsubListData() override;

    void AddOnData(const QByteArray& procedure, const void* owner, TsubEvent callback,
                   const QString& ownerClassName = QString());
    void DeleteOnData(const QByteArray& procedure, const void* owner);
    void processDDSMessage(const QString& key, const QByteArray& line);
    void DispatchData(TsubItem* row, const QByteArray& line);
    TsubItem* getData(int row) const;
    TsubItem* getDataByKey(const QString& rowKey) const;
    int getDataCount() const { return int(m_rows.size()); }
    TsubItem* rowAt(int index) const;
    void invalidate() { state = -1; }
    void CloseSubscription() override;

    int rowListenerCount() const { return m_rowListeners.count(); }

    // For the list-rows request (the inherited pair is the group request's).
    bool listClosed = false;
    bool listOpenPending = false;
    bool routeSecondary = false;

private:
    TEventList m_rowListeners;
    // Row key text -> row, sorted by key as a sorted string list would be.
    QMap<QString, TsubItem*> m_rows;
};

int GetSubItemProdType(const TsubItem* item);
int GetListDataProdType(const TsubListData* listData);
