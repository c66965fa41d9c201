#pragma once

#include "zubMsgReader.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <memory>

// The small HTTP/1.1 layer under the HTTP tunnel and the CONNECT proxy client: request
// texts, replies cut out of a socket's byte stream (plain or chunked bodies) and the
// form-style field lists the tunnel carries in its bodies. Everything is bytes.

// The field encoding of tunnel data: digits, letters and the blank stay as they are, every
// other byte becomes "%" and two upper-case hex digits. It never writes "+", so HTTPDecode
// gives the bytes back.
QByteArray myHTTPEncode(const QByteArray& data);
// Standard form decoding: "+" is a blank, "%" and two hex digits is that byte; a "%" not
// followed by two hex digits stays as it stands.
QByteArray HTTPDecode(const QByteArray& text);

// Tunnel traffic as the log may show it: the percent-encoded data made readable and each of
// its lines passed through the mask, so no password, code, token or session id is written.
QString htcLogText(const QByteArray& traffic);

// An ordered list of name=value pairs. Names are looked up without regard to letter case
// and the first pair of a name answers; setting a name replaces its value in place or
// appends it, and setting an empty value removes it.
class httpFieldList {
public:
    using Pair = QPair<QByteArray, QByteArray>;

    void setValue(const QByteArray& name, const QByteArray& value);
    // Appends a pair as it stands, even when the name is already there.
    void add(const QByteArray& name, const QByteArray& value);
    QByteArray value(const QByteArray& name) const;
    bool contains(const QByteArray& name) const { return indexOf(name) >= 0; }
    void clear() { m_pairs.clear(); }
    int count() const { return int(m_pairs.size()); }
    const QList<Pair>& pairs() const { return m_pairs; }

private:
    int indexOf(const QByteArray& name) const;

    QList<Pair> m_pairs;
};

// The fields of one tunnel request or reply body.
class TproxyData : public httpFieldList {
public:
    // name=value pairs joined by "&"; values as they stand (data fields are encoded by the
    // caller).
    QByteArray toString() const;
    // Adds every "&"-separated piece of the text as one pair, cut at its first "=".
    void processData(const QByteArray& text);
};

class httpRequest {
public:
    // The request text; sets Content-Length to the body's length first.
    QByteArray toMessage();

    QByteArray requestLine;
    httpFieldList headers;
    QByteArray body;
};

class httpReply {
public:
    // The most a reply body, or one chunk of it, may hold, and the longest header block.
    // Tunnel and proxy answers are far smaller; a size beyond these is a broken reply.
    static constexpr qsizetype MaxBodyLength = 64 * 1024 * 1024;
    static constexpr qsizetype MaxHeaderLength = 64 * 1024;

    void reset();
    // Reads the status line and the headers of a header block (up to and including its empty
    // line); length becomes the Content-Length. A negative or oversized Content-Length marks
    // the reply broken.
    void getHeader(const QByteArray& block);
    // Takes the complete chunks at the front of the bytes into the body. length becomes the
    // number of bytes taken; chunkPending tells whether the body goes on after them. When no
    // chunk is complete, length stays 0 and chunkPending keeps its value. A chunk size that
    // is not a hexadecimal number, or exceeds MaxBodyLength, marks the reply broken.
    void getChunkContent(const QByteArray& bytes, bool& chunkPending);

    int statusCode = 0;
    QByteArray statusLine;
    httpFieldList headers;
    // The Content-Length of a plain body, or the stream bytes taken by the latest chunk parse.
    qsizetype length = 0;
    // The plain body, or the data of the chunks taken by the latest parse.
    QByteArray body;
    // A size in the reply cannot be trusted: the stream can no longer be cut into replies.
    bool broken = false;
};

// Cuts HTTP replies out of the receive buffer of a socket. A plain reply comes as one
// message; a chunked reply as a first message (headers and the chunks complete so far)
// followed by one message per read that completes more chunks. A broken reply sets error
// and yields nothing more until resetStream: its owner drops the connection.
class httpReplyReader : public zubMsgReader {
public:
    explicit httpReplyReader(rt::TCustomWinSocket* socket);
    ~httpReplyReader() override;

    // The next complete reply or reply piece as it came on the wire, empty when none is
    // complete yet; its parsed form is reply().
    QByteArray getMessageFromBuffer() override;

    httpReply* reply() const { return m_reply.get(); }
    bool chunkPending() const { return m_chunkPending; }
    // Forgets a partial reply: a new connection starts a new stream.
    void resetStream();

    // Set on a broken reply, or by the owner when a reply tells the connection has failed.
    bool error = false;

private:
    // Replies are cut by getMessageFromBuffer's framing, not as lines.
    QByteArrayView lineFromBuffer() override { return heldLine(); }

    std::unique_ptr<httpReply> m_reply;
    QByteArray m_scratch;
    bool m_chunkPending = false;
};
