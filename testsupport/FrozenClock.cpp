#include "FrozenClock.h"

#include "rtClock.h"

namespace kx2test {

FrozenClock::FrozenClock(const QDateTime& wallTime) {
    rt::Clock::freeze(wallTime);
}

FrozenClock::~FrozenClock() {
    rt::Clock::reset();
}

void FrozenClock::advance(qint64 ms) {
    rt::Clock::advance(ms);
}

void FrozenClock::setNow(const QDateTime& wallTime) {
    rt::Clock::setNow(wallTime);
}

QDateTime FrozenClock::now() const {
    return rt::Clock::now();
}

}  // namespace kx2test
