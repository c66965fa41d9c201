#pragma once

#include <QString>
#include <QUrlQuery>

namespace testpeer {

class HttpServer;

// The outside web chart service as the demo needs it: a page for one symbol, shown only
// when the request carries the program's client key and a valid signature. The keys are
// the installation's settings (the same the program signs with).
struct WebChartKeys {
    QString clientKey;
    QString signingKey;
};

// Why the request is refused ("" when it is accepted): the client key, the time stamp and
// the HMAC-SHA256 signature over the time stamp, "/OJVChart/vchart" and the compact JSON of
// account, broker and price mode.
QString refuseWebChartRequest(const QUrlQuery& query, const WebChartKeys& keys);

// Routes "/chart": 200 and a page naming symbol, exchange, periods and language when the
// request is accepted, 403 and the reason otherwise (also when no signing key is set).
void bindWebChart(HttpServer& http, const WebChartKeys& keys);

}  // namespace testpeer
