#include "RecordCodec.h"

#include "LineParser.h"
#include "rtCodePage.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <memory>

namespace {

void appendPair(QString& message, int tag, const QString& value) {
    message += QString::number(tag);
    message += QLatin1Char('|');
    message += value;
    message += QLatin1Char('|');
}

QString fieldText(QByteArrayView bytes) {
    for (char c : bytes) {
        if (static_cast<uchar>(c) >= 0x80)
            return rt::ansiToString(bytes.toByteArray());
    }
    return QString::fromLatin1(bytes.data(), bytes.size());
}

// Tags repeat on every line, and a QString of even two digits is a heap block, so the text
// of each plain tag is made once per thread and shared from then on. A tag with a leading
// zero or any other form is made as it stands, so its text never changes.
constexpr int kCachedTags = 10000;

QString tagText(QByteArrayView bytes, QString* cache) {
    const qsizetype n = bytes.size();
    if (n == 0 || n > 4 || (bytes[0] == '0' && n > 1))
        return fieldText(bytes);
    int tag = 0;
    for (char c : bytes) {
        if (c < '0' || c > '9')
            return fieldText(bytes);
        tag = tag * 10 + (c - '0');
    }
    QString& text = cache[tag];
    if (text.isEmpty())
        text = QString::fromLatin1(bytes.data(), n);
    return text;
}

// Short values repeat as much as tags do (exchange, currency, user, flags, side, status), so
// a small per-thread table shares the last text made for each slot; a record that later
// edits its copy detaches as any QString does. Longer or non-ASCII fields are made fresh.
constexpr qsizetype kLongestShared = 16;
constexpr quint32 kValueSlots = 1024;

QString valueText(QByteArrayView bytes, QString* cache) {
    const qsizetype n = bytes.size();
    if (n == 0 || n > kLongestShared)
        return fieldText(bytes);
    quint32 hash = 2166136261u;
    for (char c : bytes) {
        if (static_cast<uchar>(c) >= 0x80)
            return fieldText(bytes);
        hash = (hash ^ static_cast<uchar>(c)) * 16777619u;
    }
    QString& text = cache[hash % kValueSlots];
    if (text.size() != n || text != QLatin1StringView(bytes.data(), n))
        text = QString::fromLatin1(bytes.data(), n);
    return text;
}

// The calling thread's tables, looked up once a line.
struct SharedTexts {
    std::unique_ptr<QString[]> tags = std::make_unique<QString[]>(kCachedTags);
    std::unique_ptr<QString[]> values = std::make_unique<QString[]>(kValueSlots);
};

SharedTexts& sharedTexts() {
    thread_local SharedTexts texts;
    return texts;
}

}  // namespace

void DDSAddInteger(QString& message, int tag, qint64 value) {
    appendPair(message, tag, QString::number(value));
}

void DDSAddDouble(QString& message, int tag, double value) {
    appendPair(message, tag, rt::FormatFloat(QStringLiteral("0.#######"), value));
}

QString RecordTextError(const QString& text) {
    for (QChar c : text) {
        if (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return QStringLiteral("The text may not contain a line break or \"|\".");
    }
    return QString();
}

void DDSAddString(QString& message, int tag, const QString& text) {
    if (!RecordTextError(text).isEmpty()) {
        throw EUnsafeRecordValue(
            QStringLiteral("Value of tag %1 holds a field or line separator").arg(tag));
    }
    appendPair(message, tag, text);
}

bool TryDDSImage(const std::function<QString()>& write, const QString& recordNo, QString& image) {
    image.clear();
    try {
        image = write();
        return true;
    } catch (const EUnsafeRecordValue& e) {
        zubLogMsg(QStringLiteral("Image of record %1 not written: %2").arg(recordNo, e.message()),
                  zubLogError);
        return false;
    }
}

void SplitStrToStrList(const QString& text, QStringList* list, const QString& separator) {
    if (!list)
        return;
    const QString sep = separator.isEmpty() ? QStringLiteral(",") : separator;
    const QStringList items = text.split(sep);
    for (QString item : items) {
        item.remove(QLatin1Char('"'));
        list->append(rt::Trim(item));
    }
}

QString ExtraAttrValue(const QStringList& items, const QString& name) {
    const int n = name.size();
    for (const QString& item : items) {
        // Names compare as the string lists of the records do: without regard to case.
        if (item.size() > n && item.at(n) == QLatin1Char('=') &&
            item.startsWith(name, Qt::CaseInsensitive)) {
            return item.mid(n + 1);
        }
    }
    return {};
}

void ForEachRecordPair(const QByteArray& ansiLine,
                       const std::function<void(const QString& tag, const QString& value)>& f) {
    LineParser parser(ansiLine, QByteArrayLiteral("|"), true);
    QByteArrayView field;
    if (!parser.Next(field))
        return;  // the first word: a key or a reply word
    SharedTexts& shared = sharedTexts();
    QByteArrayView tag;
    QByteArrayView value;
    while (parser.Next(tag)) {
        // A line closed by "|" ends on one empty field, so a tag without value still gets
        // an (empty) value there, while on a line without the closing "|" it is dropped.
        if (!parser.Next(value))
            break;
        f(tagText(tag, shared.tags.get()), valueText(value, shared.values.get()));
    }
}

bool RecordTagToInt(const QString& tag, int& out) {
    // Tags are plain digits on every line the server sends; the standard conversion
    // decides the rest.
    if (!tag.isEmpty() && tag.size() <= 9) {
        int v = 0;
        bool digits = true;
        for (QChar c : tag) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                digits = false;
                break;
            }
            v = v * 10 + (c.unicode() - '0');
        }
        if (digits) {
            out = v;
            return true;
        }
    }
    return rt::TryStrToInt(tag, out);
}

