/*
 * Checks the conversions between QString and code page bytes against fixed byte strings, together
 * with the lead-byte test that lets byte scanners step over whole characters. Bad input in either
 * direction must be replaced without losing its neighbours. The ANSI page is state of the whole
 * process, so the tests share one fixture that puts it back; conversions that name a page are also
 * run from several threads at once.
 */
#include "rtCodePage.h"
#include "rtException.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Restores the process's ANSI code page after a test changed it.
class CodePageTest : public ::testing::Test {
protected:
    void TearDown() override { rt::setAnsiCodePage(m_saved); }

private:
    // Read while the fixture is constructed, before the test body runs, so it holds the page as it
    // was before any change.
    int m_saved = rt::ansiCodePage();
};

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

struct RoundTrip {
    int codePage;
    QString text;
    QByteArray bytes;  // the page's bytes for text
};

TEST_F(CodePageTest, KnownTextsRoundTripThroughTheirPages) {
    const RoundTrip cases[] = {
        // 買入 in Big5, then 弋 whose trail byte is '|'.
        {950, u8("買入弋|"), QByteArray("\xB6\x52\xA4\x4A\xA4\x7C|")},
        {936, u8("简体"), QByteArray("\xBC\xF2\xCC\xE5")},
        // A character outside the BMP and the euro sign need GB18030's four-byte forms.
        {54936, u8("𠀀€"), QByteArray("\x95\x32\x82\x36\xA2\xE3")},
        {1252, u8("café €"), QByteArray("caf\xE9 \x80")},
        {65001, u8("買入"), QByteArray("\xE8\xB2\xB7\xE5\x85\xA5")},
        {950, QStringLiteral("plain ASCII"), QByteArray("plain ASCII")},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.codePage);
        // Each direction is held against the literal bytes and text, since a plain there-and-back
        // check would pass if both directions shared the same wrong mapping.
        EXPECT_EQ(rt::encodeCodePage(c.text, c.codePage), c.bytes);
        EXPECT_EQ(rt::decodeCodePage(c.bytes, c.codePage), c.text);
    }
}

TEST_F(CodePageTest, InvalidBytesDecodeAsReplacementWithoutLosingWhatFollows) {
    // The entry with a NUL states its length, because a QByteArray built from a bare pointer ends
    // at the first NUL.
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("a\xA4"), u8("a\uFFFD")},                     // ends inside a character
        {QByteArray("\xA4\nb"), u8("\uFFFD\nb")},                 // LF cannot be a trail byte
        {QByteArray("\xFF\xB6\x52"), u8("\uFFFD買")},             // undefined byte
        {QByteArray("x\0y", 3), QString::fromLatin1("x\0y", 3)},  // NUL is kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(rt::decodeCodePage(c.bytes, 950), c.text);
    }
}

TEST_F(CodePageTest, UnencodableCharactersBecomeOneQuestionMarkEach) {
    // The emoji is two UTF-16 units but one character, so it gives one question mark, not two.
    EXPECT_EQ(rt::encodeCodePage(u8("a😀b"), 950), QByteArray("a?b"));
    EXPECT_EQ(rt::encodeCodePage(u8("中x"), 1252), QByteArray("?x"));
    const QChar loneSurrogate(char16_t(0xD800));
    EXPECT_EQ(rt::encodeCodePage(QString(loneSurrogate) + u8("買"), 950), QByteArray("?\xB6\x52"));
    EXPECT_EQ(rt::encodeCodePage(u8("買") + loneSurrogate, 936).size(), 3);  // 2 bytes + '?'
}

TEST_F(CodePageTest, AnsiPageDrivesConversionsAndTheFarEastTest) {
    rt::setAnsiCodePage(950);
    EXPECT_EQ(rt::ansiToString(QByteArray("\xB6\x52")), u8("買"));
    // Page 0 stands for whichever ANSI page is set at the moment.
    EXPECT_EQ(rt::decodeCodePage(QByteArray("\xB6\x52"), 0), u8("買"));
    EXPECT_TRUE(rt::isFarEastLocale());

    rt::setAnsiCodePage(936);
    EXPECT_EQ(rt::stringToAnsi(u8("简")), QByteArray("\xBC\xF2"));
    EXPECT_TRUE(rt::isFarEastLocale());

    rt::setAnsiCodePage(1252);
    EXPECT_FALSE(rt::isFarEastLocale());
    EXPECT_EQ(rt::stringToAnsi(u8("é")), QByteArray("\xE9"));

    EXPECT_THROW(rt::setAnsiCodePage(12345), rt::Exception);
    EXPECT_THROW(rt::decodeCodePage(QByteArray("\xA4\x40"), 12345), rt::Exception);
    // The refused page 12345 must not have replaced 1252.
    EXPECT_EQ(rt::ansiCodePage(), 1252);
}

TEST_F(CodePageTest, LeadBytesPerPage) {
    const struct {
        int codePage;
        uchar byte;
        bool lead;
    } cases[] = {
        {950, 0x80, false},  {950, 0x81, true},    {950, 0xA4, true},  {950, 0xFE, true},
        {950, 0xFF, false},  {950, 0x7C, false},   {936, 0x81, true},  {54936, 0xFE, true},
        {1252, 0xA4, false}, {65001, 0xE8, false}, {932, 0xA4, false}, {932, 0xE0, true},
    };
    // E8 opens a three-byte UTF-8 sequence and still is no lead byte, and A4 on page 932 is a
    // whole one-byte character.
    for (const auto& c : cases) {
        EXPECT_EQ(rt::isLeadByte(c.byte, c.codePage), c.lead) << c.codePage << " " << int(c.byte);
    }
}

// A field scanner that honours lead bytes must not split 弋 (A4 7C) at its '|'.
TEST_F(CodePageTest, LeadByteTestLetsAScannerSkipAPipeTrailByte) {
    const QByteArray line("\xA4\x7C|ab|");
    QList<QByteArray> fields;
    QByteArray field;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const uchar b = static_cast<uchar>(line[i]);
        // The length check keeps a lead byte at the very end of the line from pulling in a byte
        // beyond it.
        if (rt::isLeadByte(b, 950) && i + 1 < line.size()) {
            field += line[i];
            field += line[++i];
        } else if (b == '|') {
            fields << field;
            field.clear();
        } else {
            field += line[i];
        }
    }
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(rt::decodeCodePage(fields[0], 950), u8("弋"));
    EXPECT_EQ(fields[1], "ab");
}

TEST_F(CodePageTest, ConcurrentConversionsStayCorrect) {
    const QString text = u8("中文入口 ") + QString(200, u'x');
    const QByteArray big5 = rt::encodeCodePage(text, 950);
    const QByteArray gbk = rt::encodeCodePage(text, 936);
    std::vector<std::thread> threads;
    // Sized before the threads start and written by each thread only at its own index, so the
    // counters need no lock; they are read after the joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const int page = t % 2 ? 950 : 936;
            const QByteArray& bytes = t % 2 ? big5 : gbk;
            for (int i = 0; i < 500; ++i) {
                if (rt::decodeCodePage(bytes, page) != text ||
                    rt::encodeCodePage(text, page) != bytes) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
