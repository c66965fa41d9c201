#pragma once

#include "rtIniFile.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The system's configuration file as the updater reads it: a plain INI text, or the encrypted
// form: the byte "1", an 8-character DES key, then the INI text enciphered with DES in ECB
// mode. The deciphered text never touches the disk.
class TZUBIni {
public:
    // A file that cannot be read gives an object without sections.
    explicit TZUBIni(const QString& path);
    ~TZUBIni();
    TZUBIni(const TZUBIni&) = delete;
    TZUBIni& operator=(const TZUBIni&) = delete;

    // The value, empty when the section or key is missing (names ignore letter case).
    QString ReadValue(const QString& section, const QString& key) const;
    // The value when it is not empty, else the default.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    QStringList Sections() const;

    // The INI text of the file's bytes, deciphered when they are in the encrypted form.
    static QByteArray Decode(const QByteArray& fileBytes);
    // The encrypted form of an INI text under an 8-character key (for writing test files).
    static QByteArray Encode(const QByteArray& iniText, const QByteArray& key);

private:
    std::unique_ptr<rt::TMemIniFile> m_ini;
};
