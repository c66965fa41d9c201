#pragma once

#include <QByteArray>
#include <QString>

// Data source, user and password of a database section of the configuration file, kept
// either in plain keys ("DSN_source", "DSN_user", "DSN_password") or in one enciphered
// value ("CIPHER": an 8-character key text followed by the cipher text).
//
// Cipher text format, as the DES string routines of the DCPcrypt library make it: the key
// text (ANSI code page) is hashed with SHA-1 and the first 8 bytes of the digest are the
// DES key; the IV is the DES encryption of a zero block under that key; the plaintext
// (ANSI code page) is enciphered in 8-bit CFB mode and the result written in Base64.

// CR, LF, "|", ",", "|": separates data source, user and password in the deciphered text.
extern const QByteArray DBStringDelimiter;

// True when at least one of the three values is not empty; the out-parameters are set only
// then.
bool GetDatabaseSetting(QString& source, QString& user, QString& password, const QString& section);
void DBStringDecrypt(const QString& value, QString& source, QString& user, QString& password);
QString DCPDesDecrypt(const QString& cipherText, const QString& keyText);
