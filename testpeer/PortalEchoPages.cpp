#include "PortalEchoPages.h"

#include "HttpServer.h"

#include "rtCodePage.h"

#include <QDir>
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

// The user a portal request names, from its form or its query: the views name it in fields
// of their own.
QString requestUser(const Request& request) {
    for (const QByteArray& text : {request.body, request.query.toLatin1()})
        for (const QByteArray& pair : text.split('&')) {
            const int eq = int(pair.indexOf('='));
            if (eq <= 0)
                continue;
            const QString name = decodeFormValue(pair.left(eq)).toLower();
            if (name == QLatin1String("account") || name == QLatin1String("acct") ||
                name == QLatin1String("usercode") || name == QLatin1String("userid"))
                return decodeFormValue(pair.mid(eq + 1));
            // The reports name the user first, then the members under him.
            if (name == QLatin1String("usermembers"))
                return decodeFormValue(pair.mid(eq + 1)).section(u',', 0, 0);
        }
    return QString();
}

}  // namespace

QByteArray portalContentPage(const QString& folder, const QString& key, const Request& request) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!name.match(key).hasMatch())
        return QByteArray();
    QFile file(QDir(folder).filePath(key + QStringLiteral(".html")));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QString page = QString::fromUtf8(file.readAll());
    return page.replace(QStringLiteral("{user}"), requestUser(request).toHtmlEscaped()).toUtf8();
}

void bindPortalPages(HttpServer& http, const QString& folder) {
    http.setRoutePrefix(QStringLiteral("/portal/"), [folder](const Request& request) {
        const QString key = request.path.mid(int(qstrlen("/portal/")));
        const QByteArray page = portalContentPage(folder, key, request);
        return page.isEmpty() ? Response::text("no such page\n", 404, "text/plain")
                              : Response::text(page, 200, "text/html; charset=utf-8");
    });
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
