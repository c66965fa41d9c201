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
    // What a dispatch reads first, side by side.
    TsubEvent callback;
    bool deleted = false;
    const void* owner = nullptr;
    QByteArray procedure;
    QString ownerClassName;
};

// Listener registrations, removal during a dispatch is a mark. They are kept in blocks
// that never move (the first of FirstBlock entries, each further one twice the last), so a
// dispatch calls a listener in place even when that listener registers others, and the few
// listeners of an item lie together in one block.
class TEventList {
public:
    TEventList() = default;
    TEventList(const TEventList&) = delete;
    TEventList& operator=(const TEventList&) = delete;
    void add(TEventListItem item);
    // The first live registration of that procedure and owner; -1 when none.
    int find(const QByteArray& procedure, const void* owner) const;
    void removeAt(int index);
    void compact();
    int count() const { return m_count; }
    TEventListItem& at(int index) {
        return index < FirstBlock ? m_first[index] : *slot(index);
    }
    // Asks the processor for the first listeners ahead of a dispatch, so their memory comes
    // in while the message is applied.
    void prefetch() const {
        if (m_first)
            __builtin_prefetch(m_first);
    }
    const TEventListItem& at(int index) const { return const_cast<TEventList*>(this)->at(index); }

private:
    static constexpr int FirstBlock = 4;
    TEventListItem* slot(int index);
    std::vector<std::unique_ptr<TEventListItem[]>> m_blocks;
    // The first block, held here too: a dispatch reaches its listeners without reading the
    // block table first.
    TEventListItem* m_first = nullptr;
    int m_count = 0;
    int m_capacity = 0;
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
    // Final, so the feed's calls on an item are direct.
    void processCommand(const QByteArray& line) final;
    void ExtSubscribe();
    // Applies a static-data default line: the given one, a message of its own; else the one
    // stored for the symbol, joined to the image just processed.
    void processBodData(const QByteArray* defaults = nullptr);
    void processError(const QByteArray& pairs);
    void CloseSubscription();

    int listenerCount() const { return m_listeners.count(); }
    // Asks the processor for what an update of the item reads, all at once: the item's
    // own lines, its table and its first listeners. A feed spread over thousands of symbols
    // finds few of them in the cache, and the reads would otherwise wait one after another.
    void prefetchForUpdate() const {
        const char* self = reinterpret_cast<const char*>(this);
        for (size_t at = 0; at < sizeof(TsubItem); at += 64)
            __builtin_prefetch(self + at, 1);
        prefetchTable();
        m_listeners.prefetch();
    }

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

    // What every update reads or writes, together with the listeners below, so an update
    // touches few cache lines of the item.
    int state = 0;
    int errorCode = 0;
    bool dispatching = false;
    bool compactPending = false;
    bool closed = false;
    bool openPending = false;
    bool staticImage = false;
    bool routeSecondary = false;
    bool refreshedByHttp = false;
    TsubMgr* manager = nullptr;
    qint64 receiveCounter = 0;
    QString lastUpdateTime;

private:
    TEventList m_listeners;

public:
    QString errorText;

    // Where the static-data defaults of a symbol come from (the static-data loader sets it).
    static std::function<QByteArray(const QString& symbol)> bodDefaults;

private:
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
