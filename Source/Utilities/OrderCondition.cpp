#include "OrderCondition.h"


#include <QLocale>

namespace OrderCondition {

namespace {
int indexOf(const QStringList& pairs, const QString& name) {
    for (int i = 0; i < pairs.size(); ++i) {
        const QString& p = pairs.at(i);
        const int eq = p.indexOf(u'=');
        if (p.left(eq < 0 ? p.size() : eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
}  // namespace

QString TSection::value(const QString& name) const {
    const int i = indexOf(pairs, name);
    if (i < 0)
        return {};
    const QString& p = pairs.at(i);
    const int eq = p.indexOf(u'=');
    return eq < 0 ? QString() : p.mid(eq + 1);
}

bool TSection::has(const QString& name) const {
    return indexOf(pairs, name) >= 0;
}

void TSection::set(const QString& name, const QString& value) {
    const QString pair = name + u'=' + value;
    const int i = indexOf(pairs, name);
    if (i < 0)
        pairs << pair;
    else
        pairs[i] = pair;
}

QString TSection::text() const {
    return prefix + pairs.join(u',');
}

QList<TSection> Parse(const QString& text) {
    QList<TSection> sections;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        TSection section;
        const int colon = part.indexOf(u':');
        QString body = part;
        if (colon >= 0) {
            section.prefix = part.left(colon + 1).trimmed();
            body = part.mid(colon + 1);
        }
        for (const QString& pair : body.split(u',', Qt::SkipEmptyParts))
            if (const QString kept = pair.trimmed(); !kept.isEmpty())
                section.pairs << kept;
        if (!section.prefix.isEmpty() || !section.pairs.isEmpty())
            sections << section;
    }
    return sections;
}

QString Compose(const QList<TSection>& sections) {
    QStringList parts;
    for (const TSection& s : sections)
        parts << s.text();
    return parts.join(u';');
}

const TSection* Find(const QList<TSection>& sections, const QString& prefix) {
    for (const TSection& s : sections)
        if (s.prefix.compare(prefix, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QString ValueOf(const QString& text, const QString& prefix, const QString& name) {
    const QList<TSection> sections = Parse(text);
    const TSection* s = Find(sections, prefix);
    return s ? s->value(name) : QString();
}

QString NumberText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString StopText(double trigger, double lastPrice, double tolerance, double step) {
    TSection s{QStringLiteral("STOP:"), {}};
    const QString t = NumberText(trigger);
    if (trigger >= lastPrice) {
        s.set(QStringLiteral("ACTUP"), t);
        s.set(QStringLiteral("EXEUP"), t);
    } else {
        s.set(QStringLiteral("ACTDOWN"), t);
        s.set(QStringLiteral("EXEDOWN"), t);
    }
    if (tolerance != 0)
        s.set(QStringLiteral("TOLER"), NumberText(tolerance));
    if (step > 0) {
        s.set(QStringLiteral("TRAIL"), QStringLiteral("TRUE"));
        s.set(QStringLiteral("STEP"), NumberText(step));
    }
    return s.text();
}

QString TimeToSendText(const QString& yyyymmdd, const QString& hhmmss) {
    TSection s{QStringLiteral("TTS:"), {}};
    if (!yyyymmdd.isEmpty())
        s.set(QStringLiteral("ACTDATE"), yyyymmdd);
    s.set(QStringLiteral("ACTTIME"), hhmmss);
    return s.text();
}

QString MarketLevelText(int level) {
    return QStringLiteral("MO:Level=") + QString::number(level);
}

QString BullBearParentText(const QString& group) {
    return QStringLiteral("BBO:BBOGroup=%1,TRIGGER=1").arg(group);
}

QString BullBearLegText(const QString& group, double gain, double loss, double tolerance,
                        const QString& ocoGroup, int sequence) {
    return QStringLiteral("BBO:BBOGroup=%1,TRIGGER=0,STOPGAIN=%2,STOPLOSS=%3,TOLER=%4;"
                          "OCO:OCOGroup=%5,SEQ=%6")
        .arg(group, NumberText(gain), NumberText(loss), NumberText(tolerance), ocoGroup)
        .arg(sequence);
}

}  // namespace OrderCondition
