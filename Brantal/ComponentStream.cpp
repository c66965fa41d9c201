/*
 * Converts an object's published properties to and from a tagged binary stream, and that stream to
 * and from form text. Writer and Reader add the value encodings on top of a TTreeCollFiler;
 * WriteComponent and ReadComponent use them to walk the properties through Qt's meta-object data.
 * ObjectBinaryToText and ObjectTextToBinary need no component, as they go by kind bytes and text
 * tokens alone. A property is a short string with its name followed by one value, and an empty
 * name ends the list. Input that the readers refuse raises EReadError.
 */
#include "ComponentStream.h"

#include <QBuffer>
#include <QFont>
#include <QMetaEnum>
#include <QMetaProperty>

#include "Extended80.h"
#include "Persistent.h"
#include "TreeCollFiler.h"
#include "rtCodePage.h"

#include <cmath>

namespace {

// The kind byte ahead of a value tells the reader how to take the bytes after it. vaNull is also a
// terminator: its zero equals the length byte of an empty short string, so a loop reading names
// until an empty one stops at a written vaNull.
enum Value : quint8 {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaWString = 18,
    vaUTF8String = 20,
};

const QByteArray kSignature = QByteArrayLiteral("TPF0");

class Writer {
public:
    explicit Writer(QIODevice* stream) : m_filer(stream) {}
    TTreeCollFiler& filer() { return m_filer; }
    void value(quint8 v) { m_filer.WriteValue(v); }
    // A single byte holds the length, hence the cut at 255. The length counts UTF-8 bytes, not
    // characters: a letter such as é takes two.
    void shortString(const QString& s) {
        const QByteArray utf8 = s.toUtf8().left(255);
        value(quint8(utf8.size()));
        m_filer.Write(utf8.constData(), utf8.size());
    }
    // Picks the smallest kind that holds the number: 127 goes out as vaInt8, 128 and -129 as
    // vaInt16, 40000 as vaInt32.
    void integer(qint64 v) {
        if (v >= -128 && v <= 127) {
            value(vaInt8);
            m_filer.WriteShortInt(qint8(v));
        } else if (v >= -32768 && v <= 32767) {
            value(vaInt16);
            m_filer.WriteSmallInt(qint16(v));
        } else {
            value(vaInt32);
            m_filer.WriteLongInt(qint32(v));
        }
    }
    // ASCII text of up to 255 bytes gets a one-byte length, so "abc" becomes vaString, 3 and the
    // three letters. Longer ASCII text becomes vaLString with a 32-bit length. Text with any other
    // character becomes vaUTF8String, however short it is, because the vaString and vaLString
    // forms are read back as Latin-1.
    void string(const QString& s) {
        const bool ascii =
            std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 128; });
        const QByteArray bytes = ascii ? s.toLatin1() : s.toUtf8();
        if (ascii && bytes.size() <= 255) {
            value(vaString);
            value(quint8(bytes.size()));
        } else {
            value(ascii ? vaLString : vaUTF8String);
            m_filer.WriteLongInt(qint32(bytes.size()));
        }
        m_filer.Write(bytes.constData(), bytes.size());
    }

private:
    TTreeCollFiler m_filer;
};

class Reader {
public:
    explicit Reader(QIODevice* stream) : m_stream(stream), m_filer(stream) {}
    TTreeCollFiler& filer() { return m_filer; }
    quint8 value() { return m_filer.ReadValue(); }
    // The count comes from the stream itself, so it is compared with what is left before memory is
    // taken for it. With 10 bytes left, a count of 11 fails, as does a negative one.
    QByteArray bytes(qint64 count) {
        if (count < 0 || count > m_stream->size() - m_stream->pos())
            throw EReadError(QStringLiteral("Stream read error"));
        QByteArray data(count, Qt::Uninitialized);
        m_filer.Read(data.data(), count);
        return data;
    }
    QString shortString() { return QString::fromUtf8(bytes(value())); }
    // Any string value after its kind byte.
    QString string(quint8 kind) {
        switch (kind) {
            case vaString:
                return QString::fromLatin1(bytes(value()));
            case vaIdent:
                return QString::fromUtf8(bytes(value()));
            case vaLString:
                return QString::fromLatin1(bytes(m_filer.ReadLongInt()));
            case vaUTF8String:
                return QString::fromUtf8(bytes(m_filer.ReadLongInt()));
            case vaWString: {
                // The stored count is in UTF-16 units of two bytes. It is widened before doubling
                // because the product may not fit 32 bits; a negative count stays negative and is
                // refused by bytes().
                const QByteArray data = bytes(qint64(m_filer.ReadLongInt()) * 2);
                return QString(reinterpret_cast<const QChar*>(data.constData()), data.size() / 2);
            }
            default:
                throw EReadError(QStringLiteral("Invalid property value"));
        }
    }

private:
    QIODevice* m_stream;
    TTreeCollFiler m_filer;
};

