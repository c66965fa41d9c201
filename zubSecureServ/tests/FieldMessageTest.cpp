#include "zubMessage.h"

#include <gtest/gtest.h>

TEST(FieldMessage, SplitsAtEverySeparatorCharacter) {
    const struct {
        const char* text;
        const char* sep;
        int result;
        QStringList fields;
    } cases[] = {
        {"a|b|c", "|", 2, {"a", "b", "c"}},
        {"a|b|", "|", 2, {"a", "b"}},
        {"||", "|", 2, {"", ""}},
        {"", "|", 0, {}},
        {"x#y|z", "|#", 2, {"x", "y", "z"}},
    };
    for (const auto& c : cases) {
        TFieldMessage m(QString::fromLatin1(c.sep));
        EXPECT_EQ(m.AddFromString(QString::fromLatin1(c.text)), c.result) << c.text;
        QStringList got;
        for (int i = 0; i < m.GetFieldCount(); ++i)
            got << m.GetField(i);
        EXPECT_EQ(got, c.fields) << c.text;
    }
}

TEST(FieldMessage, StoredFieldsNeverHoldTheSeparator) {
    TFieldMessage m("|");
    m.AddField("a");
    m.PutField(0, "x|y");
    m.AddField("p|q");
    EXPECT_TRUE(m.InsertField(2, "z|"));
    EXPECT_EQ(m.AsString(), "x|p|z|");
    EXPECT_FALSE(m.InsertField(4, "late"));
    EXPECT_FALSE(m.DeleteField(3));  // position == count
    EXPECT_FALSE(m.DeleteField(-1));
    m.PutField(7, "ignored");
    EXPECT_EQ(m.GetField(7), "");
    EXPECT_EQ(m.AsString(), "x|p|z|");

    TFieldMessage wide("<>");  // written whole, cut at its first whole occurrence
    wide.AddField("a<b>c<>d");
    EXPECT_EQ(wide.AsString(), "a<b>c<>");
}

TEST(ZUBMessage, ReadsHeadersAndAttributePairs) {
    TZUBMessage m;
    m.AddFromString("image|HSI|1|23.5|2|100|1|dup|9|");
    EXPECT_EQ(m.SetHeaderLength(2), 1);  // seven fields behind: odd, unchanged
    EXPECT_EQ(m.headerCount(), 0);
    m.DeleteField(8);
    EXPECT_EQ(m.SetHeaderLength(2), 0);
    EXPECT_EQ(m.GetHeader(1), "HSI");
    EXPECT_EQ(m.GetHeader(2), "");
    EXPECT_EQ(m.GetAttribute(1), "23.5");  // first of the repeated id
    EXPECT_DOUBLE_EQ(m.GetAttributeAsFloat("1"), 23.5);
    EXPECT_EQ(m.GetAttributeAsInteger(2), 100);
    EXPECT_EQ(m.GetAttributeAsInt64(2), 100);
    EXPECT_EQ(m.GetAttributeCount(), 3);
    EXPECT_EQ(m.SearchAttribute("100"), -1);  // a value is never taken for an id
    EXPECT_EQ(m.GetAttributeName(2), "1");
    EXPECT_EQ(m.GetAttributeName(3), "");

    m.SetAttribute(2, "12a");
    EXPECT_EQ(m.GetAttributeAsInteger(2), 0);
    EXPECT_EQ(m.GetAttributeAsInteger(77), 0);
    EXPECT_TRUE(m.RemoveAttribute("2"));
    EXPECT_FALSE(m.RemoveAttribute(2));
    EXPECT_EQ(m.AsString(), "image|HSI|1|23.5|1|dup|");

    TZUBMessage empty;
    EXPECT_EQ(empty.SetHeaderLength(2), 0);
    EXPECT_EQ(empty.headerCount(), 0);
}

TEST(ZUBMessage, SetAttributeKeepsPositionOrAppendsAfterATrailingId) {
    TZUBMessage m;
    m.AddHeader("update");
    m.SetAttribute(1, 1.5);
    m.SetAttribute("3", qint64(1) << 40);
    m.AddField("9");  // trailing id without its value
    m.SetAttribute(1, 7);
    m.SetAttribute(9, "nine");
    EXPECT_EQ(m.AsString(), "update|1|7|3|1099511627776|9|9|nine|");
    EXPECT_EQ(m.GetAttributeName(2), "9");  // the trailing id is named, not counted
    EXPECT_EQ(m.GetAttributeCount(), 3);
    EXPECT_EQ(m.GetAttribute(9), "9");  // the trailing id was found first as id 9
}

TEST(ZUBMessage, HeadersMoveOnlyAtHeaderPositions) {
    TZUBMessage m;
    m.AddFromString("1|a|");
    EXPECT_FALSE(m.InsertHeader(1, "late"));
    EXPECT_TRUE(m.AddHeader("open"));
    EXPECT_TRUE(m.InsertHeader(1, "key|x"));
    EXPECT_FALSE(m.DeleteHeader(2));
    m.PutHeader(2, "ignored");
    EXPECT_EQ(m.AsString(), "open|key|1|a|");
    EXPECT_TRUE(m.DeleteHeader(0));
    EXPECT_EQ(m.GetHeader(0), "key");
    m.ClearAll();
    EXPECT_TRUE(m.CheckIsEmpty());
    EXPECT_EQ(m.headerCount(), 0);
}

TEST(ZUBMessage, UpdateFromCopiesAttributesOnly) {
    TZUBMessage target;
    target.AddFromString("image|HSI|1|old|");
    target.SetHeaderLength(2);
    TZUBMessage other;
    other.AddFromString("update|X|1|new|");
    other.SetHeaderLength(2);
    other.AddField("5");  // an id left over after the pair
    target.UpdateFrom(other);
    EXPECT_EQ(target.AsString(), "image|HSI|1|new|");
}
