#include "rtTreeGrid.h"

#include "PaintedRegion.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A plain node model: texts per column, state, expanded and hidden flags.
class Node : public rt::TTreeGridNode {
public:
    explicit Node(QStringList texts = {}, Node* parent = nullptr)
        : texts(std::move(texts)), parent(parent) {}
    Node* add(QStringList t) {
        children.push_back(std::make_unique<Node>(std::move(t), this));
        return children.back().get();
    }
    rt::TTreeGridNode* NodeParent() const override { return parent; }
    int NodeCount() const override { return int(children.size()); }
    rt::TTreeGridNode* NodeChild(int i) const override { return children[size_t(i)].get(); }
    QString NodeText(int col) const override { return texts.value(col); }
    void SetNodeText(int col, const QString& text) override {
        while (texts.size() <= col)
            texts.append(QString());
        texts[col] = text;
    }
    int NodeStateIndex() const override { return state; }
    void SetNodeStateIndex(int s) override { state = s; }
    bool NodeExpanded() const override { return expanded; }
    void SetNodeExpanded(bool e) override { expanded = e; }
    bool NodeHidden() const override { return hidden; }

    QStringList texts;
    Node* parent;
    std::vector<std::unique_ptr<Node>> children;
    int state = 0;
    bool expanded = true;
    bool hidden = false;
};

struct TreeGridFixture : ::testing::Test {
    void SetUp() override {
        a = root.add({"A", "a1"});
        a1 = a->add({"A.1", "x"});
        a2 = a->add({"A.2", "y"});
        b = root.add({"B", "b1"});
        b1 = b->add({"B.1", "z"});
        b->expanded = false;
        grid.resize(300, 200);
        grid.SetColCount(2);
        grid.SetColWidths(0, 120);
        grid.SetColWidths(1, 80);
        grid.SetDefaultRowHeight(20);
        grid.SetTitleRowHeight(20);
        grid.SetRootNode(&root);
        grid.show();
    }
    QRgb pixel(const QImage& image, QPoint p) { return image.pixel(p) & 0xFFFFFF; }

    Node root;
    Node *a, *a1, *a2, *b, *b1;
    QWidget window;  // before the grid, so that the grid goes first
    rt::TTreeGrid grid;
};

TEST_F(TreeGridFixture, RowsFollowExpandedAndHiddenNodes) {
    // Title row, then A, A.1, A.2, B (collapsed).
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.GetNodeAtRow(0), nullptr);
    EXPECT_EQ(grid.GetNodeAtRow(2), a1);
    EXPECT_EQ(grid.GetRow(b1), -1);
    EXPECT_EQ(grid.NodeLevel(a1), 1);
    a2->hidden = true;
    grid.NodesChanged();
    EXPECT_EQ(grid.GetRow(b), 3);
    // Making a node visible expands its ancestors.
    grid.MakeVisible(b1);
    EXPECT_TRUE(b->expanded);
    EXPECT_EQ(grid.GetRow(b1), 4);
    grid.SetFixedRows(0);
    EXPECT_EQ(grid.GetNodeAtRow(0), a);
}

TEST_F(TreeGridFixture, HitTestKnowsButtonStateImageLabelCellAndTitle) {
    grid.SetShowLogic(true);
    a->state = 2;
    QRect aCell = grid.CellRect(0, 1);
    // With the root shown, a top-level node's box lies in the first indent step.
    int midY = aCell.center().y();
    int hitBox = grid.GetHitTestInfoAt(grid.Indent() / 2, midY);
    EXPECT_TRUE(hitBox & rt::htOnButton);
    EXPECT_TRUE(hitBox & rt::htOnItem);
    int stateX = grid.Indent() + 2 + grid.GetCheckSize() / 2;
    EXPECT_TRUE(grid.GetHitTestInfoAt(stateX, midY) & rt::htOnStateIcon);
    int labelX = grid.Indent() + grid.GetCheckSize() + 10;
    EXPECT_TRUE(grid.GetHitTestInfoAt(labelX, midY) & rt::htOnLabel);
    EXPECT_TRUE(grid.GetHitTestInfoAt(130, midY) & rt::htOnCell);
    EXPECT_EQ(grid.GetHitTestInfoAt(10, 5), int(rt::htTitle));
    EXPECT_TRUE(grid.GetHitTestInfoAt(10, 190) & rt::htBelow);
    EXPECT_EQ(grid.GetNodeAt(130, midY), a);
    // No state image: the place is indent, not a state icon.
    EXPECT_FALSE(grid.GetHitTestInfoAt(stateX, grid.CellRect(0, 2).center().y()) &
                 rt::htOnStateIcon);
}

