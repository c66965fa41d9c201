#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Short texts carried as text after DES: the remembered-device record of the session model
// and the device-binding library's store keys and one-time-password secrets, which its web
// API's server enciphers the same way. One copy serves every side, so what one writes the
// other reads.

// Bytes as text, 6 bits per character from the most significant bit on, the last group
// filled with zero bits, no padding; and back: characters outside the alphabet are skipped,
// bits that make no whole byte are dropped. The alphabet, index 0 first, is
// "aAbBcCdDeEfFgGhHiIjJkKlLmMnNoOpPqQrRsStTuUvVwWxXyYzZ0123456789+=".
QString ConvertBase256to64(const QByteArray& bytes);
QByteArray ConvertBase64to256(const QString& text);

// DES of the text (ANSI code page, blank padded) under the key, as base-64 text; and back
// (the blanks that filled the last block stay on).
QString DESDataEncryptMsg(const QString& text, const QString& key);
QString DESDataDecryptMsg(const QString& text, const QString& key);

// The time-based one-time password of RFC 6238 over HMAC-SHA-1: the step number
// unixSeconds / interval as 8 big-endian bytes, dynamic truncation, the last `digits`
// decimal digits, zero-padded (0 digits give "0"). Empty when interval is not positive,
// digits is negative or the hash fails.
QString TimeBasedPassword(const QByteArray& key, qint64 unixSeconds, int interval, int digits);

// The texts the device-binding library and its callers exchange: one compact JSON object of
// string values, keys in the order given.
QString CompactJsonObject(const QList<QPair<QString, QString>>& pairs);
