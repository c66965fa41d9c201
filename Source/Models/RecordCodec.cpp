#include "RecordCodec.h"

#include "rtCodePage.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The texts of one line's record in one block: each a QString over its part of the block,
// closed by a NUL as every QString's data is, holding a reference to the block. Copies share
// it, an edit of a shared text detaches as always, and a text left alone in the block may
// grow in place over the parts no other text holds any more. The block is made at the first
// text of the line, as large as the line (no value of a line has more characters than its
// bytes, and the "|" after it leaves room for the NUL); a text that does not fit is made on
// its own.
//
// The block's count of references is raised once, when it is made, by as many texts as a
// line commonly keeps, and lowered by those left unused once the line is read: one atomic
// operation a line instead of one a text (a locked instruction each, a twentieth of the
// reading). While the line is read the count is above the texts' true number, so no text is
// edited in place then and none frees the block early; a line of more texts takes a
// reference each for the rest.
class RecordField::TextBlock {
public:
    // Over a line: room for as many characters as it has bytes, and the widening's slack.
    explicit TextBlock(const QByteArray& line)
        : m_lineEnd(line.constData() + line.size()), m_capacity(line.size() + 1 + kSlack) {}
    ~TextBlock() {
        if (m_header && m_header->ref_.fetchAndSubOrdered(m_spare + 1) == m_spare + 1)
            QTypedArrayData<char16_t>::deallocate(m_header);
    }
    TextBlock(const TextBlock&) = delete;
    TextBlock& operator=(const TextBlock&) = delete;

    // Room for n characters and their NUL, or nullptr.
    char16_t* room(qsizetype n) {
        if (!m_header) {
            auto [header, data] = QTypedArrayData<char16_t>::allocate(m_capacity);
            if (!header)
                return nullptr;
            m_header = header;
            m_data = data;
            m_spare = kSpareTexts;
            m_header->ref_.storeRelaxed(1 + kSpareTexts);
        }
        if (m_used + n + 1 + kSlack > m_header->constAllocatedCapacity())
            return nullptr;
        return m_data + m_used;
    }
    // The end of the line's bytes, which may be read up to.
    const char* lineEnd() const { return m_lineEnd; }
    // The text of the n characters written at room(n).
    QString take(qsizetype n) {
        char16_t* at = m_data + m_used;
        at[n] = 0;
        m_used += n + 1;
        if (m_spare > 0)
            --m_spare;
        else
            m_header->ref();
        return QString(QStringPrivate(m_header, at, n));
    }
    QString copyOf(QStringView text) {
        char16_t* at = room(text.size());
        if (!at)
            return text.toString();
        std::copy(text.utf16(), text.utf16() + text.size(), at);
        return take(text.size());
    }
    // The same from plain ASCII bytes, widened where they land.
    QString copyOfAscii(QByteArrayView bytes) {
        char16_t* at = room(bytes.size());
        if (!at)
            return QString::fromLatin1(bytes.data(), bytes.size());
        for (qsizetype i = 0; i < bytes.size(); ++i)
            at[i] = uchar(bytes[i]);
        return take(bytes.size());
    }

private:
    // More than the texts an order line keeps (about twenty).
    static constexpr int kSpareTexts = 48;
    // Room past a text for the rest of the last eight characters widened at once.
    static constexpr qsizetype kSlack = 8;

    QTypedArrayData<char16_t>* m_header = nullptr;
    char16_t* m_data = nullptr;
    qsizetype m_used = 0;
    const char* m_lineEnd;
    qsizetype m_capacity;
    int m_spare = 0;
};

namespace {

using TextBlock = RecordField::TextBlock;

// A field is written where the line ends: the line grows once by the field's length and the
// tag, the value and both "|" are written into that room. Appended piece by piece, each piece
// checking and growing the line, they were most of an order line's cost; numbers are written
// as their digits, never made into a text of their own.
// Returns where the value of `valueSize` characters goes; the closing "|" follows it.
char16_t* openField(QString& message, int tag, qsizetype valueSize) {
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, tag).ptr;
    const qsizetype at = message.size();
    message.resize(at + (end - digits) + valueSize + 2);
    char16_t* out = std::copy(static_cast<const char*>(digits), end, reinterpret_cast<char16_t*>(message.data()) + at);
    *out++ = u'|';
    return out;
}

