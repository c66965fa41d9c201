/*
 * Supplies the ciphers for both ends of the link and runs the server end of the key exchange. DES
 * and RSA with OAEP padding go through OpenSSL, while AES and the RSA functions on key blobs call
 * entries of a library loaded at run time. The cipher functions share one convention: an empty
 * result means failure or nothing to do, so callers test for empty before they send. On the
 * server, clientReadEvent cuts messages from the socket, processMessage handles the frames and
 * returns lines, and sendMessage enciphers what goes back. The state of each link, its key, method
 * and secured flag, lives in its zubSecureClientData record.
 */
#include "zubSecureServ.h"

#include "rtCodePage.h"
#include "rtSocket.h"
#include "rtSysUtils.h"
#include "zubBinaryMsg.h"
#include "zubIni.h"
#include "zubLog.h"
#include "zubLogMask.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <QPointer>

#include <mutex>

namespace {

// Serves as both the block length and the key length, which are 8 bytes each for DES.
constexpr int DesBlock = 8;
constexpr int AesKeyLength = 32;

const uchar* bytes(const QByteArray& b) {
    return reinterpret_cast<const uchar*>(b.constData());
}

TRandomSource& randomSource() {
    // A local static is built on first use, so the source can be set even while other statics are
    // being constructed.
    static TRandomSource source;
    return source;
}

// DES lives in OpenSSL's legacy provider; loading it replaces the implicit default one, so
// both are loaded, once.
void loadLegacyProvider() {
    // Runs once per process even when several threads encipher for the first time together. The
    // provider handles aren't kept, so both stay loaded, and a missing legacy provider is logged a
    // single time.
    static std::once_flag once;
    std::call_once(once, [] {
        if (!OSSL_PROVIDER_load(nullptr, "legacy"))
            zubLogMsg(QStringLiteral("Cannot load the OpenSSL legacy provider: no DES"),
                      zubLogError);
        OSSL_PROVIDER_load(nullptr, "default");
    });
}

// Brings any key to exactly 8 bytes, since OpenSSL reads that many from the pointer. A longer key
// is cut, and "abc" becomes those three bytes followed by five NULs.
QByteArray desKey(const QByteArray& key) {
    QByteArray k = key.left(DesBlock);
    k.resize(DesBlock, '\0');
    return k;
}

struct BnFree {
    // Wipes the number before freeing it, because private key parts pass through this type too.
    void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// Reads the bytes as an unsigned number, most significant byte first, which is the form
// hexToBigEndian produces.
Bn toBn(const QByteArray& bytes) {
    return Bn(
        BN_bin2bn(reinterpret_cast<const uchar*>(bytes.constData()), int(bytes.size()), nullptr));
}

// One deleter with an overload per OpenSSL type lets Owned release each object with its matching
// function, so every early return below frees what was built so far.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
    void operator()(OSSL_PARAM_BLD* b) const { OSSL_PARAM_BLD_free(b); }
    void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
template <class T>
using Owned = std::unique_ptr<T, PkeyFree>;

// An RSA key from its numbers; the private parts are optional.
Owned<EVP_PKEY> rsaKey(const TRSAPublicKey& pub, const TRSAPrivateKey* priv) {
    // A missing number gives a null key, which rsaOaep turns into an empty result.
    if (pub.n.isEmpty() || pub.e.isEmpty())
        return nullptr;
    Bn n = toBn(pub.n), e = toBn(pub.e);
    Bn p, q, dp, dq, d, qinv;
    if (priv) {
        if (priv->p.isEmpty() || priv->q.isEmpty() || priv->dp.isEmpty() || priv->dq.isEmpty())
            return nullptr;
        p = toBn(priv->p);
        q = toBn(priv->q);
        dp = toBn(priv->dp);
        dq = toBn(priv->dq);
        // The configuration gives no d and no q^-1 mod p; both follow from p, q and e.
        Owned<BN_CTX> ctx(BN_CTX_new());
        // With p = 11, q = 5 and e = 3, phi is 10 * 4 = 40, d is 27 because 3 * 27 = 81 = 2 * 40 +
        // 1, and qinv is 9 because 5 * 9 = 45 = 4 * 11 + 1. If e shares a factor with phi there is
        // no inverse, and no key is returned.
        Bn p1(BN_dup(p.get())), q1(BN_dup(q.get())), phi(BN_new());
        d.reset(BN_new());
        qinv.reset(BN_new());
        if (!ctx || !p1 || !q1 || !phi || !d || !qinv || !BN_sub_word(p1.get(), 1) ||
            !BN_sub_word(q1.get(), 1) || !BN_mul(phi.get(), p1.get(), q1.get(), ctx.get()) ||
            !BN_mod_inverse(d.get(), e.get(), phi.get(), ctx.get()) ||
            !BN_mod_inverse(qinv.get(), q.get(), p.get(), ctx.get()))
            return nullptr;
    }
    Owned<OSSL_PARAM_BLD> bld(OSSL_PARAM_BLD_new());
    if (!bld || !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get()))
        return nullptr;
    // The order of the factors matters: qinv is the inverse of q modulo p, so p has to be factor 1
    // and q factor 2.
    if (priv && (!OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_D, d.get()) ||
                 !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, p.get()) ||
                 !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, q.get()) ||
                 !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_EXPONENT1, dp.get()) ||
                 !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_EXPONENT2, dq.get()) ||
                 !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, qinv.get())))
        return nullptr;
    // The builder only refers to the numbers pushed into it and copies them here, so the BIGNUMs
    // above have to live until this call.
    Owned<OSSL_PARAM> params(OSSL_PARAM_BLD_to_param(bld.get()));
    Owned<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
        EVP_PKEY_fromdata(ctx.get(), &key, priv ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY,
                          params.get()) <= 0)
        return nullptr;
    return Owned<EVP_PKEY>(key);
}