// vaIdent is left out although Reader::string can read it: an identifier is not text, and a text
// property must not accept one.
bool isStringKind(quint8 kind) {
    return kind == vaString || kind == vaLString || kind == vaUTF8String || kind == vaWString;
}

// Starting past QObject's own properties leaves out objectName, which WriteComponent puts in the
// header. Base class properties come before those of derived classes, and read-only ones or those
// declared as not stored are skipped.
QList<QMetaProperty> componentProperties(const QObject* component) {
    QList<QMetaProperty> list;
    const QMetaObject* meta = component->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.isWritable() && p.isStored())
            list.append(p);
    }
    return list;
}

// Copies the variant's bytes without any conversion, at most 8 of them, and the rest of raw stays
// zero. On a little-endian machine a 4-byte -1 therefore arrives as 4294967295, and the callers'
// casts to 32 bits bring back the bit pattern.
qint64 rawOrdinal(const QVariant& v) {
    qint64 raw = 0;
    std::memcpy(&raw, v.constData(), size_t(std::min<qsizetype>(v.metaType().sizeOf(), 8)));
    return raw;
}

// A font travels as its sub-properties, each named after the font property and a dot, in
// the order the runtime writes them. A QFont has no colour or character set: they go out as
// the defaults (the window-text colour, DEFAULT_CHARSET) and are accepted and left on reading.
// Heights are pixels at 96 dots an inch, negative for a size in points.
constexpr int kScreenDpi = 96;

void writeFont(Writer& w, const QString& name, const QFont& font) {
    // A font without a family holds nothing to keep.
    if (font.family().isEmpty())
        return;
    const QString prefix = name + QLatin1Char('.');
    w.shortString(prefix + QStringLiteral("Charset"));
    w.value(vaIdent);
    w.shortString(QStringLiteral("DEFAULT_CHARSET"));
    w.shortString(prefix + QStringLiteral("Color"));
    w.value(vaIdent);
    w.shortString(QStringLiteral("clWindowText"));
    // pointSizeF is not positive for a font that was set in pixels, so the pixel size is turned
    // into points first: 16 pixels are 12 points.
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / kScreenDpi;
    w.shortString(prefix + QStringLiteral("Height"));
    // A 10 point font gives 10 * 96 / 72 = 13.33 and is written as -13. On reading, 13 * 72 / 96 =
    // 9.75 rounds back to 10 points.
    w.integer(-qRound(points * kScreenDpi / 72.0));
    w.shortString(prefix + QStringLiteral("Name"));
    w.string(font.family());
    w.shortString(prefix + QStringLiteral("Style"));
    w.value(vaSet);
    if (font.bold())
        w.shortString(QStringLiteral("fsBold"));
    if (font.italic())
        w.shortString(QStringLiteral("fsItalic"));
    if (font.underline())
        w.shortString(QStringLiteral("fsUnderline"));
    if (font.strikeOut())
        w.shortString(QStringLiteral("fsStrikeOut"));
    // Closes the set even when no style is on; the reader's loop over style names depends on it.
    w.value(vaNull);
}

