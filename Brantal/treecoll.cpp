/*
 * Keeps a tree whose nodes own their children and tells a listener when it changes. Children enter
 * through InsertItem, which the constructor calls, and leave through RemoveItem or in bulk through
 * Clear, so the list and the parent pointer are kept in step there. These edits lead to Changed,
 * which consults the update counters before Update runs the callback; BeginUpdate and EndUpdate
 * must therefore be paired, also when an exception passes. TLevels hooks that callback to rebuild
 * its view by depth. The list of registered node classes is separate from the trees and guarded by
 * a mutex.
 */
#include "treecoll.h"

#include <QBuffer>
#include <QMetaProperty>
#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>

#include "TreeCollFiler.h"

namespace {

QMutex& registryLock() {
    static QMutex lock;
    return lock;
}

// The list is built on first use, so a class may be registered from another source file's static
// initialiser, whatever order those run in. Callers hold registryLock while touching it.
QList<const QMetaObject*>& registry() {
    static QList<const QMetaObject*> classes;
    return classes;
}

// Announces the package in the debug output once it is loaded, as every package does.
const bool announced = [] {
    qDebug("Brantal Init");
    return true;
}();

}  // namespace

TTreeCollection::TTreeCollection(TTreeCollection* parent) {
    if (!parent)
        return;
    try {
        parent->InsertItem(this);
    } catch (...) {
        // The insertion may have failed after the child joined the list (a change
        // listener raised); a half-built node must not stay there.
        if (parent->m_items.removeOne(this))
            m_collection = nullptr;
        throw ETreeCollectionError(QStringLiteral("Unable Set Collection"));
    }
}

TTreeCollection::~TTreeCollection() {
    // With the counter held at 1, the EndUpdate inside Clear cannot bring it to zero, so a node
    // without a parent does not report its own teardown.
    m_updateCount = 1;
    Clear();
    m_linkedItem = nullptr;
    SetTreeCollection(nullptr);
}

TTreeCollection* TTreeCollection::Add(const QString& caption, const QString& className) {
    const QMetaObject* nodeClass = nullptr;
    const auto notFound = [&] {
        return ETreeCollectionError(QStringLiteral("Class %1 not found").arg(className));
    };
    try {
        nodeClass = InternalGetClass(className);
    } catch (...) {
        throw notFound();
    }
    if (!nodeClass)
        throw notFound();
    // The class needs an invokable constructor that takes the parent node. That constructor also
    // joins the child to this node's list, so a listener sees the insertion before the caption is
    // set. Without such a constructor newInstance returns null and the cast below fails.
    QObject* made = nodeClass->newInstance(Q_ARG(TTreeCollection*, this));
    auto* child = qobject_cast<TTreeCollection*>(made);
    if (!child) {
        delete made;
        throw notFound();
    }
    child->SetCaption(caption);
    if (m_onChange)
        child->SetonChange(m_onChange);
    return child;
}

TTreeCollection* TTreeCollection::_Add() {
    return new TTreeCollection(this);
}

TTreeCollection* TTreeCollection::Insert(int index, const QString& className) {
    TTreeCollection* child = Add(QString(), className);
    // Add appends, so the child is moved afterwards. With three children, index 1 moves the new
    // one from 3 to 1; index 4 is out of range and leaves it last.
    child->SetIndex(index);
    return child;
}

const QMetaObject* TTreeCollection::InternalGetClass(const QString&) {
    return &TTreeCollection::staticMetaObject;
}

// The child must not be in another node's list, as nothing here detaches it; SetTreeCollection
// does that first.
void TTreeCollection::InsertItem(TTreeCollection* child) {
    m_items.append(child);
    child->m_collection = this;
    // The counter only grows: after IDs 0, 1 and 2, removing the last child makes the next one 3,
    // not 2.
    child->m_id = m_nextId++;
    Changed(false);
}

void TTreeCollection::RemoveItem(TTreeCollection* child) {
    m_items.removeOne(child);
    // Must run before the parent pointer is cleared, since Changed reaches the parent's counter
    // and callback through it.
    child->Changed(true);
    child->m_collection = nullptr;
}

