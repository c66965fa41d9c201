#pragma once

#include <QList>
#include <QString>

// The figures a dealer trades on from the quick pad: the filled long and short totals of the
// listed orders, the net position and value, and the cost, P&L and break-even price for an
// achievable price and a cost in basis points. Also the price a partly filled order's
// remainder must fetch for the whole order to average a target price. Computed here once;
// the views only show them.

// One listed order as the statistics see it.
struct TQuickPadFill {
    bool Buy = true;         // side 0
    double FilledQty = 0;    // tag 34
    double AvgPrice = 0;     // tag 42
    bool LateTrade = false;  // flag word 490 bit 0x40000: counts nowhere
};

struct TQuickPadStatistics {
    double LongQty = 0, LongValue = 0, ShortQty = 0, ShortValue = 0;
    double NetShares = 0;  // long - short
    double NetValue = 0;   // short value - long value
    double PerShare = 0;   // |net value / net shares|, 0 without a net position
    // The second row: cost ratio r (bp / 10000), cost, P&L and break-even.
    double Ratio = 0, Cost = 0, PL = 0, BreakEven = 0;
    // The sides the edits show: long values and short quantities as negative numbers.
    double ShownLongValue() const { return LongValue > 0 ? -LongValue : LongValue; }
    double ShownShortQty() const { return ShortQty > 0 ? -ShortQty : ShortQty; }
};

// Sums the fills and works out the second row for the cost in basis points and the
// achievable price.
TQuickPadStatistics ComputeQuickPadStatistics(const QList<TQuickPadFill>& fills, int costBp,
                                              double achievePrice);

// The break-even price as the pad shows it: the aligned number when its fraction is short
// and the precision at least 3, else rounded at the precision for a buy (the side of the
// last order listed) and cut for a sell.
QString QuickPadBreakEvenText(double breakEven, int precision, bool lastIsBuy);

// (quantity x target - average fill x filled) / remaining; 0 when nothing remains.
double RequiredLeavePrice(double quantity, double target, double avgFill, double filled,
                          double remaining);
