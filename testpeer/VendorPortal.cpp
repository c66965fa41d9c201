/*
 * Serves the quote pages of two vendors from a short quote list that is rebuilt for each request.
 * A login handler reads the posted form, checks it against vendorPortalPassword and passes the
 * list from quotesOf to a builder, whose markup page() completes. The handlers hold copies of the
 * quote source, so whatever that source refers to must live as long as the routes.
 */
#include "VendorPortal.h"

#include "ExchangeModel.h"
#include "HttpServer.h"
#include "VendorPricePages.h"

#include <QList>
#include <QUrlQuery>

namespace testpeer {

namespace {

using Quote = VendorQuote;

// The portals' quotes of the day: the living market's where it has them.
QList<Quote> quotesOf(const VendorQuoteSource& source) {
    // These prices stand when there is no source, or when it has no full quote for a code.
    QList<Quote> quotes = {{"5", "61.15", "61.2"}, {"700", "402", "402.2"}};
    if (source)
        for (Quote& q : quotes) {
            // The source is asked by the five-digit code, so "5" is looked up as "00005" and "700"
            // as "00700", while the page keeps the short form.
            const auto [bid, ask] = source(QString::fromLatin1(q.code).rightJustified(5, u'0'));
            // Bid and ask are replaced together or not at all, so a live bid is never paired with
            // a fixed ask.
            if (!bid.isEmpty() && !ask.isEmpty()) {
                q.bid = bid;
                q.ask = ask;
            }
        }
    return quotes;
}

// QUrlQuery leaves a plus sign alone, although a form sends a space as one. The replacement has to
// come before the percent-decoding: a typed plus arrives as %2B and so survives it.
QString field(const Request& request, const char* name) {
    return QUrlQuery(QString::fromUtf8(request.body).replace(u'+', u' '))
        .queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
}

// The head is still open where body begins, so that a builder can put a script there; the builders
// therefore start with their own "</head><body>" or reach it after the script.
Response page(const QByteArray& title, const QByteArray& body, int status = 200) {
    return Response::text("<html><head><title>" + title + "</title>" + body + "</html>", status,
                          "text/html; charset=utf-8");
}

Response refused() {
    return page("Login refused", "<body><p>Wrong user or password</p></body>", 403);
}

// The portal's own placeOrder does nothing: the program replaces it with one that writes
// the order into the title.
QByteArray aastocksQuote(const QList<Quote>& quotes, const QString& only) {
    QByteArray body =
        "<script>var Formatter = { format5DSymbol: function (s) { return ('00000' + s)"
        ".slice(-5); } }; function placeOrder(symbol, buysell, price, instr) {}</script>"
        "</head><body><h3>AAStocks quotes</h3><table>";
    for (const Quote& q : quotes) {
        // Compared as numbers, so "00005" finds "5". An empty code lists all quotes; text that is
        // no number becomes 0, matches nothing and leaves the table empty.
        if (!only.isEmpty() && only.toInt() != q.code.toInt())
            continue;
        const QByteArray code = q.code;
        // A buyer pays the ask and a seller gets the bid, hence the crossed prices: for code 5 the
        // fixed quotes give placeOrder('5','B','61.2','') and placeOrder('5','S','61.15','').
        body += "<tr><td>" + code + "</td><td><a href=\"javascript:placeOrder('" + code +
                "','B','" + q.ask + "','')\">Buy " + q.ask + "</a></td><td><a href=\"javascript:"
                "placeOrder('" + code + "','S','" + q.bid + "','')\">Sell " + q.bid +
                "</a></td></tr>";
    }
    return body + "</table></body>";
}

QByteArray megahubTrade(const QList<Quote>& quotes) {
    QByteArray body = "</head><body><h3>MegaHub trade</h3><table>";
    for (const Quote& q : quotes) {
        const QByteArray code = q.code;
        // The click writes the order into the title, such as "SPx5;B;61.2"; returning false keeps
        // the browser from following the "#" link.
        body += "<tr><td>" + code + "</td><td><a href=\"#\" onclick=\"document.title='SPx" +
                code + ";B;" + q.ask + "'; return false;\">Buy " + q.ask + "</a></td></tr>";
    }
    return body + "</table></body>";
}

// The html5 portal: the quotes sit in the frame "right", whose own title carries the order
// of a trade link; the program relays that title to the page's.
QByteArray megahubHtml5(const QString& user) {
    return "</head><body style=\"margin:0\"><h3 style=\"margin:4px\">MegaHub HTML5 - " +
           user.toHtmlEscaped().toUtf8() +
           "</h3><iframe name=\"right\" src=\"/megahub/html5/quotes\" "
           "style=\"border:0;width:100%;height:85%\"></iframe></body>";
}

QByteArray megahubHtml5Quotes(const QList<Quote>& quotes) {
    QByteArray body = "</head><body><table>";
    for (const Quote& q : quotes) {
        const QByteArray code = q.code;
        body += "<tr><td>" + code + "</td><td><a href=\"#\" onclick=\"document.title='SPx" +
                code + ";B;" + q.ask + "'; return false;\">Buy " + q.ask +
                "</a></td><td><a href=\"#\" onclick=\"document.title='SPx" + code + ";S;" +
                q.bid + "'; return false;\">Sell " + q.bid + "</a></td></tr>";
    }
    return body + "</table></body>";
}

}  // namespace

QList<VendorQuote> vendorQuotes(const VendorQuoteSource& quotes) {
    return quotesOf(quotes);
}

QString vendorPortalPassword(const QString& user) {
    // The cut applies to the whole text, not to the user name: "Demo" gives "demo-quotes", while a
    // name of more than 13 characters loses the end of the suffix. An empty name would still give
    // "-quotes", so the login handlers test for it first.
    return (user.toLower() + QStringLiteral("-quotes")).left(20);
}

VendorQuoteSource livingQuotes(const ExchangeModel& model) {
    // The model is held by reference and must outlive each copy of the returned function. A
    // missing value comes back as an empty array, which quotesOf takes as no quote.
    return [&model](const QString& code) {
        const QHash<int, QByteArray> v = model.values(code);
        return std::pair{v.value(1), v.value(2)};
    };
}

void bindVendorPortals(HttpServer& http, VendorQuoteSource quotes) {
    http.setRoute(QStringLiteral("/aastocks/login"), [quotes](const Request& r) {
        const QString user = field(r, "Uname");
        if (user.isEmpty() || field(r, "Password") != vendorPortalPassword(user))
            return refused();
        return page("AAStocks", aastocksQuote(quotesOf(quotes), QString()));
    });
    http.setRoute(QStringLiteral("/aastocks/quote"), [quotes](const Request& r) {
        const QString code =
            QUrlQuery(r.query).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        return page("AAStocks " + code.toHtmlEscaped().toUtf8(), aastocksQuote(quotesOf(quotes), code));
    });
    http.setRoute(QStringLiteral("/megahub/trade"), [quotes](const Request& r) {
        QString user = field(r, "userLogin");
        QString password = field(r, "userPasswd");
        // An empty userLogin selects the html5 form with its fields u and p. If u is empty too,
        // the check below refuses the request.
        const bool html5 = user.isEmpty();
        if (html5) {
            user = field(r, "u");
            password = field(r, "p");
        }
        if (user.isEmpty() || password != vendorPortalPassword(user))
            return refused();
        return html5 ? page("MegaHub", megahubHtml5(user)) : page("MegaHub", megahubTrade(quotesOf(quotes)));
    });
    // Requested by the frame inside the html5 page, not by the login form, so there are no form
    // fields to read here.
    http.setRoute(QStringLiteral("/megahub/html5/quotes"), [quotes](const Request&) {
        return page("MegaHub quotes", megahubHtml5Quotes(quotesOf(quotes)));
    });
    bindVendorPricePages(http, quotes);
}

}  // namespace testpeer
