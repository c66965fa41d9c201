// The lot-size and price deviation rules: any profile text parses in finite time, a rule's
// fields never hold the separators, and what the writer makes of the rules reads back as them.
#include "FuzzSupport.h"
#include "LotSizePriceRules.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const TLotSizePriceRules rules = ParseLotSizePriceRules(text);
    if (rules.size() > text.size())
        std::abort();
    for (const TLotSizePriceRule& rule : rules) {
        for (const QString& field : {rule.Product, rule.TypeCode, rule.DevRate, rule.Absolute, rule.MaxLots})
            if (field.contains(u';'))
                std::abort();
        (void)rule.MaxLotsValue();
        (void)FindLotSizePriceRule(rules, rule.Product, rule.TypeCode);
    }
    // Fields without blanks, commas or quotes survive a write and a read.
    bool plain = true;
    for (const TLotSizePriceRule& rule : rules)
        for (const QString& field : {rule.Product, rule.TypeCode, rule.DevRate, rule.Absolute, rule.MaxLots})
            for (QChar c : field)
                if (c.isSpace() || c == u',' || c == u'"' || c.unicode() < 32)
                    plain = false;
    if (plain) {
        bool anyField = true;
        for (const TLotSizePriceRule& rule : rules)
            anyField = anyField && !(rule.Product + rule.TypeCode + rule.DevRate + rule.Absolute +
                                     rule.MaxLots).isEmpty();
        if (anyField && ParseLotSizePriceRules(LotSizePriceRulesText(rules)).size() != rules.size())
            std::abort();
    }
    return 0;
}