// Enciphers or deciphers one block with RSA-OAEP. The padding costs 42 bytes with SHA-1, so a
// 2048-bit key takes at most 256 - 42 = 214 bytes, ample for a session key of 8 or 32. Longer
// input fails and gives an empty result.
QByteArray rsaOaep(EVP_PKEY* key, const QByteArray& data, bool encrypt) {
    if (!key || data.isEmpty())
        return QByteArray();
    Owned<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!ctx)
        return QByteArray();
    const int init = encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get());
    if (init <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha1()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha1()) <= 0)
        return QByteArray();
    const auto* in = reinterpret_cast<const uchar*>(data.constData());
    size_t size = 0;
    const auto run = [&](uchar* out) {
        return encrypt ? EVP_PKEY_encrypt(ctx.get(), out, &size, in, size_t(data.size()))
                       : EVP_PKEY_decrypt(ctx.get(), out, &size, in, size_t(data.size()));
    };
    // The first run, without a buffer, only asks for the largest possible size. The second writes
    // the data and sets size to the real length, which is smaller when deciphering, hence the
    // resize at the end.
    if (run(nullptr) <= 0)
        return QByteArray();
    QByteArray out(qsizetype(size), '\0');
    if (run(reinterpret_cast<uchar*>(out.data())) <= 0)
        return QByteArray();
    out.resize(qsizetype(size));
    return out;
}

// Common wrapper for the library entries, which return the number of bytes written. Only a count
// from 1 to outputSize is accepted; zero, a negative or a larger count is logged as a failure.
// Exceptions stop here as well, so callers have just the empty result to check.
template <class Call>
QByteArray callEntry(const char* name, qsizetype outputSize, Call call) {
    try {
        QByteArray out(outputSize, '\0');
        const int n = call(reinterpret_cast<uchar*>(out.data()));
        if (n > 0 && n <= outputSize)
            return out.left(n);
        zubLogMsg(QStringLiteral("%1 of zubSecurityLib failed").arg(QLatin1String(name)),
                  zubLogError);
    } catch (...) {
        zubLogMsg(QStringLiteral("%1 of zubSecurityLib raised an error").arg(QLatin1String(name)),
                  zubLogError);
    }
    return QByteArray();
}

// Logs the reason and returns the empty result, so a wrapper can refuse a call in one statement.
QByteArray absent(const char* name) {
    zubLogMsg(QStringLiteral("%1 of zubSecurityLib is not available").arg(QLatin1String(name)),
              zubLogError);
    return QByteArray();
}

}  // namespace

