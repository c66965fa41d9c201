#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "Persistent.h"
#include "rtException.h"

class TTreeCollection;

// The error of the tree collection and its streaming.
class ETreeCollectionError : public rt::Exception {
public:
    using rt::Exception::Exception;
};

using TTreeCollectionOnChange = std::function<void(TTreeCollection* item)>;
// Negative when a sorts before b, 0 when equal, positive when after.
using TTreeCollectionCompare = std::function<int(TTreeCollection* a, TTreeCollection* b)>;
using TTreeCollectionSortProc =
    std::function<void(TTreeCollection* node, QList<TTreeCollection*>& list, int first, int last,
                       const TTreeCollectionCompare& compare)>;
using TTreeCollectionInitProc = std::function<void(int index, TTreeCollection* node)>;

// A node of a tree that is also the collection of its children. It owns its children;
// a child gets its ID from the parent's counter, so IDs are never reused by one parent
// and survive moves and sorting. Node classes of other packages derive from it, declare
// `Q_INVOKABLE explicit TFoo(TTreeCollection* parent = nullptr)` so that Add can create
// them by class, and keep their stored data in published properties (Q_PROPERTY).
class TTreeCollection : public TPersistent {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTreeCollection(TTreeCollection* parent = nullptr);
    ~TTreeCollection() override;

    // Structure.
    TTreeCollection* Add(const QString& caption, const QString& className);
    virtual TTreeCollection* _Add();
    TTreeCollection* Insert(int index, const QString& className);
    virtual const QMetaObject* InternalGetClass(const QString& className);
    virtual bool IsList() const { return false; }
    void InsertItem(TTreeCollection* child);
    void RemoveItem(TTreeCollection* child);
    void DeleteItem(TTreeCollection* child);
    void SetTreeCollection(TTreeCollection* parent);
    TTreeCollection* GetCollection() const { return m_collection; }
    TTreeCollection* Collection() const { return m_collection; }
    void Clear();
    void SetCount(int count, const TTreeCollectionInitProc& initialiser = nullptr);

    // Access.
    int GetCount() const { return int(m_items.size()); }
    TTreeCollection* GetItem(int index) const { return m_items.value(index); }
    int GetIndex() const;
    virtual void SetIndex(int index);
    void Move(int from, int to);
    void Exchange(int a, int b);
    int GetLevel() const;
    TTreeCollection* GetFirstChild() const;
    TTreeCollection* GetLastChild() const;
    TTreeCollection* GetNextSibling() const;
    TTreeCollection* getPrevSibling() const;
    TTreeCollection* GetNext() const;
    TTreeCollection* GetPrev() const;
    TTreeCollection* FindItemID(int id) const;
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& text) { m_caption = text; }
    int ID() const { return m_id; }
    virtual QString GetDisplayName() const;
    virtual QObject* GetOwner() const;
    void SetOwner(QObject* owner) { m_owner = owner; }
    QString GetPropName();
    TTreeCollection* LinkedItem() const { return m_linkedItem; }
    void SetLinkedItem(TTreeCollection* item) { m_linkedItem = item; }

    // Paths; the root's caption, index or identity is never part of one.
    QString GetPath(const QString& separator) const;
    QString GetIndexPath(const QString& separator) const;
    QString GetIDPath(const QString& separator) const;
    TTreeCollection* GetItemOnPath(const QString& path, const QString& separator) const;
    TTreeCollection* GetItemOnIndexPath(const QString& path, const QString& separator) const;

    // Notification.
    virtual void Changed(bool whole);
    virtual void Update(TTreeCollection* item);
    virtual void BeginUpdate() { ++m_updateCount; }
    virtual void EndUpdate();
    void SetonChange(const TTreeCollectionOnChange& callback);
    const TTreeCollectionOnChange& onChange() const { return m_onChange; }
    int UpdateCount() const { return m_updateCount; }
    bool Clearing() const { return m_clearing; }

    // Sorting; sorting sends no change notification.
    virtual void Sort(const TTreeCollectionCompare& compare, bool recursive);
    void CustomSort(const TTreeCollectionCompare& compare, bool recursive);
    void AlphaSort(bool recursive) { CustomSort(nullptr, recursive); }
    TTreeCollectionSortProc SortProc;
    static void QuickSort(TTreeCollection* node, QList<TTreeCollection*>& list, int first, int last,
                          const TTreeCollectionCompare& compare);
    static void InsertionSort(TTreeCollection* node, QList<TTreeCollection*>& list, int first,
                              int last, const TTreeCollectionCompare& compare);

    // Copies a tree collection by value through its object record.
    void Assign(TPersistent* source) override;

private:
    QString m_caption;
    TTreeCollection* m_collection = nullptr;
    QPointer<QObject> m_owner;
    int m_id = 0;
    int m_nextId = 0;
    TTreeCollectionOnChange m_onChange;
    QList<TTreeCollection*> m_items;
    int m_updateCount = 0;
    bool m_clearing = false;
    QPointer<TTreeCollection> m_linkedItem;
    QString m_propName;
};

// Node classes that streams and editors may create by name. Thread-safe.
void RegisterTreeCollectionClass(const QMetaObject* nodeClass);
void RegisterTreeCollectionClasses(const QList<const QMetaObject*>& nodeClasses);
void UnRegisterTreeCollectionClass(const QMetaObject* nodeClass);
void UnRegisterTreeCollectionClasses(const QList<const QMetaObject*>& nodeClasses);
QList<const QMetaObject*> RegisteredTreeCollectionClasses();

// A view of a tree per depth and of its leaves, rebuilt whenever the tree changes.
// Entries are plain nodes whose LinkedItem is the tree node they stand for.
class TLevels : public TPersistent {
    Q_OBJECT
public:
    explicit TLevels(TTreeCollection* tree = nullptr);
    ~TLevels() override;

    void SetTreeCollection(TTreeCollection* tree);
    TTreeCollection* TreeCollection() const { return m_tree; }
    void Changed(TTreeCollection* item);
    TTreeCollection* GetLevel(int depth) const;
    int GetDepth() const { return m_levels.GetCount(); }
    TTreeCollection* Levels() { return &m_levels; }
    TTreeCollection* Leaves() { return &m_leaves; }

private:
    void visit(TTreeCollection* node, int depth);

    TTreeCollection* m_tree = nullptr;
    TTreeCollectionOnChange m_savedOnChange;
    TTreeCollection m_levels;
    TTreeCollection m_leaves;
};