// A field of plain ASCII text (the digits of a number).
void appendAsciiField(QString& message, int tag, const char* text, qsizetype size) {
    char16_t* out = std::copy(text, text + size, openField(message, tag, size));
    *out = u'|';
}

void appendPair(QString& message, int tag, const QString& value) {
    if (&value == &message) {
        // The line's own text: a copy shares it, so the line's growth leaves the value whole.
        appendPair(message, tag, QString(value));
        return;
    }
    // Read through a view: QString::utf16() copies a literal's text to the heap first.
    const char16_t* from = QStringView(value).utf16();
    char16_t* out = std::copy(from, from + value.size(), openField(message, tag, value.size()));
    *out = u'|';
}

bool plainAscii(QByteArrayView bytes) {
    for (char c : bytes) {
        if (static_cast<uchar>(c) >= 0x80)
            return false;
    }
    return true;
}

QString fieldText(QByteArrayView bytes) {
    if (!plainAscii(bytes))
        return rt::ansiToString(bytes.toByteArray());
    return QString::fromLatin1(bytes.data(), bytes.size());
}

// Eight bytes (the first in the lowest byte of the word) as eight characters.
[[gnu::always_inline]] inline void widenEight(char16_t* to, quint64 word) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_cvtsi64_si128(qint64(word));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
#else
    for (int k = 0; k < 8; ++k)
        to[k] = char16_t((word >> (8 * k)) & 0xFF);
#endif
}

// A value of a line as a text in the record's block; an empty value as the reader always
// gave it, empty but not null.
QString valueText(QByteArrayView bytes, TextBlock* block) {
    const qsizetype n = bytes.size();
    char16_t* at = n == 0 || !block ? nullptr : block->room(n);
    if (!at)
        return fieldText(bytes);
    // Widened and checked in one pass: a byte above 0x7F leaves the room untaken (nothing
    // else writes there while the line is read) and the text goes through the code page.
    // Eight bytes at a time where the line holds them (a value is mostly followed by more of
    // the line), the block's slack taking the characters written past the text.
    const char* const from = bytes.data();
    quint64 seen = 0;
    if (block->lineEnd() - from >= ((n + 7) & ~qsizetype(7))) {
        for (qsizetype i = 0; i < n; i += 8) {
            quint64 word;
            std::memcpy(&word, from + i, 8);
            if (n - i < 8)
                word &= ~quint64(0) >> (8 * (8 - (n - i)));
            seen |= word;
            widenEight(at + i, word);
        }
    } else {
        for (qsizetype i = 0; i < n; ++i) {
            const uchar b = uchar(from[i]);
            at[i] = b;
            seen |= b;
        }
    }
    if (seen & 0x8080808080808080ull)
        return fieldText(bytes);
    return block->take(n);
}

// The items of SplitStrToStrList, each made by `make` from its view, or by `keep` from the
// text an unquoted item became.
template <class Make, class Keep>
void splitItems(QStringView text, QStringList* list, const QString& separator, Make make,
                Keep keep) {
    if (!list)
        return;
    const QStringView sep = separator.isEmpty() ? QStringView(u",") : QStringView(separator);
    for (QStringView item : text.tokenize(sep)) {
        if (item.contains(u'"')) {
            QString unquoted = item.toString();
            unquoted.remove(QLatin1Char('"'));
            list->append(keep(rt::Trim(unquoted)));
            continue;
        }
        while (!item.isEmpty() && item.front().unicode() <= ' ')
            item = item.sliced(1);
        while (!item.isEmpty() && item.back().unicode() <= ' ')
            item.chop(1);
        list->append(make(item));
    }
}

// A tag of plain digits, the form of every line the server sends; RecordTagToInt decides
// the rest.
bool plainTag(QByteArrayView bytes, int& out) {
    const qsizetype n = bytes.size();
    if (n == 0 || n > 9)
        return false;
    int v = 0;
    for (char c : bytes) {
        const unsigned digit = unsigned(uchar(c)) - '0';
        if (digit > 9)
            return false;
        v = v * 10 + int(digit);
    }
    out = v;
    return true;
}

