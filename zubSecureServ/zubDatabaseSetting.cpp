#include "zubDatabaseSetting.h"

#include "rtCodePage.h"
#include "zubIni.h"
#include "zubSecureServ.h"

#include <QCryptographicHash>

const QByteArray DBStringDelimiter("\r\n|,|");

bool GetDatabaseSetting(QString& source, QString& user, QString& password, const QString& section) {
    std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile();
    const QString cipher = ini->ReadString(section, QStringLiteral("CIPHER"), QString());
    QString s, u, p;
    if (cipher.isEmpty()) {
        s = ini->ReadString(section, QStringLiteral("DSN_source"), QString());
        u = ini->ReadString(section, QStringLiteral("DSN_user"), QString());
        p = ini->ReadString(section, QStringLiteral("DSN_password"), QString());
    } else {
        DBStringDecrypt(cipher, s, u, p);
    }
    if (s.isEmpty() && u.isEmpty() && p.isEmpty())
        return false;
    source = s;
    user = u;
    password = p;
    return true;
}

void DBStringDecrypt(const QString& value, QString& source, QString& user, QString& password) {
    QString plain = DCPDesDecrypt(value.mid(8), value.left(8));
    const QString delimiter = QString::fromLatin1(DBStringDelimiter);
    QString* parts[3] = {&source, &user, &password};
    for (QString* part : parts) {
        const qsizetype at = plain.indexOf(delimiter);
        if (at >= 0) {
            *part = plain.left(at);
            plain = plain.mid(at + delimiter.size());
        } else {
            *part = plain;
            plain.clear();
        }
    }
}

QString DCPDesDecrypt(const QString& cipherText, const QString& keyText) {
    const QByteArray key =
        QCryptographicHash::hash(rt::stringToAnsi(keyText), QCryptographicHash::Sha1).left(8);
    const QByteArray iv = MsgEncrypt(key, QByteArray(8, '\0'));
    const QByteArray cipher = QByteArray::fromBase64(rt::stringToAnsi(cipherText));
    return rt::ansiToString(DESCipher("DES-CFB8", key, iv, cipher, false));
}
