#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <bit>
#include <climits>
#include <cstring>

// Splits one line of bytes at a one-byte delimiter. Protocol lines use "|"; the static-data
// file and the main program's own records use it with other delimiters.
class LineParser {
public:
    // Only the first byte of the delimiter counts. Lead-byte mode (a byte above 0x80 takes
    // the next byte with it) is on only when asked for and the process runs on a Far-East
    // code page.
    LineParser(const QByteArray& line, const QByteArray& delimiter, bool leadByteMode);
    // Over bytes the caller keeps alive and unchanged while the parser reads them: no copy
    // and no reference taken, for a line read once and let go.
    LineParser(QByteArrayView line, char delimiter, bool leadByteMode);

    // The next field; false with an empty field once the line is exhausted. A line that
    // ends with the delimiter yields one more, empty field before the end.
    bool Next(QByteArray& field);
    // The same without a copy; the view lives as long as the line given to the parser.
    [[gnu::always_inline]] bool Next(QByteArrayView& field) {
        if (m_position < 0) {
            field = QByteArrayView();
            return false;
        }
        const char* data = m_data;
        const int start = m_position - 1;  // 0-based
        // In lead-byte mode a field before the next byte above 0x7F is plain ASCII and is cut
        // as in single-byte mode; only a field reaching such a byte is walked character by
        // character.
        if (m_leadByteMode && m_nextHigh < start)
            m_nextHigh = firstHighByte(data, start, m_lineSize);
        int pos = int(findByte(data + start, data + m_lineSize, m_delimiter) - data);
        if (m_leadByteMode && m_nextHigh < pos)
            pos = walkField(data, start);
        if (pos < m_lineSize && m_delimiter == '|') {
            // The protocol's case, kept inline: no CR to drop, no blanks to skip.
            field = QByteArrayView(data + start, pos - start);
            m_position = pos + 2;
            return true;
        }
        return finishField(field, data, start, pos);
    }
    // The next field when it is a number in the plain "%d" form ("36", "-5"; not "036",
    // "+5" or "") followed by the "|" delimiter: its value, the parser past it. Otherwise
    // false and nothing read, so Next reads the field as ever. Reads an attribute id in one
    // pass instead of cutting the field and reading it again.
    [[gnu::always_inline]] bool NextPlainNumber(int& value) {
        if (m_position < 0 || m_delimiter != '|')
            return false;
        const char* const start = m_data + m_position - 1;
        const char* const end = m_data + m_lineSize;
        const char* p = start;
        const bool negative = p < end && *p == '-';
        if (negative)
            ++p;
        const char* const digits = p;
        // At most ten characters in all, as any longer text is not read as a plain number.
        const qsizetype most = negative ? 9 : 10;
        qint64 v = 0;
        while (p < end && uchar(*p - '0') <= 9 && p - digits < most) {
            v = v * 10 + (*p - '0');
            ++p;
        }
        const qsizetype n = p - digits;
        if (n == 0 || p == end || *p != '|' || (*digits == '0' && (n > 1 || negative)))
            return false;
        if (negative)
            v = -v;
        if (v < INT_MIN || v > INT_MAX)
            return false;
        value = int(v);
        m_position = int(p - m_data) + 2;
        return true;
    }
    // Everything not read yet, in one piece; exhausts the parser.
    bool Remain(QByteArray& rest);
    // Starts over on another line with the same delimiter and mode.
    void Reset(const QByteArray& line);
    // The same over bytes the caller keeps, as the view constructor reads them.
    void ResetView(QByteArrayView line);

    // 1-based index of the next byte to read, -1 once exhausted.
    int position() const { return m_position; }
    bool leadByteMode() const { return m_leadByteMode; }

private:
    // The first `c` in [p, end), or end. Protocol fields are a few bytes long, where a call
    // of memchr costs more than the search: eight bytes are tested at a time in a register.
    [[gnu::always_inline]] static const char* findByte(const char* p, const char* end, char c) {
        constexpr quint64 ones = 0x0101010101010101ull;
        const quint64 pattern = ones * uchar(c);
        for (; end - p >= 8; p += 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            word ^= pattern;
            // The lowest set bit marks the first byte equal to c (little-endian order).
            const quint64 zero = (word - ones) & ~word & (ones << 7);
            if (zero)
                return p + (std::countr_zero(zero) >> 3);
        }
        while (p < end && *p != c)
            ++p;
        return p;
    }
    // The end of the field from start walked character by character (lead-byte mode).
    int walkField(const char* data, int start) const;
    // Sets the field ending at pos (a delimiter or the line's end) and moves past it.
    bool finishField(QByteArrayView& field, const char* data, int start, int pos);
    // Position of the first byte at or after `from` with its high bit set, or size.
    static int firstHighByte(const char* data, int from, int size);

    // Holds the line given as a byte array; a view is read where it lies.
    QByteArray m_line;
    const char* m_data = nullptr;
    // In lead-byte mode: the first byte above 0x7F at or after it was last looked for.
    int m_nextHigh = -1;
    int m_position = -1;
    int m_lineSize = 0;
    char m_delimiter = '|';
    bool m_leadByteMode = false;
};
