#pragma once

#include "colList.h"
#include "rtTreeGrid.h"

#include <QFrame>
#include <QHash>
#include <QStringList>

#include <algorithm>

#include <memory>
#include <vector>

class QFont;
class TFormatter;
class TOrdGridBaseView;

// One row of an order grid: its cell texts and what the row stands for. A row may leave its
// texts to be made by its view when first read, so a book of thousands of rows opens without
// formatting the rows nobody looks at.
class TOrdGridNode : public rt::TTreeGridNode {
public:
    rt::TTreeGridNode* NodeParent() const override { return Parent; }
    int NodeCount() const override { return 0; }
    rt::TTreeGridNode* NodeChild(int) const override { return nullptr; }
    QString NodeText(int col) const override { return CellTexts().value(col); }
    const QStringList& CellTexts() const;
    // The texts made again from the row's data when next read.
    void TextsStale(const TOrdGridBaseView* maker) {
        Maker = maker;
        Pending = true;
    }

    rt::TTreeGridNode* Parent = nullptr;
    QString Key;
    mutable QStringList Texts;
    std::shared_ptr<void> Data;

private:
    const TOrdGridBaseView* Maker = nullptr;
    mutable bool Pending = false;
};

// The rows of an order grid, in the order they were added.
class TOrdGridRoot : public rt::TTreeGridNode {
public:
    rt::TTreeGridNode* NodeParent() const override { return nullptr; }
    int NodeCount() const override { return int(Rows.size()); }
    rt::TTreeGridNode* NodeChild(int index) const override {
        return index >= 0 && index < int(Rows.size()) ? Rows[size_t(index)].get() : nullptr;
    }
    QString NodeText(int) const override { return {}; }
    // Rows of equal rank keep the order they had.
    void SortNodeChildren(
        const std::function<bool(rt::TTreeGridNode*, rt::TTreeGridNode*)>& less) override {
        std::stable_sort(Rows.begin(), Rows.end(),
                         [&](const std::unique_ptr<TOrdGridNode>& a,
                             const std::unique_ptr<TOrdGridNode>& b) { return less(a.get(), b.get()); });
    }

    std::vector<std::unique_ptr<TOrdGridNode>> Rows;
};

// A frame holding one tree grid of orders whose columns come from a column set, with the
// grid font and the colour scheme of the order grids. The subclass fills the column set.
class TOrdGridBaseView : public QFrame {
    Q_OBJECT
public:
    explicit TOrdGridBaseView(QWidget* owner = nullptr);
    ~TOrdGridBaseView() override;

    virtual void DefineColumns() = 0;
    // The cell texts of a row that left them to be made when read.
    virtual void MakeRowTexts(TOrdGridNode& row) const { (void)row; }
    virtual void BuildColumns();
    void SetGridFont(const QFont& font);
    void ApplyColors();

    // Rows by key: the row kept under it, a new last row, or the removal of one.
    TOrdGridNode* FindRow(const QString& key) const { return m_index.value(key); }
    TOrdGridNode* AddRow(const QString& key);
    // Removes the row; returns its former position, -1 when there was none.
    int RemoveRow(const QString& key);
    void ClearRows();
    int RowCount() const { return int(m_root.Rows.size()); }
    TOrdGridNode* RowAt(int index) const;
    TOrdGridNode* SelectedRow() const;
    void SelectRow(TOrdGridNode* row);
    // The cell of a column set entry: its place by its attribute id.
    void SetCell(TOrdGridNode* row, int attr, const QString& text) const;
    // The grid column of a column set entry, by its attribute id; -1 when it has none.
    int ColumnOf(int attr) const;

    QFrame* pnlContainer = nullptr;
    rt::TTreeGrid* FOrderGrid = nullptr;
    TcolList Columns;
    std::unique_ptr<TFormatter> Formatter;
    // Kept for the subclasses' own lookups; cleared with the frame.
    QHash<QString, void*> Extra;

private:
    TOrdGridRoot m_root;
    mutable std::vector<int> m_columnAttrs;
    QHash<QString, TOrdGridNode*> m_index;
};
