/*
 * Checks the character width and Chinese script conversions of rtTextMap.
 */
#include "rtTextMap.h"

#include <gtest/gtest.h>

namespace {

// The wide space U+3000 pairs with the ASCII blank, and characters without a half-width form pass
// through unchanged.
TEST(TextMapTest, FullAndHalfWidthFormsMapBothWays) {
    const QString full = QString::fromUtf8("ＡＢＣ１２３　！");
    EXPECT_EQ(rt::toHalfWidth(full), "ABC123 !");
    EXPECT_EQ(rt::toFullWidth("ABC123 !"), full);
    EXPECT_EQ(rt::toHalfWidth(QString::fromUtf8("中文")), QString::fromUtf8("中文"));
}

TEST(TextMapTest, ChineseScriptConversion) {
    if (!rt::chineseScriptMappingAvailable())
        GTEST_SKIP() << "no ICU transliterators here";
    EXPECT_EQ(rt::toSimplifiedChinese(QString::fromUtf8("報價")), QString::fromUtf8("报价"));
    EXPECT_EQ(rt::toTraditionalChinese(QString::fromUtf8("报价")), QString::fromUtf8("報價"));
}

}  // namespace
