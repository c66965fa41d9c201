#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace rt {
class TCustomWinSocket;
}
class zubLineLot;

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
    [[gnu::always_inline]] QByteArrayView nextLine(bool& canRead);
    // Every line nextLine would give, one call after another, handed to deliver(line) while
    // lent (see Lend): the lines the buffer holds, then, when canRead is set, those of one
    // receive. The code page is read once for the lot instead of once a line. Once the owner
    // has let go of the reader (freed it through Release, or freed itself) nothing more is
    // delivered, so deliver may reach its owner without asking whether it still exists.
    template <class Deliver>
    void deliverLines(bool& canRead, Deliver&& deliver);
    // The same lines as one lot handed to handle(lot) in one call: the handler takes them
    // with lot.next(), each cut only when it is asked for, so a handler that reads the
    // connection again from a nested event loop has the rest of this lot delivered there, in
    // order, and finds it gone when it asks again.
    template <class Handle>
    void deliverLot(bool& canRead, Handle&& handle);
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

    // Set when the server side closes the connection; the reading operations ignore it.
    bool closed = false;

protected:
    // The next complete line as nextLine gives it, from the buffer alone. A descendant with
    // framing of its own (an overridden getMessageFromBuffer) gives heldLine() here. An
    // override never calls this one: its first run tells the reader that it cuts plain lines.
    virtual QByteArrayView lineFromBuffer();
    // getMessageFromBuffer's line, kept by the reader until the next one.
    QByteArrayView heldLine();
    // Drops the first n bytes of the buffer (a descendant's framing consumed them).
    void consume(qsizetype n);
    // Receives once from the socket into the buffer; the number of bytes that came.
    int receive();

private:
    // Lead bytes of the ANSI code page, looked up per byte while scanning for LF.
    struct LeadBytes {
        int codePage = -1;
        // The lowest lead byte (256: none), so a line end after a byte below it, which is
        // every ASCII byte in the double-byte pages, needs no look in the table.
        int lowest = 256;
        std::array<bool, 256> lead{};
    };
    static const LeadBytes& leadBytes();
    // The next line's place in the buffer, consumed; an empty view when none is complete.
    QByteArrayView cutLine(const LeadBytes& lead);
    // cutLine with its common case inline: an LF after a byte that leads no character.
    QByteArrayView cutLineInline(const LeadBytes& lead);
    // No code page leads a character with a byte below this, so an LF after such a byte
    // ends its line whatever the page.
    static constexpr int BelowEveryLeadByte = 0x80;
    // The common line, cut inline: plain lines, no NUL before the line's LF, the LF after a
    // byte below `lowest`, not empty. Empty when the line is anything else; atEnd then tells
    // that the scan met neither LF nor NUL up to the end of the buffer.
    [[gnu::always_inline]] QByteArrayView cutPlainLine(int lowest, bool& atEnd);
    // nextLine past its inline cut (see lotLineSlow).
    QByteArrayView nextLineSlow(bool& canRead, bool atEnd);
    // The next line of the lot under way (see deliverLot); the common case inline.
    [[gnu::always_inline]] QByteArrayView lotLine(bool& canRead);
    // atEnd: the inline cut found neither LF nor NUL up to the end of the buffer.
    QByteArrayView lotLineSlow(bool& canRead, bool atEnd);
    friend class zubLineLot;
    // Counts the changes that may move, rewrite or free bytes already in the buffer (an
    // append, a receive, the front dropped, NULs blanked, a clear). While it holds, a byte
    // read from the buffer earlier still lies where it was read, unchanged.
    quint64 m_generation = 0;
    // Before the buffer's bytes move or go while a line is lent: the lent bytes are kept
    // where they are (the buffer's text is shared, so the change copies it elsewhere).
    void keepLent() {
        if (m_lent > 0 && m_lentHere) {
            m_kept.push_back(m_buffer);
            m_lentHere = false;
        }
    }
    void blankNuls();
    // Bytes that reach a reader known to cut plain lines are not searched for NULs on
    // arrival: the inline cuts (a lot's and nextLine's) look for NUL and LF in one pass over
    // each line. Whatever they leave unread is searched when a lot ends, or when anything but
    // an inline cut reads the buffer.
    void checkNuls() {
        if (m_nulUnchecked)
            checkNulsNow();
    }
    void checkNulsNow();
    // The first LF or NUL in [from, end), or null: the widest compares the processor has,
    // chosen once.
    static const char* (*const findLfOrNul)(const char* from, const char* end);
    // Before the buffer grows: drops the consumed front.
    void compact();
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
    // The bytes after the inline cut's reach may hold NULs nobody looked for (see checkNuls).
    bool m_nulUnchecked = false;
    QByteArray m_lines[2];
    int m_nextLine = 0;
    QByteArray m_held;
    // Lines lent out now, whether one lies in the buffer's present bytes, the bytes kept
    // for them, and a deletion that waits.
    int m_lent = 0;
    bool m_lentHere = false;
    std::vector<QByteArray> m_kept;
    bool m_orphaned = false;
    // The code page's lead bytes while a lot is delivered, and the lowest of them.
    const LeadBytes* m_batchLead = nullptr;
    int m_batchLowest = 0;
    // Set once the reader's own lineFromBuffer has run: no descendant frames the bytes, and
    // deliverLines cuts them itself.
    bool m_plainLines = false;
    // Whether a lot may cut its next line inline: plain lines, no NUL waiting to be blanked,
    // the owner still there. Worked out whenever one of the three changes, so the line loop
    // reads one flag.
    bool m_fastCut = false;
    void refreshFastCut() { m_fastCut = m_plainLines && !m_mayHoldNul && !m_orphaned; }
};

