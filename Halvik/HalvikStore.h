#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

// The device-binding store: an SQLite database held in memory and kept on disk as one
// AES-256-GCM sealed file. The key comes from PBKDF2-HMAC-SHA-256 over the store password
// and a random salt kept in the file's header:
//   "HLVKST01" | salt (16) | nonce (12) | cipher text | tag (16)
// Each write seals the whole database anew and replaces the file through a renamed
// temporary file, so a reader never finds half a store. Each use reads the file again, so
// bindings made by another process of the same user are seen.
class THalvikStore {
public:
    struct Row {
        QString Fingerprint, DeviceToken, SecretKey;
    };
    enum LoadResult { Found, NotFound, Failed };

    THalvikStore(const QString& fileName, const QString& password);
    ~THalvikStore();
    THalvikStore(const THalvikStore&) = delete;
    THalvikStore& operator=(const THalvikStore&) = delete;

    // Opens the store (a missing file gives an empty one); false with the reason in
    // LastError when the file cannot be read or its tag does not hold. A file whose tag
    // fails is moved aside as <file>.bad.
    bool Open();
    LoadResult Load(const QString& secureAccount, Row& row);
    bool Save(const QString& secureAccount, const Row& row);

    QString LastError;

private:
    bool readFile();
    bool writeFile();
    bool createTable();
    void close();

    QString m_fileName;
    QByteArray m_password;
    QByteArray m_salt, m_key;
    sqlite3* m_db = nullptr;
};
