// The price a ticket reads from its price box's text: digits, the point and the sign kept,
// every other character (grouping, blanks, a currency mark, full-width digits) left out.
#include "PriceEntryEdit.h"

#include <gtest/gtest.h>

TEST(PriceEntryRules, ThePriceReadKeepsOnlyDigitsThePointAndTheSign) {
    struct Case {
        const char* text;
        bool negative;
        double value;
    } cases[] = {
        {"19800", false, 19800},
        {"19,800.5", false, 19800.5},
        {"1 2 3", false, 123},
        {"HK$12.25", false, 12.25},
        {"-5", false, 0},  // no negatives unless allowed
        {"-5", true, -5},
        {"", false, 0},
        {"abc", false, 0},
        {"\xef\xbc\x91\xef\xbc\x92", false, 0},  // full-width digits are not read
        {"7\xef\xbc\x91", false, 7},
    };
    for (const Case& c : cases) {
        TPriceEntryRules rules;
        rules.NeedToCheckProdType = false;
        rules.Negative = c.negative;
        const QString text = QString::fromUtf8(c.text);
        rules.text = [&text] { return text; };
        EXPECT_DOUBLE_EQ(rules.GetValueWithoutWarn(), c.value) << c.text;
    }
}
