/*
 * Shows a tree of TTreeGridNode objects as rows and columns, with scrolling, selection, column
 * sizing and in-place editing. The tree is flattened on demand: NodesChanged marks the rows stale,
 * ensureRows has rebuildRows make them again on the next read, and painting, hit tests and keys
 * work on that flat list. Public row numbers count the title row, while m_rows, m_rowHeights and
 * m_topRow start at the first node's row; m_fixedRows is the difference. Between BeginUpdate and
 * EndUpdate changes of the rows are noted, and the last EndUpdate brings the view up to date.
 */
#include "rtTreeGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

#include <algorithm>
#include <utility>
#include <utility>
#include <cstdlib>

namespace rt {

namespace {

// Pixels kept free on the left and right of a cell's text. Painting and measuring both use it, so
// a column as wide as ContentWidth asks shows its texts uncut.
constexpr int kTreeGridTextMargin = 2;

// A leading "<Color=...>" tag: the colour it names and the text behind it.
bool treeGridTakeColorTag(QString& text, QColor& color) {
    if (!text.startsWith(QLatin1String("<Color="), Qt::CaseInsensitive))
        return false;
    int end = text.indexOf(QLatin1Char('>'));
    // A tag that is never closed is ordinary text and stays in the cell.
    if (end < 0)
        return false;
    bool ok = false;
    // The 7 is the length of "<Color=". In "<Color=$FF>x" the '>' is at 10, so the value is the
    // three characters "$FF" and the text left over is "x".
    QString value = text.mid(7, end - 7).trimmed();
    TColor c = 0;
    if (value.startsWith(QLatin1Char('$')))
        c = TColor(value.mid(1).toUInt(&ok, 16));
    else if (IdentToColor(value, c))
        ok = true;
    else  // a decimal colour number, as colour settings also write them
        c = TColor(value.toUInt(&ok));
    text = text.mid(end + 1);
    // A tag whose colour cannot be read is removed all the same and counts as taken, with color
    // left as it was, so a caller's loop goes on to the next tag.
    if (ok)
        color = toQColor(c);
    return true;
}

// Amounts are padded with trailing blanks for the decimals they drop ("1,234.5" and two
// blanks above "-32,562.46" and one, "1,234" and four), so that their points line up in a
// right-aligned column. A plain blank is narrower than a digit and right alignment hangs it
// past the edge, so each padding blank takes a digit's room; behind a figure without a point
// the first one stands for the point.
int paddingBlanks(const QString& text) {
    int n = 0;
    while (n < text.size() && text.at(text.size() - 1 - n) == QLatin1Char(' '))
        ++n;
    return n;
}

int paddingRoom(const QFontMetrics& metrics, const QString& figure, int blanks) {
    if (blanks <= 0)
        return 0;
    // With digits 7 and the point 3 pixels wide, "1,234.5" and two blanks gets 14, and "1,234" and
    // four blanks gets 3 + 3 * 7 = 24. Both then end three decimals behind the point.
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    return figure.contains(QLatin1Char('.'))
               ? blanks * digit
               : metrics.horizontalAdvance(QLatin1Char('.')) + (blanks - 1) * digit;
}

int paddedAdvance(const QFontMetrics& metrics, const QString& text) {
    const int pad = paddingBlanks(text);
    const QString figure = text.left(text.size() - pad);
    return metrics.horizontalAdvance(figure) + paddingRoom(metrics, figure, pad);
}

}  // namespace

TTreeGrid::TTreeGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    // Qt does not clear the viewport before a paint with this attribute, so paintArea has to cover
    // all of the dirty rectangle itself; its first fillRect does.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFontMetrics metrics(font());
    m_defaultRowHeight = metrics.height() + 4;
    m_titleRowHeight = m_defaultRowHeight;
    m_columns.resize(1);
}

TTreeGrid::~TTreeGrid() {
    // EndEdit and the event filter do nothing while this is set, so deleting the editor cannot
    // call a cell handler with a grid that is being destroyed.
    m_ending = true;
    delete m_editor.data();
}

// ---- nodes and rows -----------------------------------------------------------------

void TTreeGrid::SetRootNode(TTreeGridNode* root) {
    // Done before m_root changes, because EndEdit looks the edited node up among the rows of the
    // old tree and passes it to the handler.
    if (m_editor)
        EndEdit(false);
    m_root = root;
    m_row = -1;
    m_topRow = 0;
    NodesChanged();
}

// The way in for any change to which nodes are shown. It discards a running edit and marks the
// rows stale. Outside an update changedLayout makes them again at once; within one they wait for
// the next read or the last EndUpdate, so many calls in a row cost one rebuild.
void TTreeGrid::NodesChanged() {
    if (m_editor && !m_ending)
        EndEdit(false);
    m_rowsValid = false;
    if (m_updateCount > 0) {
        m_changedInUpdate = true;
        return;
    }
    changedLayout();
}

// Moves the rows of parent's children into the children's new order without walking the tree
// again. With rows A, a1, B and the children now B, A, the rows become B, A, a1. Only the order
// may have changed: where a child or the number of rows does not fit, it falls back to
// NodesChanged.
void TTreeGrid::ChildrenReordered(TTreeGridNode* parent) {
    if (!m_rowsValid || !parent) {
        NodesChanged();  // a rebuild is due anyway
        return;
    }
    rowOfNode();  // the table by node is made on first use after a rebuild
    // The root has no row. Its children start at row 0 with level 0, so a level of -1 makes the
    // whole list its block.
    int first = 0, level = -1;
    if (parent != m_root) {
        auto it = m_rowOfNode.constFind(parent);
        if (it == m_rowOfNode.constEnd() || !parent->NodeExpanded())
            return;  // its children have no rows
        first = it.value() + 1;
        level = m_rows[it.value()].level;
    }
    // The block ends at the first row that is no deeper than the parent, which is the parent's
    // next sibling or a row further up the tree.
    int last = first;
    while (last < m_rows.size() && m_rows[last].level > level)
        ++last;
    // Each shown child's block of rows (the child and its shown descendants) in the new
    // order of the children.
    QVector<RowInfo> moved;
    moved.reserve(last - first);
    QVector<int> heights;
    const bool fitted = !m_rowHeights.isEmpty();
    if (fitted)
        heights.reserve(last - first);
    // Each child is looked up once: its entry takes the new row at once; the rows below it
    // (never looked up here) follow after.
    for (int c = 0, n = parent->NodeCount(); c < n; ++c) {
        TTreeGridNode* child = parent->NodeChild(c);
        auto it = m_rowOfNode.find(child);
        const bool hidden = !child || child->NodeHidden();
        // A hidden child without a row is expected. A shown one without a row gets start -1 and
        // takes the fallback below.
        if (it == m_rowOfNode.end() && hidden)
            continue;
        const int start = it == m_rowOfNode.end() ? -1 : it.value();
        if (hidden || start < first || start >= last || m_rows[start].level != level + 1) {
            NodesChanged();  // not the permutation the caller promised
            return;
        }
        // Written before the rows themselves move, while start still points at the old place.
        // Should a later child force a rebuild, the half-changed table does not matter, because
        // rebuildRows clears it.
        it.value() = first + int(moved.size());
        int end = start + 1;
        while (end < last && m_rows[end].level > level + 1)
            ++end;
        for (int r = start; r < end; ++r) {
            moved.append(m_rows[r]);
            if (fitted)
                heights.append(m_rowHeights[r]);
        }
    }
    // A different number of rows means that a child was added or removed, and then only a rebuild
    // gives the right list.
    if (moved.size() != last - first) {
        NodesChanged();
        return;
    }
    for (int i = 0; i < moved.size(); ++i) {
        // The direct children got their new row in the loop above; only the rows below them still
        // need it.
        if (moved[i].level > level + 1)
            m_rowOfNode[moved[i].node] = first + i;
        m_rows[first + i] = moved[i];
        if (fitted)
            m_rowHeights[first + i] = heights[i];
    }
    // Comes after the rows and the table agree again, because EndEdit looks up the row of the
    // edited node.
    if (m_editor && !m_ending)
        EndEdit(false);
    if (m_updateCount == 0)
        viewport()->update();
    else
        m_movedInUpdate = true;  // the last EndUpdate repaints
}

// Does the work of ChildrenReordered from the caller's lists instead of the parent's: order[i] is
// the index in before of the child that now stands at place i. With before A, B, C and order 2, 0,
// 1 the rows become C, A, B. Anything that does not fit the present rows leads to NodesChanged.
void TTreeGrid::ChildrenPermuted(TTreeGridNode* parent, const std::vector<TTreeGridNode*>& before,
                                 const std::vector<int>& order) {
    if (!m_rowsValid || !parent || before.size() != order.size()) {
        NodesChanged();
        return;
    }
    // Each old child once: anything else is no permutation, and the rows are made anew.
    std::vector<char> seen(order.size(), 0);
    for (const int j : order)
        if (j < 0 || size_t(j) >= order.size() || std::exchange(seen[size_t(j)], 1)) {
            NodesChanged();
            return;
        }
    // After rows [from, to) moved in place: a table by node already made is kept current
    // (a grouped sort moves one group's rows per call, and dropping the table would walk
    // every row again for the next group), and the rows are repainted.
    const auto moved = [this](int from, int to) {
        // A table that was not made yet stays unmade; the first look-up that needs it builds it
        // from the moved rows.
        if (m_rowOfNodeValid)
            for (int r = from; r < to; ++r)
                m_rowOfNode[m_rows[r].node] = r;
        if (m_editor && !m_ending)
            EndEdit(false);
        if (m_updateCount == 0)
            viewport()->update();
        else
            m_movedInUpdate = true;  // the last EndUpdate repaints
    };
    int first = 0, level = -1;
    if (parent != m_root) {
        // A found row is at least m_fixedRows and a missing one is -1, so the difference is
        // negative exactly when parent has no row.
        const int row = GetRow(parent) - m_fixedRows;
        if (row < 0) {
            NodesChanged();  // rows stand for no tree the caller knows
            return;
        }
        if (!parent->NodeExpanded())
            return;  // its children have no rows
        first = row + 1;
        level = m_rows[row].level;
    }
    const RowInfo* shown = m_rows.constData();
    const int shownCount = int(m_rows.size());
    // A flat list of shown children (each child one row, in the order of before), the
    // usual sorted list: each row goes straight to its new place.
    const int count = int(before.size());
    bool flat = parent == m_root && shownCount == count;
    for (int i = 0; flat && i < count; ++i)
        flat = shown[i].level == 0 && shown[i].node == before[size_t(i)];
    if (flat) {
        // Copied first, because writing out[i] in place would overwrite a row that a later i still
        // has to read.
        const std::vector<RowInfo> rows(shown, shown + count);
        const std::vector<int> heights(m_rowHeights.cbegin(), m_rowHeights.cend());
        RowInfo* out = m_rows.data();
        int* outHeights = heights.empty() ? nullptr : m_rowHeights.data();
        for (int i = 0; i < count; ++i) {
            const size_t j = size_t(order[size_t(i)]);
            out[i] = rows[j];
            if (outHeights)
                outHeights[i] = heights[j];
        }
        moved(0, count);
        return;
    }
    // The children's blocks as they stand: a child's rows are its own row and the deeper
    // rows after it. A child of before without a row here must be hidden (only those are
    // read); one that is not came after the rows were made.
    std::vector<std::pair<int, int>> blocks(before.size(), {-1, -1});
    // Walks the rows and before side by side; at moves on only past a child whose rows were found.
    int at = first;
    for (size_t j = 0; j < before.size(); ++j) {
        if (at >= shownCount || shown[at].level != level + 1 || shown[at].node != before[j]) {
            if (before[j] && !before[j]->NodeHidden()) {
                NodesChanged();
                return;
            }
            // The block of an unshown child stays {-1, -1}, which the copying loop below passes
            // through zero times.
            continue;
        }
        int end = at + 1;
        while (end < shownCount && shown[end].level > level + 1)
            ++end;
        blocks[j] = {at, end};
        at = end;
    }
    const int last = at;
    if (last < m_rows.size() && m_rows[last].level > level) {
        NodesChanged();  // rows of a child before does not name
        return;
    }
    // Where each new row comes from, then the rows (and fitted heights) taken from there.
    std::vector<int> from;
    // Holds row numbers of the whole list, while the copies below start at first. With first = 3,
    // a from entry of 5 reads rows[2].
    from.reserve(size_t(last - first));
    for (const int j : order)
        for (int r = blocks[size_t(j)].first; r < blocks[size_t(j)].second; ++r)
            from.push_back(r);
    if (int(from.size()) != last - first) {
        NodesChanged();  // not a permutation
        return;
    }
    const std::vector<RowInfo> rows(m_rows.cbegin() + first, m_rows.cbegin() + last);
    RowInfo* out = m_rows.data() + first;
    for (size_t i = 0; i < from.size(); ++i)
        out[i] = rows[size_t(from[i] - first)];
    if (!m_rowHeights.isEmpty()) {
        const std::vector<int> heights(m_rowHeights.cbegin() + first, m_rowHeights.cbegin() + last);
        int* outHeights = m_rowHeights.data() + first;
        for (size_t i = 0; i < from.size(); ++i)
            outHeights[i] = heights[size_t(from[i] - first)];
    }
    moved(first, last);
}