// The name is written only once a value is sure to follow, since a name alone would make the
// reader take the next bytes for its value. A property that is skipped keeps, on reading, whatever
// the component already holds. Flags are tested before enumerations because Qt reports a flag type
// as an enumerated type too.
void writePublished(Writer& w, QObject* component, const QMetaProperty& p) {
    const QVariant v = p.read(component);
    const QString name = QString::fromLatin1(p.name());
    const int type = p.metaType().id();
    if (type == QMetaType::QFont) {
        writeFont(w, name, v.value<QFont>());
    } else if (p.isFlagType()) {
        w.shortString(name);
        w.value(vaSet);
        const quint32 bits = quint32(rawOrdinal(v));
        // Looks up one bit at a time, so a value of 5 writes the keys for 1 and 4, and a key that
        // stands for a combination is not used. A bit without a key is left out.
        for (int i = 0; i < 32; ++i) {
            if (!(bits & (1u << i)))
                continue;
            if (const char* key = p.enumerator().valueToKey(int(1u << i)))
                w.shortString(QString::fromLatin1(key));
        }
        w.value(vaNull);
    } else if (type == QMetaType::Bool) {
        w.shortString(name);
        w.value(v.toBool() ? vaTrue : vaFalse);
    } else if (p.isEnumType()) {
        // A value without a key has no name to write, so the whole property is left out.
        const char* key = p.enumerator().valueToKey(int(rawOrdinal(v)));
        if (!key)
            return;
        w.shortString(name);
        w.value(vaIdent);
        w.shortString(QString::fromLatin1(key));
    } else if (type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::Short ||
               type == QMetaType::UShort || type == QMetaType::Char || type == QMetaType::SChar ||
               type == QMetaType::UChar) {
        w.shortString(name);
        w.integer(v.toLongLong());
    } else if (type == QMetaType::Double || type == QMetaType::Float) {
        if (v.toDouble() == 0)
            return;  // the default is not stored
        w.shortString(name);
        w.value(vaExtended);
        w.filer().WriteFloat(v.toDouble());
    } else if (type == QMetaType::QString || type == QMetaType::QChar ||
               type == QMetaType::QByteArray) {
        const QString s =
            type == QMetaType::QByteArray ? rt::ansiToString(v.toByteArray()) : v.toString();
        if (s.isEmpty())
            return;
        w.shortString(name);
        w.string(s);
    } else if (type == QMetaType::QStringList) {
        const QStringList lines = v.toStringList();
        if (lines.isEmpty())
            return;
        // readPublished recognises a text list by this suffix and strips it to find the property.
        // The lines carry nonzero kind bytes, which is why the vaNull at the end can't be mistaken
        // for one of them.
        w.shortString(name + QStringLiteral(".Strings"));
        w.value(vaList);
        for (const QString& line : lines)
            w.string(line);
        w.value(vaNull);
    }
}

// Values read for a property are stored through here, so that a write Qt refuses becomes an error
// instead of passing unnoticed. A string may skip the number check, as QMetaProperty::write looks
// up the key for an enumerated property itself.
void assign(const QMetaProperty& p, QObject* component, const QVariant& v) {
    // A number for an enumerated property must name one of its values: anything else would
    // put a value the type does not have into the component.
    if (p.isEnumType() && !p.isFlagType() && v.typeId() != QMetaType::QString) {
        bool ok = false;
        const int number = v.toInt(&ok);
        if (!ok || !p.enumerator().valueToKey(number))
            throw EReadError(QStringLiteral("Invalid property value"));
    }
    if (!p.write(component, v))
        throw EReadError(QStringLiteral("Invalid property value"));
}

// The caller has already taken the kind byte, so only the number's own bytes are still in the
// stream.
qint64 readInteger(Reader& r, quint8 kind) {
    switch (kind) {
        case vaInt8:
            return r.filer().ReadShortInt();
        case vaInt16:
            return r.filer().ReadSmallInt();
        case vaInt32:
            return r.filer().ReadLongInt();
        default:
            throw EReadError(QStringLiteral("Invalid property value"));
    }
}

