/*
 * Links items and their collection both ways. An item built with a collection appends itself, and
 * its destructor takes it off the list. Assign empties the target, then copies the source's items
 * one by one inside an update bracket.
 */
#include "Collection.h"

#include "TreeCollFiler.h"

TCollectionItem::TCollectionItem(TCollection* collection) : m_collection(collection) {
    if (m_collection)
        m_collection->m_items.append(this);
}

TCollectionItem::~TCollectionItem() {
    if (m_collection)
        m_collection->m_items.removeOne(this);
}

int TCollectionItem::Index() const {
    return m_collection ? int(m_collection->m_items.indexOf(this)) : -1;
}

TCollection::TCollection(const QMetaObject* itemClass) : m_itemClass(itemClass) {}

TCollection::~TCollection() {
    Clear();
}

TCollectionItem* TCollection::Add() {
    QObject* made = m_itemClass->newInstance(Q_ARG(TCollection*, this));
    auto* item = qobject_cast<TCollectionItem*>(made);
    // Also null when newInstance found no matching invokable constructor; deleting null does
    // nothing.
    if (!item) {
        delete made;
        throw EAssignError(QStringLiteral("Class %1 not found")
                               .arg(QString::fromLatin1(m_itemClass->className())));
    }
    return item;
}

void TCollection::Clear() {
    // With the back link cut, the destructors leave the list alone.
    const QList<TCollectionItem*> items = m_items;
    m_items.clear();
    for (TCollectionItem* item : items) {
        item->m_collection = nullptr;
        delete item;
    }
}

void TCollection::EndUpdate() {
    if (--m_updateCount == 0)
        Update(nullptr);
}

void TCollection::Assign(TPersistent* source) {
    auto* other = qobject_cast<TCollection*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Clear would delete the items about to be copied.
    if (other == this)
        return;
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem* from : other->m_items)
            AssignProperties(from, Add(), true);
    } catch (...) {
        // Keeps the update count balanced on failure.
        EndUpdate();
        throw;
    }
    EndUpdate();
}
