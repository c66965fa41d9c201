/*
 * Checks which orders and trades a filter lets through and how two records compare for sorting,
 * using records built in memory with no server. A filter is loaded either from its stored text or
 * through its setters, and is then asked for its fields, an order's category or a match. It keeps
 * its settings between calls, so later steps in a test depend on what earlier ones left. The
 * status mask, the single field condition, the multi-filter and the fixed rules for references and
 * flags all affect a match.
 */
#include "FakeRecordServices.h"
#include "FilterControl.h"
#include "OrderCompare.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Fills just the fields the filters need. The quantity is fixed at 1000, so a smaller fillQty
// makes a partial fill. The order number compared in the sorting test is a separate field and
// stays unset here.
std::unique_ptr<TzubOrder> makeOrder(const QString& no, const QString& account,
                                     const QString& symbol, int side, int status) {
    auto o = std::make_unique<TzubOrder>();
    o->zubOrderNo = no;
    o->account = account;
    o->symbol = symbol;
    o->side = side;
    o->status = status;
    o->qty = 1000;
    return o;
}

// The services are declared before the filter, so they exist before it is constructed and are
// destroyed after it.
struct FilterFixture : ::testing::Test {
    FakeRecordServices services;
    TFilterControl filter;
};

TEST_F(FilterFixture, TextFormReadsAndWritesTheStoredLayouts) {
    // The default: every status but PARTREJE, ALLOC and DONE; SPLI has no bit.
    EXPECT_EQ(filter.FStatusMask, 0x1BDF | TFilterControl::kOtherBit);
    EXPECT_FALSE(filter.FMultiFilterOn);

    struct Case {
        const char* text;
        quint16 mask;
        bool multi;
        const char* field;
        const char* value;
    };
    // Each text is split at the semicolon into settings and status names. In the last case the
    // mask is PARTCANC's 0x0200 alone: SPLI has no bit, and DONE with a blank before it adds none.
    const Case cases[] = {
        {"\"RSymbol=5\",\"FilterState==\",\"FIsMultiFilter=True\",\"MultiFilterState==\","
         "\"FilterSource=\",\"MultiFilter=RAccount=A1\";INAC,COMP",
         0x0003, true, "RSymbol", "5"},
        // The multi-filter flag must read True exactly.
        {"\"=\",\"FilterState==\",\"FIsMultiFilter=TRUE\";CANC", 0x0004, false, "", ""},
        {";PARTCANC,SPLI,partcanc, DONE", 0x0200, false, "", ""},
    };
    // One filter reads all the texts in turn, so the second case also proves that loading clears
    // the field, the value and the multi-filter flag left by the first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        filter.SetFilterText(QString::fromUtf8(c.text));
        EXPECT_EQ(filter.FStatusMask, c.mask);
        EXPECT_EQ(filter.FMultiFilterOn, c.multi);
        EXPECT_EQ(filter.FField, QString::fromUtf8(c.field));
        EXPECT_EQ(filter.FValue, QString::fromUtf8(c.value));
    }

    // Written texts keep the stored form byte for byte.
    filter.SetFilter(0, QStringLiteral("RAccount"), QString(), QStringLiteral("<>"),
                     QStringLiteral("A1"));
    filter.FMultiOperator = QStringLiteral("=");
    EXPECT_EQ(filter.GetFilterText(),
              QStringLiteral("\"RAccount=A1\",\"FilterState=<>\",\"FIsMultiFilter=False\","
                             "\"MultiFilterState==\",\"FilterSource=\",\"MultiFilter=\";"));
    // INAC is bit 0 and COMP is bit 1, so 0x0003 writes both, in bit order.
    filter.SetFilter(0x0003, QString(), QString(), QStringLiteral("="), QString());
    EXPECT_TRUE(filter.GetFilterText().endsWith(QStringLiteral(";INAC,COMP")));
}

TEST_F(FilterFixture, RemarkValuesWithQuotesSemicolonsAndCommasRoundTrip) {
    // The value contains the characters that delimit the stored text: the quote, the semicolon
    // before the status names and the comma between settings.
    const QString remark = QStringLiteral("a;b \"c\", d");
    filter.SetFilter(0x0004, QStringLiteral("RRemark"), QString(), QStringLiteral("="), remark);
    // A fresh control reads the text, so the values can only have come from the text and not from
    // what the writer still holds.
    TFilterControl other;
    other.SetFilterText(filter.GetFilterText());
    EXPECT_EQ(other.FField, QStringLiteral("RRemark"));
    EXPECT_EQ(other.FValue, remark);
    EXPECT_EQ(other.FStatusMask, 0x0004);
}

