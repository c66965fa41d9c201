/*
 * Checks how a store of price records corrects, orders, filters, enumerates and exports its data,
 * and how times convert between zones. The store tests fill a fresh store through Add or
 * AddTicker, then read it back by absolute index, by range or through a callback. Absolute indexes
 * count from 0; range indexes count from 1 at the first record of the range, with 0 given to
 * warm-up records before it. Environment, clock, locale and log name live outside the store and
 * must be set before the call that depends on them.
 */
#include "StockData.h"

#include "CommaDecimalLocale.h"
#include "EnvVar.h"
#include "FrozenClock.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "rtException.h"
#include "rtFolders.h"

#include <QDir>

#include <gtest/gtest.h>

#include <QFile>

namespace {

rt::TDateTime D(int d) { return rt::EncodeDate(2024, 5, d); }
// Times are in days, so the time of day is a fraction added to the date: D(2) + 0.5 is noon on 2
// May.
rt::TDateTime T(int d, int h, int n) { return D(d) + rt::EncodeTime(h, n, 0, 0); }

TEST(StockData, AddCorrectsPricesAndKeepsTheFirstOfATime) {
    TStockData s;
    s.Add(D(2), 0, 0, 0, 10, 100);   // high, low and open all become the close
    s.Add(D(3), 9, 12, 11, 10, 100);  // a high below and a low above the close become it
    s.Add(D(1), 5, 4, 4.5, 4.8, 10);  // before the first
    s.Add(D(2), 99, 1, 2, 50, 1);     // the same time: ignored
    ASSERT_EQ(s.GetItemCount(), 3);
    const TStockDataRecord* a = s.record(1);
    EXPECT_EQ(a->time, D(2));
    EXPECT_EQ(a->high, 10);
    EXPECT_EQ(a->low, 10);
    EXPECT_EQ(a->open, 10);
    const TStockDataRecord* b = s.record(2);
    EXPECT_EQ(b->high, 10);
    EXPECT_EQ(b->low, 10);
    EXPECT_EQ(b->open, 11);
    // "Last" means the record most recently added, not the latest in time; the ignored duplicate
    // of D(2) did not move it.
    EXPECT_EQ(s.GetLastStockData()->time, D(1));
    // Inserting between, with the hint at either end, keeps the order.
    s.Add(D(2) + 0.5, 1, 1, 1, 1, 1);
    s.Add(D(1) + 0.5, 1, 1, 1, 1, 1);
    for (int i = 1; i < s.GetItemCount(); ++i)
        EXPECT_LT(s.DateByAbsIndex(i - 1), s.DateByAbsIndex(i));
    // A time already held has no insert position, hence -1.
    EXPECT_EQ(s.SearchInsertIndex(D(2)), -1);
    // The order is now days 1, 1.5, 2, 2.5, 3, so D(2) sits at index 2; 1e-9 day, about 0.09 ms,
    // past it still finds it.
    EXPECT_EQ(s.SearchIndex(D(2) + 1e-9), 2);
}

TEST(StockData, UpdateDataReplacesAsGiven) {
    TStockData s;
    s.Add(D(1), 11, 9, 10, 10.5, 100);
    s.Add(D(2), 11, 9, 10, 10.5, 100);
    // Add would have raised the high from 10 to the close 10.8. The open given as 99 is dropped
    // and the old 10 kept, while the volume is replaced, not summed.
    s.UpdateData(D(1), 10, 8, 99, 10.8, 300);  // a high below the close stays so
    EXPECT_EQ(s.record(0)->open, 10);
    EXPECT_EQ(s.record(0)->high, 10);
    EXPECT_EQ(s.record(0)->low, 8);
    EXPECT_EQ(s.record(0)->close, 10.8);
    EXPECT_EQ(s.record(0)->volume, 300);
    s.UpdateData(D(3), 0, 0, 0, 7, 1);  // no record there: added as Add would
    ASSERT_EQ(s.GetItemCount(), 3);
    EXPECT_EQ(s.record(2)->high, 7);
}

TEST(StockData, IntradayAndRanges) {
    TStockData days;
    days.Add(D(1), 11, 9, 10, 10, 100);
    days.Add(D(2), 12, 8, 10, 11, 300);
    days.Add(D(3), 13, 10, 10, 12, 200);
    EXPECT_FALSE(days.GetIsIntraday());
    // The first close strictly after the start.
    EXPECT_EQ(days.GetFirstCloseInRange(D(1), D(3)), 11);
    EXPECT_EQ(days.GetMaxValueInRange(D(1), D(2)), 12);
    EXPECT_EQ(days.GetMinValueInRange(D(2), D(3)), 8);
    EXPECT_EQ(days.GetMaxVolumeInRange(D(1), D(3)), 300);
    // With no record in the range the results are 9999999 and 0, which callers must not take for
    // prices.
    EXPECT_EQ(days.GetMinValueInRange(D(10), D(11)), 9999999);
    EXPECT_EQ(days.GetMaxValueInRange(D(10), D(11)), 0);
    EXPECT_EQ(days.ItemCountInRange(D(2), D(3)), 2);
    EXPECT_EQ(days.IndexByDate(D(1), D(3), D(3)), 3);
    // A time between two records gives the earlier one: 2.5 falls back to day 2, index 2.
    EXPECT_EQ(days.IndexByDate(D(1), D(3), D(2) + 0.5), 2);
    EXPECT_EQ(days.DateByIndex(D(1), D(3), 0), D(1));
    // Indexes outside the range are clamped to its ends: 0 gives the first record, 9 the third.
    EXPECT_EQ(days.DateByIndex(D(1), D(3), 9), D(3));
    // A filter hides the middle day from every range operation.
    days.recordFilter = [](TStockData*, rt::TDateTime d) { return d != D(2); };
    EXPECT_EQ(days.ItemCountInRange(D(1), D(3)), 2);
    // Indexes count only the records the filter lets through, so day 3 moves from index 3 to 2.
    EXPECT_EQ(days.DateByIndex(D(1), D(3), 2), D(3));
    EXPECT_EQ(days.GetMinValueInRange(D(1), D(3)), 9);

    TStockData bars;
    bars.Add(T(1, 10, 0), 1, 1, 1, 1, 1);
    EXPECT_FALSE(bars.GetIsIntraday());
    // One record with a time of day is not enough; a second one five minutes later makes the store
    // intraday.
    bars.Add(T(1, 10, 5), 1, 1, 1, 1, 1);
    EXPECT_TRUE(bars.GetIsIntraday());
}

TEST(StockData, TickMode) {
    TStockData s;
    s.tickMode = true;
    for (int i = 0; i < 10; ++i)
        s.AddTicker(T(1, 10, 10 - i), 10 + i, i);  // arrival order, whatever the time
    // The range 0 to 1 lies far from May 2024, yet the ticks are found: tick mode ignores the
    // range's times. The count is 200 although ten ticks are held.
    EXPECT_EQ(s.ItemCountInRange(0, 1), 200);
    QList<int> indexes;
    s.EnumClose(0, 1, [&](rt::TDateTime, double, int index, void*) { indexes << index; }, nullptr, 0);
    EXPECT_EQ(indexes, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(s.GetMaxValueInRange(0, 1), 19);
    EXPECT_EQ(s.GetFirstCloseInRange(0, 1), 10);

    // Only the newest ticks are kept.
    TStockData many;
    many.tickMode = true;
    for (int i = 0; i < TStockData::MaxTicks + 5; ++i)
        many.AddTicker(i, i, 1);
    EXPECT_EQ(many.GetItemCount(), TStockData::MaxTicks);
    // Closes run from 0 up, and the five surplus ticks push out 0 to 4, so the oldest left is 5.
    EXPECT_EQ(many.record(0)->close, 5);
}

TEST(StockData, EnumerationWarmUpAndErrors) {
    kx2test::TempDir dir;
    TStockData s;
    for (int d = 1; d <= 6; ++d)
        s.Add(D(d), d, d, d, d, d);
    QList<QPair<double, int>> seen;
    s.EnumRecord(D(4), D(5),
                 [&](rt::TDateTime, double, double, double, double c, qint64, int i, void*) {
                     seen << qMakePair(c, i);
                 },
                 nullptr, 2);
    // The warm-up count 2 adds days 2 and 3 ahead of the range, both with index 0; numbering
    // starts at day 4.
    EXPECT_EQ(seen, (QList<QPair<double, int>>{{2, 0}, {3, 0}, {4, 1}, {5, 2}}));

    // A runtime error of a callback skips its record into the error log, never further.
    SetErrorLogName(dir.filePath("chart_errors.log"));
    int calls = 0;
    s.EnumClose(D(1), D(6),
                [&](rt::TDateTime, double c, int, void*) {
                    ++calls;
                    if (c == 3)
                        throw rt::Exception("bad record");
                },
                nullptr, 0);
    // The counter rises before the throw, so 6 shows that days 4 to 6 were still delivered after
    // day 3 failed.
    EXPECT_EQ(calls, 6);
    QFile log(dir.filePath("chart_errors.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "bad record\r\nt=24/05/03 00:00:00,c=3.000000,i=3\r\n");

    // A log that cannot be written is one Warning.
    SetErrorLogName(dir.filePath("missing/folder/x.log"));
    kx2test::LogCapture capture;
    s.EnumClose(D(1), D(6), [](rt::TDateTime, double, int, void*) { throw rt::Exception("e"); },
                nullptr, 0);
    // Six failing records with two log lines each, the message and the record, make 12.
    EXPECT_EQ(capture.texts(zubLogWarning).size(), 12);
    // The log name is set by a free function, not on the store, so it would carry over into later
    // tests.
    SetErrorLogName(QString());
}

TEST(StockData, PriceFormatOnlyWidens) {
    TStockData s;
    s.SetDataFormat(1.2345);
    EXPECT_EQ(s.priceFormat, "0.0000");
    // 1.5 needs one decimal, but the four already reached stay; the seven of 0.1234567 stop at
    // six.
    s.SetDataFormat(1.5);
    EXPECT_EQ(s.priceFormat, "0.0000");
    s.SetDataFormat(0.1234567);
    EXPECT_EQ(s.priceFormat, "0.000000");
    EXPECT_EQ(s.priceDecimals, 6);
}

TEST(StockData, ExportWritesTheShownRangeWithPoints) {
    kx2test::TempDir dir;
    kx2test::EnvVar home("HOME", dir.path().toLocal8Bit());
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
    // Under a decimal comma, a price such as 12,34 would split into two CSV columns, so the export
    // must not follow the locale.
    kx2test::CommaDecimalLocale comma;
    if (!comma.available())
        GTEST_SKIP() << comma.reason();
    TStockData s;
    s.Add(T(16, 9, 30), 12.5, 12.2, 12.34, 12.4, 123400);
    s.Add(T(16, 9, 35), 12.6, 12.3, 12.4, 12.5, 1000);
    s.Add(T(16, 9, 40), 12.6, 12.3, 12.4, 12.5, 2000);
    s.Add(T(16, 9, 45), 12.6, 12.3, 12.4, 12.5, 3000);
    // The filter removes 9:35 and the range end removes 9:45, which leaves two rows.
    s.recordFilter = [](TStockData*, rt::TDateTime d) { return d != T(16, 9, 35); };
    s.DoExportData(QString(), T(16, 9, 30), T(16, 9, 40), 0, 8, 8);
    QFile file(QDir(rt::documentsFolder()).filePath("ChartData_240517.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    EXPECT_EQ(file.readAll(),
              "DateTime, Open, High, Low, Close, Volume\r\n"
              "2024/05/16 09:30:00,12.340000,12.500000,12.200000,12.400000,123400\r\n"
              "2024/05/16 09:40:00,12.400000,12.600000,12.300000,12.500000,2000\r\n");
    file.remove();
    EXPECT_THROW(s.DoExportData(dir.filePath("no/such/dir.csv"), 0, 1e6, 0, 8, 8), rt::EInOutError);
}

TEST(StockData, TimeZones) {
    // Exchange time: from system time 8 hours ahead of UTC to an exchange 9 hours ahead.
    EXPECT_NEAR(ConvertDisplayTimeByTZ(T(17, 10, 0), 1, 8, 9), T(17, 11, 0), 1e-9);
    // Mode 0 returns the time untouched, so exact equality holds here.
    EXPECT_EQ(ConvertDisplayTimeByTZ(T(17, 10, 0), 0, 8, 9), T(17, 10, 0));
    // Tokyo is nine hours ahead of UTC, so 01:00 becomes 10:00; the tolerance absorbs rounding in
    // fractions of a day.
    kx2test::EnvVar tz("TZ", "Asia/Tokyo");
    EXPECT_NEAR(UTCToLocalDateTime(T(17, 1, 0)), T(17, 10, 0), 1e-9);
}

}  // namespace