// The end of the tag at p when it is one to nine plain digits closed by "|" (every tag the
// server sends), its value read on the way; nullptr otherwise, for the line reader's rules.
[[gnu::always_inline]] inline const char* plainTagEnd(const char* p, const char* end, int& out) {
    const char* const most = end - p > 9 ? p + 9 : end;
    int v = 0;
    const char* q = p;
    for (; q < most; ++q) {
        const unsigned digit = unsigned(uchar(*q)) - '0';
        if (digit > 9)
            break;
        v = v * 10 + int(digit);
    }
    if (q == p || q == end || *q != '|')
        return nullptr;
    out = v;
    return q;
}

// The end of the field from p: its "|" or the line's end. On a Far-East code page a byte
// above 0x80 takes the next with it, so a "|" there is the second half of a character: the
// field is searched eight bytes at a time for a "|" or a byte above 0x7F, and walked byte
// by byte only from such a byte on.
[[gnu::always_inline]] inline const char* fieldEnd(const char* p, const char* end,
                                                 bool leadBytes) {
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 high = 0x8080808080808080ull;
    constexpr quint64 bars = ones * uchar('|');
    const quint64 highBytes = leadBytes ? high : 0;
    for (; end - p >= 8; p += 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        const quint64 x = word ^ bars;
        // The lowest set bit marks the first "|" or high byte (little-endian order).
        const quint64 stop = ((x - ones) & ~x & high) | (word & highBytes);
        if (stop) {
            p += std::countr_zero(stop) >> 3;
            if (*p == '|')
                return p;
            break;  // a lead byte: walked from here
        }
    }
    while (p < end) {
        const uchar b = uchar(*p);
        if (b == '|')
            return p;
        if (leadBytes && b > 0x80) {
            if (end - p < 2)
                return end;  // a lead byte in the last place: the field still ends there
            p += 2;          // a trail byte never splits, whatever its value
        } else {
            ++p;
        }
    }
    return end;
}

// "-" and up to nine digits: the value the text conversion gives, without the text. Other
// forms (signs, blanks, hex) take the conversion.
bool plainInteger(QByteArrayView bytes, int& out) {
    qsizetype i = !bytes.isEmpty() && bytes[0] == '-' ? 1 : 0;
    const bool negative = i == 1;
    if (i == bytes.size() || bytes.size() - i > 9)
        return false;
    int v = 0;
    for (; i < bytes.size(); ++i) {
        const unsigned digit = unsigned(uchar(bytes[i])) - '0';
        if (digit > 9)
            return false;
        v = v * 10 + int(digit);
    }
    out = negative ? -v : v;
    return true;
}

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// "-", digits and one ".", at most 15 digits: a whole number and a power of ten that are
// both exact doubles, so the one division rounds as the text conversion's reading does and
// gives the same value. Other forms take the conversion.
bool plainNumber(QByteArrayView bytes, double& out) {
    qsizetype i = !bytes.isEmpty() && bytes[0] == '-' ? 1 : 0;
    const bool negative = i == 1;
    quint64 mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    for (; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        const unsigned digit = unsigned(uchar(c)) - '0';
        if (digit > 9 || digits == 15)
            return false;
        mantissa = mantissa * 10 + digit;
        ++digits;
        fraction += point;
    }
    if (digits == 0)
        return false;
    // A whole number (most quantities) needs no division.
    const double v = fraction == 0 ? double(mantissa) : double(mantissa) / kPowersOfTen[fraction];
    out = negative ? -v : v;
    return true;
}

}  // namespace

void DDSAddInteger(QString& message, int tag, qint64 value) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    appendAsciiField(message, tag, digits, end - digits);
}

namespace {

// The mask's text of a number that has a short one, or 0. Quantities are mostly whole: below
// 10^15 a whole double is its own fifteen-digit text, the mask's form, written as the integer
// it is; a price of a few decimals has its shortest text as the mask's.
int shortNumberText(double value, char (&text)[32]) {
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return int(std::to_chars(text, text + sizeof text, qint64(value)).ptr - text);
    return rt::ShortDecimalText(value, 7, text);
}

}  // namespace

