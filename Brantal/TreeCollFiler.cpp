#include "TreeCollFiler.h"

#include <QBuffer>
#include <QFile>
#include <QMetaEnum>

#include <algorithm>
#include <cstring>

#include "Collection.h"
#include "ComponentStream.h"
#include "Extended80.h"
#include "rtCodePage.h"

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "records are copied as little-endian memory");

namespace {

const QString kInvalidPropertyValue = QStringLiteral("Invalid property value");

constexpr quint8 kStringEmpty = 0;
constexpr quint8 kStringShort = 6;
constexpr quint8 kStringLong = 12;
constexpr quint8 kValueObject = 9;
constexpr quint8 kValueSet = 11;
constexpr quint8 kValueNil = 13;
constexpr quint8 kValueCollection = 14;

enum class Kind { Ordinal, Char, Float, String, AnsiString, Set, Object, Strings, None };

Kind kindOf(const QMetaProperty& property) {
    if (property.isFlagType())
        return Kind::Set;
    if (property.isEnumType())
        return Kind::Ordinal;
    const QMetaType type = property.metaType();
    switch (type.id()) {
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
            return Kind::Ordinal;
        case QMetaType::QChar:
            return Kind::Char;
        case QMetaType::Float:
        case QMetaType::Double:
            return Kind::Float;
        case QMetaType::QString:
            return Kind::String;
        case QMetaType::QByteArray:
            return Kind::AnsiString;
        case QMetaType::QStringList:
            return Kind::Strings;
        default:
            break;
    }
    if (type.flags() & QMetaType::PointerToQObject)
        return Kind::Object;
    return Kind::None;  // 64-bit integers, variants, methods: no value form
}

// Byte-sized ordinals (Boolean included) take 1 byte, word-sized 2, the rest 4.
int ordinalSize(const QMetaProperty& property) {
    const qsizetype size = property.metaType().sizeOf();
    return size == 1 ? 1 : size == 2 ? 2 : 4;
}

bool isSignedOrdinal(const QMetaProperty& property) {
    switch (property.metaType().id()) {
        case QMetaType::Bool:
        case QMetaType::UChar:
        case QMetaType::UShort:
        case QMetaType::UInt:
            return false;
        default:
            return true;  // enums and plain integers
    }
}

qint64 ordinalOf(const QVariant& value) {
    qint64 raw = 0;
    std::memcpy(&raw, value.constData(), size_t(std::min<qsizetype>(value.metaType().sizeOf(), 8)));
    return raw;
}

QVariant ordinalVariant(const QMetaProperty& property, qint64 raw) {
    if (property.metaType().id() == QMetaType::Bool)
        return QVariant(raw != 0);
    return QVariant(property.metaType(), &raw);
}

// Whether the body goes on with a property (its name, then an end offset behind it) rather
// than the content section, and the name if so; the body's position does not move. The
// first byte alone cannot tell: the content of a node with six children starts with the
// LongInt 6, whose first byte is the mark of a short string. A written name is never
// empty and is a plain identifier, which the bytes of a count are not.
bool peekPropertyName(QIODevice& body, QString& name) {
    const QByteArray head = body.peek(2);
    if (head.size() < 2 || quint8(head[0]) != kStringShort)
        return false;
    const int length = quint8(head[1]);
    if (length == 0 || length % 2 != 0)
        return false;
    const QByteArray bytes = body.peek(2 + length + 4);
    if (bytes.size() < 2 + length + 4)
        return false;
    QString text(reinterpret_cast<const QChar*>(bytes.constData() + 2), length / 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    name = text;
    return true;
}

void writeProperty(const QMetaProperty& property, QObject* object, const QVariant& value) {
    if (!property.write(object, value))
        throw EReadError(kInvalidPropertyValue);
}

}  // namespace

QList<QMetaProperty> StreamedProperties(const QObject* object) {
    QList<QMetaProperty> list;
    const QMetaObject* meta = object->metaObject();
    // objectName belongs to the Qt object, not to the persistent class.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isWritable())
            list.append(property);
    }
    std::stable_sort(list.begin(), list.end(), [](const QMetaProperty& a, const QMetaProperty& b) {
        return QString::fromLatin1(a.name()) < QString::fromLatin1(b.name());
    });
    return list;
}

