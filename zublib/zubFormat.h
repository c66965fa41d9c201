#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace rt {
class TStringList;
}
class TsubItem;

// Turning market-data values into the texts of quote frames, watch lists and tickets:
// padded stock codes, prices with fixed or automatic decimals, "1/n" tick fractions, bond
// fractions, the decimals of a tick ladder, and the raw Chinese names.

// The decimals a tick ladder (attribute 73) allows at a price; below 0 when none is known.
using TGetSpreadPrecisionEvent = std::function<int(const QString& spreadID, double price)>;
// The most decimals of a tick ladder (used by the price frames' handlers).
using TGetSpreadMaxPrecisionEvent = std::function<int(const QString& spreadID)>;

// Settings of the whole process, set by the main program from its preferences.
// 1: whole part, blank and numerator/denominator with the per-market denominators; any other
// value: whole part, "-", numerator in units of the denominator and a quarter mark.
extern int BondPriceStyle;
// market key -> denominator (name=value); may be absent.
extern std::unique_ptr<rt::TStringList> BondDenominatorList;
// Keep trailing zero decimals.
extern bool IsFullMarketPriceStyle;
extern TGetSpreadPrecisionEvent FOnGetPrecisionBySpread;
// Moves each time FOnGetPrecisionBySpread may answer differently for the same ladder and
// price: a tick table loaded, the tables' owner made or dropped. Whoever changes what the
// handler answers moves it.
extern quint64 SpreadTablesGeneration;

// 1 to 4 digits (blanks allowed in front) become a five-digit code: 5 -> 00005.
QString Convertsymbol(const QString& symbol);
// Not empty, and only blanks and digits.
bool IsNum(const QByteArray& text);

QString myFormatfloat(double value, int decimals, bool blankZero, bool asFraction, bool freeFormat);
// Trims, drops every ",", reads the number; an empty or unreadable text gives "".
QString myFormatfloat(const QString& text, int decimals, bool blankZero, bool asFraction,
                      bool freeFormat);

QString BondFormatPrice(double value, int denominator, bool truncate);
// Drops every ","; an unreadable text comes back unchanged.
QString BondFormatPrice(const QString& text, int denominator, bool truncate);

// Formats with the instrument's static image in mind: bond denominators and the price
// multiplier come from it.
QString DisplayFormat(const QString& symbol, double value, int decimals, bool blankZero,
                      bool asFraction, bool freeFormat, int denominator);
QString DisplayFormat(const QString& symbol, const QString& text, int decimals, bool blankZero,
                      bool asFraction, bool freeFormat, int denominator);

int GetDenominator(TsubItem* item, int denominator);
int GetSpreadPrecision(const QString& symbol, double price);
// The same for a symbol's static item already at hand.
int GetSpreadPrecisionOf(const TsubItem* item, double price);
// GetSpreadPrecisionOf kept on the static item for the last price asked, while the item's
// attributes, that price and SpreadTablesGeneration stay: a view formats the same average
// price of the same symbol on every redraw.
int KeptSpreadPrecisionOf(const TsubItem* item, double price);

// The bytes up to the first NUL, decoded from the code page (950, 936).
QString DeCodeChinese(const QByteArray& bytes, int codePage);