// Each part is a round trip: the current font is read, one attribute is changed and the whole font
// is assigned again. That way parts arriving one after another add up, and an attribute the stream
// doesn't mention stays as it was.
void readFontPart(Reader& r, QObject* component, const QMetaProperty& p, const QString& part) {
    QFont font = p.read(component).value<QFont>();
    const quint8 kind = r.value();
    auto is = [&](const char* s) { return part.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
    if (is("Charset") || is("Color")) {
        // Named constants or numbers; a QFont keeps neither.
        if (kind == vaIdent)
            r.string(vaIdent);
        else
            readInteger(r, kind);
        // Nothing is stored, but the value had to be read all the same: otherwise the next
        // property name would be read from the middle of it.
        return;
    }
    if (is("Height")) {
        // The sign is dropped, so -13 and 13 both end as 10 points. Zero leaves the size alone.
        const qint64 height = readInteger(r, kind);
        // Whole points, as the runtime rounds them.
        if (height != 0)
            font.setPointSize(qMax(1, qRound(std::abs(double(height)) * 72.0 / kScreenDpi)));
    } else if (is("Size")) {
        // QFont accepts only point sizes above zero; any other number is read and dropped.
        const qint64 size = readInteger(r, kind);
        if (size > 0)
            font.setPointSize(int(size));
    } else if (is("Name")) {
        if (!isStringKind(kind))
            throw EReadError(QStringLiteral("Invalid property value"));
        font.setFamily(r.string(kind));
    } else if (is("Style")) {
        if (kind != vaSet)
            throw EReadError(QStringLiteral("Invalid property value"));
        // The set names just the styles that are on, so the others have to be cleared first.
        // Reading [fsBold] into an italic font leaves it bold and upright. Names other than these
        // four are passed over.
        font.setBold(false);
        font.setItalic(false);
        font.setUnderline(false);
        font.setStrikeOut(false);
        for (QString key = r.shortString(); !key.isEmpty(); key = r.shortString()) {
            if (key.compare(QLatin1String("fsBold"), Qt::CaseInsensitive) == 0)
                font.setBold(true);
            else if (key.compare(QLatin1String("fsItalic"), Qt::CaseInsensitive) == 0)
                font.setItalic(true);
            else if (key.compare(QLatin1String("fsUnderline"), Qt::CaseInsensitive) == 0)
                font.setUnderline(true);
            else if (key.compare(QLatin1String("fsStrikeOut"), Qt::CaseInsensitive) == 0)
                font.setStrikeOut(true);
        }
    } else if (is("Pitch")) {
        if (kind != vaIdent)
            throw EReadError(QStringLiteral("Invalid property value"));
        const QString pitch = r.string(vaIdent);
        font.setFixedPitch(pitch.compare(QLatin1String("fpFixed"), Qt::CaseInsensitive) == 0);
    } else {
        throw EReadError(QStringLiteral("Property %1 does not exist").arg(p.name() + QLatin1Char('.') + part));
    }
    assign(p, component, font);
}

// The value kinds a property of each type takes. Any other kind is refused before its bytes
// are read, as the set and identifier cases build the property's own type from raw bits.
bool kindFits(const QMetaProperty& p, quint8 kind) {
    // The flag test has to come before the enumeration test, as a flag property satisfies both and
    // would otherwise accept plain numbers.
    const bool integer = kind == vaInt8 || kind == vaInt16 || kind == vaInt32;
    if (p.isFlagType())
        return kind == vaSet;
    if (p.isEnumType())
        return kind == vaIdent || integer;  // older files hold enumerations as numbers
    switch (p.metaType().id()) {
        case QMetaType::Bool:
            return kind == vaFalse || kind == vaTrue;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return integer;
        // Integers fit too because form text loses the difference: a stored 2.0 is printed as "2",
        // and textValue writes that back as vaInt8.
        case QMetaType::Double:
        case QMetaType::Float:
            return kind == vaExtended || integer;
        case QMetaType::QString:
        case QMetaType::QChar:
        case QMetaType::QByteArray:
            return isStringKind(kind);
        default:
            return false;  // fonts and text lists come in their own forms only
    }
}

// Called with the name already read, it finds the property and takes exactly one value from the
// stream. A property whose full name matches goes first; only then is a dotted name tried as part
// of a font.
void readPublished(Reader& r, QObject* component, const QString& name) {
    QString propName = name;
    const bool strings = name.endsWith(QStringLiteral(".Strings"));
    // The suffix is 8 characters long: "Notes.Strings" leaves "Notes".
    if (strings)
        propName.chop(8);
    const QMetaObject* meta = component->metaObject();
    QMetaProperty p;
    // There is no break, so the last match wins. Derived classes come last in the index order,
    // which lets a redeclared property take precedence over the inherited one.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        if (propName.compare(QLatin1String(meta->property(i).name()), Qt::CaseInsensitive) == 0)
            p = meta->property(i);
    }
    if (!p.isValid()) {
        // "Font.Height": a sub-property of a font property.
        const qsizetype dot = propName.indexOf(QLatin1Char('.'));
        // A dot in first place would leave no owner name to look for.
        if (!strings && dot > 0) {
            const QString owner = propName.left(dot);
            for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
                const QMetaProperty candidate = meta->property(i);
                if (candidate.metaType().id() == QMetaType::QFont &&
                    owner.compare(QLatin1String(candidate.name()), Qt::CaseInsensitive) == 0) {
                    readFontPart(r, component, candidate, propName.mid(dot + 1));
                    return;
                }
            }
        }
        throw EReadError(QStringLiteral("Property %1 does not exist").arg(propName));
    }

    // Read only after the font case is settled, because readFontPart takes the kind byte itself.
    const quint8 kind = r.value();
    if (strings) {
        if (kind != vaList || p.metaType().id() != QMetaType::QStringList)
            throw EReadError(QStringLiteral("Invalid property value"));
        QStringList lines;
        // Every line has its own kind byte, so one list may mix short, long and UTF-8 strings.
        for (quint8 k = r.value(); k != vaNull; k = r.value())
            lines.append(r.string(k));
        assign(p, component, lines);
        return;
    }
    if (!kindFits(p, kind))
        throw EReadError(QStringLiteral("Invalid property value"));
    switch (kind) {
        case vaInt8:
            // Passed on as int; QMetaProperty::write converts it to the property's own type, such
            // as a double or a short.
            assign(p, component, int(r.filer().ReadShortInt()));
            break;
        case vaInt16:
            assign(p, component, int(r.filer().ReadSmallInt()));
            break;
        case vaInt32:
            assign(p, component, int(r.filer().ReadLongInt()));
            break;
        case vaExtended:
            assign(p, component, r.filer().ReadFloat());
            break;
        case vaFalse:
        case vaTrue:
            assign(p, component, kind == vaTrue);
            break;
        case vaIdent: {
            bool ok = false;
            // QVariant copies as many bytes from this variable as the property's type has, so it
            // is 64 bits wide to cover an enumeration of up to 8 bytes.
            const qint64 v =
                p.enumerator().keyToValue(r.string(vaIdent).toLatin1().constData(), &ok);
            if (!ok)
                throw EReadError(QStringLiteral("Invalid property value"));
            assign(p, component, QVariant(p.metaType(), &v));
            break;
        }
        case vaSet: {
            qint64 bits = 0;
            // The vaNull that closes the set reads as an empty name and ends the loop. Keys for 1
            // and 4 combine to 5; a key the type doesn't know adds nothing, whereas an unknown
            // identifier in the case above is an error.
            for (QString key = r.shortString(); !key.isEmpty(); key = r.shortString()) {
                bool ok = false;
                const int v = p.enumerator().keyToValue(key.toLatin1().constData(), &ok);
                if (ok)
                    bits |= v;
            }
            assign(p, component, QVariant(p.metaType(), &bits));
            break;
        }
        // kindFits has let only the string kinds come this far, so the text is fitted to the three
        // text types here.
        default: {
            const QString s = r.string(kind);
            if (p.metaType().id() == QMetaType::QByteArray)
                assign(p, component, rt::stringToAnsi(s));
            else if (p.metaType().id() == QMetaType::QChar)
                assign(p, component, QVariant::fromValue(s.size() == 1 ? s[0] : QChar()));
            else
                assign(p, component, s);
        }
    }
}

}  // namespace

