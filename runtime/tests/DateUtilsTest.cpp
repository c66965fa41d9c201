/*
 * Pins down a date value held as a floating-point number: the whole part counts days from 30
 * December 1899 and the fraction holds the time of day. Calendar parts are encoded, decoded,
 * stepped, formatted and parsed, with Qt's QDate, QTime and QDateTime as the yardstick. Expected
 * moments come from one helper and are compared by another on Qt's side, so rounding in the double
 * does not decide a result. Tests that depend on the present run in a fixture that freezes the
 * shared clock and resets it afterwards.
 */
#include "rtDateUtils.h"
#include "rtClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rt;

namespace {

// 1 ms is 1.16e-8 days; compare on the millisecond grid.
::testing::AssertionResult sameInstant(TDateTime a, TDateTime b) {
    if (toQDateTime(a) == toQDateTime(b))
        return ::testing::AssertionSuccess();
    // Milliseconds are printed because two values that differ only there would otherwise show as
    // the same text.
    return ::testing::AssertionFailure()
           << toQDateTime(a).toString(Qt::ISODateWithMs).toStdString() << " vs "
           << toQDateTime(b).toString(Qt::ISODateWithMs).toStdString();
}

// Builds the value of a calendar moment. The fraction counts away from zero on both sides of the
// epoch, so the time is subtracted from a negative day: 29 December 1899 06:00 is -1 - 0.25 =
// -1.25. Plain addition would give -0.75, which reads as 18:00 on 30 December.
TDateTime at(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
    const TDateTime date = EncodeDate(y, m, d);
    const TDateTime time = EncodeTime(h, n, s, ms);
    return date >= 0 ? date + time : date - time;
}

// Holds the clock at 1 June 2025 10:15:30.250. The frozen state lives outside the fixture, so
// without the reset it would carry over into later tests of the same process.
struct FrozenDateClock : ::testing::Test {
    void SetUp() override { Clock::freeze(QDateTime(QDate(2025, 6, 1), QTime(10, 15, 30, 250))); }
    void TearDown() override { Clock::reset(); }
};

}  // namespace

TEST(DateUtilsTest, EncodeAndDecodeAroundTheEpoch) {
    const struct {
        int y, m, d;
        double serial;
    } cases[] = {{1899, 12, 30, 0},      {1899, 12, 31, 1},    {1900, 1, 1, 2},
                 {1899, 12, 29, -1},     {2024, 2, 29, 45351}, {1, 1, 1, -693593},
                 {9999, 12, 31, 2958465}};
    for (const auto& c : cases) {
        // Whole days are exact in a double, so plain equality is right here; the decode below then
        // takes the same serial back to its date.
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(QDate(y, m, d), QDate(c.y, c.m, c.d));
    }
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    // Days of the week count from Sunday as 1. Serial 0 was a Saturday, hence 7, and -1 the Friday
    // before it, hence 6: the count has to wrap properly below zero, where a bare remainder would
    // turn negative.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5)), 3);  // Tuesday
    EXPECT_EQ(DayOfWeek(0), 7);
    EXPECT_EQ(DayOfWeek(-1), 6);
}

TEST(DateUtilsTest, BadDatesAndTimesRaise) {
    // The rows cover a leap day in a common year, months 0 and 13, a 31st in a short month, and
    // the years just outside 1 to 9999.
    const int badDates[][3] = {{2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
                               {2024, 4, 31}, {0, 1, 1},     {10000, 1, 1}};
    for (const auto& b : badDates) {
        try {
            EncodeDate(b[0], b[1], b[2]);
            // Reached only when the call returns instead of throwing. It records a failure without
            // leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << b[0] << "-" << b[1] << "-" << b[2];
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), "Invalid argument to date encode");
        }
    }
    // The first four rows put one field just past its top value, and the last has a negative hour.
    // 24:00 is refused, not carried into the next day.
    const int badTimes[][4] = {
        {24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& b : badTimes) {
        try {
            EncodeTime(b[0], b[1], b[2], b[3]);
            ADD_FAILURE() << b[0] << ":" << b[1] << ":" << b[2] << "." << b[3];
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), "Invalid argument to time encode");
        }
    }
}

