#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace testpeer {

class HttpServer;

// The password the demo's quote portals take for a user: the stand-in password library's
// rule (the user in lower case and "-quotes").
QString vendorPortalPassword(const QString& user);

// The two quote vendors' portals as the demo needs them: "/aastocks/login" (the login form
// of Uname, Password, broker and Lang) and "/aastocks/quote?code=" answer a quote page whose
// trade links call the page's placeOrder; "/megahub/trade" (userLogin and userPasswd, or u
// and p) answers a page whose trade links put "SP" orders into the page title. A wrong
// password gets 403 and a page saying so. The quotes are those of `quotes` (bid and ask of a
// five-digit code, empty while it has none), else the portal's own fixed ones.
// The vendor price pages of VendorPricePages.h are bound with them.
using VendorQuoteSource = std::function<std::pair<QByteArray, QByteArray>(const QString& code)>;
void bindVendorPortals(HttpServer& http, VendorQuoteSource quotes = {});

// A quote the portals show: a code as the vendors write it ("5", "700"), its bid and ask.
struct VendorQuote {
    QByteArray code;
    QByteArray bid;
    QByteArray ask;
};
// The portals' quotes now: those of `quotes` where it has them, else the fixed ones.
QList<VendorQuote> vendorQuotes(const VendorQuoteSource& quotes);

// The best bid and ask of the model's instrument, as its market-data item carries them.
class ExchangeModel;
VendorQuoteSource livingQuotes(const ExchangeModel& model);

}  // namespace testpeer
