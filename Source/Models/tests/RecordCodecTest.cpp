/*
 * Checks the codec that turns orders and trades into lines of tag|value| pairs and back. The
 * append functions are tested first, against the slower text functions that define their output,
 * then whole records read from a line, written as an image and read again, and at last the order
 * and trade methods that use the fields. Two rules run through it: a value that would break a line
 * is refused and leaves the line as it was, and the quick paths give the same result as the plain
 * ones.
 */
#include "CommaDecimalLocale.h"
#include "FakeRecordServices.h"
#include "LogCapture.h"
#include "RecordCodec.h"
#include "exchOrder.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubContainers.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <memory>
#include <random>
#include <vector>

namespace {

// The first text of a line is its key and no field; tag and value alternate after it, and a bar
// closes the last value. The same tag numbers serve the three lines, so 3 is a price and 20 an
// exchange in each.
const QString kSubOrderLine = QStringLiteral(
    "SUBORDER_SEHK_1|6|ORD1001|7|EX77|0|00700|4|2000|3|385.4|11|0|5|2|10|C001|13|dealer1|"
    "20|SEHK|33|10:31:02|34|600|40|512|489|1|487|CrossRef=X1,DLR=D7|");
const QString kOrderLine = QStringLiteral(
    "ORDER_1|6|ORD1001|0|00700|4|2000|3|385.4|11|1|5|1|10|C001|13|dealer1|20|SEHK|501|"
    "09:15:00|23|HKD|401|500|188|ok|440|VWAP:AGGR=3|442|1|1304|a,12.5,1000|1116|2|1117|"
    "-300|122|50|");
// Carries tag 457, which the trade reads but does not write, so the line and the image made from
// it differ.
const QString kTradeLine = QStringLiteral(
    "TRADE_1|7|EX77|8|T9|6|ORD1001|0|00700|10|C001|11|0|13|dealer1|4|400|3|385.2|5|3|"
    "43|2|46|11|33|10:31:05|20|SEHK|457|ref=A1,kind=x|");

TEST(RecordCodec, AppendersWriteTagPipeValuePipe) {
    QString m;
    DDSAddInteger(m, 5, -1);
    DDSAddDouble(m, 4, 1234.56789012);
    DDSAddDouble(m, 3, 0);
    DDSAddString(m, 0, QStringLiteral("00700"));
    // Seven decimals are the most that are written: 1234.56789012 becomes 1234.5678901. Zero is a
    // plain "0".
    EXPECT_EQ(m, QStringLiteral("5|-1|4|1234.5678901|3|0|0|00700|"));
    // Whole numbers, their signs and the edges of the range written as integers.
    m.clear();
    // Minus zero must lose its sign, and 0.00000004 is too small for seven decimals and becomes
    // "0". The values around 1e15 must not turn into exponent form.
    for (double v : {2800.0, -400.0, -0.0, 999999999999999.0, 1e15, -1e16, 0.00000004})
        DDSAddDouble(m, 4, v);
    EXPECT_EQ(m, QStringLiteral("4|2800|4|-400|4|0|4|999999999999999|4|1000000000000000|"
                                "4|-10000000000000000|4|0|"));
}

// A price goes out as the "0.#######" mask writes it, whether it takes the short road of its
// shortest digits or the mask's: decimals at and over seven, fifteen digits and more, tiny
// and huge values, and random prices of every size.
TEST(RecordCodec, FractionalNumbersReadAsTheMaskWritesThem) {
    std::vector<double> values = {61.5,      -61.45,   0.05,      0.1 + 0.2, 1.0 / 3,   0.0000001,
                                  0.00000005, 0.00000015, 1e-8,   123.4567891, 9.99999995,
                                  -0.00000004, 99999999.5, 12345678.1234567, 1234567890.12345,
                                  123456789012345.6, 12345678901234.5, 999999999999999.9, 5e-324,
                                  2.2250738585072014e-308, 1e300, -1e15 + 0.5, 385.4, 2.675};
    // A fixed seed, and plain remainders in place of a library distribution, give the same values
    // on each run, so a failure can be repeated.
    std::mt19937_64 random(12);
    for (int i = 0; i < 20000; ++i) {
        // Scales from 0.001 to 100,000,000, so the random prices have anything from no whole
        // digits to many.
        const double scale = std::pow(10.0, int(random() % 12) - 3);
        const double cents = double(random() % 100000000) / std::pow(10.0, int(random() % 9));
        values.push_back((random() % 2 ? -1 : 1) * cents * scale);
        double bits;
        const quint64 raw = random();
        // Takes 64 random bits as a double, which reaches sizes that no price has. Infinities and
        // NaNs among them are dropped, as they have no decimal text to compare.
        std::memcpy(&bits, &raw, sizeof bits);
        if (std::isfinite(bits))
            values.push_back(bits);
    }
    for (double v : values) {
        // Whole numbers go out as integers and are checked against fixed texts in the test above.
        if (v == std::trunc(v))
            continue;
        QString m;
        DDSAddDouble(m, 3, v);
        // Seventeen digits are enough to name a double exactly, so a failing value can be copied
        // from the message.
        ASSERT_EQ(m, QStringLiteral("3|") + rt::FormatFloat(QStringLiteral("0.#######"), v) + u'|')
            << std::setprecision(17) << v;
    }
}

TEST(RecordCodec, NumbersUseAPointWhateverTheLocale) {
    // A workstation with a comma locale must still send "385.4" and read it back, or the
    // server and the order book see a different price.
    kx2test::CommaDecimalLocale german;
    // Not every machine has such a locale installed; the test is then skipped with the reason, and
    // does not pass without having tested anything.
    if (!german.available())
        GTEST_SKIP() << german.reason();
    // Qt keeps a default locale of its own, so that one is switched as well. Writing and reading
    // both take place while it is German.
    QLocale::setDefault(QLocale(QLocale::German));
    QString m;
    DDSAddDouble(m, 3, 385.4);
    const std::unique_ptr<TexchOrder> order = TexchOrder::CreateFromCommand(kSubOrderLine);
    // Put back before the checks, so the German default does not reach the tests that follow.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(m, QStringLiteral("3|385.4|"));
    EXPECT_DOUBLE_EQ(order->price, 385.4);
}

TEST(RecordCodec, StringAppenderRefusesSeparators) {
    QString m;
    // Written as it stands, this text would end its field at the first bar, and a reader would
    // take 40|1 for a further field.
    EXPECT_THROW(DDSAddString(m, 25, QStringLiteral("a|40|1")), EUnsafeRecordValue);
    EXPECT_THROW(DDSAddString(m, 25, QStringLiteral("a\r\nb")), EUnsafeRecordValue);
    // The servers read no control character as text: NUL, SOH, ESC, TAB, DEL and C1 codes.
    for (const char16_t c : {u'\0', u'\x01', u'\x1b', u'\t', u'\x7f', u'\x85', u'\x9f'})
        EXPECT_THROW(DDSAddString(m, 3, QStringLiteral("100") + QChar(c)), EUnsafeRecordValue) << int(c);
    // The refused calls all wrote to the same line, and it is still empty: not even the tag is
    // left behind.
    EXPECT_TRUE(m.isEmpty());
    // The no-break space, U+00A0, comes right after the last refused code, U+009F, and passes like
    // the Chinese text.
    DDSAddString(m, 74, QStringLiteral("P:\u00a0\u8cb7\u5165 ok"));
    EXPECT_EQ(m, QStringLiteral("74|P:\u00a0\u8cb7\u5165 ok|"));
}

// An attribute list goes into the line as its comma text would as a string field: plain items
// as they stand, others quoted or joined as the comma text writes them; a list that cannot
// travel is refused and leaves the line as it was.
TEST(RecordCodec, AttributeListsWriteTheirCommaText) {
    // Covers the cases where the comma text differs from the bare items: blanks, quotes, empty
    // items at either end, one empty item alone and no items.
    const QList<QStringList> lists = {
        {"ORDERREF=0A1B", "pCode=2001", "opflag=I"},
        {"one"},
        {"a b", "c"},
        {"say \"hi\"", "x"},
        {"", "x"},
        {""},
        {"x", ""},
        {"\u8cb7\u5165", "A"},
        {},
    };
    for (const QStringList& items : lists) {
        // Starts from a line with text in it, so the test also sees that the field is added after
        // what is there.
        QString written = QStringLiteral("add|");
        DDSAddCommaText(written, 487, items);
        QString joined = QStringLiteral("add|");
        DDSAddString(joined, 487, rt::joinCommaText(items));
        EXPECT_EQ(written, joined) << items.join(u'/').toStdString();
    }
    // The bad item stands first, last or alone. Where it comes second, the first item may already
    // have been written when the fault is found.
    const QList<QStringList> unsafe = {
        {"a|40|1", "b"}, {"ok", "a\r\nb"}, {"x\x1b"}, {QStringLiteral("y") + QChar(0x85), "z"},
        {"a b", "c|d"}};
    for (const QStringList& items : unsafe) {
        QString m = QStringLiteral("add|0|00005|");
        EXPECT_THROW(DDSAddCommaText(m, 487, items), EUnsafeRecordValue);
        // The line is back at its old length, without the tag or the items before the bad one.
        EXPECT_EQ(m, QStringLiteral("add|0|00005|"));
    }
}

// The test of an item is made eight characters at a time: each character that the join would
// quote or the field refuse, and its neighbours that pass, at every place of a long item (in
// a block of eight and in the rest after it), against the join and the field builder.
TEST(RecordCodec, LongAttributeItemsAreTestedAtEveryPlace) {
    // Pairs on both sides of each limit: 0x1f and 0x20, 0x2b to 0x2d around the comma, 0x7b to
    // 0x7d around the bar, 0x9f and 0xa0. The last ones are wider than a byte and would show a
    // test that looks at the low half alone.
    const QList<char16_t> characters = {0x00, 0x09, 0x1f, 0x20,   0x21,   0x22,  0x23, 0x2b,
                                        0x2c, 0x2d, 0x7b, 0x7c,   0x7d,   0x7e,  0x7f, 0x80,
                                        0x85, 0x9f, 0xa0, 0x3000, 0x8cb7, 0xffff};
    for (char16_t c : characters) {
        // The item has 21 characters, two blocks of eight and five over, so each character is
        // tried at every position of both blocks and of the rest.
        for (qsizetype place = 0; place < 21; ++place) {
            QString item = QStringLiteral("ORDERREF=0A1B2C3D4E5F");
            item[place] = QChar(c);
            const QStringList items = {QStringLiteral("pCode=2001"), item};
            const QString label =
                QStringLiteral("U+%1 at %2").arg(int(c), 4, 16, QChar(u'0')).arg(place);
            QString written = QStringLiteral("add|");
            QString joined = QStringLiteral("add|");
            // Each way is tried on its own and its refusal noted, so that a character refused by
            // one and let through by the other shows as a difference.
            bool writtenRefused = false, joinedRefused = false;
            try {
                DDSAddCommaText(written, 487, items);
            } catch (const EUnsafeRecordValue&) {
                writtenRefused = true;
            }
            try {
                DDSAddString(joined, 487, rt::joinCommaText(items));
            } catch (const EUnsafeRecordValue&) {
                joinedRefused = true;
            }
            EXPECT_EQ(writtenRefused, joinedRefused) << label.toStdString();
            // Holds for refused items as well: both lines are then still "add|".
            EXPECT_EQ(written, joined) << label.toStdString();
            // The rule in one expression: above the blank, and none of the quote, the comma, the
            // bar or the codes 0x7f to 0x9f. So "~" (0x7e) is plain and 0x7f is not.
            const bool plain =
                c > 0x20 && c != 0x22 && c != 0x2c && c != 0x7c && !(c >= 0x7f && c <= 0x9f);
            EXPECT_EQ(IsPlainCommaItem(item), plain) << label.toStdString();
        }
    }
}

// Each field grows the line once and is written in place: long values, a line grown past its
// room many times, a line shared with a copy (which keeps its text) and the line's own text
// as a value.
TEST(RecordCodec, FieldsWrittenInPlaceGrowTheLineAsAppendsWould) {
    QString m = QStringLiteral("add|");
    QString expected = m;
    // Qt lets both strings share one buffer until one of them is changed. Writing into that buffer
    // without parting them first would alter this copy, which the check at the end would show.
    const QString copy = m;
    for (int i = 0; i < 200; ++i) {
        // From no characters to 199, so the line has to grow time after time, and an empty value
        // is among the fields.
        const QString value = QString(i, u'x');
        DDSAddString(m, i, value);
        // From the third round on, the product no longer fits in 32 bits.
        DDSAddInteger(m, -i, qint64(i) * -1000000007);
        // A quarter is exact in binary and short in decimal, so QString::number writes the same
        // digits and can serve as the expected text.
        DDSAddDouble(m, 3, i + 0.25);
        expected += QString::number(i) + u'|' + value + u'|' + QString::number(-i) + u'|' +
                    QString::number(qint64(i) * -1000000007) + u'|' + QStringLiteral("3|") +
                    QString::number(i + 0.25) + u'|';
    }
    EXPECT_EQ(m, expected);
    EXPECT_EQ(copy, QStringLiteral("add|"));
    QString self = QStringLiteral("add");
    // The value is the line itself. It has to be read before the line's buffer is moved or written
    // over; the result is the old text, the tag, and the old text again.
    DDSAddString(self, 7, self);
    EXPECT_EQ(self, QStringLiteral("add7|add|"));
}

TEST(RecordCodec, TypedTextThatWouldBreakALineIsRefusedAndImagesDoNotThrow) {
    // An empty answer means that the text can be sent; otherwise the answer is the message to
    // show.
    EXPECT_EQ(RecordTextError(QStringLiteral("call back at 5")), "");
    for (const QString& bad :
         {QStringLiteral("line\nbreak"), QStringLiteral("cr\r"), QStringLiteral("a|40|1"), QStringLiteral("esc\x1b")}) {
        EXPECT_EQ(RecordTextError(bad),
                  "The text may not contain a vertical bar, a line break or another control character.");
    }

    // A remark from the order database with a line break: the image is refused and logged,
    // and nothing is thrown at whoever writes it.
    kx2test::LogCapture log;
    std::unique_ptr<TexchOrder> order = TexchOrder::CreateFromCommand(kSubOrderLine);
    order->message = QStringLiteral("first\r\nsecond");
    QString image = QStringLiteral("stale");
    // A refused image comes back empty and not as it was, so a caller that overlooks the false
    // does not send the "stale" text of something else.
    EXPECT_FALSE(order->TryImageMessage(image));
    EXPECT_TRUE(image.isEmpty());
    // The log names the record by its order number, and for the trade below by its trade number,
    // so the remark can be found.
    EXPECT_TRUE(log.contains("Image of record ORD1001 not written", zubLogError));
    order->message = QStringLiteral("fine");
    // The refusal left the order itself as it was: with a clean remark the same object writes its
    // image.
    EXPECT_TRUE(order->TryImageMessage(image));
    EXPECT_TRUE(image.contains(QStringLiteral("|25|fine|")));

    std::unique_ptr<TzubTrade> trade = TzubTrade::CreateFromCommand(kTradeLine);
    trade->remark = QStringLiteral("a|b");
    EXPECT_FALSE(trade->TryImageMessage(image));
    EXPECT_TRUE(log.contains("Image of record T9 not written", zubLogError));
}

TEST(RecordCodec, SubOrderLineRoundTrips) {
    // Stands in for the services the records ask while they are read, and counts those requests.
    FakeRecordServices services;
    auto first = TexchOrder::CreateFromCommand(kSubOrderLine);
    EXPECT_EQ(first->zubOrderNo, "ORD1001");
    // The exchange order answers with the exchange's number from tag 7; the order in the next test
    // answers with the one from tag 6.
    EXPECT_EQ(first->ROrder_No(), "EX77");
    EXPECT_DOUBLE_EQ(first->price, 385.4);
    EXPECT_EQ(first->status, 2);
    EXPECT_EQ(first->ExtraAttr("DLR"), "D7");
    EXPECT_EQ(services.staticRequests, 1);  // tag 0 asks for the static image

    const QString image = first->DDSImageMessage();
    EXPECT_TRUE(image.endsWith(QStringLiteral("502|TRADE|")));
    // An image holds the fields without a key, so a first text is put before it to make it a line
    // again.
    auto second = TexchOrder::CreateFromCommand("SUBORDER_SEHK|" + image);
    // Image is compared with image and not with the line: the writer has its own order of tags and
    // adds some, such as the closing 502, so the first line need not come back as it was.
    EXPECT_EQ(second->DDSImageMessage(), image);
    EXPECT_EQ(second->account, "C001");
    EXPECT_EQ(second->fillQty, 600);
    EXPECT_EQ(second->instruction, 512);
    EXPECT_EQ(second->extraAttrs, first->extraAttrs);
}

TEST(RecordCodec, OrderLineRoundTripsWithItsOwnTagsAfterTheExchangePart) {
    FakeRecordServices services;
    auto order = TzubOrder::CreateFromCommand(kOrderLine);
    EXPECT_EQ(order->ROrder_No(), "ORD1001");
    EXPECT_EQ(order->currency, "HKD");
    // Tag 1304 holds several values in one field, and they are split at the commas.
    EXPECT_EQ(order->gtcOriginal, QStringList({"a", "12.5", "1000"}));
    EXPECT_EQ(order->reqStatus, 2);
    EXPECT_DOUBLE_EQ(order->amount, -300);

    const QString image = order->DDSImageMessage();
    const int trade = image.indexOf(QStringLiteral("502|TRADE|"));
    // Must stop the test when the mark is missing: indexOf would give -1, and the comparison below
    // would then hold for no good reason.
    ASSERT_GT(trade, 0);
    EXPECT_LT(trade, image.indexOf(QStringLiteral("401|500|")));
    // The currency is written twice in an order's image, so the reader meets the tag a second time
    // with the same value.
    EXPECT_EQ(image.count(QStringLiteral("23|HKD|")), 2);
    auto again = TzubOrder::CreateFromCommand("add|" + image);
    EXPECT_EQ(again->DDSImageMessage(), image);
    EXPECT_EQ(again->algoCommand(), "VWAP:AGGR=3");
    EXPECT_EQ(again->statusFlags, 1);
}

TEST(RecordCodec, TradeLineRoundTrips) {
    FakeRecordServices services;
    auto trade = TzubTrade::CreateFromCommand(kTradeLine);
    EXPECT_EQ(trade->ROrder_No(), "T9");  // the trade number, not the order number
    EXPECT_EQ(trade->orderNo, "ORD1001");
    // Tag 457 holds name=value items, and a value is looked up by its name.
    EXPECT_EQ(trade->GetSystemRefBy("ref"), "A1");
    const QString image = trade->DDSImageMessage();
    auto again = TzubTrade::CreateFromCommand("x|" + image);
    EXPECT_EQ(again->DDSImageMessage(), image);
    EXPECT_EQ(again->fillPrice, 385.2);
    EXPECT_TRUE(again->attrText().isEmpty());  // 457 is read, never written
}

// One line to read, with the status and side expected from it and the fault that has to be logged.
struct LineCase {
    const char* line;
    int status;
    // -1 is the side a record starts with; it stays so in the lines that give no tag 11.
    int side;
    const char* logged;  // fragment of the one log line, or nullptr for none
};

class RecordLineCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(RecordLineCases, ReadsAndLogs) {
    FakeRecordServices services;
    kx2test::LogCapture log;
    const LineCase& c = GetParam();
    auto record = TexchOrder::CreateFromCommand(QString::fromLatin1(c.line));
    EXPECT_EQ(record->status, c.status);
    EXPECT_EQ(record->side, c.side);
    // Looks at this one kind of message, so other log lines do not disturb the count.
    const QStringList invalid = log.texts().filter(QStringLiteral("Invalid value"));
    if (c.logged) {
        // Exactly one: a faulty field is reported once, and the reading goes on behind it, as in
        // "k|ab|3|5|2|", which still gets its status of 2.
        ASSERT_EQ(invalid.size(), 1);
        EXPECT_EQ(invalid.first(), QString::fromLatin1(c.logged));
    } else {
        EXPECT_TRUE(invalid.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RecordLineCases,
    ::testing::Values(LineCase{"anything|5|2|11|1|", 2, 1, nullptr},
                      LineCase{"k|5||", 0, -1, "Invalid value[] in attribute [5]"},
                      LineCase{"k|ab|3|5|2|", 2, -1, "Invalid value[3] in attribute [ab]"},
                      LineCase{"k|9999|x|5|1|", 1, -1, nullptr},
                      LineCase{"k|11|1|5|", 0, 1,
                               "Invalid value[] in attribute [5]"},  // last tag, no value
                      LineCase{"k|11|1|5", 0, 1, nullptr},           // dropped
                      LineCase{"k|5|3|11|0", 3, 0, nullptr},         // no closing "|"
                      LineCase{"k|", 0, -1, nullptr}));

// A line's numbers are read straight from its bytes; every form must give what the text
// conversion gives for the same text (records built from database rows take that road),
// and log the same faults.
TEST(RecordCodec, NumbersReadFromALineMatchTheTextConversion) {
    // Whole numbers at the limits of 32 bits, numbers with more digits than a double holds, signs,
    // hexadecimal forms, blanks, and texts that are no number at all.
    const char* forms[] = {"0",          "7",          "-0",          "007",
                           "1.50",       "-385.4",     ".5",          "5.",
                           "0.1",        "123456789",  "1234567890",  "-2147483648",
                           "2147483647", "2147483648", "999999999999999", "9999999999999999",
                           "0.000000000000001", "1e3",  "+3",          " 7",
                           "7 ",         "0x10",       "$1F",         "-",
                           ".",          "1.2.3",      "--1",         "abc",
                           "",           "1,5",        "12345678901234567890"};
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        const QString text = QString::fromLatin1(form);
        kx2test::LogCapture log;
        // The same text goes in as a price (tag 3) and as a status (tag 5), so each form is read
        // once as a decimal and once as an integer.
        auto fromLine = TexchOrder::CreateFromCommand(QByteArray("k|3|") + form + "|5|" + form +
                                                      "|");
        const int lineLogs = int(log.texts().filter(QStringLiteral("Invalid value")).size());
        TexchOrder fromTexts;
        fromTexts.updateField(QStringLiteral("3"), text);
        fromTexts.updateField(QStringLiteral("5"), text);
        // Both ways write to one log, so the faults of the first are taken off the total.
        const int textLogs =
            int(log.texts().filter(QStringLiteral("Invalid value")).size()) - lineLogs;
        bool ok = true;
        // The direct conversion is the third witness: the two records could agree with each other
        // and still both be wrong.
        const double number = RecordNumber(text, ok);
        const int integer = RecordInt(text, ok);
        // Bit for bit: a sign of zero or a last place would show in a price.
        EXPECT_EQ(std::memcmp(&fromLine->price, &number, sizeof number), 0) << fromLine->price;
        EXPECT_EQ(std::memcmp(&fromTexts.price, &number, sizeof number), 0);
        EXPECT_EQ(fromLine->status, integer);
        EXPECT_EQ(fromTexts.status, integer);
        EXPECT_EQ(lineLogs, textLogs);
    }
}

// Short texts are shared from a table whose slots change hands; values that repeat, values
// that do not, and values coming back after others took their slot all read as they stand.
TEST(RecordCodec, SharedTextsFollowEveryLine) {
    // The records stay alive together and are checked after the last one is built, when the
    // table's slots have been reused many times.
    std::vector<std::unique_ptr<TzubTrade>> trades;
    // Two names times eleven letters give 22 exchanges that keep coming back, next to 5000 trade
    // numbers that do not repeat: 7919 has no factor in common with 5000, so i * 7919 % 5000 takes
    // each value once.
    const auto exchangeOf = [](int i) { return QByteArray(i % 3 ? "SEHK" : "HKFE") + char('A' + i % 11); };
    for (int i = 0; i < 5000; ++i) {
        trades.push_back(TzubTrade::CreateFromCommand(
            QByteArray("TRADE|8|") + QByteArray::number(i * 7919 % 5000) + "|20|" + exchangeOf(i) +
            "|13|" + (i % 2 ? "u1" : "u2") + "|"));
    }
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(trades[i]->tradeNo, QString::number(i * 7919 % 5000));
        ASSERT_EQ(trades[i]->exchange, QString::fromLatin1(exchangeOf(i)));
        ASSERT_EQ(trades[i]->user, i % 2 ? "u1" : "u2");
    }
    // Trades 1 and 3 were both read with user "u1". Changing one must part its text from the
    // shared one and leave trade 3 as it was, and also the table, from which the new record below
    // takes its user.
    trades[1]->user[0] = QLatin1Char('X');
    EXPECT_EQ(trades[3]->user, "u1");
    EXPECT_EQ(TzubTrade::CreateFromCommand(QByteArray("T|13|u1|"))->user, "u1");
}

TEST(RecordCodec, ListSplitsTrimsAndUnquotesEachItem) {
    struct Case {
        const char* text;
        QStringList items;
    };
    // Empty pieces are kept, so the number of items is the number of commas plus one, and an empty
    // text gives one empty item. Blanks and tabs around an item go first, then the quotes at its
    // ends: y"" becomes y.
    const Case cases[] = {{"", {""}},
                          {",", {"", ""}},
                          {"a,,b", {"a", "", "b"}},
                          {" a , b\t,c ", {"a", "b", "c"}},
                          {"\"x\" , y\"\",  \"", {"x", "y", ""}},
                          {"DLR=D7,BRK=B1", {"DLR=D7", "BRK=B1"}}};
    for (const Case& c : cases) {
        // The list begins with an item of its own to show that the split appends and does not
        // clear it.
        QStringList list{"kept"};
        SplitStrToStrList(QString::fromLatin1(c.text), &list, QString());
        EXPECT_EQ(list, QStringList{"kept"} + c.items) << c.text;
    }
    QStringList list;
    SplitStrToStrList(QStringLiteral("a; b"), &list, QStringLiteral(";"));
    EXPECT_EQ(list, QStringList({"a", "b"}));
}

TEST(RecordCodec, TradeReaderWordsItsLogLineByAttributeId) {
    kx2test::LogCapture log;
    auto trade = TzubTrade::CreateFromCommand(QStringLiteral("k|zz|1|"));
    // The order's reader writes "in attribute [..]" for the same fault and the trade's "in
    // attribute id [..]"; a search of the logs has to know both.
    EXPECT_TRUE(log.contains(QStringLiteral("Invalid value[1] in attribute id [zz]")));
}

TEST(RecordCodec, ExtraAttributesAccumulateAndFirstNameWins) {
    auto record =
        TexchOrder::CreateFromCommand(QStringLiteral("k|487|DLR=A, \"BRK\"=B|487|DLR=Z|"));
    // A second 487 adds to the list instead of replacing it, and the quotes around a name are
    // removed. DLR is then there twice, and the lookup gives the first, A.
    EXPECT_EQ(record->extraAttrs, QStringList({"DLR=A", "BRK=B", "DLR=Z"}));
    EXPECT_EQ(record->ExtraAttr("DLR"), "A");
}

TEST(RecordCodec, SideAndOptionalTagsInImages) {
    TexchOrder exch;
    TzubTrade trade;
    // An order without a side leaves tag 11 out, while a trade writes it with -1.
    EXPECT_FALSE(exch.DDSImageMessage().contains(QStringLiteral("11|")));
    EXPECT_TRUE(trade.DDSImageMessage().contains(QStringLiteral("|11|-1|")));
    exch.status = 4;
    exch.tag48 = 9;
    EXPECT_TRUE(exch.DDSImageMessage().contains(QStringLiteral("|48|9|")));
}

TEST(RecordCodec, CodeTables) {
    // A text the table does not know gives 0 and a code it does not know gives "Unknown" or "U",
    // so none of these calls needs a check beforehand.
    EXPECT_EQ(StatusFromRawText("Rejected"), -1);
    EXPECT_EQ(StatusFromRawText("Completed"), 3);
    EXPECT_EQ(StatusFromRawText("Fill"), 0);
    EXPECT_EQ(StatusRawText(6), "Unknown");
    EXPECT_EQ(TradeTypeText(0), "");
    EXPECT_EQ(TradeTypeText(9), "U");
    EXPECT_EQ(PrincipalText(0), "U");
    EXPECT_EQ(HedgeText(0), "");
    EXPECT_EQ(ShortSellText(2), "M.S.S");
}

TEST(ExchOrder, StatusTextsDifferFromTrades) {
    FakeRecordServices services;
    TexchOrder exch;
    TzubTrade trade;
    // The same number in both: 2 is partly filled for an exchange order and has no meaning for a
    // trade.
    exch.status = trade.status = 2;
    EXPECT_EQ(exch.statusMessage(), "Part");
    EXPECT_EQ(trade.statusMessage(), "Unkn");
    exch.status = 3;
    EXPECT_EQ(exch.statusMessage(), "Comp");
    // The wording for status 3 is asked for under "Fill"; "Comp" above is what is shown while the
    // services have no text for it.
    services.statusTexts["Fill"] = QStringLiteral("Filled");
    EXPECT_EQ(exch.statusMessage(), "Filled");
}

// An exchange order with trades: some count, some do not.
class ExchOrderFills : public ::testing::Test {
protected:
    // The order is handed a bare pointer, so the vector keeps the trade alive for the test. What
    // comes back is the trade the order has listed, which a test can watch for later changes.
    TzubTrade* trade(const QString& no, const QString& symbol, int side, int status, double q) {
        auto t = std::make_unique<TzubTrade>();
        t->tradeNo = no;
        t->symbol = symbol;
        t->side = side;
        t->status = status;
        t->fillQty = q;
        trades.push_back(std::move(t));
        return exch.addTrade(trades.back().get());
    }
    FakeRecordServices services;
    TexchOrder exch;
    std::vector<std::unique_ptr<TzubTrade>> trades;
};

TEST_F(ExchOrderFills, OnlyCompletedSameSideTradesOfTheFirstSymbolCount) {
    exch.symbol = "A";
    exch.side = 0;
    exch.qty = 1000;
    exch.status = 2;
    trade("1", "A", 0, 3, 300);
    trade("2", "A", 0, 3, 200);
    trade("3", "A", 1, 3, 50);  // other side
    trade("4", "A", 0, 1, 70);  // not completed
    trade("5", "B", 0, 3, 90);  // second symbol
    // 300 + 200. Each of the other three trades fails just one of the conditions, so dropping a
    // condition would change the sum.
    EXPECT_EQ(exch.CalculateFillQty(), 500);
    EXPECT_EQ(exch.CalculateQueuQty(), 500);
    exch.status = 3;
    // A completed order has nothing queued, although 500 of its 1000 are unfilled by the trades.
    EXPECT_EQ(exch.CalculateQueuQty(), 0);
}

TEST_F(ExchOrderFills, SpreadLegsFillByTheirRatio) {
    // Tag 543 of the spread's item holds the ratio of its legs, A to B.
    services.item("A/B").setValue(543, QStringLiteral("1:2"));
    exch.symbol = "A/B";
    exch.side = 0;
    trade("1", "B", 0, 3, 400);
    // Two of B belong to one spread, so 400 of B fill 200 spreads.
    EXPECT_EQ(exch.CalculateFillQty(), 200);
    // A fresh order, because the first already has a trade in B and counts the trades of its first
    // symbol. On leg A the ratio is 1, so 400 stay 400.
    TexchOrder legA;
    legA.symbol = "A/B";
    legA.side = 0;
    TzubTrade onA;
    onA.tradeNo = "9";
    onA.symbol = "A";
    onA.side = 0;
    onA.status = 3;
    onA.fillQty = 400;
    legA.addTrade(&onA);
    EXPECT_EQ(legA.CalculateFillQty(), 400);
}

TEST_F(ExchOrderFills, ARepeatedTradeNumberUpdatesTheListedTrade) {
    TzubTrade* listed = trade("1", "A", 0, 1, 100);
    // A separate object with the same number, as a later report of the trade would be. Its
    // quantity and status are copied into the listed trade, so pointers to that one stay good and
    // see the change.
    TzubTrade again;
    again.tradeNo = "1";
    again.status = 3;
    again.fillQty = 150;
    exch.addTrade(&again);
    EXPECT_EQ(exch.tradeList()->Count(), 1);
    EXPECT_EQ(listed->fillQty, 150);
    EXPECT_EQ(listed->status, 3);
}

TEST(ExchOrder, OptionInfoAndNamesArrivingLater) {
    FakeRecordServices services;
    TexchOrder exch;
    exch.instruction = 0x200;
    // The same instruction reads "AO" without a price and "ALO" with one.
    EXPECT_EQ(exch.GetOrderOptionInfo(), "AO;");
    exch.price = 12.5;
    EXPECT_EQ(exch.GetOrderOptionInfo(), "ALO;");
    exch.instruction = 0x800 | 0x800000 | 0x100;
    exch.price1 = 1.5;
    exch.origin = 12;
    // The parts are joined, each closed by a semicolon, and the stop price is written with three
    // decimals.
    EXPECT_EQ(exch.GetOrderOptionInfo(), "STU@1.500;House;FOK;");

    exch.symbol = "00005";
    // The item exists but has state 0, so its name is not known yet.
    TAttrObject& item = services.item("00005", 0);
    int fired = 0;
    TNotifyHandle handle = exch.Listen([&](TObjectRef, TObjectRef) { ++fired; }, &fired);
    EXPECT_EQ(exch.getengname(), "");
    // Asking for the name gave an empty text and left a listener on the symbol, which is how the
    // order learns of the name later.
    ASSERT_EQ(services.dataListeners.count("00005"), 1u);
    item.setValue(21, QStringLiteral("HSBC HOLDINGS"));
    // Value and state are set before the listener is called, since the order reads the item from
    // within that call.
    services.items["00005"].state = 1;
    services.dataListeners["00005"]();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(exch.RSymbolEng(), "HSBC HOLDINGS");
    // The listener is gone once the name has come, so further updates of the item do not announce
    // the order again.
    EXPECT_EQ(services.dataListeners.count("00005"), 0u);
}

TEST(Trade, TextsAndBooking) {
    FakeRecordServices services;
    TzubTrade trade;
    // A new trade has side -1, neither a buy nor a sell.
    EXPECT_EQ(trade.GetBuySellText(), "UNKNOWN");
    trade.side = 1;
    trade.fillQty = 10;
    EXPECT_EQ(trade.getSellQty(), 10);
    // The filled quantity stands on one side and the other gives 0, so the two columns can be
    // summed without looking at the side.
    EXPECT_EQ(trade.getBuyQty(), 0);
    trade.principal = 13;
    trade.shortSell = 1;
    EXPECT_EQ(trade.RPrincipal(), "RT");
    EXPECT_EQ(trade.RShortsell(), "S.S.");
    TzubSEHKManuTrade manual;
    manual.exchNo = "EX1";
    // An exchange number alone does not make a manual trade booked.
    EXPECT_FALSE(manual.RBooked());
}

// Decoded texts are shared between records to save allocations; many distinct short values
// (far more than the sharing keeps) and an edit of one record must not leak into another.
TEST(RecordCodec, SharedFieldTextsStayPerRecord) {
    // Trade number and quantity differ for each record while the account repeats every seven and
    // the exchange is the same in all, so lasting and passing texts compete for the shared places.
    std::vector<std::unique_ptr<TzubTrade>> trades;
    for (int i = 0; i < 3000; ++i) {
        trades.push_back(TzubTrade::CreateFromCommand(
            QByteArray("TRADE|8|T") + QByteArray::number(i) + "|10|C" + QByteArray::number(i % 7) +
            "|4|" + QByteArray::number(i) + "|20|SEHK|25||06|X|"));
    }
    for (int i = 0; i < 3000; ++i) {
        const TzubTrade& t = *trades[i];
        ASSERT_EQ(t.tradeNo, QStringLiteral("T%1").arg(i));
        ASSERT_EQ(t.account, QStringLiteral("C%1").arg(i % 7));
        ASSERT_EQ(t.fillQty, i);
        ASSERT_EQ(t.exchange, "SEHK");
        // The empty tag 25 must give an empty remark and not a text left from another record.
        ASSERT_TRUE(t.remark.isEmpty());
        ASSERT_EQ(t.orderNo, "X") << "a tag with a leading zero still reads";
    }
    // Appending changes the text in place, which has to give this record a copy of its own;
    // neither the next trade nor a record read afterwards may show the "-X".
    trades[0]->exchange.append(QStringLiteral("-X"));
    EXPECT_EQ(trades[1]->exchange, "SEHK");
    EXPECT_EQ(TzubTrade::CreateFromCommand(QByteArray("TRADE|20|SEHK|"))->exchange, "SEHK");
}

}  // namespace