void DDSAddDouble(QString& message, int tag, double value) {
    char text[32];
    if (const int size = shortNumberText(value, text)) {
        appendAsciiField(message, tag, text, size);
        return;
    }
    appendPair(message, tag, rt::FormatFloat(QStringLiteral("0.#######"), value));
}

QString DDSDoubleText(double value) {
    QString text;
    DDSAppendDoubleText(text, value);
    return text;
}

void DDSAppendDoubleText(QString& to, double value) {
    char text[32];
    if (const int size = shortNumberText(value, text))
        to.append(QLatin1String(text, size));
    else
        to.append(rt::FormatFloat(QStringLiteral("0.#######"), value));
}

bool IsControlCharacter(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f);
}

bool HasControlCharacter(QStringView text) {
    return std::any_of(text.begin(), text.end(), IsControlCharacter);
}

QString RecordTextError(const QString& text) {
    if (text.contains(QLatin1Char('|')) || HasControlCharacter(text))
        return rt::moduleText(QStringLiteral("The text may not contain a vertical bar, a line break or another control character."));
    return QString();
}

void DDSAddString(QString& message, int tag, const QString& text) {
    if (text.contains(QLatin1Char('|')) || HasControlCharacter(text)) {
        throw EUnsafeRecordValue(
            QStringLiteral("Value of tag %1 holds a field or line separator or a control character").arg(tag));
    }
    appendPair(message, tag, text);
}

bool IsPlainCommaItem(QStringView item) {
    if (item.isEmpty())
        return false;
    const char16_t* at = item.utf16();
    const char16_t* const end = at + item.size();
    // Every attribute of every order line is asked (a reference alone is 45 characters):
    // eight characters at a time where SSE2 is there.
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i blank = _mm_set1_epi16(0x20), quote = _mm_set1_epi16(0x22),
                  comma = _mm_set1_epi16(0x2c), bar = _mm_set1_epi16(0x7c),
                  del = _mm_set1_epi16(0x7f);
    for (; end - at >= 8; at += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // Up to a blank: the difference from a blank, floored at zero, is zero. DEL and the
        // C1 controls (0x7F to 0x9F): the distance past DEL, wrapping below it, is at most 0x20.
        __m128i hit = _mm_cmpeq_epi16(_mm_subs_epu16(v, blank), zero);
        hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, quote));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, comma));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, bar));
        hit =
            _mm_or_si128(hit, _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, del), blank), zero));
        if (_mm_movemask_epi8(hit) != 0)
            return false;
    }
#endif
    for (; at != end; ++at) {
        const char16_t u = *at;
        if (u <= u' ' || u == u'"' || u == u',' || u == u'|' || (u >= 0x7f && u <= 0x9f))
            return false;
    }
    return true;
}

void DDSAddCommaText(QString& message, int tag, const QStringList& items) {
    // An order's attributes are mostly plain items, which the comma text writes as they
    // stand: those are copied straight into the line, each checked once on the way; any
    // other list is joined and added as a text.
    const bool allPlain =
        !items.isEmpty() && std::all_of(items.begin(), items.end(),
                                        [](const QString& item) { return IsPlainCommaItem(item); });
    if (!allPlain) {
        DDSAddString(message, tag, rt::joinCommaText(items));
        return;
    }
    qsizetype size = items.size() - 1;  // the commas
    for (const QString& item : items)
        size += item.size();
    char16_t* out = openField(message, tag, size);
    bool first = true;
    for (const QString& item : items) {
        if (!first)
            *out++ = u',';
        first = false;
        const char16_t* from = QStringView(item).utf16();
        out = std::copy(from, from + item.size(), out);
    }
    *out = u'|';
}

bool TryDDSImage(const std::function<QString()>& write, const QString& recordNo, QString& image) {
    image.clear();
    try {
        image = write();
        return true;
    } catch (const EUnsafeRecordValue& e) {
        zubLogMsg(QStringLiteral("Image of record %1 not written: %2").arg(recordNo, e.message()),
                  zubLogError);
        return false;
    }
}

