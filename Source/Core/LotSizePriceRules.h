#pragma once

#include <QList>
#include <QString>

// The lot-size and price deviation rules of Preference "LotSizePrice_Warning": rules joined
// by ";", each "product group,type code,deviation %,absolute deviation,max lots". The editor,
// the maximum order quantity and the order validation all read the text through this unit,
// so they always agree on what a rule says.
struct TLotSizePriceRule {
    QString Product;   // product group code
    QString TypeCode;  // "2" futures, "3" options, empty for all types
    QString DevRate;
    QString Absolute;
    QString MaxLots;

    // The key the editor files a rule under: the group followed directly by the type code.
    QString Key() const { return Product + TypeCode; }
    // The max lots as a number, 0 (no limit) when blank or not a number.
    int MaxLotsValue() const;
};

using TLotSizePriceRules = QList<TLotSizePriceRule>;

// Blank pieces are skipped; each piece is read as comma text, missing fields stay empty.
TLotSizePriceRules ParseLotSizePriceRules(const QString& text);
QString LotSizePriceRulesText(const TLotSizePriceRules& rules);

// The rule that governs a product group and type: the first rule whose group text holds the
// group and whose type code is the type, failing that the last such rule for all types.
// Null when none matches, or when the group is empty (every text holds the empty text).
const TLotSizePriceRule* FindLotSizePriceRule(const TLotSizePriceRules& rules,
                                              const QString& productGroup,
                                              const QString& typeCode);

// The type texts of the editor and their stored codes.
QString LotSizePriceTypeText(const QString& code);
QString LotSizePriceTypeCode(const QString& text);
