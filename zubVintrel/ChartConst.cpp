#include "ChartConst.h"

const char* const ChartTypeConst[7] = {"Weekly",      "Daily",      "5MinInterval", "3MinInterval",
                                       "1MinInterval", "TickbyTick", "Customize"};
const char* const DateRangeConst[11] = {"5Year", "3Year", "1Year", "6Month", "3Month", "1Month",
                                        "2Week", "1Week", "5Day",  "3Day",   "1Day"};
const TRangeRestriction RestrictionMap[7] = {
    {dr5Year, dr6Month}, {dr3Year, dr2Week}, {dr5Day, dr1Day}, {dr5Day, dr1Day},
    {dr5Day, dr1Day},    {dr3Day, dr1Day},   {dr5Day, dr1Day}};
const TDateRange DefaultDateRange[7] = {dr3Year, dr6Month, dr1Day, dr1Day,
                                        dr1Day,  dr1Day,   dr1Day};