// The whole part picks the day and the size of the fraction gives the time, whatever the sign. So
// -1.25 is day -1 at 06:00, and -0.5 has whole part 0, which makes it noon on 30 December, the
// same moment as 0.5.
TEST(DateUtilsTest, NegativeValuesKeepTheTimeOfDayInTheFraction) {
    int y, m, d, h, n, s, ms;
    DecodeDate(-1.25, y, m, d);
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 29));
    EXPECT_EQ(h, 6);
    EXPECT_EQ(toQDateTime(-0.5), QDateTime(QDate(1899, 12, 30), QTime(12, 0)));

    // Stepping crosses the epoch along the time line, not along the raw number.
    EXPECT_TRUE(sameInstant(IncHour(-1.25, 48), at(1899, 12, 31, 6)));
    // 1.25 is 31 December 1899 06:00, and two days earlier is 29 December 06:00, written -1.25.
    // Subtracting from the raw number would give -0.75, which is 18:00 on 30 December.
    EXPECT_TRUE(sameInstant(IncDay(1.25, -2), -1.25));
    EXPECT_TRUE(sameInstant(IncMinute(at(1899, 12, 29, 23, 59), 2), at(1899, 12, 30, 0, 1)));
    EXPECT_TRUE(sameInstant(IncSecond(at(2024, 12, 31, 23, 59, 59), 1), at(2025, 1, 1)));
    EXPECT_TRUE(sameInstant(IncMilliSecond(at(2024, 3, 1), -1), at(2024, 2, 29, 23, 59, 59, 999)));
    // With no count given, the step is one day.
    EXPECT_TRUE(sameInstant(IncDay(at(2024, 3, 1, 9, 30)), at(2024, 3, 2, 9, 30)));
}

TEST(DateUtilsTest, TimeJustBeforeMidnightRoundsIntoTheNextDay) {
    // About a microsecond short of midnight, far below half a millisecond, so the time rounds up
    // to 24:00. Date and time must carry together; if only the time rounded, the result would be 5
    // March 00:00, a whole day early.
    const TDateTime almost = EncodeDate(2024, 3, 5) + 0.99999999999;
    int y, m, d, h, n, s, ms;
    DecodeDate(almost, y, m, d);
    DecodeTime(almost, h, n, s, ms);
    EXPECT_EQ(QDate(y, m, d), QDate(2024, 3, 6));
    EXPECT_EQ(h + n + s + ms, 0);
}