TEST_F(TreeGridFixture, ClickOnExpandBoxTogglesAndSelectionFollows) {
    grid.show();
    int bRow = grid.GetRow(b);
    QPoint box(grid.Indent() / 2, grid.CellRect(0, bRow).center().y());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, box);
    EXPECT_TRUE(b->expanded);
    EXPECT_EQ(grid.RowCount(), 6);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(1, 2).center());
    EXPECT_EQ(grid.Selected(), a1);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Selected(), a2);
    // Collapsing A hands the selection to A.
    grid.Expand(a, false);
    EXPECT_EQ(grid.Selected(), a);
    grid.OnSelectCell = [&](int, int row, bool& can) { can = grid.GetNodeAtRow(row) != b; };
    grid.SetRow(grid.GetRow(b));
    EXPECT_EQ(grid.Selected(), a);
}

TEST_F(TreeGridFixture, ChangeStateReportsWhetherItChanged) {
    EXPECT_TRUE(grid.ChangeState(a, 1));
    EXPECT_FALSE(grid.ChangeState(a, 1));
    EXPECT_EQ(a->state, 1);
}

TEST_F(TreeGridFixture, PaintsSelectionColumnColoursAndColourTags) {
    grid.SetSelectionColors(rt::clNavy, rt::clWhite);
    grid.Column(1).Color = rt::clYellow;
    grid.ColumnsChanged();
    grid.SetHTMLDrawing(true);
    a2->texts[1] = "<Color=$000000FF>WWWW";
    grid.SetRow(grid.GetRow(a1));
    QImage image = grid.renderToImage();
    // The current row has the selection colour, whatever the column's colour.
    EXPECT_EQ(pixel(image, QPoint(118, grid.CellRect(0, 2).top() + 2)), 0x000080u);
    EXPECT_EQ(pixel(image, QPoint(198, grid.CellRect(1, 2).top() + 2)), 0x000080u);
    // Another row shows the column's colour.
    EXPECT_EQ(pixel(image, QPoint(198, grid.CellRect(1, 1).top() + 2)), 0xFFFF00u);
    // The tag sets a red text and is not shown itself.
    QRect tagged = grid.CellRect(1, 3);
    auto textColours = [&](const QImage& shot, bool& red, bool& white) {
        red = white = false;
        for (int x = tagged.left(); x < tagged.left() + 40; ++x)
            for (int y = tagged.top(); y < tagged.bottom(); ++y) {
                QColor c = shot.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                    red = true;
                if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                    white = true;
            }
    };
    bool red = false, white = false;
    textColours(image, red, white);
    EXPECT_TRUE(red);
    // A colour as the settings write it, a decimal number, names the same red.
    a2->texts[1] = "<Color=255>WWWW";
    grid.TextsChanged();
    textColours(grid.renderToImage(), red, white);
    EXPECT_TRUE(red);
    // Selected, the tagged row reads in the selection's text colour on its background.
    grid.SetRow(grid.GetRow(a2));
    textColours(grid.renderToImage(), red, white);
    EXPECT_FALSE(red);
    EXPECT_TRUE(white);
}

// A fitted structure column takes the widest shown caption, so the caption scrolls sideways
// rather than being cut, and otherwise fills the room the other columns leave; a text
// changed in place refits it.
TEST_F(TreeGridFixture, AFittedStructureColumnTakesItsWidestCaption) {
    QScrollBar* h = grid.horizontalScrollBar();
    const int room = grid.viewport()->width() - grid.GetColWidths(1);
    const QString longText = QStringLiteral("HHI(HANG SENG CHINA ENTERPRISES INDEX FUTURES)");
    a1->texts[0] = longText;
    grid.NodesChanged();
    EXPECT_EQ(grid.GetColWidths(0), 120);  // not fitted: the column keeps its width
    grid.SetFitStructureCol(true);
    const int need = grid.fontMetrics().horizontalAdvance(longText) + 2 * grid.Indent();
    EXPECT_GE(grid.GetColWidths(0), need);
    EXPECT_EQ(h->maximum(), grid.GetColWidths(0) + grid.GetColWidths(1) - grid.viewport()->width());
    EXPECT_GT(h->maximum(), 0);
    a1->texts[0] = "A.1";
    grid.TextsChanged();
    EXPECT_EQ(grid.GetColWidths(0), room);
    EXPECT_EQ(h->maximum(), 0);
    // A caption that comes with an expansion widens it again.
    b1->texts[0] = longText;
    grid.Expand(b, true);
    EXPECT_GE(grid.GetColWidths(0), need);
}

