#include "FlyNodes.h"

#include <typeinfo>

namespace {

const bool flyNodesRegistered = [] {
    RegisterTreeCollectionClass(&TFlyNodes::staticMetaObject);
    return true;
}();

}  // namespace

static TFlyNodes* flyNodesAt(const TTreeCollection* node, int& index);

TFlyNodes::TFlyNodes(TTreeCollection* parent) : TTreeCollection(parent) {}

TTreeCollection* TFlyNodes::_Add() {
    return new TFlyNodes(this);
}

const QMetaObject* TFlyNodes::InternalGetClass(const QString& className) {
    if (className.isEmpty() || className == QLatin1String("TFlyNodes"))
        return &staticMetaObject;
    return TTreeCollection::InternalGetClass(className);
}

TFlyNodes* TFlyNodes::AddNode(const QString& text) {
    return static_cast<TFlyNodes*>(Add(text, QStringLiteral("TFlyNodes")));
}

namespace {

// The grids walk every node through GetNode on each rebuild of their rows. A node of this
// very class is known by its type alone (one compare, no walk of the class tree, none of
// the QObject's private data read); a node of a derived or other class takes the full cast.
TFlyNodes* asFlyNodes(TTreeCollection* item) {
    if (item && typeid(*item) == typeid(TFlyNodes))
        return static_cast<TFlyNodes*>(item);
    return qobject_cast<TFlyNodes*>(item);
}

}  // namespace

TFlyNodes* TFlyNodes::GetNode(int index) const {
    return asFlyNodes(GetItem(index));
}

TFlyNodes* TFlyNodes::GetParentNode() const {
    return asFlyNodes(GetCollection());
}

// Pre-order position of the descendants of a node; counts down `index` until it reaches
// the node sought.
static TFlyNodes* flyNodesAt(const TTreeCollection* node, int& index) {
    for (int i = 0; i < node->GetCount(); ++i) {
        TTreeCollection* child = node->GetItem(i);
        if (index-- == 0)
            return qobject_cast<TFlyNodes*>(child);
        if (TFlyNodes* found = flyNodesAt(child, index))
            return found;
        if (index < 0)
            return nullptr;
    }
    return nullptr;
}

TFlyNodes* TFlyNodes::GetNodeFromIndex(int index) const {
    if (index < 0)
        return nullptr;
    return flyNodesAt(this, index);
}

int TFlyNodes::TotalCount() const {
    int n = GetCount();
    for (int i = 0; i < GetCount(); ++i)
        if (auto* fly = GetNode(i))
            n += fly->TotalCount();
    return n;
}

void TFlyNodes::SetText(const QString& text) {
    if (text == Caption())
        return;
    SetCaption(text);
    Changed(false);
}

void TFlyNodes::SetCells(const QStringList& cells) {
    m_cells = cells;
}

void TFlyNodes::SetImageIndex(int index) {
    m_imageIndex = index;
}

void TFlyNodes::SetStateIndex(int state) {
    m_stateIndex = state;
}

QString TFlyNodes::NodeText(int col) const {
    return NodeTextRef(col);
}

const QString& TFlyNodes::NodeTextRef(int col) const {
    static const QString empty;
    if (col <= 0)
        return Caption();
    return col - 1 < m_cells.size() ? m_cells.at(col - 1) : empty;
}

void TFlyNodes::SetNodeText(int col, const QString& text) {
    if (col <= 0) {
        SetText(text);
        return;
    }
    while (m_cells.size() < col)
        m_cells.append(QString());
    m_cells[col - 1] = text;
}