// For a class A with no name and nothing to store, the stream is the four signature bytes, 1, 'A',
// 0 for the empty name and the two closing zeros, 9 bytes in all. Properties that a TComponent
// defines come after the published ones.
void WriteComponent(QObject* component, QIODevice* stream) {
    Writer w(stream);
    w.filer().Write(kSignature.constData(), 4);
    w.shortString(QString::fromLatin1(component->metaObject()->className()));
    w.shortString(component->objectName());
    for (const QMetaProperty& p : componentProperties(component))
        writePublished(w, component, p);
    if (auto* owner = qobject_cast<TComponent*>(component)) {
        for (const TComponent::DefinedProperty& defined : owner->DefineProperties()) {
            if (!defined.hasData)
                continue;
            // The length goes ahead of the data but is known only after defined.write has run, so
            // the data is collected in a buffer first.
            QBuffer data;
            data.open(QIODevice::ReadWrite);
            defined.write(data);
            w.shortString(defined.name);
            w.value(vaBinary);
            w.filer().WriteLongInt(qint32(data.size()));
            w.filer().Write(data.data().constData(), data.size());
        }
    }
    w.value(vaNull);  // end of the properties
    w.value(vaNull);  // no child components
}

// Fills a component that already exists. Values are assigned as they are read, so an exception
// leaves those before it in place.
void ReadComponent(QIODevice* stream, QObject* component) {
    Reader r(stream);
    if (r.bytes(4) != kSignature)
        throw EReadError(QStringLiteral("Invalid stream format"));
    r.shortString();  // the class is the component's own
    const QString name = r.shortString();
    // The form text names the component by an identifier: any other name would be saved in a
    // text that no longer reads.
    bool identifier = true;
    // "Edit1" and "_a" pass; "1Edit" fails on its leading digit, and a letter outside ASCII fails
    // too. An empty name passes and leaves the objectName unchanged.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        identifier = identifier &&
                     (c == u'_' || (c.unicode() < 128 && (c.isLetter() || (c.isDigit() && i > 0))));
    }
    if (!identifier)
        throw EReadError(QStringLiteral("'%1' is not a valid component name").arg(name.left(64)));
    if (!name.isEmpty())
        component->setObjectName(name);
    QList<TComponent::DefinedProperty> defined;
    if (auto* owner = qobject_cast<TComponent*>(component))
        defined = owner->DefineProperties();
    for (QString prop = r.shortString(); !prop.isEmpty(); prop = r.shortString()) {
        // Defined properties are searched first, so one of them hides a published property of the
        // same name. Case doesn't matter, as with published names.
        auto it = std::find_if(defined.begin(), defined.end(), [&](const auto& d) {
            return d.name.compare(prop, Qt::CaseInsensitive) == 0;
        });
        if (it != defined.end()) {
            if (r.value() != vaBinary)
                throw EReadError(QStringLiteral("Invalid property value"));
            // The reader callback gets a buffer holding just its own bytes. Whether it takes all
            // of them or not, the main stream already stands at the next property name.
            QByteArray data = r.bytes(r.filer().ReadLongInt());
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            it->read(buffer);
        } else {
            readPublished(r, component, prop);
        }
    }
    // The loop above took the zero that ends the properties; this second one must close an empty
    // list of children, so a stream with child components is refused.
    if (r.value() != vaNull)
        throw EReadError(QStringLiteral("Invalid stream format"));
}

