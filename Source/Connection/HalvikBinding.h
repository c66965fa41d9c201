#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace rt {
class TLibrary;
}

// The device-binding library as the session model uses it: loaded by name, its three entry
// points bound by name (each may be missing), and the texts it exchanges. The library
// answers on its own worker thread through a callback that gets back the data it was given.

using THalvikCallback = void (*)(void* data, const char16_t* answer);
using THalvikInitDLL = void (*)(const char16_t* baseAddress);
using THalvikRequest = void (*)(const char16_t* request, THalvikCallback callback, void* data);

class THalvikLibrary {
public:
    // Loads the file (an empty name loads nothing); raises rt::Exception when it will not load.
    explicit THalvikLibrary(const QString& file);
    ~THalvikLibrary();

    bool HasInitDLL() const { return m_initDLL != nullptr; }
    bool HasInitLogin() const { return m_initLogin != nullptr; }
    bool HasBindDevice() const { return m_bindDevice != nullptr; }

    void InitDLL(const QString& baseAddress) const;
    // False when the entry point is missing.
    bool InitLogin(const QString& request, THalvikCallback callback, void* data) const;
    bool BindDevice(const QString& request, THalvikCallback callback, void* data) const;

private:
    std::unique_ptr<rt::TLibrary> m_library;
    THalvikInitDLL m_initDLL = nullptr;
    THalvikRequest m_initLogin = nullptr;
    THalvikRequest m_bindDevice = nullptr;
};

// Compact JSON object text with the keys in the order given.
QString HalvikJson(const QList<QPair<QString, QString>>& pairs);

// The fields of a library answer: "ErrorCode" as a whole number (-100000 when missing or not
// a number), "ErrorMessage", "Accesskey". Raises rt::Exception for text that is no JSON object.
struct THalvikAnswer {
    int ErrorCode = -100000;
    QString ErrorMessage;
    QString Accesskey;
};
THalvikAnswer ParseHalvikAnswer(const QString& answer);

// Bytes as text, 6 bits per character from the most significant bit on, the last group
// filled with zero bits, no padding; and back (bits that make no whole byte are dropped).
// The alphabet holds "=", which the device record writes as "?".
QString ConvertBase256to64(const QByteArray& bytes);
QByteArray ConvertBase64to256(const QString& text);

// DES of the text (ANSI code page, blank padded) under the key, as base-64 text; and back
// (the blanks that filled the last block stay on).
QString DESDataEncryptMsg(const QString& text, const QString& key);
QString DESDataDecryptMsg(const QString& text, const QString& key);
