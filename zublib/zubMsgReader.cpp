#include "zubMsgReader.h"

#include "rtCodePage.h"
#include "rtSocket.h"
#include "zubLog.h"
#include "zubLogMask.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

// One table per code page, made once and kept for the process: a reader on any thread
// finds the current page's table with one atomic load.
const zubMsgReader::LeadBytes& zubMsgReader::leadBytes() {
    static std::atomic<const LeadBytes*> current{nullptr};
    const int page = rt::ansiCodePage();
    const LeadBytes* table = current.load(std::memory_order_acquire);
    if (table && table->codePage == page)
        return *table;
    static std::mutex lock;
    static std::map<int, std::unique_ptr<LeadBytes>> made;
    const std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<LeadBytes>& slot = made[page];
    if (!slot) {
        slot = std::make_unique<LeadBytes>();
        slot->codePage = page;
        for (int b = 0; b < 256; ++b) {
            slot->lead[b] = rt::isLeadByte(uchar(b), page);
            if (slot->lead[b] && b < slot->lowest)
                slot->lowest = b;
        }
    }
    current.store(slot.get(), std::memory_order_release);
    return *slot;
}

namespace {

// Position of the first LF in [from, end) that ends a line, or -1. An LF right after a lead
// byte belongs to that character; whether a byte is a lead byte depends on what came
// before it, so only then is the line walked from its start.
template <class Table>
qsizetype lineEndIn(const char* data, qsizetype from, qsizetype end, const Table& table) {
    qsizetype lineStart = from;
    qsizetype searchFrom = from;
    while (searchFrom < end) {
        const void* hit = std::memchr(data + searchFrom, '\n', size_t(end - searchFrom));
        if (!hit)
            return -1;
        const qsizetype lf = static_cast<const char*>(hit) - data;
        if (lf == lineStart || uchar(data[lf - 1]) < table.lowest ||
            !table.lead[uchar(data[lf - 1])])
            return lf;
        qsizetype i = lineStart;
        while (i < lf)
            i += table.lead[uchar(data[i])] ? 2 : 1;
        if (i == lf)
            return lf;
        // The LF is the trail byte of a character: go on after it.
        searchFrom = lf + 1;
        lineStart = lf + 1;
    }
    return -1;
}

}  // namespace

qsizetype zubMsgReader::findLineEnd(QByteArrayView data, qsizetype from) {
    return lineEndIn(data.data(), from, data.size(), leadBytes());
}

zubMsgReader::zubMsgReader(rt::TCustomWinSocket* socket) : m_socket(socket) {}

zubMsgReader::~zubMsgReader() = default;

void zubMsgReader::lendingEnded() {
    m_kept.clear();
    if (m_orphaned)
        delete this;
}

void zubMsgReader::Release::operator()(zubMsgReader* reader) const {
    if (reader && reader->m_lent > 0) {
        reader->m_orphaned = true;
        reader->refreshFastCut();
    } else {
        delete reader;
    }
}

void zubMsgReader::appendToBuffer(const char* data, qsizetype size) {
    if (size <= 0)
        return;
    keepLent();
    compact();
    if (std::memchr(data, 0, size_t(size))) {
        m_mayHoldNul = true;
        refreshFastCut();
    }
    m_buffer.append(data, size);
}

void zubMsgReader::compact() {
    // Once the consumed front outweighs what is left, the rest moves to the front of the same
    // block (a removal from the front would leave the room there, and the next read's growth
    // would move the whole block).
    if (m_start == 0 || m_start < m_buffer.size() - m_start)
        return;
    const qsizetype rest = m_buffer.size() - m_start;
    char* data = m_buffer.data();
    std::memmove(data, data + m_start, size_t(rest));
    m_buffer.resize(rest);
    m_start = 0;
}

void zubMsgReader::clearBuffer() {
    keepLent();
    m_buffer.clear();
    m_start = 0;
    m_mayHoldNul = false;
    refreshFastCut();
}

void zubMsgReader::consume(qsizetype n) {
    m_start += std::min(n, m_buffer.size() - m_start);
    if (m_start == m_buffer.size()) {
        keepLent();
        m_buffer.resize(0);
        m_start = 0;
    }
}