// ---- Payload ciphers -------------------------------------------------------------------

QByteArray generateRandomString(int n) {
    if (n <= 0)
        return QByteArray();
    // An installed source replaces OpenSSL's generator completely. If it delivers the wrong number
    // of bytes the result is empty, with no second try through RAND_bytes.
    if (randomSource()) {
        QByteArray b = randomSource()(n);
        return b.size() == n ? b : QByteArray();
    }
    QByteArray b(n, '\0');
    if (RAND_bytes(reinterpret_cast<uchar*>(b.data()), n) != 1) {
        zubLogMsg(QStringLiteral("No random bytes"), zubLogError);
        return QByteArray();
    }
    return b;
}

// Replaces the source for the whole process; an empty one brings RAND_bytes back.
void setRandomSource(TRandomSource source) {
    randomSource() = std::move(source);
}

// Runs one DES mode in either direction over whole blocks. Padding is switched off, so the input
// length must be a multiple of 8 and the output has the same length; other lengths fail in the
// final step and give an empty result.
QByteArray DESCipher(const char* mode, const QByteArray& key, const QByteArray& iv,
                     const QByteArray& input, bool encrypt) {
    if (input.isEmpty())
        return QByteArray();
    loadLegacyProvider();
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, mode, nullptr);
    EVP_CIPHER_CTX* ctx = cipher ? EVP_CIPHER_CTX_new() : nullptr;
    if (!ctx) {
        // The fetch may have succeeded with only the context missing, so the cipher is released
        // here; freeing a null one does nothing.
        EVP_CIPHER_free(cipher);
        zubLogMsg(QStringLiteral("%1 is not available").arg(QLatin1String(mode)), zubLogError);
        return QByteArray();
    }
    const QByteArray k = desKey(key);
    // OpenSSL may ask for a block of extra room during the update, so the buffer is one block
    // larger and is cut back at the end.
    QByteArray out(input.size() + DesBlock, '\0');
    int n = 0, tail = 0;
    const bool ok = EVP_CipherInit_ex2(ctx, cipher, bytes(k), iv.isEmpty() ? nullptr : bytes(iv),
                                       encrypt ? 1 : 0, nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
                    EVP_CipherUpdate(ctx, reinterpret_cast<uchar*>(out.data()), &n, bytes(input),
                                     int(input.size())) == 1 &&
                    EVP_CipherFinal_ex(ctx, reinterpret_cast<uchar*>(out.data()) + n, &tail) == 1;
    // Freeing the context wipes its key schedule.
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    // Without padding, output and input lengths must agree, so any difference is treated as a
    // failure.
    if (!ok || n + tail != input.size()) {
        zubLogMsg(QStringLiteral("%1 failed").arg(QLatin1String(mode)), zubLogError);
        return QByteArray();
    }
    out.resize(input.size());
    return out;
}

QByteArray MsgEncrypt(const QByteArray& key, const QByteArray& plaintext) {
    QByteArray padded = plaintext;
    // A line of 13 bytes gets 3 spaces and becomes 16, while one of 16 gets none. The spaces
    // aren't marked in any way, which is why readers of DES payloads call trimPayload.
    if (padded.size() % DesBlock)
        padded.append(DesBlock - padded.size() % DesBlock, ' ');
    return DESCipher("DES-ECB", key, QByteArray(), padded, true);
}

QByteArray MsgDecrypt(const QByteArray& key, const QByteArray& cipherText) {
    // An incomplete last block is cut off, because DESCipher would reject the whole input for it:
    // 20 bytes are read as 16, and fewer than 8 give an empty result.
    return DESCipher("DES-ECB", key, QByteArray(),
                     cipherText.left(cipherText.size() - cipherText.size() % DesBlock), false);
}

QByteArray RSAEncrypt(const QByteArray& data, const TRSAPublicKey& key) {
    // The key is a temporary that lives until the whole expression has been evaluated, so the raw
    // pointer stays valid during rsaOaep.
    return rsaOaep(rsaKey(key, nullptr).get(), data, true);
}