TEST_F(TreeGridFixture, StateImagesDrawDifferently) {
    grid.SetShowLogic(true);
    grid.SetShowButtons(false);
    a->state = 1;
    a1->state = 2;
    a2->state = 4;
    b->state = 5;
    QImage image = grid.renderToImage();
    auto box = [&](int row) {
        QRect cell = grid.CellRect(0, row);
        int level = grid.NodeLevel(grid.GetNodeAtRow(row));
        int x = (level + 1) * grid.Indent() + 2;
        return image.copy(x, cell.top() + (cell.height() - 13) / 2, 13, 13);
    };
    EXPECT_NE(box(1), box(2));  // unchecked, checked
    EXPECT_NE(box(3), box(4));  // radio on, off
    // No state leaves the place blank.
    a->state = 0;
    QImage blank = grid.renderToImage();
    QRect cell = grid.CellRect(0, 1);
    QImage none = blank.copy(grid.Indent() + 2, cell.top() + 3, 13, 13);
    EXPECT_EQ(none.pixel(6, 6) & 0xFFFFFF, rt::toQColor(rt::clWindow).rgb() & 0xFFFFFF);
}

TEST_F(TreeGridFixture, FittedRowsGrowWithWrappedText) {
    grid.SetFitToHeight(true);
    a1->texts[0] = "a long text that needs several lines in a narrow column";
    grid.NodesChanged();
    EXPECT_GT(grid.GetRowHeights(2), 2 * 20);
    EXPECT_EQ(grid.GetRowHeights(1), 20);
}

TEST_F(TreeGridFixture, ScrollsRowsAndMakesTheCurrentRowVisible) {
    for (int i = 0; i < 40; ++i)
        root.add({QString::number(i)});
    grid.NodesChanged();
    grid.show();
    int visible = grid.VisibleRowCount();
    ASSERT_GT(visible, 2);
    grid.SetRow(grid.RowCount() - 1);
    EXPECT_GE(grid.TopRow() + visible, grid.RowCount() - 1);
    QRect last = grid.CellRect(0, grid.RowCount() - 1);
    EXPECT_LE(last.bottom(), grid.viewport()->height());
    grid.SetRow(1);
    EXPECT_EQ(grid.TopRow(), 0);
}

// A column painter that fills red and an editor that is a line edit.
class RedEditColumn : public rt::TTreeGridCellHandler {
public:
    bool PaintCell(QPainter& painter, const rt::TTreeGridCell& cell) override {
        painter.fillRect(cell.rect, Qt::red);
        ++painted;
        return true;
    }
    QWidget* CreateEditor(rt::TTreeGrid* grid, const rt::TTreeGridCell& cell) override {
        auto* edit = new QLineEdit(grid->viewport());
        edit->setText(cell.text);
        return edit;
    }
    void EditorDone(rt::TTreeGrid*, QWidget* editor, const rt::TTreeGridCell& cell,
                    bool accept) override {
        ++done;
        if (accept)
            cell.node->SetNodeText(cell.col, static_cast<QLineEdit*>(editor)->text());
    }
    int painted = 0;
    int done = 0;
};

TEST_F(TreeGridFixture, ColumnPainterAndEditorHooks) {
    auto handler = std::make_shared<RedEditColumn>();
    grid.Column(1).Handler = handler;
    grid.ColumnsChanged();
    QImage image = grid.renderToImage();
    EXPECT_EQ(pixel(image, grid.CellRect(1, 1).center()), 0xFF0000u);
    EXPECT_GT(handler->painted, 0);

    auto* other = new QLineEdit(&window);
    grid.setParent(&window);
    other->move(0, 210);
    window.resize(300, 240);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    grid.SetCol(1);
    grid.SetRow(1);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_TRUE(grid.Editing());
    auto* edit = static_cast<QLineEdit*>(grid.InplaceEditor());
    EXPECT_EQ(edit->geometry(), grid.CellRect(1, 1).adjusted(0, 0, -1, -1));
    edit->selectAll();
    QTest::keyClicks(edit, "new");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(grid.Editing());
    EXPECT_EQ(a->texts[1], "new");

    // Esc drops the typing.
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_TRUE(grid.Editing());
    edit = static_cast<QLineEdit*>(grid.InplaceEditor());
    QTest::keyClicks(edit, "zzz");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(a->texts[1], "new");

    // Focus moving to another widget ends editing, accepting.
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_TRUE(grid.Editing());
    edit = static_cast<QLineEdit*>(grid.InplaceEditor());
    edit->setText("kept");
    other->setFocus();
    EXPECT_TRUE(kx2test::waitUntil([&] { return !grid.Editing(); }));
    EXPECT_EQ(a->texts[1], "kept");
    EXPECT_EQ(handler->done, 3);
}

}  // namespace

TEST_F(TreeGridFixture, UpdateCountHoldsTheRebuildUntilTheLastEnd) {
    grid.BeginUpdate();
    grid.BeginUpdate();
    EXPECT_EQ(grid.UpdateCount(), 2);
    a->add({"A.3", "w"});
    grid.NodesChanged();
    grid.EndUpdate();
    EXPECT_EQ(grid.UpdateCount(), 1);
    grid.EndUpdate();
    EXPECT_EQ(grid.UpdateCount(), 0);
    EXPECT_EQ(grid.RowCount(), 6);
    // An unbalanced end does not underflow.
    grid.EndUpdate();
    EXPECT_EQ(grid.UpdateCount(), 0);
}

