#include "zubMessage.h"

#include "rtSysUtils.h"
#include "zubUtilities.h"

TFieldMessage::TFieldMessage(const QString& separator) : m_separator(separator) {}

TFieldMessage::~TFieldMessage() = default;

void TFieldMessage::ClearAll() {
    m_fields.clear();
}

QString TFieldMessage::storable(const QString& value) const {
    if (m_separator.isEmpty())
        return value;
    const qsizetype cut = value.indexOf(m_separator);
    return cut < 0 ? value : value.left(cut);
}

int TFieldMessage::AddFromString(const QString& text) {
    int pieces = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsAnsiDelimiter(m_separator, text, int(i + 1)))
            continue;
        m_fields.append(text.mid(start, i - start));
        ++pieces;
        start = i + 1;
    }
    if (start < text.size())
        m_fields.append(text.mid(start));
    return pieces;
}

int TFieldMessage::AddField(const QString& value) {
    m_fields.append(storable(value));
    return 1;
}

bool TFieldMessage::InsertField(int position, const QString& value) {
    if (position < 0 || position > m_fields.size())
        return false;
    m_fields.insert(position, storable(value));
    return true;
}

bool TFieldMessage::DeleteField(int position) {
    if (position < 0 || position >= m_fields.size())
        return false;
    m_fields.removeAt(position);
    return true;
}

QString TFieldMessage::AsString() const {
    QString result;
    for (const QString& field : m_fields) {
        result += field;
        result += m_separator;
    }
    return result;
}

QString TFieldMessage::GetField(int position) const {
    return m_fields.value(position);
}

void TFieldMessage::PutField(int position, const QString& value) {
    if (position < 0 || position >= m_fields.size())
        return;
    m_fields[position] = storable(value);
}

TZUBMessage::TZUBMessage(const QString& separator) : TFieldMessage(separator) {}

void TZUBMessage::ClearAll() {
    TFieldMessage::ClearAll();
    m_headerCount = 0;
}

bool TZUBMessage::AddHeader(const QString& value) {
    return InsertHeader(m_headerCount, value);
}

bool TZUBMessage::InsertHeader(int position, const QString& value) {
    if (position < 0 || position > m_headerCount)
        return false;
    if (!InsertField(position, value))
        return false;
    ++m_headerCount;
    return true;
}

bool TZUBMessage::DeleteHeader(int position) {
    if (position < 0 || position >= m_headerCount)
        return false;
    if (!DeleteField(position))
        return false;
    --m_headerCount;
    return true;
}

QString TZUBMessage::GetHeader(int position) const {
    if (position < 0 || position >= m_headerCount)
        return QString();
    return GetField(position);
}

void TZUBMessage::PutHeader(int position, const QString& value) {
    if (position < 0 || position >= m_headerCount)
        return;
    PutField(position, value);
}

int TZUBMessage::SetHeaderLength(int n) {
    // A negative count would break the header invariant; it is refused like an odd split.
    if (n < 0)
        return -1;
    const int count = GetFieldCount();
    if (n > count)
        return count;
    const int odd = (count - n) % 2;
    if (odd == 0)
        m_headerCount = n;
    return odd;
}

int TZUBMessage::SearchAttribute(const QString& id) const {
    for (int i = m_headerCount; i < GetFieldCount() - 1; i += 2) {
        if (m_fields.at(i) == id)
            return i;
    }
    return -1;
}

int TZUBMessage::SetAttribute(const QString& id, const QString& value) {
    const int at = SearchAttribute(id);
    if (at >= 0) {
        PutField(at + 1, value);
    } else {
        AddField(id);
        AddField(value);
    }
    return 1;
}

int TZUBMessage::SetAttribute(const QString& id, int value) {
    return SetAttribute(id, QString::number(value));
}

int TZUBMessage::SetAttribute(const QString& id, qint64 value) {
    return SetAttribute(id, QString::number(value));
}

int TZUBMessage::SetAttribute(const QString& id, double value) {
    return SetAttribute(id, rt::FloatToStr(value));
}

QString TZUBMessage::GetAttribute(const QString& id) const {
    const int at = SearchAttribute(id);
    return at < 0 ? QString() : GetField(at + 1);
}

int TZUBMessage::GetAttributeAsInteger(const QString& id) const {
    return rt::StrToIntDef(GetAttribute(id), 0);
}

qint64 TZUBMessage::GetAttributeAsInt64(const QString& id) const {
    return rt::StrToInt64Def(GetAttribute(id), 0);
}

double TZUBMessage::GetAttributeAsFloat(const QString& id) const {
    return rt::StrToFloatDef(GetAttribute(id), 0);
}

bool TZUBMessage::RemoveAttribute(const QString& id) {
    const int at = SearchAttribute(id);
    if (at < 0)
        return false;
    DeleteField(at + 1);
    DeleteField(at);
    return true;
}

int TZUBMessage::GetAttributeCount() const {
    return (GetFieldCount() - m_headerCount) / 2;
}

QString TZUBMessage::GetAttributeName(int k) const {
    // Compared without rounding, so a trailing id without its value is still named.
    if (k < 0 || 2 * k >= GetFieldCount() - m_headerCount)
        return QString();
    return GetField(m_headerCount + 2 * k);
}

void TZUBMessage::UpdateFrom(const TZUBMessage& other) {
    for (int k = 0; k < other.GetAttributeCount(); ++k) {
        const QString name = other.GetAttributeName(k);
        SetAttribute(name, other.GetAttribute(name));
    }
}
