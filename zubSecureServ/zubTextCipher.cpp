#include "zubTextCipher.h"

#include "rtCodePage.h"
#include "zubSecureServ.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>

namespace {

const char kAlphabet[] = "aAbBcCdDeEfFgGhHiIjJkKlLmMnNoOpPqQrRsStTuUvVwWxXyYzZ0123456789+=";
static_assert(sizeof(kAlphabet) == 65);

}  // namespace

QString ConvertBase256to64(const QByteArray& bytes) {
    QString text;
    text.reserve((bytes.size() * 8 + 5) / 6);
    quint32 bits = 0;
    int count = 0;
    for (char c : bytes) {
        bits = (bits << 8) | uchar(c);
        count += 8;
        while (count >= 6) {
            count -= 6;
            text += QLatin1Char(kAlphabet[(bits >> count) & 0x3F]);
        }
    }
    if (count > 0)
        text += QLatin1Char(kAlphabet[(bits << (6 - count)) & 0x3F]);
    return text;
}

QByteArray ConvertBase64to256(const QString& text) {
    QByteArray bytes;
    quint32 bits = 0;
    int count = 0;
    for (QChar c : text) {
        const char* at = c.unicode() > 0 && c.unicode() < 128
                             ? strchr(kAlphabet, char(c.unicode()))
                             : nullptr;
        if (!at)
            continue;  // not of the alphabet: no bits
        bits = (bits << 6) | quint32(at - kAlphabet);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.append(char((bits >> count) & 0xFF));
        }
    }
    return bytes;
}

QString DESDataEncryptMsg(const QString& text, const QString& key) {
    return ConvertBase256to64(MsgEncrypt(rt::stringToAnsi(key), rt::stringToAnsi(text)));
}

QString DESDataDecryptMsg(const QString& text, const QString& key) {
    return rt::ansiToString(MsgDecrypt(rt::stringToAnsi(key), ConvertBase64to256(text)));
}

QString TimeBasedPassword(const QByteArray& key, qint64 unixSeconds, int interval, int digits) {
    if (interval <= 0 || digits < 0 || unixSeconds < 0)
        return QString();
    quint64 step = quint64(unixSeconds / interval);
    unsigned char message[8];
    for (int i = 7; i >= 0; --i) {
        message[i] = static_cast<unsigned char>(step & 0xFF);
        step >>= 8;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha1(), key.constData(), int(key.size()), message, sizeof message, digest,
              &length) ||
        length < 20)
        return QString();
    const int offset = digest[length - 1] & 0x0F;
    const quint32 code = (quint32(digest[offset] & 0x7F) << 24) |
                         (quint32(digest[offset + 1]) << 16) |
                         (quint32(digest[offset + 2]) << 8) | quint32(digest[offset + 3]);
    quint64 modulus = 1;
    for (int i = 0; i < digits && modulus <= quint64(code); ++i)
        modulus *= 10;
    const quint64 value = modulus > quint64(code) ? code : code % modulus;
    QString text = QString::number(value);
    if (text.size() < digits)
        text.prepend(QString(digits - text.size(), QLatin1Char('0')));
    return text;
}

QString CompactJsonObject(const QList<QPair<QString, QString>>& pairs) {
    // The array form escapes a string exactly as JSON wants; the brackets come off.
    const auto quoted = [](const QString& value) {
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    };
    QString text = QStringLiteral("{");
    for (int i = 0; i < pairs.size(); ++i) {
        if (i)
            text += QLatin1Char(',');
        text += quoted(pairs[i].first) + QLatin1Char(':') + quoted(pairs[i].second);
    }
    return text + QLatin1Char('}');
}
