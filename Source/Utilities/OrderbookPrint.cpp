/*
 * Turns a tree grid into lines of text for a spreadsheet or lines of HTML for a browser, and
 * quotes single CSV cells. Both exports write the column captions first, then flatten the tree
 * with exportedRows and go through the columns of each row, reading cells through rawCellText and
 * a helper per format that strips the leading colour tag. No state is kept between calls and the
 * grid is only read; the result replaces whatever the caller's list held.
 */
#include "OrderbookPrint.h"

#include "StringAlignGridTool.h"
#include "rtTreeGrid.h"

#include <QSet>

#include <functional>

namespace {

// A caption or cell equal to this whole text is exported as empty; a longer text that merely
// contains it is kept.
const QString kDisabled = QStringLiteral("_FLYBTNDISABLE");
const QChar kQuote = QLatin1Char('"');

// The node belongs to the grid, so a list of rows must not be used after the tree has changed.
// Level 0 is a child of the root, level 1 a child of such a node, and so on.
struct Row {
    rt::TTreeGridNode* node;
    int level;
};

// Rows in display order; without allRows only those the grid shows.
QList<Row> exportedRows(const rt::TTreeGrid& grid, bool allRows) {
    QList<Row> rows;
    // Held in a std::function because the walk has to call itself by name for the children.
    std::function<void(rt::TTreeGridNode*, int, bool)> walk = [&](rt::TTreeGridNode* node, int level,
                                                                  bool shown) {
        for (int i = 0; i < node->NodeCount(); ++i) {
            rt::TTreeGridNode* child = node->NodeChild(i);
            if (!child)
                continue;
            const bool visible = shown && !child->NodeHidden();
            if (allRows || visible)
                rows.append({child, level});
            // Children are walked even below a hidden or folded node, since allRows needs them,
            // but shown is then false for the whole subtree. If A is folded at level 0, its child
            // B is left out without allRows and listed at level 1 with it.
            walk(child, level + 1, visible && child->NodeExpanded());
        }
    };
    // The root itself is no row. A grid without a root gives an empty list, so the exports then
    // write their captions alone.
    if (grid.RootNode())
        walk(grid.RootNode(), 0, true);
    return rows;
}

QString rawCellText(const rt::TTreeGrid& grid, rt::TTreeGridNode* node, int col) {
    QString text = grid.CellText(node, col);
    return text == kDisabled ? QString() : text;
}

// The text file drops everything up to the first ">", which takes a leading colour tag of
// the views with it.
QString textFileCell(const rt::TTreeGrid& grid, rt::TTreeGridNode* node, int col) {
    const QString text = rawCellText(grid, node, col);
    const int end = text.indexOf(QLatin1Char('>'));
    return end >= 0 ? text.mid(end + 1) : text;
}

// The web page keeps the cell's text and drops only the views' own leading colour tag, which
// would otherwise show as text once the cell is escaped.
QString htmlCell(const rt::TTreeGrid& grid, rt::TTreeGridNode* node, int col) {
    const QString text = rawCellText(grid, node, col);
    // Tests for the tag by name, so a cell such as "a > b" keeps its full text here, while a
    // tagged 700 comes out as "700". A tag that is never closed stays in the text and is escaped
    // with it.
    if (text.startsWith(QLatin1String("<Color="), Qt::CaseInsensitive)) {
        const int end = text.indexOf(QLatin1Char('>'));
        if (end >= 0)
            return text.mid(end + 1);
    }
    return text;
}

// The grid draws its lines one pixel wide.
constexpr int kGridLineWidth = 1;

// Finishes an opened td tag: the result ends with the closing ">" of that tag. An empty result has
// none, which is why the callers test isEmpty() and add the ">" themselves in that case.
QString borderStyle(bool sides, bool topBottom) {
    if (!sides && !topBottom)
        return QString();
    const QString w = QString::number(kGridLineWidth), c = QStringLiteral("#000000");
    QString style = QStringLiteral(" Style=") + kQuote;
    if (sides)
        style += QStringLiteral(" border-left: ") + w + QStringLiteral(" solid ") + c +
                 QStringLiteral("; border-right:") + w + QStringLiteral(" solid ") + c + QLatin1Char(';');
    if (topBottom)
        style += QStringLiteral(" border-top: ") + w + QStringLiteral(" solid ") + c +
                 QStringLiteral("; border-bottom:") + w + QStringLiteral(" solid ") + c + QLatin1Char(';');
    return style + kQuote + QLatin1Char('>');
}

}  // namespace

bool ExportFlyTreeToText(const rt::TTreeGrid& grid, QStringList& lines, const QString& skipColumns,
                         bool allRows) {
    lines.clear();
    QSet<int> skip;
    // Splitting a blank list would still give one empty entry, which converts to 0 and would leave
    // out column 0. Hence the test before the split.
    if (!skipColumns.trimmed().isEmpty())
        for (const QString& entry : skipColumns.split(QLatin1Char(',')))
            skip.insert(entry.trimmed().toInt());
    QString header;
    for (int i = 0; i < grid.ColCount(); ++i) {
        if (skip.contains(i))
            continue;
        QString title = grid.Column(i).Caption;
        if (title == kDisabled)
            title.clear();
        header = (i != 0 && !header.isEmpty()) ? header + QLatin1Char(',') + title : title;
    }
    lines.append(header);
    for (const Row& row : exportedRows(grid, allRows)) {
        QString line;
        bool first = true;
        for (int i = 0; i < grid.ColCount(); ++i) {
            if (skip.contains(i))
                continue;
            QString text = textFileCell(grid, row.node, i);
            // Six spaces for each level, so a row at level 2 gets twelve. The indent is added
            // after textFileCell has cut the text, or the cut could take it away too.
            if (i == grid.StructureCol())
                text = QString(6 * row.level, QLatin1Char(' ')) + text;
            // A quote inside a cell is doubled, so the cell cannot end early.
            text.replace(kQuote, QStringLiteral("\"\""));
            // Each cell after the first also closes the one before it, and the quote appended
            // after the loop closes the last. The cells 700 and 5 thus give a quote, tab, 700,
            // quote, comma, quote, tab, 5, quote.
            line += (first ? QStringLiteral("\"\t") : QStringLiteral("\",\"\t")) + text;
            first = false;
        }
        lines.append(line + kQuote);
    }
    return true;
}

