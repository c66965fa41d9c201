/*
 * Exports a small tree grid to text and to HTML and compares the lines produced. The fixture
 * builds a parent row, its child and a hidden row in three columns, with cells holding a colour
 * tag, quotes, markup characters and a button marker. Tests then change the expanded flag or the
 * grid line options and export again, so each result depends on the grid's state at the time of
 * the call.
 */
#include "OrderbookPrint.h"
#include "rtTreeGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Minimal tree node: it owns its children and keeps a plain pointer to its parent, so a node must
// not outlive the one it was added to.
class Node : public rt::TTreeGridNode {
public:
    explicit Node(QStringList texts = {}, Node* parent = nullptr) : texts(std::move(texts)), parent(parent) {}
    Node* add(QStringList t) {
        children.push_back(std::make_unique<Node>(std::move(t), this));
        // The returned pointer stays valid when more children are added, since the vector moves
        // the owning pointers and not the nodes.
        return children.back().get();
    }
    rt::TTreeGridNode* NodeParent() const override { return parent; }
    int NodeCount() const override { return int(children.size()); }
    rt::TTreeGridNode* NodeChild(int i) const override { return children[size_t(i)].get(); }
    // QStringList::value gives an empty text for a column out of range, so the default-constructed
    // root needs no texts.
    QString NodeText(int col) const override { return texts.value(col); }
    bool NodeExpanded() const override { return expanded; }
    bool NodeHidden() const override { return hidden; }
    QStringList texts;
    Node* parent;
    std::vector<std::unique_ptr<Node>> children;
    bool expanded = true, hidden = false;
};

struct ExportFixture : ::testing::Test {
    ExportFixture() {
        // The widths add up to 301, which makes the percentages in the HTML test uneven.
        grid.SetColumns({{"ORDER_NO", "ORDER_NO", 100}, {"PRICE", "PRICE", 100, rt::taRightJustify},
                         {"REMARK", "REMARK", 101}});
        order = root.add({"O1", "<Color=clRed>12.5", "a>b \"q\""});
        exch = order->add({"EXCH - E1", "_FLYBTNDISABLE", "<x & y>"});
        hidden = root.add({"O2", "1", "h"});
        hidden->hidden = true;
        grid.SetRootNode(&root);
    }
    // Declared before grid, so it is destroyed after the grid that points to it.
    Node root;
    Node *order, *exch, *hidden;
    rt::TTreeGrid grid;
};

TEST_F(ExportFixture, TextLinesQuoteEveryCellAndDropOnlyTheLeadingTag) {
    QStringList lines;
    // Cells open with a tab inside the quotes, inner quotes are doubled, and the child is indented
    // by six spaces. The button marker prints as an empty cell, and so does "<x & y>", whose only
    // ">" is its last character.
    EXPECT_TRUE(ExportFlyTreeToText(grid, lines, "", false));
    // Everything up to the first ">" goes: a colour tag, and "a>" of "a>b".
    EXPECT_EQ(lines, QStringList({"ORDER_NO,PRICE,REMARK", "\"\tO1\",\"\t12.5\",\"\tb \"\"q\"\"\"",
                                  "\"\t      EXCH - E1\",\"\t\",\"\t\""}));
    // Column 0 skipped; a folded parent hides its children; allRows brings them back.
    order->expanded = false;
    // The list of columns to skip may contain blanks. The exact match that follows also shows that
    // lines is cleared on each call.
    ExportFlyTreeToText(grid, lines, " 0 ", false);
    EXPECT_EQ(lines, QStringList({"PRICE,REMARK", "\"\t12.5\",\"\tb \"\"q\"\"\""}));
    ExportFlyTreeToText(grid, lines, "0", true);
    // The title and three rows: the parent, its folded child and the hidden row.
    EXPECT_EQ(lines.size(), 4);
}

