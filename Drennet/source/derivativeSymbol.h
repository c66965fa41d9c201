#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// Futures and options symbols of the futures exchange: a series code followed by a month
// letter and a year digit (futures), with a strike in front of them (options), and for weekly
// options "W" and a two-digit day after them. These routines split such symbols and order
// series lists for display; the program may take the decoding over through
// GOnGetDerivativeSymbol, since its product master knows symbols outside the pattern.

// One option series of the futures and options frames: the series symbol (in a typed-code
// map, the underlyer it stands for), "CALL" or "PUT", the expiry and strike, and the suffix
// after the month (a weekly code), which may be empty.
class TOptionData {
public:
    QString symbol;
    QString side;
    quint16 year = 0;
    quint16 month = 0;
    double strike = 0;
    QString remainder;
};

// prodType 2 futures, 3 options. True when the hook decoded the symbol.
using TGetDerivativeSymbol = std::function<bool(int prodType, const QString& series,
                                                const QString& symbol, bool& actionFlag,
                                                quint16& Year, quint16& month, double& strike,
                                                QString& WeeklyOptionExp)>;
extern TGetDerivativeSymbol GOnGetDerivativeSymbol;

// actionFlag is true for a call.
void ProcessGetOptionSymbol(const QString& series, const QString& symbol, bool& actionFlag,
                            quint16& Year, quint16& month, double& strike,
                            QString& WeeklyOptionExp);
void ProcessGetFutureSymbol(const QString& series, const QString& symbol, quint16& Year,
                            quint16& month);

// Custom-sort comparisons of a string list (negative, zero or positive): by weekly, spread,
// year, month letter, strike and text; and spreads last, then by text.
int StringListCompare(const QStringList& list, int index1, int index2);
int StringListCompareByStr(const QStringList& list, int index1, int index2);
// Orders a list in place by one of those comparisons; equal entries keep their order.
void CustomSortList(QStringList& list,
                    const std::function<int(const QStringList&, int, int)>& compare);

// The year of a year digit: the current decade's, or the next one's when the digit is below
// the current year's last digit. Empty for an empty digit.
QString ExpandYearDigit(const QString& digit);
