#include "PortalEchoPages.h"

#include "HttpServer.h"
#include "OrderServerSimulator.h"

#include "rtCodePage.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>

namespace testpeer {

namespace {

// Form decoding in the sender's ANSI code page: "+" is a blank, "%xx" a byte.
QString decodeFormValue(const QByteArray& value) {
    QByteArray bytes = value;
    bytes.replace('+', ' ');
    return rt::ansiToString(QByteArray::fromPercentEncoding(bytes));
}

QByteArray row(const QString& name, const QString& value) {
    return "<tr><th>" + name.toHtmlEscaped().toUtf8() + "</th><td id=\"" + name.toHtmlEscaped().toUtf8() + "\">" +
           value.toHtmlEscaped().toUtf8() + "</td></tr>\n";
}

QByteArray fieldRows(const QByteArray& text) {
    QByteArray rows;
    for (const QByteArray& pair : text.split('&')) {
        if (pair.isEmpty())
            continue;
        const int eq = int(pair.indexOf('='));
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        rows += row(decodeFormValue(name), eq < 0 ? QString() : decodeFormValue(pair.mid(eq + 1)));
    }
    return rows;
}

// The users a portal request names, from its form or its query: the views name the user in
// fields of their own; the reports name the user first, then the members under him.
QStringList requestUsers(const Request& request) {
    for (const QByteArray& text : {request.body, request.query.toLatin1()})
        for (const QByteArray& pair : text.split('&')) {
            const int eq = int(pair.indexOf('='));
            if (eq <= 0)
                continue;
            const QString name = decodeFormValue(pair.left(eq)).toLower();
            if (name == QLatin1String("account") || name == QLatin1String("acct") ||
                name == QLatin1String("usercode") || name == QLatin1String("userid"))
                return {decodeFormValue(pair.mid(eq + 1))};
            if (name == QLatin1String("usermembers"))
                return decodeFormValue(pair.mid(eq + 1)).split(u',', Qt::SkipEmptyParts);
        }
    return {};
}

}  // namespace

QByteArray portalContentPage(const QString& folder, const QString& key, const Request& request,
                             const PortalRows& rows) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!name.match(key).hasMatch())
        return QByteArray();
    QFile file(QDir(folder).filePath(key + QStringLiteral(".html")));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QString page = QString::fromUtf8(file.readAll());
    const QStringList users = requestUsers(request);
    page.replace(QStringLiteral("{user}"), users.value(0).toHtmlEscaped());
    if (page.contains(QLatin1String("{rows}")))
        page.replace(QStringLiteral("{rows}"),
                     rows ? QString::fromUtf8(rows(key, users)) : QString());
    return page.toUtf8();
}

void bindPortalPages(HttpServer& http, const QString& folder, PortalRows rows) {
    http.setRoutePrefix(QStringLiteral("/portal/"), [folder, rows](const Request& request) {
        const QString key = request.path.mid(int(qstrlen("/portal/")));
        const QByteArray page = portalContentPage(folder, key, request, rows);
        return page.isEmpty() ? Response::text("no such page\n", 404, "text/plain")
                              : Response::text(page, 200, "text/html; charset=utf-8");
    });
}

PortalRows orderAuditRows(const OrderServerSimulator& orders) {
    return [&orders](const QString& key, const QStringList& users) {
        if (key != QLatin1String("ORDAuditRptURL"))
            return QByteArray();
        static const QHash<QString, QString> actions{
            {QStringLiteral("ADD"), QStringLiteral("Add")},
            {QStringLiteral("CHG"), QStringLiteral("Change")},
            {QStringLiteral("CXL"), QStringLiteral("Cancel")},
            {QStringLiteral("TRD"), QStringLiteral("Fill")}};
        const auto cell = [](const QString& text) {
            return "<td>" + text.toHtmlEscaped().toUtf8() + "</td>";
        };
        const auto figure = [](double value) { return QString::number(value, 'g', 12); };
        QByteArray html;
        for (const OrderServerSimulator::AuditEntry& e : orders.dayAuditTrail(users))
            html += "<tr>" + cell(e.time) + cell(e.orderNo) + cell(e.account) + cell(e.symbol) +
                    cell(actions.value(e.action, e.action)) + cell(figure(e.quantity)) +
                    cell(e.price > 0 ? figure(e.price) : QString()) + cell(e.user) + "</tr>\n";
        return html.isEmpty()
                   ? QByteArray("<tr><td colspan=\"8\">No order changes today.</td></tr>\n")
                   : html;
    };
}

QByteArray portalEchoPage(const QString& key, const Request& request) {
    QByteArray page = "<html><head><meta charset=\"utf-8\"><title>" + key.toHtmlEscaped().toUtf8() +
                      "</title></head><body><h3>Portal " + key.toHtmlEscaped().toUtf8() +
                      "</h3>\n<table border=\"1\">\n";
    page += row(QStringLiteral("method"), QString::fromLatin1(request.method));
    page += row(QStringLiteral("query"), request.query);
    page += row(QStringLiteral("content type"), QString::fromLatin1(request.header("Content-Type")));
    page += row(QStringLiteral("code page"), QStringLiteral("ANSI (fields decoded in the sender's code page)"));
    page += "</table>\n<h4>Query fields</h4>\n<table border=\"1\">\n" + fieldRows(request.query.toLatin1()) + "</table>\n";
    page += "<h4>Form fields</h4>\n<table border=\"1\">\n" + fieldRows(request.body) + "</table>\n";
    page += "<h4>Body</h4>\n<pre id=\"body\">" + QString::fromLatin1(request.body).toHtmlEscaped().toUtf8() +
            "</pre></body></html>\n";
    return page;
}

void bindPortalEchoPages(HttpServer& http) {
    http.setRoutePrefix(QStringLiteral("/portal/"), [](const Request& request) {
        const QString key = request.path.mid(int(qstrlen("/portal/")));
        return Response::text(portalEchoPage(key, request), 200, "text/html; charset=utf-8");
    });
}

}  // namespace testpeer
