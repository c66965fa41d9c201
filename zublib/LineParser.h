#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Splits one line of bytes at a one-byte delimiter. Protocol lines use "|"; the static-data
// file and the main program's own records use it with other delimiters.
class LineParser {
public:
    // Only the first byte of the delimiter counts. Lead-byte mode (a byte above 0x80 takes
    // the next byte with it) is on only when asked for and the process runs on a Far-East
    // code page.
    LineParser(const QByteArray& line, const QByteArray& delimiter, bool leadByteMode);

    // The next field; false with an empty field once the line is exhausted. A line that
    // ends with the delimiter yields one more, empty field before the end.
    bool Next(QByteArray& field);
    // The same without a copy; the view lives as long as the line given to the parser.
    bool Next(QByteArrayView& field);
    // Everything not read yet, in one piece; exhausts the parser.
    bool Remain(QByteArray& rest);
    // Starts over on another line with the same delimiter and mode.
    void Reset(const QByteArray& line);

    // 1-based index of the next byte to read, -1 once exhausted.
    int position() const { return m_position; }
    bool leadByteMode() const { return m_leadByteMode; }

private:
    QByteArray m_line;
    int m_position = -1;
    int m_lineSize = 0;
    char m_delimiter = '|';
    bool m_leadByteMode = false;
};
