#pragma once

#include <QList>
#include <QString>

#include <optional>

class TAttrObject;

// The options pay-off of a strategy at expiry: its legs, one leg's profit or loss at an
// underlying price, the sampled price range and the range proposed for a month.

// One leg: an option or futures series bought or sold at a premium.
struct TCalcData {
    QString LegSymbol;
    int LegSide = 0;  // 0 buy, 1 sell
    double LegPremium = 0;
    double LegQty = 0;
};

namespace PayOff {

// What a leg's pay-off needs of its series' market data.
struct SeriesTerms {
    QString productType;  // attribute 22: "2" futures, "3" option
    QString strikeText;   // attribute 27
    double strike = 0;
    bool strikeIsNumber = false;
    int callPut = -1;     // attribute 28: 0 call, 1 put, -1 neither
    double contractSize = 0;  // attribute 504; 0 when absent
    QString currency;     // attribute 23
};

// 0 call, 1 put, -1 neither, from the text of attribute 28.
int GetCallPut(const QString& code);
SeriesTerms termsOf(const TAttrObject* item);
// The leg's profit or loss at expiry with the underlying at x: size x per-unit result x
// quantity; 0 for a series that is neither a futures nor an option one.
double LegPayOff(const TCalcData& leg, const SeriesTerms& terms, double x);

// The sampled prices of Down..Up by Interval, the last clamped to Up. At most MaxPoints: a
// smaller interval is raised to fit, and `raised` says so.
constexpr int MaxPoints = 10001;
struct Samples {
    QList<double> prices;
    double interval = 0;
    bool raised = false;
};
Samples SamplePoints(double down, double up, double interval);

// One member of a month's series as the selection lists it.
struct Member {
    QString symbol;
    QString productType;
    double strike = 0;
    bool strikeIsNumber = false;
    double last = 0;
};
struct Range {
    double down = 0, up = 0, interval = 0;
};
// Down, Up and Interval for a month: the strikes' span and spacing of its options, or 20 %
// around the price of its futures when it has too few options for a spacing; nothing when
// it has neither.
std::optional<Range> ProposeRange(const QList<Member>& month);

}  // namespace PayOff