void TTreeCollFiler::CheckStream() const {
    if (!m_stream)
        throw rt::Exception(QStringLiteral("Stream not assigned"));
}

void TTreeCollFiler::Write(const void* buffer, qint64 count) {
    if (count <= 0)
        return;
    if (m_stream->write(static_cast<const char*>(buffer), count) != count)
        throw rt::Exception(QStringLiteral("Stream write error"));
}

void TTreeCollFiler::Read(void* buffer, qint64 count) {
    if (count <= 0)
        return;
    if (m_stream->read(static_cast<char*>(buffer), count) != count)
        throw EReadError(QStringLiteral("Stream read error"));
}

quint8 TTreeCollFiler::ReadValue() {
    quint8 value;
    Read(&value, 1);
    return value;
}

qint8 TTreeCollFiler::ReadShortInt() {
    qint8 value;
    Read(&value, 1);
    return value;
}

void TTreeCollFiler::WriteSmallInt(qint16 value) {
    Write(&value, 2);
}

qint16 TTreeCollFiler::ReadSmallInt() {
    qint16 value;
    Read(&value, 2);
    return value;
}

void TTreeCollFiler::WriteLongInt(qint32 value) {
    Write(&value, 4);
}

qint32 TTreeCollFiler::ReadLongInt() {
    qint32 value;
    Read(&value, 4);
    return value;
}

void TTreeCollFiler::WriteFloat(double value) {
    quint8 bytes[10];
    DoubleToExtended(value, bytes);
    Write(bytes, 10);
}

double TTreeCollFiler::ReadFloat() {
    quint8 bytes[10];
    Read(bytes, 10);
    return ExtendedToDouble(bytes);
}

void TTreeCollFiler::WriteString(const QString& text) {
    const qint32 bytes = qint32(text.size() * 2);
    if (text.isEmpty()) {
        WriteValue(kStringEmpty);
    } else if (text.size() <= 127) {
        WriteValue(kStringShort);
        WriteValue(quint8(bytes));
    } else {
        WriteValue(kStringLong);
        WriteLongInt(bytes);
    }
    Write(text.utf16(), bytes);
}

QString TTreeCollFiler::ReadString() {
    const quint8 kind = ReadValue();
    qint64 length;
    switch (kind) {
        case kStringEmpty:
            return QString();
        case kStringShort:
            length = ReadValue();
            break;
        case kStringLong:
            length = ReadLongInt();
            break;
        default:
            throw EReadError(kInvalidPropertyValue);
    }
    // A length beyond the data would only make us allocate for bytes that are not there.
    if (length < 0 || length > m_stream->size() - m_stream->pos())
        throw EReadError(QStringLiteral("Stream read error"));
    QByteArray bytes(length, Qt::Uninitialized);
    Read(bytes.data(), length);
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), length / 2);
}

qint64 TTreeCollFiler::Seek(qint64 offset, TSeekOrigin origin) {
    const qint64 base = origin == soBeginning ? 0
                        : origin == soCurrent ? m_stream->pos()
                                              : m_stream->size();
    m_stream->seek(base + offset);
    return m_stream->pos();
}

void TTreeCollFiler::WriteObject(QObject* object) {
    CheckStream();
    QBuffer body;
    body.open(QIODevice::ReadWrite);
    TTreeCollFiler filer(&body);
    for (const QMetaProperty& property : StreamedProperties(object)) {
        if (property.isStored())
            filer.WriteProperty(object, property);
    }
    filer.writeContent(object);
    WriteLongInt(qint32(body.size()));
    Write(body.data().constData(), body.size());
}

