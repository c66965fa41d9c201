/*
 * Checks that an entitlement set finds codes whatever their case and order of adding, while
 * codes() still reports them as they were added. The first test runs a table of cases, each with a
 * fresh set; the second mixes single codes with a list.
 */
#include "EntitlementData.h"

#include <gtest/gtest.h>

namespace {

struct EntitlementCase {
    const char* what;
    QStringList added;    // one AddEntitle per code, in this order
    QStringList held;     // each must be found
    QStringList missing;  // none may be found
};

// The missing codes include near misses such as "SEHK1" and "sehkx", which a match on the
// beginning of a code would wrongly find, and the empty code, which must not count as held.
TEST(Entitlement, AnswersForTheCodesItHoldsWhateverTheirOrderAndCase) {
    const EntitlementCase cases[] = {
        {"ascending", {"HKFE", "SEHK", "SZSE", "VIEW_MARGIN"}, {"HKFE", "SEHK", "SZSE", "VIEW_MARGIN"},
         {"AAA", "SEHK1", "ZZZ", ""}},
        {"letter case", {"HKFE", "SEHK"}, {"sehk", "Hkfe"}, {"sehkx"}},
        {"empty", {}, {}, {"SEHK", "", "a"}},
        // A binary search of the list as added would miss "ALPHA" here.
        {"out of order", {"ZETA", "MID", "ALPHA", "BETA"}, {"ALPHA", "BETA", "MID", "ZETA", "alpha"},
         {"GAMMA"}},
    };
    for (const EntitlementCase& c : cases) {
        TEntitlement set(QStringLiteral("user"));
        for (const QString& code : c.added)
            set.AddEntitle(code);
        for (const QString& code : c.held)
            EXPECT_TRUE(set.isEntitledCheck(code)) << c.what << ": " << code.toStdString();
        for (const QString& code : c.missing)
            EXPECT_FALSE(set.isEntitledCheck(code)) << c.what << ": " << code.toStdString();
        // Guards against a lookup that sorts the visible list in place to search it faster.
        EXPECT_EQ(set.codes(), c.added) << c.what << ": the list keeps the order of adding";
    }
}

TEST(Entitlement, AListIsAddedInItsOrderAfterSingleCodes) {
    TEntitlement set(QStringLiteral("dealer"));
    set.AddEntitle(QStringLiteral("SEHK"));
    set.AddEntitle(QStringList{"ORDER_ENTRY", "ACCOUNT_VIEW", "HKFE"});
    EXPECT_EQ(set.name(), QStringLiteral("dealer"));
    EXPECT_EQ(set.codes(), (QStringList{"SEHK", "ORDER_ENTRY", "ACCOUNT_VIEW", "HKFE"}));
    for (const char* code : {"SEHK", "order_entry", "ACCOUNT_VIEW", "HKFE"})
        EXPECT_TRUE(set.isEntitledCheck(QLatin1String(code))) << code;
    // "ORDER" is only the beginning of the held "ORDER_ENTRY"; a code has to match as a whole.
    EXPECT_FALSE(set.isEntitledCheck(QStringLiteral("ORDER")));
}

}  // namespace
