/*
 * Keeps the ordered columns of a grid and saves them in two forms, a text with separators and a
 * tagged binary stream. An entry pairs a key text with a shared Tcolinfo, so Assign makes two
 * lists point at the same definitions while deepCopy makes new ones. In the text form a label is
 * escaped on writing; reading splits by comma, then by colon, and unescapes last. In the stream
 * form peekTag looks one byte ahead, so ReadObjects can tell an omitted value from a present one.
 * Both readers append to what the list already holds.
 */
#include "colList.h"

#include <QIODevice>

#include "rtSysUtils.h"
#include "zubLog.h"

double PriceFrame_Default_Font_Ratio = 1.75;

void Tcolinfo::Assign(const Tcolinfo& source) {
    attr = source.attr;
    showLabel = source.showLabel;
    alignment = source.alignment;
    width = source.width;
    precision = source.precision;
    CustomColumn = source.CustomColumn;
    IsVisible = source.IsVisible;
}

void TcolList::Assign(const TcolList& source) {
    if (&source == this)
        return;
    // Copies the entries but not the Tcolinfo objects behind their pointers, so a width changed
    // through one list afterwards shows in the other too. Use deepCopy where that is not wanted.
    m_items = source.m_items;
}

PColinfo TcolList::AddColumn(int attr, const QString& label, int alignment, int width,
                             int precision, TColStyle style) {
    auto info = std::make_shared<Tcolinfo>();
    info->attr = attr;
    info->showLabel = label;
    info->alignment = alignment;
    info->width = width;
    info->precision = precision;
    info->ColStyle = style;
    // The key is the attr text at this moment. A caller that later changes attr through the
    // returned pointer leaves the key as it was, and indexOf still finds the old number.
    m_items.push_back({QString::number(attr), info});
    return info;
}

PColinfo TcolList::getColInfo(int index) const {
    if (index < 0)
        throw EColListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    if (index >= getCount())
        return nullptr;
    return m_items[size_t(index)].info;
}

void TcolList::setColInfo(int index, PColinfo definition) {
    if (index < 0 || index > getCount())
        throw EColListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // The key has to be taken before definition is moved into the entry below. A null definition
    // gets an empty key.
    QString key = definition ? QString::number(definition->attr) : QString();
    if (index == getCount())
        m_items.push_back({key, std::move(definition)});
    else
        m_items[size_t(index)] = {key, std::move(definition)};
}

int TcolList::indexOf(const QString& keyText) const {
    for (int i = 0; i < getCount(); ++i)
        if (m_items[size_t(i)].key == keyText)
            return i;
    return -1;
}

QString TcolList::keyAt(int index) const {
    return index >= 0 && index < getCount() ? m_items[size_t(index)].key : QString();
}

namespace {

// Labels may hold the field and column separators: they are written with a backslash in
// front (and a backslash itself doubled), so they read back as they were. Older texts have
// no such labels, and a backslash before any other character is kept as it stands.
QString escapeLabel(const QString& label) {
    QString out;
    out.reserve(label.size());
    for (QChar ch : label) {
        if (ch == u'\\' || ch == u':' || ch == u',')
            out += u'\\';
        out += ch;
    }
    return out;
}

bool isEscaped(QChar ch) {
    return ch == u'\\' || ch == u':' || ch == u',';
}

// Cuts at an unescaped separator; escapes stay in the pieces.
QStringList splitUnescaped(const QString& text, QChar separator) {
    QStringList pieces;
    QString current;
    for (int i = 0; i < text.size(); ++i) {
        QChar ch = text[i];
        // An escaped pair is copied whole, so its second character can neither split the text nor
        // start another escape. Split at a colon, Bid\:Ask:1 gives Bid\:Ask and 1. The backslash
        // stays because the text is split twice, and the second split must still see it.
        if (ch == u'\\' && i + 1 < text.size() && isEscaped(text[i + 1])) {
            current += ch;
            current += text[++i];
        } else if (ch == separator) {
            pieces << current;
            current.clear();
        } else {
            current += ch;
        }
    }
    // An empty last piece is dropped but an empty one in between is kept: a::b gives three pieces,
    // a:b: gives two.
    if (!current.isEmpty())
        pieces << current;
    return pieces;
}

QString unescape(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size() && isEscaped(text[i + 1]))
            ++i;
        out += text[i];
    }
    return out;
}

