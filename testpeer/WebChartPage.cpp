/*
 * Answers the chart request with one self-contained page, once its signature has been verified.
 * The handler passes the query to refuseWebChartRequest, where an empty text means accepted, then
 * lists the request's values and embeds the picture that webChartCandles draws. The signed text is
 * rebuilt here byte by byte, so its member order, spacing and escaping must equal the sender's.
 */
#include "WebChartPage.h"

#include "HttpServer.h"

#include <QJsonDocument>
#include <QBuffer>
#include <QPainter>
#include <QJsonObject>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>

namespace testpeer {

namespace {

QString value(const QUrlQuery& query, const char* name) {
    return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

// Lets Qt do the quoting and escaping by wrapping the text in an object and cutting that away
// again: {"v":"abc"} has 11 bytes, and dropping the 5 of {"v": and the closing brace leaves the 5
// bytes "abc" with its quotes.
QByteArray jsonString(const QString& text) {
    const QByteArray json = QJsonDocument(QJsonObject{{"v", text}}).toJson(QJsonDocument::Compact);
    return json.mid(5, json.size() - 6);
}

// Gives 64 lower-case hex digits, or an empty array when OpenSSL fails, which the caller must not
// take for a signature.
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

QImage webChartCandles(const QList<HistoryFixture::Bar>& all) {
    constexpr int kShown = 120, kStep = 6, kHeight = 300;
    // Keeps the last 120 bars: of 300 it starts at index 180, and with fewer than 120 the maximum
    // holds the start at 0.
    const QList<HistoryFixture::Bar> bars = all.mid(std::max<qsizetype>(0, all.size() - kShown));
    if (bars.isEmpty())
        return {};
    double high = bars.front().high, low = bars.front().low;
    for (const HistoryFixture::Bar& b : bars) {
        high = std::max(high, b.high);
        low = std::min(low, b.low);
    }
    // When all shown prices are equal the span would be 0 and the scaling below would divide by
    // it.
    const double span = high > low ? high - low : 1;
    // Pixel rows grow downwards, so the highest price lies at 4 and the lowest at 296. With a
    // range of 100 to 110, 105 falls on 150.
    const auto y = [&](double price) { return 4 + (high - price) / span * (kHeight - 8); };
    QImage image(kShown * kStep, kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (int i = 0; i < bars.size(); ++i) {
        const HistoryFixture::Bar& b = bars[i];
        // A bar that closes where it opened counts as rising.
        const QColor colour = b.close >= b.open ? WebChartUp : WebChartDown;
        const double mid = i * kStep + kStep / 2.0;
        painter.setPen(colour);
        painter.drawLine(QPointF(mid, y(b.high)), QPointF(mid, y(b.low)));
        // The higher of open and close is the upper edge of the body. Its height is at least one
        // pixel, so a bar with equal open and close stays visible; the body is 4 pixels wide, with
        // one free on either side.
        const double top = y(std::max(b.open, b.close));
        painter.fillRect(QRectF(i * kStep + 1, top,  kStep - 2,
                                std::max(1.0, y(std::min(b.open, b.close)) - top)),
                         colour);
    }
    return image;
}

// The checks run in a fixed order and the first that fails names the reason, so a wrong client key
// is reported even if the signature is wrong too.
QString refuseWebChartRequest(const QUrlQuery& query, const WebChartKeys& keys) {
    if (keys.signingKey.isEmpty())
        return QStringLiteral("no signing key configured");
    if (value(query, "key") != keys.clientKey)
        return QStringLiteral("unknown client key");
    bool number = false;
    const QString stamp = value(query, "timestamp");
    // The conversion only tests that the stamp is a number. The text as sent goes into the
    // signature, not the parsed value, so leading zeros count.
    stamp.toLongLong(&number);
    if (!number)
        return QStringLiteral("no time stamp");
    // The members in the order the service signs them, not sorted as a JSON object would be.
    const QByteArray text = stamp.toLatin1() + "/OJVChart/vchart{\"account\":" +
                            jsonString(value(query, "account")) +
                            ",\"broker\":" + jsonString(value(query, "broker")) +
                            ",\"pmode\":" + jsonString(value(query, "pmode")) + "}";
    // For stamp 1700000000, account A1, broker B and price mode 1 the signed text is
    // 1700000000/OJVChart/vchart{"account":"A1","broker":"B","pmode":"1"}.
    const QByteArray expected = hmacHex(keys.signingKey.toUtf8(), text);
    const QByteArray sent = value(query, "token").toLatin1();
    // The sizes must be equal before CRYPTO_memcmp runs, since it reads that many bytes from both
    // buffers. An empty expected value means that the HMAC failed, and without this test an empty
    // token would match it. The hex digits are compared as text, so the token has to be in lower
    // case.
    if (expected.isEmpty() || sent.size() != expected.size() ||
        CRYPTO_memcmp(sent.constData(), expected.constData(), size_t(sent.size())) != 0)
        return QStringLiteral("bad signature");
    return {};
}

void bindWebChart(HttpServer& http, const WebChartKeys& keys, WebChartBars bars) {
    http.setRoute(QStringLiteral("/chart"), [keys, bars](const Request& r) {
        const QUrlQuery query(r.query);
        const QString refused = refuseWebChartRequest(query, keys);
        if (!refused.isEmpty())
            return Response::text("<html><body><h2>Web chart</h2><p>Request refused: " +
                                      refused.toHtmlEscaped().toUtf8() + "</p></body></html>",
                                  403, "text/html; charset=utf-8");
        // Values come straight from the query, so they are escaped before they enter the page.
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
        page += "</table><p>Signature verified.</p>";
        // The candles travel inside the page, so a browser without image fetching shows them.
        const QList<HistoryFixture::Bar> daily = bars ? bars(symbol) : QList<HistoryFixture::Bar>();
        const QImage candles = webChartCandles(daily);
        // A null image means there were no bars; past this test daily has a last element, which
        // the closing price below relies on.
        if (!candles.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            candles.save(&buffer, "PNG");
            page += "<p><img src=\"data:image/png;base64," + png.toBase64() + "\" width=\"" +
                    QByteArray::number(candles.width()) + "\" height=\"" +
                    QByteArray::number(candles.height()) + "\"></p><p>Daily bars: last close " +
                    QByteArray::number(daily.back().close, 'f', 2) + "</p>";
        }
        page += "</body></html>";
        return Response::text(page, 200, "text/html; charset=utf-8");
    });
}

}  // namespace testpeer
