#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace rt {
class TCustomWinSocket;
}

// Cuts the byte stream of one connection into lines: a line ends at LF, a CR just before
// the LF is dropped, empty lines are skipped and NUL bytes are blanked with a warning.
// Double-byte characters of the ANSI code page are honoured, so an LF that is the second
// byte of a character does not end the line.
class zubMsgReader {
public:
    // The most a read event takes from the socket.
    static constexpr int ReadChunk = 16384;

    explicit zubMsgReader(rt::TCustomWinSocket* socket);
    virtual ~zubMsgReader();
    zubMsgReader(const zubMsgReader&) = delete;
    zubMsgReader& operator=(const zubMsgReader&) = delete;

    // The next complete line of the buffer, or empty when it holds none. Never reads the
    // socket.
    virtual QByteArray getMessageFromBuffer();

    // The next complete line; when the buffer holds none and canRead is set, receives once
    // from the socket (at most ReadChunk bytes) and clears canRead. A read handler calls it
    // until it returns empty, so each event reads once and delivers every complete line.
    QByteArray nextMessage(bool& canRead);

    // Bytes received and not yet returned as lines.
    QByteArrayView buffer() const { return QByteArrayView(m_buffer).sliced(m_start); }
    // Appends received bytes, as the socket read does.
    void appendToBuffer(const char* data, qsizetype size);
    void appendToBuffer(const QByteArray& bytes) {
        appendToBuffer(bytes.constData(), bytes.size());
    }
    void clearBuffer();

    // Position of the first LF at or after `from` that ends a line by the rules above (an
    // LF that is the second byte of a character does not), counting `from` as the start of
    // a line; -1 when there is none.
    static qsizetype findLineEnd(QByteArrayView data, qsizetype from);

    rt::TCustomWinSocket* socket() const { return m_socket; }
    void setSocket(rt::TCustomWinSocket* socket) { m_socket = socket; }

    // Set when the server side closes the connection; the reading operations ignore it.
    bool closed = false;

protected:
    // Drops the first n bytes of the buffer (a descendant's framing consumed them).
    void consume(qsizetype n);
    // Receives once from the socket into the buffer; the number of bytes that came.
    int receive();

private:
    void blankNuls();
    // The line as a byte string, in a buffer of the reader's when one is free.
    QByteArray lineOf(const char* data, qsizetype size);

    rt::TCustomWinSocket* m_socket;
    // Lines are taken from the front by moving m_start, so a burst of short lines does not
    // shift the whole buffer once per line.
    QByteArray m_buffer;
    qsizetype m_start = 0;
    bool m_mayHoldNul = false;
    QByteArray m_lines[2];
    int m_nextLine = 0;
};

// The reader of a thread-safe client; reading happens on the socket's thread only.
class zubThreadSafeMsgReader : public zubMsgReader {
public:
    using zubMsgReader::zubMsgReader;
};