// Calls nest: only the EndUpdate that brings the count back to zero applies what was noted.
void TTreeGrid::BeginUpdate() {
    ++m_updateCount;
}

void TTreeGrid::EndUpdate() {
    endUpdate(nullptr);
}

// Repaints just the rows of the given nodes, provided the update neither changed, moved nor
// resized rows. Otherwise it does the same as EndUpdate.
void TTreeGrid::EndUpdateRepainting(const QList<const TTreeGridNode*>& nodes) {
    endUpdate(&nodes);
}

// Picks the least work that covers what happened: a rebuild for changed nodes, a new scroll range
// for changed heights, single rows when the caller named them, else a full repaint. A call without
// a BeginUpdate does nothing and does not reach OnEndUpdate.
void TTreeGrid::endUpdate(const QList<const TTreeGridNode*>* onlyRows) {
    if (m_updateCount == 0)
        return;
    if (--m_updateCount > 0)
        return;
    bool changed = m_changedInUpdate;
    const bool heights = m_heightsChangedInUpdate;
    const bool moved = std::exchange(m_movedInUpdate, false);
    // Cleared before anything is done about them, so an update that a callback starts from here
    // begins with no flags set.
    m_changedInUpdate = m_heightsChangedInUpdate = false;
    if (changed) {
        NodesChanged();
    } else if (heights) {
        changedLayout();
    } else if (onlyRows && !moved && m_rowsValid) {
        // A node without a row (collapsed away, or never shown) is not read.
        const QHash<TTreeGridNode*, int>& rows = rowOfNode();
        for (const TTreeGridNode* node : *onlyRows)
            if (auto it = rows.constFind(const_cast<TTreeGridNode*>(node)); it != rows.constEnd())
                InvalidateRow(it.value() + m_fixedRows);
    } else {
        viewport()->update();
    }
    // Called last, with the count at zero, so the handler meets the finished rows and may begin an
    // update of its own.
    if (OnEndUpdate)
        OnEndUpdate();
}

// A null parent means the root. The node sorts its own children, and the grid then only has to
// move their rows.
void TTreeGrid::CustomSort(TTreeGridNode* parent,
                           const std::function<bool(TTreeGridNode*, TTreeGridNode*)>& less) {
    if (!parent)
        parent = m_root;
    if (!parent || !less)
        return;
    parent->SortNodeChildren(less);
    // Within an update the rows are marked stale instead of moved, and one rebuild covers this
    // sort and whatever else the update changes.
    if (m_updateCount > 0) {
        NodesChanged();
        return;
    }
    ChildrenReordered(parent);
}

// Takes the full way through NodesChanged, because rebuildRows asks every row's height anew. This
// discards a running edit too.
void TTreeGrid::RowHeightsChanged() {
    NodesChanged();
}

// Asks the heights of the given nodes again and keeps the list of rows. The layout is worked out
// afresh only if a height really differs, so calling it for unchanged nodes costs no repaint.
void TTreeGrid::NodeHeightsChanged(const QList<const TTreeGridNode*>& nodes) {
    // Rows due for a rebuild ask every height then; a grid without own heights has none.
    if (!m_rowsValid || m_rowHeights.isEmpty() || nodes.isEmpty())
        return;
    const QHash<TTreeGridNode*, int>& rows = rowOfNode();
    bool changed = false;
    for (const TTreeGridNode* node : nodes) {
        // Only the row's own node is read: a node given here that has no row is never touched.
        auto it = rows.constFind(const_cast<TTreeGridNode*>(node));
        if (it == rows.constEnd())
            continue;
        const int height = rowHeightOf(m_rows[it.value()]);
        changed = changed || m_rowHeights[it.value()] != height;
        m_rowHeights[it.value()] = height;
    }
    if (!changed)
        return;
    if (m_updateCount > 0) {
        m_heightsChangedInUpdate = true;
        return;
    }
    changedLayout();
}

// For changes of size or text that leave the list of rows as it is. The scroll range comes first,
// because it may lower m_topRow and set the structure column's width, and the paint uses both.
void TTreeGrid::changedLayout() {
    UpdateScrollRange();
    viewport()->update();
}

void TTreeGrid::ensureRows() const {
    if (!m_rowsValid)
        rebuildRows();
}

// Fills m_rows with the shown nodes in the order they appear, each with its level, then the
// heights if rows can differ. It also brings the current row, the top row and the selection within
// the new list. Without a root the list stays empty.
void TTreeGrid::rebuildRows() const {
    m_rows.clear();
    m_rowHeights.clear();
    m_rowOfNode.clear();
    m_rowOfNodeValid = false;
    m_rowWalks = 0;
    // Set before the walk, so a height callback that asks the grid about a row does not start a
    // second rebuild inside this one.
    m_rowsValid = true;
    if (!m_root)
        return;
    // Pre-order walk without recursion: a deep tree must not exhaust the stack.
    // Each node's count is read once, when its children are entered: no model changes its
    // nodes while the grid reads them.
    struct Frame {
        TTreeGridNode* node;
        int next;
        int count;
        int level;
    };
    QVector<Frame> stack;
    // The root's level of -1 puts its children on level 0. It gets no row of its own and its
    // expanded state is not asked.
    stack.append({m_root, 0, m_root->NodeCount(), -1});
    m_rows.reserve(stack.last().count);
    while (!stack.isEmpty()) {
        Frame& top = stack.last();
        if (top.next >= top.count) {
            stack.removeLast();
            continue;
        }
        TTreeGridNode* child = top.node->NodeChild(top.next++);
        // Taken from top now, because the append further down may move the stack's storage and
        // leave the reference pointing at nothing.
        int level = top.level + 1;
        // A hidden node takes its whole branch with it, since its children are never entered.
        if (!child || child->NodeHidden())
            continue;
        m_rows.append({child, level});
        const int count = child->NodeCount();
        // The child's frame goes on top, so its children come before its next sibling: a root with
        // A (open, holding a1) and B gives A 0, a1 1, B 0.
        if (count > 0 && child->NodeExpanded())
            stack.append({child, 0, count, level});
    }
    // Otherwise m_rowHeights stays empty, which everywhere in the grid means that each row has the
    // default height and positions can be reckoned without a loop.
    if (m_fitToHeight || OnGetNodeHeight) {
        m_rowHeights.resize(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i)
            m_rowHeights[i] = rowHeightOf(m_rows[i]);
    }
    // The highest public row number: with a title row and five nodes it is 5, without the title 4.
    const int maxRow = m_fixedRows + int(m_rows.size()) - 1;
    auto* self = const_cast<TTreeGrid*>(this);
    // The current row is held as a number, so after a rebuild it may stand on another node. Here
    // it is only kept from pointing past the end; Expand puts it back on its node.
    if (self->m_row > maxRow)
        self->m_row = m_rows.isEmpty() ? -1 : maxRow;
    if (self->m_topRow >= m_rows.size())
        self->m_topRow = qMax(0, int(m_rows.size()) - 1);
    // A node that is no longer shown may be freed by its model: it leaves the selection.
    if (!self->m_selected.isEmpty()) {
        bool dropped = false;
        const QHash<TTreeGridNode*, int>& rows = rowOfNode();
        for (auto it = self->m_selected.begin(); it != self->m_selected.end();) {
            if (!rows.contains(*it)) {
                it = self->m_selected.erase(it);
                dropped = true;
            } else {
                ++it;
            }
        }
        // Queued, because a rebuild can start inside a paint or a plain getter, where
        // OnSelectionChange must not run.
        if (dropped)
            QMetaObject::invokeMethod(self, [self] { self->selectionChanged(); },
                                      Qt::QueuedConnection);
    }
}

// Gives each shown node its index in m_rows, without the title row, and builds the table on first
// use. It does not bring stale rows up to date itself: the caller has done that before.
const QHash<TTreeGridNode*, int>& TTreeGrid::rowOfNode() const {
    if (!m_rowOfNodeValid) {
        m_rowOfNode.clear();
        m_rowOfNode.reserve(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i)
            m_rowOfNode.insert(m_rows[i].node, i);
        m_rowOfNodeValid = true;
    }
    return m_rowOfNode;
}

int TTreeGrid::rowHeightOf(const RowInfo& row) const {
    // A height above zero from the callback wins; zero or less leaves the choice to the fitted or
    // the default height.
    const int own = OnGetNodeHeight ? OnGetNodeHeight(row.node) : 0;
    return own > 0 ? own : m_fitToHeight ? fittedHeight(row.node, row.level) : m_defaultRowHeight;
}

