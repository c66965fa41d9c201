/*
 * Implements AES-256-CBC and RSA over OpenSSL behind plain C entries that take raw buffers and
 * return a byte count. The four RSA entries parse their DER key blob into an owned key and pass it
 * to one shared routine, which picks the operation and padding. Failures go through one helper
 * that records a text and returns 0, while a successful operation clears that text. The text is
 * kept per thread, so it has to be read on the thread that made the failing call, before its next
 * call.
 */
#include "zubSecurityLib.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int AesKeyLength = 32;
constexpr int AesBlock = 16;

thread_local std::string lastError;

// Returns 0 so that an entry can record and report a failure in one statement. The text gets the
// oldest queued OpenSSL error, if there is one; the rest of the queue is then dropped, so that a
// later failure is not explained by a stale error.
int fail(const char* what) {
    const unsigned long code = ERR_get_error();
    lastError = what;
    if (code) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        lastError += ": ";
        lastError += text;
    }
    ERR_clear_error();
    return 0;
}

// One deleter with an overload per OpenSSL type, so that each early return releases what was made
// so far.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
template <class T>
using Owned = std::unique_ptr<T, CtxFree>;

// The length of a DER element from its header, or 0 when the header is not one we read.
long derLength(const unsigned char* der) {
    // 0x30 is the SEQUENCE tag, the outer element of a PKCS#8 key.
    if (der[0] != 0x30)
        return 0;
    const unsigned char first = der[1];
    if (first < 0x80)
        return 2 + first;
    // Long form: the low seven bits count the length bytes that follow. For 30 82 04 BD the count
    // is 2, the length 0x04BD = 1213 and the result 1217, header included. A count of 0 is the
    // indefinite form, which DER does not allow.
    const int count = first & 0x7F;
    if (count < 1 || count > 3)
        return 0;
    long length = 0;
    for (int i = 0; i < count; ++i)
        length = (length << 8) | der[2 + i];
    return 2 + count + length;
}

Owned<EVP_PKEY> publicKey(const unsigned char* blob, int length) {
    if (!blob || length <= 0)
        return nullptr;
    // The d2i call advances the pointer it is given, hence the local copy. Bytes that do not parse
    // give a null key, which rsa() reports.
    const unsigned char* p = blob;
    return Owned<EVP_PKEY>(d2i_PUBKEY(nullptr, &p, length));
}

Owned<EVP_PKEY> privateKey(const unsigned char* blob) {
    if (!blob)
        return nullptr;
    const long length = derLength(blob);
    if (length <= 0)
        return nullptr;
    const unsigned char* p = blob;
    return Owned<EVP_PKEY>(d2i_AutoPrivateKey(nullptr, &p, length));
}

// Sign and Recover are the private encryption and public decryption of the exported entries.
enum class Op { Encrypt, Decrypt, Sign, Recover };

// Borrows the key, which stays with the caller. outputSize is the room in output that OpenSSL is
// told of; the result is the number of bytes written.
int rsa(Op op, EVP_PKEY* key, const unsigned char* input, int inputLength, unsigned char* output,
        size_t outputSize) {
    if (!key)
        return fail("unreadable RSA key");
    if (!input || inputLength <= 0 || !output)
        return fail("no input");
    Owned<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!ctx)
        return fail("no RSA context");
    int ok = 0;
    switch (op) {
        case Op::Encrypt:
            ok = EVP_PKEY_encrypt_init(ctx.get());
            break;
        case Op::Decrypt:
            ok = EVP_PKEY_decrypt_init(ctx.get());
            break;
        case Op::Sign:
            ok = EVP_PKEY_sign_init(ctx.get());
            break;
        case Op::Recover:
            ok = EVP_PKEY_verify_recover_init(ctx.get());
            break;
    }
    // OpenSSL reports some failures here as negative values, so the test is for zero or less.
    if (ok <= 0)
        return fail("RSA init");
    const bool oaep = op == Op::Encrypt || op == Op::Decrypt;
    // The padding has to be set before the OAEP digests, which OpenSSL accepts only in OAEP mode.
    if (EVP_PKEY_CTX_set_rsa_padding(ctx.get(),
                                     oaep ? RSA_PKCS1_OAEP_PADDING : RSA_PKCS1_PADDING) <= 0)
        return fail("RSA padding");
    if (oaep && (EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha1()) <= 0 ||
                 EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha1()) <= 0))
        return fail("RSA OAEP digest");
    // Carries the buffer size in and the output length back.
    size_t written = outputSize;
    switch (op) {
        case Op::Encrypt:
            ok = EVP_PKEY_encrypt(ctx.get(), output, &written, input, size_t(inputLength));
            break;
        case Op::Decrypt:
            ok = EVP_PKEY_decrypt(ctx.get(), output, &written, input, size_t(inputLength));
            break;
        case Op::Sign:
            ok = EVP_PKEY_sign(ctx.get(), output, &written, input, size_t(inputLength));
            break;
        case Op::Recover:
            ok = EVP_PKEY_verify_recover(ctx.get(), output, &written, input, size_t(inputLength));
            break;
    }
    if (ok <= 0)
        return fail("RSA operation");
    lastError.clear();
    return int(written);
}

// The private entries are given no output size; the modulus bounds what they write.
size_t modulusBytes(EVP_PKEY* key) {
    // A null key gets here because the argument is evaluated before rsa() checks the key. A
    // 2048-bit key gives 256.
    return key ? size_t(EVP_PKEY_get_size(key)) : 0;
}

}  // namespace

