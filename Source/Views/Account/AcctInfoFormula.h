#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The formulas of the user's language in the text of a formula file: the section headed
// "[EN]", "[ZHH]" or "[CHS]" for language 1, 2 or 3, one token=formula a line. Empty for an
// empty text or a language without a section.
inline QHash<QString, QString> ParseSummaryFormulas(const QString& text, int language) {
    QHash<QString, QString> formulas;
    const QString tag = language == 2 ? QStringLiteral("ZHH") : language == 3 ? QStringLiteral("CHS") : QStringLiteral("EN");
    const int at = text.indexOf(tag);
    if (text.trimmed().isEmpty() || at < 0)
        return formulas;
    const int open = text.indexOf(u']', at);
    if (open < 0)
        return formulas;
    int close = text.indexOf(u'[', open + 1);
    if (close < 0)
        close = text.size();
    const QString body = text.mid(open + 1, close - open - 1).trimmed();
    for (const QString& line : body.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")))) {
        const int eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // A formula holds no "="; a line with a second one is not a formula line.
        if (name.isEmpty() || value.contains(u'='))
            continue;
        formulas.insert(name, value);
    }
    return formulas;
}
