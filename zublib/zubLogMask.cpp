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

bool speaksOfPassword(QStringView field) {
    static const char* const words[] = {"password", "passwd", "pwd", "login", "logon"};
    return std::any_of(std::begin(words), std::end(words), [&](const char* w) {
        return field.contains(QLatin1String(w), Qt::CaseInsensitive);
    });
}

int pairId(QStringView field) {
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
    // The line is copied up to each hidden value, which becomes the fixed mask.
    QByteArray result;
    qsizetype copied = 0;
    MaskSet& s = maskSet();
    QReadLocker guard(&s.lock);
    // Ids stand at the pair positions: a value that happens to read "21" (a quantity, a
    // price) must not hide the id after it. Once a line shows that its pairs have shifted
    // (no number where an id belongs), and in every line that speaks of a password, each
    // field that names a masked id hides the next: the malformed lines are the ones that
    // get logged, and their secrets must not come out with them.
    qsizetype step = passwordMessage ? 1 : 2;
    for (qsizetype i = 2; i + 1 < fields.size(); i += step) {
        const int id = pairId(fields[i]);
        if (id < 0) {
            step = 1;
            continue;
        }
        if (s.ids.contains(id) || (passwordMessage && id == kPasswordMessageAttr)) {
            const QByteArrayView value = fields[i + 1];
            if (value.isEmpty())
                continue;
            const qsizetype at = value.data() - body.constData();
            result += QByteArrayView(line).sliced(copied, at - copied);
            result += kZubSecretMask;
            copied = at + value.size();
        }
    }
    if (copied == 0)
        return line;
    result += QByteArrayView(line).sliced(copied);
    return result;
}

QString zubMaskLine(const QString& line) {
    // Same rule on text. Every traffic line passes here, so the fields are views into the
    // line and nothing is copied unless a value is hidden.
    if (!line.contains(u'|'))
        return line;
    const QList<QStringView> fields = QStringView(line).split(u'|');
    if (fields.size() < 4)
        return line;
    const bool passwordMessage = speaksOfPassword(fields[0]) || speaksOfPassword(fields[1]);
    QString result;
    qsizetype copied = 0;
    MaskSet& s = maskSet();
    QReadLocker guard(&s.lock);
    qsizetype step = passwordMessage ? 1 : 2;
    for (qsizetype i = 2; i + 1 < fields.size(); i += step) {
        const int id = pairId(fields[i]);
        if (id < 0) {
            step = 1;
            continue;
        }
        if (!s.ids.contains(id) && !(passwordMessage && id == kPasswordMessageAttr))
            continue;
        QStringView value = fields[i + 1];
        // The last value may carry the line end; that stays as it is.
        while (!value.isEmpty() && (value.back() == u'\n' || value.back() == u'\r'))
            value.chop(1);
        if (value.isEmpty())
            continue;
        const qsizetype at = value.data() - line.constData();
        result += QStringView(line).sliced(copied, at - copied);
        result += QLatin1String(kZubSecretMask);
        copied = at + value.size();
    }
    if (copied == 0)
        return line;
    result += QStringView(line).sliced(copied);
    return result;
}

QString zubMaskSecret(const QString& secret) {
    return secret.isEmpty() ? QString() : QString::fromLatin1(kZubSecretMask);
}
