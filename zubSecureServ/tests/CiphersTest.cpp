#include "LogCapture.h"
#include "SecureTestSupport.h"
#include "zubSecureServ.h"

#include <gtest/gtest.h>

using namespace securetest;

TEST(Ciphers, DesMatchesPublishedVectors) {
    // FIPS 81, electronic codebook example; NIST SP 800-17, first variable-plaintext answer.
    EXPECT_EQ(MsgEncrypt(hex("0123456789ABCDEF"), "Now is the time for all "),
              hex("3FA40E8A984D4815 6A271787AB8883F9 893D51EC4B563B53"));
    EXPECT_EQ(MsgEncrypt(hex("0101010101010101"), hex("8000000000000000")),
              hex("95F8A5E5DD31D900"));
    EXPECT_EQ(MsgDecrypt(hex("0123456789ABCDEF"), hex("3FA40E8A984D4815")), "Now is t");
}

TEST(Ciphers, DesPadsWithBlanksBlockByBlock) {
    const QByteArray key = "8bytekey";
    EXPECT_EQ(MsgEncrypt(key, "12345678").size(), 8);
    const QByteArray nine = MsgEncrypt(key, "123456789");
    ASSERT_EQ(nine.size(), 16);
    EXPECT_EQ(nine.mid(8), MsgEncrypt(key, "9       "));
    const QByteArray twice = MsgEncrypt(key, "samesamesamesame");
    EXPECT_EQ(twice.left(8), twice.mid(8));
    EXPECT_EQ(MsgDecrypt(key, nine), "123456789       ");
    EXPECT_EQ(trimPayload(MsgDecrypt(key, MsgEncrypt(key, "\t a|b \r"))), "a|b");
    EXPECT_EQ(MsgEncrypt(key, ""), "");
    EXPECT_EQ(MsgDecrypt(key, nine + "xyz"), "123456789       ");  // a torn tail is dropped
    // A short key is zero-filled, as the key schedule of old did.
    EXPECT_EQ(MsgEncrypt("ab", "12345678"),
              MsgEncrypt(QByteArray("ab\0\0\0\0\0\0", 8), "12345678"));
}

TEST(Ciphers, RsaOfTheHandshakeRoundTripsAndFailsEmpty) {
    const QByteArray key = "0123456789abcdef0123456789abcdef";
    const QByteArray sealed = RSAEncrypt(key, publicKey());
    EXPECT_EQ(sealed.size(), 128);
    EXPECT_EQ(RSADecrypt(sealed, publicKey(), privateKey()), key);

    TRSAPrivateKey wrong = privateKey();
    wrong.p = wrong.q;
    EXPECT_TRUE(RSADecrypt(sealed, publicKey(), wrong).isEmpty());
    EXPECT_TRUE(RSAEncrypt(key, TRSAPublicKey{}).isEmpty());
    EXPECT_TRUE(RSADecrypt(sealed.left(100), publicKey(), privateKey()).isEmpty());
    EXPECT_EQ(hexToBigEndian("000A0B7"), hex("0A0B"));  // lone last digit ignored
    EXPECT_TRUE(hexToBigEndian("0").isEmpty());
}

TEST(SecurityLibrary, AesMatchesNistVectorsThroughTheLibrary) {
    SecurityLibrary lib(true);
    ASSERT_TRUE(zubSecurityHasAES());
    // NIST SP 800-38A F.2.5 (CBC-AES256), led by its IV and followed by the PKCS#7 block.
    const QByteArray key = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const QByteArray plain =
        hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
            "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const QByteArray sealed =
        hex("000102030405060708090a0b0c0d0e0f"
            "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
            "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"
            "3f461796d6b0d6b2e0c2a72b4d80e644");
    EXPECT_EQ(AESMsgDecrypt(key, sealed), plain);

    const QByteArray out = AESMsgEncrypt(key, plain);
    EXPECT_EQ(out.size(), 16 + 64 + 16);
    EXPECT_NE(out.left(16), AESMsgEncrypt(key, plain).left(16));  // a fresh IV each time
    EXPECT_EQ(AESMsgDecrypt(key, out), plain);

    kx2test::LogCapture log;
    EXPECT_TRUE(AESMsgDecrypt(key, sealed.left(40)).isEmpty());
    EXPECT_TRUE(AESMsgEncrypt(key.left(8), plain).isEmpty());  // not an AES-256 key
    EXPECT_TRUE(log.contains("AES256CBCDecrypt of zubSecurityLib failed", zubLogError));
}

TEST(SecurityLibrary, RsaEntriesRoundTripWithGeneratedKeys) {
    SecurityLibrary lib(true);
    ASSERT_TRUE(RSAGenerateKey && RSA_GetLastError);
    QByteArray pub(1024, '\0'), priv(4096, '\0');
    int pubLength = int(pub.size()), privLength = int(priv.size());
    ASSERT_EQ(RSAGenerateKey(1024, reinterpret_cast<uchar*>(pub.data()), &pubLength,
                             reinterpret_cast<uchar*>(priv.data()), &privLength),
              1);
    pub.resize(pubLength);
    priv.resize(privLength);

    const QByteArray key = "session-key-of-32-bytes-........";
    const QByteArray sealed = RSAPublicEncrypt(key, pub, pubLength);
    EXPECT_EQ(sealed.size(), 128);
    EXPECT_EQ(RSAPrivateDecrypt(sealed, priv), key);
    const QByteArray signature = RSAPrivateEncrypt("digest", priv);
    EXPECT_EQ(RSAPublicDecrypt(signature, pub, pubLength), "digest");

    kx2test::LogCapture log;
    EXPECT_TRUE(RSAPublicEncrypt(key, pub.left(20), 20).isEmpty());
    char text[200];
    EXPECT_GT(RSA_GetLastError(text, sizeof text), 0);
    EXPECT_TRUE(RSAPublicEncrypt(key, pub, pubLength + 1).isEmpty());  // longer than the blob
    EXPECT_EQ(log.texts(zubLogError).size(), 2);
}

TEST(SecurityLibrary, MissingLibraryLoadsOnceAndNothingPassesThrough) {
    SecurityLibrary lib(false);
    EXPECT_TRUE(SecurityDLLInitialized);
    EXPECT_FALSE(hLib);
    zubSecurityLibName = QStringLiteral("zubSecurityLib.dll");
    LoadzubSecurity();  // the attempt was made: no second one
    EXPECT_FALSE(hLib);

    kx2test::LogCapture log;
    const QByteArray key(32, 'k');
    EXPECT_TRUE(AESMsgEncrypt(key, "secret|").isEmpty());
    EXPECT_TRUE(AESMsgDecrypt(key, "secret|").isEmpty());
    EXPECT_TRUE(RSAPublicEncrypt("session", "blob", 4).isEmpty());
    EXPECT_TRUE(RSAPublicDecrypt("session", "blob", 4).isEmpty());
    EXPECT_TRUE(RSAPrivateEncrypt("session", "private-key").isEmpty());
    EXPECT_TRUE(RSAPrivateDecrypt("session", "private-key").isEmpty());
    EXPECT_EQ(log.texts(zubLogError).size(), 6);
    EXPECT_TRUE(log.contains("RSA_Public_Encrypt of zubSecurityLib is not available"));
}

TEST(Ciphers, RandomBytesComeFromTheSourceInForce) {
    const QByteArray a = generateRandomString(32);
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, generateRandomString(32));
    {
        FixedRandom fixed;
        EXPECT_EQ(generateRandomString(3), hex("111213"));
    }
    EXPECT_EQ(generateRandomString(8).size(), 8);
}