void TTreeCollection::DeleteItem(TTreeCollection* child) {
    BeginUpdate();
    try {
        RemoveItem(child);
        child->Clear();
        delete child;
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TTreeCollection::SetTreeCollection(TTreeCollection* parent) {
    if (parent == m_collection)
        return;
    if (m_collection) {
        // A clearing parent is walking its children and empties its list itself, so the child only
        // forgets it.
        if (m_collection->m_clearing)
            m_collection = nullptr;
        else
            m_collection->RemoveItem(this);
    }
    if (parent)
        parent->InsertItem(this);
}

void TTreeCollection::Clear() {
    if (m_items.isEmpty())
        return;
    BeginUpdate();
    m_clearing = true;
    const QList<TTreeCollection*> children = m_items;
    for (TTreeCollection* child : children)
        delete child;
    m_items.clear();
    m_clearing = false;
    EndUpdate();
}

void TTreeCollection::SetCount(int count, const TTreeCollectionInitProc& initialiser) {
    BeginUpdate();
    try {
        const int current = GetCount();
        if (count > current) {
            m_items.reserve(count);
            for (int i = current; i < count; ++i) {
                TTreeCollection* child = _Add();
                if (initialiser)
                    initialiser(i, child);
                else
                    child->SetCaption(QStringLiteral("Item#%1").arg(i));
            }
        } else if (count <= 0) {
            Clear();
        } else {
            while (GetCount() > count) {
                TTreeCollection* last = m_items.last();
                RemoveItem(last);
                delete last;
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TTreeCollection::GetIndex() const {
    return m_collection ? int(m_collection->m_items.indexOf(this)) : -1;
}

void TTreeCollection::SetIndex(int index) {
    if (!m_collection)
        return;
    const int current = GetIndex();
    if (index == current || index < 0 || index >= m_collection->GetCount())
        return;
    m_collection->m_items.move(current, index);
    Changed(true);
}

void TTreeCollection::Move(int from, int to) {
    const int count = GetCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    m_items.move(from, to);
    m_items[to]->Changed(true);
}

void TTreeCollection::Exchange(int a, int b) {
    const int count = GetCount();
    if (a < 0 || a >= count || b < 0 || b >= count)
        return;
    m_items.swapItemsAt(a, b);
    m_items[a]->Changed(true);
}

int TTreeCollection::GetLevel() const {
    int level = 0;
    for (const TTreeCollection* p = m_collection; p; p = p->m_collection)
        ++level;
    return level;
}

TTreeCollection* TTreeCollection::GetFirstChild() const {
    return m_items.value(0);
}

TTreeCollection* TTreeCollection::GetLastChild() const {
    return m_items.isEmpty() ? nullptr : m_items.last();
}

TTreeCollection* TTreeCollection::GetNextSibling() const {
    return m_collection ? m_collection->GetItem(GetIndex() + 1) : nullptr;
}

TTreeCollection* TTreeCollection::getPrevSibling() const {
    return m_collection ? m_collection->GetItem(GetIndex() - 1) : nullptr;
}

// Pre-order step: the first child, else the next sibling of this node or of its nearest ancestor
// that has one. The climb goes past the node where a caller began, so it ends only with the whole
// tree.
TTreeCollection* TTreeCollection::GetNext() const {
    if (TTreeCollection* child = GetFirstChild())
        return child;
    for (const TTreeCollection* node = this; node; node = node->m_collection) {
        if (TTreeCollection* sibling = node->GetNextSibling())
            return sibling;
    }
    return nullptr;
}

// Reverse of GetNext: the deepest last descendant of the previous sibling, or the parent when
// there is no such sibling.
TTreeCollection* TTreeCollection::GetPrev() const {
    TTreeCollection* prev = getPrevSibling();
    if (!prev)
        return m_collection;
    while (TTreeCollection* last = prev->GetLastChild())
        prev = last;
    return prev;
}

TTreeCollection* TTreeCollection::FindItemID(int id) const {
    for (TTreeCollection* child : m_items) {
        if (child->m_id == id)
            return child;
    }
    return nullptr;
}

QString TTreeCollection::GetDisplayName() const {
    return QString::fromLatin1(metaObject()->className());
}

QObject* TTreeCollection::GetOwner() const {
    return m_collection ? static_cast<QObject*>(m_collection) : m_owner.data();
}

QString TTreeCollection::GetPropName() {
    if (!m_propName.isEmpty())
        return m_propName;
    QObject* owner = GetOwner();
    if (!owner)
        return m_propName;
    const QMetaObject* meta = owner->metaObject();
    // Only properties holding QObject pointers are read, so other getters are not called. The scan
    // does not stop at a match: if two properties return this node, the later name is the one
    // kept.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty prop = meta->property(i);
        if (!(prop.metaType().flags() & QMetaType::PointerToQObject))
            continue;
        if (prop.read(owner).value<QObject*>() == this)
            m_propName = QString::fromLatin1(prop.name());
    }
    return m_propName;
}

namespace {

// Joins a part of every node from the top level down to the node itself.
QString joinPath(const TTreeCollection* node, const QString& separator,
                 const std::function<QString(const TTreeCollection*)>& part) {
    QStringList parts;
    // The loop stops at the node without a parent, so the root adds nothing: root, a, b with the
    // separator / gives a/b, and the root alone gives an empty string.
    for (const TTreeCollection* n = node; n->Collection(); n = n->Collection())
        parts.prepend(part(n));
    return parts.join(separator);
}

}  // namespace

QString TTreeCollection::GetPath(const QString& separator) const {
    if (!m_collection)
        return m_caption;
    return joinPath(this, separator, [](const TTreeCollection* n) { return n->Caption(); });
}

QString TTreeCollection::GetIndexPath(const QString& separator) const {
    return joinPath(this, separator,
                    [](const TTreeCollection* n) { return QString::number(n->GetIndex()); });
}

QString TTreeCollection::GetIDPath(const QString& separator) const {
    // The identity is the node's address: unique per live node and stable for its
    // lifetime. It is written as a signed integer of the pointer's full width.
    return joinPath(this, separator, [](const TTreeCollection* n) {
        return QString::number(qint64(reinterpret_cast<qintptr>(n)));
    });
}

TTreeCollection* TTreeCollection::GetItemOnPath(const QString& path,
                                                const QString& separator) const {
    // Rebuilds each node's path rather than splitting the given one, so a caption containing the
    // separator still matches. Among equal paths the first in pre-order wins.
    for (TTreeCollection* node = GetFirstChild(); node; node = node->GetNext()) {
        if (node->GetPath(separator) == path)
            return node;
    }
    return nullptr;
}

TTreeCollection* TTreeCollection::GetItemOnIndexPath(const QString& path,
                                                     const QString& separator) const {
    for (TTreeCollection* node = GetFirstChild(); node; node = node->GetNext()) {
        if (node->GetIndexPath(separator) == path)
            return node;
    }
    return nullptr;
}

// The parent reports when its counter is zero, naming this node, or passing null for a whole
// change. With no parent, or one inside an update, the node reports itself, provided its own
// counter is zero.
void TTreeCollection::Changed(bool whole) {
    if (m_collection && m_collection->m_updateCount == 0)
        m_collection->Update(whole ? nullptr : this);
    else if (m_updateCount == 0)
        Update(this);
}

void TTreeCollection::Update(TTreeCollection* item) {
    if (!m_onChange)
        return;
    // Null stands for this node's parent; a root has none, so a null item there calls nothing.
    if (!item)
        item = m_collection;
    if (!item)
        return;
    m_onChange(item);
}

void TTreeCollection::EndUpdate() {
    --m_updateCount;
    Changed(false);
}

void TTreeCollection::SetonChange(const TTreeCollectionOnChange& callback) {
    m_onChange = callback;
    for (TTreeCollection* child : m_items)
        child->SetonChange(callback);
}

void TTreeCollection::Sort(const TTreeCollectionCompare& compare, bool recursive) {
    if (m_items.isEmpty())
        return;
    // Each node's own SortProc decides, so a recursive sort may use different procedures at
    // different nodes. It gets the owning list itself and must only reorder it.
    if (SortProc)
        SortProc(this, m_items, 0, GetCount() - 1, compare);
    else
        QuickSort(this, m_items, 0, GetCount() - 1, compare);
    if (!recursive)
        return;
    for (TTreeCollection* child : m_items) {
        if (child->GetCount() > 0)
            child->Sort(compare, recursive);
    }
}

void TTreeCollection::CustomSort(const TTreeCollectionCompare& compare, bool recursive) {
    if (compare) {
        Sort(compare, recursive);
        return;
    }
    // Without a comparison, captions are ordered by UTF-16 code unit, so B (66) comes before a
    // (97).
    Sort(
        [](TTreeCollection* a, TTreeCollection* b) {
            return QString::compare(a->Caption(), b->Caption(), Qt::CaseSensitive);
        },
        recursive);
}

// Both bounds are inclusive. The left part is sorted by recursion, the right part by the outer
// loop. For 3, 1, 2 the pivot is 1: the first swap gives 1, 3, 2, and the next pass swaps the last
// two. Equal items may change their order.
void TTreeCollection::QuickSort(TTreeCollection*, QList<TTreeCollection*>& list, int first,
                                int last, const TTreeCollectionCompare& compare) {
    int left = first;
    int i;
    do {
        TTreeCollection* pivot = list[(left + last) / 2];
        i = left;
        int j = last;
        do {
            while (compare(list[i], pivot) < 0 && i < last)
                ++i;
            while (compare(list[j], pivot) > 0 && j > left)
                --j;
            if (i <= j) {
                list.swapItemsAt(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        if (left < j)
            QuickSort(nullptr, list, left, j, compare);
        left = i;
    } while (i < last);
}

// Takes the same arguments as QuickSort, so it can serve as SortProc, but sorts the whole list
// whatever range is given. Only strictly greater items shift, so equal ones keep their order.
void TTreeCollection::InsertionSort(TTreeCollection*, QList<TTreeCollection*>& list, int, int,
                                    const TTreeCollectionCompare& compare) {
    for (int i = 1; i < list.size(); ++i) {
        TTreeCollection* item = list[i];
        int j = i;
        while (j > 0 && compare(list[j - 1], item) > 0) {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = item;
    }
}

void TTreeCollection::Assign(TPersistent* source) {
    auto* tree = qobject_cast<TTreeCollection*>(source);
    if (!tree) {
        TPersistent::Assign(source);
        return;
    }
    if (tree == this)
        return;
    // The source is written before this node is cleared: it may be this node's own
    // descendant, which the clearing would free.
    QBuffer record;
    record.open(QIODevice::ReadWrite);
    WriteCollectionToStream(tree, &record);
    record.seek(0);
    BeginUpdate();
    try {
        Clear();
        ReadCollectionFromStream(this, &record);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void RegisterTreeCollectionClass(const QMetaObject* nodeClass) {
    QMutexLocker lock(&registryLock());
    if (nodeClass && !registry().contains(nodeClass))
        registry().append(nodeClass);
}

void RegisterTreeCollectionClasses(const QList<const QMetaObject*>& nodeClasses) {
    // The lock is taken per class inside the call; holding it here as well would deadlock, as a
    // QMutex is not recursive.
    for (const QMetaObject* nodeClass : nodeClasses)
        RegisterTreeCollectionClass(nodeClass);
}

void UnRegisterTreeCollectionClass(const QMetaObject* nodeClass) {
    QMutexLocker lock(&registryLock());
    registry().removeAll(nodeClass);
}

void UnRegisterTreeCollectionClasses(const QList<const QMetaObject*>& nodeClasses) {
    for (const QMetaObject* nodeClass : nodeClasses)
        UnRegisterTreeCollectionClass(nodeClass);
}

QList<const QMetaObject*> RegisteredTreeCollectionClasses() {
    QMutexLocker lock(&registryLock());
    return registry();
}

TLevels::TLevels(TTreeCollection* tree) {
    if (!tree)
        return;
    // The view is filled first, then the tree's callback is replaced by one that rebuilds it. The
    // earlier callback is kept for the destructor and is not called meanwhile.
    SetTreeCollection(tree);
    m_savedOnChange = tree->onChange();
    tree->SetonChange([this](TTreeCollection* item) { Changed(item); });
}

TLevels::~TLevels() {
    // The installed callback captures this object, so it must be off the tree before the members
    // go. The tree is held by plain pointer and has to outlive this object.
    if (m_tree)
        m_tree->SetonChange(m_savedOnChange);
    SetTreeCollection(nullptr);
}

void TLevels::SetTreeCollection(TTreeCollection* tree) {
    if (tree) {
        m_tree = tree;
        Changed(nullptr);
        return;
    }
    m_levels.Clear();
    m_leaves.Clear();
    m_tree = nullptr;
}

void TLevels::Changed(TTreeCollection*) {
    m_levels.BeginUpdate();
    m_leaves.BeginUpdate();
    try {
        m_levels.Clear();
        m_leaves.Clear();
        if (m_tree) {
            for (int i = 0; i < m_tree->GetCount(); ++i)
                visit(m_tree->GetItem(i), 0);
        }
    } catch (...) {
        m_levels.EndUpdate();
        m_leaves.EndUpdate();
        throw;
    }
    m_levels.EndUpdate();
    m_leaves.EndUpdate();
}

// Depth 0 holds the tree's children, not the tree itself. With A holding A1, and B empty, level 0
// lists A and B, level 1 lists A1, and the leaves are A1 and B.
void TLevels::visit(TTreeCollection* node, int depth) {
    while (m_levels.GetCount() <= depth)
        new TTreeCollection(&m_levels);
    (new TTreeCollection(m_levels.GetItem(depth)))->SetLinkedItem(node);
    if (node->GetCount() > 0) {
        for (int i = 0; i < node->GetCount(); ++i)
            visit(node->GetItem(i), depth + 1);
    } else {
        (new TTreeCollection(&m_leaves))->SetLinkedItem(node);
    }
}

TTreeCollection* TLevels::GetLevel(int depth) const {
    return depth >= 0 && depth < GetDepth() ? m_levels.GetItem(depth) : nullptr;
}