void TTreeCollFiler::ReadObject(QObject* object) {
    CheckStream();
    const qint32 length = ReadLongInt();
    if (length <= 0)
        return;
    if (length > m_stream->size() - m_stream->pos())
        throw EReadError(QStringLiteral("Stream read error"));
    QByteArray bytes(length, Qt::Uninitialized);
    Read(bytes.data(), length);
    QBuffer body(&bytes);
    body.open(QIODevice::ReadOnly);
    TTreeCollFiler filer(&body);

    bool noMoreNames = false;
    for (const QMetaProperty& property : StreamedProperties(object)) {
        const QString name = QString::fromLatin1(property.name());
        for (;;) {
            QString peeked;
            if (!noMoreNames) {
                if (!peekPropertyName(body, peeked))
                    noMoreNames = true;
            }
            // Once the names are used up, the remaining properties are simply not in
            // the record (it was written by a class that had fewer of them); what
            // follows is the content section.
            if (noMoreNames)
                break;
            if (name > peeked) {
                filer.SkipProperty();
                continue;
            }
            if (name == peeked)
                filer.ReadProperty(object, property, true);
            break;
        }
        if (noMoreNames)
            break;
    }
    filer.readContent(object);
}

void TTreeCollFiler::WriteProperty(QObject* object, const QMetaProperty& property) {
    try {
        WritePropertyName(QString::fromLatin1(property.name()));
        const qint64 placeholder = m_stream->pos();
        WriteLongInt(0);
        writeValue(object, property);
        const qint64 end = m_stream->pos();
        m_stream->seek(placeholder);
        WriteLongInt(qint32(end));
        m_stream->seek(end);
    } catch (...) {
        throw ETreeCollectionError(kInvalidPropertyValue);
    }
}

void TTreeCollFiler::ReadProperty(QObject* object, const QMetaProperty& property, bool hasName) {
    try {
        if (hasName) {
            ReadPropertyName();
            ReadLongInt();
        }
        readValue(object, property);
    } catch (...) {
        throw ETreeCollectionError(kInvalidPropertyValue);
    }
}

void TTreeCollFiler::SkipProperty() {
    ReadPropertyName();
    const qint32 end = ReadLongInt();
    // The end of a value lies behind its name; an offset back into the record (or past
    // its end) is corrupt data and would have us read the same property for ever.
    if (end < m_stream->pos() || end > m_stream->size())
        throw EReadError(kInvalidPropertyValue);
    Seek(end, soBeginning);
}

void TTreeCollFiler::writeValue(QObject* object, const QMetaProperty& property) {
    const QVariant value = property.read(object);
    switch (kindOf(property)) {
        case Kind::Ordinal: {
            const qint64 raw = ordinalOf(value);
            Write(&raw, ordinalSize(property));
            break;
        }
        case Kind::Char:
            WriteChar(value.value<QChar>());
            break;
        case Kind::Float:
            WriteFloat(value.toDouble());
            break;
        case Kind::String:
            WriteString(value.toString());
            break;
        case Kind::AnsiString:
            WriteString(rt::ansiToString(value.toByteArray()));
            break;
        case Kind::Set:
            writeSet(object, property);
            break;
        case Kind::Strings:
            WriteValue(kValueObject);
            writeStringsRecord(value.toStringList());
            break;
        case Kind::Object: {
            QObject* held = value.value<QObject*>();
            if (!held) {
                WriteValue(kValueNil);
            } else if (auto* collection = qobject_cast<TCollection*>(held)) {
                WriteValue(kValueCollection);
                WriteCollection(collection);
            } else if (qobject_cast<TPersistent*>(held)) {
                WriteValue(kValueObject);
                WriteObject(held);
            }
            // An object that is not persistent writes nothing.
            break;
        }
        case Kind::None:
            throw ETreeCollectionError(kInvalidPropertyValue);
    }
}

