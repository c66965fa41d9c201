#pragma once

#include "rtLibrary.h"
#include "zubServiceServer.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <type_traits>

namespace rt {
class TCustomWinSocket;
}

// ---- Payload ciphers -------------------------------------------------------------------
// Session keys, plaintexts and cipher texts are byte strings. Nothing here ever returns its
// input unchanged in place of a cipher text: a step that cannot run gives an empty result
// with an Error in the log, and the callers then send nothing.

enum TEncryptionMethod { emDES = 0, emAES = 1 };

// n bytes of the random source (OpenSSL's strong generator unless a test replaced it);
// empty when the source fails.
QByteArray generateRandomString(int n);
using TRandomSource = std::function<QByteArray(int n)>;
// Replaces the random source; an empty function puts the strong generator back.
void setRandomSource(TRandomSource source);

// DES of OpenSSL (its legacy provider) in the mode named ("DES-ECB", "DES-CFB8"), without
// padding, under the first 8 bytes of the key (zero-filled when shorter); iv may be empty
// for modes without one. Empty, with an Error in the log, when DES is not available.
QByteArray DESCipher(const char* mode, const QByteArray& key, const QByteArray& iv,
                     const QByteArray& input, bool encrypt);

// DES in electronic-codebook mode over blank-padded 8-byte blocks. The key is its first 8
// bytes, zero-filled when shorter. Any length is taken.
QByteArray MsgEncrypt(const QByteArray& key, const QByteArray& plaintext);
// Deciphers the whole blocks; the padding blanks stay on (callers trim). A tail shorter
// than a block is not cipher text of ours and is dropped.
QByteArray MsgDecrypt(const QByteArray& key, const QByteArray& cipherText);

// The RSA key of the handshake: big-endian unsigned byte strings, empty for a missing part.
struct TRSAPublicKey {
    QByteArray n;
    QByteArray e;
};
struct TRSAPrivateKey {
    QByteArray p;
    QByteArray q;
    QByteArray dp;
    QByteArray dq;
};
// RSA with OAEP (SHA-1) under the modulus and exponent; empty on any failure.
QByteArray RSAEncrypt(const QByteArray& data, const TRSAPublicKey& key);
// The counterpart, by the Chinese-remainder method; empty on any failure.
QByteArray RSADecrypt(const QByteArray& data, const TRSAPublicKey& publicKey,
                      const TRSAPrivateKey& privateKey);
// Big-endian bytes of a hexadecimal text read in pairs of digits (a lone last digit is
// ignored), without leading zero bytes.
QByteArray hexToBigEndian(const QString& hex);

// ---- The security library --------------------------------------------------------------

using TAESCrypt = int (*)(const unsigned char* input, int inputLength, const unsigned char* key,
                          unsigned char* output);
using TRSAPublicCrypt = int (*)(const unsigned char* input, int inputLength,
                                const unsigned char* keyBlob, unsigned char* output,
                                int keyBlobLength);
using TRSAPrivateCrypt = int (*)(const unsigned char* input, int inputLength,
                                 const unsigned char* key, unsigned char* output);
using TRSAGenerateKey = int (*)(int bits, unsigned char* publicKey, int* publicLength,
                                unsigned char* privateKey, int* privateLength);
using TRSAGetLastError = int (*)(char* buffer, int size);

// One per process; the entries stay null until loaded.
extern std::unique_ptr<rt::TLibrary> hLib;
extern bool SecurityDLLInitialized;
extern TAESCrypt AES256CBCEncrypt;
extern TAESCrypt AES256CBCDecrypt;
extern TRSAGenerateKey RSAGenerateKey;
extern TRSAPublicCrypt RSA_Public_Encrypt;
extern TRSAPrivateCrypt RSA_Private_Decrypt;
extern TRSAPrivateCrypt RSA_Private_Encrypt;
extern TRSAPublicCrypt RSA_Public_Decrypt;
extern TRSAGetLastError RSA_GetLastError;

// The library's name ("zubSecurityLib.dll" unless changed), looked up as the runtime's
// library loading does.
extern QString zubSecurityLibName;
// Loads the library and its entries, once per process.
void LoadzubSecurity();
// Forgets the library, its entries and the load attempt (tests).
void zubSecurityReset();

// Wrappers around the library's entries. An absent entry or a failing call gives an empty
// result (with an Error in the log), never the input.
QByteArray AESMsgEncrypt(const QByteArray& key, const QByteArray& plaintext);
QByteArray AESMsgDecrypt(const QByteArray& key, const QByteArray& cipherText);
QByteArray RSAPublicEncrypt(const QByteArray& data, const QByteArray& keyBlob, int keyLength);
QByteArray RSAPublicDecrypt(const QByteArray& data, const QByteArray& keyBlob, int keyLength);
QByteArray RSAPrivateEncrypt(const QByteArray& data, const QByteArray& key);
QByteArray RSAPrivateDecrypt(const QByteArray& data, const QByteArray& key);
// Whether both AES entries are present.
bool zubSecurityHasAES();

// The payload trim of the receivers: leading and trailing blanks and control characters.
QByteArray trimPayload(const QByteArray& plaintext);

// ---- The secure channel server ---------------------------------------------------------

// Opcodes of the handshake and payload frames.
enum zubSecureOpcode {
    opSecurityRequest = 100,
    opPublicKey = 101,
    opSessionKey = 110,
    opSessionAccepted = 111,
    opSecurityCancel = 112,
    opSecurityStatus = 113,
    opPayload = 120,
};

// What the server keeps per connection beside the reader and writer.
struct zubSecureClientData : zubClientData {
    QString method;  // "AES" or "DES", as the client chose
    QByteArray sessionKey;
    bool secured = false;
};
static_assert(std::has_virtual_destructor_v<zubClientData>,
              "connection records are deleted through their base");

// The server side of the secure channel: answers the handshake of each connection, keeps a
// session key per connection, deciphers payload frames into lines for OnMessage and
// enciphers the lines it sends to a secured connection. The RSA key pair comes from the
// section named by "pki" of the server's section of the configuration file.
class zubSecureServer : public zubServiceServer {
    Q_OBJECT
public:
    zubSecureServer(QObject* owner, const QString& section);
    // Listens on the loopback port; encryption stays off until Initialize names a section.
    zubSecureServer(QObject* owner, int port, bool nodelay);

    // Reads "encryption", "pki" and the key parts of the section.
    void Initialize(const QString& section);

    void sendMessage(const QByteArray& line, QObject* client) override;
    void clientReadEvent(QObject* sender, rt::TCustomWinSocket* socket) override;

    // The line to deliver for a received message, empty for none.
    QByteArray processMessage(const QByteArray& message, rt::TCustomWinSocket* socket);

    bool encryptionOn() const { return m_encryptionOn; }
    const TRSAPublicKey& publicKey() const { return m_publicKey; }

protected:
    zubClientData* CreateClientData() override;

private:
    zubSecureClientData* secureData(QObject* client) const;
    QByteArray encipher(const zubSecureClientData& data, const QByteArray& line) const;
    QByteArray decipher(const zubSecureClientData& data, const QByteArray& payload) const;

    TRSAPublicKey m_publicKey;
    TRSAPrivateKey m_privateKey;
    bool m_encryptionOn = false;
};