// An owner that changed only some rows' texts has only those rows repainted; anything that
// moved or added rows meanwhile repaints the whole grid, as a plain EndUpdate does.
TEST_F(TreeGridFixture, AnUpdateOfSomeRowsTextsRepaintsOnlyThoseRows) {
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        std::vector<Node*> given;
        std::vector<Node*> repainted;  // of a, a1, a2, b
    };
    const std::vector<Case> cases = {
        {"the rows given", {}, {a1, b}, {a1, b}},
        {"none given", {}, {}, {}},
        {"a node without a row", {}, {b1}, {}},
        {"a node added", [&] { b->add({"B.2", "q"}); grid.NodesChanged(); }, {a1}, {a, a1, a2, b}},
        {"rows moved in place",
         [&] {
             std::reverse(a->children.begin(), a->children.end());
             grid.ChildrenReordered(a);
         },
         {a1},
         {a, a1, a2, b}},
        // A text wider than its column widens it, and the columns to its right move.
        {"a column widened",
         [&] {
             a1->texts[0] = "A.1 a longer name";
             grid.WidenColsToTextsOf({a1});
         },
         {a1},
         {a, a1, a2, b}},
    };
    for (const Case& c : cases) {
        const auto painted = kx2test::paintedBy(grid.viewport(), [&] {
            grid.BeginUpdate();
            if (c.meanwhile)
                c.meanwhile();
            grid.EndUpdateRepainting({c.given.begin(), c.given.end()});
        });
        ASSERT_TRUE(painted) << c.name;
        for (Node* n : {a, a1, a2, b}) {
            const QPoint centre = grid.CellRect(1, grid.GetRow(n)).center();
            const bool due = std::find(c.repainted.begin(), c.repainted.end(), n) != c.repainted.end();
            EXPECT_EQ(painted->contains(centre), due) << c.name << " " << n->texts.value(0).toStdString();
        }
    }
}

// A column its owner keeps at its width (here one whose lines wrap in it) is neither widened
// nor laid out again by a text longer than it on one line: the update repaints its own row.
TEST_F(TreeGridFixture, AKeptColumnLeavesAnUpdateToItsOwnRows) {
    grid.SetWordWrap(true);
    ASSERT_TRUE(kx2test::paintedBy(grid.viewport(), [] {}));
    const auto painted = kx2test::paintedBy(grid.viewport(), [&] {
        grid.BeginUpdate();
        a2->texts[0] = "A.2 a name far longer than the column on one line";
        grid.WidenColsToTextsOf({a2}, {0});
        grid.EndUpdateRepainting({a2});
    });
    ASSERT_TRUE(painted);
    EXPECT_EQ(grid.GetColWidths(0), 120);
    for (Node* n : {a, a1, a2, b})
        EXPECT_EQ(painted->contains(grid.CellRect(1, grid.GetRow(n)).center()), n == a2)
            << n->texts.value(0).toStdString();
}

TEST_F(TreeGridFixture, RowLookupFollowsRebuildsWithoutAScan) {
    // Many rows: the lookup is a table, and it follows hides and inserts.
    for (int i = 0; i < 2000; ++i)
        root.add({QString::number(i)});
    grid.NodesChanged();
    Node* last = root.children.back().get();
    EXPECT_EQ(grid.GetNodeAtRow(grid.GetRow(last)), last);
    a->hidden = true;
    grid.NodesChanged();
    EXPECT_EQ(grid.GetRow(a1), -1);
    EXPECT_EQ(grid.GetRow(b), 1);
    EXPECT_EQ(grid.GetNodeAtRow(grid.GetRow(last)), last);
    // A sort reorders the same nodes: the rows asked before it are not the rows after.
    std::reverse(root.children.begin(), root.children.end());
    grid.NodesChanged();
    EXPECT_EQ(grid.GetRow(last), 1);
    EXPECT_EQ(grid.GetRow(b), 2001);
    EXPECT_EQ(grid.GetNodeAtRow(grid.GetRow(b)), b);
}

