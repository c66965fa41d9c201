#pragma once

#include <QList>

namespace Ostwel {

// One point of an interest or discount schedule: term in years, rate as a fraction per year
// (continuously compounded).
struct RatePoint {
    double term = 0;
    double rate = 0;
};

class TRateList {
public:
    int count = 0;
    QList<RatePoint> items;
};

// A schedule of rates as the option calculator fills it.
class TRate {
public:
    TRate() = default;
    TRate(const TRate&) = delete;
    TRate& operator=(const TRate&) = delete;

    // n <= 0 empties the schedule; otherwise it holds n points (new ones zero).
    void setRateSize(int n);
    int getRateSize() const { return list.count; }

    TRateList list;
};

}  // namespace Ostwel