TEST_F(FrozenDateClock, NowDateAndTimeComeFromTheClock) {
    EXPECT_TRUE(sameInstant(Now(), at(2025, 6, 1, 10, 15, 30, 250)));
    EXPECT_EQ(Date(), EncodeDate(2025, 6, 1));
    EXPECT_TRUE(sameInstant(Time(), EncodeTime(10, 15, 30, 250)));
    Clock::advance(60'000);
    EXPECT_EQ(FormatDateTime("hh:nn:ss", Now()), "10:16:30");
    // Exact equality on purpose: a value that came from the clock must survive the trip through
    // QDateTime and back as the identical double.
    EXPECT_EQ(fromQDateTime(toQDateTime(Now())), Now());
}

TEST(FormatDateTimeTest, Patterns) {
    // One moment serves the whole table, Tuesday 5 March 2024 14:07:09.045, so rows differ only in
    // their pattern.
    const TDateTime dt = at(2024, 3, 5, 14, 7, 9, 45);
    // An m run is minutes when it follows an hour field and the month otherwise: "h:mm" gives
    // 14:07, "mm hh" gives 03 14, and "yyyymmddhhmmss" uses both meanings. Quoted text between
    // hour and m does not break that link. A marker such as am/pm turns the hour before it to
    // twelve-hour form, but in quotes it is plain text and the hour stays 14. An empty pattern
    // acts like "c", and an unknown letter is copied.
    const struct {
        const char* fmt;
        const char* expected;
    } cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 14:07:09.045"},
        {"yyyymmddhhmmss-", "20240305140709-"},
        {"yy/m/d", "24/3/5"},
        {"y", "24"},
        {"dddd, mmmm d", "Tuesday, March 5"},
        {"ddd dd mmm", "Tue 05 Mar"},
        {"MM/DD/YYYY", "03/05/2024"},
        {"h:mm", "14:07"},
        {"hh:mm:ss", "14:07:09"},
        {"hh 'at' mm", "14 at 07"},
        {"mm hh", "03 14"},
        {"h:mm am/pm", "2:07 pm"},
        {"h:mm AM/PM", "2:07 PM"},
        {"h a/p", "2 p"},
        {"hh:nn ampm", "02:07 PM"},
        {"hh \"am/pm\"", "14 am/pm"},
        {"'Date: 'yyyymmdd", "Date: 20240305"},
        {"\"h\"h", "h14"},
        {"z|zzz", "45|045"},
        {"s.z", "9.45"},
        {"c", "5/3/2024 14:07:09"},
        {"", "5/3/2024 14:07:09"},
        {"ddddd", "5/3/2024"},
        {"hh:nn x", "14:07 x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.fmt), dt), QString::fromUtf8(c.expected))
            << c.fmt;
}

// On the twelve-hour clock hours 0 and 12 both show as 12, and only the marker tells them apart.
// Without a marker midnight stays 0.
TEST(FormatDateTimeTest, TwelveHourClockAtMidnightAndNoon) {
    EXPECT_EQ(FormatDateTime("h:nn am/pm", at(2024, 3, 5, 0, 30)), "12:30 am");
    EXPECT_EQ(FormatDateTime("h:nn am/pm", at(2024, 3, 5, 12, 0)), "12:00 pm");
    EXPECT_EQ(FormatDateTime("h:nn", at(2024, 3, 5, 0, 30)), "0:30");
    // Only the marker after this hour counts, not one after a later hour.
    EXPECT_EQ(FormatDateTime("hh hh am/pm", at(2024, 3, 5, 15, 0)), "15 03 pm");
}

TEST(FormatDateTimeTest, SettingsSupplySeparatorsNamesAndDefaults) {
    TFormatSettings fs;
    fs.DateSeparator = '-';
    fs.TimeSeparator = '.';
    fs.ShortDateFormat = "yyyy/mm/dd";
    fs.LongTimeFormat = "hh:nn";
    // Month names are indexed from 0, so index 2 is March.
    fs.LongMonthNames[2] = QString::fromUtf8("\xE4\xB8\x89\xE6\x9C\x88");
    fs.TimePMString = "pm!";
    const TDateTime dt = at(2024, 3, 5, 14, 7);
    // The slash and colon in a pattern stand for the separators in the settings; they are not
    // copied as written.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", dt, fs), "05-03-2024 14.07");
    EXPECT_EQ(FormatDateTime("c", dt, fs), "2024-03-05 14.07");
    // "c" leaves out the time part when the value is exactly midnight.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5), fs), "2024-03-05");
    EXPECT_EQ(FormatDateTime("mmmm ampm", dt, fs),
              QString::fromUtf8("\xE4\xB8\x89\xE6\x9C\x88 pm!"));
    // The default settings are untouched by a caller's copy.
    EXPECT_EQ(FormatDateTime("c", dt), "5/3/2024 14:07:00");
}

// Needs the frozen clock: "5/3" takes its missing year from it (2025), and the two-digit window
// opens fifty years before it, so 75 becomes 1975 and 74 becomes 2074. A year written with four
// digits is taken literally, so 0025 is the year 25.
TEST_F(FrozenDateClock, StrToDateFollowsThePatternOrderAndSeparators) {
    TFormatSettings dots;
    // The pattern keeps its slashes; with these settings the text must hold dots in their place.
    dots.DateSeparator = '.';
    const struct {
        const char* text;
        const char* fmt;
        const TFormatSettings* fs;
        QDate expected;  // null: not a date
    } cases[] = {
        {"5/3/2024", "d/m/yyyy", nullptr, QDate(2024, 3, 5)},
        {"3/5/2024", "m/d/yyyy", nullptr, QDate(2024, 3, 5)},
        {"2024-03-05", "yyyy-mm-dd", nullptr, QDate(2024, 3, 5)},
        {" 5 / 3 / 2024 ", "dd/mm/yyyy", nullptr, QDate(2024, 3, 5)},
        {"05.03.2024", "dd/mm/yyyy", &dots, QDate(2024, 3, 5)},
        {"5/3/2024", "", nullptr, QDate(2024, 3, 5)},
        {"5/3", "d/m/yyyy", nullptr, QDate(2025, 3, 5)},
        {"5/3/2024/", "d/m/yyyy", nullptr, QDate(2024, 3, 5)},
        {"5/3/", "d/m/yyyy", nullptr, QDate()},
        // two-digit years: the hundred years from 1975 on
        {"5/3/74", "d/m/yy", nullptr, QDate(2074, 3, 5)},
        {"5/3/75", "d/m/yy", nullptr, QDate(1975, 3, 5)},
        {"5/3/25", "d/m/yy", nullptr, QDate(2025, 3, 5)},
        {"5/3/0025", "d/m/yyyy", nullptr, QDate(25, 3, 5)},
        {"31/2/2024", "d/m/yyyy", nullptr, QDate()},
        {"5-3-2024", "d/m/yyyy", nullptr, QDate()},
        {"5/3/2024x", "d/m/yyyy", nullptr, QDate()},
        {"5", "d/m/yyyy", nullptr, QDate()},
        {"", "d/m/yyyy", nullptr, QDate()},
        {"5/3/2024 10:00", "d/m/yyyy", nullptr, QDate()},
    };
    for (const auto& c : cases) {
        // Starts from a real but wrong day, so a parser that reports success without storing a
        // result fails the comparison below.
        TDateTime dt = -1;
        const bool ok = TryStrToDate(QString::fromUtf8(c.text), dt, QString::fromUtf8(c.fmt),
                                     c.fs ? *c.fs : DefaultFormatSettings());
        // An invalid QDate in the table doubles as the expectation that parsing is refused.
        EXPECT_EQ(ok, c.expected.isValid()) << c.text;
        if (ok) {
            // Compared with midnight, so a parsed date must carry no time of day.
            EXPECT_EQ(toQDateTime(dt), QDateTime(c.expected, QTime(0, 0))) << c.text;
        }
    }
    try {
        StrToDate("31/2/2024", "d/m/yyyy");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), "'31/2/2024' is not a valid date");
    }
}

