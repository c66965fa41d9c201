#pragma once

#include "rtException.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Builds every protocol line: each field followed by "|". A value holding "|", CR or LF
// would change what the peer reads (extra fields or a second line), so it is refused: the
// builder logs a Warning and the line is not sent.

class EUnsafeField : public rt::Exception {
public:
    using rt::Exception::Exception;
};

class zubLineBuilder {
public:
    zubLineBuilder() = default;

    // Each raises EUnsafeField for a value holding "|", CR or LF. Texts go out in the
    // process's ANSI code page.
    zubLineBuilder& add(const QByteArray& field);
    zubLineBuilder& add(const QString& field);
    zubLineBuilder& add(const char* field) { return add(QByteArray(field)); }
    zubLineBuilder& add(int value);
    zubLineBuilder& add(qint64 value);
    // An attribute pair: the id, then the value.
    zubLineBuilder& addPair(int id, const QString& value);
    zubLineBuilder& addPair(int id, const QByteArray& value);

    const QByteArray& line() const { return m_line; }
    int fieldCount() const { return m_fields; }

private:
    [[noreturn]] void refuse();
    void append(const QByteArray& bytes);

    QByteArray m_line;
    int m_fields = 0;
};

// Whether a field can travel as it is.
bool zubIsSafeField(const QByteArray& field);

// The line of the given fields, or false (with a Warning in the log) when one of them is
// refused; out is then left empty.
bool zubBuildLine(const QList<QByteArray>& fields, QByteArray& out);
bool zubBuildLine(const QStringList& fields, QByteArray& out);