TEST_F(TreeGridFixture, MultipleSelectionByCtrlAndShiftClickWithChangeEvent) {
    grid.SetMultiSelect(true);
    int changes = 0;
    grid.OnSelectionChange = [&] { ++changes; };
    auto click = [&](rt::TTreeGridNode* n, Qt::KeyboardModifiers mods) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods,
                          grid.CellRect(1, grid.GetRow(n)).center());
    };
    click(a, {});
    EXPECT_EQ(grid.SelectedNodes(), QList<rt::TTreeGridNode*>({a}));
    click(a2, Qt::ShiftModifier);
    EXPECT_EQ(grid.SelectedNodes(), QList<rt::TTreeGridNode*>({a, a1, a2}));
    click(a1, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectedNodes(), QList<rt::TTreeGridNode*>({a, a2}));
    EXPECT_EQ(changes, 3);
    // Selected rows paint in the selection colour although only one is current.
    grid.SetSelectionColors(clRed, clWhite);
    QImage image = grid.renderToImage();
    EXPECT_EQ(pixel(image, QPoint(150, grid.CellRect(1, grid.GetRow(a)).center().y() - 6)),
              0xFF0000u);
    EXPECT_NE(pixel(image, QPoint(150, grid.CellRect(1, grid.GetRow(b)).center().y() - 6)),
              0xFF0000u);
    // A node that stops being shown leaves the selection, announced once.
    a2->hidden = true;
    grid.NodesChanged();
    EXPECT_EQ(grid.SelectedNodes(), QList<rt::TTreeGridNode*>({a}));
    EXPECT_TRUE(kx2test::waitUntil([&] { return changes == 4; }));
    click(b, {});
    EXPECT_EQ(grid.SelectedNodes(), QList<rt::TTreeGridNode*>({b}));
    grid.ClearSelection();
    EXPECT_EQ(grid.SelectedCount(), 0);
}

namespace {

// Columns moved by dragging a title or exchanged by the owner keep showing their field of
// the nodes; a title released where it was pressed is a click; any left click is told.
TEST_F(TreeGridFixture, MovedColumnsKeepTheirFieldsAndTitlesClickOnRelease) {
    grid.SetColCount(3);
    grid.SetColWidths(2, 60);
    a->texts = {"A", "a1", "a2"};
    grid.SetColMoving(true);
    QList<int> clicked;
    QList<QPair<int, int>> moved;
    int clicks = 0;
    grid.OnTitleClick = [&](int col) { clicked << col; };
    grid.OnColumnMoved = [&](int from, int to) { moved << qMakePair(from, to); };
    grid.OnClick = [&] { ++clicks; };
    QWidget* port = grid.viewport();
    const auto title = [&](int col) { return grid.CellRect(col, 0).center(); };

    // Pressed and released on the same title: a click, no move.
    QTest::mouseClick(port, Qt::LeftButton, {}, title(1));
    EXPECT_EQ(clicked, QList<int>({1}));
    EXPECT_TRUE(moved.isEmpty());
    // Dragged from the third title onto the first: the column goes first with its texts,
    // its width and its caption's field; the tree column moves one place right.
    QTest::mousePress(port, Qt::LeftButton, {}, title(2));
    QTest::mouseRelease(port, Qt::LeftButton, {}, title(0));
    EXPECT_EQ(moved, (QList<QPair<int, int>>{{2, 0}}));
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_EQ(grid.GetColWidths(0), 60);
    EXPECT_EQ(grid.StructureCol(), 1);
    EXPECT_EQ(grid.CellText(a, 0), "a2");
    EXPECT_EQ(grid.CellText(a, 1), "A");
    EXPECT_EQ(grid.CellText(a, 2), "a1");
    EXPECT_EQ(clicks, 2);

    // Exchanged by the owner: no move event, fields swap with the columns.
    grid.ExchangeColumns(0, 2);
    EXPECT_EQ(moved.size(), 1);
    EXPECT_EQ(grid.CellText(a, 0), "a1");
    EXPECT_EQ(grid.CellText(a, 2), "a2");
    EXPECT_EQ(grid.FieldOf(1), 0);
    grid.ExchangeColumns(1, 5);  // outside the columns: nothing
    EXPECT_EQ(grid.StructureCol(), 1);

    // Without column moving a title press is the click at once.
    grid.SetColMoving(false);
    QTest::mousePress(port, Qt::LeftButton, {}, title(2));
    EXPECT_EQ(clicked.size(), 2);
    QTest::mouseRelease(port, Qt::LeftButton, {}, title(2));
}

}  // namespace

namespace {

// The rows of a grid as (level, first text) lines, and where the grid finds each node.
QStringList rowsOf(rt::TTreeGrid& g) {
    QStringList rows;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r) {
        rt::TTreeGridNode* n = g.GetNodeAtRow(r);
        rows << QString("%1 %2 %3 %4").arg(g.NodeLevel(n)).arg(n->NodeText(0)).arg(g.GetRow(n)).arg(g.GetRowHeights(r));
    }
    return rows;
}

// The rows a fresh grid of the fixture's settings makes of the nodes under root.
QStringList freshRowsOf(Node& root, QSize size) {
    rt::TTreeGrid fresh;
    fresh.resize(size);
    fresh.SetColCount(2);
    fresh.SetColWidths(0, 120);
    fresh.SetDefaultRowHeight(20);
    fresh.SetTitleRowHeight(20);
    fresh.SetFitToHeight(true);
    fresh.SetRootNode(&root);
    return rowsOf(fresh);
}

