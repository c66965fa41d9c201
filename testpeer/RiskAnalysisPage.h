#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace testpeer {

class HttpServer;

// The holdings of a risk-analysis post: "<data><p><symbol>..</symbol><qty>..</qty></p>..".
QList<QPair<QString, QString>> parseRiskHoldings(const QByteArray& body);
// The page the risk-analysis service answers a post with: the posted holdings listed.
QByteArray riskAnalysisPage(const QByteArray& body, const QString& culture);
// Serves the page at /risk/analysis.
void bindRiskAnalysisPage(HttpServer& http);

}  // namespace testpeer
