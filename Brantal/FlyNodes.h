#pragma once

#include <QStringList>

#include "rtTreeGrid.h"
#include "treecoll.h"

// The node tree of the tree grids: a tree collection whose nodes the runtime's tree grid
// shows directly. Column 0 shows a node's text, column i its cell i - 1. Image, state and
// data travel with the node in its object record; the expanded state does not.
class TFlyNodes : public TTreeCollection, public rt::TTreeGridNode {
    Q_OBJECT
    Q_PROPERTY(QString Text READ GetText WRITE SetText)
    Q_PROPERTY(QStringList Cells READ Cells WRITE SetCells)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(int StateIndex READ GetStateIndex WRITE SetStateIndex)
    Q_PROPERTY(int Data READ Getdata WRITE Setdata)
public:
    Q_INVOKABLE explicit TFlyNodes(TTreeCollection* parent = nullptr);

    TTreeCollection* _Add() override;
    const QMetaObject* InternalGetClass(const QString& className) override;

    // A child of this node, created as a TFlyNodes.
    TFlyNodes* AddNode(const QString& text);
    TFlyNodes* GetNode(int index) const;
    TFlyNodes* GetParentNode() const;
    // The node at a pre-order position among all descendants, or nullptr.
    TFlyNodes* GetNodeFromIndex(int index) const;
    // The number of descendants in pre-order.
    int TotalCount() const;

    QString GetText() const { return Caption(); }
    void SetText(const QString& text);
    const QStringList& Cells() const { return m_cells; }
    void SetCells(const QStringList& cells);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    int GetStateIndex() const { return m_stateIndex; }
    void SetStateIndex(int state);
    int Getdata() const { return m_data; }
    void Setdata(int data) { m_data = data; }
    bool Expanded() const { return m_expanded; }
    bool Hidden() const { return m_hidden; }
    void SetHidden(bool on) { m_hidden = on; }

    // The grid's view of the node.
    rt::TTreeGridNode* NodeParent() const override { return GetParentNode(); }
    int NodeCount() const override { return GetCount(); }
    rt::TTreeGridNode* NodeChild(int index) const override { return GetNode(index); }
    QString NodeText(int col) const override;
    // The same text as NodeText, without a copy: an empty text for a cell never written.
    const QString& NodeTextRef(int col) const;
    void SetNodeText(int col, const QString& text) override;
    int NodeImageIndex() const override { return m_imageIndex; }
    int NodeStateIndex() const override { return m_stateIndex; }
    void SetNodeStateIndex(int state) override { m_stateIndex = state; }
    bool NodeExpanded() const override { return m_expanded; }
    void SetNodeExpanded(bool expanded) override { m_expanded = expanded; }
    bool NodeHidden() const override { return m_hidden; }

private:
    QStringList m_cells;
    int m_imageIndex = -1;
    int m_stateIndex = 0;
    int m_data = 0;
    bool m_expanded = true;
    bool m_hidden = false;
};