// Only the structure column's text counts for the height. In a column 200 wide whose text starts
// at 40 it wraps at 200 - 40 - 4 = 156 pixels; the 100000 merely leaves the height open.
int TTreeGrid::fittedHeight(TTreeGridNode* node, int level) const {
    int col = m_structureCol;
    int width = GetColWidths(col) - (structureTextLeft(level) - 0) - 2 * kTreeGridTextMargin;
    QFontMetrics metrics(font());
    QRect bound = metrics.boundingRect(QRect(0, 0, qMax(1, width), 100000), Qt::TextWordWrap,
                                       CellText(node, col));
    return qMax(m_defaultRowHeight, bound.height() + 4);
}

// Counts the title row, so valid row numbers run from 0 to RowCount() - 1 and the nodes begin at
// m_fixedRows.
int TTreeGrid::RowCount() const {
    ensureRows();
    return m_fixedRows + int(m_rows.size());
}

// Null for the title row and for any number out of range, which lets callers use it as the test
// for a node's row.
TTreeGridNode* TTreeGrid::GetNodeAtRow(int row) const {
    ensureRows();
    int i = row - m_fixedRows;
    return i >= 0 && i < m_rows.size() ? m_rows[i].node : nullptr;
}

// The public row number of a node, or -1 for null and for a node that is hidden or in a collapsed
// branch.
int TTreeGrid::GetRow(TTreeGridNode* node) const {
    ensureRows();
    if (!node)
        return -1;
    // The first four look-ups after a rebuild walk the list, and the fifth builds the table. A
    // grid that is asked once or twice between changes thus does not pay for hashing all its rows.
    if (!m_rowOfNodeValid && m_rowWalks < 4) {
        ++m_rowWalks;
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].node == node)
                return i + m_fixedRows;
        return -1;
    }
    const QHash<TTreeGridNode*, int>& rows = rowOfNode();
    auto it = rows.constFind(node);
    return it == rows.constEnd() ? -1 : it.value() + m_fixedRows;
}

// ---- multiple selection ---------------------------------------------------------------

void TTreeGrid::selectionChanged() {
    viewport()->update();
    if (OnSelectionChange)
        OnSelectionChange();
}

// Switching it off empties the selection, which reports a change if there was one.
void TTreeGrid::SetMultiSelect(bool on) {
    m_multiSelect = on;
    if (!on)
        ClearSelection();
}

bool TTreeGrid::IsNodeSelected(TTreeGridNode* node) const {
    return m_selected.contains(node);
}

// A node without a row is ignored both ways. GetRow has brought the rows up to date by then, and
// rebuildRows takes nodes that are no longer shown out of the selection itself.
void TTreeGrid::SetNodeSelected(TTreeGridNode* node, bool selected) {
    if (!node || GetRow(node) < 0)
        return;
    bool changed = selected ? !m_selected.contains(node) : m_selected.contains(node);
    if (!changed)
        return;
    if (selected)
        m_selected.insert(node);
    else
        m_selected.remove(node);
    selectionChanged();
}

void TTreeGrid::ClearSelection() {
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    selectionChanged();
}

QList<TTreeGridNode*> TTreeGrid::SelectedNodes() const {
    // First of all, because a rebuild may remove nodes from m_selected, and that must not happen
    // while the loop below runs over it.
    ensureRows();
    QList<QPair<int, TTreeGridNode*>> rows;
    for (TTreeGridNode* node : m_selected)
        rows.append({rowOfNode().value(node), node});
    // The set has no order of its own; sorting by row gives the nodes from top to bottom.
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<TTreeGridNode*> nodes;
    for (const auto& r : rows)
        nodes.append(r.second);
    return nodes;
}

// Counts the steps up to the root and so matches the level kept with each row: 0 for the root's
// children, -1 for null or the root. It works for nodes without a row as well.
int TTreeGrid::NodeLevel(TTreeGridNode* node) const {
    int level = -1;
    for (TTreeGridNode* n = node; n && n != m_root; n = n->NodeParent())
        ++level;
    return level;
}

int TTreeGrid::GetRowHeights(int row) const {
    if (row < m_fixedRows)
        return row >= 0 ? m_titleRowHeight : m_defaultRowHeight;
    ensureRows();
    int i = row - m_fixedRows;
    // No entry here means either that the heights are not kept at all or that the row lies behind
    // the last one; both get the default.
    if (i < m_rowHeights.size())
        return m_rowHeights[i];
    return m_defaultRowHeight;
}

// The top of a row in viewport pixels, negative once it is scrolled far enough out. With a title
// of 20, rows of 18 and m_topRow 3, the node row at index 5 lies at 20 + 2 * 18 = 56 and the one
// at index 1 at 20 - 2 * 18 = -16.
int TTreeGrid::rowTop(int row) const {
    if (row < m_fixedRows)
        return 0;
    int y = m_fixedRows ? m_titleRowHeight : 0;
    int i = row - m_fixedRows;
    if (m_rowHeights.isEmpty())
        return y + (i - m_topRow) * m_defaultRowHeight;
    if (i >= m_topRow) {
        for (int r = m_topRow; r < i; ++r)
            y += m_rowHeights.value(r, m_defaultRowHeight);
    } else {
        for (int r = i; r < m_topRow; ++r)
            y -= m_rowHeights.value(r, m_defaultRowHeight);
    }
    return y;
}

// The reverse of rowTop: 0 for the title, -1 above the viewport and below the last row. With the
// same numbers, y = 56 gives index 3 + (56 - 20) / 18 = 5.
int TTreeGrid::rowAtY(int y) const {
    ensureRows();
    if (y < 0)
        return -1;
    int title = m_fixedRows ? m_titleRowHeight : 0;
    if (y < title)
        return 0;
    int top = title;
    if (m_rowHeights.isEmpty()) {
        int i = m_topRow + (y - top) / qMax(1, m_defaultRowHeight);
        return i < m_rows.size() ? i + m_fixedRows : -1;
    }
    for (int i = m_topRow; i < m_rows.size(); ++i) {
        top += m_rowHeights[i];
        if (y < top)
            return i + m_fixedRows;
    }
    return -1;
}

// Takes off the horizontal scroll position and leaves out hidden columns. A col behind the last
// one gives the right edge of the columns.
int TTreeGrid::colLeft(int col) const {
    int x = -horizontalScrollBar()->value();
    for (int c = 0; c < col && c < m_columns.size(); ++c)
        if (m_columns[c].Visible)
            x += m_columns[c].Width;
    return x;
}

// An x left of the viewport still finds a column, because only right edges are compared;
// MouseToCell therefore tests for a negative x on its own.
int TTreeGrid::colAtX(int x) const {
    int left = -horizontalScrollBar()->value();
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!m_columns[c].Visible)
            continue;
        left += m_columns[c].Width;
        if (x < left)
            return c;
    }
    return -1;
}

void TTreeGrid::SetColSizing(bool on) {
    m_colSizing = on;
    // The cursor follows the mouse over the titles, pressed or not.
    if (on)
        viewport()->setMouseTracking(true);
}

// The column whose right edge is under the mouse in the title row, or -1. The edge is the column's
// last pixel: an unscrolled first column of 100 has it at 99 and is caught from 96 to 102.
int TTreeGrid::SizingEdgeAt(const QPoint& pos) const {
    if (!m_colSizing || !m_fixedRows || pos.y() < 0 || pos.y() >= m_titleRowHeight)
        return -1;
    constexpr int kGrip = 3;
    int right = -horizontalScrollBar()->value();
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!m_columns[c].Visible)
            continue;
        right += m_columns[c].Width;
        if (std::abs(pos.x() - (right - 1)) <= kGrip)
            return c;
        // Right edges only move further right, so a point left of this one's grip cannot meet a
        // later edge.
        if (pos.x() < right - kGrip)
            return -1;
    }
    return -1;
}

int TTreeGrid::contentWidth() const {
    int w = 0;
    for (const TTreeGridColumn& c : m_columns)
        if (c.Visible)
            w += c.Width;
    return w;
}

// Gives a place to rows scrolled out of view too, with coordinates outside the viewport, and a
// width of 0 to a hidden column. Indices out of range get an empty rectangle.
QRect TTreeGrid::CellRect(int col, int row) const {
    if (col < 0 || col >= m_columns.size() || row < 0 || row >= RowCount())
        return QRect();
    return QRect(colLeft(col), rowTop(row), m_columns[col].Visible ? m_columns[col].Width : 0,
                 GetRowHeights(row));
}

// Either both parts are valid or both are -1, so callers may test just one of them.
QPoint TTreeGrid::MouseToCell(const QPoint& pos) const {
    int col = colAtX(pos.x());
    int row = rowAtY(pos.y());
    if (col < 0 || row < 0 || pos.x() < 0)
        return QPoint(-1, -1);
    return QPoint(col, row);
}

TTreeGridNode* TTreeGrid::GetNodeAt(int x, int y) const {
    int row = rowAtY(y);
    // The room right of the last column belongs to no node, although rowAtY would name a row
    // there.
    if (row < m_fixedRows || x < 0 || x >= contentWidth() - horizontalScrollBar()->value())
        return nullptr;
    return GetNodeAtRow(row);
}

// Room in front of the text for indent, state box and image. On level 1 with the root step, an
// indent of 16 and images 16 wide it is 2 * 16 + (13 + 4) + (16 + 2) = 67. buttonRect, stateRect
// and imageRect reckon with the same steps and have to change along with it.
int TTreeGrid::structureTextLeft(int level) const {
    int x = (level + (m_showRoot ? 1 : 0)) * m_indent;
    if (m_showLogic)
        x += GetCheckSize() + 4;
    if (m_showImages && !m_images.isEmpty())
        x += ImageWidth() + 2;
    return x;
}

QRect TTreeGrid::buttonRect(const QRect& cell, int level) const {
    // The box sits in the indent step of the node's own level.
    int step = level + (m_showRoot ? 1 : 0) - 1;
    // A top-level node without the root step has no indent to put a box in.
    if (step < 0)
        return QRect();
    // At most 9 pixels, and less in a narrow indent, so that a pixel or so stays free on each
    // side.
    int side = qMin(9, m_indent - 2);
    int cx = cell.left() + step * m_indent + m_indent / 2;
    int cy = cell.top() + cell.height() / 2;
    return QRect(cx - side / 2, cy - side / 2, side, side);
}

QRect TTreeGrid::stateRect(const QRect& cell, int level) const {
    if (!m_showLogic)
        return QRect();
    int side = GetCheckSize();
    int x = cell.left() + (level + (m_showRoot ? 1 : 0)) * m_indent + 2;
    return QRect(x, cell.top() + (cell.height() - side) / 2, side, side);
}

QRect TTreeGrid::imageRect(const QRect& cell, int level) const {
    if (!m_showImages || m_images.isEmpty())
        return QRect();
    int x = cell.left() + (level + (m_showRoot ? 1 : 0)) * m_indent +
            (m_showLogic ? GetCheckSize() + 4 : 0);
    return QRect(x, cell.top() + (cell.height() - ImageHeight()) / 2, ImageWidth(), ImageHeight());
}

