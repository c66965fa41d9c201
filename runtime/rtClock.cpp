#include "rtClock.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace rt {

namespace {

struct ClockState {
    bool frozen = false;
    QDateTime frozenWall;
    // Milliseconds the frozen clock moved since frozenWall was last worked out: moving a
    // local wall time converts it through the time zone, which a feed that moves the clock
    // thousands of times a second would pay for every step though few read the time.
    qint64 wallBehind = 0;
    qint64 frozenTick = 0;
    QElapsedTimer elapsed;
    std::vector<ClockTimer*> timers;  // every live timer, so advance() can fire them
    qint64 exchangeOffset = 0;        // ms the exchange's clock runs ahead of the wall clock
    // A simulated market may run faster than the wall clock: from the anchor (ms since the
    // epoch) on, the exchange's clock gains (speed - 1) ms on every wall-clock ms.
    double exchangeSpeed = 1;
    qint64 speedAnchor = 0;

    ClockState() { elapsed.start(); }
};

// Never destroyed: a timer held by an object that a static owns is destroyed at exit, maybe
// after a function-local static state would be, and must still find the list to leave.
ClockState& state()
{
    static ClockState* s = new ClockState;
    return *s;
}

}  // namespace

QDateTime Clock::now()
{
    ClockState& s = state();
    if (!s.frozen)
        return QDateTime::currentDateTime();
    if (s.wallBehind != 0) {
        s.frozenWall = s.frozenWall.addMSecs(s.wallBehind);
        s.wallBehind = 0;
    }
    return s.frozenWall;
}

qint64 Clock::tickCount()
{
    ClockState& s = state();
    return s.frozen ? s.frozenTick : s.elapsed.elapsed();
}

void Clock::freeze(const QDateTime& wallTime)
{
    ClockState& s = state();
    if (!s.frozen) s.frozenTick = s.elapsed.elapsed();
    s.frozenWall = wallTime.isValid() ? wallTime : QDateTime::currentDateTime();
    s.wallBehind = 0;
    s.frozen = true;
    // Timers armed on the real clock keep their due ticks; they now wait for advance().
    for (ClockTimer* t : s.timers) t->m_qtimer.stop();
}

void Clock::setNow(const QDateTime& wallTime)
{
    ClockState& s = state();
    if (!s.frozen) freeze(wallTime);
    s.frozenWall = wallTime;
    s.wallBehind = 0;
}

void Clock::advance(qint64 ms)
{
    ClockState& s = state();
    if (!s.frozen) freeze();
    const qint64 target = s.frozenTick + std::max<qint64>(0, ms);
    // Fire due timers one at a time in due order, with the clock standing at each due
    // time, so a handler that re-arms or stops other timers sees a consistent "now".
    for (;;) {
        ClockTimer* next = nullptr;
        for (ClockTimer* t : s.timers) {
            if (t->m_active && t->m_due <= target && (!next || t->m_due < next->m_due)) next = t;
        }
        if (!next) break;
        const qint64 step = std::max(next->m_due, s.frozenTick) - s.frozenTick;
        s.frozenTick += step;
        s.wallBehind += step;
        next->fire();
    }
    s.wallBehind += target - s.frozenTick;
    s.frozenTick = target;
}

void Clock::reset()
{
    ClockState& s = state();
    if (!s.frozen) return;
    // Re-base the real tick count is not possible, so timers are re-armed from now with
    // what they had left.
    const qint64 frozenTick = s.frozenTick;
    s.frozen = false;
    const qint64 realTick = s.elapsed.elapsed();
    for (ClockTimer* t : s.timers) {
        if (!t->m_active) continue;
        t->m_due = realTick + std::max<qint64>(0, t->m_due - frozenTick);
        t->armQTimer();
    }
}

bool Clock::isFrozen()
{
    return state().frozen;
}

namespace {
constexpr int kExchangeUtcOffset = 8 * 3600;
}

QDateTime Clock::exchangeNow() {
    const ClockState& s = state();
    const QDateTime wall = now().toOffsetFromUtc(kExchangeUtcOffset);
    const qint64 gained =
        s.exchangeSpeed == 1
            ? 0
            : qint64((s.exchangeSpeed - 1) * double(wall.toMSecsSinceEpoch() - s.speedAnchor));
    return wall.addMSecs(s.exchangeOffset + gained);
}

