#pragma once

#include "HistoryServer.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <functional>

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

// The daily bars of a symbol as the history service serves them now (empty: none).
using WebChartBars = std::function<QList<HistoryFixture::Bar>(const QString& symbol)>;

// The latest daily bars drawn as candles on black, newest at the right, rising ones in
// WebChartUp and falling ones in WebChartDown; a null image when there are none.
inline const QColor WebChartUp{0, 192, 0}, WebChartDown{224, 0, 0};
QImage webChartCandles(const QList<HistoryFixture::Bar>& bars);

// Routes "/chart": 200 and a page naming symbol, exchange, periods and language, with the
// symbol's candles drawn when `bars` has them, when the request is accepted; 403 and the
// reason otherwise (also when no signing key is set).
void bindWebChart(HttpServer& http, const WebChartKeys& keys, WebChartBars bars = {});

}  // namespace testpeer
