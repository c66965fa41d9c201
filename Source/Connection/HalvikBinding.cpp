#include "HalvikBinding.h"

#include "rtCodePage.h"
#include "rtException.h"
#include "rtLibrary.h"
#include "zubSecureServ.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace {

// Our own order; "=" stands in it, so a record text can hold it.
const char kAlphabet[] = "=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
static_assert(sizeof(kAlphabet) == 65);

std::u16string wide(const QString& text) {
    return text.toStdU16String();
}

QString jsonString(const QString& value) {
    // The array form escapes the string exactly as JSON wants; the brackets come off.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace

THalvikLibrary::THalvikLibrary(const QString& file) {
    if (file.isEmpty())
        return;
    QString error;
    m_library = rt::TLibrary::Load(file, &error);
    if (!m_library)
        throw rt::Exception(error.isEmpty() ? QStringLiteral("Cannot load ") + file : error);
    m_initDLL = m_library->proc<THalvikInitDLL>("InitDLL");
    m_initLogin = m_library->proc<THalvikRequest>("InitLogin");
    m_bindDevice = m_library->proc<THalvikRequest>("BindDevice");
}

THalvikLibrary::~THalvikLibrary() = default;

void THalvikLibrary::InitDLL(const QString& baseAddress) const {
    if (m_initDLL)
        m_initDLL(wide(baseAddress).c_str());
}

bool THalvikLibrary::InitLogin(const QString& request, THalvikCallback callback, void* data) const {
    if (!m_initLogin)
        return false;
    m_initLogin(wide(request).c_str(), callback, data);
    return true;
}

bool THalvikLibrary::BindDevice(const QString& request, THalvikCallback callback,
                                void* data) const {
    if (!m_bindDevice)
        return false;
    m_bindDevice(wide(request).c_str(), callback, data);
    return true;
}

QString HalvikJson(const QList<QPair<QString, QString>>& pairs) {
    QString text = QStringLiteral("{");
    for (int i = 0; i < pairs.size(); ++i) {
        if (i)
            text += QLatin1Char(',');
        text += jsonString(pairs[i].first) + QLatin1Char(':') + jsonString(pairs[i].second);
    }
    return text + QLatin1Char('}');
}

THalvikAnswer ParseHalvikAnswer(const QString& answer) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer.toUtf8(), &error);
    if (!document.isObject())
        throw rt::Exception(error.error != QJsonParseError::NoError
                                ? error.errorString()
                                : QStringLiteral("not an object"));
    const QJsonObject object = document.object();
    THalvikAnswer result;
    const QJsonValue code = object.value(QStringLiteral("ErrorCode"));
    bool ok = false;
    int number = 0;
    if (code.isString()) {
        number = code.toString().trimmed().toInt(&ok);
    } else if (code.isDouble()) {
        const double value = code.toDouble();
        ok = value == double(int(value));
        number = int(value);
    }
    result.ErrorCode = ok ? number : -100000;
    result.ErrorMessage = object.value(QStringLiteral("ErrorMessage")).toVariant().toString();
    result.Accesskey = object.value(QStringLiteral("Accesskey")).toVariant().toString();
    return result;
}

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
        const char* at = c.unicode() < 128 ? strchr(kAlphabet, char(c.unicode())) : nullptr;
        if (!at || !*at)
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
