#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

#include "HalvikExports.h"
#include "zubTextCipher.h"  // the record texts, shared with the library

namespace rt {
class TLibrary;
}

// The device-binding library as the session model uses it: loaded by name, its three entry
// points bound by name (each may be missing), and the texts it exchanges. The library
// answers on its own worker thread through a callback that gets back the data it was given.
// The entry points' types come from the library's own header.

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