QByteArray RSADecrypt(const QByteArray& data, const TRSAPublicKey& publicKey,
                      const TRSAPrivateKey& privateKey) {
    // The public numbers are needed here as well: n goes into the key, and e is used to derive d.
    return rsaOaep(rsaKey(publicKey, &privateKey).get(), data, false);
}

QByteArray hexToBigEndian(const QString& hex) {
    const QString digits = hex.trimmed();
    // An odd last digit is dropped, so the single "0" that stands for a missing entry comes out
    // empty.
    QByteArray out = QByteArray::fromHex(digits.left(digits.size() & ~qsizetype(1)).toLatin1());
    qsizetype zeros = 0;
    while (zeros < out.size() && out.at(zeros) == '\0')
        ++zeros;
    // Leading zero bytes go, so "0001F4" gives 01 F4 and a number made of zeros gives an empty
    // array. Callers can therefore test isEmpty for both a missing and a zero value.
    return out.mid(zeros);
}

// Removes spaces and control characters at both ends, the DES padding among them. Blanks that
// belonged to the line's own ends go too.
QByteArray trimPayload(const QByteArray& plaintext) {
    qsizetype begin = 0, end = plaintext.size();
    // The cast keeps bytes from 0x80 up out of the comparison's reach; as signed characters they
    // would be negative and trimmed as blanks.
    while (begin < end && uchar(plaintext.at(begin)) <= ' ')
        ++begin;
    while (end > begin && uchar(plaintext.at(end - 1)) <= ' ')
        --end;
    return plaintext.mid(begin, end - begin);
}

// ---- The security library --------------------------------------------------------------

std::unique_ptr<rt::TLibrary> hLib;
bool SecurityDLLInitialized = false;
// A null pointer means the entry can't be used. The wrappers further down test for it before
// calling, so code elsewhere should go through them.
TAESCrypt AES256CBCEncrypt = nullptr;
TAESCrypt AES256CBCDecrypt = nullptr;
TRSAGenerateKey RSAGenerateKey = nullptr;
TRSAPublicCrypt RSA_Public_Encrypt = nullptr;
TRSAPrivateCrypt RSA_Private_Decrypt = nullptr;
TRSAPrivateCrypt RSA_Private_Encrypt = nullptr;
TRSAPublicCrypt RSA_Public_Decrypt = nullptr;
TRSAGetLastError RSA_GetLastError = nullptr;
// Read when the library is loaded, so a change has an effect only before the first LoadzubSecurity
// or after zubSecurityReset.
QString zubSecurityLibName = QStringLiteral("zubSecurityLib.dll");

void LoadzubSecurity() {
    if (SecurityDLLInitialized)
        return;
    // Set before the attempt, so the flag says that loading was tried, not that it worked. A
    // missing library isn't looked for again until zubSecurityReset; whether it is there shows in
    // hLib.
    SecurityDLLInitialized = true;
    hLib = rt::TLibrary::Load(zubSecurityLibName);
    if (!hLib)
        return;
    AES256CBCEncrypt = hLib->proc<TAESCrypt>("AES256CBCEncrypt");
    AES256CBCDecrypt = hLib->proc<TAESCrypt>("AES256CBCDecrypt");
    RSAGenerateKey = hLib->proc<TRSAGenerateKey>("generateRSAKey");
    RSA_Public_Encrypt = hLib->proc<TRSAPublicCrypt>("RSA_Public_Encrypt");
    RSA_Private_Decrypt = hLib->proc<TRSAPrivateCrypt>("RSA_Private_Decrypt");
    RSA_Private_Encrypt = hLib->proc<TRSAPrivateCrypt>("RSA_Private_Encrypt");
    RSA_Public_Decrypt = hLib->proc<TRSAPublicCrypt>("RSA_Public_Decrypt");
    RSA_GetLastError = hLib->proc<TRSAGetLastError>("RSA_GetLastError");
}

// Returns to the state before the first load. The pointers lead into the library, so they are
// cleared before hLib lets go of it.
void zubSecurityReset() {
    AES256CBCEncrypt = AES256CBCDecrypt = nullptr;
    RSAGenerateKey = nullptr;
    RSA_Public_Encrypt = RSA_Public_Decrypt = nullptr;
    RSA_Private_Decrypt = RSA_Private_Encrypt = nullptr;
    RSA_GetLastError = nullptr;
    hLib.reset();
    SecurityDLLInitialized = false;
}