void SplitStrToStrList(const QString& text, QStringList* list, const QString& separator) {
    // Each item is cut as a view and made into its text once.
    splitItems(
        text, list, separator, [](QStringView item) { return item.toString(); },
        [](QString&& item) { return std::move(item); });
}

QString ExtraAttrValue(const QStringList& items, const QString& name) {
    const int n = name.size();
    for (const QString& item : items) {
        // Names compare as the string lists of the records do: without regard to case.
        if (item.size() > n && item.at(n) == QLatin1Char('=') &&
            item.startsWith(name, Qt::CaseInsensitive)) {
            return item.mid(n + 1);
        }
    }
    return {};
}

const TRecordTexts::Entry* TRecordTexts::find(int tag) const {
    if (!m_block)
        return nullptr;
    const Entry* begin = m_block->entries();
    const Entry* end = begin + m_block->count;
    const Entry* at =
        std::lower_bound(begin, end, tag, [](const Entry& e, int t) { return e.tag < t; });
    return at != end && at->tag == tag ? at : nullptr;
}

const QString TRecordTexts::s_none;

const QString& TRecordTexts::getKept(int tag) const {
    const Entry* at = find(tag);
    return at ? at->text : s_none;
}

void TRecordTexts::set(int tag, QString text) {
    if (const Entry* found = find(tag)) {
        Entry* at = const_cast<Entry*>(found);
        if (!text.isNull()) {
            at->text = std::move(text);
            return;
        }
        Entry* end = m_block->entries() + m_block->count;
        std::move(at + 1, end, at);
        (end - 1)->~Entry();
        if (--m_block->count == 0)
            release();
        return;
    }
    if (text.isNull())
        return;
    const int count = m_block ? m_block->count : 0;
    if (!m_block || count == m_block->capacity) {
        // Most records that keep any of these keep one or two.
        const int capacity = count == 0 ? 2 : count * 2;
        void* memory = ::operator new(sizeof(Block) + sizeof(Entry) * size_t(capacity));
        Block* grown = new (memory) Block{count, capacity};
        if (m_block) {
            Entry* from = m_block->entries();
            for (int i = 0; i < count; ++i) {
                new (grown->entries() + i) Entry(std::move(from[i]));
                from[i].~Entry();
            }
            m_block->count = 0;
            release();
        }
        m_block = grown;
    }
    Entry* begin = m_block->entries();
    Entry* end = begin + count;
    Entry* at = std::lower_bound(begin, end, tag, [](const Entry& e, int t) { return e.tag < t; });
    if (at == end) {
        new (end) Entry{tag, std::move(text)};
    } else {
        new (end) Entry(std::move(*(end - 1)));
        std::move_backward(at, end - 1, end);
        *at = Entry{tag, std::move(text)};
    }
    ++m_block->count;
}

namespace {
// Whether tags met in rising order are listed. A list in rising order (as the records' own
// lists are kept) is walked beside the table by a cursor that only moves forward; any other
// list is searched whole for each tag.
class ListedTags {
public:
    explicit ListedTags(std::initializer_list<int> tags)
        : m_begin(std::data(tags)), m_end(m_begin + tags.size()), m_at(m_begin),
          m_sorted(std::is_sorted(m_begin, m_end)) {}
    bool holds(int tag) {
        if (!m_sorted)
            return std::find(m_begin, m_end, tag) != m_end;
        while (m_at != m_end && *m_at < tag)
            ++m_at;
        return m_at != m_end && *m_at == tag;
    }

private:
    const int* m_begin;
    const int* m_end;
    const int* m_at;
    bool m_sorted;
};
}  // namespace

