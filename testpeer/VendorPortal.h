#pragma once

#include <QString>

namespace testpeer {

class HttpServer;

// The password the demo's quote portals take for a user: the stand-in password library's
// rule (the user in lower case and "-quotes").
QString vendorPortalPassword(const QString& user);

// The two quote vendors' portals as the demo needs them: "/aastocks/login" (the login form
// of Uname, Password, broker and Lang) and "/aastocks/quote?code=" answer a quote page whose
// trade links call the page's placeOrder; "/megahub/trade" (userLogin and userPasswd, or u
// and p) answers a page whose trade links put "SP" orders into the page title. A wrong
// password gets 403 and a page saying so.
void bindVendorPortals(HttpServer& http);

}  // namespace testpeer
