#include "SecureTestSupport.h"
#include "zubDatabaseSetting.h"

#include <gtest/gtest.h>

using namespace securetest;

// Values made with the DES string format of the header (openssl des-cfb8 under the first
// 8 bytes of SHA-1 of "K3y!2024", IV = DES of a zero block).
TEST(DatabaseSetting, ReadsTheEncipheredOrThePlainForm) {
    IniFolder ini(
        "[ENC]\r\nCIPHER=K3y!20249gcCYh/96P26F53PU2ML3x8L+w==\r\nDSN_user=ignored\r\n"
        "[ONE]\r\nCIPHER=K3y!20246vNyjCEB83SVtQE=\r\n"
        "[PLAIN]\r\nDSN_user=u1\r\n"
        "[NONE]\r\nother=1\r\n");
    QString source = "s0", user = "u0", password = "p0";
    ASSERT_TRUE(GetDatabaseSetting(source, user, password, "ENC"));
    EXPECT_EQ(source, "srv01");
    EXPECT_EQ(user, "sa");
    EXPECT_EQ(password, "pw");

    ASSERT_TRUE(GetDatabaseSetting(source, user, password, "ONE"));
    EXPECT_EQ(source, "only-source");
    EXPECT_EQ(user, "");

    ASSERT_TRUE(GetDatabaseSetting(source, user, password, "PLAIN"));
    EXPECT_EQ(source, "");
    EXPECT_EQ(user, "u1");
    EXPECT_EQ(password, "");

    source = "keep";
    EXPECT_FALSE(GetDatabaseSetting(source, user, password, "NONE"));
    EXPECT_EQ(source, "keep");
    EXPECT_EQ(user, "u1");
}

TEST(DatabaseSetting, DelimitersSplitIntoThreeParts) {
    // The split works on the deciphered text; a garbled value gives garbage, not an error.
    QString s, u, p;
    DBStringDecrypt("K3y!2024", s, u, p);
    EXPECT_EQ(s + u + p, "");
    DBStringDecrypt("wrongkey9gcCYh/96P26F53PU2ML3x8L+w==", s, u, p);
    EXPECT_NE(s, "srv01");
}