namespace {

// Printable ASCII goes between quotes and any other UTF-16 unit goes outside them as # and its
// decimal code: a, line feed, b becomes 'a'#10'b'. A quote inside is doubled, so it's becomes
// 'it''s'. A character made of two surrogates gives two codes, which TextParser::string joins
// again.
QString quoted(const QString& s) {
    QString out;
    bool inQuote = false;
    for (QChar c : s) {
        if (c.unicode() >= 32 && c.unicode() < 127) {
            if (!inQuote)
                out += QLatin1Char('\'');
            inQuote = true;
            out += c == QLatin1Char('\'') ? QStringLiteral("''") : QString(c);
        } else {
            if (inQuote)
                out += QLatin1Char('\'');
            inQuote = false;
            out += QLatin1Char('#') + QString::number(c.unicode());
        }
    }
    if (inQuote)
        out += QLatin1Char('\'');
    return out.isEmpty() ? QStringLiteral("''") : out;
}

// Returns the text that completes the value, to be put after line. A value of several lines adds
// its finished lines to lines and leaves its last, open one in line, so callers treat both forms
// alike.
QString valueText(Reader& r, quint8 kind, const QString& indent, QStringList& lines,
                  QString& line) {
    switch (kind) {
        case vaInt8:
            return QString::number(r.filer().ReadShortInt());
        case vaInt16:
            return QString::number(r.filer().ReadSmallInt());
        case vaInt32:
            return QString::number(r.filer().ReadLongInt());
        case vaExtended:
            // Seventeen significant digits are enough for a double to come back from text
            // unchanged.
            return QString::number(r.filer().ReadFloat(), 'g', 17);
        case vaFalse:
            return QStringLiteral("False");
        case vaTrue:
            return QStringLiteral("True");
        case vaNil:
            return QStringLiteral("nil");
        case vaIdent:
            return r.string(vaIdent);
        case vaSet: {
            QStringList keys;
            for (QString key = r.shortString(); !key.isEmpty(); key = r.shortString())
                keys << key;
            return QLatin1Char('[') + keys.join(QStringLiteral(", ")) + QLatin1Char(']');
        }
        case vaBinary: {
            const QByteArray hex = r.bytes(r.filer().ReadLongInt()).toHex().toUpper();
            lines << line + QLatin1Char('{');
            QString last;
            // 64 hex digits stand for 32 bytes, so 40 bytes fill one line and put 16 digits on a
            // second. Each line is held back in last until the next one exists, because the
            // closing brace belongs on the final line.
            for (qsizetype i = 0; i < hex.size(); i += 64) {
                if (!last.isNull())
                    lines << last;
                last = indent + QStringLiteral("  ") + QString::fromLatin1(hex.mid(i, 64));
            }
            // Empty data leaves the brace on an indented line of its own.
            line = last.isNull() ? indent + QStringLiteral("  ") : last;
            return QStringLiteral("}");
        }
        case vaList: {
            lines << line + QLatin1Char('(');
            QString item;
            // Items are held back in the same way, so the closing parenthesis lands behind the
            // last one. The recursion indents a nested value two spaces further and lets it
            // replace sub with its own last line.
            for (quint8 k = r.value(); k != vaNull; k = r.value()) {
                if (!item.isNull())
                    lines << item;
                QString sub = indent + QStringLiteral("  ");
                item = sub + valueText(r, k, sub, lines, sub);
            }
            line = item.isNull() ? indent + QStringLiteral("  ") : item;
            return QStringLiteral(")");
        }
        default:
            if (isStringKind(kind))
                return quoted(r.string(kind));
            throw EReadError(QStringLiteral("Invalid stream format"));
    }
}

}  // namespace