// Returns one of the outer places alone (title, below the rows, right of the columns), or htOnItem
// joined with the part of the cell that was hit.
int TTreeGrid::GetHitTestInfoAt(int x, int y) const {
    int row = rowAtY(y);
    if (row < 0)
        return y >= 0 ? htBelow : htNowhere;
    if (row < m_fixedRows)
        return htTitle;
    int col = colAtX(x);
    if (col < 0)
        return htToRight;
    ensureRows();
    const RowInfo& info = m_rows[row - m_fixedRows];
    int flags = htOnItem;
    if (col != m_structureCol)
        return flags | htOnCell;
    QRect cell = CellRect(col, row);
    QPoint p(x, y);
    QRect box = buttonRect(cell, info.level);
    int textLeft = cell.left() + structureTextLeft(info.level);
    // The order decides where areas overlap: the button's box is grown by 2 pixels to be easier to
    // hit and wins over the state box and the image beside it.
    if (m_showButtons && info.node->NodeCount() > 0 && box.adjusted(-2, -2, 2, 2).contains(p))
        flags |= htOnButton;
    else if (stateRect(cell, info.level).contains(p) && info.node->NodeStateIndex() > 0)
        flags |= htOnStateIcon;
    else if (imageRect(cell, info.level).contains(p))
        flags |= htOnImage;
    else if (x < textLeft)
        flags |= htOnIndent;
    else
        flags |= htOnLabel;
    return flags;
}

// ---- columns ------------------------------------------------------------------------

void TTreeGrid::SetColCount(int count) {
    count = qMax(0, count);
    int old = int(m_columns.size());
    m_columns.resize(count);
    // Only the added columns get the default width; those that were there keep theirs.
    for (int c = old; c < count; ++c)
        m_columns[c].Width = m_defaultColWidth;
    if (m_col >= count)
        m_col = qMax(0, count - 1);
    ColumnsChanged();
}

void TTreeGrid::SetColumns(const QVector<TTreeGridColumn>& columns) {
    // The editor belongs to a column of the old list, so it has to go while m_editCol still names
    // that column.
    if (m_editor)
        EndEdit(false);
    m_columns = columns;
    if (m_col >= m_columns.size())
        m_col = 0;
    ColumnsChanged();
}

void TTreeGrid::ColumnsChanged() {
    // Fitted heights depend on how wide the text may run, so a new width makes the rows stale.
    // Other heights do not depend on the columns.
    if (m_fitToHeight)
        m_rowsValid = false;
    changedLayout();
    placeEditor();
}

int TTreeGrid::GetColWidths(int col) const {
    return col >= 0 && col < m_columns.size() ? m_columns[col].Width : m_defaultColWidth;
}

void TTreeGrid::SetColWidths(int col, int width) {
    if (col < 0 || col >= m_columns.size() || m_columns[col].Width == width)
        return;
    m_columns[col].Width = qMax(0, width);
    ColumnsChanged();
}

namespace {

// The kept widths of cellWidthNeeded hold only for the font, the screen's metrics of it and
// the drawing rules they were measured with; otherwise they start again. Asked once a pass
// over the cells, not once a cell: each of the font's metrics is a look-up in the font cache.
template <class Kept>
void keepWidthsFor(Kept& kept, const QFont& font, const QFontMetrics& metrics, bool html,
                   bool vertLines) {
    if (kept.font != font || kept.height != metrics.height() ||
        kept.average != metrics.averageCharWidth() || kept.html != html ||
        kept.vertLines != vertLines) {
        kept.widths.clear();
        kept.font = font;
        kept.height = metrics.height();
        kept.average = metrics.averageCharWidth();
        kept.html = html;
        kept.vertLines = vertLines;
    }
}

}  // namespace

// The width at which the title and every shown row of the column fit, scrolled out of view or not.
// Nodes in collapsed branches do not count. A column that does not exist needs 0.
int TTreeGrid::ContentWidth(int col) const {
    if (col < 0 || col >= m_columns.size())
        return 0;
    const TTreeGridColumn& column = m_columns[col];
    const int frame = 2 * kTreeGridTextMargin + (m_vertLines ? 1 : 0);
    int widest = 0;
    if (m_fixedRows) {
        // Measured in the units the title is painted in: an image 32 pixels wide with a device
        // pixel ratio of 2 takes 16.
        const int image = column.TitleImage >= 0 && column.TitleImage < m_images.size()
                              ? m_images[column.TitleImage].deviceIndependentSize().toSize().width()
                              : 0;
        widest = textWidthNeeded(column.Caption, QFontMetrics(column.TitleFont ? *column.TitleFont : font()), image);
        // An empty caption needs no width of its own, so an image that stands alone has to be
        // counted here.
        if (image)
            widest = qMax(widest, image + frame);
    }
    ensureRows();
    const QFontMetrics metrics(font());
    keepWidthsFor(m_keptWidths, font(), metrics, m_html, m_vertLines);
    for (const RowInfo& r : m_rows)
        widest = qMax(widest, cellWidthNeeded(r.node->NodeText(FieldOf(col)), metrics,
                                              col == m_structureCol ? structureTextLeft(r.level) : 0));
    return widest;
}

// Widens and never narrows, and lays the grid out once at the end instead of once a column.
void TTreeGrid::WidenColsToTexts() {
    bool changed = false;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!m_columns[c].Visible)
            continue;
        const int need = ContentWidth(c);
        if (need > m_columns[c].Width) {
            m_columns[c].Width = need;
            changed = true;
        }
    }
    if (changed)
        ColumnsChanged();
}

int TTreeGrid::textWidthNeeded(QString text, const QFontMetrics& metrics, int indent) const {
    const int frame = 2 * kTreeGridTextMargin + (m_vertLines ? 1 : 0);
    // Colour tags are not drawn, so they must not count. A text that is nothing but tags needs 0,
    // without indent or margin.
    if (m_html)
        for (QColor ignored; treeGridTakeColorTag(text, ignored);) {
        }
    return text.isEmpty() ? 0 : indent + paddedAdvance(metrics, text) + frame;
}

int TTreeGrid::cellWidthNeeded(const QString& text, const QFontMetrics& metrics, int indent) const {
    if (text.isEmpty())
        return 0;
    // The widths are kept without the indent, so the same text on different levels shares one
    // entry. keepWidthsFor has to run before a pass over the cells, or widths of another font
    // could be taken from here.
    auto& widths = m_keptWidths.widths;
    // A grid of ever new figures does not keep them all.
    if (widths.size() > 8192)
        widths.clear();
    auto at = widths.constFind(text);
    if (at == widths.constEnd())
        at = widths.insert(text, textWidthNeeded(text, metrics, 0));
    // An empty text after its colour tags needs no room, whatever the indent.
    return at.value() == 0 ? 0 : at.value() + indent;
}

// Widens the columns for the texts of a few nodes without measuring the whole grid. Columns in
// kept stay as they are, and fields[n] has a bit for each field written in nodes[n].
void TTreeGrid::WidenColsToTextsOf(const QList<const TTreeGridNode*>& nodes, const QSet<int>& kept,
                                   const QList<QBitArray>& fields) {
    const QFontMetrics metrics(font());
    keepWidthsFor(m_keptWidths, font(), metrics, m_html, m_vertLines);
    bool changed = false;
    for (qsizetype n = 0; n < nodes.size(); ++n) {
        const TTreeGridNode* node = nodes[n];
        if (!node)
            continue;
        // A node without bits of its own, because fields is shorter or its entry is empty, has all
        // its columns measured.
        const QBitArray* written = n < fields.size() && !fields[n].isEmpty() ? &fields[n] : nullptr;
        // Counted through the parents and not taken from the rows, since a node given here need
        // not have a row.
        int level = -1;
        for (const TTreeGridNode* p = node; p && p != m_root; p = p->NodeParent())
            ++level;
        for (int c = 0; c < m_columns.size(); ++c) {
            if (!m_columns[c].Visible || kept.contains(c))
                continue;
            // The structure column is measured whatever the bits say, as its need includes the
            // indent.
            if (written && c != m_structureCol) {
                const int field = FieldOf(c);
                if (field < 0 || field >= written->size() || !written->testBit(field))
                    continue;
            }
            const int need = cellWidthNeeded(node->NodeText(FieldOf(c)), metrics,
                                             c == m_structureCol ? structureTextLeft(level) : 0);
            if (need > m_columns[c].Width) {
                m_columns[c].Width = need;
                changed = true;
            }
        }
    }
    if (changed)
        ColumnsChanged();
}

void TTreeGrid::MoveColumn(int from, int to) {
    if (from < 0 || to < 0 || from >= m_columns.size() || to >= m_columns.size() || from == to)
        return;
    // The edit is given up before the columns change places, while m_editCol still names the
    // edited one.
    if (m_editor)
        EndEdit(false);
    // A negative Field means that the column shows the field of its own position. It is pinned for
    // all columns first, because a move shifts every column in between.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].Field < 0)
            m_columns[c].Field = c;
    m_columns.move(from, to);
    // The structure column keeps its identity. If it stands at 2, moving column 0 to 3 shifts it
    // to 1, and moving column 3 to 0 shifts it to 3.
    if (m_structureCol == from)
        m_structureCol = to;
    else if (from < m_structureCol && to >= m_structureCol)
        --m_structureCol;
    else if (from > m_structureCol && to <= m_structureCol)
        ++m_structureCol;
    ColumnsChanged();
    if (OnColumnMoved)
        OnColumnMoved(from, to);
}

void TTreeGrid::ExchangeColumns(int a, int b) {
    if (a < 0 || b < 0 || a >= m_columns.size() || b >= m_columns.size() || a == b)
        return;
    if (m_editor)
        EndEdit(false);
    // A column that showed its own position keeps showing that field at its new place.
    for (int c : {a, b})
        if (m_columns[c].Field < 0)
            m_columns[c].Field = c;
    m_columns.swapItemsAt(a, b);
    if (m_structureCol == a)
        m_structureCol = b;
    else if (m_structureCol == b)
        m_structureCol = a;
    ColumnsChanged();
}

// Turns a column's place into the field number that the nodes know, so columns can change places
// without the nodes noticing. A number out of range comes back unchanged.
int TTreeGrid::FieldOf(int col) const {
    if (col < 0 || col >= m_columns.size())
        return col;
    return m_columns[col].Field >= 0 ? m_columns[col].Field : col;
}

QString TTreeGrid::CellText(const TTreeGridNode* node, int col) const {
    return node ? node->NodeText(FieldOf(col)) : QString();
}

void TTreeGrid::SetStructureCol(int col) {
    m_structureCol = qMax(0, col);
    ColumnsChanged();
}

void TTreeGrid::SetFixedRows(int rows) {
    int old = m_fixedRows;
    // There is one title row or none.
    m_fixedRows = qBound(0, rows, 1);
    // Row numbers count the title, so the current row moves with it: node row 4 becomes 3 when the
    // title goes.
    if (m_row >= 0)
        m_row += m_fixedRows - old;
    changedLayout();
}

void TTreeGrid::SetDefaultRowHeight(int height) {
    m_defaultRowHeight = qMax(1, height);
    // Kept heights are built on the default, as the least a fitted row takes and for rows without
    // a height of their own, so they have to be asked again.
    m_rowsValid = false;
    changedLayout();
}

