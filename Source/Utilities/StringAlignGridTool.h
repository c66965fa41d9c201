#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace rt {
class TStringGrid;
class TTreeGrid;
}

// Printing, exporting and laying out the grids of the views: HTML tables of a string grid
// or a tree grid, the small header table, CSV text, showing HTML in the browser, and the
// column-width strings that views keep in their layouts. Cell texts are escaped for the
// format they go into (HTML entities, doubled quotes in CSV).

void ExportGridToHTMLTable(const rt::TStringGrid& grid, QStringList& lines);
void AddTableCaption(QStringList& lines, const QString& account, const QString& user);
void ExportGridToCSV(const rt::TStringGrid& grid, QStringList& lines);
// Saves the lines as a temporary .htm file and opens it in the browser.
void HTMLStringToBrowser(const QStringList& lines);
// Hands the parameters (an address) to the browser registered for HTML files; false, and
// nothing started, when none is registered.
bool BrowseURL(const QString& params);

bool ColWidthToString(const rt::TStringGrid& grid, QString& text);
bool ColWidthFromString(rt::TStringGrid& grid, const QString& text, QString& error);
bool ColWidthToStringEx(const rt::TTreeGrid& grid, QString& text);
bool ColWidthFromStringEx(rt::TTreeGrid& grid, const QString& text, QString& error);

// The text made safe for an HTML page.
QString HtmlEscape(const QString& text);
