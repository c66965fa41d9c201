/*
 * Assembles a protocol line field by field, checking each value before it is appended. A refused
 * value is logged and raised as EUnsafeField; the zubBuildLine functions turn that into a false
 * result. The fields "A" and "1" become "A|1|", so the last field ends with the separator too.
 */
#include "zubLineBuilder.h"

#include "zubLog.h"

#include "rtCodePage.h"

#include <QStringList>

namespace {

QString refusalText(int position) {
    // The value itself is not logged: it may be a password.
    return QStringLiteral("Protocol field %1 refused: it holds \"|\", CR or LF").arg(position);
}

}  // namespace

bool zubIsSafeField(const QByteArray& field) {
    for (char c : field) {
        if (c == '|' || c == '\r' || c == '\n')
            return false;
    }
    return true;
}

void zubLineBuilder::refuse() {
    // Positions count from 1 and m_fields holds the accepted ones, so a refusal after two good
    // fields names field 3.
    const QString text = refusalText(m_fields + 1);
    zubLogMsg(text, zubLogWarning);
    throw EUnsafeField(text);
}

void zubLineBuilder::append(const QByteArray& bytes) {
    m_line.append(bytes);
    m_line.append('|');
    ++m_fields;
}

zubLineBuilder& zubLineBuilder::add(const QByteArray& field) {
    if (!zubIsSafeField(field))
        refuse();
    append(field);
    return *this;
}

zubLineBuilder& zubLineBuilder::add(const QString& field) {
    // Text is checked as characters: the peers split with lead bytes in mind, so a
    // double-byte character whose trail byte happens to be "|" travels safely.
    for (QChar c : field) {
        if (c == u'|' || c == u'\r' || c == u'\n')
            refuse();
    }
    // Goes straight to append(): the byte check in the other add() would refuse a double-byte
    // character whose trail byte equals "|".
    append(rt::stringToAnsi(field));
    return *this;
}

zubLineBuilder& zubLineBuilder::add(int value) {
    return add(QByteArray::number(value));
}

zubLineBuilder& zubLineBuilder::add(qint64 value) {
    return add(QByteArray::number(value));
}

zubLineBuilder& zubLineBuilder::addPair(int id, const QString& value) {
    // The id is already in the line when the value is checked, so after a refusal the builder
    // holds half a pair and its line should be dropped.
    return add(id).add(value);
}

zubLineBuilder& zubLineBuilder::addPair(int id, const QByteArray& value) {
    return add(id).add(value);
}

bool zubBuildLine(const QList<QByteArray>& fields, QByteArray& out) {
    out.clear();
    // The builder is local, so the fields accepted before a refusal vanish with it. An empty list
    // gives an empty line and true.
    zubLineBuilder builder;
    try {
        for (const QByteArray& f : fields)
            builder.add(f);
    } catch (const EUnsafeField&) {
        return false;
    }
    out = builder.line();
    return true;
}

bool zubBuildLine(const QStringList& fields, QByteArray& out) {
    out.clear();
    zubLineBuilder builder;
    try {
        for (const QString& f : fields)
            builder.add(f);
    } catch (const EUnsafeField&) {
        return false;
    }
    out = builder.line();
    return true;
}
