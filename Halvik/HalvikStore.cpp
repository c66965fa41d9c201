#include "HalvikStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <memory>

namespace {

const QByteArray kMagic("HLVKST01");
constexpr int kSaltSize = 16, kNonceSize = 12, kTagSize = 16, kKeySize = 32;
constexpr int kIterations = 100000;

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

uchar* u(QByteArray& b) {
    return reinterpret_cast<uchar*>(b.data());
}
const uchar* u(const QByteArray& b) {
    return reinterpret_cast<const uchar*>(b.constData());
}

QByteArray randomBytes(int n) {
    QByteArray out(n, '\0');
    if (RAND_bytes(u(out), n) != 1)
        return QByteArray();
    return out;
}

bool seal(const QByteArray& key, const QByteArray& nonce, const QByteArray& plain,
          QByteArray& cipher, QByteArray& tag) {
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    cipher.resize(plain.size());
    tag.resize(kTagSize);
    int n = 0, tail = 0;
    return ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u(key), u(nonce)) &&
           EVP_EncryptUpdate(ctx.get(), u(cipher), &n, u(plain), int(plain.size())) &&
           EVP_EncryptFinal_ex(ctx.get(), u(cipher) + n, &tail) &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data());
}

bool unseal(const QByteArray& key, const QByteArray& nonce, const QByteArray& cipher,
          QByteArray tag, QByteArray& plain) {
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    plain.resize(cipher.size());
    int n = 0, tail = 0;
    return ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u(key), u(nonce)) &&
           EVP_DecryptUpdate(ctx.get(), u(plain), &n, u(cipher), int(cipher.size())) &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) &&
           EVP_DecryptFinal_ex(ctx.get(), u(plain) + n, &tail) > 0;
}

}  // namespace

THalvikStore::THalvikStore(const QString& fileName, const QString& password)
    : m_fileName(fileName), m_password(password.toUtf8()) {}

THalvikStore::~THalvikStore() {
    close();
    m_key.fill('\0');
    m_password.fill('\0');
}

void THalvikStore::close() {
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

bool THalvikStore::Open() {
    return readFile();
}

bool THalvikStore::readFile() {
    close();
    LastError.clear();
    QByteArray plain;
    QFile file(m_fileName);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            LastError = QStringLiteral("cannot read the store");
            return false;
        }
        const QByteArray data = file.readAll();
        file.close();
        const int head = int(kMagic.size()) + kSaltSize + kNonceSize;
        bool sound = data.size() >= head + kTagSize && data.startsWith(kMagic);
        if (sound) {
            const QByteArray salt = data.mid(kMagic.size(), kSaltSize);
            if (salt != m_salt || m_key.isEmpty()) {
                m_salt = salt;
                m_key.resize(kKeySize);
                if (PKCS5_PBKDF2_HMAC(m_password.constData(), int(m_password.size()), u(salt),
                                      kSaltSize, kIterations, EVP_sha256(), kKeySize,
                                      u(m_key)) != 1)
                    m_key.clear();
            }
            sound = !m_key.isEmpty() &&
                    unseal(m_key, data.mid(kMagic.size() + kSaltSize, kNonceSize),
                           data.mid(head, data.size() - head - kTagSize), data.right(kTagSize),
                           plain);
        }
        if (!sound) {
            // Not ours, damaged or sealed under another password: keep it for a person to
            // look at, and start anew at the next binding.
            QFile::remove(m_fileName + QStringLiteral(".bad"));
            QFile::rename(m_fileName, m_fileName + QStringLiteral(".bad"));
            m_key.clear();
            m_salt.clear();
            LastError = QStringLiteral("the store does not open with its password");
            return false;
        }
    } else {
        m_salt.clear();
        m_key.clear();
    }
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        LastError = QStringLiteral("cannot open the database");
        close();
        return false;
    }
    if (!plain.isEmpty()) {
        auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(plain.size())));
        if (!buffer) {
            close();
            return false;
        }
        memcpy(buffer, plain.constData(), size_t(plain.size()));
        plain.fill('\0');
        if (sqlite3_deserialize(m_db, "main", buffer, plain.size(), plain.size(),
                                SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) !=
            SQLITE_OK) {
            LastError = QString::fromUtf8(sqlite3_errmsg(m_db));
            close();
            return false;
        }
    }
    return createTable();
}