bool ExportFlyTreeToHtml(const rt::TTreeGrid& grid, QStringList& lines, int cellSpacing,
                         bool relativeWidths, bool borders, bool allRows, int cellPadding) {
    lines.clear();
    const int cols = grid.ColCount();
    // The sum of all widths is needed before the first percentage can be worked out.
    int total = 0;
    for (int j = 0; j < cols; ++j)
        total += grid.Column(j).Width;
    QStringList widths;
    int used = 0;
    for (int j = 0; j < cols; ++j) {
        QString value;
        if (relativeWidths) {
            // Percentages are cut to whole numbers and the last column takes what is left, so that
            // they add up to 100. Three columns of width 100 give 33, 33 and 100 - 66 = 34. A
            // total of 0 would divide by zero, so the leading columns then get 0.
            int p = j + 1 < cols ? (total > 0 ? int(grid.Column(j).Width * 100.0 / total) : 0) : 100 - used;
            used += p;
            value = QString::number(p) + QLatin1Char('%');
        } else {
            value = QString::number(grid.Column(j).Width);
        }
        widths.append(QStringLiteral(" width=") + kQuote + value + kQuote);
    }
    const QFont font = grid.font();
    lines.append(QStringLiteral("<FONT FACE=") + kQuote + font.family() + kQuote + QStringLiteral("</FONT>"));
    lines.append(QStringLiteral("<FONT SIZE=") + kQuote + QString::number(font.pointSize()) + kQuote +
                 QStringLiteral("</FONT>"));
    QString table = QStringLiteral("<table  cellspacing=") + kQuote + QString::number(cellSpacing) + kQuote +
                    QStringLiteral(" cellpadding=") + kQuote + QString::number(cellPadding) + kQuote;
    if (relativeWidths)
        table += QStringLiteral(" width=") + kQuote + QStringLiteral("100%") + kQuote + QLatin1Char(' ');
    lines.append(table + QLatin1Char('>'));
    // The title cells follow the title row's lines, the data cells the data lines; the grid
    // has no fixed columns.
    const QString titleStyle =
        borders ? borderStyle(grid.FixedVertLines(), grid.FixedHorzLines()) : QString();
    const QString style = borders ? borderStyle(grid.VertLines(), grid.HorzLines()) : QString();
    for (int r = 0; r < grid.FixedRows(); ++r)
        for (int j = 0; j < cols; ++j) {
            QString title = grid.Column(j).Caption;
            if (title == kDisabled)
                title.clear();
            // The space entity is joined on without escaping; HtmlEscape would turn its "&" into
            // visible text.
            const QString text = title.isEmpty() ? QStringLiteral("  &nbsp;") : QLatin1Char(' ') + HtmlEscape(title);
            lines.append(titleStyle.isEmpty()
                             ? QStringLiteral("<td") + widths[j] + QLatin1Char('>') + text +
                                   QStringLiteral("</td>")
                             : QStringLiteral("<td") + widths[j] + titleStyle + text +
                                   QStringLiteral("</p></td>"));
        }
    for (const Row& row : exportedRows(grid, allRows)) {
        lines.append(QStringLiteral("<tr>"));
        for (int j = 0; j < cols; ++j) {
            QString text = htmlCell(grid, row.node, j);
            text = text.trimmed().isEmpty() ? QStringLiteral(" &nbsp;") : HtmlEscape(text);
            // The block quotes go round the text after it has been escaped, so they stay markup. A
            // row at level 2 is wrapped twice, one at level 0 not at all.
            if (j == grid.StructureCol())
                for (int l = 0; l < row.level; ++l)
                    text = QStringLiteral("<blockquote>") + text + QStringLiteral("</blockquote>");
            QString prefix;
            if (grid.Column(j).Alignment == rt::taRightJustify)
                prefix = QStringLiteral("<p align=\"right\">");
            else if (grid.Column(j).Alignment == rt::taCenter)
                prefix = QStringLiteral("<p align=\"Center\">");
            lines.append(style.isEmpty()
                             ? QStringLiteral("<td") + widths[j] + QLatin1Char('>') + prefix + text + QStringLiteral("</td>")
                             : QStringLiteral("<td") + widths[j] + style + prefix + text + QStringLiteral("</td>"));
        }
        lines.append(QStringLiteral("</tr>"));
    }
    lines.append(QStringLiteral("</table >"));
    return true;
}

QString CsvCell(const QString& text) {
    QString cell = text;
    // The empty test must come first, as cell[0] needs a character. The text -5 becomes tab and -5
    // inside the quotes, while an empty text becomes just the two quotes.
    if (!cell.isEmpty() && QStringLiteral("=+-@").contains(cell[0]))
        cell.prepend(QLatin1Char('\t'));
    cell.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}
