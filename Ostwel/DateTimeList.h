#pragma once

#include "rtDateUtils.h"

#include <QString>

namespace Ostwel {

enum class udt_calendar_type : unsigned char { normal, business };

// Expiry and valuation dates of an option and the years between them.
class udt_TimeRemaining {
public:
    virtual ~udt_TimeRemaining() = default;

    // Recalculates daysInYear and timeRemain from the two dates and the holiday counts. An
    // option that expires within one leap year is measured on 366 days, one that crosses a
    // year end on 365.
    void time_calc();

    QString calendar;
    int daysInYear = 365;
    double timeRemain = 0;
    rt::TDateTime expiration = 0;
    rt::TDateTime settlement = 0;
    int holidaysInYear = 0;
    int holidaysToExpiry = 0;
};

}  // namespace Ostwel
