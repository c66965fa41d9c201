#pragma once

#include <QList>
#include <QMetaObject>

#include "Persistent.h"

class TCollection;

// One item of a standard collection; its published properties are its stored data.
class TCollectionItem : public TPersistent {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCollectionItem(TCollection* collection = nullptr);
    ~TCollectionItem() override;

    TCollection* Collection() const { return m_collection; }
    int Index() const;

private:
    friend class TCollection;
    TCollection* m_collection = nullptr;
};

// A flat list of items of one item class, created through the class's invokable
// constructor. The collection owns its items.
class TCollection : public TPersistent {
    Q_OBJECT
public:
    explicit TCollection(const QMetaObject* itemClass = &TCollectionItem::staticMetaObject);
    ~TCollection() override;

    TCollectionItem* Add();
    void Clear();
    int Count() const { return int(m_items.size()); }
    TCollectionItem* Items(int index) const { return m_items.value(index); }
    // Inside an update bracket nothing is reported; its end reports the whole collection once.
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }
    // The report of a change of one item, or of the whole collection (nullptr).
    virtual void Update(TCollectionItem* item) { Q_UNUSED(item); }

    void Assign(TPersistent* source) override;

private:
    friend class TCollectionItem;
    const QMetaObject* m_itemClass;
    QList<TCollectionItem*> m_items;
    int m_updateCount = 0;
};
