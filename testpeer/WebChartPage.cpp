#include "WebChartPage.h"

#include "HttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace testpeer {

namespace {

QString value(const QUrlQuery& query, const char* name) {
    return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

QByteArray jsonString(const QString& text) {
    const QByteArray json = QJsonDocument(QJsonObject{{"v", text}}).toJson(QJsonDocument::Compact);
    return json.mid(5, json.size() - 6);
}

QByteArray hmacHex(const QByteArray& key, const QByteArray& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    size_t length = 0;
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.constData(), size_t(key.size()),
                   reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()),
                   out, sizeof out, &length))
        return {};
    return QByteArray(reinterpret_cast<const char*>(out), int(length)).toHex();
}

}  // namespace

QString refuseWebChartRequest(const QUrlQuery& query, const WebChartKeys& keys) {
    if (keys.signingKey.isEmpty())
        return QStringLiteral("no signing key configured");
    if (value(query, "key") != keys.clientKey)
        return QStringLiteral("unknown client key");
    bool number = false;
    const QString stamp = value(query, "timestamp");
    stamp.toLongLong(&number);
    if (!number)
        return QStringLiteral("no time stamp");
    // The members in the order the service signs them, not sorted as a JSON object would be.
    const QByteArray text = stamp.toLatin1() + "/OJVChart/vchart{\"account\":" +
                            jsonString(value(query, "account")) +
                            ",\"broker\":" + jsonString(value(query, "broker")) +
                            ",\"pmode\":" + jsonString(value(query, "pmode")) + "}";
    const QByteArray expected = hmacHex(keys.signingKey.toUtf8(), text);
    const QByteArray sent = value(query, "token").toLatin1();
    if (expected.isEmpty() || sent.size() != expected.size() ||
        CRYPTO_memcmp(sent.constData(), expected.constData(), size_t(sent.size())) != 0)
        return QStringLiteral("bad signature");
    return {};
}

void bindWebChart(HttpServer& http, const WebChartKeys& keys) {
    http.setRoute(QStringLiteral("/chart"), [keys](const Request& r) {
        const QUrlQuery query(r.query);
        const QString refused = refuseWebChartRequest(query, keys);
        if (!refused.isEmpty())
            return Response::text("<html><body><h2>Web chart</h2><p>Request refused: " +
                                      refused.toHtmlEscaped().toUtf8() + "</p></body></html>",
                                  403, "text/html; charset=utf-8");
        const auto row = [&query](const char* caption, const char* name) {
            return "<tr><td>" + QByteArray(caption) + "</td><td>" +
                   value(query, name).toHtmlEscaped().toUtf8() + "</td></tr>";
        };
        const QString symbol = value(query, "symbol");
        QByteArray page = "<html><head><title>Web chart " + symbol.toHtmlEscaped().toUtf8() +
                          "</title></head><body><h2>Web chart: " +
                          symbol.toHtmlEscaped().toUtf8() + "</h2><table>";
        page += row("Symbol", "symbol") + row("Exchange", "exchange") + row("Periods", "ct") +
                row("Prices", "pmode") + row("Language", "Lang") + row("Account", "account");
        page += "</table><p>Signature verified.</p></body></html>";
        return Response::text(page, 200, "text/html; charset=utf-8");
    });
}

}  // namespace testpeer