void TTreeGrid::SetTitleRowHeight(int height) {
    m_titleRowHeight = qMax(1, height);
    changedLayout();
}

void TTreeGrid::SetFitToHeight(bool on) {
    m_fitToHeight = on;
    m_rowsValid = false;
    changedLayout();
}

void TTreeGrid::SetWordWrap(bool on) {
    m_wordWrap = on;
    viewport()->update();
}

// ---- look ---------------------------------------------------------------------------

void TTreeGrid::SetShowRoot(bool on) {
    m_showRoot = on;
    viewport()->update();
}

void TTreeGrid::SetShowButtons(bool on) {
    m_showButtons = on;
    viewport()->update();
}

void TTreeGrid::SetShowLines(bool on) {
    m_showLines = on;
    viewport()->update();
}

void TTreeGrid::SetShowImages(bool on) {
    m_showImages = on;
    viewport()->update();
}

void TTreeGrid::SetShowLogic(bool on) {
    m_showLogic = on;
    viewport()->update();
}

void TTreeGrid::SetIndent(int indent) {
    m_indent = qMax(0, indent);
    viewport()->update();
}

// One size for painting, hit tests and the room in front of the text, which have to agree.
int TTreeGrid::GetCheckSize() const {
    return 13;
}

void TTreeGrid::SetImages(const QList<QPixmap>& images) {
    m_images = images;
    viewport()->update();
}

// The first image sets the size for the whole list, since the structure column leaves the same
// room in every row.
int TTreeGrid::ImageWidth() const {
    return m_images.isEmpty() ? 0 : m_images.first().width();
}

int TTreeGrid::ImageHeight() const {
    return m_images.isEmpty() ? 0 : m_images.first().height();
}

void TTreeGrid::SetTransparentMode(bool on) {
    m_transparent = on;
    viewport()->update();
}

void TTreeGrid::SetHTMLDrawing(bool on) {
    m_html = on;
    viewport()->update();
}

void TTreeGrid::SetColor(TColor color) {
    m_color = color;
    viewport()->update();
}

void TTreeGrid::SetFontColor(TColor color) {
    m_fontColor = color;
    viewport()->update();
}

void TTreeGrid::SetFixedColor(TColor color) {
    m_fixedColor = color;
    viewport()->update();
}

void TTreeGrid::SetSelectionColors(TColor back, TColor text) {
    m_selColor = back;
    m_selTextColor = text;
    viewport()->update();
}

void TTreeGrid::SetGridLines(bool horizontal, bool vertical) {
    m_horzLines = horizontal;
    m_vertLines = vertical;
    viewport()->update();
}

void TTreeGrid::SetFixedGridLines(bool horizontal, bool vertical) {
    m_fixedHorzLines = horizontal;
    m_fixedVertLines = vertical;
    viewport()->update();
}

void TTreeGrid::SetLineColors(TColor horizontal, TColor vertical) {
    m_horzLineColor = horizontal;
    m_vertLineColor = vertical;
    // The flat frame is drawn in the vertical lines' colour, so it has to be set again here.
    if (!m_ctl3D)
        applyFrameLook();
    viewport()->update();
}

void TTreeGrid::SetCtl3D(bool on) {
    if (on == m_ctl3D)
        return;
    m_ctl3D = on;
    applyFrameLook();
    viewport()->update();
}

void TTreeGrid::applyFrameLook() {
    if (m_ctl3D) {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        return;
    }
    // A plain frame draws in the window-text colour: the vertical lines' colour here.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, toQColor(m_vertLineColor));
    setPalette(p);
}

void TTreeGrid::SetRowSelect(bool on) {
    m_rowSelect = on;
    viewport()->update();
}

// ---- current cell and scrolling -----------------------------------------------------

bool TTreeGrid::SelectCell(int col, int row) {
    // The callback is asked only about cells that exist, finds canSelect true and may turn it to
    // false. Nothing moves here; moveCurrent acts on the answer.
    bool canSelect = GetNodeAtRow(row) != nullptr && col >= 0 && col < m_columns.size();
    if (canSelect && OnSelectCell)
        OnSelectCell(col, row, canSelect);
    return canSelect;
}

// The one way the current cell changes by mouse, key or code. OnSelectCell may refuse first; then
// a running edit is accepted, while the old cell is still the current one, and the new row is
// scrolled into view.
void TTreeGrid::moveCurrent(int row, int col) {
    if (row == m_row && col == m_col)
        return;
    if (!SelectCell(col, row))
        return;
    if (m_editor)
        EndEdit(true);
    // The old row has to be marked before m_row changes, or its selection colours would stay on
    // the screen. A row of -1 is ignored there.
    InvalidateRow(m_row);
    m_row = row;
    m_col = col;
    InvalidateRow(m_row);
    MakeVisible(GetNodeAtRow(row));
}

void TTreeGrid::SetRow(int row) {
    moveCurrent(row, m_col);
}

void TTreeGrid::SetCol(int col) {
    // Without a current row the column is just remembered, within the range of columns, and
    // OnSelectCell is not asked. The next move to a row uses it.
    if (m_row < 0) {
        m_col = qBound(0, col, qMax(0, int(m_columns.size()) - 1));
        return;
    }
    moveCurrent(m_row, col);
}

// Does nothing for a node without a row; MakeVisible is the method that opens collapsed parents.
void TTreeGrid::SetSelection(TTreeGridNode* node) {
    int row = GetRow(node);
    if (row >= 0)
        SetRow(row);
}

// Counts only rows that fit completely: a viewport of 190 with a title of 20 and rows of 18 holds
// 170 / 18 = 9. It can be 0, so callers that divide the list into pages raise it to 1.
int TTreeGrid::VisibleRowCount() const {
    ensureRows();
    int avail = viewport()->height() - (m_fixedRows ? m_titleRowHeight : 0);
    if (m_rowHeights.isEmpty())
        return qMax(0, avail / qMax(1, m_defaultRowHeight));
    int n = 0;
    for (int i = m_topRow; i < m_rows.size() && avail >= m_rowHeights[i]; ++i, ++n)
        avail -= m_rowHeights[i];
    return n;
}

// Takes an index into m_rows, without the title row, and stops where the last page is full.
void TTreeGrid::SetTopRow(int row) {
    ensureRows();
    int maxTop = qMax(0, int(m_rows.size()) - qMax(1, VisibleRowCount()));
    row = qBound(0, row, maxTop);
    if (row == m_topRow)
        return;
    m_topRow = row;
    // A change of the bar comes back through scrollContentsBy, which reads the bar's value into
    // m_topRow again.
    verticalScrollBar()->setValue(row);
    placeEditor();
    viewport()->update();
}

// Opens every collapsed parent and then scrolls no further than needed. OnExpand is not called for
// the parents opened here.
void TTreeGrid::MakeVisible(TTreeGridNode* node) {
    if (!node)
        return;
    bool expanded = false;
    for (TTreeGridNode* p = node->NodeParent(); p && p != m_root; p = p->NodeParent())
        if (!p->NodeExpanded()) {
            p->SetNodeExpanded(true);
            expanded = true;
        }
    // Once, after all parents are open; the GetRow below then finds the node in the new list.
    if (expanded)
        NodesChanged();
    int row = GetRow(node);
    if (row < 0)
        return;
    int i = row - m_fixedRows;
    if (i < m_topRow)
        SetTopRow(i);
    else {
        int visible = qMax(1, VisibleRowCount());
        if (i >= m_topRow + visible) {
            // Puts the row at the bottom: with 10 visible rows, index 25 needs 25 - 10 + 1 = 16 at
            // the top.
            if (m_rowHeights.isEmpty())
                SetTopRow(i - visible + 1);
            else {
                // Fitted rows: walk back until the row fits at the bottom.
                int avail = viewport()->height() - (m_fixedRows ? m_titleRowHeight : 0);
                int top = i;
                // Goes up as long as the row above still fits into what is left. In a height of
                // 100 with rows of 40, 30 and 50, the last of them shown: 100 - 50 leaves 50,
                // enough for the 30, then 20, too little for the 40, so index 1 becomes the top.
                while (top > 0 && avail - m_rowHeights[top] >= m_rowHeights[top - 1]) {
                    avail -= m_rowHeights[top];
                    --top;
                }
                SetTopRow(top);
            }
        }
    }
}

void TTreeGrid::Expand(TTreeGridNode* node, bool expanded) {
    if (!node || node->NodeExpanded() == expanded)
        return;
    // Remembered as a node, because opening or closing a branch gives the rows below it other
    // numbers.
    TTreeGridNode* current = Selected();
    node->SetNodeExpanded(expanded);
    NodesChanged();
    // A collapse is reported twice, by OnExpand with false and then by OnCollapse.
    if (OnExpand)
        OnExpand(node, expanded);
    if (!expanded && OnCollapse)
        OnCollapse(node);
    // The current row follows its node; a node that went into a collapsed branch hands
    // the selection to the collapsed node.
    int row = GetRow(current);
    if (current && row < 0)
        row = GetRow(node);
    if (row >= 0)
        m_row = row;
}

// Tells whether the state really changed. A node without a row is changed too, only with nothing
// to repaint.
bool TTreeGrid::ChangeState(TTreeGridNode* node, int state) {
    if (!node || node->NodeStateIndex() == state)
        return false;
    node->SetNodeStateIndex(state);
    InvalidateRow(GetRow(node));
    return true;
}

// Ignores negative rows, so callers can pass m_row or the result of GetRow without a test.
void TTreeGrid::InvalidateRow(int row) {
    if (row < 0)
        return;
    viewport()->update(QRect(0, rowTop(row), viewport()->width(), GetRowHeights(row)));
}

void TTreeGrid::SetFitStructureCol(bool on) {
    m_fitStructureCol = on;
    changedLayout();
}

void TTreeGrid::TextsChanged() {
    // The list of rows stays, but with a fitted structure column its width depends on the texts,
    // and the scroll range on that width.
    changedLayout();
}

int TTreeGrid::fittedStructureWidth() const {
    const TTreeGridColumn& own = m_columns[m_structureCol];
    // At least the room the other columns leave: with a viewport of 500 and 300 taken by the
    // others, the column starts from 200 and grows with its widest text.
    int widest = viewport()->width() - (contentWidth() - (own.Visible ? own.Width : 0));
    const QFontMetrics metrics(font());
    for (const RowInfo& r : m_rows)
        widest = qMax(widest, structureTextLeft(r.level) +
                                  metrics.horizontalAdvance(r.node->NodeText(m_structureCol)) +
                                  2 * kTreeGridTextMargin + 1);
    return qMax(0, widest);
}