bool THalvikStore::createTable() {
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db,
                                "CREATE TABLE IF NOT EXISTS HalvikData ("
                                "SecureAccount TEXT PRIMARY KEY NOT NULL, "
                                "Fingerprint TEXT NOT NULL, DeviceToken TEXT NOT NULL, "
                                "SecretKey TEXT NOT NULL)",
                                nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        LastError = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

THalvikStore::LoadResult THalvikStore::Load(const QString& secureAccount, Row& row) {
    if (!readFile())
        return QFile::exists(m_fileName) ? Failed : NotFound;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db,
                           "SELECT Fingerprint, DeviceToken, SecretKey FROM HalvikData "
                           "WHERE SecureAccount = ?1",
                           -1, &statement, nullptr) != SQLITE_OK) {
        LastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        return Failed;
    }
    const QByteArray key = secureAccount.toUtf8();
    sqlite3_bind_text(statement, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    LoadResult result = NotFound;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const auto text = [statement](int column) {
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                sqlite3_column_bytes(statement, column));
        };
        row.Fingerprint = text(0);
        row.DeviceToken = text(1);
        row.SecretKey = text(2);
        result = Found;
    } else if (rc != SQLITE_DONE) {
        LastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        result = Failed;
    }
    sqlite3_finalize(statement);
    return result;
}

bool THalvikStore::Save(const QString& secureAccount, const Row& row) {
    if (!readFile() && !m_db) {
        // A store moved aside as unreadable gives way to a new one.
        if (QFile::exists(m_fileName) || !readFile())
            return false;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db,
                           "INSERT OR REPLACE INTO HalvikData "
                           "(SecureAccount, Fingerprint, DeviceToken, SecretKey) "
                           "VALUES (?1, ?2, ?3, ?4)",
                           -1, &statement, nullptr) != SQLITE_OK) {
        LastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    const QByteArray values[] = {secureAccount.toUtf8(), row.Fingerprint.toUtf8(),
                                 row.DeviceToken.toUtf8(), row.SecretKey.toUtf8()};
    for (int i = 0; i < 4; ++i)
        sqlite3_bind_text(statement, i + 1, values[i].constData(), int(values[i].size()),
                          SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        LastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    return writeFile();
}

bool THalvikStore::writeFile() {
    sqlite3_int64 size = 0;
    unsigned char* data = sqlite3_serialize(m_db, "main", &size, 0);
    if (!data) {
        LastError = QStringLiteral("cannot serialise the database");
        return false;
    }
    QByteArray plain(reinterpret_cast<const char*>(data), qsizetype(size));
    memset(data, 0, size_t(size));
    sqlite3_free(data);
    if (m_key.isEmpty()) {
        m_salt = randomBytes(kSaltSize);
        m_key.resize(kKeySize);
        if (m_salt.isEmpty() ||
            PKCS5_PBKDF2_HMAC(m_password.constData(), int(m_password.size()), u(m_salt),
                              kSaltSize, kIterations, EVP_sha256(), kKeySize, u(m_key)) != 1) {
            m_key.clear();
            LastError = QStringLiteral("cannot derive the store key");
            return false;
        }
    }
    const QByteArray nonce = randomBytes(kNonceSize);
    QByteArray cipher, tag;
    const bool sealed = !nonce.isEmpty() && seal(m_key, nonce, plain, cipher, tag);
    plain.fill('\0');
    if (!sealed) {
        LastError = QStringLiteral("cannot seal the store");
        return false;
    }
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QSaveFile file(m_fileName);  // a temporary file renamed over the store at commit
    if (!file.open(QIODevice::WriteOnly) || file.write(kMagic + m_salt + nonce + cipher + tag) < 0 ||
        !file.commit()) {
        LastError = QStringLiteral("cannot write the store");
        return false;
    }
    return true;
}
