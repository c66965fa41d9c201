#pragma once

#include "HalvikExports.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// The requests the library queues and the results it hands back, with the JSON texts they
// read and write. Every text written is one compact object of string values in a fixed key
// order.

class TInternalRequest {
public:
    explicit TInternalRequest(const QString& Value);
    virtual ~TInternalRequest() = default;
    virtual QString GetJSONValue() const = 0;  // the body sent to the web API

    QString Account, AppID, AppVersion, DeviceOS, ClientIP, DeviceID, MACAddress, TimeZone, Time,
        DeviceFingerprint;
    THalvikCallback FCallback = nullptr;
    void* FCallbackData = nullptr;

protected:
    // The caller's key, trimmed; empty when absent or the text was no object.
    QString field(const char* key) const;

private:
    QJsonObject m_request;
};

class TInternalBindDevice : public TInternalRequest {
public:
    explicit TInternalBindDevice(const QString& Value);
    QString GetJSONValue() const override;

    QString OTP, Location, Browser, AliasName;
};

class TInternalLogin : public TInternalRequest {
public:
    explicit TInternalLogin(const QString& Value);
    QString GetJSONValue() const override;

    QString TOTP, DeviceToken;
};

class TInternalResponse {
public:
    virtual ~TInternalResponse() = default;
    virtual QString GetJSONValue() const = 0;

    int ErrorCode = -100000;
    QString ErrorMessage;
    QString Account;
};

class TBindDeviceResponse : public TInternalResponse {
public:
    QString GetJSONValue() const override;
};

class TInitLoginResponse : public TInternalResponse {
public:
    QString GetJSONValue() const override;

    QString DeviceFingerprint, DeviceToken, Accesskey;
};

// A compact JSON object of string values, keys in the order given.
QString HalvikJsonText(const QList<QPair<QString, QString>>& pairs);
// A JSON value as text: strings as they are, numbers in decimal, others empty.
QString JsonValueText(const QJsonValue& value);
// The text with the values of every secret key ("OTP", "TOTP", "DeviceToken", "SecretKey",
// "Accesskey", any letter case) replaced by the log's fixed mask "***", which tells nothing of
// their length. A text that is no JSON object comes back as the mask (empty stays empty).
QString MaskSecrets(const QString& json);

// A web API reply body: decoded by its byte-order mark (UTF-8, UTF-16 either way), else by
// the ANSI code page, and parsed. `json` is false for a body that is no JSON at all; `object`
// true when it is an object, whose keys are then in `values`.
struct THalvikReply {
    bool json = false, object = false;
    QJsonObject values;
    QString parseError;
};
THalvikReply ParseHalvikReply(const QByteArray& body);
// A reply's "ErrorCode" (a whole number as text or number); no integer gives -2.
int HalvikReplyCode(const QJsonValue& value);