void Clock::setExchangeTime(const QTime& time) {
    if (!time.isValid())
        return;
    const QDateTime wall = now().toOffsetFromUtc(kExchangeUtcOffset);
    const QDateTime wanted(wall.date(), time, Qt::OffsetFromUTC, kExchangeUtcOffset);
    qint64 offset = wall.msecsTo(wanted);
    // The nearer of today's and the neighbouring day's reading of the time.
    constexpr qint64 day = 24 * 3600 * 1000;
    if (offset > day / 2)
        offset -= day;
    if (offset < -day / 2)
        offset += day;
    state().exchangeOffset = offset;
    state().exchangeSpeed = 1;
}

bool Clock::followMarketClock(const QString& spec) {
    const QString timeText = spec.section(u'@', 0, 0).trimmed();
    const QString instant = spec.section(u'@', 1).trimmed();
    bool ok = false;
    const qint64 at = instant.section(u'x', 0, 0).toLongLong(&ok);
    const QTime time = QTime::fromString(timeText, QStringLiteral("HH:mm:ss"));
    if (!ok || !time.isValid())
        return false;
    double speed = 1;
    if (instant.contains(u'x')) {
        speed = instant.section(u'x', 1).toDouble(&ok);
        if (!ok || speed <= 0)
            return false;
    }
    // The market has run since the instant it named, at its own speed.
    const qint64 nowMs = now().toMSecsSinceEpoch();
    setExchangeTime(time);
    ClockState& s = state();
    s.exchangeOffset += qint64(double(nowMs - at) * speed);
    s.exchangeSpeed = speed;
    s.speedAnchor = nowMs;
    return true;
}

void Clock::resetExchangeTime() {
    state().exchangeOffset = 0;
    state().exchangeSpeed = 1;
}

ClockTimer::ClockTimer(QObject* parent) : QObject(parent)
{
    m_qtimer.setSingleShot(true);
    connect(&m_qtimer, &QTimer::timeout, this, [this] {
        // A QTimer can fire a little early; wait out the rest on the clock, unless the wake
        // is within the repeating timer's slack (see DueOnWake).
        if (!m_active) return;
        if (!DueOnWake(Clock::tickCount(), m_due, m_interval, m_singleShot)) {
            armQTimer();
            return;
        }
        fire();
    });
    state().timers.push_back(this);
}

ClockTimer::~ClockTimer()
{
    auto& timers = state().timers;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

bool ClockTimer::DueOnWake(qint64 now, qint64 due, int interval, bool singleShot)
{
    if (now >= due) return true;
    // Qt's coarse timers wake within a twentieth of their period either side of it, on
    // boundaries shared with the program's other timers; waiting out the rest of an early
    // wake cost a second wake of its own for every period. The next due time still counts
    // from this one, so the timer keeps its rate. A millisecond more covers the tick count's
    // rounding. A single shot never fires before its time.
    if (singleShot || interval < 20) return false;
    return due - now <= interval / 20 + 1;
}

void ClockTimer::setInterval(int ms)
{
    m_interval = std::max(0, ms);
    if (m_active) start();
}

qint64 ClockTimer::remaining() const
{
    if (!m_active) return -1;
    return std::max<qint64>(0, m_due - Clock::tickCount());
}

void ClockTimer::start()
{
    m_active = true;
    m_due = Clock::tickCount() + m_interval;
    armQTimer();
}

void ClockTimer::start(int ms)
{
    m_interval = std::max(0, ms);
    start();
}

void ClockTimer::stop()
{
    m_active = false;
    m_qtimer.stop();
}

void ClockTimer::armQTimer()
{
    if (Clock::isFrozen() || !m_active) {
        m_qtimer.stop();
        return;
    }
    m_qtimer.start(int(std::max<qint64>(0, m_due - Clock::tickCount())));
}

void ClockTimer::fire()
{
    if (m_singleShot) {
        m_active = false;
        m_qtimer.stop();
    } else {
        m_due += std::max(1, m_interval);
        // After a long stall, skip missed periods rather than firing a burst.
        if (m_due <= Clock::tickCount()) m_due = Clock::tickCount() + std::max(1, m_interval);
        armQTimer();
    }
    if (OnTimer) OnTimer();
    emit timeout();
}

}  // namespace rt
