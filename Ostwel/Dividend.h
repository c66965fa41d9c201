#pragma once

#include "rtDateUtils.h"

#include <QList>

namespace Ostwel {

// One dividend: its ex-date and the cash paid per share.
struct DividendPoint {
    rt::TDateTime exDate = 0;
    double amount = 0;
};

class TDivList {
public:
    int count = 0;
    QList<DividendPoint> items;
};

// A schedule of dividends as the option calculator fills it.
class TDivRate {
public:
    TDivRate() = default;
    virtual ~TDivRate() = default;
    TDivRate(const TDivRate&) = delete;
    TDivRate& operator=(const TDivRate&) = delete;

    virtual int getDivElements() const { return list.count; }
    // n < 1 empties the schedule; otherwise it holds n dividends (new ones zero).
    virtual void setDivElements(int n);

    TDivList list;
};

}  // namespace Ostwel