inline QByteArrayView zubMsgReader::cutLineInline(const LeadBytes& lead) {
    checkNuls();
    for (;;) {
        const qsizetype size = m_buffer.size();
        if (m_start >= size || m_mayHoldNul)
            return cutLine(lead);
        const char* data = m_buffer.constData();
        const char* from = data + m_start;
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', size_t(size - m_start)));
        if (!lf)
            return {};
        // Whether an LF after a lead byte ends the line depends on the line's start.
        if (lf > from && uchar(lf[-1]) >= lead.lowest && lead.lead[uchar(lf[-1])])
            return cutLine(lead);
        const char* end = lf > from && lf[-1] == '\r' ? lf - 1 : lf;
        m_start = lf + 1 - data;
        if (end > from)
            return QByteArrayView(from, end - from);
    }
}

inline QByteArrayView zubMsgReader::cutPlainLine(int lowest, bool& atEnd) {
    const char* data = m_buffer.constData();
    const char* from = data + m_start;
    const char* lf = findLfOrNul(from, data + m_buffer.size());
    atEnd = !lf;
    if (lf > from && *lf == '\n' && uchar(lf[-1]) < lowest) {
        const char* end = lf[-1] == '\r' ? lf - 1 : lf;
        if (end > from) {
            m_start = lf + 1 - data;
            return QByteArrayView(from, end - from);
        }
    }
    return {};
}

inline QByteArrayView zubMsgReader::nextLine(bool& canRead) {
    // Any other line, a NUL met on the way, and the receive take nextLineSlow.
    if (m_fastCut) {
        bool atEnd;
        const QByteArrayView line = cutPlainLine(BelowEveryLeadByte, atEnd);
        if (!line.isEmpty())
            return line;
        return nextLineSlow(canRead, atEnd);
    }
    return nextLineSlow(canRead, false);
}

inline QByteArrayView zubMsgReader::lotLine(bool& canRead) {
    // Anything but the common line, and the receive, takes lotLineSlow; a NUL found on the
    // way is blanked there.
    if (m_fastCut) {
        bool atEnd;
        const QByteArrayView line = cutPlainLine(m_batchLowest, atEnd);
        if (!line.isEmpty()) {
            // A handler that read the socket again may have moved the buffer, keeping the
            // bytes lent before: this line lies in the present ones.
            m_lentHere = true;
            return line;
        }
        return lotLineSlow(canRead, atEnd);
    }
    return lotLineSlow(canRead, false);
}

