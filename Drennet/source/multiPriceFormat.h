#pragma once

#include "AttrObject.h"

#include <QString>

#include <vector>

// Turning one market-data attribute into the text of a grid cell, for every frame of the
// package and for the main program's own grids. The watch list's class-level attrMap is
// this routine.
namespace multiPriceFormat {

// P: precision (-1: the routine's own choice per id); D: default precision; flag: unused;
// N: price denominator (-1: the item's own); I: show implied prices (175-178) for 1, 2, 16,
// 19 with a trailing "*". A nil item gives the empty text.
QString attrMap(const TAttrObject* item, int attr, int P, int D, bool flag, int N, bool I);

// Whether attrMap's text for attr can differ after updates that carried the ids (the same
// switches as before): false only when attrMap reads none of them.
bool textMayChange(int attr, const std::vector<int>& carried, bool implied);

// Derived figures, 0 when they cannot be computed.
double referencePrice(const TAttrObject* item);
double changeOf(const TAttrObject* item);
double percentChangeOf(const TAttrObject* item);
double premiumOf(const TAttrObject* item);
double gearingOf(const TAttrObject* item);
double marketCapOf(const TAttrObject* item);

// The number of an attribute: trimmed, read with "." as the decimal point, 0 when empty or
// not a number.
double num(const TAttrObject* item, int id);

}  // namespace multiPriceFormat

// myFormatfloat of a text, remembered: the same text and switches give the same text while
// the price style stays, and a busy quote formats the same few values over and over.
QString cachedFormatfloat(const QString& text, int decimals, bool blankZero, bool asFraction,
                          bool freeFormat);

// attrMap with D = -1 and no implied prices; an error inside is logged and gives the empty
// text.
QString multiPriceAttrMap(const TAttrObject* item, int attr, int P, bool flag, int N);

// The localised caption of an attribute id; other ids give the text back unchanged.
QString getResourceStr(const QString& text, int attr);

// A named caption of the package ("zubLabelBid", "res_Jan", "uptoFormat", ...) in the
// current language: the text of the loaded language module when it has one, else the
// built-in English text. Unknown names give the empty text.
QString zubResourceString(const QString& name);
// The class under which language modules carry the package's captions.
inline constexpr const char* kDrennetResourceClass = "DrennetStrings";
