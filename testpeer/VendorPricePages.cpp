/*
 * Builds the two vendors' price pages, whose links lead to a pick page that shows the chosen price
 * message as its title. The quotes come from vendorQuotes on each request, so these pages and the
 * portals agree on prices. The path, prefix and separator given to rows() for a login page must
 * match the vendor's entry in the pick-page table, or a link would lead to the wrong route or
 * carry the other message form.
 */
#include "VendorPricePages.h"

#include "HttpServer.h"

#include <QUrlQuery>

#include <tuple>

namespace testpeer {

namespace {

QString formField(const QByteArray& body, const char* name) {
    // Plus signs become spaces before percent-decoding, so that an encoded plus (%2B) in a
    // password is kept.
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

// A price link: it opens the vendor's pick page, whose title is the price message, so the
// message reaches the program from a browser without scripts too.
QByteArray priceLink(const QByteArray& pickPath, const QByteArray& message, const QByteArray& text) {
    // The message has to be encoded because its separators may have a meaning in a URL:
    // "SPQ5;B;61.2" travels as "SPQ5%3BB%3B61.2", and the pick page decodes it again.
    return "<a href=\"" + pickPath + "?m=" + QUrl::toPercentEncoding(QString::fromLatin1(message)) +
           "\">" + text + "</a>";
}

QByteArray rows(const VendorQuoteSource& source, const QByteArray& pickPath, const QByteArray& prefix,
                char separator) {
    QByteArray out;
    for (const VendorQuote& q : vendorQuotes(source)) {
        // Buying takes the ask and selling the bid. With the fixed quotes, code 700 gives
        // "SPQ700;B;402.2" and "SPQ700;S;402" for ETNet, and "SPT700,B,402.2" for TSCI.
        const QByteArray buy = prefix + q.code + separator + "B" + separator + q.ask;
        const QByteArray sell = prefix + q.code + separator + "S" + separator + q.bid;
        out += "<tr><td>" + q.code + "</td><td>" + priceLink(pickPath, buy, "Buy " + q.ask) +
               "</td><td>" + priceLink(pickPath, sell, "Sell " + q.bid) + "</td></tr>";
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
        // Any method but POST gets the same 403 page as a wrong password, and so does an empty
        // user, for whom the password rule would still yield a text.
        if (r.method != "POST" || user.isEmpty() ||
            formField(r.body, "userPasswd") != vendorPortalPassword(user))
            return vendorRefused("ETNet");
        return pricePage("ETNet",
                         "ETNet quotes - " + html(user) + " (" +
                             html(formField(r.body, "userLang")) + ")",
                         rows(quotes, "/etnet/pick", "SPQ", ';'));
    });
    // The pick pages: the price message as the title, above the quotes.
    for (const auto& [path, vendor, prefix, separator] :
         {std::tuple{"/etnet/pick", "ETNet", "SPQ", ';'}, std::tuple{"/tsci/pick", "TSCI", "SPT", ','}}) {
        // Named copies for the handler, which outlives this loop and its table; they also turn the
        // table's character pointers into the byte arrays that rows() takes.
        const QByteArray pickPath = path, heading = QByteArray(vendor) + " quotes",
                         messagePrefix = prefix;
        const char sep = separator;
        http.setRoute(QString::fromLatin1(path), [=](const Request& r) {
            const QString message =
                QUrlQuery(r.query).queryItemValue(QStringLiteral("m"), QUrl::FullyDecoded);
            // The message comes from the URL and is escaped for the markup; the browser undoes
            // that, so the title reads as the message was built. The quotes follow again, so
            // another price can be picked from here.
            return pricePage(html(message), heading, rows(quotes, pickPath, messagePrefix, sep));
        });
    }
    http.setRoute(QStringLiteral("/tsci/api/Login.aspx"), [quotes](const Request& r) {
        // The method chooses the page: without POST, org and lang are read from the query and no
        // key is asked for; with POST the fields come from the body and the key decides.
        if (r.method != "POST") {
            const QUrlQuery query(r.query);
            return pricePage("TSCI",
                             "TSCI delayed quotes - " +
                                 html(query.queryItemValue("org", QUrl::FullyDecoded)) + " (" +
                                 html(query.queryItemValue("lang", QUrl::FullyDecoded)) + ")",
                             rows(quotes, "/tsci/pick", "SPT", ','));
        }
        // The key alone is compared; account and lang are merely shown in the heading.
        if (formField(r.body, "key") != vendorPricePagesKey())
            return vendorRefused("TSCI");
        return pricePage("TSCI",
                         "TSCI real-time quotes - " + html(formField(r.body, "account")) + " (" +
                             html(formField(r.body, "lang")) + ")",
                         rows(quotes, "/tsci/pick", "SPT", ','));
    });
}

}  // namespace testpeer
