#pragma once

#include <QString>

// The library's small cipher: single DES in ECB mode over the low bytes of the text's
// characters, blank padded, keyed by the low bytes of the key text (at most 8); the
// base-64 text form is the one the web API's server shares.
QString DESEncrypt(const QString& key, const QString& text);  // one character per byte
QString DESDecrypt(const QString& key, const QString& bytes);  // still padded
QString DESEncryptBase64(const QString& text, const QString& key);