// The lines of one read event, or a given run of lines, taken one after another by the
// handler they are handed to. A line stays valid until the lot's handler returns.
class zubLineLot {
public:
    // Lines that did not come through a reader (one line handed over on its own, a
    // replay): the views must outlive the lot.
    zubLineLot(const QByteArrayView* lines, qsizetype count) : m_at(lines), m_end(lines + count) {}
    zubLineLot(const zubLineLot&) = delete;
    zubLineLot& operator=(const zubLineLot&) = delete;

    // The next line; empty when the lot has no more, or once the reader's owner has let go
    // of it (a handler freed the connection).
    [[gnu::always_inline]] QByteArrayView next() {
        m_last = m_reader        ? m_reader->lotLine(*m_canRead)
                 : m_at != m_end ? *m_at++
                                 : QByteArrayView();
        m_taken += !m_last.isEmpty();
        return m_last;
    }
    // How many lines next() has given.
    qsizetype taken() const { return m_taken; }
    // Where the line n places after the last one given most likely starts (n >= 1), its
    // bytes up to the end of what the lot holds; empty when the lot holds no such line. A
    // hint for asking the memory of what that line will need ahead of time, no line: it is
    // found without the line rules and may be cut otherwise, or not come, when next() is
    // asked. Valid until next() is asked again.
    QByteArrayView ahead(int n) const {
        if (!m_reader)
            return n <= m_end - m_at ? m_at[n - 1] : QByteArrayView();
        const QByteArray& buffer = m_reader->m_buffer;
        const char* p = buffer.constData() + m_reader->m_start;
        const char* const end = buffer.constData() + buffer.size();
        while (--n > 0 && p < end) {
            const void* lf = std::memchr(p, '\n', size_t(end - p));
            p = lf ? static_cast<const char*>(lf) + 1 : end;
        }
        return QByteArrayView(p, end - p);
    }
    // A mark of the bytes ahead() looks at: while it stays the same, the bytes ahead() gave
    // have neither moved nor changed, so what was read from them holds for the line that
    // next() then cuts where they start. The lines of a lot without a reader never change.
    quint64 mark() const { return m_reader ? m_reader->m_generation : 0; }
    // The line next() gave last, for a report of the failure of its handling.
    QByteArrayView last() const { return m_last; }
    // Whether the owner of the reader let go of it: nothing of the owner may be reached.
    bool released() const { return m_reader && m_reader->m_orphaned; }

private:
    friend class zubMsgReader;
    zubLineLot(zubMsgReader* reader, bool& canRead) : m_reader(reader), m_canRead(&canRead) {}

    zubMsgReader* m_reader = nullptr;
    bool* m_canRead = nullptr;
    const QByteArrayView* m_at = nullptr;
    const QByteArrayView* m_end = nullptr;
    QByteArrayView m_last;
    qsizetype m_taken = 0;
};

template <class Handle>
void zubMsgReader::deliverLot(bool& canRead, Handle&& handle) {
    // One lending for the lot: the lines already handed out stay where they are while the
    // later ones are cut. This lot lends nothing before its first line; an outer one may.
    const bool lentBefore = m_lentHere;
    const Lend lend(this);
    m_lentHere = lentBefore;
    struct LeadFor {
        zubMsgReader* reader;
        const LeadBytes* outer;
        // Freed or not, the reader lives until the lending ends.
        ~LeadFor() {
            reader->checkNuls();
            reader->m_batchLead = outer;
            reader->m_batchLowest = outer ? outer->lowest : 0;
        }
    } const lead{this, m_batchLead};
    m_batchLead = &leadBytes();
    m_batchLowest = m_batchLead->lowest;
    zubLineLot lot(this, canRead);
    handle(lot);
}

template <class Deliver>
void zubMsgReader::deliverLines(bool& canRead, Deliver&& deliver) {
    deliverLot(canRead, [&deliver](zubLineLot& lot) {
        for (QByteArrayView line = lot.next(); !line.isEmpty(); line = lot.next())
            deliver(line);
    });
}

// The reader of a thread-safe client; reading happens on the socket's thread only.
class zubThreadSafeMsgReader : public zubMsgReader {
public:
    using zubMsgReader::zubMsgReader;
};
