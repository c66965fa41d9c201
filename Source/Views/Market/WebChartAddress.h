#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The signed page address of the outside web chart service for one symbol.
namespace WebChartAddress {

// The configured service address ready for query pairs: "?" appended when it has none, "&"
// when its "?" is followed by a query, unchanged when it ends in its only "?".
QString baseAddress(const QString& chartUrl);

// Milliseconds since 1970 in UTC, truncated to whole seconds (so it always ends in 000).
qint64 timeStamp(qint64 msecsSinceEpoch);

// HMAC-SHA256 of the text's UTF-8 bytes under the key's UTF-8 bytes, in lower-case hex.
QString hmacSha256Hex(const QString& key, const QString& text);

// The text the service signs: the time stamp, "/OJVChart/vchart" and a compact JSON object
// of account, broker (the session token) and price mode, in that order.
QString signedText(qint64 stamp, const QString& account, const QString& token,
                   const QString& priceMode);

struct TChartRequest {
    QString chartUrl;
    QStringList periodCodes;  // "t", "1", "3", "5", "d", "w", "m" the user may see
    QString symbol, exchange;
    int marketDataMode = 1;  // 1 streaming
    int language = 1;        // 1 English, 2 traditional, 3 simplified Chinese
    QString account, token, sessionId;
    QString clientKey, signingKey;  // installation settings
    qint64 msecsSinceEpoch = 0;
};

// The page address; empty (and a warning logged) without a signing key, since the service
// refuses unsigned requests and an unsigned address would leak the session to no purpose.
// Every value is percent-encoded; the logged form hides token, session, key and signature.
QString pageAddress(const TChartRequest& request);
QString maskedForLog(const QString& address);

}  // namespace WebChartAddress
