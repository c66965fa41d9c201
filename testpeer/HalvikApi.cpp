/*
 * Answers two device-binding requests over HTTP without storing anything about a bound device.
 * Each handler parses the JSON body, looks the account up in the ini file and runs its checks in
 * order, the first failure deciding the error code. Token and secret are hashes computed again at
 * need, so the verifying handler compares the client's token with a fresh result and derives from
 * the same inputs the key that the binding handler handed out encrypted.
 */
#include "HalvikApi.h"

#include "HttpServer.h"
#include "rtIniFile.h"
#include "zubSecureServ.h"
#include "zubTextCipher.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace testpeer {

namespace {

struct BoundUser {
    bool found = false;
    QString code, accessKey;
};

// A missing section and one whose devicebinding does not begin with y or Y both give found =
// false, so callers cannot tell them apart.
BoundUser userOf(const HalvikApiSettings& settings, const QString& account) {
    BoundUser user;
    const rt::TMemIniFile ini(settings.usersFile);
    for (const QString& section : ini.ReadSections()) {
        if (section.compare(account, Qt::CaseInsensitive) != 0)
            continue;
        if (!ini.ReadString(section, "devicebinding", QString()).trimmed().startsWith(
                QLatin1Char('y'), Qt::CaseInsensitive))
            return user;
        user.found = true;
        // A code in "otp" wins; "token" is read when "otp" is missing or blank.
        user.code = ini.ReadString(section, "otp", QString()).trimmed();
        if (user.code.isEmpty())
            user.code = ini.ReadString(section, "token", QString()).trimmed();
        user.accessKey = ini.ReadString(section, "accesskey", QString()).trimmed();
    }
    return user;
}

// The word in what keeps token and secret of one device different. The account is upper-cased to
// agree with the case-insensitive lookup in userOf: "demo" and "Demo" give one digest. The
// fingerprint stays case-sensitive.
QByteArray digest(const HalvikApiSettings& settings, const char* what, const QString& account,
                  const QString& fingerprint) {
    return QCryptographicHash::hash(
        (QString::fromLatin1(what) + u'|' + settings.cipherKey + u'|' + account.toUpper() +
         u'|' + fingerprint)
            .toUtf8(),
        QCryptographicHash::Sha256);
}

QString plainSecret(const HalvikApiSettings& settings, const QString& account,
                    const QString& fingerprint) {
    // 20 ASCII letters and digits, the kind of key an authenticator takes.
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // SHA-256 gives 32 bytes, enough for the 20 read below. The alphabet has 32 characters, so
    // byte 33 gives index 1, "B". The uchar cast keeps bytes above 127 from becoming negative
    // indexes.
    const QByteArray bytes = digest(settings, "secret", account, fingerprint);
    QString secret;
    for (int i = 0; i < 20; ++i)
        secret += QLatin1Char(letters[uchar(bytes[i]) % 32]);
    return secret;
}

Response json(const QList<QPair<QString, QString>>& pairs) {
    QByteArray body = "{";
    for (int i = 0; i < pairs.size(); ++i) {
        // Wrapping the value in a one-element array lets Qt do the quoting and escaping; mid()
        // then cuts the brackets off. Names are written unescaped, and the pairs keep their given
        // order, where a QJsonObject would sort them.
        const QByteArray value = QJsonDocument(QJsonArray{pairs[i].second}).toJson(
            QJsonDocument::Compact);
        body += (i ? "," : "") + QByteArray("\"") + pairs[i].first.toUtf8() + "\":" +
                value.mid(1, value.size() - 2);
    }
    return Response::text(body + "}", 200, "application/json");
}

// A body that is not a JSON object gives an empty object, whose fields then read as empty strings.
QJsonObject bodyOf(const Request& request) {
    return QJsonDocument::fromJson(request.body).object();
}

}  // namespace

QString halvikSecretOf(const HalvikApiSettings& settings, const QString& account,
                       const QString& fingerprint) {
    return DESDataEncryptMsg(plainSecret(settings, account, fingerprint), settings.cipherKey);
}

QString halvikTokenOf(const HalvikApiSettings& settings, const QString& account,
                      const QString& fingerprint) {
    // Sixteen hex digits are the first 8 bytes of the digest, so a token has 19 characters.
    return QStringLiteral("HDT") +
           QString::fromLatin1(digest(settings, "token", account, fingerprint).toHex().left(16))
               .toUpper();
}

void bindHalvikApi(HttpServer& http, const HalvikApiSettings& settings) {
    http.setRoute("/halvik/binddevice", [settings](const Request& request) {
        const QJsonObject body = bodyOf(request);
        const QString account = body.value("Account").toString().trimmed();
        const QString fingerprint = body.value("DeviceFingerprint").toString().trimmed();
        const BoundUser user = userOf(settings, account);
        if (!user.found)
            return json({{"ErrorCode", "-4"}, {"ErrorMessage", "Account not enabled for device binding"}});
        // An empty stored code is refused first, as an empty OTP would otherwise equal it.
        if (user.code.isEmpty() || body.value("OTP").toString().trimmed() != user.code)
            return json({{"ErrorCode", "-5"}, {"ErrorMessage", "Invalid one-time password"}});
        if (fingerprint.isEmpty())
            return json({{"ErrorCode", "-6"}, {"ErrorMessage", "No device fingerprint"}});
        return json({{"ErrorCode", "0"},
                     {"ErrorMessage", ""},
                     {"DeviceFingerprint", fingerprint},
                     {"DeviceToken", halvikTokenOf(settings, account, fingerprint)},
                     {"SecretKey", halvikSecretOf(settings, account, fingerprint)}});
    });
    http.setRoute("/halvik/verifydevice", [settings](const Request& request) {
        const QJsonObject body = bodyOf(request);
        const QString account = body.value("Account").toString().trimmed();
        const QString fingerprint = body.value("DeviceFingerprint").toString().trimmed();
        const BoundUser user = userOf(settings, account);
        if (!user.found || fingerprint.isEmpty() ||
            body.value("DeviceToken").toString() != halvikTokenOf(settings, account, fingerprint))
            return json({{"ErrorCode", "-7"}, {"ErrorMessage", "The device is not bound"}});
        // The password is computed from the plain secret, not from the encrypted text the client
        // was sent.
        const QByteArray key = plainSecret(settings, account, fingerprint).toLatin1();
        const QString totp = body.value("TOTP").toString();
        // Read once, so that all steps count from the same moment: with an interval of 30 they are
        // now - 30, now and now + 30.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        bool matches = false;
        // One step either way, for clocks a little apart.
        for (int step = -1; step <= 1 && !matches; ++step)
            matches = !totp.isEmpty() &&
                      totp == TimeBasedPassword(key, now + step * settings.tokenInterval,
                                                settings.tokenInterval, settings.tokenLength);
        if (!matches)
            return json({{"ErrorCode", "-8"}, {"ErrorMessage", "Invalid one-time password"}});
        return json({{"ErrorCode", "0"},
                     {"ErrorMessage", "Verify device successful"},
                     {"DeviceFingerprint", fingerprint},
                     {"DeviceToken", body.value("DeviceToken").toString()},
                     {"Accesskey", user.accessKey}});
    });
}

}  // namespace testpeer
