#pragma once

#include <vector>

#include "rtColor.h"

#include <QAbstractScrollArea>
#include <QBitArray>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace rt {

enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// A node as the tree grid sees it. The grid never owns nodes: the node model (a tree
// collection, a view's own records) keeps them and tells the grid when its structure
// changed (TTreeGrid::NodesChanged). The root passed to the grid is not shown; its
// children are the top-level rows.
class TTreeGridNode {
public:
    virtual ~TTreeGridNode() = default;
    virtual TTreeGridNode* NodeParent() const = 0;
    virtual int NodeCount() const = 0;
    virtual TTreeGridNode* NodeChild(int index) const = 0;
    // The text of the node in a grid column.
    virtual QString NodeText(int col) const = 0;
    virtual void SetNodeText(int col, const QString& text) {
        (void)col;
        (void)text;
    }
    virtual int NodeImageIndex() const { return -1; }
    // 0 none, 1 unchecked box, 2 checked box, 3 greyed box, 4 radio on, 5 radio off.
    virtual int NodeStateIndex() const { return 0; }
    virtual void SetNodeStateIndex(int state) { (void)state; }
    virtual bool NodeExpanded() const { return true; }
    virtual void SetNodeExpanded(bool expanded) { (void)expanded; }
    virtual bool NodeHidden() const { return false; }
    // Puts the node's children in the order of `less`; a node model that keeps no order of
    // its own leaves them as they are.
    virtual void SortNodeChildren(const std::function<bool(TTreeGridNode*, TTreeGridNode*)>& less) {
        (void)less;
    }
};

class TTreeGrid;

// What a column's painter and editor are told about one cell.
struct TTreeGridCell {
    TTreeGridNode* node = nullptr;
    int col = -1;
    int row = -1;
    QRect rect;  // viewport coordinates, grid lines excluded
    QString text;
    bool selected = false;  // the row is the current one
    bool focused = false;   // the current cell of a focused grid
    bool enabled = true;
    QColor background;
    QColor foreground;
};

// The painter and in-place editor of one column. Columns without one show plain text.
class TTreeGridCellHandler {
public:
    virtual ~TTreeGridCellHandler() = default;
    // Paints the cell over the background the grid has filled; false lets the grid draw
    // the text itself.
    virtual bool PaintCell(QPainter& painter, const TTreeGridCell& cell) = 0;
    // A press inside the cell; true when the handler consumed it.
    virtual bool MouseDown(TTreeGrid* grid, const TTreeGridCell& cell, const QPoint& pos,
                           Qt::MouseButton button) {
        (void)grid, (void)cell, (void)pos, (void)button;
        return false;
    }
    // Whether a single press on the cell opens the editor (a check box toggles at once).
    virtual bool EditOnClick(const TTreeGridCell& cell) const {
        (void)cell;
        return false;
    }
    // The in-place editor of the cell, parented to the grid's viewport, or nullptr.
    virtual QWidget* CreateEditor(TTreeGrid* grid, const TTreeGridCell& cell) {
        (void)grid, (void)cell;
        return nullptr;
    }
    // The editor's value goes back to the node (accept) or is dropped; the grid frees the
    // editor afterwards.
    virtual void EditorDone(TTreeGrid* grid, QWidget* editor, const TTreeGridCell& cell,
                            bool accept) {
        (void)grid, (void)editor, (void)cell, (void)accept;
    }
    // Keys the editor keeps for itself although the grid would end editing on them
    // (Enter and Esc while a drop-down list of the editor is open).
    virtual bool EditorWantsKey(QWidget* editor, int key) const {
        (void)editor, (void)key;
        return false;
    }
};

struct TTreeGridColumn {
    QString Caption;
    QString Key;  // what the owner identifies the column by
    int Width = 64;
    TAlignment Alignment = taLeftJustify;
    bool Visible = true;
    TColor Color = clNone;      // clNone: the grid's colour
    TColor FontColor = clNone;  // clNone: the grid's font colour
    TColor TitleColor = clNone;
    TColor TitleFontColor = clNone;
    std::optional<QFont> TitleFont;
    // An image of Images() drawn in the title (centred, or at the caption's alignment),
    // before the caption; -1: none.
    int TitleImage = -1;
    std::shared_ptr<TTreeGridCellHandler> Handler;
    // The node text the column shows (TTreeGridNode::NodeText); -1: its own position. A
    // column moved among the others keeps its field, so the nodes' texts stay where they are.
    int Field = -1;
};

