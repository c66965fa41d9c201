#include "rtClock.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstdlib>

namespace {

struct FrozenClock : ::testing::Test {
    void SetUp() override { rt::Clock::freeze(QDateTime(QDate(2024, 3, 1), QTime(9, 30))); }
    void TearDown() override { rt::Clock::reset(); }
};

}  // namespace

TEST_F(FrozenClock, AdvanceMovesWallTimeAndTicksTogether)
{
    const qint64 tick = rt::Clock::tickCount();
    rt::Clock::advance(90'500);
    EXPECT_EQ(rt::Clock::tickCount() - tick, 90'500);
    EXPECT_EQ(rt::Clock::now(), QDateTime(QDate(2024, 3, 1), QTime(9, 31, 30, 500)));
}

TEST_F(FrozenClock, TimersFireInDueOrderAndRepeat)
{
    QStringList fired;
    rt::ClockTimer keepAlive, reconnect;
    keepAlive.OnTimer = [&] { fired << QStringLiteral("ping@%1").arg(rt::Clock::tickCount()); };
    reconnect.setSingleShot(true);
    reconnect.OnTimer = [&] { fired << QStringLiteral("reconnect@%1").arg(rt::Clock::tickCount()); };
    const qint64 t0 = rt::Clock::tickCount();
    keepAlive.start(30'000);
    reconnect.start(45'000);

    rt::Clock::advance(29'999);
    EXPECT_TRUE(fired.isEmpty());
    rt::Clock::advance(61'000);
    const QStringList expected{QStringLiteral("ping@%1").arg(t0 + 30'000),
                               QStringLiteral("reconnect@%1").arg(t0 + 45'000),
                               QStringLiteral("ping@%1").arg(t0 + 60'000),
                               QStringLiteral("ping@%1").arg(t0 + 90'000)};
    EXPECT_EQ(fired, expected);
    EXPECT_FALSE(reconnect.isActive());
    EXPECT_TRUE(keepAlive.isActive());
}

TEST_F(FrozenClock, HandlerMayStopAndRestartTimers)
{
    rt::ClockTimer a, b;
    int aCount = 0, bCount = 0;
    a.OnTimer = [&] {
        ++aCount;
        b.stop();
    };
    b.OnTimer = [&] { ++bCount; };
    a.start(100);
    b.start(100);  // same due time: a stops b before it fires, or b fires first; never both twice
    rt::Clock::advance(100);
    EXPECT_EQ(aCount, 1);
    EXPECT_LE(bCount, 1);
    const int before = bCount;
    b.start(50);
    a.stop();
    rt::Clock::advance(50);
    EXPECT_EQ(bCount, before + 1);
    EXPECT_EQ(aCount, 1);
}

TEST(ClockTimerRealTime, FiresOnTheEventLoop)
{
    rt::ClockTimer timer;
    timer.setSingleShot(true);
    bool fired = false;
    timer.OnTimer = [&] { fired = true; };
    timer.start(20);
    EXPECT_TRUE(kx2test::waitUntil([&] { return fired; }, 2000));
    EXPECT_FALSE(timer.isActive());
}

// An early wake of the QTimer fires a repeating timer when it lies within the coarse slack of
// its period (a twentieth, and a millisecond for the tick's rounding); anything earlier, and
// any early wake of a single shot, waits out the rest.
TEST(ClockTimerRealTime, AnEarlyWakeFiresOnlyARepeatingTimerWithinItsSlack)
{
    struct Case {
        qint64 now, due;
        int interval;
        bool singleShot, fires;
    } cases[] = {
        {1000, 1000, 1000, false, true},  {1001, 1000, 1000, true, true},
        {949, 1000, 1000, false, true},   {948, 1000, 1000, false, false},
        {999, 1000, 1000, true, false},   {189, 200, 200, false, true},
        {188, 200, 200, false, false},    {99, 100, 19, false, false},
        {98, 100, 20, false, true},       {97, 100, 20, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::ClockTimer::DueOnWake(c.now, c.due, c.interval, c.singleShot), c.fires)
            << c.now << " " << c.due << " " << c.interval << " " << c.singleShot;
}

// A repeating timer keeps its rate from its due times, however early each wake came.
TEST(ClockTimerRealTime, ARepeatingTimerKeepsItsRate)
{
    rt::ClockTimer timer;
    QList<qint64> fired;
    timer.OnTimer = [&] { fired << rt::Clock::tickCount(); };
    const qint64 start = rt::Clock::tickCount();
    timer.start(50);
    ASSERT_TRUE(kx2test::waitUntil([&] { return fired.size() >= 10; }, 5000));
    timer.stop();
    // Ten firings: never sooner than the slack allows before the tenth due time.
    EXPECT_GE(fired[9] - start, 10 * 50 - 50 / 20 - 1);
    for (int i = 1; i < 10; ++i)
        EXPECT_GE(fired[i] - start, (i + 1) * 50 - 50 / 20 - 1) << i;
}

// The exchange's clock is Hong Kong's, and a desk beside a simulated market takes the
// market's reading of a given instant and runs on from it.
TEST_F(FrozenClock, TheExchangeClockIsHongKongsOrTheMarketsItFollows) {
    rt::Clock::setNow(QDateTime(QDate(2024, 3, 1), QTime(1, 33), Qt::UTC));
    EXPECT_EQ(rt::Clock::exchangeNow().time(), QTime(9, 33));
    const qint64 at = rt::Clock::now().toMSecsSinceEpoch() - 2000;
    for (const char* bad : {"", "09:29:30", "9h@1", "09:29:30@x", "09:29:30@1x", "09:29:30@1x0"})
        EXPECT_FALSE(rt::Clock::followMarketClock(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(rt::Clock::exchangeNow().time(), QTime(9, 33));
    ASSERT_TRUE(rt::Clock::followMarketClock(QStringLiteral("10:30:00@%1").arg(at)));
    EXPECT_EQ(rt::Clock::exchangeNow().time(), QTime(10, 30, 2));
    rt::Clock::advance(60'000);
    EXPECT_EQ(rt::Clock::exchangeNow().time(), QTime(10, 31, 2));
    // A market run ten times as fast: two seconds ago it read 10:30, so now 10:30:20, and
    // a minute on 10:40:20; a time set later runs at the wall clock's pace again.
    const qint64 before = rt::Clock::now().toMSecsSinceEpoch() - 2000;
    ASSERT_TRUE(rt::Clock::followMarketClock(QStringLiteral("10:30:00@%1x10").arg(before)));
    EXPECT_EQ(rt::Clock::exchangeNow().time(), QTime(10, 30, 20));
    rt::Clock::advance(60'000);
    EXPECT_EQ(rt::Clock::exchangeNow().time(), QTime(10, 40, 20));
    rt::Clock::setExchangeTime(QTime(11, 0));
    rt::Clock::advance(60'000);
    EXPECT_EQ(rt::Clock::exchangeNow().time(), QTime(11, 1));
    // Past midnight the nearer day is meant.
    rt::Clock::setExchangeTime(QTime(23, 59));
    EXPECT_LT(std::abs(rt::Clock::now().msecsTo(rt::Clock::exchangeNow().toUTC())),
              13 * 3600 * 1000);
    rt::Clock::resetExchangeTime();
    EXPECT_EQ(rt::Clock::exchangeNow().time(), QTime(9, 36));
}
