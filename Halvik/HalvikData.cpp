#include "HalvikData.h"
#include "zubLogMask.h"

#include "rtDeviceIdentity.h"
#include "zubTextCipher.h"

#include <QDateTime>

#include <cmath>
#include <limits>
#include <QJsonArray>
#include <QStringDecoder>
#include "rtCodePage.h"
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString now() {
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

bool isSecretKey(const QString& key) {
    static const char* const secrets[] = {"OTP", "TOTP", "DeviceToken", "SecretKey", "Accesskey"};
    for (const char* secret : secrets) {
        if (key.compare(QLatin1String(secret), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace

QString HalvikJsonText(const QList<QPair<QString, QString>>& pairs) {
    return CompactJsonObject(pairs);
}

QString JsonValueText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

QString MaskSecrets(const QString& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isObject())
        return zubMaskSecret(json);
    QJsonObject object = document.object();
    QList<QPair<QString, QString>> pairs;
    // QJsonObject sorts its keys; write them in the order they stood in the text.
    QStringList order;
    for (auto it = object.begin(); it != object.end(); ++it)
        order << it.key();
    std::sort(order.begin(), order.end(), [&json](const QString& a, const QString& b) {
        const auto at = [&json](const QString& key) {
            return json.indexOf(QLatin1Char('"') + key + QLatin1Char('"'));
        };
        return at(a) < at(b);
    });
    for (const QString& key : order) {
        const QString value = JsonValueText(object.value(key));
        pairs.append({key, isSecretKey(key) ? zubMaskSecret(value) : value});
    }
    return HalvikJsonText(pairs);
}

TInternalRequest::TInternalRequest(const QString& Value) {
    if (!Value.isEmpty()) {
        const QJsonDocument document = QJsonDocument::fromJson(Value.toUtf8());
        if (document.isObject())
            m_request = document.object();
    }
    Account = field("Account");
    AppID = field("AppID");
    AppVersion = field("AppVersion");
    ClientIP = field("ClientIP");
    MACAddress = field("MACAddress");
    DeviceOS = rt::systemShortName();
    TimeZone = rt::localWindowsTimeZoneName();
    Time = now();
}

QString TInternalRequest::field(const char* key) const {
    return JsonValueText(m_request.value(QLatin1String(key))).trimmed();
}

TInternalBindDevice::TInternalBindDevice(const QString& Value) : TInternalRequest(Value) {
    OTP = field("OTP");
    Location = field("Location");
    AliasName = field("AliasName");
    Browser = DeviceOS;
}

QString TInternalBindDevice::GetJSONValue() const {
    return HalvikJsonText({{"Account", Account},
                           {"OTP", OTP},
                           {"AppID", AppID},
                           {"AppVersion", AppVersion},
                           {"DeviceOS", DeviceOS},
                           {"ClientIP", ClientIP},
                           {"DeviceID", DeviceID},
                           {"MACAddress", MACAddress},
                           {"TimeZone", TimeZone},
                           {"Time", Time},
                           {"DeviceFingerprint", DeviceFingerprint},
                           {"Location", Location},
                           {"Browser", Browser},
                           {"AliasName", AliasName}});
}

TInternalLogin::TInternalLogin(const QString& Value) : TInternalRequest(Value) {}

QString TInternalLogin::GetJSONValue() const {
    return HalvikJsonText({{"TOTP", TOTP},
                           {"AppID", AppID},
                           {"Account", Account},
                           {"AppVersion", AppVersion},
                           {"DeviceOS", DeviceOS},
                           {"ClientIP", ClientIP},
                           {"DeviceID", DeviceID},
                           {"MACAddress", MACAddress},
                           {"TimeZone", TimeZone},
                           {"Time", Time},
                           {"DeviceToken", DeviceToken},
                           {"DeviceFingerprint", DeviceFingerprint}});
}

QString TBindDeviceResponse::GetJSONValue() const {
    return HalvikJsonText({{"Account", Account},
                           {"ErrorMessage", ErrorMessage},
                           {"ErrorCode", QString::number(ErrorCode)}});
}

QString TInitLoginResponse::GetJSONValue() const {
    return HalvikJsonText({{"Account", Account},
                           {"ErrorCode", QString::number(ErrorCode)},
                           {"ErrorMessage", ErrorMessage},
                           {"Accesskey", Accesskey},
                           {"DeviceToken", DeviceToken}});
}

// The reply body as text: by its byte-order mark, else the ANSI code page.
static QString decodeBody(const QByteArray& body) {
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(body.mid(3));
    if (body.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(body.mid(2));
    if (body.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE)(body.mid(2));
    return rt::ansiToString(body);
}

THalvikReply ParseHalvikReply(const QByteArray& body) {
    THalvikReply fields;
    QJsonParseError error;
    const QByteArray text = decodeBody(body).toUtf8();
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    fields.json = error.error == QJsonParseError::NoError;
    if (!fields.json) {
        // A lone value (null, a number, a string) is JSON too, though no object.
        QJsonParseError inner;
        const QJsonDocument wrapped = QJsonDocument::fromJson("[" + text + "]", &inner);
        fields.json = inner.error == QJsonParseError::NoError && wrapped.array().size() == 1;
    }
    fields.object = document.isObject();
    fields.parseError = fields.json ? QStringLiteral("the reply is JSON but no object")
                                    : error.errorString();
    if (fields.object)
        fields.values = document.object();
    return fields;
}

// "ErrorCode" of a reply: a whole number (text or number); no integer gives -2.
int HalvikReplyCode(const QJsonValue& value) {
    bool ok = false;
    int code = 0;
    if (value.isDouble()) {
        // Only a whole number in range converts; any other would be undefined as an int.
        const double number = value.toDouble();
        ok = std::isfinite(number) && number == std::trunc(number) &&
             number >= double(std::numeric_limits<int>::min()) &&
             number <= double(std::numeric_limits<int>::max());
        code = ok ? int(number) : 0;
    } else {
        code = JsonValueText(value).trimmed().toInt(&ok);
    }
    return ok ? code : -2;
}

