#pragma once

#include "VendorPortal.h"

#include <QString>

namespace testpeer {

class HttpServer;

// The access key the TSCI pages take from the demo's organisation.
QString vendorPricePagesKey();

// The ETNet and TSCI price pages, whose price links show an "SP" message as the page title:
//   POST /etnet/VerifyUser.do  userLogin, userPasswd, userLang, userBroker: the quote page
//                              for the user's vendor password (vendorPortalPassword), else 403
//   GET  /tsci/api/Login.aspx  ?org=&lang=: the organisation's delayed page
//   POST /tsci/api/Login.aspx  org, key, account, password, lang: the real-time page for the
//                              organisation's key (vendorPricePagesKey), else 403
//   GET  /etnet/pick, /tsci/pick  ?m=: the page a price link opens, titled with the message
// Messages: "SPQ<code>;<side>;<price>" (ETNet) and "SPT<code>,<side>,<price>" (TSCI).
void bindVendorPricePages(HttpServer& http, VendorQuoteSource quotes = {});

}  // namespace testpeer
