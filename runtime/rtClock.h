#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

namespace rt {

// The one source of "now" for the whole program: wall time and a monotonic tick count in
// milliseconds. Tests freeze it and move it forward, so keep-alive, reconnect, verify and
// throttle timing is checked without waiting. Code that must act "after N ms" uses
// ClockTimer below, which fires from advance() when the clock is under test control.
class Clock {
public:
    // Wall time (local) and monotonic milliseconds since an arbitrary start.
    static QDateTime now();
    static qint64 tickCount();

    // Test control. freeze() stops both clocks at the given wall time (default: the real
    // now); advance() moves both forward and fires every ClockTimer that fell due, in
    // order of due time; reset() returns to the real clocks.
    static void freeze(const QDateTime& wallTime = QDateTime());
    static void setNow(const QDateTime& wallTime);
    static void advance(qint64 ms);
    static void reset();
    static bool isFrozen();

    // The exchange's time: Hong Kong time (UTC+8 all year, no daylight saving) whatever the
    // machine's zone, so session and time-of-day rules hold on a desk abroad or on a UTC
    // server. It follows the wall clock above, moved by an offset that a desk taking its
    // market's clock sets (the demo's simulated market starts at a time of its own).
    static QDateTime exchangeNow();
    // From now on exchangeNow() reads `time` (today at the exchange) at this instant.
    static void setExchangeTime(const QTime& time);
    // "hh:mm:ss@<ms since the epoch>": the market clock read `hh:mm:ss` at that instant;
    // "hh:mm:ss@<ms>x<speed>": and it runs `speed` market seconds a second (a simulated
    // market run fast); false (and nothing changed) for any other text.
    static bool followMarketClock(const QString& spec);
    static void resetExchangeTime();
};

// A single-shot or repeating timer measured on Clock. When the clock is real it runs on a
// QTimer; when frozen it fires only as Clock::advance() passes its due time.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    explicit ClockTimer(QObject* parent = nullptr);
    ~ClockTimer() override;

    void setInterval(int ms);
    int interval() const { return m_interval; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isActive() const { return m_active; }
    // Milliseconds until the next firing, 0 when due, -1 when stopped.
    qint64 remaining() const;

    void start();
    void start(int ms);
    void stop();

    std::function<void()> OnTimer;

    // Whether a wake of the underlying QTimer at tick `now` fires a timer due at `due`: at or
    // after its time, or, repeating every `interval` ms (20 or more), within the coarse
    // timer's slack before it.
    static bool DueOnWake(qint64 now, qint64 due, int interval, bool singleShot);

signals:
    void timeout();

private:
    friend class Clock;
    void fire();
    void armQTimer();

    int m_interval = 0;
    bool m_singleShot = false;
    bool m_active = false;
    qint64 m_due = 0;
    QTimer m_qtimer;
};

}  // namespace rt
