#include "DateTimeList.h"

#include <QDate>

namespace Ostwel {

namespace {

int yearOf(rt::TDateTime dt) {
    int y = 0, m = 0, d = 0;
    rt::DecodeDate(dt, y, m, d);
    return y;
}

}  // namespace

void udt_TimeRemaining::time_calc() {
    const int from = yearOf(settlement), to = yearOf(expiration);
    if (from == to)
        daysInYear = (QDate::isLeapYear(from) ? 366 : 365) - holidaysInYear;
    else
        daysInYear = 365 - holidaysInYear;
    if (daysInYear <= 0 || daysInYear > 366)
        daysInYear = 365 - holidaysInYear;
    timeRemain = 0;
    if (expiration > settlement) {
        const double days = expiration - settlement - holidaysToExpiry;
        if (days >= 0 && daysInYear != 0)
            timeRemain = days / daysInYear;
    }
}

}  // namespace Ostwel
