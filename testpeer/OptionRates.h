#pragma once

#include <QString>

namespace testpeer {

class HttpServer;

// The option calculator's rate and dividend tables from a data file (see demo/optiondata.txt):
// "/ratedata?ccy=HKD" answers "term | rate" rows, "NoRowFetched" for a currency the file
// lacks; "/divdata?symbolID=00700" answers "yyyy/mm/dd | currency | amount | mode" rows, the
// ex-dates counted from the day served.
void bindOptionRates(HttpServer& http, const QString& dataFile);

}  // namespace testpeer