// Any number but zero reads as true, which covers the -1 that boolText writes. When the text is
// neither a number nor True or False, out keeps its value and the result is false.
bool readBool(const QString& text, bool& out) {
    int n = 0;
    if (rt::TryStrToInt(text, n)) {
        out = n != 0;
        return true;
    }
    if (rt::SameText(text, QStringLiteral("True"))) {
        out = true;
        return true;
    }
    if (rt::SameText(text, QStringLiteral("False"))) {
        out = false;
        return true;
    }
    return false;
}

QString boolText(bool b) {
    return b ? QStringLiteral("-1") : QStringLiteral("0");
}

}  // namespace

void TcolList::insertColInfo(int index, const QString& keyText, PColinfo definition) {
    index = qBound(0, index, getCount());
    m_items.insert(m_items.begin() + index, Entry{keyText, std::move(definition)});
}

void TcolList::deleteColInfo(int index) {
    if (index >= 0 && index < getCount())
        m_items.erase(m_items.begin() + index);
}

std::unique_ptr<TcolList> TcolList::deepCopy() const {
    auto copy = std::make_unique<TcolList>();
    for (const Entry& e : m_items) {
        auto info = std::make_shared<Tcolinfo>();
        info->Assign(*e.info);
        // Assign leaves ColStyle out, so it is copied separately; without this line check box and
        // button columns would turn into normal ones.
        info->ColStyle = e.info->ColStyle;
        copy->m_items.push_back({e.key, info});
    }
    return copy;
}

QString TcolList::WriteObjectsToString() const {
    zubLogMsg(QStringLiteral("Saving column info"), zubLogInfo);
    QString out;
    // A visible, normal column labelled Bid with attr 1, alignment 0, width 0 and precision -1
    // becomes "Bid:1:0:0:-1:0:0:-1," with style, CustomColumn and IsVisible as its last three
    // fields. ReadObjectsFromString relies on this order.
    for (const Entry& e : m_items) {
        const Tcolinfo& c = *e.info;
        out += escapeLabel(c.showLabel) + u':' + QString::number(c.attr) + u':' +
               QString::number(c.alignment) + u':' + QString::number(c.width) + u':' +
               QString::number(c.precision) + u':' + QString::number(int(c.ColStyle)) + u':' +
               boolText(c.CustomColumn) + u':' + boolText(c.IsVisible) + u',';
    }
    return out;
}

void TcolList::ReadObjectsFromString(const QString& text) {
    if (text.isEmpty())
        return;
    const QStringList pieces = splitUnescaped(text, u',');
    for (const QString& piece : pieces) {
        // Empty fields between colons count; the one after a final colon does not.
        QStringList fields = splitUnescaped(piece, u':');
        // Label, attr, alignment, width and precision are required. Style, CustomColumn and
        // IsVisible may be absent from the end and then keep the defaults of Tcolinfo.
        if (fields.size() < 5)
            continue;
        auto info = std::make_shared<Tcolinfo>();
        bool ok =
            rt::TryStrToInt(fields[1], info->attr) && rt::TryStrToInt(fields[2], info->alignment) &&
            rt::TryStrToInt(fields[3], info->width) && rt::TryStrToInt(fields[4], info->precision);
        if (ok && fields.size() > 5) {
            int style = 0;
            // A style that is not a number falls back to 0, csNormal, and the column is kept,
            // whereas an unreadable flag below rejects the whole piece.
            info->ColStyle = TColStyle(rt::TryStrToInt(fields[5], style) ? style : 0);
        }
        if (ok && fields.size() > 6)
            ok = readBool(fields[6], info->CustomColumn);
        if (ok && fields.size() > 7)
            ok = readBool(fields[7], info->IsVisible);
        if (!ok) {
            zubLogMsg(QStringLiteral("reading column info error"), zubLogInfo);
            continue;
        }
        info->showLabel = unescape(fields[0]);
        m_items.push_back({QString::number(info->attr), info});
    }
}

