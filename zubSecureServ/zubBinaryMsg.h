#pragma once

#include "zubMsgReader.h"

#include <QByteArray>

// The binary frame carried beside the "|" text lines. All numbers unsigned, most
// significant byte first:
//   0x00 | header length + 6 (one byte) | body length (four bytes) | header | body
// A text line never starts with 0x00, which is how the two are told apart.

// The big-endian value of min(width, 4) bytes at the 1-based position; width 1 gives the
// byte, width 0 or less gives 0. Bytes past the end read as missing (the value stops there).
int getIntegerFromString(const QByteArray& bytes, int position, int width);

class TZUBBinaryMsg {
public:
    // The most a header can hold: its length + 6 must fit in the lead's second byte.
    static constexpr int MaxHeaderLength = 249;

    TZUBBinaryMsg() = default;
    // Parses a frame; input that is not one leaves the message invalid.
    explicit TZUBBinaryMsg(const QByteArray& bytes);

    // The whole frame, lead included; empty when the message is invalid.
    QByteArray AsString() const;

    QByteArray header;
    QByteArray body;
    bool invalid = false;
};

// A frame whose header holds an opcode (two bytes), the id width and the length width (one
// byte each), and whose body is a list of id / length / value attributes. Widths of 1 to 4
// bytes are read; frames built here use 2 and 2.
class TZUBBinaryFieldMsg : public TZUBBinaryMsg {
public:
    explicit TZUBBinaryFieldMsg(int opcode);
    // Parses a frame; also invalid when the header has no opcode.
    explicit TZUBBinaryFieldMsg(const QByteArray& bytes);

    int getOpCode() const;
    void putOpCode(int opcode);
    int getFidSize() const;
    void putFidSize(int width);
    int getFSizeSize() const;
    void putFSizeSize(int width);

    // 1-based position of the attribute's first byte in the body; 0 when absent. The walk
    // stops at the end of the body and at an attribute that runs past it.
    int searchAttribute(int id) const;
    QByteArray getAttribute(int id) const;
    // Moves the attribute to the end of the body with the current widths. False, and nothing
    // changes, when the id or the value's length does not fit its width or the widths are
    // outside 1 to 4.
    bool setAttribute(int id, const QByteArray& value);
    void removeAttribute(int id);

private:
    bool widthsUsable() const;
};

// Cuts binary frames and text lines out of one connection's receive buffer. A frame comes
// out whole, lead included, once all of it has arrived; text lines follow the base reader's
// rules, confined to the line so that its handling of NUL bytes never reaches a frame.
class zubBinaryMsgReader : public zubMsgReader {
public:
    using zubMsgReader::zubMsgReader;

    QByteArray getMessageFromBuffer() override;

private:
    // Frames are cut by getMessageFromBuffer's framing, not as lines.
    QByteArrayView lineFromBuffer() override { return heldLine(); }
};
