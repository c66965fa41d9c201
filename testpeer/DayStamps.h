#pragma once

#include <QList>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace testpeer {

// The times of day a fixture gives the day's records, fitted under the market's clock as the
// servers start: a fill the fixture times later than the clock would be one the exchange has
// not made yet. Those later times keep their order and move, spread as they were, after the
// last time the clock has passed (09:00 when none has) up to the clock itself; the others stand.
// Invalid times stand as they are.
inline QList<QTime> fitUnderClock(const QList<QTime>& times, const QTime& now) {
    QTime passed, first, last;
    for (const QTime& t : times) {
        if (!t.isValid())
            continue;
        if (t <= now)
            passed = passed.isValid() ? std::max(passed, t) : t;
        else {
            first = first.isValid() ? std::min(first, t) : t;
            last = last.isValid() ? std::max(last, t) : t;
        }
    }
    if (!first.isValid())
        return times;
    const QTime from = passed.isValid() ? passed : std::min(QTime(9, 0), now);
    const double room = from.secsTo(now);
    const double span = first.secsTo(last) + 1;
    QList<QTime> fitted = times;
    for (QTime& t : fitted)
        if (t.isValid() && t > now)
            t = from.addSecs(int(std::ceil((first.secsTo(t) + 1) * room / span)));
    return fitted;
}

}  // namespace testpeer