// In one pass over both tables: an order's copy and reset name some forty tags each, and a
// lookup and an insertion a tag made the copy of the last placed order a third of a click.
void TRecordTexts::copyTags(const TRecordTexts& source, std::initializer_list<int> tags) {
    if ((!m_block && !source.m_block) || &source == this)
        return;
    if (!source.m_block)
        return clearTags(tags);
    // The texts of this table that are not listed, and the source's that are: two runs in
    // tag order with no tag in both, merged into one block.
    const int room = count() + source.count();
    void* memory = ::operator new(sizeof(Block) + sizeof(Entry) * size_t(room));
    Block* merged = new (memory) Block{0, room};
    Entry* out = merged->entries();
    Entry* mine = m_block ? m_block->entries() : nullptr;
    Entry* mineEnd = mine ? mine + m_block->count : nullptr;
    const Entry* theirs = source.m_block->entries();
    const Entry* theirsEnd = theirs + source.m_block->count;
    ListedTags mineListed(tags);
    ListedTags theirsListed = mineListed;
    const auto skip = [&] {
        while (mine != mineEnd && mineListed.holds(mine->tag))
            ++mine;
        while (theirs != theirsEnd && !theirsListed.holds(theirs->tag))
            ++theirs;
    };
    for (skip(); mine != mineEnd || theirs != theirsEnd; skip()) {
        if (theirs == theirsEnd || (mine != mineEnd && mine->tag < theirs->tag))
            new (out++) Entry(std::move(*mine++));
        else
            new (out++) Entry(*theirs++);
        ++merged->count;
    }
    release();
    m_block = merged;
    if (m_block->count == 0)
        release();
}

void TRecordTexts::clearTags(std::initializer_list<int> tags) {
    if (!m_block)
        return;
    Entry* begin = m_block->entries();
    Entry* end = begin + m_block->count;
    ListedTags listed(tags);
    Entry* kept = begin;
    for (Entry* e = begin; e != end; ++e)
        if (!listed.holds(e->tag)) {
            if (kept != e)
                *kept = std::move(*e);
            ++kept;
        }
    for (Entry* e = kept; e != end; ++e)
        e->~Entry();
    m_block->count = int(kept - begin);
    if (m_block->count == 0)
        release();
}

void TRecordTexts::setTags(std::initializer_list<int> tags, const QString& text) {
    if (text.isNull())
        return clearTags(tags);
    // The listed tags in order, once each, merged with the others' texts into one block.
    int sorted[64];
    int n = 0;
    for (int tag : tags) {
        if (n == int(std::size(sorted))) {
            for (int t : tags)
                set(t, text);
            return;
        }
        int* at = std::lower_bound(sorted, sorted + n, tag);
        if (at != sorted + n && *at == tag)
            continue;
        std::move_backward(at, sorted + n, sorted + n + 1);
        *at = tag;
        ++n;
    }
    const int room = count() + n;
    void* memory = ::operator new(sizeof(Block) + sizeof(Entry) * size_t(room));
    Block* merged = new (memory) Block{0, room};
    Entry* out = merged->entries();
    Entry* mine = m_block ? m_block->entries() : nullptr;
    Entry* mineEnd = mine ? mine + m_block->count : nullptr;
    const int* listed = sorted;
    const int* listedEnd = sorted + n;
    while (mine != mineEnd || listed != listedEnd) {
        if (listed == listedEnd || (mine != mineEnd && mine->tag < *listed)) {
            new (out++) Entry(std::move(*mine++));
        } else {
            if (mine != mineEnd && mine->tag == *listed)
                ++mine;  // its text replaced
            new (out++) Entry{*listed++, text};
        }
        ++merged->count;
    }
    release();
    m_block = merged;
    if (m_block->count == 0)
        release();
}

void TRecordTexts::release() {
    if (!m_block)
        return;
    Entry* entries = m_block->entries();
    for (int i = 0; i < m_block->count; ++i)
        entries[i].~Entry();
    m_block->~Block();
    ::operator delete(m_block);
    m_block = nullptr;
}

QString RecordField::tagText() const {
    return m_tagText ? *m_tagText : fieldText(m_tagBytes);
}

QString RecordField::text() const {
    return m_text ? *m_text : valueText(m_bytes, m_block);
}