// Where a point lies, as the hit test reports it; several flags may be set.
enum THitTest {
    htNowhere = 0x0,
    htTitle = 0x1,
    htOnIndent = 0x2,
    htOnButton = 0x4,  // the expand box
    htOnImage = 0x8,
    htOnLabel = 0x10,  // the text of the structure column
    htOnCell = 0x20,   // a cell of another column
    htOnItem = 0x80,   // anywhere on a node's row
    htOnStateIcon = 0x200,
    htBelow = 0x400,
    htToRight = 0x800,
};

// A custom-painted tree grid: nodes as rows, one column showing the tree structure
// (indent, expand boxes, lines, check and radio state images, images), an optional
// title row, per-column painters and in-place editors, row colours from a callback,
// fitted rows for word-wrapped texts, scrolling by rows. Drawn like TStringGrid.
class TTreeGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TTreeGrid(QWidget* parent = nullptr);
    ~TTreeGrid() override;

    // Nodes.
    void SetRootNode(TTreeGridNode* root);
    TTreeGridNode* RootNode() const { return m_root; }
    // The node model changed its structure (added, removed, moved, expanded nodes).
    // Inside BeginUpdate/EndUpdate the rebuild and repaint wait for the last EndUpdate.
    void NodesChanged();
    // The children of a node changed their order and nothing else (no node added, removed,
    // hidden, shown, expanded or collapsed): their rows move in place, without a rebuild.
    // The rows come out as a rebuild would make them; the current row keeps its number.
    void ChildrenReordered(TTreeGridNode* parent);
    // The same promise from a sort that knows its permutation: child i of parent is now the
    // child that stood at before[order[i]], where before lists the children as they stood.
    // The rows move as blocks found from before alone, so no node is read and no table by
    // node is made; rows that do not match before are rebuilt instead.
    void ChildrenPermuted(TTreeGridNode* parent, const std::vector<TTreeGridNode*>& before,
                          const std::vector<int>& order);
    void BeginUpdate();
    void EndUpdate();
    // Closes an update in which, the owner knows, only the texts or colours of these nodes'
    // rows changed: when it is the last and nothing was added, moved or resized meanwhile,
    // only their rows are repainted (none for an empty list); otherwise as EndUpdate.
    void EndUpdateRepainting(const QList<const TTreeGridNode*>& nodes);
    int UpdateCount() const { return m_updateCount; }
    // An owner may keep one update open across many events (a busy feed) and close it on a
    // timer: nothing is rebuilt or painted until then. True when an update is open.
    bool InUpdate() const { return m_updateCount > 0; }
    // Sorts the children of a node by the owner's comparer (TTreeGridNode::SortNodeChildren)
    // and moves their rows in place; the root sorts the top-level rows.
    void CustomSort(TTreeGridNode* parent,
                    const std::function<bool(TTreeGridNode*, TTreeGridNode*)>& less);
    // Rows: the shown nodes in pre-order (children of collapsed or hidden nodes left out).
    int RowCount() const;  // the title row included
    TTreeGridNode* GetNodeAtRow(int row) const;
    int GetRow(TTreeGridNode* node) const;  // -1 when the node is not shown
    TTreeGridNode* GetNodeAt(int x, int y) const;
    int GetHitTestInfoAt(int x, int y) const;
    QPoint MouseToCell(const QPoint& pos) const;  // (-1, -1) outside the cells
    int NodeLevel(TTreeGridNode* node) const;     // 0 for a top-level node

    // Columns.
    int ColCount() const { return int(m_columns.size()); }
    void SetColCount(int count);
    TTreeGridColumn& Column(int col) { return m_columns[col]; }
    const TTreeGridColumn& Column(int col) const { return m_columns[col]; }
    void SetColumns(const QVector<TTreeGridColumn>& columns);
    void ColumnsChanged();  // after Column(i) was changed in place
    int GetColWidths(int col) const;
    void SetColWidths(int col, int width);
    // The width a column needs to draw its caption (in its title font) and the text of every
    // shown row whole: the text margins, the line between columns and, in the structure
    // column, the row's indent included.
    int ContentWidth(int col) const;
    // Widens every shown column to ContentWidth, so no caption or text is cut; a column is
    // never narrowed.
    void WidenColsToTexts();
    // The same over the texts of these nodes only (the rows that changed since the columns
    // were last widened), so a large grid need not measure every row again. The columns in
    // kept are neither measured nor widened (a column the user sized, one that wraps its
    // lines): widened and put back, they would lay the grid out and repaint it twice.
    // A node's texts may be narrowed to those that are new: `fields`, when it holds an entry for
    // the node (at the node's place in `nodes`), lists the fields written since the node was
    // last measured, and its other cells are not measured again (an empty entry measures them
    // all). The column that draws the tree is measured whatever the list, as its indent and
    // caption are not the fields' own.
    void WidenColsToTextsOf(const QList<const TTreeGridNode*>& nodes, const QSet<int>& kept = {},
                            const QList<QBitArray>& fields = {});
    void MoveColumn(int from, int to);
    // Two columns change places (no OnColumnMoved: the owner asked for it).
    void ExchangeColumns(int a, int b);
    // The node text a column shows, and that text of a node.
    int FieldOf(int col) const;
    QString CellText(const TTreeGridNode* node, int col) const;
    // Dragging a title onto another column moves the column there (OnColumnMoved); a title
    // then counts as clicked when the button is released on it.
    void SetColMoving(bool on) { m_colMoving = on; }
    // Dragging the right edge of a title makes that column wider or narrower (the cursor
    // shows where); such a drag neither clicks nor moves the title.
    void SetColSizing(bool on);
    // The column whose title's right edge lies within a few pixels of a viewport point, or
    // -1 (also when sizing is off or the point is below the titles).
    int SizingEdgeAt(const QPoint& pos) const;
    int StructureCol() const { return m_structureCol; }
    void SetStructureCol(int col);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int rows);  // 0 or 1: the title row

    // Rows' heights.
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int height);
    int TitleRowHeight() const { return m_titleRowHeight; }
    void SetTitleRowHeight(int height);
    int GetRowHeights(int row) const;
    // Fitted rows: each node row is as high as its structure-column text needs when
    // word-wrapped at that column's width.
    bool FitToHeight() const { return m_fitToHeight; }
    void SetFitToHeight(bool on);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool on);

    // Tree look.
    void SetShowRoot(bool on);
    void SetShowButtons(bool on);
    void SetShowLines(bool on);
    void SetShowImages(bool on);
    void SetShowLogic(bool on);  // check and radio state images
    bool ShowButtons() const { return m_showButtons; }
    bool ShowLogic() const { return m_showLogic; }
    int Indent() const { return m_indent; }
    void SetIndent(int indent);
    // The structure column as wide as its widest shown node needs, and at least the room the
    // other columns leave, as a tree view of one column is: a long caption scrolls sideways
    // rather than being cut.
    void SetFitStructureCol(bool on);
    // Node texts changed in place (no node added, removed or moved): the paint and a fitted
    // structure column follow.
    void TextsChanged();
    // The width the shown columns take together, a fitted structure column at its fit.
    int ContentWidth() const { return contentWidth(); }
    int GetCheckSize() const;
    void SetImages(const QList<QPixmap>& images);
    const QList<QPixmap>& Images() const { return m_images; }
    int ImageWidth() const;
    int ImageHeight() const;
    // White (or the bitmap's bottom-right colour) drawn transparent.
    void SetTransparentMode(bool on);
    void SetToolTips(bool on) { m_toolTips = on; }
    // Cell texts may start with "<Color=$00BBGGRR>" tags that set the text colour.
    void SetHTMLDrawing(bool on);

    // Colours and lines.
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor color);
    void SetFixedColor(TColor color);
    void SetSelectionColors(TColor back, TColor text);
    TColor SelectionColor() const { return m_selColor; }
    TColor SelectionTextColor() const { return m_selTextColor; }
    void SetGridLines(bool horizontal, bool vertical);
    bool HorzLines() const { return m_horzLines; }
    bool VertLines() const { return m_vertLines; }
    // The lines of the title row: under it, and between its titles (flat look; the 3-D
    // look bevels every title).
    void SetFixedGridLines(bool horizontal, bool vertical);
    bool FixedHorzLines() const { return m_fixedHorzLines; }
    bool FixedVertLines() const { return m_fixedVertLines; }
    void SetLineColors(TColor horizontal, TColor vertical);
    void SetRowSelect(bool on);
    // The 3-D look (on by default): a sunken frame and raised titles. Off, the grid is flat:
    // a one-pixel frame in the vertical line colour and titles edged by the grid's lines.
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool on);

    // Current cell (node rows count from FixedRows()).
    int Row() const { return m_row; }
    int Col() const { return m_col; }
    void SetRow(int row);
    void SetCol(int col);
    TTreeGridNode* Selected() const { return GetNodeAtRow(m_row); }
    void SetSelection(TTreeGridNode* node);
    int TopRow() const { return m_topRow; }
    void SetTopRow(int row);
    int VisibleRowCount() const;  // node rows that fit the viewport
    // Expands the node's ancestors and scrolls it into view.
    void MakeVisible(TTreeGridNode* node);
    void Expand(TTreeGridNode* node, bool expanded);
    // Sets a node's state image; true when the state changed.
    bool ChangeState(TTreeGridNode* node, int state);
    void InvalidateRow(int row);
    void UpdateScrollRange();
    QRect CellRect(int col, int row) const;  // viewport coordinates

    // Editing.
    bool Editing() const { return m_editor != nullptr; }
    QWidget* InplaceEditor() const { return m_editor; }
    bool EditCell(int col, int row);
    void EndEdit(bool accept);

    // Multiple selection: ctrl-click toggles a row, shift-click selects the range from the
    // current row; the set is independent of the current row. Nodes that leave the rows
    // leave the set when the rows are rebuilt.
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool on);
    bool IsNodeSelected(TTreeGridNode* node) const;
    void SetNodeSelected(TTreeGridNode* node, bool selected);
    void ClearSelection();
    // The selected nodes in row order.
    QList<TTreeGridNode*> SelectedNodes() const;
    int SelectedCount() const { return int(m_selected.size()); }

    // Which node may become current; the grid's answer, then OnSelectCell's.
    virtual bool SelectCell(int col, int row);
    // A node's image; the default takes it from Images().
    virtual void GetBitmap(TTreeGridNode* node, int imageIndex, QPixmap& bitmap);

    int Tag = 0;  // handed to the cell key handlers

    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void(TTreeGridNode* node, int row, TColor& back, TColor& text)>
        OnGetNodeAttributes;
    std::function<void(int col)> OnTitleClick;
    // A left click anywhere on the grid (press and release inside it).
    std::function<void()> OnClick;
    // The set of selected nodes changed (multiple selection only).
    std::function<void()> OnSelectionChange;
    std::function<void(int from, int to)> OnColumnMoved;
    std::function<void(TTreeGridNode* node, bool expanded)> OnExpand;
    // The collapse of a node on its own (OnExpand still hears both).
    std::function<void(TTreeGridNode* node)> OnCollapse;
    // A row's own height: a positive answer replaces the default (or fitted) height of that
    // node's row. Asked when the rows are rebuilt; RowHeightsChanged asks again.
    std::function<int(TTreeGridNode* node)> OnGetNodeHeight;
    void RowHeightsChanged();
    // Only these nodes' heights changed (no node added, removed, moved or expanded): their
    // rows are asked again and the others keep theirs, so a large grid is not rebuilt for a
    // few rows. Inside BeginUpdate/EndUpdate the repaint waits for the last EndUpdate.
    void NodeHeightsChanged(const QList<const TTreeGridNode*>& nodes);
    // The colours of one cell, after the row's (OnGetNodeAttributes); not asked for a row
    // drawn in the selection's colours.
    std::function<void(TTreeGridNode* node, int col, TColor& back, TColor& text)> OnGetCellColor;
    // The last open update was closed (the grid rebuilds and repaints now).
    std::function<void()> OnEndUpdate;
    std::function<void(TTreeGridNode* node, int col, const QString& text)> OnSetText;
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos)> OnMouseDown;
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos)> OnMouseUp;
    std::function<void(QPoint pos)> OnDblClick;
    // The mouse moved over the viewport (with tracking on, also without a button held), and
    // left the grid.
    std::function<void(QPoint pos)> OnMouseMove;
    std::function<void()> OnMouseLeave;
    std::function<void(int& key, Qt::KeyboardModifiers mods)> OnKeyDown;
    // Keys of the in-place editors of the cells; the integer is the grid's Tag.
    std::function<void(int& key, Qt::KeyboardModifiers mods, int tag)> OnTarbCellKeyDown;
    std::function<void(QChar& key, int tag)> OnTarbCellKeyPress;

    // Paints the whole viewport into an image (tests and benchmarks).
    QImage renderToImage();
    // Paints a region of the viewport onto a painter (benchmarks).
    void paintArea(QPainter& painter, const QRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RowInfo {
        TTreeGridNode* node;
        int level;
    };
    void ensureRows() const;
    int fittedStructureWidth() const;
    void rebuildRows() const;
    int rowTop(int row) const;  // viewport y of a row, title row included
    int rowAtY(int y) const;
    int colLeft(int col) const;
    int colAtX(int x) const;
    int contentWidth() const;
    int fittedHeight(TTreeGridNode* node, int level) const;
    int rowHeightOf(const RowInfo& row) const;  // the own, fitted or default height
    int structureTextLeft(int level) const;
    // The width a cell's text needs: its colour tags left out, the margins and the tree's indent added.
    int textWidthNeeded(QString text, const QFontMetrics& metrics, int indent) const;
    // The same for a cell's text in the grid's own font (`metrics` made from font()), kept
    // per text: a live grid measures the rows of every update, and most of their texts were
    // measured before.
    int cellWidthNeeded(const QString& text, const QFontMetrics& metrics, int indent) const;
    QRect buttonRect(const QRect& cell, int level) const;
    QRect stateRect(const QRect& cell, int level) const;
    QRect imageRect(const QRect& cell, int level) const;
    TTreeGridCell cellInfo(int col, int row) const;
    void paintTitle(QPainter& painter, int col, const QRect& rect);
    void paintNodeCell(QPainter& painter, int col, int row, const QRect& rect, const QColor& back,
                       const QColor& fore);
    void paintStructure(QPainter& painter, const TTreeGridCell& cell, int level);
    // True when the text had to be cut to its cell.
    bool paintText(QPainter& painter, const QRect& rect, QString text, TAlignment align,
                   const QColor& fore);
    void paintState(QPainter& painter, const QRect& rect, int state);
    void moveCurrent(int row, int col);
    void placeEditor();
    void changedLayout();

    TTreeGridNode* m_root = nullptr;
    mutable QVector<RowInfo> m_rows;
    mutable QVector<int> m_rowHeights;  // fitted heights, empty without fitting
    mutable bool m_rowsValid = false;
    // Index into m_rows, made from m_rows on the first question after a rebuild: a sort or
    // a refresh of a long list rebuilds the rows and mostly never asks.
    mutable QHash<TTreeGridNode*, int> m_rowOfNode;
    mutable bool m_rowOfNodeValid = false;
    // Lookups of one node since the table was last dropped: the first few walk the rows
    // (a sort asks for its current row once), later ones make the table.
    mutable int m_rowWalks = 0;
    const QHash<TTreeGridNode*, int>& rowOfNode() const;
    void endUpdate(const QList<const TTreeGridNode*>* onlyRows);
    int m_updateCount = 0;
    bool m_changedInUpdate = false;
    bool m_heightsChangedInUpdate = false;
    bool m_movedInUpdate = false;  // rows moved in place while an update was open
    bool m_multiSelect = false;
    QSet<TTreeGridNode*> m_selected;
    void selectionChanged();
    QVector<TTreeGridColumn> m_columns;
    int m_structureCol = 0;
    int m_fixedRows = 1;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 18;
    int m_titleRowHeight = 18;
    bool m_fitToHeight = false;
    bool m_wordWrap = false;
    bool m_showRoot = true;
    bool m_showButtons = true;
    bool m_showLines = false;
    bool m_showImages = false;
    bool m_showLogic = false;
    bool m_transparent = false;
    bool m_toolTips = true;
    bool m_html = false;
    // cellWidthNeeded's widths (the margins in, no indent) and what they were measured with.
    struct TKeptWidths {
        QHash<QString, int> widths;
        QFont font;
        int height = -1, average = -1;
        bool html = false, vertLines = false;
    };
    mutable TKeptWidths m_keptWidths;
    bool m_rowSelect = true;
    int m_indent = 16;
    bool m_fitStructureCol = false;
    QList<QPixmap> m_images;
    TColor m_color = clWindow;
    TColor m_fontColor = clWindowText;
    TColor m_fixedColor = clBtnFace;
    TColor m_selColor = clHighlight;
    TColor m_selTextColor = clHighlightText;
    bool m_horzLines = true;
    bool m_vertLines = true;
    bool m_fixedHorzLines = true;
    bool m_fixedVertLines = true;
    TColor m_horzLineColor = clBtnShadow;
    TColor m_vertLineColor = clBtnShadow;
    bool m_ctl3D = true;
    void applyFrameLook();
    int m_row = -1;
    int m_col = 0;
    int m_topRow = 0;  // first node row shown (counted among node rows)
    QPointer<QWidget> m_editor;
    int m_editCol = -1;
    TTreeGridNode* m_editNode = nullptr;
    bool m_ending = false;
    bool m_colMoving = false;
    int m_pressedTitle = -1;  // the title pressed while columns may be moved
    bool m_colSizing = false;
    int m_sizingCol = -1;  // the column being sized by a drag
    // Columns whose texts a paint had to cut, and those the user sized by hand: a cut column
    // is widened to its texts after the paint, unless the user sized it.
    QSet<int> m_cutCols, m_userSizedCols;
    bool m_widenPending = false;
    int m_sizingStartX = 0, m_sizingStartWidth = 0;
    QPoint m_pressPos;
    bool m_leftPressed = false;
};

}  // namespace rt