TEST_F(ExportFixture, HtmlTableWithRelativeWidthsEscapedCellsAndLevels) {
    QStringList lines;
    // After lines come the cell spacing, relative widths, borders, a flag left false throughout
    // these tests, and the cell padding.
    EXPECT_TRUE(ExportFlyTreeToHtml(grid, lines, 0, true, true, false, 0));
    EXPECT_TRUE(lines[2].startsWith("<table  cellspacing=\"0\" cellpadding=\"0\" width=\"100%\" >"));
    EXPECT_TRUE(lines[3].startsWith("<td width=\"33%\""));
    EXPECT_TRUE(lines[4].startsWith("<td width=\"33%\""));
    EXPECT_TRUE(lines[5].startsWith("<td width=\"34%\""));
    EXPECT_TRUE(lines.contains(QStringLiteral("<td width=\"33%\" Style=\" border-left: 1 solid #000000; "
                                              "border-right:1 solid #000000; border-top: 1 solid #000000; "
                                              "border-bottom:1 solid #000000;\"><p align=\"right\">12.5</td>")))
        << lines.join('\n').toStdString();
    const QString all = lines.join('\n');
    // Unlike the text export, HTML keeps this cell whole and escapes it.
    EXPECT_TRUE(all.contains("&lt;x &amp; y&gt;"));
    // The child's level is shown by a blockquote instead of spaces.
    EXPECT_TRUE(all.contains("<blockquote>EXCH - E1</blockquote>"));
    EXPECT_FALSE(all.contains("_FLYBTNDISABLE"));
    EXPECT_FALSE(all.contains(">h<"));
    EXPECT_EQ(lines.last(), "</table >");
    // Without grid lines no cell carries a style.
    grid.SetGridLines(false, false);
    grid.SetFixedGridLines(false, false);
    ExportFlyTreeToHtml(grid, lines, 0, false, true, false, 0);
    EXPECT_FALSE(lines.join('\n').contains("Style="));
    // With relative widths off, the column's own width is written, without a percent sign.
    EXPECT_TRUE(lines[3].startsWith("<td width=\"100\">"));
}

// Title cells take the title row's lines, data cells the data lines, each side by its own
// option; borders off writes no style at all.
TEST_F(ExportFixture, HtmlBordersFollowTheTitleAndDataLineOptions) {
    const QString sides = " border-left: 1 solid #000000; border-right:1 solid #000000;";
    const QString topBottom = " border-top: 1 solid #000000; border-bottom:1 solid #000000;";
    // Builds the end of the opening tag: vertical lines give the left and right borders,
    // horizontal ones top and bottom. With neither it returns nothing, and the expected cell
    // closes its tag itself.
    const auto style = [&](bool v, bool h) {
        return v || h ? QStringLiteral(" Style=\"") + (v ? sides : QString()) +
                            (h ? topBottom : QString()) + QStringLiteral("\">")
                      : QString();
    };
    const struct {
        bool borders, fixedH, fixedV, dataH, dataV;
    } cases[] = {
        {true, true, true, true, true},   {true, false, true, true, false},
        {true, true, false, false, true}, {true, false, false, true, true},
        {true, true, true, false, false}, {false, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.borders << c.fixedH << c.fixedV << c.dataH << c.dataV);
        // The setters take horizontal before vertical, while style() takes vertical first; keep
        // this in mind when adding a case.
        grid.SetFixedGridLines(c.fixedH, c.fixedV);
        grid.SetGridLines(c.dataH, c.dataV);
        QStringList lines;
        ExportFlyTreeToHtml(grid, lines, 2, false, c.borders, false, 3);
        EXPECT_EQ(lines[2], "<table  cellspacing=\"2\" cellpadding=\"3\">");
        const QString title = c.borders ? style(c.fixedV, c.fixedH) : QString();
        // A styled title cell ends with a closing paragraph tag, an unstyled one does not.
        EXPECT_EQ(lines[3], title.isEmpty() ? QString("<td width=\"100\">"
                                                      " ORDER_NO</td>")
                                            : "<td width=\"100\"" + title + " ORDER_NO</p></td>");
        const QString data = c.borders ? style(c.dataV, c.dataH) : QString();
        EXPECT_EQ(lines[7], data.isEmpty() ? QString("<td width=\"100\">O1</td>")
                                           : "<td width=\"100\"" + data + "O1</td>");
    }
}

}  // namespace
