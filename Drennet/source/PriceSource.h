#pragma once

#include "AttrObject.h"

#include <QString>
#include <QStringList>

#include <functional>

// What the frames of this package need of the program-wide market-data subscriptions: the
// item of a code (opened when new), its state, and listening to it; the member list of a
// symbol group; the rows of a list-data subscription. The host installs the source that
// wraps its subscription manager; tests install one of their own.
class TPriceSource {
public:
    using DataEvent = std::function<void(TAttrObject* item)>;
    using ListEvent = std::function<void(const QStringList& members)>;
    using RowEvent = std::function<void(TAttrObject* row, int state)>;

    virtual ~TPriceSource();

    // The item of a code, subscribing it when new; nullptr for an empty code.
    virtual TAttrObject* symbolOf(const QString& code) = 0;
    // The static image of a code (no live subscription); may be nullptr.
    virtual TAttrObject* symbolOfStatic(const QString& code) { return symbolOf(code); }
    // 0 nothing received, 1 live, 3 static image or closed, -1 stale, -2 error.
    virtual int stateOf(const TAttrObject* item) const = 0;
    // The text of the server's error reply for the item (attribute 25 of it); empty when none.
    virtual QString errorTextOf(const TAttrObject* item) const {
        return item ? item->getValue(25) : QString();
    }
    // Registers a data listener of an owner; several owners may listen to one item.
    virtual void AddOnData(TAttrObject* item, const void* owner, DataEvent event) = 0;
    virtual void DeleteOnData(TAttrObject* item, const void* owner) = 0;
    // The members of a group key: complete ones come at once through the event, others when
    // they complete. Answers whether the list was already complete.
    virtual bool listOf(const QString& key, const void* owner, ListEvent onComplete) = 0;
    virtual void cancelList(const QString& key, const void* owner) = 0;
    // The rows of a list-data subscription: every row received so far is handed over at
    // once, later ones as they arrive.
    virtual void listDataOf(const QString& key, const void* owner, RowEvent onRow) = 0;
    virtual void cancelListData(const QString& key, const void* owner) = 0;
    // Asks for a fresh quote of a symbol now (the per-click refresh); nothing by default.
    virtual void RefreshOf(const QString& symbol) { Q_UNUSED(symbol); }

    // The program-wide source (the subscription manager's); nullptr while there is none.
    static TPriceSource* last();
    static void setLast(TPriceSource* source);
};
