#pragma once

#include <QString>

namespace testpeer {

class HttpServer;

// The device-binding web API of the broker, on the HTTP side channel:
//   POST /halvik/binddevice    checks the user's one-time code and answers the device token,
//                              the fingerprint and the one-time-password secret (DES under
//                              the cipher key, in the shared base-64 text form);
//   POST /halvik/verifydevice  checks the token and the time-based password and answers the
//                              user's access key, which the session manager then accepts.
// Users come from the session manager's users.ini: devicebinding=y, the code in "otp" (or
// "token"), the key in "accesskey". Token and secret follow from the cipher key, the
// account and the fingerprint, so a restarted server still knows a device it bound.
struct HalvikApiSettings {
    QString usersFile;
    QString cipherKey = QStringLiteral("LUMAKO");
    int tokenLength = 6;
    int tokenInterval = 30;
};

void bindHalvikApi(HttpServer& http, const HalvikApiSettings& settings);

// The secret and token the API gives an account's device (for tests).
QString halvikSecretOf(const HalvikApiSettings& settings, const QString& account,
                       const QString& fingerprint);
QString halvikTokenOf(const HalvikApiSettings& settings, const QString& account,
                      const QString& fingerprint);

}  // namespace testpeer
