#pragma once

#include <QDateTime>

namespace kx2test {

// Freezes rt::Clock for the life of a test scope (at the given wall time, or now) and returns
// it to the real clocks afterwards. advance() moves it on and fires the ClockTimers due. A
// given wall time is the exchange's time too (rt::Clock::exchangeNow), in any machine zone.
class FrozenClock {
public:
    explicit FrozenClock(const QDateTime& wallTime = QDateTime());
    ~FrozenClock();
    FrozenClock(const FrozenClock&) = delete;
    FrozenClock& operator=(const FrozenClock&) = delete;

    void advance(qint64 ms);
    void setNow(const QDateTime& wallTime);
    QDateTime now() const;
};

// The day the fixtures' futures and options are written for (their months run from December
// 2026). A contract's year comes from one digit of its code, read against the clock's year, so
// a test that reads the fixtures' months freezes the clock on this day: in a later year "Z6"
// would read as 2036.
QDateTime fixturesDay();

}  // namespace kx2test
