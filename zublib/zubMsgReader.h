#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <vector>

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

    // The same line as nextMessage, as a view of the reader's own bytes: no copy and no
    // shared text per line. The view holds until the reader is next asked for a line, or,
    // while it is lent (see Lend), until the lending ends, whatever the borrower does to
    // the reader meanwhile: read it again from a nested event loop, clear it, or free its
    // owner (the reader's deletion then waits for the lending to end; see Release).
    QByteArrayView nextLine(bool& canRead);
    // A copy of a line the reader lent, made in the reader's kept buffers where one is free,
    // for a handler that keeps lines.
    QByteArray copyOf(QByteArrayView line) { return lineOf(line.data(), line.size()); }

    // Marks a line handed to a handler: until the last Lend ends, the bytes under every view
    // the reader gave out stay where they are.
    class Lend {
    public:
        explicit Lend(zubMsgReader* reader) : m_reader(reader) {
            ++reader->m_lent;
            reader->m_lentHere = true;
        }
        // Inline for the line-by-line case; only the last lending with bytes kept or a
        // deletion waiting goes further.
        ~Lend() {
            zubMsgReader* reader = m_reader;
            if (--reader->m_lent > 0)
                return;
            reader->m_lentHere = false;
            if (!reader->m_kept.empty() || reader->m_orphaned)
                reader->lendingEnded();
        }
        Lend(const Lend&) = delete;
        Lend& operator=(const Lend&) = delete;

    private:
        zubMsgReader* m_reader;
    };

    // The deleter of an owner's reader: a reader that still lends a line is freed when the
    // lending ends instead, so a handler may free the connection that handed it the line.
    struct Release {
        Release() = default;
        template <class T>
        Release(const std::default_delete<T>&) {}
        void operator()(zubMsgReader* reader) const;
    };
    using Owned = std::unique_ptr<zubMsgReader, Release>;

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
    // The next complete line as nextLine gives it, from the buffer alone. A descendant with
    // framing of its own (an overridden getMessageFromBuffer) gives heldLine() here.
    virtual QByteArrayView lineFromBuffer();
    // getMessageFromBuffer's line, kept by the reader until the next one.
    QByteArrayView heldLine();
    // Drops the first n bytes of the buffer (a descendant's framing consumed them).
    void consume(qsizetype n);
    // Receives once from the socket into the buffer; the number of bytes that came.
    int receive();

private:
    // The next line's place in the buffer, consumed; an empty view when none is complete.
    QByteArrayView cutLine();
    // Before the buffer's bytes move or go while a line is lent: the lent bytes are kept
    // where they are (the buffer's text is shared, so the change copies it elsewhere).
    void keepLent() {
        if (m_lent > 0 && m_lentHere) {
            m_kept.push_back(m_buffer);
            m_lentHere = false;
        }
    }
    void blankNuls();
    // The last lending ended with bytes kept for it or the reader's deletion waiting.
    void lendingEnded();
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
    QByteArray m_held;
    // Lines lent out now, whether one lies in the buffer's present bytes, the bytes kept
    // for them, and a deletion that waits.
    int m_lent = 0;
    bool m_lentHere = false;
    std::vector<QByteArray> m_kept;
    bool m_orphaned = false;
};

// The reader of a thread-safe client; reading happens on the socket's thread only.
class zubThreadSafeMsgReader : public zubMsgReader {
public:
    using zubMsgReader::zubMsgReader;
};