bool zubSecurityHasAES() {
    return AES256CBCEncrypt && AES256CBCDecrypt;
}

QByteArray AESMsgEncrypt(const QByteArray& key, const QByteArray& plaintext) {
    if (!AES256CBCEncrypt)
        return absent("AES256CBCEncrypt");
    // The entry gets no key length, so the size is checked here. An 8-byte DES session key is
    // refused, not read past its end.
    if (key.size() != AesKeyLength)
        return absent("AES256CBCEncrypt with this key");
    // The result may be up to 32 bytes longer than the plaintext; callEntry treats a larger count
    // as a failure.
    return callEntry("AES256CBCEncrypt", plaintext.size() + 32, [&](uchar* out) {
        return AES256CBCEncrypt(bytes(plaintext), int(plaintext.size()), bytes(key), out);
    });
}

QByteArray AESMsgDecrypt(const QByteArray& key, const QByteArray& cipherText) {
    if (!AES256CBCDecrypt)
        return absent("AES256CBCDecrypt");
    if (key.size() != AesKeyLength)
        return absent("AES256CBCDecrypt with this key");
    if (cipherText.isEmpty())
        return QByteArray();
    // The buffer is as large as the input, so the entry must not return more than it was given.
    return callEntry("AES256CBCDecrypt", cipherText.size(), [&](uchar* out) {
        return AES256CBCDecrypt(bytes(cipherText), int(cipherText.size()), bytes(key), out);
    });
}

QByteArray RSAPublicEncrypt(const QByteArray& data, const QByteArray& keyBlob, int keyLength) {
    if (!RSA_Public_Encrypt)
        return absent("RSA_Public_Encrypt");
    // keyLength comes from the peer's frame as text. It has to lie within the blob, because it is
    // passed to the entry and also sets the size of the output buffer.
    if (keyLength <= 0 || keyLength > keyBlob.size())
        return absent("RSA_Public_Encrypt key");
    return callEntry("RSA_Public_Encrypt", keyLength, [&](uchar* out) {
        return RSA_Public_Encrypt(bytes(data), int(data.size()), bytes(keyBlob), out, keyLength);
    });
}

// Counterpart of RSAPrivateEncrypt, with the same limits on the key as RSAPublicEncrypt.
QByteArray RSAPublicDecrypt(const QByteArray& data, const QByteArray& keyBlob, int keyLength) {
    if (!RSA_Public_Decrypt)
        return absent("RSA_Public_Decrypt");
    if (keyLength <= 0 || keyLength > keyBlob.size())
        return absent("RSA_Public_Decrypt key");
    return callEntry("RSA_Public_Decrypt", keyLength, [&](uchar* out) {
        return RSA_Public_Decrypt(bytes(data), int(data.size()), bytes(keyBlob), out, keyLength);
    });
}

// The private key comes without a separate length, so the size of the whole key bounds the output.
// Keys under 8 bytes are refused before the entry sees them.
QByteArray RSAPrivateEncrypt(const QByteArray& data, const QByteArray& key) {
    if (!RSA_Private_Encrypt)
        return absent("RSA_Private_Encrypt");
    if (key.size() < 8)
        return absent("RSA_Private_Encrypt key");
    return callEntry("RSA_Private_Encrypt", key.size(), [&](uchar* out) {
        return RSA_Private_Encrypt(bytes(data), int(data.size()), bytes(key), out);
    });
}

QByteArray RSAPrivateDecrypt(const QByteArray& data, const QByteArray& key) {
    if (!RSA_Private_Decrypt)
        return absent("RSA_Private_Decrypt");
    if (key.size() < 8)
        return absent("RSA_Private_Decrypt key");
    return callEntry("RSA_Private_Decrypt", key.size(), [&](uchar* out) {
        return RSA_Private_Decrypt(bytes(data), int(data.size()), bytes(key), out);
    });
}

// ---- The secure channel server ---------------------------------------------------------

zubSecureServer::zubSecureServer(QObject* owner, const QString& section)
    : zubServiceServer(owner, section) {
    Initialize(section);
}