extern "C" {

int AES256CBCEncrypt(const unsigned char* input, int inputLength, const unsigned char* key,
                     unsigned char* output) {
    if (!input || inputLength < 0 || !key || !output)
        return fail("no input");
    Owned<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return fail("no cipher context");
    // The IV is generated straight into the head of output, where the receiver expects it. As this
    // happens before input is read, the two buffers must not overlap.
    unsigned char* iv = output;
    if (RAND_bytes(iv, AesBlock) != 1)
        return fail("no random IV");
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv) != 1)
        return fail("AES init");
    int n = 0, tail = 0;
    // Padding always adds 1 to 16 bytes: 20 bytes of input give 16 + 32 = 48, and so do 16 bytes.
    if (EVP_EncryptUpdate(ctx.get(), output + AesBlock, &n, input, inputLength) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), output + AesBlock + n, &tail) != 1)
        return fail("AES encrypt");
    lastError.clear();
    return AesBlock + n + tail;
}

int AES256CBCDecrypt(const unsigned char* input, int inputLength, const unsigned char* key,
                     unsigned char* output) {
    if (!input || !key || !output)
        return fail("no input");
    // Even an empty plaintext is encrypted to an IV and one padding block, so 32 bytes is the
    // minimum.
    if (inputLength < 2 * AesBlock || inputLength % AesBlock != 0)
        return fail("AES input is not an IV and whole blocks");
    Owned<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return fail("no cipher context");
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, input) != 1)
        return fail("AES init");
    int n = 0, tail = 0;
    // The last block is held back until the final call has checked its padding, so output may
    // already hold bytes when that check fails; they count only if the result is positive.
    if (EVP_DecryptUpdate(ctx.get(), output, &n, input + AesBlock, inputLength - AesBlock) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), output + n, &tail) != 1)
        return fail("AES decrypt");
    lastError.clear();
    return n + tail;
}

int RSA_Public_Encrypt(const unsigned char* input, int inputLength, const unsigned char* keyBlob,
                       unsigned char* output, int keyBlobLength) {
    Owned<EVP_PKEY> key = publicKey(keyBlob, keyBlobLength);
    return rsa(Op::Encrypt, key.get(), input, inputLength, output, size_t(keyBlobLength));
}

int RSA_Public_Decrypt(const unsigned char* input, int inputLength, const unsigned char* keyBlob,
                       unsigned char* output, int keyBlobLength) {
    Owned<EVP_PKEY> key = publicKey(keyBlob, keyBlobLength);
    return rsa(Op::Recover, key.get(), input, inputLength, output, size_t(keyBlobLength));
}

int RSA_Private_Encrypt(const unsigned char* input, int inputLength, const unsigned char* key,
                        unsigned char* output) {
    Owned<EVP_PKEY> pkey = privateKey(key);
    return rsa(Op::Sign, pkey.get(), input, inputLength, output, modulusBytes(pkey.get()));
}

int RSA_Private_Decrypt(const unsigned char* input, int inputLength, const unsigned char* key,
                        unsigned char* output) {
    Owned<EVP_PKEY> pkey = privateKey(key);
    return rsa(Op::Decrypt, pkey.get(), input, inputLength, output, modulusBytes(pkey.get()));
}

int generateRSAKey(int bits, unsigned char* publicOut, int* publicLength, unsigned char* privateOut,
                   int* privateLength) {
    // The lower bound also keeps negative sizes from the unsigned cast below.
    if (bits < 1024 || !publicOut || !publicLength || !privateOut || !privateLength)
        return fail("bad arguments");
    Owned<EVP_PKEY> key(EVP_RSA_gen(unsigned(bits)));
    if (!key)
        return fail("RSA key generation");
    // With a null target the i2d calls only measure. Both sizes are checked before the first byte
    // is written, so a buffer that is too small leaves both outputs and lengths untouched.
    const int pubSize = i2d_PUBKEY(key.get(), nullptr);
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key.get());
    if (!info)
        return fail("PKCS#8 encoding");
    const int p8Size = i2d_PKCS8_PRIV_KEY_INFO(info, nullptr);
    if (pubSize <= 0 || p8Size <= 0 || pubSize > *publicLength || p8Size > *privateLength) {
        // info is a raw pointer outside the owning wrappers, so each path after its creation has
        // to free it.
        PKCS8_PRIV_KEY_INFO_free(info);
        return fail("key buffers too small");
    }
    // The i2d calls move the pointer past what they wrote, so copies are passed.
    unsigned char* p = publicOut;
    i2d_PUBKEY(key.get(), &p);
    unsigned char* q = privateOut;
    i2d_PKCS8_PRIV_KEY_INFO(info, &q);
    PKCS8_PRIV_KEY_INFO_free(info);
    *publicLength = pubSize;
    *privateLength = p8Size;
    lastError.clear();
    return 1;
}

int RSA_GetLastError(char* buffer, int size) {
    // Without a buffer the full length is returned, not counting the terminator, so a caller can
    // size its buffer first.
    if (!buffer || size <= 0)
        return int(lastError.size());
    // With size 10, the 18 characters of "unreadable RSA key" are cut to 9 plus the terminator,
    // and 9 is returned.
    const size_t n = std::min(lastError.size(), size_t(size - 1));
    std::memcpy(buffer, lastError.data(), n);
    buffer[n] = '\0';
    return int(n);
}

}  // extern "C"