TEST(StrToTimeTest, HoursMinutesSecondsAndMarkers) {
    // The digits after the seconds are a decimal fraction, so .5 is 500 ms and .045 is 45 ms. A
    // marker may stand before or after the time in either case, but then the hour must be 1 to 12:
    // 13:00 PM and 0:30 AM are refused. A lone number is an hour, while a trailing colon is an
    // error.
    const struct {
        const char* text;
        QTime expected;  // null: not a time
    } cases[] = {
        {"14:07", QTime(14, 7)},
        {"14:07:09", QTime(14, 7, 9)},
        {"9:05:03.5", QTime(9, 5, 3, 500)},
        {"9:05:03.045", QTime(9, 5, 3, 45)},
        {"2:07 PM", QTime(14, 7)},
        {"2:07pm", QTime(14, 7)},
        {"12:00 AM", QTime(0, 0)},
        {"12:30 pm", QTime(12, 30)},
        {"PM 2:07", QTime(14, 7)},
        {"10", QTime(10, 0)},
        {"25:00", QTime()},
        {"13:00 PM", QTime()},
        {"0:30 AM", QTime()},
        {"12:60", QTime()},
        {"12:", QTime()},
        {"abc", QTime()},
    };
    for (const auto& c : cases) {
        TDateTime dt = -1;
        const bool ok = TryStrToTime(QString::fromUtf8(c.text), dt, "hh:nn:ss");
        EXPECT_EQ(ok, c.expected.isValid()) << c.text;
        if (ok) {
            EXPECT_EQ(toQDateTime(dt).time(), c.expected) << c.text;
        }
    }
    TFormatSettings fs;
    fs.TimeSeparator = '.';
    EXPECT_TRUE(sameInstant(StrToTime("14.07", "hh:nn", fs), EncodeTime(14, 7, 0, 0)));
}

