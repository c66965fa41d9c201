#include "RiskAnalysisPage.h"

#include "HttpServer.h"

#include <QUrlQuery>
#include <QXmlStreamReader>

namespace testpeer {

QList<QPair<QString, QString>> parseRiskHoldings(const QByteArray& body) {
    QList<QPair<QString, QString>> holdings;
    QXmlStreamReader xml(body);
    QString symbol, qty;
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("p")) {
            symbol.clear();
            qty.clear();
        } else if (xml.name() == QLatin1String("symbol")) {
            symbol = xml.readElementText();
        } else if (xml.name() == QLatin1String("qty")) {
            qty = xml.readElementText();
            holdings << qMakePair(symbol, qty);
        }
    }
    return holdings;
}

QByteArray riskAnalysisPage(const QByteArray& body, const QString& culture) {
    QString page = QStringLiteral("<html><body><h3>Risk Analysis</h3><p>Culture %1</p>"
                                  "<table border=\"1\"><tr><th>Symbol</th><th>Quantity</th></tr>")
                       .arg(culture.toHtmlEscaped());
    const auto holdings = parseRiskHoldings(body);
    for (const auto& h : holdings)
        page += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(h.first.toHtmlEscaped(), h.second.toHtmlEscaped());
    page += QStringLiteral("</table><p>%1 holding(s) posted.</p></body></html>").arg(holdings.size());
    return page.toUtf8();
}

void bindRiskAnalysisPage(HttpServer& http) {
    http.setRoute(QStringLiteral("/risk/analysis"), [](const Request& request) {
        const QString culture = QUrlQuery(request.query).queryItemValue(QStringLiteral("currentculture"));
        return Response::text(riskAnalysisPage(request.body, culture), 200, "text/html; charset=utf-8");
    });
}

}  // namespace testpeer
