/*
 * Cuts a line of bytes into fields; m_position holds the 1-based index of the next byte, or -1
 * once nothing is left. The inline Next in the header searches for the delimiter and leaves all
 * but the plain '|' cut to finishField, after walkField where a double-byte character could hide a
 * delimiter. Reset holds on to the line, while ResetView keeps just a pointer to it.
 */
#include "LineParser.h"

#include "rtCodePage.h"

#include <cstring>

LineParser::LineParser(const QByteArray& line, const QByteArray& delimiter, bool leadByteMode)
    : m_delimiter(delimiter.isEmpty() ? '\0' : delimiter.at(0)),
      m_leadByteMode(leadByteMode && rt::isFarEastLocale()) {
    Reset(line);
}

LineParser::LineParser(QByteArrayView line, char delimiter, bool leadByteMode)
    : m_delimiter(delimiter), m_leadByteMode(leadByteMode && rt::isFarEastLocale()) {
    ResetView(line);
}

int LineParser::firstHighByte(const char* data, int from, int size) {
    int i = from;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        if (word & 0x8080808080808080ull)
            break;
    }
    // Pins down the exact byte in the word that stopped the loop above, and covers the fewer than
    // eight bytes left at the end.
    while (i < size && uchar(data[i]) < 0x80)
        ++i;
    return i;
}

void LineParser::Reset(const QByteArray& line) {
    m_line = line;
    m_data = m_line.constData();
    m_nextHigh = -1;
    m_lineSize = int(line.size());
    // An empty line starts out exhausted, so the first Next is already false, while a line holding
    // just the delimiter gives two empty fields.
    m_position = m_lineSize == 0 ? -1 : 1;
}

void LineParser::ResetView(QByteArrayView line) {
    m_line.clear();
    m_data = line.data();
    m_nextHigh = -1;
    m_lineSize = int(line.size());
    m_position = m_lineSize == 0 ? -1 : 1;
}

int LineParser::walkField(const char* data, int start) const {
    int pos = start;
    while (pos < m_lineSize) {
        const uchar b = uchar(data[pos]);
        if (b > 0x80) {
            pos += 2;  // a trail byte never splits, whatever its value
        } else if (char(b) == m_delimiter) {
            break;
        } else {
            ++pos;
        }
    }
    return pos;
}

bool LineParser::finishField(QByteArrayView& field, const char* data, int start, int pos) {
    if (pos >= m_lineSize) {
        // A lead byte in the last position may step past the end: the field still ends there.
        field = QByteArrayView(data + start, m_lineSize - start);
        m_position = -1;
        return true;
    }
    int end = pos;
    if (m_delimiter == '\n' && end > start && data[end - 1] == '\r')
        --end;
    field = QByteArrayView(data + start, end - start);
    ++pos;
    // A run of blanks is one separator: in "a  b" the field ends at 1, pos stops at 3 and
    // m_position becomes 4, the 1-based index of b.
    if (m_delimiter == ' ') {
        while (pos < m_lineSize && data[pos] == ' ')
            ++pos;
    }
    m_position = pos + 1;
    return true;
}

bool LineParser::Next(QByteArray& field) {
    QByteArrayView view;
    const bool ok = Next(view);
    field = view.toByteArray();
    return ok;
}

bool LineParser::Remain(QByteArray& rest) {
    if (m_position < 0) {
        rest.clear();
        return false;
    }
    rest = QByteArray(m_data + m_position - 1, m_lineSize - m_position + 1);
    m_position = -1;
    return true;
}
