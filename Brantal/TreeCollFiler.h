#pragma once

#include <QIODevice>
#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QStringList>

#include "Persistent.h"
#include "treecoll.h"

class TCollection;

// A stream that ends inside a record, or a malformed item.
class EReadError : public rt::Exception {
public:
    using rt::Exception::Exception;
};

// Reads and writes object records: an object's published properties sorted by name,
// each with the offset of its end so a reader can skip names it does not know, then the
// object's content (the children of a tree node, the items of a collection, the lines
// of a string list). The stream is not owned.
class TTreeCollFiler {
public:
    enum TSeekOrigin { soBeginning, soCurrent, soEnd };

    explicit TTreeCollFiler(QIODevice* stream = nullptr) : m_stream(stream) {}
    QIODevice* Stream() const { return m_stream; }
    void CheckStream() const;

    // One object record.
    void WriteObject(QObject* object);
    void ReadObject(QObject* object);
    void WriteCollection(TCollection* collection);
    void ReadCollection(TCollection* collection);
    void WriteTreeCollection(TTreeCollection* node);
    void ReadTreeCollection(TTreeCollection* node);
    void WriteStrings(const QStringList& strings);
    void ReadStrings(QStringList& strings);

    // One property: name, end offset, value.
    void WriteProperty(QObject* object, const QMetaProperty& property);
    void ReadProperty(QObject* object, const QMetaProperty& property, bool hasName);
    void WritePropertyName(const QString& name) { WriteString(name); }
    QString ReadPropertyName() { return ReadString(); }
    void SkipProperty();

    // Primitives, little-endian.
    void Write(const void* buffer, qint64 count);
    void Read(void* buffer, qint64 count);
    void WriteValue(quint8 value) { Write(&value, 1); }
    quint8 ReadValue();
    void WriteString(const QString& text);
    QString ReadString();
    void WriteChar(QChar c) { WriteSmallInt(qint16(c.unicode())); }
    QChar ReadChar() { return QChar(char16_t(quint16(ReadSmallInt()))); }
    void WriteFloat(double value);
    double ReadFloat();
    void WriteShortInt(qint8 value) { Write(&value, 1); }
    qint8 ReadShortInt();
    void WriteSmallInt(qint16 value);
    qint16 ReadSmallInt();
    void WriteLongInt(qint32 value);
    qint32 ReadLongInt();
    qint64 Seek(qint64 offset, TSeekOrigin origin);
    bool Eof() const { return m_stream->pos() >= m_stream->size(); }

private:
    void writeContent(QObject* object);
    void readContent(QObject* object);
    void writeValue(QObject* object, const QMetaProperty& property);
    void readValue(QObject* object, const QMetaProperty& property);
    void writeSet(QObject* object, const QMetaProperty& property);
    void readSet(QObject* object, const QMetaProperty& property);
    void writeStringsRecord(const QStringList& strings);
    void readStringsRecord(QStringList& strings);

    QIODevice* m_stream;
};

// The published properties an object record carries, sorted by name (ordinal, case
// counting); writer and reader use the same order.
QList<QMetaProperty> StreamedProperties(const QObject* object);

// Entry points of the other packages.
void WriteCollectionToStream(TTreeCollection* node, QIODevice* stream);
void ReadCollectionFromStream(TTreeCollection* node, QIODevice* stream);

// Text form: "{" and the record in upper-case hex, "}". With line breaks and at least 32
// bytes, each group of 32 bytes starts on a new line.
QString SaveTreeCollectionToText(TTreeCollection* node, bool lineBreaks);
void LoadTreeCollectionFromText(TTreeCollection* node, const QString& text);
void SaveTreeCollectionToFile(TTreeCollection* node, const QString& fileName);
void SaveTreeCollectionToStream(TTreeCollection* node, QIODevice* stream);
void LoadTreeCollectionFromFile(TTreeCollection* node, const QString& fileName);
void LoadTreeCollectionFromStream(TTreeCollection* node, QIODevice* stream);

// Copies the stored published properties of source into dest (source's class or one
// derived from it); object properties only when deep, by Assign.
void AssignProperties(QObject* source, QObject* dest, bool deep);

// A component as form text ("object Name: TClass" ... "end") and back into an existing
// component.
QString SaveComponentToText(QObject* component);
void LoadComponentFromText(const QString& text, QObject* component);

// A component that owns one root node and keeps the tree in its component stream as the
// binary property "items".
class TRootCollection : public TComponent {
    Q_OBJECT
    Q_PROPERTY(TTreeCollection* Collection READ Collection)
public:
    Q_INVOKABLE explicit TRootCollection(QObject* owner = nullptr);
    ~TRootCollection() override;

    TTreeCollection* Collection() const { return m_root; }
    QList<DefinedProperty> DefineProperties() override;
    void LoadFromStream(QIODevice* stream);
    void SaveToStream(QIODevice* stream);
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName);

private:
    TTreeCollection* m_root;
};
