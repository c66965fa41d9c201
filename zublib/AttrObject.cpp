#include "AttrObject.h"

#include "LineParser.h"
#include "zubLog.h"
#include "zubLogMask.h"

#include "rtCodePage.h"
#include "rtSysUtils.h"

#include <QByteArrayView>

namespace {

enum class Command { Image, Update, Default, Close, Other };

Command commandOf(QByteArrayView word) {
    if (word == "image")
        return Command::Image;
    if (word == "update")
        return Command::Update;
    if (word == "default")
        return Command::Default;
    if (word == "close")
        return Command::Close;
    return Command::Other;
}

bool isAscii(QByteArrayView bytes) {
    for (char c : bytes) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

// Bytes in the ANSI code page to text; plain ASCII needs no table.
QString decode(QByteArrayView bytes) {
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), bytes.size());
    return rt::ansiToString(bytes.toByteArray());
}

// Sets the text in place, so an unshared value with room keeps its buffer.
void assignDecoded(QString& target, QByteArrayView bytes) {
    if (isAscii(bytes)) {
        target = QLatin1StringView(bytes.data(), bytes.size());
    } else {
        target = rt::ansiToString(bytes.toByteArray());
    }
}

// The id as a number when its text is the canonical "%d" form ("36", "-5", not "036").
bool canonicalId(QByteArrayView text, int& id) {
    const qsizetype n = text.size();
    if (n == 0 || n > 10)
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == '-') {
        if (n == 1)
            return false;
        negative = true;
        i = 1;
    }
    if (text[i] == '0' && (n - i > 1 || negative))
        return false;
    qint64 v = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (negative)
        v = -v;
    if (v < INT_MIN || v > INT_MAX)
        return false;
    id = int(v);
    return true;
}

}  // namespace

TAttrObject::~TAttrObject() {
    clear();
}

attrValue* TAttrObject::findText(const QString& idText) const {
    return static_cast<attrValue*>(attributes.GetItem(idText));
}

attrValue* TAttrObject::append(const QString& idText, int id, const QString& value) {
    auto* a = new attrValue{id, value};
    attributes.AddItem(idText, a);
    if (idText == QString::number(id))
        m_byNumber.insert(id, a);
    return a;
}

void TAttrObject::processCommand(const QByteArray& line) {
    LineParser parser(line, "|", true);
    QByteArrayView commandField, keyField;
    if (!parser.Next(commandField) || !parser.Next(keyField))
        return;
    const Command command = commandOf(commandField);
    if (command == Command::Image || command == Command::Close)
        clear();
    updateIds.clear();
    if (command == Command::Close || command == Command::Other)
        return;

    bool recovered = false;
    QByteArrayView idField, valueField;
    while (parser.Next(idField) && parser.Next(valueField)) {
        int id = 0;
        attrValue* present = nullptr;
        QString idText;
        if (canonicalId(idField, id)) {
            present = m_byNumber.value(id, nullptr);
            if (!present)
                idText = QString::fromLatin1(idField.data(), idField.size());
        } else {
            idText = decode(idField);
            if (!rt::TryStrToInt(idText, id)) {
                // One field too many or too few upstream: try reading from the value on.
                recovered = true;
                int shifted = 0;
                QByteArrayView next;
                const QString valueText = decode(valueField);
                if (rt::TryStrToInt(valueText, shifted) && parser.Next(next)) {
                    zubLogMsg(QStringLiteral("Invalid attribute id and recover success:") + idText,
                              zubLogInfo);
                    idText = valueText;
                    id = shifted;
                    valueField = next;
                } else {
                    zubLogMsg(QStringLiteral("Invalid attribute id and recover failed:") + idText,
                              zubLogInfo);
                    break;
                }
            }
            present = findText(idText);
        }

        bool stored = true;
        if (!present) {
            present = append(idText, id, decode(valueField));
        } else if (command == Command::Default && !present->value.isEmpty()) {
            stored = false;
        } else {
            assignDecoded(present->value, valueField);
        }
        if (stored) {
            if (id == 36) {
                raw36 = valueField.toByteArray();
            } else if (id == 505) {
                raw505 = valueField.toByteArray();
            }
        }
        if (idText.isEmpty()) {
            // Canonical id of a present entry: its number spells its text.
            updateIds.append(QString::number(id));
        } else {
            updateIds.append(idText);
        }
    }
    if (recovered) {
        zubLogMsg(
            QStringLiteral("Invalid attribute message:") + rt::ansiToString(zubMaskLine(line)),
            zubLogInfo);
    }
}

QString TAttrObject::getValue(int id) const {
    const attrValue* a = m_byNumber.value(id, nullptr);
    return a ? a->value : QString();
}

void TAttrObject::setValue(int id, const QString& value) {
    if (attrValue* a = m_byNumber.value(id, nullptr)) {
        a->value = value;
    } else {
        append(QString::number(id), id, value);
    }
}

double TAttrObject::getDoubleValue(int id) const {
    const QString v = getValue(id);
    if (v.isEmpty())
        return 0;
    return rt::StrToFloatDef(v, 0);
}

bool TAttrObject::getIsUpdateAttr(int id) const {
    return updateIds.contains(QString::number(id));
}

void TAttrObject::clear() {
    for (int i = 0; i < attributes.Count(); ++i) {
        delete static_cast<attrValue*>(attributes.GetByIndex(i));
    }
    attributes.Clear();
    m_byNumber.clear();
    updateIds.clear();
}

QString TAttrObject::getAttrValueList() const {
    QString result = key + u'|';
    for (int i = 0; i < attributes.Count(); ++i) {
        const auto* a = static_cast<const attrValue*>(attributes.GetByIndex(i));
        result += QString::number(a->id);
        result += u'|';
        result += a->value;
        result += u'|';
    }
    return result;
}
