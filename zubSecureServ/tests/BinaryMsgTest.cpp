#include "LogCapture.h"
#include "SecureTestSupport.h"
#include "rtCodePage.h"
#include "zubBinaryMsg.h"

#include <gtest/gtest.h>

using securetest::hex;

TEST(BinaryMsg, FieldFramesHaveTheirByteLayout) {
    TZUBBinaryFieldMsg m(100);
    EXPECT_EQ(m.AsString(), hex("000A000000000064 0202"));
    m.setAttribute(40, "1");
    EXPECT_EQ(m.AsString(), hex("000A000000050064 0202 0028 0001 31"));

    m.setAttribute(22, QByteArray("\0\x01", 2));
    m.setAttribute(40, "22");  // an existing id moves to the end
    EXPECT_EQ(m.body, hex("0016 0002 0001 0028 0002 3232"));

    const TZUBBinaryFieldMsg parsed(m.AsString() + "trailing bytes are ignored");
    ASSERT_FALSE(parsed.invalid);
    EXPECT_EQ(parsed.getOpCode(), 100);
    EXPECT_EQ(parsed.getAttribute(22), QByteArray("\0\x01", 2));
    EXPECT_EQ(parsed.getAttribute(40), "22");
    EXPECT_EQ(parsed.searchAttribute(40), 7);
    EXPECT_EQ(parsed.searchAttribute(41), 0);
    EXPECT_FALSE(m.setAttribute(1, QByteArray(70000, 'x')));  // longer than two bytes say
    m.removeAttribute(22);
    EXPECT_EQ(m.body, hex("0028 0002 3232"));
}

TEST(BinaryMsg, MalformedInputParsesInvalid) {
    const QByteArray good = TZUBBinaryFieldMsg(7).AsString();
    const QByteArray cases[] = {
        hex("0005000000000007"),  // second byte 5: no room for the lead
        good.left(good.size() - 1), hex("00"), "text|",
        hex("0007000000000007"),  // a header of one byte holds no opcode
    };
    for (const QByteArray& bytes : cases) {
        const TZUBBinaryFieldMsg m(bytes);
        EXPECT_TRUE(m.invalid) << bytes.toHex().constData();
        EXPECT_EQ(m.getOpCode(), 0);
        EXPECT_TRUE(m.AsString().isEmpty());
    }
}

TEST(BinaryMsg, AttributeWalkStaysInsideTheBody) {
    TZUBBinaryFieldMsg m(1);
    m.body = hex("0001 0005 41");  // value runs past the end
    EXPECT_EQ(m.searchAttribute(1), 0);
    EXPECT_EQ(m.getAttribute(1), "");
    m.body = hex("0001 0001 41 00");  // a second id cut short
    EXPECT_EQ(m.getAttribute(1), "A");
    EXPECT_EQ(m.searchAttribute(2), 0);
    for (int width : {0, 5}) {
        m.putFidSize(width);
        EXPECT_EQ(m.searchAttribute(1), 0) << width;
        EXPECT_FALSE(m.setAttribute(1, "x")) << width;
    }
    m.putFidSize(1);
    m.putFSizeSize(4);
    m.body.clear();
    EXPECT_TRUE(m.setAttribute(200, "abc"));
    EXPECT_EQ(m.body, hex("C8 00000003 616263"));
    EXPECT_FALSE(m.setAttribute(256, "id too wide"));

    TZUBBinaryFieldMsg shortHeader(1);
    shortHeader.header = hex("01");
    EXPECT_EQ(shortHeader.getFidSize(), 2);
    shortHeader.putOpCode(0x0102);
    EXPECT_EQ(shortHeader.header, hex("0102"));
}

TEST(BinaryMsg, getIntegerFromStringIsBigEndianUpToFourBytes) {
    const QByteArray b = hex("FF0102030405");
    EXPECT_EQ(getIntegerFromString(b, 1, 0), 0);
    EXPECT_EQ(getIntegerFromString(b, 1, 1), 255);
    EXPECT_EQ(getIntegerFromString(b, 2, 2), 0x0102);
    EXPECT_EQ(getIntegerFromString(b, 2, 6), 0x01020304);
    EXPECT_EQ(getIntegerFromString(b, 1, 4), int(0xFF010203));  // top bit: negative
}

TEST(BinaryMsgReader, CutsFramesAndLinesFromOneBuffer) {
    TZUBBinaryFieldMsg m(120);
    m.setAttribute(22, QByteArray("\0\n\0\r\n", 5));  // NUL and LF bytes inside the frame
    const QByteArray frame = m.AsString();

    zubBinaryMsgReader reader(nullptr);
    reader.appendToBuffer(frame.left(5));
    EXPECT_EQ(reader.getMessageFromBuffer(), "");
    reader.appendToBuffer(frame.mid(5) + "one|\r\n\r\n" + frame + "two|\n" + frame.left(9));
    EXPECT_EQ(reader.getMessageFromBuffer(), frame);
    EXPECT_EQ(reader.getMessageFromBuffer(), "one|");
    EXPECT_EQ(reader.getMessageFromBuffer(), frame);  // its NULs were not blanked
    EXPECT_EQ(reader.getMessageFromBuffer(), "two|");
    EXPECT_EQ(reader.getMessageFromBuffer(), "");  // the half frame waits
    EXPECT_EQ(reader.buffer().size(), 9);
    reader.appendToBuffer(frame.mid(9) + "three|");
    EXPECT_EQ(reader.getMessageFromBuffer(), frame);
    EXPECT_EQ(reader.getMessageFromBuffer(), "");  // no line end yet
    reader.appendToBuffer("\n");
    EXPECT_EQ(reader.getMessageFromBuffer(), "three|");
}

TEST(BinaryMsgReader, ABrokenLeadDropsTheBuffer) {
    kx2test::LogCapture log;
    for (const QByteArray& lead : {hex("0003000000000000"), hex("000A80000000")}) {
        zubBinaryMsgReader reader(nullptr);
        reader.appendToBuffer(lead + "later|\r\n");
        EXPECT_EQ(reader.getMessageFromBuffer(), "");
        EXPECT_EQ(reader.buffer().size(), 0);
        reader.appendToBuffer("next|\r\n");
        EXPECT_EQ(reader.getMessageFromBuffer(), "next|");
    }
    EXPECT_EQ(log.count("Malformed binary frame"), 2);
}

TEST(BinaryMsgReader, AnLfInsideADoubleByteCharacterStartsNoFrame) {
    // A4 is a Big5 lead byte: A4 0A is one character, so the NUL after it is no frame
    // start. Any peer could once freeze the reader (and the GUI thread) with these bytes.
    const int saved = rt::ansiCodePage();
    rt::setAnsiCodePage(950);
    kx2test::LogCapture log;
    zubBinaryMsgReader reader(nullptr);
    reader.appendToBuffer(hex("a40a00"));
    EXPECT_EQ(reader.getMessageFromBuffer(), "");
    reader.appendToBuffer("x|\n");
    EXPECT_EQ(reader.getMessageFromBuffer(), QByteArray("\xa4\x0a x|"));

    // The frame behind a real line end still comes out whole.
    TZUBBinaryFieldMsg m(7);
    m.setAttribute(1, "v");
    reader.appendToBuffer(hex("a40a") + "y|\n" + m.AsString());
    EXPECT_EQ(reader.getMessageFromBuffer(), QByteArray("\xa4\x0ay|"));
    EXPECT_EQ(reader.getMessageFromBuffer(), m.AsString());
    EXPECT_EQ(reader.buffer().size(), 0);
    rt::setAnsiCodePage(saved);
}
