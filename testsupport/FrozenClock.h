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

}  // namespace kx2test
