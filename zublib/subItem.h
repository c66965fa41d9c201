#pragma once

#include "AttrObject.h"
#include "rtStringList.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

class TsubMgr;
class TsubItem;

// One listener registration: the callback, the identity of its procedure and the object
// that registered it.
using TsubEvent = std::function<void(void* Sender)>;

// What a dispatch reads of one registration: how to call it and whether it was removed.
// A method of its owner is called straight from the record (no callback object to reach
// first, nothing allocated); any other callback is kept with the rest of the registration
// and the record calls it there.
struct TListenerCall {
    void (*call)(const TListenerCall& self, void* sender) = nullptr;
    void* target = nullptr;
    alignas(void*) unsigned char methodBytes[16] = {};
    bool deleted = false;

    void operator()(void* sender) const { call(*this, sender); }
};

// The rest of a registration: what a removal, a lookup and an error report read, and a
// callback that is not a method, where it never moves.
struct TEventListItem {
    const void* owner = nullptr;
    QByteArray procedure;
    QString ownerClassName;
    std::unique_ptr<TsubEvent> callback;
};

// Listener registrations, removal during a dispatch is a mark. The calls are kept where they
// never move (the first InlineCalls in the list itself, which lies in its item, then blocks
// of FirstBlock entries, each further one twice the last), so a dispatch calls a listener in
// place even when that listener registers others, and an item's first listeners are read
// with the item. The rest of each registration lies apart, in registration order.
class TEventList {
public:
    TEventList() = default;
    TEventList(const TEventList&) = delete;
    TEventList& operator=(const TEventList&) = delete;
    void add(const QByteArray& procedure, const void* owner, TsubEvent callback,
             const QString& ownerClassName);
    template <class T>
    void addMethod(const QByteArray& procedure, T* owner, void (T::*method)(void*),
                   const QString& ownerClassName) {
        static_assert(sizeof method <= sizeof(TListenerCall::methodBytes));
        TListenerCall& c = append(procedure, owner, ownerClassName);
        c.call = [](const TListenerCall& self, void* sender) {
            void (T::*m)(void*);
            std::memcpy(&m, self.methodBytes, sizeof m);
            (static_cast<T*>(self.target)->*m)(sender);
        };
        c.target = owner;
        std::memcpy(c.methodBytes, &method, sizeof method);
    }
    // The first live registration of that procedure and owner; -1 when none.
    int find(const QByteArray& procedure, const void* owner) const;
    void removeAt(int index);
    void compact();
    int count() const { return m_count; }
    TListenerCall& call(int index) { return index < InlineCalls ? m_inline[index] : *slot(index); }
    const TEventListItem& at(int index) const { return m_items[size_t(index)]; }

private:
    static constexpr int InlineCalls = 2;
    static constexpr int FirstBlock = 4;
    TListenerCall* slot(int index);
    const TListenerCall& call(int index) const {
        return const_cast<TEventList*>(this)->call(index);
    }
    // A registration's record at the end, its call left to the caller to fill.
    TListenerCall& append(const QByteArray& procedure, const void* owner,
                          const QString& ownerClassName);
    int m_count = 0;
    TListenerCall m_inline[InlineCalls];
    int m_capacity = InlineCalls;
    std::vector<std::unique_ptr<TListenerCall[]>> m_blocks;
    std::vector<TEventListItem> m_items;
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
        m_listeners.addMethod(subProcedureId(method), owner, method, ownerClassName);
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
    // Inlined where they are called: a function of prefetches alone counts as free of effects
    // to the compiler, which would drop the call.
    [[gnu::always_inline]] void prefetchForUpdate() const {
        prefetchFields();
        prefetchTable();
    }
    // The item's own part: from the table's header to the first listeners' calls, one run of
    // cache lines. Reads nothing of the item, so it can be asked for before the item is.
    [[gnu::always_inline]] void prefetchFields() const {
        const char* from = static_cast<const char*>(hotFields());
        const char* end = reinterpret_cast<const char*>(&m_listeners) + sizeof m_listeners;
        for (qsizetype at = 0; at < end - from; at += 64)
            __builtin_prefetch(from + at, 1);
        __builtin_prefetch(end - 1, 1);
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
    // When the last accepted update came: the high-resolution counter (ns) and the local time
    // of day (ms after midnight; -1: none yet). Numbers, so stamping an update writes no
    // shared text; the lines of one read event share them.
    qint64 receiveCounter = 0;
    int receiveTimeOfDay = -1;
    // receiveTimeOfDay as "hh:mm:ss.zzz"; empty before the first update.
    QString lastUpdateTime() const;

    // The longest key the manager files by its bytes.
    static constexpr int ShortKeyBytes = 19;

private:
    friend class TsubMgr;
    // The key's bytes when the manager files the item by them (plain ASCII, short): a lookup
    // compares them here, among the fields it reads next, and its table holds no text.
    char m_shortKey[ShortKeyBytes] = {};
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