void RecordField::splitInto(QStringList* list, const QString& separator) const {
    const char16_t sep = separator.isEmpty() ? u',' : separator.front().unicode();
    if (!list || m_text || !m_block || separator.size() > 1 || sep >= 0x80 ||
        !plainAscii(m_bytes)) {
        SplitStrToStrList(m_text ? *m_text : fieldText(m_bytes), list, separator);
        return;
    }
    // Cut from the line's bytes as SplitStrToStrList cuts the text (every separator splits,
    // empty items kept, a quoted item unquoted and trimmed), each item widened straight
    // into the record's block.
    const char c = char(sep);
    const char* const begin = m_bytes.data();
    const char* const end = begin + m_bytes.size();
    list->reserve(list->size() + std::count(begin, end, c) + 1);
    for (const char* from = begin;;) {
        const char* to = static_cast<const char*>(std::memchr(from, c, size_t(end - from)));
        const bool last = !to;
        if (last)
            to = end;
        QByteArrayView item(from, to - from);
        if (item.contains('"')) {
            QString unquoted = QString::fromLatin1(item.data(), item.size());
            unquoted.remove(QLatin1Char('"'));
            QString trimmed = rt::Trim(unquoted);
            list->append(trimmed.isEmpty() ? std::move(trimmed) : m_block->copyOf(trimmed));
        } else {
            while (!item.isEmpty() && uchar(item.front()) <= ' ')
                item = item.sliced(1);
            while (!item.isEmpty() && uchar(item.back()) <= ' ')
                item.chop(1);
            // Empty but not null, as the text's cut gives it.
            list->append(item.isEmpty() ? QStringView(u"").toString()
                                        : m_block->copyOfAscii(item));
        }
        if (last)
            break;
        from = to + 1;
    }
}

int RecordField::integer(bool& ok) const {
    int v = 0;
    if (!m_text && plainInteger(m_bytes, v))
        return v;
    return RecordInt(m_text ? *m_text : fieldText(m_bytes), ok);
}

double RecordField::number(bool& ok) const {
    double v = 0;
    if (!m_text && plainNumber(m_bytes, v))
        return v;
    return RecordNumber(m_text ? *m_text : fieldText(m_bytes), ok);
}

void ForEachRecordField(const QByteArray& ansiLine, bool tradeWording, void* reader,
                        RecordFieldSink sink) {
    // The line is cut where it lies, pair by pair: the tag's digits read as they are
    // passed, the value's end found eight bytes at a time. Fields split at "|" as the line
    // reader splits them: a line closed by "|" ends on one empty field, so a last tag
    // without value still gets an (empty) value there, while on a line without the closing
    // "|" it is dropped.
    if (ansiLine.isEmpty())
        return;
    const bool leadBytes = rt::isFarEastLocale();
    const char* const end = ansiLine.constData() + ansiLine.size();
    const char* p = fieldEnd(ansiLine.constData(), end, leadBytes);  // the first word
    if (p == end)
        return;
    ++p;
    TextBlock block(ansiLine);
    for (;;) {
        int id = 0;
        const char* tagEnd = plainTagEnd(p, end, id);
        const bool plain = tagEnd != nullptr;
        if (!plain)
            tagEnd = fieldEnd(p, end, leadBytes);
        if (tagEnd == end)
            break;
        const QByteArrayView tag(p, tagEnd - p);
        const char* const value = tagEnd + 1;
        const char* const valueEnd = fieldEnd(value, end, leadBytes);
        const QByteArrayView bytes(value, valueEnd - value);
        if (plain || plainTag(tag, id) || RecordTagToInt(fieldText(tag), id))
            sink(reader, RecordField(id, tag, bytes, &block));
        else
            LogInvalidRecordValue(fieldText(bytes), fieldText(tag), tradeWording);
        if (valueEnd == end)
            break;
        p = valueEnd + 1;
    }
}

bool RecordTagToInt(const QString& tag, int& out) {
    // Tags are plain digits on every line the server sends; the standard conversion
    // decides the rest.
    if (!tag.isEmpty() && tag.size() <= 9) {
        int v = 0;
        bool digits = true;
        for (QChar c : tag) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                digits = false;
                break;
            }
            v = v * 10 + (c.unicode() - '0');
        }
        if (digits) {
            out = v;
            return true;
        }
    }
    return rt::TryStrToInt(tag, out);
}