// Siblings put in another order move their rows in place; the rows are the ones a fresh
// grid on the same nodes makes, whichever parent was reordered and whatever it hid.
TEST_F(TreeGridFixture, ReorderedChildrenMoveTheirRowsAsARebuildWould) {
    Node* c = root.add({"C", "c1"});
    c->add({"C.1", "w"});
    c->add({"C.2", "v"})->hidden = true;
    c->add({"C.3", "u"});
    grid.SetFitToHeight(true);
    a1->texts[0] = "A.1 with a text long enough to wrap onto a second line of the column";
    grid.NodesChanged();
    const auto reverse = [](Node* n) { std::reverse(n->children.begin(), n->children.end()); };
    const struct {
        const char* what;
        std::function<Node*()> change;
    } cases[] = {
        {"top rows", [&] { reverse(&root); return &root; }},
        {"rows under an open row", [&] { reverse(a); return a; }},
        {"rows with a hidden one", [&] { reverse(c); return c; }},
        {"rows under a closed row", [&] { reverse(b); return b; }},
        {"a node added after all", [&] { a->add({"A.3", "t"}); return a; }},
    };
    for (const auto& k : cases) {
        grid.BeginUpdate();
        grid.ChildrenReordered(k.change());
        grid.EndUpdate();
        EXPECT_EQ(rowsOf(grid).join(" / ").toStdString(), freshRowsOf(root, grid.size()).join(" / ").toStdString())
            << k.what;
    }
    EXPECT_GT(grid.GetRowHeights(grid.GetRow(a1)), 20);
}

// A sort that hands over its permutation moves the rows by it; the rows are the ones a
// fresh grid makes, and children the rows do not know (added, or stale rows) rebuild them.
TEST_F(TreeGridFixture, PermutedChildrenMoveTheirRowsAsARebuildWould) {
    Node* c = root.add({"C", "c1"});
    c->add({"C.1", "w"});
    c->add({"C.2", "v"})->hidden = true;
    c->add({"C.3", "u"});
    root.add({"D", "d1"})->hidden = true;
    grid.SetFitToHeight(true);
    a1->texts[0] = "A.1 with a text long enough to wrap onto a second line of the column";
    grid.NodesChanged();
    // Puts the children of n in the order given (new position i takes old child order[i])
    // and returns them as they stood.
    const auto permute = [](Node* n, std::vector<int> order, std::vector<int>& given) {
        std::vector<rt::TTreeGridNode*> before;
        std::vector<std::unique_ptr<Node>> moved;
        for (auto& child : n->children)
            before.push_back(child.get());
        for (int j : order)
            moved.push_back(std::move(n->children[size_t(j)]));
        n->children.swap(moved);
        given = std::move(order);
        return before;
    };
    std::vector<int> order;
    const struct {
        const char* what;
        std::function<std::pair<Node*, std::vector<rt::TTreeGridNode*>>()> change;
    } cases[] = {
        {"top rows, a hidden one among them", [&] { return std::make_pair(&root, permute(&root, {3, 2, 0, 1}, order)); }},
        {"top rows again", [&] { return std::make_pair(&root, permute(&root, {1, 3, 0, 2}, order)); }},
        {"rows under an open row", [&] { return std::make_pair(a, permute(a, {1, 0}, order)); }},
        {"rows with a hidden one", [&] { return std::make_pair(c, permute(c, {2, 0, 1}, order)); }},
        {"rows under a closed row", [&] { b->add({"B.2", "s"}); return std::make_pair(b, permute(b, {1, 0}, order)); }},
        {"a node added before the sort", [&] {
             a->add({"A.3", "t"});
             auto before = permute(a, {2, 0, 1}, order);
             return std::make_pair(a, before);
         }},
        {"rows that are not the children", [&] {
             auto before = permute(&root, {0, 1, 2, 3}, order);
             std::swap(before[0], before[1]);
             return std::make_pair(&root, before);
         }},
    };
    for (const auto& k : cases) {
        grid.BeginUpdate();
        const auto [parent, before] = k.change();
        grid.ChildrenPermuted(parent, before, order);
        grid.EndUpdate();
        EXPECT_EQ(rowsOf(grid).join(" / ").toStdString(), freshRowsOf(root, grid.size()).join(" / ").toStdString())
            << k.what;
    }
}

}  // namespace

