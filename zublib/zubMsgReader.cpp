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

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
        Q_ASSERT(slot->lowest >= BelowEveryLeadByte);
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

const char* lfOrNulPlain(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, nul)));
        if (hits)
            return p + __builtin_ctz(unsigned(hits));
    }
#endif
    for (; p < end; ++p) {
        if (*p == '\n' || *p == 0)
            return p;
    }
    return nullptr;
}

#if defined(__x86_64__)
// 64 bytes a step, about a line of the feed: one test a step, the masks only at the hit.
[[gnu::target("avx2")]] const char* lfOrNulAvx2(const char* p, const char* end) {
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i nul = _mm256_setzero_si256();
    for (; end - p >= 64; p += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const __m256i ha = _mm256_or_si256(_mm256_cmpeq_epi8(a, lf), _mm256_cmpeq_epi8(a, nul));
        const __m256i hb = _mm256_or_si256(_mm256_cmpeq_epi8(b, lf), _mm256_cmpeq_epi8(b, nul));
        const __m256i any = _mm256_or_si256(ha, hb);
        if (!_mm256_testz_si256(any, any)) {
            const quint64 hits = quint64(quint32(_mm256_movemask_epi8(ha))) |
                                 quint64(quint32(_mm256_movemask_epi8(hb))) << 32;
            return p + __builtin_ctzll(hits);
        }
    }
    if (end - p >= 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const int hits = _mm256_movemask_epi8(
            _mm256_or_si256(_mm256_cmpeq_epi8(a, lf), _mm256_cmpeq_epi8(a, nul)));
        if (hits)
            return p + __builtin_ctz(unsigned(hits));
        p += 32;
    }
    return lfOrNulPlain(p, end);
}
#endif

using LfOrNul = const char* (*)(const char*, const char*);
LfOrNul pickLfOrNul() {
#if defined(__x86_64__)
    // Made while the libraries load, maybe before the compiler's own feature probe has run.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return lfOrNulAvx2;
#endif
    return lfOrNulPlain;
}

}  // namespace

const char* (*const zubMsgReader::findLfOrNul)(const char*, const char*) = pickLfOrNul();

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
    ++m_generation;
    keepLent();
    compact();
    // Once the reader is known to cut plain lines, the cut looks for NUL and LF in one pass
    // over each line (see checkNuls), so the bytes are not read twice.
    if (m_fastCut)
        m_nulUnchecked = true;
    else if (std::memchr(data, 0, size_t(size))) {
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
    ++m_generation;
    const qsizetype rest = m_buffer.size() - m_start;
    char* data = m_buffer.data();
    std::memmove(data, data + m_start, size_t(rest));
    m_buffer.resize(rest);
    m_start = 0;
}

void zubMsgReader::clearBuffer() {
    ++m_generation;
    keepLent();
    m_buffer.clear();
    m_start = 0;
    m_mayHoldNul = false;
    m_nulUnchecked = false;
    refreshFastCut();
}

void zubMsgReader::consume(qsizetype n) {
    m_start += std::min(n, m_buffer.size() - m_start);
    if (m_start == m_buffer.size()) {
        ++m_generation;
        keepLent();
        m_buffer.resize(0);
        m_start = 0;
    }
}

void zubMsgReader::checkNulsNow() {
    m_nulUnchecked = false;
    if (std::memchr(m_buffer.constData() + m_start, 0, size_t(m_buffer.size() - m_start))) {
        m_mayHoldNul = true;
        refreshFastCut();
    }
}

void zubMsgReader::blankNuls() {
    m_mayHoldNul = false;
    m_nulUnchecked = false;
    refreshFastCut();
    ++m_generation;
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
        checkNuls();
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
    ++m_generation;
    keepLent();
    compact();
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + ReadChunk);
    const int n = m_socket->ReceiveBuf(m_buffer.data() + old, ReadChunk);
    m_buffer.resize(old + std::max(0, n));
    if (n <= 0)
        return 0;
    // A reader that cuts plain lines finds the NULs as it goes (see checkNuls).
    if (m_fastCut)
        m_nulUnchecked = true;
    else if (std::memchr(m_buffer.constData() + old, 0, size_t(n))) {
        m_mayHoldNul = true;
        refreshFastCut();
    }
    return std::max(0, n);
}

QByteArrayView zubMsgReader::lotLineSlow(bool& canRead, bool atEnd) {
    if (m_orphaned)
        return {};
    for (;;) {
        if (atEnd) {
            // The inline cut has just read the partial line at the end: it holds no LF and no
            // NUL, so it is not read again before the receive.
            atEnd = false;
            m_nulUnchecked = false;
        } else {
            const QByteArrayView line =
                m_plainLines ? cutLineInline(*m_batchLead) : lineFromBuffer();
            if (!line.isEmpty()) {
                m_lentHere = true;
                return line;
            }
        }
        if (!canRead)
            return {};
        canRead = false;
        if (receive() <= 0)
            return {};
        // The fresh bytes go through the inline cut, which looks for their NULs.
        if (m_fastCut)
            return lotLine(canRead);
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

QByteArrayView zubMsgReader::nextLineSlow(bool& canRead, bool atEnd) {
    for (;;) {
        if (atEnd) {
            // The inline cut has just read the partial line at the end: it holds neither LF
            // nor NUL and stays as it is.
            atEnd = false;
            m_nulUnchecked = false;
        } else {
            const QByteArrayView line = lineFromBuffer();
            if (!line.isEmpty())
                return line;
        }
        if (!canRead)
            return {};
        canRead = false;
        if (receive() <= 0)
            return {};
        if (m_fastCut)
            return nextLine(canRead);
    }
}