void LogInvalidRecordValue(const QString& value, const QString& tag, bool tradeWording) {
    const QString text = tradeWording ? QStringLiteral("Invalid value[%1] in attribute id [%2]")
                                      : QStringLiteral("Invalid value[%1] in attribute [%2]");
    zubLogMsg(text.arg(value, tag), zubLogInfo);
}

int RecordInt(const QString& value, bool& ok) {
    int v = 0;
    if (!rt::TryStrToInt(value, v)) {
        ok = false;
        return 0;
    }
    return v;
}

double RecordNumber(const QString& value, bool& ok) {
    double v = 0;
    if (!rt::TryStrToFloat(value, v)) {
        ok = false;
        return 0;
    }
    return v;
}

QString StatusRawText(int code) {
    switch (code) {
        case -1:
            return QStringLiteral("Reje");
        case 0:
            return {};
        case 1:
            return QStringLiteral("Pend");
        case 2:
            return QStringLiteral("Part");
        case 3:
            return QStringLiteral("Comp");
        case 4:
            return QStringLiteral("Canc");
        case 5:
            return QStringLiteral("Inac");
        case 7:
            return QStringLiteral("Conf");
        case 8:
            return QStringLiteral("CPnd");
        default:
            return QStringLiteral("Unknown");
    }
}

int StatusFromRawText(const QString& text) {
    const QString head = text.left(4);
    if (head == QLatin1String("Reje"))
        return -1;
    if (head == QLatin1String("Pend"))
        return 1;
    if (head == QLatin1String("Part"))
        return 2;
    if (head == QLatin1String("Comp"))
        return 3;
    if (head == QLatin1String("Canc"))
        return 4;
    if (head == QLatin1String("Inac"))
        return 5;
    if (head == QLatin1String("Conf"))
        return 7;
    if (head == QLatin1String("CPnd"))
        return 8;
    return 0;
}

QString StatusDisplayText(int code, QString* key) {
    QString text;
    QString k;
    switch (code) {
        case 0:
            k = QStringLiteral("Null");
            break;
        case 3:
            text = QStringLiteral("Comp");
            k = QStringLiteral("Fill");
            break;
        case -1:
        case 1:
        case 2:
        case 4:
        case 5:
        case 7:
        case 8:
            text = StatusRawText(code);
            k = text;
            break;
        default:
            text = k = QStringLiteral("Unkn");
            break;
    }
    if (key)
        *key = k;
    return text;
}

bool IsNamedStatus(int code) {
    if (code == 0)
        return true;
    QString key;
    StatusDisplayText(code, &key);
    return key != QLatin1String("Unkn");
}

QString SideText(int side) {
    if (side == 0)
        return QStringLiteral("BUY");
    if (side == 1)
        return QStringLiteral("SELL");
    return QStringLiteral("UNKNOWN");
}

QString PrincipalText(int principal) {
    switch (principal) {
        case 11:
            return QStringLiteral("C");
        case 12:
            return QStringLiteral("H");
        case 13:
            return QStringLiteral("RT");
        default:
            return QStringLiteral("U");
    }
}

QString TradeTypeText(int tradeType) {
    switch (tradeType) {
        case 0:
            return {};
        case 1:
            return QStringLiteral("O.Lot");
        case 2:
            return QStringLiteral("Manu");
        case 3:
            return QStringLiteral("PO");
        case 4:
            return QStringLiteral("OS");
        default:
            return QStringLiteral("U");
    }
}

QString HedgeText(int hedge) {
    switch (hedge) {
        case 1:
            return QStringLiteral("N.H.");
        case 2:
            return QStringLiteral("O.H.");
        case 3:
            return QStringLiteral("L.H.");
        default:
            return {};
    }
}

QString ShortSellText(int shortSell) {
    switch (shortSell) {
        case 0:
            return QStringLiteral("N");
        case 1:
            return QStringLiteral("S.S.");
        case 2:
            return QStringLiteral("M.S.S");
        case 3:
            return QStringLiteral("C.S.S");
        default:
            return {};
    }
}