// With the 3-D look off the grid is flat: a frame of one pixel in the vertical line colour
// and titles without their raised edges, parted by the grid's own lines.
TEST_F(TreeGridFixture, WithoutTheThreeDLookTheFrameAndTitlesAreFlat) {
    grid.SetFixedRows(1);
    grid.SetFixedColor(rt::clBlack);
    grid.SetLineColors(rt::clGreen, rt::clRed);
    const QRect title = grid.CellRect(0, 0);
    // Raised: the title's top edge is the highlight, not the title colour.
    QImage raised = grid.renderToImage();
    EXPECT_NE(pixel(raised, QPoint(title.center().x(), title.top())), 0x000000u);

    grid.SetCtl3D(false);
    EXPECT_FALSE(grid.Ctl3D());
    QImage flat = grid.renderToImage();
    EXPECT_EQ(pixel(flat, QPoint(title.center().x(), title.top())), 0x000000u);
    EXPECT_EQ(pixel(flat, QPoint(title.left(), title.center().y())), 0x000000u);
    EXPECT_EQ(pixel(flat, QPoint(title.right(), title.center().y())), 0xFF0000u);
    EXPECT_EQ(pixel(flat, QPoint(title.center().x(), title.bottom())), 0x008000u);
    const QImage whole = grid.grab().toImage();
    EXPECT_EQ(grid.frameWidth(), 1);
    EXPECT_EQ(pixel(whole, QPoint(0, whole.height() / 2)), 0xFF0000u);
    // The frame follows a later change of the line colours.
    grid.SetLineColors(rt::clGreen, rt::clBlue);
    EXPECT_EQ(pixel(grid.grab().toImage(), QPoint(0, whole.height() / 2)), 0x0000FFu);

    grid.SetCtl3D(true);
    EXPECT_NE(pixel(grid.renderToImage(), QPoint(title.center().x(), title.top())), 0x000000u);
}

// With sizing on, the right edge of a title drags its column wider or narrower; the drag is
// neither a title click nor a column move. With sizing off the same press is a click.
TEST_F(TreeGridFixture, ATitlesRightEdgeSizesItsColumn) {
    grid.SetFixedRows(1);
    grid.SetColMoving(true);
    int clicked = -1, moved = 0;
    grid.OnTitleClick = [&](int col) { clicked = col; };
    grid.OnColumnMoved = [&](int, int) { ++moved; };
    const QPoint edge(119, 10);
    EXPECT_EQ(grid.SizingEdgeAt(edge), -1);
    grid.SetColSizing(true);
    EXPECT_EQ(grid.SizingEdgeAt(edge), 0);
    EXPECT_EQ(grid.SizingEdgeAt(QPoint(60, 10)), -1);
    EXPECT_EQ(grid.SizingEdgeAt(QPoint(119, 30)), -1);  // below the titles

    QWidget* vp = grid.viewport();
    QTest::mouseMove(vp, edge);
    EXPECT_EQ(vp->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, edge);
    QTest::mouseMove(vp, QPoint(150, 10));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
    EXPECT_EQ(grid.GetColWidths(0), 151);
    EXPECT_EQ(grid.GetColWidths(1), 80);
    EXPECT_EQ(clicked, -1);
    EXPECT_EQ(moved, 0);
    // Narrower, but never gone.
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
    QTest::mouseMove(vp, QPoint(0, 10));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(0, 10));
    EXPECT_EQ(grid.GetColWidths(0), 4);

    grid.SetColSizing(false);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(3, 10));
    EXPECT_EQ(clicked, 0);
}

// An owner that knows which rows changed height names them: those rows take their new
// heights and push the rows below, inside a held update too; the others keep theirs until
// the rows are made again. A node without a row (beneath a collapsed one) is passed over.
TEST_F(TreeGridFixture, NamedNodesTakeTheirNewHeights) {
    QHash<const rt::TTreeGridNode*, int> own{{a1, 50}};
    grid.OnGetNodeHeight = [&](rt::TTreeGridNode* n) { return own.value(n); };
    grid.RowHeightsChanged();
    own = {{a1, 30}, {a2, 40}, {b1, 70}};
    grid.BeginUpdate();
    grid.NodeHeightsChanged({a2, b1});
    grid.EndUpdate();
    const auto height = [&](Node* n) { return grid.GetRowHeights(grid.GetRow(n)); };
    EXPECT_EQ(height(a2), 40);
    EXPECT_EQ(height(a1), 50);
    EXPECT_EQ(grid.CellRect(0, grid.GetRow(b)).top(), grid.CellRect(0, grid.GetRow(a2)).top() + 40);

    b->expanded = true;
    grid.NodesChanged();
    EXPECT_EQ(height(a1), 30);
    EXPECT_EQ(height(b1), 70);
}

