// The device-binding library's outside input: any bytes read as a web API reply give a
// decision (no JSON, JSON but no object, or an object), a code for every value, and a log
// text that keeps no secret value; the base-64 text form decodes any text and gives back
// any bytes it encoded.
#include "FuzzSupport.h"
#include "HalvikData.h"
#include "zubLogMask.h"
#include "zubTextCipher.h"

#include <QJsonDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const THalvikReply reply = ParseHalvikReply(bytes);
    if (reply.object && !reply.json)
        std::abort();
    for (auto it = reply.values.begin(); it != reply.values.end(); ++it)
        (void)HalvikReplyCode(it.value());

    // Every secret key of the masked text holds the fixed mask (or stays empty): neither the
    // value nor its length reaches the log.
    const QJsonObject masked =
        QJsonDocument::fromJson(MaskSecrets(QString::fromUtf8(bytes)).toUtf8()).object();
    for (auto it = masked.begin(); it != masked.end(); ++it) {
        for (const char* key : {"OTP", "TOTP", "DeviceToken", "SecretKey", "Accesskey"}) {
            if (it.key().compare(QLatin1String(key), Qt::CaseInsensitive) == 0 &&
                !it.value().toString().isEmpty() && it.value().toString() != QLatin1String(kZubSecretMask))
                std::abort();  // a secret left readable in the log
        }
    }

    const QByteArray decoded = ConvertBase64to256(QString::fromLatin1(bytes));
    if (decoded.size() > bytes.size())
        std::abort();
    if (ConvertBase64to256(ConvertBase256to64(bytes)) != bytes)
        std::abort();
    return 0;
}