void TTreeCollFiler::readValue(QObject* object, const QMetaProperty& property) {
    switch (kindOf(property)) {
        case Kind::Ordinal: {
            const int size = ordinalSize(property);
            qint64 raw = 0;
            Read(&raw, size);
            if (isSignedOrdinal(property) && size < 8 && (raw >> (size * 8 - 1)) & 1)
                raw |= ~((qint64(1) << (size * 8)) - 1);
            writeProperty(property, object, ordinalVariant(property, raw));
            break;
        }
        case Kind::Char:
            writeProperty(property, object, QVariant::fromValue(ReadChar()));
            break;
        case Kind::Float:
            writeProperty(property, object, QVariant(ReadFloat()));
            break;
        case Kind::String:
            writeProperty(property, object, QVariant(ReadString()));
            break;
        case Kind::AnsiString:
            writeProperty(property, object, QVariant(rt::stringToAnsi(ReadString())));
            break;
        case Kind::Set:
            readSet(object, property);
            break;
        case Kind::Strings: {
            if (ReadValue() != kValueObject)
                throw EReadError(kInvalidPropertyValue);
            QStringList strings;
            readStringsRecord(strings);
            writeProperty(property, object, QVariant(strings));
            break;
        }
        case Kind::Object: {
            QObject* held = property.read(object).value<QObject*>();
            switch (ReadValue()) {
                case kValueObject:
                    if (!held)
                        throw EReadError(kInvalidPropertyValue);
                    ReadObject(held);
                    break;
                case kValueNil: {
                    void* nil = nullptr;
                    writeProperty(property, object, QVariant(property.metaType(), &nil));
                } break;
                case kValueCollection: {
                    auto* collection = qobject_cast<TCollection*>(held);
                    if (!collection)
                        throw EReadError(kInvalidPropertyValue);
                    ReadCollection(collection);
                    break;
                }
                default:
                    throw EReadError(kInvalidPropertyValue);
            }
            break;
        }
        case Kind::None:
            throw ETreeCollectionError(kInvalidPropertyValue);
    }
}

void TTreeCollFiler::writeSet(QObject* object, const QMetaProperty& property) {
    const QMetaEnum elements = property.enumerator();
    const quint32 bits = quint32(ordinalOf(property.read(object)));
    WriteValue(kValueSet);
    for (int ordinal = 0; ordinal < 32; ++ordinal) {
        if (!(bits & (quint32(1) << ordinal)))
            continue;
        if (const char* key = elements.valueToKey(int(quint32(1) << ordinal)))
            WriteString(QString::fromLatin1(key));
    }
    WriteValue(kStringEmpty);
}

void TTreeCollFiler::readSet(QObject* object, const QMetaProperty& property) {
    if (ReadValue() != kValueSet)
        throw EReadError(kInvalidPropertyValue);
    const QMetaEnum elements = property.enumerator();
    quint32 bits = 0;
    try {
        for (QString name = ReadString(); !name.isEmpty(); name = ReadString()) {
            bool known = false;
            const int value = elements.keyToValue(name.toLatin1().constData(), &known);
            // Only single elements of ordinal 0 to 31 belong to a set.
            if (known && value != 0 && (quint32(value) & (quint32(value) - 1)) == 0)
                bits |= quint32(value);
        }
        writeProperty(property, object, ordinalVariant(property, qint64(bits)));
    } catch (...) {
        try {
            while (!ReadString().isEmpty()) {
            }
        } catch (...) {
        }
        throw;
    }
}

void TTreeCollFiler::writeStringsRecord(const QStringList& strings) {
    QBuffer body;
    body.open(QIODevice::ReadWrite);
    TTreeCollFiler(&body).WriteStrings(strings);
    WriteLongInt(qint32(body.size()));
    Write(body.data().constData(), body.size());
}