// Brings stale rows up to date, fits the structure column where asked and then sets both bars. The
// column comes before the bars, because contentWidth includes it.
void TTreeGrid::UpdateScrollRange() {
    ensureRows();
    if (m_fitStructureCol && m_structureCol >= 0 && m_structureCol < m_columns.size())
        m_columns[m_structureCol].Width = fittedStructureWidth();
    int visible = qMax(1, VisibleRowCount());
    QScrollBar* v = verticalScrollBar();
    // The vertical bar counts rows and not pixels: 50 rows with 10 visible give a range of 0 to
    // 40.
    v->setRange(0, qMax(0, int(m_rows.size()) - visible));
    v->setPageStep(visible);
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, qMax(0, contentWidth() - viewport()->width()));
    h->setPageStep(viewport()->width());
    h->setSingleStep(16);
    // A shorter list or a taller viewport lowers the last possible top row, and m_topRow must not
    // stay behind it.
    if (m_topRow > v->maximum())
        m_topRow = v->maximum();
}

void TTreeGrid::scrollContentsBy(int, int) {
    // The bar's value is the index of the top row, so the offsets Qt passes are not needed and the
    // whole viewport is painted again instead of shifted.
    m_topRow = verticalScrollBar()->value();
    placeEditor();
    viewport()->update();
}

void TTreeGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

// ---- painting -----------------------------------------------------------------------

TTreeGridCell TTreeGrid::cellInfo(int col, int row) const {
    TTreeGridCell cell;
    cell.node = GetNodeAtRow(row);
    cell.col = col;
    cell.row = row;
    cell.rect = CellRect(col, row);
    cell.text = cell.node ? CellText(cell.node, col) : QString();
    // Covers the current row as well as the rows marked by multiple selection, while focused is
    // true for a single cell at most.
    cell.selected = row == m_row || (m_multiSelect && m_selected.contains(cell.node));
    cell.focused = row == m_row && col == m_col && hasFocus();
    cell.enabled = isEnabled();
    return cell;
}

bool TTreeGrid::paintText(QPainter& painter, const QRect& rect, QString text, TAlignment align,
                          const QColor& fore) {
    QColor color = fore;
    // Several tags may follow one another; the last one with a readable colour decides.
    if (m_html)
        while (treeGridTakeColorTag(text, color)) {
        }
    if (text.isEmpty())
        return false;
    QRect area = rect.adjusted(kTreeGridTextMargin, 0, -kTreeGridTextMargin, 0);
    int flags = align == taRightJustify ? Qt::AlignRight
                : align == taCenter     ? Qt::AlignHCenter
                                        : Qt::AlignLeft;
    painter.setPen(color);
    // Wrapped text is never reported as cut, so it does not make its column widen.
    if (m_wordWrap || m_fitToHeight) {
        painter.drawText(area, flags | Qt::AlignVCenter | Qt::TextWordWrap, text);
        return false;
    }
    QFontMetrics metrics(painter.font());
    // The blanks come off the text and turn into free room on its right. In an area of 60 with a
    // figure of 40 and 24 of padding, the edge moves in by min(24, 60 - 40) = 20.
    const int pad = paddingBlanks(text);
    text.chop(pad);
    const int width = metrics.horizontalAdvance(text);
    const bool cut = width > area.width();
    if (cut)
        text = metrics.elidedText(text, Qt::ElideRight, area.width());
    else if (align == taRightJustify)
        // The padding gives way first: it never costs the figure a digit.
        area.setRight(area.right() - std::min(paddingRoom(metrics, text, pad), area.width() - width));
    painter.drawText(area, flags | Qt::AlignVCenter | Qt::TextSingleLine, text);
    return cut;
}

void TTreeGrid::paintState(QPainter& painter, const QRect& rect, int state) {
    // States 1 to 3 are a check box off, on and undecided, 4 and 5 a radio button on and off; for
    // any other number nothing is drawn.
    if (state <= 0 || state > 5)
        return;
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = rect;
    option.state = QStyle::State_Enabled;
    if (!isEnabled())
        option.state = QStyle::State_None;
    QStyle::PrimitiveElement element = QStyle::PE_IndicatorCheckBox;
    switch (state) {
        case 1:
            option.state |= QStyle::State_Off;
            break;
        case 2:
            option.state |= QStyle::State_On;
            break;
        case 3:
            option.state |= QStyle::State_NoChange;
            break;
        case 4:
            element = QStyle::PE_IndicatorRadioButton;
            option.state |= QStyle::State_On;
            break;
        case 5:
            element = QStyle::PE_IndicatorRadioButton;
            option.state |= QStyle::State_Off;
            break;
    }
    style()->drawPrimitive(element, &option, &painter, this);
}

void TTreeGrid::GetBitmap(TTreeGridNode*, int imageIndex, QPixmap& bitmap) {
    // An index out of range leaves bitmap as the caller passed it; paintStructure passes an empty
    // one and then draws no image.
    if (imageIndex >= 0 && imageIndex < m_images.size())
        bitmap = m_images[imageIndex];
}

void TTreeGrid::paintStructure(QPainter& painter, const TTreeGridCell& cell, int level) {
    const QRect& rect = cell.rect;
    TTreeGridNode* node = cell.node;
    QColor lineColor = toQColor(clGray);
    if (m_showLines) {
        painter.save();
        painter.setPen(QPen(lineColor, 1, Qt::DotLine));
        // The same step as in buttonRect, so the lines meet in the middle of the box.
        int step = level + (m_showRoot ? 1 : 0) - 1;
        if (step >= 0) {
            int cx = rect.left() + step * m_indent + m_indent / 2;
            int cy = rect.top() + rect.height() / 2;
            // Looks from the last sibling back to the node. If a shown one follows, the vertical
            // line runs on to the row's bottom; for the last shown child it ends at the middle and
            // makes a corner.
            bool hasNext = false;
            TTreeGridNode* parent = node->NodeParent();
            if (parent)
                for (int i = parent->NodeCount() - 1; i >= 0; --i) {
                    TTreeGridNode* s = parent->NodeChild(i);
                    if (s == node)
                        break;
                    if (s && !s->NodeHidden()) {
                        hasNext = true;
                        break;
                    }
                }
            painter.drawLine(cx, rect.top(), cx, hasNext ? rect.bottom() : cy);
            painter.drawLine(cx, cy, cx + m_indent / 2, cy);
        }
        painter.restore();
    }
    // Drawn after the lines, so that the filled box covers the part of them behind it.
    if (m_showButtons && node->NodeCount() > 0) {
        QRect box = buttonRect(rect, level);
        if (!box.isEmpty()) {
            painter.setPen(lineColor);
            painter.setBrush(toQColor(clWindow));
            // With a pen one pixel wide drawRect covers one pixel more than the rectangle's width
            // and height, so it is made smaller to stay inside the box.
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            painter.setPen(toQColor(clWindowText));
            int cy = box.top() + box.height() / 2;
            int cx = box.left() + box.width() / 2;
            painter.drawLine(box.left() + 2, cy, box.right() - 2, cy);
            // The horizontal stroke alone is the minus of an open node; the vertical one makes it
            // a plus.
            if (!node->NodeExpanded())
                painter.drawLine(cx, box.top() + 2, cx, box.bottom() - 2);
            painter.setBrush(Qt::NoBrush);
        }
    }
    if (m_showLogic)
        paintState(painter, stateRect(rect, level), node->NodeStateIndex());
    if (m_showImages && !m_images.isEmpty()) {
        QPixmap bitmap;
        GetBitmap(node, node->NodeImageIndex(), bitmap);
        if (!bitmap.isNull()) {
            QRect ir = imageRect(rect, level);
            if (m_transparent) {
                // Needs a format with an alpha channel, because the pixels in the key colour are
                // made transparent by writing 0 to them. The pixel at the bottom right gives that
                // colour.
                QImage image = bitmap.toImage().convertToFormat(QImage::Format_ARGB32);
                QRgb key = image.pixel(image.width() - 1, image.height() - 1);
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (image.pixel(x, y) == key)
                            image.setPixel(x, y, 0);
                painter.drawImage(ir.topLeft(), image);
            } else {
                painter.drawPixmap(ir.topLeft(), bitmap);
            }
        }
    }
}

// Settles the colours in layers, the later ones winning: the row's, the column's, the plain ones
// for cells outside the current column, then those of OnGetCellColor. With row selection a
// selected row skips all but the first. Then come background, structure part and text, in that
// order, each over the last.
void TTreeGrid::paintNodeCell(QPainter& painter, int col, int row, const QRect& rect,
                              const QColor& back, const QColor& fore) {
    const TTreeGridColumn& column = m_columns[col];
    TTreeGridCell cell = cellInfo(col, row);
    cell.rect = rect;
    QColor cellBack = back;
    QColor cellFore = fore;
    if (!cell.selected || !m_rowSelect) {
        if (column.Color != clNone)
            cellBack = toQColor(column.Color);
        if (column.FontColor != clNone)
            cellFore = toQColor(column.FontColor);
    }
    // Without row selection only the cell in the current column may stand out; the rest of a
    // selected row goes back to the grid's own colours.
    if (cell.selected && !m_rowSelect && col != m_col) {
        cellBack = toQColor(m_color);
        cellFore = toQColor(m_fontColor);
    }
    if (OnGetCellColor && !(cell.selected && m_rowSelect)) {
        TColor b = clNone, t = clNone;
        OnGetCellColor(cell.node, col, b, t);
        if (b != clNone)
            cellBack = toQColor(b);
        if (t != clNone)
            cellFore = toQColor(t);
    }
    cell.background = cellBack;
    cell.foreground = cellFore;
    painter.fillRect(rect, cellBack);
    QRect textRect = rect;
    if (col == m_structureCol) {
        int level = m_rows[row - m_fixedRows].level;
        paintStructure(painter, cell, level);
        textRect.setLeft(rect.left() + structureTextLeft(level));
    }
    // A cell drawn in the selection's colours reads in its text colour, whatever colour
    // the cell's own tag names (a grey tag on the selection's blue cannot be read).
    if (m_html && cell.selected && m_rowSelect)
        for (QColor ignored; treeGridTakeColorTag(cell.text, ignored);) {
        }
    // The handler gets the rectangle behind the structure part, but may paint anywhere in the cell
    // and not beyond it. If it returns false, the text is drawn as in any other column.
    if (column.Handler) {
        cell.rect = textRect;
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
        bool painted = column.Handler->PaintCell(painter, cell);
        painter.restore();
        if (painted)
            return;
    }
    if (paintText(painter, textRect, cell.text, column.Alignment, cellFore))
        m_cutCols.insert(cell.col);
}

