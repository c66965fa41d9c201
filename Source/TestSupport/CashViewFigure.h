#pragma once

// A figure of the Cash View as a person reads it off the view.

#include "KX2CashView.h"
#include "TradingDay.h"

namespace kx2day {

// A row's figure under the column of that caption; NaN when the row or the column is not shown.
inline double cashViewFigure(const TKX2CashViewFrm* view, const QString& key, const char* caption) {
    const TCashRow* row = view->RowOf(key);
    for (int i = 0; row && i < view->CurrentColumns.size(); ++i)
        if (view->CurrentColumns[i].Caption == QLatin1String(caption))
            return drawnNumber(row->Texts.value(i));
    return qQNaN();
}

}  // namespace kx2day