void zubMsgReader::blankNuls() {
    m_mayHoldNul = false;
    refreshFastCut();
    keepLent();
    char* data = m_buffer.data() + m_start;
    const qsizetype size = m_buffer.size() - m_start;
    if (!std::memchr(data, 0, size_t(size)))
        return;
    const QByteArray shown = m_buffer.mid(m_start);
    zubLogMsg(QStringLiteral("Null character in >") + rt::ansiToString(zubMaskLine(shown)),
              zubLogWarning);
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] == 0)
            data[i] = ' ';
    }
}

QByteArray zubMsgReader::lineOf(const char* data, qsizetype size) {
    // A line handed out is shared with the caller; once the caller has let go of it, its
    // buffer is ours alone again and takes the next line without an allocation. Two buffers
    // take turns, so a caller that holds the last line while asking for the next one does
    // not make every line allocate.
    for (QByteArray& line : m_lines) {
        if (line.isDetached() && line.capacity() >= size) {
            line.resize(size);
            std::memcpy(line.data(), data, size_t(size));
            return line;
        }
    }
    // A rare long line is not kept: the reader would hold its room for the connection's life.
    constexpr qsizetype kLongestKept = 64 * 1024;
    if (size > kLongestKept)
        return QByteArray(data, size);
    QByteArray& line = m_lines[m_nextLine];
    m_nextLine ^= 1;
    line = QByteArray();
    line.reserve(std::max<qsizetype>(size, 256));
    line.append(data, size);
    return line;
}

QByteArrayView zubMsgReader::cutLine(const LeadBytes& lead) {
    for (;;) {
        if (m_start >= m_buffer.size())
            return {};
        if (m_mayHoldNul)
            blankNuls();
        const char* data = m_buffer.constData();
        const qsizetype lf = lineEndIn(data, m_start, m_buffer.size(), lead);
        if (lf < 0)
            return {};
        qsizetype lineEnd = lf;
        if (lineEnd > m_start && data[lineEnd - 1] == '\r')
            --lineEnd;
        const qsizetype begin = m_start;
        // The bytes stay where they are until the next read or append (a resize would write
        // its terminator over them); while a line is lent those go to a buffer of their own.
        m_start = lf + 1;
        if (lineEnd > begin)
            return QByteArrayView(data + begin, lineEnd - begin);
        // An empty line, or a lone CR: skipped.
    }
}

QByteArray zubMsgReader::getMessageFromBuffer() {
    const QByteArrayView line = cutLine(leadBytes());
    return line.isEmpty() ? QByteArray() : lineOf(line.data(), line.size());
}

QByteArrayView zubMsgReader::lineFromBuffer() {
    m_plainLines = true;
    refreshFastCut();
    return cutLine(m_batchLead ? *m_batchLead : leadBytes());
}

QByteArrayView zubMsgReader::heldLine() {
    if (m_lent > 0)
        m_kept.push_back(m_held);
    m_held = getMessageFromBuffer();
    return m_held;
}

int zubMsgReader::receive() {
    if (!m_socket)
        return 0;
    keepLent();
    compact();
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + ReadChunk);
    const int n = m_socket->ReceiveBuf(m_buffer.data() + old, ReadChunk);
    m_buffer.resize(old + std::max(0, n));
    if (n > 0 && std::memchr(m_buffer.constData() + old, 0, size_t(n))) {
        m_mayHoldNul = true;
        refreshFastCut();
    }
    return std::max(0, n);
}

QByteArrayView zubMsgReader::lotLineSlow(bool& canRead) {
    if (m_orphaned)
        return {};
    for (;;) {
        const QByteArrayView line = m_plainLines ? cutLineInline(*m_batchLead) : lineFromBuffer();
        if (!line.isEmpty()) {
            m_lentHere = true;
            return line;
        }
        if (!canRead)
            return {};
        canRead = false;
        if (receive() <= 0)
            return {};
    }
}

QByteArray zubMsgReader::nextMessage(bool& canRead) {
    QByteArray line = getMessageFromBuffer();
    if (line.isEmpty() && canRead) {
        if (receive() > 0)
            line = getMessageFromBuffer();
        canRead = false;
    }
    return line;
}

QByteArrayView zubMsgReader::nextLine(bool& canRead) {
    QByteArrayView line = lineFromBuffer();
    if (line.isEmpty() && canRead) {
        if (receive() > 0)
            line = lineFromBuffer();
        canRead = false;
    }
    return line;
}
