#include "Encryption.h"
#include "HalvikMain.h"
#include "TempDir.h"
#include "zubSecureServ.h"
#include "zubTextCipher.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const QString& latin1) {
    return latin1.toLatin1();
}

}  // namespace

TEST(HalvikCipher, BlocksArePaddedWithBlanksAndComeBackPadded) {
    struct Case {
        const char* text;
        int bytes;
    } const cases[] = {{"", 0}, {"ABCDEFGH", 8}, {"ABCDEFGHI", 16}, {"abc", 8}};
    for (const Case& c : cases) {
        const QString cipher = DESEncrypt("LUMAKO", c.text);
        EXPECT_EQ(cipher.size(), c.bytes) << c.text;
        // The second block of nine characters is "I" and seven blanks under the same key.
        if (c.bytes == 16) {
            EXPECT_EQ(cipher.mid(8), DESEncrypt("LUMAKO", "I       "));
        }
        QString expected = QString::fromLatin1(c.text);
        expected += QString(c.bytes - expected.size(), QLatin1Char(' '));
        EXPECT_EQ(DESDecrypt("LUMAKO", cipher), expected) << c.text;
    }
    // A text that itself ends with blanks loses them to the trim.
    EXPECT_EQ(DESDecrypt("LUMAKO", DESEncrypt("LUMAKO", "ab ")).trimmed(), "ab");
    // DES takes no key above 8 characters.
    EXPECT_EQ(DESEncrypt("NINECHARS", "text"), "");
    // The key is the key text's low bytes, zero-filled: the shared DES gives the same.
    EXPECT_EQ(bytesOf(DESEncrypt("LUMAKO", "SECRET12")),
              DESCipher("DES-ECB", QByteArray("LUMAKO\0\0", 8), QByteArray(), "SECRET12", true));
}

TEST(HalvikCipher, Base64FormOfTheLetterPairAlphabet) {
    struct Case {
        QByteArray bytes;
        const char* text;
    } const cases[] = {
        {QByteArray(1, '\0'), "aa"},
        {QByteArray(1, '\1'), "ai"},
        {QByteArray(1, '\xff'), "=y"},
        {QByteArray("\xff\xff\xff"), "===="},
        {QByteArray("ab"), nullptr},
        {QByteArray("abc"), nullptr},
    };
    for (const Case& c : cases) {
        const QString text = ConvertBase256to64(c.bytes);
        EXPECT_EQ(text.size(), (c.bytes.size() * 8 + 5) / 6);  // 1/2/3 bytes: 2/3/4 characters
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_EQ(ConvertBase64to256(text), c.bytes);
    }
    // Characters outside the alphabet carry no bits.
    const QString text = ConvertBase256to64("device secret");
    QString noisy = text;
    noisy.insert(3, "\r\n/");
    noisy.insert(0, "/");
    EXPECT_EQ(ConvertBase64to256(noisy), "device secret");
    // The account key of the store: the trimmed account under the cipher key.
    EXPECT_EQ(DESEncryptBase64("C1001", "LUMAKO"), ConvertBase256to64(DESEncrypt("LUMAKO", "C1001").toLatin1()));
    EXPECT_EQ(DESDataDecryptMsg(DESEncryptBase64("C1001", "LUMAKO"), "LUMAKO"), "C1001   ");
}

TEST(HalvikPassword, Rfc6238Sha1VectorsAtEightDigitsAndThirtySeconds) {
    const QByteArray key("12345678901234567890");
    struct Case {
        qint64 time;
        const char* code;
    } const cases[] = {{59, "94287082"},         {1111111109, "07081804"},
                       {1111111111, "14050471"}, {1234567890, "89005924"},
                       {2000000000, "69279037"}, {20000000000, "65353130"}};
    // The secret as the web API sends it: DES under the cipher key, in the base-64 form.
    const QString stored = "  " + DESDataEncryptMsg(QString::fromLatin1(key), "LUMAKO") + " ";
    kx2test::TempDir folder;
    qint64 now = 0;
    THalvikConfig config;
    config.TokenLength = 8;
    config.TokenInterval = 30;
    THalvik halvik(config, {folder.path(), [] { return QString("P"); },
                            [] { return QString(); }, [&now] { return now; }});
    for (const Case& c : cases) {
        EXPECT_EQ(TimeBasedPassword(key, c.time, 30, 8), c.code) << c.time;
        now = c.time;
        EXPECT_EQ(halvik.GenerateTOTP(stored), c.code) << c.time;
    }
}

TEST(HalvikPassword, TruncationPaddingAndFailures) {
    const QByteArray key("12345678901234567890");
    // At 59 s the truncated code is 1094287082: six digits keep the last six, twelve pad.
    EXPECT_EQ(TimeBasedPassword(key, 59, 30, 6), "287082");
    EXPECT_EQ(TimeBasedPassword(key, 59, 30, 12), "001094287082");
    EXPECT_EQ(TimeBasedPassword(key, 59, 30, 0), "0");
    EXPECT_EQ(TimeBasedPassword(key, 59, 0, 6), "");

    kx2test::TempDir folder;
    THalvikConfig config;
    THalvik halvik(config, {folder.path(), {}, {}, [] { return qint64(59); }});
    EXPECT_EQ(halvik.GenerateTOTP("!!!/"), "");
    EXPECT_EQ(halvik.GenerateTOTP("ab"), "");  // less than a block
    EXPECT_EQ(halvik.GenerateTOTP(""), "");
}