void TTreeGrid::paintTitle(QPainter& painter, int col, const QRect& rect) {
    const TTreeGridColumn& column = m_columns[col];
    QColor back = toQColor(column.TitleColor != clNone ? column.TitleColor : m_fixedColor);
    painter.fillRect(rect, back);
    if (m_ctl3D) {
        painter.setPen(toQColor(clBtnHighlight));
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(toQColor(clBtnShadow));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
    } else {
        // Flat: no bevel, only the grid's own lines between and under the titles.
        if (m_fixedVertLines)
            painter.fillRect(rect.right(), rect.top(), 1, rect.height(), toQColor(m_vertLineColor));
        if (m_fixedHorzLines)
            painter.fillRect(rect.left(), rect.bottom(), rect.width(), 1,
                             toQColor(m_horzLineColor));
    }
    if (column.TitleFont) {
        painter.save();
        painter.setFont(*column.TitleFont);
    }
    QColor fore = toQColor(column.TitleFontColor != clNone ? column.TitleFontColor : clBtnText);
    QRect textRect = rect;
    if (column.TitleImage >= 0 && column.TitleImage < m_images.size()) {
        // Alone in the title the image stands in its middle; with a caption, before it.
        const QPixmap& image = m_images[column.TitleImage];
        const QSize size = image.deviceIndependentSize().toSize();
        const int x = column.Caption.isEmpty() ? rect.left() + (rect.width() - size.width()) / 2
                                               : rect.left() + kTreeGridTextMargin;
        painter.drawPixmap(x, rect.top() + (rect.height() - size.height()) / 2, image);
        // The caption gets only the room behind the image, so it can be cut, and widen the column,
        // earlier than its text alone would.
        textRect.setLeft(x + size.width());
    }
    if (paintText(painter, textRect, column.Caption, column.Alignment, fore))
        m_cutCols.insert(col);
    if (column.TitleFont)
        painter.restore();
}

// Paints whatever dirty touches with the given painter, which may belong to the viewport or, in
// renderToImage, to an image.
void TTreeGrid::paintArea(QPainter& painter, const QRect& dirty) {
    ensureRows();
    painter.setFont(font());
    painter.fillRect(dirty, toQColor(m_color));
    const QColor back = toQColor(m_color);
    const QColor fore = toQColor(m_fontColor);
    const QColor selBack = toQColor(m_selColor);
    const QColor selFore = toQColor(m_selTextColor);
    const QColor hLine = toQColor(m_horzLineColor);
    const QColor vLine = toQColor(m_vertLineColor);
    const int viewHeight = viewport()->height();
    const int xOrigin = -horizontalScrollBar()->value();

    // Calls paint for each visible column that overlaps dirty. The walk starts at the first column
    // because each position is the sum of the widths before it, and it stops right of dirty.
    auto forColumns = [&](int y, int h, const std::function<void(int, const QRect&)>& paint) {
        int x = xOrigin;
        for (int c = 0; c < m_columns.size(); ++c) {
            if (!m_columns[c].Visible)
                continue;
            int w = m_columns[c].Width;
            if (w > 0 && x <= dirty.right() && x + w > dirty.left())
                paint(c, QRect(x, y, w, h));
            x += w;
            if (x > dirty.right())
                break;
        }
    };

    int y = 0;
    if (m_fixedRows) {
        if (dirty.top() < m_titleRowHeight)
            forColumns(0, m_titleRowHeight,
                       [&](int c, const QRect& r) { paintTitle(painter, c, r); });
        y = m_titleRowHeight;
    }
    for (int i = m_topRow; i < m_rows.size() && y < viewHeight && y <= dirty.bottom(); ++i) {
        int h = m_rowHeights.isEmpty() ? m_defaultRowHeight : m_rowHeights[i];
        // Rows above the dirty part are passed over, but their height still has to be added.
        if (y + h <= dirty.top()) {
            y += h;
            continue;
        }
        int row = i + m_fixedRows;
        bool selected = row == m_row || (m_multiSelect && m_selected.contains(m_rows[i].node));
        QColor rowBack = back, rowFore = fore;
        if (selected) {
            rowBack = selBack;
            rowFore = selFore;
        } else if (OnGetNodeAttributes) {
            // Only rows that are not selected are asked. The handler starts from the grid's
            // colours, and a colour it leaves or sets to the same value changes nothing.
            TColor b = m_color, t = m_fontColor;
            OnGetNodeAttributes(m_rows[i].node, row, b, t);
            if (b != m_color)
                rowBack = toQColor(b);
            if (t != m_fontColor)
                rowFore = toQColor(t);
        }
        // The lines lie in the last pixel column and row of each cell: a cell of 100 by 18 with
        // both lines paints its content in 99 by 17.
        forColumns(y, h, [&](int c, const QRect& r) {
            QRect cellRect(r.left(), r.top(), r.width() - (m_vertLines ? 1 : 0),
                           r.height() - (m_horzLines ? 1 : 0));
            paintNodeCell(painter, c, row, cellRect, rowBack, rowFore);
            if (m_vertLines)
                painter.fillRect(r.right(), r.top(), 1, r.height(), vLine);
            if (m_horzLines)
                painter.fillRect(r.left(), r.bottom(), r.width(), 1, hLine);
        });
        if (selected && hasFocus() && m_rowSelect) {
            QRect focus(xOrigin, y, contentWidth(), h - (m_horzLines ? 1 : 0));
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = focus;
            option.backgroundColor = selBack;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
        y += h;
    }
}

void TTreeGrid::paintEvent(QPaintEvent* event) {
    // Each paint gathers the cut columns anew through paintNodeCell and paintTitle.
    m_cutCols.clear();
    {
        QPainter painter(viewport());
        paintArea(painter, event->rect());
    }
    // A width is the least a column takes: a column that cut one of its texts takes the width
    // of its widest, after the paint.
    if (m_cutCols.isEmpty() || m_widenPending)
        return;
    // At most one widening waits in the queue; paints that happen before it runs only refresh the
    // set it will read.
    m_widenPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_widenPending = false;
            // Taken out of the member first, so that nothing done while widening can change the
            // set the loop runs over.
            const QSet<int> cut = std::exchange(m_cutCols, {});
            // A width the user dragged and a column closed to 0 stay as they are. The others reach
            // the width of their widest text and are not cut at the next paint, which ends the
            // cycle.
            for (int col : cut)
                if (col < m_columns.size() && !m_userSizedCols.contains(col) && m_columns[col].Width > 0)
                    SetColWidths(col, std::max(m_columns[col].Width, ContentWidth(col)));
        },
        Qt::QueuedConnection);
}

QImage TTreeGrid::renderToImage() {
    // Applies the style's font and palette, which a widget that was never shown may not have yet.
    ensurePolished();
    // At least 1 by 1, because an image without a size could not be painted on.
    QImage image(viewport()->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintArea(painter, image.rect());
    return image;
}

// ---- mouse and keys -----------------------------------------------------------------

void TTreeGrid::mousePressEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    setFocus(Qt::MouseFocusReason);
    int hit = GetHitTestInfoAt(pos.x(), pos.y());
    QPoint cell = MouseToCell(pos);
    // Remembered for the release, where a press and a release of the left button make an OnClick.
    m_leftPressed = event->button() == Qt::LeftButton;
    m_pressedTitle = -1;
    // A press on a title's edge starts sizing and is nothing else: no title click, no OnMouseDown
    // and, with m_leftPressed taken back, no OnClick.
    if (event->button() == Qt::LeftButton && SizingEdgeAt(pos) >= 0) {
        m_sizingCol = SizingEdgeAt(pos);
        m_sizingStartX = pos.x();
        m_sizingStartWidth = m_columns[m_sizingCol].Width;
        m_leftPressed = false;
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (hit & htTitle) {
            if (m_colMoving) {
                // Moved or clicked: the release tells.
                m_pressedTitle = cell.x();
                m_pressPos = pos;
            } else if (cell.x() >= 0 && OnTitleClick)
                OnTitleClick(cell.x());
        } else if (hit & htOnButton) {
            TTreeGridNode* node = GetNodeAtRow(cell.y());
            Expand(node, !node->NodeExpanded());
        } else if (cell.x() >= 0 && cell.y() >= m_fixedRows && m_multiSelect &&
                   (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
            TTreeGridNode* node = GetNodeAtRow(cell.y());
            if (event->modifiers() & Qt::ShiftModifier) {
                // Shift adds the rows from the current one to the clicked one and removes none:
                // with row 3 current, a click on 6 adds 3 to 6. Without a current row only the
                // clicked one is added.
                int from = m_row >= m_fixedRows ? m_row : cell.y();
                int lo = qMin(from, cell.y()), hi = qMax(from, cell.y());
                bool changed = false;
                for (int r = lo; r <= hi; ++r)
                    if (TTreeGridNode* n = GetNodeAtRow(r); n && !m_selected.contains(n)) {
                        m_selected.insert(n);
                        changed = true;
                    }
                if (changed)
                    selectionChanged();
            } else {
                SetNodeSelected(node, !m_selected.contains(node));
            }
            // After the range is taken, because this makes the clicked row the current one, from
            // which the next range starts.
            moveCurrent(cell.y(), cell.x());
        } else if (cell.x() >= 0 && cell.y() >= m_fixedRows) {
            if (m_multiSelect) {
                // A plain click makes the clicked row the only selected one.
                TTreeGridNode* node = GetNodeAtRow(cell.y());
                // Skipped when the row is already the only selected one, so that OnSelectionChange
                // reports real changes.
                if (m_selected.size() != 1 || !m_selected.contains(node)) {
                    m_selected.clear();
                    m_selected.insert(node);
                    selectionChanged();
                }
            }
            // Asked before the move. A first click thus only makes the cell current and a second
            // one opens its editor, unless the handler's EditOnClick wants it at once.
            bool wasCurrent = cell.y() == m_row && cell.x() == m_col;
            moveCurrent(cell.y(), cell.x());
            // OnSelectCell may have refused the move; then neither the cell's handler nor an
            // editor gets the click.
            if (m_row == cell.y() && m_col == cell.x()) {
                const TTreeGridColumn& column = m_columns[cell.x()];
                TTreeGridCell info = cellInfo(cell.x(), cell.y());
                bool consumed =
                    column.Handler && column.Handler->MouseDown(this, info, pos, event->button());
                if (!consumed && column.Handler &&
                    (wasCurrent || column.Handler->EditOnClick(info)) && EditCell(m_col, m_row)) {
                    // The press that opened the editor reaches it too (a check box toggles).
                    QPoint local = m_editor->mapFrom(viewport(), pos);
                    QWidget* target = m_editor->childAt(local);
                    if (!target)
                        target = m_editor;
                    QMouseEvent press(QEvent::MouseButtonPress, target->mapFrom(m_editor, local),
                                      event->globalPosition(), event->button(), event->buttons(),
                                      event->modifiers());
                    QApplication::sendEvent(target, &press);
                }
            }
        }
    }
    // For every button and after the grid's own work, so the handler already finds the new current
    // cell.
    if (OnMouseDown)
        OnMouseDown(event->button(), event->modifiers(), pos);
}

void TTreeGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_sizingCol >= 0) {
        // Measured from where the drag began: a width of 80 pressed at 100 and dragged to 60
        // becomes 40. The least is 4, which keeps an edge to take hold of again.
        SetColWidths(m_sizingCol, std::max(4, m_sizingStartWidth + pos.x() - m_sizingStartX));
        return;
    }
    if (m_colSizing) {
        if (SizingEdgeAt(pos) >= 0)
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
    }
    if (OnMouseMove)
        OnMouseMove(event->position().toPoint());
    QAbstractScrollArea::mouseMoveEvent(event);
}

void TTreeGrid::leaveEvent(QEvent* event) {
    if (OnMouseLeave)
        OnMouseLeave();
    QAbstractScrollArea::leaveEvent(event);
}

void TTreeGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_sizingCol >= 0 && event->button() == Qt::LeftButton) {
        // From now on the widening after a paint leaves this column alone.
        m_userSizedCols.insert(m_sizingCol);
        m_sizingCol = -1;
        return;
    }
    if (event->button() == Qt::LeftButton && m_pressedTitle >= 0) {
        const int from = m_pressedTitle;
        m_pressedTitle = -1;
        const int to = colAtX(pos.x());
        // A drag has to reach the system's distance and end on another title to move the column. A
        // release on the same title is a click, however far the mouse went in between.
        const bool dragged = (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance();
        if (dragged && to >= 0 && to != from)
            MoveColumn(from, to);
        else if (to == from && OnTitleClick)
            OnTitleClick(from);
    }
    if (OnMouseUp)
        OnMouseUp(event->button(), event->modifiers(), pos);
    // Only a press that did not start sizing, released inside the viewport, is a click.
    const bool click = m_leftPressed && event->button() == Qt::LeftButton && viewport()->rect().contains(pos);
    m_leftPressed = false;
    if (click && OnClick)
        OnClick();
}

void TTreeGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    int hit = GetHitTestInfoAt(pos.x(), pos.y());
    QPoint cell = MouseToCell(pos);
    // The expand button is left out because the press has already toggled it.
    if (event->button() == Qt::LeftButton && (hit & htOnItem) && !(hit & htOnButton) &&
        cell.x() >= 0) {
        // A handler's column opens its editor; opening or closing a branch by double click is thus
        // left to a structure column without a handler.
        if (m_columns[cell.x()].Handler)
            EditCell(cell.x(), cell.y());
        else if (cell.x() == m_structureCol && (hit & htOnLabel)) {
            TTreeGridNode* node = GetNodeAtRow(cell.y());
            if (node && node->NodeCount() > 0)
                Expand(node, !node->NodeExpanded());
        }
    }
    if (OnDblClick)
        OnDblClick(pos);
}

void TTreeGrid::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    if (OnKeyDown) {
        OnKeyDown(key, event->modifiers());
        // A key of 0 after the call means that the handler has dealt with it.
        if (key == 0)
            return;
    }
    ensureRows();
    int first = m_fixedRows;
    int last = m_fixedRows + int(m_rows.size()) - 1;
    if (m_rows.isEmpty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Without a current row this is the place just before the first one, so Down goes to the first
    // row.
    int row = m_row < first ? first - 1 : m_row;
    // One row less than is visible, so a row of the old page stays in sight: 10 visible rows move
    // by 9.
    int page = qMax(1, VisibleRowCount() - 1);
    TTreeGridNode* node = Selected();
    switch (key) {
        case Qt::Key_Down:
            moveCurrent(qMin(last, row + 1), m_col);
            break;
        case Qt::Key_Up:
            moveCurrent(qMax(first, row - 1), m_col);
            break;
        case Qt::Key_PageDown:
            moveCurrent(qMin(last, row + page), m_col);
            break;
        case Qt::Key_PageUp:
            moveCurrent(qMax(first, row - page), m_col);
            break;
        case Qt::Key_Home:
            // With row selection, or with Ctrl, Home goes to the first row; otherwise to the first
            // column of the same row. End works the same way.
            if (event->modifiers() & Qt::ControlModifier || m_rowSelect)
                moveCurrent(first, m_col);
            else
                moveCurrent(qMax(first, row), 0);
            break;
        case Qt::Key_End:
            if (event->modifiers() & Qt::ControlModifier || m_rowSelect)
                moveCurrent(last, m_col);
            else
                moveCurrent(qMax(first, row), int(m_columns.size()) - 1);
            break;
        case Qt::Key_Plus:
            Expand(node, true);
            break;
        case Qt::Key_Minus:
            Expand(node, false);
            break;
        case Qt::Key_Right:
            // With row selection the columns do not matter, so Right opens a branch, and Left
            // closes one or goes to the parent. The root is left out there because it has no row.
            if (m_rowSelect) {
                if (node && node->NodeCount() > 0 && !node->NodeExpanded())
                    Expand(node, true);
            } else if (m_col + 1 < m_columns.size())
                moveCurrent(qMax(first, row), m_col + 1);
            break;
        case Qt::Key_Left:
            if (m_rowSelect) {
                if (node && node->NodeCount() > 0 && node->NodeExpanded())
                    Expand(node, false);
                else if (node && node->NodeParent() && node->NodeParent() != m_root)
                    SetSelection(node->NodeParent());
            } else if (m_col > 0)
                moveCurrent(qMax(first, row), m_col - 1);
            break;
        case Qt::Key_F2:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_row >= first && m_col >= 0 && m_col < m_columns.size() &&
                m_columns[m_col].Handler)
                EditCell(m_col, m_row);
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            // Returns before the accept below, so that the base class decides what becomes of
            // other keys.
            return;
    }
    event->accept();
}

void TTreeGrid::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for an ordinary wheel step, and each step moves three rows. Smaller movements
    // come out as 0 and are passed on to the parent widget.
    int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->ignore();
        return;
    }
    SetTopRow(m_topRow - steps * 3);
    event->accept();
}

bool TTreeGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        // The base class goes first, so the scroll range and the editor are worked out from the
        // viewport's new size.
        bool handled = QAbstractScrollArea::viewportEvent(event);
        UpdateScrollRange();
        placeEditor();
        return handled;
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QPoint cell = MouseToCell(help->pos());
        QString tip;
        if (m_toolTips && cell.x() >= 0 && cell.y() >= m_fixedRows &&
            !m_columns[cell.x()].Handler) {
            // Only a text that the cell cuts short is shown in full.
            QString text = CellText(GetNodeAtRow(cell.y()), cell.x());
            QColor ignored;
            if (m_html)
                while (treeGridTakeColorTag(text, ignored)) {
                }
            QRect r = CellRect(cell.x(), cell.y());
            if (QFontMetrics(font()).horizontalAdvance(text) > r.width() - 2 * kTreeGridTextMargin)
                tip = text;
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        // Handled even without a tip, because the one still showing belongs to another cell and
        // has just been hidden.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// ---- editing ------------------------------------------------------------------------

bool TTreeGrid::EditCell(int col, int row) {
    // An editor comes from the column's handler, so a column without one cannot be edited.
    if (col < 0 || col >= m_columns.size() || !m_columns[col].Handler)
        return false;
    TTreeGridNode* node = GetNodeAtRow(row);
    if (!node)
        return false;
    // Asking again for the cell being edited keeps its editor and what was typed; for any other
    // cell the running edit is accepted first.
    if (m_editor) {
        if (m_editNode == node && m_editCol == col)
            return true;
        EndEdit(true);
    }
    if (row != m_row || col != m_col) {
        moveCurrent(row, col);
        // The move can be refused by OnSelectCell, and only the current cell is edited.
        if (row != m_row || col != m_col)
            return false;
    }
    TTreeGridCell cell = cellInfo(col, row);
    QWidget* editor = m_columns[col].Handler->CreateEditor(this, cell);
    if (!editor)
        return false;
    m_editor = editor;
    m_editNode = node;
    m_editCol = col;
    if (editor->parentWidget() != viewport())
        editor->setParent(viewport());
    editor->installEventFilter(this);
    // An editor made of several widgets gets its keys and focus changes in the children, so the
    // filter has to sit on them too.
    for (QWidget* child : editor->findChildren<QWidget*>())
        child->installEventFilter(this);
    placeEditor();
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    return true;
}

void TTreeGrid::placeEditor() {
    if (!m_editor)
        return;
    // The editor is tied to its node and not to a row number, so it follows when rows scroll or
    // shift. If the node has lost its row, the edit is discarded.
    int row = GetRow(m_editNode);
    if (row < 0) {
        EndEdit(false);
        return;
    }
    QRect r = CellRect(m_editCol, row);
    if (m_editCol == m_structureCol)
        r.setLeft(r.left() + structureTextLeft(NodeLevel(m_editNode)));
    // Leaves the grid lines at the right and bottom of the cell uncovered.
    r.adjust(0, 0, m_vertLines ? -1 : 0, m_horzLines ? -1 : 0);
    m_editor->setGeometry(r);
}

void TTreeGrid::EndEdit(bool accept) {
    if (!m_editor || m_ending)
        return;
    // Keeps the work below from coming back here: the handler may call NodesChanged, and hiding
    // the editor sends focus events through the filter.
    m_ending = true;
    // Held as a guarded pointer, since the handler may delete the editor in EditorDone; the tests
    // below then find it null.
    QPointer<QWidget> editor = m_editor;
    m_editor = nullptr;
    int row = GetRow(m_editNode);
    TTreeGridCell cell = cellInfo(m_editCol, row);
    // The row may be gone by now, and cellInfo gives no node then; the handler still has to learn
    // which node was edited.
    cell.node = m_editNode;
    if (m_editCol >= 0 && m_editCol < m_columns.size() && m_columns[m_editCol].Handler) {
        // Keep the handler alive although the callback may replace the columns.
        std::shared_ptr<TTreeGridCellHandler> handler = m_columns[m_editCol].Handler;
        handler->EditorDone(this, editor, cell, accept);
    }
    // Asked before the editor is hidden, because hiding moves the focus away and the grid could
    // not tell whether to take it back.
    bool hadFocus = editor && editor->isAncestorOf(QApplication::focusWidget());
    if (editor) {
        editor->hide();
        // Not deleted at once: this can run inside an event of the editor itself, by way of the
        // event filter.
        editor->deleteLater();
    }
    m_editNode = nullptr;
    m_editCol = -1;
    m_ending = false;
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

bool TTreeGrid::eventFilter(QObject* watched, QEvent* event) {
    if (m_editor && !m_ending) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            int k = key->key();
            // Escape discards the edit, Return, Enter and Tab accept it, unless the handler claims
            // the key for its editor, as a multi-line text needs for Return.
            if (k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter ||
                k == Qt::Key_Tab) {
                auto handler = m_columns.value(m_editCol).Handler;
                if (!handler || !handler->EditorWantsKey(m_editor, k)) {
                    EndEdit(k != Qt::Key_Escape);
                    // The key is used up; otherwise it would still reach the editor that has just
                    // been closed.
                    return true;
                }
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the editor for another widget ends editing; focus moving inside the
            // editor, or to a pop-up list of it, does not.
            QWidget* next = QApplication::focusWidget();
            bool inside = next && (next == m_editor || m_editor->isAncestorOf(next));
            if (next && !inside && next->window() == window() && watched->isWidgetType())
                QMetaObject::invokeMethod(
                    this,
                    [this, guard = QPointer<QWidget>(m_editor)] {
                        // Looked at again when the queue gets here: the focus may have come back
                        // by then, or another editor may have taken the place of the one that lost
                        // it, and neither should be closed.
                        QWidget* now = QApplication::focusWidget();
                        if (m_editor && m_editor == guard &&
                            !(now && (now == m_editor || m_editor->isAncestorOf(now))))
                            EndEdit(true);
                    },
                    Qt::QueuedConnection);
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

}  // namespace rt
