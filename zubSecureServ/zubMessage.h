#pragma once

#include <QString>
#include <QStringList>

// One text message of the "|" line protocol as an ordered list of fields. Splitting and
// joining only: nothing here touches a socket. Positions are 0-based.
class TFieldMessage {
public:
    explicit TFieldMessage(const QString& separator);
    virtual ~TFieldMessage();

    virtual void ClearAll();

    // Appends the pieces of text cut at each separator character; returns the number of
    // separator-terminated pieces (a trailing unterminated piece is added but not counted).
    int AddFromString(const QString& text);
    int AddField(const QString& value);
    bool InsertField(int position, const QString& value);
    bool DeleteField(int position);
    // Every field followed by the separator.
    QString AsString() const;
    int GetFieldCount() const { return int(m_fields.size()); }
    QString GetField(int position) const;
    // A stored field never holds the separator: the value is cut before its first occurrence.
    void PutField(int position, const QString& value);
    bool CheckIsEmpty() const { return m_fields.isEmpty(); }

    const QString& separator() const { return m_separator; }

protected:
    QString storable(const QString& value) const;

    QStringList m_fields;
    QString m_separator;
};

// A protocol message: header fields (command word, key) followed by attribute pairs, each
// an id field and a value field. Integer ids behave as their decimal text.
class TZUBMessage : public TFieldMessage {
public:
    explicit TZUBMessage(const QString& separator = QStringLiteral("|"));

    void ClearAll() override;

    bool AddHeader(const QString& value);
    bool InsertHeader(int position, const QString& value);
    bool DeleteHeader(int position);
    QString GetHeader(int position) const;
    void PutHeader(int position, const QString& value);
    // 0 when the header count is now n; otherwise the count of fields behind the n headers
    // is odd (result 1, nothing changes) or n exceeds the field count (result: field count).
    int SetHeaderLength(int n);
    int headerCount() const { return m_headerCount; }

    // Position of the id field, -1 when absent; a value equal to the id is never taken for it.
    int SearchAttribute(const QString& id) const;
    int SetAttribute(const QString& id, const QString& value);
    int SetAttribute(const QString& id, int value);
    int SetAttribute(const QString& id, qint64 value);
    int SetAttribute(const QString& id, double value);
    int SetAttribute(int id, const QString& value) {
        return SetAttribute(QString::number(id), value);
    }
    int SetAttribute(int id, int value) { return SetAttribute(QString::number(id), value); }
    int SetAttribute(int id, qint64 value) { return SetAttribute(QString::number(id), value); }
    int SetAttribute(int id, double value) { return SetAttribute(QString::number(id), value); }
    // Without these a literal would pick the bool-like numeric overloads.
    int SetAttribute(const QString& id, const char* value) {
        return SetAttribute(id, QString::fromUtf8(value));
    }
    int SetAttribute(int id, const char* value) {
        return SetAttribute(QString::number(id), QString::fromUtf8(value));
    }

    QString GetAttribute(const QString& id) const;
    QString GetAttribute(int id) const { return GetAttribute(QString::number(id)); }
    // 0 when absent or not entirely a number.
    int GetAttributeAsInteger(const QString& id) const;
    int GetAttributeAsInteger(int id) const { return GetAttributeAsInteger(QString::number(id)); }
    qint64 GetAttributeAsInt64(const QString& id) const;
    qint64 GetAttributeAsInt64(int id) const { return GetAttributeAsInt64(QString::number(id)); }
    double GetAttributeAsFloat(const QString& id) const;
    double GetAttributeAsFloat(int id) const { return GetAttributeAsFloat(QString::number(id)); }
    bool RemoveAttribute(const QString& id);
    bool RemoveAttribute(int id) { return RemoveAttribute(QString::number(id)); }
    bool IsAttributeExists(const QString& id) const { return SearchAttribute(id) >= 0; }
    bool IsAttributeExists(int id) const { return IsAttributeExists(QString::number(id)); }
    int GetAttributeCount() const;
    QString GetAttributeName(int k) const;
    // Copies every attribute of other here; headers are not touched.
    void UpdateFrom(const TZUBMessage& other);

private:
    int m_headerCount = 0;
};