zubSecureServer::zubSecureServer(QObject* owner, int port, bool nodelay)
    : zubServiceServer(owner, port, nodelay) {
    // Without a section there are no key numbers to read, so encryption stays off for a server
    // made from a port.
    Initialize(QString());
}

// Encryption starts as off and is switched on only when the section says YES and all six key
// numbers are present. The numbers are in a section of their own, named by "pki", so several
// servers can share one key.
void zubSecureServer::Initialize(const QString& section) {
    LoadzubSecurity();
    m_publicKey = {};
    m_privateKey = {};
    m_encryptionOn = false;
    if (section.isEmpty())
        return;
    std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile();
    if (rt::UpperCase(ini->ReadString(section, QStringLiteral("encryption"), QString())) !=
        QLatin1String("YES"))
        return;
    const QString pki = ini->ReadString(section, QStringLiteral("pki"), QString());
    const auto part = [&](const char* key) {
        // The default "0" becomes an empty array in hexToBigEndian, so a missing entry fails the
        // completeness test below.
        return hexToBigEndian(ini->ReadString(pki, QLatin1String(key), QStringLiteral("0")));
    };
    m_publicKey = {part("n"), part("e")};
    m_privateKey = {part("p"), part("q"), part("dp"), part("dq")};
    m_encryptionOn = !m_publicKey.n.isEmpty() && !m_publicKey.e.isEmpty() &&
                     !m_privateKey.p.isEmpty() && !m_privateKey.q.isEmpty() &&
                     !m_privateKey.dp.isEmpty() && !m_privateKey.dq.isEmpty();
    if (!m_encryptionOn)
        zubLogMsg(QStringLiteral("Encryption of %1 is off: key section \"%2\" is incomplete")
                      .arg(section, pki),
                  zubLogWarning);
}

// Gives null for a client without a record or with one of another type; callers test for it before
// using the link's state.
zubSecureClientData* zubSecureServer::secureData(QObject* client) const {
    return dynamic_cast<zubSecureClientData*>(clientData(client));
}

// Makes the record of a client a zubSecureClientData, which the cast in secureData relies on.
zubClientData* zubSecureServer::CreateClientData() {
    return new zubSecureClientData;
}

QByteArray zubSecureServer::encipher(const zubSecureClientData& data,
                                     const QByteArray& line) const {
    // AES needs the library on this side too; without it the DES of old is used, which
    // such a client cannot read, as before.
    if (data.method == QLatin1String("AES") && zubSecurityHasAES())
        return AESMsgEncrypt(data.sessionKey, line);
    return MsgEncrypt(data.sessionKey, line);
}

// The test has to match the one in encipher, or the two directions of a link would use different
// ciphers.
QByteArray zubSecureServer::decipher(const zubSecureClientData& data,
                                     const QByteArray& payload) const {
    if (data.method == QLatin1String("AES") && zubSecurityHasAES())
        return AESMsgDecrypt(data.sessionKey, payload);
    return trimPayload(MsgDecrypt(data.sessionKey, payload));
}

// Sends one message in one of three forms: a frame as it is, a line inside a payload frame once a
// key is agreed, or a plain line with its line end. Frames begin with NUL and are tested first, so
// answers of the key exchange aren't enciphered.
void zubSecureServer::sendMessage(const QByteArray& line, QObject* client) {
    zubSecureClientData* data = secureData(client);
    auto* socket = static_cast<rt::TCustomWinSocket*>(client);
    if (line.isEmpty() || !data || data->closed || !socket->Connected())
        return;
    if (!data->writer) {
        data->writer = newWriter(socket);
        // Frames start with NUL, so the writer has to keep that byte.
        data->writer->keepNul = true;
    }
    if (line.at(0) == '\0') {
        data->writer->SendMessage(line, 0);
    } else if (data->secured) {
        const QByteArray cipher = encipher(*data, line);
        TZUBBinaryFieldMsg frame(opPayload);
        // A line that cannot be enciphered or framed is not sent at all, never in the clear.
        if (cipher.isEmpty() || !frame.setAttribute(22, cipher)) {
            zubLogMsg(QStringLiteral("Line not sent, it cannot be enciphered: ") +
                          rt::ansiToString(zubMaskLine(line)),
                      zubLogError);
            return;
        }
        data->writer->SendMessage(frame.AsString(), 0);
    } else {
        data->writer->SendMessage(line + "\r\n", 0);
    }
}

