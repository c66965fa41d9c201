#pragma once

#include "rtSysUtils.h"

#include <QDateTime>
#include <QString>

namespace rt {

// Days since 1899-12-30; the fraction is the time of day. For dates before that day the
// whole part is still the day and the fraction, read without its sign, the time: -1.25
// is 1899-12-29 06:00.
using TDateTime = double;

// Wall time from rt::Clock, so tests that freeze the clock freeze these too.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// EncodeDate raises EConvertError "Invalid argument to date encode" for a day that does
// not exist (years 1..9999); EncodeTime "Invalid argument to time encode" unless
// h < 24, n < 60, s < 60, ms < 1000.
TDateTime EncodeDate(int y, int m, int d);
TDateTime EncodeTime(int h, int n, int s, int ms);
bool TryEncodeDate(int y, int m, int d, TDateTime& out);
bool TryEncodeTime(int h, int n, int s, int ms, TDateTime& out);
void DecodeDate(TDateTime dt, int& y, int& m, int& d);
void DecodeTime(TDateTime dt, int& h, int& n, int& s, int& ms);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime dt);

// Moves along the time line, across 1899-12-30 as well.
TDateTime IncDay(TDateTime dt, qint64 n = 1);
TDateTime IncHour(TDateTime dt, qint64 n = 1);
TDateTime IncMinute(TDateTime dt, qint64 n = 1);
TDateTime IncSecond(TDateTime dt, qint64 n = 1);
TDateTime IncMilliSecond(TDateTime dt, qint64 n = 1);

// Patterns (letters in any case): yyyy yy mmmm mmm mm m dddd ddd dd d hh h nn n ss s zzz z
// am/pm a/p ampm c; "m" straight after an hour means minutes; '/' and ':' print the
// settings' separators; text in '..' or "..." prints as it stands. An empty pattern is "c".
QString FormatDateTime(const QString& fmt, TDateTime dt,
                       const TFormatSettings& fs = DefaultFormatSettings());

// Reading dates and times as typed in the given pattern (empty: the settings' short date
// and long time formats). The order of day, month and year is the pattern's; separators
// are the pattern's, '/' and ':' standing for the settings' ones. A missing year is this
// year; a two-digit year falls in the settings' century window. Raise EConvertError
// "'<text>' is not a valid date" / "... time" / "... date and time".
TDateTime StrToDate(const QString& text, const QString& fmt = QString(),
                    const TFormatSettings& fs = DefaultFormatSettings());
TDateTime StrToTime(const QString& text, const QString& fmt = QString(),
                    const TFormatSettings& fs = DefaultFormatSettings());
TDateTime StrToDateTime(const QString& text, const QString& fmt = QString(),
                        const TFormatSettings& fs = DefaultFormatSettings());
bool TryStrToDate(const QString& text, TDateTime& out, const QString& fmt = QString(),
                  const TFormatSettings& fs = DefaultFormatSettings());
bool TryStrToTime(const QString& text, TDateTime& out, const QString& fmt = QString(),
                  const TFormatSettings& fs = DefaultFormatSettings());
bool TryStrToDateTime(const QString& text, TDateTime& out, const QString& fmt = QString(),
                      const TFormatSettings& fs = DefaultFormatSettings());

// Local wall time; an invalid QDateTime converts to 0.
QDateTime toQDateTime(TDateTime dt);
TDateTime fromQDateTime(const QDateTime& dt);

}  // namespace rt
