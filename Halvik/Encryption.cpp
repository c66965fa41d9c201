#include "Encryption.h"

#include "zubSecureServ.h"
#include "zubTextCipher.h"

namespace {

QByteArray lowBytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xFF));
    return bytes;
}

}  // namespace

QString DESEncrypt(const QString& key, const QString& text) {
    if (key.size() > 8 || text.isEmpty())
        return QString();
    return QString::fromLatin1(MsgEncrypt(lowBytes(key), lowBytes(text)));
}

QString DESDecrypt(const QString& key, const QString& bytes) {
    if (key.size() > 8)
        return QString();
    return QString::fromLatin1(MsgDecrypt(lowBytes(key), lowBytes(bytes)));
}

QString DESEncryptBase64(const QString& text, const QString& key) {
    return ConvertBase256to64(lowBytes(DESEncrypt(key, text)));
}