namespace {
// Value tags of the streamed property.
enum FilerTag : qint8 { vaNull = 0, vaList = 1, vaInt = 2, vaString = 3, vaFalse = 4, vaTrue = 5 };

// Looks at the next byte without consuming it, which works because a qint8 takes exactly one byte
// in the stream. The answer is -1, which matches no tag, at the end of the data or without a
// device.
qint8 peekTag(QDataStream& stream) {
    qint8 tag = -1;
    if (stream.device()) {
        char c = 0;
        if (stream.device()->peek(&c, 1) == 1)
            tag = qint8(c);
    }
    return tag;
}

qint8 readTag(QDataStream& stream) {
    qint8 tag = -1;
    stream >> tag;
    if (stream.status() != QDataStream::Ok)
        throw EFilerError(QStringLiteral("Stream read error"));
    return tag;
}

void expect(QDataStream& stream, qint8 tag) {
    if (readTag(stream) != tag)
        throw EFilerError(QStringLiteral("Invalid property value"));
}

// A value cut short raises nothing here, but the stream's error status stays set, so the next
// readTag throws.
int readInt(QDataStream& stream) {
    expect(stream, vaInt);
    qint32 v = 0;
    stream >> v;
    return v;
}

QString readString(QDataStream& stream) {
    expect(stream, vaString);
    QString s;
    stream >> s;
    return s;
}

bool readBoolValue(QDataStream& stream) {
    qint8 tag = readTag(stream);
    if (tag != vaTrue && tag != vaFalse)
        throw EFilerError(QStringLiteral("Invalid property value"));
    return tag == vaTrue;
}
}  // namespace

void TcolList::DefineProperties() {
    zubLogMsg(QStringLiteral("Defining objects property"), zubLogInfo);
}

void TcolList::WriteObjects(QDataStream& stream) const {
    zubLogMsg(QStringLiteral("Saving column info"), zubLogInfo);
    stream << qint8(vaList);
    for (const Entry& e : m_items) {
        const Tcolinfo& c = *e.info;
        // ReadObjects takes the values in this same order. Here attr comes before the label,
        // unlike in the text form.
        stream << qint8(vaList) << qint8(vaInt) << qint32(c.attr) << qint8(vaString) << c.showLabel
               << qint8(vaInt) << qint32(c.alignment) << qint8(vaInt) << qint32(c.width)
               << qint8(vaInt) << qint32(c.precision) << qint8(vaInt) << qint32(c.ColStyle)
               << qint8(c.CustomColumn ? vaTrue : vaFalse) << qint8(c.IsVisible ? vaTrue : vaFalse)
               << qint8(vaNull);
    }
    stream << qint8(vaNull);
}

void TcolList::ReadObjects(QDataStream& stream) {
    expect(stream, vaList);
    // At the end of the data peekTag gives -1, so the loop is entered and expect throws instead of
    // looping on. Columns read before an exception stay in the list.
    while (peekTag(stream) != vaNull) {
        expect(stream, vaList);
        auto info = std::make_shared<Tcolinfo>();
        info->attr = readInt(stream);
        info->showLabel = readString(stream);
        info->alignment = readInt(stream);
        info->width = readInt(stream);
        // Older streams end the inner list early; the rest keep their creation values.
        if (peekTag(stream) != vaNull)
            info->precision = readInt(stream);
        if (peekTag(stream) != vaNull)
            info->ColStyle = TColStyle(readInt(stream));
        if (peekTag(stream) != vaNull)
            info->CustomColumn = readBoolValue(stream);
        if (peekTag(stream) != vaNull)
            info->IsVisible = readBoolValue(stream);
        expect(stream, vaNull);
        m_items.push_back({QString::number(info->attr), info});
    }
    expect(stream, vaNull);
}