TEST(StrToTimeTest, ErrorsNameTheText) {
    try {
        StrToTime("25:00");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), "'25:00' is not a valid time");
    }
    try {
        // A valid date does not rescue a bad time, and the message quotes the whole text, not just
        // the part that failed.
        StrToDateTime("5/3/2024 xx");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), "'5/3/2024 xx' is not a valid date and time");
    }
}

TEST(StrToDateTimeTest, DateTimeDateOnlyAndTimeOnly) {
    EXPECT_TRUE(sameInstant(StrToDateTime("5/3/2024 14:07:09"), at(2024, 3, 5, 14, 7, 9)));
    EXPECT_TRUE(
        sameInstant(StrToDateTime("2024-03-05 14:07", "yyyy-mm-dd hh:nn"), at(2024, 3, 5, 14, 7)));
    EXPECT_TRUE(sameInstant(StrToDateTime("5/3/2024"), EncodeDate(2024, 3, 5)));
    // A time alone falls on day 0, so the value is the bare fraction.
    EXPECT_TRUE(sameInstant(StrToDateTime("14:07"), EncodeTime(14, 7, 0, 0)));
    // Before the epoch the time is laid on the day the other way round.
    EXPECT_EQ(StrToDateTime("29/12/1899 06:00"), -1.25);
}

TEST(DateUtilsTest, ValuesFarOutsideTheCalendarNeverReachAnIntegerCast) {
    // NaN and huge values from a server or a file once went straight into qint64 casts.
    for (TDateTime dt : {std::nan(""), 1e300, -1e300, 1e18, HUGE_VAL}) {
        // Starting from 1 makes the zero sum below prove that the seven parts were really written.
        int y = 1, m = 1, d = 1, h = 1, n = 1, s = 1, ms = 1;
        DecodeDate(dt, y, m, d);
        DecodeTime(dt, h, n, s, ms);
        EXPECT_EQ(y + m + d + h + n + s + ms, 0) << dt;
        EXPECT_FALSE(toQDateTime(dt).isValid()) << dt;
        const int dow = DayOfWeek(dt);
        // There is no real weekday here, yet the answer must stay within 1 to 7.
        EXPECT_TRUE(dow >= 1 && dow <= 7) << dt;
        EXPECT_FALSE(FormatDateTime(QStringLiteral("yyyy-mm-dd"), dt).isEmpty());
    }
    // Moving a far-out value keeps it far out on its own side, not somewhere in 1600.
    EXPECT_GT(IncDay(1e300, 1), 1e7);
    EXPECT_LT(IncDay(-1e300, 1), -1e7);
    // The largest qint64 in milliseconds is about 1.07e11 days. The bound of 1e7 already lies
    // beyond the calendar, whose last day, 31 December 9999, is 2958465.
    EXPECT_GT(IncMilliSecond(0, std::numeric_limits<qint64>::max()), 1e7);
    EXPECT_LT(IncDay(0, std::numeric_limits<qint64>::min()), -1e7);
    EXPECT_TRUE(sameInstant(IncDay(at(2024, 2, 28), 1), at(2024, 2, 29)));
}
