#pragma once

#include <QString>
#include <QStringList>

namespace rt {
class TTreeGrid;
}

// The rows of a tree grid as lines: a CSV text that a spreadsheet opens without
// reinterpreting the cells (each cell quoted and led by a tab), or an HTML table with the
// grid's font, column widths and lines, tree levels as nested block quotes. skipColumns is
// a comma list of column indexes left out; allRows includes hidden and folded rows. Both
// replace the lines and return true.
bool ExportFlyTreeToText(const rt::TTreeGrid& grid, QStringList& lines, const QString& skipColumns,
                         bool allRows);
bool ExportFlyTreeToHtml(const rt::TTreeGrid& grid, QStringList& lines, int cellSpacing,
                         bool relativeWidths, bool borders, bool allRows, int cellPadding);

// One cell of a CSV file written for a spreadsheet: quoted, inner quotes doubled, and a
// text that a spreadsheet would take for a formula ("=", "+", "-", "@" first) led by a tab.
QString CsvCell(const QString& text);
