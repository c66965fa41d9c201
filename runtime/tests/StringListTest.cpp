/*
 * Checks a string list class and the free functions that split and join comma or delimiter
 * separated text. Table-driven cases pair an input with the exact item list or text expected, and
 * the quoting rules are also checked by writing a list out and reading it back. The list tests run
 * as scripts on one object, so each expectation depends on the items, sort state, duplicate policy
 * and case setting left by the calls above it. Nothing is shared between tests.
 */
#include "rtStringList.h"
#include "rtCommaText.h"

#include <gtest/gtest.h>

using namespace rt;

namespace {

// Decodes UTF-8 literals into a list, keeping their order. An empty braced list gives no items,
// while {""} gives one empty item, a difference many cases below depend on.
QStringList items(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* s : list)
        out << QString::fromUtf8(s);
    return out;
}

}  // namespace

// Blanks and control characters such as tab and newline separate items just as commas do, and
// blanks around a comma add nothing. A comma as the very last character yields a final empty item
// ("a," gives two), but with a blank after it ("a, ") it does not. A closing quote ends its item,
// so "ab"cd becomes ab and cd, and an unclosed quote runs to the end of the text.
TEST(CommaTextTest, Reading) {
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"a,b,c", items({"a", "b", "c"})},
        {"a b", items({"a", "b"})},
        {"  a ,  b  ", items({"a", "b"})},
        {"\"a b\",c", items({"a b", "c"})},
        {"\"say \"\"hi\"\"\",x", items({"say \"hi\"", "x"})},
        {"\"\",a", items({"", "a"})},
        {"\"\"", items({""})},
        {"a,,b", items({"a", "", "b"})},
        {"a,", items({"a", ""})},
        {"a, ", items({"a"})},
        {"", items({})},
        {"\"ab\"cd,e", items({"ab", "cd", "e"})},
        {"\"open, quote", items({"open, quote"})},
        {"a\tb\nc", items({"a", "b", "c"})},
        {"Qty=1,Price=2.5", items({"Qty=1", "Price=2.5"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitCommaText(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// A list holding one empty item must be written as a pair of quotes, because empty text reads back
// as no items at all. Between other items an empty one needs no quotes: a,,b is enough.
TEST(CommaTextTest, WritingQuotesWhatReadingWouldSplit) {
    const struct {
        QStringList list;
        const char* expected;
    } cases[] = {
        {items({"a", "b"}), "a,b"},
        {items({"a b", "c"}), "\"a b\",c"},
        {items({"x,y"}), "\"x,y\""},
        {items({"say \"hi\""}), "\"say \"\"hi\"\"\""},
        {items({"tab\there"}), "\"tab\there\""},
        {items({"a", "", "b"}), "a,,b"},
        {items({""}), "\"\""},
        {items({}), ""},
        {items({"Name=HSI Fut", "Lot=50"}), "\"Name=HSI Fut\",Lot=50"},
    };
    for (const auto& c : cases) {
        const QString text = joinCommaText(c.list);
        EXPECT_EQ(text, QString::fromUtf8(c.expected));
        // The round trip catches a quoting change that would alter the items, even if the expected
        // text were changed to match it.
        EXPECT_EQ(splitCommaText(text), c.list) << c.expected;
    }
    TStringList list;
    list.Add("one two");
    list.Add("3");
    EXPECT_EQ(list.CommaText(), "\"one two\",3");
}

TEST(DelimitedTextTest, DelimiterQuoteAndStrictness) {
    TStringList list;
    list.Delimiter = '|';
    // Without strict mode a space still separates, even though the delimiter is now a bar.
    list.SetDelimitedText("a b|c");
    EXPECT_EQ(list.toStringList(), items({"a", "b", "c"}));

    list.StrictDelimiter = true;
    // Strict mode splits on the delimiter alone and keeps blanks. Three bars give four fields, the
    // last two empty.
    list.SetDelimitedText(" a b | c||");
    EXPECT_EQ(list.toStringList(), items({" a b ", " c", "", ""}));
    EXPECT_EQ(list.DelimitedText(), " a b | c||");

    list.QuoteChar = '\'';
    // Quotes still protect a delimiter in strict mode, and on writing only the item that contains
    // the bar is quoted.
    list.SetDelimitedText("'x|y'|z");
    EXPECT_EQ(list.toStringList(), items({"x|y", "z"}));
    EXPECT_EQ(list.DelimitedText(), "'x|y'|z");

    // The free function keeps inner spaces, as strict mode does, and turns empty text into no
    // items.
    EXPECT_EQ(splitDelimited("1|HSI Fut||2", '|'), items({"1", "HSI Fut", "", "2"}));
    EXPECT_EQ(splitDelimited("", '|'), items({}));
    // CommaText keeps its own rules whatever the list's delimiter settings.
    list.SetCommaText("p q,r");
    EXPECT_EQ(list.toStringList(), items({"p", "q", "r"}));
}

TEST(StringListTest, NameValueLines) {
    // The name ends at the first equals sign, so Note has the value a=b. A line without one has
    // neither name nor value, which is why looking up the empty name finds "=x" and not "plain".
    TStringList list(items({"Host=10.0.0.1", "Port=8080", "Note=a=b", "plain", "=x"}));
    EXPECT_EQ(list.Values("port"), "8080");
    EXPECT_EQ(list.Values("Note"), "a=b");
    EXPECT_EQ(list.Values("missing"), "");
    EXPECT_EQ(list.Values("plain"), "");
    EXPECT_EQ(list.Values(""), "x");
    EXPECT_EQ(list.Names(2), "Note");
    EXPECT_EQ(list.Names(3), "");
    EXPECT_EQ(list.ValueFromIndex(2), "a=b");
    EXPECT_EQ(list.ValueFromIndex(3), "");
    EXPECT_EQ(list.IndexOfName("HOST"), 0);

    list.SetValue("PORT", "9090");  // replaces in place, under the name given
    EXPECT_EQ(list.Strings(1), "PORT=9090");
    list.SetValue("User", "amy");
    EXPECT_EQ(list.Strings(list.Count() - 1), "User=amy");
    // Setting an empty value removes the line, and for an unknown name adds nothing. The count is
    // therefore 5 lines, plus User, minus Host, which is 5 again.
    list.SetValue("host", "");
    EXPECT_EQ(list.IndexOfName("Host"), -1);
    list.SetValue("absent", "");
    EXPECT_EQ(list.Count(), 5);

    list.SetCaseSensitive(true);
    EXPECT_EQ(list.Values("port"), "");
    EXPECT_EQ(list.Values("PORT"), "9090");
}

TEST(StringListTest, SortedListsAndDuplicates) {
    TStringList list;
    list.SetSorted(true);
    for (const char* s : {"pear", "Apple", "fig", "apple"})
        list.Add(s);
    // dupIgnore: "apple" matched "Apple" without regard to case and was dropped.
    EXPECT_EQ(list.toStringList(), items({"Apple", "fig", "pear"}));
    // Adding an ignored duplicate returns the index of the item already there, here Apple at 0.
    EXPECT_EQ(list.Add("APPLE"), 0);
    EXPECT_EQ(list.IndexOf("FIG"), 1);
    EXPECT_EQ(list.IndexOf("kiwi"), -1);

    list.SetDuplicates(dupError);
    try {
        list.Add("Pear");
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.message(), "String list does not allow duplicates");
    }

    list.SetDuplicates(dupAccept);
    list.Add("fig");
    EXPECT_EQ(list.toStringList(), items({"Apple", "fig", "fig", "pear"}));

    // A sorted list refuses writes at a chosen position, since they could break its order.
    EXPECT_THROW(list.Insert(0, "zz"), EStringListError);
    EXPECT_THROW(list.SetStrings(0, "zz"), EStringListError);

    // Case-sensitive order puts upper case first and lets "apple" in.
    list.SetCaseSensitive(true);
    // Changing the policy does not remove duplicates already stored, so both figs stay.
    list.SetDuplicates(dupIgnore);
    list.Add("apple");
    EXPECT_EQ(list.toStringList(), items({"Apple", "apple", "fig", "fig", "pear"}));
}

TEST(StringListTest, SetValueOnASortedListKeepsTheOrder) {
    TStringList list;
    list.SetSorted(true);
    list.SetValue("b", "2");
    list.SetValue("a", "1");
    // Replaces b=2 at its sorted place, leaving a=1 in front.
    list.SetValue("b", "3");
    EXPECT_EQ(list.toStringList(), items({"a=1", "b=3"}));
}

TEST(StringListTest, UnsortedBasicsAndIndexErrors) {
    TStringList list;
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.Add("a"), 1);
    EXPECT_EQ(list.Add("b"), 2);  // duplicates only matter when sorted
    list.Insert(0, "z");
    // The list is now z, b, a, b, and the search ignores case and returns the first match.
    EXPECT_EQ(list.IndexOf("B"), 1);
    list.Delete(1);
    EXPECT_EQ(list.toStringList(), items({"z", "a", "b"}));
    try {
        // With three items the valid indexes are 0 to 2, and the message carries the rejected
        // index.
        list.Strings(3);
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.message(), "List index out of bounds (3)");
    }
    EXPECT_THROW(list.Delete(-1), EStringListError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// CR, LF and CRLF each end one line, but LF followed by CR counts as two breaks and leaves an
// empty line between. A break at the end of the text closes the last line without starting
// another.
TEST(StringListTest, TextLines) {
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"a\r\nb\nc\rd", items({"a", "b", "c", "d"})},
        {"a\nb\n", items({"a", "b"})},
        {"a\n\nb", items({"a", "", "b"})},
        {"\n", items({""})},
        {"", items({})},
        {"a\n\rb", items({"a", "", "b"})},
    };
    // One list serves all cases, so SetText must replace the old lines, not append to them.
    TStringList list;
    for (const auto& c : cases) {
        list.SetText(QString::fromUtf8(c.text));
        EXPECT_EQ(list.toStringList(), c.expected) << c.text;
    }
    list.SetText("x\r\ny");
    // Writing ends every line with a single LF, the last included, whatever breaks were read.
    EXPECT_EQ(list.Text(), "x\ny\n");
}

TEST(CommaTextTest, NulCharactersSeparateAndNeverStallTheSplit) {
    // U+0000 arrives in INI values and server text; the split once looped on it for ever.
    const QChar nul(u'\0');
    // The NUL counts as a blank before the comma, so no empty item appears between the two names.
    const QString ini = QStringLiteral("SEHK") + nul + QStringLiteral(",HKFE");
    EXPECT_EQ(splitCommaText(ini), items({"SEHK", "HKFE"}));
    EXPECT_EQ(splitCommaText(QString(nul)), items({}));
    EXPECT_EQ(splitCommaText(QStringLiteral("a") + nul + QStringLiteral("b")), items({"a", "b"}));
    // Splitting on a delimiter alone keeps the NUL as part of the item.
    EXPECT_EQ(splitDelimited(QStringLiteral("a") + nul + QStringLiteral(",b"), QLatin1Char(',')),
              QStringList({QStringLiteral("a") + nul, QStringLiteral("b")}));
    TStringList list;
    list.Delimiter = QLatin1Char(';');
    list.SetDelimitedText(QStringLiteral("x") + nul + QStringLiteral(";y"));
    EXPECT_EQ(list.toStringList(), items({"x", "y"}));
    // Written back, an item holding one is quoted, so it reads back as one item.
    EXPECT_EQ(splitCommaText(joinCommaText({QStringLiteral("p") + nul + QStringLiteral("q")})),
              QStringList({QStringLiteral("p") + nul + QStringLiteral("q")}));
}

// The copy of a list that passes through the comma text reads back as the text does, whether
// its items go through the text (quoted, empty, blank) or are handed on as they are.
TEST(CommaTextTest, ACopyThroughTheCommaTextIsWhatTheTextReadsBack) {
    const QChar nul(u'\0');
    const QStringList lists[] = {
        {},
        items({"ORDERREF=7", "DLR=D7", "FL=1"}),
        items({""}),
        items({"a", "", "b"}),
        items({"a", ""}),
        items({"two words", "x"}),
        items({" lead", "trail "}),
        items({"a,b", "c"}),
        items({"say \"hi\"", "\""}),
        {QStringLiteral("p") + nul + QStringLiteral("q")},
        items({"\u4e2d\u6587=1", "tab\there"}),
    };
    // The copy is compared with what the joined text reads back as, not with the input list, so
    // the text rules decide the result.
    for (const QStringList& list : lists)
        EXPECT_EQ(copyThroughCommaText(list), splitCommaText(joinCommaText(list))) << joinCommaText(list).toStdString();
}