void TTreeCollFiler::readStringsRecord(QStringList& strings) {
    const qint32 length = ReadLongInt();
    if (length <= 0)
        return;
    const qint64 end = m_stream->pos() + length;
    ReadStrings(strings);
    m_stream->seek(end);
}

void TTreeCollFiler::writeContent(QObject* object) {
    if (auto* node = qobject_cast<TTreeCollection*>(object))
        WriteTreeCollection(node);
    else if (auto* collection = qobject_cast<TCollection*>(object))
        WriteCollection(collection);
}

void TTreeCollFiler::readContent(QObject* object) {
    if (auto* node = qobject_cast<TTreeCollection*>(object))
        ReadTreeCollection(node);
    else if (auto* collection = qobject_cast<TCollection*>(object))
        ReadCollection(collection);
}

void TTreeCollFiler::WriteCollection(TCollection* collection) {
    CheckStream();
    WriteLongInt(collection->Count());
    for (int i = 0; i < collection->Count(); ++i)
        WriteObject(collection->Items(i));
}

void TTreeCollFiler::ReadCollection(TCollection* collection) {
    CheckStream();
    collection->BeginUpdate();
    try {
        collection->Clear();
        const qint32 count = ReadLongInt();
        for (qint32 i = 0; i < count; ++i)
            ReadObject(collection->Add());
    } catch (...) {
        collection->EndUpdate();
        throw;
    }
    collection->EndUpdate();
}

void TTreeCollFiler::WriteTreeCollection(TTreeCollection* node) {
    CheckStream();
    WriteLongInt(node->GetCount());
    for (int i = 0; i < node->GetCount(); ++i) {
        TTreeCollection* child = node->GetItem(i);
        WriteString(QString::fromLatin1(child->metaObject()->className()));
        WriteObject(child);
    }
}

void TTreeCollFiler::ReadTreeCollection(TTreeCollection* node) {
    CheckStream();
    node->BeginUpdate();
    try {
        node->Clear();
        const qint32 count = ReadLongInt();
        for (qint32 i = 0; i < count; ++i) {
            const QString className = ReadString();
            ReadObject(node->Add(QString(), className));
        }
    } catch (...) {
        node->EndUpdate();
        throw;
    }
    node->EndUpdate();
}

void TTreeCollFiler::WriteStrings(const QStringList& strings) {
    CheckStream();
    WriteLongInt(qint32(strings.size()));
    for (const QString& s : strings)
        WriteString(s);
}

void TTreeCollFiler::ReadStrings(QStringList& strings) {
    CheckStream();
    strings.clear();
    const qint32 count = ReadLongInt();
    for (qint32 i = 0; i < count; ++i)
        strings.append(ReadString());
}

void WriteCollectionToStream(TTreeCollection* node, QIODevice* stream) {
    TTreeCollFiler(stream).WriteObject(node);
}

void ReadCollectionFromStream(TTreeCollection* node, QIODevice* stream) {
    TTreeCollFiler(stream).ReadObject(node);
}

QString SaveTreeCollectionToText(TTreeCollection* node, bool lineBreaks) {
    QBuffer record;
    record.open(QIODevice::ReadWrite);
    WriteCollectionToStream(node, &record);
    const QByteArray hex = record.data().toHex().toUpper();
    QString text = QStringLiteral("{");
    if (lineBreaks && record.size() >= 32) {
        for (qsizetype i = 0; i < hex.size(); i += 64)
            text += QStringLiteral("\r\n") + QString::fromLatin1(hex.mid(i, 64));
    } else {
        text += QString::fromLatin1(hex);
    }
    return text + QLatin1Char('}');
}