// Returns the line to deliver, or nothing when the message was a control frame that has been dealt
// with here. The client's exchange runs through it as request, session key, acceptance, and later
// keys repeat only the last two steps.
QByteArray zubSecureServer::processMessage(const QByteArray& message,
                                           rt::TCustomWinSocket* socket) {
    if (message.isEmpty())
        return QByteArray();
    const TZUBBinaryFieldMsg frame(message);
    // With encryption off, text lines still pass, but anything beginning with NUL is dropped, the
    // client's security request included.
    if (frame.invalid || !m_encryptionOn)
        return message.at(0) != '\0' ? message : QByteArray();
    zubSecureClientData* data = secureData(socket);
    if (!data)
        return QByteArray();
    switch (frame.getOpCode()) {
        case opSecurityRequest: {
            TZUBBinaryFieldMsg answer(opPublicKey);
            // Attribute 40 isn't set in the answer, so the client reads these two as modulus and
            // exponent and not as a library key.
            answer.setAttribute(10, m_publicKey.n);
            answer.setAttribute(11, m_publicKey.e);
            sendMessage(answer.AsString(), socket);
            break;
        }
        case opSessionKey: {
            const QByteArray key = RSADecrypt(frame.getAttribute(21), m_publicKey, m_privateKey);
            if (key.isEmpty()) {
                // No answer: the client's handshake runs out and it reconnects.
                zubLogMsg(QStringLiteral("Session key from %1:%2 cannot be deciphered")
                              .arg(socket->RemoteAddress())
                              .arg(socket->RemotePort()),
                          zubLogError);
                break;
            }
            // The new key counts from here on, for both directions. The client holds its lines
            // after an offer, so no payload under the old key follows it. The acceptance itself is
            // a frame and goes out unenciphered.
            data->sessionKey = key;
            data->method = QString::fromLatin1(frame.getAttribute(20));
            data->secured = true;
            sendMessage(TZUBBinaryFieldMsg(opSessionAccepted).AsString(), socket);
            break;
        }
        case opSecurityCancel:
            data->secured = false;
            data->sessionKey.clear();
            data->method.clear();
            // The frame is sent back as the echo the client waits for. The state is cleared first,
            // so lines sent after the echo are plain, which is how the client reads them.
            sendMessage(message, socket);
            break;
        case opSecurityStatus: {
            // The state only: the session key never goes on the wire in the clear.
            TZUBBinaryFieldMsg answer(opSecurityStatus);
            // A single byte, 1 when a key is agreed and 0 otherwise.
            answer.setAttribute(30, QByteArray(1, data->secured ? '\x01' : '\0'));
            sendMessage(answer.AsString(), socket);
            break;
        }
        case opPayload:
            // Without an agreed key a payload can't be read and is dropped.
            if (data->secured)
                return decipher(*data, frame.getAttribute(22));
            break;
        default:
            break;
    }
    return QByteArray();
}

void zubSecureServer::clientReadEvent(QObject*, rt::TCustomWinSocket* socket) {
    auto* record = secureData(socket);
    if (!record)
        return;
    if (!record->reader)
        record->reader = std::make_unique<zubBinaryMsgReader>(socket);
    QPointer<zubSecureServer> self(this);
    bool canRead = true;
    // A handler may close this client, which can take away the record and the reader in it. The
    // socket's Data is compared before each pass, so a record that is no longer attached isn't
    // used.
    while (socket->Data == record) {
        const QByteArray message = record->reader->nextMessage(canRead);
        if (message.isEmpty())
            return;
        const QByteArray line = processMessage(message, socket);
        // The server itself may be gone after a call into other code, so this is tested before
        // OnMessage or any other member is read.
        if (!self)
            return;
        if (line.isEmpty() || !OnMessage)
            continue;
        try {
            OnMessage(socket, line);
        } catch (const std::exception& e) {
            // An exception from a handler is logged with its line, and reading goes on with the
            // next message.
            dumpTrace(e, line);
        }
        if (!self)
            return;
    }
}