// Goes by the kind bytes alone, without looking up the class, so even properties that no component
// would accept are printed.
QStringList ObjectBinaryToText(const QByteArray& binary) {
    QByteArray data = binary;
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    Reader r(&stream);
    if (r.bytes(4) != kSignature)
        throw EReadError(QStringLiteral("Invalid stream format"));
    const QString className = r.shortString();
    const QString name = r.shortString();
    QStringList lines;
    // Gives "object Box1: TBox", or "object TBox" when the name is empty; ObjectTextToBinary tells
    // the two apart by the colon.
    lines << QStringLiteral("object ") +
                 (name.isEmpty() ? QString() : name + QStringLiteral(": ")) + className;
    const QString indent = QStringLiteral("  ");
    for (QString prop = r.shortString(); !prop.isEmpty(); prop = r.shortString()) {
        QString line = indent + prop + QStringLiteral(" = ");
        // This call has to be finished before line is used, since it may replace line with the
        // last line of a longer value.
        const QString text = valueText(r, r.value(), indent, lines, line);
        lines << line + text;
    }
    if (r.value() != vaNull)
        throw EReadError(QStringLiteral("Invalid stream format"));
    lines << QStringLiteral("end");
    return lines;
}

namespace {

// Reads form text token by token.
class TextParser {
public:
    explicit TextParser(const QString& text) : m_text(text) {}

    // Every character up to the space counts as blank, line breaks included, so indentation and
    // line ends carry no meaning between tokens.
    void skipBlanks() {
        while (m_pos < m_text.size() && m_text[m_pos].unicode() <= ' ')
            ++m_pos;
    }
    // Skips blanks but leaves the character itself unread. At the end of the text it gives a null
    // character, which matches no bracket; the loops in textValue then reach word(), which fails,
    // so an unclosed set or list can't run on forever.
    QChar peek() {
        skipBlanks();
        return m_pos < m_text.size() ? m_text[m_pos] : QChar();
    }
    // Dots and signs belong to a word, so "Font.Height" and "-1.5e+10" are each one token. An
    // empty word is an error, which also ends the property loop of a text that has no closing
    // "end".
    QString word() {
        skipBlanks();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() &&
               (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_') ||
                m_text[m_pos] == QLatin1Char('.') || m_text[m_pos] == QLatin1Char('-') ||
                m_text[m_pos] == QLatin1Char('+')))
            ++m_pos;
        if (start == m_pos)
            fail();
        return m_text.mid(start, m_pos - start);
    }
    void expect(QChar c) {
        if (peek() != c)
            fail();
        ++m_pos;
    }
    QString string() {
        QString out;
        skipBlanks();
        for (;;) {
            // Pieces join when they touch ('a'#13'b') or across a '+'; a blank ends it.
            const QChar c = m_pos < m_text.size() ? m_text[m_pos] : QChar();
            if (c == QLatin1Char('\'')) {
                ++m_pos;
                for (;;) {
                    if (m_pos >= m_text.size())
                        fail();
                    const QChar ch = m_text[m_pos++];
                    if (ch == QLatin1Char('\'')) {
                        // A doubled quote stands for one quote and the piece goes on, which undoes
                        // the doubling in quoted().
                        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('\'')) {
                            out += ch;
                            ++m_pos;
                            continue;
                        }
                        break;
                    }
                    out += ch;
                }
            } else if (c == QLatin1Char('#')) {
                ++m_pos;
                bool ok = false;
                // word() stops at the quote or # after the digits, so 'a'#13'b' gives 13 here. The
                // code must fit one UTF-16 unit.
                const uint code = word().toUInt(&ok);
                if (!ok || code > 0xFFFF)
                    fail();
                out += QChar(char16_t(code));
            } else if (peek() == QLatin1Char('+')) {
                // peek() has already passed the blanks before the plus, so a long string may
                // continue on the next line. Without the plus, two strings on separate lines are
                // two items of a list.
                ++m_pos;
                skipBlanks();
            } else {
                return out;
            }
        }
    }
    QByteArray binary() {
        expect(QLatin1Char('{'));
        QString hex;
        for (;;) {
            if (m_pos >= m_text.size())
                fail();
            const QChar c = m_text[m_pos++];
            if (c == QLatin1Char('}'))
                break;
            if (c.unicode() > ' ')
                hex += c;
        }
        // fromHex doesn't report errors, so the digits of its result are counted against those
        // collected: "ABC" becomes two bytes, four digits against three, and is refused.
        const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        if (bytes.toHex().size() != hex.size())
            fail();
        return bytes;
    }
    [[noreturn]] void fail() { throw EReadError(QStringLiteral("Invalid stream format")); }