void LoadTreeCollectionFromText(TTreeCollection* node, const QString& text) {
    QString joined = text;
    joined.remove(QLatin1Char('\r'));
    joined.remove(QLatin1Char('\n'));
    joined = joined.trimmed();
    qsizetype i = joined.startsWith(QLatin1Char('{')) ? 1 : 0;
    const qsizetype close = joined.indexOf(QLatin1Char('}'), i);
    const QString digits = joined.mid(i, close - i);
    const auto isHex = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    };
    if (close < 0 || digits.size() % 2 != 0 || !std::all_of(digits.begin(), digits.end(), isHex))
        throw ETreeCollectionError(QStringLiteral("Invalid tree collection text"));
    QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
    QBuffer record(&bytes);
    record.open(QIODevice::ReadOnly);
    ReadCollectionFromStream(node, &record);
}

void SaveTreeCollectionToStream(TTreeCollection* node, QIODevice* stream) {
    const QByteArray lines = rt::stringToAnsi(SaveTreeCollectionToText(node, true) + "\r\n");
    TTreeCollFiler(stream).Write(lines.constData(), lines.size());
}

void SaveTreeCollectionToFile(TTreeCollection* node, const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw rt::Exception(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    SaveTreeCollectionToStream(node, &file);
}

void LoadTreeCollectionFromStream(TTreeCollection* node, QIODevice* stream) {
    LoadTreeCollectionFromText(node, rt::ansiToString(stream->readAll()));
}

void LoadTreeCollectionFromFile(TTreeCollection* node, const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw rt::Exception(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    LoadTreeCollectionFromStream(node, &file);
}

void AssignProperties(QObject* source, QObject* dest, bool deep) {
    const QMetaObject* meta = source->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isStored())
            continue;
        const QMetaProperty target = dest->metaObject()->property(i);
        switch (kindOf(property)) {
            case Kind::Ordinal:
            case Kind::Char:
            case Kind::Float:
            case Kind::String:
            case Kind::AnsiString:
            case Kind::Set:
                target.write(dest, property.read(source));
                break;
            case Kind::Strings:
                if (deep)
                    target.write(dest, property.read(source));
                break;
            case Kind::Object: {
                if (!deep)
                    break;
                auto* from = qobject_cast<TPersistent*>(property.read(source).value<QObject*>());
                auto* to = qobject_cast<TPersistent*>(target.read(dest).value<QObject*>());
                if (from && to)
                    to->Assign(from);
                break;
            }
            case Kind::None:
                break;
        }
    }
}

QString SaveComponentToText(QObject* component) {
    QBuffer binary;
    binary.open(QIODevice::ReadWrite);
    WriteComponent(component, &binary);
    QStringList lines = ObjectBinaryToText(binary.data());
    return lines.join(QStringLiteral("\r\n"));
}

void LoadComponentFromText(const QString& text, QObject* component) {
    QByteArray binary = ObjectTextToBinary(text);
    QBuffer stream(&binary);
    stream.open(QIODevice::ReadOnly);
    ReadComponent(&stream, component);
}

TRootCollection::TRootCollection(QObject* owner) : m_root(new TTreeCollection) {
    setParent(owner);
    m_root->SetOwner(this);
}

TRootCollection::~TRootCollection() {
    m_root->Clear();
    delete m_root;
}

QList<TComponent::DefinedProperty> TRootCollection::DefineProperties() {
    DefinedProperty items;
    items.name = QStringLiteral("items");
    items.hasData = m_root->GetCount() > 0;
    items.write = [this](QIODevice& stream) { WriteCollectionToStream(m_root, &stream); };
    items.read = [this](QIODevice& stream) {
        m_root->BeginUpdate();
        try {
            ReadCollectionFromStream(m_root, &stream);
        } catch (...) {
            m_root->EndUpdate();
            throw;
        }
        m_root->EndUpdate();
    };
    return {items};
}

void TRootCollection::LoadFromStream(QIODevice* stream) {
    ReadComponent(stream, this);
}

void TRootCollection::SaveToStream(QIODevice* stream) {
    WriteComponent(this, stream);
}

void TRootCollection::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw rt::Exception(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    LoadFromStream(&file);
}

void TRootCollection::SaveToFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw rt::Exception(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    SaveToStream(&file);
}
