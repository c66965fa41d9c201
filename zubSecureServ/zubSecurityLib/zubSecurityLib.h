#pragma once

// The optional security library of the secure channel, loaded by name at run time
// ("zubSecurityLib.dll", found as libzubSecurityLib.so beside the program). Every entry
// takes byte buffers and returns the number of output bytes written; 0 or less means
// failure. The library keeps no state between calls except the last error of the thread.
//
// Formats (the callers treat them as opaque, so any library with these entries serves):
// - AES: AES-256 in CBC mode with PKCS#7 padding under the 32-byte key. The output is a
//   fresh random 16-byte IV followed by the cipher text, so it is at most input + 32 bytes;
//   decryption reads the IV from the first 16 bytes and checks the padding.
// - RSA public key blob: the DER SubjectPublicKeyInfo of the key; its length is passed.
// - RSA private key blob: the DER PKCS#8 PrivateKeyInfo; it is read up to the length that
//   its outer DER header gives, as the private entries get no length.
// - Public encryption and private decryption use OAEP with SHA-1 and MGF1-SHA-1; private
//   encryption and public decryption are the PKCS#1 v1.5 signature primitive (type 1
//   padding over the input as it is).
// - Output buffers: input + 32 bytes for AES encryption, input length for AES decryption,
//   key blob length for the RSA entries (a DER blob is always longer than the modulus).

#ifdef __cplusplus
extern "C" {
#endif

#define ZUB_SECURITY_EXPORT __attribute__((visibility("default")))

ZUB_SECURITY_EXPORT int AES256CBCEncrypt(const unsigned char* input, int inputLength,
                                         const unsigned char* key, unsigned char* output);
ZUB_SECURITY_EXPORT int AES256CBCDecrypt(const unsigned char* input, int inputLength,
                                         const unsigned char* key, unsigned char* output);

ZUB_SECURITY_EXPORT int RSA_Public_Encrypt(const unsigned char* input, int inputLength,
                                           const unsigned char* keyBlob, unsigned char* output,
                                           int keyBlobLength);
ZUB_SECURITY_EXPORT int RSA_Public_Decrypt(const unsigned char* input, int inputLength,
                                           const unsigned char* keyBlob, unsigned char* output,
                                           int keyBlobLength);
ZUB_SECURITY_EXPORT int RSA_Private_Encrypt(const unsigned char* input, int inputLength,
                                            const unsigned char* key, unsigned char* output);
ZUB_SECURITY_EXPORT int RSA_Private_Decrypt(const unsigned char* input, int inputLength,
                                            const unsigned char* key, unsigned char* output);

// Makes a key pair of the given size: the public blob into publicKey and the private blob
// into privateKey. On entry *publicLength and *privateLength are the buffer sizes, on
// return the bytes written. Returns 1, or 0 on failure (nothing is then written).
ZUB_SECURITY_EXPORT int generateRSAKey(int bits, unsigned char* publicKey, int* publicLength,
                                       unsigned char* privateKey, int* privateLength);

// The text of the last failure of this thread, cut to size - 1 bytes and NUL-terminated;
// returns its length (0 when nothing failed).
ZUB_SECURITY_EXPORT int RSA_GetLastError(char* buffer, int size);

#ifdef __cplusplus
}
#endif