private:
    QString m_text;
    qsizetype m_pos = 0;
};

// The first character decides the kind, and exactly one value is taken from the text and written
// with its kind byte. Items of a list go through the same function, so lists can nest.
void textValue(TextParser& p, Writer& w) {
    const QChar c = p.peek();
    if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
        w.string(p.string());
    } else if (c == QLatin1Char('[')) {
        p.expect(c);
        w.value(vaSet);
        // A comma is taken when there is one but isn't required. An empty set writes just its kind
        // byte and the terminator.
        while (p.peek() != QLatin1Char(']')) {
            w.shortString(p.word());
            if (p.peek() == QLatin1Char(','))
                p.expect(QLatin1Char(','));
        }
        p.expect(QLatin1Char(']'));
        w.value(vaNull);
    } else if (c == QLatin1Char('{')) {
        const QByteArray bytes = p.binary();
        w.value(vaBinary);
        w.filer().WriteLongInt(qint32(bytes.size()));
        w.filer().Write(bytes.constData(), bytes.size());
    } else if (c == QLatin1Char('(')) {
        p.expect(c);
        w.value(vaList);
        while (p.peek() != QLatin1Char(')'))
            textValue(p, w);
        p.expect(QLatin1Char(')'));
        w.value(vaNull);
    } else if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+')) {
        const QString number = p.word();
        bool ok = false;
        // Whole numbers are tried first: "12" goes out as vaInt8, while "1.5" fails here and
        // becomes vaExtended.
        const qint64 v = number.toLongLong(&ok);
        if (ok) {
            w.integer(v);
        } else {
            const double d = number.toDouble(&ok);
            if (!ok)
                p.fail();
            w.value(vaExtended);
            w.filer().WriteFloat(d);
        }
    } else {
        // True, False and nil are kinds of their own without further data. Any other word is
        // stored as an identifier and checked only when a component reads it, as no class is known
        // here.
        const QString ident = p.word();
        if (ident.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
            w.value(vaTrue);
        } else if (ident.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            w.value(vaFalse);
        } else if (ident.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0) {
            w.value(vaNil);
        } else {
            w.value(vaIdent);
            w.shortString(ident);
        }
    }
}

}  // namespace

QByteArray ObjectTextToBinary(const QString& text) {
    TextParser p(text);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    Writer w(&out);
    // The three keywords are accepted alike and give the same stream.
    const QString keyword = p.word().toLower();
    if (keyword != QLatin1String("object") && keyword != QLatin1String("inherited") &&
        keyword != QLatin1String("inline"))
        p.fail();
    QString name;
    // Whether this word is the name or the class shows only at the colon. The stream puts the
    // class first, so nothing is written until both are known.
    QString className = p.word();
    if (p.peek() == QLatin1Char(':')) {
        p.expect(QLatin1Char(':'));
        name = className;
        className = p.word();
    }
    w.filer().Write(kSignature.constData(), 4);
    w.shortString(className);
    w.shortString(name);
    for (QString prop = p.word(); prop.compare(QLatin1String("end"), Qt::CaseInsensitive) != 0;
         prop = p.word()) {
        // A nested object is refused here: its keyword is taken for a property name, and no equals
        // sign follows it.
        p.expect(QLatin1Char('='));
        w.shortString(prop);
        textValue(p, w);
    }
    // One zero ends the properties and the other the empty list of children; both readers insist
    // on the second.
    w.value(vaNull);
    w.value(vaNull);
    return out.data();
}
