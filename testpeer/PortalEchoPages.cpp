#include "PortalEchoPages.h"

#include "HttpServer.h"

#include "rtCodePage.h"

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

}  // namespace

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
