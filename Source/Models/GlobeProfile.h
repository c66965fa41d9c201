#pragma once

#include "rtColor.h"

#include <QList>
#include <QString>

#include <memory>

class QWidget;
class TcolList;
namespace rt {
class TStringGrid;
}

// Small helpers of the tickets and views: texts kept in saved layouts, the usable account,
// yes/no texts, symbol padding and focus moving.

// "$" and the colour as eight hexadecimal digits.
QString ColToStr(rt::TColor colour);
// The widths of all columns, in order, comma separated; always true.
bool colWidthToString(const rt::TStringGrid& grid, QString& text);
// False with the error text (and nothing changed) when the count of parts differs from the
// grid's columns; parts that are no width above 0 leave their column alone.
bool colWidthFromString(rt::TStringGrid& grid, const QString& text, QString& error);
// A column layout text: per column caption, attribute id, alignment and width separated by
// a grave accent, each column ending with "~e~". nullptr when an attribute id is no number.
std::unique_ptr<TcolList> colListFromStr(const QString& text);
QString colListToStr(const TcolList& list);
bool strToBool(const QString& text);
QString boolToStr(bool value);
// A symbol that is a number of fewer than five digits gets leading zeros: 5 -> 00005.
void GetValidSymbol(const QString& symbol, QString& valid);
QString GetValidSymbol(const QString& symbol);
