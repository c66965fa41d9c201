#pragma once

#include <QString>

namespace rt {

// The text rt::FormatFloat writes for the mask "#,##0" with `decimals` places after the
// point, the first `minDecimals` of them "0" and the rest "#": fifteen significant digits
// rounded half away from zero, grouped by ",", without a sign when it rounds to zero. Made
// without the mask engine, which prices and amounts on every view pass through.
QString FormatGroupedFixed(double v, int decimals, int minDecimals);
// How many decimals FormatGroupedFixed(v, decimals, 0) writes, without writing it.
int GroupedFixedDecimals(double v, int decimals);

}  // namespace rt
