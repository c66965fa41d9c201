#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace testpeer {

class HttpServer;
struct Request;

// The broker's web portals as the demo has them: "/portal/<key>" for each address key of the
// portal views ("eIPOURL", "eStatementURL", ...). Each answers a page that echoes the request
// it received: the key, the method, the query, the form fields decoded (in the code page the
// page says) and the raw body, so a person can read what was sent.
QByteArray portalEchoPage(const QString& key, const Request& request);
void bindPortalEchoPages(HttpServer& http);

// The rows of a report page from the broker's own records: the key of the page and the users
// the request named (the user first, then the members under him), as HTML table rows.
using PortalRows = std::function<QByteArray(const QString& key, const QStringList& users)>;

// The same portals as the demo desk shows them: "/portal/<key>" answers the page
// "<folder>/<key>.html", the broker's content, with "{user}" standing for the user the
// request named and "{rows}" for what `rows` gives. Nothing the request carried is shown
// back (a portal form may carry the login password); a key with no page is not found.
QByteArray portalContentPage(const QString& folder, const QString& key, const Request& request,
                             const PortalRows& rows = {});
void bindPortalPages(HttpServer& http, const QString& folder, PortalRows rows = {});

// The order audit report's rows: the day's audit trail of the order server's database for
// the users named, one row an action, oldest first.
class OrderServerSimulator;
PortalRows orderAuditRows(const OrderServerSimulator& orders);

}  // namespace testpeer
