/*
 * Turns the rule text into a list and back, and picks from that list the rule that governs an
 * order. A reader parses the text first and then searches the list it got.
 */
#include "LotSizePriceRules.h"

#include "rtStringList.h"
#include "rtSysUtils.h"

int TLotSizePriceRule::MaxLotsValue() const {
    return rt::StrToIntDef(MaxLots.trimmed(), 0);
}

TLotSizePriceRules ParseLotSizePriceRules(const QString& text) {
    TLotSizePriceRules rules;
    for (const QString& piece : text.split(u';')) {
        if (piece.trimmed().isEmpty())
            continue;
        const QStringList fields = rt::splitCommaText(piece);
        TLotSizePriceRule rule;
        // value() gives an empty string past the end of the list, so "ABC,2" yields a rule with
        // empty DevRate, Absolute and MaxLots.
        rule.Product = fields.value(0).trimmed();
        rule.TypeCode = fields.value(1).trimmed();
        rule.DevRate = fields.value(2).trimmed();
        rule.Absolute = fields.value(3).trimmed();
        rule.MaxLots = fields.value(4).trimmed();
        rules.append(rule);
    }
    return rules;
}

QString LotSizePriceRulesText(const TLotSizePriceRules& rules) {
    QStringList pieces;
    for (const TLotSizePriceRule& rule : rules)
        pieces << QStringList{rule.Product, rule.TypeCode, rule.DevRate, rule.Absolute,
                              rule.MaxLots}
                      .join(u',');
    return pieces.join(u';');
}

// The result points into rules, so it holds only while that list lives unchanged.
const TLotSizePriceRule* FindLotSizePriceRule(const TLotSizePriceRules& rules,
                                              const QString& productGroup,
                                              const QString& typeCode) {
    if (productGroup.isEmpty())
        return nullptr;
    const TLotSizePriceRule* forAll = nullptr;
    for (const TLotSizePriceRule& rule : rules) {
        if (!rule.Product.contains(productGroup))
            continue;
        // Returning here lets a rule for the exact type win over a rule for all types, whichever
        // stands first in the text.
        if (!typeCode.isEmpty() && rule.TypeCode == typeCode)
            return &rule;
        if (rule.TypeCode.isEmpty())
            forAll = &rule;
    }
    return forAll;
}

QString LotSizePriceTypeText(const QString& code) {
    if (code == QLatin1String("2"))
        return QStringLiteral("Futures");
    if (code == QLatin1String("3"))
        return QStringLiteral("Options");
    // Empty and unknown codes both show this text, which LotSizePriceTypeCode turns back into the
    // empty code.
    return QStringLiteral("For all");
}

QString LotSizePriceTypeCode(const QString& text) {
    if (text == QLatin1String("Futures"))
        return QStringLiteral("2");
    if (text == QLatin1String("Options"))
        return QStringLiteral("3");
    return QString();
}
