/*
 * Checks that rt::Exception gives its message back unchanged, both as a QString and as UTF-8 text
 * through what(), and that a thrown one carries a call stack.
 */
#include "rtException.h"

#include <gtest/gtest.h>

namespace {

// Kept out of line so that the throw has a stack frame of its own.
[[gnu::noinline]] void throwFromHelper()
{
    throw rt::Exception(QStringLiteral("Connection to ORD lost: 10054"));
}

}  // namespace

TEST(ExceptionTest, KeepsMessageVerbatimAndRecordsTheStack)
{
    try {
        throwFromHelper();
        FAIL() << "no exception";
    } catch (const rt::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Connection to ORD lost: 10054"));
        EXPECT_STREQ(e.what(), "Connection to ORD lost: 10054");
        EXPECT_FALSE(e.callStack().isEmpty());
    }
}

TEST(ExceptionTest, NonAsciiMessageSurvivesWhat)
{
    const QString text = QString::fromUtf8("\xE8\xB2\xB7\xE5\x85\xA5 failed");
    rt::Exception e(text);
    EXPECT_EQ(QString::fromUtf8(e.what()), text);
}
