#include "zubLogMask.h"

#include "LineParser.h"

#include <QReadWriteLock>
#include <QVarLengthArray>
#include <QSet>

#include <algorithm>

namespace {

constexpr int kPasswordAttr = 21;
constexpr int kPasswordMessageAttr = 25;

struct MaskSet {
    QReadWriteLock lock;
    QSet<int> ids{kPasswordAttr};
};

MaskSet& maskSet() {
    static MaskSet s;
    return s;
}

bool speaksOfPassword(QByteArrayView field) {
    static const char* const words[] = {"password", "passwd", "pwd", "login", "logon"};
    const QByteArray lower = field.toByteArray().toLower();
    return std::any_of(std::begin(words), std::end(words),
                       [&](const char* w) { return lower.contains(w); });
}

// The id of a pair as a plain decimal number, or -1.
int pairId(QByteArrayView field) {
    bool ok = false;
    const int id = field.trimmed().toInt(&ok);
    return ok ? id : -1;
}

}  // namespace

void zubAddMaskedAttr(int id) {
    MaskSet& s = maskSet();
    QWriteLocker guard(&s.lock);
    s.ids.insert(id);
}

bool zubIsMaskedAttr(int id) {
    MaskSet& s = maskSet();
    QReadLocker guard(&s.lock);
    return s.ids.contains(id);
}

QByteArray zubMaskLine(const QByteArray& line) {
    // Fields: command, key, then id and value pairs, split as the protocol splits them, so a
    // trail byte of a Chinese name never shifts the pairs.
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r'))
        --end;
    const QByteArray body = line.left(end);
    LineParser parser(body, "|", true);
    QVarLengthArray<QByteArrayView, 64> fields;
    QByteArrayView field;
    while (parser.Next(field))
        fields.append(field);
    if (fields.size() < 4)
        return line;

    const bool passwordMessage = speaksOfPassword(fields[0]) || speaksOfPassword(fields[1]);
    QByteArray result = line;
    MaskSet& s = maskSet();
    QReadLocker guard(&s.lock);
    // Every field that names a masked id hides the field after it, not only fields at pair
    // positions: the lines worth logging are often the malformed ones whose pairs shifted.
    for (qsizetype i = 2; i + 1 < fields.size(); ++i) {
        const int id = pairId(fields[i]);
        if (id < 0)
            continue;
        if (s.ids.contains(id) || (passwordMessage && id == kPasswordMessageAttr)) {
            const QByteArrayView value = fields[i + 1];
            std::fill_n(result.data() + (value.data() - body.constData()), value.size(), '*');
        }
    }
    return result;
}

QString zubMaskLine(const QString& line) {
    // Same rule on text: values are replaced character for character.
    if (!line.contains(u'|'))
        return line;
    QString result = line;
    const QStringList fields = line.split(u'|');
    if (fields.size() < 4)
        return result;
    const bool passwordMessage =
        speaksOfPassword(fields[0].toUtf8()) || speaksOfPassword(fields[1].toUtf8());
    MaskSet& s = maskSet();
    QReadLocker guard(&s.lock);
    qsizetype offset = fields[0].size() + 1 + fields[1].size() + 1;
    for (qsizetype i = 2; i + 1 < fields.size(); ++i) {
        const qsizetype valueStart = offset + fields[i].size() + 1;
        const int id = pairId(fields[i].toUtf8());
        QString value = fields[i + 1];
        // The last value may carry the line end; that stays as it is.
        while (!value.isEmpty() && (value.back() == u'\n' || value.back() == u'\r'))
            value.chop(1);
        if (id >= 0 && (s.ids.contains(id) || (passwordMessage && id == kPasswordMessageAttr))) {
            result.replace(valueStart, value.size(), QString(value.size(), u'*'));
        }
        offset = valueStart;
    }
    return result;
}
