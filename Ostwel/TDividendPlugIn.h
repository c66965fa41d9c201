#pragma once

#include "TPlugIn.h"

namespace Ostwel {

// The cash-dividend table of an underlying ([DIVDATA]: addresses ending in a query, to which
// "&symbolID=" and the percent-encoded symbol are appended). Columns after the first: ex-date
// "yyyy/mm/dd", currency, amount per share, mode.
class TDividendPlugIn : public TPlugIn {
public:
    explicit TDividendPlugIn(const QStringList& lines, int timeoutMs = 3000);
    // From the configuration's [DIVDATA].
    TDividendPlugIn();

    void refresh(const QString& symbol);
    // One line per row: " [value]" for the second column, " value" for the other shown ones.
    void getDivList(QStringList& lines);

    QString FSymbol;
};

}  // namespace Ostwel