TEST_F(FilterFixture, StatusCategoriesOfSpecialOrders) {
    auto o = makeOrder("1", "A1", "00005", 0, 4);
    // 100 of the 1000 are filled, which moves the cancelled order from category 8 to 16.
    o->fillQty = 100;
    // A cancelled order with a fill counts as part-cancelled unless it was booked.
    EXPECT_EQ(filter.OrderCategory(o.get()), 16);
    o->statusFlags = 1;
    EXPECT_EQ(filter.OrderCategory(o.get()), 8);
    filter.SetFilterText(QStringLiteral(";CANC"));
    // With the flag cleared the order is part-cancelled again, so the CANC box alone no longer
    // shows it.
    o->statusFlags = 0;
    EXPECT_FALSE(filter.Matches(o.get()));
    filter.SetFilterText(QStringLiteral(";PARTCANC"));
    EXPECT_TRUE(filter.Matches(o.get()));
    // An exchange order with a fill and a cancel likewise.
    TexchOrder exch;
    // The filter still holds PARTCANC from above, so a match means that the exchange order got the
    // same category.
    exch.status = 4;
    exch.fillQty = 10;
    EXPECT_TRUE(filter.Matches(&exch));
}

// A status code no box stands for is "other": shown by the default filter and by its own
// box only; status 0 stays with no box.
TEST_F(FilterFixture, StatusCodesOfTheServersOwnAreOther) {
    for (int status : {6, 10, 99}) {
        SCOPED_TRACE(status);
        auto o = makeOrder("1", "A1", "00005", 0, status);
        filter.SetFilterText(QString::fromLatin1(TFilterControl::kDefaultFilterText));
        EXPECT_TRUE(filter.IsOtherStatus(o.get()));
        EXPECT_TRUE(filter.Matches(o.get()));
        // Ticking these eight boxes together must still not show the order, since its code belongs
        // to none of them.
        filter.SetFilterText(QStringLiteral(";INAC,COMP,CANC,PART,PEND,CONF,REJE,QUEU"));
        EXPECT_FALSE(filter.Matches(o.get()));
        filter.SetFilterText(QStringLiteral(";OTHR"));
        EXPECT_TRUE(filter.Matches(o.get()));
        // The part after the semicolon is the status list, so OTHR survives being read and written
        // back.
        EXPECT_EQ(filter.GetFilterText().section(';', 1), "OTHR");
        TexchOrder exch;
        exch.status = status;
        EXPECT_TRUE(filter.Matches(&exch));
    }
    // Codes 1 to 5 have boxes of their own. Zero and -1 have none, yet they do not count as other
    // either.
    for (int status : {-1, 0, 1, 2, 3, 4, 5}) {
        auto o = makeOrder("1", "A1", "00005", 0, status);
        EXPECT_FALSE(filter.IsOtherStatus(o.get())) << status;
    }
    filter.SetFilterText(QStringLiteral(";OTHR"));
    EXPECT_FALSE(filter.Matches(makeOrder("1", "A1", "00005", 0, 0).get()));
}

TEST_F(FilterFixture, FieldTestsOfTheSimpleFilter) {
    auto o = makeOrder("100", "A1", "00005", 1, 1);
    o->exeTime = QStringLiteral("09:45:00");
    o->orderSource = QStringLiteral("W");
    o->instruction = 3;
    struct Case {
        const char* field;
        const char* op;
        const char* value;
        bool shown;
    };
    // Symbol 5 finds 00005, so leading zeros do not matter. Account lists ignore blanks and case,
    // and one hit is enough: "a 1, B2" finds A1. The time test is not plain equality: for 09:45:00
    // the earlier 093000 is accepted and the later 100000 refused. In "_&3=3" the underscore takes
    // the order's instruction, and 3 & 3 gives 3. A field the filter does not know shows nothing.
    const Case cases[] = {
        {"RSymbol", "=", "5", true},
        {"RSymbol", "=", "6", false},
        {"RAccount", "=", "a 1, B2", true},
        {"RAccount", "<>", "A1", false},
        {"RAccount", "<>", "B2", true},
        {"REXE_Time", "=", "100000,093000", true},
        {"REXE_Time", "=", "100000", false},
        {"ROrder_Side", "=", "s", true},
        {"ROrder_Side", "=", "Sell", true},
        {"ROrder_Side", "=", "1", true},
        {"ROrder_Side", "=", "X", false},
        {"ROrder_Instruct", "=", "_&3=3", true},
        {"ROrder_Instruct", "=", "_#3=3", false},
        {"RNoSuchField", "=", "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.field, c.op, c.value).toStdString());
        // The mask includes the box for status 1, so the field condition alone decides each
        // result.
        filter.SetFilter(0x1BDF, QString::fromUtf8(c.field), QString(), QString::fromUtf8(c.op),
                         QString::fromUtf8(c.value));
        EXPECT_EQ(filter.Matches(o.get()), c.shown);
    }
}

TEST_F(FilterFixture, ReferencesHiddenOrdersSourcesAndApprovalReasons) {
    auto spot = makeOrder("1", "A1", "00005", 0, 1);
    // An order with this reference is hidden from an ordinary filter and appears once the filter
    // asks for its allocation, here value 1.
    spot->userRef = QStringLiteral("SPT:1");
    EXPECT_FALSE(filter.Matches(spot.get()));
    filter.SetFilter(0x1BDF, QStringLiteral("RAllocate"), QString(), QStringLiteral("="),
                     QStringLiteral("1"));
    EXPECT_TRUE(filter.Matches(spot.get()));

    auto hidden = makeOrder("2", "A1", "00005", 0, 1);
    hidden->flags3 = 0x400000;
    // This drops the allocation condition as well, so the flag on the order is the one thing left
    // that can hide it.
    filter.SetFilter(0x1BDF, QString(), QString(), QStringLiteral("="), QString());
    EXPECT_FALSE(filter.Matches(hidden.get()));

    // The ticked sources join the value list of a source filter; FValue stays as set.
    auto web = makeOrder("3", "A1", "00005", 0, 1);
    web->orderSource = QStringLiteral("W");
    auto desk = makeOrder("4", "A1", "00005", 0, 1);
    desk->orderSource = QStringLiteral("D");
    filter.SetFilter(0x1BDF, QStringLiteral("ROrder_Source"), QStringLiteral("W"),
                     QStringLiteral("="), QStringLiteral("X"));
    // The second pass would fail if matching wrote the joined list "X" plus "W" back into FValue.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(filter.Matches(web.get()));
        EXPECT_FALSE(filter.Matches(desk.get()));
        EXPECT_EQ(filter.FValue, QStringLiteral("X"));
    }

    // Approval value 6: position shortages and inactive orders without any reason phrase.
    auto position = makeOrder("5", "A1", "00005", 0, 1);
    position->message = QStringLiteral("Insufficient stock position");
    auto inactive = makeOrder("6", "A1", "00005", 0, 5);
    inactive->message = QStringLiteral("is over market by 60%");
    // This order is inactive like the one before it, but its message is a known reason phrase, so
    // value 6 leaves it out.
    auto balance = makeOrder("7", "A1", "00005", 0, 5);
    balance->message = QStringLiteral("Insufficient balance");
    filter.SetFilter(0x1BDF, QStringLiteral("RDummyApproval"), QString(), QStringLiteral("="),
                     QStringLiteral("6"));
    EXPECT_TRUE(filter.Matches(position.get()));
    EXPECT_TRUE(filter.Matches(inactive.get()));
    EXPECT_FALSE(filter.Matches(balance.get()));
}

