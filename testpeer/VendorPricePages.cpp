#include "VendorPricePages.h"

#include "HttpServer.h"

#include <QUrlQuery>

namespace testpeer {

namespace {

QString formField(const QByteArray& body, const char* name) {
    return QUrlQuery(QString::fromUtf8(body).replace(u'+', u' '))
        .queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
}

QByteArray html(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

Response pricePage(const QByteArray& title, const QByteArray& heading, const QByteArray& rows,
                   int status = 200) {
    return Response::text("<html><head><title>" + title + "</title></head><body><h3>" + heading +
                              "</h3><table>" + rows + "</table></body></html>",
                          status, "text/html; charset=utf-8");
}

// A link that writes the vendor's price message into the title, as the vendors' pages do.
QByteArray priceLink(const QByteArray& message, const QByteArray& text) {
    return "<a href=\"javascript:void(0)\" onclick=\"document.title='" + message + "'; return false;\">" + text +
           "</a>";
}

QByteArray rows(const VendorQuoteSource& source, const QByteArray& prefix, char separator) {
    QByteArray out;
    for (const VendorQuote& q : vendorQuotes(source)) {
        const QByteArray buy = prefix + q.code + separator + "B" + separator + q.ask;
        const QByteArray sell = prefix + q.code + separator + "S" + separator + q.bid;
        out += "<tr><td>" + q.code + "</td><td>" + priceLink(buy, "Buy " + q.ask) + "</td><td>" +
               priceLink(sell, "Sell " + q.bid) + "</td></tr>";
    }
    return out;
}

Response vendorRefused(const QByteArray& vendor) {
    return pricePage("Login refused", vendor + ": wrong user, password or key", QByteArray(), 403);
}

}  // namespace

QString vendorPricePagesKey() {
    return QStringLiteral("demo-tsci-key");
}

void bindVendorPricePages(HttpServer& http, VendorQuoteSource quotes) {
    http.setRoute(QStringLiteral("/etnet/VerifyUser.do"), [quotes](const Request& r) {
        const QString user = formField(r.body, "userLogin");
        if (r.method != "POST" || user.isEmpty() ||
            formField(r.body, "userPasswd") != vendorPortalPassword(user))
            return vendorRefused("ETNet");
        return pricePage("ETNet",
                         "ETNet quotes - " + html(user) + " (" +
                             html(formField(r.body, "userLang")) + ")",
                         rows(quotes, "SPQ", ';'));
    });
    http.setRoute(QStringLiteral("/tsci/api/Login.aspx"), [quotes](const Request& r) {
        if (r.method != "POST") {
            const QUrlQuery query(r.query);
            return pricePage("TSCI",
                             "TSCI delayed quotes - " +
                                 html(query.queryItemValue("org", QUrl::FullyDecoded)) + " (" +
                                 html(query.queryItemValue("lang", QUrl::FullyDecoded)) + ")",
                             rows(quotes, "SPT", ','));
        }
        if (formField(r.body, "key") != vendorPricePagesKey())
            return vendorRefused("TSCI");
        return pricePage("TSCI",
                         "TSCI real-time quotes - " + html(formField(r.body, "account")) + " (" +
                             html(formField(r.body, "lang")) + ")",
                         rows(quotes, "SPT", ','));
    });
}

}  // namespace testpeer