// The events a busy owner leans on: a row's own height, a cell's own colour, a sort by the
// owner's comparer that moves rows in place, the close of an update held open, collapse.
TEST_F(TreeGridFixture, OwnerHeightsCellColoursSortAndHeldUpdate) {
    grid.OnGetNodeHeight = [&](rt::TTreeGridNode* n) { return n == a1 ? 50 : 0; };
    grid.RowHeightsChanged();
    EXPECT_EQ(grid.GetRowHeights(grid.GetRow(a1)), 50);
    EXPECT_EQ(grid.GetRowHeights(grid.GetRow(a2)), 20);

    grid.OnGetCellColor = [&](rt::TTreeGridNode* n, int col, rt::TColor& back, rt::TColor&) {
        if (n == b && col == 1)
            back = rt::clRed;
    };
    QImage image = grid.renderToImage();
    const QRect cell = grid.CellRect(1, grid.GetRow(b));
    EXPECT_EQ(pixel(image, cell.center()), 0xFF0000u);
    EXPECT_NE(pixel(image, grid.CellRect(0, grid.GetRow(b)).center() + QPoint(40, 0)), 0xFF0000u);

    // Children of a model that sorts: B comes before A, each keeping its rows.
    struct Sorting : Node {
        using Node::Node;
        void SortNodeChildren(const std::function<bool(rt::TTreeGridNode*, rt::TTreeGridNode*)>& less) override {
            std::stable_sort(children.begin(), children.end(),
                             [&](const auto& x, const auto& y) { return less(x.get(), y.get()); });
        }
    };
    Sorting sorted;
    Node* x = sorted.add({"X"});
    x->add({"X.1"});
    Node* y = sorted.add({"Y"});
    grid.SetRootNode(&sorted);
    int ends = 0;
    grid.OnEndUpdate = [&] { ++ends; };
    grid.BeginUpdate();
    grid.CustomSort(nullptr, [](rt::TTreeGridNode* l, rt::TTreeGridNode* r) {
        return l->NodeText(0) > r->NodeText(0);
    });
    EXPECT_TRUE(grid.InUpdate());
    grid.EndUpdate();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(grid.InUpdate());
    EXPECT_EQ(grid.GetNodeAtRow(1), y);
    EXPECT_EQ(grid.GetNodeAtRow(2), x);
    EXPECT_EQ(grid.GetNodeAtRow(3)->NodeText(0), "X.1");

    rt::TTreeGridNode* collapsed = nullptr;
    grid.OnCollapse = [&](rt::TTreeGridNode* n) { collapsed = n; };
    grid.Expand(x, false);
    EXPECT_EQ(collapsed, x);
    grid.SetRootNode(&root);
}

// A column's width is the least it takes: once a paint had to cut a text, the column takes
// the width of its widest, after the paint; one that cut nothing keeps its width.
TEST_F(TreeGridFixture, AColumnThatCutATextTakesItsWidestAfterThePaint) {
    a1->texts[1] = QStringLiteral("a text far wider than eighty pixels");
    grid.NodesChanged();
    grid.grab();
    QApplication::processEvents();
    EXPECT_GE(grid.GetColWidths(1), grid.ContentWidth(1));
    EXPECT_GT(grid.GetColWidths(1), 80);
    EXPECT_EQ(grid.GetColWidths(0), 120);
}

namespace {

// The rightmost column of the area holding a pixel darker than the ground, or -1.
int inkRight(const QImage& image, const QRect& area) {
    for (int x = area.right(); x >= area.left(); --x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return x;
    return -1;
}

}  // namespace

// Amounts padded with blanks for the decimals they drop stand with their points lined up in a
// right-aligned column: each blank takes a digit's room, the column is fitted to that room,
// and a column too narrow for the padding drops the padding before a digit of the figure.
TEST_F(TreeGridFixture, PaddedAmountsLineUpTheirPoints) {
    grid.SetColWidths(1, 120);
    grid.Column(1).Alignment = rt::taRightJustify;
    grid.Column(1).Color = rt::clWhite;
    grid.SetFontColor(rt::clBlack);
    grid.ColumnsChanged();
    a->texts[1] = "-119,180.7  ";
    a1->texts[1] = "-32,562.46 ";
    a2->texts[1] = "1,234    ";
    grid.TextsChanged();
    const QFontMetrics metrics(grid.font());
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    const QImage image = grid.renderToImage();
    const int tenths = inkRight(image, grid.CellRect(1, 1));
    const int hundredths = inkRight(image, grid.CellRect(1, 2));
    const int units = inkRight(image, grid.CellRect(1, 3));
    ASSERT_GT(tenths, 0);
    // One digit more of the second figure; the whole number stands a point and two digits in.
    EXPECT_NEAR(hundredths - tenths, digit, 2);
    EXPECT_NEAR(hundredths - units, 2 * digit + metrics.horizontalAdvance(QLatin1Char('.')), 3);
    // Fitted to the padded room.
    EXPECT_GE(grid.ContentWidth(1),
              metrics.horizontalAdvance(QStringLiteral("-119,180.7")) + 2 * digit);

    // Too narrow for the padding: the figure is drawn whole against the edge, not cut.
    const int narrowWidth = metrics.horizontalAdvance(QStringLiteral("-119,180.7")) + 6;
    grid.SetColWidths(1, narrowWidth);
    const QImage narrow = grid.renderToImage();
    EXPECT_GT(inkRight(narrow, grid.CellRect(1, 1)), grid.CellRect(1, 1).right() - digit);
    QApplication::processEvents();
    EXPECT_EQ(grid.GetColWidths(1), narrowWidth);  // nothing was cut to widen it for
}