void LogInvalidRecordValue(const QString& value, const QString& tag, bool tradeWording) {
    const QString text = tradeWording ? QStringLiteral("Invalid value[%1] in attribute id [%2]")
                                      : QStringLiteral("Invalid value[%1] in attribute [%2]");
    zubLogMsg(text.arg(value, tag), zubLogInfo);
}

int RecordInt(const QString& value, bool& ok) {
    int v = 0;
    if (!rt::TryStrToInt(value, v)) {
        ok = false;
        return 0;
    }
    return v;
}

double RecordNumber(const QString& value, bool& ok) {
    double v = 0;
    if (!rt::TryStrToFloat(value, v)) {
        ok = false;
        return 0;
    }
    return v;
}

QString StatusRawText(int code) {
    switch (code) {
        case -1:
            return QStringLiteral("Reje");
        case 0:
            return {};
        case 1:
            return QStringLiteral("Pend");
        case 2:
            return QStringLiteral("Part");
        case 3:
            return QStringLiteral("Comp");
        case 4:
            return QStringLiteral("Canc");
        case 5:
            return QStringLiteral("Inac");
        case 7:
            return QStringLiteral("Conf");
        case 8:
            return QStringLiteral("CPnd");
        default:
            return QStringLiteral("Unknown");
    }
}

int StatusFromRawText(const QString& text) {
    const QString head = text.left(4);
    if (head == QLatin1String("Reje"))
        return -1;
    if (head == QLatin1String("Pend"))
        return 1;
    if (head == QLatin1String("Part"))
        return 2;
    if (head == QLatin1String("Comp"))
        return 3;
    if (head == QLatin1String("Canc"))
        return 4;
    if (head == QLatin1String("Inac"))
        return 5;
    if (head == QLatin1String("Conf"))
        return 7;
    if (head == QLatin1String("CPnd"))
        return 8;
    return 0;
}

QString StatusDisplayText(int code, QString* key) {
    QString text;
    QString k;
    switch (code) {
        case 0:
            k = QStringLiteral("Null");
            break;
        case 3:
            text = QStringLiteral("Comp");
            k = QStringLiteral("Fill");
            break;
        case -1:
        case 1:
        case 2:
        case 4:
        case 5:
        case 7:
        case 8:
            text = StatusRawText(code);
            k = text;
            break;
        default:
            text = k = QStringLiteral("Unkn");
            break;
    }
    if (key)
        *key = k;
    return text;
}

QString SideText(int side) {
    if (side == 0)
        return QStringLiteral("BUY");
    if (side == 1)
        return QStringLiteral("SELL");
    return QStringLiteral("UNKNOWN");
}

QString PrincipalText(int principal) {
    switch (principal) {
        case 11:
            return QStringLiteral("C");
        case 12:
            return QStringLiteral("H");
        case 13:
            return QStringLiteral("RT");
        default:
            return QStringLiteral("U");
    }
}

QString TradeTypeText(int tradeType) {
    switch (tradeType) {
        case 0:
            return {};
        case 1:
            return QStringLiteral("O.Lot");
        case 2:
            return QStringLiteral("Manu");
        case 3:
            return QStringLiteral("PO");
        case 4:
            return QStringLiteral("OS");
        default:
            return QStringLiteral("U");
    }
}

QString HedgeText(int hedge) {
    switch (hedge) {
        case 1:
            return QStringLiteral("N.H.");
        case 2:
            return QStringLiteral("O.H.");
        case 3:
            return QStringLiteral("L.H.");
        default:
            return {};
    }
}

QString ShortSellText(int shortSell) {
    switch (shortSell) {
        case 0:
            return QStringLiteral("N");
        case 1:
            return QStringLiteral("S.S.");
        case 2:
            return QStringLiteral("M.S.S");
        case 3:
            return QStringLiteral("C.S.S");
        default:
            return {};
    }
}
