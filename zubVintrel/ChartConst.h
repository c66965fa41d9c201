#pragma once

#include "rtDateUtils.h"

// The chart periods, in the order the configuration stores them.
enum TChartType { ctWeekly, ctDaily, ct5Min, ct3Min, ct1Min, ctTickbyTick, ctCustomize, ctNone };

// One trading session of the day, as times of day.
struct TTradingSession {
    bool enabled = false;
    rt::TDateTime openTime = 0;
    rt::TDateTime closeTime = 0;
};
