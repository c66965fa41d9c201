/*
 * Checks two guards on the '|' separated lines: secrets are masked before a line is shown, and a
 * field that would break a line apart is refused when one is built. Both work on fields, so the
 * cases turn on where an attribute id stands and which characters a value holds.
 */
#include "zubLineBuilder.h"
#include "zubLogMask.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

TEST(LogMask, HidesSecretValuesBehindAMaskOfFixedLength) {
    // The rows with 9001 depend on this call, so it has to come before them.
    zubAddMaskedAttr(9001);
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"login|john|21|pa55|22|x|", "login|john|21|***|22|x|"},
        {"checkpwd|john|25|newpass|", "checkpwd|john|25|***|"},
        {"update|john|25|no such symbol|",
         "update|john|25|no such symbol|"},                         // not a password line
        {"reply|password|25|abcdefgh|", "reply|password|25|***|"},  // the key speaks of it
        {"update|k|21|HSBC HOLDINGS|", "update|k|21|***|"},
        {"sess|k|9001|token|1|2|", "sess|k|9001|***|1|2|"},
        {"open|k|mode|both|", "open|k|mode|both|"},
        {"login|u|21|secret\r\n", "login|u|21|***\r\n"},  // the line end stays
        {"login|u|21|", "login|u|21|"},
        {"login|u|bad|21|s|", "login|u|bad|21|***|"},  // shifted pairs are masked too
        // ... but elsewhere ids count only at pair positions: here 21 is a bid size.
        {"update|00005|16|21|3|61.50|", "update|00005|16|21|3|61.50|"},
        {"image|k|3|9001|9001|t|", "image|k|3|9001|9001|***|"},
        {"update|k|x|21|s|", "update|k|x|21|***|"},  // shifted: no number where an id belongs
    };
    for (const auto& [line, masked] : cases) {
        EXPECT_EQ(zubMaskLine(line), masked) << line.data();
        // The text overload must agree with the byte one on the same line.
        EXPECT_EQ(zubMaskLine(QString::fromLatin1(line)), QString::fromLatin1(masked))
            << line.data();
    }
    EXPECT_TRUE(zubIsMaskedAttr(21));
    EXPECT_FALSE(zubIsMaskedAttr(25));
}

TEST(LineBuilder, BuildsFieldsAndRefusesSeparators) {
    zubLineBuilder builder;
    builder.add("open").add(QStringLiteral("1234_00005")).addPair(3, QStringLiteral("10.5"));
    builder.add(qint64(-7));
    EXPECT_EQ(builder.line(), "open|1234_00005|3|10.5|-7|");
    // A pair counts as two fields, its id and its value, which makes five here.
    EXPECT_EQ(builder.fieldCount(), 5);

    kx2test::LogCapture log;
    for (const QString& bad :
         {QStringLiteral("a|b"), QStringLiteral("a\rb"), QStringLiteral("a\nb")}) {
        zubLineBuilder b;
        b.add("cmd");
        EXPECT_THROW(b.add(bad), EUnsafeField);
        // A refused field leaves nothing behind, not even a part of it.
        EXPECT_EQ(b.line(), "cmd|");
        // The old content shows that a failed build clears its output, so no caller sends a stale
        // line.
        QByteArray out = "stale";
        EXPECT_FALSE(zubBuildLine(QStringList({"cmd", bad}), out));
        EXPECT_TRUE(out.isEmpty());
    }
    // Three bad values, each refused once by add and once by zubBuildLine, make six warnings.
    EXPECT_EQ(log.texts(zubLogWarning).size(), 6);
    EXPECT_FALSE(log.contains("a|b"));  // the refused value never reaches the log

    QByteArray out;
    EXPECT_TRUE(zubBuildLine(QList<QByteArray>({"close", "k"}), out));
    EXPECT_EQ(out, "close|k|");
    EXPECT_FALSE(zubBuildLine(QList<QByteArray>({"close", "k|x"}), out));
}
