#include "FrozenClock.h"

#include "rtClock.h"

#include <QTimeZone>

namespace kx2test {

FrozenClock::FrozenClock(const QDateTime& wallTime) {
    rt::Clock::freeze(wallTime);
    // A test that names its wall time names the market's: the exchange's clock reads the
    // same, whatever the machine's zone.
    if (wallTime.isValid())
        rt::Clock::setExchangeTime(wallTime.time());
}

FrozenClock::~FrozenClock() {
    rt::Clock::resetExchangeTime();
    rt::Clock::reset();
}

void FrozenClock::advance(qint64 ms) {
    rt::Clock::advance(ms);
}

void FrozenClock::setNow(const QDateTime& wallTime) {
    rt::Clock::setNow(wallTime);
    rt::Clock::setExchangeTime(wallTime.time());
}

QDateTime FrozenClock::now() const {
    return rt::Clock::now();
}

QDateTime fixturesDay() {
    return QDateTime(QDate(2026, 12, 1), QTime(10, 0), QTimeZone(8 * 3600));
}

}  // namespace kx2test
