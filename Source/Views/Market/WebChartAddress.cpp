#include "WebChartAddress.h"

#include "zubLog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <openssl/evp.h>

namespace WebChartAddress {

QString baseAddress(const QString& chartUrl) {
    const int mark = chartUrl.indexOf(u'?');
    if (mark < 0)
        return chartUrl + u'?';
    if (mark == chartUrl.size() - 1)
        return chartUrl;
    return chartUrl + u'&';
}

qint64 timeStamp(qint64 msecsSinceEpoch) {
    return msecsSinceEpoch / 1000 * 1000;
}

QString hmacSha256Hex(const QString& key, const QString& text) {
    const QByteArray k = key.toUtf8();
    const QByteArray data = text.toUtf8();
    unsigned char out[EVP_MAX_MD_SIZE];
    size_t length = 0;
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, k.constData(), size_t(k.size()),
                   reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()),
                   out, sizeof out, &length))
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), int(length)).toHex());
}

QString signedText(qint64 stamp, const QString& account, const QString& token,
                   const QString& priceMode) {
    // Written by hand: the service checks the members in this order, which a JSON object
    // (sorted by key) would not keep.
    const auto quoted = [](const QString& value) {
        const QByteArray json =
            QJsonDocument(QJsonObject{{"v", value}}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(json.mid(5, json.size() - 6));
    };
    return QStringLiteral("%1/OJVChart/vchart{\"account\":%2,\"broker\":%3,\"pmode\":%4}")
        .arg(stamp)
        .arg(quoted(account), quoted(token), quoted(priceMode));
}

QString pageAddress(const TChartRequest& r) {
    if (r.signingKey.isEmpty()) {
        zubLogMsg(QStringLiteral("Web chart: no signing key configured, no page opened"),
                  zubLogWarning);
        return {};
    }
    const QString priceMode =
        r.marketDataMode == 1 ? QStringLiteral("rt") : QStringLiteral("delay");
    const QString language = r.language == 2   ? QStringLiteral("CHT")
                             : r.language == 3 ? QStringLiteral("CHS")
                                               : QStringLiteral("ENG");
    const qint64 stamp = timeStamp(r.msecsSinceEpoch);
    const QString signature =
        hmacSha256Hex(r.signingKey, signedText(stamp, r.account, r.token, priceMode));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ct"), r.periodCodes.join(u','));
    query.addQueryItem(QStringLiteral("symbol"), r.symbol);
    query.addQueryItem(QStringLiteral("exchange"), r.exchange);
    query.addQueryItem(QStringLiteral("pmode"), priceMode);
    query.addQueryItem(QStringLiteral("Lang"), language);
    query.addQueryItem(QStringLiteral("theme"), QStringLiteral("day"));
    query.addQueryItem(QStringLiteral("account"), r.account);
    query.addQueryItem(QStringLiteral("broker"), r.token);
    query.addQueryItem(QStringLiteral("key"), r.clientKey);
    query.addQueryItem(QStringLiteral("timestamp"), QString::number(stamp));
    query.addQueryItem(QStringLiteral("token"), signature);
    query.addQueryItem(QStringLiteral("sid"), r.sessionId);
    // Every reserved character of a value is encoded, so a symbol cannot add a parameter.
    QString encoded;
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (!encoded.isEmpty())
            encoded += u'&';
        encoded += name + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    const QString address = baseAddress(r.chartUrl) + encoded;
    zubLogMsg(QStringLiteral("Web chart: ") + maskedForLog(address), zubLogInfo);
    return address;
}

QString maskedForLog(const QString& address) {
    QString masked = address;
    for (const char* name : {"broker", "key", "token", "sid"}) {
        const QString mark = QLatin1Char('&') + QLatin1String(name) + u'=';
        int at = masked.indexOf(mark);
        if (at < 0)
            continue;
        at += mark.size();
        const int end = masked.indexOf(u'&', at);
        masked.replace(at, (end < 0 ? masked.size() : end) - at, QStringLiteral("***"));
    }
    return masked;
}

}  // namespace WebChartAddress