TEST_F(FilterFixture, MultiFilterConditionsAllMustHold) {
    auto o = makeOrder("1", "A1", "00005", 0, 1);
    o->user = QStringLiteral("U1");
    filter.FMultiFilterOn = true;
    filter.FMultiOperator = QStringLiteral("=");
    // Commas separate conditions and a tilde separates the accepted values within one, so A1
    // satisfies the first condition and U1 the second.
    filter.SetMultiFilter(QStringLiteral("RAccount=A1~B2,RUser=U1"));
    EXPECT_TRUE(filter.Matches(o.get()));
    filter.SetMultiFilter(QStringLiteral("RAccount=B2,RUser=U1"));
    EXPECT_FALSE(filter.Matches(o.get()));
    // The operator negates the combined result, not each condition. The user is still U1, so
    // testing "<>" condition by condition would fail here, but "B2 and U1" as a whole is false and
    // its negation passes.
    filter.FMultiOperator = QStringLiteral("<>");
    EXPECT_TRUE(filter.Matches(o.get()));
    // No conditions: every order passes but the reference and flag rules.
    filter.SetMultiFilter(QString());
    filter.FMultiOperator = QStringLiteral("=");
    EXPECT_TRUE(filter.Matches(o.get()));
    TzubTrade trade;
    trade.status = 3;
    trade.account = QStringLiteral("A1");
    filter.SetMultiFilter(QStringLiteral("RAccount=A1"));
    EXPECT_TRUE(filter.Matches(&trade));
}

TEST(OrderCompareTest, NumbersTextsAndTrades) {
    FakeRecordServices services;
    TOrderCompare compare;
    auto a = makeOrder("1", "A1", "00005", 0, 1);
    auto b = makeOrder("2", "A1", "00005", 0, 1);
    a->qty = 100;
    // A quantity difference of 0.00000005 counts as equal, while the price difference of 0.0000001
    // below still orders the two records.
    b->qty = 100.00000005;
    EXPECT_EQ(compare.CompareOrders(a.get(), b.get(), QStringLiteral("RQty")), 0);
    a->price = 10.5;
    b->price = 10.5000001;
    EXPECT_EQ(compare.CompareOrders(a.get(), b.get(), QStringLiteral("RPrice")), -1);
    // Order numbers compare by value: as text, "99" would sort after "100".
    a->orderNo = QStringLiteral("99");
    b->orderNo = QStringLiteral("100");
    EXPECT_LT(compare.CompareByAttribute(a.get(), b.get(), 7), 0);
    EXPECT_GT(compare.CompareOrders(a.get(), b.get(), QStringLiteral("ROrder_No")) * -1, 0);
    TzubTrade t1, t2;
    t1.side = 0;
    t2.side = 1;
    EXPECT_EQ(compare.CompareTrades(&t1, &t2, QStringLiteral("RSide")), -1);
    // An unknown field reports the trades as equal although their sides differ, so sorting by it
    // gives no order.
    EXPECT_EQ(compare.CompareTrades(&t1, &t2, QStringLiteral("RNoSuch")), 0);
}

}  // namespace
