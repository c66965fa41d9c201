#pragma once

#include <QByteArray>
#include <QString>

namespace testpeer {

class HttpServer;
struct Request;

// The broker's web portals as the demo has them: "/portal/<key>" for each address key of the
// portal views ("eIPOURL", "eStatementURL", ...). Each answers a page that echoes the request
// it received: the key, the method, the query, the form fields decoded (in the code page the
// page says) and the raw body, so a person can read what was sent.
QByteArray portalEchoPage(const QString& key, const Request& request);
void bindPortalEchoPages(HttpServer& http);

// The same portals as the demo desk shows them: "/portal/<key>" answers the page
// "<folder>/<key>.html", the broker's content, with "{user}" standing for the user the
// request named. Nothing the request carried is shown back (a portal form may carry the
// login password); a key with no page is not found.
QByteArray portalContentPage(const QString& folder, const QString& key, const Request& request);
void bindPortalPages(HttpServer& http, const QString& folder);

}  // namespace testpeer
